#pragma once

#include <cstdint>

#include "animation/KinervaMemory.h"
#include "animation/kinerva/ControllerConstant.h"
#include "animation/kinerva/MotionOutput.h"
#include "animation/kinerva/ValueArray.h"

// What changes while one animator plays a controller. Memory records carry the state between
// frames and refer to their parts only through OffsetPtr, so one animator's memory can be copied
// as a block; workspaces, inputs and outputs use plain pointers and are rewritten by every
// evaluation. Every create takes its constants and the allocator last; every destroy accepts
// null and frees the parts first, the record last.

namespace kinerva
{
constexpr uint32_t kAnyStateTransitionBase = 20000;
constexpr uint32_t kGotoTransitionId = 30000;

struct BlendTreeMemory
{
    uint32_t m_NodeCount = 0;  // leaf nodes
    OffsetPtr<float> m_NodeDurationArray;
};

struct StateMemory
{
    uint32_t m_BlendTreeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeMemory>> m_BlendTreeMemoryArray;
    float m_PreviousTime = 0;
    float m_Duration = 0;
};

struct StateMachineMemory
{
    uint32_t m_MotionSetCount = 0;
    OffsetPtr<float> m_MotionSetAutoWeightArray;
    uint32_t m_StateMemoryCount = 0;
    OffsetPtr<OffsetPtr<StateMemory>> m_StateMemoryArray;
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_TransitionId = 0;
    float m_TransitionTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    bool m_ActiveGotoState = false;
};

struct BlendingState
{
    OffsetPtr<ValueArray> m_DynamicValuesBlending;
    OffsetPtr<ValueArrayMask> m_DynamicValuesBlendingMask;
    OffsetPtr<MotionOutput> m_MotionBlending;
    OffsetPtr<HumanPose> m_HumanPoseBlending;
    float m_BlendFactor = 0;
};

struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount = 0;
    OffsetPtr<BlendingState> m_InteruptedTransitionsBlendingStateArray;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;
};

struct TransitionWorkspace
{
    uint32_t m_ConditionCount = 0;
};

struct BlendTreeInput
{
    ValueArray* m_BlendValueArray = nullptr;
};

struct BlendTreeNodeOutput
{
    float m_Weight = 0;
    uint32_t m_ID = kNoClip;
    bool m_Reverse = false;
    bool m_Mirror = false;
    float m_CycleOffset = 0;
};

struct BlendTreeOutput
{
    BlendTreeNodeOutput* m_Leaves = nullptr;
    uint32_t m_Capacity = 0;
    float m_Duration = 0;
};

struct BlendTreeWorkspace
{
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    uint32_t* m_NeighborScratch = nullptr;
    Vector2f* m_PointScratch = nullptr;
};

struct StateWorkspace
{
    TransitionWorkspace** m_TransitionWorkspace = nullptr;
    BlendTreeInput** m_BlendTreeInput = nullptr;
    BlendTreeOutput** m_BlendTreeOutput = nullptr;
    BlendTreeWorkspace** m_BlendTreeWorkspace = nullptr;
    uint32_t m_TransitionCount = 0;
    uint32_t m_MotionSetCount = 0;
};

struct StateMachineWorkspace
{
    StateWorkspace** m_StateWorkspace = nullptr;
    uint32_t m_StateCount = 0;
    TransitionWorkspace** m_AnyStateTransitionWorkspace = nullptr;
    uint32_t m_AnyStateTransitionCount = 0;
    const ValueArrayConstant* m_Parameters = nullptr;
};

struct MotionLeafList
{
    uint32_t m_Count = 0;
    uint32_t* m_ClipIndex = nullptr;
    float* m_Weight = nullptr;
    bool* m_Reverse = nullptr;
    bool* m_Mirror = nullptr;
    float* m_CycleOffset = nullptr;
};

struct StateOutput
{
    MotionLeafList* m_Leaves = nullptr;
    float m_Time = 0;
    float m_PreviousTime = 0;
    bool m_IKOnFeet = false;
};

struct StateMachineOutput
{
    float m_BlendFactor = 0;
    StateOutput m_Current;
    StateOutput m_Next;
    uint32_t m_MotionSetCount = 0;
    uint32_t m_LeafCapacity = 0;
};

struct GotoStateInfo
{
    uint32_t m_StateID = 0;
    float m_NormalizedTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionTime = 0;
    float m_DenormalizedTimeOffset = 0;
};

struct StateMachineInput
{
    float m_DeltaTime = 0;
    ValueArray* m_Values = nullptr;
    float* m_MotionSetWeights = nullptr;
    GotoStateInfo* m_GotoStateInfo = nullptr;
};

