#include <gtest/gtest.h>

#include <vector>

#include "particles/ParticleBuffer.h"

namespace
{
// n particles whose every value is their index.
void Fill(ParticleBuffer& buffer, size_t n, float base = 0.0f)
{
    buffer.SetParticleCount(n);
    for (size_t i = 0; i < n; ++i)
    {
        const float v = base + (float)i;
        buffer.position[i] = buffer.velocity[i] = buffer.animatedVelocity[i] = Vector3f(v, v, v);
        buffer.rotation[i] = buffer.size[i] = buffer.lifetime[i] = buffer.startLifetime[i] = v;
        buffer.color[i] = PackedColorRGBA((uint8_t)v, 0, 0, 255);
        buffer.randomSeed[i] = (uint32_t)v;
    }
}
}  // namespace

TEST(ParticleBuffer, KillMovesTheLastParticleAndOptionalArraysFollow)
{
    ParticleBuffer buffer;
    Fill(buffer, 4);
    buffer.EnableAxis();
    buffer.EnableAngularVelocity();
    buffer.SetBirthAccumulatorCount(5);
    EXPECT_EQ(buffer.birthAccumulatorCount, 2);
    EXPECT_EQ(buffer.axis.size(), 4u);
    EXPECT_EQ(buffer.axis[3].y, 1.0f);
    EXPECT_EQ(buffer.angularVelocity[2], 0.0f);
    buffer.angularVelocity[3] = 7.0f;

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
    EXPECT_EQ(live.BytesPerParticle(), 72u);

    std::vector<uint8_t> block(5 * live.BytesPerParticle());
    ParticleBuffer view;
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
    SwapParallelEntries(a, b, nullptr, 0, 2);
    EXPECT_EQ(a[0], 3u);
    EXPECT_EQ(b[2], 4u);
}
