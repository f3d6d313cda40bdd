// Particle geometry: 5,333 billboards (one batch group, 1.1 MB of vertices) built into a mapped
// block the way the batch path does, against memcpy of the same bytes (goal: within 3x); and
// sorting 10,000 particles by distance (keys, sort, the permutation applied to every particle
// array) against std::sort of the same 8-byte (index, key) pairs (goal: within 1.5x).
#include <benchmark/benchmark.h>

#include "bench/BenchEngineSupport.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/EngineRuntime.h"
#include "core/GameObject.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "particles/ParticleGeometry.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemRenderer.h"
#include "player/GameObjectUtility.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"

namespace
{
constexpr int kBillboards = ParticleSystemRenderer::kMaxParticlesPerGroup;
constexpr int kSorted = 10000;

// The engine runtime, a GL device and an orthographic camera, once.
void EnsureWorld()
{
    // The initialiser of a function-local static runs on the first call only, so each benchmark
    // can call this through MakeSystem and share one world; later calls just pass the guard.
    static bool ready = [] {
        // Static, so the context outlives this lambda; the device started below goes on using it
        // in every benchmark.
        static HeadlessGLContext context;
        if (!context.Create(64, 64))
            return false;
        StartEngineWithGLES20Device();
        GetCameraManager().SetWindowRect(Rectf(0, 0, 64, 64));
        Quarn::GameObject* cameraObject = CreateGameObjectWithComponents("camera", {"Transform", "Camera"});
        Camera* camera = static_cast<Camera*>(Quarn::FindComponentOfClass(*cameraObject, Camera::kClassID));
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(32.0f);
        GetCameraManager().SetCurrentCamera(camera);
        // No camera render runs in this program, so the view matrix is handed to the device
        // directly.
        GetGfxDevice().SetViewMatrix(camera->GetWorldToCameraMatrix());
        return true;
    }();
    (void)ready;
}

// A system holding n particles spread over a cube, each with its own rotation and colour.
ParticleSystem* MakeSystem(int n)
{
    EnsureWorld();
    Quarn::GameObject* gameObject = CreateGameObjectWithComponents("ps", {"Transform", "ParticleSystem"});
    ParticleSystem* system =
        static_cast<ParticleSystem*>(Quarn::FindComponentOfClass(*gameObject, ParticleSystem::kClassID));
    ParticleBuffer& ps = system->GetParticles();
    // The count comes first because the loop below writes each array by index and appends nothing.
    ps.SetParticleCount(n);
    // A fixed seed gives the same particles on every call, so both sort benchmarks work on the
    // same positions.
    uint32_t r = 12345;
    auto next = [&r] {
        r = r * 1664525u + 1013904223u;
        // Dropping the low 8 bits, the weakest of such a generator, leaves 24, which a float holds
        // exactly. The largest result is 16777215 / 16777216, so 1 is never returned.
        return (float)(r >> 8) / 16777216.0f;
    };
    for (int i = 0; i < n; ++i)
    {
        // x and y fall in [-30, 30) and z in [5, 25).
        ps.position[i] = Vector3f(next() * 60 - 30, next() * 60 - 30, next() * 20 + 5);
        ps.velocity[i] = Vector3f(0, next(), 0);
        ps.animatedVelocity[i] = Vector3f(0, 0, 0);
        ps.rotation[i] = next() * 6.0f;
        ps.size[i] = 0.5f + next();
        ps.color[i] = PackedColorRGBA(200, (uint8_t)(i & 255), 50, 255);
        ps.randomSeed[i] = r;
        ps.startLifetime[i] = 5.0f;
        // Remaining life is in [0, 5), below the start lifetime of 5, so the particles have mixed
        // ages.
        ps.lifetime[i] = next() * 5.0f;
    }
    return system;
}

void BM_BillboardsIntoMappedBlock(benchmark::State& state)
{
    ParticleSystem* system = MakeSystem(kBillboards);
    ParticleSystemRenderer* renderer = GetParticleSystemRenderer(*system);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord);
    // Four vertices a quad, 21,332 in all. Ordinary heap memory plays the mapped block, and the
    // vector's zero fill touches its pages before timing starts.
    std::vector<ParticleQuadVertex> mapped(4 * kBillboards);
    for (auto _ : state)
    {
        ParticleSystemRenderer::BuildGeometry(*system, *renderer, channels, mapped.data(), kBillboards);
        benchmark::DoNotOptimize(mapped.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)(mapped.size() * sizeof(ParticleQuadVertex)));
    DestroyObjectImmediate(&system->GetGameObject());
}
BENCHMARK(BM_BillboardsIntoMappedBlock)->Unit(benchmark::kMicrosecond);

void BM_MemcpyQuadBytes(benchmark::State& state)
{
    const size_t bytes = (size_t)4 * kBillboards * sizeof(ParticleQuadVertex);
    // Both vectors are written in full here, which keeps first-touch page faults out of the timed
    // copies.
    std::vector<uint8_t> from(bytes, 7), to(bytes);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        // Nothing reads the copy, so without this and the escaped pointer above the compiler could
        // drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes);
}
BENCHMARK(BM_MemcpyQuadBytes)->Unit(benchmark::kMicrosecond);

void BM_SortParticlesByDistance(benchmark::State& state)
{
    ParticleSystem* system = MakeSystem(kSorted);
    ParticleBuffer& ps = system->GetParticles();
    // SortParticles reorders the arrays in place. Without this snapshot, each iteration after the
    // first would be handed sorted input.
    const std::vector<Vector3f> positions(ps.position.begin(), ps.position.end());
    Matrix4x4f view;
    // With an identity view the stored coordinates are already view-space ones.
    view.SetIdentity();
    for (auto _ : state)
    {
        state.PauseTiming();
        // Only positions are put back; the other arrays keep the order the last sort left and are
        // just carried along.
        std::copy(positions.begin(), positions.end(), ps.position.begin());
        state.ResumeTiming();
        SortParticles(view, ps, ParticleSystemRenderer::kSortByDistance, nullptr);
        benchmark::DoNotOptimize(ps.position.data());
    }
    DestroyObjectImmediate(&system->GetGameObject());
}
BENCHMARK(BM_SortParticlesByDistance)->Unit(benchmark::kMicrosecond);

struct Key
{
    uint32_t index;
    int32_t key;
};

void BM_StdSortOfTheKeys(benchmark::State& state)
{
    ParticleSystem* system = MakeSystem(kSorted);
    const ParticleBuffer& ps = system->GetParticles();
    std::vector<Key> keys(kSorted), work(kSorted);
    // Scaling before truncation keeps steps of 1/40000 in z: 12.5 becomes 500000. As z stays below
    // 25, keys stay within 1,000,000 and fit an int32_t.
    for (int i = 0; i < kSorted; ++i)
        keys[i] = Key{(uint32_t)i, (int32_t)(40000.0f * ps.position[i].z)};
    for (auto _ : state)
    {
        state.PauseTiming();
        // Restores the unsorted order untimed; work already has the right size, so the assignment
        // reuses its storage.
        work = keys;
        state.ResumeTiming();
        // Ascending by key, with equal keys in no particular order. Only the pairs move here, no
        // particle data.
        std::sort(work.begin(), work.end(), [](const Key& a, const Key& b) { return a.key < b.key; });
        benchmark::DoNotOptimize(work.data());
    }
    DestroyObjectImmediate(&system->GetGameObject());
}
BENCHMARK(BM_StdSortOfTheKeys)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
