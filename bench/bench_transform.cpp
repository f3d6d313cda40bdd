// World matrices of a transform hierarchy: 10,001 transforms (a root with 1,000 chains of 10, so
// depth 10 at the leaves). Each iteration is one frame: the root moves (which makes every cache
// stale) and the world matrix of every transform is requested. The cached walk
// (Transform::ComputeLocalToWorldMatrix, parents first and leaves first) runs against the naive
// form that multiplies the local matrices up the chain for every transform, with no cache.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/Transform.h"
#include "foundation/MemoryManager.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"
#include "foundation/math/VertexKernels.h"

namespace
{
constexpr int kChains = 1000;
constexpr int kChainLength = 10;

struct Hierarchy
{
    Transform* root = nullptr;
    std::vector<Transform*> parentsFirst;  // creation order: every parent before its children
    std::vector<Transform*> leavesFirst;

    Hierarchy()
    {
        root = NewTransform(nullptr, 0);
        parentsFirst.push_back(root);
        for (int c = 0; c < kChains; ++c)
        {
            Transform* parent = root;
            for (int d = 1; d <= kChainLength; ++d)
            {
                parent = NewTransform(parent, c * kChainLength + d);
                parentsFirst.push_back(parent);
            }
        }
        leavesFirst.assign(parentsFirst.rbegin(), parentsFirst.rend());
    }
    ~Hierarchy()
    {
        for (Transform* t : parentsFirst)
            DeleteObject(t);
    }

    static Transform* NewTransform(Transform* parent, int i)
    {
        Transform* t = static_cast<Transform*>(CreateObjectOfClass(Transform::kClassID, 0, kMemBaseObject,
                                                                   kCreateObjectDefault));
        t->ResetDefaults();
        t->SetLocalPosition(Vector3f(0.01f * i, 1.0f, -0.5f));
        const float s = 0.001f * (i % 17);
        t->SetLocalRotation(Quaternionf(s, 0.5f * s, 0.0f, 1.0f));
        if (i % 3 == 0)
            t->SetLocalScale(Vector3f(1.1f, 1.1f, 1.1f));
        if (parent != nullptr)
            t->SetParent(parent, 0);
        return t;
    }
};

Hierarchy& GetHierarchy()
{
    static Hierarchy* hierarchy = new Hierarchy();
    return *hierarchy;
}

void MoveRoot(Hierarchy& h, benchmark::State& state)
{
    h.root->SetLocalPosition(Vector3f((float)(state.iterations() & 7), 0.0f, 0.0f));
}

void BM_CachedWorldMatricesParentsFirst(benchmark::State& state)
{
    Hierarchy& h = GetHierarchy();
    Matrix4x4f m;
    for (auto _ : state)
    {
        MoveRoot(h, state);
        for (Transform* t : h.parentsFirst)
        {
            t->ComputeLocalToWorldMatrix(m);
            benchmark::DoNotOptimize(m);
        }
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)h.parentsFirst.size());
}
BENCHMARK(BM_CachedWorldMatricesParentsFirst)->Unit(benchmark::kMicrosecond);

void BM_CachedWorldMatricesLeavesFirst(benchmark::State& state)
{
    Hierarchy& h = GetHierarchy();
    Matrix4x4f m;
    for (auto _ : state)
    {
        MoveRoot(h, state);
        for (Transform* t : h.leavesFirst)
        {
            t->ComputeLocalToWorldMatrix(m);
            benchmark::DoNotOptimize(m);
        }
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)h.leavesFirst.size());
}
BENCHMARK(BM_CachedWorldMatricesLeavesFirst)->Unit(benchmark::kMicrosecond);

// The baseline: every transform's matrix as the product of the local matrices up its chain.
void NaiveWorldMatrix(Transform* t, Matrix4x4f& out)
{
    Matrix4x4f local;
    t->GetLocalTRSMatrix(local);
    if (Transform* parent = t->GetParent())
    {
        Matrix4x4f parentMatrix;
        NaiveWorldMatrix(parent, parentMatrix);
        MultiplyMatrices4x4(&parentMatrix, &local, &out);
    }
    else
        out = local;
}

void BM_NaiveRecursiveProduct(benchmark::State& state)
{
    Hierarchy& h = GetHierarchy();
    Matrix4x4f m;
    for (auto _ : state)
    {
        MoveRoot(h, state);
        for (Transform* t : h.parentsFirst)
        {
            NaiveWorldMatrix(t, m);
            benchmark::DoNotOptimize(m);
        }
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)h.parentsFirst.size());
}
BENCHMARK(BM_NaiveRecursiveProduct)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    // As at engine start: allocators, runtime start callbacks, class registration.
    EngineRuntimeOptions options;
    options.initializeClasses = false;
    StartEngineRuntime(options);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete &GetHierarchy();
    StopEngineRuntime();
    return 0;
}
