/*
 * Checks the 3×3 matrix routines against reference rotations and identities such as m · m⁻¹ = 1.
 * Beyond correct results, it fixes what failure leaves behind: a failed inversion gives a zero
 * matrix, a failed look direction gives identity.
 */
#include <gtest/gtest.h>

#include "foundation/math/Matrix3x3.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/tests/MathTestUtility.h"

// For opposite vectors the cross product vanishes and any perpendicular axis would do. The table
// fixes the choice: a half turn about y for x, and about x for y and z.
TEST(Matrix3x3, RotationBetweenOppositeDirectionsIsAHalfTurn)
{
    struct Case
    {
        Vector3f from, to;
        Matrix3x3f expected;
    } cases[] = {
        { { 1, 0, 0 }, { -1, 0, 0 }, Diagonal3x3(-1, 1, -1) },
        { { 0, 1, 0 }, { 0, -1, 0 }, Diagonal3x3(1, -1, -1) },
        { { 0, 0, 1 }, { 0, 0, -1 }, Diagonal3x3(1, -1, -1) },
        { { 1, 0, 0 }, { 1, 0, 0 }, Diagonal3x3(1, 1, 1) },
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        m.SetRotationBetween(c.from, c.to);
        EXPECT_TRUE(MatrixNear(m, c.expected, 1e-6f)) << c.from;
    }

    Matrix3x3f quarter;
    quarter.SetRotationBetween(Vector3f(1, 0, 0), Vector3f(0, 1, 0));
    EXPECT_TRUE(MatrixNear(quarter, RotationZ(1.5707964f), 1e-6f));
}

TEST(Matrix3x3, InvertAndInvertTranspose)
{
    Matrix3x3f m;
    m.SetRows(Vector3f(2, 0, 1), Vector3f(1, 3, 0), Vector3f(0, 1, 4));
    Matrix3x3f inverse = m;
    // The determinant is 2 · 12 + 1 · 1 = 25, far from singular.
    ASSERT_TRUE(inverse.Invert());
    Matrix3x3f product = m;
    product.MultiplyInPlace(inverse);
    EXPECT_TRUE(MatrixNear(product, Diagonal3x3(1, 1, 1), 1e-6f));

    Matrix3x3f inverseTranspose = m;
    ASSERT_TRUE(inverseTranspose.InvertTranspose());
    // Equality is exact here, so both routines must round each element alike.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(inverseTranspose.Get(r, c), inverse.Get(c, r));

    Matrix3x3f singular;
    // The second row is twice the first, so the determinant is 0.
    singular.SetRows(Vector3f(1, 2, 3), Vector3f(2, 4, 6), Vector3f(0, 1, 0));
    Matrix3x3f failed = singular;
    EXPECT_FALSE(failed.Invert());
    EXPECT_TRUE(MatrixNear(failed, Diagonal3x3(0, 0, 0), 0.0f));
    failed = singular;
    EXPECT_FALSE(failed.InvertTranspose());
    EXPECT_TRUE(MatrixNear(failed, Diagonal3x3(0, 0, 0), 0.0f));
}

TEST(Matrix3x3, MultiplyInPlaceComposesRightFactorFirst)
{
    Matrix3x3f a = RotationX(0.4f), b = RotationZ(1.1f);
    Matrix3x3f ab = a;
    ab.MultiplyInPlace(b);
    const Vector3f v(0.3f, -2, 5);
    EXPECT_TRUE(VectorNear(ab.MultiplyVector3(v), a.MultiplyVector3(b.MultiplyVector3(v)), 1e-5f));

    Matrix3x3f squared = a;
    // The operand is the matrix itself, so the product must not read elements it has already
    // overwritten.
    squared.MultiplyInPlace(squared);
    EXPECT_TRUE(MatrixNear(squared, RotationX(0.8f), 1e-6f));

    Matrix4x4f wide;
    wide.SetTRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f)), Vector3f(1, 2, 3));
    // Narrowing keeps the upper-left block, scale included, and drops the translation.
    Matrix3x3f narrow(wide);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(narrow.Get(r, c), wide.Get(r, c));
}

TEST(Matrix3x3, LookDirectionFailuresWriteIdentityOrNothing)
{
    Matrix3x3f m;
    // The view direction, normalised, becomes the z column, and x is up × z = (-1, 0, 0).
    ASSERT_TRUE(LookDirectionToMatrix(Vector3f(0, 0, -3), Vector3f(0, 1, 0), m));
    EXPECT_TRUE(MatrixNear(m, Diagonal3x3(-1, 1, -1), 1e-6f));

    struct Case
    {
        Vector3f view, up;
    } degenerate[] = { { { 0, 0, 0 }, { 0, 1, 0 } }, { { 0, 5e-6f, 0 }, { 0, 1, 0 } }, { { 0, 2, 0 }, { 0, 1, 0 } },
                       { { 1, 0, 0 }, { 0, 0, 0 } } };
    // The cases are a zero view, a tiny view that is also parallel to up, a longer parallel view,
    // and a zero up vector.
    for (const Case& c : degenerate)
    {
        // Filling with 7 proves that identity was written on failure and not merely left over.
        m = Diagonal3x3(7, 7, 7);
        EXPECT_FALSE(LookDirectionToMatrix(c.view, c.up, m)) << c.view;
        EXPECT_TRUE(MatrixNear(m, Diagonal3x3(1, 1, 1), 0.0f)) << c.view;
    }
}
