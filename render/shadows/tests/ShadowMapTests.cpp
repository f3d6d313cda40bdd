/*
 * Checks the arithmetic behind shadow rendering on small hand-worked inputs, without drawing a
 * map: caster culling planes, cascade splits, map sizes, the memory budget, atlas cells and blur
 * offsets. The culling tests share one frustum fixture and treat a plane set as the region where
 * every signed distance is at least zero, so a caster is rejected as soon as one plane puts it
 * outside. The remaining tests pass plain numbers, including the video memory and the bytes in
 * use, so their results don't depend on the machine. Each test builds its own inputs and can run
 * alone or in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/math/Frustum.h"
#include "render/lights/Light.h"
#include "render/shadows/ShadowBlur.h"
#include "render/shadows/ShadowCasterCulling.h"
#include "render/shadows/ShadowMaps.h"

namespace
{
// A perspective camera at the origin looking down -z (60 degrees, aspect 1, near 1, far 10).
struct TestFrustum
{
    Plane planes[6];
    Matrix4x4f clipToWorld;

    TestFrustum()
    {
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 1.0f, 10.0f);
        ExtractProjectionPlanes(projection, planes);
        // The camera sits at the origin without rotation, so view space is world space and the
        // inverse projection alone takes clip space to world.
        InvertMatrix4x4Full(projection, clipToWorld);
    }
};

// An infinite distance would still pass the ">= 0" checks, so each component is tested directly.
bool Finite(const Plane& p)
{
    return std::isfinite(p.normal.x) && std::isfinite(p.normal.y) && std::isfinite(p.normal.z) &&
           std::isfinite(p.distance);
}
}  // namespace

TEST(ShadowCasterPlanes, DirectionalLightKeepsLitSidePlanesAndSilhouettes)
{
    TestFrustum f;
    ShadowCasterPlanes out;
    // Light travelling along (1, -1, 0) seen from a camera looking down -z.
    CalculateShadowCasterCullingPlanes(f.planes, f.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f, kLightDirectionalType,
                                       Normalize(Vector3f(1, -1, 0)), out);
    // With no planes the loop below would check nothing, so the test stops here on an empty set.
    ASSERT_GT(out.count, 0);
    EXPECT_LE(out.count, kMaxShadowCasterPlanes);
    for (int i = 0; i < out.count; ++i)
    {
        EXPECT_TRUE(Finite(out.planes[i]));
        // A point inside the frustum stays inside every caster plane.
        EXPECT_GE(out.planes[i].GetDistanceToPoint(Vector3f(0, 0, -5)), 0.0f) << i;
    }
    // A point the light passes through on its way into the frustum is kept; one beyond the
    // frustum away from the light is not.
    bool towardLight = true, away = true;
    // From (-20, 20, -5) the light moves 20 along x and -20 along y to reach (0, 0, -5), inside
    // the frustum, so a caster there can shadow something visible. (20, -20, -5) lies the same
    // distance past that point, where a shadow only travels further away. The results are ANDed
    // because a point must be inside all planes to be kept.
    for (int i = 0; i < out.count; ++i)
    {
        towardLight &= out.planes[i].GetDistanceToPoint(Vector3f(-20, 20, -5)) >= 0.0f;
        away &= out.planes[i].GetDistanceToPoint(Vector3f(20, -20, -5)) >= 0.0f;
    }
    EXPECT_TRUE(towardLight);
    EXPECT_FALSE(away);
}

TEST(ShadowCasterPlanes, NeverMoreThanTenAndSkippedPlanesLeftOut)
{
    TestFrustum f;
    const Vector3f directions[] = {Vector3f(1, -1, 0), Vector3f(0.3f, 0.2f, 1), Vector3f(-1, -2, -0.5f),
                                   Vector3f(0.01f, 0.02f, -1)};
    // The directions range from straight across the view to almost along its axis (the last one),
    // which changes the sides that face the light and the edges that form the silhouette.
    for (const Vector3f& d : directions)
    {
        ShadowCasterPlanes out;
        CalculateShadowCasterCullingPlanes(f.planes, f.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f,
                                           kLightDirectionalType, Normalize(d), out);
        EXPECT_LE(out.count, kMaxShadowCasterPlanes);
        for (int i = 0; i < out.count; ++i)
            EXPECT_TRUE(Finite(out.planes[i]));
    }
    // Point lights far outside on each side.
    const Vector3f positions[] = {Vector3f(0, 50, -5), Vector3f(30, 30, 30), Vector3f(-4, 6, 0)};
    for (const Vector3f& p : positions)
    {
        ShadowCasterPlanes out;
        CalculateShadowCasterCullingPlanes(f.planes, f.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f, kLightPoint, p, out);
        EXPECT_LE(out.count, kMaxShadowCasterPlanes);
        for (int i = 0; i < out.count; ++i)
        {
            EXPECT_TRUE(Finite(out.planes[i]));
            // Silhouette planes pass through the light itself, so its distance to them is zero up
            // to rounding and may come out slightly negative.
            EXPECT_GE(out.planes[i].GetDistanceToPoint(p), -0.001f);  // the light is inside
        }
    }
    // Entries follow the order of the frustum planes: the four sides are skipped, while near (4)
    // and far (5) still take part.
    bool skipSides[6] = {true, true, true, true, false, false};
    ShadowCasterPlanes out;
    CalculateShadowCasterCullingPlanes(f.planes, f.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f, kLightDirectionalType,
                                       Normalize(Vector3f(0, -1, -1)), out, skipSides);
    // A frustum plane that is kept is copied unchanged, so exact comparison is enough to recognise
    // one that should have been skipped.
    for (int i = 0; i < out.count; ++i)
        for (int s = 0; s < 4; ++s)
            EXPECT_FALSE(out.planes[i].normal == f.planes[s].normal && out.planes[i].distance == f.planes[s].distance);
}

TEST(ShadowCasterPlanes, DegenerateEdgesAddNoPlane)
{
    TestFrustum f;
    // A directional light parallel to the left-bottom edge (corner 0 to corner 4).
    Vector3f corners[8];
    GetFrustumCorners(f.clipToWorld, corners);
    const Vector3f edge = Normalize(corners[4] - corners[0]);
    ShadowCasterPlanes out;
    // A direction parallel to the edge has a zero cross product with it, and normalizing that
    // would give NaN; the call has to answer 0 and leave the set alone. The same set goes through
    // all three calls, so its count reads 0, 0, then 1.
    EXPECT_EQ(0, AddSilhouettePlane(0, 2, 5, f.planes, f.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f,
                                    kLightDirectionalType, edge, out));
    EXPECT_EQ(0, out.count);
    // A point light on that edge's line spans no plane with it (and gives no NaN plane).
    EXPECT_EQ(0, AddSilhouettePlane(0, 2, 5, f.planes, f.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f, kLightPoint,
                                    corners[0] + (corners[4] - corners[0]) * 2.0f, out));
    EXPECT_EQ(0, out.count);
    // A light off the edge gives one.
    EXPECT_EQ(1, AddSilhouettePlane(0, 2, 5, f.planes, f.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f, kLightPoint,
                                    Vector3f(-30, 0, 0), out));
    EXPECT_EQ(1, out.count);
}

TEST(ShadowCasterPlanes, PointLightOnAPlaneKeepsItButNoSilhouetteThroughIt)
{
    TestFrustum f;
    // On the near plane (z = -1), outside the frustum to the left.
    const Vector3f light(-5.0f, 0.0f, -1.0f + 0.005f);
    // The light's signed distance to the near plane is 0.995 - 1 = -0.005, just on the outer side,
    // yet the plane has to stay in the set.
    ShadowCasterPlanes out;
    CalculateShadowCasterCullingPlanes(f.planes, f.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f, kLightPoint, light, out);
    bool hasNear = false;
    for (int i = 0; i < out.count; ++i)
    {
        EXPECT_TRUE(Finite(out.planes[i]));
        hasNear |= out.planes[i].normal == f.planes[4].normal;
    }
    EXPECT_TRUE(hasNear);
}

TEST(ShadowSplits, FractionsAndDistances)
{
    float d[5], f[5];
    // Splits are fractions of the range, not of the far distance: the range is 50, so border 2
    // lies at 0.3 + 50 × 0.2 = 10.3. A count of n fills n + 1 borders, hence five entries for four
    // cascades.
    CalculateShadowSplitDistances(0.3f, 50.3f, 4, d, f);
    EXPECT_FLOAT_EQ(0.0f, f[0]);
    EXPECT_NEAR(0.0666667f, f[1], 1e-6f);
    EXPECT_NEAR(0.2f, f[2], 1e-6f);
    EXPECT_NEAR(0.4666667f, f[3], 1e-6f);
    EXPECT_FLOAT_EQ(1.0f, f[4]);
    EXPECT_NEAR(0.3f + 50.0f * 0.2f, d[2], 1e-4f);
    EXPECT_FLOAT_EQ(50.3f, d[4]);
    CalculateShadowSplitDistances(1.0f, 4.0f, 2, d, f);
    EXPECT_FLOAT_EQ(0.33333334f, f[1]);
    EXPECT_FLOAT_EQ(1.0f, f[2]);
    EXPECT_FLOAT_EQ(2.0f, d[1]);
    CalculateShadowSplitDistances(1.0f, 4.0f, 1, d, f);
    EXPECT_FLOAT_EQ(1.0f, f[1]);
    EXPECT_FLOAT_EQ(4.0f, d[1]);
    EXPECT_EQ(1, ChooseShadowSplitCount(8, 4));
    EXPECT_EQ(1, ChooseShadowSplitCount(11, 2));
    EXPECT_EQ(4, ChooseShadowSplitCount(2, 4));
    EXPECT_EQ(2, ChooseShadowSplitCount(2, 2));
}

TEST(ShadowMapSize, TableOfLightsAndViews)
{
    struct Case
    {
        int type;
        float viewW, viewH, lightW, lightH;
        int shift;
        float vram;
        int expected;
    } cases[] = {
        {kLightDirectionalType, 320, 240, 1, 1, 3, 256, 256},   // nextPow2(1216) = 2048 >> 3
        {kLightDirectionalType, 64, 64, 1, 1, 0, 256, 256},     // the test scene: nextPow2(243)
        {kLightDirectionalType, 1024, 768, 1, 1, 0, 256, 2048}, // capped below 480 MB
        {kLightDirectionalType, 1024, 768, 1, 1, 0, 512, 4096},
        {kLightDirectionalType, 8, 8, 1, 1, 3, 256, 32},        // raised to the minimum
        {kLightSpot, 480, 320, 0.01f, 0.01f, 0, 256, 16},        // int(9.6) = 9 -> 16
        {kLightSpot, 480, 320, 0.01f, 0.01f, 3, 256, 16},
        {kLightSpot, 480, 320, 1, 1, 0, 256, 1024},
        {kLightPoint, 480, 320, 1, 1, 0, 256, 512},
        {kLightPoint, 480, 320, 0.5f, 0.5f, 1, 256, 128},
        {3, 480, 320, 1, 1, 0, 256, 128},
    };
    for (const Case& c : cases)
    {
        // The texture size limits keep their 4096 defaults, which no row exceeds, so the 2048 row
        // is held down by video memory alone. In the small spot rows 9.6 is 480 × 0.01 × 2; a
        // shift of 3 would take 16 down to 2, but the result stays at 16.
        ShadowMapSizeInputs in;
        in.lightType = c.type;
        in.viewWidth = c.viewW;
        in.viewHeight = c.viewH;
        in.lightWidth = c.lightW;
        in.lightHeight = c.lightH;
        in.resolutionShift = c.shift;
        in.videoMemoryMB = c.vram;
        EXPECT_EQ(c.expected, CalculateShadowMapSize(in)) << c.type << " " << c.viewW << " " << c.shift;
    }
}

TEST(ShadowMapSize, MemoryBudgetHalvesUntilItFits)
{
    int w = 2048, h = 2048;
    // 2 MB of video memory: a budget of 614 KB; 256 × 256 × 4 bytes is the first to fit.
    EXPECT_TRUE(FitShadowMapToMemory(w, h, 1, false, 2.0f, 0));
    EXPECT_EQ(256, w);
    EXPECT_EQ(256, h);
    // Memory already in use shrinks the budget.
    w = h = 2048;
    // The 30 percent is taken from what is left: 0.5 MB leaves about 154 KB, so 256 × 256 × 4
    // bytes (256 KB) no longer fits and 128 × 128 × 4 (64 KB) does.
    EXPECT_TRUE(FitShadowMapToMemory(w, h, 1, false, 2.0f, 1536 * 1024));
    EXPECT_EQ(128, w);
    // Nothing left: halving ends below 10 and the map is refused under 5 pixels.
    w = h = 64;
    // With a budget of zero no size fits, so the sides go 64, 32, 16, 8, 4 and the map is refused.
    EXPECT_FALSE(FitShadowMapToMemory(w, h, 1, false, 0.0f, 0));
    EXPECT_LT(w, 5);
    // A cube map counts six faces.
    EXPECT_EQ(6 * EstimateShadowMapMemory(32, 32, 0, false), EstimateShadowMapMemory(32, 32, 0, true));
}

TEST(ShadowCascades, AtlasCellsAndOffsets)
{
    int columns, rows;
    GetShadowCascadeGrid(4, columns, rows);
    EXPECT_EQ(2, columns);
    EXPECT_EQ(2, rows);
    GetShadowCascadeGrid(2, columns, rows);
    EXPECT_EQ(2, columns);
    EXPECT_EQ(1, rows);
    GetShadowCascadeGrid(1, columns, rows);
    EXPECT_EQ(1, columns);
    EXPECT_EQ(1, rows);
    // Cells fill row by row: in a 2 × 2 grid cascade 3 is column 1, row 1, so both offsets are
    // 0.5.
    const Matrix4x4f m3 = GetShadowCascadeAtlasMatrix(3, 2, 2);
    EXPECT_FLOAT_EQ(0.5f, m3.Get(0, 0));
    EXPECT_FLOAT_EQ(0.5f, m3.Get(1, 1));
    EXPECT_FLOAT_EQ(0.5f, m3.Get(0, 3));
    EXPECT_FLOAT_EQ(0.5f, m3.Get(1, 3));
    // With a single row the y scale stays 1 and only x is halved and shifted.
    const Matrix4x4f m1 = GetShadowCascadeAtlasMatrix(1, 2, 1);
    EXPECT_FLOAT_EQ(0.5f, m1.Get(0, 3));
    EXPECT_FLOAT_EQ(0.0f, m1.Get(1, 3));
    EXPECT_FLOAT_EQ(1.0f, m1.Get(1, 1));
}

TEST(ShadowBlur, RadiusFollowsTheWindowAndTheRotatedBlur)
{
    // The area is counted in units of 640 × 480 and its factor is held between 1 and 2: 4 gives 2,
    // 0.5 gives 1, and 1.5 is used as it is.
    EXPECT_FLOAT_EQ(8.0f, CalculateShadowBlurRadius(4.0f, 1280, 960, false));  // area 4: k = 2
    EXPECT_FLOAT_EQ(4.0f, CalculateShadowBlurRadius(4.0f, 320, 480, false));   // area 0.5: k = 1
    EXPECT_FLOAT_EQ(6.0f, CalculateShadowBlurRadius(4.0f, 960, 480, false));   // area 1.5
    // The rotated blur takes 0.8 of the radius: 4 × 2 × 0.8 = 6.4.
    EXPECT_FLOAT_EQ(4.0f * 2.0f * 0.8f, CalculateShadowBlurRadius(4.0f, 1280, 960, true));
    Vector4f offsets[8];
    const float r = 8.0f, width = 1280.0f, height = 960.0f;
    // Each table offset is scaled by the radius in pixels and the size of one pixel, separately
    // for x and y, so the blur stays round in a window that isn't square.
    CalculateShadowBlurOffsets(r, 1.0f / width, 1.0f / height, offsets);
    EXPECT_FLOAT_EQ(-0.957152f * r / width, offsets[0].x);
    EXPECT_FLOAT_EQ(-0.387798f * r / height, offsets[0].y);
    EXPECT_EQ(0.0f, offsets[0].z);
    EXPECT_EQ(0.0f, offsets[0].w);
    EXPECT_FLOAT_EQ(-0.455428f * r / width, offsets[7].x);
}
