/*
 * Drives avatar evaluation through small controllers whose float results can be worked out by
 * hand. The helpers build upwards from clips to single-state machines, then to layers and a
 * controller. A blend tree names its clip by position in the list given to Bind, so that list's
 * order must match the indices passed to OneClipState. Controller tests build in the evaluator's
 * arena, call Bind before the first Step, then read the blended float or the workspace. The last
 * test skips controllers and calls WriteClipValues on hand-made arrays.
 */
#include <gtest/gtest.h>

#include <vector>

#include "animation/kinerva/AvatarEvaluation.h"
#include "animation/kinerva/tests/EvaluatorFixture.h"

using namespace kinerva_test;

namespace
{
// A clip of one float curve sampled densely at 1 frame per second from the frame values, with
// its start and stop values; `looping` sets loop time and loop blend.
TestClip MakeFloatClip(memory::ChainedAllocator& arena, const std::vector<float>& frames, bool looping,
                       uint32_t attribute = 1)
{
    TestClip clip = MakeClip(arena, 1, {}, {FloatValue(attribute, kAnimatorClassID + 1)});
    Clip* curves = clip.muscle->m_Clip.Get();
    // At one frame per second a frame's index is also its time in seconds.
    curves->m_DenseClip.m_FrameCount = int32_t(frames.size());
    curves->m_DenseClip.m_SampleRate = 1.0f;
    FillArray(arena, curves->m_DenseClip.m_SampleArray, frames);
    // The start and stop values come from the first and last frames, so frames must not be empty.
    FillArray(arena, clip.muscle->m_ValueArrayDelta, {ValueDelta{frames.front(), frames.back()}});
    clip.muscle->m_StartTime = 0.0f;
    // The last frame sits at the stop time, so n frames last n - 1 seconds: {0, 1, 2, 3} gives a 3
    // s clip.
    clip.muscle->m_StopTime = float(frames.size() - 1);
    clip.muscle->m_LoopTime = looping;
    clip.muscle->m_LoopBlend = looping;
    return clip;
}

// One state whose motion set m plays the clip list's entry clipPerMotionSet[m].
StateConstant* OneClipState(memory::ChainedAllocator& arena, std::vector<uint32_t> clipPerMotionSet, bool loop)
{
    std::vector<BlendTreeConstant*> trees;
    // Tree m belongs to motion set m, so the order of clipPerMotionSet decides which clip a synced
    // layer plays.
    for (uint32_t clip : clipPerMotionSet)
        trees.push_back(CreateSingleClipBlendTree(clip, arena));
    return CreateStateConstantRuntime(nullptr, 0, 1, false, false, 0, trees.data(), uint32_t(trees.size()), 1, 1, 0,
                                      loop, arena);
}

// Filled by position in the tests, so the field order matters: {0, 1, 0, 0.5f, affects} is machine
// 0, motion set 1, override, weight 0.5.
struct LayerSpec
{
    uint32_t stateMachine;
    uint32_t motionSet;
    // 0 overrides the layers below, 1 adds to them.
    int32_t blendingMode;
    float weight;
    bool affectsTiming;
};

ControllerConstant* MakeLayeredController(memory::ChainedAllocator& arena, const std::vector<StateConstant*>& machines,
                                          uint32_t motionSets, const std::vector<LayerSpec>& specs)
{
    std::vector<StateMachineConstant*> stateMachines;
    // Each machine holds a single state and no transitions. Layers refer to machines by index, so
    // two layers can share one.
    for (StateConstant* state : machines)
        stateMachines.push_back(CreateStateMachineConstantRuntime(&state, 1, 0, nullptr, 0, motionSets, arena));
    std::vector<LayerConstant*> layers;
    for (const LayerSpec& spec : specs)
    {
        LayerConstant* layer = CreateLayerConstantRuntime(spec.stateMachine, spec.motionSet, arena);
        layer->m_LayerBlendingMode = spec.blendingMode;
        layer->m_DefaultWeight = spec.weight;
        layer->m_SyncedLayerAffectsTiming = spec.affectsTiming;
        layers.push_back(layer);
    }
    // The default values are created from this same constant, so their slots match the parameter
    // layout.
    ValueArrayConstant* parameters = MakeParameters(arena, {{"Speed", kFloatType}});
    return CreateControllerConstantRuntime(uint32_t(layers.size()), layers.data(), uint32_t(stateMachines.size()),
                                           stateMachines.data(), parameters, CreateValueArray(*parameters, arena),
                                           arena);
}

}  // namespace

