/*
 * Creates and destroys the per-avatar records: the constant with its node index maps, the input,
 * memory, workspace and output. What gets allocated follows from the avatar constant, whose human,
 * root motion bone and skeletons decide which maps, poses and motion records exist. The constant
 * therefore has to be filled before the workspace and output are created from it. Each destroy
 * function accepts null and must be given the allocator used for creation. A last function copies
 * a skeleton pose into a value array through a binding table.
 */
#include "animation/kinerva/AvatarRuntime.h"

#include "animation/BlobTransfer.h"

namespace kinerva
{
using blob_detail::NewArray;
using blob_detail::NewRecord;

// A human record alone is not enough: without a skeleton of at least one node the avatar counts as
// non-human here. CreateAvatarOutput tests only that the record is present, so the two conditions
// differ for a human with an empty skeleton.
bool AvatarHasHuman(const AvatarConstant& avatar)
{
    const Human* human = avatar.m_Human.Get();
    if (human == nullptr)
        return false;
    const Skeleton* skeleton = human->m_Skeleton.Get();
    return skeleton != nullptr && skeleton->m_NodeCount > 0;
}

bool AvatarHasRootMotion(const AvatarConstant& avatar) { return avatar.m_RootMotionBoneIndex != -1; }

namespace
{
// Keeps pointer and count consistent: a null pointer, as after a failed allocation, stores a count
// of 0, so loops over the array do nothing.
template <class T>
void SetArray(OffsetArray<T>& array, T* data, uint32_t count)
{
    array.m_Data.Set(data);
    array.m_Count = data != nullptr ? count : 0;
}
}  // namespace

// The avatar refers to the skeletons, poses and human passed in without taking ownership; only the
// index maps built here belong to it. A map that cannot be allocated ends up empty and the avatar
// is still returned, so a non-null result does not prove that its maps exist.
AvatarConstant* CreateAvatarConstantRuntime(Skeleton* skeleton, SkeletonPose* skeletonPose, SkeletonPose* defaultPose,
                                            Human* human, Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                            const xform& rootMotionBoneX, memory::Allocator& allocator)
{
    AvatarConstant* avatar = NewRecord<AvatarConstant>(allocator, 16);
    if (avatar == nullptr)
        return nullptr;
    avatar->m_AvatarSkeleton.Set(skeleton);
    avatar->m_AvatarSkeletonPose.Set(skeletonPose);
    avatar->m_DefaultPose.Set(defaultPose);
    avatar->m_Human.Set(human);
    avatar->m_RootMotionSkeleton.Set(rootMotionSkeleton);
    avatar->m_RootMotionBoneIndex = rootMotionBoneIndex;
    avatar->m_RootMotionBoneX = rootMotionBoneX;

    const Skeleton* humanSkeleton = human != nullptr ? human->m_Skeleton.Get() : nullptr;
    // The human case wins: an avatar with both a usable human and a root motion bone gets the two
    // human maps and no root motion map.
    if (humanSkeleton != nullptr && humanSkeleton->m_NodeCount > 0)
    {
        // One entry per human node, while the reverse map below has one per avatar node. With 25
        // human nodes and 60 avatar nodes the arrays hold 25 and 60 entries.
        int32_t* forward = NewArray<int32_t>(allocator, humanSkeleton->m_NodeCount, 4);
        if (forward != nullptr)
            BuildNodeIndexMap(forward, *humanSkeleton, skeleton);
        SetArray(avatar->m_HumanSkeletonIndexArray, forward, humanSkeleton->m_NodeCount);
        const uint32_t avatarNodes = skeleton != nullptr ? skeleton->m_NodeCount : 0;
        int32_t* reverse = NewArray<int32_t>(allocator, avatarNodes, 4);
        if (reverse != nullptr)
        {
            // The reverse map: each avatar node to the human node of the same ID.
            BuildNodeIndexMap(reverse, *skeleton, humanSkeleton);
        }
        SetArray(avatar->m_HumanSkeletonReverseIndexArray, reverse, avatarNodes);
    }
    else if (rootMotionBoneIndex != -1 && rootMotionSkeleton != nullptr && rootMotionSkeleton->m_NodeCount > 0)
    {
        int32_t* map = NewArray<int32_t>(allocator, rootMotionSkeleton->m_NodeCount, 4);
        if (map != nullptr)
            BuildNodeIndexMap(map, *rootMotionSkeleton, skeleton);
        SetArray(avatar->m_RootMotionSkeletonIndexArray, map, rootMotionSkeleton->m_NodeCount);
    }
    return avatar;
}

// Frees the maps and the record only. The skeletons, poses and human stay with whoever supplied
// them and may be shared with other avatars.
void DestroyAvatarConstantRuntime(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    memory::FreeBlock(constant->m_HumanSkeletonIndexArray.begin(), allocator);
    memory::FreeBlock(constant->m_HumanSkeletonReverseIndexArray.begin(), allocator);
    memory::FreeBlock(constant->m_RootMotionSkeletonIndexArray.begin(), allocator);
    memory::FreeBlock(constant, allocator);
}

AvatarInput* CreateAvatarInput(const AvatarConstant&, memory::Allocator& allocator)
{
    AvatarInput* input = NewRecord<AvatarInput>(allocator, 4);
    if (input == nullptr)
        return nullptr;
    // Only these three fields are given values here; the others stay as NewRecord leaves them.
    input->m_TargetIndex = -1;
    input->m_TargetTime = 1.0f;
    input->m_FeetPivotActive = 1.0f;
    return input;
}

void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
        return;
    // The goto requests belong to the input, and their pointer must be read before the record
    // holding it is freed.
    memory::FreeBlock(input->m_GotoStateInfos, allocator);
    memory::FreeBlock(input, allocator);
}

