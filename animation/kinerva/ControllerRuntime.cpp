/*
 * Builds and tears down the per-animator records for a controller, taking array sizes from its
 * constants. Memory records attach their parts through Keep, while workspaces, inputs and outputs
 * store plain pointers. In both families a count drops to 0 when its array is missing, and later
 * loops trust that count instead of testing the array. Each Create nests from controller or state
 * machine down to blend tree, and the matching Destroy walks the same counts to release the parts.
 * InitializeNodeDurations needs a finished ControllerMemory, because it writes clip lengths into
 * the leaf arrays allocated there.
 */
#include "animation/kinerva/ControllerRuntime.h"

#include <cstring>

#include "animation/BlobTransfer.h"
#include "animation/kinerva/HumanPoseOps.h"

namespace kinerva
{
namespace
{
template <class T>
T* NewRuntimeRecord(memory::Allocator& allocator)
{
    return blob_detail::NewRecord<T>(allocator, 4);
}
// Element alignment defaults to 4; the bool arrays in CreateStateMachineOutput pass 1 instead.
template <class T>
T* NewRuntimeArray(memory::Allocator& allocator, uint32_t count, uint32_t align = 4)
{
    return blob_detail::NewArray<T>(allocator, count, align);
}
// Used for MotionOutput and HumanPose, which are placed on 16-byte boundaries. The object is
// constructed in place, and a failed allocation comes back as null, which Keep accepts.
template <class T>
T* NewAligned16(memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(T), 16);
    return memory != nullptr ? new (memory) T() : nullptr;
}
// Takes a void pointer, so no destructor can run for what the block holds. A record that owns
// further blocks must go through its own Destroy function, or those blocks would leak.
void Free(void* pointer, memory::Allocator& allocator) { memory::FreeBlock(pointer, allocator); }

// Points `pointer` at `part`; a part the offset cannot reach (memory too far from the record) is
// given back with `destroy` and the pointer stays null.
template <class T, class Destroy>
bool Keep(OffsetPtr<T>& pointer, T* part, Destroy destroy)
{
    // Callers can pass the result of a Create straight in: null means there is nothing to attach
    // and nothing to give back.
    if (part == nullptr)
        return false;
    if (pointer.Set(part))
        return true;
    // The part is already released when false is returned, so a caller must not touch its local
    // pointer afterwards. The creators ensure this by zeroing the count that guards the array.
    destroy(part);
    return false;
}

uint32_t ConditionCount(const TransitionConstant& transition) { return transition.m_ConditionConstantArray.m_Count; }

// Resolves a motion set to its tree through the index array, so several sets may share one tree
// and a negative index means none. With indices {0, -1, 0}, sets 0 and 2 both give tree 0 and set
// 1 gives null. A null result can also mean an out-of-range set or index, or an empty tree slot.
const BlendTreeConstant* TreeForMotionSet(const StateConstant& state, uint32_t motionSet)
{
    const int32_t* indices = state.m_BlendTreeConstantIndexArray.Get();
    if (indices == nullptr || motionSet >= state.m_MotionSetCount)
        return nullptr;
    const int32_t i = indices[motionSet];
    if (i < 0 || (uint32_t)i >= state.m_BlendTreeConstantArray.m_Count)
        return nullptr;
    return state.m_BlendTreeConstantArray[(uint32_t)i].Get();
}

// Frees the five arrays but not the list itself, which is an element of a StateOutput's m_Leaves
// block and goes away with that block.
void DestroyLeafList(MotionLeafList& list, memory::Allocator& allocator)
{
    Free(list.m_ClipIndex, allocator);
    Free(list.m_Weight, allocator);
    Free(list.m_Reverse, allocator);
    Free(list.m_Mirror, allocator);
    Free(list.m_CycleOffset, allocator);
}
}  // namespace

BlendTreeMemory* CreateBlendTreeMemory(const BlendTreeConstant& tree, memory::Allocator& allocator)
{
    BlendTreeMemory* memory = NewRuntimeRecord<BlendTreeMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    // Storage is per leaf, not per node: a tree of 5 nodes with 3 leaves gets 3 durations and an
    // m_NodeCount of 3.
    const uint32_t leaves = CountLeafNodes(tree);
    float* durations = NewRuntimeArray<float>(allocator, leaves);
    // A count of 0 after a failed allocation keeps InitializeNodeDurations from writing through a
    // null array; the record itself is still returned.
    memory->m_NodeCount =
        Keep(memory->m_NodeDurationArray, durations, [&](float* p) { Free(p, allocator); }) ? leaves : 0;
    return memory;
}

