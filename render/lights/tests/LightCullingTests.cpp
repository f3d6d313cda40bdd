/*
 * Tests the two stages of light culling on hand-made inputs, without a Camera. CullLightsForCamera
 * turns the scene's lights into a CulledLightList, ordered by kind and with a count for each kind;
 * CollectLightsForBounds then picks from that list the indices of the lights that reach one box.
 * The fixture derives its planes from a single projection matrix and shares them between view and
 * shadow culling, so a test changes just the light or the input it is about. Scissor rectangles
 * and the occlusion system's light query are covered at the end.
 */
#include <cmath>
#include <vector>

#include "gfx/device/GfxDevice.h"
#include "platform/occlusion/OcclusionLibrary.h"
#include "render/camera/CullResults.h"
#include "render/lights/LightCulling.h"
#include "render/lights/tests/LightsTestSupport.h"
#include "render/shadows/ShadowCullData.h"

namespace
{
// A camera at the origin looking down -z: 60 degrees, square, near 0.3, far 100.
class CullingTest : public LightsTest
{
protected:
    void SetUp() override
    {
        LightsTest::SetUp();
        m_WorldToClip.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        ExtractProjectionPlanes(m_WorldToClip, m_Planes);
        m_Inputs.planes = m_Planes;
        m_Inputs.planeCount = 6;
        m_Inputs.nearClip = 0.3f;
        m_Inputs.farClip = 100.0f;
        m_Shadow.eyePos = Vector3f(0, 0, 0);
        m_Shadow.viewDir = Vector3f(0, 0, -1);
        m_Shadow.shadowCullWorldToClip = m_WorldToClip;
        m_Shadow.shadowDistance = 50.0f;
        // The shadow volume starts out equal to the view. With the shadow distance of 50, a test
        // can hide shadows by shortening that distance alone.
        for (int i = 0; i < 6; ++i)
            m_Shadow.shadowCullPlanes[i] = m_Planes[i];
    }
    void Cull() { CullLightsForCamera(m_Inputs, m_Shadow, m_List); }
    // The point at depth z on the left plane, moved `outside` units out of the view.
    Vector3f OutsideLeft(float z, float outside) const
    {
        const Plane& left = m_Planes[0];
        // Solves normal · p + distance = 0 for x with y = 0. The plane normals point into the
        // view, so subtracting the normal moves the point out of it, by exactly `outside` units
        // because the normal has unit length.
        const Vector3f onPlane(-(left.distance + left.normal.z * z) / left.normal.x, 0, z);
        return onPlane - left.normal * outside;
    }

    Matrix4x4f m_WorldToClip;
    Plane m_Planes[6];
    LightCullInputs m_Inputs;
    ShadowCullData m_Shadow;
    CulledLightList m_List;
};
}  // namespace

TEST_F(CullingTest, NoLightsGiveAnEmptyList)
{
    Cull();
    EXPECT_EQ(0, m_List.Size());
    EXPECT_FALSE(m_List.hasMainLight);
    for (int c : m_List.counts)
        EXPECT_EQ(0, c);
}

TEST_F(CullingTest, TheFirstOfTwoEqualDirectionalLightsIsMain)
{
    Light* first = MakeLight(kLightDirectionalType);
    Light* second = MakeLight(kLightDirectionalType);
    Light* vertexOnly = MakeLight(kLightDirectionalType);
    // Four times the intensity makes this the brightest of the three, so brightness alone would
    // put it first; the vertex render mode is what rules it out as main light.
    vertexOnly->SetIntensity(4);
    vertexOnly->SetRenderMode(kLightRenderVertex);
    Cull();
    ASSERT_EQ(3, m_List.Size());
    EXPECT_TRUE(m_List.hasMainLight);
    EXPECT_EQ(3, m_List.counts[kCulledDirectional]);
    EXPECT_EQ(first, m_List[0].light);
    EXPECT_EQ(second, m_List[1].light);
    EXPECT_EQ(vertexOnly, m_List[2].light) << "never the main light, but listed";
    EXPECT_EQ(Rectf(0, 0, 1, 1), m_List[0].screenRect);
    EXPECT_TRUE(std::isinf(m_List[0].worldBounds.GetExtent().x));

    // A shadowed light scores sixteen times its brightness.
    second->GetWritableShadows().m_Type = 1;
    Cull();
    EXPECT_EQ(second, m_List[0].light);
}

