// One rendered frame of 1,000 opaque lit quads and 16 point lights (always pixel lights) on a
// 128 x 128 headless screen, drawn by a deferred camera, by a forward one and by a vertex-lit one in
// the same run; each reports the frame's draw calls ("draws", the GPU finished inside the timing).
// The deferred frame should draw at most 2 x objects + 2 x lights + 2 times.
#include <benchmark/benchmark.h>

#include "bench/BenchEngineSupport.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "gfx/gles20/GLDispatch.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/material/Material.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"
#include "textures/BuiltinTextures.h"
#include "player/GameObjectUtility.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "render/camera/RendererScene.h"
#include "render/lights/Light.h"
#include "render/lights/RenderSettings.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshFilter.h"
#include "render/renderers/MeshRenderer.h"

namespace
{
// The wall below is laid out as 40 columns, so 1000 objects fill exactly 25 rows. Another count
// changes the number of rows and moves the wall off centre.
constexpr int kObjects = 1000;
constexpr int kLights = 16;

// Reads the whole file in binary mode, so the text reaches the parser unchanged, and creates a
// Shader from it. The script text is set before returning, which lets the caller ask for the
// shader's name straight away.
Shader* LoadShader(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    Shader* shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    shader->SetScriptText(text.str().c_str());
    return shader;
}

// Adds the Transform first, since QueryTransform is used right after it to place the object. The
// object is returned inactive as far as this function goes: callers add their components and then
// call Activate themselves.
GameObject* MakeObject(const Vector3f& position)
{
    GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    Quarn::AddComponentByClassID(*go, Transform::kClassID, nullptr, nullptr, 0);
    go->QueryTransform()->SetPosition(position);
    return go;
}

// Builds the engine state and the whole scene in its constructor. An early return leaves ok false
// and camera null, so users have to test ok before they touch the camera.
struct Scene
{
    HeadlessGLContext context;
    Camera* camera = nullptr;
    bool ok = false;

