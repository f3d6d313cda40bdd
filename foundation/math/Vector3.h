#pragma once

#include <cmath>

// Three 32-bit floats (x, y, z): points, directions, extents and Euler angles. The layout is
// shared with the managed Vector3 and serialized data.
struct Vector3f
{
    float x, y, z;

    constexpr Vector3f() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    explicit Vector3f(const float* v) : x(v[0]), y(v[1]), z(v[2]) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    constexpr bool operator==(const Vector3f& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vector3f& o) const { return !(*this == o); }

    constexpr Vector3f operator+(const Vector3f& o) const { return Vector3f(x + o.x, y + o.y, z + o.z); }
    constexpr Vector3f operator-(const Vector3f& o) const { return Vector3f(x - o.x, y - o.y, z - o.z); }
    constexpr Vector3f operator-() const { return Vector3f(-x, -y, -z); }
    constexpr Vector3f operator*(float s) const { return Vector3f(x * s, y * s, z * s); }
    constexpr Vector3f operator/(float s) const { return Vector3f(x / s, y / s, z / s); }

    Vector3f& operator+=(const Vector3f& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3f& operator-=(const Vector3f& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3f& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
};

constexpr Vector3f operator*(float s, const Vector3f& v) { return Vector3f(v.x * s, v.y * s, v.z * s); }

constexpr float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// Component-wise product.
constexpr Vector3f Scale(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
constexpr float SqrMagnitude(const Vector3f& v) { return Dot(v, v); }
inline float Magnitude(const Vector3f& v) { return std::sqrt(SqrMagnitude(v)); }
// v divided by its length; a zero vector gives non-finite components (see NormalizeStable for a
// guarded form).
inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }
inline Vector3f Abs(const Vector3f& v) { return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
constexpr Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
constexpr Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}

static_assert(sizeof(Vector3f) == 12, "Vector3f is three packed floats");

// In place: a becomes unit length ((1, 0, 0) when shorter than kVectorEpsilon); b loses its
// component along a and becomes unit length (AnyPerpendicular(a) when what is left is shorter
// than kVectorEpsilon).
void OrthoNormalizePair(Vector3f& a, Vector3f& b);

// A unit vector perpendicular to the unit vector n.
Vector3f AnyPerpendicular(const Vector3f& n);

// v divided by its length, computed through its largest component so that very small and very
// large vectors keep their precision. Components below kVectorEpsilon in magnitude count as 0; when
// all do, the result is (0, 1, 0) and outInvLength is 0.
Vector3f NormalizeStable(const Vector3f& v, float& outInvLength);
// The same with the inverse length in two factors: outLargest is the largest counted magnitude
// (1 for the zero vector) and outScaledInv the inverse length of v / outLargest (0 for the zero
// vector), so 1/|v| = outScaledInv / outLargest.
Vector3f NormalizeStable(const Vector3f& v, float& outScaledInv, float& outLargest);
