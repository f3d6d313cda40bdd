/*
 * Takes the evaluated human pose to the body skeleton, corrects it and writes it into the avatar's
 * skeleton pose. EvaluateHumanIK fills m_BodySkeletonPose and lets FootIK raise the foot goals to
 * full weight; EvaluateHumanOutput then solves those goals on that same pose, and
 * EvaluateSkeletonOutput copies the result out, so they depend on running in this order.
 * m_BodySkeletonPoseA and m_BodySkeletonPoseB are scratch that the passes reuse for different
 * things. The foot transforms in AvatarMemory link one evaluation to the next.
 */
#include "animation/kinerva/HumanOutput.h"

#include <algorithm>
#include <cmath>

#include "animation/kinerva/Human.h"
#include "animation/kinerva/HumanPoseOps.h"
#include "animation/kinerva/Math.h"
#include "animation/kinerva/Skeleton.h"

namespace kinerva
{
namespace
{
// (2 atan(x / w), 2 atan(y / w), 2 atan(z / w)) with w of 0 taken as 1e-6.
float4 AngleVector(const float4& e)
{
    // Dividing by w gives a quaternion and its negative the same angles. A 60 degree turn about x
    // has x / w = 0.577 and yields 1.047 radians.
    const float w = e.w != 0.0f ? e.w : 1e-6f;
    return float4(2 * std::atan(e.x / w), 2 * std::atan(e.y / w), 2 * std::atan(e.z / w), 0);
}

// Turns one AngleVector component back into its ratio to w, so three of them with a w of 1
// normalize to a rotation again.
float HalfAngleTan(float angle)
{
    const float kQuarter = 1.5707964f;
    const float h = std::min(kQuarter, std::max(-kQuarter, angle * 0.5f));
    return std::tan(h);
}

// How much of the way to its goal a foot may go this step: nothing when its speed (its own plus
// the body's) is at most `still`, twice that speed above `fast`, never past the goal.
float FollowFraction(float speed, float distance, float dt, float still, float fast)
{
    float v = speed > still ? speed : 0.0f;
    if (v > fast)
        v *= 2.0f;
    // Both distance and dt must be above zero. With limits 0.1 and 1, a foot at speed 0.5 that is
    // 0.02 away and has 0.02 seconds needs speed 1 and covers half the way; at speed 2 it arrives.
    const float needed = distance / dt;
    return std::min(v, needed) / needed;
}

// The global transform of a node from a pose of local transforms.
xform ChainGlobal(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node)
{
    xform x = pose[node];
    for (int32_t p = skeleton.ParentOf(node); p >= 0; p = skeleton.ParentOf(p))
        x = XformMul(pose[p], x);
    return x;
}
}  // namespace

void EvaluateHumanIK(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                     AvatarWorkspace& workspace, const ControllerConstant* controller)
{
    if (!AvatarHasHuman(avatar) || controller == nullptr || output.m_HumanPoseOutput == nullptr ||
        output.m_HumanPoseBaseOutput == nullptr || workspace.m_BodySkeletonPose == nullptr ||
        workspace.m_BodySkeletonPoseA == nullptr)
        return;
    const xform world = memory.m_AvatarX;
    const HumanPose* reference = nullptr;
    if (input.m_UseFullPoseForIK)
        CopyHumanPose(*output.m_HumanPoseBaseOutput, *output.m_HumanPoseOutput, false);
    else if (controller->m_LayerArray.m_Count >= 2 && workspace.m_HumanPose != nullptr)
    {
        // A separate copy, as the call below also receives the output pose itself. With fewer than
        // two layers the reference stays null.
        CopyHumanPose(*workspace.m_HumanPose, *output.m_HumanPoseOutput, false);
        reference = workspace.m_HumanPose;
    }
    HumanPoseToSkeletonPose(*avatar.m_Human.Get(), *output.m_HumanPoseBaseOutput, reference, world,
                            *output.m_HumanPoseOutput, *workspace.m_BodySkeletonPose, *workspace.m_BodySkeletonPoseA);
    if (workspace.m_IKOnFeet)
    {
        FootIK(true, avatar, input, memory, workspace, output);
        FootIK(false, avatar, input, memory, workspace, output);
    }
}

void FootIK(bool left, const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory,
            AvatarWorkspace& workspace, AvatarOutput& output)
{
    if (!AvatarHasHuman(avatar) || output.m_HumanPoseOutput == nullptr)
        return;
    const int g = left ? 0 : 1;
    xform& foot = left ? memory.m_LeftFootX : memory.m_RightFootX;
    HumanGoal& goal = output.m_HumanPoseOutput->m_GoalArray[g];
    // m_FeetSpeed holds a linear and an angular speed per foot: entries 0 and 1 for the left, 2
    // and 3 for the right.
    const float footSpeed = workspace.m_FeetSpeed[2 * g], footAngularSpeed = workspace.m_FeetSpeed[2 * g + 1];
    const float dt = input.m_DeltaTime;
    const xform& x0 = memory.m_AvatarX;
    const xform& x1 = workspace.m_AvatarXAfterMotion;
    goal.m_WeightT = goal.m_WeightR = 1.0f;

    // On the first evaluation there is no earlier foot transform to hold on to, so the goal stays
    // as the pose gave it.
    if (input.m_StabilizeFeet && !memory.m_FirstEval)
    {
        // The goal relative to where the foot was, without the foot's scale.
        const float4 inverse = QuatConj(foot.q);
        float4 rt = QuatRotate(inverse, goal.m_X.t - foot.t);
        float4 rq = QuatNormalize(QuatMul(inverse, goal.m_X.q));
        if (!(dt > 0.0f))
        {
            // No time passed: the foot stays where it was.
            rt = float4(0, 0, 0, 0);
            rq = QuatIdentity();
        }
        else
        {
            const float d = Length4(rt);
            if (d > 0)
            {
                // The avatar's own movement counts as speed, so a foot at rest in the animation is
                // not left behind by a moving body. A body that moves 0.01 in 0.02 seconds adds
                // 0.5; with a still foot and a goal 0.02 away, which needs speed 1, the foot goes
                // halfway.
                const float body = Length4(QuatRotate(QuatConj(x0.q), x1.t - x0.t)) / dt;
                rt = rt * FollowFraction(footSpeed + body, d, dt, 0.1f, 1.0f);
            }
            float4 u = AngleVector(rq);
            const float a = Length4(u);
            if (a > 0)
            {
                const float body = Length4(AngleVector(QuatNormalize(QuatMul(QuatConj(x0.q), x1.q)))) / dt;
                // 10 and 100 degrees per second.
                u = u * FollowFraction(footAngularSpeed + body, a, dt, 0.17453292f, 1.7453293f);
                rq = QuatNormalize(float4(HalfAngleTan(u.x), HalfAngleTan(u.y), HalfAngleTan(u.z), 1));
            }
        }
        xform stable;
        stable.t = foot.t + QuatRotate(foot.q, foot.s * rt);
        stable.q = QuatNormalize(QuatMul(foot.q, rq));
        stable.s = foot.s;
        foot.t = stable.t;
        foot.q = stable.q;
        goal.m_X = stable;
    }

    // The feet spacing goes to the goal only, along the goal's -z (left) or +z (right), level.
    const float k = avatar.m_Human->m_Scale * avatar.m_Human->m_FeetSpacing;
    // Uses the goal's rotation after stabilization; dropping y keeps a tilted foot from being
    // raised or lowered by the spacing.
    float4 offset = QuatRotate(goal.m_X.q, float4(0, 0, left ? -k : k, 0));
    offset.y = 0;
    goal.m_X.t = goal.m_X.t + offset * x0.s;
}

void EvaluateHumanOutput(const AvatarConstant& avatar, const AvatarInput&, AvatarOutput& output, AvatarMemory& memory,
                         AvatarWorkspace& workspace, const ControllerConstant* controller)
{
    if (!AvatarHasHuman(avatar) || controller == nullptr || output.m_HumanPoseOutput == nullptr ||
        workspace.m_BodySkeletonPose == nullptr || workspace.m_BodySkeletonPoseA == nullptr ||
        workspace.m_BodySkeletonPoseB == nullptr)
        return;
    const Human& human = *avatar.m_Human.Get();
    HumanPose& pose = *output.m_HumanPoseOutput;
    bool ik = pose.m_LookAtWeight.x > 0 || pose.m_LookAtWeight.y > 0 || pose.m_LookAtWeight.z > 0 ||
              pose.m_LookAtWeight.w > 0;
    for (const HumanGoal& goal : pose.m_GoalArray)
        ik = ik || goal.m_WeightT > 0 || goal.m_WeightR > 0;
    SkeletonPose& body = *workspace.m_BodySkeletonPose;
    if (body.m_X.m_Count > 0)
        body[0] = pose.m_RootX;
    if (ik)
    {
        // ApplyHumanGoalsAndLookAt reads global transforms at once, so the whole global pose has
        // to be built first.
        SkeletonPoseComputeGlobal(*human.m_Skeleton.Get(), body, *workspace.m_BodySkeletonPoseA);
        ApplyHumanGoalsAndLookAt(human, pose, body, *workspace.m_BodySkeletonPoseA, *workspace.m_BodySkeletonPoseB);
    }
    memory.m_LeftFootX = pose.m_GoalArray[0].m_X;
    memory.m_RightFootX = pose.m_GoalArray[1].m_X;
    // IK requests hold for one evaluation.
    pose.m_LookAtWeight = float4(0, 0, 0, 0);
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_WeightT = goal.m_WeightR = 0;
}

void EvaluateSkeletonOutput(const AvatarConstant& avatar, const AvatarInput&, AvatarOutput& output, AvatarMemory& memory,
                            AvatarWorkspace& workspace)
{
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    const SkeletonPose* avatarPose = avatar.m_AvatarSkeletonPose.Get();
    if (!AvatarHasHuman(avatar) || skeleton == nullptr || avatarPose == nullptr || output.m_SkeletonPoseOutput == nullptr ||
        workspace.m_BodySkeletonPose == nullptr || workspace.m_BodySkeletonPoseA == nullptr ||
        workspace.m_BodySkeletonPoseB == nullptr)
        return;
    const Human& human = *avatar.m_Human.Get();
    const Skeleton& bodySkeleton = *human.m_Skeleton.Get();
    SkeletonPose& body = *workspace.m_BodySkeletonPoseA;
    SkeletonPose& out = *output.m_SkeletonPoseOutput;
    const uint32_t bodyNodes = std::min(bodySkeleton.m_NodeCount, avatar.m_HumanSkeletonIndexArray.m_Count);
    if (out.m_X.m_Count == 0 || body.m_X.m_Count < bodySkeleton.m_NodeCount)
        return;
    // Twist and the new hips transform are applied to a copy, which leaves m_BodySkeletonPose as
    // the IK pass left it.
    CopySkeletonPose(*workspace.m_BodySkeletonPose, body);
    HumanDistributeTwist(human, body, *workspace.m_BodySkeletonPoseB);
    // The default pose goes in first, so avatar nodes without a human counterpart keep a value and
    // the chain above the hips is ready for ChainGlobal.
    CopySkeletonPose(*avatarPose, out);
    out[0] = memory.m_AvatarX;
    // The body's hips (its node 1) placed in the output under the output's own parent chain.
    const int32_t* map = avatar.m_HumanSkeletonIndexArray.begin();
    const int32_t hips = bodyNodes > 1 ? map[1] : -1;
    // Leaves out unmapped hips (-1) and node 0, which already holds the avatar transform.
    if (hips > 0 && uint32_t(hips) < out.m_X.m_Count)
    {
        const xform parent = ChainGlobal(*skeleton, out, skeleton->ParentOf(hips));
        // Expressed relative to the output's parent, so the hips keep their global place even when
        // the two skeletons have different nodes above them. With unrotated, unscaled transforms,
        // a parent at (0, 0, 5) and hips at (0, 1, 5) give a local (0, 1, 0).
        body[1] = XformInvMul(parent, ChainGlobal(bodySkeleton, body, 1));
    }
    // The body's nodes below its root into the avatar's.
    for (uint32_t i = 1; i < bodyNodes; ++i)
        if (map[i] >= 0 && uint32_t(map[i]) < out.m_X.m_Count)
            out[map[i]] = body[int32_t(i)];
}

void WriteValuesToSkeletonPose(const Skeleton& skeleton, const SkeletonPose& defaults, const ValueArray& values,
                               const int32_t* bindings, SkeletonPose& pose, const int32_t* skip, uint32_t first)
{
    const uint32_t count = std::min(skeleton.m_NodeCount, std::min(defaults.m_X.m_Count, pose.m_X.m_Count));
    for (uint32_t i = first; i < count; ++i)
    {
        if (skip != nullptr && skip[i] != -1)
            continue;
        // Three indices per node, for position, rotation and scale: node 4 uses entries 12 to 14.
        // An index that is negative or past its array gives the default for that part alone.
        const int32_t* triple = bindings + 3 * i;
        const xform& d = defaults[int32_t(i)];
        xform& x = pose[int32_t(i)];
        x.t = triple[0] >= 0 && uint32_t(triple[0]) < values.m_Position.m_Count ? values.m_Position[triple[0]] : d.t;
        x.q = triple[1] >= 0 && uint32_t(triple[1]) < values.m_Quaternion.m_Count ? values.m_Quaternion[triple[1]] : d.q;
        x.s = triple[2] >= 0 && uint32_t(triple[2]) < values.m_Scale.m_Count ? values.m_Scale[triple[2]] : d.s;
    }
}
}  // namespace kinerva
