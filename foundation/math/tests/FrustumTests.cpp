#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/math/Frustum.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/tests/MathTestUtility.h"

namespace
{
// World-space corners of a camera frustum: view from (0, 0, 0) down -z, 90° vertical field of
// view, aspect 1, near 1, far 3 (the corners of the near face lie at ±1, of the far face at ±3).
void CameraCorners(Vector3f out[8])
{
    Matrix4x4f projection, inverse;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 3.0f);
    ASSERT_TRUE(InvertMatrix4x4Full(projection, inverse));
    GetFrustumCorners(inverse, out);
}

const Plane kKeepAboveZero(Vector3f(0, 1, 0), 0);  // keeps y ≥ 0
}  // namespace

TEST(Frustum, CornersComeInRingOrderNearFaceFirst)
{
    Vector3f corners[8];
    CameraCorners(corners);
    const Vector3f expected[8] = { { -1, -1, -1 }, { 1, -1, -1 }, { 1, 1, -1 }, { -1, 1, -1 },
                                   { -3, -3, -3 }, { 3, -3, -3 }, { 3, 3, -3 }, { -3, 3, -3 } };
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(VectorNear(corners[i], expected[i], 1e-5f)) << i;
}

TEST(Frustum, CornerWithVanishingWIsOrigin)
{
    // w = 1 + sz·1 vanishes on the near face (sz = -1) only.
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(3, 2) = 1.0f;
    Vector3f corners[8];
    GetFrustumCorners(m, corners);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(corners[i], Vector3f(0, 0, 0)) << i;
    EXPECT_TRUE(VectorNear(corners[6], Vector3f(0.5f, 0.5f, 0.5f), 0.0f));
}

TEST(Frustum, SliceInterpolatesAlongEachEdge)
{
    Vector3f corners[8], slice[8];
    CameraCorners(corners);
    GetFrustumSliceCorners(corners, 0.0f, 1.0f, slice);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(VectorNear(slice[i], corners[i], 1e-6f)) << i;

    GetFrustumSliceCorners(corners, 0.5f, 0.75f, slice);
    EXPECT_TRUE(VectorNear(slice[2], Vector3f(2, 2, -2), 1e-5f));
    EXPECT_TRUE(VectorNear(slice[6], Vector3f(2.5f, 2.5f, -2.5f), 1e-5f));

    GetFrustumSliceCorners(corners, 0.25f, 0.5f, corners);  // in place
    EXPECT_TRUE(VectorNear(corners[0], Vector3f(-1.5f, -1.5f, -1.5f), 1e-5f));
    EXPECT_TRUE(VectorNear(corners[4], Vector3f(-2, -2, -2), 1e-5f));
}

TEST(Frustum, PyramidRunsAlongTheMatrixZAxis)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    Vector3f points[5];
    GetPyramidPoints(4.0f, 2.0f, m, points);
    const Vector3f expected[5] = { { 1, 2, 3 }, { -1, 0, 7 }, { 3, 0, 7 }, { 3, 4, 7 }, { -1, 4, 7 } };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(points[i], expected[i]) << i;
}

TEST(Frustum, ClipPolygonCases)
{
    const Vector3f square[4] = { { -1, -1, 0 }, { 1, -1, 0 }, { 1, 1, 0 }, { -1, 1, 0 } };
    Vector3f out[16], caps[16];

    // Too few vertices.
    uint8_t outCount = 9, capCount = 0;
    EXPECT_FALSE(ClipPolygonByPlane(2, square, kKeepAboveZero, outCount, out, 16, capCount, caps, 16));
    EXPECT_EQ(outCount, 0);

    // Half clipped: the crossings at y = 0 are emitted and go to the cap list in crossing order.
    EXPECT_TRUE(ClipPolygonByPlane(4, square, kKeepAboveZero, outCount, out, 16, capCount, caps, 16));
    ASSERT_EQ(outCount, 4);
    const Vector3f expected[4] = { { 1, 0, 0 }, { 1, 1, 0 }, { -1, 1, 0 }, { -1, 0, 0 } };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
    ASSERT_EQ(capCount, 2);
    EXPECT_EQ(caps[0], Vector3f(1, 0, 0));
    EXPECT_EQ(caps[1], Vector3f(-1, 0, 0));

    // Wholly outside: nothing left, nothing added to the caps.
    const Vector3f below[3] = { { 0, -1, 0 }, { 1, -2, 0 }, { -1, -2, 0 } };
    EXPECT_FALSE(ClipPolygonByPlane(3, below, kKeepAboveZero, outCount, out, 16, capCount, caps, 16));
    EXPECT_EQ(outCount, 0);
    EXPECT_EQ(capCount, 2);

    // On the plane: every vertex kept, starting from vertex 1; no caps.
    const Vector3f onPlane[4] = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 0, 1 }, { 0, 0, 1 } };
    capCount = 0;
    EXPECT_TRUE(ClipPolygonByPlane(4, onPlane, kKeepAboveZero, outCount, out, 16, capCount, caps, 16));
    ASSERT_EQ(outCount, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], onPlane[(i + 1) % 4]) << i;
    EXPECT_EQ(capCount, 0);
}