TEST_F(CullingTest, LightsJustOutsideTheViewFadeOut)
{
    const struct
    {
        float outsideRadii;
        bool listed;
        float fade;
    } cases[] = {{1.5f, true, 0.5f}, {2.0f, false, 0.0f}, {1.2f, true, 0.8f}};
    // The expected fade is 2 minus the distance outside the plane in radii: 1.5 radii gives 0.5,
    // 1.2 gives 0.8, and at 2 radii the fade reaches 0 and the light is dropped. With range 2, 1.5
    // radii places the centre 3 units outside.
    for (const auto& c : cases)
    {
        Light* light = MakeLight(kLightPoint, OutsideLeft(-20.0f, 2.0f * c.outsideRadii));
        light->SetRange(2.0f);
        Cull();
        if (!c.listed)
        {
            EXPECT_EQ(0, m_List.Size()) << c.outsideRadii;
        }
        else
        {
            ASSERT_EQ(1, m_List.Size()) << c.outsideRadii;
            EXPECT_EQ(1, m_List.counts[kCulledOffScreenPoint]);
            EXPECT_TRUE(m_List[0].offScreen);
            EXPECT_FALSE(m_List[0].onScreen);
            EXPECT_NEAR(c.fade, m_List[0].fade, 1e-4f) << c.outsideRadii;
        }
        // Disabled so that the next case finds only its own light; the checks read entry 0 and
        // expect a size of at most 1.
        light->SetEnabled(false);
    }
}

TEST_F(CullingTest, LightsThatCannotContributeAreNeverListed)
{
    // All four lights sit in the middle of the view, so position cannot be why they are missing.
    // Each has its own reason: too dim, an area light, fully baked, or a culling mask (2) that
    // shares no bit with the camera's mask (1).
    Light* dim = MakeLight(kLightPoint, Vector3f(0, 0, -10));
    dim->SetIntensity(0.005f);
    Light* area = MakeLight(kLightArea, Vector3f(0, 0, -10));
    Light* baked = MakeLight(kLightPoint, Vector3f(0, 0, -10));
    baked->SetLightmappingMode(kLightmappingBakedOnly);
    baked->SetActuallyLightmapped(true);
    Light* otherLayers = MakeLight(kLightPoint, Vector3f(0, 0, -10));
    otherLayers->SetCullingMask(2);
    m_Inputs.cameraCullingMask = 1;
    Cull();
    EXPECT_EQ(0, m_List.Size());
    (void)area;
}

TEST_F(CullingTest, LocalLightsInTheViewAreOrderedSpotsThenPoints)
{
    // Created in the reverse of the expected order, so the list has to be sorted by kind and not
    // by creation.
    Light* point = MakeLight(kLightPoint, Vector3f(0, 0, -10));
    Light* spot = MakeLight(kLightSpot, Vector3f(0, 0, -5));
    Light* sun = MakeLight(kLightDirectionalType);
    Cull();
    ASSERT_EQ(3, m_List.Size());
    EXPECT_EQ(sun, m_List[0].light);
    EXPECT_EQ(spot, m_List[1].light);
    EXPECT_EQ(point, m_List[2].light);
    EXPECT_EQ(1, m_List.counts[kCulledOnScreenSpot]);
    EXPECT_EQ(1, m_List.counts[kCulledOnScreenPoint]);
    const CulledLight& p = m_List[2];
    EXPECT_TRUE(p.onScreen);
    EXPECT_EQ(Vector3f(10, 10, 10), p.worldBounds.GetExtent());
    // At z = -10 with a radius of 10 the sphere spans z from -20 to 0, and the near plane at z =
    // -0.3 lies inside that span.
    EXPECT_TRUE(p.crossesNearPlane) << "its volume reaches the camera";
    EXPECT_GT(p.screenRect.width, 0.5f);
    EXPECT_TRUE(p.shadowsVisible);
}

