#include <cstring>
#include <fstream>
#include <iterator>

#include "core/serialize/TypeTree.h"
#include "core/serialize/TypeTreeDumper.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "foundation/tests/ConsoleCapture.h"
#include "render/tests/MeshTestSupport.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// A 3-vertex triangle with positions, uv and 3 indices.
void FillTriangle(Mesh& mesh)
{
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    const Vector2f uv[3] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    const UInt32 indices[3] = {0, 1, 2};
    mesh.SetVertices(positions, 3);
    mesh.SetUV(0, uv, 3);
    mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles);
}

Bytes ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

UInt32 U32(const Bytes& b, size_t at)
{
    UInt32 v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Offsets in the triangle's bytes ("Triangle" is 8 characters: the name takes 12 bytes).
constexpr size_t kFlags = 12 + 4 + 44 + 16 + 4 + 4 + 4;  // after sub-meshes, shapes, bind poses, hashes, root
constexpr size_t kIndexBuffer = kFlags + 8;
constexpr size_t kSkin = kIndexBuffer + 4 + 8;
constexpr size_t kVertexData = kSkin + 4;
constexpr size_t kStreams = kVertexData + 8 + 4 + 24 + 4;  // the first stream record
}  // namespace

class MeshSerialize : public MeshTest
{
};

TEST_F(MeshSerialize, TheTriangleWritesTheCheckedInBytesAndReadsBackEqual)
{
    Mesh* mesh = NewMesh("Triangle");
    FillTriangle(*mesh);
    const Bytes bytes = WriteMeshBytes(*mesh);
    const Bytes golden = ReadFile(QUARN_RENDER_TEST_DATA "/Triangle.mesh");
    ASSERT_FALSE(golden.empty());
    EXPECT_LT(golden.size(), 1024u);
    EXPECT_EQ(golden, bytes);

    // The five flag bytes (compression 0, stream compression 0, readable, keep vertices, keep
    // indices) and 3 bytes of padding.
    EXPECT_EQ((Bytes{0, 0, 1, 0, 0, 0, 0, 0}), Bytes(bytes.begin() + kFlags, bytes.begin() + kFlags + 8));
    EXPECT_EQ(6u, U32(bytes, kIndexBuffer));
    // Stream 0: mask 9, offset 0, then stride 20, divider 0, frequency 0 as bytes 20 0 0 0.
    EXPECT_EQ(9u, U32(bytes, kStreams));
    EXPECT_EQ(0u, U32(bytes, kStreams + 4));
    EXPECT_EQ((Bytes{20, 0, 0, 0}), Bytes(bytes.begin() + kStreams + 8, bytes.begin() + kStreams + 12));
    // The empty compressed mesh, all zero: five float-form vectors of 20 bytes (items, range,
    // start, byte count, bit size and padding) and six integer-form vectors of 12; then the bounds
    // and the usage flags.
    const size_t compressed = bytes.size() - 4 - 24 - (5 * 20 + 6 * 12);
    for (size_t i = compressed; i < compressed + 5 * 20 + 6 * 12; ++i)
        ASSERT_EQ(0, bytes[i]) << "byte " << i;

    Mesh* back = NewMesh();
    ASSERT_TRUE(ReadMeshBytes(*back, bytes));
    EXPECT_STREQ("Triangle", back->GetName());
    EXPECT_EQ(3, back->GetVertexCount());
    EXPECT_EQ(9u, back->GetAvailableChannels());
    Vector2f uv[3];
    back->GetUV(0, uv);
    EXPECT_EQ(1.0f, uv[1].x);
    std::vector<UInt32> triangles;
    back->GetTriangles(triangles);
    EXPECT_EQ((std::vector<UInt32>{0, 1, 2}), triangles);
    EXPECT_EQ(bytes, WriteMeshBytes(*back));
}

// The type tree describes the bytes the write walk makes, field by field: a skinned, compressed
// mesh with a blend shape walks every record type, and the listing of its bytes names them.
TEST_F(MeshSerialize, TheTypeTreeWalksTheBytesOfPlainAndCompressedMeshes)
{
    Mesh* mesh = NewMesh("Tree");
    FillTriangle(*mesh);
    BoneInfluence skin[3] = {};
    skin[1].weight[0] = 1.0f;
    mesh->SetBoneWeights(skin, 3);
    Matrix4x4f pose;
    pose.SetIdentity();
    mesh->SetBindposes(&pose, 1);
    BlendShapeData& shapes = mesh->GetBlendShapes();
    shapes.vertices.push_back(BlendShapeVertex{Vector3f(0, 0, 1), Vector3f(), Vector3f(), 2});
    shapes.shapes.push_back(MeshBlendShape{0, 1, false, false});
    shapes.fullWeights.push_back(100.0f);

    for (UInt8 compression : {0, 2})
    {
        mesh->SetMeshCompression(compression);
        TypeTree tree;
        BuildObjectTypeTree(*mesh, tree, 0);
        const Bytes bytes = WriteMeshBytes(*mesh);
        EngineString text;
        ASSERT_TRUE(DumpTypeTreeData(tree, bytes.data(), bytes.size(), text)) << text.c_str();
        const std::string listing(text.c_str());
        for (const char* expected :
             {"Base (Mesh)", "m_Name (string) = \"Tree\"", "m_SubMeshes (vector) [1]", "localAABB (AABB)",
              "m_Shapes (BlendShapeData)", "vertices (vector) [1]", "index (unsigned int) = 2",
              "hasNormals (bool)", "m_BindPose (vector) [1]", "e00 (float) = 1", "m_MeshCompression (UInt8)",
              "m_KeepIndices (bool)", "m_VertexData (VertexData)",
              "m_Channels (vector) [6]", "dimension (UInt8)", "m_Streams (vector) [4]", "frequency (UInt16)",
              "m_CompressedMesh (CompressedMesh)", "m_BoneIndices (PackedBitVector)", "m_LocalAABB (AABB)",
              "m_MeshUsageFlags (int) = 0"})
            EXPECT_NE(std::string::npos, listing.find(expected)) << expected << " (compression " << (int)compression
                                                                 << ")\n" << listing;
        // Plain meshes carry the skin in m_Skin; compressed ones in m_CompressedMesh.
        EXPECT_NE(std::string::npos, listing.find(compression ? "m_Skin (vector) [0]" : "m_Skin (vector) [3]"));
        EXPECT_NE(nullptr, tree.FindByPath("m_Skin.Array.data.boneIndex[3]"));
        const TypeTree* flags = tree.FindByPath("m_KeepIndices");
        ASSERT_NE(nullptr, flags);
        EXPECT_NE(0, flags->m_MetaFlag & kMetaFlagAlignBytes);
    }
}