TEST(AvatarEvaluationTest, SyncedLayerStretchesTheStateOnlyWhenItAffectsTiming)
{
    // Layer 1 plays motion set 1 of layer 0's state machine at weight 0.5: a 1 s clip and a 3 s
    // clip make a 2 s state when the synced layer affects timing, else the state stays 1 s.
    for (bool affects : {true, false})
    {
        // A new evaluator for each case starts the state's time from zero again.
        Evaluator e;
        TestClip shortClip = MakeFloatClip(e.arena, {0, 1}, false);
        // Attribute 2 keeps this curve apart from the short clip's, so the two layers animate
        // different values.
        TestClip longClip = MakeFloatClip(e.arena, {0, 1, 2, 3}, false, 2);
        ControllerConstant* c = MakeLayeredController(e.arena, {OneClipState(e.arena, {0, 1}, true)}, 2,
                                                      {{0, 0, 0, 1, false}, {0, 1, 0, 0.5f, affects}});
        e.Bind(*c, {&shortClip, &longClip});
        e.Step(0.5f);
        // m_Time is a fraction of the state's length: 0.5 s is 0.25 of the 2 s mix (1 x 0.5 + 3 x
        // 0.5) but 0.5 of the 1 s clip.
        EXPECT_NEAR(affects ? 0.25f : 0.5f, e.Workspace().m_StateMachineOutput[0]->m_Current.m_Time, 1e-6f) << affects;
    }
}

TEST(AvatarEvaluationTest, AdditiveLayersAddTheirWeightedChangeAndWeightZeroChangesNothing)
{
    struct Case
    {
        int32_t mode;
        float weight;
        float expected;
    };
    // Layer 0 holds the float at 3; layer 1's clip moves it from 0 to 2.
    const Case cases[] = {
        {1, 0.5f, 4.0f},  // additive: + 0.5 x 2
        {1, 0.0f, 3.0f},  // weight 0
        {0, 0.5f, 2.5f},  // override: halfway to 2
    };
    for (const Case& k : cases)
    {
        Evaluator e;
        // Equal frames keep the base at 3 whatever the time, so a different result comes from
        // layer 1.
        TestClip base = MakeFloatClip(e.arena, {3, 3}, false);
        TestClip moving = MakeFloatClip(e.arena, {0, 2}, false);
        ControllerConstant* c =
            MakeLayeredController(e.arena, {OneClipState(e.arena, {0}, false), OneClipState(e.arena, {1}, false)}, 1,
                                  {{0, 0, 0, 1, false}, {1, 0, k.mode, k.weight, false}});
        e.Bind(*c, {&base, &moving});
        // One second takes the moving clip to its last frame, where its value is 2.
        e.Step(1.0f);
        EXPECT_NEAR(k.expected, e.Float(0), 1e-5f) << k.mode << " " << k.weight;
        // Both clips are reported even when layer 1 has weight 0.
        EXPECT_EQ(2u, e.Workspace().m_ClipInfoCount);
        EXPECT_EQ(1, e.Workspace().m_ClipInfos[1].m_LayerIndex);
    }
}

TEST(AvatarEvaluationTest, LoopBlendClosesTheCycleAndEvaluationDoesNotAllocate)
{
    Evaluator e;
    TestClip clip = MakeFloatClip(e.arena, {0, 1}, true);
    ControllerConstant* c = MakeLayeredController(e.arena, {OneClipState(e.arena, {0}, true)}, 1, {{0, 0, 0, 1, false}});
    e.Bind(*c, {&clip});
    // Half way the raw 0.5 becomes 0.5 + (0 - 1) x 0.5; at the end of the cycle the value is back to 0.
    e.Step(0.5f);
    EXPECT_NEAR(0.0f, e.Float(0), 1e-6f);
    // At 0.75 the raw value and the correction, (0 - 1) x 0.75, cancel again, as they do at every
    // point of this straight ramp.
    e.Step(0.25f);
    EXPECT_NEAR(0.0f, e.Float(0), 1e-6f);
    e.Step(0.25f);
    EXPECT_NEAR(0.0f, e.Float(0), 1e-6f);
    // Without loop blend the raw value stands.
    Evaluator plain;
    TestClip raw = MakeFloatClip(plain.arena, {0, 1}, true);
    // Loop time stays on, so the difference from the first evaluator comes from loop blend alone.
    raw.muscle->m_LoopBlend = false;
    ControllerConstant* rawController =
        MakeLayeredController(plain.arena, {OneClipState(plain.arena, {0}, true)}, 1, {{0, 0, 0, 1, false}});
    plain.Bind(*rawController, {&raw});
    plain.Step(0.5f);
    EXPECT_NEAR(0.5f, plain.Float(0), 1e-6f);

    // The count is taken after binding and the first steps, so their allocations are left out. The
    // 100 steps cover about ten cycles and so include the wraps.
    const int allocations = e.counting.total;
    for (int i = 0; i < 100; ++i)
        e.Step(0.1f);
    EXPECT_EQ(allocations, e.counting.total);
}

