// The polygon tessellator on random star polygons of 1k, 10k and 100k vertices (non-zero rule,
// triangles), beside std::sort of the same vertices in sweep order. items_per_second reads as
// vertices per second: the goal is a time per vertex at 100k within 2.5x of that at 1k.
#include <benchmark/benchmark.h>

#include "foundation/tessellation/PolygonTessellator.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
    // A star polygon: vertices at increasing angles with random radii, so the outline is simple but
    // far from convex.
    std::vector<float> StarPolygon(int n)
    {
        std::mt19937 rng{uint32_t(n)};
        std::uniform_real_distribution<float> radius(0.2f, 1.0f);
        std::vector<float> xy;
        xy.reserve(size_t(n) * 2);
        for (int i = 0; i < n; i++)
        {
            float angle = 6.2831853f * float(i) / float(n);
            float r = radius(rng) * 1000.0f;
            xy.push_back(r * std::cos(angle));
            xy.push_back(r * std::sin(angle));
        }
        return xy;
    }

    void BM_TessellateStar(benchmark::State& state)
    {
        const int n = int(state.range(0));
        const std::vector<float> star = StarPolygon(n);
        PolygonTessellatorState* tess = PolygonTessellator::Create();
        for (auto _ : state)
        {
            PolygonTessellator::AddContour(tess, 2, star.data(), 8, n);
            int ok = PolygonTessellator::Tessellate(tess, kTessWindingNonZero, kTessPolygons, 3, 2, nullptr);
            benchmark::DoNotOptimize(ok);
            benchmark::DoNotOptimize(PolygonTessellator::GetElementCount(tess));
        }
        PolygonTessellator::Destroy(tess);
        state.SetItemsProcessed(int64_t(state.iterations()) * n);
    }

    void BM_SortStarVertices(benchmark::State& state)
    {
        const int n = int(state.range(0));
        const std::vector<float> star = StarPolygon(n);
        struct V
        {
            float s, t;
        };
        std::vector<V> base = std::vector<V>(size_t(n));
        for (int i = 0; i < n; i++)
            base[size_t(i)] = {star[size_t(i) * 2], star[size_t(i) * 2 + 1]};
        std::vector<V> v;
        for (auto _ : state)
        {
            v = base;
            std::sort(v.begin(), v.end(), [](const V& a, const V& b) { return a.s < b.s || (a.s == b.s && a.t < b.t); });
            benchmark::DoNotOptimize(v.data());
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * n);
    }
}

BENCHMARK(BM_TessellateStar)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortStarVertices)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