void DestroyBlendTreeMemory(BlendTreeMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    Free(memory->m_NodeDurationArray.Get(), allocator);
    allocator.Deallocate(memory);
}

// Creates one BlendTreeMemory per tree of the state, not per motion set, so motion sets that map
// to the same tree share its durations.
StateMemory* CreateStateMemory(const StateConstant& state, memory::Allocator& allocator)
{
    StateMemory* memory = NewRuntimeRecord<StateMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    const uint32_t trees = state.m_BlendTreeConstantArray.m_Count;
    OffsetPtr<BlendTreeMemory>* array = NewRuntimeArray<OffsetPtr<BlendTreeMemory>>(allocator, trees);
    memory->m_BlendTreeCount =
        Keep(memory->m_BlendTreeMemoryArray, array, [&](OffsetPtr<BlendTreeMemory>* p) { Free(p, allocator); }) ? trees
                                                                                                           : 0;
    for (uint32_t k = 0; k < memory->m_BlendTreeCount; ++k)
    {
        const BlendTreeConstant* tree = state.m_BlendTreeConstantArray[k].Get();
        // A missing or failed tree leaves its slot null without failing the state.
        // GetStateBlendTreeMemory then returns null for it, and DestroyStateMemory passes that
        // null on harmlessly.
        if (tree != nullptr)
            Keep(array[k], CreateBlendTreeMemory(*tree, allocator),
                 [&](BlendTreeMemory* p) { DestroyBlendTreeMemory(p, allocator); });
    }
    return memory;
}

void DestroyStateMemory(StateMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    OffsetPtr<BlendTreeMemory>* array = memory->m_BlendTreeMemoryArray.Get();
    // The children are reachable only through this array, so they have to be destroyed before the
    // array is freed.
    for (uint32_t k = 0; array != nullptr && k < memory->m_BlendTreeCount; ++k)
        DestroyBlendTreeMemory(array[k].Get(), allocator);
    Free(array, allocator);
    allocator.Deallocate(memory);
}

// Returns either a machine with a StateMemory in every slot it counts, or null if a state is
// missing or cannot be created. Losing the weight array or the whole state array is tolerated
// instead, and shows up as a count of 0.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& stateMachine, memory::Allocator& allocator)
{
    StateMachineMemory* memory = NewRuntimeRecord<StateMachineMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    memory->m_MotionSetCount = stateMachine.m_MotionSetCount;
    if (!Keep(memory->m_MotionSetAutoWeightArray, NewRuntimeArray<float>(allocator, stateMachine.m_MotionSetCount),
              [&](float* p) { Free(p, allocator); }))
        memory->m_MotionSetCount = 0;
    // Playback starts in the default state; the transition fields keep their initial values, so no
    // transition is active.
    memory->m_CurrentStateIndex = stateMachine.m_DefaultState;
    const uint32_t states = stateMachine.m_StateConstantArray.m_Count;
    OffsetPtr<StateMemory>* array = NewRuntimeArray<OffsetPtr<StateMemory>>(allocator, states);
    memory->m_StateMemoryCount =
        Keep(memory->m_StateMemoryArray, array, [&](OffsetPtr<StateMemory>* p) { Free(p, allocator); }) ? states : 0;
    for (uint32_t j = 0; j < memory->m_StateMemoryCount; ++j)
    {
        const StateConstant* state = stateMachine.m_StateConstantArray[j].Get();
        StateMemory* stateMemory = state != nullptr ? CreateStateMemory(*state, allocator) : nullptr;
        // A null constant and a failed creation both end here, since Keep returns false for a null
        // part. Unlike a missing blend tree, a missing state abandons the whole machine.
        if (!Keep(array[j], stateMemory, [&](StateMemory* p) { DestroyStateMemory(p, allocator); }))
        {
            // The machine is only partly filled at this point. The cleanup walks the full state
            // count and relies on the slots not yet filled reading as null.
            DestroyStateMachineMemory(memory, allocator);
            return nullptr;
        }
    }
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    OffsetPtr<StateMemory>* array = memory->m_StateMemoryArray.Get();
    // The null test on the array matters as well as the count, because the loop indexes the array
    // directly.
    for (uint32_t j = 0; array != nullptr && j < memory->m_StateMemoryCount; ++j)
        DestroyStateMemory(array[j].Get(), allocator);
    Free(array, allocator);
    Free(memory->m_MotionSetAutoWeightArray.Get(), allocator);
    allocator.Deallocate(memory);
}

