/*
 * Tests the numeric helpers behind light probe interpolation and shadow range fitting, with inputs
 * small enough to work out by hand. The probe tests build tetrahedra directly: an inner cell uses
 * a stored matrix to get its weights, while an outer cell must first solve a polynomial for the
 * height above the hull. The shadow tests go from sphere offset to sphere fit to fade values, then
 * check boxes against the resulting kinds of range. Degenerate inputs such as zero coefficients
 * and a zero shadow distance are included because they could produce NaN or a division by zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/math/Matrix4x4.h"
#include "render/lights/LightProbes.h"
#include "render/shadows/ShadowCullData.h"

namespace
{
// One inner cell over four probes at the origin and the three unit points, probe i's coefficients
// all i + 1.
LightProbes OneCell()
{
    LightProbes probes;
    const Vector3f points[4] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0)};
    for (int i = 0; i < 4; ++i)
    {
        probes.positions.push_back(points[i]);
        probes.hullRays.push_back(Vector3f(0, 0, 0));
        for (int j = 0; j < kLightProbeCoefficientCount; ++j)
            probes.coefficients.push_back((float)(i + 1));
    }
    LightProbeTetrahedron t{};
    for (int i = 0; i < 4; ++i)
    {
        t.indices[i] = i;
        // -1 marks a face without a neighbouring cell, so the search has nowhere to go from this
        // one.
        t.neighbors[i] = -1;
    }
    // p - corner 3 = c0 e0 + c1 e1 + c2 e2 with corner 3 at the origin: M is the identity.
    t.matrix[0] = t.matrix[4] = t.matrix[8] = 1.0f;
    probes.tetrahedra.push_back(t);
    return probes;
}
}  // namespace

TEST(LightProbes, NoCellsGiveZerosAndNoHint)
{
    LightProbes probes;
    float out[kLightProbeCoefficientCount];
    // Outputs, coordinates and hint start with values other than the expected ones, so the test
    // fails if Interpolate returns without writing them.
    for (float& v : out)
        v = 5.0f;
    float coordinates[4] = {1, 1, 1, 1};
    int hint = 3;
    float extra;
    probes.Interpolate(Vector3f(1, 2, 3), nullptr, out, hint, coordinates, extra);
    EXPECT_EQ(-1, hint);
    for (float v : out)
        EXPECT_EQ(0.0f, v);
    for (float c : coordinates)
        EXPECT_EQ(0.0f, c);
}

TEST(LightProbes, APointAtAProbeTakesThatProbesCoefficients)
{
    const LightProbes probes = OneCell();
    const struct
    {
        Vector3f at;
        float want;
    } cases[] = {{Vector3f(1, 0, 0), 1}, {Vector3f(0, 0, 1), 3}, {Vector3f(0, 0, 0), 4}, {Vector3f(0.25f, 0.25f, 0.25f), 2.5f}};
    for (const auto& c : cases)
    {
        float out[kLightProbeCoefficientCount];
        float coordinates[4];
        float extra;
        int hint = -5;
        int cache = 0;
        probes.Interpolate(c.at, &cache, out, hint, coordinates, extra);
        EXPECT_EQ(0, hint);
        for (float v : out)
            EXPECT_FLOAT_EQ(c.want, v);
    }
}

TEST(LightProbes, OuterCellSolvesNeverGiveNaN)
{
    // A = B = C = 0: the cubic's √D - q is 0.
    EXPECT_EQ(0.0, SolveLightProbeCubic(0, 0, 0));
    EXPECT_EQ(0.0f, SolveLightProbeQuadratic(0, 0, 0));
    const struct
    {
        double a, b, c;
    } cubics[] = {{0, 0, -8}, {-6, 11, -6}, {1, 1, 1}, {0, 0, 8}, {3, 3, 1}};
    // The root is checked by putting it back into t³ + at² + bt + c, so whichever real root the
    // solver picks is accepted. The second case has the roots 1, 2 and 3, and the last is (t + 1)³
    // with a triple root at -1.
    for (const auto& k : cubics)
    {
        const double t = SolveLightProbeCubic(k.a, k.b, k.c);
        ASSERT_FALSE(std::isnan(t));
        EXPECT_NEAR(0.0, t * t * t + k.a * t * t + k.b * t + k.c, 1e-9) << k.a << " " << k.b << " " << k.c;
    }
    // Of the two roots ±2 the positive one is expected. With a = 0 the equation is 2t + 6 = 0,
    // whose root is -3.
    EXPECT_FLOAT_EQ(2.0f, SolveLightProbeQuadratic(1, 0, -4));
    EXPECT_FLOAT_EQ(-3.0f, SolveLightProbeQuadratic(0, 2, 6)) << "linear";
}

TEST(LightProbes, AnOuterCellWithZeroCoefficientsUsesThePlainHullTriangle)
{
    LightProbes probes;
    const Vector3f points[3] = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)};
    for (int i = 0; i < 3; ++i)
    {
        probes.positions.push_back(points[i]);
        probes.hullRays.push_back(Vector3f(0, 1, 0));
        for (int j = 0; j < kLightProbeCoefficientCount; ++j)
            probes.coefficients.push_back((float)(i + 1));
    }
    // Value initialisation leaves the matrix at zero, so the polynomial has no coefficients and
    // the height must come out as 0 rather than NaN.
    LightProbeTetrahedron t{};
    t.indices[0] = 0, t.indices[1] = 1, t.indices[2] = 2, t.indices[3] = -2;  // the quadratic solve
    for (int& n : t.neighbors)
        n = -1;
    probes.tetrahedra.push_back(t);
    float coordinates[4];
    float height = 1.0f;
    // With points (0, 0, 0), (0, 0, 1) and (1, 0, 0), the second weight is z = 0.5, the third is x
    // = 0.25 and the first is the rest, 0.25.
    probes.TetrahedronCoordinates(Vector3f(0.25f, 0.0f, 0.5f), 0, coordinates, height);
    EXPECT_EQ(0.0f, height);
    EXPECT_FLOAT_EQ(0.25f, coordinates[0]);
    EXPECT_FLOAT_EQ(0.5f, coordinates[1]);
    EXPECT_FLOAT_EQ(0.25f, coordinates[2]);
    EXPECT_EQ(0.0f, coordinates[3]);
}

TEST(ShadowRange, SphereOffsetByFieldOfView)
{
    const struct
    {
        float fov, offset;
    } cases[] = {{180, 0}, {200, 0}, {0, 0.4f}, {90, 0.2f}, {-10, 0.4f}};
    // The expected values follow 0.4 × (1 - fov / 180), with the angle held between 0 and 180: 90
    // gives 0.2, while 200 and -10 give the values at the ends.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.offset, CalculateShadowSphereOffset(c.fov)) << c.fov;
}

TEST(ShadowRange, TheStableFitMovesTheSphereAlongTheView)
{
    ShadowRangeView view;
    view.position = Vector3f(1, 0, 0);
    view.forward = Vector3f(0, 0, -1);
    view.farClip = 100;
    view.fieldOfView = 0;
    view.qualityShadowDistance = 50;
    Vector3f center(9, 9, 9);
    float radius = 7;
    EXPECT_FALSE(CalculateSphericalShadowRange(view, center, radius)) << "projection 0 keeps no sphere";
    EXPECT_EQ(7.0f, radius);
    view.qualityShadowProjection = 1;
    EXPECT_TRUE(CalculateSphericalShadowRange(view, center, radius));
    // The offset of 0.4 for a field of view of 0 moves the centre 0.4 × 50 = 20 units forward, and
    // the radius is the remaining 30, so the sphere ends at the shadow distance of 50.
    EXPECT_EQ(Vector3f(1, 0, -20), center);
    EXPECT_FLOAT_EQ(30.0f, radius);
}

TEST(ShadowRange, FadeParameters)
{
    ShadowRangeView view;
    view.farClip = 100;
    view.qualityShadowDistance = 0;
    Vector4f fade, centerAndType;
    EXPECT_FALSE(CalculateLightShadowFade(view, 0.75f, fade, centerAndType));
    EXPECT_EQ(0.25f, fade.x);
    // A shadow distance of 0 gives an infinite scale, while z = 0 and w = 1 keep depth × z + w at
    // 1 for every depth.
    EXPECT_EQ(std::numeric_limits<float>::infinity(), fade.y);
    EXPECT_EQ(0.0f, fade.z);
    EXPECT_EQ(1.0f, fade.w);
    EXPECT_EQ(0.0f, centerAndType.w);

    view.qualityShadowDistance = 50;
    CalculateLightShadowFade(view, 1.0f, fade, centerAndType);
    EXPECT_FLOAT_EQ(2.0f, fade.y);
    EXPECT_FLOAT_EQ(0.1f, fade.z) << "fading over the last ten units";
    // depth × 0.1 - 4 is 0 at depth 40 and 1 at depth 50, where the shadow distance ends.
    EXPECT_FLOAT_EQ(-4.0f, fade.w);
}

TEST(ShadowRange, BoxesWithinTheShadowRange)
{
    ShadowCullData data;
    data.shadowCullPlanes[5] = Plane(Vector3f(0, 0, 1), 50);  // the far plane at z = -50, facing back
    const AABB nearBox(Vector3f(0, 0, -10), Vector3f(1, 1, 1));
    const AABB farBox(Vector3f(0, 0, -60), Vector3f(1, 1, 1));
    EXPECT_TRUE(IsObjectWithinShadowRange(data, nearBox));
    EXPECT_FALSE(IsObjectWithinShadowRange(data, farBox));
    data.useSphereCulling = true;
    data.shadowCullCenter = Vector3f(0, 0, -60);
    data.shadowCullRadius = 5;
    data.shadowCullSquareRadius = 25;
    EXPECT_FALSE(IsObjectWithinShadowRange(data, nearBox));
    EXPECT_TRUE(IsObjectWithinShadowRange(data, farBox));
    // The box centre is 5.5 units from the sphere's centre, beyond the radius of 5, but its
    // nearest face is 4.5 units away. The extent of the box therefore has to count.
    EXPECT_TRUE(IsObjectWithinShadowRange(data, AABB(Vector3f(0, 0, -54.5f), Vector3f(1, 1, 1)))) << "touching the sphere";
}
