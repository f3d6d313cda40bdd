// One-frame mesh renderers: the sub-mesh and layer they keep, the mesh they forget when it is
// destroyed first, and the lists that own them.
#include <gtest/gtest.h>

#include "core/ClassRegistry.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "render/camera/Camera.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshIntermediateRenderer.h"

namespace
{
class MeshIntermediateRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Camera = static_cast<Camera*>(CreateObjectOfClass(Camera::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f v[3] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 4, 0)};
        m_Mesh->SetVertices(v, 3);
        m_Mesh->SetSubMeshCount(2);
        m_Mesh->RecalculateBounds();
        m_Matrix.SetTranslate(Vector3f(10, 0, 0));
    }
    void TearDown() override
    {
        m_Camera->GetIntermediateRenderers().Clear(0);
        DeleteObject(m_Camera);
        if (m_Mesh != nullptr)
            DeleteObject(m_Mesh);
    }
    Camera* m_Camera = nullptr;
    Mesh* m_Mesh = nullptr;
    Matrix4x4f m_Matrix;
};
}  // namespace

TEST_F(MeshIntermediateRendererTest, KeepsItsSubMeshLayerAndBoundsForTheFrame)
{
    MeshIntermediateRenderer* outOfRange =
        DrawMeshIntermediate(m_Matrix, m_Mesh, PPtr<Material>(), 40, true, false, 3, m_Camera);
    MeshIntermediateRenderer* second = DrawMeshIntermediate(m_Matrix, m_Mesh, PPtr<Material>(), 5, false, true, 1, m_Camera);
    ASSERT_NE(nullptr, outOfRange);
    EXPECT_EQ(0, outOfRange->GetSubMeshIndex());
    EXPECT_EQ(1, second->GetSubMeshIndex());
    EXPECT_EQ(0, outOfRange->GetLayer());
    EXPECT_EQ(1, outOfRange->GetLayerMask());
    EXPECT_EQ(1 << 5, second->GetLayerMask());
    EXPECT_TRUE(outOfRange->GetCastShadows());
    EXPECT_FALSE(outOfRange->GetReceiveShadows());
    EXPECT_TRUE(outOfRange->IsVisibleInScene());
    EXPECT_EQ(kRendererMeshIntermediate, outOfRange->GetRendererType());
    const IntermediateRendererList& list = m_Camera->GetIntermediateRenderers();
    ASSERT_EQ(2, list.Size());
    EXPECT_EQ(0, list.GetNodes()[0].layer);
    EXPECT_EQ(5, list.GetNodes()[1].layer);
    // The world box is the mesh's box moved by the matrix, fixed at creation.
    EXPECT_EQ(Vector3f(11, 2, 0), list.GetBounds()[0].m_Center);
    EXPECT_EQ(Vector3f(1, 2, 0), list.GetBounds()[0].m_Extent);
    EXPECT_FALSE(outOfRange->IsTransformOrBoundsDirty());
    m_Camera->GetIntermediateRenderers().Clear(0);
    EXPECT_EQ(0, m_Camera->GetIntermediateRenderers().Size());
}

TEST_F(MeshIntermediateRendererTest, AMeshDestroyedFirstIsForgotten)
{
    MeshIntermediateRenderer* renderer = DrawMeshIntermediate(m_Matrix, m_Mesh, PPtr<Material>(), 0, true, true, 0, m_Camera);
    ASSERT_EQ(m_Mesh, renderer->GetMesh());
    DeleteObject(m_Mesh);
    m_Mesh = nullptr;
    EXPECT_EQ(nullptr, renderer->GetMesh());
    // Drawing it now does nothing (and does not touch the freed mesh).
    ChannelAssigns channels;
    renderer->Render(0, channels);
}

TEST_F(MeshIntermediateRendererTest, AListKeepsItsFirstEntriesOnAPartialClear)
{
    for (int i = 0; i < 5; ++i)
        DrawMeshIntermediate(m_Matrix, m_Mesh, PPtr<Material>(), i, true, true, 0, m_Camera);
    IntermediateRendererList& list = m_Camera->GetIntermediateRenderers();
    list.Clear(2);
    ASSERT_EQ(2, list.Size());
    EXPECT_EQ(1, list.GetNodes()[1].layer);
    // Without a mesh the bounds are empty at the matrix.
    MeshIntermediateRenderer* empty = DrawMeshIntermediate(m_Matrix, nullptr, PPtr<Material>(), 0, true, true, 0, m_Camera);
    EXPECT_EQ(nullptr, empty->GetMesh());
    EXPECT_EQ(Vector3f(10, 0, 0), list.GetBounds()[2].m_Center);
}