TEST_F(MeshSerialize, ANewMeshWritesOneEmptySubMeshAndABindPoseRowByRow)
{
    Mesh* mesh = NewMesh();
    Bytes bytes = WriteMeshBytes(*mesh);
    EXPECT_EQ(1u, U32(bytes, 4));
    for (size_t i = 8; i < 8 + 44; ++i)
        EXPECT_EQ(0, bytes[i]);

    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 1) = 5.0f;
    mesh->SetBindposes(&m, 1);
    bytes = WriteMeshBytes(*mesh);
    const size_t bindPose = 4 + 4 + 44 + 16;
    ASSERT_EQ(1u, U32(bytes, bindPose));
    float second;
    std::memcpy(&second, bytes.data() + bindPose + 8, 4);
    EXPECT_EQ(5.0f, second);
}

TEST_F(MeshSerialize, BadDataIsRefusedWithAnErrorNamingTheMeshAndLeftEmpty)
{
    Mesh* source = NewMesh("Triangle");
    FillTriangle(*source);
    const Bytes good = WriteMeshBytes(*source);
    struct Case
    {
        const char* what;
        size_t at;
        UInt32 value;
        int width;
    };
    const size_t channels = kVertexData + 8 + 4;
    const size_t dataSize = kStreams + 4 * 12;
    const Case cases[] = {
        {"short m_DataSize", dataSize, 59, 4},
        {"format code 4", channels + 3 * 4 + 2, 4, 1},
        {"index past the vertex count", kIndexBuffer + 4 + 4, 3, 2},
        {"sub-mesh past the buffer", 12 + 4 + 4, 4, 4},  // indexCount 4: 8 bytes of a 6-byte buffer
    };
    for (const Case& c : cases)
    {
        Bytes bad = good;
        if (c.width == 1)
            bad[c.at] = (uint8_t)c.value;
        else
            std::memcpy(bad.data() + c.at, &c.value, (size_t)c.width);
        ConsoleCapture console;
        Mesh* mesh = NewMesh();
        ReadMeshBytes(*mesh, bad);
        EXPECT_EQ(1u, console.CountContaining("Mesh 'Triangle' can not be loaded")) << c.what;
        EXPECT_EQ(0, mesh->GetVertexCount()) << c.what;
        EXPECT_TRUE(mesh->GetIndexBuffer().empty()) << c.what;
    }
}

// Every byte of the fuzz seeds changed in turn, and every truncation, reads without a fault: an
// accepted mesh is consistent (its triangles readable), a refused one empty.
TEST_F(MeshSerialize, DamagedSeedsReadSafely)
{
    ConsoleCapture quiet;
    for (const char* seed : {"triangle", "skinned", "compressed"})
    {
        const Bytes good = ReadFile((std::string(QUARN_RENDER_FUZZ_CORPUS "/") + seed).c_str());
        ASSERT_FALSE(good.empty()) << seed;
        Mesh* mesh = NewMesh();
        ASSERT_TRUE(ReadMeshBytes(*mesh, good)) << seed;
        EXPECT_GT(mesh->GetVertexCount(), 0) << seed;
        for (size_t at = 0; at <= good.size(); ++at)
            for (int change = 0; change < 4; ++change)
            {
                Bytes bad = good;
                if (change == 3)
                    bad.resize(at);
                else if (at < bad.size())
                    bad[at] = change == 0 ? 0 : change == 1 ? 0xFF : (uint8_t)(bad[at] + 1);
                else
                    continue;
                ReadMeshBytes(*mesh, bad);
                std::vector<UInt32> triangles;
                mesh->GetTriangles(triangles);
                for (UInt32 index : triangles)
                    ASSERT_LT(index, (UInt32)mesh->GetVertexCount()) << seed << " byte " << at;
                ASSERT_TRUE(mesh->GetSkin().empty() || mesh->GetSkin().size() == (size_t)mesh->GetVertexCount());
                quiet.clear();
            }
    }
}
