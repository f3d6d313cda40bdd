// One frame of the player loop with nothing to do: the time, input, build settings and
// delayed-call managers in their slots, no behaviours, no delayed calls, no module hooks, no
// graphics device. What is left is the loop's own cost per frame: the manager lookups, the time
// step with its fixed-step test, the empty update-list and delayed-call passes, the preload
// manager's idle step and the end-of-frame bookkeeping. Baseline: a call through a function
// pointer that does nothing, the least a frame can cost. Further down, the same frame with the
// managed runtime running: with and without a forced minor collection per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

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
#include "player/TouchInput.h"
#include "gfx/screen/ScreenManager.h"
#include "scripting/MonoManager.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingThreads.h"
#include "tools/ToolEngine.h"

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

// The managers an empty frame reads, in their slots, with the time manager on the bench clock.
void MakeEmptyFrameManagers()
{
    TimeManager* time = MakeManager<TimeManager>(kTimeManager);
    MakeManager<InputManager>(kInputManager);
    MakeManager<BuildSettings>(kBuildSettingsManager);
    MakeManager<DelayedCallManager>(kDelayedCallManager);
    InstallPlayerTimeSource();
    time->SetClock(&BenchClock);
    time->ResetTime();
}

void BM_EmptyPlayerLoopFrame(benchmark::State& state)
{
    MakeEmptyFrameManagers();
    for (auto _ : state)
    {
        // A 60 Hz clock: about one fixed step (0.02 s) is due every frame or so.
        g_Now += 1.0 / 60.0;
        benchmark::DoNotOptimize(PlayerLoop());
    }
}
BENCHMARK(BM_EmptyPlayerLoopFrame);

// The managed runtime started once for the frames below (the class library only), with one more
// thread attached and asleep natively between 0.1 s naps, as the idle preload thread is: a
// collection has to stop it too.
void StartRuntimeWithIdleAttachedThread()
{
    static const bool started = [] {
        InitializeMono({QUARN_MONO_ROOT_DIR}, QUARN_MONO_CONFIG_DIR);
        ScriptingDomainPtr domain = GetScriptingDomain();
        std::atomic<bool> attached{false};
        std::thread([domain, &attached] {
            AttachCurrentThreadToScripting(domain);
            attached = true;
            for (;;)
                Thread::Sleep(0.1);
        }).detach();
        while (!attached)
            Thread::Sleep(0.001);
        return true;
    }();
    (void)started;
}

// The empty frame with the runtime running and a little managed garbage made per frame (16
// strings), with or without a forced minor collection at its end. The difference between the two
// is what the collection costs a frame; the `collection` counter times the collection alone.
void PlayerLoopFrameWithGarbage(benchmark::State& state, bool collect)
{
    StartRuntimeWithIdleAttachedThread();
    MakeEmptyFrameManagers();
    double collecting = 0.0;
    for (auto _ : state)
    {
        g_Now += 1.0 / 60.0;
        benchmark::DoNotOptimize(PlayerLoop());
        for (int i = 0; i < 16; ++i)
            benchmark::DoNotOptimize(CreateScriptingString("a frame's garbage"));
        if (collect)
        {
            const auto start = std::chrono::steady_clock::now();
            CollectScriptingGarbage(true);
            collecting += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    state.counters["collection"] = benchmark::Counter(collecting, benchmark::Counter::kAvgIterations);
}

void BM_PlayerLoopFrameWithManagedGarbage(benchmark::State& state)
{
    PlayerLoopFrameWithGarbage(state, false);
}
BENCHMARK(BM_PlayerLoopFrameWithManagedGarbage);

void BM_PlayerLoopFrameWithForcedMinorCollection(benchmark::State& state)
{
    PlayerLoopFrameWithGarbage(state, true);
}
BENCHMARK(BM_PlayerLoopFrameWithForcedMinorCollection);

// Two fingers dragging: each frame one move event per finger, the per-tick step with its mouse
// emulation (a GUI drag event built and dropped: no GUI queue), and the input manager's end of
// frame. Against the same baseline: what the touch input adds to every frame of a swipe.
struct BenchFinger
{
    float x, y, px, py;
};
class BenchTouchPlatform : public TouchPlatform
{
public:
    int GetPhase(const void*) const override { return kTouchMoved; }
    const void* GetView(const void*) const override { return this; }
    int GetTapCount(const void*) const override { return 1; }
    double GetTimestamp(const void*) const override { return g_Now; }
    TouchPoint GetLocationInView(const void* t, const void*) const override
    {
        return TouchPoint{static_cast<const BenchFinger*>(t)->x, static_cast<const BenchFinger*>(t)->y};
    }
    TouchPoint GetPreviousLocationInView(const void* t, const void*) const override
    {
        return TouchPoint{static_cast<const BenchFinger*>(t)->px, static_cast<const BenchFinger*>(t)->py};
    }
    TouchPoint GetViewBoundsSize(const void*) const override { return TouchPoint{320.0f, 480.0f}; }
    const void* GetMainView() const override { return this; }
    bool IsMultipleTouchEnabled() const override { return true; }
    void StopDeviceOrientationNotifications() override {}
};

void BM_TwoFingerDragInputFrame(benchmark::State& state)
{
    InputManager* input = MakeManager<InputManager>(kInputManager);
    InitScreenManager();
    GetScreenManager().SetScreenSize(640.0f, 960.0f);
    BenchTouchPlatform platform;
    TouchInput touches;
    touches.SetPlatform(&platform);
    BenchFinger fingers[2] = {{100, 100, 100, 100}, {200, 300, 200, 300}};
    const void* all[2] = {&fingers[0], &fingers[1]};
    for (auto _ : state)
    {
        for (BenchFinger& f : fingers)
        {
            f.px = f.x;
            f.py = f.y;
            f.x = f.x > 300.0f ? 10.0f : f.x + 1.0f;
            const void* changed[1] = {&f};
            touches.ProcessTouchEvents(changed, 1, all, 2);
        }
        touches.InputFrameStep();
        input->NewFrame();
        benchmark::DoNotOptimize(input->m_MousePosition[0]);
    }
    CleanupScreenManager();
}
BENCHMARK(BM_TwoFingerDragInputFrame);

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
    ToolEngine engine;
    Quarn::CreateBehaviourManagers();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
