#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Quaternion.h"
#include "gfx/device/VBO.h"
#include "render/mesh/TransformVertices.h"

namespace
{
// Five vertices with all six channels interleaved in stream 0 (stride 60), filled with distinct values.
struct Source
{
    VertexData vd;
    Source(UInt32 mask)
    {
        vd.Resize(5, mask, GetStaticStreamLayout(), GetFullPrecisionFormats());
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            const StridedPointer p = vd.GetChannel(c);
            if (!p.address)
                continue;
            const int words = c == kVertexChannelColor ? 1 : c == kVertexChannelTangent ? 4 : c >= kVertexChannelUV ? 2 : 3;
            for (int v = 0; v < 5; ++v)
                for (int k = 0; k < words; ++k)
                {
                    const float value = 0.25f * (float)(v + 1) - 0.5f * (float)k + (float)c;
                    std::memcpy(p.address + (size_t)v * p.stride + 4 * k, &value, 4);
                }
        }
    }
    TransformVertexSources Sources() const
    {
        TransformVertexSources s;
        s.position = vd.GetChannel(kVertexChannelPosition);
        s.normal = vd.GetChannel(kVertexChannelNormal);
        s.color = vd.GetChannel(kVertexChannelColor);
        s.uv = vd.GetChannel(kVertexChannelUV);
        s.uv2 = vd.GetChannel(kVertexChannelUV2);
        s.tangent = vd.GetChannel(kVertexChannelTangent);
        return s;
    }
    ~Source() { vd.Deallocate(); }
};

std::vector<float> TransformedVertices(const TransformVertexSources& s, const Matrix4x4f& m, bool general, int& stride)
{
    std::vector<float> out(5 * 15 + 4, -7.0f);
    stride = TransformVertices(s, out.data(), m, 5, general);
    out.resize((size_t)(5 * stride / 4) + 4);
    return out;
}
}  // namespace

// The kernel path and the per-vertex path give the same vertices for every channel set the
// kernels take; sets they cannot take (a gap in the copied data, tangents without normals) take
// the per-vertex path on their own.
TEST(TransformVertices, KernelAndPerVertexPathsAgreeForEveryChannelSet)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, -2, 3), EulerToQuaternion(Vector3f(0.3f, 0.7f, -0.4f)), Vector3f(3, 3, 3));
    for (UInt32 mask : {1u, 1u | 2u, 1u | 2u | 32u, 1u | 4u, 1u | 2u | 4u | 8u, 63u, 1u | 4u | 16u, 1u | 32u, 1u | 8u | 16u})
    {
        Source source(mask);
        int fastStride = 0, generalStride = 0;
        const std::vector<float> fast = TransformedVertices(source.Sources(), m, false, fastStride);
        const std::vector<float> general = TransformedVertices(source.Sources(), m, true, generalStride);
        ASSERT_EQ(fastStride, generalStride);
        for (int i = 0; i < 5 * fastStride / 4; ++i)
            ASSERT_NEAR(general[(size_t)i], fast[(size_t)i], 1e-5f) << "mask " << mask << " word " << i;
        EXPECT_EQ(-7.0f, fast[(size_t)(5 * fastStride / 4)]) << "nothing written past the last vertex";
    }

    // The values: vertex 1 of all six channels.
    Source source(63);
    int stride = 0;
    const std::vector<float> out = TransformedVertices(source.Sources(), m, false, stride);
    ASSERT_EQ(60, stride);
    const float* v = out.data() + 15;
    const Vector3f p = m.MultiplyPoint3(Vector3f(0.5f, 0.0f, -0.5f));
    EXPECT_NEAR(p.x, v[0], 1e-5f);
    EXPECT_NEAR(p.z, v[2], 1e-5f);
    // Directions by the 3×3 part over the scale 3: a rotated, unscaled normal.
    const Vector3f n = m.MultiplyVector3(Vector3f(1.5f, 1.0f, 0.5f)) * (1.0f / 3.0f);
    EXPECT_NEAR(n.y, v[4], 1e-5f);
    float colour;
    std::memcpy(&colour, v + 6, 4);
    EXPECT_EQ(2.5f, colour);                     // copied unchanged
    EXPECT_EQ(3.5f, v[7]);                       // uv
    EXPECT_EQ(4.0f, v[10]);                      // uv2 y
    EXPECT_EQ(5.5f - 1.5f, v[14]);               // tangent w copied
}
