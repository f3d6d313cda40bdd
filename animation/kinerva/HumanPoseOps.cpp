/*
 * Does the arithmetic on human poses: reset, copy, add, subtract, scale, mirror, blend and layer.
 * Adding, scaling and blending hand two small functions to shared walkers, one for muscle values,
 * which are plain numbers, and one for the root and goal transforms, which need their own rules.
 * Apart from the Init functions, none of them touches goal weights, look-at values or a hand's
 * grab and override settings, so a caller has to manage those itself.
 */
#include "animation/kinerva/HumanPoseOps.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "animation/kinerva/Math.h"

namespace kinerva
{
namespace
{
// Runs f on the root transform and the four goal transforms of each pose.
template <class F>
void ForEachTransform(HumanPose& out, const HumanPose& a, const HumanPose& b, F f)
{
    // out may be the same pose as a or b, since each result is returned by value and depends only
    // on its own element. BlendHumanPoses relies on this to accumulate in place.
    out.m_RootX = f(a.m_RootX, b.m_RootX);
    for (int g = 0; g < HumanPose::kGoalCount; ++g)
        out.m_GoalArray[g].m_X = f(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
}

template <class F>
void ForEachDoF(HumanPose& out, const HumanPose& a, const HumanPose& b, F f)
{
    for (int k = 0; k < HumanPose::kDoFCount; ++k)
        out.m_DoFArray[k] = f(a.m_DoFArray[k], b.m_DoFArray[k]);
    for (int k = 0; k < HandPose::kDoFCount; ++k)
    {
        out.m_LeftHandPose.m_DoFArray[k] = f(a.m_LeftHandPose.m_DoFArray[k], b.m_LeftHandPose.m_DoFArray[k]);
        out.m_RightHandPose.m_DoFArray[k] = f(a.m_RightHandPose.m_DoFArray[k], b.m_RightHandPose.m_DoFArray[k]);
    }
}

xform MirrorXform(const xform& x)
{
    // Reflects across the plane x = 0. A rotation about x keeps its direction and those about y
    // and z reverse, so 30 degrees about y becomes -30.
    return MakeXform(float4(-x.t.x, x.t.y, x.t.z, x.t.w), float4(x.q.x, -x.q.y, -x.q.z, x.q.w), x.s);
}

// Applies per-element f(out, layer) to every selected muscle value and `xf` to every selected
// transform.
template <class F, class X>
void ForEachSelected(HumanPose& output, const HumanPose& layer, const HumanPoseMask& mask, F f, X xf)
{
    // Each body muscle and goal has its own bit, while a hand is taken whole through one. Whatever
    // the mask leaves out keeps its old value in output.
    for (int k = 0; k < HumanPose::kDoFCount; ++k)
        if (mask.Test(kMaskFirstDoFBit + k))
            output.m_DoFArray[k] = f(output.m_DoFArray[k], layer.m_DoFArray[k]);
    if (mask.Test(kMaskLeftHandBit))
        for (int k = 0; k < HandPose::kDoFCount; ++k)
            output.m_LeftHandPose.m_DoFArray[k] = f(output.m_LeftHandPose.m_DoFArray[k], layer.m_LeftHandPose.m_DoFArray[k]);
    if (mask.Test(kMaskRightHandBit))
        for (int k = 0; k < HandPose::kDoFCount; ++k)
            output.m_RightHandPose.m_DoFArray[k] =
                f(output.m_RightHandPose.m_DoFArray[k], layer.m_RightHandPose.m_DoFArray[k]);
    for (int g = 0; g < HumanPose::kGoalCount; ++g)
        if (mask.Test(kMaskFirstGoalBit + g))
            output.m_GoalArray[g].m_X = xf(output.m_GoalArray[g].m_X, layer.m_GoalArray[g].m_X);
    if (mask.Test(kMaskRootBit))
        output.m_RootX = xf(output.m_RootX, layer.m_RootX);
}
}  // namespace

void InitHandPose(HandPose& hand)
{
    hand.m_GrabX = XformIdentity();
    std::fill(hand.m_DoFArray, hand.m_DoFArray + HandPose::kDoFCount, 0.0f);
    hand.m_Override = hand.m_CloseOpen = hand.m_InOut = hand.m_Grab = 0;
}

void InitHumanPose(HumanPose& pose)
{
    pose.m_RootX = XformIdentity();
    pose.m_LookAtPosition = float4(0, 0, 0, 0);
    pose.m_LookAtWeight = float4(0, 0, 0, 0);
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_X = XformIdentity();
        goal.m_WeightT = goal.m_WeightR = 0;
    }
    InitHandPose(pose.m_LeftHandPose);
    InitHandPose(pose.m_RightHandPose);
    std::fill(pose.m_DoFArray, pose.m_DoFArray + HumanPose::kDoFCount, 0.0f);
}

void ResetHumanPose(HumanPose& pose)
{
    // Unlike InitHumanPose, this leaves goal weights, look-at and hand settings as they were.
    pose.m_RootX = XformIdentity();
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = XformIdentity();
    std::fill(pose.m_DoFArray, pose.m_DoFArray + HumanPose::kDoFCount, 0.0f);
    std::fill(pose.m_LeftHandPose.m_DoFArray, pose.m_LeftHandPose.m_DoFArray + HandPose::kDoFCount, 0.0f);
    std::fill(pose.m_RightHandPose.m_DoFArray, pose.m_RightHandPose.m_DoFArray + HandPose::kDoFCount, 0.0f);
}

void CopyHandPoseDoF(const HandPose& source, HandPose& destination)
{
    std::memcpy(destination.m_DoFArray, source.m_DoFArray, sizeof(source.m_DoFArray));
}

void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool musclesOnly)
{
    if (!musclesOnly)
    {
        destination.m_RootX = source.m_RootX;
        for (int g = 0; g < HumanPose::kGoalCount; ++g)
            destination.m_GoalArray[g].m_X = source.m_GoalArray[g].m_X;
    }
    std::memcpy(destination.m_DoFArray, source.m_DoFArray, sizeof(source.m_DoFArray));
    CopyHandPoseDoF(source.m_LeftHandPose, destination.m_LeftHandPose);
    CopyHandPoseDoF(source.m_RightHandPose, destination.m_RightHandPose);
}

