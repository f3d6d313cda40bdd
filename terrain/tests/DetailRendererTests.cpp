// The per-camera detail renderer: density, the wave clock, the patch range around the camera,
// the billboard shader's support, the caches and their eviction.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "foundation/math/Frustum.h"
#include "foundation/math/Intersection.h"
#include "foundation/math/Matrix4x4.h"
#include "render/renderers/MeshIntermediateRenderer.h"

#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/image/TextureFormat.h"
#include "gfx/material/Material.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"
#include "gfx/tests/GfxTestSupport.h"
#include "textures/Texture2D.h"
#include "player/TimeManager.h"
#include "render/camera/Camera.h"
#include "render/mesh/Mesh.h"
#include "terrain/DetailRenderer.h"
#include "terrain/tests/DetailTestSupport.h"
#include "terrain/tests/TerrainTestSupport.h"

namespace
{
const char* kSupportedShader = R"(Shader "NAME" {
    Properties { _MainTex ("Base", 2D) = "white" {} }
    SubShader { Pass { Color (1,1,1,1) } }
})";
// A program that does not compile: the shader falls back and is not supported.
const char* kBrokenShader = R"(Shader "NAME" {
    SubShader {
        Pass {
            Program "vp" {
                SubProgram "gles " {
"!!GLES
#ifdef VERTEX
void main() { gl_Position = undefinedThing; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(1.0); }
#endif
"
                }
            }
        }
    }
})";

double g_Clock = 0.0;
double ReadClock()
{
    return g_Clock;
}

// A flat terrain of 16 × 16 units with 4 × 4 detail patches (4 units wide) of 8 samples, each
// sample holding one object of every layer; the three detail shaders in a name map; a camera
// looking straight down.
class DetailRendererTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        m_Data = Keep(MakeTerrainData(0, [](int, int) { return 0; }));
        m_Texture = Keep(CreateTexture2D());
        m_Texture->Resize(4, 4, kTexFormatRGBA32, false);
        m_SavedMapper = GetManagerPtrAt(kScriptMapperManager);
        m_SavedTime = GetManagerPtrAt(kTimeManager);
        m_Mapper = Keep(static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        SetManagerAt(kScriptMapperManager, m_Mapper);
        m_Time = Keep(static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID, 0, kMemManager, kCreateObjectDefault)));
        m_Time->ResetDefaults();
        m_Time->SetClock(&ReadClock);
        g_Clock = 0.0;
        m_Time->ResetTime();
        SetManagerAt(kTimeManager, m_Time);
        GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        m_Objects.push_back(go);
        Quarn::AddComponentByClassID(*go, Transform::kClassID, nullptr, nullptr, 0);
        m_Camera = static_cast<Camera*>(Quarn::AddComponentByClassID(*go, Camera::kClassID, nullptr, nullptr, 0));
        go->QueryTransform()->SetRotation(Quaternionf(0.70710677f, 0.0f, 0.0f, 0.70710677f));
        MoveCamera(8, 8);
    }
    void TearDown() override
    {
        m_Camera->GetIntermediateRenderers().Clear(0);
        SetManagerAt(kScriptMapperManager, m_SavedMapper);
        SetManagerAt(kTimeManager, m_SavedTime);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DeleteObject(*it);
        m_Objects.clear();
        GLES20DeviceTest::TearDown();
    }
    template <class T>
    T* Keep(T* object)
    {
        m_Objects.push_back(object);
        return object;
    }
    void AddShader(const char* name, bool supported)
    {
        std::string text = supported ? kSupportedShader : kBrokenShader;
        text.replace(text.find("NAME"), 4, name);
        Shader* shader = Keep(static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        ConsoleCapture quiet;
        shader->SetScriptText(text.c_str());
        shader->OnAfterLoad(kDidLoadFromDisk);
        m_Mapper->AddShader(shader, name);
    }
    void AddShaders(bool billboardsSupported)
    {
        AddShader("Hidden/TerrainEngine/Details/BillboardWavingDoublePass", billboardsSupported);
        AddShader("Hidden/TerrainEngine/Details/Vertexlit", true);
        AddShader("Hidden/TerrainEngine/Details/WavingDoublePass", true);
    }
    // Texture prototypes of the render modes, one layer each, on every patch.
    void AddDetails(std::initializer_list<int> modes)
    {
        DetailDatabase& details = m_Data->GetDetailDatabase();
        for (int mode : modes)
        {
            DetailPrototype prototype;
            prototype.prototypeTexture = PPtr<Texture2D>(m_Texture->GetInstanceID());
            prototype.renderMode = mode;
            details.m_DetailPrototypes.push_back(prototype);
        }
        FillDetailPatches(details, 4, 8, (int)modes.size(), 1);
        details.SetDirty();
    }
    void MoveCamera(float x, float z) { m_Camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(x, 30, z)); }
    void Draw(TerrainDetailRenderer& renderer, float distance, float density)
    {
        m_Camera->GetIntermediateRenderers().Clear(0);
        renderer.Render(m_Camera, distance, 0, density);
    }

    TerrainData* m_Data = nullptr;
    Texture2D* m_Texture = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    TimeManager* m_Time = nullptr;
    GameManager* m_SavedMapper = nullptr;
    GameManager* m_SavedTime = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<Object*> m_Objects;
};
}  // namespace