// hasHuman / hasRootMotion stand for what the avatar has (a human with a skeleton, a root-motion
// node); dynamicValues lays out the blended animated values.
ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, bool hasHuman, bool hasRootMotion,
                                         const ValueArrayConstant& dynamicValues, memory::Allocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& stateMachine, memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);
StateMemory* CreateStateMemory(const StateConstant& state, memory::Allocator& allocator);
void DestroyStateMemory(StateMemory* memory, memory::Allocator& allocator);
BlendTreeMemory* CreateBlendTreeMemory(const BlendTreeConstant& tree, memory::Allocator& allocator);
void DestroyBlendTreeMemory(BlendTreeMemory* memory, memory::Allocator& allocator);

StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& stateMachine, uint32_t leafCapacity,
                                                   memory::Allocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);
StateWorkspace* CreateStateWorkspace(const StateConstant& state, uint32_t leafCapacity, memory::Allocator& allocator);
void DestroyStateWorkspace(StateWorkspace* workspace, memory::Allocator& allocator);
TransitionWorkspace* CreateTransitionWorkspace(const TransitionConstant& transition, memory::Allocator& allocator);
void DestroyTransitionWorkspace(TransitionWorkspace* workspace, memory::Allocator& allocator);
BlendTreeInput* CreateBlendTreeInput(const BlendTreeConstant& tree, memory::Allocator& allocator);
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator);
BlendTreeOutput* CreateBlendTreeOutput(uint32_t leafCapacity, memory::Allocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator);
BlendTreeWorkspace* CreateBlendTreeWorkspace(const BlendTreeConstant& tree, memory::Allocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator);
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& stateMachine, uint32_t leafCapacity,
                                             memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);

const TransitionConstant* GetTransitionConstant(const StateMachineConstant& stateMachine, const StateConstant& state,
                                                uint32_t transitionId);
BlendTreeMemory* GetStateBlendTreeMemory(const StateConstant& state, const StateMemory& memory, uint32_t motionSet);

// Fills every leaf length of the blend tree memories: clipLength(layer, clip slot) gives the
// length in seconds of that layer's clip slot (0 when it has none).
using ClipLengthFunction = float (*)(void* context, uint32_t layer, uint32_t clipSlot);
void InitializeNodeDurations(const ControllerConstant& controller, ClipLengthFunction clipLength, void* context,
                             ControllerMemory& memory);

// One frame of one blend tree, state and state machine.
uint32_t EvaluateBlendTreeNodes(const BlendTreeConstant& tree, const BlendTreeInput* input,
                                const BlendTreeMemory& memory, BlendTreeOutput& output, BlendTreeWorkspace& workspace);
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput* input, const BlendTreeMemory& memory,
                       BlendTreeOutput& output, BlendTreeWorkspace& workspace);
void ComputeChildWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights, float x,
                         float y);
// At most two neighbouring children get weight; children sharing the threshold at x split it.
void Blend1dWeights(const Blend1dDataConstant& data, float* weights, float x);
void BlendSimpleDirectionalWeights(const Blend2dDataConstant& data, float* weights, float x, float y);
void BlendFreeformDirectionalWeights(const Blend2dDataConstant& data, float* weights, Vector2f* points, float x,
                                     float y);
void BlendFreeformCartesianWeights(const Blend2dDataConstant& data, float* weights, Vector2f* points, float x,
                                   float y);
// The pair data of n 2D children, as a controller builder stores it: for the pair (i, j) at
// j * n + i, cartesian trees get v = p_j - p_i and 1 / |v|^2; directional trees the same in the
// polar plane (the signed angle from p_i to p_j, and the magnitude difference over the pair's
// mean magnitude, whose inverse is stored). Every other child is a neighbour of each child.
void ComputeBlend2dPairs(uint32_t blendType, const Vector2f* positions, uint32_t count, float* magnitudes,
                         Vector2f* pairVectors, float* pairAvgMagInv);

struct TransitionInput
{
    const ValueArray* m_Values = nullptr;
    float m_StateTime = 0;
    float m_StateDuration = 0;
    float m_NormalizedTime = 0;
    float m_PreviousNormalizedTime = 0;
};

struct TransitionOutput
{
    bool m_Fired = false;
    float m_StartTime = 0;
    float m_DestinationTime = 0;
    float m_Overshoot = 0;
    float m_Duration = 0;
    float m_Offset = 0;
};

void EvaluateTransition(const TransitionConstant& transition, const TransitionInput& input, TransitionOutput& output,
                        const ValueArrayConstant* parameters);
void EvaluateStateMachine(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace);
}  // namespace kinerva
