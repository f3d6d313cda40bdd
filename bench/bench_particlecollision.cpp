// World collision of particles: 20 systems of 500 particles falling onto 256 unit boxes (a 16 x 16
// grid, 2 apart), 600 frames at 60 Hz after a warm-up, one run each, reported per frame.
//   BM_ParticleWorldCollisionHigh    quality 0: every particle ray-cast every step
//   BM_ParticleWorldCollisionMedium  quality 1: 100 rays per system and step, the rest from the
//                                    plane cache (its hit rate is reported)
//   BM_BareRaycastBatchHigh / Medium the same IRaycast::RaycastBatch calls (same segment counts,
//                                    same particle states) without the particle step (the
//                                    baseline; goal: the systems within 1.2x)
#include <benchmark/benchmark.h>

#include <vector>

#include "core/EngineRuntime.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "particles/ParticleSystem.h"
#include "physics/colliders/PrimitiveColliders.h"
#include "player/GameObjectUtility.h"
#include "player/ModuleInterfaces.h"

namespace
{
constexpr int kSystems = 20;
constexpr int kParticles = 500;
constexpr int kFrames = 600;
constexpr int kMediumBudget = 100;
constexpr float kFrameDelta = 1.0f / 60.0f;

void EnsureBoxes()
{
    static bool made = [] {
        EngineRuntimeOptions options;
        options.initMessageTable = true;
        options.buildMessageTable = true;
        StartEngineRuntime(options);
        for (int i = 0; i < 256; ++i)
        {
            Quarn::GameObject* box = CreateGameObjectWithComponents("box", {"Transform", "BoxCollider"});
            box->QueryTransform()->SetPosition(Vector3f(-16 + (i % 16) * 2.0f, 0, -16 + (i / 16) * 2.0f));
            static_cast<BoxCollider*>(Quarn::FindComponentOfClass(*box, BoxCollider::kClassID))
                ->SetSize(Vector3f(1, 1, 1));
        }
        return true;
    }();
    (void)made;
}

// Systems spread over the grid, emitting 500 a second for one-second lives from a 32 x 32 box 3
// above the boxes, in world space, under gravity, with a bounce that loses half the speed.
std::vector<ParticleSystem*> MakeSystems(int quality)
{
    EnsureBoxes();
    std::vector<ParticleSystem*> systems;
    for (int k = 0; k < kSystems; ++k)
    {
        Quarn::GameObject* gameObject = CreateGameObjectWithComponents("ps", {"Transform", "ParticleSystem"});
        gameObject->QueryTransform()->SetPosition(Vector3f(0, 3, 0));
        ParticleSystem* system =
            static_cast<ParticleSystem*>(Quarn::FindComponentOfClass(*gameObject, ParticleSystem::kClassID));
        system->GetSettings().randomSeed = 200 + k;
        system->GetSettings().moveWithTransform = false;
        system->GetInitialModule().maxNumParticles = kParticles;
        system->GetInitialModule().gravityModifier = 1.0f;
        system->GetInitialModule().startSpeed.SetScalar(0.0f);
        system->GetEmissionModule().rate.SetScalar((float)kParticles);
        ShapeModule& shape = system->GetShapeModule();
        shape.type = ShapeModule::kBox;
        shape.boxX = 32.0f;
        shape.boxY = 0.0f;
        shape.boxZ = 32.0f;
        CollisionModule& collision = system->GetCollisionModule();
        collision.enabled = true;
        collision.type = CollisionModule::kWorld;
        collision.quality = quality;
        collision.dampen = 0.5f;
        system->Play();
        systems.push_back(system);
    }
    return systems;
}

int Budget(int quality)
{
    return quality == 0 ? kParticles : kMediumBudget;
}

void Frame(const std::vector<ParticleSystem*>& systems, int quality)
{
    for (ParticleSystem* system : systems)
        system->UpdateFrame(kFrameDelta, false, false, Budget(quality));
}

void Destroy(const std::vector<ParticleSystem*>& systems)
{
    for (ParticleSystem* system : systems)
        DestroyObjectImmediate(&system->GetGameObject());
}

void RunSystems(benchmark::State& state, int quality)
{
    std::vector<ParticleSystem*> systems = MakeSystems(quality);
    for (int frame = 0; frame < 90; ++frame)
        Frame(systems, quality);
    for (auto _ : state)
        for (int frame = 0; frame < kFrames; ++frame)
            Frame(systems, quality);
    state.counters["s_per_frame"] =
        benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    uint64_t lookups = 0, hits = 0, rays = 0, planes = 0;
    for (ParticleSystem* system : systems)
    {
        planes += system->GetCollisionModule().GetPlaneCache().size();
        const CollisionModule::Counts& counts = system->GetCollisionModule().GetCounts();
        lookups += counts.lookups;
        hits += counts.cacheHits;
        rays += counts.rays;
    }
    state.counters["rays"] = (double)rays;
    if (lookups > 0)
    {
        state.counters["cache_hit_rate"] = (double)hits / (double)lookups;
        state.counters["planes_per_system"] = (double)planes / kSystems;
    }
    Destroy(systems);
}

// The rays of one step of every system, built once from the warmed-up particles as the collision
// pass builds them (previous position to position at quality 0; a 4-voxel probe along the motion
// at quality 1), then cast system by system every frame.
void RunBare(benchmark::State& state, int quality)
{
    std::vector<ParticleSystem*> systems = MakeSystems(quality);
    for (int frame = 0; frame < 90; ++frame)
        Frame(systems, quality);
    std::vector<std::vector<RaycastSegment>> batches;
    for (ParticleSystem* system : systems)
    {
        ParticleBuffer& ps = system->GetParticles();
        std::vector<RaycastSegment> segments;
        const size_t n = std::min(ps.GetParticleCount(), (size_t)Budget(quality));
        const float probe = 4.0f * system->GetCollisionModule().voxelSize;
        for (size_t i = 0; i < n; ++i)
        {
            const Vector3f motion = ps.velocity[i] * kFrameDelta;
            const Vector3f q = ps.position[i] - motion;
            const float length = Magnitude(motion);
            const Vector3f end = quality == 0 ? ps.position[i] : (length > 0 ? q + motion * (probe / length) : q);
            segments.push_back(RaycastSegment{(int32_t)i, q, end});
        }
        batches.push_back(segments);
    }
    IRaycast* raycast = GetIRaycast();
    std::vector<RaycastSegmentHit> hits;
    int total = 0;
    for (auto _ : state)
        for (int frame = 0; frame < kFrames; ++frame)
            for (const std::vector<RaycastSegment>& segments : batches)
            {
                hits.clear();
                total += raycast->RaycastBatch(segments.data(), (int)segments.size(), hits, -1, quality > 0);
            }
    benchmark::DoNotOptimize(total);
    state.counters["s_per_frame"] =
        benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    Destroy(systems);
}

void BM_ParticleWorldCollisionHigh(benchmark::State& state)
{
    RunSystems(state, 0);
}
BENCHMARK(BM_ParticleWorldCollisionHigh)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BareRaycastBatchHigh(benchmark::State& state)
{
    RunBare(state, 0);
}
BENCHMARK(BM_BareRaycastBatchHigh)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ParticleWorldCollisionMedium(benchmark::State& state)
{
    RunSystems(state, 1);
}
BENCHMARK(BM_ParticleWorldCollisionMedium)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BareRaycastBatchMedium(benchmark::State& state)
{
    RunBare(state, 1);
}
BENCHMARK(BM_BareRaycastBatchMedium)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
