/*
 * Combines root-motion records by copy, weighted blend, override or addition. Each of these turns
 * the two avatar flags and the body mask into a set of groups, then passes a per-transform
 * function to one shared walker. The gravity weight is no transform, so it is handled apart, under
 * the delta group. Copy, override and additive leave unselected fields as they were, while the
 * blend clears its whole output first.
 */
#include "animation/kinerva/MotionOutput.h"

#include <algorithm>

#include "animation/kinerva/Math.h"

namespace kinerva
{
namespace
{
struct Groups
{
    bool delta, motion, previous, target;
};

Groups SelectGroups(bool hasRootMotion, bool hasHuman, const HumanPoseMask& mask)
{
    const bool root = mask.Test(kMaskRootBit);
    // With root motion the mask cannot switch delta off. A human without root motion, masked to
    // bit 0 alone, gets delta and target but neither motion nor previous.
    return {hasRootMotion || (hasHuman && root), hasRootMotion, hasHuman && HumanPoseMaskHasLegs(mask),
            hasHuman && root};
}

// Calls f(destination transform, source transform) for every transform of the selected groups.
template <class Out, class In, class F>
void ForSelected(Out& destination, In& source, const Groups& g, F f)
{
    if (g.delta)
        f(destination.m_DX, source.m_DX);
    if (g.motion)
    {
        f(destination.m_MotionX, source.m_MotionX);
        f(destination.m_MotionStartX, source.m_MotionStartX);
        f(destination.m_MotionStopX, source.m_MotionStopX);
    }
    if (g.previous)
    {
        f(destination.m_PrevRootX, source.m_PrevRootX);
        f(destination.m_PrevLeftFootX, source.m_PrevLeftFootX);
        f(destination.m_PrevRightFootX, source.m_PrevRightFootX);
    }
    if (g.target)
        f(destination.m_TargetX, source.m_TargetX);
}
}  // namespace

void MotionOutputReset(MotionOutput& out)
{
    out = MotionOutput();
}

void MotionOutputCopy(MotionOutput& destination, const MotionOutput& source, bool hasRootMotion, bool hasHuman,
                      const HumanPoseMask& mask)
{
    const Groups g = SelectGroups(hasRootMotion, hasHuman, mask);
    ForSelected(destination, source, g, [](xform& d, const xform& s) { d = s; });
    if (g.delta)
        destination.m_GravityWeight = source.m_GravityWeight;
}

void MotionOutputBlend(MotionOutput& out, const MotionOutput* const* inputs, const float* weights, uint32_t count,
                       bool hasRootMotion, bool hasHuman, const HumanPoseMask& mask)
{
    // Rotations start at zero, not identity, so the sums begin unbiased; scales stay 1 because the
    // loop never adds them. Unselected transforms are wiped too, so out must not be one of the
    // inputs.
    const xform empty = MakeXform(float4(0, 0, 0, 0), float4(0, 0, 0, 0), float4(1, 1, 1, 1));
    out.m_DX = out.m_MotionX = out.m_MotionStartX = out.m_MotionStopX = empty;
    out.m_PrevRootX = out.m_PrevLeftFootX = out.m_PrevRightFootX = out.m_TargetX = empty;
    out.m_GravityWeight = 0;

    const Groups g = SelectGroups(hasRootMotion, hasHuman, mask);
    float total = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const float w = weights[i];
        total += w;
        // q and -q are the same rotation, so a term pointing away from the sum is subtracted: q
        // and -q at 0.5 each give q instead of cancelling.
        ForSelected(out, *inputs[i], g, [w](xform& d, const xform& s) {
            d.t = d.t + w * s.t;
            d.q = Dot4(d.q, s.q) >= 0 ? d.q + w * s.q : d.q - w * s.q;
        });
        if (g.delta)
            out.m_GravityWeight += w * inputs[i]->m_GravityWeight;
    }
    // Weight missing from 1 goes to the identity rotation: 0.25 + 0.25 gives a fill of 0.5.
    // Translations are not renormalized and shrink with a small total, whereas the gravity weight
    // is divided by it.
    const float fill = std::min(1.0f, std::max(0.0f, 1.0f - total));
    ForSelected(out, out, g, [fill](xform& d, const xform&) { d.q = QuatNormalize(d.q + float4(0, 0, 0, fill)); });
    if (g.delta && total > 0)
        out.m_GravityWeight /= total;
}

void MotionOutputOverride(MotionOutput& destination, const MotionOutput& source, float weight, bool hasRootMotion,
                          bool hasHuman, const HumanPoseMask& mask)
{
    // The negated test sends a NaN weight to the copy as well.
    if (!(weight < 1))
    {
        MotionOutputCopy(destination, source, hasRootMotion, hasHuman, mask);
        return;
    }
    const Groups g = SelectGroups(hasRootMotion, hasHuman, mask);
    ForSelected(destination, source, g, [weight](xform& d, const xform& s) { d = XformBlend(d, s, weight); });
    if (g.delta)
        destination.m_GravityWeight += (source.m_GravityWeight - destination.m_GravityWeight) * weight;
}

void MotionOutputAdditive(MotionOutput& destination, const MotionOutput& source, float weight, bool hasRootMotion,
                          bool hasHuman, const HumanPoseMask& mask)
{
    const Groups g = SelectGroups(hasRootMotion, hasHuman, mask);
    // The weighted source acts in the destination's frame, so d turns and scales its translation;
    // swapping the factors changes the result.
    ForSelected(destination, source, g,
                [weight](xform& d, const xform& s) { d = XformMul(d, XformWeight(s, weight)); });
    if (g.delta)
        destination.m_GravityWeight += weight * source.m_GravityWeight;
}
}  // namespace kinerva
