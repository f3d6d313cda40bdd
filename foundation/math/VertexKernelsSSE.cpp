// The vector forms of the vertex and matrix kernels: SSE2, which every x86_64 processor has.
// Each performs exactly the multiplications and additions of its scalar twin, in the same order,
// so the results are bit-identical (the build must not contract them into fused multiply-adds).
// Elsewhere the names forward to the scalar forms.
//
// Vertex loops keep the matrix (or the blended bone matrix) in registers, read each component
// with a broadcast load, and prefetch the input ahead (256 bytes when skinning, 512 when
// transforming). Loads and stores never touch bytes outside the vertex they belong to: a 16-byte
// store is used only where the following bytes of the same output vertex are written next.
//
// On a processor with the 512-bit unit (checked once) the matrix-array products work on whole
// matrices, one 16-lane register each: the same multiplications and additions per element as the
// four-lane forms, with a third of the instructions; four-bone skinning blends its bone matrices
// the same way. The four-lane forms stay in namespace sse2 for
// other processors (and for the tests). This file is compiled without floating-point contraction,
// so no product and sum become one fused operation.

#include <cstddef>
#include <cstring>

#include "foundation/math/Matrix4x4.h"
#include "foundation/math/VertexKernels.h"

#if defined(__SSE2__)

#include <emmintrin.h>
#include <xmmintrin.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUARN_WIDE_KERNELS 1
#define QUARN_WIDE __attribute__((target("avx512f")))
#endif

namespace
{
inline void Prefetch(const void* p, size_t ahead)
{
    // Prefetching past the end of a buffer is harmless; the address is never dereferenced.
    _mm_prefetch((const char*)((uintptr_t)p + ahead), _MM_HINT_T0);
}

struct Columns
{
    __m128 c0, c1, c2, c3;
};

inline Columns LoadColumns(const float* m)
{
    return Columns{ _mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12) };
}

inline __m128 TransformPoint(const Columns& m, const float* v)
{
    __m128 x = _mm_load1_ps(v), y = _mm_load1_ps(v + 1), z = _mm_load1_ps(v + 2);
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(m.c0, x), _mm_mul_ps(m.c1, y)), _mm_mul_ps(m.c2, z)), m.c3);
}

inline __m128 TransformDirection(const Columns& m, const float* v)
{
    __m128 x = _mm_load1_ps(v), y = _mm_load1_ps(v + 1), z = _mm_load1_ps(v + 2);
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(m.c0, x), _mm_mul_ps(m.c1, y)), _mm_mul_ps(m.c2, z));
}

// Stores x, y, z and nothing beyond.
inline void Store3(float* out, __m128 v)
{
    _mm_storel_pi((__m64*)out, v);
    _mm_store_ss(out + 2, _mm_movehl_ps(v, v));
}

// (v.x, v.y, v.z, w.w).
inline __m128 WithW(__m128 v, __m128 w)
{
    __m128 zw = _mm_shuffle_ps(v, w, _MM_SHUFFLE(3, 3, 2, 2));
    return _mm_shuffle_ps(v, zw, _MM_SHUFFLE(2, 0, 1, 0));
}

template <int Lane>
inline __m128 Broadcast(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

inline __m128 MultiplyColumn(const Columns& lhs, __m128 col)
{
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(lhs.c0, Broadcast<0>(col)), _mm_mul_ps(lhs.c1, Broadcast<1>(col))),
                                 _mm_mul_ps(lhs.c2, Broadcast<2>(col))),
                      _mm_mul_ps(lhs.c3, Broadcast<3>(col)));
}

inline Columns Multiply(const Columns& lhs, const Columns& rhs)
{
    return Columns{ MultiplyColumn(lhs, rhs.c0), MultiplyColumn(lhs, rhs.c1), MultiplyColumn(lhs, rhs.c2),
                    MultiplyColumn(lhs, rhs.c3) };
}

inline void StoreColumns(float* out, const Columns& m)
{
    _mm_storeu_ps(out, m.c0);
    _mm_storeu_ps(out + 4, m.c1);
    _mm_storeu_ps(out + 8, m.c2);
    _mm_storeu_ps(out + 12, m.c3);
}

inline __m128 Blend2(__m128 w0, const float* m0, __m128 w1, const float* m1)
{
    return _mm_add_ps(_mm_mul_ps(w0, _mm_loadu_ps(m0)), _mm_mul_ps(w1, _mm_loadu_ps(m1)));
}

