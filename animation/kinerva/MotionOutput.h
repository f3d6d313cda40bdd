#pragma once

#include <cstdint>

#include "animation/MuscleClip.h"
#include "animation/kinerva/HumanPoseOps.h"

// The root-motion record of one clip, state, layer or avatar evaluation. Which of its groups an
// operation touches depends on whether the avatar has a root-motion node, whether it has a human,
// and on the layer's body mask:
//   delta (m_DX, m_GravityWeight): root motion, or a human with mask bit 0;
//   motion (m_MotionX, start, stop): root motion;
//   previous root and feet: a human whose mask holds every leg muscle;
//   target: a human with mask bit 0.

namespace kinerva
{
struct alignas(16) MotionOutput
{
    xform m_DX;
    xform m_MotionX;
    xform m_MotionStartX;
    xform m_MotionStopX;
    xform m_PrevRootX;
    xform m_PrevLeftFootX;
    xform m_PrevRightFootX;
    xform m_TargetX;
    float m_GravityWeight = 0;
};

void MotionOutputReset(MotionOutput& out);
void MotionOutputCopy(MotionOutput& destination, const MotionOutput& source, bool hasRootMotion, bool hasHuman,
                      const HumanPoseMask& mask);
void MotionOutputBlend(MotionOutput& out, const MotionOutput* const* inputs, const float* weights, uint32_t count,
                       bool hasRootMotion, bool hasHuman, const HumanPoseMask& mask);
void MotionOutputOverride(MotionOutput& destination, const MotionOutput& source, float weight, bool hasRootMotion,
                          bool hasHuman, const HumanPoseMask& mask);
void MotionOutputAdditive(MotionOutput& destination, const MotionOutput& source, float weight, bool hasRootMotion,
                          bool hasHuman, const HumanPoseMask& mask);
}  // namespace kinerva