// Builds the whole memory tree for one animator. Only a failure to allocate the top record returns
// null; other failures leave null pointers or zero counts in the result, so callers have to check
// the parts they use.
ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, bool hasHuman, bool hasRootMotion,
                                         const ValueArrayConstant& dynamicValues, memory::Allocator& allocator)
{
    ControllerMemory* memory = NewRuntimeRecord<ControllerMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    const uint32_t layers = controller.m_LayerArray.m_Count;
    const uint32_t machines = controller.m_StateMachineArray.m_Count;
    OffsetPtr<StateMachineMemory>* machineArray = NewRuntimeArray<OffsetPtr<StateMachineMemory>>(allocator, machines);
    BlendingState* blending = NewRuntimeArray<BlendingState>(allocator, layers);
    float* weights = NewRuntimeArray<float>(allocator, layers);
    memory->m_StateMachineCount = Keep(memory->m_StateMachineMemory, machineArray,
                                       [&](OffsetPtr<StateMachineMemory>* p) { Free(p, allocator); })
                                      ? machines
                                      : 0;
    const bool blendingKept = Keep(memory->m_InteruptedTransitionsBlendingStateArray, blending,
                                   [&](BlendingState* p) { Free(p, allocator); });
    const bool weightsKept = Keep(memory->m_LayerWeights, weights, [&](float* p) { Free(p, allocator); });
    // One count guards both layer arrays, so both must be attached. If either is missing, the
    // count becomes 0, the layer loop below is skipped, and DestroyControllerMemory still frees
    // the one that was kept.
    memory->m_LayerCount = blendingKept && weightsKept ? layers : 0;

    // Stands in for a controller without a parameter layout, so that CreateValueArray still gets a
    // valid reference.
    ValueArrayConstant empty;
    const ValueArrayConstant& parameters = controller.m_Values.IsNull() ? empty : *controller.m_Values;
    ValueArray* values = CreateValueArray(parameters, allocator);
    // Parameters start from the controller's defaults. The copy runs before Keep, which may
    // destroy the array if it cannot be attached.
    if (values != nullptr && !controller.m_DefaultValues.IsNull())
        CopyValueArray(*controller.m_DefaultValues, *values);
    Keep(memory->m_Values, values, [&](ValueArray* p) { DestroyValueArray(p, allocator); });

    for (uint32_t i = 0; i < memory->m_LayerCount; ++i)
    {
        const LayerConstant* layer = controller.m_LayerArray[i].Get();
        // A null layer still takes up its index, with weight 0 and its own blending buffers, so
        // layer indices stay aligned with the controller's layer array.
        weights[i] = layer != nullptr ? layer->m_DefaultWeight : 0;
        BlendingState& state = blending[i];
        Keep(state.m_DynamicValuesBlending, CreateValueArray(dynamicValues, allocator),
             [&](ValueArray* p) { DestroyValueArray(p, allocator); });
        Keep(state.m_DynamicValuesBlendingMask, CreateValueArrayMask(dynamicValues, allocator),
             [&](ValueArrayMask* p) { DestroyValueArrayMask(p, allocator); });
        // The motion block is needed for either feature, the pose block for a human alone. With
        // hasHuman false and hasRootMotion true, the layer gets a MotionOutput and a null
        // m_HumanPoseBlending.
        if (hasHuman || hasRootMotion)
            Keep(state.m_MotionBlending, NewAligned16<MotionOutput>(allocator), [&](MotionOutput* p) { Free(p, allocator); });
        if (hasHuman)
        {
            HumanPose* pose = NewAligned16<HumanPose>(allocator);
            // The pose is initialised before it is attached, so a kept pose is never seen without
            // InitHumanPose having run.
            if (pose != nullptr)
                InitHumanPose(*pose);
            Keep(state.m_HumanPoseBlending, pose, [&](HumanPose* p) { Free(p, allocator); });
        }
    }
    for (uint32_t j = 0; j < memory->m_StateMachineCount; ++j)
    {
        const StateMachineConstant* stateMachine = controller.m_StateMachineArray[j].Get();
        // A missing or failed machine leaves a null slot and the controller memory stays valid;
        // InitializeNodeDurations skips layers that refer to such a slot.
        if (stateMachine != nullptr)
            Keep(machineArray[j], CreateStateMachineMemory(*stateMachine, allocator),
                 [&](StateMachineMemory* p) { DestroyStateMachineMemory(p, allocator); });
    }
    return memory;
}