TEST_F(DetailRendererTest, DensityAboveOneDrawsAsOneAndANegativeOneAsZero)
{
    AddShaders(true);
    AddDetails({2});
    TerrainDetailRenderer dense(PPtr<TerrainData>(m_Data), Vector3f(0, 0, 0), -1);
    Draw(dense, 2.0f, 2.0f);
    const TerrainDetailRenderer::PatchCache& cache = dense.GetPatchCache(2);
    ASSERT_FALSE(cache.empty());
    for (const auto& item : cache)
    {
        ASSERT_NE(nullptr, item.second.mesh);
        EXPECT_EQ(64 * 4, item.second.mesh->GetVertexCount());
    }
    TerrainDetailRenderer none(PPtr<TerrainData>(m_Data), Vector3f(0, 0, 0), -1);
    Draw(none, 2.0f, -1.0f);
    ASSERT_FALSE(none.GetPatchCache(2).empty());
    for (const auto& item : none.GetPatchCache(2))
    {
        EXPECT_EQ(nullptr, item.second.mesh);
        EXPECT_TRUE(item.second.empty);
        EXPECT_TRUE(item.second.initialized);
    }
    EXPECT_EQ(0, m_Camera->GetIntermediateRenderers().Size());
}

TEST_F(DetailRendererTest, TheWaveClockAdvancesByTheFrameTimeWhilePlaying)
{
    AddShaders(true);
    AddDetails({2});
    DetailDatabase& details = m_Data->GetDetailDatabase();
    details.m_WavingGrassStrength = 0.8f;
    details.m_WavingGrassSpeed = 0.25f;
    details.m_WavingGrassAmount = 0.75f;
    TerrainDetailRenderer renderer(PPtr<TerrainData>(m_Data), Vector3f(0, 0, 0), -1);
    // Tilted 45 degrees down, 30 above the middle: patches within 40 are in view.
    m_Camera->GetGameObject().QueryTransform()->SetRotation(Quaternionf(0.38268343f, 0.0f, 0.0f, 0.9238795f));
    // The first frames after a reset take fixed steps; then the clock's own 1/60.
    for (int warm = 0; warm < 3; ++warm)
    {
        g_Clock += 1.0 / 60.0;
        m_Time->Update();
    }
    for (int frame = 0; frame < 60; ++frame)
    {
        g_Clock += 1.0 / 60.0;
        m_Time->Update();
        ASSERT_NEAR(1.0f / 60.0f, m_Time->GetDeltaTime(), 1e-6f);
        Draw(renderer, 40.0f, 1.0f);
    }
    ASSERT_TRUE(IsApplicationPlaying());
    EXPECT_NEAR(60.0f * (1.0f / 60.0f) * 0.8f * 0.05f, renderer.GetWaveClock(), 1e-6f);
    EXPECT_EQ(60, renderer.GetFrameCounter());
    FastPropertyName wave("_WaveAndDistance");
    const Vector4f grass = renderer.GetPropertyBlock(2).GetVector(wave);
    EXPECT_FLOAT_EQ(renderer.GetWaveClock(), grass.x);
    EXPECT_FLOAT_EQ(0.25f * 0.4f, grass.y);
    EXPECT_FLOAT_EQ(0.75f * 6.0f, grass.z);
    EXPECT_FLOAT_EQ(1600.0f, grass.w);
    EXPECT_FLOAT_EQ(0.0f, renderer.GetPropertyBlock(1).GetVector(wave).z);
    // World up in the view plane: the camera's up (0, 0.707, 0.707); right is +x. One renderer
    // per visible patch.
    const FastPropertyName rightName("_CameraRight"), upName("_CameraUp");
    Vector4f right = renderer.GetPropertyBlock(0).GetVector(rightName);
    Vector4f up = renderer.GetPropertyBlock(0).GetVector(upName);
    EXPECT_NEAR(1.0f, right.x, 1e-5f);
    EXPECT_NEAR(0.70710677f, up.y, 1e-5f);
    EXPECT_NEAR(0.70710677f, up.z, 1e-5f);
    int visible = 0;
    for (const auto& item : renderer.GetPatchCache(2))
        visible += item.second.visible;
    EXPECT_GT(visible, 0);
    EXPECT_LT(visible, 16);
    EXPECT_EQ(visible, m_Camera->GetIntermediateRenderers().Size());
    // Straight down, world up has no part in the view plane: both vectors are zero.
    m_Camera->GetGameObject().QueryTransform()->SetRotation(Quaternionf(0.70710677f, 0.0f, 0.0f, 0.70710677f));
    Draw(renderer, 40.0f, 1.0f);
    right = renderer.GetPropertyBlock(0).GetVector(rightName);
    up = renderer.GetPropertyBlock(0).GetVector(upName);
    EXPECT_EQ(0.0f, right.x * right.x + right.y * right.y + right.z * right.z);
    EXPECT_EQ(0.0f, up.x * up.x + up.y * up.y + up.z * up.z);
}

