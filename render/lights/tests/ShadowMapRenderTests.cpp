// Shadow maps rendered for a camera's cull: their size, format and return to the pool, and the
// cases that give no map.
#include <limits>

#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/material/Material.h"
#include "gfx/shader/Shader.h"
#include "textures/RenderTexture.h"
#include "textures/TempRenderTexturePool.h"
#include "player/QualitySettings.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "render/camera/CullResults.h"
#include "render/camera/RendererScene.h"
#include "render/lights/LightCulling.h"
#include "render/lights/tests/LightsTestSupport.h"
#include "render/shadows/ShadowCasterCulling.h"
#include "render/shadows/ShadowCullData.h"
#include "render/shadows/ShadowMaps.h"

namespace
{
// The ShadowCaster light mode on its pass is what lets a material draw into the map. The fragment
// colour is a constant, since a depth-format map needs the depth alone. The shader below has a
// pass without that tag.
const char* const kCasterShader =
    "Shader \"T/Caster\" { SubShader { Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Program \"vp\" { "
    "SubProgram \"gles \" { Bind \"vertex\" Vertex \"!!GLES\n#ifdef VERTEX\nattribute highp vec4 _glesVertex;\n"
    "uniform highp mat4 glstate_matrix_mvp;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
    "#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n\" } } } } }";
const char* const kNoCasterShader = "Shader \"T/NoCaster\" { SubShader { Pass { } } }";

// The shadows' test scene: a 10 × 10 ground and a unit cube at (0, 2, 0) under a directional light
// travelling along (1, -1, 0), seen from (0, 10, 0) looking down on a 64 × 64 window; hard shadows
// of resolution 3 within 50.
class ShadowMapRenderTest : public LightsTest
{
protected:
    // Each global changed here is either copied or flagged as made by the fixture, so that
    // TearDown can undo just that: the settings manager and the texture pool are created only
    // where none exists.
    void SetUp() override
    {
        GetCameraManager().SetWindowRect(Rectf(0, 0, 64, 64));
        m_Quality = GetQualitySettingsPtr();
        if (m_Quality == nullptr)
        {
            m_Quality = static_cast<QualitySettings*>(
                CreateObjectOfClass(QualitySettings::kClassID, 0, kMemManager, kCreateObjectDefault));
            m_Quality->ResetDefaults();
            SetManagerAt(kQualitySettingsManager, m_Quality);
            m_MadeQuality = true;
        }
        // level refers into the manager, so the copy has to be taken before the first write.
        // TearDown writes it back through m_CurrentQuality, so a test may edit this level but must
        // not switch to another one.
        QualitySetting& level = m_Quality->m_QualitySettings[m_Quality->m_CurrentQuality];
        m_SavedLevel = level;
        level.shadows = 1;
        level.shadowResolution = 3;
        level.shadowProjection = 0;
        level.shadowCascades = 1;
        level.shadowDistance = 50;
        if (GetTempRenderTexturePool() == nullptr)
        {
            TempRenderTexturePool::Create();
            m_MadePool = true;
        }
        // The headless context reports no video memory of its own: the scene's device has 256 MB.
        m_SavedVideoMemory = gGraphicsCaps.videoMemoryMB;
        gGraphicsCaps.videoMemoryMB = 256.0f;
    }
    void TearDown() override
    {
        gGraphicsCaps.videoMemoryMB = m_SavedVideoMemory;
        LightsTest::TearDown();
        // The renderer queues are drained after the base class's TearDown, so removals pending by
        // then are applied now and do not reach the next test. The pool and the quality settings
        // go after that.
        Renderer::UpdatePendingRenderers();
        GetRendererScene().ApplyPendingRemovals();
        GetRendererScene().ClearFrameList();
        if (m_MadePool)
            TempRenderTexturePool::Destroy();
        m_Quality->m_QualitySettings[m_Quality->m_CurrentQuality] = m_SavedLevel;
        if (m_MadeQuality)
        {
            // The slot is emptied before the object is deleted, so GetQualitySettingsPtr cannot
            // hand out a dead pointer.
            SetManagerAt(kQualitySettingsManager, nullptr);
            DeleteObject(m_Quality);
        }
    }

