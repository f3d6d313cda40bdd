// Per-draw property lookups: a material sheet of 24 vectors, 8 floats and 4 textures over a global
// sheet, the way a pass looks up its values. Baseline: a bare std::map<int, Vector4f> find over
// the same keys (what a lookup in one sheet costs at least). The texture case adds filling the
// 80-byte binding record.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "gfx/material/PropertySheet.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/shader/TexEnv.h"

namespace
{
struct Fixture
{
    Glimmer::PropertySheet material;
    Glimmer::PropertySheet global;
    std::vector<FastPropertyName> vectorNames;  // half in the material, half only in the global sheet
    std::vector<FastPropertyName> textureNames;
    std::map<int, Vector4f> plain;

    Fixture()
    {
        for (int i = 0; i < 48; ++i)
        {
            const FastPropertyName name(("_Vector" + std::to_string(i)).c_str());
            vectorNames.push_back(name);
            (i % 2 ? global : material).SetVector(name, Vector4f((float)i, 0, 0, 1));
            plain[name.index] = Vector4f((float)i, 0, 0, 1);
        }
        for (int i = 0; i < 8; ++i)
            material.SetFloat(FastPropertyName(("_Float" + std::to_string(i)).c_str()), (float)i);
        for (int i = 0; i < 4; ++i)
        {
            const FastPropertyName name(("_Tex" + std::to_string(i)).c_str());
            textureNames.push_back(name);
            material.SetTextureFromID(name, TextureID(i + 1), 64, 64, 1.0f / 64, 1.0f / 64, 1.0f, 1.0f);
        }
        Glimmer::SetGlobalPropertySheet(&global);
    }
    ~Fixture() { Glimmer::SetGlobalPropertySheet(nullptr); }
};

void BM_PlainMapFind(benchmark::State& state)
{
    Fixture f;
    float sum = 0;
    for (auto _ : state)
        for (const FastPropertyName& name : f.vectorNames)
            sum += f.plain.find(name.index)->second.x;
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * (int64_t)f.vectorNames.size());
}
BENCHMARK(BM_PlainMapFind);

void BM_LookupVector(benchmark::State& state)
{
    Fixture f;
    float sum = 0;
    for (auto _ : state)
        for (const FastPropertyName& name : f.vectorNames)
            sum += Glimmer::LookupVector(&f.material, name).x;
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * (int64_t)f.vectorNames.size());
}
BENCHMARK(BM_LookupVector);

void BM_LookupTexEnvAndPrepareBinding(benchmark::State& state)
{
    Fixture f;
    PreparedTexEnv record;
    for (auto _ : state)
        for (const FastPropertyName& name : f.textureNames)
        {
            Glimmer::LookupTexEnv(&f.material, name, kTexDim2D)->PrepareBinding(0, -1, &f.material, record);
            benchmark::DoNotOptimize(record);
        }
    state.SetItemsProcessed(state.iterations() * (int64_t)f.textureNames.size());
}
BENCHMARK(BM_LookupTexEnvAndPrepareBinding);
}

BENCHMARK_MAIN();