TEST(AvatarEvaluationTest, AfterAnInterruptionTheLayerChasesTheDestinationFromItsStoredResult)
{
    Evaluator e;
    TestClip rest = MakeFloatClip(e.arena, {0, 0}, false);
    TestClip target = MakeFloatClip(e.arena, {1, 1}, false);
    ControllerConstant* c =
        MakeLayeredController(e.arena, {OneClipState(e.arena, {0}, false), OneClipState(e.arena, {1}, false)}, 1,
                              {{0, 0, 0, 1, false}, {1, 0, 0, 1, false}});
    e.Bind(*c, {&rest, &target});
    // A step of zero time fills the machine outputs that are edited below.
    e.Step(0.0f);
    // Layer 1's state machine is put in an interrupted transition towards its one clip; the
    // stored result starts at 0.
    StateMachineMemory& machine = *e.memory->m_ControllerMemory->m_StateMachineMemory.Get()[1].Get();
    machine.m_InInterruptedTransition = true;
    machine.m_InTransition = true;
    StateMachineOutput& output = *e.Workspace().m_StateMachineOutput[1];
    output.m_Next.m_Leaves[0].m_Count = 1;
    // Index 0 counts within this machine's own clips, so it means target although target is second
    // in the bound list.
    output.m_Next.m_Leaves[0].m_ClipIndex[0] = 0;
    output.m_Next.m_Leaves[0].m_Weight[0] = 1.0f;
    ASSERT_EQ(1u, output.m_Current.m_Leaves[0].m_Count);
    // Each evaluation moves the stored result towards 1 by the blend factor: 0 + (1 - 0) x 0.25 =
    // 0.25, then 0.25 + (1 - 0.25) x 0.5 = 0.625.
    const float expected[] = {0.25f, 0.625f};
    const float blend[] = {0.25f, 0.5f};
    for (int i = 0; i < 2; ++i)
    {
        output.m_BlendFactor = blend[i];
        // Called directly instead of through Step, so that the hand-set transition and blend
        // factor are what gets evaluated.
        EvaluateAvatar(e.bindings, *e.input, *e.output, *e.memory, *e.workspace, *e.setMemory);
        EXPECT_NEAR(expected[i], e.Float(0), 1e-6f) << i;
    }
}

TEST(AvatarEvaluationTest, ObjectCurvesSelectTableEntriesAndIndicesOutsideTheTableAreRefused)
{
    CountingAllocator heap;
    const uint32_t types[] = {kIntType};
    ValueArrayConstant* layout = CreateValueArrayConstantFromTypes(types, 1, heap);
    ValueArray* defaults = CreateValueArray(*layout, heap);
    // Target and mask are shared by all cases, so a refused index has to replace the earlier 100
    // with the default and clear the mask byte left at 1.
    ValueArray* target = CreateValueArray(*layout, heap);
    ValueArrayMask* mask = CreateValueArrayMask(*layout, heap);
    // A default found nowhere in the table makes a refused index visible.
    defaults->m_Int[0] = -7;
    const int32_t table[] = {100, 101, 102};
    int16_t curve = 0;
    ClipSlot slot{};
    slot.m_Bindings[kClipBindInt] = &curve;
    slot.m_ObjectTable = table;
    slot.m_ObjectTableCount = 3;
    struct Case
    {
        float sampled;
        int32_t value;
        uint8_t written;
    };
    // Valid indices are 0 to 2, so 3 is the first one past the end.
    const Case cases[] = {{2.0f, 102, 1}, {0.0f, 100, 1}, {3.0f, -7, 0}, {1e9f, -7, 0}, {-1.0f, -7, 0}};
    for (const Case& c : cases)
    {
        WriteClipValues(*defaults, slot, &c.sampled, 4, *target, *mask);
        EXPECT_EQ(c.value, target->m_Int[0]) << c.sampled;
        EXPECT_EQ(c.written, mask->m_Int[0]) << c.sampled;
    }
    DestroyValueArrayMask(mask, heap);
    DestroyValueArray(target, heap);
    DestroyValueArray(defaults, heap);
    DestroyValueArrayConstant(layout, heap);
    // These objects come from the heap allocator and not an arena, so each is destroyed by hand
    // and none may remain live.
    EXPECT_EQ(0, heap.live);
}
