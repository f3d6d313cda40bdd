// The per-frame update lists and the delayed-call pass, against bare loops doing the same calls.
//
// BM_UpdatePass runs one BehaviourManager pass over N registered behaviours (each Update adds to a
// counter); BM_VirtualCallLoop makes the same N virtual calls over a plain array. BM_DelayedCallPass
// runs one mask-2 pass over N polling calls (mode 10, repeat rate -1: each run re-arms the call);
// BM_FunctionPointerLoop makes the same N callback calls from a plain array. BM_DelayedCallSchedule
// schedules N one-shot calls at scattered due times and clears them; BM_MultisetInsert inserts
// as many due times into a std::multiset.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <set>
#include <vector>

#include "core/BehaviourManager.h"
#include "core/ClassRegistry.h"
#include "core/DelayedCallManager.h"
#include "core/EngineClasses.h"
#include "core/PlayerTime.h"
#include "foundation/MemoryManager.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"
#include "tools/ToolEngine.h"

namespace
{
int g_Counter;

class BenchBehaviour : public Behaviour
{
public:
    BenchBehaviour() : Behaviour(kMemBaseObject, kCreateObjectDefault), m_Node(this) {}
    void Update() override { ++g_Counter; }
    void AddToManager() override { GetBehaviourManager().AddBehaviour(m_Node, 0); }
    void RemoveFromManager() override { BaseBehaviourManager::RemoveBehaviour(m_Node); }

private:
    BehaviourListNode m_Node;
};

class BenchClock : public PlayerTimeSource
{
public:
    double GetCurTime() const override { return time; }
    int GetFrameCount() const override { return frame; }
    double time = 10.0;
    int frame = 1;
};

void BM_UpdatePass(benchmark::State& state)
{
    std::vector<BenchBehaviour*> behaviours;
    for (int i = 0; i < state.range(0); ++i)
    {
        behaviours.push_back(new BenchBehaviour());
        behaviours.back()->AddToManager();
    }
    for (auto _ : state)
        GetBehaviourManager().Update();
    benchmark::DoNotOptimize(g_Counter);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    for (BenchBehaviour* behaviour : behaviours)
        delete behaviour;
}
BENCHMARK(BM_UpdatePass)->Arg(100)->Arg(10000);

void BM_VirtualCallLoop(benchmark::State& state)
{
    std::vector<Behaviour*> behaviours;
    for (int i = 0; i < state.range(0); ++i)
        behaviours.push_back(new BenchBehaviour());
    for (auto _ : state)
        for (Behaviour* behaviour : behaviours)
            behaviour->Update();
    benchmark::DoNotOptimize(g_Counter);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    for (Behaviour* behaviour : behaviours)
        delete behaviour;
}
BENCHMARK(BM_VirtualCallLoop)->Arg(100)->Arg(10000);

void CountCall(Object*, void*)
{
    ++g_Counter;
}

// A delayed-call manager in its slot, on the benchmark's clock.
DelayedCallManager* StartDelayedCallBench(BenchClock& clock)
{
    SetPlayerTimeSource(&clock);
    DelayedCallManager* manager = static_cast<DelayedCallManager*>(
        CreateObjectOfClass(DelayedCallManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerAt(kDelayedCallManager, manager);
    return manager;
}

void BM_DelayedCallPass(benchmark::State& state)
{
    BenchClock clock;
    DelayedCallManager* manager = StartDelayedCallBench(clock);
    // The calls belong to the manager itself: any live object will do.
    Object* owner = manager;
    for (int i = 0; i < state.range(0); ++i)
        manager->ScheduleCall(&CountCall, PPtr<Object>(owner), 0.0f, nullptr, -1.0f, nullptr, 10);
    const int before = g_Counter;
    for (auto _ : state)
    {
        clock.frame += 1;
        manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    }
    benchmark::DoNotOptimize(g_Counter);
    if (g_Counter - before != (int)(state.iterations() * state.range(0)))
        state.SkipWithError("the calls did not run once per pass");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    DeleteObject(manager);
    SetPlayerTimeSource(nullptr);
}
BENCHMARK(BM_DelayedCallPass)->Arg(100)->Arg(10000);

// Delays of the scheduling cases: scattered over 100 s, with runs of equal values. Each timed
// round takes the next stretch of a long sequence, so the branch predictor cannot learn one
// round's comparisons (a round repeated exactly is learnt, which flatters a branching descent).
struct ScatteredDelays
{
    std::vector<float> values;
    size_t at = 0;

    explicit ScatteredDelays(size_t perRound) : values(std::max<size_t>(perRound * 64, 1 << 20))
    {
        uint32_t random = 2463534242u;
        for (float& delay : values)
        {
            random ^= random << 13;
            random ^= random >> 17;
            random ^= random << 5;
            delay = (float)(random % 4000u) * 0.025f;
        }
    }
    const float* NextRound(size_t count)
    {
        if (at + count > values.size())
            at = 0;
        const float* round = values.data() + at;
        at += count;
        return round;
    }
};

void BM_DelayedCallSchedule(benchmark::State& state)
{
    BenchClock clock;
    DelayedCallManager* manager = StartDelayedCallBench(clock);
    const size_t count = (size_t)state.range(0);
    ScatteredDelays delays(count);
    for (auto _ : state)
    {
        const float* round = delays.NextRound(count);
        for (size_t i = 0; i < count; ++i)
            manager->ScheduleCall(&CountCall, PPtr<Object>(manager), round[i], nullptr, 0.0f, nullptr, 2);
        manager->ClearAll();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    DeleteObject(manager);
    SetPlayerTimeSource(nullptr);
}
BENCHMARK(BM_DelayedCallSchedule)->Arg(100)->Arg(10000);

void BM_MultisetInsert(benchmark::State& state)
{
    const size_t count = (size_t)state.range(0);
    ScatteredDelays delays(count);
    for (auto _ : state)
    {
        const float* round = delays.NextRound(count);
        std::multiset<float> times;
        for (size_t i = 0; i < count; ++i)
            times.insert(round[i] + 10.0f);
        benchmark::DoNotOptimize(times.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MultisetInsert)->Arg(100)->Arg(10000);

void BM_FunctionPointerLoop(benchmark::State& state)
{
    std::vector<DelayedCall*> calls(state.range(0), &CountCall);
    benchmark::DoNotOptimize(calls.data());
    for (auto _ : state)
        for (DelayedCall* call : calls)
            call(nullptr, nullptr);
    benchmark::DoNotOptimize(g_Counter);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FunctionPointerLoop)->Arg(100)->Arg(10000);
}

int main(int argc, char** argv)
{
    ToolEngine engine;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
