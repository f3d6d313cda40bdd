// 2,000 sprite quads a frame (position, colour and uv; 8,000 vertices): written into a chunk of the
// device's dynamic buffer and drawn with the shared quad index list (GetChunk, ReleaseChunk,
// DrawChunk, the fixed-function program of the draw), against one raw GLES2 upload of the same
// vertices into a buffer and one glDrawElements with a quad index buffer and a plain program.
// The quads are one pixel wide so that rasterisation stays out of the measurement; each frame ends
// with glFinish in both variants.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/BenchGLSupport.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/gles20/VBOGLES20.h"

namespace
{
const int kQuads = 2000;

// The layout of a vertex in the buffers of both paths. The structs are copied as raw bytes, so the
// order and size of the members cannot change without changing the channel mask in RunDynamic and
// the offsets in RunRaw.
struct SpriteVertex
{
    float x, y, z;
    UInt8 rgba[4];
    float u, v;
};
// 12 bytes of position, 4 of colour and 8 of uv, with no padding between them. The stride 24 and
// the offsets 12 and 16 in RunRaw depend on this.
static_assert(sizeof(SpriteVertex) == 24, "position, colour and uv in channel order");

struct Scene
{
    HeadlessGLContext context;
    GfxDeviceGLES20* device = nullptr;
    ChannelAssigns channels;
    std::vector<SpriteVertex> sprites;
    GLuint rawProgram = 0, rawBuffer = 0, rawIndices = 0;

    // Returns false only if no context can be created. The device and the raw GL objects are made
    // after that, since they need a current context.
    bool Init()
    {
        if (!context.Create(64, 64))
        {
            std::fprintf(stderr, "bench_dynamicvbo: no GL context (%s)\n", context.GetError());
            return false;
        }
        device = CreateGfxDeviceGLES20();
        SetGfxDevice(device);
        InitBuiltinParamNames();
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
        channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
        GfxDepthState depth;
        // All quads lie at z = 0, so depth testing is turned off.
        depth.depthFunc = kFuncDisabled;
        device->SetDepthState(device->CreateDepthState(depth));
        device->SetViewport(0, 0, 64, 64);

        sprites.resize((size_t)kQuads * 4);
        for (int q = 0; q < kQuads; ++q)
        {
            // 64 quads a row, 2/64 = 0.03125 apart in clip space, which is one pixel of the
            // 64-pixel viewport. Quad 65 is in column 1, row 1, at (-0.96875, -0.96875). The side
            // of 0.02 is smaller than the step, so quads do not overlap.
            const float x = -1.0f + (float)(q % 64) / 32.0f, y = -1.0f + (float)(q / 64) / 32.0f, s = 0.02f;
            const float corners[4][2] = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
            for (int c = 0; c < 4; ++c)
                sprites[(size_t)q * 4 + c] = SpriteVertex{corners[c][0], corners[c][1], 0, {255, 255, 255, 255}, 0, 0};
        }

        // The uv is added to the colour so that the attribute counts as used and keeps its place.
        // As the uvs are all 0, the colour stays white.
        const char* vs = "attribute vec4 p; attribute vec4 c; attribute vec2 t; varying lowp vec4 vc;"
                         " void main() { gl_Position = p; vc = c + vec4(t, 0.0, 0.0); }";
        const char* fs = "varying lowp vec4 vc; void main() { gl_FragColor = vc; }";
        // The locations 0, 1 and 3 are the ones RunRaw enables and points at the vertex data.
        rawProgram = BuildBenchProgram(vs, fs, {{0, "p"}, {1, "c"}, {3, "t"}});
        std::vector<UInt16> quadIndices((size_t)kQuads * 6);
        for (int q = 0; q < kQuads; ++q)
        {
            const UInt16 v = (UInt16)(q * 4);
            // Two triangles for each quad: quad 1 starts at vertex 4 and gives 5, 6, 4 and 6, 7,
            // 4. The highest index is 7999, which fits in 16 bits.
            const UInt16 six[6] = {(UInt16)(v + 1), (UInt16)(v + 2), v, (UInt16)(v + 2), (UInt16)(v + 3), v};
            std::memcpy(&quadIndices[(size_t)q * 6], six, sizeof(six));
        }
        // rawBuffer only gets its name here; its storage comes with the upload in RunRaw. The
        // indices do not change, so they are uploaded once.
        gGL.GenBuffers(1, &rawBuffer);
        gGL.GenBuffers(1, &rawIndices);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawIndices);
        gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(quadIndices.size() * 2), quadIndices.data(), GL_STATIC_DRAW);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        return true;
    }
};
// Stays null if Init fails, which makes the benchmarks report an error instead of drawing.
Scene* g_Scene = nullptr;

