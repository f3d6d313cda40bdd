/*
 * Checks normalisation, orthonormal pairs and perpendicular vectors with tables that lean towards
 * degenerate input such as zero, parallel, tiny and huge vectors. The rules pinned down are the
 * fallback directions and the way the inverse length is split into two factors. The tests are
 * independent of one another.
 */
#include <gtest/gtest.h>

#include "foundation/math/Vector3.h"
#include "foundation/math/tests/MathTestUtility.h"

TEST(Vector3, NormalizeStableTable)
{
    struct Case
    {
        Vector3f in, out;
        float invLength;
    } cases[] = {
        { { 0, 0, 0 }, { 0, 1, 0 }, 0.0f },
        { { 3, 3, 0 }, { 0.70710677f, 0.70710677f, 0 }, 1.0f / 4.2426407f },
        { { 0, -2, 0 }, { 0, -1, 0 }, 0.5f },
        { { 1e-6f, 0, 4 }, { 0, 0, 1 }, 0.25f },          // components below 1e-5 count as 0
        { { 9e-6f, -9e-6f, 0 }, { 0, 1, 0 }, 0.0f },
        { { 3e30f, -4e30f, 0 }, { 0.6f, -0.8f, 0 }, 2e-31f },  // no overflow through the squares
        { { 3e-4f, 0, -4e-4f }, { 0.6f, 0, -0.8f }, 2000.0f },
    };
    for (const Case& c : cases)
    {
        float invLength = -1.0f;
        Vector3f out = NormalizeStable(c.in, invLength);
        EXPECT_TRUE(VectorNear(out, c.out, 1e-6f)) << c.in;
        // The tolerance is relative, because inverse lengths run from 2e-31 to 2000; for a zero
        // vector it shrinks to 0 and demands exactly 0.
        EXPECT_NEAR(invLength, c.invLength, c.invLength * 1e-5f) << c.in;

        float scaledInv = -1.0f, largest = -1.0f;
        EXPECT_EQ(NormalizeStable(c.in, scaledInv, largest), out);
        // The three-argument form returns the inverse length in two factors. For (3e30, -4e30, 0)
        // the largest component is 4e30, the scaled length 1.25, and 0.8 / 4e30 = 2e-31.
        EXPECT_EQ(scaledInv / largest, invLength);
    }

    float scaledInv, largest;
    NormalizeStable(Vector3f(0, 0, 0), scaledInv, largest);
    EXPECT_EQ(scaledInv, 0.0f);
    EXPECT_EQ(largest, 1.0f);
    // A tie between x and y goes to x: the result's x is exactly the computed k.
    NormalizeStable(Vector3f(3, 3, 0), scaledInv, largest);
    EXPECT_EQ(largest, 3.0f);
}

TEST(Vector3, OrthoNormalizePairGivesAUnitPerpendicularPair)
{
    struct Case
    {
        Vector3f a, b;
    } cases[] = {
        { { 2, 0, 0 }, { 1, 1, 0 } },  { { 0, 0, 0 }, { 0, 3, 0 } },  { { 0, 0, 0 }, { 5, 0, 0 } },
        { { 0, 0, 4 }, { 0, 0, -2 } }, { { 1, 2, 3 }, { -3, 1, 7 } },
    };
    for (const Case& c : cases)
    {
        Vector3f a = c.a, b = c.b;
        OrthoNormalizePair(a, b);
        EXPECT_NEAR(Magnitude(a), 1.0f, 1e-6f) << c.a;
        EXPECT_NEAR(Magnitude(b), 1.0f, 1e-6f) << c.a;
        EXPECT_NEAR(Dot(a, b), 0.0f, 1e-6f) << c.a;
        // A zero first vector is replaced by the x axis; the row with b = (5, 0, 0) is then
        // parallel to that replacement, and b needs a new direction too.
        if (SqrMagnitude(c.a) == 0.0f)
        {
            EXPECT_EQ(a, Vector3f(1, 0, 0));
        }
    }

    Vector3f a(0, 0, 0), b(0, 3, 0);
    OrthoNormalizePair(a, b);
    EXPECT_EQ(b, Vector3f(0, 1, 0));
}

TEST(Vector3, AnyPerpendicularChoosesItsPlaneByTheZComponent)
{
    EXPECT_EQ(AnyPerpendicular(Vector3f(0, 0, 1)), Vector3f(0, -1, 0));
    EXPECT_EQ(AnyPerpendicular(Vector3f(1, 0, 0)), Vector3f(-0.0f, 1, 0));
    const Vector3f n = Normalize(Vector3f(1, 1, 1));
    Vector3f p = AnyPerpendicular(n);
    // With z at about 0.577 the perpendicular is taken in the xy plane, hence the exact zero.
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_NEAR(Dot(p, n), 0.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(p), 1.0f, 1e-6f);
}
