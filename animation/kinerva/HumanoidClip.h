#pragma once

#include <cstdint>

#include "animation/MuscleClip.h"
#include "animation/kinerva/ClipSampling.h"
#include "animation/kinerva/MotionOutput.h"
#include "animation/kinerva/RootMotion.h"

// A humanoid (muscle) clip turned into the records the avatar works with: the human pose of the
// sampled muscle curves (root, goals, body and hand muscles), and per clip the pose in the clip's
// motion frame (the root's position with the level and height settings, and its turn about Y)
// with the root motion, the previous feet and the target transform of that frame.

namespace kinerva
{
// The pose's root, goals and muscles from the floats SampleClip wrote (one per curve); a muscle
// slot without curve takes its default (0, identity rotations). Look-at, goal weights and the
// hands' grab fields are left as they are.
void HumanPoseFromClipValues(const ClipMuscleConstant& clip, const float* values, HumanPose& pose);
// The same from the start members of the clip's value deltas.
void HumanPoseFromClipStartValues(const ClipMuscleConstant& clip, const ValueDelta* deltas, HumanPose& pose);
// Streamed, dense and constant curves of the clip; 0 without curves.
uint32_t ClipCurveTotal(const ClipMuscleConstant& clip);

// The clip's root and feet at the input's previous time, into m_PrevRootX and the previous feet.
void EvaluatePrevRootAndFeet(const ClipMuscleConstant& clip, const ClipMuscleInput& input, MotionOutput& out,
                             ClipCache& cache);
// The pose at the input's time in the clip's motion frame, and m_MotionX, m_DX, the previous feet
// and m_TargetX of out (which EvaluatePrevRootAndFeet filled for the same clip and input).
void EvaluateHumanoidClip(const ClipMuscleConstant& clip, const ClipMuscleInput& input, const float* values,
                          MotionOutput& out, HumanPose& pose, ClipCache& cache);
}  // namespace kinerva
