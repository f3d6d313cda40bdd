#pragma once

#include <cstdint>

#include "animation/KinervaMemory.h"
#include "animation/kinerva/AnimationSet.h"
#include "animation/kinerva/AvatarRuntime.h"
#include "animation/kinerva/ControllerRuntime.h"

// One animator's evaluation: the controller step (every state machine once, synced layers'
// weights and the owners' goto requests), then the layer walk that samples each layer's clips,
// blends them into the layer's values and blends the layers in order, override or additive,
// under their masks, into the animated values, the root motion and the human poses; defaults fill
// what no layer wrote, animated parameters are copied back into the controller's values and a
// humanoid's feet pivot corrects its root motion. The workspace records here are
// rewritten by every evaluation.

namespace kinerva
{
// One clip that contributed to an evaluation.
struct LayerClipInfo
{
    int32_t m_ClipIndex = -1;
    int32_t m_LayerIndex = -1;
    float m_Weight = 0;
    float m_PreviousClipTime = 0;
    float m_ClipTime = 0;
    bool m_Reverse = false;
};

// The clips of the layer being blended; each slot's values, motion and pose.
struct BlendingClipSet
{
    ValueArray** m_Values;
    MotionOutput** m_Motions;  // with a root motion bone or a human
    HumanPose** m_HumanPoses;  // with a human
    float* m_Weights;
    uint32_t m_Count;
};

struct ControllerWorkspace
{
    StateMachineWorkspace** m_StateMachineWorkspace;
    StateMachineOutput** m_StateMachineOutput;
    uint32_t m_StateMachineCount;
    float* m_MotionSetWeights;
    BlendingClipSet* m_BlendingClips;
    ValueArray* m_LayerValues;
    MotionOutput* m_LayerMotion;
    HumanPose* m_LayerHumanPose;
    uint32_t m_ClipInfoCount;
    uint32_t m_ClipInfoCapacity;
    LayerClipInfo* m_ClipInfos;
    ValueArray* m_StartValues;
    ValueArray* m_StopValues;
    ValueArrayMask* m_ClipMask;
    ValueArrayMask* m_LayerMask;
    ValueArrayMask* m_ReadyMask;
    bool m_IKPass;
    bool m_WriteOutPending;
};

// Slot values are created for the value layout; motions and poses by the avatar's kind.
BlendingClipSet* CreateBlendingClipSet(uint32_t capacity, bool hasRootMotion, bool hasHuman,
                                       const ValueArrayConstant& values, memory::Allocator& allocator);
void DestroyBlendingClipSet(BlendingClipSet* set, memory::Allocator& allocator);
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller, const AvatarConstant& avatar,
                                               const AnimationSet& set, const ValueArrayConstant& values,
                                               memory::Allocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);

// Every state machine once; nothing without a controller.
void EvaluateController(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                        AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller);

// The layer walk and what follows it: defaults where no layer wrote, animated parameters.
void EvaluateAvatar(const AvatarBindings& bindings, const AvatarInput& input, AvatarOutput& output,
                    AvatarMemory& memory, AvatarWorkspace& workspace, AnimationSetMemory& setMemory);

// The feet pivot of a humanoid after the layer walk: the root motion corrected by the horizontal
// slide of the pivot between the feet (not on the first evaluation), the pivot's new weight (towards
// the slower foot) and place, and the avatar transform after the frame's motion.
void MoveFeetPivot(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                   AvatarWorkspace& workspace);

// Every value of the target from the clip's sampled curves through the slot's tables, or from the
// defaults where the clip has no curve; the mask tells which were sampled. An object-curve index
// outside the clip's object table counts as no curve.
void WriteClipValues(const ValueArray& defaults, const ClipSlot& slot, const float* sampled, int32_t stride,
                     ValueArray& target, ValueArrayMask& mask);
// The start and stop values of the clip's sampled values.
void CopyClipStartStopValues(const ClipMuscleConstant& clip, const ClipSlot& slot, const ValueArrayMask& mask,
                             ValueArray& start, ValueArray& stop);
}  // namespace kinerva
