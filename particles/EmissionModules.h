#pragma once

#include <cstdint>

#include "core/serialize/SerializeTraits.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Vector3.h"
#include "particles/MinMaxCurve.h"
#include "particles/ParticleBuffer.h"
#include "particles/ParticleRandom.h"

// The base of every particle module: the switch, stored first and aligned before the module's own
// fields.
class ParticleSystemModule
{
public:
    bool enabled;

    explicit ParticleSystemModule(bool on) : enabled(on) {}
    virtual ~ParticleSystemModule() {}

    template <class TransferFunction>
    void TransferEnabled(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }
};

// The emission carry of one system between steps.
struct EmissionAccumulator
{
    float interval = 0.0f;  // seconds between rate-emitted particles of the last step
    float carry = 0.0f;     // fraction of a particle still owed
};

// One emission event kept for the closed-form replay: when (cycle time) and how long ago it
// happened, how its rate-emitted particles were spread over their step (the carry and the spacing
// in seconds), how many particles it made and how many of them came from the rate.
struct EmitReplayRecord
{
    float time;
    float age;
    float fraction;
    float spacing;
    int count;
    int rateCount;
    int unused;
};

// How many particles a step creates: a rate per second of cycle time or per unit of emitter
// travel, plus up to four bursts at cycle times.
class EmissionModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxBursts = 4;
    enum Type
    {
        kTime = 0,
        kDistance = 1,
    };

    int32_t m_Type;
    MinMaxCurve rate;
    float time[kMaxBursts];
    uint16_t count[kMaxBursts];
    uint8_t m_BurstCount;

    EmissionModule();

    // The particles of one step from tPrev to tNow (cycle seconds): the total and the part the rate
    // gives; updates the accumulator's interval and carry.
    void Emit(EmissionAccumulator& accumulator, int& total, int& rateCount, const Vector3f& emitterVelocity,
              float tPrev, float tNow, float dt, float duration);
    // Sum of the used bursts with from <= time < to.
    int CountBursts(float from, float to) const;

    void CheckConsistency();

    static const char* GetTypeString() { return "EmissionModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The start values of new particles, the gravity scale, the inherited emitter velocity, the
// particle cap and the emission generator. Always on.
class InitialModule : public ParticleSystemModule
{
public:
    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startRotation;
    float gravityModifier;
    float inheritVelocity;
    int32_t maxNumParticles;
    XorShift128 random;  // not serialised

    InitialModule();

    // From the system's seed, or the next automatic seed when it is 0.
    void Reseed(uint32_t systemSeed);

    // Start values of the particles [fromIndex, count) just appended, born at cycle time `time`
    // of a cycle lengthInSec long, at the emit matrix's position heading along its z axis. Two
    // generator draws per particle: the shared fraction and colour weight, then the seed.
    void Start(ParticleBuffer& particles, const Matrix4x4f& emitMatrix, size_t fromIndex, float time,
               float lengthInSec);
    // The closed-form replay of one record: appends its particles that are still alive now, with
    // the start values of their birth and the lifetime they have left.
    void StartFromRecord(ParticleBuffer& particles, const Matrix4x4f& emitMatrix, const EmitReplayRecord& record,
                         float lengthInSec);

    void CheckConsistency();

    static const char* GetTypeString() { return "InitialModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // Particle i's start values from its first draw r1 (all but the seed).
    void StartParticle(ParticleBuffer& particles, size_t i, uint32_t r1, float s, float lifetime,
                       float startLifetimeValue, const Vector3f& position, const Vector3f& direction);
};

// A curve's scalar clamped into [lo, hi] after a read (not a number gives lo), its fast forms
// rebuilt.
void ClampCurveScalar(MinMaxCurve& curve, float lo, float hi);

// Seeds a module generator as every module does: the system's seed or the next automatic one.
void ReseedParticleRandom(XorShift128& random, uint32_t systemSeed);

template <class TransferFunction>
void EmissionModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(rate, "rate");
    transfer.Transfer(count[0], "cnt0");
    transfer.Transfer(count[1], "cnt1");
    transfer.Transfer(count[2], "cnt2");
    transfer.Transfer(count[3], "cnt3");
    transfer.Transfer(time[0], "time0");
    transfer.Transfer(time[1], "time1");
    transfer.Transfer(time[2], "time2");
    transfer.Transfer(time[3], "time3");
    transfer.Transfer(m_BurstCount, "m_BurstCount");
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
        CheckConsistency();
}

template <class TransferFunction>
void InitialModule::Transfer(TransferFunction& transfer)
{
    enabled = true;
    TransferEnabled(transfer);
    transfer.Transfer(startLifetime, "startLifetime");
    transfer.Transfer(startSpeed, "startSpeed");
    transfer.Transfer(startColor, "startColor");
    transfer.Transfer(startSize, "startSize");
    transfer.Transfer(startRotation, "startRotation");
    transfer.Transfer(gravityModifier, "gravityModifier");
    transfer.Transfer(inheritVelocity, "inheritVelocity");
    transfer.Transfer(maxNumParticles, "maxNumParticles");
    if constexpr (TransferFunction::kIsReading)
        CheckConsistency();
}