void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    if (mask.word0 == kFullMaskWord0 && mask.word1 == kFullMaskWord1)
    {
        CopyHumanPose(destination, source, false);
        return;
    }
    // Values outside the mask become zero or identity here, where the layer functions would leave
    // them alone.
    for (int k = 0; k < HumanPose::kDoFCount; ++k)
        destination.m_DoFArray[k] = mask.Test(kMaskFirstDoFBit + k) ? source.m_DoFArray[k] : 0.0f;
    const bool left = mask.Test(kMaskLeftHandBit), right = mask.Test(kMaskRightHandBit);
    for (int k = 0; k < HandPose::kDoFCount; ++k)
    {
        destination.m_LeftHandPose.m_DoFArray[k] = left ? source.m_LeftHandPose.m_DoFArray[k] : 0.0f;
        destination.m_RightHandPose.m_DoFArray[k] = right ? source.m_RightHandPose.m_DoFArray[k] : 0.0f;
    }
    for (int g = 0; g < HumanPose::kGoalCount; ++g)
        destination.m_GoalArray[g].m_X = mask.Test(kMaskFirstGoalBit + g) ? source.m_GoalArray[g].m_X : XformIdentity();
    destination.m_RootX = mask.Test(kMaskRootBit) ? source.m_RootX : XformIdentity();
}

void FullHumanPoseMask(HumanPoseMask& mask)
{
    mask.word0 = kFullMaskWord0;
    mask.word1 = kFullMaskWord1;
}

bool HumanPoseMaskHasLegs(const HumanPoseMask& mask)
{
    // All 16 bits from 19 to 34 are needed; a single one missing gives false.
    for (int bit = 19; bit <= 34; ++bit)
        if (!mask.Test(bit))
            return false;
    return true;
}

void AddHumanPose(HumanPose& output, const HumanPose& a, const HumanPose& b)
{
    // Transforms are composed with b on the right, so swapping a and b can change them, but not
    // the muscle sums.
    ForEachTransform(output, a, b, [](const xform& x, const xform& y) { return XformMul(x, y); });
    ForEachDoF(output, a, b, [](float x, float y) { return x + y; });
}

void SubtractHumanPose(HumanPose& output, const HumanPose& a, const HumanPose& b)
{
    ForEachTransform(output, a, b, [](const xform& x, const xform& y) { return XformRelativeTo(x, y); });
    ForEachDoF(output, a, b, [](float x, float y) { return x - y; });
}

void ScaleHumanPose(HumanPose& output, float weight, const HumanPose& input)
{
    // The walkers want two sources, so input goes in twice and the second is ignored.
    ForEachTransform(output, input, input, [weight](const xform& x, const xform&) { return XformWeight(x, weight); });
    ForEachDoF(output, input, input, [weight](float x, float) { return x * weight; });
}

