#pragma once

#include <cstdint>
#include <vector>

#include "core/PPtr.h"
#include "core/Transform.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/DynamicArray.h"
#include "foundation/IntrusiveListLink.h"
#include "foundation/math/AABB.h"
#include "foundation/math/Matrix4x4.h"
#include "render/mesh/Mesh.h"
#include "render/mesh/SkinMeshInfo.h"
#include "render/renderers/Renderer.h"

class ChannelAssigns;
class JobScheduler;
class VBO;
class Animator;
struct SkinMatricesJob;

// The renderer of a mesh deformed by bones and blend shapes (class 137, renderer kind 2). Its
// bones are the Transforms of m_Bones or, when that list is empty, the skeleton of the nearest
// Animator on its game object or above (through the animation module). Its world matrix and
// bounds follow the root bone; its deformed vertices live in a vertex buffer of its own, filled
// once per frame by the skinning pass (UpdateAllSkinnedMeshes) for the renderers in the visible
// list, or on demand by Render. Main thread; the skinning jobs run on the job scheduler.
class SkinnedMeshRenderer : public Renderer
{
public:
    QUARN_CLASS_PREAMBLE(SkinnedMeshRenderer, Renderer)

    // Flags of a skinning preparation.
    enum
    {
        kSkinBake = 1,           // into a caller's buffer; the renderer's buffer is untouched
        kSkinCPUOutput = 2,      // into the CPU skin buffer (a skinned cloth reads it)
        kSkinRootPositionOnly = 4,
        kSkinAllowGPU = 8,
    };

    SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~SkinnedMeshRenderer() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void ResetDefaults() override;
    void Deactivate(int deactivateOperation) override;
    QUARN_DECLARE_SERIALIZE(SkinnedMeshRenderer)

    // BaseRenderer / Renderer.
    void UpdateTransformInfo() override;
    void UpdateSceneRegistration() override;
    void BecameVisible() override;
    void BecameInvisible() override;
    // Draws sub-mesh `subsetIndex` from the renderer's own buffer, skinning first when the
    // renderer was not skinned since it became visible, its mesh changed or the buffer was lost.
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    int GetMeshID() const override { return 0; }

    Mesh* GetMesh() const { return m_Mesh.Dereference(); }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    void SetMesh(Mesh* mesh);
    const dynamic_array<PPtr<Transform>>& GetBones() const { return m_Bones; }
    // Count and order kept; a non-empty list drops the Animator binding.
    void SetBones(const dynamic_array<PPtr<Transform>>& bones);
    PPtr<Transform> GetRootBone() const { return m_RootBone; }
    void SetRootBone(PPtr<Transform> bone) { m_RootBone = bone; }
    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality) { m_Quality = quality; }
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool value);
    // Brings the transform information up to date when dirty; the bounds of the last update
    // with update-when-off-screen, else the stored m_AABB.
    AABB GetLocalAABB();
    void SetLocalAABB(const AABB& box);
    bool GetDirtyAABB() const { return m_DirtyAABB; }
    // 0 for an index at or beyond the channel count or the weight list.
    float GetBlendShapeWeight(uint32_t index) const;
    // "Array index (%d) is out of bounds (size=%d)" for an index at or beyond the channel count.
    void SetBlendShapeWeight(uint32_t index, float weight);
    int GetBlendShapeCount() const { return m_BlendShapeCount; }
    const dynamic_array<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }
    // Writes the current deformed vertices (in the renderer's own position-rotation space) into
    // `target`, with the source's other channels, indices and sub-meshes, and bounds from the
    // bones. Nothing without a mesh; the renderer's own mesh is refused with an error.
    void BakeMesh(Mesh& target);
    Transform* GetActualRootBone() const;

    // Bone matrices; false when they cannot be had (see the Animator binding).
    bool GetBoneWorldMatrices(Matrix4x4f* out, int count);
    bool GetSkinMatrices(const Matrix4x4f& base, Matrix4x4f* out, int count);
    bool GetBoneMatricesRelative(const Matrix4x4f& base, Matrix4x4f* out, int count);
    // Grows the min-max box by the bone boxes of the mesh transformed by the matrices.
    bool CalculateBoundsFromBones(const Matrix4x4f* matrices, int count, MinMaxAABB& box);
    bool CalculateRootLocalAABB(MinMaxAABB& box);

    void BindToAnimator();
    void UnbindAnimator();
    Object* GetBoundAnimator() const { return m_Animator; }
    const dynamic_array<uint16_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }
    void UpdateCachedMesh();
    void UpdateVisibleListMembership(bool active);
    bool IsInVisibleList() const { return m_VisibleNode.IsInList(); }
    bool IsVisible() const { return m_Visible; }
    void OnMeshDeleted();
    void OnMeshModified() { m_RefillVBO = true; }

    // The skinning pass over the visible list: the frame pass (framePass true) skins every
    // renderer not driven by a playing skinned cloth into its vertex buffer; the cloth pass skins
    // the cloth-driven ones into their CPU skin buffers, hands them to the cloth and lists them
    // in `list` when given.
    static void UpdateAllSkinnedMeshes(bool framePass, std::vector<SkinnedMeshRenderer*>* list);
    // Copies each listed renderer's CPU skin buffer into its vertex buffer.
    static void UploadClothSkinnedVertices(const std::vector<SkinnedMeshRenderer*>& list);
    // The visible list, first to last.
    static std::vector<SkinnedMeshRenderer*> GetVisibleRenderers();
    // Worker threads of the skinning jobs (test tooling); null: the engine's scheduler.
    static void SetJobSchedulerOverride(JobScheduler* scheduler);

    bool PrepareSkin(uint32_t channels, int flags, SkinMeshInfo& info, SkinMatricesJob* job);
    bool PrepareSkinJob(uint32_t channels, int flags, SkinMeshInfo& info, SkinMatricesJob* job);
    bool PrepareVertexBuffer(bool skin, bool blend, bool gpu, int flags);
    bool SubmitSkin(SkinMeshInfo& info, bool lastGPUJob, uint32_t fence, int flags);
    bool SkinForRender(uint32_t channels);
    void HandOffToSkinnedCloth(const SkinMeshInfo& info);

    // The physics module's skinned cloth driving this renderer; null when none.
    void SetSkinnedCloth(void* cloth) { m_SkinnedCloth = cloth; }
    void* GetSkinnedCloth() const { return m_SkinnedCloth; }
    VBO* GetSkinnedVBO() const { return m_VBO; }
    const dynamic_array<UInt8>& GetCPUSkinBuffer() const { return m_CPUSkinBuffer; }
    bool GetForceSkin() const { return m_ForceSkin; }

    static void InitializeClass();
    static void CleanupClass();

private:
    int GetBonesPerVertex() const;

    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh;
    dynamic_array<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    dynamic_array<uint16_t> m_SkeletonIndices;
    Object* m_Animator;
    int32_t m_BlendShapeCount;
    dynamic_array<float> m_BlendShapeWeights;
    AABB m_AABB;
    int32_t m_Quality;
    bool m_UpdateWhenOffscreen;
    bool m_DirtyAABB;
    bool m_Visible;
    VBO* m_VBO;
    dynamic_array<UInt8> m_CPUSkinBuffer;
    uint32_t m_ChannelsInVBO;
    bool m_RefillVBO;
    bool m_ForceSkin;
    void* m_SkinnedCloth;
    void* m_GPUSkin;
    MeshObjectUserNode m_MeshNode;
    IntrusiveListLink<SkinnedMeshRenderer> m_VisibleNode;
};