TEST_F(CullingTest, LightsReachTheRenderersTheyOverlap)
{
    MakeLight(kLightDirectionalType);
    Light* near = MakeLight(kLightPoint, Vector3f(0, 0, -10));
    near->SetRange(3.0f);
    Light* far = MakeLight(kLightPoint, Vector3f(0, 0, -40));
    far->SetRange(3.0f);
    Cull();
    ASSERT_EQ(3, m_List.Size());

    Matrix4x4f identity;
    identity.SetIdentity();
    // The box spans z from -11.5 to -10.5. The near light covers -13 to -7 and overlaps it; the
    // far one covers -43 to -37 and does not. With the directional light that makes two. A layer
    // bit of 0 matches no culling mask, so even the directional light drops out.
    const AABB box(Vector3f(0, 0, -11), Vector3f(0.5f, 0.5f, 0.5f));
    const struct
    {
        uint32_t layerBit;
        bool baked;
        int want;
    } cases[] = {{1, false, 2}, {1, true, 2}, {0, false, 0}};
    for (const auto& c : cases)
    {
        dynamic_array<int> indices(kMemTempAlloc);
        CollectLightsForBounds(m_List, box, box, identity, 1.0f, c.layerBit, c.baked, false, indices);
        EXPECT_EQ(c.want, (int)indices.size()) << c.layerBit << c.baked;
    }
    // A realtime-and-baked light that is baked into lightmaps skips lightmapped renderers.
    m_List[0].lightmappingMode = kLightmappingAuto;
    dynamic_array<int> indices(kMemTempAlloc);
    CollectLightsForBounds(m_List, box, box, identity, 1.0f, 1, true, false, indices);
    ASSERT_EQ(1u, indices.size());
    EXPECT_EQ(near, m_List[indices[0]].light);
}

TEST_F(CullingTest, ASpotLightMissesABoxBehindIt)
{
    Light* spot = MakeLight(kLightSpot, Vector3f(0, 0, -10));
    spot->SetRange(20.0f);
    Cull();
    ASSERT_EQ(1, m_List.Size());
    Matrix4x4f identity;
    identity.SetIdentity();
    const AABB ahead(Vector3f(0, 0, -5), Vector3f(0.5f, 0.5f, 0.5f));  // along the light's +z
    // This box is 5 units behind the light, well inside its range of 20, so a test against the
    // sphere alone would keep it. Only the shape of the cone can reject it.
    const AABB behind(Vector3f(0, 0, -15), Vector3f(0.5f, 0.5f, 0.5f));
    dynamic_array<int> indices(kMemTempAlloc);
    CollectLightsForBounds(m_List, ahead, ahead, identity, 1.0f, 1, false, false, indices);
    EXPECT_EQ(1u, indices.size());
    indices.clear();
    CollectLightsForBounds(m_List, behind, behind, identity, 1.0f, 1, false, false, indices);
    EXPECT_EQ(0u, indices.size());
}

TEST_F(CullingTest, OnScreenLightsThatOnlyMatterElsewhereLoseTheirRectangle)
{
    // A spot light whose sphere reaches into the view while its cone lies beyond the far plane.
    Light* spot = MakeLight(kLightSpot, Vector3f(0, 0, -105), Quaternionf(0, 1, 0, 0));
    spot->SetRange(10);
    // A baked and realtime light whose shadows cannot be seen: its light is in the lightmaps.
    Light* baked = MakeLight(kLightPoint, Vector3f(0, 0, -20));
    baked->SetActuallyLightmapped(true);
    baked->SetLightmappingMode(kLightmappingAuto);
    // The shadow distance of 5 ends well before the light at z = -20, so its shadows cannot be
    // seen.
    m_Shadow.shadowDistance = 5.0f;
    Cull();
    ASSERT_EQ(2, m_List.Size());
    // The counts still include both lights: losing the rectangle and the onScreen flag does not
    // move an entry to another group, so ranges worked out from the counts stay valid.
    EXPECT_EQ(1, m_List.counts[kCulledOnScreenSpot]);
    EXPECT_EQ(1, m_List.counts[kCulledOnScreenPoint]);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE(m_List[i].onScreen) << i;
        EXPECT_FALSE(m_List[i].offScreen) << i << ": it keeps its place among the on-screen lights";
        EXPECT_EQ(Rectf(), m_List[i].screenRect) << i;
    }
    EXPECT_TRUE(m_List[0].crossesFarPlane);
    EXPECT_FALSE(m_List[1].shadowsVisible);
}