    Material* MakeMaterial(const char* text)
    {
        Shader* shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        m_Objects.push_back(shader);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros need a function that returns
        // void. A text that is refused is reported, and a material is still made.
        EXPECT_TRUE(shader->SetScriptText(text));
        Material* material = Material::CreateMaterial(shader, 0);
        m_Objects.push_back(material);
        return material;
    }

    // extent is half the box's size, centred on the transform: (5, 0.001, 5) gives the 10 × 10
    // ground. The box and material are set before Activate, and pending renderers are updated
    // last, so that a cull straight afterwards can find the box.
    LitBoxRenderer* AddBox(const Vector3f& position, const Vector3f& extent, Material* material)
    {
        GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        m_GameObjects.push_back(go);
        Quarn::AddComponentByClassID(*go, Transform::kClassID, nullptr, nullptr, 0);
        go->QueryTransform()->SetPosition(position);
        LitBoxRenderer* renderer =
            static_cast<LitBoxRenderer*>(Quarn::AddComponentByClassID(*go, LitBoxRenderer::kClassID, nullptr, nullptr, 0));
        renderer->box = AABB(Vector3f(0, 0, 0), extent);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(material), 0);
        go->Activate();
        Renderer::UpdatePendingRenderers();
        return renderer;
    }

    // Builds the scene (the cube casting or not), culls it and renders the light's map.
    RenderTexture* Render(bool cubeCasts, const char* shaderText = kCasterShader, Matrix4x4f* outMatrices = nullptr)
    {
        // Each call adds a camera, ground, cube and sun of its own at the same places, so a test
        // that renders several times builds up several copies. A map that is returned still counts
        // as taken; the caller must release it.
        GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        m_GameObjects.push_back(go);
        Quarn::AddComponentByClassID(*go, Transform::kClassID, nullptr, nullptr, 0);
        go->QueryTransform()->SetPosition(Vector3f(0, 10, 0));
        // A quarter turn about x: 2 × asin(0.7071068) is 90 degrees, which swings +z to -y,
        // towards the ground 10 units below.
        go->QueryTransform()->SetRotation(Quaternionf(0.7071068f, 0, 0, 0.7071068f));
        Camera* camera = static_cast<Camera*>(Quarn::AddComponentByClassID(*go, Camera::kClassID, nullptr, nullptr, 0));
        go->Activate();
        Material* material = MakeMaterial(shaderText);
        AddBox(Vector3f(0, 0, 0), Vector3f(5, 0.001f, 5), material);
        // cubeCasts reaches the cube alone; the ground goes on casting either way.
        AddBox(Vector3f(0, 2, 0), Vector3f(0.5f, 0.5f, 0.5f), material)->SetCastShadows(cubeCasts);
        // The rotation takes +z to (0.7071, -0.7071, 0): x is 2(xz + wy) = 2(-0.0732 + 0.4268), y
        // is 2(yz - wx) = 2(-0.1768 - 0.1768).
        Light* sun = MakeLight(kLightDirectionalType, Vector3f(0, 0, 0),
                               Quaternionf(0.2705981f, 0.6532815f, -0.2705981f, 0.6532815f));
        sun->GetWritableShadows().m_Type = 1;

        CullResults results;
        camera->Cull(results);
        EXPECT_NE(nullptr, results.shadowCullData);
        EXPECT_NE(nullptr, results.culledLights);
        // A failed EXPECT does not stop the function, so this check keeps null pointers from being
        // followed. A test that expects a null map still fails then, through the EXPECTs above.
        if (results.shadowCullData == nullptr || results.culledLights == nullptr || results.culledLights->Size() == 0)
            return nullptr;
        ShadowRenderData data(*results.shadowCullData);
        Matrix4x4f matrices[4];
        // The receivers are the ground alone, with a little thickness in y so that its box is not
        // flat.
        const MinMaxAABB receivers(Vector3f(-5, -0.01f, -5), Vector3f(5, 0.01f, 5));
        RenderTexture* map = RenderShadowMap(data, (*results.culledLights)[0], receivers, matrices);
        if (outMatrices != nullptr)
            for (int i = 0; i < 4; ++i)
                outMatrices[i] = matrices[i];
        m_SplitCount = data.splitCount;
        return map;
    }

