/*
 * Decides how many particles a step creates and gives new particles their start values. Emit turns
 * the rate into a fractional amount, adds it to the carry kept between steps, takes the whole
 * particles out and then adds the bursts. Start fills particles already appended to the buffer,
 * while StartFromRecord appends those of a past emission that are still alive. Both draw from the
 * module's one generator, so the number and order of draws decide the values of all later
 * particles.
 */
#include "particles/EmissionModules.h"

#include <algorithm>
#include <cmath>

void ClampCurveScalar(MinMaxCurve& curve, float lo, float hi)
{
    // Not a number reads as the lowest legal value.
    curve.scalar = curve.scalar >= lo ? std::min(curve.scalar, hi) : lo;
    // The fast forms have the scalar multiplied into their coefficients, so they are stale as soon
    // as it changes. The result must be kept, since evaluation chooses its path by isOptimized.
    curve.isOptimized = curve.BuildOptimizedForm();
}

namespace
{
constexpr float kUnbounded = 3.402823466e+38f;
constexpr float kBurstEndSlack = 1e-4f;
constexpr float kMaxParticlesPerStep = 1e9f;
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
        // These defaults stay unused until m_BurstCount is raised above 0.
        time[i] = 0.0f;
        count[i] = 30;
    }
}

int EmissionModule::CountBursts(float from, float to) const
{
    int total = 0;
    // The half-open test counts a burst on a step boundary once: with steps 0 to 0.5 and 0.5 to 1,
    // a burst at 0.5 belongs to the second.
    for (int i = 0; i < m_BurstCount && i < kMaxBursts; ++i)
        if (from <= time[i] && time[i] < to)
            total += count[i];
    return total;
}

void EmissionModule::Emit(EmissionAccumulator& accumulator, int& total, int& rateCount, const Vector3f& emitterVelocity,
                          float tPrev, float tNow, float dt, float duration)
{
    // The fraction 1 picks the maximum side of a two-sided rate. A negative or not-a-number rate
    // gives 0, as std::max then returns its first argument.
    auto rateAt = [this](float x) { return std::max(0.0f, rate.Evaluate(x, 1.0f)); };
    const float now = std::max(tNow, 0.0f);
    const float prev = std::max(tPrev, 0.0f);

    float amount;
    // By distance, a rate of 2 at speed 3 over 0.5 s owes 3 particles. By time, now < prev means
    // the cycle wrapped: with a duration of 5, going from 4.9 to 0.1 adds 0.1 s at the current
    // rate and 0.1 s at the rate of the cycle's end.
    if (m_Type == kDistance)
        amount = rateAt(tNow / duration) * dt * Magnitude(emitterVelocity);
    else if (now >= prev)
        amount = rateAt(now / duration) * (now - prev);
    else
        amount = rateAt(now / duration) * now + rateAt(1.0f) * (duration - prev);

    accumulator.interval = amount >= 1e-4f ? 1.0f / amount : 1.0f;
    accumulator.carry += amount;
    int n;
    // A carry of 0.4 plus an amount of 2.3 gives 2 particles and leaves 0.7 for the next step. Not
    // a number fails both comparisons and so reaches the branch below.
    if (accumulator.carry >= 0.0f && accumulator.carry < kMaxParticlesPerStep)
        n = (int)accumulator.carry;
    else
    {
        // A rate from data can be huge or not a number: the step owes at most the cap, and a
        // carry that cannot be counted starts again from 0.
        n = accumulator.carry >= kMaxParticlesPerStep ? (int)kMaxParticlesPerStep : 0;
        accumulator.carry = (float)n;
    }
    accumulator.carry -= (float)n;
    rateCount = n;
    total = n;

    // Bursts belong to cycle time, so distance emission leaves with the rate's particles alone.
    if (m_Type == kDistance)
        return;
    // On a wrap the old cycle is counted slightly past its end, so that a burst placed exactly at
    // the duration still fires.
    if (now >= prev)
        total += CountBursts(prev, now);
    else
        total += CountBursts(0.0f, now) + CountBursts(prev, duration + kBurstEndSlack);
}

