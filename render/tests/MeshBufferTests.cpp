#include <cmath>
#include <cstring>

#include "foundation/Memory.h"
#include "foundation/tests/FreshProcess.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/tests/GfxTestSupport.h"
#include "gfx/tests/TestFrames.h"
#include "render/tests/MeshTestSupport.h"

// The shared buffers on the OpenGL ES device (llvmpipe), with the GL calls counted.
class MeshBuffers : public MeshTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.Create(64, 64)) << m_Context.GetError();
        ConsoleCapture quiet;  // the device prints the GL strings
        m_Device = InstallTestGLDevice();
    }
    void TearDown() override
    {
        MeshTest::TearDown();
        DestroyTestGLDevice(m_Device);
        m_Context.Destroy();
    }
    Mesh* Quad()
    {
        Mesh* mesh = NewMesh("Quad");
        const Vector3f v[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
        const Vector2f uv[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
        mesh->SetVertices(v, 4);
        mesh->SetUV(0, uv, 4);
        return mesh;
    }
    // A quad and unused vertices past what the device streams from its first fill (1 KB): a mesh
    // whose data gets buffers of its own.
    static constexpr int kOwnBufferVertices = 64;
    Mesh* OwnBufferQuad()
    {
        Mesh* mesh = NewMesh("Quad");
        Vector3f v[kOwnBufferVertices] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
        Vector2f uv[kOwnBufferVertices] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
        mesh->SetVertices(v, kOwnBufferVertices);
        mesh->SetUV(0, uv, kOwnBufferVertices);
        return mesh;
    }
    int VertexUploads() const { return m_Device->GetFrameStats().vertexBufferUploads; }
    int IndexUploads() const { return m_Device->GetFrameStats().indexBufferUploads; }

    HeadlessGLContext m_Context;
    GfxDeviceGLES20* m_Device = nullptr;
};

TEST_F(MeshBuffers, UploadsAreLazyAndSeparateAndColourIsAddedWhite)
{
    Mesh* mesh = OwnBufferQuad();
    GLCallRecorder calls;
    EXPECT_EQ(nullptr, mesh->GetSharedVBO(1 | 8));  // no indices: no buffer
    EXPECT_EQ(0, calls.Count("glGenBuffers"));

    const UInt32 indices[6] = {0, 1, 2, 2, 1, 3};
    mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    VBO* vbo = mesh->GetSharedVBO(1 | 8);
    ASSERT_NE(nullptr, vbo);
    EXPECT_EQ(1, VertexUploads());
    EXPECT_EQ(1, IndexUploads());
    // The uv-only mesh lets uv2 read the uv data.
    EXPECT_EQ(1u | 8u | 16u, mesh->GetVertexBufferData(1 | 8).streams[0].channelMask);

    // Nothing changed: nothing uploaded.
    calls.Reset();
    EXPECT_EQ(vbo, mesh->GetSharedVBO(1 | 8));
    EXPECT_EQ(0, calls.Count("glBufferData") + calls.Count("glBufferSubData"));

    // An index-only change uploads the indices and not the vertices.
    const UInt32 flipped[6] = {0, 2, 1, 2, 3, 1};
    mesh->SetIndices(flipped, 6, 0, kPrimitiveTriangles);
    calls.Reset();
    mesh->GetSharedVBO(1 | 8);
    EXPECT_EQ(1, VertexUploads());
    EXPECT_EQ(2, IndexUploads());
    EXPECT_EQ(1, calls.Count("glBufferData"));
    EXPECT_EQ(0, calls.Count("glBufferSubData"));

    // Colour asked of a mesh without one: an opaque white channel joins the mesh.
    mesh->GetSharedVBO(1 | 4 | 8);
    ASSERT_TRUE(mesh->GetAvailableChannels() & 4u);
    PackedColorRGBA colours[kOwnBufferVertices];
    mesh->GetColors32(colours);
    EXPECT_EQ(255, colours[2].r);
    EXPECT_EQ(255, colours[2].a);
    EXPECT_EQ(2, VertexUploads());

    // A buffer the caller owns (a skinned renderer's) gets the same data; not without indices.
    VBO* own = m_Device->CreateVBO();
    EXPECT_FALSE(Quad()->CopyToVBO(1, *own));
    EXPECT_EQ(2, VertexUploads());
    EXPECT_TRUE(mesh->CopyToVBO(1, *own));
    EXPECT_EQ(3, VertexUploads());
    EXPECT_EQ(3, IndexUploads());
    m_Device->DeleteVBO(own);
    mesh->SetSubMeshCount(2);
    mesh->SetIndices(indices, 6, 1, kPrimitiveLines);
    EXPECT_EQ((1u << kPrimitiveTriangles) | (1u << kPrimitiveLines), mesh->GetIndexBufferData().topologyMask);
    EXPECT_EQ(12u, mesh->GetIndexBufferData().count);
}

TEST_F(MeshBuffers, MeshIDsCountFromOneAndReuseTheLastReturned)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    Mesh* a = NewMesh();
    Mesh* b = NewMesh();
    Mesh* c = NewMesh();
    a->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    b->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    c->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(1u, a->GetMeshID());
    EXPECT_EQ(2u, b->GetMeshID());
    EXPECT_EQ(3u, c->GetMeshID());
    m_Meshes.erase(m_Meshes.begin() + 1);
    DeleteObject(b);
    Mesh* d = NewMesh();
    d->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(2u, d->GetMeshID());
}