TEST(Frustum, ClipPolygonRefusesResultsThatDoNotFit)
{
    const Vector3f square[4] = { { -1, -1, 0 }, { 1, -1, 0 }, { 1, 1, 0 }, { -1, 1, 0 } };
    Vector3f out[4], caps[4];
    out[3] = Vector3f(7, 7, 7);

    // Room for three points, four needed.
    uint8_t outCount = 5, capCount = 1;
    EXPECT_FALSE(ClipPolygonByPlane(4, square, kKeepAboveZero, outCount, out, 3, capCount, caps, 4));
    EXPECT_EQ(outCount, 0);
    EXPECT_EQ(capCount, 1);
    EXPECT_EQ(out[3], Vector3f(7, 7, 7));

    // The cap list has room for one more crossing, two needed.
    capCount = 3;
    EXPECT_FALSE(ClipPolygonByPlane(4, square, kKeepAboveZero, outCount, out, 4, capCount, caps, 4));
    EXPECT_EQ(outCount, 0);
    EXPECT_EQ(capCount, 3);

    // A 255-vertex zig-zag whose result would exceed the 8-bit count.
    std::vector<Vector3f> zigzag(255);
    for (int i = 0; i < 255; ++i)
        zigzag[i] = Vector3f((float)i, (i & 1) ? 1.0f : -1.0f, 0.0f);
    std::vector<Vector3f> big(600), bigCaps(600);
    capCount = 0;
    EXPECT_FALSE(ClipPolygonByPlane(255, zigzag.data(), kKeepAboveZero, outCount, big.data(), 600, capCount,
                                    bigCaps.data(), 600));
    EXPECT_EQ(outCount, 0);
    EXPECT_EQ(capCount, 0);
}

TEST(Frustum, ProjectedPolygonBoundsClipProjectAndClamp)
{
    // Two quads in front of a camera at the origin looking down -z, one behind it.
    const Vector3f points[12] = {
        { -0.5f, -0.5f, -2 }, { 0.5f, -0.5f, -2 }, { 0.5f, 0.5f, -2 }, { -0.5f, 0.5f, -2 },
        { 4, -0.5f, -2 },     { 6, -0.5f, -2 },    { 6, 0.5f, -2 },    { 4, 0.5f, -2 },
        { -1, -1, 2 },        { 1, -1, 2 },        { 1, 1, 2 },        { -1, 1, 2 },
    };
    const uint8_t counts[3] = { 4, 4, 4 };
    const Plane nearPlane(Vector3f(0, 0, -1), -1);  // keeps z ≤ -1
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);

    MinMaxAABB bounds;
    CalculateProjectedPolygonBounds(points, counts, 3, nearPlane, projection, bounds);
    EXPECT_TRUE(VectorNear(bounds.m_Min, Vector3f(-0.25f, -0.25f, bounds.m_Min.z), 1e-6f));
    EXPECT_TRUE(VectorNear(bounds.m_Max, Vector3f(1.0f, 0.25f, bounds.m_Max.z), 1e-6f));  // x clamped (3 → 1)
    EXPECT_LT(bounds.m_Min.z, 1.0f);

    // Everything behind the clip plane: the input bounds, clamped; an empty box stays empty.
    MinMaxAABB empty;
    CalculateProjectedPolygonBounds(points + 8, counts, 1, nearPlane, projection, empty);
    EXPECT_TRUE(empty.IsEmpty());
    MinMaxAABB wide(Vector3f(-5, -0.5f, -9), Vector3f(2, 7, 9));
    CalculateProjectedPolygonBounds(points + 8, counts, 1, nearPlane, projection, wide);
    EXPECT_EQ(wide.m_Min, Vector3f(-1, -0.5f, -9));
    EXPECT_EQ(wide.m_Max, Vector3f(1, 1, 9));

    // More polygons than any fixed working buffer: 300 triangles.
    std::vector<Vector3f> many;
    std::vector<uint8_t> manyCounts(300, 3);
    for (int i = 0; i < 300; ++i)
    {
        float x = -0.5f + i / 300.0f;
        many.insert(many.end(), { Vector3f(x, 0, -2), Vector3f(x + 0.01f, 0, -2), Vector3f(x, 0.01f, -2) });
    }
    MinMaxAABB manyBounds;
    CalculateProjectedPolygonBounds(many.data(), manyCounts.data(), 300, nearPlane, projection, manyBounds);
    EXPECT_NEAR(manyBounds.m_Min.x, -0.25f, 1e-6f);
    EXPECT_NEAR(manyBounds.m_Max.x, (-0.5f + 299 / 300.0f + 0.01f) / 2.0f, 1e-6f);
}

