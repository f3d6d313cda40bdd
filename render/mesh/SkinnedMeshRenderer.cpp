/*
 * Renders meshes whose vertices are moved by bones and blend shapes, and keeps their bounds and
 * vertex buffers up to date. Renderers that are visible, enabled and active are linked into one
 * global list; the per-frame step walks it, has PrepareSkin fill one SkinMeshInfo per renderer,
 * computes Animator-driven matrices in jobs and then submits the vertex work to the graphics
 * device. Render skins on the spot when the buffer is missing or stale, and BakeMesh runs the same
 * preparation into another mesh. Bone matrices come from the explicit bone list or, when that is
 * empty, from an Animator whose binding is made on demand and dropped when the mesh changes.
 */
#include "render/mesh/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/EngineClasses.h"
#include "core/LiveObject.h"
#include "core/EngineMessages.h"
#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/serialize/ConversionRegistry.h"
#include "player/IPhysics.h"
#include "foundation/JobScheduler.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/StringUtils.h"
#include "foundation/math/VertexKernels.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/device/VBO.h"
#include "gfx/material/RendererPropertyBlock.h"
#include "player/IAnimation.h"
#include "player/ModuleInterfaces.h"
#include "player/PlayerLoop.h"
#include "player/QualitySettings.h"
#include "render/renderers/MeshRenderer.h"

QUARN_IMPLEMENT_ENGINE_CLASS(SkinnedMeshRenderer, &SkinnedMeshRenderer::InitializeClass, nullptr,
                             &SkinnedMeshRenderer::CleanupClass);

namespace
{
constexpr int kAnimatorClassIDValue = 95;
constexpr UInt32 kSkinnedStreamChannels = 0x23;  // position, normal, tangent

// Renderers that are visible, enabled and active, in the order they joined.
IntrusiveListLink<SkinnedMeshRenderer> g_VisibleList;
// While this is null, the engine's own scheduler is used.
JobScheduler* g_SchedulerOverride = nullptr;

void EnsureVisibleListHead()
{
    // The list is circular with this link as its head, so an empty list points at itself.
    // Functions that walk or extend the list call this first, since they compare against the head
    // and not against null.
    if (g_VisibleList.next == nullptr)
        g_VisibleList.next = g_VisibleList.prev = &g_VisibleList;
}

JobScheduler* SkinningScheduler() { return g_SchedulerOverride != nullptr ? g_SchedulerOverride : GetJobScheduler(); }

SkinnedMeshRenderer& AsSkinned(void* receiver)
{
    // The pointer was handed over as a Component, so it is turned back into one first; a direct
    // cast from void would skip any base-class adjustment.
    return *static_cast<SkinnedMeshRenderer*>(static_cast<Quarn::Component*>(receiver));
}

void OnMeshDeletedHandler(void* receiver, int, MessageData&) { AsSkinned(receiver).OnMeshDeleted(); }
void OnMeshModifiedHandler(void* receiver, int, MessageData&) { AsSkinned(receiver).OnMeshModified(); }

void OnAnimatorEvent(void* userData, Object*, int eventKind)
{
    // Other events are ignored. The user data is the raw renderer pointer, which is why the
    // destructor has to unbind before the object goes away.
    if (eventKind == kObjectEventAnimatorBindingsCleared)
        static_cast<SkinnedMeshRenderer*>(userData)->UnbindAnimator();
}

// The animation module takes the Animator component itself; the renderer only ever holds it as
// an object found by class ID (the Animator's object base is its first and only base).
Animator& AsAnimator(Object* animator) { return *reinterpret_cast<Animator*>(animator); }

// A scratch array of matrices: on the stack below 2000 bytes, else from the temporary allocator.
class ScratchMatrices
{
public:
    explicit ScratchMatrices(int count)
    {
        const size_t bytes = (size_t)std::max(count, 0) * sizeof(Matrix4x4f);
        // 31 matrices take 1984 bytes and 1984 + 15 is below 2000, so they fit on the stack; 32
        // take 2048 and go to the allocator. The contents start uninitialised either way.
        if (bytes + 15 < sizeof(m_Stack))
            m_Data = reinterpret_cast<Matrix4x4f*>(m_Stack);
        else
        {
            m_Heap = QUARN_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16);
            m_Data = static_cast<Matrix4x4f*>(m_Heap);
        }
    }
    ~ScratchMatrices()
    {
        if (m_Heap != nullptr)
            QUARN_FREE(kMemTempAlloc, m_Heap);
    }
    Matrix4x4f* Get() { return m_Data; }

private:
    alignas(16) unsigned char m_Stack[2000];
    void* m_Heap = nullptr;
    Matrix4x4f* m_Data = nullptr;
};

