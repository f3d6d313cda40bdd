// Reading a clip of 200 curves of 60 keys each (100 rotation, 50 position, 50 float curves) from
// its serialized bytes, against a memcpy of the same bytes. Key arrays move as one block per
// curve, so the read should stay within twice the copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "animation/AnimationClip.h"
#include "animation/AnimationClipBytes.h"
#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/Object.h"

namespace
{
AnimationClip* NewClip()
{
    return static_cast<AnimationClip*>(CreateObjectOfClass(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

// Builds and serializes the clip on the first call only and returns the same bytes afterwards, so
// both benchmarks work on identical data. That first call also starts the engine runtime, so it
// has to come before any other object is created.
const std::vector<uint8_t>& ClipBytes()
{
    static std::vector<uint8_t> bytes = [] {
        // Naming the clip's own code links its class registration in.
        SetClipStatesHook(nullptr);
        StartEngineRuntime();
        AnimationClip* clip = NewClip();
        clip->SetName("Bench");
        // The path carries c, so no two curves share one: c = 99 is the last rotation curve, c =
        // 100 the first position curve and c = 150 the first float curve.
        for (int c = 0; c < 200; ++c)
        {
            const std::string path = "Root/Bone" + std::to_string(c);
            if (c < 100)
            {
                QuaternionCurve curve;
                curve.path = path;
                // Keys lie 1/30 s apart, so the last one, k = 59, is at about 1.97 s.
                for (int k = 0; k < 60; ++k)
                    curve.curve.AddKey(QuaternionKeyframe(k / 30.0f, Quaternionf(0, 0, 0, 1)));
                clip->GetRotationCurves().push_back(std::move(curve));
            }
            else if (c < 150)
            {
                Vector3Curve curve;
                curve.path = path;
                for (int k = 0; k < 60; ++k)
                    curve.curve.AddKey(Vector3Keyframe(k / 30.0f, Vector3f((float)k, 0, 0)));
                clip->GetPositionCurves().push_back(std::move(curve));
            }
            else
            {
                FloatCurve curve;
                curve.path = path;
                curve.attribute = "m_Alpha";
                curve.classID = 23;
                for (int k = 0; k < 60; ++k)
                    curve.curve.AddKey(Keyframe(k / 30.0f, (float)k));
                clip->GetFloatCurves().push_back(std::move(curve));
            }
        }
        std::vector<uint8_t> written = WriteAnimationClipBytes(*clip);
        DeleteObject(clip);
        return written;
    }();
    return bytes;
}

void BM_ReadClip(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = ClipBytes();
    // One clip, created once ClipBytes has started the runtime, is the target of every read, which
    // keeps object creation and deletion out of the timing.
    AnimationClip* clip = NewClip();
    for (auto _ : state)
    {
        const bool ok = ReadAnimationClipBytes(*clip, bytes);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
    DeleteObject(clip);
}
BENCHMARK(BM_ReadClip);

void BM_CopyClipBytes(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = ClipBytes();
    // Allocated before the loop so that only the copy is timed.
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler assume the copied bytes are read, so it cannot drop the memcpy as a
        // dead store.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(BM_CopyClipBytes);
}  // namespace

BENCHMARK_MAIN();
