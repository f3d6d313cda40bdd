// Shadow caster culling and the caster sort, against a plain plane test and std::sort of the same
// records: 2,000 casters under one directional light.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "foundation/math/Frustum.h"
#include "foundation/math/Intersection.h"
#include "render/lights/Light.h"
#include "render/shadows/ShadowCasterCulling.h"
#include "render/shadows/ShadowMaps.h"

namespace
{
constexpr int kCasters = 2000;

struct Scene
{
    Plane frustum[6];
    Matrix4x4f clipToWorld;
    std::vector<AABB> boxes;
    std::vector<ShadowCasterSortData> records;

    Scene()
    {
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.5f, 0.3f, 50.0f);
        ExtractProjectionPlanes(projection, frustum);
        InvertMatrix4x4Full(projection, clipToWorld);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> xy(-60.0f, 60.0f), z(-80.0f, 10.0f), size(0.2f, 2.0f);
        for (int i = 0; i < kCasters; ++i)
        {
            boxes.push_back(AABB(Vector3f(xy(random), xy(random), z(random)), Vector3f(size(random), size(random), size(random))));
            records.push_back(ShadowCasterSortData{(uint32_t)random(), (uint32_t)(random() % 16), i, i});
        }
    }
};

const Scene& GetScene()
{
    static const Scene s_Scene;
    return s_Scene;
}

void BM_ShadowCasterPlanesAndCull(benchmark::State& state)
{
    const Scene& scene = GetScene();
    std::vector<int> kept(kCasters);
    for (auto _ : state)
    {
        ShadowCasterPlanes planes;
        CalculateShadowCasterCullingPlanes(scene.frustum, scene.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f,
                                           kLightDirectionalType, Normalize(Vector3f(1, -1, -0.3f)), planes);
        int n = 0;
        for (int i = 0; i < kCasters; ++i)
            if (IntersectAABBPlanes(scene.boxes[i], planes.planes, planes.count))
                kept[n++] = i;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ShadowCasterPlanesAndCull);

void BM_PlainPlaneLoop(benchmark::State& state)
{
    const Scene& scene = GetScene();
    ShadowCasterPlanes planes;
    CalculateShadowCasterCullingPlanes(scene.frustum, scene.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f,
                                       kLightDirectionalType, Normalize(Vector3f(1, -1, -0.3f)), planes);
    std::vector<int> kept(kCasters);
    for (auto _ : state)
    {
        int n = 0;
        for (int i = 0; i < kCasters; ++i)
            if (IntersectAABBPlanes(scene.boxes[i], planes.planes, planes.count))
                kept[n++] = i;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_PlainPlaneLoop);

void BM_CasterRecordSort(benchmark::State& state)
{
    const Scene& scene = GetScene();
    std::vector<ShadowCasterSortData> work(scene.records.size());
    for (auto _ : state)
    {
        work = scene.records;
        std::sort(work.begin(), work.end(),
                  [](const ShadowCasterSortData& a, const ShadowCasterSortData& b) { return a.Key() < b.Key(); });
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_CasterRecordSort);
}  // namespace

BENCHMARK_MAIN();
