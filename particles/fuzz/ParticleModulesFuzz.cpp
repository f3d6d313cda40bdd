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
#include "particles/ParticleSystemModules.h"

namespace
{
// Input longer than 256 bytes spans several blocks, so a value being read can straddle a block
// boundary.
constexpr size_t kBlockSize = 256;

// Copies the bytes into separately allocated blocks and runs the value's own transfer over them.
// 600 bytes make three blocks, the last with 88 bytes of data and 168 zeros.
template <class T>
void Read(T& value, const uint8_t* data, size_t size)
{
    std::vector<std::vector<uint8_t>> storage;
    // Raw pointers into `storage`, which therefore has to stay alive and unresized until the
    // transfer is finished.
    std::vector<uint8_t*> blocks;
    // `at == 0` lets empty input through once, so the reader still gets a pointer to one zeroed
    // block.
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
    // The reader is given the true size, not the padded one, so the zero fill does not count as
    // input.
    MemoryCacherReadBlocks reader(blocks.data(), size, kBlockSize);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(reader, 0, size);
    transfer.Transfer(value, "value");
    transfer.GetCursor().Finish();
}

// Aborts instead of using assert, so the check also holds in builds with NDEBUG and libFuzzer
// reports it as a crash.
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
    // A NaN fails this check and the float checks below, because ordered comparisons with NaN are
    // false.
    Check(emission.rate.scalar >= 0.0f);
    Check(initial.startLifetime.scalar >= 0.05f && initial.startLifetime.scalar <= 100000.0f);
    Check(initial.startSize.scalar >= 0.0f);
    Check(initial.maxNumParticles >= 0);

    // Shared by all ten steps, so what one step leaves in it feeds the next.
    EmissionAccumulator accumulator;
    float t = 0.0f;
    for (int step = 0; step < 10; ++step)
    {
        int total = 0, rateCount = 0;
        // Wraps at the 5 s cycle: the eighth step goes from 4.9 to 0.6, so Emit also sees a step
        // whose end lies before its start.
        const float next = t + 0.7f >= 5.0f ? t + 0.7f - 5.0f : t + 0.7f;
        emission.Emit(accumulator, total, rateCount, Vector3f(0.0f, 1.0f, 0.0f), t, next, 0.7f, 5.0f);
        // `total` counts the burst particles on top of those owed to the rate.
        Check(rateCount >= 0 && total >= rateCount);
        t = next;

        // Runs from 0 to 1 with both ends included, where curve lookups meet their first and last
        // keys.
        const float s = step / 9.0f;
        const float f = initial.random.GetFloat();
        initial.startLifetime.Evaluate(s, f);
        initial.startSpeed.Evaluate(s, f);
        initial.startSize.Evaluate(s, f);
        initial.startRotation.Evaluate(s, f);
        // The top eight bits of the draw give a blend weight from 0 to 255.
        initial.startColor.Evaluate(s, initial.random.Get() >> 24);
    }
    initial.startSpeed.GetRange();
    initial.startSpeed.GetIntegralRange();
    initial.startSpeed.GetDoubleIntegralRange();
    GradientSegmentTable maxTable, minTable;
    initial.startColor.PrepareTables(maxTable, minTable);

    // The other modules' walks over the same bytes, and their clamps.
    ShapeModule shape;
    UVModule uv;
    CollisionModule collision;
    ClampVelocityModule clampVelocity;
    SizeBySpeedModule sizeBySpeed;
    RotationBySpeedModule rotationBySpeed;
    ColorBySpeedModule colorBySpeed;
    ForceModule force;
    SubModule sub;
    Read(shape, data, size);
    Read(uv, data, size);
    Read(collision, data, size);
    Read(clampVelocity, data, size);
    Read(sizeBySpeed, data, size);
    Read(rotationBySpeed, data, size);
    Read(colorBySpeed, data, size);
    Read(force, data, size);
    Read(sub, data, size);
    Check(shape.type >= 0 && shape.type <= 9 && shape.radius >= 0.01f && shape.angle >= 0.0f && shape.angle <= 90.0f);
    // The row limit depends on the loaded tile count: with 3 rows, only 0 to 2 pass.
    Check(uv.tilesX >= 1 && uv.tilesY >= 1 && uv.rowIndex >= 0 && uv.rowIndex < uv.tilesY && uv.cycles >= 1.0f);
    Check(uv.animationType == 0 || uv.animationType == 1);
    Check(collision.dampen >= 0.0f && collision.dampen <= 1.0f && collision.bounce >= 0.0f && collision.bounce <= 2.0f);
    Check(collision.particleRadius >= 0.01f);
    Check(clampVelocity.dampen >= 0.0f && clampVelocity.dampen <= 1.0f);
    uv.frameOverTime.Evaluate(0.5f, 0.5f);
    force.x.Evaluate(0.25f, 0.75f);
    return 0;
}
