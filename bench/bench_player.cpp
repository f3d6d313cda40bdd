// One frame of the player loop with nothing to do: the time, input, build settings and
// delayed-call managers in their slots, no behaviours, no delayed calls, no module hooks, no
// graphics device. What is left is the loop's own cost per frame: the manager lookups, the time
// step with its fixed-step test, the empty update-list and delayed-call passes, the preload
// manager's idle step and the end-of-frame bookkeeping. Baseline: a call through a function
// pointer that does nothing, the least a frame can cost.
#include <benchmark/benchmark.h>

#include "core/BehaviourManager.h"
#include "core/ClassRegistry.h"
#include "core/DelayedCallManager.h"
#include "core/EngineClasses.h"
#include "core/GameManager.h"
#include "foundation/MemoryManager.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"
#include "player/BuildSettings.h"
#include "player/InputManager.h"
#include "player/PlayerLoop.h"
#include "player/TimeManager.h"

namespace
{
double g_Now = 0.0;
double BenchClock()
{
    return g_Now;
}

template <class T>
T* MakeManager(int slot)
{
    T* manager = static_cast<T*>(CreateObjectOfClass(T::kClassID, 0, kMemManager, kCreateObjectDefault));
    SetManagerAt(slot, manager);
    return manager;
}

void BM_EmptyPlayerLoopFrame(benchmark::State& state)
{
    TimeManager* time = MakeManager<TimeManager>(kTimeManager);
    MakeManager<InputManager>(kInputManager);
    MakeManager<BuildSettings>(kBuildSettingsManager);
    MakeManager<DelayedCallManager>(kDelayedCallManager);
    InstallPlayerTimeSource();
    time->SetClock(&BenchClock);
    time->ResetTime();
    for (auto _ : state)
    {
        // A 60 Hz clock: about one fixed step (0.02 s) is due every frame or so.
        g_Now += 1.0 / 60.0;
        benchmark::DoNotOptimize(PlayerLoop());
    }
}
BENCHMARK(BM_EmptyPlayerLoopFrame);

void Nothing()
{
}
void (*volatile g_Nothing)() = &Nothing;

void BM_BaselineIndirectCall(benchmark::State& state)
{
    for (auto _ : state)
        g_Nothing();
}
BENCHMARK(BM_BaselineIndirectCall);
}

int main(int argc, char** argv)
{
    Thread::SetMainThread();
    MemoryManager::ThreadInitialize(0);
    RunRuntimeInitCallbacks();
    RegisterEngineClasses();
    RegisterAllClasses();
    InitializeAllClasses();
    Quarn::CreateBehaviourManagers();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
