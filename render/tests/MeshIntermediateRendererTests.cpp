// One-frame mesh renderers: the sub-mesh and layer they keep, the mesh they forget when it is
// destroyed first, and the lists that own them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/ClassRegistry.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "render/camera/Camera.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/IntermediateRendererList.h"
#include "render/renderers/MeshIntermediateRenderer.h"

namespace
{
// Supplies a camera, whose list receives the renderers, and a mesh with two sub-meshes. The matrix
// only translates, so expected world boxes are the mesh's box with 10 added to the centre's x.
class MeshIntermediateRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Camera = static_cast<Camera*>(CreateObjectOfClass(Camera::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f v[3] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 4, 0)};
        m_Mesh->SetVertices(v, 3);
        // Sub-meshes 0 and 1 exist from here on; the tests pass 2 or 3 to get an index out of
        // range.
        m_Mesh->SetSubMeshCount(2);
        m_Mesh->RecalculateBounds();
        m_Matrix.SetTranslate(Vector3f(10, 0, 0));
    }
    void TearDown() override
    {
        // The list is emptied first, while the camera that holds it and the mesh its renderers
        // refer to still exist.
        m_Camera->GetIntermediateRenderers().Clear(0);
        DeleteObject(m_Camera);
        // Null when a test has deleted the mesh itself.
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
    // Layer 40 and sub-mesh 3 are both out of range, and both fall back to 0 instead of failing
    // the draw. The layer mask is 1 shifted by the layer, so it becomes 1 here and 32 for layer 5
    // below.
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
    // The nodes keep the order of the draw calls and store the corrected layer, not the 40 that
    // was passed.
    EXPECT_EQ(0, list.GetNodes()[0].layer);
    EXPECT_EQ(5, list.GetNodes()[1].layer);
    // The world box is the mesh's box moved by the matrix, fixed at creation.
    EXPECT_EQ(Vector3f(11, 2, 0), list.GetBounds()[0].m_Center);
    // A translation moves the centre and leaves the extent as it was.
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
    // Keeps TearDown from deleting the mesh a second time.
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
    // The argument is the number of entries to keep from the front. Layers were given as 0 to 4 in
    // order, so the survivors have layers 0 and 1.
    list.Clear(2);
    ASSERT_EQ(2, list.Size());
    EXPECT_EQ(1, list.GetNodes()[1].layer);
    // Without a mesh the bounds are empty at the matrix.
    MeshIntermediateRenderer* empty = DrawMeshIntermediate(m_Matrix, nullptr, PPtr<Material>(), 0, true, true, 0, m_Camera);
    EXPECT_EQ(nullptr, empty->GetMesh());
    // Two entries were kept, so the new renderer is at index 2, and its centre is the matrix's
    // translation alone.
    EXPECT_EQ(Vector3f(10, 0, 0), list.GetBounds()[2].m_Center);
}

// AddCurrent, given a renderer whose transform information is current and its world box, writes
// the entries Add writes: the node's every field and the box, for renderers under random
// matrices, layers (some past 31) and sub-meshes, appended to lists that have to grow.
TEST_F(MeshIntermediateRendererTest, AddCurrentWritesTheEntriesAddWrites)
{
    // A fixed seed gives the same 300 cases on every run, so a failing index can be reproduced.
    // The unsigned multiplication wraps modulo 2^32, and the shift drops the low bits, which
    // repeat soonest in such a generator.
    uint32_t seed = 2024;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    IntermediateRendererList byAdd, byCurrent;
    std::vector<BaseRenderer*> added, current;
    for (int i = 0; i < 300; ++i)
    {
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f((float)(next() % 2000) * 0.37f - 300.0f, (float)(next() % 100) - 50.0f,
                                     (float)(next() % 977) * 1.5f));
        // Values 32 to 39 exercise the fallback for layers; sub-mesh 2 does the same for the
        // two-sub-mesh mesh.
        const int layer = (int)(next() % 40);
        const int subMesh = (int)(next() % 3);
        MeshIntermediateRenderer* a = new MeshIntermediateRenderer();
        a->Initialize(matrix, m_Mesh, m_Mesh->GetBounds(), PPtr<Material>(), layer, true, true, subMesh);
        // The layer is read back from the renderer, so the list gets the corrected value and not
        // the raw random one.
        byAdd.Add(a, a->GetLayer());
        added.push_back(a);
        // A second renderer with identical inputs gives each list its own entry, and any
        // difference between nodes then comes from the way they were added.
        MeshIntermediateRenderer* c = new MeshIntermediateRenderer();
        c->Initialize(matrix, m_Mesh, m_Mesh->GetBounds(), PPtr<Material>(), layer, true, true, subMesh);
        // AddCurrent takes the box as given, so the transform information has to be up to date
        // before it is read.
        ASSERT_FALSE(c->IsTransformOrBoundsDirty());
        const AABB& world = c->GetTransformInfo().worldAABB;
        byCurrent.AddCurrent(c, c->GetLayer(), world.m_Center, world.m_Extent);
        current.push_back(c);
    }
    // An assertion, because the loop below indexes both lists by the size of the first.
    ASSERT_EQ(byAdd.Size(), byCurrent.Size());
    for (int i = 0; i < byAdd.Size(); ++i)
    {
        const SceneNode& a = byAdd.GetNodes()[i];
        const SceneNode& c = byCurrent.GetNodes()[i];
        EXPECT_EQ(a.layer, c.layer) << i;
        EXPECT_EQ(a.staticOcclusionIndex, c.staticOcclusionIndex) << i;
        EXPECT_EQ(a.lodGroup, c.lodGroup) << i;
        EXPECT_EQ(a.lodIndexMask, c.lodIndexMask) << i;
        EXPECT_EQ(a.hasWillRenderObject, c.hasWillRenderObject) << i;
        EXPECT_EQ(a.boundsDirty, c.boundsDirty) << i;
        EXPECT_EQ(a.pendingRemoval, c.pendingRemoval) << i;
        EXPECT_EQ(a.spare, c.spare) << i;
        // The boxes must match bit for bit, with no tolerance; memcmp even tells 0 from -0.
        EXPECT_EQ(0, std::memcmp(&byAdd.GetBounds()[i], &byCurrent.GetBounds()[i], sizeof(AABB))) << i;
        EXPECT_EQ(0, std::memcmp(&a.renderer->GetTransformInfo().worldAABB, &byCurrent.GetBounds()[i], sizeof(AABB)))
            << i;
        // The renderers differ between the lists by design, so each is compared with the order in
        // which it was added. This also shows that growing a list loses or reorders nothing.
        EXPECT_EQ(added[(size_t)i], a.renderer) << i;
        EXPECT_EQ(current[(size_t)i], c.renderer) << i;
    }
}
