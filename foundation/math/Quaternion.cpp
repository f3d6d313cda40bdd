/*
 * Converts Euler angles and direction pairs to quaternions and back to angles, and interpolates
 * between quaternions. Reading Euler angles, look directions and vector-to-vector turns go through
 * a temporary Matrix3x3f, so their conventions come from the matrix routines. EulerToQuaternion
 * and Slerp work on the components directly.
 */
#include "foundation/math/Quaternion.h"

#include <cmath>

#include "foundation/math/MathConstants.h"
#include "foundation/math/Matrix3x3.h"

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    const float sx = std::sin(euler.x * 0.5f), cx = std::cos(euler.x * 0.5f);
    const float sy = std::sin(euler.y * 0.5f), cy = std::cos(euler.y * 0.5f);
    const float sz = std::sin(euler.z * 0.5f), cz = std::cos(euler.z * 0.5f);

    // p = qy·qx, then p·qz.
    const Quaternionf p(sx * cy, cx * sy, -sx * sy, cx * cy);
    // With qz = (0, 0, sz, cz), half the terms of the Hamilton product vanish; these are the rest.
    return Quaternionf(cz * p.x + sz * p.y, cz * p.y - sz * p.x, sz * p.w + cz * p.z, cz * p.w - sz * p.z);
}

Vector3f QuaternionToEuler(const Quaternionf& q, bool& outUnique)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    Vector3f euler;
    outUnique = MatrixToEuler(m, euler);
    return euler;
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    bool unique;
    return QuaternionToEuler(q, unique);
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    float d = Dot(a, b);
    Quaternionf to = b;
    // q and -q are the same rotation, so negating b when the cosine is negative selects the
    // shorter arc.
    if (d < 0.0f)
    {
        d = -d;
        to = -b;
    }

    // Below 0.95 sin(angle) stays above 0.31, which keeps the division well away from zero.
    if (d < 0.95f)
    {
        const float angle = std::acos(d);
        const float invSin = 1.0f / std::sin(angle);
        return (a * std::sin((1.0f - t) * angle) + to * std::sin(t * angle)) * invSin;
    }

    return Normalize(a + (to - a) * t);
}

bool LookDirectionToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& out)
{
    Matrix3x3f m;
    if (!LookDirectionToMatrix(view, up, m))
        return false;
    MatrixToQuaternion(m, out);
    return true;
}

Quaternionf RotationBetweenVectors(const Vector3f& from, const Vector3f& to)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    if (fromLength < kVectorEpsilon || toLength < kVectorEpsilon)
        return Quaternionf::identity();

    Matrix3x3f m;
    m.SetRotationBetween(from / fromLength, to / toLength);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}
