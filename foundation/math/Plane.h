#pragma once

#include "foundation/math/Vector3.h"

// A plane as normal then distance. The signed distance of p is normal·p + distance; a point is
// inside (kept) when it is ≥ 0. Plane sets are contiguous arrays; the camera's six culling planes
// come as left, right, bottom, top, near, far with normals pointing into the frustum.
struct Plane
{
    Vector3f normal;
    float distance;

    constexpr Plane() : normal(), distance(0.0f) {}
    constexpr Plane(const Vector3f& inNormal, float inDistance) : normal(inNormal), distance(inDistance) {}

    constexpr float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};

static_assert(sizeof(Plane) == 16, "Plane is four packed floats");
