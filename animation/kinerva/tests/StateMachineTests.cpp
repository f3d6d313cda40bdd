/*
 * Builds small controllers in an arena and steps them through a Player to check transitions,
 * cross-fades, interruptions, goto requests and the validation of controller records. Single
 * transitions are evaluated directly against a value array, using the shared case tables, while
 * whole machines are judged by their memory and output after each step. Steps build on one
 * another: a test often relies on the time or state left by the step before. The last two tests
 * look at the constant records themselves: lookups, leaf clip offsets, and the text returned for
 * an index out of range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "animation/kinerva/tests/ControllerTestSupport.h"
#include "animation/kinerva/tests/StateMachineCases.h"

using namespace kinerva;
using namespace kinerva_test;

namespace
{
// States 0..n-1, each playing clip j, with the transitions given per state.
ControllerConstant* MakeController(memory::ChainedAllocator& arena, ValueArrayConstant* parameters,
                                   std::vector<std::vector<TransitionConstant*>> transitions,
                                   std::vector<TransitionConstant*> anyState = {}, std::vector<float> speeds = {})
{
    // The position of a state in `transitions` is its index, and the destinations given to
    // MakeTransition refer to that index.
    std::vector<StateConstant*> states;
    for (size_t j = 0; j < transitions.size(); ++j)
    {
        BlendTreeConstant* tree = CreateSingleClipBlendTree((uint32_t)j, arena);
        // The speeds list may be shorter than the list of states; a state without an entry plays
        // at speed 1.
        const float speed = j < speeds.size() ? speeds[j] : 1.0f;
        // The ID is the hash of "State0", "State1" and so on, so a test can request a state by
        // hashing the same name.
        const uint32_t id = HashName(("State" + std::to_string(j)).c_str());
        states.push_back(CreateStateConstantRuntime(transitions[j].data(), (uint32_t)transitions[j].size(), speed,
                                                    true, false, 0, &tree, 1, id, id, 0, true, arena));
    }
    StateMachineConstant* machine = CreateStateMachineConstantRuntime(
        states.data(), (uint32_t)states.size(), 0, anyState.data(), (uint32_t)anyState.size(), 1, arena);
    LayerConstant* layer = CreateLayerConstantRuntime(0, 0, arena);
    // The default values are laid out from the same parameters, so `parameters` must not be null.
    // The controller refers to that record, and a later change to it is seen through the
    // controller.
    return CreateControllerConstantRuntime(1, &layer, 1, &machine, parameters, CreateValueArray(*parameters, arena),
                                           arena);
}

}  // namespace

TEST(Transitions, ExitTimesConditionsAndStartProgress)
{
    memory::ChainedAllocator arena;
    ValueArrayConstant* parameters =
        MakeParameters(arena, {{"Flag", kBoolType}, {"Count", kIntType}, {"Speed", kFloatType}});
    ValueArray* values = CreateValueArray(*parameters, arena);
    // Values are stored per type, so each of the three parameters has slot 0 of its own array.
    SetBoolValue(*values, 0, true);
    values->m_Int[0] = 3;
    values->m_Float[0] = 2;

    for (const ExitCase& c : kExitCases)
    {
        // An exit time below 1 is tested in every loop: 0.75 is crossed at 1.75 on the way from
        // 1.7 to 1.8, with overshoot 0.05 and start 0.05 / 0.25 = 0.2. From 1 upwards it is met
        // once, so 2.5 does not fire between 3.4 and 3.6. The end of the step counts and its
        // beginning does not: 2.4 to 2.5 fires, 2.5 to 2.7 does not, so no crossing fires twice.
        const TransitionConstant* t = MakeTransition(arena, 0, 0.25f, {{kConditionExitTime, nullptr, 0, c.exit}});
        const TransitionOutput out = TestTransition(*t, parameters, values, c.previous, c.current);
        EXPECT_EQ(c.fires, out.m_Fired) << c.exit << " " << c.previous << " " << c.current;
        // Overshoot and start time have a meaning only for a transition that fired.
        if (c.fires)
        {
            EXPECT_NEAR(c.overshoot, out.m_Overshoot, 1e-5f) << c.exit;
            EXPECT_NEAR(c.overshoot / 0.25f, out.m_StartTime, 1e-4f) << c.exit;
        }
    }
    for (const StartCase& c : kStartCases)
    {
        // With duration 0 the overshoot cannot be divided by the duration, so the start is 1, a
        // transition that is already complete.
        const TransitionConstant* t = MakeTransition(arena, 0, c.duration, {{kConditionExitTime, nullptr, 0, 0.75f}});
        EXPECT_NEAR(c.start, TestTransition(*t, parameters, values, 0.7f, 0.8f).m_StartTime, 1e-5f) << c.duration;
    }

    for (const ConditionCase& c : kConditionCases)
        EXPECT_EQ(c.fires, TestTransition(*MakeTransition(arena, 0, 0, {c.condition}), parameters, values, 0, 0.1f).m_Fired)
            << c.condition.mode << " " << c.condition.parameter;
    // Cases a built controller cannot hold: a missing parameter, modes outside the table.
    const struct
    {
        Condition condition;
        bool fires;
    } conditions[] = {
        {{kConditionIf, "Missing", 0, 0}, false}, {{0, "Flag", 0, 0}, false}, {{8, "Flag", 0, 0}, false},
    };
    // A condition that cannot be looked up or understood counts as failed, so the transition stays
    // quiet.
    for (const auto& c : conditions)
        EXPECT_EQ(c.fires, TestTransition(*MakeTransition(arena, 0, 0, {c.condition}), parameters, values, 0, 0.1f).m_Fired)
            << c.condition.mode << " " << c.condition.parameter;
    // All conditions must pass; a transition without any never fires.
    EXPECT_FALSE(TestTransition(*MakeTransition(arena, 0, 0, {{kConditionIf, "Flag", 0, 0}, {kConditionLess, "Speed", 1, 0}}),
                      parameters, values, 0, 0.1f)
                     .m_Fired);
    // An empty list would pass a plain test for all conditions and fire on every step, so it needs
    // its own rule.
    EXPECT_FALSE(TestTransition(*MakeTransition(arena, 0, 0, {}), parameters, values, 0, 0.1f).m_Fired);
}

TEST(StateMachines, StepsCrossFadesAndUsesUpTriggers)
{
    memory::ChainedAllocator arena;
    ValueArrayConstant* parameters = MakeParameters(arena, {{"Go", kTriggerType}, {"Now", kTriggerType}});
    // State 0 goes to state 1 on Go over a quarter of its length. State 1 goes back on Now, with
    // no duration, once it also passes exit time 0.28.
    ControllerConstant* controller = MakeController(
        arena, parameters,
        {{MakeTransition(arena, 1, 0.25f, {{kConditionIf, "Go", 0, 0}})},
         {MakeTransition(arena, 0, 0, {{kConditionIf, "Now", 0, 0}, {kConditionExitTime, nullptr, 0, 0.28f}})}});
    Player player;
    player.Bind(*controller);

    // A 2 s state at dt 0.5 advances a quarter per frame.
    player.Step(0.5f);
    EXPECT_FLOAT_EQ(0.25f, player.output->m_Current.m_Time);
    // The previous time is kept beside the new one because exit times are tested over the span
    // between them.
    EXPECT_FLOAT_EQ(0.0f, player.output->m_Current.m_PreviousTime);
    ASSERT_EQ(1u, player.output->m_Current.m_Leaves[0].m_Count);
    EXPECT_EQ(0u, player.output->m_Current.m_Leaves[0].m_ClipIndex[0]);
    EXPECT_FLOAT_EQ(1.0f, player.machine->m_MotionSetAutoWeightArray.Get()[0]);

    // The trigger starts the cross-fade (progress 0) and stays set until it completes.
    player.SetBool("Go", true);
    // The step that starts the fade does not advance it, so the blend factor is still 0, but the
    // next state already supplies its clip.
    player.Step(0.5f);
    EXPECT_TRUE(player.machine->m_InTransition);
    EXPECT_EQ(0u, player.machine->m_TransitionId);
    EXPECT_EQ(0.0f, player.output->m_BlendFactor);
    EXPECT_TRUE(player.GetBool("Go"));
    ASSERT_EQ(1u, player.output->m_Next.m_Leaves[0].m_Count);
    EXPECT_EQ(1u, player.output->m_Next.m_Leaves[0].m_ClipIndex[0]);

    // The duration is a fraction of the 2 s state: 0.25 s is 0.125 of it, and 0.125 / 0.25 gives
    // 0.5. The next equal step reaches 1 and completes the fade.
    player.Step(0.25f);
    EXPECT_FLOAT_EQ(0.5f, player.output->m_BlendFactor);
    player.Step(0.25f);
    EXPECT_FALSE(player.machine->m_InTransition);
    // On completion the next state becomes the current one, the trigger is cleared, and the next
    // side is emptied with blend factor 0, so nothing of the old fade is mixed in later.
    EXPECT_EQ(1u, player.machine->m_CurrentStateIndex);
    EXPECT_FALSE(player.GetBool("Go"));
    EXPECT_EQ(0.0f, player.output->m_BlendFactor);
    EXPECT_EQ(1u, player.output->m_Current.m_Leaves[0].m_ClipIndex[0]);
    EXPECT_EQ(0u, player.output->m_Next.m_Leaves[0].m_Count);

    // A zero-length transition out of an exit time starts at progress 1 and completes at once;
    // its trigger is used up too.
    player.SetBool("Now", true);
    // State 1 advanced by 0.5 s of its 2 s during the fade. The check matters for the next step,
    // which adds 0.05 and so crosses the exit time 0.28 between 0.25 and 0.3.
    EXPECT_FLOAT_EQ(0.25f, player.output->m_Current.m_Time);
    player.Step(0.1f);
    EXPECT_EQ(0u, player.machine->m_CurrentStateIndex);
    // Start and completion fall into one step, so no step is ever seen in transition here.
    EXPECT_FALSE(player.machine->m_InTransition);
    EXPECT_FALSE(player.GetBool("Now"));
}

TEST(StateMachines, InterruptionRules)
{
    memory::ChainedAllocator arena;
    // Bools are used instead of triggers so that a completed or interrupted transition does not
    // clear them.
    ValueArrayConstant* parameters = MakeParameters(
        arena, {{"S0", kBoolType}, {"S1", kBoolType}, {"S2", kBoolType}, {"S3", kBoolType}, {"A0", kBoolType}, {"A1", kBoolType}});
    auto on = [&](const char* name, uint32_t destination, bool atomic = false) {
        return MakeTransition(arena, destination, 1, {{kConditionIf, name, 0, 0}}, atomic);
    };
    // List positions matter, since they are the transition IDs in the case table: 0 to 3 for S0 to
    // S3, 20000 and 20001 for A0 and A1. The any-state list ranks before the state's own, and only
    // a transition ranked ahead of the running one interrupts it. S1 interrupts S2, S3 does not,
    // and an atomic transition yields to none. States 1 to 4 exist only as destinations.
    ControllerConstant* controller =
        MakeController(arena, parameters, {{on("S0", 1), on("S1", 2), on("S2", 3), on("S3", 4)}, {}, {}, {}, {}},
                       {on("A0", 1), on("A1", 2)});
    RunInterruptionCases(*controller);
}

TEST(StateMachines, GotoRequestsSpeedsAndEmptyMachines)
{
    memory::ChainedAllocator arena;
    ValueArrayConstant* parameters = MakeParameters(arena, {{"Go", kTriggerType}});
    // The speeds 0, -1 and 1 give a still, a reversed and a normal state.
    ControllerConstant* controller =
        MakeController(arena, parameters, {{MakeTransition(arena, 1, 0.5f, {{kConditionIf, "Go", 0, 0}})}, {}, {}},
                       {}, {0.0f, -1.0f, 1.0f});
    Player player;
    player.Bind(*controller);

    // A still state keeps its time; a transition out of it is timed by its clip length.
    player.Step(0.5f);
    // At speed 0 the state's own time cannot measure a fade, hence the use of the clip length.
    EXPECT_EQ(0.0f, player.output->m_Current.m_Time);
    player.SetBool("Go", true);
    player.Step(0.5f);
    EXPECT_TRUE(player.machine->m_InTransition);
    player.Step(0.5f);
    // 0.5 s of the 2 s clip is 0.25, which is half of the duration 0.5. The state's own time stays
    // 0 throughout.
    EXPECT_FLOAT_EQ(0.5f, player.output->m_BlendFactor);
    EXPECT_EQ(0.0f, player.output->m_Current.m_Time);
    player.Step(0.5f);
    EXPECT_EQ(1u, player.machine->m_CurrentStateIndex);

    // At speed -1 the time still grows and the clip plays reversed.
    const float before = player.output->m_Current.m_Time;
    player.Step(0.5f);
    // Direction is carried by the reverse flag of the leaf, not by the time, which gains 0.5 / 2 =
    // 0.25 as at speed 1.
    EXPECT_FLOAT_EQ(before + 0.25f, player.output->m_Current.m_Time);
    EXPECT_TRUE(player.output->m_Current.m_Leaves[0].m_Reverse[0]);

    // A goto for a missing ID stays pending; one for a present state starts a goto cross-fade.
    player.machine->m_ActiveGotoState = true;
    player.go.m_StateID = 12345;
    player.Step(0.1f);
    EXPECT_TRUE(player.machine->m_ActiveGotoState);
    EXPECT_FALSE(player.machine->m_InTransition);
    // The request is still active from the failed attempt, so replacing the ID and filling in the
    // times is enough to have it served on the next step.
    player.go.m_StateID = HashName("State2");
    player.go.m_NormalizedTime = 0.5f;
    player.go.m_TransitionDuration = 0.25f;
    player.Step(0.1f);
    // The request is cleared once its fade starts; otherwise it would ask for the same state
    // again.
    EXPECT_FALSE(player.machine->m_ActiveGotoState);
    EXPECT_TRUE(player.machine->m_InTransition);
    EXPECT_EQ(kGotoTransitionId, player.machine->m_TransitionId);
    EXPECT_EQ(2u, player.machine->m_NextStateIndex);
    // A goto fade has no transition record behind its ID. The lookup returns null, and code that
    // reads the running transition must allow for that.
    EXPECT_EQ(nullptr, GetTransitionConstant(*player.stateMachine, *player.stateMachine->m_StateConstantArray[1],
                                             kGotoTransitionId));

    // No layers, no state machines and no default values, but still one parameter.
    ControllerConstant* empty = CreateControllerConstantRuntime(0, nullptr, 0, nullptr, parameters, nullptr, arena);
    StateMachineConstant* noStates = CreateStateMachineConstantRuntime(nullptr, 0, 0, nullptr, 0, 2, arena);
    memory::KinervaAllocator allocator;
    ValueArrayConstant none;
    ControllerMemory* bare = CreateControllerMemory(*empty, true, false, none, allocator);
    EXPECT_TRUE(bare->m_StateMachineMemory.IsNull());
    EXPECT_TRUE(bare->m_InteruptedTransitionsBlendingStateArray.IsNull());
    // The values are laid out from the parameters even without default values, and a trigger
    // occupies a bool slot.
    ASSERT_FALSE(bare->m_Values.IsNull());
    EXPECT_EQ(1u, bare->m_Values->m_Bool.m_Count);
    DestroyControllerMemory(bare, allocator);

    StateMachineMemory* machine = CreateStateMachineMemory(*noStates, allocator);
    StateMachineWorkspace* workspace = CreateStateMachineWorkspace(*noStates, 2, allocator);
    StateMachineOutput* output = CreateStateMachineOutput(*noStates, 2, allocator);
    // Sets the weights to 7 so that the zeros below can only come from the evaluation.
    machine->m_MotionSetAutoWeightArray.Get()[0] = machine->m_MotionSetAutoWeightArray.Get()[1] = 7;
    StateMachineInput input;
    // Without states there is no default state to enter. The call must return with both motion
    // sets at weight 0 and with no leaves.
    EvaluateStateMachine(*noStates, input, *output, *machine, *workspace);
    EXPECT_EQ(0.0f, machine->m_MotionSetAutoWeightArray.Get()[0]);
    EXPECT_EQ(0.0f, machine->m_MotionSetAutoWeightArray.Get()[1]);
    EXPECT_EQ(0u, output->m_Current.m_Leaves[1].m_Count);
    DestroyStateMachineOutput(output, allocator);
    DestroyStateMachineWorkspace(workspace, allocator);
    DestroyStateMachineMemory(machine, allocator);
}

TEST(ControllerConstants, SingleClipControllerAndLookups)
{
    memory::ChainedAllocator arena;
    ControllerConstant* controller = CreateSingleClipController(42, "Walk", arena);
    // Clip 42 needs a clip count of at least 43, and 42 is the largest count that must be refused.
    // The check is fatal on failure because the lines below follow the controller's pointers.
    ASSERT_EQ(nullptr, CheckControllerConstant(*controller, 43));
    EXPECT_STREQ("a leaf clip index is out of range", CheckControllerConstant(*controller, 42));
    const StateMachineConstant& machine = *controller->m_StateMachineArray[0];
    const StateConstant& state = *machine.m_StateConstantArray[0];
    EXPECT_EQ(0u, state.m_LeafInfoArray.Get()[0].m_IndexOffset);
    ASSERT_EQ(1u, state.m_LeafInfoArray.Get()[0].m_IDArray.m_Count);
    EXPECT_EQ(42u, state.m_LeafInfoArray.Get()[0].m_IDArray[0]);
    EXPECT_EQ(HashName("Walk"), state.m_NameID);
    EXPECT_TRUE(state.m_Loop);
    EXPECT_EQ(kFullMaskWord1, controller->m_LayerArray[0]->m_BodyMask.word1);
    EXPECT_EQ(0, FindStateIndex(machine, HashName("Walk")));
    // An unknown ID gives -1, which a caller must test before using the result as an index.
    EXPECT_EQ(-1, FindStateIndex(machine, 0));

    // Any-state IDs from 20000 on name the any-state list.
    std::vector<TransitionConstant*> any;
    for (uint32_t i = 0; i < 4; ++i)
        any.push_back(MakeTransition(arena, 0, (float)i, {}));
    // Creating a machine takes states it can write to, since it stores leaf offsets in them. Here
    // the state is first in the new machine too, so its offset is 0 again.
    StateConstant* s = const_cast<StateConstant*>(&state);
    StateMachineConstant* withAny = CreateStateMachineConstantRuntime(&s, 1, 0, any.data(), 4, 1, arena);
    // 20003 - 20000 = 3 selects the last of the four, whatever transitions the state itself has.
    EXPECT_EQ(any[3], GetTransitionConstant(*withAny, state, 20003));

    // Leaf clip indices run on across the states of a motion set.
    BlendTreeConstant* a = CreateSingleClipBlendTree(1, arena);
    BlendTreeConstant* b = CreateSingleClipBlendTree(2, arena);
    StateConstant* first = CreateStateConstantRuntime(nullptr, 0, 1, true, false, 0, &a, 1, 1, 1, 0, false, arena);
    StateConstant* second = CreateStateConstantRuntime(nullptr, 0, 1, true, false, 0, &b, 1, 2, 2, 0, false, arena);
    StateConstant* both[] = {first, second};
    // The returned machine is not needed: the call is made for the offsets it writes into the two
    // states.
    CreateStateMachineConstantRuntime(both, 2, 0, nullptr, 0, 1, arena);
    // The first state uses one leaf clip, slot 0, so the second starts at slot 1.
    EXPECT_EQ(1u, second->m_LeafInfoArray.Get()[0].m_IndexOffset);

    // A motion set without a tree gets no workspace entries.
    BlendTreeConstant* trees[] = {a, nullptr};
    StateConstant* partial = CreateStateConstantRuntime(nullptr, 0, 1, true, false, 0, trees, 2, 3, 3, 0, false, arena);
    // The index -1 marks a motion set without a tree and must be tested before it is used to reach
    // one.
    EXPECT_EQ(-1, partial->m_BlendTreeConstantIndexArray.Get()[1]);
    memory::KinervaAllocator allocator;
    StateWorkspace* workspace = CreateStateWorkspace(*partial, 2, allocator);
    EXPECT_NE(nullptr, workspace->m_BlendTreeOutput[0]);
    // The workspace keeps a null entry in place of the missing tree, so its arrays can still be
    // indexed by motion set.
    EXPECT_EQ(nullptr, workspace->m_BlendTreeOutput[1]);
    EXPECT_EQ(nullptr, workspace->m_BlendTreeInput[1]);
    DestroyStateWorkspace(workspace, allocator);
}

// Breaks one index at a time in a valid controller and puts it back before the next, so each text
// is caused by a single bad value.
TEST(ControllerConstants, BadIndicesAreRefusedByName)
{
    memory::ChainedAllocator arena;
    ValueArrayConstant* parameters = MakeParameters(arena, {{"Go", kTriggerType}});
    ControllerConstant* controller =
        MakeController(arena, parameters, {{MakeTransition(arena, 1, 0, {{kConditionIf, "Go", 0, 0}})}, {}});
    // The two states play clips 0 and 1, so a clip count of 2 passes and 1 is too small.
    EXPECT_EQ(nullptr, CheckControllerConstant(*controller, 2));
    EXPECT_STREQ("a leaf clip index is out of range", CheckControllerConstant(*controller, 1));

    StateMachineConstant& machine = *controller->m_StateMachineArray[0];
    // With two states, 2 is the first index past the end.
    machine.m_DefaultState = 2;
    EXPECT_STREQ("a default state index is out of range", CheckControllerConstant(*controller, 2));
    machine.m_DefaultState = 0;

    TransitionConstant& transition = *machine.m_StateConstantArray[0]->m_TransitionConstantArray[0];
    transition.m_DestinationState = 5;
    EXPECT_STREQ("a transition's destination state is out of range", CheckControllerConstant(*controller, 2));
    transition.m_DestinationState = 1;

    BlendTreeNodeConstant& node = *machine.m_StateConstantArray[1]->m_BlendTreeConstantArray[0]->m_NodeArray[0];
    // Index 0 is this very node, so it does exist in the array. It must be refused all the same,
    // because a tree walk that follows a node to itself would never end.
    FillArray(arena, node.m_ChildIndices, std::vector<uint32_t>{0});
    EXPECT_STREQ("a blend tree child index is out of range", CheckControllerConstant(*controller, 2));
    // Setting the count back to 0 makes the node a leaf again.
    node.m_ChildIndices.m_Count = 0;

    controller->m_LayerArray[0]->m_StateMachineIndex = 3;
    EXPECT_STREQ("a layer's state machine index is out of range", CheckControllerConstant(*controller, 2));
    controller->m_LayerArray[0]->m_StateMachineIndex = 0;

    machine.m_StateConstantArray[1]->m_LeafInfoArray.Get()[0].m_IndexOffset = 1;
    // One clip for each of the two states makes slots 0 and 1, so offset 2 is past the end. The
    // line before only repeats the offset that state 1 already has.
    machine.m_StateConstantArray[0]->m_LeafInfoArray.Get()[0].m_IndexOffset = 2;
    EXPECT_STREQ("a leaf clip slot is out of range", CheckControllerConstant(*controller, 2));
    machine.m_StateConstantArray[0]->m_LeafInfoArray.Get()[0].m_IndexOffset = 0;

    // The single trigger needs one bool slot, so slot 4 does not exist. Nothing is checked
    // afterwards, so the value is not restored.
    parameters->m_ValueArray[0].m_Index = 4;
    EXPECT_STREQ("a value's slot is out of range", CheckControllerConstant(*controller, 2));
}
