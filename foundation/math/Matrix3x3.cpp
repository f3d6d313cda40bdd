/*
 * Builds and inverts 3×3 matrices and converts rotations between matrix, quaternion and Euler
 * form. Inversion borrows the 4×4 elimination by widening the matrix and copying the corner back.
 * Code that indexes m_Data directly works column by column, so indices 0, 1, 2 are the first
 * column, while Get takes row, then column.
 */
#include "foundation/math/Matrix3x3.h"

#include <cmath>
#include <utility>

#include "foundation/math/MathConstants.h"
#include "foundation/math/Matrix4x4.h"

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    for (int i = 0; i < 9; ++i)
        m_Data[i] = (i % 4 == 0) ? 1.0f : 0.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::FromMatrix4x4(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetRows(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    for (int c = 0; c < 3; ++c)
    {
        Get(0, c) = x[c];
        Get(1, c) = y[c];
        Get(2, c) = z[c];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& s)
{
    SetIdentity();
    m_Data[0] = s.x;
    m_Data[4] = s.y;
    m_Data[8] = s.z;
    return *this;
}

bool Matrix3x3f::Invert()
{
    // The elimination copies its input before writing, so wide can be both source and target. For
    // a singular matrix it leaves zeros in wide, which the copy back carries into this matrix.
    Matrix4x4f wide(*this);
    bool result = InvertMatrix4x4Full(wide, wide);
    FromMatrix4x4(wide);
    return result;
}

bool Matrix3x3f::InvertTranspose()
{
    bool result = Invert();
    // Each swap exchanges two elements mirrored across the diagonal, such as index 1 (row 1,
    // column 0) and index 3 (row 0, column 1).
    std::swap(m_Data[1], m_Data[3]);
    std::swap(m_Data[2], m_Data[6]);
    std::swap(m_Data[5], m_Data[7]);
    return result;
}

Matrix3x3f& Matrix3x3f::MultiplyInPlace(const Matrix3x3f& other)
{
    const Matrix3x3f rhs = other;  // other may be this matrix
    for (int r = 0; r < 3; ++r)
    {
        // The old row is held in locals because writing column 0 would otherwise change the inputs
        // of columns 1 and 2.
        const float a0 = Get(r, 0), a1 = Get(r, 1), a2 = Get(r, 2);
        for (int c = 0; c < 3; ++c)
            Get(r, c) = a0 * rhs.Get(0, c) + a1 * rhs.Get(1, c) + a2 * rhs.Get(2, c);
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetRotationBetween(const Vector3f& from, const Vector3f& to)
{
    const float e = Dot(from, to);
    const Vector3f v = Cross(from, to);

    // For unit vectors e is the cosine of the angle. Near 1 the cross product almost vanishes and
    // the division by Dot(v, v) below would break down.
    if ((double)e > 0.999999)
        return SetIdentity();

    if ((double)e < -0.999999)
    {
        // Opposite directions: a half turn about w, perpendicular to from.
        Vector3f u;
        // When from lies almost along x, its y and z are too short to normalise, so u is built
        // from x and z instead. Both choices are perpendicular to from.
        if ((double)(from.y * from.y + from.z * from.z) < 1e-6)
            u = Vector3f(-from.z, 0.0f, from.x);
        else
            u = Vector3f(0.0f, from.z, -from.y);
        u = Normalize(u);
        const Vector3f w = Cross(from, u);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                Get(r, c) = w[r] * w[c] - from[r] * from[c] - u[r] * u[c];
        return *this;
    }

    // For unit vectors Dot(v, v) is 1 - e², so h equals 1 / (1 + e). With from = (1, 0, 0) and to
    // = (0, 1, 0), e is 0, v is (0, 0, 1), h is 1 and the first column becomes (0, 1, 0), which is
    // to.
    const float h = (1.0f - e) / Dot(v, v);
    const float hvx = h * v.x, hvz = h * v.z, hvxy = hvx * v.y, hvxz = hvx * v.z, hvyz = hvz * v.y;
    Get(0, 0) = e + hvx * v.x;
    Get(0, 1) = hvxy - v.z;
    Get(0, 2) = hvxz + v.y;
    Get(1, 0) = hvxy + v.z;
    Get(1, 1) = e + h * v.y * v.y;
    Get(1, 2) = hvyz - v.x;
    Get(2, 0) = hvxz - v.y;
    Get(2, 1) = hvyz + v.x;
    Get(2, 2) = e + hvz * v.z;
    return *this;
}

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    out.m_Data[0] = 1.0f - 2.0f * (y * y + z * z);
    out.m_Data[1] = 2.0f * (x * y + z * w);
    out.m_Data[2] = 2.0f * (x * z - y * w);
    out.m_Data[3] = 2.0f * (x * y - z * w);
    out.m_Data[4] = 1.0f - 2.0f * (x * x + z * z);
    out.m_Data[5] = 2.0f * (y * z + x * w);
    out.m_Data[6] = 2.0f * (x * z + y * w);
    out.m_Data[7] = 2.0f * (y * z - x * w);
    out.m_Data[8] = 1.0f - 2.0f * (x * x + y * y);
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& out)
{
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    Quaternionf q;
    // For a rotation the trace is 4w² - 1, so a positive trace means |w| is above one half and
    // root is a sound divisor.
    if (trace > 0.0f)
    {
        float root = std::sqrt(trace + 1.0f);
        q.w = 0.5f * root;
        float f = 0.5f / root;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * f;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * f;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * f;
    }
    else
    {
        // Largest diagonal element; ties keep the lower index.
        static constexpr int kNext[3] = { 1, 2, 0 };
        int i = m.Get(1, 1) > m.Get(0, 0) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        int j = kNext[i];
        int k = kNext[j];
        // root is twice the largest of x, y, z, which keeps the divisor away from zero. A half
        // turn about x has the diagonal 1, -1, -1: i is 0, root is 2 and q.x is 1.
        float root = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        q[i] = 0.5f * root;
        float f = 0.5f / root;
        q.w = (m.Get(k, j) - m.Get(j, k)) * f;
        q[j] = (m.Get(j, i) + m.Get(i, j)) * f;
        q[k] = (m.Get(k, i) + m.Get(i, k)) * f;
    }
    out = Normalize(q);
}

namespace
{
// Wraps an angle into [-0.0001, 2π - 0.0001].
inline float WrapEulerAngle(float a)
{
    // The small band below zero keeps rounding noise such as -0.00001 from jumping to nearly 2π.
    // One turn is enough because asin and atan2 stay within ±π.
    if (a < -0.0001f)
        return a + kTwoPI;
    if (a > 6.2830853f)
        return a - kTwoPI;
    return a;
}
}  // namespace

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& out)
{
    // This element is minus the sine of the x angle. Near ±1 the cosine of x vanishes, and with it
    // the elements that both atan2 calls need.
    const float s = m.Get(1, 2);
    if (s > -0.999f && s < 0.999f)
    {
        out.x = WrapEulerAngle(std::asin(-s));
        out.y = WrapEulerAngle(std::atan2(m.Get(0, 2), m.Get(2, 2)));
        out.z = WrapEulerAngle(std::atan2(m.Get(1, 0), m.Get(1, 1)));
        return true;
    }
    if (s <= -0.999f)
    {
        out.x = kHalfPI;
        out.y = WrapEulerAngle(std::atan2(m.Get(0, 1), m.Get(0, 0)));
        out.z = 0.0f;
        return false;
    }
    // s ≥ 0.999 (a NaN element also ends here).
    out.x = kThreeHalvesPI;
    out.y = WrapEulerAngle(std::atan2(-m.Get(0, 1), m.Get(0, 0)));
    out.z = 0.0f;
    return false;
}

bool LookDirectionToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out)
{
    const float viewLength = Magnitude(view);
    if (viewLength < kVectorEpsilon)
    {
        out.SetIdentity();
        return false;
    }
    const Vector3f z = view / viewLength;
    // An up vector parallel to view gives a zero cross product, caught by the length test below.
    // The order up × z, then z × x, keeps the frame right-handed.
    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    if (xLength < kVectorEpsilon)
    {
        out.SetIdentity();
        return false;
    }
    x = x / xLength;
    const Vector3f y = Cross(z, x);
    if (std::fabs(SqrMagnitude(y) - 1.0f) >= 9.9999997e-7f)
        return false;

    for (int r = 0; r < 3; ++r)
    {
        out.Get(r, 0) = x[r];
        out.Get(r, 1) = y[r];
        out.Get(r, 2) = z[r];
    }
    return true;
}
