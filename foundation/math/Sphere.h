#pragma once

#include "foundation/math/Vector3.h"

// A sphere as centre then radius.
struct Sphere
{
    Vector3f center;
    float radius;

    constexpr Sphere() : center(), radius(0.0f) {}
    constexpr Sphere(const Vector3f& inCenter, float inRadius) : center(inCenter), radius(inRadius) {}
};
