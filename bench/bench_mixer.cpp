// The software mixer: 32 looping voices of 16-bit stereo in 1024-frame blocks, against a scalar
// loop that converts and sums the same samples (the goal is at most twice the loop's time).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/audio/AudioLibrary.h"

namespace
{
constexpr int kVoices = 32;
constexpr unsigned kBlock = 1024;
// One second at the 44100 Hz set as the default frequency; a frame is a left and a right sample.
constexpr unsigned kFrames = 44100;

std::vector<int16_t> Samples()
{
    std::vector<int16_t> samples(kFrames * 2);
    // The remainder runs from 0 to 65535, so the shifted value fits 16 bits exactly: i = 0 gives
    // -32768 and i = 1 gives -24849.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (int16_t)((i * 7919) % 65536 - 32768);
    return samples;
}

void BM_MixThirtyTwoStereoVoices(benchmark::State& state)
{
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->setOutput(FMOD::OUTPUTTYPE_NOSOUND);
    system->init(100, 0, nullptr);
    std::vector<int16_t> samples = Samples();
    FMOD::CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    // In bytes, not frames: 88,200 samples of 2 bytes make 176,400.
    info.length = (unsigned)(samples.size() * 2);
    info.numchannels = 2;
    info.defaultfrequency = 44100;
    info.format = FMOD::SOUND_FORMAT_PCM16;
    info.suggestedsoundtype = FMOD::SOUND_TYPE_RAW;
    FMOD::Sound* sound = nullptr;
    // Raw data has no header to describe it, so the format comes from info. Looping keeps the 32
    // voices sounding however many blocks the run mixes.
    system->createSound((const char*)samples.data(), FMOD::OPENMEMORY | FMOD::OPENRAW | FMOD::LOOP_NORMAL | FMOD::MODE_2D,
                        &info, &sound);
    for (int i = 0; i < kVoices; ++i)
    {
        FMOD::Channel* channel = nullptr;
        system->playSound(-1, sound, false, &channel);
        // At 1/32 each, the sum of 32 full-scale voices stays within -1 to 1.
        channel->setVolume(1.0f / kVoices);
    }
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
    {
        // The benchmark pulls each block itself, so the mixing is timed on this thread with no
        // device setting the pace.
        system->MixNoSound(kBlock, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock * kVoices);
    system->release();
}
BENCHMARK(BM_MixThirtyTwoStereoVoices);

void BM_ScalarSumThirtyTwoStereoVoices(benchmark::State& state)
{
    std::vector<int16_t> samples = Samples();
    std::vector<float> out(kBlock * 2);
    // Kept across iterations so that the loop walks through the samples as a playing voice does.
    size_t at = 0;
    for (auto _ : state)
    {
        for (float& v : out)
            v = 0.0f;
        for (int voice = 0; voice < kVoices; ++voice)
            for (unsigned i = 0; i < kBlock * 2; ++i)
                out[i] += samples[(at + i) % samples.size()] * (1.0f / 32768.0f) * (1.0f / kVoices);
        // Wraps as a looping voice would: after 43 blocks it is 88,064, and the next gives 90,112
        // - 88,200 = 1,912. Both sizes are even, so left samples stay in left slots.
        at = (at + kBlock * 2) % samples.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock * kVoices);
}
BENCHMARK(BM_ScalarSumThirtyTwoStereoVoices);
}  // namespace

BENCHMARK_MAIN();