Component* FindComponentInSelfOrParents(GameObject& gameObject, int classID)
{
    GameObject* go = &gameObject;
    while (go != nullptr)
    {
        // The search begins at the object itself, so the nearest match wins. Only the exact class
        // ID counts.
        if (Component* found = FindComponentWithExactClassID(*go, classID))
            return found;
        // The climb goes from Transform to Transform and ends at an object that has no Transform
        // or no parent.
        Transform* t = static_cast<Transform*>(FindComponentWithExactClassID(*go, Transform::kClassID));
        Transform* parent = t != nullptr ? t->GetParent() : nullptr;
        go = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

// 0 unscaled, 1 uniform (scale = the smallest column length), 2 non-uniform.
int ComputeTransformType(const Matrix4x4f& m, float& uniformScale, float tolerance)
{
    float lengths[3];
    for (int c = 0; c < 3; ++c)
    {
        // Each axis is one column of four floats, and its length is the scale along that axis.
        const float* col = m.m_Data + c * 4;
        lengths[c] = std::sqrt(col[0] * col[0] + col[1] * col[1] + col[2] * col[2]);
    }
    const float lo = std::min(lengths[0], std::min(lengths[1], lengths[2]));
    const float hi = std::max(lengths[0], std::max(lengths[1], lengths[2]));
    uniformScale = 1.0f;
    if (lo >= 1.0f - tolerance && hi <= 1.0f + tolerance)
        return 0;
    // Scale (2, 2, 2) gives 1 with uniformScale 2; scale (1, 2, 1) gives 2 and leaves uniformScale
    // at 1. A zero-length column is excluded before the division and counts as non-uniform.
    if (lo != 0.0f && hi / lo < 1.0f + tolerance)
    {
        uniformScale = lo;
        return 1;
    }
    return 2;
}

// Every skinning quality but 1 and 2 skins with four bones (the mesh has no other form).
int ResolveBonesPerVertex(int quality)
{
    if (quality == 1 || quality == 2)
        return quality;
    return 4;
}

void SetSkinDestination(SkinMeshInfo* info, void* destination, int stride)
{
    // The record is prepared before its destination is known; through this hook the device points
    // it at the memory to fill.
    info->output = destination;
    info->outStride = stride;
}
void ReleaseSkinMeshInfo(SkinMeshInfo* info) { info->ReleaseBuffers(); }
int BeginSkinJobGroup(int count)
{
    JobScheduler* scheduler = SkinningScheduler();
    // Returns -1 in place of a group when there is no scheduler or it has no worker threads.
    return scheduler != nullptr && scheduler->GetWorkerCount() > 0 ? scheduler->BeginGroup(std::max(count, 1)) : -1;
}
bool SubmitSkinJob(int group, int (*job)(void*), void* userData, void*)
{
    JobScheduler* scheduler = SkinningScheduler();
    return scheduler != nullptr && scheduler->SubmitJob(group, job, userData, nullptr);
}
void WaitForSkinJobGroup(int group)
{
    if (JobScheduler* scheduler = SkinningScheduler())
        scheduler->WaitForGroup(group);
}

void UpdateAllSkinnedMeshesHook()
{
    // The whole pass is skipped while there is no usable device. Cloth-driven renderers are left
    // to the other kind of pass.
    if (IsGfxDeviceCreated() && GetGfxDevice().IsValidState())
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
}
}  // namespace

void SkinnedMeshRenderer::InitializeClass()
{
    EnsureVisibleListHead();
    RegisterMessageHandler(kClassID, kDidDeleteMesh, &OnMeshDeletedHandler, 0);
    RegisterMessageHandler(kClassID, kDidModifyMesh, &OnMeshModifiedHandler, 0);
    // Data that still uses the old field name m_LodMesh is read into m_Mesh.
    RegisterFieldNameConversion("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterFieldNameConversion("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    // The device handles the records as plain bytes, so it is told their size along with the
    // functions that work on them.
    hooks.skinMeshInfoSize = sizeof(SkinMeshInfo);
    hooks.setSkinDestination = &SetSkinDestination;
    hooks.skinMeshJob = &DeformSkinnedMeshJob;
    hooks.releaseSkinMeshInfo = &ReleaseSkinMeshInfo;
    hooks.beginJobGroup = &BeginSkinJobGroup;
    hooks.submitJob = &SubmitSkinJob;
    hooks.waitForJobGroup = &WaitForSkinJobGroup;
    InstallPlayerLoopStep(PlayerLoopSlot::SkinnedMeshes, "render", &UpdateAllSkinnedMeshesHook);
}

void SkinnedMeshRenderer::CleanupClass()
{
    // The step is removed before the hooks are cleared, so no frame pass can start without them.
    RemovePlayerLoopStep(PlayerLoopSlot::SkinnedMeshes, &UpdateAllSkinnedMeshesHook);
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    hooks.skinMeshJob = nullptr;
    hooks.setSkinDestination = nullptr;
    hooks.releaseSkinMeshInfo = nullptr;
    if (g_VisibleList.next == nullptr)
        return;
    // Unlinking moves the head's next pointer on, so the loop keeps taking the first entry until
    // the head points at itself.
    while (g_VisibleList.next != &g_VisibleList)
        g_VisibleList.next->Unlink();
}

void SkinnedMeshRenderer::SetJobSchedulerOverride(JobScheduler* scheduler) { g_SchedulerOverride = scheduler; }

// Both list nodes are given this renderer as their owner, which is how a walk over the links gets
// back to it. The bounds start out dirty so that the first update computes them.
SkinnedMeshRenderer::SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Super(kRendererSkinnedMesh, label, mode), m_CachedMesh(nullptr), m_Bones(kMemDynamicArray),
      m_SkeletonIndices(kMemDynamicArray), m_Animator(nullptr), m_BlendShapeCount(0), m_BlendShapeWeights(label),
      m_AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_Quality(0), m_UpdateWhenOffscreen(false), m_DirtyAABB(true),
      m_Visible(false), m_VBO(nullptr), m_CPUSkinBuffer(kMemDynamicArray), m_ChannelsInVBO(0), m_RefillVBO(false),
      m_ForceSkin(false), m_SkinnedCloth(nullptr), m_GPUSkin(nullptr), m_MeshNode(this), m_VisibleNode(this)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // Takes the event callback off the Animator first; it holds a raw pointer to this renderer.
    UnbindAnimator();
    // At shutdown the device may already be gone; the buffer pointer is then simply dropped.
    if (m_VBO != nullptr && IsGfxDeviceCreated())
        GetGfxDevice().DeleteVBO(m_VBO);
    m_VBO = nullptr;
    m_VisibleNode.Unlink();
    m_MeshNode.Unlink();
}

void SkinnedMeshRenderer::ResetDefaults()
{
    Super::ResetDefaults();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void SkinnedMeshRenderer::OnAfterLoad(AwakeFromLoadMode mode)
{
    // This device offers no GPU skinning: no GPU skin object is asked for.
    Super::OnAfterLoad(mode);
    // Has to run before the weights are resized below, because it sets m_BlendShapeCount from the
    // mesh.
    UpdateCachedMesh();
    GameObject* go = GetGameObjectPtr();
    UpdateVisibleListMembership(go != nullptr && go->IsActiveInHierarchy());
    MarkTransformDirty();
    // The loaded list may be shorter or longer than the mesh's channels; missing entries become 0.
    m_BlendShapeWeights.resize_initialized((size_t)m_BlendShapeCount, 0.0f);
}

void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh.Dereference();
    if (mesh != m_CachedMesh)
    {
        // The vertex buffer still holds the previous mesh, so the next preparation must copy the
        // new one into it.
        m_RefillVBO = true;
        m_CachedMesh = mesh;
        MarkTransformDirty();
        // The node can sit in only one mesh's user list, so it leaves the old one before joining
        // the new one.
        m_MeshNode.Unlink();
        if (mesh != nullptr)
            mesh->AddObjectUser(m_MeshNode);
    }
    // Read again even for the same mesh, whose channels may have changed in the meantime.
    m_BlendShapeCount = m_CachedMesh != nullptr ? (int32_t)m_CachedMesh->GetBlendShapes().channels.size() : 0;
    // The skeleton indices were looked up from the mesh's bone name hashes, so they are dropped
    // here; the next request for matrices binds again.
    UnbindAnimator();
}

void SkinnedMeshRenderer::OnMeshDeleted()
{
    // Only the cached pointer is cleared. The m_Mesh reference stays, and the functions that use
    // the mesh treat a null pointer as nothing to draw.
    m_CachedMesh = nullptr;
    m_BlendShapeCount = 0;
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = PPtr<Mesh>(mesh);
    UpdateCachedMesh();
}

void SkinnedMeshRenderer::SetBones(const dynamic_array<PPtr<Transform>>& bones)
{
    m_Bones.assign(bones.begin(), bones.end());
    // An explicit bone list takes precedence over the Animator, so the binding is no longer
    // needed. An empty list switches back to the Animator.
    if (!m_Bones.empty())
        UnbindAnimator();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool value)
{
    m_UpdateWhenOffscreen = value;
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActiveInHierarchy())
        JoinPendingList();
    MarkSceneBoundsDirty();
}

