#pragma once

#include <cstdint>

#include "animation/KinervaMemory.h"
#include "animation/MuscleClip.h"
#include "animation/kinerva/ControllerRuntime.h"
#include "animation/kinerva/Human.h"
#include "animation/kinerva/MotionOutput.h"
#include "animation/kinerva/ValueArray.h"

// The per-animator records of the avatar evaluation: what the animator hands to each evaluation
// (input), what it gets back (output), what survives between evaluations (memory, one block that
// the recorder can copy) and the scratch of one evaluation (workspace). An avatar "has a human"
// when its human is set and the human's skeleton has a node; it "has a root motion bone" when its
// bone index is not -1.

namespace kinerva
{
struct ControllerWorkspace;

struct AvatarInput
{
    GotoStateInfo* m_GotoStateInfos;  // one per controller layer; allocated by the animator
    float m_DeltaTime;
    int32_t m_TargetIndex;
    float m_TargetTime;
    float m_FeetPivotActive;
    bool m_StabilizeFeet;
    bool m_Unused0;
    float m_Unused1;
    bool m_UseFullPoseForIK;
};

struct AvatarOutput
{
    ValueArray* m_DynamicValuesOutput;  // created by the animator at binding
    SkeletonPose* m_SkeletonPoseOutput;
    MotionOutput* m_MotionOutput;
    HumanPose* m_HumanPoseBaseOutput;
    HumanPose* m_HumanPoseOutput;
};

struct alignas(16) AvatarMemory
{
    OffsetPtr<ControllerMemory> m_ControllerMemory;
    xform m_AvatarX;
    xform m_LeftFootX;
    xform m_RightFootX;
    float4 m_Pivot;
    float m_PivotWeight = 0.5f;
    bool m_FirstEval = true;
    bool m_SkeletonPoseOutputReady = false;
};

struct AvatarWorkspace
{
    SkeletonPose* m_BodySkeletonPose;
    SkeletonPose* m_BodySkeletonPoseA;
    SkeletonPose* m_BodySkeletonPoseB;
    SkeletonPose* m_RootMotionSkeletonPoseA;
    SkeletonPose* m_RootMotionSkeletonPoseB;
    HumanPose* m_HumanPose;
    ControllerWorkspace* m_ControllerWorkspace;  // set at binding
    xform m_AvatarXAfterMotion;
    float m_FeetSpeed[4];  // left speed, left angular speed, right speed, right angular speed
    bool m_IKOnFeet;
};

struct AnimationSet;

// What an animator's evaluation reads of its bindings: the layout of the animated values (the
// clip set's, cut after the last written transform), their defaults (the scene's values at bind
// time), per avatar skeleton node the position, rotation and scale value indices (-1 none), per
// layer whether its skeleton mask holds the root motion node, and what they were made for.
struct AvatarBindings
{
    ValueArrayConstant* constant;
    ValueArray* values;
    uint32_t nodeCount;
    int32_t* nodeTable;
    uint32_t layerCount;
    uint8_t* layerHasRootMotionNode;
    const AvatarConstant* avatar;
    const ControllerConstant* controller;
    const AnimationSet* animationSet;
};

bool AvatarHasHuman(const AvatarConstant& avatar);
bool AvatarHasRootMotion(const AvatarConstant& avatar);

// Every part may be null. With a human, the human/avatar skeleton maps are built; else with a
// bone index other than -1, the root motion skeleton's map into the avatar skeleton.
AvatarConstant* CreateAvatarConstantRuntime(Skeleton* skeleton, SkeletonPose* skeletonPose, SkeletonPose* defaultPose,
                                            Human* human, Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                            const xform& rootMotionBoneX, memory::Allocator& allocator);
// Frees the three index arrays and the record (not the parts it points to). Null is accepted.
void DestroyAvatarConstantRuntime(AvatarConstant* constant, memory::Allocator& allocator);

AvatarInput* CreateAvatarInput(const AvatarConstant& avatar, memory::Allocator& allocator);
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator);
// Released with memory::FreeBlock (the controller memory it points to is released separately).
AvatarMemory* CreateAvatarMemory(const AvatarConstant& avatar, memory::Allocator& allocator);
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& avatar, memory::Allocator& allocator);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator);
// The values are left for the animator to create.
AvatarOutput* CreateAvatarOutput(const AvatarConstant& avatar, bool hasTransformHierarchy, memory::Allocator& allocator);
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator);

// Per node i of the skeleton, bindings[3i .. 3i+2] are the position, rotation and scale value
// slots (-1 none) that take the node's translation, rotation and scale.
void WriteSkeletonPoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const int32_t* bindings,
                               ValueArray& values);
}  // namespace kinerva
