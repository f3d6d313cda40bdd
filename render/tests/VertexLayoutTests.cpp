/*
 * Checks how VertexData places channels in memory and moves data between layouts. Layouts are
 * first computed alone and compared with hand-worked offsets, strides and sizes; then buffers are
 * resized with live contents; last, CopyChannels converts between two buffers of different
 * formats. Tests that call Resize end with Deallocate, and fetch channel pointers again after each
 * Resize.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/tests/ConsoleCapture.h"
#include "gfx/device/VBO.h"

namespace
{
// Each argument is a channel mask in which bit c selects channel c: 35 = 1 + 2 + 32 puts channels
// 0, 1 and 5 in stream 0.
VertexData::StreamLayout Layout(UInt32 s0, UInt32 s1 = 0)
{
    VertexData::StreamLayout layout;
    layout.masks[0] = s0;
    layout.masks[1] = s1;
    return layout;
}
}

TEST(VertexLayout, SixChannelsInOneStreamAndTheSkinnedTwoStreamLayout)
{
    VertexData vd;
    vd.ComputeLayout(63, 4, GetStaticStreamLayout(), GetFullPrecisionFormats());
    EXPECT_EQ(60, vd.streams[0].stride);
    // Each offset is the sum of the sizes before it: 12, 12, 4, 8, 8 and 16 bytes, which end at
    // the stride of 60.
    const int offsets[6] = {0, 12, 24, 28, 36, 44};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(offsets[c], vd.channels[c].offset) << "channel " << c;
    EXPECT_EQ(240u, vd.dataSize);
    EXPECT_EQ(63u, vd.currentChannels);

    vd.ComputeLayout(63, 3, Layout(35, 28), GetFullPrecisionFormats());
    EXPECT_EQ(40, vd.streams[0].stride);
    EXPECT_EQ(0u, vd.streams[0].offset);
    EXPECT_EQ(20, vd.streams[1].stride);
    EXPECT_EQ(128u, vd.streams[1].offset);  // 120 rounded up to 16
    // The second stream adds 3 × 20 bytes at 128, and the end is not rounded up to 16.
    EXPECT_EQ(188u, vd.dataSize);
    EXPECT_EQ(1, vd.channels[kVertexChannelUV].stream);
    EXPECT_EQ(4, vd.channels[kVertexChannelUV].offset);
    // Bytes per vertex over both streams, 40 + 20, without the padding between them.
    EXPECT_EQ(60u, vd.vertexSize);

    // Absent channels are all zero and give no address.
    vd.ComputeLayout(1, 3, GetStaticStreamLayout(), GetFullPrecisionFormats());
    // The same object held a normal in the layouts above, so this also shows that a new layout
    // clears the old entries.
    EXPECT_EQ(0, vd.channels[kVertexChannelNormal].dimension);
    EXPECT_EQ(nullptr, vd.GetChannel(kVertexChannelNormal).address);
}

TEST(VertexLayout, GrowingKeepsTheFirstVerticesAndNewBytesAreZero)
{
    VertexData vd;
    vd.Resize(10, 1 | 8, GetStaticStreamLayout(), GetFullPrecisionFormats());
    StridedPointer p = vd.GetChannel(kVertexChannelPosition);
    for (int i = 0; i < 10; ++i)
        p.At<float>(i) = (float)i + 1;
    vd.Resize(20, 1 | 8, GetStaticStreamLayout(), GetFullPrecisionFormats());
    p = vd.GetChannel(kVertexChannelPosition);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ((float)i + 1, p.At<float>(i));
    for (int i = 10; i < 20; ++i)
        EXPECT_EQ(0.0f, p.At<float>(i));

    // Adding a channel re-lays out and keeps the positions.
    vd.Resize(20, 1 | 2 | 8, GetStaticStreamLayout(), GetFullPrecisionFormats());
    p = vd.GetChannel(kVertexChannelPosition);
    // The normal widens the stride from 12 + 8 to 32, so vertex 6 moves from byte 120 to 192 and
    // must be copied vertex by vertex.
    EXPECT_EQ(32, p.stride);
    EXPECT_EQ(7.0f, p.At<float>(6));
    vd.Deallocate();
}

TEST(VertexLayout, ConversionsHalfAndByteToFloatAndEqualFormatsOfOtherDimensions)
{
    VertexData::ChannelFormats reduced = GetFullPrecisionFormats();
    reduced.pairs[kVertexChannelNormal][0] = kChannelFormatFloat16;
    reduced.pairs[kVertexChannelNormal][1] = 4;
    reduced.pairs[kVertexChannelTangent][0] = kChannelFormatByte;
    reduced.pairs[kVertexChannelTangent][1] = 4;
    reduced.pairs[kVertexChannelUV][1] = 3;  // float × 3 to float × 2: two components copied
    VertexData source;
    source.Resize(1, 2 | 8 | 32, GetStaticStreamLayout(), reduced);
    // The target normal has three floats, so the fourth half is dropped.
    const UInt16 halves[4] = {0x3C00, 0xC000, 0x0001, 0x7C00};  // 1, -2, smallest subnormal, +inf
    std::memcpy(source.GetChannel(kVertexChannelNormal).address, halves, 8);
    const UInt8 bytes[4] = {0, 255, 0, 255};
    std::memcpy(source.GetChannel(kVertexChannelTangent).address, bytes, 4);
    const float uv[3] = {0.25f, 0.75f, 9.0f};
    std::memcpy(source.GetChannel(kVertexChannelUV).address, uv, 12);

    VertexData target;
    target.Resize(1, 2 | 8 | 32, GetStaticStreamLayout(), GetFullPrecisionFormats());
    VertexData::CopyChannels(1, 2 | 8 | 32, source, target);
    const float* n = reinterpret_cast<const float*>(target.GetChannel(kVertexChannelNormal).address);
    EXPECT_EQ(1.0f, n[0]);
    EXPECT_EQ(-2.0f, n[1]);
    EXPECT_FLOAT_EQ(5.9604645e-8f, n[2]);
    const float* t = reinterpret_cast<const float*>(target.GetChannel(kVertexChannelTangent).address);
    // Bytes spread over the signed range: 0 becomes -1 and 255 becomes 1.
    EXPECT_EQ(-1.0f, t[0]);
    EXPECT_EQ(1.0f, t[1]);
    const float* u = reinterpret_cast<const float*>(target.GetChannel(kVertexChannelUV).address);
    EXPECT_EQ(0.25f, u[0]);
    EXPECT_EQ(0.75f, u[1]);

    // Float to half is not a conversion the layout makes.
    ConsoleCapture console;
    // Source and target swap roles here, and the capture must already exist to count the message.
    VertexData::CopyChannels(1, 2, target, source);
    EXPECT_EQ(1u, console.CountContaining("Unsupported conversion of vertex formats"));
    source.Deallocate();
    target.Deallocate();
}
