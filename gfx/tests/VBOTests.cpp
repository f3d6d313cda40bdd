#include <array>
#include <cstring>

#include "gfx/gles20/FixedFunctionGLES20.h"
#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/gles20/VBOGLES20.h"
#include "gfx/gles20/VertexAttribsGLES20.h"
#include "gfx/tests/GfxTestSupport.h"
#include "gfx/tests/TestFrames.h"

namespace
{
// The CPU-copy base on its own.
class CopyOnlyVBO : public BufferedVBO
{
public:
    void UpdateVertexData(const VertexData& data) override { BufferAllVertexData(data); }
    void UpdateIndexData(const UInt16*, int) override {}
    void DrawVBO(const ChannelAssigns&, UInt32, UInt32, PrimitiveType, UInt32, UInt32) override {}
    void DrawCustomIndexed(const ChannelAssigns&, void*, UInt32, PrimitiveType, UInt32, UInt32, UInt32) override {}
    bool IsVertexBufferLost() const override { return false; }
};

// Two streams of 10 vertices: positions (stride 12) in stream 0, uvs (stride 8) in stream 1.
VertexData TwoStreams(std::vector<UInt8>& storage)
{
    VertexData data;
    data.vertexCount = 10;
    data.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    data.channels[kVertexChannelUV] = ChannelInfo{1, 0, kChannelFormatFloat, 2};
    data.streams[0].channelMask = 1u << kVertexChannelPosition;
    data.streams[0].stride = 12;
    data.streams[0].offset = 0;
    data.streams[1].channelMask = 1u << kVertexChannelUV;
    data.streams[1].stride = 8;
    data.streams[1].offset = 120;
    storage.resize(200);
    for (size_t i = 0; i < storage.size(); ++i)
        storage[i] = (UInt8)i;
    data.data = storage.data();
    return data;
}

TEST(BufferedVBO, StreamsAreLaidOutAlignedAndMappedByMode)
{
    std::vector<UInt8> storage;
    const VertexData data = TwoStreams(storage);
    CopyOnlyVBO vbo;
    vbo.SetVertexStreamMode(0, kStreamModeWritable);
    vbo.UpdateVertexData(data);
    EXPECT_EQ(0u, vbo.GetBufferedStream(0).offset);
    EXPECT_EQ(128u, vbo.GetBufferedStream(1).offset);
    EXPECT_EQ(208u, vbo.GetDataSize());
    EXPECT_EQ(224u, vbo.GetAllocatedSize());
    EXPECT_EQ(224, vbo.GetRuntimeMemorySize());
    EXPECT_EQ(0, std::memcmp(vbo.GetData() + 128, storage.data() + 120, 80));
    EXPECT_EQ(0u, ((uintptr_t)vbo.GetData()) % 32);

    UInt32 stride = 0;
    EXPECT_EQ(vbo.GetData() + 128, vbo.GetChannelDataAndStride(kVertexChannelUV, &stride));
    EXPECT_EQ(8u, stride);
    EXPECT_EQ(nullptr, vbo.GetChannelDataAndStride(kVertexChannelNormal, &stride));
    EXPECT_EQ(0u, stride);

    VertexStreamData mapped;
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 1)) << "a static stream is never mapped, though its data exists";
    ASSERT_TRUE(vbo.MapVertexStream(mapped, 0));
    EXPECT_EQ(10, mapped.vertexCount);
    EXPECT_EQ(12, mapped.stride);
    EXPECT_TRUE(vbo.IsVertexStreamMapped(0));
    vbo.UnmapVertexStream(0);
    EXPECT_FALSE(vbo.IsVertexStreamMapped(0));

    vbo.UnloadSourceVertices();
    EXPECT_EQ(0, vbo.GetRuntimeMemorySize());
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 0));
}

TEST(BufferedVBO, QuadExpansionAndDefaultLayout)
{
    const UInt16 quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    UInt16 out[12] = {};
    EXPECT_EQ(2, ExpandQuadsToTriangles(out, sizeof(out), quads, 2));
    const UInt16 expected[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    EXPECT_EQ(0, std::memcmp(out, expected, sizeof(out)));
    EXPECT_EQ(1, ExpandQuadsToTriangles(out, 23, quads, 2)) << "only whole quads that fit";

    const UInt32 position = 1u << kVertexChannelPosition, colour = 1u << kVertexChannelColor,
                 uv = 1u << kVertexChannelUV;
    EXPECT_EQ(16u, GetDefaultVertexStride(position | colour));
    EXPECT_EQ(24u, GetDefaultVertexStride(position | uv | colour));
    EXPECT_EQ(kChannelFormatColor, GetDefaultChannelFormat(kVertexChannelColor));
    EXPECT_EQ(kChannelFormatFloat, GetDefaultChannelFormat(kVertexChannelTangent));
}

class GLES2VertexBuffers : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        InitBuiltinParamNames();
        Prepare();
    }
    void Prepare()
    {
        SetPlainDrawState(*m_Device);
        m_Channels = ChannelAssigns();
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
    }

    // A quad over the lower half of the target: position and colour interleaved (stride 16).
    struct Vertex
    {
        float x, y, z;
        UInt8 rgba[4];
    };
    static void FillQuad(Vertex* v, UInt8 r, UInt8 g, UInt8 b)
    {
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 0}, {-1, 0}};
        for (int i = 0; i < 4; ++i)
            v[i] = Vertex{corners[i][0], corners[i][1], 0.0f, {r, g, b, 255}};
    }
    // Vertices of a quad followed by unused ones, past what is streamed from its first fill: data
    // with buffers of its own.
    static constexpr int kOwnBufferVertices = GLES2VBO::kMaxFirstFillStreamedVertexBytes / sizeof(Vertex) + 1;
    static VertexData QuadData(const Vertex* vertices, int count)
    {
        VertexData data;
        data.vertexCount = count;
        data.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        data.channels[kVertexChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 1};
        data.streams[0].channelMask = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);
        data.streams[0].stride = 16;
        data.data = (const UInt8*)vertices;
        return data;
    }

    ChannelAssigns m_Channels;
};