    QualitySettings* m_Quality = nullptr;
    QualitySetting m_SavedLevel;
    bool m_MadeQuality = false;
    bool m_MadePool = false;
    float m_SavedVideoMemory = 0.0f;
    int m_SplitCount = 0;
};
}  // namespace

TEST_F(ShadowMapRenderTest, TheScenesMapIsA256DepthTextureTakenFromThePool)
{
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    // Counts are compared with the value before the render, so textures that were already taken do
    // not matter.
    const int taken = pool.GetTakenCount();
    Matrix4x4f matrices[4];
    RenderTexture* map = Render(true, kCasterShader, matrices);
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(256, map->GetWidth());
    EXPECT_EQ(256, map->GetHeight());
    EXPECT_EQ(kRTFormatDepth, map->GetColorFormat());
    EXPECT_EQ(1, m_SplitCount) << "this device takes one cascade";
    EXPECT_FALSE(matrices[0].IsIdentity());
    // Unused cascades get zero matrices.
    EXPECT_EQ(0.0f, matrices[1].Get(0, 0));
    EXPECT_EQ(taken + 1, pool.GetTakenCount());
    pool.Release(map);
    EXPECT_EQ(taken, pool.GetTakenCount());
}

TEST_F(ShadowMapRenderTest, LittleVideoMemoryHalvesTheMap)
{
    // 0.5 MB: a budget of 153 KB; 256 × 256 × 4 bytes does not fit, 128 × 128 does.
    gGraphicsCaps.videoMemoryMB = 0.5f;
    const int64_t none = 0;
    // With the memory in use fixed at 0, the map's own size alone meets the budget: 256 KB at full
    // size, 64 KB when halved. The override is cleared before the ASSERT, because a failing ASSERT
    // returns from the test and would leave it set for later ones.
    SetShadowTextureMemoryOverride(&none);
    RenderTexture* map = Render(true);
    SetShadowTextureMemoryOverride(nullptr);
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(128, map->GetWidth());
    GetTempRenderTexturePool()->Release(map);
}

TEST_F(ShadowMapRenderTest, WithoutTheCubeTheGroundAloneStillCasts)
{
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    const int taken = pool.GetTakenCount();
    // The ground still casts: without the cube's shadow there is a map of the ground alone.
    RenderTexture* ground = Render(false);
    ASSERT_NE(nullptr, ground);
    pool.Release(ground);
    EXPECT_EQ(taken, pool.GetTakenCount());
}

TEST_F(ShadowMapRenderTest, MaterialsWithoutACasterPassCastNothing)
{
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    const int taken = pool.GetTakenCount();
    // There is no map for the test to release, so the unchanged count shows that the rendering
    // code gave back what it took.
    EXPECT_EQ(nullptr, Render(true, kNoCasterShader));
    EXPECT_EQ(taken, pool.GetTakenCount()) << "the texture taken goes back";
}

TEST_F(ShadowMapRenderTest, CasterCandidatesByFlagLayerAndDistance)
{
    Material* material = MakeMaterial(kCasterShader);
    // The box spans z from 99.5 to 100.5 straight ahead of the eye, so a limit of 50 falls short
    // of it and one of 150 takes it in, whether measured to a plane or as a sphere round the eye.
    LitBoxRenderer* renderer = AddBox(Vector3f(0, 0, 100), Vector3f(0.5f, 0.5f, 0.5f), material);
    ShadowCullData data;
    data.eyePos = Vector3f(0, 0, 0);
    data.cameraCullPlanes[5] = Plane(Vector3f(0, 0, -1), 0.0f);  // far plane facing the eye along +z
    data.baseFarDistance = 0.0f;
    SceneNode node;
    node.renderer = renderer;
    node.layer = 4;
    const AABB box(Vector3f(0, 0, 100), Vector3f(0.5f, 0.5f, 0.5f));
    ShadowCasterTestContext context;
    context.data = &data;
    context.layerMask = 1u << 4;
    struct Case
    {
        float distance;
        bool spherical;
        uint32_t mask;
        bool casts;
        bool expected;
    } cases[] = {
        {0.0f, false, 1u << 4, true, true},    // distance 0: no limit
        {0.0f, true, 1u << 4, true, true},
        {50.0f, false, 1u << 4, true, false},  // wholly beyond the layer's far plane
        {50.0f, true, 1u << 4, true, false},
        {150.0f, false, 1u << 4, true, true},
        {150.0f, true, 1u << 4, true, true},
        {0.0f, false, 1u << 3, true, false},   // another layer
        {0.0f, false, 1u << 4, false, false},  // casting off
    };
    // Each case sets all four inputs, so the order of the cases does not matter. The last one
    // leaves casting off, which is why the inputs are set again before the lightmap check.
    for (const Case& c : cases)
    {
        data.layerCullDistances[4] = c.distance;
        data.layerCullSpherical = c.spherical;
        context.layerMask = c.mask;
        renderer->SetCastShadows(c.casts);
        EXPECT_EQ(c.expected, IsShadowCasterCandidate(context, node, box))
            << c.distance << " " << c.spherical << " " << c.mask << " " << c.casts;
    }
    // Lightmapped renderers are left out only when asked.
    renderer->SetCastShadows(true);
    data.layerCullDistances[4] = 0.0f;
    context.layerMask = 1u << 4;
    renderer->SetLightmapIndexInt(3);
    EXPECT_TRUE(IsShadowCasterCandidate(context, node, box));
    context.excludeLightmapped = true;
    EXPECT_FALSE(IsShadowCasterCandidate(context, node, box));
}