void MirrorHumanPose(HumanPose& pose)
{
    // These muscles have no partner on the other side, so mirroring flips the sign of those marked
    // -1 instead of swapping them.
    static const float kSpineSigns[18] = {1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
    for (int k = 0; k < 18; ++k)
        pose.m_DoFArray[k] *= kSpineSigns[k];
    // Paired muscles trade sides without a sign change: 18 to 25 with 26 to 33, then 34 to 42 with
    // 43 to 51.
    for (int k = 0; k < 8; ++k)
        std::swap(pose.m_DoFArray[18 + k], pose.m_DoFArray[26 + k]);
    for (int k = 0; k < 9; ++k)
        std::swap(pose.m_DoFArray[34 + k], pose.m_DoFArray[43 + k]);

    std::swap(pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
    std::swap(pose.m_GoalArray[2].m_X, pose.m_GoalArray[3].m_X);
    for (int g = 0; g < HumanPose::kGoalCount; ++g)
    {
        xform& x = pose.m_GoalArray[g].m_X;
        x = MirrorXform(x);
        // On top of the reflection, each goal gets a half turn, about y for feet and z for hands.
        // The factor is on the right, so the axis is the goal's own.
        x.q = QuatNormalize(QuatMul(x.q, g < 2 ? float4(0, 1, 0, 0) : float4(0, 0, 1, 0)));
    }
    pose.m_RootX = MirrorXform(pose.m_RootX);
    std::swap(pose.m_LeftHandPose.m_DoFArray, pose.m_RightHandPose.m_DoFArray);
}

void BlendHumanPoses(HumanPose& output, const HumanPose* const* poses, const float* weights, uint32_t count)
{
    // The quaternion starts at zero, not identity, so that it can gather a weighted sum, and scale
    // starts at 1 because it is multiplied. Output is cleared before the poses are read, so it
    // must not be one of them.
    const xform empty = MakeXform(float4(0, 0, 0, 0), float4(0, 0, 0, 0), float4(1, 1, 1, 1));
    output.m_RootX = empty;
    for (HumanGoal& goal : output.m_GoalArray)
        goal.m_X = empty;
    ForEachDoF(output, output, output, [](float, float) { return 0.0f; });

    float total = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const float w = weights[i];
        total += w;
        ForEachDoF(output, output, *poses[i], [w](float acc, float v) { return acc + w * v; });
        ForEachTransform(output, output, *poses[i], [w](const xform& acc, const xform& x) {
            xform r = acc;
            r.t = acc.t + w * x.t;
            AccumulateQuat(r.q, x.q, w);
            r.s = acc.s * ScaleWeight(x.s, w);
            return r;
        });
    }
    // Weight missing from 1 goes to the identity rotation: weights 0.3 and 0.2 leave a fill of 0.5
    // on w, and a count of 0 gives identity. Muscles and positions are not rescaled, so a total of
    // 0.5 leaves them halfway to zero.
    const float fill = std::min(1.0f, std::max(0.0f, 1.0f - total));
    ForEachTransform(output, output, output, [fill](const xform& acc, const xform&) {
        xform r = acc;
        r.q = QuatNormalize(acc.q + float4(0, 0, 0, fill));
        return r;
    });
}

void BlendHumanPoseLayer(HumanPose& output, const HumanPose& layer, float weight, const HumanPoseMask& mask)
{
    if (!(weight > 0))
        return;
    // From 1 upwards the layer replaces the output, so 1.5 acts like 1. Below that the two are
    // mixed: at 0.25 a muscle of 0.8 with a layer value of 0.4 becomes 0.7.
    if (weight >= 1)
        ForEachSelected(
            output, layer, mask, [](float, float v) { return v; }, [](const xform&, const xform& v) { return v; });
    else
        ForEachSelected(
            output, layer, mask, [weight](float o, float v) { return (1 - weight) * o + weight * v; },
            [weight](const xform& o, const xform& v) { return XformBlend(o, v, weight); });
}

void AddHumanPoseLayer(HumanPose& output, const HumanPose& layer, float weight, const HumanPoseMask& mask)
{
    if (!(weight > 0))
        return;
    // The weight has no upper limit here, so 2 adds a muscle's layer value twice. At 0.5, a muscle
    // of 0.5 with a layer value of 0.4 becomes 0.7.
    ForEachSelected(
        output, layer, mask, [weight](float o, float v) { return o + weight * v; },
        [weight](const xform& o, const xform& v) { return XformMul(o, XformWeight(v, weight)); });
}
}  // namespace kinerva