TEST_F(GLES2VertexBuffers, MeshQuadDrawsItsVertexColour)
{
    Vertex v[kOwnBufferVertices] = {};
    FillQuad(v, 0, 200, 100);
    VBO* vbo = m_Device->CreateVBO();
    ASSERT_NE(nullptr, vbo);
    EXPECT_EQ(vbo, m_Device->GetFirstVBO());
    vbo->UpdateVertexData(QuadData(v, kOwnBufferVertices));
    const UInt16 quad[4] = {0, 1, 2, 3};
    vbo->UpdateIndexData(quad, 4);
    EXPECT_FALSE(vbo->IsUsingSourceVertices());
    EXPECT_FALSE(vbo->IsUsingSourceIndices());

    m_Device->ResetFrameStats();
    vbo->DrawVBO(m_Channels, 0, 4, kPrimitiveQuads, 0, 4);
    EXPECT_EQ(1, m_Device->GetFrameStats().drawCalls);
    EXPECT_EQ(2, m_Device->GetFrameStats().triangles);
    const TestFrame frame = ReadTestFrame(64, 64);
    WriteTestFrame(frame, "vbo_mesh_quad");
    EXPECT_TRUE(PixelNear(frame.At(32, 16), 0, 200, 100, 255, 1)) << PixelText(frame.At(32, 16));
    EXPECT_TRUE(PixelNear(frame.At(32, 48), 0, 0, 0, 255, 1));

    // Indexed triangles from the index buffer, after a loss and a rebuild.
    const UInt16 triangles[6] = {0, 1, 2, 0, 2, 3};
    FillQuad(v, 250, 10, 10);
    vbo->SetVertexStreamMode(0, kStreamModeWritable);
    vbo->UpdateVertexData(QuadData(v, kOwnBufferVertices));
    vbo->UpdateIndexData(triangles, 6);
    vbo->MarkBuffersLost();
    EXPECT_TRUE(vbo->IsVertexBufferLost());
    EXPECT_TRUE(vbo->IsIndexBufferLost());
    vbo->Recreate();
    EXPECT_FALSE(vbo->IsVertexBufferLost());
    EXPECT_FALSE(vbo->IsIndexBufferLost());
    vbo->DrawVBO(m_Channels, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_TRUE(PixelNear(ReadTestFrame(64, 64).At(32, 16), 250, 10, 10, 255, 1));
    m_Device->DeleteVBO(vbo);
    EXPECT_EQ(nullptr, m_Device->GetFirstVBO());
}

// A pass that binds the colour channel takes the vertex colours from a mesh that has them, and
// opaque white from one that has none (not the disabled attribute's black, nor the pass's own
// constant colour, which vertex colours replace), with the program that has no colour input. A
// mesh whose colours are all opaque white draws as one without them, and so does a dynamic chunk
// whose colours are to be ignored; one tinted vertex keeps the colours.
TEST_F(GLES2VertexBuffers, MeshWithoutColoursDrawsOpaqueWhite)
{
    struct Case
    {
        const char* what;
        bool chunk, colours, ignore;
        UInt8 fill[3];
        bool tintOneVertex;
        UInt8 expected[3];
        bool colourInput;
    } cases[] = {
        {"mesh with vertex colours", false, true, false, {0, 200, 100}, false, {0, 200, 100}, true},
        {"mesh without a colour channel", false, false, false, {0, 200, 100}, false, {255, 255, 255}, false},
        {"mesh of white colours", false, true, false, {255, 255, 255}, false, {255, 255, 255}, false},
        {"mesh of white colours but one", false, true, false, {255, 255, 255}, true, {255, 255, 255}, true},
        {"chunk with vertex colours", true, true, false, {0, 200, 100}, false, {0, 200, 100}, true},
        {"chunk of white colours", true, true, false, {255, 255, 255}, false, {255, 255, 255}, true},
        {"chunk of white colours, ignored", true, true, true, {255, 255, 255}, false, {255, 255, 255}, false},
    };
    for (const Case& c : cases)
    {
        Prepare();
        m_Device->SetColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
        Vertex v[4] = {};
        FillQuad(v, c.fill[0], c.fill[1], c.fill[2]);
        if (c.tintOneVertex)
            v[3].rgba[3] = 254;  // (-1, 0): an alpha that stays out of the pixel looked at
        const UInt16 triangles[6] = {0, 1, 2, 0, 2, 3};
        VBO* vbo = nullptr;
        if (c.chunk)
        {
            DynamicVBO& dynamic = m_Device->GetDynamicVBO();
            void* vb = nullptr;
            void* ib = nullptr;
            ASSERT_TRUE(dynamic.GetChunk((1u << kVertexChannelPosition) | (1u << kVertexChannelColor), 4, 6,
                                         kDrawIndexedTriangles, &vb, &ib));
            std::memcpy(vb, v, sizeof(v));
            std::memcpy(ib, triangles, sizeof(triangles));
            dynamic.ReleaseChunk(4, 6);
            if (c.ignore)
                dynamic.IgnoreNextChunkColours();
            dynamic.DrawChunk(m_Channels);
        }
        else
        {
            VertexData data = QuadData(v, 4);
            if (!c.colours)
            {
                data.channels[kVertexChannelColor] = ChannelInfo();
                data.streams[0].channelMask = 1u << kVertexChannelPosition;
            }
            vbo = m_Device->CreateVBO();
            ASSERT_NE(nullptr, vbo);
            vbo->UpdateVertexData(data);
            vbo->UpdateIndexData(triangles, 6);
            vbo->DrawVBO(m_Channels, 0, 6, kPrimitiveTriangles, 0, 4);
        }
        const TestFrame frame = ReadTestFrame(64, 64);
        EXPECT_TRUE(PixelNear(frame.At(32, 16), c.expected[0], c.expected[1], c.expected[2], 255, 1))
            << c.what << ": " << PixelText(frame.At(32, 16));
        FixedFunctionStateGLES20 key;
        m_Device->BuildFixedFunctionKey(key, 0);
        EXPECT_EQ(c.colourInput, !key.useUniformInsteadOfVertexColor) << c.what;
        EXPECT_EQ(!c.colourInput, key.uniformColorIsWhite) << c.what << ": white is folded into the program";
        if (vbo)
            m_Device->DeleteVBO(vbo);
    }
}

TEST_F(GLES2VertexBuffers, StreamedMapsCycleThroughThreeBuffers)
{
    Vertex v[4];
    FillQuad(v, 10, 20, 30);
    GLES2VBO vbo;
    vbo.SetVertexStreamMode(0, kStreamModeStreamed);
    vbo.UpdateVertexData(QuadData(v, 4));
    EXPECT_NE(0u, vbo.GetVertexBufferName(2));
    std::vector<int> order;
    for (int i = 0; i < 3; ++i)
    {
        VertexStreamData mapped;
        ASSERT_TRUE(vbo.MapVertexStream(mapped, 0));
        order.push_back(vbo.GetCurrentVertexBuffer());
        FillQuad((Vertex*)mapped.buffer, 0, 0, (UInt8)(100 + i * 50));
        vbo.UnmapVertexStream(0);
    }
    EXPECT_EQ((std::vector<int>{1, 2, 0}), order);

    const UInt16 quad[4] = {0, 1, 2, 3};
    vbo.UpdateIndexData(quad, 4);
    vbo.DrawVBO(m_Channels, 0, 4, kPrimitiveQuads, 0, 4);
    EXPECT_TRUE(PixelNear(ReadTestFrame(64, 64).At(32, 16), 0, 0, 200, 255, 1)) << "the last mapping is drawn";
}

TEST_F(GLES2VertexBuffers, ClientArrayGpuKeepsSmallStreamedDataInMemory)
{
    ScopedGLStringOverride renderer(GL_RENDERER, "PowerVR SGX 543");
    DestroyDevice();
    CreateDevice();
    ASSERT_TRUE(gGraphicsCaps.isTileGPUAny);
    Prepare();

    std::vector<Vertex> many(125);  // 2,000 bytes
    FillQuad(many.data(), 40, 80, 120);
    GLES2VBO small, large;
    small.SetVertexStreamMode(0, kStreamModeStreamed);
    large.SetVertexStreamMode(0, kStreamModeStreamed);
    VertexData data = QuadData(many.data(), 62);  // 992 bytes
    small.UpdateVertexData(data);
    EXPECT_TRUE(small.IsUsingSourceVertices());
    EXPECT_FALSE(small.AreVerticesInGPU());
    EXPECT_EQ(0u, small.GetVertexBufferName(0));
    data.vertexCount = 125;
    large.UpdateVertexData(data);
    EXPECT_FALSE(large.IsUsingSourceVertices());
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(0u, large.GetVertexBufferName(i));

    // Drawn from client memory, with client-memory quad indices.
    const UInt16 quad[4] = {0, 1, 2, 3};
    small.SetIndicesDynamic(true);
    small.UpdateIndexData(quad, 4);
    EXPECT_TRUE(small.IsUsingSourceIndices());
    small.DrawVBO(m_Channels, 0, 4, kPrimitiveQuads, 0, 4);
    const TestFrame frame = ReadTestFrame(64, 64);
    WriteTestFrame(frame, "vbo_client_arrays");
    EXPECT_TRUE(PixelNear(frame.At(32, 16), 40, 80, 120, 255, 1)) << PixelText(frame.At(32, 16));

    // A losing context frees the client copy and asks for the data again.
    small.MarkBuffersLost();
    EXPECT_TRUE(small.IsVertexBufferLost());
}

TEST_F(GLES2VertexBuffers, DynamicChunksDrawByMode)
{
    DynamicVBO& dynamic = m_Device->GetDynamicVBO();
    DynamicGLES2VBO& gl = static_cast<DynamicGLES2VBO&>(dynamic);
    const UInt32 mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);

    void* vb = nullptr;
    void* ib = nullptr;
    ASSERT_TRUE(dynamic.GetChunk(mask, 100, 0, kDrawQuads, &vb, &ib));
    EXPECT_EQ(16u, dynamic.GetLastChunkStride());
    EXPECT_EQ(2048u, gl.GetStream(false)->pending) << "100 vertices of 16 bytes, rounded up to 1 KB";
    EXPECT_EQ(nullptr, ib) << "quads need no indices of their own";
    FillQuad((Vertex*)vb, 255, 255, 0);
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(m_Channels);
    TestFrame frame = ReadTestFrame(64, 64);
    WriteTestFrame(frame, "vbo_dynamic_quad");
    EXPECT_TRUE(PixelNear(frame.At(32, 16), 255, 255, 0, 255, 1)) << PixelText(frame.At(32, 16));

    // Vertices without indices: nothing in indexed mode 0, a strip in mode 1.
    GLCallRecorder calls;
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 6, kDrawIndexedTriangles, &vb, &ib));
    ASSERT_NE(nullptr, ib);
    FillQuad((Vertex*)vb, 0, 0, 255);
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(m_Channels);
    EXPECT_EQ(0, calls.Count("glDrawElements") + calls.Count("glDrawArrays"));
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 0, kDrawTriangleStrip, &vb, &ib));
    Vertex* strip = (Vertex*)vb;
    FillQuad(strip, 0, 0, 255);
    std::swap(strip[2], strip[3]);  // strip order: 0 1 3 2
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(m_Channels);
    EXPECT_EQ(1, calls.Count("glDrawArrays"));
    EXPECT_TRUE(PixelNear(ReadTestFrame(64, 64).At(32, 16), 0, 0, 255, 255, 1));

    // Indexed triangles from the index ring.
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 6, kDrawIndexedTriangles, &vb, &ib));
    FillQuad((Vertex*)vb, 0, 255, 0);
    const UInt16 triangles[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(ib, triangles, sizeof(triangles));
    dynamic.ReleaseChunk(4, 6);
    dynamic.DrawChunk(m_Channels);
    EXPECT_TRUE(PixelNear(ReadTestFrame(64, 64).At(32, 16), 0, 255, 0, 255, 1));

    // Chunks beyond what 16-bit indices address are refused.
    ConsoleCapture console;
    EXPECT_FALSE(dynamic.GetChunk(mask, 65521, 0, kDrawQuads, &vb, &ib));
    EXPECT_FALSE(dynamic.GetChunk(mask, 65537, 6, kDrawIndexedTriangles, &vb, &ib));
    EXPECT_TRUE(dynamic.GetChunk(mask, 65536, 6, kDrawIndexedTriangles, &vb, &ib));
    dynamic.ReleaseChunk(0, 0);
    EXPECT_EQ(2, console.CountContaining("more vertices than 16-bit indices"));
}

