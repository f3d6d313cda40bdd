#pragma once

#include <cstdint>
#include <vector>

#include "core/serialize/ObjectBytes.h"

class AnimationClip;

// A clip's binary form as the data files hold it (its read and write walks over memory), for the
// data builder, the tests, the benchmark and the fuzz target.
std::vector<uint8_t> WriteAnimationClipBytes(AnimationClip& clip, uint32_t options = 0);
// Reads the bytes into the clip; false when the read ran past the bytes or did not use them all.
bool ReadAnimationClipBytes(AnimationClip& clip, const std::vector<uint8_t>& bytes, uint32_t options = 0);
