// Reads arbitrary bytes as an avatar's serialized form (skeletons with their axes, poses, the
// human with its hands, handles and colliders, the index arrays and the path table). A refused
// avatar must hold nothing; an accepted one must repair its index array, write again and read
// back, and its poses must convert; a human with the limbs the runtime needs is driven through
// the muscle-to-skeleton conversion, the twist distribution and the IK pass.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "animation/AnimationClipBytes.h"
#include "animation/Avatar.h"
#include "animation/kinerva/Human.h"
#include "animation/kinerva/HumanPoseOps.h"
#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/Object.h"

using namespace kinerva;

namespace
{
void ConvertPose(const Skeleton& skeleton, const SkeletonPose* pose, memory::Allocator& allocator)
{
    SkeletonPose* local = CreateSkeletonPose(skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(skeleton, allocator);
    if (local == nullptr || global == nullptr || local->m_X.m_Count != skeleton.m_NodeCount ||
        global->m_X.m_Count != skeleton.m_NodeCount)
        return;
    if (pose != nullptr)
        CopySkeletonPose(*pose, *local);
    SkeletonPoseComputeGlobal(skeleton, *local, *global);
    if (skeleton.m_NodeCount > 0)
        SkeletonPoseComputeLocalChain(skeleton, *global, *local, (int32_t)skeleton.m_NodeCount - 1, 0);
}

// The bones the conversion, twist and IK read without tests: hips, legs, feet, spine, head, arms
// and hands present, and the limbs' nodes with axes.
bool HasRuntimeBones(const Human& human)
{
    const Skeleton* skeleton = human.m_Skeleton.Get();
    if (skeleton == nullptr || human.m_SkeletonPose.IsNull())
        return false;
    for (int bone : {kHips, kSpine, kHead})
        if (human.NodeOf(bone) < 0)
            return false;
    for (int bone : {kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg, kLeftFoot, kRightFoot,
                     kLeftUpperArm, kRightUpperArm, kLeftLowerArm, kRightLowerArm, kLeftHand, kRightHand})
        if (human.NodeOf(bone) <= 0 || skeleton->ParentOf(human.NodeOf(bone)) < 0 ||
            skeleton->AxesOf(human.NodeOf(bone)) == nullptr)
            return false;
    if ((human.m_HasLeftHand && human.m_LeftHand.IsNull()) || (human.m_HasRightHand && human.m_RightHand.IsNull()))
        return false;
    return true;
}

void DriveHuman(const Human& human, memory::Allocator& allocator)
{
    const Skeleton& skeleton = *human.m_Skeleton.Get();
    SkeletonPose* local = CreateSkeletonPose(skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(skeleton, allocator);
    SkeletonPose* work = CreateSkeletonPose(skeleton, allocator);
    if (local == nullptr || global == nullptr || work == nullptr || local->m_X.m_Count != skeleton.m_NodeCount)
        return;
    HumanPose pose, output;
    InitHumanPose(pose);
    InitHumanPose(output);
    for (int i = 0; i < HumanPose::kDoFCount; ++i)
        pose.m_DoFArray[i] = 0.1f * (float)(i % 7) - 0.3f;
    HumanPoseToSkeletonPose(human, pose, nullptr, XformIdentity(), output, *local, *global);
    HumanDistributeTwist(human, *local, *work);
    SkeletonPoseComputeGlobal(skeleton, *local, *global);
    output.m_LookAtPosition = float4(0.3f, 1.5f, 2, 0);
    output.m_LookAtWeight = float4(0.5f, 0.5f, 0.8f, 1);
    for (HumanGoal& goal : output.m_GoalArray)
        goal.m_WeightT = goal.m_WeightR = 1;
    ApplyHumanGoalsAndLookAt(human, output, *local, *global, *work);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = [] {
        StartEngineRuntime();
        return true;
    }();
    (void)started;
    const std::vector<uint8_t> bytes(data, data + size);

    auto* avatar = static_cast<Avatar*>(CreateObjectOfClass(Avatar::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ReadObjectBytes(*avatar, bytes);
    // The repair can still drop the constant (its array out of an offset's reach, with an error).
    if (avatar->GetAsset() != nullptr)
        avatar->CheckConsistency();
    if (avatar->GetAsset() != nullptr)
    {
        const AvatarConstant& c = *avatar->GetAsset();
        memory::ChainedAllocator allocator;
        if (const Skeleton* skeleton = c.m_AvatarSkeleton.Get())
            ConvertPose(*skeleton, c.m_DefaultPose.Get(), allocator);
        if (const Human* human = c.m_Human.Get())
        {
            if (const Skeleton* skeleton = human->m_Skeleton.Get())
                ConvertPose(*skeleton, human->m_SkeletonPose.Get(), allocator);
            if (HasRuntimeBones(*human))
                DriveHuman(*human, allocator);
        }
        auto* copy = static_cast<Avatar*>(CreateObjectOfClass(Avatar::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ReadObjectBytes(*copy, WriteObjectBytes(*avatar));
        DeleteObject(copy);
    }
    DeleteObject(avatar);
    return 0;
}