// Parts of a released chunk of indexed triangles draw from where their indices start, as often as
// asked and with nothing uploaded again, until another chunk is taken; a part past the chunk's
// end, a stale serial and a chunk of another mode draw nothing. In the stream buffers and in a
// client-array GPU's client memory alike.
TEST_F(GLES2VertexBuffers, PartsOfAReleasedChunkDrawUntilAnotherChunkIsTaken)
{
    auto check = [&](const char* what) {
        DynamicVBO& dynamic = m_Device->GetDynamicVBO();
        ASSERT_TRUE(dynamic.CanDrawChunkRanges()) << what;
        const UInt32 mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);
        void* vb = nullptr;
        void* ib = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(mask, 8, 12, kDrawIndexedTriangles, &vb, &ib)) << what;
        Vertex* v = (Vertex*)vb;
        FillQuad(v, 200, 0, 0);      // the lower half
        FillQuad(v + 4, 0, 200, 0);  // moved up: the upper half
        for (int i = 4; i < 8; ++i)
            v[i].y += 1.0f;
        const UInt16 triangles[6] = {0, 1, 2, 0, 2, 3};
        UInt16* indices = (UInt16*)ib;
        for (int i = 0; i < 6; ++i)
        {
            indices[i] = triangles[i];
            indices[6 + i] = (UInt16)(triangles[i] + 4);
        }
        dynamic.ReleaseChunk(8, 12);
        const UInt32 serial = dynamic.GetChunkSerial();
        {
            GLCallRecorder calls;
            EXPECT_TRUE(dynamic.DrawChunkRange(m_Channels, serial, 6, 6, 4)) << what;
            EXPECT_EQ(1, calls.Count("glDrawElements")) << what;
            EXPECT_EQ(0, calls.Count("glBufferSubData")) << what;
        }
        TestFrame frame = ReadTestFrame(64, 64);
        EXPECT_TRUE(PixelNear(frame.At(32, 48), 0, 200, 0, 255, 1)) << what << ": " << PixelText(frame.At(32, 48));
        EXPECT_FALSE(PixelNear(frame.At(32, 16), 200, 0, 0, 255, 1)) << what << ": the first part is not drawn yet";
        EXPECT_TRUE(dynamic.DrawChunkRange(m_Channels, serial, 0, 6, 4)) << what;
        EXPECT_TRUE(PixelNear(ReadTestFrame(64, 64).At(32, 16), 200, 0, 0, 255, 1)) << what;

        GLCallRecorder calls;
        EXPECT_FALSE(dynamic.DrawChunkRange(m_Channels, serial, 6, 7, 4)) << what;
        EXPECT_FALSE(dynamic.DrawChunkRange(m_Channels, serial + 1, 0, 6, 4)) << what;
        ASSERT_TRUE(dynamic.GetChunk(mask, 4, 6, kDrawIndexedTriangles, &vb, &ib)) << what;
        dynamic.ReleaseChunk(0, 0);
        EXPECT_FALSE(dynamic.DrawChunkRange(m_Channels, serial, 0, 6, 4)) << what;
        ASSERT_TRUE(dynamic.GetChunk(mask, 4, 0, kDrawTriangleStrip, &vb, &ib)) << what;
        FillQuad((Vertex*)vb, 0, 0, 255);
        dynamic.ReleaseChunk(4, 0);
        EXPECT_FALSE(dynamic.DrawChunkRange(m_Channels, dynamic.GetChunkSerial(), 0, 2, 4)) << what;
        EXPECT_EQ(0, calls.Count("glDrawElements") + calls.Count("glDrawArrays")) << what;
    };
    check("the stream buffers");
    // A client-array GPU keeps its chunks in client memory.
    ScopedGLStringOverride renderer(GL_RENDERER, "PowerVR SGX 543");
    DestroyDevice();
    CreateDevice();
    ASSERT_TRUE(gGraphicsCaps.isTileGPUAny);
    Prepare();
    check("client memory");
}

