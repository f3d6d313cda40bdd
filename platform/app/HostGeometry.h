#pragma once

#include <cmath>

// Points, sizes, rectangles and 2D affine transforms of the host's window layer, in points (the
// unit of view geometry; pixels are points times the screen's scale). Plain values, no ownership.

struct HostPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

struct HostSize
{
    float width = 0.0f;
    float height = 0.0f;

    bool operator==(const HostSize& o) const { return width == o.width && height == o.height; }
    bool operator!=(const HostSize& o) const { return !(*this == o); }
};

struct HostRect
{
    HostPoint origin;
    HostSize size;

    HostRect() = default;
    HostRect(float x, float y, float width, float height) : origin{x, y}, size{width, height} {}

    bool Contains(HostPoint p) const
    {
        return p.x >= origin.x && p.y >= origin.y && p.x < origin.x + size.width && p.y < origin.y + size.height;
    }
    bool operator==(const HostRect& o) const
    {
        return origin.x == o.origin.x && origin.y == o.origin.y && size == o.size;
    }
    bool operator!=(const HostRect& o) const { return !(*this == o); }
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct HostAffineTransform
{
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    static HostAffineTransform Identity() { return HostAffineTransform(); }
    static HostAffineTransform Rotation(float angle)
    {
        HostAffineTransform t;
        t.a = std::cos(angle);
        t.b = std::sin(angle);
        t.c = -t.b;
        t.d = t.a;
        return t;
    }
    bool IsIdentity() const { return a == 1.0f && b == 0.0f && c == 0.0f && d == 1.0f && tx == 0.0f && ty == 0.0f; }
    bool operator==(const HostAffineTransform& o) const
    {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
};