// While the application does not play, frames are drawn and counted but the grass does not wave:
// the clock stays where it was, and the grass blocks carry it unchanged.
TEST_F(DetailRendererTest, TheWaveClockStandsStillWhileNotPlaying)
{
    AddShaders(true);
    AddDetails({2});
    m_Data->GetDetailDatabase().m_WavingGrassStrength = 0.8f;
    TerrainDetailRenderer renderer(PPtr<TerrainData>(m_Data), Vector3f(0, 0, 0), -1);
    m_Camera->GetGameObject().QueryTransform()->SetRotation(Quaternionf(0.38268343f, 0.0f, 0.0f, 0.9238795f));
    for (int warm = 0; warm < 3; ++warm)
    {
        g_Clock += 1.0 / 60.0;
        m_Time->Update();
    }
    g_Clock += 1.0 / 60.0;
    m_Time->Update();
    Draw(renderer, 40.0f, 1.0f);
    const float playedClock = renderer.GetWaveClock();
    ASSERT_NEAR(1.0f / 60.0f * 0.8f * 0.05f, playedClock, 1e-6f);
    {
        ScopedApplicationPlaying notPlaying(false);
        for (int frame = 0; frame < 10; ++frame)
        {
            g_Clock += 1.0 / 60.0;
            m_Time->Update();
            ASSERT_GT(m_Time->GetDeltaTime(), 0.0f);
            Draw(renderer, 40.0f, 1.0f);
        }
        EXPECT_EQ(playedClock, renderer.GetWaveClock());
        EXPECT_EQ(11, renderer.GetFrameCounter());
        EXPECT_FLOAT_EQ(playedClock, renderer.GetPropertyBlock(2).GetVector(FastPropertyName("_WaveAndDistance")).x);
    }
    ASSERT_TRUE(IsApplicationPlaying());
    g_Clock += 1.0 / 60.0;
    m_Time->Update();
    Draw(renderer, 40.0f, 1.0f);
    EXPECT_NEAR(2.0f / 60.0f * 0.8f * 0.05f, renderer.GetWaveClock(), 1e-6f);
}