TEST_F(CullingTest, TheScissorRectangleIsTheLightsRectangleInPixels)
{
    GfxDevice& device = GetGfxDevice();
    const Rectf light(0.25f, 0.25f, 0.5f, 0.5f);
    const Rectf camera(10, 20, 64, 32);
    int rect[4];
    // The normalised rectangle is scaled by the camera's size and moved by its origin: x = 10 +
    // 0.25 × 64 = 26, y = 20 + 0.25 × 32 = 28, width 0.5 × 64 = 32, height 0.5 × 32 = 16.
    SetLightScissorRect(light, camera, false, device);
    device.GetScissorRect(rect);
    EXPECT_EQ(26, rect[0]);
    EXPECT_EQ(28, rect[1]);
    EXPECT_EQ(32, rect[2]);
    EXPECT_EQ(16, rect[3]);
    SetLightScissorRect(light, camera, true, device);
    device.GetScissorRect(rect);
    EXPECT_EQ(16, rect[0]) << "relative to the texture: no origin";
    EXPECT_EQ(8, rect[1]);
    SetOrClearScissor(false, rect, device);
    EXPECT_FALSE(device.IsScissorEnabled());
}

// With occlusion culling on, every visible local light passes the occlusion system's box query and
// then its light query; this library's light query keeps the spheres that reach into the frustum
// of its last visibility query. That frustum is the one diagonal plane x + y ≥ 0 here: the box of
// the light at (-0.8, -0.8) pokes over it but its sphere of radius 1 does not, so only the light
// query drops it. A light just outside the view (nearby) is not asked about, though it is on the
// wrong side of the plane too.
TEST_F(CullingTest, OcclusionCullingAsksTheLightQueryAfterTheBoxQuery)
{
    const int32_t user = 0;
    const float box[6] = {-1, -1, -1, 1, 1, 1};
    // The first call, without a buffer, returns the size needed; the second fills the buffer and
    // must report that same size.
    std::vector<uint8_t> blob(OcclusionBuildBlob(&user, box, 1, nullptr, 0, nullptr, 0));
    ASSERT_EQ(blob.size(), OcclusionBuildBlob(&user, box, 1, nullptr, 0, blob.data(), blob.size()));
    OcclusionData* data = OcclusionLoadFromMemory(blob.data(), blob.size());
    ASSERT_EQ(kOcclusionValid, OcclusionValidate(data));
    OcclusionQuery query;
    query.Bind(data);
    OcclusionFrustum frustum = {};
    const float diagonal[4] = {0.70710678f, 0.70710678f, 0, 0};
    ASSERT_TRUE(OcclusionFrustumAddPlane(frustum, diagonal));
    int objects[1], objectCount = 0;
    // This query has to come before the culling, because the light query works with the frustum it
    // leaves behind in `query`.
    ASSERT_EQ(kOcclusionQueryOK, query.QueryVisibility(frustum, objects, 1, objectCount));

    Light* kept = MakeLight(kLightPoint, Vector3f(0.5f, 0.5f, -10));
    // The signed distance of this centre to the diagonal plane is -1.6 × 0.7071 = -1.13, more than
    // the radius of 1 beyond it. The corner of its box at (0.2, 0.2) is at +0.28, so the box query
    // alone would keep the light.
    Light* dropped = MakeLight(kLightPoint, Vector3f(-0.8f, -0.8f, -10));
    Light* nearby = MakeLight(kLightPoint, OutsideLeft(-10, 1.5f));
    for (Light* light : {kept, dropped, nearby})
        light->SetRange(1.0f);

    SceneCullParameters parameters;
    for (int i = 0; i < 6; ++i)
        parameters.cullingPlanes[i] = m_Planes[i];
    parameters.cullingPlaneCount = 6;
    parameters.cullingMask = 0xFFFFFFFFu;
    // The same lights are first culled without the query, to show that the later drop from three
    // to two comes from occlusion culling and not from the planes.
    CullLightsForCamera(parameters, m_Shadow, m_List);
    ASSERT_EQ(3, m_List.Size()) << "without occlusion culling every light is listed";

    parameters.useOcclusionCulling = true;
    parameters.occlusionQuery = &query;
    CullLightsForCamera(parameters, m_Shadow, m_List);
    ASSERT_EQ(2, m_List.Size());
    EXPECT_EQ(kept, m_List[0].light);
    EXPECT_EQ(1, m_List.counts[kCulledOnScreenPoint]);
    EXPECT_EQ(nearby, m_List[1].light);
    EXPECT_EQ(1, m_List.counts[kCulledOffScreenPoint]);
    OcclusionFree(data);
}
