/*
 * Builds controller constants in an allocator's arena, answers questions about their blend trees
 * and states, and checks a controller before the runtime evaluates it. Construction runs bottom
 * up: trees go into states, states into a state machine, and machines and layers into the
 * controller, each builder storing pointers to records the caller has already made. A state's leaf
 * lists are filled when the state is built, but their slot offsets come later, when the state
 * machine sees all its states together. The check returns the first fault as text, or null, and
 * its later steps dereference what its earlier steps have proved present.
 */
#include "animation/kinerva/ControllerConstant.h"

#include <algorithm>

#include "animation/BlobTransfer.h"
#include "animation/NameHash.h"
#include "core/serialize/ConversionRegistry.h"

namespace kinerva
{
namespace
{
// A null block is stored with a count of zero whatever count was asked for, so loops over the
// array after a failed allocation see no elements.
template <class T>
void StoreArray(OffsetArray<T>& array, T* data, uint32_t count)
{
    array.m_Data.Set(data);
    array.m_Count = data != nullptr ? count : 0;
}

// An array of OffsetPtrs to the given records.
template <class T>
void StorePointers(OffsetArray<OffsetPtr<T>>& array, T* const* records, uint32_t count, memory::Allocator& allocator)
{
    // If the pointer block cannot be allocated, the loop is skipped and StoreArray records an
    // empty array. Null records are still given a slot, so element i of the result always
    // corresponds to records[i].
    OffsetPtr<T>* pointers = blob_detail::NewArray<OffsetPtr<T>>(allocator, count, 4);
    for (uint32_t i = 0; pointers != nullptr && i < count; ++i)
        pointers[i].Set(records[i]);
    StoreArray(array, pointers, count);
}

// Upper bound on the leaves under a node that can carry weight at the same time, found by
// recursion. A child reached through two parents is counted once for each.
uint32_t Leaves(const BlendTreeConstant& tree, uint32_t node, uint32_t depth)
{
    const BlendTreeNodeConstant* n = node < tree.m_NodeArray.m_Count ? tree.m_NodeArray[node].Get() : nullptr;
    // A path that repeats no node cannot be deeper than the node count, so this depth test ends
    // the recursion even if child indices form a loop. Missing nodes and out-of-range indices
    // contribute nothing.
    if (n == nullptr || depth > tree.m_NodeArray.m_Count)
        return 0;
    uint32_t count = n->m_ClipID != kNoClip ? 1 : 0;
    if (n->m_BlendType != kBlend1d)
    {
        // The other blend types may weight all their children together, so the subtree bounds are
        // added up.
        for (uint32_t child : n->m_ChildIndices)
            count += Leaves(tree, child, depth + 1);
        return count;
    }
    // A 1D node weights at most two neighbouring children at a time.
    uint32_t previous = 0;
    // Slides over adjacent pairs and keeps the largest sum. Children bounded by 1, 3 and 2 leaves
    // give 1, then 1 + 3 = 4, then 3 + 2 = 5, so the node's bound is 5. This relies on neighbours
    // in the blend being neighbours in m_ChildIndices.
    for (uint32_t child : n->m_ChildIndices)
    {
        const uint32_t leaves = Leaves(tree, child, depth + 1);
        count = std::max(count, previous + leaves);
        previous = leaves;
    }
    return count;
}

// Checks that each value's slot lies below the number of values sharing its storage kind. A
// missing table is accepted.
const char* CheckValueSlots(const ValueArrayConstant* constant)
{
    if (constant == nullptr)
        return nullptr;
    // The first pass must finish before any slot is judged, because a value may refer to a slot
    // counted only by a later entry. Triggers share the bool slots: two bools and one trigger make
    // three, so their valid indices are 0 to 2.
    uint32_t counts[16] = {};
    for (const ValueConstant& v : constant->m_ValueArray)
        if (v.m_Type < 16)
            ++counts[v.m_Type == kTriggerType ? kBoolType : v.m_Type];
    for (const ValueConstant& v : constant->m_ValueArray)
    {
        const uint32_t kind = v.m_Type == kTriggerType ? kBoolType : v.m_Type;
        // Other types are left out of the check, and the test order in the next condition keeps
        // counts from being indexed by an unknown type.
        const bool stored = kind == kFloatType || kind == kIntType || kind == kBoolType || kind == kPositionType ||
                            kind == kQuaternionType || kind == kScaleType;
        if (stored && v.m_Index >= counts[kind])
            return "a value's slot is out of range";
    }
    return nullptr;
}

// Checks the tree's own value table, the node order and the sizes of the arrays each blend type
// reads. A tree with no nodes passes.
const char* CheckBlendTree(const BlendTreeConstant& tree)
{
    const uint32_t nodes = tree.m_NodeArray.m_Count;
    if (const char* fault = CheckValueSlots(tree.m_BlendEventArrayConstant.Get()))
        return fault;
    for (uint32_t j = 0; j < nodes; ++j)
    {
        const BlendTreeNodeConstant* node = tree.m_NodeArray[j].Get();
        if (node == nullptr)
            return "a blend tree node is missing";
        // Weights flow from parents to children in array order, so a child comes after its parent;
        // children are listed in rising order (no repeats), so they fit the node scratch arrays.
        uint32_t previous = j;
        // Starting previous at the node's own index enforces both rules with one comparison. For
        // node 2, children 3 and 5 pass, while 2, or 5 followed by 4, fail. As every link leads to
        // a higher index, the tree cannot contain a loop, and a node has fewer children than the
        // tree has nodes.
        for (uint32_t child : node->m_ChildIndices)
        {
            if (child <= previous || child >= nodes)
                return "a blend tree child index is out of range";
            previous = child;
        }
        const uint32_t children = node->m_ChildIndices.m_Count;
        // Nodes that name a clip or have no children need no blend data, but their child indices
        // have been checked above all the same.
        if (node->m_ClipID != kNoClip || children == 0)
            continue;
        if (node->m_BlendType == kBlend1d)
        {
            const Blend1dDataConstant* data = node->m_Blend1dData.Get();
            if (data == nullptr || data->m_ChildThresholdArray.m_Count != children)
                return "a 1D blend node has no threshold for every child";
        }
        else if (node->m_BlendType <= kBlendFreeformCartesian2d)
        {
            const Blend2dDataConstant* data = node->m_Blend2dData.Get();
            // The simple directional type needs only positions. The freeform types also need
            // magnitudes, neighbour lists and the pair tables, which hold a full n by n square: 3
            // children require 9 entries in each.
            const bool freeform = node->m_BlendType != kBlendSimpleDirectional2d;
            if (data == nullptr || data->m_ChildPositionArray.m_Count != children ||
                (freeform && (data->m_ChildMagnitudeArray.m_Count != children ||
                              data->m_ChildPairVectorArray.m_Count != children * children ||
                              data->m_ChildPairAvgMagInvArray.m_Count != children * children ||
                              data->m_ChildNeighborListArray.m_Count != children)))
                return "a 2D blend node's data does not match its children";
            // Neighbours are positions in this node's child list, not node indices in the tree, so
            // they are compared with the child count.
            for (const MotionNeighborList& list : data->m_ChildNeighborListArray)
                for (uint32_t neighbor : list.m_NeighborArray)
                    if (neighbor >= children)
                        return "a blend tree neighbour index is out of range";
        }
    }
    return nullptr;
}

// Shared by state transitions and any-state transitions. The destination indexes the states of the
// same machine, so a machine without states can have no valid transition.
const char* CheckTransition(const TransitionConstant* transition, uint32_t stateCount)
{
    if (transition == nullptr)
        return "a transition is missing";
    if (transition->m_DestinationState >= stateCount)
        return "a transition's destination state is out of range";
    for (const OffsetPtr<ConditionConstant>& condition : transition->m_ConditionConstantArray)
        if (condition.IsNull())
            return "a transition condition is missing";
    return nullptr;
}

// Checks one state against its machine and the clip list. CheckLeafSlots depends on this having
// passed for every state.
const char* CheckState(const StateConstant* state, const StateMachineConstant& stateMachine, uint32_t clipCount)
{
    if (state == nullptr)
        return "a state is missing";
    const uint32_t stateCount = stateMachine.m_StateConstantArray.m_Count;
    for (const OffsetPtr<TransitionConstant>& transition : state->m_TransitionConstantArray)
        if (const char* fault = CheckTransition(transition.Get(), stateCount))
            return fault;
    // Equal counts let later code use one motion set index for the machine and all its states.
    if (state->m_MotionSetCount != stateMachine.m_MotionSetCount)
        return "a state's motion set count differs from its state machine's";
    // These two arrays are bare pointers without a count of their own. Their length is taken to be
    // m_MotionSetCount, so a null pointer is acceptable only when that is zero.
    if (state->m_MotionSetCount > 0 && (state->m_BlendTreeConstantIndexArray.IsNull() || state->m_LeafInfoArray.IsNull()))
        return "a state's motion sets are missing";
    for (const OffsetPtr<BlendTreeConstant>& tree : state->m_BlendTreeConstantArray)
        if (tree.IsNull())
            return "a blend tree is missing";
        else if (const char* fault = CheckBlendTree(*tree))
            return fault;
    for (uint32_t m = 0; m < state->m_MotionSetCount; ++m)
    {
        const int32_t index = state->m_BlendTreeConstantIndexArray.Get()[m];
        // -1 marks a motion set without a tree; any other negative value is rejected. The sign is
        // tested before the cast to unsigned.
        if (index < -1 || (index >= 0 && (uint32_t)index >= state->m_BlendTreeConstantArray.m_Count))
            return "a state's blend tree index is out of range";
        // A leaf names its clip by its index in the controller's clip list.
        const LeafInfoConstant& info = state->m_LeafInfoArray.Get()[m];
        for (uint32_t id : info.m_IDArray)
            if (id >= clipCount)
                return "a leaf clip index is out of range";
    }
    return nullptr;
}

// The clip slots of a motion set run densely over the states: every state's leaves lie below
// the total leaf count.
const char* CheckLeafSlots(const StateMachineConstant& stateMachine)
{
    for (uint32_t m = 0; m < stateMachine.m_MotionSetCount; ++m)
    {
        // The sums are 64-bit so that large counts cannot wrap and pass the comparison. With
        // states of 2 and 3 leaves the total is 5: offset 2 with 3 leaves ends exactly at 5 and
        // passes, offset 3 would end at 6 and fails. States and leaf infos are dereferenced
        // without a null test, which is why CheckState has to come first.
        uint64_t total = 0;
        for (const OffsetPtr<StateConstant>& state : stateMachine.m_StateConstantArray)
            total += state->m_LeafInfoArray.Get()[m].m_IDArray.m_Count;
        for (const OffsetPtr<StateConstant>& state : stateMachine.m_StateConstantArray)
        {
            const LeafInfoConstant& info = state->m_LeafInfoArray.Get()[m];
            if ((uint64_t)info.m_IndexOffset + info.m_IDArray.m_Count > total)
                return "a leaf clip slot is out of range";
        }
    }
    return nullptr;
}
}  // namespace

SkeletonMask* NewSkeletonMask(memory::Allocator& allocator, uint32_t align)
{
    return blob_detail::NewRecord<SkeletonMask>(allocator, align);
}

SkeletonMaskElement* NewSkeletonMaskElements(memory::Allocator& allocator, uint32_t count, uint32_t align)
{
    return blob_detail::NewArray<SkeletonMaskElement>(allocator, count, align);
}

// Counts leaves in the whole node array, whether or not the root reaches them. Repeated clips
// count each time.
uint32_t CountLeafNodes(const BlendTreeConstant& tree)
{
    uint32_t count = 0;
    for (const OffsetPtr<BlendTreeNodeConstant>& node : tree.m_NodeArray)
        if (!node.IsNull() && node->m_ClipID != kNoClip)
            ++count;
    return count;
}

// Writes in node order using the same test as CountLeafNodes, so out needs room for exactly that
// many entries. Changing the test in one function but not the other would make the two disagree on
// the size.
void CollectLeafClipIDs(const BlendTreeConstant& tree, uint32_t* out)
{
    for (const OffsetPtr<BlendTreeNodeConstant>& node : tree.m_NodeArray)
        if (!node.IsNull() && node->m_ClipID != kNoClip)
            *out++ = node->m_ClipID;
}

// Starts from the root at node 0, so unlike CountLeafNodes it ignores nodes the root does not
// reach.
uint32_t MaxSimultaneousLeaves(const BlendTreeConstant& tree)
{
    return tree.m_NodeArray.m_Count == 0 ? 0 : Leaves(tree, 0, 0);
}

// Accepts either a path ID or a name ID. The first state in array order that matches on either one
// wins, so an earlier name match is returned before a later path match. Returns -1 if none
// matches.
int32_t FindStateIndex(const StateMachineConstant& stateMachine, uint32_t id)
{
    for (uint32_t i = 0; i < stateMachine.m_StateConstantArray.m_Count; ++i)
    {
        const StateConstant* state = stateMachine.m_StateConstantArray[i].Get();
        if (state != nullptr && (state->m_PathID == id || state->m_NameID == id))
            return (int32_t)i;
    }
    return -1;
}

// One leaf node serves as the root. If only the node fails to allocate, the tree is returned
// without it; null means the tree itself failed.
BlendTreeConstant* CreateSingleClipBlendTree(uint32_t clipID, memory::Allocator& allocator)
{
    BlendTreeConstant* tree = blob_detail::NewRecord<BlendTreeConstant>(allocator, 4);
    BlendTreeNodeConstant* node = blob_detail::NewRecord<BlendTreeNodeConstant>(allocator, 4);
    if (tree == nullptr || node == nullptr)
        return tree;
    node->m_ClipID = clipID;
    // A length factor of 1 leaves the clip's length unscaled and plays it forwards.
    node->m_Duration = 1;
    StorePointers(tree->m_NodeArray, &node, 1, allocator);
    return tree;
}

// The blendTrees array needs one entry per motion set, null where the set has no tree. The leaves'
// m_IndexOffset is not assigned here, since it depends on the other states of the machine.
StateConstant* CreateStateConstantRuntime(TransitionConstant* const* transitions, uint32_t transitionCount,
                                          float speed, bool ikOnFeet, bool mirror, float cycleOffset,
                                          BlendTreeConstant* const* blendTrees, uint32_t motionSetCount,
                                          uint32_t nameID, uint32_t pathID, uint32_t tagID, bool loop,
                                          memory::Allocator& allocator)
{
    StateConstant* state = blob_detail::NewRecord<StateConstant>(allocator, 4);
    if (state == nullptr)
        return nullptr;
    StorePointers(state->m_TransitionConstantArray, transitions, transitionCount, allocator);
    state->m_Speed = speed;
    state->m_IKOnFeet = ikOnFeet;
    state->m_Mirror = mirror;
    state->m_CycleOffset = cycleOffset;
    state->m_NameID = nameID;
    state->m_PathID = pathID;
    state->m_TagID = tagID;
    state->m_Loop = loop;

    int32_t* indices = blob_detail::NewArray<int32_t>(allocator, motionSetCount, 4);
    LeafInfoConstant* infos = blob_detail::NewArray<LeafInfoConstant>(allocator, motionSetCount, 4);
    // Returning before the motion set count is assigned avoids a count with no arrays behind it.
    if (motionSetCount > 0 && (indices == nullptr || infos == nullptr))
        return state;
    state->m_MotionSetCount = motionSetCount;
    state->m_BlendTreeConstantIndexArray.Set(indices);
    state->m_LeafInfoArray.Set(infos);
    // Trees are stored without gaps and reached through the indices. Inputs A, null, B give
    // indices 0, -1, 1 and a tree array of A, B with treeCount 2.
    uint32_t treeCount = 0;
    for (uint32_t m = 0; m < motionSetCount; ++m)
    {
        if (blendTrees[m] == nullptr)
        {
            indices[m] = -1;
            continue;
        }
        indices[m] = (int32_t)treeCount++;
        const uint32_t leaves = CountLeafNodes(*blendTrees[m]);
        uint32_t* ids = blob_detail::NewArray<uint32_t>(allocator, leaves, 4);
        // The leaf IDs are copied out of the tree, so the tree's nodes must be complete before
        // this call; later changes to them do not reach the list.
        if (ids != nullptr)
            CollectLeafClipIDs(*blendTrees[m], ids);
        StoreArray(infos[m].m_IDArray, ids, leaves);
    }
    OffsetPtr<BlendTreeConstant>* trees = blob_detail::NewArray<OffsetPtr<BlendTreeConstant>>(allocator, treeCount, 4);
    // Skips null trees in the same order as the loop above, so k matches the numbers already
    // written to indices.
    for (uint32_t m = 0, k = 0; trees != nullptr && m < motionSetCount; ++m)
        if (blendTrees[m] != nullptr)
            trees[k++].Set(blendTrees[m]);
    StoreArray(state->m_BlendTreeConstantArray, trees, treeCount);
    return state;
}

// Besides building the machine, this writes slot offsets into the states passed in. A state given
// to a second machine would have its offsets overwritten for that one.
StateMachineConstant* CreateStateMachineConstantRuntime(StateConstant* const* states, uint32_t stateCount,
                                                        uint32_t defaultState,
                                                        TransitionConstant* const* anyStateTransitions,
                                                        uint32_t anyStateCount, uint32_t motionSetCount,
                                                        memory::Allocator& allocator)
{
    StateMachineConstant* stateMachine = blob_detail::NewRecord<StateMachineConstant>(allocator, 4);
    if (stateMachine == nullptr)
        return nullptr;
    StorePointers(stateMachine->m_StateConstantArray, states, stateCount, allocator);
    StorePointers(stateMachine->m_AnyStateTransitionConstantArray, anyStateTransitions, anyStateCount, allocator);
    stateMachine->m_DefaultState = defaultState;
    stateMachine->m_MotionSetCount = motionSetCount;
    // Clip indices are dense per motion set across the states.
    for (uint32_t m = 0; m < motionSetCount; ++m)
    {
        // Each state starts where the previous one ended, and every motion set starts again at
        // zero. Leaf counts of 2, 0 and 3 give offsets 0, 2 and 2. This is the layout
        // CheckLeafSlots tests.
        uint32_t sum = 0;
        for (uint32_t j = 0; j < stateCount; ++j)
        {
            // Null states and states with fewer motion sets take no slots.
            if (states[j] == nullptr || m >= states[j]->m_MotionSetCount)
                continue;
            LeafInfoConstant& info = states[j]->m_LeafInfoArray.Get()[m];
            info.m_IndexOffset = sum;
            sum += info.m_IDArray.m_Count;
        }
    }
    return stateMachine;
}

// Sets only the two indices; the caller fills in the body mask and anything else that should
// differ from a new record.
LayerConstant* CreateLayerConstantRuntime(uint32_t stateMachineIndex, uint32_t motionSetIndex,
                                          memory::Allocator& allocator)
{
    LayerConstant* layer = blob_detail::NewRecord<LayerConstant>(allocator, 4);
    if (layer == nullptr)
        return nullptr;
    layer->m_StateMachineIndex = stateMachineIndex;
    layer->m_StateMachineMotionSetIndex = motionSetIndex;
    return layer;
}

ControllerConstant* CreateControllerConstantRuntime(uint32_t layerCount, LayerConstant* const* layers,
                                                    uint32_t stateMachineCount,
                                                    StateMachineConstant* const* stateMachines,
                                                    ValueArrayConstant* values, ValueArray* defaultValues,
                                                    memory::Allocator& allocator)
{
    ControllerConstant* controller = blob_detail::NewRecord<ControllerConstant>(allocator, 4);
    if (controller == nullptr)
        return nullptr;
    StorePointers(controller->m_LayerArray, layers, layerCount, allocator);
    StorePointers(controller->m_StateMachineArray, stateMachines, stateMachineCount, allocator);
    controller->m_Values.Set(values);
    controller->m_DefaultValues.Set(defaultValues);
    return controller;
}

// All indices are zero because there is one layer, one machine, one motion set and one state. The
// builders run in dependency order, as each takes the address of the previous result.
ControllerConstant* CreateSingleClipController(uint32_t clipID, const char* clipName, memory::Allocator& allocator)
{
    BlendTreeConstant* tree = CreateSingleClipBlendTree(clipID, allocator);
    const uint32_t id = HashName(clipName);
    // The arguments mean no transitions, speed 1, foot IK on, no mirroring, no cycle offset, one
    // motion set, tag 0 and looping. Using the same hash for name and path lets FindStateIndex
    // find the state by either. A null tree would become index -1, a state without motion.
    StateConstant* state =
        CreateStateConstantRuntime(nullptr, 0, 1, true, false, 0, &tree, 1, id, id, 0, true, allocator);
    StateMachineConstant* stateMachine = CreateStateMachineConstantRuntime(&state, 1, 0, nullptr, 0, 1, allocator);
    LayerConstant* layer = CreateLayerConstantRuntime(0, 0, allocator);
    if (layer != nullptr)
        FullHumanPoseMask(layer->m_BodyMask);
    ValueArrayConstant* values = NewValueArrayConstant(allocator);
    // The defaults are built from the value table, so they can exist only if the table does.
    ValueArray* defaults = values != nullptr ? CreateValueArray(*values, allocator) : nullptr;
    return CreateControllerConstantRuntime(1, &layer, 1, &stateMachine, values, defaults, allocator);
}

// Machines are checked before layers because the layer loop reads a machine's motion set count
// through its pointer.
const char* CheckControllerConstant(const ControllerConstant& controller, uint32_t clipCount)
{
    if (const char* fault = CheckValueSlots(controller.m_Values.Get()))
        return fault;
    const uint32_t machines = controller.m_StateMachineArray.m_Count;
    for (const OffsetPtr<StateMachineConstant>& pointer : controller.m_StateMachineArray)
    {
        const StateMachineConstant* stateMachine = pointer.Get();
        if (stateMachine == nullptr)
            return "a state machine is missing";
        // Every motion set of a state machine is played by a layer of its own, so a machine has
        // at most as many as the controller has layers (a damaged count would size every
        // animator's state records by it).
        if (stateMachine->m_MotionSetCount > controller.m_LayerArray.m_Count)
            return "a state machine has more motion sets than the controller has layers";
        const uint32_t states = stateMachine->m_StateConstantArray.m_Count;
        // With no states there is nothing to start in, so the default index is not examined.
        if (states > 0 && stateMachine->m_DefaultState >= states)
            return "a default state index is out of range";
        for (const OffsetPtr<StateConstant>& state : stateMachine->m_StateConstantArray)
            if (const char* fault = CheckState(state.Get(), *stateMachine, clipCount))
                return fault;
        for (const OffsetPtr<TransitionConstant>& transition : stateMachine->m_AnyStateTransitionConstantArray)
            if (const char* fault = CheckTransition(transition.Get(), states))
                return fault;
        // Must follow the state loop, which has established that every state is present with its
        // leaf infos.
        if (const char* fault = CheckLeafSlots(*stateMachine))
            return fault;
    }
    for (const OffsetPtr<LayerConstant>& pointer : controller.m_LayerArray)
    {
        const LayerConstant* layer = pointer.Get();
        if (layer == nullptr)
            return "a layer is missing";
        // A layer with this index passes without a machine, and its motion set index is not looked
        // at.
        if (layer->m_StateMachineIndex == 0xFFFFFFFFu)
            continue;
        if (layer->m_StateMachineIndex >= machines)
            return "a layer's state machine index is out of range";
        // The index test just above and the null test in the machine loop make this dereference
        // valid.
        if (layer->m_StateMachineMotionSetIndex >=
            controller.m_StateMachineArray[layer->m_StateMachineIndex]->m_MotionSetCount)
            return "a layer's motion set index is out of range";
    }
    return nullptr;
}
}  // namespace kinerva

namespace kinerva
{
void RegisterControllerFieldNames()
{
    RegisterFieldNameConversion("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterFieldNameConversion("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
    RegisterFieldNameConversion("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterFieldNameConversion("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    // The older single ID maps to the path ID, not to m_NameID.
    RegisterFieldNameConversion("StateConstant", "m_ID", "m_PathID");
}
}  // namespace kinerva
