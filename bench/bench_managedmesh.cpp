// Mesh channels from C#: get and set `vertices`, `uv`, `colors32` and `triangles` of a
// 4,000-vertex mesh through the engine assembly's internal calls, as a script does, against a
// native memcpy of the same bytes. Each iteration moves the channel 16 times inside one managed
// call (the call's own cost spread over them). Runs the engine assembly and the benchmark's
// assembly (bench/managed/, laid out with the class library in build/bench/managedmesh) under the
// JIT.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/EngineRuntime.h"
#include "foundation/File.h"
#include "foundation/Log.h"
#include "foundation/PathUtils.h"
#include "scripting/MonoManager.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingInvocation.h"

namespace
{
constexpr int kVertexCount = 4000;
constexpr int kMovesPerIteration = 16;

int Silent(int, const char*, va_list)
{
    return 0;
}

struct World
{
    MonoManager* manager = nullptr;
    ScriptingClassPtr bench = nullptr;
    ScriptingGCHandle mesh = 0;
};

World& GetWorld()
{
    static World* world = [] {
        World* w = new World();
        SetConsolePrintHook(&Silent);
        EngineRuntimeOptions options;
        options.initMessageTable = true;
        options.postInitializeClasses = true;
        options.buildMessageTable = true;
        StartEngineRuntime(options);
        SetBaseDirectory(QUARN_BENCH_MANAGED_DATA);
        const EngineString managed = JoinPath(QUARN_BENCH_MANAGED_DATA, "Managed");
        InitializeMono({QUARN_MONO_ROOT_DIR, managed}, QUARN_MONO_CONFIG_DIR);
        w->manager =
            static_cast<MonoManager*>(CreateObjectOfClass(MonoManager::kClassID, 0, kMemManager, kCreateObjectDefault));
        w->manager->GetAssemblyNames() = {"QuarnEngine.dll", "QuarnEditor.dll", "BenchManagedMesh.dll"};
        w->manager->OnAfterLoad(kDidLoadFromDisk);
        w->bench = w->manager->GetClassInAssembly("BenchManagedMesh.dll", "", "MeshChannelBench");
        if (w->bench != nullptr)
        {
            ScriptingInvocation make(w->bench, "Make");
            make.AddInt(kVertexCount);
            if (ScriptingObjectPtr mesh = make.InvokeChecked())
                w->mesh = ScriptingGCHandleNew(mesh);
        }
        SetConsolePrintHook(nullptr);
        return w;
    }();
    return *world;
}

// Times one managed method of MeshChannelBench(mesh, count).
void RunManaged(benchmark::State& state, const char* method, size_t elementSize)
{
    World& world = GetWorld();
    if (world.mesh == 0)
    {
        state.SkipWithError("the benchmark assembly did not load (build/bench/managedmesh)");
        return;
    }
    ScriptingObjectPtr mesh = ScriptingGCHandleGetTarget(world.mesh);
    for (auto _ : state)
    {
        ScriptingInvocation invocation(world.bench, method);
        invocation.AddObject(mesh);
        invocation.AddInt(kMovesPerIteration);
        benchmark::DoNotOptimize(invocation.InvokeChecked());
    }
    state.SetBytesProcessed(state.iterations() * kMovesPerIteration * kVertexCount * (int64_t)elementSize);
}

// The same bytes copied natively, as often.
void RunMemcpy(benchmark::State& state, size_t elementSize)
{
    std::vector<char> from(kVertexCount * elementSize, 1), to(kVertexCount * elementSize);
    for (auto _ : state)
    {
        for (int i = 0; i < kMovesPerIteration; ++i)
        {
            std::memcpy(to.data(), from.data(), to.size());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(state.iterations() * kMovesPerIteration * (int64_t)to.size());
}

// Index list: 3,999 indices of 4 bytes (whole triangles of one index per vertex).
constexpr size_t kVector3 = 12, kVector2 = 8, kColor32 = 4, kIndex = 4;

void BM_MemcpyVertices(benchmark::State& state) { RunMemcpy(state, kVector3); }
void BM_GetVertices(benchmark::State& state) { RunManaged(state, "GetVertices", kVector3); }
void BM_SetVertices(benchmark::State& state) { RunManaged(state, "SetVertices", kVector3); }
void BM_MemcpyUV(benchmark::State& state) { RunMemcpy(state, kVector2); }
void BM_GetUV(benchmark::State& state) { RunManaged(state, "GetUV", kVector2); }
void BM_SetUV(benchmark::State& state) { RunManaged(state, "SetUV", kVector2); }
void BM_MemcpyColors32(benchmark::State& state) { RunMemcpy(state, kColor32); }
void BM_GetColors32(benchmark::State& state) { RunManaged(state, "GetColors32", kColor32); }
void BM_SetColors32(benchmark::State& state) { RunManaged(state, "SetColors32", kColor32); }
void BM_MemcpyTriangles(benchmark::State& state) { RunMemcpy(state, kIndex); }
// The managed allocation each get makes, without the engine: the floor under the gets.
void BM_AllocateVerticesOnly(benchmark::State& state) { RunManaged(state, "AllocateVertices", kVector3); }
void BM_AllocateIndicesOnly(benchmark::State& state) { RunManaged(state, "AllocateIndices", kIndex); }
void BM_GetTriangles(benchmark::State& state) { RunManaged(state, "GetTriangles", kIndex); }
void BM_SetTriangles(benchmark::State& state) { RunManaged(state, "SetTriangles", kIndex); }
}

BENCHMARK(BM_MemcpyVertices);
BENCHMARK(BM_GetVertices);
BENCHMARK(BM_SetVertices);
BENCHMARK(BM_MemcpyUV);
BENCHMARK(BM_GetUV);
BENCHMARK(BM_SetUV);
BENCHMARK(BM_MemcpyColors32);
BENCHMARK(BM_GetColors32);
BENCHMARK(BM_SetColors32);
BENCHMARK(BM_MemcpyTriangles);
BENCHMARK(BM_GetTriangles);
BENCHMARK(BM_SetTriangles);
BENCHMARK(BM_AllocateVerticesOnly);
BENCHMARK(BM_AllocateIndicesOnly);
BENCHMARK_MAIN();
