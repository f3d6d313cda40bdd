// Particle value evaluation: the two-cubic fast form of a small curve against the keyed curve's
// own evaluation, over times that jump around the curve (as particles of different ages do). And
// the per-frame pass: 50 systems of 1,000 particles for 600 frames, with the jobs inline and on
// three workers, against a plain array-of-structs loop doing the same integration. And one
// system's frame at speeds up to ten times the engine's limit.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchEngineSupport.h"
#include "core/EngineRuntime.h"
#include "core/GameObject.h"
#include "foundation/JobScheduler.h"
#include "particles/MinMaxCurve.h"
#include "particles/ParticleSystem.h"
#include "player/GameObjectUtility.h"

namespace
{
constexpr int kEvaluations = 10000000;

MinMaxCurve MakeThreeKeyCurve()
{
    MinMaxCurve value;
    value.minMaxState = kMMCCurve;
    value.maxCurve = AnimationCurve();
    value.maxCurve.AddKey(Keyframe(0.0f, 0.0f, 0.0f, 3.0f));
    value.maxCurve.AddKey(Keyframe(0.4f, 1.0f, 0.0f, 0.0f));
    value.maxCurve.AddKey(Keyframe(1.0f, 0.2f, -1.0f, 0.0f));
    value.isOptimized = value.BuildOptimizedForm();
    return value;
}

// Golden-ratio steps: every evaluation lands far from the previous one.
inline float NextTime(float t)
{
    t += 0.618034f;
    return t >= 1.0f ? t - 1.0f : t;
}

void BM_CurveFastForm(benchmark::State& state)
{
    MinMaxCurve value = MakeThreeKeyCurve();
    for (auto _ : state)
    {
        float t = 0.0f, sum = 0.0f;
        for (int i = 0; i < kEvaluations; ++i)
        {
            sum += value.Evaluate(t, 0.5f);
            t = NextTime(t);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CurveFastForm)->Unit(benchmark::kMillisecond);

void BM_CurveKeyed(benchmark::State& state)
{
    MinMaxCurve value = MakeThreeKeyCurve();
    for (auto _ : state)
    {
        float t = 0.0f, sum = 0.0f;
        for (int i = 0; i < kEvaluations; ++i)
        {
            sum += value.maxCurve.Evaluate(t) * value.scalar;
            t = NextTime(t);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CurveKeyed)->Unit(benchmark::kMillisecond);

constexpr int kSystems = 50;
constexpr int kParticlesPerSystem = 1000;
constexpr int kFrames = 600;
constexpr float kFrameDelta = 1.0f / 60.0f;

// 50 playing systems under gravity, each holding 1,000 particles (rate 1,000 a second over a
// one-second lifetime) once warmed up.
std::vector<Quarn::GameObject*> MakeSystems(int systems)
{
    StartBenchRuntimeWithMessages();
    std::vector<Quarn::GameObject*> objects;
    for (int i = 0; i < systems; ++i)
    {
        Quarn::GameObject* gameObject = CreateGameObjectWithComponents("ps", {"Transform", "ParticleSystem"});
        ParticleSystem* system =
            static_cast<ParticleSystem*>(Quarn::FindComponentOfClass(*gameObject, ParticleSystem::kClassID));
        system->GetSettings().randomSeed = 100 + i;
        system->GetInitialModule().maxNumParticles = kParticlesPerSystem;
        system->GetInitialModule().gravityModifier = 1.0f;
        system->GetEmissionModule().rate.SetScalar((float)kParticlesPerSystem);
        system->Play();
        objects.push_back(gameObject);
    }
    for (int frame = 0; frame < 70; ++frame)
    {
        ParticleSystem::BeginUpdateAll(kFrameDelta);
        ParticleSystem::EndUpdateAll();
    }
    return objects;
}

void RunPass(benchmark::State& state, JobScheduler* scheduler, int systems = kSystems)
{
    ParticleSystem::SetJobSchedulerOverride(scheduler);
    std::vector<Quarn::GameObject*> objects = MakeSystems(systems);
    for (auto _ : state)
        for (int frame = 0; frame < kFrames; ++frame)
        {
            ParticleSystem::BeginUpdateAll(kFrameDelta);
            ParticleSystem::EndUpdateAll();
        }
    state.counters["s_per_frame"] =
        benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    for (Quarn::GameObject* gameObject : objects)
        DestroyObjectImmediate(gameObject);
    ParticleSystem::SetJobSchedulerOverride(nullptr);
}

void BM_ParticlePassInline(benchmark::State& state)
{
    JobScheduler inline0(0);
    RunPass(state, &inline0);
}
BENCHMARK(BM_ParticlePassInline)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ParticlePassThreeWorkers(benchmark::State& state)
{
    JobScheduler workers(3);
    RunPass(state, &workers);
}
BENCHMARK(BM_ParticlePassThreeWorkers)->Unit(benchmark::kMillisecond)->Iterations(1);

// The inline pass over 1, 10 and 100 systems of 1,000 particles (bench/peers/scaling.py: the cost
// per particle as the count grows; against BM_PlainArrayOfStructsScaling).
void BM_ParticlePassScaling(benchmark::State& state)
{
    JobScheduler inline0(0);
    RunPass(state, &inline0, (int)state.range(0));
}
BENCHMARK(BM_ParticlePassScaling)->Arg(1)->Arg(10)->Arg(100)->ArgName("systems")->Unit(benchmark::kMillisecond)->Iterations(1);

// What the speed costs: one system of 1,000 particles (as above) warmed up at speed 1, then frames
// of 1/60 s at the speed given. A frame's scaled time is cut into sub-steps of at most 0.03 s, each
// a pass over the particles, so the cost grows with the speed; the engine holds a loaded speed to
// ParticleSystemSettings::kMaxSpeed (the argument here is set directly, past that limit too).
void BM_ParticleFrameAtSpeed(benchmark::State& state)
{
    JobScheduler inline0(0);
    ParticleSystem::SetJobSchedulerOverride(&inline0);
    StartBenchRuntimeWithMessages();
    Quarn::GameObject* gameObject = CreateGameObjectWithComponents("ps", {"Transform", "ParticleSystem"});
    ParticleSystem* system =
        static_cast<ParticleSystem*>(Quarn::FindComponentOfClass(*gameObject, ParticleSystem::kClassID));
    system->GetSettings().randomSeed = 100;
    system->GetInitialModule().maxNumParticles = kParticlesPerSystem;
    system->GetInitialModule().gravityModifier = 1.0f;
    system->GetEmissionModule().rate.SetScalar((float)kParticlesPerSystem);
    system->Play();
    for (int frame = 0; frame < 70; ++frame)
    {
        ParticleSystem::BeginUpdateAll(kFrameDelta);
        ParticleSystem::EndUpdateAll();
    }
    system->GetSettings().speed = (float)state.range(0);
    for (auto _ : state)
    {
        ParticleSystem::BeginUpdateAll(kFrameDelta);
        ParticleSystem::EndUpdateAll();
    }
    state.counters["particles"] = (double)system->GetParticleCount();
    DestroyObjectImmediate(gameObject);
    ParticleSystem::SetJobSchedulerOverride(nullptr);
}
BENCHMARK(BM_ParticleFrameAtSpeed)->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same work as plain structures: one frame is cut into the same steps, each step adds gravity,
// ages, kills by swapping in the last particle and moves; the dead are reborn at the emitter.
struct PlainParticle
{
    float position[3];
    float velocity[3];
    float lifetime;
};

void PlainArrayOfStructs(benchmark::State& state, int systemCount)
{
    std::vector<std::vector<PlainParticle>> systems(systemCount, std::vector<PlainParticle>(kParticlesPerSystem));
    for (std::vector<PlainParticle>& particles : systems)
        for (size_t i = 0; i < particles.size(); ++i)
            particles[i] = PlainParticle{{0, 0, 0}, {0, 0, 1}, (float)i / kParticlesPerSystem};
    const float step = kFrameDelta;
    for (auto _ : state)
        for (int frame = 0; frame < kFrames; ++frame)
            for (std::vector<PlainParticle>& particles : systems)
            {
                size_t count = particles.size();
                for (size_t i = 0; i < count;)
                {
                    PlainParticle& p = particles[i];
                    p.velocity[1] -= 9.81f * step;
                    p.lifetime -= step;
                    if (p.lifetime < 0.0f)
                    {
                        p = particles[--count];
                        continue;
                    }
                    ++i;
                }
                for (size_t i = 0; i < count; ++i)
                    for (int k = 0; k < 3; ++k)
                        particles[i].position[k] += particles[i].velocity[k] * step;
                for (size_t i = count; i < particles.size(); ++i)
                    particles[i] = PlainParticle{{0, 0, 0}, {0, 0, 1}, 1.0f};
                benchmark::DoNotOptimize(particles.data());
            }
    state.counters["s_per_frame"] =
        benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void BM_PlainArrayOfStructs(benchmark::State& state)
{
    PlainArrayOfStructs(state, kSystems);
}
BENCHMARK(BM_PlainArrayOfStructs)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PlainArrayOfStructsScaling(benchmark::State& state)
{
    PlainArrayOfStructs(state, (int)state.range(0));
}
BENCHMARK(BM_PlainArrayOfStructsScaling)->Arg(1)->Arg(10)->Arg(100)->ArgName("systems")->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
