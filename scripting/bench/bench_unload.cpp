// The unused-asset collection over a scene of game objects and assets, and the managed heap walk
// it runs against a bare full collection of the same heap.
//
// - BM_UnloadUnusedAssets/<scale>: scale × (10,000 game objects, each a transform, a mesh filter
//   holding one mesh and a mesh renderer holding three materials; 50,000 assets, 40,000 of them
//   held that way and 10,000 held by nothing). Each iteration puts back the 10,000 unheld meshes
//   (not timed) and runs one collection; the counters are each phase's milliseconds. Twice the
//   size should cost about twice the time.
// - BM_UnloadCandidateIndex/<largest ID>: a smaller scene in which nothing goes, with one held
//   asset given the largest candidate ID: 63,999 keeps the direct array, 64,001 moves every
//   candidate to the hash map. Runs first, while the process's instance IDs are still low.
// - BM_ManagedFullCollection against BM_LivenessWalkOfTheSameHeap: 10,000 arrays of five objects
//   held from one root array; the walk is a forced full collection, the copy of the heap taken
//   while the world is stopped, and the walk of that copy from the root.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdarg>
#include <filesystem>
#include <string>
#include <vector>

#include "core/EngineRuntime.h"
#include "core/GameObject.h"
#include "core/Object.h"
#include "foundation/Log.h"
#include "gfx/material/Material.h"
#include "player/GameObjectUtility.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshFilter.h"
#include "render/renderers/MeshRenderer.h"
#include "scripting/Liveness.h"
#include "scripting/MonoManager.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/UnloadUnusedAssets.h"
#include "scripting/detail/Mono.h"

