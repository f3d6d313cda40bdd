#pragma once

#include <utility>
#include <vector>

#include "animation/ClipSetBindings.h"
#include "animation/kinerva/tests/ControllerTestSupport.h"
#include "core/ClassIDs.h"

// Clips and one-layer controllers for the clip set and scene binding tests.
namespace kinerva_test
{
inline GenericBinding TransformValue(uint32_t path, uint32_t attribute)
{
    GenericBinding b;
    b.path = path;
    b.attribute = attribute;
    b.classID = kTransformClassID;
    return b;
}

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
    ClipMuscleConstant* muscle;
    AnimationClipBindingConstant bindings;
};

inline TestClip MakeClip(memory::Allocator& arena, uint32_t animated, const std::vector<float>& constants,
                  std::vector<GenericBinding> bindings)
{
    TestClip clip;
    clip.muscle = blob_detail::NewRecord<ClipMuscleConstant>(arena, 16);
    Clip* curves = blob_detail::NewRecord<Clip>(arena, 16);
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
        BlendTreeConstant* tree = CreateSingleClipBlendTree(j, arena);
        states.push_back(CreateStateConstantRuntime(nullptr, 0, 1, true, false, 0, &tree, 1, j + 1, j + 1, 0, true, arena));
    }
    StateMachineConstant* machine =
        CreateStateMachineConstantRuntime(states.data(), clipCount, 0, nullptr, 0, 1, arena);
    LayerConstant* layer = CreateLayerConstantRuntime(0, 0, arena);
    layer->m_SkeletonMask.Set(NewSkeletonMask(arena, 4));
    FillArray(arena, layer->m_SkeletonMask->m_Data, mask);
    ValueArrayConstant* parameters = MakeParameters(arena, {{"Speed", kFloatType}, {"Turn", kFloatType}});
    return CreateControllerConstantRuntime(1, &layer, 1, &machine, parameters, CreateValueArray(*parameters, arena), arena);
}

inline ClipSetBindings* Build(const ControllerConstant* controller, const std::vector<TestClip*>& clips,
                       memory::Allocator& allocator)
{
    std::vector<ClipSetInput> inputs;
    for (TestClip* clip : clips)
        inputs.push_back(clip != nullptr ? ClipSetInput{clip->muscle, &clip->bindings} : ClipSetInput{nullptr, nullptr});
    return BuildClipSetBindings(controller, inputs.data(), (uint32_t)inputs.size(), allocator);
}
}  // namespace kinerva_test
