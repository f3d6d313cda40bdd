#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "particles/EmissionModules.h"
#include "particles/tests/ParticleTestSupport.h"

namespace
{
EmissionModule RateModule(float perSecond)
{
    EmissionModule emission;
    emission.rate.scalar = perSecond;
    emission.rate.isOptimized = emission.rate.BuildOptimizedForm();
    return emission;
}

}  // namespace

TEST(EmissionModule, StepsOfTheCycle)
{
    struct Step
    {
        int type;
        float from, to, dt;
        float speed;  // emitter speed (distance mode)
        int total, rateCount;
        float carry;
    };
    // Rate 10 per second, a cycle of 5 s, bursts of 5 at 0.05 and of 7 at 4.95; one accumulator
    // runs through the rows.
    const Step steps[] = {
        {0, 1.0f, 1.25f, 0.25f, 0, 2, 2, 0.5f},
        {0, 1.25f, 1.5f, 0.25f, 0, 3, 3, 0.0f},
        // The wrap adds the tail [4.75, 5] and the head [0, 0.25]: 5 particles and both bursts.
        {0, 4.75f, 0.25f, 0.5f, 0, 17, 5, 0.0f},
        // Before the clock passes 0 nothing is emitted.
        {0, -0.5f, -0.1f, 0.4f, 0, 0, 0, 0.0f},
        // Distance mode: at rest nothing, moving 3 units/s for 0.1 s gives 3; never bursts.
        {1, 0.0f, 0.1f, 0.1f, 0, 0, 0, 0.0f},
        {1, 0.0f, 0.1f, 0.1f, 3, 3, 3, 0.0f},
    };
    EmissionModule emission = RateModule(10.0f);
    emission.m_BurstCount = 2;
    emission.time[0] = 0.05f;
    emission.count[0] = 5;
    emission.time[1] = 4.95f;
    emission.count[1] = 7;
    EmissionAccumulator accumulator;
    int row = 0;
    for (const Step& s : steps)
    {
        emission.m_Type = s.type;
        int total = -1, rateCount = -1;
        emission.Emit(accumulator, total, rateCount, Vector3f(0, s.speed, 0), s.from, s.to, s.dt, 5.0f);
        EXPECT_EQ(total, s.total) << "row " << row;
        EXPECT_EQ(rateCount, s.rateCount) << "row " << row;
        EXPECT_NEAR(accumulator.carry, s.carry, 1e-5f) << "row " << row;
        ++row;
    }
    // An amount below 1e-4 gives the interval 1.
    EXPECT_NEAR(accumulator.interval, 1.0f / 3.0f, 1e-6f);
    emission.m_Type = 0;
    int total, rateCount;
    emission.Emit(accumulator, total, rateCount, Vector3f(), 2.0f, 2.000001f, 0.000001f, 5.0f);
    EXPECT_EQ(accumulator.interval, 1.0f);

    // A burst at exactly the cycle's end fires in the wrap step, one at 0 in the first step.
    emission.time[0] = 0.0f;
    emission.time[1] = 5.0f;
    EXPECT_EQ(emission.CountBursts(0.0f, 0.1f), 5);
    emission.Emit(accumulator, total, rateCount, Vector3f(), 4.95f, 0.0f, 0.05f, 5.0f);
    EXPECT_EQ(total - rateCount, 7);
}

