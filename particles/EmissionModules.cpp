#include "particles/EmissionModules.h"

#include <algorithm>
#include <cmath>

namespace
{
// A scalar changed after a read: the fast forms follow it.
void ClampScalar(MinMaxCurve& curve, float lo, float hi)
{
    curve.scalar = std::min(std::max(curve.scalar, lo), hi);
    curve.isOptimized = curve.BuildOptimizedForm();
}

constexpr float kUnbounded = 3.402823466e+38f;
constexpr float kBurstEndSlack = 1e-4f;
}  // namespace

void ReseedParticleRandom(XorShift128& random, uint32_t systemSeed)
{
    random.Seed(systemSeed != 0 ? systemSeed : NextAutomaticParticleSeed());
}

// ---- EmissionModule ----

EmissionModule::EmissionModule() : ParticleSystemModule(true), m_Type(kTime), m_BurstCount(0)
{
    for (int i = 0; i < kMaxBursts; ++i)
    {
        time[i] = 0.0f;
        count[i] = 30;
    }
}

int EmissionModule::CountBursts(float from, float to) const
{
    int total = 0;
    for (int i = 0; i < m_BurstCount && i < kMaxBursts; ++i)
        if (from <= time[i] && time[i] < to)
            total += count[i];
    return total;
}

void EmissionModule::Emit(EmissionAccumulator& accumulator, int& total, int& rateCount, const Vector3f& emitterVelocity,
                          float tPrev, float tNow, float dt, float duration)
{
    auto rateAt = [this](float x) { return std::max(0.0f, rate.Evaluate(x, 1.0f)); };
    const float now = std::max(tNow, 0.0f);
    const float prev = std::max(tPrev, 0.0f);

    float amount;
    if (m_Type == kDistance)
        amount = rateAt(tNow / duration) * dt * Magnitude(emitterVelocity);
    else if (now >= prev)
        amount = rateAt(now / duration) * (now - prev);
    else
        amount = rateAt(now / duration) * now + rateAt(1.0f) * (duration - prev);

    accumulator.interval = amount >= 1e-4f ? 1.0f / amount : 1.0f;
    accumulator.carry += amount;
    const int n = (int)accumulator.carry;
    accumulator.carry -= (float)n;
    rateCount = n;
    total = n;

    if (m_Type == kDistance)
        return;
    if (now >= prev)
        total += CountBursts(prev, now);
    else
        total += CountBursts(0.0f, now) + CountBursts(prev, duration + kBurstEndSlack);
}

void EmissionModule::CheckConsistency()
{
    ClampScalar(rate, 0.0f, kUnbounded);
    // Four slots stand behind the count.
    if (m_BurstCount > kMaxBursts)
        m_BurstCount = kMaxBursts;
    for (int i = 0; i < m_BurstCount; ++i)
        time[i] = std::max(time[i], 0.0f);
}

// ---- InitialModule ----

InitialModule::InitialModule()
    : ParticleSystemModule(true), gravityModifier(0.0f), inheritVelocity(0.0f), maxNumParticles(1000)
{
}

void InitialModule::Reseed(uint32_t systemSeed)
{
    ReseedParticleRandom(random, systemSeed);
}

void InitialModule::CheckConsistency()
{
    if (startLifetime.scalar < 0.05f)
        startLifetime.scalar = 0.05f;
    ClampScalar(startLifetime, 0.05f, 100000.0f);
    ClampScalar(startSize, 0.0f, kUnbounded);
    if (maxNumParticles < 0)
        maxNumParticles = 0;
}
