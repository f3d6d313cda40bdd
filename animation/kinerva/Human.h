#pragma once

#include <cstdint>

#include "animation/MuscleClip.h"
#include "animation/kinerva/MuscleNames.h"
#include "animation/kinerva/Skeleton.h"

// The humanoid description of an avatar and the operations between muscle space and its
// skeleton: the 24 human bones and 15 finger bones mapped onto skeleton nodes, their masses,
// the muscles that drive each bone, the body centre and orientation, the conversion of a human
// pose into a skeleton pose, the twist distribution along the limbs, and the IK pass (look-at,
// position goals by the two-bone solve, rotation goals with the end bone's twist handed to the
// middle bone).

namespace kinerva
{
enum HumanBone
{
    kHips = 0,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw
};

constexpr int kHandBoneCount = 15;

struct Hand
{
    int32_t m_HandBoneIndex[kHandBoneCount];
    Hand() { InitHandBones(); }
    void InitHandBones()
    {
        for (int32_t& index : m_HandBoneIndex)
            index = -1;
    }
};

struct alignas(16) Handle
{
    xform m_X;
    uint32_t m_ParentHumanIndex = 0xFFFFFFFFu;
    uint32_t m_ID = 0xFFFFFFFFu;
};

struct alignas(16) Collider
{
    xform m_X;
    uint32_t m_Type = 1;
    uint32_t m_XMotionType = 0, m_YMotionType = 0, m_ZMotionType = 0;
    float m_MinLimitX = 0, m_MaxLimitX = 0, m_MaxLimitY = 0, m_MaxLimitZ = 0;
};

struct alignas(16) Human
{
    xform m_RootX;
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    OffsetArray<Handle> m_Handles;
    OffsetArray<Collider> m_ColliderArray;
    int32_t m_HumanBoneIndex[kHumanBoneCount];
    float m_HumanBoneMass[kHumanBoneCount];
    int32_t m_ColliderIndex[kHumanBoneCount];
    float m_Scale, m_ArmTwist, m_ForeArmTwist, m_UpperLegTwist, m_LegTwist, m_ArmStretch, m_LegStretch,
        m_FeetSpacing;
    bool m_HasLeftHand, m_HasRightHand;

    Human();
    int32_t NodeOf(int bone) const { return m_HumanBoneIndex[bone]; }
};

// The avatar's one relocatable constant block.
struct alignas(16) AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<SkeletonPose> m_DefaultPose;
    OffsetArray<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<Human> m_Human;
    OffsetArray<int32_t> m_HumanSkeletonIndexArray;
    OffsetArray<int32_t> m_HumanSkeletonReverseIndexArray;
    int32_t m_RootMotionBoneIndex = -1;
    xform m_RootMotionBoneX;
    OffsetPtr<Skeleton> m_RootMotionSkeleton;
    OffsetPtr<SkeletonPose> m_RootMotionSkeletonPose;
    OffsetArray<int32_t> m_RootMotionSkeletonIndexArray;
};

// 0 when the constant can be evaluated safely, else what is wrong: every skeleton consistent,
// every bone, hand bone and index-array entry -1 or a node of the skeleton it names.
const char* CheckAvatarConstant(const AvatarConstant& constant);

// ---- body mapping ------------------------------------------------------------------------------------

void InitHuman(Human& human);
void InitHand(Hand& hand);
// The body muscle (DoF index) on lane x, y or z of a bone's rotation, -1 for none.
int32_t BoneMuscleIndex(int bone, int lane);
void ApplyBoneDoFToSkeleton(const Human& human, const HumanPose& pose, SkeletonPose& local, int bone);
void ApplyHandDoFToSkeleton(const Hand& hand, const Skeleton& skeleton, const HandPose& pose, SkeletonPose& local);
void ApplyHumanDoFToSkeleton(const Human& human, const HumanPose& pose, SkeletonPose& local);
// Moves the muscles of an absent neck, chest or shoulder onto the present neighbour.
void FoldMissingBoneDoF(const Human& human, HumanPose& pose);
float4 BoneMassCenter(const Human& human, const SkeletonPose& global, int bone);
float4 BodyOrientation(const Human& human, const SkeletonPose& global);
xform BodyCenterX(const Human& human, const SkeletonPose& global);
float4 NodeRotationFromAxesSpace(const Human& human, int32_t node, const float4& q);
float4 NodeRotationToAxesSpace(const Human& human, int32_t node, const float4& q);
float4 GoalReferenceRotation(int goal);

// ---- human pose to skeleton pose -----------------------------------------------------------------------

// O gets S's root and the goals (of R when given, else S) in the world frame of T, scaled by the
// human's scale, the feet goals moved back along the feet; P the local skeleton pose of the
// muscles on top of the default pose, the hips placed so the body centre lands on the root;
// Q the global pose before the hips were placed.
void HumanPoseToSkeletonPose(const Human& human, const HumanPose& source, const HumanPose* second,
                             const xform& world, HumanPose& output, SkeletonPose& local, SkeletonPose& scratch);

// ---- limbs: twist, end rotation, goals and look-at -------------------------------------------------------

struct LimbBones
{
    int goal, top, middle, end;
};
// Per goal (left foot, right foot, left hand, right hand).
extern const LimbBones kLimbBoneTable[4];

void ScaleBoneTwist(const Human& human, SkeletonPose& local, SkeletonPose& scratch, int parentBone, int childBone,
                    const float4& factor);
void HumanDistributeTwist(const Human& human, SkeletonPose& local, SkeletonPose& scratch);
void RedistributeLimbEndRotation(const Human& human, SkeletonPose& local, SkeletonPose& work, int middleBone,
                                 int endBone);
void ApplyLimbGoalRotation(const Human& human, const float4& rotation, int goal, SkeletonPose& local,
                           const SkeletonPose& global, SkeletonPose& work);
// The weighted rotation that turns the look point of eye p (d along axis v of frame q) about
// pivot a toward target t; the identity when the arc is degenerate.
float4 LookAtRotation(const float4& pivot, const float4& eye, const float4& frame, const float4& axis,
                      const float4& target, float weight);
void ApplyHumanGoalsAndLookAt(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                              SkeletonPose& work);
}  // namespace kinerva