void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    OffsetPtr<StateMachineMemory>* machines = memory->m_StateMachineMemory.Get();
    for (uint32_t j = 0; machines != nullptr && j < memory->m_StateMachineCount; ++j)
        DestroyStateMachineMemory(machines[j].Get(), allocator);
    Free(machines, allocator);
    BlendingState* blending = memory->m_InteruptedTransitionsBlendingStateArray.Get();
    // The pointers to these buffers live inside the blending array, so each layer's parts are
    // freed before the array is.
    for (uint32_t i = 0; blending != nullptr && i < memory->m_LayerCount; ++i)
    {
        DestroyValueArray(blending[i].m_DynamicValuesBlending.Get(), allocator);
        DestroyValueArrayMask(blending[i].m_DynamicValuesBlendingMask.Get(), allocator);
        Free(blending[i].m_MotionBlending.Get(), allocator);
        Free(blending[i].m_HumanPoseBlending.Get(), allocator);
    }
    Free(blending, allocator);
    Free(memory->m_LayerWeights.Get(), allocator);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    allocator.Deallocate(memory);
}

TransitionWorkspace* CreateTransitionWorkspace(const TransitionConstant& transition, memory::Allocator& allocator)
{
    TransitionWorkspace* workspace = NewRuntimeRecord<TransitionWorkspace>(allocator);
    if (workspace != nullptr)
        workspace->m_ConditionCount = ConditionCount(transition);
    return workspace;
}

void DestroyTransitionWorkspace(TransitionWorkspace* workspace, memory::Allocator& allocator)
{
    // The record holds just a count, so there are no parts to release first.
    Free(workspace, allocator);
}

// m_BlendValueArray stays null when the tree has no value layout, so code that reads the input has
// to allow for that.
BlendTreeInput* CreateBlendTreeInput(const BlendTreeConstant& tree, memory::Allocator& allocator)
{
    BlendTreeInput* input = NewRuntimeRecord<BlendTreeInput>(allocator);
    if (input != nullptr && !tree.m_BlendEventArrayConstant.IsNull())
        input->m_BlendValueArray = CreateValueArray(*tree.m_BlendEventArrayConstant, allocator);
    return input;
}

void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
        return;
    DestroyValueArray(input->m_BlendValueArray, allocator);
    allocator.Deallocate(input);
}

// The capacity comes from the caller, not from a tree, and is recorded as 0 when the leaf array
// could not be allocated. It bounds how many leaves may be written.
BlendTreeOutput* CreateBlendTreeOutput(uint32_t leafCapacity, memory::Allocator& allocator)
{
    BlendTreeOutput* output = NewRuntimeRecord<BlendTreeOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    output->m_Leaves = NewRuntimeArray<BlendTreeNodeOutput>(allocator, leafCapacity);
    output->m_Capacity = output->m_Leaves != nullptr ? leafCapacity : 0;
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    Free(output->m_Leaves, allocator);
    allocator.Deallocate(output);
}

BlendTreeWorkspace* CreateBlendTreeWorkspace(const BlendTreeConstant& tree, memory::Allocator& allocator)
{
    BlendTreeWorkspace* workspace = NewRuntimeRecord<BlendTreeWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    // Scratch arrays are sized by the total node count, whereas the durations in BlendTreeMemory
    // are sized by leaves alone.
    const uint32_t n = tree.m_NodeArray.m_Count;
    workspace->m_NodeWeights = NewRuntimeArray<float>(allocator, n);
    workspace->m_ChildWeights = NewRuntimeArray<float>(allocator, n);
    workspace->m_NeighborScratch = NewRuntimeArray<uint32_t>(allocator, n);
    workspace->m_PointScratch = NewRuntimeArray<Vector2f>(allocator, n);
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    Free(workspace->m_NodeWeights, allocator);
    Free(workspace->m_ChildWeights, allocator);
    Free(workspace->m_NeighborScratch, allocator);
    Free(workspace->m_PointScratch, allocator);
    allocator.Deallocate(workspace);
}

