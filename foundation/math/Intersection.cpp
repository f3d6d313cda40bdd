/*
 * Tests boxes, spheres, planes, rays and segments against each other with plain arithmetic on the
 * arguments; no state is kept between calls. Boxes are a centre plus half extents, so the box
 * tests compare a distance between centres with a reach. The frustum test forwards to the
 * plane-list test, which shares one single-plane helper with the masked variant. A box outside
 * near a corner of the volume may lie behind no single plane and still pass.
 */
#include "foundation/math/Intersection.h"

#include <cmath>
#include <limits>

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    // The negated comparison makes a NaN centre or extent count as no overlap.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(b.m_Center[i] - a.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(b.m_Center[i] - a.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    return CalculateSqrDistance(sphere.center, box) < sphere.radius * sphere.radius;
}

namespace
{
// True when the box lies wholly behind the plane: even its corner furthest along the normal is
// outside.
inline bool BoxBehindPlane(const AABB& box, const Plane& plane)
{
    const Vector3f& n = plane.normal;
    // The centre's signed distance plus the box's reach along the normal. Normal (0, 1, 0),
    // distance 0, centre y -3 and extent y 2 give -1: wholly behind.
    const float r = Dot(n, box.m_Center) + plane.distance + std::fabs(n.x) * box.m_Extent.x +
                    std::fabs(n.y) * box.m_Extent.y + std::fabs(n.z) * box.m_Extent.z;
    return r < 0.0f;
}
}  // namespace

bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (BoxBehindPlane(box, planes[i]))
            return false;
    return true;
}

bool IntersectAABBFrustum(const AABB& box, const Plane* frustumPlanes)
{
    return IntersectAABBPlanes(box, frustumPlanes, 6);
}

bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask)
{
    // Bit values 1, 2, 4, ... while they do not exceed the mask, one plane per bit.
    int i = 0;
    // The 64-bit counter ends the loop when bit 31 of the mask is set; a 32-bit one would wrap to
    // 0 and never exceed the mask.
    for (uint64_t bit = 1; bit <= mask; bit <<= 1, ++i)
        if ((mask & bit) && BoxBehindPlane(box, planes[i]))
            return false;
    return true;
}

float MinOutsideDistanceToPlanes(const Vector3f& p, const Plane* planes, int count)
{
    float best = -std::numeric_limits<float>::infinity();
    for (int i = 0; i < count; ++i)
    {
        const float s = planes[i].GetDistanceToPoint(p);
        // Keeps the negative distance nearest zero: -5 and -2 give the result 2.
        if (s < 0.0f && s > best)
            best = s;
    }
    return best == -std::numeric_limits<float>::infinity() ? 0.0f : -best;
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t)
{
    const float denominator = Dot(plane.normal, ray.direction);
    if (std::fabs(denominator) < 1e-6f)
        return false;
    t = (-Dot(plane.normal, ray.origin) - plane.distance) / denominator;
    return t > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& outPoint)
{
    const Vector3f direction = b - a;
    const float denominator = Dot(plane.normal, direction);
    if (std::fabs(denominator) < 1e-6f)
        return false;
    const float t = (-Dot(plane.normal, a) - plane.distance) / denominator;
    if (t < 0.0f || t > 1.0f)
        return false;
    outPoint = a + direction * t;
    return true;
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(c - a, b - a));
}
