#pragma once

// A rectangle as position and size (x, y, width, height), four 32-bit floats; the layout is shared
// with the managed Rect and serialized data.
struct Rectf
{
    float x, y, width, height;

    constexpr Rectf() : x(0.0f), y(0.0f), width(0.0f), height(0.0f) {}
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight) {}

    constexpr bool operator==(const Rectf& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    constexpr bool operator!=(const Rectf& o) const { return !(*this == o); }
};

static_assert(sizeof(Rectf) == 16, "Rectf is four packed floats");