inline __m128 Blend4(__m128 w0, const float* m0, __m128 w1, const float* m1, __m128 w2, const float* m2, __m128 w3,
                     const float* m3)
{
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(w0, _mm_loadu_ps(m0)), _mm_mul_ps(w1, _mm_loadu_ps(m1))),
                                 _mm_mul_ps(w2, _mm_loadu_ps(m2))),
                      _mm_mul_ps(w3, _mm_loadu_ps(m3)));
}

inline int32_t ReadIndex(const unsigned char* p)
{
    int32_t index;
    std::memcpy(&index, p, sizeof(index));
    return index;
}

// Reads the influence record of one vertex straight into registers (weights as one vector,
// broadcast per lane), returns the blended matrix and advances the record pointer.
template <int Bones>
inline Columns BlendBones(const Matrix4x4f* palette, const unsigned char*& influence)
{
    if constexpr (Bones == 1)
    {
        const float* m = palette[ReadIndex(influence)].m_Data;
        influence += sizeof(int32_t);
        return LoadColumns(m);
    }
    else if constexpr (Bones == 2)
    {
        const __m128 record = _mm_loadu_ps((const float*)influence);
        const float* m0 = palette[ReadIndex(influence + offsetof(BoneInfluence2, boneIndex))].m_Data;
        const float* m1 = palette[ReadIndex(influence + offsetof(BoneInfluence2, boneIndex) + 4)].m_Data;
        influence += sizeof(BoneInfluence2);
        const __m128 w0 = Broadcast<0>(record), w1 = Broadcast<1>(record);
        return Columns{ Blend2(w0, m0, w1, m1), Blend2(w0, m0 + 4, w1, m1 + 4), Blend2(w0, m0 + 8, w1, m1 + 8),
                        Blend2(w0, m0 + 12, w1, m1 + 12) };
    }
    else
    {
        static_assert(Bones == 4, "skinning uses 1, 2 or 4 bones per vertex");
        const __m128 weights = _mm_loadu_ps((const float*)influence);
        const unsigned char* indices = influence + offsetof(BoneInfluence, boneIndex);
        const float* m0 = palette[ReadIndex(indices)].m_Data;
        const float* m1 = palette[ReadIndex(indices + 4)].m_Data;
        const float* m2 = palette[ReadIndex(indices + 8)].m_Data;
        const float* m3 = palette[ReadIndex(indices + 12)].m_Data;
        influence += sizeof(BoneInfluence);
        const __m128 w0 = Broadcast<0>(weights), w1 = Broadcast<1>(weights);
        const __m128 w2 = Broadcast<2>(weights), w3 = Broadcast<3>(weights);
        Columns m;
        m.c0 = Blend4(w0, m0, w1, m1, w2, m2, w3, m3);
        m.c1 = Blend4(w0, m0 + 4, w1, m1 + 4, w2, m2 + 4, w3, m3 + 4);
        m.c2 = Blend4(w0, m0 + 8, w1, m1 + 8, w2, m2 + 8, w3, m3 + 8);
        m.c3 = Blend4(w0, m0 + 12, w1, m1 + 12, w2, m2 + 12, w3, m3 + 12);
        return m;
    }
}
}  // namespace

void CopyMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination)
{
    StoreColumns(destination->m_Data, LoadColumns(source->m_Data));
}

void TransposeMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination)
{
    Columns m = LoadColumns(source->m_Data);
    _MM_TRANSPOSE4_PS(m.c0, m.c1, m.c2, m.c3);
    StoreColumns(destination->m_Data, m);
}

void MultiplyMatrices4x4(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* out)
{
    StoreColumns(out->m_Data, Multiply(LoadColumns(lhs->m_Data), LoadColumns(rhs->m_Data)));
}

namespace sse2
{
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    for (int i = 0; i < count; ++i)
        StoreColumns(out[i].m_Data, Multiply(LoadColumns(a[i].m_Data), LoadColumns(b[i].m_Data)));
}

void MultiplyMatrixArrayWithBase(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                 int count)
{
    const Columns baseColumns = LoadColumns(base->m_Data);
    for (int i = 0; i < count; ++i)
    {
        Columns t = Multiply(LoadColumns(a[i].m_Data), LoadColumns(b[i].m_Data));
        StoreColumns(out[i].m_Data, Multiply(baseColumns, t));
    }
}
}  // namespace sse2

#if QUARN_WIDE_KERNELS
namespace
{
// Asked once, at start-up (no guarded local: the kernels take no lock). Until then the flag reads
// false and the four-lane forms run, which give the same bits.
bool DetectWideUnit()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f");
}
const bool g_HasWideUnit = DetectWideUnit();

inline bool HasWideUnit()
{
    return g_HasWideUnit;
}