TEST_F(DetailRendererTest, ACameraOutsideTheTerrainGivesANegativeCentreAndTheRangeIsClamped)
{
    AddShaders(true);
    AddDetails({2});
    TerrainDetailRenderer renderer(PPtr<TerrainData>(m_Data), Vector3f(0, 0, 0), -1);
    // 0.6 patch widths (4 units) outside on the negative x side.
    MoveCamera(-2.4f, 8.0f);
    Draw(renderer, 2.0f, 1.0f);
    EXPECT_EQ(-1, renderer.GetLastCenterX());
    EXPECT_EQ(2, renderer.GetLastCenterZ());
    int x0, x1, y0, y1;
    renderer.GetLastRange(x0, x1, y0, y1);
    // Reach: ceil(4 × 2 / 16) + 1 = 2 patches.
    EXPECT_EQ(0, x0);
    EXPECT_EQ(1, x1);
    EXPECT_EQ(0, y0);
    EXPECT_EQ(3, y1);
    EXPECT_EQ(8u, renderer.GetPatchCache(2).size());
    EXPECT_EQ(0, renderer.GetPatchCache(2).begin()->second.x);
}

TEST_F(DetailRendererTest, AnUnsupportedBillboardShaderMeansBillboardsAreNeitherBuiltNorDrawn)
{
    AddShaders(false);
    AddDetails({0, 2});
    TerrainDetailRenderer renderer(PPtr<TerrainData>(m_Data), Vector3f(0, 0, 0), -1);
    ASSERT_FALSE(renderer.GetMaterial(0)->GetShader()->IsSupported());
    Draw(renderer, 2.0f, 1.0f);
    EXPECT_TRUE(renderer.GetPatchCache(0).empty());
    EXPECT_FALSE(renderer.GetPatchCache(2).empty());
}

TEST_F(DetailRendererTest, ADensityChangeLeavesACachedPatchAndAPatchThatLeavesTheReachIsEvicted)
{
    AddShaders(true);
    AddDetails({0, 2});
    TerrainDetailRenderer renderer(PPtr<TerrainData>(m_Data), Vector3f(0, 0, 0), -1);
    MoveCamera(1.0f, 1.0f);
    Draw(renderer, 2.0f, 1.0f);
    // Around patch (0, 0): patches 0..2 on both axes, billboards and grass.
    ASSERT_EQ(9u, renderer.GetPatchCache(0).size());
    ASSERT_EQ(9u, renderer.GetPatchCache(2).size());
    Mesh* kept = renderer.GetPatchCache(2).begin()->second.mesh;
    ASSERT_NE(nullptr, kept);
    const int keptID = kept->GetInstanceID();
    const int keptVertices = kept->GetVertexCount();
    const int farID = renderer.GetPatchCache(2).at(2 + 2 * 4).mesh->GetInstanceID();
    Draw(renderer, 2.0f, 0.25f);
    EXPECT_EQ(kept, renderer.GetPatchCache(2).begin()->second.mesh);
    EXPECT_EQ(keptVertices, kept->GetVertexCount());

    // Centred on patch (3, 3) the range is 1..3: everything in column or row 0 goes in this draw.
    MoveCamera(13.0f, 13.0f);
    Draw(renderer, 2.0f, 1.0f);
    for (int mode : {0, 2})
    {
        EXPECT_EQ(9u, renderer.GetPatchCache(mode).size());
        for (const auto& item : renderer.GetPatchCache(mode))
        {
            EXPECT_GE(item.second.x, 1);
            EXPECT_GE(item.second.y, 1);
        }
    }
    EXPECT_EQ(nullptr, PPtr<Mesh>(keptID).Dereference());
    EXPECT_NE(nullptr, PPtr<Mesh>(farID).Dereference());
    // The caches' nodes come from the shared pool.
    EXPECT_GT(GetDetailPatchNodePool().GetBubbleCount(), 0u);
    renderer.ClearPatchCache();
    EXPECT_TRUE(renderer.GetPatchCache(2).empty());
    EXPECT_EQ(nullptr, PPtr<Mesh>(farID).Dereference());
}

TEST_F(DetailRendererTest, MissingShadersAreReportedOnceAndABadPatchListDrawsNothing)
{
    AddDetails({2});
    ConsoleCapture console;
    TerrainDetailRenderer renderer(PPtr<TerrainData>(m_Data), Vector3f(0, 0, 0), -1);
    EXPECT_EQ(1u, console.CountContaining("Unable to find shaders used for the terrain engine. Please include "
                                "Nature/Terrain/Diffuse shader in Graphics settings."));
    m_Data->GetDetailDatabase().m_Patches.pop_back();
    console.clear();
    Draw(renderer, 2.0f, 1.0f);
    Draw(renderer, 2.0f, 1.0f);
    EXPECT_EQ(1u, console.size());
    EXPECT_EQ(1u, console.CountContaining("its details are not drawn"));
    EXPECT_TRUE(renderer.GetPatchCache(2).empty());
}

