// Material pass set-up on a 2,000-draw frame that alternates a fixed-function material (a colour
// from the material's sheet) and a GLSL material (a colour uniform): Material::SetPass, then the
// device's per-draw program work (ApplyFixedFunctionState, as every device draw runs it) and the
// draw call, against the baseline a renderer without materials issues: a raw GLES2 loop that binds
// one of two equivalent programs and sets its colour and matrix uniforms every draw.
//
// Each variant reports its GL calls per draw and its heap allocations per draw after warm-up:
// malloc calls counted by this executable around each draw's set-up, leaving out the draw call
// itself (the GL driver allocates there on its own). The engine's general heap takes one system
// block per allocation, so every engine heap allocation is seen.

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchGLSupport.h"
#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "foundation/Log.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/material/Material.h"
#include "gfx/shader/Shader.h"

#include "bench/BenchMallocCount.h"

namespace
{
const int kDraws = 2000;

const char kFixedFunctionShader[] =
    "Shader \"Bench/Color\" { Properties { _Color (\"C\", Color) = (1,1,1,1) } SubShader { Pass { Color [_Color] } } }";
const char kGlslShader[] =
    "Shader \"Bench/Glsl\" { Properties { _Color (\"C\", Color) = (1,1,1,1) } SubShader { Pass { Program \"vp\" { "
    "SubProgram \"gles \" { Bind \"vertex\" Vertex \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
    "uniform mat4 glstate_matrix_mvp;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nvoid main() { gl_FragColor = _Color; }\n#endif\n\" } } } } }";

struct Scene
{
    HeadlessGLContext context;
    GfxDeviceGLES20* device = nullptr;
    Shader* shaders[2] = {};
    Material* materials[2] = {};
    GLuint quad = 0;
    GLuint rawPrograms[2] = {};
    GLint rawColor[2] = {-1, -1};
    GLint rawMatrix[2] = {-1, -1};

    bool Init()
    {
        if (!context.Create(64, 64))
        {
            std::fprintf(stderr, "bench_material: no GL context (%s)\n", context.GetError());
            return false;
        }
        device = CreateGfxDeviceGLES20();
        SetGfxDevice(device);
        EngineRuntimeOptions options;
        StartEngineRuntime(options);
        InitBuiltinParamNames();
        const char* texts[2] = {kFixedFunctionShader, kGlslShader};
        for (int i = 0; i < 2; ++i)
        {
            shaders[i] = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
            if (!shaders[i]->SetScriptText(texts[i]))
            {
                std::fprintf(stderr, "bench_material: shader %d does not build\n", i);
                return false;
            }
            materials[i] = Material::CreateMaterial(shaders[i], 0);
            materials[i]->SetColor(FastPropertyName("_Color"), ColorRGBAf(0, 1, 0, 1));
        }

        const char* vs = "attribute vec4 pos; uniform mat4 mvp; void main() { gl_Position = mvp * pos; }";
        const char* fs[2] = {"precision mediump float; uniform vec4 color; void main() { gl_FragColor = color; }",
                             "precision mediump float; uniform vec4 color; void main() { gl_FragColor = color * 1.0; }"};
        for (int i = 0; i < 2; ++i)
        {
            rawPrograms[i] = BuildBenchProgram(vs, fs[i], {{0, "pos"}});
            rawColor[i] = gGL.GetUniformLocation(rawPrograms[i], "color");
            rawMatrix[i] = gGL.GetUniformLocation(rawPrograms[i], "mvp");
        }
        // A one-pixel quad keeps rasterisation out of the measurement; position at location 0,
        // where the engine's programs bind their vertex attribute too.
        const float vertices[12] = {0, 0, 0, 0.01f, 0, 0, 0.01f, 0.01f, 0, 0, 0.01f, 0};
        gGL.GenBuffers(1, &quad);
        gGL.BindBuffer(GL_ARRAY_BUFFER, quad);
        gGL.BufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
        device->SetViewport(0, 0, 64, 64);
        return true;
    }

    void BindQuad()
    {
        gGL.BindBuffer(GL_ARRAY_BUFFER, quad);
        gGL.EnableVertexAttribArray(0);
        gGL.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    }
};

Scene* g_Scene = nullptr;

bool g_CountSetUp = false;

__attribute__((noinline)) void RunMaterialFrame(Scene& s)
{
    for (int draw = 0; draw < kDraws; ++draw)
    {
        g_Counting.store(g_CountSetUp, std::memory_order_relaxed);
        s.materials[draw & 1]->SetPass(0, 0);
        s.device->ApplyFixedFunctionState(false);
        g_Counting.store(false, std::memory_order_relaxed);
        gGL.DrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }
    gGL.Flush();
}

__attribute__((noinline)) void RunRawFrame(Scene& s)
{
    const float color[4] = {0, 1, 0, 1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int draw = 0; draw < kDraws; ++draw)
    {
        const int i = draw & 1;
        g_Counting.store(g_CountSetUp, std::memory_order_relaxed);
        gGL.UseProgram(s.rawPrograms[i]);
        gGL.Uniform4fv(s.rawColor[i], 1, color);
        gGL.UniformMatrix4fv(s.rawMatrix[i], 1, GL_FALSE, identity);
        g_Counting.store(false, std::memory_order_relaxed);
        gGL.DrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }
    gGL.Flush();
}

void BM_Frame(benchmark::State& state, bool materials)
{
    if (!g_Scene)
    {
        state.SkipWithError("no GL context");
        return;
    }
    Scene& s = *g_Scene;
    s.device->InvalidateState();
    s.BindQuad();
    auto frame = materials ? RunMaterialFrame : RunRawFrame;
    frame(s);  // warm the caches and the driver
    gGL.Finish();
    long calls = 0;
    {
        GLCallRecorder recorder(false);
        frame(s);
        calls = recorder.Total();
    }
    g_Mallocs = 0;
    g_CountSetUp = true;
    frame(s);
    g_CountSetUp = false;
    const long mallocs = g_Mallocs;
    for (auto _ : state)
        frame(s);
    gGL.Finish();
    state.counters["gl_calls_per_draw"] = (double)calls / kDraws;
    state.counters["allocs_per_draw"] = (double)mallocs / kDraws;
    state.counters["draws_per_s"] =
        benchmark::Counter((double)state.iterations() * kDraws, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_Frame, SetPass, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frame, RawGLES2, false)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    static Scene scene;
    if (scene.Init())
        g_Scene = &scene;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