namespace
{
int Silent(int, const char*, va_list)
{
    return 0;
}

void StartOnce()
{
    static const bool started = [] {
        SetConsolePrintHook(&Silent);
        StartEngineRuntime(EngineRuntimeOptions());
        return true;
    }();
    (void)started;
}

template <class T>
T* Make()
{
    T* object = static_cast<T*>(CreateObjectOfClass(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    object->ResetDefaults();
    return object;
}

// `count` game objects, each with a filter holding a new mesh and a renderer holding three new
// materials.
std::vector<GameObject*> MakeHeldScene(int count)
{
    std::vector<GameObject*> objects;
    objects.reserve((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        GameObject* gameObject = CreateGameObjectWithComponents("Held", {"MeshFilter", "MeshRenderer"});
        static_cast<MeshFilter*>(FindComponentOfClass(*gameObject, MeshFilter::kClassID))->SetSharedMesh(PPtr<Mesh>(Make<Mesh>()));
        MeshRenderer* renderer = static_cast<MeshRenderer*>(FindComponentOfClass(*gameObject, MeshRenderer::kClassID));
        renderer->SetMaterialCount(3);
        for (int m = 0; m < 3; ++m)
            renderer->SetMaterial(PPtr<Material>(Make<Material>()), m);
        objects.push_back(gameObject);
    }
    return objects;
}

// Destroys the scene and lets a collection take the assets it held.
void DropScene(std::vector<GameObject*>& objects)
{
    for (GameObject* gameObject : objects)
        DestroyObjectImmediate(gameObject);
    objects.clear();
    GenericSlowGarbageCollector collector(false);
    collector.Run();
}

void BM_UnloadCandidateIndex(benchmark::State& state)
{
    StartOnce();
    std::vector<GameObject*> scene = MakeHeldScene(2500);
    // The held stand-in with the largest candidate ID: a persistent texture listed nowhere but
    // given hide flag 4 would be a root, so it is held by one more filter's mesh slot instead.
    Mesh* high = Make<Mesh>();
    {
        ObjectMapLock lock;
        high->UnregisterFromIDMap();
        high->SetInstanceID((int32_t)state.range(0));
        Object::InsertIntoIDMap(high);
    }
    GameObject* holder = CreateGameObjectWithComponents("Holder", {"MeshFilter"});
    static_cast<MeshFilter*>(FindComponentOfClass(*holder, MeshFilter::kClassID))->SetSharedMesh(PPtr<Mesh>(high));
    scene.push_back(holder);

    bool direct = false;
    for (auto _ : state)
    {
        GenericSlowGarbageCollector collector(false);
        collector.Run();
        direct = collector.UsedDirectIndex();
    }
    state.counters["direct"] = direct ? 1 : 0;
    state.counters["objects"] = (double)Object::GetLoadedObjectCount();
    DropScene(scene);
}
BENCHMARK(BM_UnloadCandidateIndex)->Arg(63999)->Arg(64001)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_UnloadUnusedAssets(benchmark::State& state)
{
    StartOnce();
    const int scale = (int)state.range(0);
    std::vector<GameObject*> scene = MakeHeldScene(10000 * scale);
    GenericSlowGarbageCollector::PhaseTimes sum = {};
    int unloaded = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < 10000 * scale; ++i)
            Make<Mesh>();
        state.ResumeTiming();
        GenericSlowGarbageCollector collector(false);
        collector.Run();
        const GenericSlowGarbageCollector::PhaseTimes& times = collector.LastPhaseTimes();
        sum.findLiveObjects += times.findLiveObjects;
        sum.createObjectMapping += times.createObjectMapping;
        sum.markObjects += times.markObjects;
        sum.deleteObjects += times.deleteObjects;
        unloaded = collector.UnloadedCount();
    }
    const double n = (double)state.iterations();
    state.counters["find_ms"] = sum.findLiveObjects / n;
    state.counters["mapping_ms"] = sum.createObjectMapping / n;
    state.counters["mark_ms"] = sum.markObjects / n;
    state.counters["delete_ms"] = sum.deleteObjects / n;
    state.counters["unloaded"] = unloaded;
    DropScene(scene);
}
BENCHMARK(BM_UnloadUnusedAssets)->Arg(1)->Arg(2)->Iterations(10)->Unit(benchmark::kMillisecond);

// The managed runtime from its own class library, with the heap of the comparison held by a GC
// handle on its root array.
MonoArray* ManagedHeapRoot()
{
    static MonoArray* root = [] {
        StartOnce();
        Dl_info library = {};
        dladdr(reinterpret_cast<void*>(&mono_jit_init), &library);
        const std::string libraryRoot =
            std::filesystem::path(library.dli_fname != nullptr ? library.dli_fname : "/usr/lib/x").parent_path().string();
        InitializeMono({libraryRoot.c_str()}, "/etc");
        MonoDomain* domain = mono_domain_get();
        MonoClass* objectClass = mono_get_object_class();
        MonoArray* array = mono_array_new(domain, objectClass, 10000);
        mono_gchandle_new(reinterpret_cast<MonoObject*>(array), false);
        for (int i = 0; i < 10000; ++i)
        {
            MonoArray* inner = mono_array_new(domain, objectClass, 5);
            for (int j = 0; j < 5; ++j)
                mono_array_setref(inner, j, mono_object_new(domain, objectClass));
            mono_array_setref(array, i, reinterpret_cast<MonoObject*>(inner));
        }
        return array;
    }();
    return root;
}

void BM_ManagedFullCollection(benchmark::State& state)
{
    ManagedHeapRoot();
    for (auto _ : state)
        mono_gc_collect(mono_gc_max_generation());
}
BENCHMARK(BM_ManagedFullCollection)->Unit(benchmark::kMillisecond);

void CountReached(ScriptingObjectPtr*, const int32_t*, int count, void* userData)
{
    *static_cast<int*>(userData) += count;
}

void BM_LivenessWalkOfTheSameHeap(benchmark::State& state)
{
    MonoArray* root = ManagedHeapRoot();
    int reached = 0;
    for (auto _ : state)
    {
        reached = 0;
        LivenessState* liveness = LivenessCalculationBegin(nullptr, 60000, &CountReached, &reached);
        LivenessCalculationFromRoot(FromMono(reinterpret_cast<MonoObject*>(root)), liveness);
        LivenessCalculationEnd(liveness);
    }
    state.counters["reached"] = reached;
}
BENCHMARK(BM_LivenessWalkOfTheSameHeap)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
