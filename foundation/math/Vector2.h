/*
 * A plain value type for a pair of floats, with component-wise arithmetic and exact comparison
 * without tolerance.
 */
#pragma once

// Two 32-bit floats; the layout (x, y) is shared with the managed Vector2 and serialized data.
struct Vector2f
{
    float x, y;

    constexpr Vector2f() : x(0.0f), y(0.0f) {}
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    // Indexes from the address of x, so y must stay declared right after it; i must be 0 or 1 and
    // is not checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    // A NaN component makes a vector unequal even to itself.
    constexpr bool operator==(const Vector2f& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vector2f& o) const { return !(*this == o); }

    constexpr Vector2f operator+(const Vector2f& o) const { return Vector2f(x + o.x, y + o.y); }
    constexpr Vector2f operator-(const Vector2f& o) const { return Vector2f(x - o.x, y - o.y); }
    constexpr Vector2f operator-() const { return Vector2f(-x, -y); }
    constexpr Vector2f operator*(float s) const { return Vector2f(x * s, y * s); }
};

static_assert(sizeof(Vector2f) == 8, "Vector2f is two packed floats");