// Unlike StateMemory, which is indexed by tree, the blend tree parts here are indexed by motion
// set. If two sets map to tree 0, they share one BlendTreeMemory but each gets its own input,
// output and workspace, so evaluating one set does not overwrite the other's results.
StateWorkspace* CreateStateWorkspace(const StateConstant& state, uint32_t leafCapacity, memory::Allocator& allocator)
{
    StateWorkspace* workspace = NewRuntimeRecord<StateWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    const uint32_t transitions = state.m_TransitionConstantArray.m_Count;
    workspace->m_TransitionWorkspace = NewRuntimeArray<TransitionWorkspace*>(allocator, transitions);
    workspace->m_TransitionCount = workspace->m_TransitionWorkspace != nullptr ? transitions : 0;
    for (uint32_t t = 0; t < workspace->m_TransitionCount; ++t)
    {
        const TransitionConstant* transition = state.m_TransitionConstantArray[t].Get();
        // A null transition keeps its slot, so workspace indices match the state's transition
        // indices.
        if (transition != nullptr)
            workspace->m_TransitionWorkspace[t] = CreateTransitionWorkspace(*transition, allocator);
    }
    const uint32_t sets = state.m_MotionSetCount;
    workspace->m_BlendTreeInput = NewRuntimeArray<BlendTreeInput*>(allocator, sets);
    workspace->m_BlendTreeOutput = NewRuntimeArray<BlendTreeOutput*>(allocator, sets);
    workspace->m_BlendTreeWorkspace = NewRuntimeArray<BlendTreeWorkspace*>(allocator, sets);
    // A single count covers three parallel arrays, so it is non-zero only if all three exist.
    // After a partial failure no per-set parts are created, and DestroyStateWorkspace still frees
    // the arrays that did succeed.
    const bool complete =
        workspace->m_BlendTreeInput != nullptr && workspace->m_BlendTreeOutput != nullptr && workspace->m_BlendTreeWorkspace != nullptr;
    workspace->m_MotionSetCount = complete ? sets : 0;
    for (uint32_t m = 0; m < workspace->m_MotionSetCount; ++m)
    {
        const BlendTreeConstant* tree = TreeForMotionSet(state, m);
        // A motion set without a tree leaves its three slots as they are; DestroyStateWorkspace
        // visits them too and relies on them being null.
        if (tree == nullptr)
            continue;
        workspace->m_BlendTreeInput[m] = CreateBlendTreeInput(*tree, allocator);
        workspace->m_BlendTreeOutput[m] = CreateBlendTreeOutput(leafCapacity, allocator);
        workspace->m_BlendTreeWorkspace[m] = CreateBlendTreeWorkspace(*tree, allocator);
    }
    return workspace;
}

void DestroyStateWorkspace(StateWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t t = 0; t < workspace->m_TransitionCount; ++t)
        DestroyTransitionWorkspace(workspace->m_TransitionWorkspace[t], allocator);
    Free(workspace->m_TransitionWorkspace, allocator);
    for (uint32_t m = 0; m < workspace->m_MotionSetCount; ++m)
    {
        DestroyBlendTreeInput(workspace->m_BlendTreeInput[m], allocator);
        DestroyBlendTreeOutput(workspace->m_BlendTreeOutput[m], allocator);
        DestroyBlendTreeWorkspace(workspace->m_BlendTreeWorkspace[m], allocator);
    }
    Free(workspace->m_BlendTreeInput, allocator);
    Free(workspace->m_BlendTreeOutput, allocator);
    Free(workspace->m_BlendTreeWorkspace, allocator);
    allocator.Deallocate(workspace);
}

