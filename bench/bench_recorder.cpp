// One recorder snapshot of a 10-layer controller's memory (10 state machines of 3 states, 30
// animated positions, the interrupted-transition blending states) against a memcpy of as many
// bytes; the goal is at most 3x the memcpy. BM_RecorderSnapshot is the blob walk of the scattered
// records (the first frame, which also makes the memory one block); BM_RecorderSnapshotCompacted
// what every later frame costs: a block from the recorder's allocator, the copy and its release.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "animation/AnimatorRecorder.h"
#include "animation/BlobTransfer.h"
#include "animation/kinerva/AvatarRuntime.h"
#include "animation/kinerva/ControllerConstant.h"
#include "animation/kinerva/ControllerRuntime.h"
#include "animation/kinerva/ValueArray.h"

using namespace kinerva;

namespace
{
constexpr uint32_t kLayers = 10;
constexpr uint32_t kStates = 3;

struct Memory
{
    memory::ChainedAllocator arena{1u << 16};
    memory::KinervaAllocator allocator;
    ControllerMemory* controller = nullptr;
    AvatarMemory* avatar = nullptr;

    Memory()
    {
        std::vector<LayerConstant*> layers;
        std::vector<StateMachineConstant*> machines;
        for (uint32_t j = 0; j < kLayers; ++j)
        {
            std::vector<StateConstant*> states;
            for (uint32_t k = 0; k < kStates; ++k)
            {
                BlendTreeConstant* tree = CreateSingleClipBlendTree(k, arena);
                states.push_back(
                    CreateStateConstantRuntime(nullptr, 0, 1, true, false, 0, &tree, 1, k + 1, k + 1, 0, true, arena));
            }
            machines.push_back(CreateStateMachineConstantRuntime(states.data(), kStates, 0, nullptr, 0, 1, arena));
            layers.push_back(CreateLayerConstantRuntime(j, 0, arena));
        }
        ValueArrayConstant* parameters = CreateValueArrayConstant(kFloatType, 4, arena);
        const ControllerConstant* constant = CreateControllerConstantRuntime(
            kLayers, layers.data(), kLayers, machines.data(), parameters, CreateValueArray(*parameters, arena), arena);
        ValueArrayConstant* values = CreateValueArrayConstant(kPositionType, 30, arena);
        controller = CreateControllerMemory(*constant, false, false, *values, allocator);
        avatar = blob_detail::NewRecord<AvatarMemory>(allocator, 16);
        avatar->m_ControllerMemory.Set(controller);
    }
    ~Memory()
    {
        DestroyControllerMemory(controller, allocator);
        memory::FreeBlock(avatar, allocator);
    }
};

void BM_RecorderSnapshot(benchmark::State& state)
{
    Memory memory;
    memory::KinervaAllocator frames;
    uint32_t size = 0;
    for (auto _ : state)
    {
        dynamic_array<uint8_t> scratch(kMemTempAlloc);
        size = WriteAvatarMemoryBlob(*memory.avatar, scratch);
        void* blob = frames.Allocate(size, 16);
        std::memcpy(blob, scratch.data(), size);
        benchmark::DoNotOptimize(blob);
        frames.Deallocate(blob);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    state.counters["bytes"] = size;
}
BENCHMARK(BM_RecorderSnapshot);

// What the recorder does once the animator's memory is one block (every frame after the first):
// a block from the recorder's allocator, the copy of the block and its release.
void BM_RecorderSnapshotCompacted(benchmark::State& state)
{
    Memory memory;
    dynamic_array<uint8_t> blob;
    const uint32_t size = WriteAvatarMemoryBlob(*memory.avatar, blob);
    memory::KinervaAllocator frames;
    void* compacted = frames.Allocate(size, 16);
    std::memcpy(compacted, blob.data(), size);
    for (auto _ : state)
    {
        void* frame = frames.Allocate(size, 16);
        std::memcpy(frame, compacted, size);
        benchmark::DoNotOptimize(frame);
        frames.Deallocate(frame);
    }
    frames.Deallocate(compacted);
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    state.counters["bytes"] = size;
}
BENCHMARK(BM_RecorderSnapshotCompacted);

void BM_MemcpySameBytes(benchmark::State& state)
{
    Memory memory;
    dynamic_array<uint8_t> blob;
    const uint32_t size = WriteAvatarMemoryBlob(*memory.avatar, blob);
    std::vector<uint8_t> target(size);
    for (auto _ : state)
    {
        std::memcpy(target.data(), blob.data(), size);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    state.counters["bytes"] = size;
}
BENCHMARK(BM_MemcpySameBytes);
}  // namespace

BENCHMARK_MAIN();