// Random flights over the patches, at random distances and fields of view, with now and then a
// patch fetched out of reach between draws (the cache then holds an entry the draw does not
// touch): each draw submits, per mode in key order, the entries whose mesh is within the
// distance and in the frustum (IntersectAABBFrustum), plus the stale ones still marked visible,
// and keeps exactly the patches in its range.
TEST_F(DetailRendererTest, EachDrawSubmitsTheVisibleEntriesInKeyOrderOverRandomFlights)
{
    AddShaders(true);
    AddDetails({0, 1, 2});
    TerrainDetailRenderer renderer(PPtr<TerrainData>(m_Data), Vector3f(0, 0, 0), -1);
    IntermediateRendererList& list = m_Camera->GetIntermediateRenderers();
    TerrainTestRandom next(777);
    int submitted = 0, culled = 0, stale = 0;
    for (int frame = 0; frame < 300; ++frame)
    {
        m_Camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(
            (float)(next() % 400) * 0.1f - 12.0f, 1.0f + (float)(next() % 100) * 0.1f, (float)(next() % 400) * 0.1f - 12.0f));
        m_Camera->SetFieldOfView(5.0f + (float)(next() % 100));
        const float distance = 0.5f + (float)(next() % 150) * 0.1f;
        if (next() % 4 == 0)
            renderer.GetPatch((int)(next() % 4), (int)(next() % 4), -1, (int)(next() % 3), 1.0f);
        // What each cache holds before the draw, to know what was left stale and marked visible.
        std::map<int, std::pair<Mesh*, bool>> before[3];
        for (int mode = 0; mode < 3; ++mode)
            for (const auto& item : renderer.GetPatchCache(mode))
                before[mode][item.first] = {item.second.mesh, item.second.visible};
        Draw(renderer, distance, 1.0f);

        int x0, x1, y0, y1;
        renderer.GetLastRange(x0, x1, y0, y1);
        Plane planes[6];
        ExtractProjectionPlanes(m_Camera->GetWorldToClipMatrix(), planes);
        const Vector3f eye = m_Camera->GetPosition();
        std::vector<std::pair<Mesh*, int>> expected;  // mesh (null once evicted) and material
        for (int mode = 0; mode < 3; ++mode)
        {
            const TerrainDetailRenderer::PatchCache& cache = renderer.GetPatchCache(mode);
            std::map<int, Mesh*> drawn;
            for (const auto& item : cache)
            {
                const DetailPatchCacheEntry& entry = item.second;
                ASSERT_TRUE(entry.x >= x0 && entry.x <= x1 && entry.y >= y0 && entry.y <= y1) << frame;
                ASSERT_EQ(entry.lastUsedFrame, renderer.GetFrameCounter());
                bool visible = false;
                if (entry.mesh != nullptr && CalculateSqrDistance(eye, entry.mesh->GetBounds()) <= distance * distance)
                    visible = IntersectAABBFrustum(entry.mesh->GetBounds(), planes);
                ASSERT_EQ(visible, entry.visible) << frame;
                culled += entry.mesh != nullptr && !visible;
                if (visible)
                    drawn[item.first] = entry.mesh;
            }
            ASSERT_EQ((size_t)std::max(0, (x1 - x0 + 1) * (y1 - y0 + 1)), cache.size()) << frame;
            for (const auto& item : before[mode])
                if (cache.count(item.first) == 0 && item.second.second)
                {
                    drawn[item.first] = nullptr;  // its mesh went with the eviction
                    ++stale;
                }
            for (const auto& item : drawn)
                expected.push_back({item.second, renderer.GetMaterial(mode)->GetInstanceID()});
        }
        ASSERT_EQ((int)expected.size(), list.Size()) << frame;
        for (int i = 0; i < list.Size(); ++i)
        {
            const auto* r = static_cast<const MeshIntermediateRenderer*>(list.GetNodes()[i].renderer);
            ASSERT_EQ(expected[(size_t)i].first, r->GetMesh()) << frame << " " << i;
            ASSERT_EQ(expected[(size_t)i].second, r->GetMaterial(0).GetInstanceID()) << frame << " " << i;
            ASSERT_NE(nullptr, r->GetCustomProperties());
        }
        submitted += list.Size();
    }
    // The flights draw, cull and leave stale entries.
    EXPECT_GT(submitted, 1000);
    EXPECT_GT(culled, 100);
    EXPECT_GT(stale, 5);
    // Renderers come back for reuse: no more are made than one draw submits at most.
    EXPECT_LE(renderer.GetPatchRendererCount(), 48);
}

