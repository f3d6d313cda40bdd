#include <cmath>
#include <vector>

#include "player/IPhysics.h"
#include "foundation/Log.h"
#include "foundation/math/Quaternion.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/tests/TestGLDevice.h"
#include "player/GameObjectUtility.h"
#include "render/mesh/SkinnedMeshRenderer.h"
#include "render/tests/CameraTestSupport.h"

namespace
{
// The strip of the skinning scene: x 1 and 2, rows y 0, 1, 2; row 0 on bone 0, row 1 half and
// half, row 2 on bone 1; bind poses identity and T(0, -1, 0).
void FillStrip(Mesh& mesh)
{
    const Vector3f v[6] = {Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(1, 1, 0),
                           Vector3f(2, 1, 0), Vector3f(1, 2, 0), Vector3f(2, 2, 0)};
    mesh.SetVertices(v, 6);
    const UInt32 indices[12] = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};
    mesh.SetIndices(indices, 12, 0, kPrimitiveTriangles);
    Matrix4x4f bind[2];
    bind[0].SetIdentity();
    bind[1].SetTranslate(Vector3f(0, -1, 0));
    mesh.SetBindposes(bind, 2);
    BoneInfluence w[6] = {};
    for (int i = 0; i < 6; ++i)
    {
        const int row = i / 2;
        w[i].weight[0] = row == 0 ? 1.0f : row == 1 ? 0.5f : 1.0f;
        w[i].boneIndex[0] = row == 2 ? 1 : 0;
        w[i].weight[1] = row == 1 ? 0.5f : 0.0f;
        w[i].boneIndex[1] = row == 1 ? 1 : 0;
    }
    mesh.SetBoneWeights(w, 6);
    mesh.GetBoneNameHashes() = {11, 22};
    mesh.RecalculateBounds();
}

// "Bulge": frames at full weights 50 and 100 moving vertex 0 by z 1 and 2.
void AddBulge(Mesh& mesh, int channels = 1)
{
    BlendShapeData& data = mesh.GetBlendShapes();
    for (int c = 0; c < channels; ++c)
    {
        for (int k = 0; k < 2; ++k)
        {
            BlendShapeVertex v;
            v.vertex = Vector3f(0, 0, (float)(k + 1));
            v.index = 0;
            MeshBlendShape s;
            s.firstVertex = (UInt32)data.vertices.size();
            s.vertexCount = 1;
            data.vertices.push_back(v);
            data.shapes.push_back(s);
            data.fullWeights.push_back(50.0f * (k + 1));
        }
        MeshBlendShapeChannel channel;
        channel.name = c == 0 ? "Bulge" : "Other";
        channel.frameIndex = c * 2;
        channel.frameCount = 2;
        data.channels.push_back(channel);
    }
    mesh.RefreshVertexLayout();
}

class RecordingPhysics : public IPhysics
{
public:
    PhysicsCollisionMesh* CreateCollisionMesh(Mesh*, CollisionMeshKind) override { return nullptr; }
    PhysicsCookedMesh* CookCollisionMesh(Mesh*, CollisionMeshKind) override { return nullptr; }
    PhysicsCollisionMesh* CreateCollisionMeshFromCooked(CollisionMeshKind, PhysicsCookedMesh*) override { return nullptr; }
    void ReleaseTriangleMesh(PhysicsCollisionMesh*) override {}
    void ReleaseConvexMesh(PhysicsCollisionMesh*) override {}
    void ReleaseCookedData(PhysicsCookedMesh*) override {}
    void UpdateSkinnedCloth(void* cloth, const void* positions, const void* normals, const void*, int stride) override
    {
        clothes.push_back(cloth);
        hadNormals = normals != nullptr;
        this->stride = stride;
        const float* p = static_cast<const float*>(positions);
        firstRow2.assign(p + 4 * stride / 4, p + 4 * stride / 4 + 3);
    }
    std::vector<void*> clothes;
    std::vector<float> firstRow2;
    bool hadNormals = false;
    int stride = 0;
};