TEST_F(ShadowMapRenderTest, CloseFitWithOneCascadeKeepsEveryMask)
{
    ShadowCasterList casters(kMemTempAlloc);
    const AABB box(Vector3f(100, 100, 100), Vector3f(1, 1, 1));
    // The entry points at box, which must outlive the culling. Mask 1 puts the caster in cascade
    // 0.
    casters.push_back(ShadowCaster{nullptr, &box, 0, 0, 1u});
    ShadowCascadeInfo cascade;
    cascade.enabled = true;
    ShadowRenderData data;
    const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    CullShadowCastersPerCascade(casters, &cascade, 1, data, axes);
    EXPECT_EQ(1u, casters[0].cascadeMask);
    // The stable fit narrows by the cascade's sphere: a caster far outside it loses the cascade.
    m_Quality->m_QualitySettings[m_Quality->m_CurrentQuality].shadowProjection = 1;
    cascade.sphereCenter = Vector3f(0, 0, 0);
    // Swept along whichever of the three axes, the box stays at least 99 × √2, about 140, from the
    // sphere's centre. That is far more than 5, so the result does not hang on which axis the
    // light follows.
    cascade.sphereRadius = 5.0f;
    CullShadowCastersPerCascade(casters, &cascade, 1, data, axes);
    EXPECT_EQ(0u, casters[0].cascadeMask);
}

TEST_F(ShadowMapRenderTest, DegenerateCascadesStayDisabledWithoutASphere)
{
    GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    m_GameObjects.push_back(go);
    Quarn::AddComponentByClassID(*go, Transform::kClassID, nullptr, nullptr, 0);
    Camera* camera = static_cast<Camera*>(Quarn::AddComponentByClassID(*go, Camera::kClassID, nullptr, nullptr, 0));
    go->Activate();
    ShadowRenderData data;
    data.camera = camera;
    data.projectionNear = camera->GetNear();
    data.projectionFar = camera->GetFar();
    data.shadowDistance = 50.0f;
    InvertMatrix4x4Full(camera->GetWorldToClipMatrix(), data.cameraClipToWorld);
    // The single slice runs from the near plane to shadowDistance and not to the camera's far
    // plane.
    CalculateShadowSplitDistances(data.projectionNear, data.shadowDistance, 1, data.splitDistances, data.splitFractions);
    const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)};
    const MinMaxAABB receivers(Vector3f(-5, -1, 0), Vector3f(5, 1, 20));

    // The stable fit with a real box: enabled, with its sphere.
    ShadowCascadeInfo fit;
    // The flag before the result picks the stable fit (true) or the close fit (false). Below, a w
    // of minus infinity is the sign that a cascade has no sphere.
    CalculateDirectionalCascade(0, data, receivers, receivers, axes, 256, 256, true, fit);
    EXPECT_TRUE(fit.enabled);
    EXPECT_GT(GetCascadeSplitSphere(fit).w, 0.0f);

    // No depth (casters and receivers one point): no orthographic volume, no sphere.
    const MinMaxAABB point(Vector3f(1, 1, 5), Vector3f(1, 1, 5));
    ShadowCascadeInfo flat;
    CalculateDirectionalCascade(0, data, point, point, axes, 256, 256, true, flat);
    EXPECT_FALSE(flat.enabled);
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), GetCascadeSplitSphere(flat).w);

    // The shadowed range ends at the near plane: nothing to draw.
    data.shadowDistance = data.projectionNear;
    ShadowCascadeInfo empty;
    CalculateDirectionalCascade(0, data, receivers, receivers, axes, 256, 256, false, empty);
    EXPECT_FALSE(empty.enabled);
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), GetCascadeSplitSphere(empty).w);

    // The close fit never has a sphere.
    data.shadowDistance = 50.0f;
    ShadowCascadeInfo close;
    CalculateDirectionalCascade(0, data, receivers, receivers, axes, 256, 256, false, close);
    EXPECT_TRUE(close.enabled);
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), GetCascadeSplitSphere(close).w);
}

