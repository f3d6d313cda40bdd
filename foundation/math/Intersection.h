#pragma once

#include <cstdint>

#include "foundation/math/AABB.h"
#include "foundation/math/Plane.h"
#include "foundation/math/Ray.h"
#include "foundation/math/Sphere.h"

// Overlap and crossing tests. None changes its inputs; results are plain booleans.

// True when the boxes overlap on every axis: |b.centre - a.centre| < a.extent + b.extent (boxes
// that only touch do not overlap).
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// The same with ≤: touching boxes overlap.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// True when the squared distance from the sphere's centre to the box is below radius².
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
// True when the box lies wholly behind none of the first count planes (a straddling box counts as
// intersecting); count ≤ 0 gives true.
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count);
// IntersectAABBPlanes over the six camera planes.
bool IntersectAABBFrustum(const AABB& box, const Plane* frustumPlanes);
// As IntersectAABBPlanes, testing only plane i where bit i of mask is set.
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask);

// The distance by which p lies behind the plane it violates least: 0 when p is on or in front of
// every plane, and for count ≤ 0.
float MinOutsideDistanceToPlanes(const Vector3f& p, const Plane* planes, int count);

// When the ray is not parallel to the plane (|normal·direction| ≥ 1e-6), writes the parameter t of
// the crossing and returns t > 0; otherwise returns false and leaves t unchanged.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t);
// True when the segment a-b crosses the plane at a parameter in [0, 1] and is not parallel to it
// (|normal·(b - a)| ≥ 1e-6); only then is the crossing point written.
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& outPoint);

// Area of the triangle a, b, c.
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);
