#pragma once

#include <cmath>

#include "foundation/math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

// A rotation as a unit quaternion (x, y, z, w), w last; the identity is (0, 0, 0, 1) and the
// rotation by angle a about unit axis u is (u·sin(a/2), cos(a/2)). Routines that take a quaternion
// as a rotation assume unit length and do not normalise it unless they say so. The layout is shared
// with the managed Quaternion and serialized data.
struct Quaternionf
{
    float x, y, z, w;

    constexpr Quaternionf() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    static constexpr Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    constexpr bool operator==(const Quaternionf& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    constexpr bool operator!=(const Quaternionf& o) const { return !(*this == o); }

    constexpr Quaternionf operator+(const Quaternionf& o) const { return Quaternionf(x + o.x, y + o.y, z + o.z, w + o.w); }
    constexpr Quaternionf operator-(const Quaternionf& o) const { return Quaternionf(x - o.x, y - o.y, z - o.z, w - o.w); }
    constexpr Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }
    constexpr Quaternionf operator*(float s) const { return Quaternionf(x * s, y * s, z * s, w * s); }
    constexpr Quaternionf operator/(float s) const { return Quaternionf(x / s, y / s, z / s, w / s); }
};

constexpr Quaternionf operator*(float s, const Quaternionf& q) { return q * s; }

// Hamilton product: a·b rotates by b first, then by a.
constexpr Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                       a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                       a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

constexpr float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
constexpr Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }
inline float Magnitude(const Quaternionf& q) { return std::sqrt(Dot(q, q)); }
inline Quaternionf Normalize(const Quaternionf& q) { return q / Magnitude(q); }

// Euler angles (x, y, z) in radians stand for R = Ry(y)·Rx(x)·Rz(z): about z first, then x, then
// y. The result is qy·qx·qz, not normalised.
Quaternionf EulerToQuaternion(const Vector3f& euler);

// The Euler angles of q's rotation matrix (MatrixToEuler), each in [-0.0001, 2π - 0.0001].
// outUnique is false in the two gimbal cases, where z is 0 and the freedom is folded into y.
Vector3f QuaternionToEuler(const Quaternionf& q);
Vector3f QuaternionToEuler(const Quaternionf& q, bool& outUnique);

// Spherical interpolation along the shorter arc; t is not clamped. Nearly equal inputs
// (cosine ≥ 0.95) are interpolated linearly and normalised; otherwise the result is not
// normalised.
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);

// The rotation looking along view with up as the up hint. On false out is left untouched.
bool LookDirectionToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& out);

// The rotation that turns from onto to (any lengths). Either input shorter than kVectorEpsilon
// gives the identity.
Quaternionf RotationBetweenVectors(const Vector3f& from, const Vector3f& to);
