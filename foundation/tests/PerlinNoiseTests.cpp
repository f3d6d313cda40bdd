#include <gtest/gtest.h>

#include <cmath>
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