// A frame's chunks go one after another into one stream buffer: a chunk of the layout drawn last
// binds nothing and sets no pointer again, only its indices (moved by its first vertex) differ.
// A chunk that does not fit, or whose moved indices would pass 65,535, starts the buffer over.
TEST_F(GLES2VertexBuffers, DynamicChunksOfAFrameShareOneStreamBufferAndItsPointers)
{
    DynamicVBO& dynamic = m_Device->GetDynamicVBO();
    DynamicGLES2VBO& gl = static_cast<DynamicGLES2VBO&>(dynamic);
    DynamicStreamBuffer& vertices = *gl.GetStream(false);
    const UInt32 mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);
    const UInt16 triangles[6] = {0, 1, 2, 0, 2, 3};

    // A chunk of `count` vertices whose quad (lower half, in `colour`) is its last four.
    auto drawQuadChunk = [&](UInt32 count, UInt8 r, UInt8 g, UInt8 b) {
        void* vb = nullptr;
        void* ib = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(mask, count, 6, kDrawIndexedTriangles, &vb, &ib));
        Vertex* v = (Vertex*)vb;
        for (UInt32 i = 0; i + 4 < count; ++i)
            v[i] = Vertex{0.0f, 0.0f, 0.0f, {0, 0, 0, 255}};  // never indexed
        FillQuad(v + count - 4, r, g, b);
        UInt16* indices = (UInt16*)ib;
        for (int i = 0; i < 6; ++i)
            indices[i] = (UInt16)(triangles[i] + count - 4);
        dynamic.ReleaseChunk(count, 6);
        dynamic.DrawChunk(m_Channels);
    };

    drawQuadChunk(4, 200, 0, 0);
    const UInt32 orphans = vertices.orphans;
    {
        GLCallRecorder calls;
        drawQuadChunk(10, 0, 200, 0);
        EXPECT_EQ(4u, gl.GetFirstVertex()) << "after the first chunk's four vertices";
        EXPECT_EQ(0, calls.Count("glBindBuffer"));
        EXPECT_EQ(0, calls.Count("glVertexAttribPointer") + calls.Count("glEnableVertexAttribArray"));
        EXPECT_EQ(2, calls.Count("glBufferSubData")) << "its vertices and its indices";
        EXPECT_EQ(1, calls.Count("glDrawElements"));
        EXPECT_EQ(0, calls.Count("glBufferData"));
    }
    EXPECT_EQ(orphans, vertices.orphans);
    TestFrame frame = ReadTestFrame(64, 64);
    WriteTestFrame(frame, "vbo_dynamic_stream");
    EXPECT_TRUE(PixelNear(frame.At(32, 16), 0, 200, 0, 255, 1)) << PixelText(frame.At(32, 16));

    // A chunk larger than what is left: new storage, grown to hold it, from vertex 0.
    const UInt32 large = vertices.size / 16 + 100;
    drawQuadChunk(large, 0, 0, 200);
    EXPECT_EQ(0u, gl.GetFirstVertex());
    EXPECT_EQ(orphans + 1, vertices.orphans);
    EXPECT_GE(vertices.size, large * 16);
    EXPECT_TRUE(PixelNear(ReadTestFrame(64, 64).At(32, 16), 0, 0, 200, 255, 1));

    // A strip of 70,000 vertices grows the buffer; then 60,000 vertices and 8,000 more fit it, but
    // indices moved by 60,000 do not fit 16 bits.
    void* vb = nullptr;
    void* ib = nullptr;
    ASSERT_TRUE(dynamic.GetChunk(mask, 70000, 0, kDrawTriangleStrip, &vb, &ib));
    std::memset(vb, 0, 70000 * 16);
    dynamic.ReleaseChunk(70000, 0);
    ASSERT_GE(vertices.size, 68000u * 16);
    drawQuadChunk(60000, 10, 20, 30);
    drawQuadChunk(8000, 250, 250, 0);
    EXPECT_EQ(0u, gl.GetFirstVertex());
    EXPECT_TRUE(PixelNear(ReadTestFrame(64, 64).At(32, 16), 250, 250, 0, 255, 1));

    // Quads read the shared list from their first quad: the chunk after one of 6 vertices starts
    // at vertex 8.
    drawQuadChunk(6, 1, 2, 3);
    const UInt32 before = gl.GetFirstVertex();
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 0, kDrawQuads, &vb, &ib));
    FillQuad((Vertex*)vb, 0, 250, 250);
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(m_Channels);
    EXPECT_EQ(before + 8, gl.GetFirstVertex());
    EXPECT_EQ(12u * (gl.GetFirstVertex() / 4), gl.GetFirstIndexByte());
    EXPECT_TRUE(PixelNear(ReadTestFrame(64, 64).At(32, 16), 0, 250, 250, 255, 1));
}

