// 2,000 small sprite quads of one material through the whole camera path (cull, render objects,
// the forward loop and the mesh renderers' dynamic batching into the device's dynamic buffer),
// against a raw GLES2 program that fills one dynamic buffer with the same world-space quads each
// frame and draws them with one glDrawElements. The engine's frame should stay within 1.3x the
// raw one. Both frames end with glFinish; the quads are a pixel or two wide so that rasterising
// stays out of the measurement. The "GL calls" counters show what one frame issues.
#include <benchmark/benchmark.h>

#include "bench/BenchEngineSupport.h"

#include <cstdio>
#include <vector>

#include "bench/BenchGLSupport.h"
#include "core/EngineRuntime.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/material/Material.h"
#include "gfx/shader/Shader.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "render/camera/RendererScene.h"
#include "render/lights/RenderSettings.h"
#include "render/mesh/Mesh.h"
#include "render/misc/GraphicsSettings.h"
#include "render/misc/SceneSettings.h"
#include "render/renderers/MeshFilter.h"
#include "render/renderers/MeshRenderer.h"
#include "render/renderers/Renderer.h"

namespace
{
const int kQuads = 2000;
// The quads of the scene drawn a frame: the first g_DrawnQuads are active (the scaling pair).
int g_DrawnQuads = kQuads;
const int kColumns = 50;
const float kSpacing = 0.2f, kHalf = 0.01f, kDepth = 10.0f;

const char kSpriteShader[] = "Shader \"Bench/Sprite\" { Properties { _Color (\"C\", Color) = (1,1,1,1) } "
                             "SubShader { Pass { Cull Off Lighting Off ZWrite Off Color [_Color] } } }";

// The class set-ups that make the camera manager, the renderer scene and the light registry live in
// objects nothing here calls: naming them links them (and so their class registrations) in.
void (*const kLinkedClassSetUps[])() = {&GraphicsSettings::InitializeClass, &SceneSettings::InitializeClass,
                                         &RenderSettings::InitializeClass};

Vector3f QuadPosition(int q)
{
    return Vector3f(((float)(q % kColumns) - kColumns / 2) * kSpacing,
                    ((float)(q / kColumns) - kQuads / kColumns / 2) * kSpacing, kDepth);
}

struct Scene
{
    HeadlessGLContext context;
    Camera* camera = nullptr;
    Shader* shader = nullptr;
    Material* material = nullptr;
    Mesh* quad = nullptr;
    std::vector<GameObject*> objects;
    GLuint rawProgram = 0, rawBuffer = 0, rawIndices = 0;
    std::vector<float> rawVertices;
    GLint rawMVP = -1;
    Matrix4x4f viewProjection;

    GameObject* NewObject(const Vector3f& position)
    {
        GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        Quarn::AddComponentByClassID(*go, Transform::kClassID, nullptr, nullptr, 0);
        go->QueryTransform()->SetPosition(position);
        objects.push_back(go);
        return go;
    }

    bool Init()
    {
        if (!context.Create(256, 256))
        {
            std::fprintf(stderr, "bench_spritebatch: no GL context (%s)\n", context.GetError());
            return false;
        }
        StartEngineWithGLES20Device();
        GetCameraManager().SetWindowRect(Rectf(0, 0, 256, 256));

        shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        shader->SetScriptText(kSpriteShader);
        material = Material::CreateMaterial(shader, 0);
        quad = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f v[4] = {Vector3f(-kHalf, -kHalf, 0), Vector3f(kHalf, -kHalf, 0), Vector3f(-kHalf, kHalf, 0),
                               Vector3f(kHalf, kHalf, 0)};
        quad->SetVertices(v, 4);
        const UInt32 indices[6] = {0, 1, 2, 2, 1, 3};
        quad->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        quad->RecalculateBounds();

        GameObject* eye = NewObject(Vector3f(0, 0, 0));
        camera = static_cast<Camera*>(Quarn::AddComponentByClassID(*eye, Camera::kClassID, nullptr, nullptr, 0));
        camera->SetClearFlags(kCameraClearSolidColor);
        eye->Activate();
        for (int q = 0; q < kQuads; ++q)
        {
            GameObject* go = NewObject(QuadPosition(q));
            static_cast<MeshFilter*>(Quarn::AddComponentByClassID(*go, MeshFilter::kClassID, nullptr, nullptr, 0))
                ->SetSharedMesh(PPtr<Mesh>(quad));
            MeshRenderer* renderer = static_cast<MeshRenderer*>(
                Quarn::AddComponentByClassID(*go, MeshRenderer::kClassID, nullptr, nullptr, 0));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Material>(material), 0);
            go->Activate();
        }
        Renderer::UpdatePendingRenderers();

