#pragma once

#include <cstdint>
#include <vector>

#include "animation/ClipCurves.h"
#include "animation/KinervaMemory.h"
#include "animation/kinerva/AnimationSet.h"
#include "core/PPtr.h"

class AnimationClip;

// A transform value of the clip set: the path's hash and 1 position, 2 rotation, 3 scale.
struct TransformBinding
{
    uint32_t path;
    uint32_t attribute;
};

// The union of the bindings of a controller's clips, laid out in one value array: floats,
// object references and transforms (the animated ones first, then those every clip holds at one
// constant value, with those values), and the animation set whose clip slots map each clip's
// curves into the layout.
struct ClipSetBindings
{
    uint32_t floatBindingCount;
    GenericBinding* floatBindings;
    uint32_t referenceBindingCount;
    GenericBinding* referenceBindings;
    int32_t animatedTransformCount;
    uint32_t transformBindingCount;
    TransformBinding* transformBindings;
    uint32_t constantValueCount;
    float* constantValues;
    kinerva::AnimationSet* animationSet;
};

// One entry of the controller's clip list, as the builder reads it.
struct ClipSetInput
{
    const ClipMuscleConstant* muscleClip;
    const AnimationClipBindingConstant* bindings;
};

// The controller's clip list: its leaves name their clips by index in it, in any order and as
// often as they like; entries no leaf names are not bound. Null when the controller is.
ClipSetBindings* BuildClipSetBindings(const kinerva::ControllerConstant* controller, const ClipSetInput* clips,
                                      uint32_t clipCount, kinerva::memory::Allocator& allocator);
ClipSetBindings* BuildClipSetBindings(const kinerva::ControllerConstant* controller,
                                      const std::vector<PPtr<AnimationClip>>& clips,
                                      kinerva::memory::Allocator& allocator);
// Null is accepted.
void ReleaseClipSetBindings(ClipSetBindings* bindings, kinerva::memory::Allocator& allocator);
