// libFuzzer target: the emission and initial modules (their curves, curve keys and gradients) read
// from arbitrary bytes, then ten emission steps and the values a spawn evaluates. The read clamps
// must hold and nothing may read out of bounds or crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/CacheReader.h"
#include "particles/EmissionModules.h"

namespace
{
constexpr size_t kBlockSize = 256;

template <class T>
void Read(T& value, const uint8_t* data, size_t size)
{
    std::vector<std::vector<uint8_t>> storage;
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < size || at == 0; at += kBlockSize)
    {
        storage.emplace_back(kBlockSize, 0);
        for (size_t i = 0; i < kBlockSize && at + i < size; ++i)
            storage.back()[i] = data[at + i];
        if (size == 0)
            break;
    }
    for (std::vector<uint8_t>& block : storage)
        blocks.push_back(block.data());
    MemoryCacherReadBlocks reader(blocks.data(), size, kBlockSize);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(reader, 0, size);
    transfer.Transfer(value, "value");
    transfer.GetCursor().Finish();
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first half feeds the emission module, the rest the initial module.
    const size_t half = size / 2;
    EmissionModule emission;
    InitialModule initial;
    Read(emission, data, half);
    Read(initial, data + half, size - half);

    Check(emission.m_BurstCount <= EmissionModule::kMaxBursts);
    Check(emission.rate.scalar >= 0.0f);
    Check(initial.startLifetime.scalar >= 0.05f && initial.startLifetime.scalar <= 100000.0f);
    Check(initial.startSize.scalar >= 0.0f);
    Check(initial.maxNumParticles >= 0);

    EmissionAccumulator accumulator;
    float t = 0.0f;
    for (int step = 0; step < 10; ++step)
    {
        int total = 0, rateCount = 0;
        const float next = t + 0.7f >= 5.0f ? t + 0.7f - 5.0f : t + 0.7f;
        emission.Emit(accumulator, total, rateCount, Vector3f(0.0f, 1.0f, 0.0f), t, next, 0.7f, 5.0f);
        Check(rateCount >= 0 && total >= rateCount);
        t = next;

        const float s = step / 9.0f;
        const float f = initial.random.GetFloat();
        initial.startLifetime.Evaluate(s, f);
        initial.startSpeed.Evaluate(s, f);
        initial.startSize.Evaluate(s, f);
        initial.startRotation.Evaluate(s, f);
        initial.startColor.Evaluate(s, initial.random.Get() >> 24);
    }
    initial.startSpeed.GetRange();
    initial.startSpeed.GetIntegralRange();
    initial.startSpeed.GetDoubleIntegralRange();
    GradientSegmentTable maxTable, minTable;
    initial.startColor.PrepareTables(maxTable, minTable);
    return 0;
}
