/*
 * Gives the maths tests printable values, tolerance checks, reference matrices and repeatable
 * random input. The near checks return a gtest AssertionResult, so EXPECT_TRUE reports the
 * offending values through the stream operators or the element index. A tolerance of 0 turns them
 * into an equality check, which the tests use for in-place results and for outputs that must be
 * exactly zero or identity.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>

#include "foundation/math/Matrix3x3.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"

inline std::ostream& operator<<(std::ostream& os, const Vector3f& v)
{
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

inline std::ostream& operator<<(std::ostream& os, const Quaternionf& q)
{
    return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

inline ::testing::AssertionResult VectorNear(const Vector3f& actual, const Vector3f& expected, float tolerance)
{
    // The negated <= makes a NaN component fail, since every comparison with NaN is false; writing
    // > tolerance would let it pass.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure() << actual << " differs from " << expected << " by more than " << tolerance;
    return ::testing::AssertionSuccess();
}

// Compares component by component, so q and -q count as different even though they stand for the
// same rotation.
inline ::testing::AssertionResult QuaternionNear(const Quaternionf& actual, const Quaternionf& expected, float tolerance)
{
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure() << actual << " differs from " << expected << " by more than " << tolerance;
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult MatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected, float tolerance)
{
    // Elements are numbered in storage order, which is column by column: in a failure message, 12
    // to 14 are the translation.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure() << "element " << i << " is " << actual[i] << ", expected " << expected[i];
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult MatrixNear(const Matrix3x3f& actual, const Matrix3x3f& expected, float tolerance)
{
    for (int i = 0; i < 9; ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure() << "element " << i << " is " << actual[i] << ", expected " << expected[i];
    return ::testing::AssertionSuccess();
}

inline Matrix3x3f Diagonal3x3(float a, float b, float c)
{
    Matrix3x3f m;
    return m.SetScale(Vector3f(a, b, c));
}

inline Matrix4x4f Identity4x4()
{
    Matrix4x4f m;
    return m.SetIdentity();
}

// Reference rotations of the right-handed convention: Rx, Ry, Rz.
inline Matrix3x3f RotationX(float a)
{
    Matrix3x3f m;
    return m.SetRows(Vector3f(1, 0, 0), Vector3f(0, std::cos(a), -std::sin(a)), Vector3f(0, std::sin(a), std::cos(a)));
}
// The minus sign sits in the bottom row because a positive turn about y carries z to x: at a
// quarter turn, (0, 0, 1) becomes (1, 0, 0).
inline Matrix3x3f RotationY(float a)
{
    Matrix3x3f m;
    return m.SetRows(Vector3f(std::cos(a), 0, std::sin(a)), Vector3f(0, 1, 0), Vector3f(-std::sin(a), 0, std::cos(a)));
}
inline Matrix3x3f RotationZ(float a)
{
    Matrix3x3f m;
    return m.SetRows(Vector3f(std::cos(a), -std::sin(a), 0), Vector3f(std::sin(a), std::cos(a), 0), Vector3f(0, 0, 1));
}

// A small deterministic generator so that test data is the same on every run.
class TestRandom
{
public:
    // Zero is a fixed point of the shifts and xors in Next(), so a zero seed would yield nothing
    // but zeros.
    explicit TestRandom(uint32_t seed) : m_State(seed ? seed : 1) {}
    uint32_t Next()
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return m_State;
    }
    // Uniform in [lo, hi).
    float Range(float lo, float hi) { return lo + (hi - lo) * (float)(Next() >> 8) * (1.0f / 16777216.0f); }
    // The count must be positive, as it is the divisor of the remainder; results lie in [0,
    // count).
    int Index(int count) { return (int)(Next() % (uint32_t)count); }
    Vector3f Vector(float lo, float hi) { return Vector3f(Range(lo, hi), Range(lo, hi), Range(lo, hi)); }
    // Scales four draws to unit length, so the result is usable as a rotation.
    Quaternionf Rotation()
    {
        Quaternionf q(Range(-1, 1), Range(-1, 1), Range(-1, 1), Range(-1, 1));
        return Normalize(q);
    }

private:
    uint32_t m_State;
};
