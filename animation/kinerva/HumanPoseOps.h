#pragma once

#include <cstdint>

#include "animation/MuscleClip.h"

// Muscle-space pose arithmetic: the root, the four goal transforms, 52 body and 2 x 20 hand
// muscle values. Look-at, goal weights and the hands' grab fields are never touched here.

namespace kinerva
{
// 59 selection bits: 0 the root, 1..52 body muscles, 53..56 goals, 57/58 left/right hand.
struct HumanPoseMask
{
    uint32_t word0 = 0;
    uint32_t word1 = 0;

    bool Test(int bit) const { return ((bit < 32 ? word0 : word1) >> (bit & 31) & 1u) != 0; }
    void Set(int bit, bool on = true)
    {
        uint32_t& word = bit < 32 ? word0 : word1;
        word = on ? word | (1u << (bit & 31)) : word & ~(1u << (bit & 31));
    }
};

constexpr int kMaskRootBit = 0;
constexpr int kMaskFirstDoFBit = 1;
constexpr int kMaskFirstGoalBit = 53;
constexpr int kMaskLeftHandBit = 57;
constexpr int kMaskRightHandBit = 58;
constexpr uint32_t kFullMaskWord0 = 0xFFFFFFFFu;
constexpr uint32_t kFullMaskWord1 = 0x7FFFFFFu;

void InitHandPose(HandPose& hand);
void InitHumanPose(HumanPose& pose);
void ResetHumanPose(HumanPose& pose);
void CopyHandPoseDoF(const HandPose& source, HandPose& destination);
void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool musclesOnly);
void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
void FullHumanPoseMask(HumanPoseMask& mask);
bool HumanPoseMaskHasLegs(const HumanPoseMask& mask);

// The output may be one of the inputs.
void AddHumanPose(HumanPose& output, const HumanPose& a, const HumanPose& b);
void SubtractHumanPose(HumanPose& output, const HumanPose& a, const HumanPose& b);
void ScaleHumanPose(HumanPose& output, float weight, const HumanPose& input);
void MirrorHumanPose(HumanPose& pose);
// The output must not be one of the inputs (it is cleared first).
void BlendHumanPoses(HumanPose& output, const HumanPose* const* poses, const float* weights, uint32_t count);
void BlendHumanPoseLayer(HumanPose& output, const HumanPose& layer, float weight, const HumanPoseMask& mask);
void AddHumanPoseLayer(HumanPose& output, const HumanPose& layer, float weight, const HumanPoseMask& mask);
}  // namespace kinerva
