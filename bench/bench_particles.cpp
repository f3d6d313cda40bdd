// Particle value evaluation: the two-cubic fast form of a small curve against the keyed curve's
// own evaluation, over times that jump around the curve (as particles of different ages do).
#include <benchmark/benchmark.h>

#include "particles/MinMaxCurve.h"

namespace
{
constexpr int kEvaluations = 10000000;

MinMaxCurve MakeThreeKeyCurve()
{
    MinMaxCurve value;
    value.minMaxState = kMMCCurve;
    value.maxCurve = AnimationCurve();
    value.maxCurve.AddKey(Keyframe(0.0f, 0.0f, 0.0f, 3.0f));
    value.maxCurve.AddKey(Keyframe(0.4f, 1.0f, 0.0f, 0.0f));
    value.maxCurve.AddKey(Keyframe(1.0f, 0.2f, -1.0f, 0.0f));
    value.isOptimized = value.BuildOptimizedForm();
    return value;
}

// Golden-ratio steps: every evaluation lands far from the previous one.
inline float NextTime(float t)
{
    t += 0.618034f;
    return t >= 1.0f ? t - 1.0f : t;
}

void BM_CurveFastForm(benchmark::State& state)
{
    MinMaxCurve value = MakeThreeKeyCurve();
    for (auto _ : state)
    {
        float t = 0.0f, sum = 0.0f;
        for (int i = 0; i < kEvaluations; ++i)
        {
            sum += value.Evaluate(t, 0.5f);
            t = NextTime(t);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CurveFastForm)->Unit(benchmark::kMillisecond);

void BM_CurveKeyed(benchmark::State& state)
{
    MinMaxCurve value = MakeThreeKeyCurve();
    for (auto _ : state)
    {
        float t = 0.0f, sum = 0.0f;
        for (int i = 0; i < kEvaluations; ++i)
        {
            sum += value.maxCurve.Evaluate(t) * value.scalar;
            t = NextTime(t);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CurveKeyed)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
