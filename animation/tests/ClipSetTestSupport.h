/*
 * Builds small clips and animator controllers in memory, so that binding tests need no asset
 * files. MakeClip makes the clips, MakeController or MakeTreeController makes a controller whose
 * leaves name clips by index, and Build joins both into a clip set. The records live in the arena
 * passed in, and the slots of a built set point at the clips' muscle records, so the arena has to
 * outlive the set.
 */
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "animation/ClipSetBindings.h"
#include "animation/kinerva/tests/ControllerTestSupport.h"
#include "core/ClassIDs.h"

// Clips and controllers for the clip set and scene binding tests.
namespace kinerva_test
{
// The tests pass attribute 1 for a position, which takes three curves, and 2 for a rotation, which
// takes four.
inline GenericBinding TransformValue(uint32_t path, uint32_t attribute)
{
    GenericBinding b;
    b.path = path;
    b.attribute = attribute;
    b.classID = kTransformClassID;
    return b;
}

// Takes one curve. The class ID is narrowed to 16 bits, so it must not exceed 65535.
inline GenericBinding FloatValue(uint32_t attribute, int classID)
{
    GenericBinding b;
    b.attribute = attribute;
    b.classID = static_cast<uint16_t>(classID);
    return b;
}

// A muscle clip whose first `animated` curves are dense and the rest constant with the values.
struct TestClip
{
    // Belongs to the arena, not to this struct.
    ClipMuscleConstant* muscle;
    AnimationClipBindingConstant bindings;
};

// Bindings take their curves in list order, dense curves first. With animated 0 and constants {1,
// 2, 3, 1, 2, 4}, two positions get curves 0 to 2 and 3 to 5. The caller keeps the totals equal: a
// position and a float need 4 curves.
inline TestClip MakeClip(memory::Allocator& arena, uint32_t animated, const std::vector<float>& constants,
                  std::vector<GenericBinding> bindings)
{
    TestClip clip;
    clip.muscle = blob_detail::NewRecord<ClipMuscleConstant>(arena, 16);
    Clip* curves = blob_detail::NewRecord<Clip>(arena, 16);
    // Only the count is set and no samples are stored, which is enough to test binding.
    curves->m_DenseClip.m_CurveCount = animated;
    FillArray(arena, curves->m_ConstantClip.data, constants);
    clip.muscle->m_Clip.Set(curves);
    clip.bindings.genericBindings = std::move(bindings);
    return clip;
}

// One layer, one state per clip; the layer's skeleton mask holds the (path, weight) pairs.
inline ControllerConstant* MakeController(memory::ChainedAllocator& arena, uint32_t clipCount,
                                   std::vector<SkeletonMaskElement> mask = {})
{
    std::vector<StateConstant*> states;
    for (uint32_t j = 0; j < clipCount; ++j)
    {
        // State j plays clip j, so the list given to Build needs clipCount entries, null ones
        // included.
        BlendTreeConstant* tree = CreateSingleClipBlendTree(j, arena);
        states.push_back(CreateStateConstantRuntime(nullptr, 0, 1, true, false, 0, &tree, 1, j + 1, j + 1, 0, true, arena));
    }
    StateMachineConstant* machine =
        CreateStateMachineConstantRuntime(states.data(), clipCount, 0, nullptr, 0, 1, arena);
    LayerConstant* layer = CreateLayerConstantRuntime(0, 0, arena);
    // The mask has to be attached before FillArray can write through it.
    layer->m_SkeletonMask.Set(NewSkeletonMask(arena, 4));
    FillArray(arena, layer->m_SkeletonMask->m_Data, mask);
    // The order counts: tests look up "Speed" as parameter 0 and "Turn" as parameter 1.
    ValueArrayConstant* parameters = MakeParameters(arena, {{"Speed", kFloatType}, {"Turn", kFloatType}});
    return CreateControllerConstantRuntime(1, &layer, 1, &machine, parameters, CreateValueArray(*parameters, arena), arena);
}

// A blend tree node: a leaf (clip) or a 1D blend over `parameter` of the child nodes at the
// thresholds. Nodes are listed depth first, parents before their children.
struct TreeNode
{
    uint32_t clip = kNoClip;
    // Null marks a leaf; MakeTree decides by this and not by clip.
    const char* parameter = nullptr;
    // Indices into the same node list, not clip numbers: in {Blend("Speed", {1, 2}, {0, 1}),
    // Leaf(0), Leaf(2)} the children are nodes 1 and 2, which play clips 0 and 2.
    std::vector<uint32_t> children;
    // One per child, in the same order.
    std::vector<float> thresholds;
};

inline TreeNode Leaf(uint32_t clip)
{
    TreeNode node;
    node.clip = clip;
    return node;
}

// Leaves clip at kNoClip, since a blend plays only what its children name.
inline TreeNode Blend(const char* parameter, std::vector<uint32_t> children, std::vector<float> thresholds)
{
    TreeNode node;
    node.parameter = parameter;
    node.children = std::move(children);
    node.thresholds = std::move(thresholds);
    return node;
}

// One layer: its states' trees (state 0 first), the state it starts in and its weight.
struct LayerSource
{
    std::vector<std::vector<TreeNode>> states;
    // Index into states.
    uint32_t defaultState = 0;
    float weight = 1;
};

// Makes one record per node in list order, so the child indices stay valid, then the pointer array
// over the records.
inline BlendTreeConstant* MakeTree(memory::Allocator& arena, const std::vector<TreeNode>& nodes)
{
    std::vector<BlendTreeNodeConstant*> records;
    // A set, so two blends over "Speed" give one entry. The entries come out in ascending order of
    // the hashed name, not in node order.
    std::set<uint32_t> parameters;
    for (const TreeNode& n : nodes)
    {
        auto* record = NewRecord<BlendTreeNodeConstant>(arena);
        record->m_ClipID = n.clip;
        record->m_Duration = 1;
        if (n.parameter != nullptr)
        {
            record->m_BlendEventID = HashName(n.parameter);
            parameters.insert(record->m_BlendEventID);
            FillArray(arena, record->m_ChildIndices, n.children);
            auto* data = NewRecord<Blend1dDataConstant>(arena);
            FillArray(arena, data->m_ChildThresholdArray, n.thresholds);
            record->m_Blend1dData.Set(data);
        }
        records.push_back(record);
    }
    auto* tree = NewRecord<BlendTreeConstant>(arena);
    auto* pointers = blob_detail::NewArray<OffsetPtr<BlendTreeNodeConstant>>(arena, uint32_t(records.size()), 4);
    for (size_t i = 0; i < records.size(); ++i)
        pointers[i].Set(records[i]);
    tree->m_NodeArray.m_Data.Set(pointers);
    tree->m_NodeArray.m_Count = uint32_t(records.size());
    if (!parameters.empty())
    {
        ValueArrayConstant* events = CreateValueArrayConstant(kFloatType, uint32_t(parameters.size()), arena);
        uint32_t i = 0;
        for (uint32_t id : parameters)
            events->m_ValueArray[i++].m_ID = id;
        tree->m_BlendEventArrayConstant.Set(events);
    }
    return tree;
}

// One state machine per layer (with an empty skeleton mask) over the float parameters "Speed"
// and "Turn"; state j of a layer plays its tree j.
inline ControllerConstant* MakeTreeController(memory::ChainedAllocator& arena, const std::vector<LayerSource>& layers)
{
    std::vector<LayerConstant*> layerConstants;
    std::vector<StateMachineConstant*> machines;
    for (const LayerSource& source : layers)
    {
        std::vector<StateConstant*> states;
        for (const std::vector<TreeNode>& nodes : source.states)
        {
            BlendTreeConstant* tree = MakeTree(arena, nodes);
            // Taken before the push, so the IDs run from 1 while the states count from 0.
            const uint32_t id = uint32_t(states.size() + 1);
            states.push_back(CreateStateConstantRuntime(nullptr, 0, 1, true, false, 0, &tree, 1, id, id, 0, true, arena));
        }
        machines.push_back(CreateStateMachineConstantRuntime(states.data(), uint32_t(states.size()), source.defaultState,
                                                             nullptr, 0, 1, arena));
        // The layer refers to its state machine by index, so the machine has to be pushed first.
        LayerConstant* layer = CreateLayerConstantRuntime(uint32_t(machines.size() - 1), 0, arena);
        layer->m_DefaultWeight = source.weight;
        layer->m_SkeletonMask.Set(NewSkeletonMask(arena, 4));
        layerConstants.push_back(layer);
    }
    ValueArrayConstant* parameters = MakeParameters(arena, {{"Speed", kFloatType}, {"Turn", kFloatType}});
    return CreateControllerConstantRuntime(uint32_t(layerConstants.size()), layerConstants.data(),
                                           uint32_t(machines.size()), machines.data(), parameters,
                                           CreateValueArray(*parameters, arena), arena);
}

// A null clip becomes an input with two null pointers instead of being left out, so later clips
// keep the index their leaves name. The caller frees the result with ReleaseClipSetBindings and
// the same allocator.
inline ClipSetBindings* Build(const ControllerConstant* controller, const std::vector<TestClip*>& clips,
                       memory::Allocator& allocator)
{
    std::vector<ClipSetInput> inputs;
    for (TestClip* clip : clips)
        inputs.push_back(clip != nullptr ? ClipSetInput{clip->muscle, &clip->bindings} : ClipSetInput{nullptr, nullptr});
    return BuildClipSetBindings(controller, inputs.data(), (uint32_t)inputs.size(), allocator);
}
}  // namespace kinerva_test
