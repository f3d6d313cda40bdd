/*
 * Animator controllers described in YAML are built with DataBuilder, loaded back and then run, so
 * a fault in writing, reading or the constants' layout shows up as wrong behaviour. Sources start
 * with the two clips of kClips, which take file IDs 1 and 2, so the first controller is loaded as
 * 3. One test steps a small controller through Player, one checks refusals by their messages, and
 * the last turns shared case tables into transitions. That last test finds its transitions by
 * index, so the order in which the text is put together has to match the order of the checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "animation/AnimatorController.h"
#include "animation/kinerva/tests/ControllerTestSupport.h"
#include "animation/kinerva/tests/StateMachineCases.h"
#include "core/serialize/tests/SerializeTestSupport.h"
#include "tools/databuild/DataBuilder.h"

using namespace kinerva;
using namespace kinerva_test;

namespace
{
// Builds and loads under the one name "controller", so a further Build in the same test writes
// over the file of the one before.
class ControllerSourceTest : public SerializeTest
{
protected:
    // The source file is closed at the end of the statement that writes it, since the stream is a
    // temporary; the builder then reads the full text. The error is copied out because the builder
    // lives only as long as this call.
    bool Build(const std::string& text, std::string& error)
    {
        const std::string path = DataPath("controller.yaml").c_str();
        std::ofstream(path) << text;
        DataBuilder builder;
        const bool built = builder.BuildFile(path, "controller", DataPath("controller").c_str());
        error = builder.GetError();
        return built;
    }
    // Gives null both when nothing is loaded and when the object is of another class, so callers
    // assert on the result before using it. The file ID follows the order of the objects in the
    // source.
    AnimatorController* Load(int fileID)
    {
        return dynamic_cast<AnimatorController*>(
            m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndFileID("controller", fileID)));
    }
};

// Nine significant digits are enough for a float to survive the trip through text unchanged, so
// the built controller holds the same values as the case tables. For example, 0.1f is written as
// 0.100000001 and 0.25f as 0.25.
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", value);
    return text;
}

// Common head of the sources. It ends with a newline inside the "objects" list, so what is
// appended has to begin with a list item indented by two spaces. It is three lines long, which
// shifts the line numbers in expected messages.
const char* const kClips = "objects:\n"
                           "  - {class: AnimationClip, id: Idle, fields: {m_Name: Idle}}\n"
                           "  - {class: AnimationClip, id: Walk, fields: {m_Name: Walk}}\n";
}  // namespace

TEST_F(ControllerSourceTest, ABuiltControllerSteps)
{
    std::string error;
    // The states are numbered as listed: Rest 0, Move 1, Turn 2. Rest leads to Move on the
    // trigger, and Turn is reached only from the any-state list. Turn's two blend parameters are
    // both Speed, so its blend point lies on the diagonal.
    ASSERT_TRUE(Build(std::string(kClips) +
                          "  - class: AnimatorController\n"
                          "    fields: {m_Name: Moves, m_AnimationClips: [Idle, Walk]}\n"
                          "    parameters:\n"
                          "      - {name: Go, type: trigger}\n"
                          "      - {name: Speed, type: float, default: 0.25}\n"
                          "      - {name: Mode, type: int, default: 2}\n"
                          "    layers:\n"
                          "      - name: Base\n"
                          "        states:\n"
                          "          - name: Rest\n"
                          "            motion: Idle\n"
                          "            transitions:\n"
                          "              - {to: Move, duration: 0.25, conditions: [{mode: If, parameter: Go}]}\n"
                          "          - name: Move\n"
                          "            motion: {blend: 1D, parameter: Speed,\n"
                          "                     children: [{motion: Idle, threshold: 0}, {motion: Walk, threshold: 1}]}\n"
                          "          - name: Turn\n"
                          "            motion: {blend: FreeformCartesian, parameters: [Speed, Speed],\n"
                          "                     children: [{motion: Idle, position: [0, 0]}, {motion: Walk, position: [1, 1]},\n"
                          "                                {motion: Walk, position: [-1, 1]}]}\n"
                          "        anyState:\n"
                          "          - {to: Turn, conditions: [{mode: Equals, parameter: Mode, threshold: 3}]}\n",
                      error))
        << error;
    AnimatorController* controller = Load(3);
    ASSERT_NE(nullptr, controller);
    EXPECT_STREQ("Moves", controller->GetName());
    ASSERT_NE(nullptr, controller->GetAsset());
    EXPECT_EQ(nullptr, controller->GetArena().GetFirstBlock()->next);
    // A state is known by its layer and name joined with a dot. The controller keeps the texts
    // behind its hashes, for parameters as well as states.
    EXPECT_EQ("Base.Move", controller->StringFromID(HashName("Base.Move")));
    EXPECT_EQ("Speed", controller->StringFromID(HashName("Speed")));
    ASSERT_EQ(2u, controller->GetAnimationClips().size());

    Player player;
    player.Bind(*controller->GetAsset());
    // Values are stored by type with an index for each: Speed is the second parameter but the
    // first float, and Mode, used below, is the first int. The value seen is the default from the
    // source.
    EXPECT_FLOAT_EQ(0.25f, player.Values().m_Float[0]);
    player.Step(0.5f);
    EXPECT_FLOAT_EQ(0.25f, player.output->m_Current.m_Time);
    // The trigger is set like a bool. Two steps follow because the transition has a duration of
    // 0.25 to run through before Move counts as the current state.
    player.SetBool("Go", true);
    player.Step(0.5f);
    player.Step(0.5f);
    ASSERT_EQ(1u, player.machine->m_CurrentStateIndex);
    // The 1D tree weights both clips by Speed 0.25.
    player.Step(0.1f);
    // With thresholds 0 and 1 and Speed at 0.25, Idle gets 1 - 0.25 = 0.75 and Walk 0.25. The
    // leaves come in the order of the tree's children.
    const MotionLeafList& leaves = player.output->m_Current.m_Leaves[0];
    ASSERT_EQ(2u, leaves.m_Count);
    EXPECT_FLOAT_EQ(0.75f, leaves.m_Weight[0]);
    EXPECT_FLOAT_EQ(0.25f, leaves.m_Weight[1]);

    // Mode 3 takes the any-state transition into the 2D tree, whose weights sum to 1.
    player.Values().m_Int[0] = 3;
    player.Step(0.1f);
    EXPECT_EQ(kAnyStateTransitionBase, player.machine->m_TransitionId);
    // Mode goes back to 0 once the transition has begun; left at 3, the any-state condition would
    // go on holding. The four steps, 0.8 in all, give the transition time to finish, as its source
    // names no duration.
    player.Values().m_Int[0] = 0;
    for (int i = 0; i < 4; ++i)
        player.Step(0.2f);
    ASSERT_EQ(2u, player.machine->m_CurrentStateIndex);
    float sum = 0;
    for (uint32_t i = 0; i < player.output->m_Current.m_Leaves[0].m_Count; ++i)
        sum += player.output->m_Current.m_Leaves[0].m_Weight[i];
    EXPECT_NEAR(1.0f, sum, 1e-5f);
}

TEST_F(ControllerSourceTest, BadSourcesStopAtTheirLine)
{
    // The rows are kept free of a second fault. The transition to B has an exit time, so only its
    // target is wrong; the one from A to A has a valid target, so only the missing trigger for it
    // is left.
    const struct
    {
        const char* body;
        const char* message;
    } cases[] = {
        {"    layers: [{name: L, states: [{name: A, motion: Nope}]}]\n",
         "controller.yaml:6: no clip \"Nope\" in fields.m_AnimationClips"},
        {"    layers: [{name: L, states: [{name: A, motion: Idle, transitions: [{to: B, exitTime: 1}]}]}]\n",
         "no state \"B\" in this layer"},
        {"    parameters: [{name: P, type: string}]\n", "a parameter's type is float, int, bool or trigger"},
        {"    layers: [{name: L, states: [{name: A, motion: Idle, transitions: [{to: A}]}]}]\n",
         "a transition without conditions or exit time never fires"},
        {"    layers: [{name: L, states: [{name: A, motion: Idle, transitions: [{to: A, conditions: [{mode: If, "
         "parameter: Q}]}]}]}]\n",
         "no parameter \"Q\""},
    };
    for (const auto& c : cases)
    {
        std::string error;
        EXPECT_FALSE(Build(std::string(kClips) +
                               "  - class: AnimatorController\n"
                               "    fields: {m_AnimationClips: [Idle]}\n" +
                               c.body,
                           error));
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
    }
    std::string error;
    // As with the clips' own keys, an empty list is refused too when the class is not a
    // controller.
    EXPECT_FALSE(Build(std::string(kClips) + "  - {class: Mesh, layers: []}\n", error));
    EXPECT_NE(std::string::npos, error.find("only animator controllers have \"layers\"")) << error;
}

// The state machines' whole table of cases on controllers the builder wrote and the reader read
// back: one of exit-time transitions, one of conditions, one of interruptions (with the goto
// request for a missing state).
TEST_F(ControllerSourceTest, TheStateMachineCasesHoldOnBuiltControllers)
{
    // One transition per table row, all leaving the single state E and returning to it. The rows
    // of kExitCases come first and those of kStartCases after them; the checks below count on
    // this. The 14 leading spaces place the items under the "transitions" key of the source.
    std::string exits;
    for (const ExitCase& c : kExitCases)
        exits += "              - {to: E, duration: 0.25, exitTime: " + Number(c.exit) + "}\n";
    for (const StartCase& c : kStartCases)
        exits += "              - {to: E, duration: " + Number(c.duration) + ", exitTime: 0.75}\n";
    std::string conditions;
    // Row i of the table becomes transition i. A threshold is written for each row, whatever its
    // mode.
    for (const ConditionCase& c : kConditionCases)
        conditions += std::string("              - {to: C, conditions: [{mode: ") + c.modeName + ", parameter: " +
                      c.condition.parameter + ", threshold: " + Number(c.condition.threshold) + "}]}\n";
    // One more transition carries all of kBothConditions at once. The comma is left out before the
    // first element, recognised by its address. A mode other than kConditionIf is written as
    // "Less", so a table entry with a third mode would need a change here.
    conditions += "              - {to: C, conditions: [";
    for (const Condition& c : kBothConditions)
        conditions += std::string(&c == kBothConditions ? "" : ", ") + "{mode: " + (c.mode == kConditionIf ? "If" : "Less") +
                      ", parameter: " + c.parameter + ", threshold: " + Number(c.threshold) + "}";
    conditions += "]}\n";
    std::string error;
    // Three controllers share the file and get the IDs 3, 4 and 5 in this order. Only the second
    // and third have parameters.
    ASSERT_TRUE(Build(std::string(kClips) +
                          "  - class: AnimatorController\n"
                          "    fields: {m_Name: Exits, m_AnimationClips: [Idle]}\n"
                          "    layers:\n"
                          "      - name: Base\n"
                          "        states:\n"
                          "          - name: E\n"
                          "            motion: Idle\n"
                          "            transitions:\n" +
                          exits +
                          "  - class: AnimatorController\n"
                          "    fields: {m_Name: Conditions, m_AnimationClips: [Idle]}\n"
                          "    parameters:\n"
                          "      - {name: Flag, type: bool}\n"
                          "      - {name: Count, type: int}\n"
                          "      - {name: Speed, type: float}\n"
                          "    layers:\n"
                          "      - name: Base\n"
                          "        states:\n"
                          "          - name: C\n"
                          "            motion: Idle\n"
                          "            transitions:\n" +
                          conditions +
                          "  - class: AnimatorController\n"
                          "    fields: {m_Name: Interrupts, m_AnimationClips: [Idle]}\n"
                          "    parameters: [{name: S0, type: bool}, {name: S1, type: bool}, {name: S2, type: bool},\n"
                          "                 {name: S3, type: bool}, {name: A0, type: bool}, {name: A1, type: bool}]\n"
                          "    layers:\n"
                          "      - name: Base\n"
                          "        states:\n"
                          "          - name: State0\n"
                          "            motion: Idle\n"
                          "            transitions:\n"
                          "              - {to: State1, duration: 1, conditions: [{mode: If, parameter: S0}]}\n"
                          "              - {to: State2, duration: 1, conditions: [{mode: If, parameter: S1}]}\n"
                          "              - {to: State3, duration: 1, conditions: [{mode: If, parameter: S2}]}\n"
                          "              - {to: State4, duration: 1, conditions: [{mode: If, parameter: S3}]}\n"
                          "          - {name: State1, motion: Idle}\n"
                          "          - {name: State2, motion: Idle}\n"
                          "          - {name: State3, motion: Idle}\n"
                          "          - {name: State4, motion: Idle}\n"
                          "        anyState:\n"
                          "          - {to: State1, duration: 1, conditions: [{mode: If, parameter: A0}]}\n"
                          "          - {to: State2, duration: 1, conditions: [{mode: If, parameter: A1}]}\n",
                      error))
        << error;

    // The value arrays of the first two controllers are allocated here, so the arena has to
    // outlast the checks that use them.
    memory::ChainedAllocator arena;
    AnimatorController* exitController = Load(3);
    ASSERT_NE(nullptr, exitController);
    ASSERT_NE(nullptr, exitController->GetAsset());
    const ControllerConstant& exitConstant = *exitController->GetAsset();
    const StateConstant& e = *exitConstant.m_StateMachineArray[0]->m_StateConstantArray[0];
    const size_t exitCount = sizeof(kExitCases) / sizeof(kExitCases[0]);
    // The 2 stands for the rows of kStartCases, and the loop over them further down repeats it; a
    // row added to that table needs both changed.
    ASSERT_EQ(exitCount + 2, e.m_TransitionConstantArray.m_Count);
    // This controller has no parameters, so its value description may be null and must not be
    // dereferenced. The transitions depend on the exit time alone and are tested without values.
    const ValueArray* noValues = exitConstant.m_Values.IsNull() ? nullptr : CreateValueArray(*exitConstant.m_Values, arena);
    for (size_t i = 0; i < exitCount; ++i)
    {
        const ExitCase& c = kExitCases[i];
        const TransitionOutput out =
            TestTransition(*e.m_TransitionConstantArray[i], exitConstant.m_Values.Get(), noValues, c.previous, c.current);
        EXPECT_EQ(c.fires, out.m_Fired) << c.exit << " " << c.previous << " " << c.current;
        if (c.fires)
        {
            EXPECT_NEAR(c.overshoot, out.m_Overshoot, 1e-5f) << c.exit;
            // The start time is the overshoot as a share of the transition's duration, 0.25 in
            // these rows: passing the exit time by 0.05 gives 0.05 / 0.25 = 0.2.
            EXPECT_NEAR(c.overshoot / 0.25f, out.m_StartTime, 1e-4f) << c.exit;
        }
    }
    // The state goes from 0.7 to 0.8 and so passes the exit time 0.75 by 0.05. The rows differ in
    // duration, which decides the start time expected from the same overshoot.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NEAR(kStartCases[i].start,
                    TestTransition(*e.m_TransitionConstantArray[exitCount + i], exitConstant.m_Values.Get(), noValues, 0.7f, 0.8f)
                        .m_StartTime,
                    1e-5f)
            << kStartCases[i].duration;

    AnimatorController* conditionController = Load(4);
    ASSERT_NE(nullptr, conditionController);
    ASSERT_NE(nullptr, conditionController->GetAsset());
    const ControllerConstant& conditionConstant = *conditionController->GetAsset();
    const StateConstant& c0 = *conditionConstant.m_StateMachineArray[0]->m_StateConstantArray[0];
    const size_t conditionCount = sizeof(kConditionCases) / sizeof(kConditionCases[0]);
    // The extra transition is the one with both conditions, at index conditionCount.
    ASSERT_EQ(conditionCount + 1, c0.m_TransitionConstantArray.m_Count);
    ValueArray* values = CreateValueArray(*conditionConstant.m_Values, arena);
    // The parameters have no defaults in the source; this sets the values that the table's
    // expected results are based on, so it has to come before the transitions are tested.
    SetConditionValues(*conditionConstant.m_Values, *values);
    for (size_t i = 0; i < conditionCount; ++i)
        EXPECT_EQ(kConditionCases[i].fires,
                  TestTransition(*c0.m_TransitionConstantArray[i], conditionConstant.m_Values.Get(), values, 0, 0.1f).m_Fired)
            << kConditionCases[i].modeName << " " << kConditionCases[i].condition.parameter;
    // Tested with the same values as the single conditions, and must not fire.
    EXPECT_FALSE(
        TestTransition(*c0.m_TransitionConstantArray[conditionCount], conditionConstant.m_Values.Get(), values, 0, 0.1f).m_Fired);

    AnimatorController* interruptController = Load(5);
    ASSERT_NE(nullptr, interruptController);
    ASSERT_NE(nullptr, interruptController->GetAsset());
    // Both runs use the one loaded asset, and they depend on the source above for its five states
    // and six bool parameters.
    RunInterruptionCases(*interruptController->GetAsset());
    RunMissingGotoCase(*interruptController->GetAsset());
}