        // The raw variant: the same world-space quads, the camera's view and projection.
        const char* vs = "attribute vec4 p; uniform mat4 mvp; void main() { gl_Position = mvp * p; }";
        const char* fs = "void main() { gl_FragColor = vec4(1.0); }";
        rawProgram = BuildBenchProgram(vs, fs, {{0, "p"}});
        rawMVP = gGL.GetUniformLocation(rawProgram, "mvp");
        std::vector<UInt16> quadIndices((size_t)kQuads * 6);
        for (int q = 0; q < kQuads; ++q)
            for (int i = 0; i < 6; ++i)
                quadIndices[(size_t)q * 6 + i] = (UInt16)(q * 4 + indices[i]);
        gGL.GenBuffers(1, &rawBuffer);
        gGL.GenBuffers(1, &rawIndices);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawIndices);
        gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(quadIndices.size() * 2), quadIndices.data(), GL_STATIC_DRAW);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        rawVertices.resize((size_t)kQuads * 4 * 3);
        viewProjection = camera->GetProjectionMatrix();
        viewProjection.MultiplyInPlace(camera->GetWorldToCameraMatrix());
        return true;
    }
};
Scene* g_Scene = nullptr;

void EngineFrame()
{
    GetRendererScene().NotifyBecameInvisible();
    RenderManager::UpdateAllRenderers();
    GetCameraManager().RenderCameras();
    GetRendererScene().ClearFrameList();
    gGL.Finish();
}

void RawFrame(Scene& s)
{
    // Each quad's corners moved to its world position, as the dynamic batch does on the CPU.
    float* out = s.rawVertices.data();
    for (int q = 0; q < g_DrawnQuads; ++q)
    {
        const Vector3f p = QuadPosition(q);
        const float corners[4][2] = {{-kHalf, -kHalf}, {kHalf, -kHalf}, {-kHalf, kHalf}, {kHalf, kHalf}};
        for (const auto& c : corners)
        {
            *out++ = p.x + c[0];
            *out++ = p.y + c[1];
            *out++ = p.z;
        }
    }
    gGL.Viewport(0, 0, 256, 256);
    gGL.ClearColor(0, 0, 1, 1);
    gGL.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gGL.UseProgram(s.rawProgram);
    gGL.UniformMatrix4fv(s.rawMVP, 1, GL_FALSE, s.viewProjection.GetPtr());
    gGL.BindBuffer(GL_ARRAY_BUFFER, s.rawBuffer);
    gGL.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)((size_t)g_DrawnQuads * 4 * 3 * sizeof(float)), s.rawVertices.data(),
                   GL_STREAM_DRAW);
    gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.rawIndices);
    gGL.EnableVertexAttribArray(0);
    gGL.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    gGL.DrawElements(GL_TRIANGLES, g_DrawnQuads * 6, GL_UNSIGNED_SHORT, nullptr);
    gGL.Finish();
}

void BM_SpriteFrame(benchmark::State& state, bool engine)
{
    if (!g_Scene)
    {
        state.SkipWithError("no GL context");
        return;
    }
    Scene& s = *g_Scene;
    GfxDevice& device = GetGfxDevice();
    device.InvalidateState();
    engine ? EngineFrame() : RawFrame(s);  // warm-up: buffers made, programs generated
    {
        GLCallRecorder calls(false);
        engine ? EngineFrame() : RawFrame(s);
        state.counters["GL calls"] = calls.Total();
        state.counters["draws"] = calls.Count("glDrawElements") + calls.Count("glDrawArrays");
    }
    for (auto _ : state)
        engine ? EngineFrame() : RawFrame(s);
    // The raw frame drew outside the device.
    device.InvalidateState();
    state.counters["quads_per_s"] =
        benchmark::Counter((double)state.iterations() * g_DrawnQuads, benchmark::Counter::kIsRate);
}

// The first `count` quads active, the rest not (objects[0] is the camera).
void ShowQuads(Scene& s, int count)
{
    for (int q = 0; q < kQuads; ++q)
    {
        GameObject* go = s.objects[(size_t)q + 1];
        if (q < count && !go->IsSelfActive())
            go->Activate();
        else if (q >= count && go->IsSelfActive())
            go->Deactivate(Quarn::kNormalDeactivate);
    }
    Renderer::UpdatePendingRenderers();
    g_DrawnQuads = count;
}

// The same pair at 20, 200 and 2,000 quads (bench/peers/scaling.py: the cost per sprite as the
// frame fills).
void BM_SpriteScaling(benchmark::State& state, bool engine)
{
    if (!g_Scene)
    {
        state.SkipWithError("no GL context");
        return;
    }
    ShowQuads(*g_Scene, (int)state.range(0));
    BM_SpriteFrame(state, engine);
    ShowQuads(*g_Scene, kQuads);
}

BENCHMARK_CAPTURE(BM_SpriteFrame, CullForwardLoopDynamicBatching, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SpriteFrame, RawDynamicBuffer, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SpriteScaling, Engine, true)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SpriteScaling, Raw, false)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    benchmark::DoNotOptimize(kLinkedClassSetUps);
    static Scene scene;
    if (scene.Init())
        g_Scene = &scene;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
