#pragma once

#include <cstdint>

#include "animation/KinervaMemory.h"
#include "animation/MuscleClip.h"
#include "animation/kinerva/HumanPoseOps.h"
#include "animation/kinerva/ValueArray.h"
#include "foundation/math/Vector2.h"

// The compiled state-machine controller: layers, state machines, states, transitions with their
// conditions, blend trees and the parameter table, as one relocatable constant block that the
// animator runtime only reads. Every vector is a count and an OffsetPtr to its elements; a
// state's blend tree index array and leaf info array share the state's motion set count.

namespace kinerva
{
struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0;
};

struct SkeletonMask
{
    OffsetArray<SkeletonMaskElement> m_Data;
};

struct LayerConstant
{
    uint32_t m_StateMachineIndex = 0;
    uint32_t m_StateMachineMotionSetIndex = 0;
    HumanPoseMask m_BodyMask;
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    uint32_t m_Binding = 0;
    int32_t m_LayerBlendingMode = 0;  // 1 additive, anything else override
    float m_DefaultWeight = 0;
    bool m_IKPass = true;
    bool m_SyncedLayerAffectsTiming = false;
};

enum ConditionMode : uint32_t
{
    kConditionIf = 1,
    kConditionIfNot = 2,
    kConditionGreater = 3,
    kConditionLess = 4,
    kConditionExitTime = 5,
    kConditionEquals = 6,
    kConditionNotEqual = 7,
};

struct ConditionConstant
{
    uint32_t m_ConditionMode = kConditionIf;
    uint32_t m_EventID = 0;
    float m_EventThreshold = 0;
    float m_ExitTime = 0;
};

struct TransitionConstant
{
    OffsetArray<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    uint32_t m_DestinationState = 0;
    uint32_t m_ID = 0;
    uint32_t m_UserID = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    bool m_Atomic = false;
};

struct LeafInfoConstant
{
    OffsetArray<uint32_t> m_IDArray;
    uint32_t m_IndexOffset = 0;
};

struct Blend1dDataConstant
{
    OffsetArray<float> m_ChildThresholdArray;
};

struct MotionNeighborList
{
    OffsetArray<uint32_t> m_NeighborArray;
};

// For n children; the pair entry of (i, j) is at j * n + i.
struct Blend2dDataConstant
{
    OffsetArray<Vector2f> m_ChildPositionArray;
    OffsetArray<float> m_ChildMagnitudeArray;
    OffsetArray<Vector2f> m_ChildPairVectorArray;
    OffsetArray<float> m_ChildPairAvgMagInvArray;
    OffsetArray<MotionNeighborList> m_ChildNeighborListArray;
};

enum BlendType : uint32_t
{
    kBlend1d = 0,
    kBlendSimpleDirectional2d = 1,
    kBlendFreeformDirectional2d = 2,
    kBlendFreeformCartesian2d = 3,
};

constexpr uint32_t kNoClip = 0xFFFFFFFFu;

struct BlendTreeNodeConstant
{
    uint32_t m_BlendType = kBlend1d;
    uint32_t m_BlendEventID = 0xFFFFFFFFu;
    uint32_t m_BlendEventYID = 0xFFFFFFFFu;
    OffsetArray<uint32_t> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    uint32_t m_ClipID = kNoClip;  // kNoClip for a blend node
    float m_Duration = 0;         // the leaf's length factor; negative plays backwards
    float m_CycleOffset = 0;
    bool m_Mirror = false;
};

struct BlendTreeConstant
{
    OffsetArray<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;  // node 0 is the root; parents first
    OffsetPtr<ValueArrayConstant> m_BlendEventArrayConstant;
};

struct StateConstant
{
    OffsetArray<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
    uint32_t m_MotionSetCount = 0;
    OffsetPtr<int32_t> m_BlendTreeConstantIndexArray;  // -1 where a motion set has no tree
    OffsetPtr<LeafInfoConstant> m_LeafInfoArray;
    OffsetArray<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_TagID = 0;
    float m_Speed = 1;
    float m_CycleOffset = 0;
    bool m_IKOnFeet = true;
    bool m_Loop = false;
    bool m_Mirror = false;
};

struct StateMachineConstant
{
    OffsetArray<OffsetPtr<StateConstant>> m_StateConstantArray;
    OffsetArray<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    uint32_t m_DefaultState = 0;
    uint32_t m_MotionSetCount = 0;
};

struct ControllerConstant
{
    OffsetArray<OffsetPtr<LayerConstant>> m_LayerArray;
    OffsetArray<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;
};

SkeletonMask* NewSkeletonMask(memory::Allocator& allocator, uint32_t align);
SkeletonMaskElement* NewSkeletonMaskElements(memory::Allocator& allocator, uint32_t count, uint32_t align);

// Builders of the one-state controller that plays a single clip, and the general pieces they
// are made of. The constants live in the allocator's arena and are never freed one by one.
BlendTreeConstant* CreateSingleClipBlendTree(uint32_t clipID, memory::Allocator& allocator);
StateConstant* CreateStateConstantRuntime(TransitionConstant* const* transitions, uint32_t transitionCount,
                                          float speed, bool ikOnFeet, bool mirror, float cycleOffset,
                                          BlendTreeConstant* const* blendTrees, uint32_t motionSetCount,
                                          uint32_t nameID, uint32_t pathID, uint32_t tagID, bool loop,
                                          memory::Allocator& allocator);
StateMachineConstant* CreateStateMachineConstantRuntime(StateConstant* const* states, uint32_t stateCount,
                                                        uint32_t defaultState,
                                                        TransitionConstant* const* anyStateTransitions,
                                                        uint32_t anyStateCount, uint32_t motionSetCount,
                                                        memory::Allocator& allocator);
LayerConstant* CreateLayerConstantRuntime(uint32_t stateMachineIndex, uint32_t motionSetIndex,
                                          memory::Allocator& allocator);
ControllerConstant* CreateControllerConstantRuntime(uint32_t layerCount, LayerConstant* const* layers,
                                                    uint32_t stateMachineCount,
                                                    StateMachineConstant* const* stateMachines,
                                                    ValueArrayConstant* values, ValueArray* defaultValues,
                                                    memory::Allocator& allocator);
// The whole single-clip controller for a clip (its name gives the state's IDs).
ControllerConstant* CreateSingleClipController(uint32_t clipID, const char* clipName, memory::Allocator& allocator);

uint32_t CountLeafNodes(const BlendTreeConstant& tree);
void CollectLeafClipIDs(const BlendTreeConstant& tree, uint32_t* out);
uint32_t MaxSimultaneousLeaves(const BlendTreeConstant& tree);
int32_t FindStateIndex(const StateMachineConstant& stateMachine, uint32_t id);

// Why the runtime cannot evaluate the constant (null when it can): an index of a layer, state,
// destination, child or leaf clip out of range, or arrays that disagree in length.
const char* CheckControllerConstant(const ControllerConstant& controller, uint32_t clipCount);

// Registers the names older files give the controller and avatar fields (m_HumanLayerCount,
// m_HumanLayerArray, m_Skeleton, m_SkeletonPose, a state's m_ID) as conversions to today's.
void RegisterControllerFieldNames();
}  // namespace kinerva