// The all-lanes forms of the wide shuffles, spelt with a full zeroing mask: the plain intrinsics
// start from an undefined register, which this compiler's headers leave to a maybe-uninitialised
// warning.
constexpr __mmask16 kAllLanes = 0xFFFF;

template <int Control>
QUARN_WIDE inline __m512 PermuteWide(__m512 m)
{
    return _mm512_maskz_permute_ps(kAllLanes, m, Control);
}

// lhs's four columns, each repeated in all four lane groups.
QUARN_WIDE inline void BroadcastColumns(const float* lhs, __m512 l[4])
{
    for (int k = 0; k < 4; ++k)
        l[k] = _mm512_maskz_broadcast_f32x4(kAllLanes, _mm_loadu_ps(lhs + 4 * k));
}

// lhs·rhs with rhs as one register: lane group j of the result is column j, the sum over k of
// lhs's column k times element k of rhs's column j, left to right as in MultiplyColumn.
QUARN_WIDE inline __m512 MultiplyWide(const __m512 l[4], __m512 rhs)
{
    return _mm512_add_ps(_mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(l[0], PermuteWide<0x00>(rhs)),
                                                     _mm512_mul_ps(l[1], PermuteWide<0x55>(rhs))),
                                       _mm512_mul_ps(l[2], PermuteWide<0xAA>(rhs))),
                         _mm512_mul_ps(l[3], PermuteWide<0xFF>(rhs)));
}

QUARN_WIDE void MultiplyMatrixArray4x4Wide(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    for (int i = 0; i < count; ++i)
    {
        __m512 l[4];
        BroadcastColumns(a[i].m_Data, l);
        _mm512_storeu_ps(out[i].m_Data, MultiplyWide(l, _mm512_loadu_ps(b[i].m_Data)));
    }
}

QUARN_WIDE void MultiplyMatrixArrayWithBaseWide(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                                Matrix4x4f* out, int count)
{
    __m512 baseColumns[4];
    BroadcastColumns(base->m_Data, baseColumns);
    for (int i = 0; i < count; ++i)
    {
        __m512 l[4];
        BroadcastColumns(a[i].m_Data, l);
        const __m512 t = MultiplyWide(l, _mm512_loadu_ps(b[i].m_Data));
        _mm512_storeu_ps(out[i].m_Data, MultiplyWide(baseColumns, t));
    }
}
}  // namespace
#endif

void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
#if QUARN_WIDE_KERNELS
    if (HasWideUnit())
        return MultiplyMatrixArray4x4Wide(a, b, out, count);
#endif
    sse2::MultiplyMatrixArray4x4(a, b, out, count);
}

void MultiplyMatrixArrayWithBase(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                 int count)
{
#if QUARN_WIDE_KERNELS
    if (HasWideUnit())
        return MultiplyMatrixArrayWithBaseWide(base, a, b, out, count);
#endif
    sse2::MultiplyMatrixArrayWithBase(base, a, b, out, count);
}

