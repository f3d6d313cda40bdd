#pragma once

#include <cstdint>

#include "animation/KinervaMemory.h"
#include "animation/kinerva/ClipSampling.h"
#include "animation/kinerva/ControllerConstant.h"
#include "animation/kinerva/ValueArray.h"

namespace kinerva
{
// The value kinds a clip's curves can drive, in the order of a clip slot's binding tables.
enum ClipBindingKind
{
    kClipBindPosition = 0,
    kClipBindRotation,
    kClipBindScale,
    kClipBindFloat,
    kClipBindInt,
    kClipBindKindCount
};

// One clip a layer can play: its muscle clip, its index in the controller's clip list, how many
// of its curves are bound and, per value kind, the curve driving each animated value (-1 none).
struct ClipSlot
{
    const ClipMuscleConstant* m_Clip;
    int32_t m_ClipIndex;
    uint32_t m_BoundCurveCount;
    int16_t* m_Bindings[kClipBindKindCount];
    const void* m_ObjectTable;
    uint32_t m_ObjectTableCount;
};

// Per layer, the clips its state machine can play, in the state machines' clip index order; the
// binding code fills in the value layout, the masks and the parameter map.
struct AnimationSet
{
    uint32_t m_MaxBlendedClipCount;
    uint32_t m_LayerCount;
    uint32_t* m_ClipCount;
    ClipSlot** m_ClipSlots;
    uint32_t m_ParameterCount;
    int32_t* m_ParameterValueIndex;
    ValueArrayConstant* m_DynamicValueConstant;
    ValueArrayMask** m_LayerMasks;
    int32_t m_GravityWeightIndex;
    int32_t m_ObjectTableStride;
};

// The sampling state of a set: one cache per clip slot (null for an empty slot) and one buffer of
// sampled curve values long enough for the clip with the most curves.
struct AnimationSetMemory
{
    uint32_t m_LayerCount;
    uint32_t* m_ClipCount;
    ClipCache*** m_ClipCaches;
    ClipValues* m_ClipValues;
};

AnimationSet* CreateAnimationSetTables(const ControllerConstant& controller, memory::Allocator& allocator);
// Null is accepted.
void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator);
// With bindingsComplete each cache holds the slot's bound curves, else all of the clip's curves.
AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet& set, bool bindingsComplete, memory::Allocator& allocator);
void DestroyAnimationSetMemory(AnimationSetMemory* setMemory, memory::Allocator& allocator);
}  // namespace kinerva
