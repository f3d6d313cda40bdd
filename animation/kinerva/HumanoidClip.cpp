#include "animation/kinerva/HumanoidClip.h"

#include <algorithm>

#include "animation/kinerva/HumanPoseOps.h"
#include "animation/kinerva/Math.h"
#include "animation/kinerva/MuscleNames.h"

namespace kinerva
{
namespace
{
// Fills the pose from value(slot, default) of the muscle curve slots.
template <class Value>
void FillHumanPose(HumanPose& pose, Value value)
{
    auto transform = [&](int slot, xform& x) {
        x.t = float4(value(slot, 0.0f), value(slot + 1, 0.0f), value(slot + 2, 0.0f), 0.0f);
        x.q = QuatNormalize(
            float4(value(slot + 3, 0.0f), value(slot + 4, 0.0f), value(slot + 5, 0.0f), value(slot + 6, 1.0f)));
    };
    transform(kRootSlot, pose.m_RootX);
    pose.m_RootX.s = float4(1, 1, 1, 1);
    for (int g = 0; g < HumanPose::kGoalCount; ++g)
        transform(kFirstGoalSlot + 7 * g, pose.m_GoalArray[g].m_X);
    for (int i = 0; i < HumanPose::kDoFCount; ++i)
        pose.m_DoFArray[i] = value(kFirstMuscleSlot + i, 0.0f);
    for (int i = 0; i < HandPose::kDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = value(kLeftFingerSlot + i, 0.0f);
        pose.m_RightHandPose.m_DoFArray[i] = value(kRightFingerSlot + i, 0.0f);
    }
}

// The left-right mirror of a transform, and of a goal (its rotation then turned half about the
// goal's own axis: y for a foot, z for a hand).
xform Mirror(const xform& x)
{
    return MakeXform(float4(-x.t.x, x.t.y, x.t.z, x.t.w), float4(x.q.x, -x.q.y, -x.q.z, x.q.w), x.s);
}
float4 GoalHalfTurn(int goal) { return goal < 2 ? float4(0, 1, 0, 0) : float4(0, 0, 1, 0); }
xform MirrorGoal(const xform& x, int goal)
{
    xform m = Mirror(x);
    m.q = QuatMul(m.q, GoalHalfTurn(goal));
    return m;
}

void LowerToFeet(xform& root, const xform& left, const xform& right)
{
    root.t.y = std::min(root.t.y, std::min(XformMul(root, left).t.y, XformMul(root, right).t.y));
}
}  // namespace

void HumanPoseFromClipValues(const ClipMuscleConstant& c, const float* values, HumanPose& pose)
{
    FillHumanPose(pose, [&](int slot, float fallback) {
        const int32_t index = c.m_IndexArray[slot];
        return index == -1 ? fallback : values[index];
    });
}

void HumanPoseFromClipStartValues(const ClipMuscleConstant& c, const ValueDelta* deltas, HumanPose& pose)
{
    FillHumanPose(pose, [&](int slot, float fallback) {
        const int32_t index = c.m_IndexArray[slot];
        return index == -1 ? fallback : deltas[index].m_Start;
    });
}

uint32_t ClipCurveTotal(const ClipMuscleConstant& c)
{
    const Clip* clip = c.m_Clip.Get();
    return clip != nullptr ? ClipCurveTotal(*clip) : 0;
}

void EvaluatePrevRootAndFeet(const ClipMuscleConstant& c, const ClipMuscleInput& in, MotionOutput& o, ClipCache& cache)
{
    float np = 0;
    const float tp = ClipTimeOf(c, in, in.previousTime, np);
    SampleClipRootX(o.m_PrevRootX, c, cache, tp);
    SampleClipGoalX(o.m_PrevLeftFootX, c, cache, tp, 0);
    SampleClipGoalX(o.m_PrevRightFootX, c, cache, tp, 1);
}

void EvaluateHumanoidClip(const ClipMuscleConstant& c, const ClipMuscleInput& in, const float* values, MotionOutput& o,
                          HumanPose& pose, ClipCache& cache)
{
    // 1. Times and mirror.
    float nc = 0, np = 0, kc = 0;
    ClipTimeOf(c, in, in.time, nc, kc);
    ClipTimeOf(c, in, in.previousTime, np);
    const bool mirror = c.m_Mirror != in.mirror;

    // 2.-3. Stop and start roots; the pose with its goals relative to its root R0.
    xform e0;
    XformMulInverse(e0, c.m_StartX, c.m_DeltaPose.m_RootX);
    const xform s0 = c.m_StartX;
    HumanPoseFromClipValues(c, values, pose);
    const xform r0 = pose.m_RootX;

    // 4.-5. The target root and goal.
    float tt = c.m_StopTime, nt = 1, kt = 0;
    xform t0 = e0;
    if (in.targetTime != 1.0f)
    {
        tt = ClipTimeOf(c, in, in.targetTime, nt, kt);
        SampleClipRootX(t0, c, cache, tt);
    }
    int gi = 0;
    xform goal;
    if (in.targetIndex >= 2)
    {
        gi = (in.targetIndex - 2) ^ (mirror ? 1 : 0);
        SampleClipGoalX(goal, c, cache, tt, gi);
    }

    // 6.-7. Working roots, lowered to their lowest foot when the height comes from the feet.
    xform rc = r0, p = o.m_PrevRootX, s = s0, e = e0, t = t0;
    if (c.m_HeightFromFeet)
    {
        xform leftStop, rightStop, leftTarget, rightTarget;
        XformMulInverse(leftStop, c.m_LeftFootStartX, c.m_DeltaPose.m_GoalArray[0].m_X);
        XformMulInverse(rightStop, c.m_RightFootStartX, c.m_DeltaPose.m_GoalArray[1].m_X);
        SampleClipGoalX(leftTarget, c, cache, tt, 0);
        SampleClipGoalX(rightTarget, c, cache, tt, 1);
        LowerToFeet(rc, pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
        LowerToFeet(p, o.m_PrevLeftFootX, o.m_PrevRightFootX);
        LowerToFeet(s, c.m_LeftFootStartX, c.m_RightFootStartX);
        LowerToFeet(e, leftStop, rightStop);
        LowerToFeet(t, leftTarget, rightTarget);
    }

    // 8. The root-motion settings; rc becomes the motion frame M.
    // (Lowering to the feet moved only heights, so s still has the start root's rotation.)
    xform* const others[] = {&rc, &p, &e, &t};
    ApplyMotionSettings(c, s, others, 4);
    const xform& m = rc;

    // 9. Loop pose blending: the pose gets the fraction nc of the start-to-stop difference, and the
    // root the correction that brings the stop back to the start.
    const bool loopBlend = c.m_LoopTime && c.m_LoopBlend;
    xform correction;
    const float cycleSteps = kt - kc;
    if (loopBlend)
    {
        HumanPose part;
        InitHumanPose(part);
        ScaleHumanPose(part, nc, c.m_DeltaPose);
        AddHumanPose(pose, pose, part);
        correction = XformInFrame(XformInFrame(e, e0), XformInFrame(s, s0));
    }

    // 10.a-c. Motion frame, root and goals in it.
    o.m_MotionX = m;
    pose.m_RootX = XformInFrame(m, r0);
    if (loopBlend)
        pose.m_RootX = XformMul(pose.m_RootX, XformWeight(correction, nc));
    for (int k = 0; k < HumanPose::kGoalCount; ++k)
        pose.m_GoalArray[k].m_X = XformMul(pose.m_RootX, pose.m_GoalArray[k].m_X);

    // 10.d. The previous feet in the previous motion frame.
    const xform previousFrame = XformInFrame(p, o.m_PrevRootX);
    xform feet[2] = {o.m_PrevLeftFootX, o.m_PrevRightFootX};
    for (int k = 0; k < 2; ++k)
    {
        if (loopBlend)
            feet[k] = XformMul(XformMul(previousFrame, XformWeight(correction, np)),
                               XformMul(feet[k], XformWeight(c.m_DeltaPose.m_GoalArray[k].m_X, np)));
        else
            feet[k] = XformMul(previousFrame, feet[k]);
    }

    // 10.e. The target.
    xform target = XformInFrame(m, t);
    if (loopBlend && cycleSteps > 0)
    {
        const xform cycle = XformInFrame(s, e);
        for (float n = 0; n < cycleSteps; n += 1.0f)
            target = XformMul(target, cycle);
    }
    if (in.targetIndex >= 1)
    {
        target = XformMul(target, XformInFrame(t, t0));
        if (loopBlend)
            target = XformMul(target, XformWeight(correction, nt));
    }
    if (in.targetIndex >= 2)
        target = XformMul(target, loopBlend ? XformMul(goal, XformWeight(c.m_DeltaPose.m_GoalArray[gi].m_X, nt)) : goal);
    o.m_TargetX = target;

    // 10.f. The displacement, as for a generic clip.
    o.m_DX = MotionDisplacement(c, in, np, nc, p, m, s, e);

    // 11. Mirror.
    if (mirror)
    {
        o.m_DX = Mirror(o.m_DX);
        o.m_TargetX = Mirror(o.m_TargetX);
        if (in.targetIndex >= 2)
            o.m_TargetX.q = QuatMul(o.m_TargetX.q, GoalHalfTurn(in.targetIndex <= 3 ? 0 : 2));
        o.m_PrevLeftFootX = MirrorGoal(feet[1], 0);
        o.m_PrevRightFootX = MirrorGoal(feet[0], 1);
        MirrorHumanPose(pose);
    }
    else
    {
        o.m_PrevLeftFootX = feet[0];
        o.m_PrevRightFootX = feet[1];
    }
}
}  // namespace kinerva