TEST(EmissionModule, ReadClampsHold)
{
    EmissionModule emission;
    emission.rate.scalar = -3.0f;
    emission.m_BurstCount = 9;  // four slots stand behind the count
    emission.time[2] = -1.0f;
    EmissionModule readEmission;
    WriteThenRead(emission, readEmission);
    EXPECT_EQ(readEmission.rate.scalar, 0.0f);
    EXPECT_EQ(readEmission.m_BurstCount, 4);
    EXPECT_EQ(readEmission.time[2], 0.0f);
    EXPECT_EQ(readEmission.count[3], 30);
    EXPECT_EQ(readEmission.CountBursts(0.0f, 1.0f), 120);

    // A rate too large to count owes at most the per-step cap; one that is not a number owes none.
    EmissionModule huge = RateModule(3e38f);
    EmissionAccumulator accumulator;
    int total = 0, rateCount = 0;
    huge.Emit(accumulator, total, rateCount, Vector3f(), 0.0f, 2.0f, 2.0f, 5.0f);
    EXPECT_EQ(rateCount, 1000000000);
    huge.rate.scalar = std::nanf("");
    huge.Emit(accumulator, total, rateCount, Vector3f(), 2.0f, 2.5f, 0.5f, 5.0f);
    EXPECT_EQ(rateCount, 0);
    EXPECT_EQ(accumulator.carry, 0.0f);

    struct Case
    {
        float lifetime, expectedLifetime;
        int maxParticles, expectedMax;
    };
    const Case cases[] = {{0.01f, 0.05f, -5, 0}, {1e6f, 100000.0f, 20, 20}, {2.0f, 2.0f, 0, 0},
                          {std::nanf(""), 0.05f, 1, 1}};
    for (const Case& c : cases)
    {
        InitialModule initial;
        initial.enabled = false;  // forced on by every walk
        initial.startLifetime.scalar = c.lifetime;
        initial.startSize.scalar = -1.0f;
        initial.maxNumParticles = c.maxParticles;
        InitialModule read;
        WriteThenRead(initial, read);
        EXPECT_TRUE(read.enabled);
        EXPECT_FLOAT_EQ(read.startLifetime.scalar, c.expectedLifetime);
        EXPECT_EQ(read.startSize.scalar, 0.0f);
        EXPECT_EQ(read.maxNumParticles, c.expectedMax);
    }
}

TEST(InitialModule, ReseedsFromTheSystemSeedOrTheCounter)
{
    ResetAutomaticParticleSeedForTests();
    InitialModule a, b, automatic;
    a.Reseed(77);
    b.Reseed(77);
    EXPECT_EQ(a.random.Get(), b.random.Get());
    automatic.Reseed(0);
    EXPECT_EQ(automatic.random.x, 4920u);
    automatic.Reseed(0);
    EXPECT_EQ(automatic.random.x, 4921u);
    ResetAutomaticParticleSeedForTests();
}

TEST(InitialModule, StartValuesRepeatWithTheSeed)
{
    InitialModule a, b;
    for (InitialModule* m : {&a, &b})
    {
        m->startLifetime.minMaxState = kMMCTwoConstants;
        m->startLifetime.minCurve.m_Curve[0].value = 2.0f;
        m->startLifetime.maxCurve.m_Curve[0].value = 4.0f;
        m->startSize.minMaxState = kMMCTwoConstants;
        m->startSize.maxCurve.m_Curve[0].value = 3.0f;
        m->Reseed(4920);
    }
    Matrix4x4f emit;
    emit.SetIdentity();
    emit.m_Data[12] = 5.0f;
    ParticleBuffer first, second;
    first.SetParticleCount(3);
    second.SetParticleCount(3);
    a.Start(first, emit, 1, 1.0f, 5.0f);
    b.Start(second, emit, 1, 1.0f, 5.0f);

    // The first draw of seed 4920 is 963391810: fraction 0.845253348, colour weight 0x1C.
    const float f = 0.845253348f;
    EXPECT_FLOAT_EQ(first.lifetime[1], (1 - f) * 2.0f + f * 4.0f);
    EXPECT_FLOAT_EQ(first.startLifetime[1], first.lifetime[1]);
    EXPECT_FLOAT_EQ(first.size[1], f * 3.0f);
    EXPECT_EQ(first.position[1].x, 5.0f);
    EXPECT_EQ(first.velocity[1].z, 1.0f);
    for (size_t i = 1; i < 3; ++i)
    {
        EXPECT_EQ(first.randomSeed[i], second.randomSeed[i]);
        EXPECT_EQ(first.lifetime[i], second.lifetime[i]);
    }
    EXPECT_NE(first.randomSeed[1], first.randomSeed[2]);
}
