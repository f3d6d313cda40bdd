/*
 * Runs the device's dynamic batching copy into plain memory and checks the vertex bytes, indices
 * and counts that come out. A probe device hands out an in-memory buffer, so a test can begin a
 * batch, copy meshes, end the batch and then read the chunk. The chunk stays readable after the
 * draw because its memory is replaced only by the next GetChunk. One further test uses the same
 * probe to record the vertices of immediate shapes.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/tests/GfxTestSupport.h"

namespace
{
// A dynamic buffer with real chunk memory that records what is released and drawn.
class MemoryDynamicVBO : public DynamicVBO
{
public:
    bool GetChunk(UInt32, UInt32 maxVertices, UInt32 maxIndices, DynamicVBORenderMode mode, void** outVB,
                  void** outIB) override
    {
        // Each vertex gets 64 bytes, more than the 12, 16 or 24 that the layouts here use. The
        // assignment also refills the whole chunk, which keeps bytes of an earlier batch from
        // passing for fresh ones.
        vertices.assign((size_t)maxVertices * 64, 0xEE);
        indices.assign(maxIndices, 0xEEEE);
        renderMode = mode;
        *outVB = vertices.data();
        *outIB = indices.data();
        return true;
    }
    void ReleaseChunk(UInt32 v, UInt32 i) override
    {
        releasedVertices = v;
        releasedIndices = i;
    }
    void DrawChunk(const ChannelAssigns&) override
    {
        ++draws;
        // The flag is taken and cleared with each draw, so an all-white batch cannot make the next
        // one look as if its colours were ignored too.
        ignoredColours = m_IgnoreChunkColours;
        m_IgnoreChunkColours = false;
    }

    std::vector<UInt8> vertices;
    std::vector<UInt16> indices;
    DynamicVBORenderMode renderMode = kDrawIndexedTriangles;
    UInt32 releasedVertices = 0, releasedIndices = 0;
    int draws = 0;
    bool ignoredColours = false;
};

// The OpenGL ES device with the dynamic buffer above and a record of immediate vertices.
class ProbeDevice : public GfxDeviceGLES20
{
public:
    DynamicVBO& GetDynamicVBO() override { return dynamicVBO; }
    void ImmediateVertex(float x, float y, float z) override
    {
        immediate.push_back(Vector3f(x, y, z));
        GfxDeviceGLES20::ImmediateVertex(x, y, z);
    }
    MemoryDynamicVBO dynamicVBO;
    std::vector<Vector3f> immediate;
};

class DeviceBatchCopy : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the probe lives entirely inside
        // it.
        GLES20DeviceTest::SetUp();
        ConsoleCapture quiet;
        m_Probe = new ProbeDevice();
    }
    void TearDown() override
    {
        delete m_Probe;
        GLES20DeviceTest::TearDown();
    }
    ProbeDevice* m_Probe = nullptr;
};

TEST_F(DeviceBatchCopy, QuadMeshesAreExpandedOffsetAndTransformed)
{
    const float positions[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const UInt8* channels[6] = {(const UInt8*)positions};
    const int strides[6] = {12};
    const UInt16 quad[] = {0, 1, 2, 3};
    const UInt16* indices = quad;
    Matrix4x4f move;
    move.SetIdentity();
    // Element 12 is the x translation of the column-major matrix: a corner at x = 1 ends at 11.
    move[12] = 10.0f;

    // Eight quad indices are two quads, which become 12 triangle indices. The comparison below
    // reads 12 entries, so the device has to request at least that many from GetChunk.
    m_Probe->BeginDynamicBatchingCopy(ChannelAssigns(), 1u << kShaderChannelVertex, 8, 8, kPrimitiveQuads);
    EXPECT_EQ(kDrawIndexedQuads, m_Probe->dynamicVBO.renderMode);
    // The return value is the number of meshes in the batch so far.
    EXPECT_EQ(1, m_Probe->DynamicBatchMeshCopy(move, channels, strides, 0, 4, indices, 0, 4));
    EXPECT_EQ(2, m_Probe->DynamicBatchMeshCopy(move, channels, strides, 0, 4, indices, 0, 4));
    m_Probe->EndDynamicBatchingCopy(0);

    const MemoryDynamicVBO& vbo = m_Probe->dynamicVBO;
    EXPECT_EQ(8u, vbo.releasedVertices);
    EXPECT_EQ(12u, vbo.releasedIndices);
    // A quad 0 1 2 3 is split into 0 1 2 and 0 2 3. The second mesh has the same source indices,
    // raised by the four vertices already in the chunk.
    const std::vector<UInt16> expected = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    EXPECT_EQ(expected, std::vector<UInt16>(vbo.indices.begin(), vbo.indices.begin() + 12));
    float p[3];
    std::memcpy(p, vbo.vertices.data() + 12 * 6, sizeof(p));  // vertex 6 = second mesh's (1, 1, 0)
    EXPECT_FLOAT_EQ(11.0f, p[0]);
    EXPECT_FLOAT_EQ(1.0f, p[1]);
    EXPECT_EQ(1, vbo.draws);
    EXPECT_EQ(1, m_Probe->GetFrameStats().batches);
    EXPECT_EQ(4, m_Probe->GetFrameStats().batchedTriangles) << "two quads are four triangles";
}

// A batch whose copied colours are all opaque white is drawn without them (a missing colour
// channel reads white); one tinted or faded vertex of any mesh keeps the batch's colours.
TEST_F(DeviceBatchCopy, AllWhiteColoursAreLeftOutOfTheDraw)
{
    const float positions[3][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    const UInt8 white[3][4] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
    const UInt8 tinted[3][4] = {{255, 255, 255, 255}, {255, 200, 255, 255}, {255, 255, 255, 255}};
    // Only the last alpha differs from white, by one step, so a check that skipped alpha or the
    // last vertex would fail here.
    const UInt8 faded[3][4] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 254}};
    const UInt16 tri[] = {0, 1, 2};
    const UInt16* indices = tri;
    Matrix4x4f identity;
    identity.SetIdentity();
    const UInt32 withColour = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    struct Case
    {
        const char* what;
        UInt32 mask;
        // Null means that neither mesh has colours: the loop then leaves them out of the first
        // mesh as well.
        const UInt8 (*second)[4];
        bool ignored;
    } cases[] = {
        {"both meshes white", withColour, white, true},
        {"the second mesh tinted", withColour, tinted, false},
        {"the second mesh faded", withColour, faded, false},
        {"no colour channel asked for", 1u << kShaderChannelVertex, white, false},
        {"a colour channel the meshes lack", withColour, nullptr, false},
    };
    for (const Case& c : cases)
    {
        const UInt8* first[6] = {(const UInt8*)positions, nullptr, c.second ? (const UInt8*)white : nullptr};
        const UInt8* second[6] = {(const UInt8*)positions, nullptr, (const UInt8*)c.second};
        const int strides[6] = {12, 0, 4};
        m_Probe->BeginDynamicBatchingCopy(ChannelAssigns(), c.mask, 6, 6, kPrimitiveTriangles);
        m_Probe->DynamicBatchMeshCopy(identity, first, strides, 0, 3, indices, 0, 3);
        m_Probe->DynamicBatchMeshCopy(identity, second, strides, 0, 3, indices, 0, 3);
        m_Probe->EndDynamicBatchingCopy(0);
        EXPECT_EQ(c.ignored, m_Probe->dynamicVBO.ignoredColours) << c.what;
        if (c.second && (c.mask & (1u << kShaderChannelColor)))
        {
            // A copied vertex is 12 bytes of position and 4 of colour. Vertex 4 is the second
            // mesh's vertex 1, the one tinted in that case, and its colour begins at 16 * 4 + 12 =
            // 76.
            EXPECT_EQ(0, std::memcmp(m_Probe->dynamicVBO.vertices.data() + 16 * 4 + 12, c.second[1], 4))
                << c.what << ": the colours are still copied";
        }
    }
}

// A copying batch writes into the chunk it asked for: a mesh that would overrun it is refused
// and logged, and nothing past the chunk is written.
TEST_F(DeviceBatchCopy, MeshBeyondTheChunkIsRefused)
{
    const float positions[6][3] = {};
    const UInt8* channels[6] = {(const UInt8*)positions};
    const int strides[6] = {12};
    const UInt16 tri[] = {0, 1, 2};
    const UInt16* indices = tri;
    Matrix4x4f identity;
    identity.SetIdentity();
    // Six indices would hold both triangles, so the vertex limit alone refuses the second mesh.
    m_Probe->BeginDynamicBatchingCopy(ChannelAssigns(), 1u << kShaderChannelVertex, 4, 6, kPrimitiveTriangles);
    EXPECT_EQ(1, m_Probe->DynamicBatchMeshCopy(identity, channels, strides, 0, 3, indices, 0, 3));
    // Capturing starts after the accepted mesh, so the one message counted belongs to the refusal.
    ConsoleCapture console;
    EXPECT_EQ(1, m_Probe->DynamicBatchMeshCopy(identity, channels, strides, 0, 3, indices, 0, 3))
        << "3 + 3 vertices exceed the 4 asked for";
    EXPECT_EQ(1, console.CountContaining("Dynamic batch chunk is full: the mesh is not added to the batch"));
    EXPECT_EQ(1, console.size());
    m_Probe->EndDynamicBatchingCopy(0);
    EXPECT_EQ(3u, m_Probe->dynamicVBO.releasedVertices);
    EXPECT_EQ(3u, m_Probe->dynamicVBO.releasedIndices);
}

// Measures each recorded vertex's distance from the centre instead of comparing fixed positions,
// with a tolerance of 0.2 percent, about 0.0025.
TEST_F(DeviceBatchCopy, BallVerticesLieOnItsSphere)
{
    m_Probe->ImmediateShape(1.0f, 2.0f, 3.0f, 1.0f, 1);
    ASSERT_EQ(108u, m_Probe->immediate.size());
    for (const Vector3f& v : m_Probe->immediate)
    {
        const float dx = v.x - 1.0f, dy = v.y - 2.0f, dz = v.z - 3.0f;
        EXPECT_NEAR(1.2584079f, std::sqrt(dx * dx + dy * dy + dz * dz), 1.2584079f * 2e-3f);
    }
    // The record would otherwise go on growing, to 108 + 24 = 132 entries.
    m_Probe->immediate.clear();
    m_Probe->ImmediateShape(0, 0, 0, 2.0f, 0);
    ASSERT_EQ(24u, m_Probe->immediate.size());
    EXPECT_FLOAT_EQ(2.0f, m_Probe->immediate[0].x);
    EXPECT_FLOAT_EQ(-2.0f, m_Probe->immediate[0].y);
    EXPECT_FLOAT_EQ(-2.0f, m_Probe->immediate[0].z);
}

// The sprite layout (position, colour, texture coordinates) read from one interleaved stream
// from a first vertex on: positions through the matrix, colours and coordinates as they are,
// and the colours' whiteness from the copied vertices only.
TEST_F(DeviceBatchCopy, SpriteLayoutIsCopiedFromItsFirstVertexOn)
{
    // Position is at offset 0, colour at 12 and the coordinates at 16. The copied chunk has the
    // same layout, so the struct also serves to read the result back.
    struct SourceVertex
    {
        float position[3];
        UInt8 colour[4];
        float uv[2];
    };
    static_assert(sizeof(SourceVertex) == 24, "the sprite kit's interleaved vertex");
    const UInt8 white[4] = {255, 255, 255, 255};
    const UInt8 tint[4] = {255, 128, 255, 255};
    struct Case
    {
        const char* what;
        int tinted;  // the source vertex with a tint, -1 for none
        bool ignored;
    } cases[] = {
        {"all white", -1, true},
        {"a copied vertex tinted", 2, false},
        {"only the vertex before the first copied one tinted", 0, true},
    };
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // Scales x and y by 2, then moves by (10, 20), with z untouched: source vertex 1 at (1, 0.5,
    // 1) comes out at (12, 21, 1).
    matrix[0] = matrix[5] = 2.0f;
    matrix[12] = 10.0f;
    matrix[13] = 20.0f;
    const UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    const UInt16 tri[] = {0, 1, 2};
    const UInt16* indices = tri;
    for (const Case& c : cases)
    {
        SourceVertex source[4];
        for (int v = 0; v < 4; ++v)
        {
            // The values are multiples of a quarter, which floats hold exactly, so the results can
            // be compared without a tolerance.
            source[v] = SourceVertex{{(float)v, 0.5f * (float)v, 1.0f}, {}, {0.25f * (float)v, 1.0f - 0.25f * (float)v}};
            std::memcpy(source[v].colour, v == c.tinted ? tint : white, 4);
        }
        const UInt8* base = reinterpret_cast<const UInt8*>(source);
        const UInt8* channels[6] = {base, nullptr, base + 12, base + 16};
        const int strides[6] = {24, 0, 24, 24};
        m_Probe->BeginDynamicBatchingCopy(ChannelAssigns(), mask, 3, 3, kPrimitiveTriangles);
        EXPECT_EQ(1, m_Probe->DynamicBatchMeshCopy(matrix, channels, strides, 1, 3, indices, 0, 3)) << c.what;
        m_Probe->EndDynamicBatchingCopy(0);
        EXPECT_EQ(c.ignored, m_Probe->dynamicVBO.ignoredColours) << c.what;
        for (int i = 0; i < 3; ++i)
        {
            // A tint on source vertex 2 shows up at output 1, while one on vertex 0 never reaches
            // the chunk.
            const SourceVertex& in = source[1 + i];
            SourceVertex out;
            std::memcpy(&out, m_Probe->dynamicVBO.vertices.data() + 24 * i, sizeof(out));
            EXPECT_EQ(2.0f * in.position[0] + 10.0f, out.position[0]) << c.what << ", vertex " << i;
            EXPECT_EQ(2.0f * in.position[1] + 20.0f, out.position[1]) << c.what << ", vertex " << i;
            EXPECT_EQ(in.position[2], out.position[2]) << c.what << ", vertex " << i;
            EXPECT_EQ(0, std::memcmp(in.colour, out.colour, 4)) << c.what << ", vertex " << i;
            EXPECT_EQ(in.uv[0], out.uv[0]) << c.what << ", vertex " << i;
            EXPECT_EQ(in.uv[1], out.uv[1]) << c.what << ", vertex " << i;
        }
    }
}
}
