/*
 * Turns Animator skeleton poses into matrices for skinning and publishes that service through
 * SetIAnimation. PathHashesToIndices first maps bone path hashes to skeleton nodes; those indices
 * then select nodes in CalculateSkinMatrices or in the job. CalculateSkinMatrices returns plain
 * global node matrices, while the job also applies a base matrix and the bind poses. The one
 * module object lives in g_Installed from install to uninstall.
 */
#include "animation/KinervaAnimation.h"

#include <vector>

#include "animation/Animator.h"
#include "animation/kinerva/Skeleton.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "foundation/math/VertexKernels.h"
#include "player/ModuleInterfaces.h"

using namespace kinerva;

namespace
{
// Owns the module object; the interface pointer handed to SetIAnimation is only borrowed from
// here.
KinervaAnimation* g_Installed = nullptr;

// The w components of translation and scale are dropped; the rotation is passed on in x, y, z, w
// order.
Matrix4x4f MatrixOf(const xform& x)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w), Vector3f(x.s.x, x.s.y, x.s.z));
    return m;
}

// The avatar constant the animator bound, or its avatar asset's when it has no bindings.
const AvatarConstant* AvatarConstantOf(Animator& animator)
{
    if (const AvatarConstant* bound = animator.GetAvatarConstant())
        return bound;
    const Avatar* avatar = animator.GetAvatar();
    return avatar != nullptr ? avatar->GetAsset() : nullptr;
}
}  // namespace

void InstallKinervaAnimation()
{
    // A repeated install keeps the first object, so the pointer already published stays valid.
    if (g_Installed != nullptr)
        return;
    g_Installed = new KinervaAnimation();
    SetIAnimation(g_Installed);
}

void UninstallKinervaAnimation()
{
    // Withdraws the interface before the delete, so it never points at a freed object, and leaves
    // it alone when another implementation has been set since.
    if (GetIAnimation() == g_Installed)
        SetIAnimation(nullptr);
    delete g_Installed;
    g_Installed = nullptr;
}

const SkeletonPose* KinervaAnimation::GetGlobalSpaceSkeletonPose(Animator& animator)
{
    return animator.GetGlobalSpaceSkeletonPose();
}

// All or nothing for the caller: on false, out may be partly filled and must be ignored.
bool KinervaAnimation::PathHashesToIndices(Animator& animator, const uint32_t* hashes, int count, uint16_t* out)
{
    if (animator.GetHasTransformHierarchy())
        return false;
    // Only the constant the animator has bound counts here; there is no fallback to the avatar
    // asset as in CalculateSkinMatrices.
    const AvatarConstant* avatar = animator.GetAvatarConstant();
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton == nullptr)
        return false;
    for (int i = 0; i < count; ++i)
    {
        const int32_t node = SkeletonFindNode(*skeleton, hashes[i]);
        // Stored before the test, so a failed lookup of -1 leaves 65535 in this slot.
        out[i] = (uint16_t)node;
        if (node < 0)
        {
            Avatar* asset = animator.GetAvatar();
            const auto message = FormatString(
                "The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar is generated in "
                "optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.",
                asset != nullptr ? asset->GetName() : "");
            LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, asset != nullptr ? asset->GetInstanceID() : 0, 0);
            return false;
        }
    }
    return true;
}

// Uses the animator's evaluated pose when there is one, otherwise builds a temporary default pose.
// False means that output was not written.
bool KinervaAnimation::CalculateSkinMatrices(Animator& animator, const uint16_t* indices, Matrix4x4f* output, int count)
{
    if (const SkeletonPose* pose = animator.GetGlobalSpaceSkeletonPose())
    {
        // An index beyond the pose gives an identity matrix instead of a read past the array: with
        // 60 nodes, index 60 or 65535 yields identity.
        for (int i = 0; i < count; ++i)
            output[i] = indices[i] < pose->m_X.m_Count ? MatrixOf((*pose)[indices[i]]) : Matrix4x4f().SetIdentity();
        return true;
    }
    const AvatarConstant* avatar = AvatarConstantOf(animator);
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton == nullptr)
        return false;
    // The default pose, its root placed at the animator's transform, in global space.
    memory::KinervaAllocator allocator;
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    // The node count must match, because the root write below is guarded only by the skeleton's
    // count.
    if (pose == nullptr || pose->m_X.m_Count != skeleton->m_NodeCount)
    {
        DestroySkeletonPose(pose, allocator);
        return false;
    }
    // Must come before the root is placed, since the copy would overwrite it.
    if (const SkeletonPose* defaults = avatar->m_DefaultPose.Get())
        CopySkeletonPose(*defaults, *pose);
    GameObject* owner = animator.GetGameObjectPtr();
    Transform* transform =
        owner != nullptr ? static_cast<Transform*>(FindComponentOfClass(*owner, kTransformClassID)) : nullptr;
    // The animator's world position, rotation and scale replace the default root rather than
    // combine with it; the global pass then carries them down to the children.
    if (transform != nullptr && skeleton->m_NodeCount > 0)
    {
        const Vector3f p = transform->GetPosition();
        const Quaternionf q = transform->GetRotation();
        const Vector3f s = transform->GetLossyScale();
        (*pose)[0].t = float4(p.x, p.y, p.z, 0);
        (*pose)[0].q = float4(q.x, q.y, q.z, q.w);
        (*pose)[0].s = float4(s.x, s.y, s.z, 1);
    }
    // Input and output are the same pose, so the local values are gone afterwards.
    SkeletonPoseComputeGlobal(*skeleton, *pose, *pose);
    for (int i = 0; i < count; ++i)
        output[i] = indices[i] < pose->m_X.m_Count ? MatrixOf((*pose)[indices[i]]) : Matrix4x4f().SetIdentity();
    DestroySkeletonPose(pose, allocator);
    return true;
}

// Expects a SkinMatricesJob and returns 0 in every case; without a pose or bones the output stays
// untouched.
int KinervaAnimation::CalculateSkinMatricesJob(void* argument)
{
    SkinMatricesJob& job = *static_cast<SkinMatricesJob*>(argument);
    if (job.globalPose == nullptr || job.boneCount <= 0)
        return 0;
    const SkeletonPose& pose = *job.globalPose;
    // Indices are used as they are, with no identity fallback, so the job must carry only nodes
    // that exist in the pose.
    for (int32_t i = 0; i < job.boneCount; ++i)
        job.output[i] = MatrixOf(pose[job.boneIndices[i]]);
    // Works in place: the loop has to fill every node matrix first, because output is both a
    // factor and the destination.
    MultiplyMatrixArrayWithBase(&job.baseMatrix, job.output, job.bindPoses, job.output, job.boneCount);
    return 0;
}