AABB SkinnedMeshRenderer::GetLocalAABB()
{
    // Bounds are computed lazily; asking for them is what triggers the update.
    if (IsTransformOrBoundsDirty())
    {
        UpdateTransformInfo();
        ClearTransformDirty();
    }
    return m_UpdateWhenOffscreen ? m_TransformInfo.localAABB : m_AABB;
}

void SkinnedMeshRenderer::SetLocalAABB(const AABB& box)
{
    m_AABB = box;
    // Clearing the flag keeps UpdateTransformInfo from replacing a box set by the caller with a
    // computed one.
    m_DirtyAABB = false;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(uint32_t index) const
{
    // The weight list can be shorter than the mesh's channel count, so both limits apply; any
    // index outside them reads as 0.
    const uint32_t limit = std::min((uint32_t)std::max(m_BlendShapeCount, 0), (uint32_t)m_BlendShapeWeights.size());
    return index < limit ? m_BlendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(uint32_t index, float weight)
{
    if (index >= (uint32_t)std::max(m_BlendShapeCount, 0))
    {
        ErrorString(FormatString("Array index (%d) is out of bounds (size=%d)", (int)index, (int)m_BlendShapeWeights.size())
                        .c_str());
        return;
    }
    // The index is valid for the mesh but the list has not grown to match yet; the new entries
    // start at 0.
    if (index >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize_initialized((size_t)m_BlendShapeCount, 0.0f);
    m_BlendShapeWeights[index] = weight;
}

Transform* SkinnedMeshRenderer::GetActualRootBone() const
{
    // Without a root bone the renderer's own Transform is used. BakeMesh relies on this fallback
    // by clearing m_RootBone.
    if (Transform* root = m_RootBone.Dereference())
        return root;
    GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(FindComponentWithExactClassID(*go, Transform::kClassID)) : nullptr;
}

int SkinnedMeshRenderer::GetBonesPerVertex() const
{
    int q = m_Quality;
    // 0 means the setting of the current quality level. The result can still be 0 when there are
    // no settings; ResolveBonesPerVertex turns that into 4.
    if (q == 0)
        if (QualitySettings* settings = GetQualitySettingsPtr())
            q = settings->GetCurrent().blendWeights;
    return q;
}

// ----- Animator binding

void SkinnedMeshRenderer::BindToAnimator()
{
    // Drops any earlier binding, so the event is not registered twice.
    UnbindAnimator();
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    const std::vector<UInt32>& hashes = mesh->GetBoneNameHashes();
    // There has to be one name hash per bind pose, since both are indexed by bone number.
    if (mesh->GetBindposes().size() != hashes.size())
    {
        ErrorStringObject("Bones do not match bindpose.", mesh->GetInstanceID());
        return;
    }
    GameObject* go = GetGameObjectPtr();
    Component* animator = go != nullptr ? FindComponentInSelfOrParents(*go, kAnimatorClassIDValue) : nullptr;
    m_Animator = animator;
    IAnimation* animation = GetIAnimation();
    if (animator == nullptr || animation == nullptr)
        return;
    m_SkeletonIndices.resize_uninitialized(hashes.size());
    if (!animation->PathHashesToIndices(AsAnimator(animator), hashes.data(), (int)hashes.size(),
                                         m_SkeletonIndices.data()))
    {
        // A failed lookup leaves the index list empty, which callers take as not bound. Swapping
        // with an empty array also gives the memory back.
        dynamic_array<uint16_t>(kMemDynamicArray).swap(m_SkeletonIndices);
    }
    // When the Animator clears its bindings, this event drops the indices, which would no longer
    // match its skeleton.
    animator->AddEvent(&OnAnimatorEvent, this);
}

void SkinnedMeshRenderer::UnbindAnimator()
{
    // Does nothing when unbound, so it can be called freely.
    if (m_Animator == nullptr)
        return;
    m_Animator->RemoveEvent(&OnAnimatorEvent, this);
    dynamic_array<uint16_t>(kMemDynamicArray).swap(m_SkeletonIndices);
    m_Animator = nullptr;
}

// ----- Bone matrices and bounds

bool SkinnedMeshRenderer::GetBoneWorldMatrices(Matrix4x4f* out, int count)
{
    Mesh* mesh = m_CachedMesh;
    // Without explicit bones, a mesh with bind poses gets its matrices from the Animator, which is
    // bound on first use.
    if (m_Bones.empty() && mesh != nullptr && !mesh->GetBindposes().empty())
    {
        if (m_SkeletonIndices.empty() || m_Animator == nullptr)
            BindToAnimator();
        IAnimation* animation = GetIAnimation();
        // Binding may have failed, or the indices may cover fewer bones than asked for; either way
        // no matrices are produced.
        if (m_SkeletonIndices.empty() || m_Animator == nullptr || animation == nullptr ||
            (int)m_SkeletonIndices.size() < count)
            return false;
        return animation->CalculateSkinMatrices(AsAnimator(m_Animator), m_SkeletonIndices.data(), out, count);
    }
    // A count of 0, as for a mesh without bones, also ends here as a failure.
    if (count <= 0 || count > (int)m_Bones.size())
        return false;
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        // A missing bone becomes the identity so that the others still work. Only when all of them
        // are missing does the call fail.
        if (Transform* bone = m_Bones[i].Dereference())
        {
            out[i] = bone->GetLocalToWorldMatrix();
            any = true;
        }
        else
            out[i].SetIdentity();
    }
    return any;
}

bool SkinnedMeshRenderer::GetSkinMatrices(const Matrix4x4f& base, Matrix4x4f* out, int count)
{
    if (!GetBoneWorldMatrices(out, count))
        return false;
    const Mesh* mesh = m_CachedMesh;
    // Each matrix becomes base * bone * bind pose, written over the bone matrix. In translations:
    // a vertex at x = 5 on a bone bound at 5 goes to 0, then to 7 when the bone has moved to 7,
    // and to 5 relative to a root at 2.
    if (mesh != nullptr && (int)mesh->GetBindposes().size() >= count)
        MultiplyMatrixArrayWithBase(&base, out, mesh->GetBindposes().data(), out, count);
    else
        for (int i = 0; i < count; ++i)
            MultiplyMatrices4x4(&base, &out[i], &out[i]);
    return true;
}

bool SkinnedMeshRenderer::GetBoneMatricesRelative(const Matrix4x4f& base, Matrix4x4f* out, int count)
{
    if (!GetBoneWorldMatrices(out, count))
        return false;
    // The bind poses are left out on purpose: CalculateBoundsFromBones applies these matrices to
    // boxes that are already in bone space.
    for (int i = 0; i < count; ++i)
        MultiplyMatrices4x4(&base, &out[i], &out[i]);
    return true;
}

bool SkinnedMeshRenderer::CalculateBoundsFromBones(const Matrix4x4f* matrices, int count, MinMaxAABB& box)
{
    Mesh* mesh = m_CachedMesh;
    // With an influence beyond the given matrices, the box would miss some vertices, so no bounds
    // are reported at all.
    if (mesh == nullptr || mesh->GetMaxBoneIndex() >= count)
        return false;
    const std::vector<MinMaxAABB>& bones = mesh->GetCachedBonesBounds();
    if ((int)bones.size() < count)
        return false;
    for (int i = 0; i < count; ++i)
    {
        const MinMaxAABB& b = bones[i];
        // An empty box has no usable centre or extent and must not stretch the result.
        if (b.IsEmpty())
            continue;
        AABB transformed;
        TransformAABB(AABB(b.GetCenter(), b.GetExtent()), matrices[i], transformed);
        // The box is only grown, so the caller passes in an empty one. The result lies in whatever
        // space the matrices lead to.
        box.Encapsulate(transformed.GetMin());
        box.Encapsulate(transformed.GetMax());
    }
    return true;
}

bool SkinnedMeshRenderer::CalculateRootLocalAABB(MinMaxAABB& box)
{
    const int count = m_CachedMesh != nullptr ? (int)m_CachedMesh->GetBindposes().size() : 0;
    ScratchMatrices scratch(count);
    Transform* root = GetActualRootBone();
    if (root == nullptr)
        return false;
    // The root's scale is included, because m_AABB is kept in the root's full local space and
    // UpdateTransformInfo applies the scale again.
    const Matrix4x4f base = root->GetWorldToLocalMatrix();
    return GetBoneMatricesRelative(base, scratch.Get(), count) && CalculateBoundsFromBones(scratch.Get(), count, box);
}

void SkinnedMeshRenderer::UpdateTransformInfo()
{
    Transform* root = GetActualRootBone();
    if (root == nullptr)
        return;
    TransformInfo& info = m_TransformInfo;
    // 1.-3.
    Vector3f position;
    Quaternionf rotation;
    const int flags = root->GetWorldPose(position, rotation);
    // PrepareSkin puts skinned vertices into the root's space without scale, so their world matrix
    // must not scale them again. A mesh without skin stays in its own space and needs the full
    // matrix. A null mesh counts as root-relative, which keeps the later GetBounds call from
    // meeting one.
    const bool rootRelative = m_CachedMesh == nullptr || !m_CachedMesh->GetSkin().empty();
    int t = flags;
    if (rootRelative || flags == 0)
    {
        info.worldMatrix.SetTR(position, rotation);
        info.transformType = flags & 4;
        info.invScale = 1.0f;
    }
    else
    {
        info.worldMatrix = root->GetLocalToWorldMatrix();
        float s = 1.0f;
        t = ComputeTransformType(info.worldMatrix, s, 0.00001f);
        info.transformType = t;
        // With a uniform scale of 2 this is 0.5; for a non-uniform one s is still 1.
        info.invScale = 1.0f / s;
    }
    // 4. Blended skinning does not keep normals at unit length.
    if (GetBonesPerVertex() != 1)
        info.transformType |= 2;
    // 5.
    if (m_UpdateWhenOffscreen && rootRelative)
    {
        const int count = m_CachedMesh != nullptr ? (int)m_CachedMesh->GetBindposes().size() : 0;
        ScratchMatrices scratch(count);
        MinMaxAABB box;
        // The bones give the world box directly, and the local one is derived from it without
        // scale. m_AABB stays untouched. If the matrices cannot be had, the stored box below is
        // used instead.
        if (GetBoneWorldMatrices(scratch.Get(), count) && CalculateBoundsFromBones(scratch.Get(), count, box))
        {
            info.worldAABB = AABB(box.GetCenter(), box.GetExtent());
            InverseTransformAABB(info.worldAABB, position, rotation, info.localAABB);
            return;
        }
    }
    // 6.
    if (m_DirtyAABB)
    {
        if (!rootRelative)
        {
            m_AABB = m_CachedMesh->GetBounds();
            m_DirtyAABB = false;
        }
        else
        {
            MinMaxAABB box;
            // On failure the flag stays set, so a later update tries again, and an empty box at
            // the origin serves until then.
            if (CalculateRootLocalAABB(box))
            {
                m_AABB = AABB(box.GetCenter(), box.GetExtent());
                m_DirtyAABB = false;
            }
            else
                m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        }
    }
    // 7.
    if (t == 0)
    {
        // Without scale, the root's local space and its position-rotation space are the same, so
        // the stored box can be used as it is.
        info.localAABB = m_AABB;
        TransformAABBWithPositionRotation(m_AABB, position, rotation, info.worldAABB);
    }
    else
    {
        Matrix4x4f localToWorld;
        root->ComputeLocalToWorldMatrix(localToWorld);
        TransformAABB(m_AABB, localToWorld, info.worldAABB);
        Matrix4x4f inverseTR, relative;
        inverseTR.SetTRInverse(position, rotation);
        // Removes position and rotation again so that only the scale remains. With the root at x =
        // 3 and scale 2, a box edge at 1 lies at 5 in the world and at 2 in the local box.
        MultiplyMatrices4x4(&inverseTR, &localToWorld, &relative);
        TransformAABB(m_AABB, relative, info.localAABB);
    }
}

// ----- Visibility

// The renderer's visibility message reaches scripts, which may destroy this renderer: nothing of
// it is read after that.
void SkinnedMeshRenderer::BecameVisible()
{
    const LiveObject self(*this);
    Super::BecameVisible();
    if (!self.IsAlive())
        return;
    // Set before the list update below, which reads it.
    m_Visible = true;
    // These bounds depend on bones that may have moved while the renderer was out of view.
    if (m_UpdateWhenOffscreen || !m_RootBone.IsNull())
        m_TransformDirty = true;
    GameObject* go = GetGameObjectPtr();
    UpdateVisibleListMembership(go != nullptr && go->IsActiveInHierarchy());
    // The frame's skinning pass may have run before this renderer joined the list, so Render is
    // made to skin it. PrepareSkin clears the flag.
    m_ForceSkin = true;
}

void SkinnedMeshRenderer::BecameInvisible()
{
    const LiveObject self(*this);
    Super::BecameInvisible();
    if (!self.IsAlive())
        return;
    // As in BecameVisible, the flag has to change before the membership is worked out; here that
    // takes the node off the list.
    m_Visible = false;
    GameObject* go = GetGameObjectPtr();
    UpdateVisibleListMembership(go != nullptr && go->IsActiveInHierarchy());
}

void SkinnedMeshRenderer::UpdateVisibleListMembership(bool active)
{
    EnsureVisibleListHead();
    if (m_Visible && GetEnabled() && active)
    {
        if (!m_VisibleNode.IsInList())
        {
            // Inserts just before the head, which is the tail of the circular list. A renderer
            // that is already listed keeps its place.
            m_VisibleNode.prev = g_VisibleList.prev;
            m_VisibleNode.next = &g_VisibleList;
            g_VisibleList.prev->next = &m_VisibleNode;
            g_VisibleList.prev = &m_VisibleNode;
        }
        return;
    }
    m_VisibleNode.Unlink();
}

void SkinnedMeshRenderer::UpdateSceneRegistration()
{
    GameObject* go = GetGameObjectPtr();
    const bool active = go != nullptr && go->IsActiveInHierarchy();
    // The bounds of these renderers follow other Transforms than their own, so they are queued for
    // an update as soon as they become active.
    if (GetEnabled() && active && (m_UpdateWhenOffscreen || !m_RootBone.IsNull()))
    {
        JoinPendingList();
        MarkTransformDirty();
    }
    UpdateVisibleListMembership(active);
    Super::UpdateSceneRegistration();
}

void SkinnedMeshRenderer::Deactivate(int deactivateOperation)
{
    Super::Deactivate(deactivateOperation);
    m_VisibleNode.Unlink();
    // The Animator was found by climbing the hierarchy, which may be different when the renderer
    // returns; it is then looked up again.
    UnbindAnimator();
}

std::vector<SkinnedMeshRenderer*> SkinnedMeshRenderer::GetVisibleRenderers()
{
    EnsureVisibleListHead();
    std::vector<SkinnedMeshRenderer*> out;
    // The result is a snapshot, so later changes to the list do not affect a caller's loop over
    // it.
    for (IntrusiveListLink<SkinnedMeshRenderer>* l = g_VisibleList.next; l != &g_VisibleList; l = l->next)
        out.push_back(l->owner);
    return out;
}

// ----- The skinning pass

bool SkinnedMeshRenderer::PrepareVertexBuffer(bool skin, bool blend, bool gpu, int flags)
{
    const bool bake = (flags & kSkinBake) != 0;
    // A mesh with neither skin nor blend shapes has nothing to deform, so the whole preparation
    // fails.
    if (!skin && !blend)
        return false;
    // Baking makes no buffer, and may run with no device at all: the device is asked for only
    // where a buffer is made or freed.
    auto device = []() -> GfxDevice& { return GetGfxDevice(); };
    bool created = false;
    if (blend)
    {
        if (m_VBO == nullptr && !bake)
        {
            m_VBO = device().CreateVBO();
            m_VBO->SetVertexStreamMode(0, kStreamModeStreamed);
            m_VBO->SetIndicesDynamic(false);
            created = true;
        }
    }
    else
    {
        // True when the existing buffer is of the wrong kind: streamed although the GPU skins, or
        // not streamed although the CPU writes it each time. It is then made anew.
        if (m_VBO != nullptr && (m_VBO->GetStreamMode(0) != 0) == gpu)
        {
            device().DeleteVBO(m_VBO);
            m_VBO = nullptr;
        }
        if (m_VBO == nullptr && !bake)
        {
            m_VBO = device().CreateVBO();
            if (!gpu)
            {
                m_VBO->SetVertexStreamMode(0, kStreamModeStreamed);
                m_VBO->SetIndicesDynamic(false);
            }
            created = true;
        }
    }
    // Has to come before the check below, which reads m_VBO; when baking it may still be null.
    if (bake)
        return true;
    if (created || m_RefillVBO || m_VBO->IsVertexBufferLost())
    {
        // Copies the channels in m_ChannelsInVBO, so PrepareSkin has to set that before calling
        // this method.
        m_CachedMesh->CopyToVBO(m_ChannelsInVBO, *m_VBO);
        m_RefillVBO = false;
    }
    return true;
}

// Fills the record with all that deforming needs. On true the record holds a block that must be
// released later; on false nothing is left to release.
bool SkinnedMeshRenderer::PrepareSkin(uint32_t channels, int flags, SkinMeshInfo& info, SkinMatricesJob* job)
{
    // 1.-2.
    m_ForceSkin = false;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return false;
    // 3.-5.
    const int boneCount = (int)mesh->GetBindposes().size();
    int blendCount = 0;
    // The list and the mesh's channel count can differ in length, so only the part they share is
    // searched.
    const int weights = std::min((int)m_BlendShapeWeights.size(), m_BlendShapeCount);
    // Finds the last channel in use, searching from the end: weights 0, 50, 0, 20, 0 give a count
    // of 4. Unused channels before it are copied along and skipped by ApplyBlendShapes.
    for (int i = weights - 1; i >= 0; --i)
        if (m_BlendShapeWeights[i] > 0.0001f)
        {
            blendCount = i + 1;
            break;
        }
    bool skin = false, blend = false;
    if (boneCount >= 1)
    {
        // The kernels index the matrices without checking, so a mesh with an influence beyond its
        // bind poses is refused here.
        if (mesh->GetMaxBoneIndex() >= boneCount)
        {
            ErrorStringObject("Bone influences do not match bones.", GetInstanceID());
            return false;
        }
        skin = !mesh->GetSkin().empty();
        // A skinned mesh needs the blend step only while a weight is set. Without skin it is kept
        // even when all weights are 0, since otherwise no buffer would be prepared and nothing
        // drawn.
        blend = skin ? blendCount > 0 : m_BlendShapeCount != 0;
    }
    else
        blend = m_BlendShapeCount != 0;
    // 6. No GPU skin object on this device.
    const bool gpu = false;
    // 7.-8.
    mesh->EnsureColorChannel(channels);
    // Read after EnsureColorChannel, which may have changed what the mesh offers.
    m_ChannelsInVBO = mesh->GetAvailableChannels();
    if (!PrepareVertexBuffer(skin, blend, gpu, flags))
        return false;
    // 9.
    info.boneCount = skin ? boneCount : 0;
    info.blendshapeCount = blendCount;
    info.vertexCount = mesh->GetVertexCount();
    info.skinOnGPU = gpu;
    // The block is sized from the counts above, so they must be set first. From here on each
    // failing exit has to release it.
    info.AllocateBuffers();
    // 10.
    if (skin)
    {
        info.bonesPerVertex = ResolveBonesPerVertex(GetBonesPerVertex());
        // The influence array comes in a different form for each bone count, so both fields have
        // to be set together.
        info.influences = mesh->GetBoneWeights(info.bonesPerVertex);
        if (info.influences == nullptr)
        {
            info.ReleaseBuffers();
            return false;
        }
    }
    // 11.
    Transform* root = GetActualRootBone();
    if (root == nullptr)
    {
        info.ReleaseBuffers();
        return false;
    }
    Matrix4x4f rootMatrix;
    // In position-only mode the result keeps the world's orientation and is merely moved to the
    // root. Otherwise it lies in the root's space without scale, matching the world matrix set by
    // UpdateTransformInfo.
    if ((flags & kSkinRootPositionOnly) != 0)
        rootMatrix.SetTranslate(-root->GetPosition());
    else
        rootMatrix = root->GetWorldToLocalMatrixNoScale();
    // 12.
    if (skin)
    {
        bool jobFilled = false;
        // With a job to fill, the Animator's matrices are only described here and computed later
        // in parallel. Explicit bones are read at once instead.
        if (job != nullptr && m_Bones.empty() && boneCount >= 1)
        {
            if (m_SkeletonIndices.empty())
                BindToAnimator();
            if (m_SkeletonIndices.empty())
            {
                info.ReleaseBuffers();
                return false;
            }
            IAnimation* animation = GetIAnimation();
            const kinerva::SkeletonPose* pose =
                animation != nullptr && m_Animator != nullptr ? animation->GetGlobalSpaceSkeletonPose(AsAnimator(m_Animator))
                                                              : nullptr;
            if (pose != nullptr)
            {
                job->globalPose = pose;
                // The job keeps pointers into the index list, the mesh's bind poses and the
                // record's block, so none of them may change or be freed before it has run.
                job->boneIndices = m_SkeletonIndices.data();
                job->baseMatrix = rootMatrix;
                job->boneCount = boneCount;
                job->bindPoses = mesh->GetBindposes().data();
                job->output = info.cachedPose;
                jobFilled = true;
            }
        }
        // Reached with explicit bones, without a job or when the Animator has no pose to give; the
        // matrices are then computed right here.
        if (!jobFilled && !GetSkinMatrices(rootMatrix, info.cachedPose, boneCount))
        {
            info.ReleaseBuffers();
            return false;
        }
    }
    else
    {
        info.cachedPose = nullptr;
        info.influences = nullptr;
    }
    // 13.
    if (blend && blendCount > 0)
    {
        // The weights are copied into the block, so the deform step does not read the renderer's
        // list. The shapes themselves stay in the mesh, which must outlive the work.
        std::memcpy(info.blendshapeWeights, m_BlendShapeWeights.data(), (size_t)blendCount * sizeof(float));
        info.blendshapes = &mesh->GetBlendShapes();
    }
    // 14.-15.
    const VertexData& vd = mesh->GetVertexData();
    const StreamInfo& stream = vd.streams[0];
    // Only the first stream is deformed; data in other streams never passes through the record.
    info.input = vd.data + stream.offset;
    info.inStride = info.outStride = stream.stride;
    // A foreign channel is reported but does not stop the work; the vector kernels turn the record
    // down if its layout no longer fits.
    if ((stream.channelMask & ~kSkinnedStreamChannels) != 0)
        ErrorString(FormatString("Skinned mesh stream should contain only positions, normals and tangents. "
                                 "channelMask was %lx",
                                 (unsigned long)stream.channelMask)
                        .c_str());
    // 16.-17.
    const ChannelInfo& normal = vd.channels[kVertexChannelNormal];
    const ChannelInfo& tangent = vd.channels[kVertexChannelTangent];
    // Normals or tangents kept in another stream count as absent, because their offsets would not
    // be relative to this input.
    info.hasNormals = normal.dimension != 0 && normal.stream == 0;
    info.normalOffset = normal.offset;
    info.hasTangents = tangent.dimension != 0 && tangent.stream == 0;
    info.tangentOffset = tangent.offset;
    // 18.
    if ((flags & kSkinCPUOutput) != 0)
    {
        // The buffer belongs to the renderer, so the result outlives the record. Resizing can move
        // it, which makes an output pointer from an earlier pass invalid.
        m_CPUSkinBuffer.resize_uninitialized((size_t)info.outStride * info.vertexCount);
        info.output = m_CPUSkinBuffer.data();
    }
    return true;
}

bool SkinnedMeshRenderer::PrepareSkinJob(uint32_t channels, int flags, SkinMeshInfo& info, SkinMatricesJob* job)
{
    if (!PrepareSkin(channels, flags, info, job))
        return false;
    if (!info.skinOnGPU)
        return true;
    info.gpuSkin = m_GPUSkin;
    m_RefillVBO = false;
    return true;
}

bool SkinnedMeshRenderer::SubmitSkin(SkinMeshInfo& info, bool lastGPUJob, uint32_t, int flags)
{
    GfxDevice& device = GetGfxDevice();
    if (info.skinOnGPU)
    {
        device.UpdateSkinBonePoses(static_cast<GPUSkinningInfo*>(info.gpuSkin), info.boneCount, info.cachedPose);
        info.ReleaseBuffers();
        device.SkinOnGPU(static_cast<GPUSkinningInfo*>(info.gpuSkin), lastGPUJob);
        return true;
    }
    // With kSkinCPUOutput the record already points at m_CPUSkinBuffer, so no vertex buffer is
    // passed along.
    return device.SkinMesh(info, (flags & kSkinCPUOutput) != 0 ? nullptr : m_VBO);
}

bool SkinnedMeshRenderer::SkinForRender(uint32_t channels)
{
    GfxDevice& device = GetGfxDevice();
    const uint32_t fence = device.GetNextCPUFence();
    // The begin call is matched by the end call below even when the preparation fails in between.
    device.BeginSkinning(1);
    SkinMeshInfo info;
    // Without a job to fill, the matrices are complete when this returns.
    const bool prepared = PrepareSkinJob(channels, kSkinAllowGPU, info, nullptr);
    if (prepared)
        SubmitSkin(info, true, fence, kSkinAllowGPU);
    device.EndSkinning();
    device.InsertCPUFence();
    return prepared;
}

void SkinnedMeshRenderer::HandOffToSkinnedCloth(const SkinMeshInfo& info)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || m_SkinnedCloth == nullptr)
        return;
    // The output lies in m_CPUSkinBuffer and not in the record's block, so it can still be read
    // after that block has been released.
    UInt8* out = static_cast<UInt8*>(info.output);
    physics->UpdateSkinnedCloth(m_SkinnedCloth, out, info.hasNormals ? out + info.normalOffset : nullptr,
                                info.hasTangents ? out + info.tangentOffset : nullptr, info.outStride);
}

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(bool framePass, std::vector<SkinnedMeshRenderer*>* list)
{
    EnsureVisibleListHead();
    const bool playing = IsApplicationPlaying();
    const int flags = framePass ? kSkinAllowGPU : playing ? (kSkinCPUOutput | kSkinRootPositionOnly) : kSkinCPUOutput;
    int n = 0;
    // Counted first to size the arrays, so the list must not grow before the second walk below.
    for (IntrusiveListLink<SkinnedMeshRenderer>* l = g_VisibleList.next; l != &g_VisibleList; l = l->next)
        ++n;
    if (list != nullptr)
        list->clear();
    if (n == 0)
        return;
    // These arrays are raw memory in which no constructor runs; each record and job is therefore
    // reset by hand before use.
    SkinnedMeshRenderer** renderers =
        static_cast<SkinnedMeshRenderer**>(QUARN_MALLOC(kMemTempAlloc, sizeof(SkinnedMeshRenderer*) * n));
    SkinMeshInfo* infos = static_cast<SkinMeshInfo*>(QUARN_MALLOC(kMemTempAlloc, sizeof(SkinMeshInfo) * n));
    SkinMatricesJob* jobs = static_cast<SkinMatricesJob*>(QUARN_MALLOC(kMemTempAlloc, sizeof(SkinMatricesJob) * n));
    int kept = 0, keptJobs = 0;
    SkinMeshInfo* lastGPU = nullptr;
    for (IntrusiveListLink<SkinnedMeshRenderer>* l = g_VisibleList.next; l != &g_VisibleList; l = l->next)
    {
        SkinnedMeshRenderer* r = l->owner;
        const bool clothDriven = r->m_SkinnedCloth != nullptr && playing;
        // Each pass takes one group: the frame pass skips renderers that drive cloth while
        // playing, and the other pass skips all the rest.
        if (clothDriven == framePass)
            continue;
        SkinMeshInfo& info = infos[kept];
        info.Clear();
        // The slot is claimed only if globalPose gets filled in, so a renderer that has computed
        // its matrices already leaves it to the next one.
        SkinMatricesJob& job = jobs[keptJobs];
        job.globalPose = nullptr;
        // The failed record has released its own buffers, so its slot can be used again.
        if (!r->PrepareSkinJob(r->m_ChannelsInVBO, flags, info, &job))
            continue;
        renderers[kept++] = r;
        if (job.globalPose != nullptr)
            ++keptJobs;
        if (info.skinOnGPU)
            lastGPU = &info;
    }
    // The Animator-driven bone matrices, in parallel, before any vertex job starts.
    IAnimation* animation = GetIAnimation();
    if (keptJobs > 0 && animation != nullptr)
        if (SkinMatricesJobFunction function = animation->GetCalculateSkinMatricesTask())
        {
            JobScheduler* scheduler = SkinningScheduler();
            const int group = scheduler != nullptr ? scheduler->BeginGroup(keptJobs) : -1;
            for (int i = 0; i < keptJobs; ++i)
                if (group < 0 || !scheduler->SubmitJob(group, function, &jobs[i], nullptr))
                    function(&jobs[i]);
            if (group >= 0)
                scheduler->WaitForGroup(group);
        }
    if (kept > 0)
    {
        GfxDevice& device = GetGfxDevice();
        const uint32_t fence = device.GetNextCPUFence();
        device.BeginSkinning(kept);
        for (int i = 0; i < kept; ++i)
            renderers[i]->SubmitSkin(infos[i], &infos[i] == lastGPU, fence, flags);
        device.EndSkinning();
        device.InsertCPUFence();
    }
    // Comes after the device's skinning has ended, because the cloth reads the finished vertices.
    if (!framePass)
        for (int i = 0; i < kept; ++i)
            renderers[i]->HandOffToSkinnedCloth(infos[i]);
    if (list != nullptr)
        list->assign(renderers, renderers + kept);
    QUARN_FREE(kMemTempAlloc, jobs);
    QUARN_FREE(kMemTempAlloc, infos);
    QUARN_FREE(kMemTempAlloc, renderers);
}

