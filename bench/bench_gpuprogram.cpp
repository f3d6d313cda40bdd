// Per-draw uniform upload of a GLSL program: 10,000 draws of a program with 16 vector parameters
// whose values never change, packed from a property sheet (PrepareValues) and uploaded
// (ApplyGpuProgramES20, vectors through the uniform cache), against a raw GLES2 loop that sets the
// same 16 uniforms with glUniform4fv every draw. No geometry is drawn: this is the upload alone.
// Each variant reports its vector uniform calls per draw after warm-up (0 for the cached path).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gfx/device/GpuProgram.h"
#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GlslGpuProgramGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/material/PropertySheet.h"

namespace
{
const int kDraws = 10000;
const int kParams = 16;

struct Scene
{
    HeadlessGLContext context;
    GfxDeviceGLES20* device = nullptr;
    GpuProgramCreateInfo info;
    GlslGpuProgramGLES20* program = nullptr;
    Glimmer::PropertySheet sheet;
    std::vector<UInt8> values;
    GLint locations[kParams] = {};
    float raw[kParams][4] = {};

    bool Init()
    {
        if (!context.Create(16, 16))
        {
            std::fprintf(stderr, "bench_gpuprogram: no GL context (%s)\n", context.GetError());
            return false;
        }
        device = CreateGfxDeviceGLES20();
        SetGfxDevice(device);
        InitBuiltinParamNames();

        std::string text = "!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n";
        std::string sum = "_glesVertex";
        for (int i = 0; i < kParams; ++i)
        {
            text += "uniform vec4 _BenchParam" + std::to_string(i) + ";\n";
            sum += " + _BenchParam" + std::to_string(i);
        }
        text += "void main() { gl_Position = " + sum + "; }\n#endif\n";
        text += "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
        program = static_cast<GlslGpuProgramGLES20*>(device->CreateGpuProgram(text, info));
        if (!program || !program->IsSupported())
            return false;
        for (int i = 0; i < kParams; ++i)
        {
            const std::string name = "_BenchParam" + std::to_string(i);
            const Vector4f v((float)i, 1.0f, 2.0f, 3.0f);
            sheet.SetVector(FastPropertyName(name.c_str()), v);
            locations[i] = gGL.GetUniformLocation(program->GetGLProgram(0), name.c_str());
            raw[i][0] = v.x;
            raw[i][1] = v.y;
            raw[i][2] = v.z;
            raw[i][3] = v.w;
        }
        values.resize((size_t)info.GetParameters().GetValuesSize());
        return true;
    }
};
Scene* g_Scene = nullptr;

void RunCached(Scene& s)
{
    const GpuProgramParameters& params = s.info.GetParameters();
    for (int d = 0; d < kDraws; ++d)
    {
        params.PrepareValues(&s.sheet, s.values.data());
        s.program->ApplyGpuProgramES20(params, s.values.data());
    }
}

void RunRaw(Scene& s)
{
    gGL.UseProgram(s.program->GetGLProgram(0));
    for (int d = 0; d < kDraws; ++d)
        for (int i = 0; i < kParams; ++i)
            gGL.Uniform4fv(s.locations[i], 1, s.raw[i]);
}

void BM_Upload(benchmark::State& state, bool cached)
{
    if (!g_Scene)
    {
        state.SkipWithError("no GL context");
        return;
    }
    Scene& s = *g_Scene;
    cached ? RunCached(s) : RunRaw(s);  // warm-up: the cache now holds every value
    int vectorCalls = 0;
    {
        GLCallRecorder recorder(false);
        cached ? RunCached(s) : RunRaw(s);
        vectorCalls = recorder.Count("glUniform4fv");
    }
    for (auto _ : state)
        cached ? RunCached(s) : RunRaw(s);
    gGL.Finish();
    state.counters["vector_calls_per_draw"] = (double)vectorCalls / kDraws;
    state.counters["draws_per_s"] =
        benchmark::Counter((double)state.iterations() * kDraws, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_Upload, PrepareAndApply, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Upload, RawGLES2, false)->Unit(benchmark::kMillisecond);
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
