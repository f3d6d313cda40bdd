// The OpenGL ES 2.0 device's state cache on a sprite-like frame: 2,000 draws whose state is
// mostly redundant (one blend, depth, raster and stencil state for all; the texture changes every
// 500 draws; the world matrix every draw).
//
// Three ways to issue the same frame, in one run:
//   CacheOn   the device with its shadow state (normal use);
//   CacheOff  the same device calls, with InvalidateState before every draw, so every setter
//             issues its calls as if there were no shadow;
//   RawGL     the baseline: the same state issued straight through the dispatch table every draw.
// Each reports GL calls per draw (counted through the dispatch table). Instructions per draw are
// measured by hand with callgrind on the frame function alone:
//   valgrind --tool=callgrind --toggle-collect='RunSpriteFrame*' build/bin/bench_gfx --variant=on --frames=20
// and dividing the collected Ir by frames × 2,000 (also --variant=off and --variant=raw).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/BenchGLSupport.h"
#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"

namespace
{
const int kDrawsPerFrame = 2000;
const int kTextureRun = 500;

enum Variant
{
    kCacheOn,
    kCacheOff,
    kRawGL,
};

struct Scene
{
    HeadlessGLContext context;
    GfxDeviceGLES20* device = nullptr;
    GLuint program = 0;
    GLuint quad = 0;
    GLint worldLocation = -1;
    TextureID textures[4];
    GLuint textureNames[4] = {};
    DeviceBlendState* blend = nullptr;
    DeviceDepthState* depth = nullptr;
    DeviceRasterState* raster = nullptr;
    DeviceStencilState* stencil = nullptr;
    Matrix4x4f worlds[16];

    bool Init()
    {
        if (!context.Create(64, 64))
        {
            std::fprintf(stderr, "bench_gfx: no GL context (%s)\n", context.GetError());
            return false;
        }
        device = CreateGfxDeviceGLES20();
        SetGfxDevice(device);

        const char* vs = "attribute vec2 pos; uniform mat4 world; void main() { gl_Position = world * vec4(pos, 0.0, 1.0); }";
        const char* fs = "precision mediump float; uniform sampler2D tex; void main() { gl_FragColor = texture2D(tex, vec2(0.5)); }";
        program = BuildBenchProgram(vs, fs, {{0, "pos"}});
        worldLocation = gGL.GetUniformLocation(program, "world");

        // A one-pixel quad keeps rasterisation out of the measurement.
        const float vertices[8] = {0, 0, 0.01f, 0, 0.01f, 0.01f, 0, 0.01f};
        gGL.GenBuffers(1, &quad);
        gGL.BindBuffer(GL_ARRAY_BUFFER, quad);
        gGL.BufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
        gGL.EnableVertexAttribArray(0);
        gGL.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        device->UseProgramCached(program);

        const UInt8 texel[4] = {255, 255, 255, 255};
        for (int i = 0; i < 4; ++i)
        {
            textures[i] = device->CreateTextureID();
            device->SetTextureParams(textures[i], kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
            textureNames[i] = device->QueryNativeTexture(textures[i]);
            gGL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        }

        GfxBlendState b;
        b.srcBlend = kBlendSrcAlpha;
        b.dstBlend = kBlendOneMinusSrcAlpha;
        b.srcBlendAlpha = kBlendOne;
        b.dstBlendAlpha = kBlendOneMinusSrcAlpha;
        blend = device->CreateBlendState(b);
        GfxDepthState d;
        d.depthFunc = kFuncLEqual;
        d.depthWrite = 0;
        depth = device->CreateDepthState(d);
        GfxRasterState r;
        r.cullMode = kCullOff;
        raster = device->CreateRasterState(r);
        stencil = device->CreateStencilState(GfxStencilState());
        for (int i = 0; i < 16; ++i)
        {
            worlds[i].SetIdentity();
            worlds[i][12] = -0.9f + 0.1f * (float)i;
        }
        device->SetViewport(0, 0, 64, 64);
        return true;
    }
};

Scene* g_Scene = nullptr;

// One draw's state through the raw dispatch table: what a renderer without a shadow issues.
void IssueRawState(const Scene& s, int draw)
{
    gGL.Enable(GL_BLEND);
    gGL.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gGL.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    gGL.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gGL.DepthFunc(GL_LEQUAL);
    gGL.Enable(GL_DEPTH_TEST);
    gGL.DepthMask(GL_FALSE);
    gGL.Disable(GL_CULL_FACE);
    gGL.PolygonOffset(0.0f, 0.0f);
    gGL.Disable(GL_POLYGON_OFFSET_FILL);
    gGL.Disable(GL_STENCIL_TEST);
    gGL.StencilFuncSeparate(GL_FRONT, GL_ALWAYS, 0, 255);
    gGL.StencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_KEEP);
    gGL.StencilFuncSeparate(GL_BACK, GL_ALWAYS, 0, 255);
    gGL.StencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_KEEP);
    gGL.StencilMask(255);
    gGL.ActiveTexture(GL_TEXTURE0);
    gGL.BindTexture(GL_TEXTURE_2D, s.textureNames[(draw / kTextureRun) & 3]);
}

