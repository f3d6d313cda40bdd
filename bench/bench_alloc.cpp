// Allocation and release pairs of 16 to 256 bytes: the per-thread temporary allocator
// ("TempAlloc"), the default heap ("Default") and operator new, against the C library's malloc in
// the same run, on 1 and 8 threads; and batches released together: the forward linear allocator
// against malloc and free of the same sizes; and the free of the lowest of N overflow blocks of
// a stack allocator (its containment test and freed mark), which must not grow with N.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "foundation/BaseAllocator.h"
#include "foundation/ForwardLinearAllocator.h"
#include "foundation/Memory.h"
#include "foundation/MemoryManager.h"
#include "foundation/StackAllocator.h"
#include "foundation/Thread.h"

namespace
{
// A fixed spread of sizes in [16, 256], walked in order by every thread.
struct SizeTable
{
    static constexpr int kCount = 1024;
    size_t sizes[kCount];
    SizeTable()
    {
        std::mt19937 rng(42);
        for (size_t& s : sizes)
            s = 16 + rng() % 241;
    }
};
const SizeTable g_Sizes;

// Benchmark threads other than the main one get (and give back) their temporary allocator like
// engine threads do.
struct ThreadScope
{
    ThreadScope()
    {
        MemoryManager::ThreadInitialize(0);
    }
    ~ThreadScope()
    {
        if (!Thread::CurrentThreadIsMainThread())
            MemoryManager::ThreadCleanup();
    }
};

void BM_Malloc(benchmark::State& state)
{
    unsigned i = (unsigned)state.thread_index() * 97;
    for (auto _ : state)
    {
        void* p = malloc(g_Sizes.sizes[i++ % SizeTable::kCount]);
        benchmark::DoNotOptimize(p);
        free(p);
    }
    state.SetItemsProcessed(state.iterations());
}

// The label is a constant, as at every engine call site, so the inlined paths see it.
template <MemoryLabel label>
void LabelPairs(benchmark::State& state)
{
    ThreadScope scope;
    unsigned i = (unsigned)state.thread_index() * 97;
    for (auto _ : state)
    {
        void* p = AllocateWithLabel(g_Sizes.sizes[i++ % SizeTable::kCount], 16, label, 0, "", __LINE__);
        benchmark::DoNotOptimize(p);
        FreeWithLabel(p, label);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TempAlloc(benchmark::State& state)
{
    LabelPairs<kMemTempAlloc>(state);
}

void BM_Default(benchmark::State& state)
{
    LabelPairs<kMemDefault>(state);
}

void BM_NewDelete(benchmark::State& state)
{
    ThreadScope scope;
    unsigned i = (unsigned)state.thread_index() * 97;
    for (auto _ : state)
    {
        char* p = new char[g_Sizes.sizes[i++ % SizeTable::kCount]];
        benchmark::DoNotOptimize(p);
        delete[] p;
    }
    state.SetItemsProcessed(state.iterations());
}

// Batches of 1024 requests released together: the forward linear allocator bumps a pointer and
// rewinds its block once per batch; the baseline mallocs the same sizes and frees them one by one.
constexpr int kBatch = 1024;

void BM_MallocBatch(benchmark::State& state)
{
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = malloc(g_Sizes.sizes[i]);
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kBatch; ++i)
            free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_ForwardLinear(benchmark::State& state)
{
    // One block holds a whole batch (about 140 KB of requests), as a frame's allocator is sized.
    ForwardLinearAllocator allocator(256 * 1024, kMemDefault);
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = allocator.Allocate(g_Sizes.sizes[i], 16);
        benchmark::DoNotOptimize(blocks);
        allocator.Reset(0);
    }
    if (allocator.GetBlockCount() != 1)
        state.SkipWithError("a batch did not fit into one block");
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// A stack whose small block is full holds N overflow blocks under an overflowing top; the lowest
// is released out of order again and again (Contains, then the freed mark: what the temporary
// free path does for a block that is not the top). Baseline: N = 1, the top's neighbour.
void BM_StackFreeBelowOverflow(benchmark::State& state)
{
    const int count = (int)state.range(0);
    StackAllocator stack(1024, "ALLOC_TEMP_THREAD");
    stack.Allocate(900, 16);
    std::vector<void*> blocks;
    for (int i = 0; i <= count; ++i)
        blocks.push_back(stack.Allocate(64, 16));
    void* lowest = blocks.front();
    for (auto _ : state)
    {
        const bool mine = stack.Contains(lowest);
        benchmark::DoNotOptimize(mine);
        if (mine)
            stack.Deallocate(lowest);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_MallocBatch);
BENCHMARK(BM_StackFreeBelowOverflow)->Arg(1)->Arg(64)->Arg(4096)->Arg(65536);
BENCHMARK(BM_ForwardLinear);

BENCHMARK(BM_Malloc)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_TempAlloc)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Default)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_NewDelete)->Threads(1)->Threads(8)->UseRealTime();
}

int main(int argc, char** argv)
{
    Thread::SetMainThread();
    MemoryManager::ThreadInitialize(0);

    // The static library's operator new and allocators must really be in use, not the C library's.
    MemoryManager& manager = GetMemoryManager();
    int* probe = new int(1);
    void* temp = AllocateWithLabel(32, 16, kMemTempAlloc, 0, "", __LINE__);
    BaseAllocator* newOwner = manager.FindAllocatorOfPointer(probe);
    BaseAllocator* tempOwner = manager.FindAllocatorOfPointer(temp);
    if (!manager.IsActive() || !newOwner || !tempOwner)
    {
        fprintf(stderr, "bench_alloc: the memory manager is not in use\n");
        return 1;
    }
    printf("operator new served by \"%s\", TempAlloc by \"%s\"\n", newOwner->GetName(), tempOwner->GetName());
    FreeWithLabel(temp, kMemTempAlloc);
    delete probe;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
