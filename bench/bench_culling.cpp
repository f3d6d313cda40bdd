// Culling 10,000 boxes: the culling kernel (frustum planes, then the per-node layer, LOD and
// distance test) against its baseline, a bare IntersectAABBPlanes loop over the same boxes. The
// kernel writes into index lists sized in advance; the "heap bytes" counter is the change of the
// C heap's use across the timed loop (0: nothing is allocated per cull).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <vector>

#include "foundation/math/Intersection.h"
#include "foundation/math/Matrix4x4.h"
#include "render/camera/SceneCulling.h"

namespace
{
constexpr int kBoxes = 10000;

struct Scene
{
    std::vector<AABB> bounds;
    std::vector<SceneNode> nodes;
    std::vector<int> indices;
    SceneCullParameters params;
    IndexList lists[kCullNodeArrayCount];
    BaseRenderer* fakeRenderer = reinterpret_cast<BaseRenderer*>(16);  // never dereferenced

    Scene() : bounds(kBoxes), nodes(kBoxes), indices(kBoxes)
    {
        // A 100 × 100 grid in front of and around a camera at the origin looking along -z.
        for (int i = 0; i < kBoxes; ++i)
        {
            const float x = (float)(i % 100) - 50.0f;
            const float z = -(float)(i / 100) * 2.0f + 20.0f;
            bounds[i] = AABB(Vector3f(x, 0.0f, z), Vector3f(0.5f, 0.5f, 0.5f));
            nodes[i].renderer = fakeRenderer;
            nodes[i].layer = i % 4;
        }
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
        static const int kRow[6] = {0, 0, 1, 1, 2, 2};
        static const float kSign[6] = {1, -1, 1, -1, 1, -1};
        for (int p = 0; p < 6; ++p)
        {
            Vector3f n(projection.Get(3, 0) + kSign[p] * projection.Get(kRow[p], 0),
                       projection.Get(3, 1) + kSign[p] * projection.Get(kRow[p], 1),
                       projection.Get(3, 2) + kSign[p] * projection.Get(kRow[p], 2));
            const float d = projection.Get(3, 3) + kSign[p] * projection.Get(kRow[p], 3);
            const float inv = 1.0f / Magnitude(n);
            params.cullingPlanes[p] = Plane(n * inv, d * inv);
        }
        params.cullingPlaneCount = 6;
        params.cullingMask = 0xffffffffu;
        params.layerCullMode = kLayerCullPlanar;
        for (float& d : params.layerCullDistances)
            d = 1000.0f;
        params.nodes[kDynamicRenderers] = CullNodes{bounds.data(), nodes.data(), kBoxes};
        lists[kDynamicRenderers] = IndexList{indices.data(), 0, kBoxes};
    }
};

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

void BM_CullSceneWithPlanes(benchmark::State& state)
{
    Scene scene;
    CullSceneWithPlanes(scene.params, scene.lists);  // frame 1
    const size_t before = HeapInUse();
    for (auto _ : state)
    {
        CullSceneWithPlanes(scene.params, scene.lists);
        benchmark::DoNotOptimize(scene.lists[kDynamicRenderers].size);
    }
    state.counters["visible"] = scene.lists[kDynamicRenderers].size;
    state.counters["heap bytes"] = (double)(HeapInUse() - before);
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_CullSceneWithPlanes);

void BM_BareIntersectAABBPlanesLoop(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        int kept = 0;
        for (int k = 0; k < kBoxes; ++k)
            if (IntersectAABBPlanes(scene.bounds[k], scene.params.cullingPlanes, 6))
                scene.indices[kept++] = k;
        benchmark::DoNotOptimize(kept);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_BareIntersectAABBPlanesLoop);
}

BENCHMARK_MAIN();