__attribute__((noinline)) void IssueFrame(Scene& s, Variant variant)
{
    GfxDeviceGLES20& device = *s.device;
    for (int draw = 0; draw < kDrawsPerFrame; ++draw)
    {
        const Matrix4x4f& world = s.worlds[draw & 15];
        if (variant == kRawGL)
        {
            IssueRawState(s, draw);
        }
        else
        {
            if (variant == kCacheOff)
                device.InvalidateState();
            device.SetBlendState(s.blend, 0.0f);
            device.SetDepthState(s.depth);
            device.SetRasterState(s.raster);
            device.SetStencilState(s.stencil, 0);
            device.SetTexture(0, 0, 0, s.textures[(draw / kTextureRun) & 3], kTexDim2D, 0.0f);
            device.SetWorldMatrix(world);
        }
        gGL.UniformMatrix4fv(s.worldLocation, 1, GL_FALSE, world.GetPtr());
        gGL.DrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }
    gGL.Flush();
}

// The measured frame: the only function callgrind collects in (see the top of the file).
__attribute__((noinline)) void RunSpriteFrame(Scene& s, Variant variant)
{
    IssueFrame(s, variant);
}

// GL calls of one frame, counted through the dispatch table.
int CountFrameCalls(Scene& s, Variant variant)
{
    GLCallRecorder recorder(false);
    IssueFrame(s, variant);
    return recorder.Total();
}

void BM_SpriteFrame(benchmark::State& state, Variant variant)
{
    if (!g_Scene)
    {
        state.SkipWithError("no GL context");
        return;
    }
    Scene& s = *g_Scene;
    s.device->InvalidateState();
    IssueFrame(s, variant);  // warm the shadow and the driver
    gGL.Finish();
    const int calls = CountFrameCalls(s, variant);
    for (auto _ : state)
        RunSpriteFrame(s, variant);
    gGL.Finish();
    state.counters["gl_calls_per_draw"] = (double)calls / kDrawsPerFrame;
    state.counters["draws_per_s"] = benchmark::Counter((double)state.iterations() * kDrawsPerFrame,
                                                      benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_SpriteFrame, CacheOn, kCacheOn)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SpriteFrame, CacheOff, kCacheOff)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SpriteFrame, RawGL, kRawGL)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    // --variant=on|off|raw --frames=N: run frames without the benchmark harness (for callgrind).
    const char* variantArg = nullptr;
    int frames = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "--variant=", 10) == 0)
            variantArg = argv[i] + 10;
        else if (std::strncmp(argv[i], "--frames=", 9) == 0)
            frames = std::atoi(argv[i] + 9);
    }
    static Scene scene;
    if (scene.Init())
        g_Scene = &scene;
    if (variantArg)
    {
        if (!g_Scene)
            return 1;
        const Variant v = std::strcmp(variantArg, "off") == 0 ? kCacheOff
                          : std::strcmp(variantArg, "raw") == 0 ? kRawGL
                                                                 : kCacheOn;
        IssueFrame(scene, v);
        gGL.Finish();
        const int calls = CountFrameCalls(scene, v);
        for (int f = 0; f < frames; ++f)
            RunSpriteFrame(scene, v);
        gGL.Finish();
        std::printf("variant %s: %d measured frames of %d draws, %.2f GL calls per draw\n", variantArg, frames,
                    kDrawsPerFrame, (double)calls / kDrawsPerFrame);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
