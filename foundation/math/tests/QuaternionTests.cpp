/*
 * Checks the quaternion functions against independent references: products of axis rotations,
 * hand-worked tables and seeded random rotations. Several checks go through the matrix a
 * quaternion converts to, because q and -q stand for the same rotation and Euler angles need not
 * be unique. Where quaternions are compared directly, the expected sign is part of the check or is
 * aligned first. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/math/MathConstants.h"
#include "foundation/math/Matrix3x3.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/tests/MathTestUtility.h"

namespace
{
Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    return m.MultiplyVector3(v);
}

// Takes a by value because MultiplyInPlace writes into its left operand; the caller's matrix stays
// as it was.
Matrix3x3f Product3x3(Matrix3x3f a, const Matrix3x3f& b)
{
    return a.MultiplyInPlace(b);
}
}  // namespace

TEST(Quaternion, EulerStandsForYThenXThenZProduct)
{
    const Vector3f angles[] = { { 0.3f, 0.0f, 0.0f }, { 0.0f, -1.2f, 0.0f }, { 0.0f, 0.0f, 2.5f }, { 0.7f, -0.4f, 1.9f } };
    for (const Vector3f& e : angles)
    {
        Matrix3x3f fromQuaternion;
        QuaternionToMatrix3x3(EulerToQuaternion(e), fromQuaternion);
        const Matrix3x3f expected = Product3x3(Product3x3(RotationY(e.y), RotationX(e.x)), RotationZ(e.z));
        EXPECT_TRUE(MatrixNear(fromQuaternion, expected, 1e-6f)) << e;
    }
    // A rotation about a single axis: (u·sin(a/2), cos(a/2)).
    EXPECT_TRUE(QuaternionNear(EulerToQuaternion(Vector3f(0, 0, 1.0f)),
                               Quaternionf(0, 0, std::sin(0.5f), std::cos(0.5f)), 1e-7f));
}

TEST(Quaternion, EulerRoundTripsWrapAnglesAndFoldGimbalCases)
{
    // Negative angles come back wrapped by a full turn, so -0.2 is expected as 2π - 0.2. At x =
    // π/2 the y and z turns share one axis and their difference is what counts: y 0.3 and z 0.2
    // fold to y 0.1, z 0. At x = -π/2 it is their sum, 0.5, and x itself returns as 3π/2. Such
    // rows expect unique to be false.
    struct Case
    {
        Vector3f in, out;
        bool unique;
    } cases[] = {
        { { 0, 0, 0 }, { 0, 0, 0 }, true },
        { { 0.1f, 0.2f, 0.3f }, { 0.1f, 0.2f, 0.3f }, true },
        { { -0.2f, -0.3f, -0.4f }, { kTwoPI - 0.2f, kTwoPI - 0.3f, kTwoPI - 0.4f }, true },
        { { 1.0f, 4.0f, 5.5f }, { 1.0f, 4.0f, 5.5f }, true },
        { { 1.5f, 0.0f, 0.0f }, { 1.5f, 0.0f, 0.0f }, true },
        { { kHalfPI, 0.3f, 0.2f }, { kHalfPI, 0.1f, 0.0f }, false },
        { { -kHalfPI, 0.3f, 0.2f }, { kThreeHalvesPI, 0.5f, 0.0f }, false },
        { { kHalfPI, 0.2f, 0.3f }, { kHalfPI, kTwoPI - 0.1f, 0.0f }, false },
    };
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected flag, so a function that forgot to write it would
        // fail.
        bool unique = !c.unique;
        Vector3f out = QuaternionToEuler(EulerToQuaternion(c.in), unique);
        EXPECT_EQ(unique, c.unique) << c.in;
        EXPECT_TRUE(VectorNear(out, c.out, 2e-3f)) << c.in;
        EXPECT_EQ(QuaternionToEuler(EulerToQuaternion(c.in)), out);
    }
}

TEST(Quaternion, EulerOfAnyRotationRebuildsTheSameRotation)
{
    TestRandom random(17);
    for (int i = 0; i < 200; ++i)
    {
        Quaternionf q = random.Rotation();
        Vector3f e = QuaternionToEuler(q);
        for (int axis = 0; axis < 3; ++axis)
        {
            // The accepted range is a full turn moved down by 0.0001: 2π - 0.0001 = 6.2830853. An
            // angle just under 2π has to come back near zero instead.
            EXPECT_GE(e[axis], -0.0001f);
            EXPECT_LE(e[axis], 6.2830853f);
        }
        Matrix3x3f a, b;
        QuaternionToMatrix3x3(q, a);
        QuaternionToMatrix3x3(EulerToQuaternion(e), b);
        EXPECT_TRUE(MatrixNear(a, b, 2e-3f)) << q;
    }
}

TEST(Quaternion, MatrixToEulerOfIdentityIsZero)
{
    Matrix3x3f m;
    m.SetIdentity();
    Vector3f e(9, 9, 9);
    EXPECT_TRUE(MatrixToEuler(m, e));
    EXPECT_EQ(e, Vector3f(0, 0, 0));
}

TEST(Quaternion, MatrixToQuaternionHalfTurnsPickTheLargestDiagonal)
{
    Matrix3x3f xyHalfTurn;  // half turn about (1, 1, 0)/√2: m00 = m11 = 0, so x is taken first
    xyHalfTurn.SetRows(Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1));
    const float h = std::sqrt(0.5f);
    // The half-turn rows have trace -1 and so w = 0, where a formula dividing by w breaks down;
    // the largest diagonal element picks the axis component to start from. The identity row covers
    // w = 1.
    struct Case
    {
        Matrix3x3f m;
        Quaternionf q;
    } cases[] = {
        { Diagonal3x3(-1, -1, 1), { 0, 0, 1, 0 } },
        { Diagonal3x3(1, -1, -1), { 1, 0, 0, 0 } },
        { Diagonal3x3(-1, 1, -1), { 0, 1, 0, 0 } },
        { xyHalfTurn, { h, h, 0, 0 } },
        { Diagonal3x3(1, 1, 1), { 0, 0, 0, 1 } },
    };
    for (const Case& c : cases)
    {
        Quaternionf q;
        MatrixToQuaternion(c.m, q);
        EXPECT_TRUE(QuaternionNear(q, c.q, 1e-6f)) << q;
    }
}

TEST(Quaternion, MatrixToQuaternionInvertsQuaternionToMatrix)
{
    TestRandom random(23);
    for (int i = 0; i < 200; ++i)
    {
        Quaternionf q = random.Rotation();
        Matrix4x4f m;
        // The translation is there to show that the conversion from a 4x4 matrix reads just the
        // rotation part.
        m.SetTR(Vector3f(1, 2, 3), q);
        Quaternionf back;
        MatrixToQuaternion(m, back);
        // The matrix cannot tell q from -q, so the result may carry either sign; align it before
        // comparing components.
        if (Dot(back, q) < 0.0f)
            back = -back;
        EXPECT_TRUE(QuaternionNear(back, q, 1e-5f)) << q;
        EXPECT_NEAR(Magnitude(back), 1.0f, 1e-6f);
    }
}

TEST(Quaternion, SlerpFollowsTheShorterArc)
{
    const Quaternionf a = EulerToQuaternion(Vector3f(0, 0, 0.2f));
    const Quaternionf b = EulerToQuaternion(Vector3f(0, 0, 1.8f));
    EXPECT_TRUE(QuaternionNear(Slerp(a, b, 0.0f), a, 1e-6f));
    EXPECT_TRUE(QuaternionNear(Slerp(a, b, 1.0f), b, 1e-6f));
    // A quarter of the way from 0.2 to 1.8 is 0.2 + 0.25 · 1.6 = 0.6; t = 2 further down
    // extrapolates to 0.2 + 2 · 1.6 = 3.4.
    EXPECT_TRUE(QuaternionNear(Slerp(a, b, 0.25f), EulerToQuaternion(Vector3f(0, 0, 0.6f)), 1e-6f));
    // The negated target is the same rotation: the result stays on the short arc.
    EXPECT_TRUE(QuaternionNear(Slerp(a, -b, 0.25f), EulerToQuaternion(Vector3f(0, 0, 0.6f)), 1e-6f));
    // t is not clamped.
    EXPECT_TRUE(QuaternionNear(Slerp(a, b, 2.0f), EulerToQuaternion(Vector3f(0, 0, 3.4f)), 1e-5f));

    // A quaternion and its negation: the normalised linear branch gives back the first one.
    const Quaternionf q = Normalize(Quaternionf(0.1f, -0.7f, 0.3f, 0.5f));
    for (float t : { 0.0f, 0.3f, 1.0f })
        EXPECT_TRUE(QuaternionNear(Slerp(q, -q, t), q, 1e-6f)) << t;

    // Nearly equal rotations interpolate linearly and come back normalised.
    const Quaternionf c = EulerToQuaternion(Vector3f(0, 0, 0.25f));
    EXPECT_NEAR(Magnitude(Slerp(a, c, 0.5f)), 1.0f, 1e-6f);
}

TEST(Quaternion, RotationBetweenVectorsTurnsFromOntoTo)
{
    // Inputs need not be unit length. Exactly opposite pairs are the hard rows: their cross
    // product is zero, so the function has to find a perpendicular axis for the half turn by
    // itself.
    struct Case
    {
        Vector3f from, to;
    } cases[] = {
        { { 1, 0, 0 }, { 0, 1, 0 } },   { { 1, 0, 0 }, { -1, 0, 0 } },  { { 0, 1, 0 }, { 0, -1, 0 } },
        { { 0, 0, 2 }, { 0, 0, -5 } },  { { 1, 2, 3 }, { -1, -2, -3 } }, { { 0.3f, -0.4f, 2 }, { 5, 1, -1 } },
        { { 1, 0, 0 }, { 1, 0.01f, 0 } }, { { 0, 3, 0 }, { 0, 3, 0 } },
    };
    for (const Case& c : cases)
    {
        Quaternionf q = RotationBetweenVectors(c.from, c.to);
        EXPECT_NEAR(Magnitude(q), 1.0f, 1e-5f);
        EXPECT_TRUE(VectorNear(Rotate(q, Normalize(c.from)), Normalize(c.to), 1e-5f)) << c.from << " -> " << c.to;
    }

    // Zero-length inputs and directions closer than the threshold give the identity.
    EXPECT_EQ(RotationBetweenVectors(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), Quaternionf::identity());
    EXPECT_EQ(RotationBetweenVectors(Vector3f(1, 0, 0), Vector3f(1, 1e-4f, 0)), Quaternionf::identity());
    EXPECT_EQ(RotationBetweenVectors(Vector3f(1, 0, 0), Vector3f(0, 5e-6f, 0)), Quaternionf::identity());
}

TEST(Quaternion, LookDirectionBuildsAFrameAlongView)
{
    Quaternionf q;
    // The frame's z axis follows the view and y the up vector, so looking along +z with y up is no
    // rotation; the view's length of 5 plays no part.
    ASSERT_TRUE(LookDirectionToQuaternion(Vector3f(0, 0, 5), Vector3f(0, 1, 0), q));
    EXPECT_TRUE(QuaternionNear(q, Quaternionf::identity(), 1e-6f));

    ASSERT_TRUE(LookDirectionToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1, 0), q));
    EXPECT_TRUE(VectorNear(Rotate(q, Vector3f(0, 0, 1)), Vector3f(1, 0, 0), 1e-6f));
    EXPECT_TRUE(VectorNear(Rotate(q, Vector3f(0, 1, 0)), Vector3f(0, 1, 0), 1e-6f));

    // Failures leave the output untouched.
    const Quaternionf sentinel(1, 2, 3, 4);
    // A zero view has no direction, and a view parallel to up leaves the sideways axis undefined.
    for (const Vector3f& view : { Vector3f(0, 0, 0), Vector3f(0, 2, 0) })
    {
        q = sentinel;
        EXPECT_FALSE(LookDirectionToQuaternion(view, Vector3f(0, 1, 0), q));
        EXPECT_EQ(q, sentinel);
    }
}