    Scene()
    {
        if (!context.Create(128, 128))
            return;
        // Replaces console printing with a hook that ignores its arguments, so engine messages do
        // not mix with the benchmark report.
        SetConsolePrintHook([](int, const char*, va_list) { return 0; });
        StartEngineWithGLES20Device();
        // Tested once the device has been started. Without deferred lighting the whole scene is
        // given up, so the forward and vertex-lit benchmarks are skipped as well.
        if (!gGraphicsCaps.hasDeferredLighting)
            return;
        InitBuiltinTextures();
        GetCameraManager().SetWindowRect(Rectf(0, 0, 128, 128));
        ScriptMapper* mapper = static_cast<ScriptMapper*>(
            CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        for (const char* file : {"Internal-PrePassLighting.shader", "Internal-PrePassCollectShadows.shader",
                                 "Internal-CombineDepthNormals.shader", "BlitCopy.shader"})
        {
            Shader* shader = LoadShader(std::string(QUARN_BUILTIN_DIR "/shaders/") + file);
            // Registered under the name the shader reports, not under the file name. The mapper is
            // filled first and installed as the manager afterwards.
            mapper->AddShader(shader, shader->GetName());
        }
        SetManagerAt(kScriptMapperManager, mapper);
        RenderSettings* settings = static_cast<RenderSettings*>(
            CreateObjectOfClass(RenderSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Defaults come first, so that the ambient colour set next is the one that stays.
        settings->ResetDefaults();
        settings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1));
        SetManagerAt(kRenderSettingsManager, settings);

        // One material and one mesh are shared by all the objects, so the quads differ only in
        // their transforms.
        Material* white = Material::CreateMaterial(LoadShader(QUARN_DATA_DIR "/tests/draw/shaders/Lit.shader"), 0);
        Mesh* quad = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f v[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(-1, 1, 0), Vector3f(1, 1, 0)};
        const Vector3f n[4] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
        quad->SetVertices(v, 4);
        quad->SetNormals(n, 4);
        // Both triangles share the edge between corners 1 and 2 and wind the same way, so culling
        // treats them alike. The normals point along -z, back towards the camera at the origin.
        const UInt32 indices[6] = {0, 1, 2, 2, 1, 3};
        quad->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        quad->RecalculateBounds();
        // A 40 x 25 wall of quads 20 units ahead, and the lights 1 unit in front of it.
        for (int i = 0; i < kObjects; ++i)
        {
            // Columns are centred on x = 0 and rows on y = 0, both 0.5 apart: object 0 lies at
            // (-9.75, -6, 20) and object 999 at (9.75, 6, 20). With the 0.24 scale a quad is 0.48
            // wide, which leaves a gap of 0.02 and no overlap.
            GameObject* go = MakeObject(Vector3f((i % 40 - 19.5f) * 0.5f, (i / 40 - 12) * 0.5f, 20.0f));
            go->QueryTransform()->SetLocalScale(Vector3f(0.24f, 0.24f, 0.24f));
            static_cast<MeshFilter*>(Quarn::AddComponentByClassID(*go, MeshFilter::kClassID, nullptr, nullptr, 0))
                ->SetSharedMesh(PPtr<Mesh>(quad));
            MeshRenderer* renderer =
                static_cast<MeshRenderer*>(Quarn::AddComponentByClassID(*go, MeshRenderer::kClassID, nullptr, nullptr, 0));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Material>(white), 0);
            go->Activate();
        }
        for (int i = 0; i < kLights; ++i)
        {
            // A 4 x 4 grid with x from -6 to 6 and y from -3.75 to 3.75. With range 3 at distance
            // 1 from the wall, a light reaches a circle of radius sqrt(9 - 1), about 2.83, so it
            // touches a part of the quads and not the whole wall.
            GameObject* go = MakeObject(Vector3f((i % 4 - 1.5f) * 4.0f, (i / 4 - 1.5f) * 2.5f, 19.0f));
            Light* light = static_cast<Light*>(Quarn::AddComponentByClassID(*go, Light::kClassID, nullptr, nullptr, 0));
            light->SetType(kLightPoint);
            light->SetRange(3.0f);
            light->SetRenderMode(1);
            go->Activate();
            light->OnAfterLoad(kDidLoadFromDisk);
        }
        GameObject* go = MakeObject(Vector3f(0, 0, 0));
        camera = static_cast<Camera*>(Quarn::AddComponentByClassID(*go, Camera::kClassID, nullptr, nullptr, 0));
        camera->SetClearFlags(kCameraClearSolidColor);
        go->Activate();
        // Set as the last step, so a true value means that everything above has been built.
        ok = true;
    }
};

// The three benchmarks share this one scene. It is built on the first call, outside the timed
// loop.
Scene& GetScene()
{
    static Scene scene;
    return scene;
}

// Renders one frame and returns its draw calls. The statistics are reset first, so the count
// covers this frame alone, and offscreen cameras are drawn ahead of the others. Finish blocks
// until the GPU is done; without it the timing would cover little more than issuing the commands.
int Frame()
{
    GetGfxDevice().ResetFrameStats();
    GetRendererScene().NotifyBecameInvisible();
    RenderManager::UpdateAllRenderers();
    GetCameraManager().RenderOffscreenCameras();
    GetCameraManager().RenderCameras();
    GetRendererScene().ClearFrameList();
    gGL.Finish();
    return GetGfxDevice().GetFrameStats().drawCalls;
}

void RenderFrame(benchmark::State& state, int path)
{
    Scene& scene = GetScene();
    if (!scene.ok)
    {
        state.SkipWithError("no deferred lighting on this device");
        return;
    }
    // The camera is shared and keeps the path of the previous benchmark, so it has to be set on
    // each run.
    scene.camera->SetRenderingPath(path);
    // One frame outside the timing, so that work done only on the first use of a path is not
    // measured. It also gives draws a value before the loop.
    int draws = Frame();
    for (auto _ : state)
        draws = Frame();
    // The count of the last frame. For the deferred path the bound from the header is 2 * 1000 + 2
    // * 16 + 2 = 2034.
    state.counters["draws"] = draws;
    state.counters["objects"] = kObjects;
    state.counters["lights"] = kLights;
}

void BM_DeferredFrame(benchmark::State& state) { RenderFrame(state, kRenderPathPrePass); }
BENCHMARK(BM_DeferredFrame)->Unit(benchmark::kMillisecond);

void BM_ForwardFrame(benchmark::State& state) { RenderFrame(state, kRenderPathForward); }
BENCHMARK(BM_ForwardFrame)->Unit(benchmark::kMillisecond);

void BM_VertexLitFrame(benchmark::State& state) { RenderFrame(state, kRenderPathVertex); }
BENCHMARK(BM_VertexLitFrame)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
