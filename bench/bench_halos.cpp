// The halos' vertices of one frame: 3,000 halos written as 63,000 strip vertices (camera-space
// transform, depth and layer tests, the near fade, 21 vertices each) against a bare loop that
// writes the same 63,000 vertices from positions already in camera space. The halos should stay
// within 1.5x the bare loop.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "render/halo/HaloManager.h"

namespace
{
constexpr int kHalos = 3000;

std::vector<Halo> MakeHalos()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-20.0f, 20.0f), depth(5.0f, 60.0f);
    std::vector<Halo> halos(kHalos);
    for (Halo& h : halos)
    {
        h.position = Vector3f(spread(random), spread(random), depth(random));
        h.size = 0.5f;
        h.layers = 1;
        h.colour[0] = h.colour[1] = h.colour[2] = 200;
    }
    return halos;
}

Matrix4x4f View()
{
    Matrix4x4f view;
    view.SetScale(Vector3f(1, 1, -1));
    return view;
}

void BM_HaloVertices(benchmark::State& state)
{
    const std::vector<Halo> halos = MakeHalos();
    std::vector<HaloVertex> out(kHalos * HaloManager::kVerticesPerHalo);
    const Matrix4x4f view = View();
    for (auto _ : state)
    {
        const int n = WriteHaloVertices(halos.data(), kHalos, view, 1, out.data(), HaloManager::kMaxHalos);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kHalos * HaloManager::kVerticesPerHalo);
}
BENCHMARK(BM_HaloVertices);

// The same vertex count and layout from camera-space centres, with no tests or transform.
void BM_BareVertexLoop(benchmark::State& state)
{
    const std::vector<Halo> halos = MakeHalos();
    std::vector<Vector3f> centres;
    for (const Halo& h : halos)
        centres.push_back(Vector3f(h.position.x, h.position.y, -h.position.z));
    std::vector<HaloVertex> out(kHalos * HaloManager::kVerticesPerHalo);
    for (auto _ : state)
    {
        HaloVertex* v = out.data();
        for (const Vector3f& c : centres)
            for (int k = 0; k < HaloManager::kVerticesPerHalo; ++k, ++v)
            {
                v->x = c.x + (float)(k & 1) * 0.5f;
                v->y = c.y;
                v->z = c.z;
                v->colour[0] = v->colour[1] = v->colour[2] = 200;
                v->colour[3] = 255;
                v->u = 0.5f;
                v->v = 0.5f;
            }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kHalos * HaloManager::kVerticesPerHalo);
}
BENCHMARK(BM_BareVertexLoop);
}  // namespace

BENCHMARK_MAIN();