AvatarMemory* CreateAvatarMemory(const AvatarConstant&, memory::Allocator& allocator)
{
    return NewRecord<AvatarMemory>(allocator, 16);
}

AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& avatar, memory::Allocator& allocator)
{
    AvatarWorkspace* workspace = NewRecord<AvatarWorkspace>(allocator, 16);
    if (workspace == nullptr)
        return nullptr;
    workspace->m_AvatarXAfterMotion = xform();
    const Skeleton* avatarSkeleton = avatar.m_AvatarSkeleton.Get();
    // Body poses and root motion poses exclude each other. A human avatar without an avatar
    // skeleton gets neither, since the root motion branch is not tried for it.
    if (AvatarHasHuman(avatar))
    {
        if (avatarSkeleton != nullptr)
        {
            const Skeleton& body = *avatar.m_Human->m_Skeleton.Get();
            workspace->m_BodySkeletonPose = CreateSkeletonPose(body, allocator);
            workspace->m_BodySkeletonPoseA = CreateSkeletonPose(body, allocator);
            workspace->m_BodySkeletonPoseB = CreateSkeletonPose(body, allocator);
            workspace->m_HumanPose = NewRecord<HumanPose>(allocator, 16);
        }
    }
    else if (AvatarHasRootMotion(avatar) && avatar.m_RootMotionSkeleton.Get() != nullptr)
    {
        const Skeleton& root = *avatar.m_RootMotionSkeleton.Get();
        workspace->m_RootMotionSkeletonPoseA = CreateSkeletonPose(root, allocator);
        workspace->m_RootMotionSkeletonPoseB = CreateSkeletonPose(root, allocator);
    }
    return workspace;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    DestroySkeletonPose(workspace->m_BodySkeletonPose, allocator);
    DestroySkeletonPose(workspace->m_BodySkeletonPoseA, allocator);
    DestroySkeletonPose(workspace->m_BodySkeletonPoseB, allocator);
    DestroySkeletonPose(workspace->m_RootMotionSkeletonPoseA, allocator);
    DestroySkeletonPose(workspace->m_RootMotionSkeletonPoseB, allocator);
    memory::FreeBlock(workspace->m_HumanPose, allocator);
    memory::FreeBlock(workspace, allocator);
}

AvatarOutput* CreateAvatarOutput(const AvatarConstant& avatar, bool hasTransformHierarchy, memory::Allocator& allocator)
{
    AvatarOutput* output = NewRecord<AvatarOutput>(allocator, 4);
    if (output == nullptr)
        return nullptr;
    const bool humanSet = !avatar.m_Human.IsNull();
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    // The pose is left out only when a transform hierarchy exists and there is no human. With a
    // hierarchy and a human, or without a hierarchy, a non-empty skeleton gets one.
    if (skeleton != nullptr && skeleton->m_NodeCount > 0 && !(hasTransformHierarchy && !humanSet))
        output->m_SkeletonPoseOutput = CreateSkeletonPose(*skeleton, allocator);
    if (AvatarHasRootMotion(avatar) || humanSet)
    {
        output->m_MotionOutput = NewRecord<MotionOutput>(allocator, 16);
        if (output->m_MotionOutput != nullptr)
            MotionOutputReset(*output->m_MotionOutput);
    }
    if (humanSet)
    {
        output->m_HumanPoseBaseOutput = NewRecord<HumanPose>(allocator, 16);
        output->m_HumanPoseOutput = NewRecord<HumanPose>(allocator, 16);
    }
    return output;
}

void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    // CreateAvatarOutput does not allocate these values, yet the output owns them once they are
    // attached, so they must come from the same allocator.
    DestroyValueArray(output->m_DynamicValuesOutput, allocator);
    DestroySkeletonPose(output->m_SkeletonPoseOutput, allocator);
    memory::FreeBlock(output->m_MotionOutput, allocator);
    memory::FreeBlock(output->m_HumanPoseBaseOutput, allocator);
    memory::FreeBlock(output->m_HumanPoseOutput, allocator);
    memory::FreeBlock(output, allocator);
}

// The table holds three indices per node, for position, rotation and scale, so node 2 reads
// entries 6 to 8. It needs at least three times as many entries as nodes visited. If two nodes
// name the same index, the later one wins.
void WriteSkeletonPoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const int32_t* bindings,
                               ValueArray& values)
{
    // The smaller count limits the loop: 5 skeleton nodes and 4 pose transforms visit 4 nodes.
    const uint32_t count = skeleton.m_NodeCount < pose.m_X.m_Count ? skeleton.m_NodeCount : pose.m_X.m_Count;
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t* triple = bindings + 3 * i;
        const xform& x = pose[static_cast<int32_t>(i)];
        // A negative index or one past the array skips that channel alone, leaving its old value.
        // The sign test comes first because the cast would turn -1 into a huge unsigned number.
        if (triple[0] >= 0 && static_cast<uint32_t>(triple[0]) < values.m_Position.m_Count)
            values.m_Position[triple[0]] = x.t;
        if (triple[1] >= 0 && static_cast<uint32_t>(triple[1]) < values.m_Quaternion.m_Count)
            values.m_Quaternion[triple[1]] = x.q;
        if (triple[2] >= 0 && static_cast<uint32_t>(triple[2]) < values.m_Scale.m_Count)
            values.m_Scale[triple[2]] = x.s;
    }
}
}  // namespace kinerva