void SkinnedMeshRenderer::UploadClothSkinnedVertices(const std::vector<SkinnedMeshRenderer*>& list)
{
    for (SkinnedMeshRenderer* r : list)
    {
        // Nothing to copy, or no buffer to copy into: the renderer has not been through a pass
        // with CPU output, or its buffer was never made.
        if (r->m_CPUSkinBuffer.empty() || r->m_VBO == nullptr)
            continue;
        VertexStreamData mapped;
        if (!r->m_VBO->MapVertexStream(mapped, 0))
            continue;
        // The CPU buffer has the layout of stream 0, stride times vertex count, so it is copied as
        // one piece.
        std::memcpy(mapped.buffer, r->m_CPUSkinBuffer.data(), r->m_CPUSkinBuffer.size());
        r->m_VBO->UnmapVertexStream(0);
    }
}

// ----- Drawing and baking

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    if (mesh->GetSkin().empty() && mesh->GetBlendShapes().channels.empty())
    {
        ErrorStringObject("SkinnedMeshRenderer requires a mesh with skinning or blendshape information.",
                          GetInstanceID());
        return;
    }
    // Normally the frame pass has already filled the buffer. This covers renderers that just
    // became visible, changed their mesh or lost their buffer.
    if (m_ForceSkin || m_RefillVBO || m_VBO == nullptr || m_VBO->IsVertexBufferLost())
    {
        uint32_t wanted = channels.GetSourceMap();
        // The cloth is handed normals, so they are requested even if the shader does not read
        // them.
        if (m_SkinnedCloth != nullptr)
            wanted |= 1u << kVertexChannelNormal;
        // Leaving here also protects the draw call below, since m_VBO may still be null after a
        // failed preparation.
        if (!SkinForRender(wanted))
            return;
    }
    if (RendererPropertyBlock* block = GetCustomProperties())
        GetGfxDevice().SetMaterialProperties(*block);
    DrawMeshRaw(*m_VBO, *mesh, channels, subsetIndex);
}

