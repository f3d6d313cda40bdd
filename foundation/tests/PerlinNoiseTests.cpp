#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "foundation/PerlinNoise.h"

TEST(PerlinNoise, MatchesTheReferenceNoiseInThePlane)
{
    // Values of the reference improved noise at z = 0, computed independently in double precision.
    struct Case
    {
        float x, y;
        double expected;
    } cases[] = {
        {0.5f, 0.5f, -0.25},
        {1.25f, 3.75f, -0.20895767211914062},
        {10.1f, 7.3f, -0.07011280704000025},
        {200.7f, 45.2f, 0.19382288128001673},
        {3.5f, 0.25f, -0.0517578125},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PerlinNoise2D(c.x, c.y), c.expected, 2e-5) << c.x << ", " << c.y;
}

TEST(PerlinNoise, ZeroAtLatticePointsAndMirrorSymmetric)
{
    for (int x = -3; x <= 300; x += 7)
        for (int y = -2; y <= 9; ++y)
            EXPECT_EQ(PerlinNoise2D((float)x, (float)y), 0.0f);
    for (float x : {0.3f, 1.7f, 12.25f, 255.5f, 256.5f})
        for (float y : {0.1f, 4.6f, 99.9f})
        {
            const float value = PerlinNoise2D(x, y);
            EXPECT_EQ(PerlinNoise2D(-x, y), value);
            EXPECT_EQ(PerlinNoise2D(x, -y), value);
            EXPECT_EQ(PerlinNoise2D(-x, -y), value);
            EXPECT_LE(std::fabs(value), 1.0f);
        }
    // The lattice repeats every 256 cells.
    EXPECT_NEAR(PerlinNoise2D(0.5f + 256.0f, 0.5f), PerlinNoise2D(0.5f, 0.5f), 1e-4);
}

TEST(PerlinNoise, HugeAndNonFiniteInputGiveFiniteResults)
{
    EXPECT_EQ(PerlinNoise2D(std::numeric_limits<float>::infinity(), 1.5f), 0.0f);
    EXPECT_EQ(PerlinNoise2D(std::numeric_limits<float>::quiet_NaN(), 1.5f), 0.0f);
    const float huge = PerlinNoise2D(3.0e9f, 1.0e20f);  // lattice points beyond the int range
    EXPECT_EQ(huge, 0.0f);
}

namespace
{
// The noise as written with branches on the hash and fmod for the lattice cell: the form the
// masked gradients and the integer cell must agree with to the bit.
float BranchingNoise(float x, float y)
{
    static const unsigned char permutation[256] = {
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
    auto p = [](int i) { return (int)permutation[i & 255]; };
    auto fade = [](float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); };
    auto lerp = [](float t, float a, float b) { return a + t * (b - a); };
    auto grad = [](int hash, float gx, float gy) {
        const int h = hash & 15;
        const float a = h < 8 ? gx : gy;
        const float b = h < 4 ? gy : (h == 12 || h == 14 ? gx : 0.0f);
        return ((h & 1) ? -a : a) + ((h & 2) ? -b : b);
    };
    x = std::fabs(x);
    y = std::fabs(y);
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0.0f;
    const float xt = std::trunc(x), yt = std::trunc(y);
    const float u = std::fmin(x - xt, 1.0f), v = std::fmin(y - yt, 1.0f);
    const int X = (int)std::fmod(xt, 256.0f), Y = (int)std::fmod(yt, 256.0f);
    const int A = p(X) + Y, B = p(X + 1) + Y;
    const float fu = fade(u), fv = fade(v);
    return lerp(fv, lerp(fu, grad(p(p(A)), u, v), grad(p(p(B)), u - 1.0f, v)),
                lerp(fu, grad(p(p(A + 1)), u, v - 1.0f), grad(p(p(B + 1)), u - 1.0f, v - 1.0f)));
}
}  // namespace

// Coordinates of every magnitude (fractions near lattice lines, the 2^31 and 2^24 edges,
// negatives, signed zeros, huge values), from a fixed seed.
namespace
{
struct CoordinateSource
{
    uint32_t seed = 2463534242u;
    uint32_t Next()
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    }
    float operator()()
    {
        switch (Next() % 6)
        {
        case 0: return (float)(Next() % 2000000) * 0.001f - 1000.0f;  // the detail and tree ranges
        case 1: return std::bit_cast<float>(Next() & 0xCFFFFFFFu);    // any finite magnitude up to about 1e10
        case 2: return (float)((int)(Next() % 600) - 300) + ((Next() & 1) ? 1e-6f : -1e-6f);
        case 3: return 2147483648.0f * (0.999f + (float)(Next() % 3000) * 1e-6f) * ((Next() & 1) ? 1.0f : -1.0f);
        case 4: return 16777216.0f + (float)(Next() % 1024) * ((Next() & 1) ? 0.5f : 3.0f);
        default: return (Next() & 1) ? -0.0f : (float)(Next() % 512) + 0.5f;
        }
    }
};
}  // namespace

// Random coordinates of every magnitude: the noise is the branching form's to the bit.
TEST(PerlinNoise, MatchesTheBranchingFormToTheBitOverRandomCoordinates)
{
    CoordinateSource coordinate;
    for (int i = 0; i < 400000; ++i)
    {
        const float x = coordinate(), y = coordinate();
        const float expected = BranchingNoise(x, y);
        const float value = PerlinNoise2D(x, y);
        ASSERT_EQ(std::bit_cast<uint32_t>(expected), std::bit_cast<uint32_t>(value)) << x << ", " << y;
    }
}

// The batch over runs of every length up to 37, their coordinates either of every magnitude (most
// groups of four then have one past 2^23, NaN or infinite among them) or in the detail range near
// 2^23 and on lattice lines, where all four lanes take the vector path: each value is the single
// call's to the bit, and nothing past the count is written.
TEST(PerlinNoise, TheBatchIsTheSingleCallToTheBitOverRandomRuns)
{
    CoordinateSource coordinate;
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 8388607.5f, 8388608.0f, -8388607.0f,
                              0.0f, -0.0f, 1.0f, 255.0f, 256.0f, 0.99999994f};
    for (int round = 0; round < 20000; ++round)
    {
        const int count = (int)(coordinate.Next() % 38);
        const int kind = round % 3;
        float x[40], y[40], out[40];
        for (int i = 0; i < 40; ++i)
        {
            float pair[2];
            for (float& c : pair)
            {
                if (kind == 0)
                    c = coordinate();
                else if (kind == 1)
                    c = (float)(coordinate.Next() % 16777216) * 0.5f * ((coordinate.Next() & 1) ? 1.0f : -1.0f) /
                        (float)(1u << (coordinate.Next() % 16));
                else
                    c = coordinate.Next() % 8 == 0 ? specials[coordinate.Next() % std::size(specials)]
                                                   : (float)(coordinate.Next() % 1000000) * 0.00064f;
            }
            x[i] = pair[0];
            y[i] = pair[1];
            out[i] = 12345.0f;
        }
        PerlinNoise2DBatch(x, y, count, out);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(std::bit_cast<uint32_t>(PerlinNoise2D(x[i], y[i])), std::bit_cast<uint32_t>(out[i]))
                << x[i] << ", " << y[i] << " at " << i << " of " << count;
        for (int i = count; i < 40; ++i)
            ASSERT_EQ(out[i], 12345.0f) << "written past the count at " << i;
    }
}