TEST_F(ShadowMapRenderTest, CascadesSplitTheMapIntoCellsAndOneCascadeKeepsABorder)
{
    LightsTestDevice& device = TestDevice();
    // The renderer kind decides how many cascades are taken, so the device's own kind is kept here
    // to be put back at the end.
    const int ownKind = device.GetRenderer();
    QualitySetting& level = m_Quality->m_QualitySettings[m_Quality->m_CurrentQuality];
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();

    // This device's own kind takes one cascade, drawn inside a one-pixel border of the map.
    device.viewports.clear();
    RenderTexture* single = Render(true);
    ASSERT_NE(nullptr, single);
    EXPECT_EQ(1, m_SplitCount);
    ASSERT_FALSE(device.viewports.empty());
    // The list grows with each viewport set, which is why it is cleared before a render. One pixel
    // off each side of 256 leaves 254, starting at (1, 1).
    const LightsTestDevice::Viewport inner = device.viewports.back();
    EXPECT_EQ(1, inner.x);
    EXPECT_EQ(1, inner.y);
    EXPECT_EQ(254, inner.width);
    EXPECT_EQ(254, inner.height);
    pool.Release(single);

    // A kind that takes cascades: four cells of half the map's size each, no border; two cascades
    // halve the map's height and sit side by side.
    device.FakeRendererKind(0);
    struct Case
    {
        int cascades, width, height, cellWidth, cellHeight;
    } cases[] = {{4, 256, 256, 128, 128}, {2, 256, 128, 128, 128}};
    for (const Case& c : cases)
    {
        level.shadowCascades = c.cascades;
        device.viewports.clear();
        Matrix4x4f matrices[4];
        RenderTexture* map = Render(true, kCasterShader, matrices);
        ASSERT_NE(nullptr, map) << c.cascades;
        EXPECT_EQ(c.cascades, m_SplitCount);
        EXPECT_EQ(c.width, map->GetWidth()) << c.cascades;
        EXPECT_EQ(c.height, map->GetHeight()) << c.cascades;
        int cells = 0;
        for (const LightsTestDevice::Viewport& v : device.viewports)
        {
            // Viewports of another size are not cells and are passed over. A cell has to start at
            // a multiple of its size, so x is 0 or 128 in a map 256 wide.
            if (v.width != c.cellWidth || v.height != c.cellHeight)
                continue;
            ++cells;
            EXPECT_EQ(0, v.x % c.cellWidth) << c.cascades;
            EXPECT_EQ(0, v.y % c.cellHeight) << c.cascades;
        }
        // The ground lies in the later slices: those cascades draw, the near ones stay identity.
        EXPECT_GE(cells, 1) << c.cascades;
        int drawn = 0;
        // The loop stops at the cascade count, because the matrices past it are zero and not
        // identity and would be counted as drawn.
        for (int i = 0; i < c.cascades; ++i)
            drawn += matrices[i].IsIdentity() ? 0 : 1;
        EXPECT_EQ(cells, drawn) << c.cascades;
        pool.Release(map);
    }
    device.FakeRendererKind(ownKind);
}
