/*
 * Checks that ParticleBuffer keeps its parallel per-particle arrays in step while particles are
 * moved, appended or laid over outside memory, and that two step functions agree with a plain
 * killing walk. Two tests work by hand: Fill marks particles with their index, so a slot's value
 * tells which particle ended up there. The last test builds random buffers, copies each three
 * times, and runs KillingWalk on one copy as the reference. AgeAndMoveParticles and
 * AgeAndMoveParticlesScalar run on the other two, and SameBits compares the survivors. The steps
 * change their buffer in place, so each needs its own copy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "particles/ParticleBuffer.h"
#include "particles/ParticleRandom.h"

namespace
{
// n particles whose every value is their index.
void Fill(ParticleBuffer& buffer, size_t n, float base = 0.0f)
{
    buffer.SetParticleCount(n);
    for (size_t i = 0; i < n; ++i)
    {
        // With base 10, particle 2 holds 12, which tells it apart from particles of a buffer
        // filled from 0.
        const float v = base + (float)i;
        buffer.position[i] = buffer.velocity[i] = buffer.animatedVelocity[i] = Vector3f(v, v, v);
        buffer.rotation[i] = buffer.size[i] = buffer.lifetime[i] = buffer.startLifetime[i] = v;
        // The value must fit in a byte, since converting a float outside that range to uint8_t is
        // undefined; base + n may not exceed 256.
        buffer.color[i] = PackedColorRGBA((uint8_t)v, 0, 0, 255);
        buffer.randomSeed[i] = (uint32_t)v;
    }
}
}  // namespace

TEST(ParticleBuffer, KillMovesTheLastParticleAndOptionalArraysFollow)
{
    ParticleBuffer buffer;
    Fill(buffer, 4);
    // Enabled after the fill, so the optional arrays must size themselves to the four particles
    // already there and take defaults: y 1 for an axis, 0 for angular velocity.
    buffer.EnableAxis();
    buffer.EnableAngularVelocity();
    buffer.SetBirthAccumulatorCount(5);
    EXPECT_EQ(buffer.birthAccumulatorCount, 2);
    EXPECT_EQ(buffer.axis.size(), 4u);
    EXPECT_EQ(buffer.axis[3].y, 1.0f);
    EXPECT_EQ(buffer.angularVelocity[2], 0.0f);
    buffer.angularVelocity[3] = 7.0f;

    // The destination comes first, then the source. The move leaves the count alone, so the shrink
    // has to follow it; the other way round, slot 3 would be gone before it was read. The order is
    // now 0, 3, 2.
    buffer.MoveParticle(1, 3);
    buffer.SetParticleCount(3);
    EXPECT_EQ(buffer.position[1].x, 3.0f);
    EXPECT_EQ(buffer.randomSeed[1], 3u);
    EXPECT_EQ(buffer.angularVelocity[1], 7.0f);
    EXPECT_EQ(buffer.birthAccumulators[1].size(), 3u);
    // Killing the last particle: it moves onto itself.
    buffer.MoveParticle(2, 2);
    buffer.SetParticleCount(2);
    EXPECT_EQ(buffer.lifetime[1], 3.0f);
    EXPECT_EQ(buffer.GetParticleCount(), 2u);
}

TEST(ParticleBuffer, AppendAndExternalMemory)
{
    ParticleBuffer live, pending;
    Fill(live, 2);
    // Only the receiving buffer has axes, so Append has to give the three new particles a default
    // axis.
    live.EnableAxis();
    Fill(pending, 3, 10.0f);
    live.Append(pending);
    ASSERT_EQ(live.GetParticleCount(), 5u);
    EXPECT_EQ(live.size[4], 12.0f);
    EXPECT_EQ(live.axis[4].y, 1.0f);  // the source had no axes

    ParticleBuffer full;
    full.EnableAxis();
    full.EnableAngularVelocity();
    full.SetBirthAccumulatorCount(2);
    EXPECT_EQ(full.BytesPerParticle(), ParticleBuffer::kMaxBytesPerParticle);
    // Three vectors take 36 bytes, the six four-byte values 24 and the axis 12, which makes 72.
    // The offsets checked below follow the same layout, one whole array after another: rotation
    // starts at 180 and axis at 300 for five particles.
    EXPECT_EQ(live.BytesPerParticle(), 72u);

    std::vector<uint8_t> block(5 * live.BytesPerParticle());
    ParticleBuffer view;
    // The axis is switched on before the memory is attached, because the set of arrays decides how
    // the block is divided.
    view.EnableAxis();
    view.AttachExternalMemory(block.data(), 5);
    ASSERT_EQ(view.GetParticleCount(), 5u);
    EXPECT_FALSE(view.position.owns_data());
    ParticleBuffer::CopyRange(view, live, 0);
    EXPECT_EQ((const void*)view.position.data(), (const void*)block.data());
    EXPECT_EQ((const uint8_t*)view.rotation.data(), block.data() + 3 * 12 * 5);
    EXPECT_EQ((const uint8_t*)view.axis.data(), block.data() + (36 + 24) * 5);
    EXPECT_EQ(view.startLifetime[3], 11.0f);

    uint32_t a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    // Swaps entries 0 and 2 in both arrays; the third array may be null.
    SwapParallelEntries(a, b, nullptr, 0, 2);
    EXPECT_EQ(a[0], 3u);
    EXPECT_EQ(b[2], 4u);
}

namespace
{
// The step's walk as it kills one particle at a time: a dead particle takes the last one's place
// at once, and that one is aged and moved there in turn.
size_t KillingWalk(ParticleBuffer& ps, size_t from, const ParticleStepValues& step)
{
    // The count shrinks only in this local, so the caller must take the returned value as the
    // number of survivors. Slots before from are not stepped but are included in it.
    size_t count = ps.GetParticleCount();
    const float dt = step.dt;
    const bool turning = ps.hasAngularVelocity;
    for (size_t i = from; i < count;)
    {
        if (step.resetStep)
        {
            if (step.falling)
                ps.velocity[i] = ps.velocity[i] + step.velocityStep;
            ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
            if (turning)
                ps.angularVelocity[i] = 0.0f;
        }
        ps.lifetime[i] -= dt;
        // The comparison is strict, so a lifetime of exactly zero lives on, and so does a NaN, for
        // which it is false.
        if (ps.lifetime[i] < 0.0f)
        {
            ps.MoveParticle(i, count - 1);
            count -= 1;
            // The index stays put, because slot i now holds a particle that has not been stepped
            // yet.
            continue;
        }
        ps.position[i] = ps.position[i] + (ps.velocity[i] + ps.animatedVelocity[i]) * dt;
        if (turning)
            ps.rotation[i] += ps.angularVelocity[i] * dt;
        ++i;
    }
    return count;
}

// Compares bytes rather than values, so equal NaNs match and 0.0 differs from -0.0. Both arrays
// need at least n elements; for n 0 the data pointers are not touched.
template <class T>
bool SameBits(const dynamic_array<T>& a, const dynamic_array<T>& b, size_t n)
{
    return n == 0 || std::memcmp(a.data(), b.data(), n * sizeof(T)) == 0;
}
}  // namespace

// The walk without a kill branch (four particles a round, and one at a time) against the walk that
// kills as it goes, over random buffers: the same count, and every array of the survivors the same
// to the bit, including signed zeros, infinities and NaNs among the values, lifetimes that reach
// exactly zero, and dead runs at the end of the buffer.
TEST(ParticleBuffer, TheStepWithoutKillBranchMatchesTheKillingWalk)
{
    XorShift128 random(77);
    const float specials[] = {0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                              1e-38f, -3.5f};
    auto value = [&]() {
        // About one draw in 23 gives a special value; the rest lie between -20 and 20.
        const uint32_t r = random.Get();
        if (r % 23 == 0)
            return specials[(r >> 8) % 7];
        return ((float)(r >> 8) / (float)(1u << 24) - 0.5f) * 40.0f;
    };
    int deadSeen = 0;
    for (int trial = 0; trial < 600; ++trial)
    {
        SCOPED_TRACE(trial);
        const size_t n = random.Get() % 70;
        // The start may equal n, which leaves nothing to step.
        const size_t from = n == 0 ? 0 : (random.Get() % 3 == 0 ? random.Get() % (n + 1) : 0);
        ParticleStepValues step;
        step.dt = trial % 50 == 0 ? specials[(trial / 50) % 7] : 0.001f + (float)(random.Get() % 1000) / 10000.0f;
        step.resetStep = random.Get() % 2 == 0;
        step.falling = random.Get() % 3 != 0;
        step.velocityStep = Vector3f(value(), value(), value());
        // How many die: none, a few, about half, nearly all.
        const uint32_t deathShares[4] = {0, 5, 50, 95};
        const uint32_t deathShare = deathShares[trial % 4];

        ParticleBuffer original;
        original.SetParticleCount(n);
        if (random.Get() % 2)
            original.EnableAngularVelocity();
        if (random.Get() % 2)
            original.EnableAxis();
        original.SetBirthAccumulatorCount((int)(random.Get() % 3));
        for (size_t i = 0; i < n; ++i)
        {
            original.position[i] = Vector3f(value(), value(), value());
            original.velocity[i] = Vector3f(value(), value(), value());
            original.animatedVelocity[i] = Vector3f(value(), value(), value());
            original.rotation[i] = value();
            if (original.hasAngularVelocity)
                original.angularVelocity[i] = value();
            original.size[i] = value();
            original.color[i] = PackedColorRGBA((uint8_t)i, (uint8_t)random.Get(), 0, 255);
            original.randomSeed[i] = random.Get();
            const uint32_t fate = random.Get() % 100;
            float life = std::fabs(value()) + step.dt + 0.01f;
            // The lifetime becomes at most 0.099 of the step, so with an ordinary step it turns
            // negative.
            if (fate < deathShare)
                life = (float)(random.Get() % 100) / 1000.0f * step.dt;
            else if (fate % 17 == 0)
                life = step.dt;  // reaches exactly zero: lives
            else if (fate % 19 == 0)
                life = specials[random.Get() % 7];
            original.lifetime[i] = life;
            original.startLifetime[i] = value();
            if (original.hasAxis)
                original.axis[i] = Vector3f(value(), value(), value());
            for (int k = 0; k < original.birthAccumulatorCount; ++k)
                original.birthAccumulators[k][i] = value();
        }
        ParticleBuffer expected, vector, scalar;
        for (ParticleBuffer* copy : {&expected, &vector, &scalar})
        {
            copy->hasAxis = original.hasAxis;
            copy->hasAngularVelocity = original.hasAngularVelocity;
            copy->SetBirthAccumulatorCount(original.birthAccumulatorCount);
            copy->SetParticleCount(n);
            ParticleBuffer::CopyRange(*copy, original, 0);
        }
        const size_t count = KillingWalk(expected, from, step);
        deadSeen += (int)(n - count);
        const size_t counts[2] = {AgeAndMoveParticles(vector, from, step), AgeAndMoveParticlesScalar(scalar, from, step)};
        const ParticleBuffer* results[2] = {&vector, &scalar};
        for (int r = 0; r < 2; ++r)
        {
            SCOPED_TRACE(r == 0 ? "four a round" : "one at a time");
            // A wrong count ends the test here, since count is the length used by the comparisons
            // below.
            ASSERT_EQ(counts[r], count);
            const ParticleBuffer& b = *results[r];
            EXPECT_TRUE(SameBits(expected.position, b.position, count));
            EXPECT_TRUE(SameBits(expected.velocity, b.velocity, count));
            EXPECT_TRUE(SameBits(expected.animatedVelocity, b.animatedVelocity, count));
            EXPECT_TRUE(SameBits(expected.rotation, b.rotation, count));
            if (expected.hasAngularVelocity)
            {
                EXPECT_TRUE(SameBits(expected.angularVelocity, b.angularVelocity, count));
            }
            EXPECT_TRUE(SameBits(expected.size, b.size, count));
            EXPECT_TRUE(SameBits(expected.color, b.color, count));
            EXPECT_TRUE(SameBits(expected.randomSeed, b.randomSeed, count));
            EXPECT_TRUE(SameBits(expected.lifetime, b.lifetime, count));
            EXPECT_TRUE(SameBits(expected.startLifetime, b.startLifetime, count));
            if (expected.hasAxis)
            {
                EXPECT_TRUE(SameBits(expected.axis, b.axis, count));
            }
            for (int k = 0; k < expected.birthAccumulatorCount; ++k)
            {
                EXPECT_TRUE(SameBits(expected.birthAccumulators[k], b.birthAccumulators[k], count));
            }
        }
    }
    // Guards against a run in which hardly anything dies. The death shares average 37.5 percent
    // over about 20,700 particles, so roughly 7,700 deaths, less those in skipped slots.
    EXPECT_GT(deadSeen, 5000);
}