class SkinnedTest : public CameraTest
{
protected:
    // A context and device of the test's own: other suites of this executable make and destroy
    // theirs.
    void SetUp() override
    {
        CameraTest::SetUp();
        ASSERT_TRUE(m_Context.Create(64, 64)) << m_Context.GetError();
        {
            ConsoleCapture quiet;
            m_Device = CreateGfxDeviceGLES20();
        }
        m_SavedDevice = GetGfxDevicePointer();
        SetGfxDevice(m_Device);
    }
    void TearDown() override
    {
        CameraTest::TearDown();
        for (Mesh* mesh : m_Meshes)
            DeleteObject(mesh);
        DestroyTestGLDevice(m_Device, m_SavedDevice);
        m_Context.Destroy();
    }
    HeadlessGLContext m_Context;
    GfxDeviceGLES20* m_Device = nullptr;
    GfxDevice* m_SavedDevice = nullptr;
    Mesh* NewMesh(const char* name)
    {
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->SetName(name);
        m_Meshes.push_back(mesh);
        return mesh;
    }
    // Bone 0 (and the renderer) at the origin, bone 1 at (0, 1, 0) under it.
    SkinnedMeshRenderer* MakeStrip(int quality, bool listBones = true)
    {
        m_Root = MakeObject("strip", Vector3f(0, 0, 0));
        GameObject* child = MakeObject("bone1", Vector3f(0, 0, 0));
        m_Bone1 = child->QueryTransform();
        m_Bone1->SetParent(m_Root->QueryTransform());
        m_Bone1->SetLocalPosition(Vector3f(0, 1, 0));
        m_Mesh = NewMesh("Strip");
        FillStrip(*m_Mesh);
        auto* r = static_cast<SkinnedMeshRenderer*>(
            Quarn::AddComponentByClassID(*m_Root, SkinnedMeshRenderer::kClassID, nullptr, nullptr, 0));
        r->SetMesh(m_Mesh);
        if (listBones)
        {
            dynamic_array<PPtr<Transform>> bones(kMemDynamicArray);
            bones.push_back(PPtr<Transform>(m_Root->QueryTransform()));
            bones.push_back(PPtr<Transform>(m_Bone1));
            r->SetBones(bones);
        }
        r->SetQuality(quality);
        return r;
    }
    void TurnBone1()
    {
        m_Bone1->SetLocalRotation(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    }
    std::vector<Vector3f> Bake(SkinnedMeshRenderer& r)
    {
        Mesh* out = NewMesh("Baked");
        r.BakeMesh(*out);
        std::vector<Vector3f> v((size_t)out->GetVertexCount());
        if (!v.empty())
            out->GetVertices(v.data());
        return v;
    }
    static void ExpectVertices(const std::vector<Vector3f>& want, const std::vector<Vector3f>& got, const char* what)
    {
        ASSERT_EQ(want.size(), got.size()) << what;
        for (size_t i = 0; i < want.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(want[i][k], got[i][k], 1e-5f) << what << " vertex " << i << " axis " << k;
    }

    std::vector<Mesh*> m_Meshes;
    GameObject* m_Root = nullptr;
    Transform* m_Bone1 = nullptr;
    Mesh* m_Mesh = nullptr;
};

const std::vector<Vector3f> kRest = {Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(1, 1, 0),
                                     Vector3f(2, 1, 0), Vector3f(1, 2, 0), Vector3f(2, 2, 0)};
const std::vector<Vector3f> kTurned = {Vector3f(1, 0, 0),    Vector3f(2, 0, 0),  Vector3f(0.5f, 1.5f, 0),
                                       Vector3f(1, 2, 0),    Vector3f(-1, 2, 0), Vector3f(-1, 3, 0)};
}  // namespace

// The strip baked before and after bone 1 turns by 90° about z, at each skinning quality: two
// bones blend row 1; one bone leaves it where bone 0 holds it; qualities outside 1, 2 and 4 skin
// with four bones.
TEST_F(SkinnedTest, BakeFollowsTheBonesAtEachQuality)
{
    struct Case
    {
        int quality;
        bool rowOneMoves;
    };
    for (const Case& c : {Case{2, true}, Case{4, true}, Case{1, false}, Case{7, true}})
    {
        SkinnedMeshRenderer* r = MakeStrip(c.quality);
        ExpectVertices(kRest, Bake(*r), "rest");
        TurnBone1();
        std::vector<Vector3f> want = kTurned;
        if (!c.rowOneMoves)
            want[2] = kRest[2], want[3] = kRest[3];
        ExpectVertices(want, Bake(*r), ("quality " + std::to_string(c.quality)).c_str());
        EXPECT_EQ(c.quality, r->GetQuality());
        DestroyObjectImmediate(m_Root);
    }
}

// A destroyed bone gives identity for that bone alone; with no bone left the matrices fail and
// nothing is baked.
TEST_F(SkinnedTest, DestroyedBoneGivesIdentityForItAlone)
{
    SkinnedMeshRenderer* r = MakeStrip(2);
    TurnBone1();
    DestroyObjectImmediate(m_Bone1->GetGameObjectPtr());
    // Bone 1 is now identity: row 2 is moved back by its bind pose, row 1 by half of it.
    const std::vector<Vector3f> want = {Vector3f(1, 0, 0),    Vector3f(2, 0, 0), Vector3f(1, 0.5f, 0),
                                        Vector3f(2, 0.5f, 0), Vector3f(1, 1, 0), Vector3f(2, 1, 0)};
    ExpectVertices(want, Bake(*r), "bone 1 gone");
    Matrix4x4f m[2];
    dynamic_array<PPtr<Transform>> none(kMemDynamicArray);
    none.push_back(PPtr<Transform>());
    none.push_back(PPtr<Transform>());
    r->SetBones(none);
    EXPECT_FALSE(r->GetBoneWorldMatrices(m, 2));
    dynamic_array<PPtr<Transform>> shorter(kMemDynamicArray);
    shorter.push_back(PPtr<Transform>(m_Root->QueryTransform()));
    r->SetBones(shorter);
    EXPECT_FALSE(r->GetBoneWorldMatrices(m, 2));
}

// The logged refusals: bind poses and name hashes of different counts (on every attempt), colours
// in the skinned stream, a mesh with neither skin nor blend shapes (nothing drawn), baking into
// the renderer's own mesh.
TEST_F(SkinnedTest, RefusalsLogTheirTexts)
{
    SkinnedMeshRenderer* r = MakeStrip(2, false);
    Matrix4x4f bind[3];
    for (Matrix4x4f& m : bind)
        m.SetIdentity();
    m_Mesh->SetBindposes(bind, 3);
    {
        ConsoleCapture log;
        Matrix4x4f out[3];
        EXPECT_FALSE(r->GetBoneWorldMatrices(out, 3));
        EXPECT_FALSE(r->GetBoneWorldMatrices(out, 3));
        EXPECT_EQ(2u, log.CountContaining("Bones do not match bindpose."));
        EXPECT_EQ(nullptr, r->GetBoundAnimator());
    }
    {
        // Everything in one stream, colours included: position, normal, colour, tangent = 0x27.
        Mesh* coloured = NewMesh("Coloured");
        FillStrip(*coloured);
        const UInt32 mask = 1u | 2u | 4u | 32u;
        coloured->ResizeVertices(6, mask, GetStaticStreamLayout(), coloured->SelectChannelFormats());
        r->SetMesh(coloured);
        dynamic_array<PPtr<Transform>> bones(kMemDynamicArray);
        bones.push_back(PPtr<Transform>(m_Root->QueryTransform()));
        bones.push_back(PPtr<Transform>(m_Root->QueryTransform()));
        r->SetBones(bones);
        ConsoleCapture log;
        Bake(*r);
        Bake(*r);
        EXPECT_EQ(2u, log.CountContaining(
                          "Skinned mesh stream should contain only positions, normals and tangents. channelMask was 27"));
    }
    {
        Mesh* plain = NewMesh("Plain");
        plain->SetVertices(kRest.data(), 6);
        const UInt32 indices[3] = {0, 1, 2};
        plain->SetIndices(indices, 3, 0, kPrimitiveTriangles);
        r->SetMesh(plain);
        const int draws = GetGfxDevice().GetFrameStats().drawCalls;
        ConsoleCapture log;
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        r->Render(0, channels);
        EXPECT_EQ(1u, log.CountContaining("SkinnedMeshRenderer requires a mesh with skinning or blendshape information."));
        EXPECT_EQ(draws, GetGfxDevice().GetFrameStats().drawCalls);
        EXPECT_EQ(nullptr, r->GetSkinnedVBO());
    }
    {
        r->SetMesh(m_Mesh);
        ConsoleCapture log;
        r->BakeMesh(*m_Mesh);
        EXPECT_EQ(1u, log.CountContaining("BakeMesh cannot bake into the mesh the renderer draws (Strip)."));
        EXPECT_FALSE(m_Mesh->GetSkin().empty());
    }
}

// Blend-shape weights: bounds checks on both calls, growth to the channel count, and the bake of
// the "Bulge" channel at the scene's weights.
TEST_F(SkinnedTest, BlendShapeWeightsGrowAndBake)
{
    SkinnedMeshRenderer* r = MakeStrip(2);
    AddBulge(*m_Mesh, 3);
    r->SetMesh(nullptr);
    r->SetMesh(m_Mesh);
    EXPECT_EQ(3, r->GetBlendShapeCount());
    EXPECT_TRUE(r->GetBlendShapeWeights().empty());
    r->SetBlendShapeWeight(2, 50);
    ASSERT_EQ(3u, r->GetBlendShapeWeights().size());
    EXPECT_EQ(0.0f, r->GetBlendShapeWeights()[0]);
    EXPECT_EQ(50.0f, r->GetBlendShapeWeight(2));
    EXPECT_EQ(0.0f, r->GetBlendShapeWeight((uint32_t)-1));
    {
        ConsoleCapture log;
        r->SetBlendShapeWeight(3, 1);
        EXPECT_EQ(1u, log.CountContaining("Array index (3) is out of bounds (size=3)"));
    }
    r->SetBlendShapeWeight(2, 0);
    EXPECT_EQ(0, m_Mesh->GetBlendShapeIndex("Bulge"));
    EXPECT_EQ(1, m_Mesh->GetBlendShapeIndex("Other"));
    EXPECT_EQ(-1, m_Mesh->GetBlendShapeIndex("bulge"));
    for (const auto& wz : {std::pair<float, float>{25, 0.5f}, {75, 1.5f}, {120, 2.0f}, {0.00005f, 0.0f}})
    {
        r->SetBlendShapeWeight(0, wz.first);
        const std::vector<Vector3f> v = Bake(*r);
        ASSERT_EQ(6u, v.size());
        EXPECT_NEAR(wz.second, v[0].z, 1e-5f) << wz.first;
        EXPECT_NEAR(1.0f, v[0].x, 1e-5f);
    }
}

// Renderer transform flags and bounds: quality 2 marks non-uniform scale even under an unscaled
// root, quality 1 does not; the stored bounds come from the bones while dirty and stay as a
// script sets them.
TEST_F(SkinnedTest, TransformFlagsAndStoredBounds)
{
    SkinnedMeshRenderer* r = MakeStrip(2);
    r->GetLocalAABB();
    EXPECT_EQ(2, r->GetTransformInfo().transformType & 2);
    EXPECT_FALSE(r->GetDirtyAABB());
    const AABB stored = r->GetLocalAABB();
    EXPECT_NEAR(1.5f, stored.GetCenter().x, 1e-5f);
    EXPECT_NEAR(1.0f, stored.GetCenter().y, 1e-5f);
    EXPECT_NEAR(1.0f, stored.GetExtent().y, 1e-5f);
    r->SetQuality(1);
    r->MarkTransformDirty();
    r->GetLocalAABB();
    EXPECT_EQ(0, r->GetTransformInfo().transformType & 2);
    const AABB set(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    r->SetLocalAABB(set);
    const AABB read = r->GetLocalAABB();
    EXPECT_EQ(set.GetCenter(), read.GetCenter());
    EXPECT_EQ(set.GetExtent(), read.GetExtent());
}

// A renderer whose bounds follow its bones every frame (update when offscreen, or a root bone)
// joins the pending list again from its own registration: one pass registers it once and leaves
// it pending for the next frame, whose pass takes its new bounds.
TEST_F(SkinnedTest, BoundsFollowingRenderersRegisterOncePerPass)
{
    SkinnedMeshRenderer* r = MakeStrip(2);
    r->SetUpdateWhenOffscreen(true);
    Renderer::UpdatePendingRenderers();
    ASSERT_NE(kInvalidSceneHandle, r->GetSceneHandle());
    EXPECT_EQ(1, Renderer::GetPendingRendererCount());
    const float before = GetRendererScene().GetBounds()[r->GetSceneHandle()].GetCenter().x;
    m_Root->QueryTransform()->SetPosition(Vector3f(10, 0, 0));
    Renderer::UpdatePendingRenderers();
    EXPECT_EQ(1, Renderer::GetPendingRendererCount());
    EXPECT_NEAR(before + 10, GetRendererScene().GetBounds()[r->GetSceneHandle()].GetCenter().x, 1e-4f);
    DestroyObjectImmediate(m_Root);
    EXPECT_EQ(0, Renderer::GetPendingRendererCount());
}

// The frame pass skins visible renderers into their vertex buffers; the cloth pass takes only the
// renderers a skinned cloth drives, skins them into their CPU buffers, hands them to the cloth
// and lists them; the upload copies them into the vertex buffers.
TEST_F(SkinnedTest, FrameAndClothPassesSplitTheVisibleList)
{
    SkinnedMeshRenderer* a = MakeStrip(2);
    SkinnedMeshRenderer* b = MakeStrip(2);
    TurnBone1();
    a->BecameVisible();
    b->BecameVisible();
    ASSERT_EQ(2u, SkinnedMeshRenderer::GetVisibleRenderers().size());
    int cloth = 0;
    b->SetSkinnedCloth(&cloth);
    RecordingPhysics physics;
    SetIPhysics(&physics);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    EXPECT_NE(nullptr, a->GetSkinnedVBO());
    EXPECT_FALSE(a->GetForceSkin());
    EXPECT_TRUE(b->GetForceSkin());
    EXPECT_TRUE(physics.clothes.empty());
    std::vector<SkinnedMeshRenderer*> list;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(false, &list);
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(b, list[0]);
    ASSERT_EQ(1u, physics.clothes.size());
    EXPECT_EQ(&cloth, physics.clothes[0]);
    // Row 2 of b relative to its root position only (the root sits at the origin).
    ASSERT_EQ(3u, physics.firstRow2.size());
    EXPECT_NEAR(-1.0f, physics.firstRow2[0], 1e-5f);
    EXPECT_NEAR(2.0f, physics.firstRow2[1], 1e-5f);
    EXPECT_EQ((size_t)physics.stride * 6, b->GetCPUSkinBuffer().size());
    SkinnedMeshRenderer::UploadClothSkinnedVertices(list);
    SetIPhysics(nullptr);
    b->SetSkinnedCloth(nullptr);
    a->BecameInvisible();
    EXPECT_EQ(1u, SkinnedMeshRenderer::GetVisibleRenderers().size());
    DestroyObjectImmediate(m_Root);
    EXPECT_TRUE(SkinnedMeshRenderer::GetVisibleRenderers().empty());
}

// A script that hears the visibility messages may destroy the skinned renderer's game object
// there: the renderer reads nothing of itself afterwards.
TEST_F(SkinnedTest, AVisibilityMessageThatDestroysTheObjectEndsTheRenderersOwnStep)
{
    for (const bool visible : {true, false})
    {
        SCOPED_TRACE(visible ? "OnBecameVisible" : "OnBecameInvisible");
        MessageProbe::Log().clear();
        SkinnedMeshRenderer* r = MakeStrip(2);
        const int32_t rootID = m_Root->GetInstanceID();
        auto* probe = static_cast<MessageProbe*>(
            Quarn::AddComponentByClassID(*m_Root, MessageProbe::kClassID, nullptr, nullptr, 0));
        ASSERT_NE(nullptr, probe);
        if (!visible)
            r->BecameVisible();
        const std::string message = visible ? "OnBecameVisible" : "OnBecameInvisible";
        probe->onMessage = [rootID, message](MessageProbe&, const std::string& heard) {
            if (heard == message)
                DestroyObjectImmediate(FindObjectInIDMap(rootID));
        };
        if (visible)
            r->BecameVisible();
        else
            r->BecameInvisible();
        EXPECT_EQ(nullptr, FindObjectInIDMap(rootID));
        EXPECT_EQ(1, CountLog("strip " + message));
    }
}
