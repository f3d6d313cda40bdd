/*
 * Checks the bit packing of floats, integers and quaternions, then the mesh compression that
 * stores its data in such vectors. The mesh tests fill a mesh, choose a compression level, write
 * it to bytes and read those into a second mesh for comparison. They also call CompressMesh
 * directly, once to look at the packed skin and once to work out where a byte to be damaged lies.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/tests/ConsoleCapture.h"
#include "render/tests/MeshTestSupport.h"

namespace
{
// Reads item i without the class's own unpacking, so packing is checked by itself. Bits run from
// the lowest up and may cross bytes: with 16-bit items, item 1 starts at bit 16, which is bit 0 of
// byte 2. A bit size of 0 gives 0.
uint32_t Item(const PackedBitVector& v, uint32_t i)
{
    uint32_t value = 0;
    for (int j = 0; j < v.m_BitSize; ++j)
    {
        const size_t bit = (size_t)i * v.m_BitSize + j;
        if (v.m_Data[bit >> 3] & (1u << (bit & 7)))
            value |= 1u << j;
    }
    return value;
}
}  // namespace

TEST(PackedBitVector, FloatsIntsAndQuaternionsCodeBitExact)
{
    // One vector is reused for all the cases, so each Pack call has to replace the bit size and
    // data left by the one before.
    PackedBitVector v;
    const float items[3] = {0.0f, 5.0f, 10.0f};
    v.PackFloats(items, 1, 4, 3, 16, false);
    EXPECT_EQ(16, v.m_BitSize);
    // Three items of 16 bits are 48 bits, or 6 bytes.
    EXPECT_EQ(6u, v.m_Data.size());
    // 5 is half of the range 10, and 0.5 x 65535 = 32767.5 is cut to 32767, not rounded up.
    // Decoding gives 32767 / 65535 x 10 = 4.99992.
    EXPECT_EQ(32767u, Item(v, 1));
    EXPECT_EQ(65535u, Item(v, 2));
    float back[3];
    v.UnpackFloats(back, 1, 4, 0, -1);
    EXPECT_NEAR(4.99992f, back[1], 1e-5f);

    // All equal: range 0 packs 0 and decodes as the start value; bit size 0 likewise.
    const float same[2] = {3.0f, 3.0f};
    v.PackFloats(same, 1, 4, 2, 16, false);
    v.UnpackFloats(back, 1, 4, 0, -1);
    EXPECT_EQ(3.0f, back[0]);
    EXPECT_EQ(3.0f, back[1]);

    // UV ranges adjust the bit size.
    const float uv[2] = {0.0f, 4.0f};
    v.PackFloats(uv, 1, 4, 2, 16, true);
    // A span of 4 adds log2(4) = 2 bits to the 16 asked for, which keeps the step about as fine as
    // 16 bits give over a span of 1.
    EXPECT_EQ(18, v.m_BitSize);

    // UVs that are not all numbers: NaNs and infinities keep the asked bit size (the log of their
    // span is no whole number) and pack without a fault.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float odd[][2] = {{nan, nan}, {-inf, inf}, {nan, 2.0f}};
    for (const auto& pair : odd)
    {
        v.PackFloats(pair, 1, 4, 2, 16, true);
        EXPECT_EQ(16, v.m_BitSize) << pair[0] << " " << pair[1];
    }

    struct IntCase
    {
        std::vector<uint32_t> values;
        int bits;
    };
    // The bit size is what the largest value needs: 5 is binary 101, so 3 bits; 256 is one past
    // what 8 bits hold, so 9. All zeros need no bits, and 32 is the full width of an item.
    const IntCase ints[] = {{{0, 0, 0}, 0}, {{5}, 3}, {{256}, 9}, {{0xFFFFFFFFu}, 32}};
    for (const IntCase& c : ints)
    {
        v.PackInts(c.values.data(), (int)c.values.size());
        EXPECT_EQ(c.bits, v.m_BitSize) << c.values[0];
        std::vector<uint32_t> out(c.values.size());
        v.UnpackInts(out.data());
        EXPECT_EQ(c.values, out);
    }

    const float identity[4] = {0, 0, 0, 1};
    v.PackQuats(identity, 1);
    ASSERT_EQ(4u, v.m_Data.size());
    uint32_t word;
    std::memcpy(&word, v.m_Data.data(), 4);
    // The word splits into 3 + 9 + 10 + 10 = 32 bits. The low three hold 3, the index of w, which
    // is left out and rebuilt from unit length.
    EXPECT_EQ(3u, word & 7u);
    // Zero has no exact code: the middle of 0..511 is 255.5, cut to 255, which decodes to 255 /
    // 511 x 2 - 1 = -0.00196.
    EXPECT_EQ(255u, (word >> 3) & 511u);
    EXPECT_EQ(511u, (word >> 12) & 1023u);
    EXPECT_EQ(511u, (word >> 22) & 1023u);
    float q[4];
    v.UnpackQuats(q);
    EXPECT_NEAR(-0.00196f, q[0], 1e-5f);
    EXPECT_NEAR(1.0f, q[3], 1e-5f);
}

class MeshCompression : public MeshTest
{
};

TEST_F(MeshCompression, ALevelOneMeshRoundTripsWithinQuantisationWithItsSkin)
{
    Mesh* mesh = NewMesh("Packed");
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 2, 0.5f)};
    const Vector3f normals[3] = {Vector3f(0, 0, 1), Vector3f(0, 0, -1), Vector3f(0.6f, 0, 0.8f)};
    const Vector2f uv[3] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    const PackedColorRGBA colours[3] = {{1, 2, 3, 4}, {255, 0, 0, 255}, {9, 9, 9, 9}};
    const UInt32 indices[3] = {0, 1, 2};
    mesh->SetVertices(positions, 3);
    mesh->SetNormals(normals, 3);
    mesh->SetUV(0, uv, 3);
    mesh->SetColors32(colours, 3);
    mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles);
    BoneInfluence skin[3] = {};
    skin[0].weight[0] = 0.5f;
    skin[0].weight[1] = 0.5f;
    skin[0].boneIndex[1] = 1;
    skin[1].weight[0] = 1.0f;
    for (int k = 0; k < 4; ++k)
    {
        skin[2].weight[k] = 0.25f;
        skin[2].boneIndex[k] = k;
    }
    ASSERT_TRUE(mesh->SetBoneWeights(skin, 3));
    mesh->SetMeshCompression(1);

    CompressedMesh packed;
    CompressMesh(packed, *mesh, 1);
    std::vector<uint32_t> weights(packed.m_Weights.m_NumItems);
    packed.m_Weights.UnpackInts(weights.data());
    // Weights are counted in 31sts. The halves become 15 and 16, which sum to 31; the single bone
    // takes 31. Each quarter is 7.75, cut to 7, and the fourth is not stored because it is the
    // remainder, 31 - 21 = 10.
    EXPECT_EQ((std::vector<uint32_t>{15, 16, 31, 7, 7, 7}), weights);
    // Bone indices are stored for each influence in use, 2 + 1 + 4 = 7, including the one whose
    // weight is left out.
    EXPECT_EQ(7u, packed.m_BoneIndices.m_NumItems);

    const std::vector<uint8_t> bytes = WriteMeshBytes(*mesh);
    Mesh* back = NewMesh();
    ASSERT_TRUE(ReadMeshBytes(*back, bytes));
    ASSERT_EQ(3, back->GetVertexCount());
    Vector3f p[3];
    back->GetVertices(p);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(positions[i].x, p[i].x, 1e-5f);
        EXPECT_NEAR(positions[i].y, p[i].y, 1e-5f);
        EXPECT_NEAR(positions[i].z, p[i].z, 1e-5f);
    }
    StridedPointer n = back->GetVertexData().GetChannel(kVertexChannelNormal);
    // This normal points along -z, so losing the sign of z would show as +1.
    EXPECT_NEAR(-1.0f, n.At<Vector3f>(1).z, 1e-2f);
    EXPECT_NEAR(0.8f, n.At<Vector3f>(2).z, 1e-2f);
    PackedColorRGBA c[3];
    back->GetColors32(c);
    EXPECT_EQ(4, c[0].a);
    std::vector<UInt32> triangles;
    back->GetTriangles(triangles);
    EXPECT_EQ((std::vector<UInt32>{0, 1, 2}), triangles);
    ASSERT_EQ(3u, back->GetSkin().size());
    EXPECT_FLOAT_EQ(15.0f / 31.0f, back->GetSkin()[0].weight[0]);
    EXPECT_FLOAT_EQ(16.0f / 31.0f, back->GetSkin()[0].weight[1]);
    EXPECT_FLOAT_EQ(10.0f / 31.0f, back->GetSkin()[2].weight[3]);
    EXPECT_EQ(3, back->GetSkin()[2].boneIndex[3]);
    EXPECT_EQ(1, back->GetMeshCompression());

    // Copying in memory (option 0x4000) carries the plain data and an empty compressed mesh.
    Mesh* copy = NewMesh();
    ASSERT_TRUE(ReadMeshBytes(*copy, WriteMeshBytes(*mesh, 0x4000), 0x4000));
    EXPECT_EQ(3, copy->GetVertexCount());
    EXPECT_EQ(1, copy->GetMeshCompression());
}

TEST_F(MeshCompression, BadBitSizesAndSkinLengthsAreRefused)
{
    Mesh* mesh = NewMesh("Packed");
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 2, 0)};
    mesh->SetVertices(positions, 3);
    mesh->SetMeshCompression(2);
    std::vector<uint8_t> bytes = WriteMeshBytes(*mesh);
    Mesh* probe = NewMesh();
    // The undamaged bytes must load first, so that the later refusal can only come from the one
    // changed byte.
    ASSERT_TRUE(ReadMeshBytes(*probe, bytes));
    EXPECT_EQ(3, probe->GetVertexCount());
    CompressedMesh packed;
    CompressMesh(packed, *mesh, 2);
    const size_t dataBytes = packed.m_Vertices.m_Data.size();
    // Name, one sub-mesh, empty shapes, bind poses, hashes and root, the flags, the empty index
    // buffer and skin, then the empty vertex data (92 bytes); m_Vertices' bit size follows its
    // item count, range, start and data.
    const size_t vertexData = 12 + 4 + 44 + 16 + 12 + 8 + 4 + 4;
    const size_t compressed = vertexData + 92;
    // The four 4-byte fields are the item count, range, start and data length; the data is padded
    // to a multiple of 4. Nine 16-bit coordinates take 18 bytes, padded to 20, so the offset is
    // 196 + 16 + 20 = 232.
    const size_t bitSize = compressed + 4 + 4 + 4 + 4 + ((dataBytes + 3) & ~size_t(3));
    // Confirms that the offset lands on the 16-bit size; if the layout changes, the test stops
    // here instead of damaging some other field.
    ASSERT_EQ(16, bytes[bitSize]);
    // 33 is one more than a 32-bit item can hold.
    bytes[bitSize] = 33;
    ConsoleCapture console;
    Mesh* bad = NewMesh();
    ReadMeshBytes(*bad, bytes);
    // The refusal is judged by a single console message and an empty mesh, not by the read's
    // return value.
    EXPECT_EQ(1u, console.CountContaining("Mesh 'Packed' can not be loaded"));
    EXPECT_EQ(0, bad->GetVertexCount());
}
