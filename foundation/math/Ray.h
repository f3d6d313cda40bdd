#pragma once

#include "foundation/math/Vector3.h"

// A ray as origin then direction; the direction need not be unit length. Its points are
// origin + t·direction.
struct Ray
{
    Vector3f origin;
    Vector3f direction;

    constexpr Ray() : origin(), direction() {}
    constexpr Ray(const Vector3f& inOrigin, const Vector3f& inDirection) : origin(inOrigin), direction(inDirection) {}

    constexpr Vector3f GetPoint(float t) const { return origin + direction * t; }
};