void SkinnedMeshRenderer::BakeMesh(Mesh& target)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    // The job reads the source's skin, which baking clears on the target: never the same mesh.
    if (&target == mesh)
    {
        ErrorStringObject(FormatString("BakeMesh cannot bake into the mesh the renderer draws (%s).", mesh->GetName())
                              .c_str(),
                          GetInstanceID());
        return;
    }
    const PPtr<Transform> savedRoot = m_RootBone;
    // Clearing the root bone makes the result relative to the renderer's own Transform. Each exit
    // below has to restore it.
    m_RootBone = PPtr<Transform>();
    SkinMeshInfo info;
    // Passing no job makes the matrices ready at once, as the deform step below runs on this
    // thread.
    if (!PrepareSkin(mesh->GetAvailableChannels(), kSkinBake, info, nullptr))
    {
        m_RootBone = savedRoot;
        return;
    }
    const VertexData& source = mesh->GetVertexData();
    // The baked vertices are already in their final pose, so the target must not be skinned again.
    target.SetBoneWeights(nullptr, 0);
    // The target takes over the source's layout, since the record uses one set of normal and
    // tangent offsets for both sides.
    target.ResizeVertices(mesh->GetVertexCount(), m_ChannelsInVBO, source.GetStreamLayout(), source.GetChannelFormats());
    const VertexData& dst = target.GetVertexData();
    // Set only now, because resizing the target decides where its vertices live.
    info.output = dst.GetDataPtr() + dst.streams[0].offset;
    info.outStride = dst.streams[0].stride;
    DeformSkinnedMesh(info);
    info.ReleaseBuffers();
    // Deforming wrote stream 0 only; the channels in other streams are copied over unchanged.
    const UInt32 rest = m_ChannelsInVBO & ~source.streams[0].channelMask;
    if (rest != 0)
        VertexData::CopyChannels(mesh->GetVertexCount(), rest, source, const_cast<VertexData&>(dst));
    target.CopyIndicesAndSubMeshesFrom(*mesh);
    target.SetChannelsDirty(target.GetAvailableChannels(), true);
    // Bounds in the renderer's own position-rotation space.
    const int count = (int)mesh->GetBindposes().size();
    ScratchMatrices scratch(count);
    GameObject* go = GetGameObjectPtr();
    Transform* own = go != nullptr ? static_cast<Transform*>(FindComponentWithExactClassID(*go, Transform::kClassID)) : nullptr;
    if (own != nullptr)
    {
        // Uses the same matrix without scale as the baked vertices, so box and vertices agree. For
        // a mesh without bones the matrices fail and no bounds are set here.
        const Matrix4x4f base = own->GetWorldToLocalMatrixNoScale();
        MinMaxAABB box;
        if (GetBoneMatricesRelative(base, scratch.Get(), count) && CalculateBoundsFromBones(scratch.Get(), count, box))
            target.SetBounds(AABB(box.GetCenter(), box.GetExtent()));
    }
    m_RootBone = savedRoot;
}

// ----- Serialization

template <class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    // The order of the calls is the order of the stored data, and the alignments after the flags
    // are part of it. The blend shape count is not stored but taken from the mesh after loading.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality", 2048);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", 2048);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", 1);
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    // Stored along with the box so that one set by the user is not computed anew after loading.
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
    transfer.Align();
}

QUARN_IMPLEMENT_SERIALIZE(SkinnedMeshRenderer)