namespace
{
// The skinning loop over any blend of the bone matrices (Blend: Columns (palette, influence&)).
template <int Channels, class Blend>
inline void SkinLoop(const Matrix4x4f* palette, const void* inBegin, const void* inEnd, const void* influences,
                     void* out, Blend blend)
{
    constexpr int kFloats = Channels == kKernelPosition ? 3 : Channels == kKernelPositionNormal ? 6 : 10;
    const float* in = (const float*)inBegin;
    const float* end = (const float*)inEnd;
    const unsigned char* influence = (const unsigned char*)influences;
    float* o = (float*)out;

    for (; in < end; in += kFloats, o += kFloats)
    {
        Prefetch(in, 256);
        const Columns m = blend(palette, influence);
        // Every input component is read before the first store, so out may be the input.
        __m128 p = TransformPoint(m, in);
        if constexpr (Channels == kKernelPosition)
        {
            Store3(o, p);
        }
        else if constexpr (Channels == kKernelPositionNormal)
        {
            __m128 n = TransformDirection(m, in + 3);
            _mm_storeu_ps(o, p);  // its fourth lane is overwritten by the normal
            Store3(o + 3, n);
        }
        else
        {
            __m128 n = TransformDirection(m, in + 3);
            __m128 t = WithW(TransformDirection(m, in + 6), _mm_load1_ps(in + 9));
            _mm_storeu_ps(o, p);
            _mm_storeu_ps(o + 3, n);  // its fourth lane is overwritten by the tangent
            _mm_storeu_ps(o + 6, t);
        }
    }
}

#if QUARN_WIDE_KERNELS
// Four bones blended as whole matrices, one 16-lane register each: the same products and sums per
// element, in the same order, as Blend4 (a quarter of the multiplies and adds issued).
QUARN_WIDE inline Columns BlendFourBonesWide(const Matrix4x4f* palette, const unsigned char*& influence)
{
    // Each weight is broadcast straight from the record (a load, not a shuffle).
    const float* weight = (const float*)influence;
    const unsigned char* indices = influence + offsetof(BoneInfluence, boneIndex);
    const float* m0 = palette[ReadIndex(indices)].m_Data;
    const float* m1 = palette[ReadIndex(indices + 4)].m_Data;
    const float* m2 = palette[ReadIndex(indices + 8)].m_Data;
    const float* m3 = palette[ReadIndex(indices + 12)].m_Data;
    influence += sizeof(BoneInfluence);
    const __m512 w0 = _mm512_maskz_broadcastss_ps(0xFFFF, _mm_load_ss(weight));
    const __m512 w1 = _mm512_maskz_broadcastss_ps(0xFFFF, _mm_load_ss(weight + 1));
    const __m512 w2 = _mm512_maskz_broadcastss_ps(0xFFFF, _mm_load_ss(weight + 2));
    const __m512 w3 = _mm512_maskz_broadcastss_ps(0xFFFF, _mm_load_ss(weight + 3));
    const __m512 m = _mm512_add_ps(
        _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(w0, _mm512_loadu_ps(m0)), _mm512_mul_ps(w1, _mm512_loadu_ps(m1))),
                      _mm512_mul_ps(w2, _mm512_loadu_ps(m2))),
        _mm512_mul_ps(w3, _mm512_loadu_ps(m3)));
    return Columns{ _mm512_maskz_extractf32x4_ps(0xF, m, 0), _mm512_maskz_extractf32x4_ps(0xF, m, 1),
                    _mm512_maskz_extractf32x4_ps(0xF, m, 2), _mm512_maskz_extractf32x4_ps(0xF, m, 3) };
}

// Flattened, so that the loop and the blend are compiled into this one wide function.
template <int Channels>
QUARN_WIDE __attribute__((flatten)) void SkinFourBonesWide(const Matrix4x4f* palette, const void* inBegin,
                                                           const void* inEnd, const void* influences, void* out)
{
    SkinLoop<Channels>(palette, inBegin, inEnd, influences, out,
                       [](const Matrix4x4f* bones, const unsigned char*& influence) {
                           return BlendFourBonesWide(bones, influence);
                       });
}
#endif
}  // namespace

namespace sse2
{
template <int Bones, int Channels>
void SkinKernel(const Matrix4x4f* palette, const void* inBegin, const void* inEnd, const void* influences, void* out)
{
    SkinLoop<Channels>(palette, inBegin, inEnd, influences, out,
                       [](const Matrix4x4f* bones, const unsigned char*& influence) {
                           return BlendBones<Bones>(bones, influence);
                       });
}

template void SkinKernel<4, kKernelPosition>(const Matrix4x4f*, const void*, const void*, const void*, void*);
template void SkinKernel<4, kKernelPositionNormal>(const Matrix4x4f*, const void*, const void*, const void*, void*);
template void SkinKernel<4, kKernelPositionNormalTangent>(const Matrix4x4f*, const void*, const void*, const void*,
                                                          void*);
}  // namespace sse2

template <int Bones, int Channels>
void SkinKernel(const Matrix4x4f* palette, const void* inBegin, const void* inEnd, const void* influences, void* out)
{
#if QUARN_WIDE_KERNELS
    if constexpr (Bones == 4)
        if (HasWideUnit())
            return SkinFourBonesWide<Channels>(palette, inBegin, inEnd, influences, out);
#endif
    sse2::SkinKernel<Bones, Channels>(palette, inBegin, inEnd, influences, out);
}

