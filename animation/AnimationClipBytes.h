#pragma once

#include <cstdint>
#include <vector>

class AnimationClip;
class Object;

// A clip's binary form as the data files hold it (its read and write walks over memory), for the
// data builder, the tests, the benchmark and the fuzz target.
std::vector<uint8_t> WriteAnimationClipBytes(AnimationClip& clip, uint32_t options = 0);
// Reads the bytes into the clip; false when the read ran past the bytes or did not use them all.
bool ReadAnimationClipBytes(AnimationClip& clip, const std::vector<uint8_t>& bytes, uint32_t options = 0);
// The same walks for any object's binary form (animator controllers and the Animation component).
std::vector<uint8_t> WriteObjectBytes(Object& object, uint32_t options = 0);
bool ReadObjectBytes(Object& object, const std::vector<uint8_t>& bytes, uint32_t options = 0);