// Follows the same rule as CreateStateMachineMemory: a missing or failed state abandons the
// machine, while a missing any-state transition just leaves an empty slot.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& stateMachine, uint32_t leafCapacity,
                                                   memory::Allocator& allocator)
{
    StateMachineWorkspace* workspace = NewRuntimeRecord<StateMachineWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    const uint32_t states = stateMachine.m_StateConstantArray.m_Count;
    workspace->m_StateWorkspace = NewRuntimeArray<StateWorkspace*>(allocator, states);
    workspace->m_StateCount = workspace->m_StateWorkspace != nullptr ? states : 0;
    for (uint32_t j = 0; j < workspace->m_StateCount; ++j)
    {
        const StateConstant* state = stateMachine.m_StateConstantArray[j].Get();
        workspace->m_StateWorkspace[j] = state != nullptr ? CreateStateWorkspace(*state, leafCapacity, allocator) : nullptr;
        if (workspace->m_StateWorkspace[j] == nullptr)
        {
            // The any-state array has not been allocated yet and its count is still 0, so the
            // destroy function releases only the state workspaces built so far and the record.
            DestroyStateMachineWorkspace(workspace, allocator);
            return nullptr;
        }
    }
    const uint32_t any = stateMachine.m_AnyStateTransitionConstantArray.m_Count;
    workspace->m_AnyStateTransitionWorkspace = NewRuntimeArray<TransitionWorkspace*>(allocator, any);
    workspace->m_AnyStateTransitionCount = workspace->m_AnyStateTransitionWorkspace != nullptr ? any : 0;
    for (uint32_t t = 0; t < workspace->m_AnyStateTransitionCount; ++t)
    {
        const TransitionConstant* transition = stateMachine.m_AnyStateTransitionConstantArray[t].Get();
        if (transition != nullptr)
            workspace->m_AnyStateTransitionWorkspace[t] = CreateTransitionWorkspace(*transition, allocator);
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t j = 0; j < workspace->m_StateCount; ++j)
        DestroyStateWorkspace(workspace->m_StateWorkspace[j], allocator);
    Free(workspace->m_StateWorkspace, allocator);
    for (uint32_t t = 0; t < workspace->m_AnyStateTransitionCount; ++t)
        DestroyTransitionWorkspace(workspace->m_AnyStateTransitionWorkspace[t], allocator);
    Free(workspace->m_AnyStateTransitionWorkspace, allocator);
    allocator.Deallocate(workspace);
}

// Prepares a leaf list per motion set for both the current and the next state, so the two can hold
// results at the same time. For 2 motion sets and a capacity of 8, that makes 4 lists, each with
// five arrays of 8 entries.
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& stateMachine, uint32_t leafCapacity,
                                             memory::Allocator& allocator)
{
    StateMachineOutput* output = NewRuntimeRecord<StateMachineOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    const uint32_t sets = stateMachine.m_MotionSetCount;
    output->m_Current.m_Leaves = NewRuntimeArray<MotionLeafList>(allocator, sets);
    output->m_Next.m_Leaves = NewRuntimeArray<MotionLeafList>(allocator, sets);
    // Both halves share one count, so both list arrays must exist. If only one was allocated, the
    // count is 0 and that array is still freed on destruction.
    output->m_MotionSetCount = output->m_Current.m_Leaves != nullptr && output->m_Next.m_Leaves != nullptr ? sets : 0;
    // Has to be set before the loop, which may lower it to 0; setting it afterwards would hide a
    // failed allocation.
    output->m_LeafCapacity = leafCapacity;
    for (StateOutput* state : {&output->m_Current, &output->m_Next})
        for (uint32_t m = 0; m < output->m_MotionSetCount && leafCapacity > 0; ++m)
        {
            MotionLeafList& list = state->m_Leaves[m];
            list.m_ClipIndex = NewRuntimeArray<uint32_t>(allocator, leafCapacity);
            list.m_Weight = NewRuntimeArray<float>(allocator, leafCapacity);
            list.m_Reverse = NewRuntimeArray<bool>(allocator, leafCapacity, 1);
            list.m_Mirror = NewRuntimeArray<bool>(allocator, leafCapacity, 1);
            list.m_CycleOffset = NewRuntimeArray<float>(allocator, leafCapacity);
            // One missing array sets the capacity to 0 for the whole output, because the lists
            // share this single limit. The loop goes on with the parameter leafCapacity, so the
            // remaining lists are still allocated, and DestroyLeafList later frees whatever
            // exists.
            if (!list.m_ClipIndex || !list.m_Weight || !list.m_Reverse || !list.m_Mirror || !list.m_CycleOffset)
                output->m_LeafCapacity = 0;
        }
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    for (StateOutput* state : {&output->m_Current, &output->m_Next})
    {
        for (uint32_t m = 0; state->m_Leaves != nullptr && m < output->m_MotionSetCount; ++m)
            DestroyLeafList(state->m_Leaves[m], allocator);
        Free(state->m_Leaves, allocator);
    }
    allocator.Deallocate(output);
}

