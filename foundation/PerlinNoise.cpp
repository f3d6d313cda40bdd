#include "foundation/PerlinNoise.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include <emmintrin.h>

namespace
{
// The reference permutation of improved noise, repeated once so lattice sums need no wrap.
constexpr unsigned char kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

struct PermutationTable
{
    int p[512];
    constexpr PermutationTable() : p()
    {
        for (int i = 0; i < 256; ++i)
            p[i] = p[i + 256] = kPermutation[i];
    }
};

constexpr PermutationTable kTable;

inline float Fade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

inline float Lerp(float t, float a, float b)
{
    return a + t * (b - a);
}

// The gradient of improved noise with z = 0: for the hash's low four bits h, a is x below 8 and
// y from 8; b is y below 4, x at 12 and 14 and 0 otherwise; bit 0 negates a and bit 1 b. The
// choices are masks and the negations sign flips, so nothing branches on the hash (its bits are
// as good as random, a branch on them misses half the time) and the sum is the one of the plain
// selections to the bit.
inline float Grad(int hash, float x, float y)
{
    const uint32_t h = (uint32_t)hash & 15u;
    const uint32_t xb = std::bit_cast<uint32_t>(x), yb = std::bit_cast<uint32_t>(y);
    const uint32_t aIsY = 0u - (uint32_t)(h >= 8u);
    const uint32_t bIsY = 0u - (uint32_t)(h < 4u);
    const uint32_t bIsX = 0u - (uint32_t)((h | 2u) == 14u);
    const uint32_t a = ((xb & ~aIsY) | (yb & aIsY)) ^ ((h & 1u) << 31);
    const uint32_t b = ((yb & bIsY) | (xb & bIsX)) ^ ((h & 2u) << 30);
    return std::bit_cast<float>(a) + std::bit_cast<float>(b);
}

// trunc(value) mod 256 for a finite value of at least 0 (fmod is exact there); below 2^31 the
// integer's low byte is the same.
inline int LatticeCell(float truncated)
{
    return truncated < 2147483648.0f ? (int)((uint32_t)truncated & 255u) : (int)std::fmod(truncated, 256.0f);
}
// Fade, Lerp and Grad on four lanes, each lane the scalar form's operations in its order.
inline __m128 Fade4(__m128 t)
{
    const __m128 inner = _mm_add_ps(_mm_mul_ps(t, _mm_sub_ps(_mm_mul_ps(t, _mm_set1_ps(6.0f)), _mm_set1_ps(15.0f))),
                                    _mm_set1_ps(10.0f));
    return _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(t, t), t), inner);
}

inline __m128 Lerp4(__m128 t, __m128 a, __m128 b)
{
    return _mm_add_ps(a, _mm_mul_ps(t, _mm_sub_ps(b, a)));
}

inline __m128 Grad4(__m128i hash, __m128 x, __m128 y)
{
    const __m128i h = _mm_and_si128(hash, _mm_set1_epi32(15));
    const __m128i xb = _mm_castps_si128(x), yb = _mm_castps_si128(y);
    const __m128i aIsY = _mm_cmpgt_epi32(h, _mm_set1_epi32(7));
    const __m128i bIsY = _mm_cmplt_epi32(h, _mm_set1_epi32(4));
    const __m128i bIsX = _mm_cmpeq_epi32(_mm_or_si128(h, _mm_set1_epi32(2)), _mm_set1_epi32(14));
    const __m128i a = _mm_xor_si128(_mm_or_si128(_mm_andnot_si128(aIsY, xb), _mm_and_si128(yb, aIsY)),
                                    _mm_slli_epi32(_mm_and_si128(h, _mm_set1_epi32(1)), 31));
    const __m128i b = _mm_xor_si128(_mm_or_si128(_mm_and_si128(yb, bIsY), _mm_and_si128(xb, bIsX)),
                                    _mm_slli_epi32(_mm_and_si128(h, _mm_set1_epi32(2)), 30));
    return _mm_add_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b));
}
}  // namespace