void RunDynamic(Scene& s)
{
    DynamicVBO& dynamic = s.device->GetDynamicVBO();
    const UInt32 mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelUV);
    void* vb = nullptr;
    void* ib = nullptr;
    // No indices are requested, because kDrawQuads draws with the shared quad list. If no chunk is
    // available, the frame is dropped.
    if (!dynamic.GetChunk(mask, kQuads * 4, 0, kDrawQuads, &vb, &ib))
        return;
    // One copy is enough because SpriteVertex has the channels of the mask in the same interleaved
    // order.
    std::memcpy(vb, s.sprites.data(), s.sprites.size() * sizeof(SpriteVertex));
    // Passes on how much was written, and has to come before DrawChunk. vb is not used after this
    // point.
    dynamic.ReleaseChunk(kQuads * 4, 0);
    dynamic.DrawChunk(s.channels);
    gGL.Finish();
}

void RunRaw(Scene& s)
{
    std::vector<SpriteVertex>& v = s.sprites;
    gGL.UseProgram(s.rawProgram);
    gGL.BindBuffer(GL_ARRAY_BUFFER, s.rawBuffer);
    // Uploads all 192,000 bytes again in each frame, as the dynamic path also rewrites its
    // vertices each time.
    gGL.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(v.size() * sizeof(SpriteVertex)), v.data(), GL_STREAM_DRAW);
    gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.rawIndices);
    gGL.EnableVertexAttribArray(0);
    gGL.EnableVertexAttribArray(1);
    gGL.EnableVertexAttribArray(3);
    gGL.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, (const void*)0);
    // GL_TRUE scales the bytes to 0..1, so 255 arrives in the shader as 1.0.
    gGL.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, (const void*)12);
    gGL.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 24, (const void*)16);
    gGL.DrawElements(GL_TRIANGLES, kQuads * 6, GL_UNSIGNED_SHORT, nullptr);
    gGL.Finish();
}

void BM_SpriteQuads(benchmark::State& state, bool dynamic)
{
    if (!g_Scene)
    {
        state.SkipWithError("no GL context");
        return;
    }
    Scene& s = *g_Scene;
    // The raw GL calls of Init or of an earlier run changed state that the device did not see, so
    // what it remembers is discarded. The depth state is set again after that.
    s.device->InvalidateState();
    GfxDepthState depth;
    depth.depthFunc = kFuncDisabled;
    s.device->SetDepthState(s.device->CreateDepthState(depth));
    dynamic ? RunDynamic(s) : RunRaw(s);  // warm-up: program generated, ring buffers grown
    for (auto _ : state)
        dynamic ? RunDynamic(s) : RunRaw(s);
    // The raw path drew outside the device.
    s.device->InvalidateState();
    // kIsRate divides the total number of quads by the measured time.
    state.counters["quads_per_s"] =
        benchmark::Counter((double)state.iterations() * kQuads, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_SpriteQuads, DynamicChunk, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SpriteQuads, RawUpload, false)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    // Static, so the object g_Scene points to outlives all the benchmark runs.
    static Scene scene;
    if (scene.Init())
        g_Scene = &scene;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