TEST_F(DetailRendererTest, RenderersListedWhenTheDetailRendererGoesDrawNothingAndLeaveWithTheList)
{
    AddShaders(true);
    AddDetails({2});
    auto* renderer = new TerrainDetailRenderer(PPtr<TerrainData>(m_Data), Vector3f(0, 0, 0), -1);
    Draw(*renderer, 100.0f, 1.0f);
    IntermediateRendererList& list = m_Camera->GetIntermediateRenderers();
    ASSERT_EQ(16, list.Size());
    delete renderer;
    for (int i = 0; i < list.Size(); ++i)
    {
        const auto* r = static_cast<const MeshIntermediateRenderer*>(list.GetNodes()[i].renderer);
        EXPECT_EQ(nullptr, r->GetMesh());
        EXPECT_EQ(nullptr, r->GetCustomProperties());
    }
    list.Clear(0);
}

// Renderers stay with their patches from draw to draw. A second camera drawing the same patches
// before the first camera's list is cleared gets renderers of its own, so each list draws every
// patch whichever is cleared first; a patch evicted while its renderer waits gives the renderer
// back; a detail renderer destroyed with both lists full leaves them drawing nothing.
TEST_F(DetailRendererTest, TwoCamerasListingThePatchesBeforeEitherIsClearedGetRenderersOfTheirOwn)
{
    AddShaders(true);
    AddDetails({2});
    GameObject* go = Keep(Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject));
    Quarn::AddComponentByClassID(*go, Transform::kClassID, nullptr, nullptr, 0);
    Camera* other = static_cast<Camera*>(Quarn::AddComponentByClassID(*go, Camera::kClassID, nullptr, nullptr, 0));
    go->QueryTransform()->SetRotation(Quaternionf(0.70710677f, 0.0f, 0.0f, 0.70710677f));
    go->QueryTransform()->SetPosition(Vector3f(8, 30, 8));
    IntermediateRendererList& a = m_Camera->GetIntermediateRenderers();
    IntermediateRendererList& b = other->GetIntermediateRenderers();
    auto* renderer = new TerrainDetailRenderer(PPtr<TerrainData>(m_Data), Vector3f(0, 0, 0), -1);
    auto at = [](IntermediateRendererList& list, int i) {
        return static_cast<MeshIntermediateRenderer*>(list.GetNodes()[i].renderer);
    };
    // Each list's renderers: drawing the patch meshes of the cache in key order with a block.
    auto expectDrawing = [&](IntermediateRendererList& list, const char* what) {
        std::vector<Mesh*> meshes;
        for (const auto& item : renderer->GetPatchCache(2))
            if (item.second.visible)
                meshes.push_back(item.second.mesh);
        ASSERT_EQ(16u, meshes.size()) << what;
        ASSERT_EQ(16, list.Size()) << what;
        for (int i = 0; i < list.Size(); ++i)
        {
            EXPECT_EQ(meshes[(size_t)i], at(list, i)->GetMesh()) << what << " " << i;
            EXPECT_NE(nullptr, at(list, i)->GetCustomProperties()) << what << " " << i;
        }
    };
    auto shared = [&]() {
        int count = 0;
        for (int i = 0; i < a.Size(); ++i)
            for (int j = 0; j < b.Size(); ++j)
                count += at(a, i) == at(b, j);
        return count;
    };
    for (int round = 0; round < 3; ++round)
    {
        renderer->Render(m_Camera, 100.0f, 0, 1.0f);
        renderer->Render(other, 100.0f, 0, 1.0f);
        expectDrawing(a, "first camera");
        expectDrawing(b, "second camera");
        EXPECT_EQ(0, shared()) << round;
        // Either list cleared first; the other keeps drawing, then draws again beside a fresh one.
        IntermediateRendererList& first = round % 2 == 0 ? a : b;
        IntermediateRendererList& second = round % 2 == 0 ? b : a;
        first.Clear(0);
        expectDrawing(second, "the list left");
        renderer->Render(round % 2 == 0 ? m_Camera : other, 100.0f, 0, 1.0f);
        expectDrawing(first, "the list drawn again");
        EXPECT_EQ(0, shared()) << round;
        a.Clear(0);
        b.Clear(0);
    }
    const int made = renderer->GetPatchRendererCount();
    EXPECT_LE(made, 32);
    // Patches 0..2 on both axes in reach, none near enough to draw: the other seven, visible
    // last time, are drawn once more (with nothing: their meshes go) and evicted while listed.
    MoveCamera(1, 1);
    Draw(*renderer, 2.0f, 1.0f);
    EXPECT_EQ(9u, renderer->GetPatchCache(2).size());
    ASSERT_EQ(7, a.Size());
    for (int i = 0; i < a.Size(); ++i)
        EXPECT_EQ(nullptr, at(a, i)->GetMesh());
    // Patches 1..3: five of those nine are evicted with their renderers waiting. All these come
    // back for reuse: every patch drawn again for both cameras needs no more renderers.
    MoveCamera(13, 13);
    Draw(*renderer, 2.0f, 1.0f);
    EXPECT_EQ(0, a.Size());
    EXPECT_EQ(9u, renderer->GetPatchCache(2).size());
    MoveCamera(8, 8);
    Draw(*renderer, 100.0f, 1.0f);
    renderer->Render(other, 100.0f, 0, 1.0f);
    expectDrawing(a, "after the eviction");
    expectDrawing(b, "beside it after the eviction");
    EXPECT_EQ(made, renderer->GetPatchRendererCount());
    // Both lists full when the detail renderer goes: they draw nothing and destroy the renderers.
    delete renderer;
    for (IntermediateRendererList* list : {&a, &b})
    {
        ASSERT_EQ(16, list->Size());
        for (int i = 0; i < list->Size(); ++i)
        {
            EXPECT_EQ(nullptr, at(*list, i)->GetMesh());
            EXPECT_EQ(nullptr, at(*list, i)->GetCustomProperties());
        }
        list->Clear(0);
    }
}

