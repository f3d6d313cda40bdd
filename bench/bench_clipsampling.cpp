// 200 curves with a key every 1/30 s over 10 s, played forward at 60 Hz for 10 s: sampled from a
// streamed clip (each frame applies only the keys passed since the previous sample) against the
// same curves evaluated from AnimationCurve keys one by one. The streamed form should take at most
// half the time. A backward jump costs one replay of the stream up to the new time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "animation/BlobTransfer.h"
#include "animation/kinerva/ClipSampling.h"
#include "foundation/math/AnimationCurve.h"

using namespace kinerva;

namespace
{
constexpr int kCurves = 200;
constexpr int kKeys = 301;

uint32_t Word(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, sizeof(w));
    return w;
}

float Value(int curve, int key) { return std::sin(0.1f * (float)curve + 0.2f * (float)key); }

struct Curves
{
    memory::ChainedAllocator arena;
    Clip* clip = nullptr;
    std::vector<AnimationCurve> curves;

    Curves()
    {
        std::vector<uint32_t> words;
        curves.resize(kCurves);
        for (int k = 0; k < kKeys; ++k)
        {
            const float time = (float)k / 30.0f;
            words.push_back(Word(time));
            words.push_back(kCurves);
            for (int c = 0; c < kCurves; ++c)
            {
                // The linear segment towards the next key (flat after the last).
                const float v = Value(c, k), next = k + 1 < kKeys ? Value(c, k + 1) : v;
                words.push_back((uint32_t)c);
                words.push_back(Word(0));
                words.push_back(Word(0));
                words.push_back(Word((next - v) * 30.0f));
                words.push_back(Word(v));
                curves[(size_t)c].AddKey(Keyframe(time, v));
            }
        }
        words.push_back(Word(std::numeric_limits<float>::infinity()));
        words.push_back(1);
        for (uint32_t w : {0u, 0u, 0u, 0u, 0u})
            words.push_back(w);
        clip = blob_detail::NewRecord<Clip>(arena, 4);
        uint32_t* data = blob_detail::NewArray<uint32_t>(arena, (uint32_t)words.size(), 4);
        std::memcpy(data, words.data(), words.size() * sizeof(uint32_t));
        clip->m_StreamedClip.data.m_Data.Set(data);
        clip->m_StreamedClip.data.m_Count = (uint32_t)words.size();
        clip->m_StreamedClip.curveCount = kCurves;
    }
};

Curves& Shared()
{
    static Curves curves;
    return curves;
}

void BM_StreamedForward60Hz(benchmark::State& state)
{
    Curves& c = Shared();
    memory::KinervaAllocator allocator;
    ClipCache* cache = CreateClipCache(*c.clip, kCurves, allocator);
    std::vector<float> out(kCurves);
    for (auto _ : state)
    {
        for (int frame = 0; frame <= 600; ++frame)
        {
            const float t = (float)frame / 60.0f;
            SampleClip(*c.clip, t, *cache, out.data());
        }
        benchmark::DoNotOptimize(out.data());
    }
    DestroyClipCache(cache, allocator);
}
BENCHMARK(BM_StreamedForward60Hz);

void BM_CurveKeysForward60Hz(benchmark::State& state)
{
    Curves& c = Shared();
    std::vector<float> out(kCurves);
    for (auto _ : state)
    {
        for (int frame = 0; frame <= 600; ++frame)
        {
            const float t = (float)frame / 60.0f;
            for (int i = 0; i < kCurves; ++i)
                out[(size_t)i] = c.curves[(size_t)i].Evaluate(t);
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_CurveKeysForward60Hz);

// From the end back to 5 s: the stream is replayed from its start once.
void BM_StreamedBackwardJump(benchmark::State& state)
{
    Curves& c = Shared();
    memory::KinervaAllocator allocator;
    ClipCache* cache = CreateClipCache(*c.clip, kCurves, allocator);
    std::vector<float> out(kCurves);
    for (auto _ : state)
    {
        state.PauseTiming();
        SampleClip(*c.clip, 10.0f, *cache, out.data());
        state.ResumeTiming();
        SampleClip(*c.clip, 5.0f, *cache, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    DestroyClipCache(cache, allocator);
}
BENCHMARK(BM_StreamedBackwardJump);
}  // namespace

BENCHMARK_MAIN();