TEST(Frustum, BoundingSphereHoldsTheSlice)
{
    Vector3f corners[8], slice[8];
    CameraCorners(corners);
    const float fractions[][2] = { { 0.0f, 1.0f }, { 0.0f, 0.1f }, { 0.5f, 0.6f }, { 0.9f, 1.0f } };
    for (const auto& f : fractions)
    {
        GetFrustumSliceCorners(corners, f[0], f[1], slice);
        Vector3f centre;
        float radius;
        CalculateFrustumBoundingSphere(slice, centre, radius);
        for (int i = 0; i < 8; ++i)
            EXPECT_LE(Magnitude(slice[i] - centre), radius * (1.0f + 1e-5f)) << f[0] << ".." << f[1] << " corner " << i;
        EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
        EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    }
}

TEST(Frustum, CircumspherePassesThroughFourPoints)
{
    const Vector3f centre(1, -2, 3);
    const float radius = 2.5f;
    const Vector3f points[4] = { centre + Vector3f(radius, 0, 0), centre + Vector3f(0, radius, 0),
                                 centre + Vector3f(0, 0, -radius), centre + Normalize(Vector3f(-1, -1, 1)) * radius };
    Vector3f outCentre;
    float outRadius;
    CalculateCircumsphere(points, outCentre, outRadius);
    EXPECT_TRUE(VectorNear(outCentre, centre, 1e-4f));
    EXPECT_NEAR(outRadius, radius, 1e-4f);
}

TEST(Frustum, FocusedHullOfASliceOutsideTheBoxAppendsNothing)
{
    Vector3f corners[8];
    CameraCorners(corners);
    dynamic_array<Vector3f> out;
    out.push_back(Vector3f(1, 2, 3));
    CalculateFocusedHull(corners, Vector3f(0, -1, 0), MinMaxAABB(Vector3f(10, 10, 10), Vector3f(11, 11, 11)), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], Vector3f(1, 2, 3));
}

TEST(Frustum, FocusedHullOfASliceInsideTheBoxKeepsItsFacesAndExtrudes)
{
    Vector3f corners[8];
    CameraCorners(corners);
    const MinMaxAABB box(Vector3f(-10, -10, -10), Vector3f(10, 10, 10));
    dynamic_array<Vector3f> out;
    out.push_back(Vector3f(7, 7, 7));
    CalculateFocusedHull(corners, Vector3f(0, -1, 0), box, out);  // light shines down: extrude up

    // Six quads untouched by the box planes, each vertex followed by its exit point at y = 10.
    ASSERT_EQ(out.size(), 1u + 6 * 4 * 2);
    EXPECT_EQ(out[0], Vector3f(7, 7, 7));
    for (size_t i = 1; i < out.size(); i += 2)
        EXPECT_TRUE(VectorNear(out[i + 1], Vector3f(out[i].x, 10, out[i].z), 1e-5f)) << i;
    // The first face is the near face; each of the six clips that keeps every vertex starts the
    // polygon one vertex later, so it begins at corner 2.
    const int nearFace[4] = { 2, 3, 0, 1 };
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(VectorNear(out[1 + 2 * k], corners[nearFace[k]], 1e-6f)) << k;
}

TEST(Frustum, FocusedHullClipsTheSliceToTheBox)
{
    Vector3f corners[8];
    CameraCorners(corners);
    const MinMaxAABB box(Vector3f(-10, -10, -2), Vector3f(0.5f, 10, 10));  // cuts at x = 0.5 and z = -2
    dynamic_array<Vector3f> out;
    CalculateFocusedHull(corners, Normalize(Vector3f(1, -1, 0.5f)), box, out);
    ASSERT_FALSE(out.empty());
    bool sawCut = false;
    for (size_t i = 0; i < out.size(); ++i)
    {
        const Vector3f& p = out[i];
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_GE(p[axis], box.m_Min[axis] - 1e-4f) << i;
            EXPECT_LE(p[axis], box.m_Max[axis] + 1e-4f) << i;
        }
        sawCut = sawCut || std::fabs(p.x - 0.5f) < 1e-5f;
    }
    EXPECT_TRUE(sawCut);
}
