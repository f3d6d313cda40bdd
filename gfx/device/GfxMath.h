#pragma once

#include <cstring>

// The value types the device interface speaks in, and the few matrix operations the device needs.
//
// The engine's maths library provides these types; until it is in the tree the device defines
// them here with the same names and memory layout (plain floats, matrices column-major: element
// (row r, column c) at index c * 4 + r). When the maths library lands, this header includes it
// instead and the definitions below go away.

struct Vector3f
{
    float x, y, z;
    Vector3f() : x(0), y(0), z(0) {}
    Vector3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

struct Vector4f
{
    float x, y, z, w;
    Vector4f() : x(0), y(0), z(0), w(0) {}
    Vector4f(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    bool operator==(const Vector4f& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

struct ColorRGBAf
{
    float r, g, b, a;
    ColorRGBAf() : r(0), g(0), b(0), a(0) {}
    ColorRGBAf(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const ColorRGBAf& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const ColorRGBAf& o) const { return !(*this == o); }
};

struct Matrix4x4f
{
    float m_Data[16];

    Matrix4x4f() { std::memset(m_Data, 0, sizeof(m_Data)); }
    float& Get(int row, int column) { return m_Data[column * 4 + row]; }
    float Get(int row, int column) const { return m_Data[column * 4 + row]; }
    float& operator[](int i) { return m_Data[i]; }
    float operator[](int i) const { return m_Data[i]; }
    const float* GetPtr() const { return m_Data; }
    float* GetPtr() { return m_Data; }

    Matrix4x4f& SetIdentity()
    {
        std::memset(m_Data, 0, sizeof(m_Data));
        m_Data[0] = m_Data[5] = m_Data[10] = m_Data[15] = 1.0f;
        return *this;
    }
    bool IsIdentity() const
    {
        for (int i = 0; i < 16; ++i)
            if (m_Data[i] != ((i % 5) == 0 ? 1.0f : 0.0f))
                return false;
        return true;
    }
    // The point p multiplied as (p, 1), without the projective divide.
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(Get(0, 0) * p.x + Get(0, 1) * p.y + Get(0, 2) * p.z + Get(0, 3),
                        Get(1, 0) * p.x + Get(1, 1) * p.y + Get(1, 2) * p.z + Get(1, 3),
                        Get(2, 0) * p.x + Get(2, 1) * p.y + Get(2, 2) * p.z + Get(2, 3));
    }
    // The direction v multiplied by the upper-left 3×3.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(Get(0, 0) * v.x + Get(0, 1) * v.y + Get(0, 2) * v.z,
                        Get(1, 0) * v.x + Get(1, 1) * v.y + Get(1, 2) * v.z,
                        Get(2, 0) * v.x + Get(2, 1) * v.y + Get(2, 2) * v.z);
    }
};

// out = lhs × rhs (rhs acts first); out may not alias either input.
inline void GfxMultiplyMatrices(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out.Get(r, c) = lhs.Get(r, 0) * rhs.Get(0, c) + lhs.Get(r, 1) * rhs.Get(1, c) +
                            lhs.Get(r, 2) * rhs.Get(2, c) + lhs.Get(r, 3) * rhs.Get(3, c);
}
