/*
 * Pins down the edges of the intersection routines: whether mere contact counts as a hit, how
 * parallel and empty inputs come out, and which outputs are written on failure. The table-driven
 * tests loop over cases and stream the failing input into the message. Planes are given as a
 * normal n and offset d, and a point p is on the inner side where dot(n, p) + d ≥ 0. Expected
 * distances, parameters and points are exactly representable floats, so they are compared with
 * EXPECT_EQ and no tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/math/Intersection.h"
#include "foundation/math/tests/MathTestUtility.h"

namespace
{
// An axis box frustum x, y, z in [-1, 1]: left, right, bottom, top, near, far with inward normals.
const Plane kUnitCubePlanes[6] = {
    Plane(Vector3f(1, 0, 0), 1),  Plane(Vector3f(-1, 0, 0), 1), Plane(Vector3f(0, 1, 0), 1),
    Plane(Vector3f(0, -1, 0), 1), Plane(Vector3f(0, 0, 1), 1),  Plane(Vector3f(0, 0, -1), 1),
};
}  // namespace

// Boxes are given as centre and half extents. In the face contact case the centres are 2 apart on
// x and the extents add up to 1 + 1 = 2, so a strict comparison rejects what the inclusive one
// accepts.
TEST(Intersection, BoxBoxTouchingIsOnlyInclusiveOverlap)
{
    const AABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    struct Case
    {
        AABB b;
        bool strict, inclusive;
    } cases[] = {
        { AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)), false, true },       // face contact
        { AABB(Vector3f(2, 2, 2), Vector3f(1, 1, 1)), false, true },       // corner contact
        { AABB(Vector3f(1.5f, 0.5f, 0), Vector3f(1, 1, 1)), true, true },  // overlap
        { AABB(Vector3f(0, 0, 3.5f), Vector3f(1, 1, 1)), false, false },   // apart on one axis
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBAABB(a, c.b), c.strict) << c.b.m_Center;
        EXPECT_EQ(IntersectAABBAABBInclusive(a, c.b), c.inclusive) << c.b.m_Center;
    }
}

// A hit needs distance < radius. The sphere at x = 3 is 2 away from the face at x = 1, so radius 2
// misses; a centre inside has distance 0, and radius 0 still misses.
TEST(Intersection, BoxSphereComparesStrictly)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    struct Case
    {
        Sphere sphere;
        bool hit;
    } cases[] = {
        { Sphere(Vector3f(0.5f, 0, 0), 0.0f), false },  // centre inside, radius 0
        { Sphere(Vector3f(0.5f, 0, 0), 0.1f), true },
        { Sphere(Vector3f(3, 0, 0), 2.0f), false },     // exactly at distance radius
        { Sphere(Vector3f(3, 0, 0), 2.001f), true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntersectAABBSphere(box, c.sphere), c.hit) << c.sphere.center << " r " << c.sphere.radius;
}

// A box is rejected when the signed distance of its centre plus its projected radius r is negative
// for some plane. For the right plane, centre x = 2 with extent 1 gives (-2 + 1) + 1 = 0 and is
// kept, while x = 2.5 gives -0.5 and is rejected.
TEST(Intersection, BoxPlanesRejectOnlyBoxesWhollyBehindAPlane)
{
    struct Case
    {
        AABB box;
        bool inside;
    } cases[] = {
        { AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), true },
        { AABB(Vector3f(1.2f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), true },  // straddles the right plane
        { AABB(Vector3f(2, 0, 0), Vector3f(1, 0.5f, 0.5f)), true },        // touches from behind: r = 0
        { AABB(Vector3f(2.5f, 0, 0), Vector3f(1, 0.5f, 0.5f)), false },
        { AABB(Vector3f(0, 0, -3), Vector3f(1, 1, 1)), false },            // behind the near plane
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBPlanes(c.box, kUnitCubePlanes, 6), c.inside) << c.box.m_Center;
        EXPECT_EQ(IntersectAABBFrustum(c.box, kUnitCubePlanes), c.inside) << c.box.m_Center;
        // 63 sets the bits of all six planes, so the masked version must agree with the two
        // unmasked ones.
        EXPECT_EQ(IntersectAABBPlanesMasked(c.box, kUnitCubePlanes, 63), c.inside) << c.box.m_Center;
    }

    // Outside a wedge (y ≥ |x|) only near its edge: no single plane rejects it.
    const float h = std::sqrt(0.5f);
    const Plane wedge[2] = { Plane(Vector3f(-h, h, 0), 0), Plane(Vector3f(h, h, 0), 0) };
    // The box top is at y = -0.1, below the whole wedge, yet each plane sees a centre distance of
    // about -0.35 and a radius of about 0.57. A true result therefore means "not rejected", not
    // "certainly overlapping".
    EXPECT_TRUE(IntersectAABBPlanes(AABB(Vector3f(0, -0.5f, 0), Vector3f(0.4f, 0.4f, 0.4f)), wedge, 2));

    // Only the near plane, index 4, rejects this box. A zero or negative count tests nothing and
    // accepts, a count of 4 stops just before that plane, and in the mask it is bit 4, value 16.
    const AABB behindNear(Vector3f(0, 0, -3), Vector3f(1, 1, 1));
    EXPECT_TRUE(IntersectAABBPlanes(behindNear, kUnitCubePlanes, 0));
    EXPECT_TRUE(IntersectAABBPlanes(behindNear, kUnitCubePlanes, -1));
    EXPECT_TRUE(IntersectAABBPlanesMasked(behindNear, kUnitCubePlanes, 15));  // side planes only
    EXPECT_FALSE(IntersectAABBPlanesMasked(behindNear, kUnitCubePlanes, 16));
    EXPECT_TRUE(IntersectAABBPlanesMasked(behindNear, kUnitCubePlanes, 0));
    EXPECT_TRUE(IntersectAABBPlanes(behindNear, kUnitCubePlanes, 4));
}

// The result is the smallest distance among the violated planes, or 0 if none is violated. For (3,
// 1.5, 0) the right plane is violated by 2 and the top plane by 0.5, giving 0.5; for (-4, -2, 5)
// the violations are 3, 1 and 4, giving 1.
TEST(Intersection, MinOutsideDistanceIsTheLeastViolation)
{
    struct Case
    {
        Vector3f p;
        float distance;
    } cases[] = {
        { { 0, 0, 0 }, 0 }, { { 1, 1, 1 }, 0 }, { { 3, 0, 0 }, 2 }, { { 3, 1.5f, 0 }, 0.5f }, { { -4, -2, 5 }, 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MinOutsideDistanceToPlanes(c.p, kUnitCubePlanes, 6), c.distance) << c.p;
    EXPECT_EQ(MinOutsideDistanceToPlanes(Vector3f(9, 9, 9), kUnitCubePlanes, 0), 0.0f);
}

// t counts in multiples of the direction vector as passed: reaching y = 2 with direction (0, 4, 0)
// gives 0.5. A plane behind the origin returns false but still writes the negative t, so callers
// must go by the return value.
TEST(Intersection, RayPlaneWritesTOnlyWhenNotParallel)
{
    const Plane floor(Vector3f(0, 1, 0), -2);  // y = 2
    float t = -7;
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(0, 4, 0)), floor, t));
    EXPECT_EQ(t, 0.5f);
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 5, 0), Vector3f(0, 1, 0)), floor, t));  // behind the origin
    EXPECT_EQ(t, -3.0f);
    // The reset makes an untouched t visible. A slope of 1e-7 counts as parallel, although plain
    // division would give a hit at t of about 2e7.
    t = -7;
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(1, 1e-7f, 0)), floor, t));
    EXPECT_EQ(t, -7.0f);
}

TEST(Intersection, SegmentPlaneAcceptsBothEndsAndRejectsParallel)
{
    const Plane floor(Vector3f(0, 1, 0), -2);  // y = 2
    struct Case
    {
        Vector3f a, b;
        bool hit;
        Vector3f point;
    } cases[] = {
        { { 0, 0, 0 }, { 0, 4, 0 }, true, { 0, 2, 0 } },
        { { 1, 2, 0 }, { 1, 5, 0 }, true, { 1, 2, 0 } },   // t = 0
        { { 1, 0, 3 }, { 1, 2, 3 }, true, { 1, 2, 3 } },   // t = 1
        { { 0, 3, 0 }, { 0, 5, 0 }, false, {} },           // t < 0
        { { 0, 0, 0 }, { 0, 1, 0 }, false, {} },           // t > 1
        { { 0, 2, 0 }, { 5, 2, 0 }, false, {} },           // lies in the plane
    };
    for (const Case& c : cases)
    {
        // The sentinel shows that the point is written only on a hit.
        Vector3f point(-9, -9, -9);
        EXPECT_EQ(IntersectSegmentPlane(c.a, c.b, floor, point), c.hit) << c.a << c.b;
        EXPECT_EQ(point, c.hit ? c.point : Vector3f(-9, -9, -9)) << c.a << c.b;
    }
}

// The legs 4 and 3 give a cross product of length 12 and so area 6; collinear points give exactly
// 0.
TEST(Intersection, TriangleAreaIsHalfTheCrossProduct)
{
    EXPECT_EQ(TriangleArea(Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(0, 3, 0)), 6.0f);
    EXPECT_EQ(TriangleArea(Vector3f(1, 1, 1), Vector3f(2, 2, 2), Vector3f(3, 3, 3)), 0.0f);
}