float PerlinNoise2D(float x, float y)
{
    const int* p = kTable.p;
    x = std::fabs(x);
    y = std::fabs(y);
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0.0f;
    // The lattice cell is taken modulo 256 from the truncated value directly, so coordinates beyond
    // the int range do not overflow a conversion.
    const float xt = std::trunc(x);
    const float yt = std::trunc(y);
    float u = x - xt;
    float v = y - yt;
    if (u > 1.0f)
        u = 1.0f;
    if (v > 1.0f)
        v = 1.0f;

    const int X = LatticeCell(xt);
    const int Y = LatticeCell(yt);
    const int A = p[X] + Y;
    const int B = p[X + 1] + Y;

    const float fu = Fade(u);
    const float fv = Fade(v);
    const float g00 = Grad(p[p[A]], u, v);
    const float g10 = Grad(p[p[B]], u - 1.0f, v);
    const float g01 = Grad(p[p[A + 1]], u, v - 1.0f);
    const float g11 = Grad(p[p[B + 1]], u - 1.0f, v - 1.0f);
    return Lerp(fv, Lerp(fu, g00, g10), Lerp(fu, g01, g11));
}

void PerlinNoise2DBatch(const float* x, const float* y, int count, float* out)
{
    const int* p = kTable.p;
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 limit = _mm_set1_ps(8388608.0f);
    const __m128 one = _mm_set1_ps(1.0f);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128 ax = _mm_and_ps(_mm_loadu_ps(x + i), absMask);
        const __m128 ay = _mm_and_ps(_mm_loadu_ps(y + i), absMask);
        // Below 2^23 (NaN and infinities fail the test) trunc is the truncating conversion.
        if (_mm_movemask_ps(_mm_and_ps(_mm_cmplt_ps(ax, limit), _mm_cmplt_ps(ay, limit))) != 15)
        {
            for (int k = i; k < i + 4; ++k)
                out[k] = PerlinNoise2D(x[k], y[k]);
            continue;
        }
        const __m128i xi = _mm_cvttps_epi32(ax), yi = _mm_cvttps_epi32(ay);
        const __m128 u = _mm_min_ps(_mm_sub_ps(ax, _mm_cvtepi32_ps(xi)), one);
        const __m128 v = _mm_min_ps(_mm_sub_ps(ay, _mm_cvtepi32_ps(yi)), one);
        alignas(16) int cx[4], cy[4], h00[4], h10[4], h01[4], h11[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(cx), _mm_and_si128(xi, _mm_set1_epi32(255)));
        _mm_store_si128(reinterpret_cast<__m128i*>(cy), _mm_and_si128(yi, _mm_set1_epi32(255)));
        for (int k = 0; k < 4; ++k)
        {
            const int A = p[cx[k]] + cy[k];
            const int B = p[cx[k] + 1] + cy[k];
            h00[k] = p[p[A]];
            h10[k] = p[p[B]];
            h01[k] = p[p[A + 1]];
            h11[k] = p[p[B + 1]];
        }
        const __m128 fu = Fade4(u), fv = Fade4(v);
        const __m128 u1 = _mm_sub_ps(u, one), v1 = _mm_sub_ps(v, one);
        const __m128 g00 = Grad4(_mm_load_si128(reinterpret_cast<const __m128i*>(h00)), u, v);
        const __m128 g10 = Grad4(_mm_load_si128(reinterpret_cast<const __m128i*>(h10)), u1, v);
        const __m128 g01 = Grad4(_mm_load_si128(reinterpret_cast<const __m128i*>(h01)), u, v1);
        const __m128 g11 = Grad4(_mm_load_si128(reinterpret_cast<const __m128i*>(h11)), u1, v1);
        _mm_storeu_ps(out + i, Lerp4(fv, Lerp4(fu, g00, g10), Lerp4(fu, g01, g11)));
    }
    for (; i < count; ++i)
        out[i] = PerlinNoise2D(x[i], y[i]);
}