void EmissionModule::CheckConsistency()
{
    ClampCurveScalar(rate, 0.0f, kUnbounded);
    // Four slots stand behind the count.
    if (m_BurstCount > kMaxBursts)
        m_BurstCount = kMaxBursts;
    // Runs after the count is clamped, which keeps the index inside the four slots.
    for (int i = 0; i < m_BurstCount; ++i)
        time[i] = time[i] >= 0.0f ? time[i] : 0.0f;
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
    ClampCurveScalar(startLifetime, 0.05f, 100000.0f);
    ClampCurveScalar(startSize, 0.0f, kUnbounded);
    if (maxNumParticles < 0)
        maxNumParticles = 0;
}

inline void InitialModule::StartParticle(ParticleBuffer& particles, size_t i, uint32_t r1, float s, float lifetime,
                                         float startLifetimeValue, const Vector3f& position, const Vector3f& direction)
{
    // Size and rotation share this fraction with the lifetime, which the callers evaluate from the
    // same draw, so the three vary together. The colour weight is bits 15 to 22 of that draw.
    const float f = XorShift128::ToFloat(r1);
    particles.color[i] = startColor.Evaluate(s, (r1 >> 15) & 0xFF);
    particles.size[i] = std::max(0.0f, startSize.Evaluate(s, f));
    particles.lifetime[i] = lifetime;
    particles.startLifetime[i] = startLifetimeValue;
    particles.rotation[i] = startRotation.Evaluate(s, f);
    particles.position[i] = position;
    particles.velocity[i] = direction;
    particles.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
    if (particles.hasAngularVelocity)
        particles.angularVelocity[i] = 0.0f;
    if (particles.hasAxis)
        particles.axis[i] = Vector3f(0.0f, 0.0f, 1.0f);
    for (int k = 0; k < particles.birthAccumulatorCount; ++k)
        particles.birthAccumulators[k][i] = 0.0f;
}

void InitialModule::Start(ParticleBuffer& particles, const Matrix4x4f& emitMatrix, size_t fromIndex, float time,
                          float lengthInSec)
{
    const float s = time / lengthInSec;
    const Vector3f position = emitMatrix.GetPosition();
    const Vector3f direction = emitMatrix.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    const size_t count = particles.GetParticleCount();
    // The generator as a local: a seed stored into the particles could otherwise write its state,
    // which every draw would load and store again.
    XorShift128 draws = random;
    for (size_t i = fromIndex; i < count; ++i)
    {
        const uint32_t r1 = draws.Get();
        const float lifetime = std::max(0.0f, startLifetime.Evaluate(s, XorShift128::ToFloat(r1)));
        StartParticle(particles, i, r1, s, lifetime, lifetime, position, direction);
        particles.randomSeed[i] = draws.Get();
    }
    // Without this write-back the next call would repeat the same draws.
    random = draws;
}

void InitialModule::StartFromRecord(ParticleBuffer& particles, const Matrix4x4f& emitMatrix,
                                    const EmitReplayRecord& record, float lengthInSec)
{
    if (record.count <= 0)
        return;
    const float s = record.time / lengthInSec;
    const Vector3f position = emitMatrix.GetPosition();
    const Vector3f direction = emitMatrix.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    const size_t first = particles.GetParticleCount();
    // Room is made for the whole record first; survivors are packed from `first` on, and the last
    // line cuts off the unused tail.
    particles.SetParticleCount(first + (size_t)record.count);
    size_t at = first;
    for (int k = 0; k < record.count; ++k)
    {
        // The same draws as the particle's birth: its shared fraction and colour weight, then (only
        // for a particle still alive) its seed.
        const uint32_t r1 = random.Get();
        const float lifetime = std::max(0.0f, startLifetime.Evaluate(s, XorShift128::ToFloat(r1)));
        // Rate particles are spread over their step: with age 1, spacing 0.1 and fraction 0.5,
        // particle 2 is 1.25 s old. Those from rateCount on take the record's age as it is.
        const float age = record.age + (k < record.rateCount ? record.spacing * (record.fraction + (float)k) : 0.0f);
        const float remaining = lifetime - age;
        // `at` does not advance for a dead particle, so the next survivor takes its slot.
        if (remaining < 0.0f)
            continue;
        StartParticle(particles, at, r1, s, remaining, lifetime, position, direction);
        particles.randomSeed[at] = random.Get();
        ++at;
    }
    particles.SetParticleCount(at);
}