// Mesh data refilled after its first upload draws from the device's streams, at the offset it
// was appended at (after a dynamic chunk of other vertices, which a wrong offset would draw), is
// appended again only when it changes or the stream takes new storage, and comes back after a loss.
TEST_F(GLES2VertexBuffers, RefilledMeshDataDrawsFromTheFrameStream)
{
    DynamicVBO& dynamic = m_Device->GetDynamicVBO();
    DynamicGLES2VBO& gl = static_cast<DynamicGLES2VBO&>(dynamic);
    DynamicStreamBuffer& vertexStream = *gl.GetStream(false);
    DynamicStreamBuffer& indexStream = *gl.GetStream(true);
    const UInt32 mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);
    const UInt16 triangles[6] = {0, 1, 2, 0, 2, 3};
    auto drawQuadChunk = [&](UInt32 count, UInt8 r, UInt8 g, UInt8 b) {
        void* vb = nullptr;
        void* ib = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(mask, count, 6, kDrawIndexedTriangles, &vb, &ib));
        Vertex* v = (Vertex*)vb;
        for (UInt32 i = 0; i < count; ++i)
            FillQuad(v + (i & ~3u), r, g, b);
        for (int i = 0; i < 6; ++i)
            ((UInt16*)ib)[i] = triangles[i];
        dynamic.ReleaseChunk(count, 6);
        dynamic.DrawChunk(m_Channels);
    };
    // A copy of the pixel: the frame it is read from goes at the end of the call.
    auto lowerHalf = [] {
        const TestFrame frame = ReadTestFrame(64, 64);
        const unsigned char* p = frame.At(32, 16);
        return std::array<unsigned char, 4>{p[0], p[1], p[2], p[3]};
    };

    Vertex v[kOwnBufferVertices] = {};
    FillQuad(v, 10, 200, 10);
    GLES2VBO vbo;
    vbo.UpdateVertexData(QuadData(v, kOwnBufferVertices));
    vbo.UpdateIndexData(triangles, 6);
    EXPECT_FALSE(vbo.AreVerticesStreamed());
    EXPECT_NE(0u, vbo.GetVertexBufferName(0)) << "the first fill has its own buffers";
    EXPECT_NE(0u, vbo.GetIndexBufferName());

    // Each refill (as a mesh rebuilt every frame) is drawn through the streams.
    for (int frame = 0; frame < 3; ++frame)
    {
        const UInt8 blue = (UInt8)(100 + 50 * frame);
        drawQuadChunk(4, 250, 0, 0);
        FillQuad(v, 0, 0, blue);
        vbo.UpdateVertexData(QuadData(v, 4));
        vbo.UpdateIndexData(triangles, 6);
        ASSERT_TRUE(vbo.AreVerticesStreamed());
        ASSERT_TRUE(vbo.AreIndicesStreamed());
        EXPECT_EQ(0u, vbo.GetVertexBufferName(0));
        EXPECT_EQ(0u, vbo.GetIndexBufferName());
        EXPECT_FALSE(vbo.IsVertexBufferLost());
        EXPECT_FALSE(vbo.IsIndexBufferLost());
        const UInt32 vertexUsed = vertexStream.used;
        const UInt32 indexUsed = indexStream.used;
        {
            GLCallRecorder calls;
            vbo.DrawVBO(m_Channels, 0, 6, kPrimitiveTriangles, 0, 4);
            EXPECT_EQ(2, calls.Count("glBufferSubData")) << "its vertices and its indices";
            EXPECT_EQ(0, calls.Count("glBufferData"));
            EXPECT_EQ(0, calls.Count("glGenBuffers"));
            EXPECT_EQ(1, calls.Count("glDrawElements"));
        }
        EXPECT_GE(vertexStream.used, vertexUsed + 64) << "appended after the chunk";
        EXPECT_GE(indexStream.used, indexUsed + 12);
        const TestFrame picture = ReadTestFrame(64, 64);
        if (frame == 0)
            WriteTestFrame(picture, "vbo_refilled_mesh_stream");
        EXPECT_TRUE(PixelNear(picture.At(32, 16), 0, 0, blue, 255, 1)) << frame << ": " << PixelText(picture.At(32, 16));
    }

    // Unchanged, it draws again from where it is, after other chunks; when the stream takes new
    // storage it is appended again.
    drawQuadChunk(4, 250, 0, 0);
    {
        GLCallRecorder calls;
        vbo.DrawVBO(m_Channels, 0, 6, kPrimitiveTriangles, 0, 4);
        EXPECT_EQ(0, calls.Count("glBufferSubData") + calls.Count("glBufferData"));
    }
    EXPECT_TRUE(PixelNear(lowerHalf().data(), 0, 0, 200, 255, 1)) << PixelText(lowerHalf().data());
    const UInt32 orphans = vertexStream.orphans;
    drawQuadChunk(vertexStream.size / 16 + 100, 250, 250, 0);
    ASSERT_EQ(orphans + 1, vertexStream.orphans);
    {
        GLCallRecorder calls;
        vbo.DrawVBO(m_Channels, 0, 6, kPrimitiveTriangles, 0, 4);
        EXPECT_GE(calls.Count("glBufferSubData"), 1) << "appended to the new storage";
    }
    EXPECT_TRUE(PixelNear(lowerHalf().data(), 0, 0, 200, 255, 1)) << PixelText(lowerHalf().data());
    // Quads expand their indices into the index stream and read the streamed vertices.
    drawQuadChunk(4, 250, 0, 0);
    const UInt16 quad[4] = {0, 1, 2, 3};
    vbo.UpdateIndexData(quad, 4);
    vbo.DrawVBO(m_Channels, 0, 4, kPrimitiveQuads, 0, 4);
    EXPECT_TRUE(PixelNear(lowerHalf().data(), 0, 0, 200, 255, 1)) << PixelText(lowerHalf().data());
    vbo.UpdateIndexData(triangles, 6);

    // A loss drops the CPU copy: the data is asked for again and streamed as before.
    vbo.MarkBuffersLost();
    EXPECT_TRUE(vbo.IsVertexBufferLost());
    m_Device->GetDynamicVBO().Recreate();
    vbo.Recreate();
    EXPECT_TRUE(vbo.IsVertexBufferLost());
    FillQuad(v, 0, 120, 240);
    vbo.UpdateVertexData(QuadData(v, 4));
    EXPECT_FALSE(vbo.IsVertexBufferLost());
    vbo.DrawVBO(m_Channels, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_TRUE(PixelNear(lowerHalf().data(), 0, 120, 240, 255, 1)) << PixelText(lowerHalf().data());

    // Vertices grown past the streaming limit get their own buffer again.
    std::vector<Vertex> many(GLES2VBO::kMaxStreamedVertexBytes / sizeof(Vertex) + 4);
    for (size_t i = 0; i < many.size(); i += 4)
        FillQuad(many.data() + i, 40, 40, 40);
    vbo.UpdateVertexData(QuadData(many.data(), (int)many.size()));
    EXPECT_FALSE(vbo.AreVerticesStreamed());
    EXPECT_NE(0u, vbo.GetVertexBufferName(0));
    vbo.DrawVBO(m_Channels, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_TRUE(PixelNear(lowerHalf().data(), 40, 40, 40, 255, 1)) << PixelText(lowerHalf().data());
}

// Refilled or small mesh data goes to the vertex stream at a whole vertex and its streamed indices
// are moved by that vertex: meshes of one layout drawn one after another (and after a dynamic
// chunk) keep the attribute pointers of the stream's start, bind nothing, and each draws its own
// vertices; one drawn again unchanged uploads nothing. Each mesh's quad is its last four vertices,
// after a different number of unused ones, so indices moved by a wrong vertex draw another colour.
// Small data (a sprite's quad) is streamed from its first fill and has no buffers of its own.
TEST_F(GLES2VertexBuffers, StreamedMeshesOfOneLayoutKeepTheStreamPointers)
{
    struct Case
    {
        const char* name;
        UInt32 stride;  // position and colour, then padding
        PrimitiveType topology;
        int fills;
    };
    const Case cases[] = {
        {"refilled triangles, stride 16", 16, kPrimitiveTriangles, 2},
        {"refilled triangles, stride 20", 20, kPrimitiveTriangles, 2},
        {"refilled quads, stride 20", 20, kPrimitiveQuads, 2},
        {"small triangles filled once, stride 24", 24, kPrimitiveTriangles, 1},
        {"small quads filled once, stride 16", 16, kPrimitiveQuads, 1},
    };
    DynamicVBO& dynamic = m_Device->GetDynamicVBO();
    const UInt32 mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);
    const UInt16 triangles[6] = {0, 1, 2, 0, 2, 3};
    auto centre = [] {
        const TestFrame frame = ReadTestFrame(64, 64);
        const unsigned char* p = frame.At(32, 16);
        return std::array<unsigned char, 4>{p[0], p[1], p[2], p[3]};
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // `count` vertices of which the last four are the quad in `colour`.
        auto meshData = [&](std::vector<UInt8>& bytes, UInt32 count, UInt8 r, UInt8 g, UInt8 b) {
            bytes.assign(count * c.stride, 0);
            Vertex quad[4];
            FillQuad(quad, r, g, b);
            for (UInt32 i = 0; i < 4; ++i)
                std::memcpy(bytes.data() + (count - 4 + i) * c.stride, &quad[i], sizeof(Vertex));
            VertexData data = QuadData(nullptr, (int)count);
            data.streams[0].stride = c.stride;
            data.data = bytes.data();
            return data;
        };
        // The buffer keeps the address of the indices, as a mesh's buffer does.
        auto fill = [&](GLES2VBO& vbo, std::vector<UInt8>& bytes, std::vector<UInt16>& indices, UInt32 count, UInt8 r,
                        UInt8 g, UInt8 b) {
            indices.resize(c.topology == kPrimitiveQuads ? 4 : 6);
            for (size_t i = 0; i < indices.size(); ++i)
                indices[i] = (UInt16)((c.topology == kPrimitiveQuads ? i : triangles[i]) + count - 4);
            for (int pass = 0; pass < c.fills; ++pass)
            {
                vbo.UpdateVertexData(meshData(bytes, count, r, g, b));
                vbo.UpdateIndexData(indices.data(), (int)indices.size());
            }
            ASSERT_TRUE(vbo.AreVerticesStreamed());
            EXPECT_EQ(0u, vbo.GetVertexBufferName(0));
            if (c.topology != kPrimitiveQuads)
            {
                EXPECT_TRUE(vbo.AreIndicesStreamed());
                EXPECT_EQ(0u, vbo.GetIndexBufferName());
            }
        };
        auto draw = [&](GLES2VBO& vbo) {
            vbo.DrawVBO(m_Channels, 0, c.topology == kPrimitiveQuads ? 4 : 6, c.topology, 0, vbo.GetVertexCount());
        };

        std::vector<UInt8> first, second;
        std::vector<UInt16> firstIndices, secondIndices;
        GLES2VBO a, b;
        fill(a, first, firstIndices, 5, 200, 0, 0);
        fill(b, second, secondIndices, 7, 0, 0, 200);
        void* vb = nullptr;
        void* ib = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(mask, 4, 6, kDrawIndexedTriangles, &vb, &ib));
        FillQuad((Vertex*)vb, 0, 200, 0);
        std::memcpy(ib, triangles, sizeof(triangles));
        dynamic.ReleaseChunk(4, 6);
        dynamic.DrawChunk(m_Channels);
        draw(a);
        EXPECT_TRUE(PixelNear(centre().data(), 200, 0, 0, 255, 1)) << PixelText(centre().data());
        {
            GLCallRecorder calls;
            draw(b);
            EXPECT_EQ(0, calls.Count("glVertexAttribPointer")) << "its indices moved, not the pointers";
            EXPECT_EQ(0, calls.Count("glBindBuffer"));
            EXPECT_EQ(1, calls.Count("glDrawElements"));
        }
        EXPECT_TRUE(PixelNear(centre().data(), 0, 0, 200, 255, 1)) << PixelText(centre().data());
        {
            GLCallRecorder calls;
            draw(a);
            EXPECT_EQ(0, calls.Count("glVertexAttribPointer") + calls.Count("glBindBuffer"));
            if (c.topology != kPrimitiveQuads)
            {
                EXPECT_EQ(0, calls.Count("glBufferSubData")) << "still where it was appended";
            }
        }
        EXPECT_TRUE(PixelNear(centre().data(), 200, 0, 0, 255, 1)) << PixelText(centre().data());
    }
}

