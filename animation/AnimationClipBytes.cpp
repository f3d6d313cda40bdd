/*
 * Passes a clip to the generic object byte functions; FitMuscleClip makes its write-and-read round
 * trip through this pair.
 */
#include "animation/AnimationClipBytes.h"

#include "animation/AnimationClip.h"

std::vector<uint8_t> WriteAnimationClipBytes(AnimationClip& clip, uint32_t options)
{
    return WriteObjectBytes(clip, options);
}

bool ReadAnimationClipBytes(AnimationClip& clip, const std::vector<uint8_t>& bytes, uint32_t options)
{
    return ReadObjectBytes(clip, bytes, options);
}