// Splits one id space into ranges: below 20000 is an index into the state's own transitions, 20000
// to 29999 an index into the machine's any-state transitions, and 30000 upwards has no constant.
// Id 3 is the state's fourth transition, 20003 the fourth any-state one. An index past the end of
// its array gives null.
const TransitionConstant* GetTransitionConstant(const StateMachineConstant& stateMachine, const StateConstant& state,
                                                uint32_t transitionId)
{
    // Tested first, since ids from kGotoTransitionId upwards would otherwise be taken for large
    // any-state indices.
    if (transitionId >= kGotoTransitionId)
        return nullptr;
    if (transitionId < kAnyStateTransitionBase)
        return transitionId < state.m_TransitionConstantArray.m_Count
                   ? state.m_TransitionConstantArray[transitionId].Get()
                   : nullptr;
    const uint32_t any = transitionId - kAnyStateTransitionBase;
    return any < stateMachine.m_AnyStateTransitionConstantArray.m_Count
               ? stateMachine.m_AnyStateTransitionConstantArray[any].Get()
               : nullptr;
}

// Uses the same index lookup as TreeForMotionSet but returns the mutable memory of the tree. The
// limit is the count in the memory, which is 0 when the array could not be attached, so the array
// is not read in that case.
BlendTreeMemory* GetStateBlendTreeMemory(const StateConstant& state, const StateMemory& memory, uint32_t motionSet)
{
    const int32_t* indices = state.m_BlendTreeConstantIndexArray.Get();
    if (indices == nullptr || motionSet >= state.m_MotionSetCount)
        return nullptr;
    const int32_t i = indices[motionSet];
    if (i < 0 || (uint32_t)i >= memory.m_BlendTreeCount)
        return nullptr;
    return memory.m_BlendTreeMemoryArray.Get()[(uint32_t)i].Get();
}

void InitializeNodeDurations(const ControllerConstant& controller, ClipLengthFunction clipLength, void* context,
                             ControllerMemory& memory)
{
    for (uint32_t l = 0; l < controller.m_LayerArray.m_Count; ++l)
    {
        const LayerConstant* layer = controller.m_LayerArray[l].Get();
        // The index is checked against both the memory and the constants, because the memory's
        // machine count can be 0 while the controller still lists machines.
        if (layer == nullptr || layer->m_StateMachineIndex >= memory.m_StateMachineCount ||
            layer->m_StateMachineIndex >= controller.m_StateMachineArray.m_Count)
            continue;
        const StateMachineConstant* stateMachine = controller.m_StateMachineArray[layer->m_StateMachineIndex].Get();
        const StateMachineMemory* machineMemory = memory.m_StateMachineMemory.Get()[layer->m_StateMachineIndex].Get();
        if (stateMachine == nullptr || machineMemory == nullptr)
            continue;
        // The layer chooses which motion set of the machine it plays, so layers sharing one
        // machine can fill the durations of different trees.
        const uint32_t m = layer->m_StateMachineMotionSetIndex;
        // The constants and the memory are walked in step, since state j in one corresponds to
        // slot j in the other; the loop ends at the shorter of the two.
        for (uint32_t j = 0; j < stateMachine->m_StateConstantArray.m_Count && j < machineMemory->m_StateMemoryCount; ++j)
        {
            const StateConstant* state = stateMachine->m_StateConstantArray[j].Get();
            const StateMemory* stateMemory = machineMemory->m_StateMemoryArray.Get()[j].Get();
            if (state == nullptr || stateMemory == nullptr || m >= state->m_MotionSetCount)
                continue;
            // A motion set without a tree has nowhere to store lengths; the lengths stop at the
            // tree's leaf count.
            BlendTreeMemory* tree = GetStateBlendTreeMemory(*state, *stateMemory, m);
            if (tree == nullptr)
                continue;
            const LeafInfoConstant& info = state->m_LeafInfoArray.Get()[m];
            for (uint32_t k = 0; k < info.m_IDArray.m_Count && k < tree->m_NodeCount; ++k)
                tree->m_NodeDurationArray.Get()[k] = clipLength(context, l, info.m_IndexOffset + k);
        }
    }
}
}  // namespace kinerva