template <int Channels, int CopyBytes>
void TransformVertexKernel(const void* inBegin, const void* inEnd, const void* copySrc, const Matrix4x4f& matrix,
                           void* out, int inStride, const void* tangentSrc)
{
    const Columns m = LoadColumns(matrix.m_Data);
    const unsigned char* in = (const unsigned char*)inBegin;
    const unsigned char* end = (const unsigned char*)inEnd;
    const unsigned char* copy = (const unsigned char*)copySrc;
    const unsigned char* tangent = (const unsigned char*)tangentSrc;
    unsigned char* o = (unsigned char*)out;
    constexpr bool kMoreAfterPosition = Channels != kKernelPosition || CopyBytes > 0;
    constexpr bool kMoreAfterNormal = Channels == kKernelPositionNormalTangent || CopyBytes > 0;

    for (; in < end; in += inStride)
    {
        Prefetch(in, 512);
        __m128 p = TransformPoint(m, (const float*)in);
        if constexpr (kMoreAfterPosition)
            _mm_storeu_ps((float*)o, p);
        else
            Store3((float*)o, p);
        o += 12;
        if constexpr (Channels >= kKernelPositionNormal)
        {
            __m128 n = TransformDirection(m, (const float*)(in + 12));
            if constexpr (kMoreAfterNormal)
                _mm_storeu_ps((float*)o, n);
            else
                Store3((float*)o, n);
            o += 12;
        }
        if constexpr (CopyBytes > 0)
        {
            std::memcpy(o, copy, CopyBytes);
            o += CopyBytes;
            copy += inStride;
        }
        if constexpr (Channels == kKernelPositionNormalTangent)
        {
            const float* t = (const float*)tangent;
            _mm_storeu_ps((float*)o, WithW(TransformDirection(m, t), _mm_load1_ps(t + 3)));
            o += 16;
            tangent += inStride;
        }
    }
}

void TransformSpriteVertices(const void* inBegin, const void* inEnd, const void* uvSrc, const Matrix4x4f& matrix,
                             void* out, int inStride, uint32_t color)
{
    const Columns m = LoadColumns(matrix.m_Data);
    const unsigned char* in = (const unsigned char*)inBegin;
    const unsigned char* end = (const unsigned char*)inEnd;
    const unsigned char* uv = (const unsigned char*)uvSrc;
    unsigned char* o = (unsigned char*)out;

    for (; in < end; in += inStride, uv += inStride, o += 24)
    {
        Prefetch(in, 512);
        uint64_t texcoords;
        std::memcpy(&texcoords, uv, 8);
        _mm_storeu_ps((float*)o, TransformPoint(m, (const float*)in));  // fourth lane overwritten by the colour
        std::memcpy(o + 12, &color, 4);
        std::memcpy(o + 16, &texcoords, 8);
    }
}

#else  // no vector unit: the portable forms

namespace sse2
{
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    scalar::MultiplyMatrixArray4x4(a, b, out, count);
}

void MultiplyMatrixArrayWithBase(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                 int count)
{
    scalar::MultiplyMatrixArrayWithBase(base, a, b, out, count);
}

template <int Bones, int Channels>
void SkinKernel(const Matrix4x4f* palette, const void* inBegin, const void* inEnd, const void* influences, void* out)
{
    scalar::SkinKernel<Bones, Channels>(palette, inBegin, inEnd, influences, out);
}

template void SkinKernel<4, kKernelPosition>(const Matrix4x4f*, const void*, const void*, const void*, void*);
template void SkinKernel<4, kKernelPositionNormal>(const Matrix4x4f*, const void*, const void*, const void*, void*);
template void SkinKernel<4, kKernelPositionNormalTangent>(const Matrix4x4f*, const void*, const void*, const void*,
                                                          void*);
}  // namespace sse2

void CopyMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination)
{
    scalar::CopyMatrix4x4(source, destination);
}

void TransposeMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination)
{
    scalar::TransposeMatrix4x4(source, destination);
}

void MultiplyMatrices4x4(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* out)
{
    scalar::MultiplyMatrices4x4(lhs, rhs, out);
}

void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    scalar::MultiplyMatrixArray4x4(a, b, out, count);
}

void MultiplyMatrixArrayWithBase(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                 int count)
{
    scalar::MultiplyMatrixArrayWithBase(base, a, b, out, count);
}

template <int Bones, int Channels>
void SkinKernel(const Matrix4x4f* palette, const void* inBegin, const void* inEnd, const void* influences, void* out)
{
    scalar::SkinKernel<Bones, Channels>(palette, inBegin, inEnd, influences, out);
}

template <int Channels, int CopyBytes>
void TransformVertexKernel(const void* inBegin, const void* inEnd, const void* copySrc, const Matrix4x4f& matrix,
                           void* out, int inStride, const void* tangentSrc)
{
    scalar::TransformVertexKernel<Channels, CopyBytes>(inBegin, inEnd, copySrc, matrix, out, inStride, tangentSrc);
}

void TransformSpriteVertices(const void* inBegin, const void* inEnd, const void* uvSrc, const Matrix4x4f& matrix,
                             void* out, int inStride, uint32_t color)
{
    scalar::TransformSpriteVertices(inBegin, inEnd, uvSrc, matrix, out, inStride, color);
}

#endif

#include "foundation/math/detail/VertexKernelInstances.h"