// A detail renderer away from the origin, flown about with patches asked for between draws, its
// caches cleared now and then, odd layers and lightmap indices: each draw submits the entries in
// reach and in view with the terrain's offset taken into account, and each submitted renderer
// (reused from earlier draws, after the render loops' changes) is in every field what
// Initialize and SetLightmapIndexInt give a fresh one.
TEST_F(DetailRendererTest, ReusedRenderersMatchFreshOnesAwayFromTheOriginOverRandomFlights)
{
    AddShaders(true);
    AddDetails({0, 2});
    const Vector3f position(3.5f, -2.0f, 5.25f);
    Matrix4x4f matrix;
    matrix.SetTranslate(position);
    TerrainDetailRenderer renderer(PPtr<TerrainData>(m_Data), position, -1);
    IntermediateRendererList& list = m_Camera->GetIntermediateRenderers();
    TerrainTestRandom next(991);
    const int layers[] = {0, 5, 31, 32, -3};
    const int lightmaps[] = {-1, 0, 7, 255};
    int submitted = 0, culled = 0, stale = 0, cleared = 0;
    for (int frame = 0; frame < 200; ++frame)
    {
        m_Camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(
            (float)(next() % 400) * 0.1f - 10.0f, 1.0f + (float)(next() % 100) * 0.1f, (float)(next() % 400) * 0.1f - 8.0f));
        m_Camera->SetFieldOfView(5.0f + (float)(next() % 100));
        const float distance = 0.5f + (float)(next() % 150) * 0.1f;
        const int layer = layers[next() % 5];
        const int lightmap = lightmaps[next() % 4];
        renderer.SetLightmapIndex(lightmap);
        if (next() % 5 == 0)
            renderer.GetPatch((int)(next() % 4), (int)(next() % 4), -1, (int)(next() % 3), 1.0f);
        if (next() % 9 == 0)
        {
            renderer.ClearPatchCache();
            ++cleared;
        }
        list.Clear(0);
        renderer.Render(m_Camera, distance, layer, 1.0f);

        Plane planes[6];
        ExtractProjectionPlanes(m_Camera->GetWorldToClipMatrix(), planes);
        const Vector3f eye = m_Camera->GetPosition() - position;
        int expected = 0;
        for (int mode : {0, 2})
            for (const auto& item : renderer.GetPatchCache(mode))
            {
                Mesh* mesh = item.second.mesh;
                if (mesh == nullptr)
                    continue;
                const AABB& box = mesh->GetBounds();
                const bool visible = CalculateSqrDistance(eye, box) <= distance * distance &&
                                     IntersectAABBFrustum(AABB(box.m_Center + position, box.m_Extent), planes);
                ASSERT_EQ(visible, item.second.visible) << frame;
                expected += visible;
                culled += !visible;
            }
        int drawn = 0;
        for (int i = 0; i < list.Size(); ++i)
        {
            auto* r = static_cast<MeshIntermediateRenderer*>(list.GetNodes()[i].renderer);
            // An entry left visible by the last draw and out of this one's reach is drawn once more
            // and evicted with its mesh.
            if (r->GetMesh() == nullptr)
            {
                ++stale;
                continue;
            }
            ++drawn;
            MeshIntermediateRenderer* fresh = new MeshIntermediateRenderer();
            fresh->Initialize(matrix, r->GetMesh(), r->GetMesh()->GetBounds(), r->GetMaterial(0), layer, false, true, 0);
            fresh->SetLightmapIndexInt(lightmap);
            const TransformInfo& a = r->GetTransformInfo();
            const TransformInfo& b = fresh->GetTransformInfo();
            EXPECT_EQ(0, std::memcmp(&a.worldMatrix, &b.worldMatrix, sizeof(Matrix4x4f))) << frame;
            EXPECT_EQ(0, std::memcmp(&a.worldAABB, &b.worldAABB, sizeof(AABB))) << frame;
            EXPECT_EQ(0, std::memcmp(&a.localAABB, &b.localAABB, sizeof(AABB))) << frame;
            EXPECT_EQ(b.invScale, a.invScale);
            EXPECT_EQ(b.transformType, a.transformType);
            EXPECT_EQ(fresh->GetLayer(), r->GetLayer()) << frame;
            EXPECT_EQ(fresh->GetLayer(), list.GetNodes()[i].layer) << frame;
            EXPECT_EQ(fresh->GetSubMeshIndex(), r->GetSubMeshIndex());
            EXPECT_EQ(fresh->GetCastShadows(), r->GetCastShadows());
            EXPECT_EQ(fresh->GetReceiveShadows(), r->GetReceiveShadows());
            EXPECT_EQ(fresh->IsVisibleInScene(), r->IsVisibleInScene());
            EXPECT_EQ(fresh->IsTransformOrBoundsDirty(), r->IsTransformOrBoundsDirty());
            EXPECT_EQ(fresh->GetLightmapIndexInt(), r->GetLightmapIndexInt()) << frame;
            EXPECT_EQ(0, std::memcmp(&fresh->GetLightmapTilingOffset(), &r->GetLightmapTilingOffset(), sizeof(Vector4f)));
            EXPECT_EQ(fresh->GetSortingWord(), r->GetSortingWord());
            ASSERT_NE(nullptr, r->GetCustomProperties());
            const uint32_t hash = r->GetPropertyBlockHash();
            EXPECT_EQ(r->UpdatePropertyBlockHash(), hash);
            delete fresh;
            // What the render loops may change while the renderer is listed.
            r->SetLightmapTilingOffset(Vector4f(2.0f, 3.0f, 4.0f, 5.0f));
            r->SetCastShadows(true);
            r->SetReceiveShadows(false);
            r->BecameInvisible();
        }
        ASSERT_EQ(expected, drawn) << frame;
        submitted += drawn;
    }
    EXPECT_GT(submitted, 300);
    EXPECT_GT(culled, 100);
    EXPECT_GT(stale, 5);
    EXPECT_GT(cleared, 10);
}
