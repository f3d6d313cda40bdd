// The preload manager's per-frame step when nothing loads (what every frame of the player loop
// pays), against its floor: the three queue-lock round trips the step takes.
#include <benchmark/benchmark.h>

#include "foundation/Mutex.h"
#include "player/PreloadManager.h"

namespace
{
void BM_PreloadUpdateMainThreadIdle(benchmark::State& state)
{
    PreloadManager& manager = GetPreloadManager();
    for (auto _ : state)
        manager.UpdateMainThread();
    ReleasePreloadManager();
}
BENCHMARK(BM_PreloadUpdateMainThreadIdle);

void BM_ThreeRecursiveLockRoundTrips(benchmark::State& state)
{
    Mutex mutex;
    for (auto _ : state)
    {
        for (int i = 0; i < 3; ++i)
        {
            mutex.Lock();
            benchmark::ClobberMemory();
            mutex.Unlock();
        }
    }
}
BENCHMARK(BM_ThreeRecursiveLockRoundTrips);
}

BENCHMARK_MAIN();
