#include "foundation/Memory.h"
#include "foundation/tests/FreshProcess.h"
#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "render/tests/MeshTestSupport.h"

// The shared buffers on the OpenGL ES device (llvmpipe), with the GL calls counted.
class MeshBuffers : public MeshTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.Create(16, 16)) << m_Context.GetError();
        m_Device = CreateGfxDeviceGLES20();
        SetGfxDevice(m_Device);
    }
    void TearDown() override
    {
        MeshTest::TearDown();
        SetGfxDevice(nullptr);
        m_Device->~GfxDeviceGLES20();
        FreeWithLabel(m_Device, kMemGfxDevice);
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
    int VertexUploads() const { return m_Device->GetFrameStats().vertexBufferUploads; }
    int IndexUploads() const { return m_Device->GetFrameStats().indexBufferUploads; }

    HeadlessGLContext m_Context;
    GfxDeviceGLES20* m_Device = nullptr;
};

TEST_F(MeshBuffers, UploadsAreLazyAndSeparateAndColourIsAddedWhite)
{
    Mesh* mesh = Quad();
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
    PackedColorRGBA colours[4];
    mesh->GetColors32(colours);
    EXPECT_EQ(255, colours[2].r);
    EXPECT_EQ(255, colours[2].a);
    EXPECT_EQ(2, VertexUploads());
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