// The record skips only calls that change nothing: a deleted buffer's name, given to a new buffer,
// is bound and pointed into again, and the device's invalidation forgets everything.
TEST_F(GLES2VertexBuffers, VertexInputRecordSkipsOnlyCallsThatChangeNothing)
{
    GLuint first = 0;
    gGL.GenBuffers(1, &first);
    BindArrayBufferGLES20(first);
    VertexAttribPointerGLES20(0, 3, GL_FLOAT, GL_FALSE, 16, nullptr);
    {
        GLCallRecorder calls;
        BindArrayBufferGLES20(first);
        VertexAttribPointerGLES20(0, 3, GL_FLOAT, GL_FALSE, 16, nullptr);
        EXPECT_EQ(0, calls.Total());
        VertexAttribPointerGLES20(0, 3, GL_FLOAT, GL_FALSE, 16, (const void*)16);
        BindArrayBufferGLES20(0);
        VertexAttribPointerGLES20(0, 3, GL_FLOAT, GL_FALSE, 16, (const void*)16);
        EXPECT_EQ(2, calls.Count("glVertexAttribPointer")) << "another offset, then client memory";
    }
    BindArrayBufferGLES20(first);
    VertexAttribPointerGLES20(0, 3, GL_FLOAT, GL_FALSE, 16, nullptr);
    DeleteBufferGLES20(first);
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(0, bound);
    GLuint second = 0;
    gGL.GenBuffers(1, &second);
    {
        GLCallRecorder calls;
        BindArrayBufferGLES20(second);
        VertexAttribPointerGLES20(0, 3, GL_FLOAT, GL_FALSE, 16, nullptr);
        EXPECT_EQ(1, calls.Count("glBindBuffer"));
        EXPECT_EQ(1, calls.Count("glVertexAttribPointer")) << "name " << second << " after " << first;
    }
    m_Device->InvalidateState();
    {
        GLCallRecorder calls;
        BindArrayBufferGLES20(second);
        VertexAttribPointerGLES20(0, 3, GL_FLOAT, GL_FALSE, 16, nullptr);
        EXPECT_EQ(2, calls.Total());
    }
    DeleteBufferGLES20(second);
}

TEST_F(GLES2VertexBuffers, SignedByteNormalsAreNormalisedPositionsAreNot)
{
    struct ByteVertex
    {
        int8_t p[4];
        int8_t n[4];
    } v[3] = {};
    VertexData data;
    data.vertexCount = 3;
    data.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatByte, 3};
    data.channels[kVertexChannelNormal] = ChannelInfo{0, 4, kChannelFormatByte, 3};
    data.streams[0].channelMask = 3;
    data.streams[0].stride = 8;
    data.data = (const UInt8*)v;
    GLES2VBO vbo;
    vbo.UpdateVertexData(data);
    const UInt16 tri[3] = {0, 1, 2};
    vbo.UpdateIndexData(tri, 3);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    vbo.DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    GLint normalized = -1;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
    EXPECT_EQ(GL_FALSE, normalized);
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
    EXPECT_EQ(GL_TRUE, normalized);
}
}