namespace
{
// Half floats of values that binary16 holds exactly.
UInt16 Half(float v)
{
    if (v == 0.0f)
        return 0;
    const UInt16 sign = v < 0 ? 0x8000 : 0;
    v = std::fabs(v);
    int exponent = 0;
    const float mantissa = std::frexp(v, &exponent);  // v = mantissa · 2^exponent, mantissa in [0.5, 1)
    return (UInt16)(sign | ((exponent + 14) << 10) | (UInt16)((mantissa * 2.0f - 1.0f) * 1024.0f));
}
}  // namespace

// Loaded data in the reduced-precision formats (half-float uv and normals of table 1, byte normals
// of table 2) stays in them on a device with half-float attributes and draws from them; without
// that extension the after-load step converts it to floats.
TEST_F(MeshBuffers, HalfFloatFormatTablesDrawOnTheDeviceAndConvertWithoutIt)
{
    InitBuiltinParamNames();
    ASSERT_TRUE(gGraphicsCaps.hasVertexHalfFloat);
    for (UInt8 table : {1, 2})
    {
        Mesh* mesh = NewMesh("Half");
        mesh->SetStreamCompression(table);
        const VertexData::ChannelFormats formats = mesh->SelectChannelFormats();
        EXPECT_EQ(kChannelFormatFloat16, formats.pairs[kVertexChannelUV][0]);
        EXPECT_EQ(table == 1 ? kChannelFormatFloat16 : kChannelFormatByte, formats.pairs[kVertexChannelNormal][0]);
        mesh->ResizeVertices(4, 1 | 2 | 4 | 8, GetStaticStreamLayout(), formats);
        const VertexData& vd = mesh->GetVertexData();
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 0}, {-1, 0}};
        for (int v = 0; v < 4; ++v)
        {
            vd.GetChannel(kVertexChannelPosition).At<Vector3f>(v) = Vector3f(corners[v][0], corners[v][1], 0);
            UInt8* uv = vd.GetChannel(kVertexChannelUV).address + (size_t)v * vd.streams[0].stride;
            const UInt16 h[2] = {Half(0.25f * v), Half(-0.5f)};
            std::memcpy(uv, h, 4);
            std::memset(vd.GetChannel(kVertexChannelColor).address + (size_t)v * vd.streams[0].stride, table == 1 ? 200 : 90, 4);
        }
        const UInt32 quad[6] = {0, 1, 2, 0, 2, 3};
        ASSERT_TRUE(mesh->SetIndices(quad, 6, 0, kPrimitiveTriangles));
        mesh->OnAfterLoad(kDidLoadFromDisk);
        EXPECT_EQ(kChannelFormatFloat16, mesh->GetVertexData().channels[kVertexChannelUV].format) << "kept";
        Vector2f uv[4];
        mesh->GetUV(0, uv);
        EXPECT_EQ(Vector2f(0.75f, -0.5f), uv[3]);

        // Drawn from the half floats.
        SetPlainDrawState(*m_Device);
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
        channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
        VBO* vbo = mesh->GetSharedVBO(1 | 4 | 8);
        ASSERT_NE(nullptr, vbo);
        vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
        EXPECT_EQ(GL_NO_ERROR, glGetError());
        GLint type = 0;
        glGetVertexAttribiv(3, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        EXPECT_EQ(0x8D61, type) << "GL_HALF_FLOAT_OES";
        const TestFrame frame = ReadTestFrame(64, 64);
        WriteTestFrame(frame, table == 1 ? "mesh_half_table1" : "mesh_half_table2");
        const int c = table == 1 ? 200 : 90;
        EXPECT_TRUE(PixelNear(frame.At(32, 16), c, c, c, c, 1)) << PixelText(frame.At(32, 16));
        EXPECT_TRUE(PixelNear(frame.At(32, 48), 0, 0, 0, 255, 1)) << PixelText(frame.At(32, 48));

        // Without the extension the same data is laid out in floats, values kept.
        gGraphicsCaps.hasVertexHalfFloat = false;
        mesh->UploadMeshData(false);
        gGraphicsCaps.hasVertexHalfFloat = true;
        EXPECT_EQ(kChannelFormatFloat, mesh->GetVertexData().channels[kVertexChannelUV].format);
        EXPECT_EQ(Vector2f(0.75f, -0.5f), mesh->GetVertexData().GetChannel(kVertexChannelUV).At<Vector2f>(3));
    }
}
