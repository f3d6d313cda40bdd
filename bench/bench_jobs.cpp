// Per-job overhead of the job scheduler: groups of 10,000 jobs (begin, submit, wait) with 0
// workers (inline), 1, 3 and processor count - 1 workers, against the same jobs run by a serial
// loop. "per_job" is the wall time of one group divided by its job count.
//
// Two job sizes: "work:0" is a tiny job (a multiply-add), so per_job is the scheduler's own cost;
// "work:500" spins a dependent loop of 500 steps (a few hundred nanoseconds), to show where
// spreading jobs over workers starts to pay.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "foundation/JobScheduler.h"
#include "foundation/MemoryManager.h"
#include "foundation/SystemInfo.h"

namespace
{
const int kJobs = 10000;

struct JobData
{
    int index;
    int work;
};

int Job(void* data)
{
    const JobData* job = (const JobData*)data;
    uint32_t value = (uint32_t)job->index * 3u + 1u;
    for (int i = 0; i < job->work; ++i)
        value = value * 1664525u + 1013904223u;
    return (int)value;
}

std::vector<JobData> MakeJobs(int work)
{
    std::vector<JobData> jobs(kJobs);
    for (int i = 0; i < kJobs; ++i)
        jobs[i] = {i, work};
    return jobs;
}

void SetPerJobCounter(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kJobs);
    state.counters["per_job"] =
        benchmark::Counter((double)kJobs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SerialLoop(benchmark::State& state)
{
    std::vector<JobData> jobs = MakeJobs((int)state.range(0));
    std::vector<int> results(kJobs);
    // Called through a pointer, as the scheduler does, so the loop is not folded away.
    JobScheduler::JobFunction volatile function = Job;
    for (auto _ : state)
    {
        for (int i = 0; i < kJobs; ++i)
            results[i] = function(&jobs[i]);
        benchmark::DoNotOptimize(results.data());
        benchmark::ClobberMemory();
    }
    SetPerJobCounter(state);
}
BENCHMARK(BM_SerialLoop)->ArgName("work")->Arg(0)->Arg(500);

void BM_JobGroup(benchmark::State& state)
{
    JobScheduler scheduler((int)state.range(0));
    std::vector<JobData> jobs = MakeJobs((int)state.range(1));
    std::vector<int> results(kJobs);
    for (auto _ : state)
    {
        int group = scheduler.BeginGroup(kJobs);
        for (int i = 0; i < kJobs; ++i)
            scheduler.SubmitJob(group, Job, &jobs[i], &results[i]);
        scheduler.WaitForGroup(group);
        benchmark::DoNotOptimize(results.data());
    }
    SetPerJobCounter(state);
}

void JobGroupArgs(benchmark::internal::Benchmark* bench)
{
    int most = GetProcessorCount() - 1 > 3 ? GetProcessorCount() - 1 : 3;
    for (int work : {0, 500})
        for (int workers : {0, 1, 3, most})
            bench->Args({workers, work});
}
BENCHMARK(BM_JobGroup)->ArgNames({"workers", "work"})->Apply(JobGroupArgs)->UseRealTime();
}

int main(int argc, char** argv)
{
    // As at engine start: the main thread creates the allocators before the scheduler exists.
    MemoryManager::ThreadInitialize(0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MemoryManager::ThreadCleanup();
    return 0;
}
