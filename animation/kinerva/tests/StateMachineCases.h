#pragma once

// The state machines' table of cases, run on controllers made in memory (StateMachineTests.cpp)
// and on one built by the data builder and read back from its file (ControllerSourceTests.cpp).

#include <cstdint>

#include <gtest/gtest.h>

#include "animation/kinerva/tests/ControllerTestSupport.h"

namespace kinerva_test
{
// An exit-time transition of duration 0.25 tested from `previous` to `current` (normalized
// times): whether it fires, with which overshoot (its start time is overshoot / 0.25).
struct ExitCase
{
    float exit, previous, current;
    bool fires;
    float overshoot;
};
const ExitCase kExitCases[] = {
    {0.75f, 1.7f, 1.8f, true, 0.05f}, {0.05f, 1.9f, 2.1f, true, 0.05f}, {0.95f, 1.9f, 2.1f, true, 0.15f},
    {0.75f, 1.8f, 1.9f, false, 0},    {2.5f, 2.4f, 2.5f, true, 0},      {2.5f, 2.5f, 2.7f, false, 0},
    {2.5f, 3.4f, 3.6f, false, 0},
};
// Exit 0.75 from 0.7 to 0.8: duration 0.25 starts at 0.2, duration 0 at 1.
struct StartCase
{
    float duration, start;
};
const StartCase kStartCases[] = {{0.25f, 0.2f}, {0.0f, 1.0f}};

// One condition tested with Flag true, Count 3 and Speed 2 (the condition parameters below).
struct ConditionCase
{
    Condition condition;
    const char* modeName;
    bool fires;
};
const ConditionCase kConditionCases[] = {
    {{kConditionGreater, "Flag", 0, 0}, "Greater", false}, {{kConditionEquals, "Count", 3, 0}, "Equals", true},
    {{kConditionNotEqual, "Count", 3, 0}, "NotEqual", false}, {{kConditionLess, "Speed", 2, 0}, "Less", false},
    {{kConditionGreater, "Speed", 1.5f, 0}, "Greater", true}, {{kConditionGreater, "Count", 2.5f, 0}, "Greater", true},
    {{kConditionIf, "Flag", 0, 0}, "If", true},             {{kConditionIfNot, "Flag", 0, 0}, "IfNot", false},
};
// All conditions of a transition must pass: If Flag and Less Speed 1 do not fire together.
const Condition kBothConditions[] = {{kConditionIf, "Flag", 0, 0}, {kConditionLess, "Speed", 1, 0}};

inline void SetConditionValues(const ValueArrayConstant& parameters, ValueArray& values)
{
    SetBoolValue(values, Parameter(parameters, "Flag").m_Index, true);
    values.m_Int[Parameter(parameters, "Count").m_Index] = 3;
    values.m_Float[Parameter(parameters, "Speed").m_Index] = 2;
}

inline TransitionOutput TestTransition(const TransitionConstant& t, const ValueArrayConstant* parameters,
                                       const ValueArray* values, float previous, float current)
{
    TransitionInput input;
    input.m_Values = values;
    input.m_PreviousNormalizedTime = previous;
    input.m_NormalizedTime = current;
    TransitionOutput output;
    EvaluateTransition(t, input, output, parameters);
    return output;
}

// Interruptions: state 0 of the machine has the transitions "S0" .. "S3" (bools) to states 1 .. 4
// (duration 1), the any-state transitions "A0" and "A1" to states 1 and 2. The machine is put into
// transition `running` towards state 3, the bool `set` is set and one step of 0.01 s runs: the
// transition ID afterwards and whether the running one was interrupted. With `atomic` the running
// transition (state 0's third) is made atomic.
struct InterruptionCase
{
    uint32_t running;
    bool atomic;
    const char* set;
    bool interrupts;
    uint32_t newId;
};
const InterruptionCase kInterruptionCases[] = {
    {2, false, "S3", false, 2},         {2, false, "S1", true, 1},          {2, false, "S0", true, 0},
    {2, false, "A1", true, 20001},      {20001, false, "A0", true, 20000}, {20001, false, "S0", false, 20001},
    {20001, false, "A1", false, 20001}, {2, true, "A0", false, 2},
};

inline void RunInterruptionCases(const ControllerConstant& controller)
{
    for (const InterruptionCase& c : kInterruptionCases)
    {
        Player player;
        player.Bind(controller);
        TransitionConstant* running = const_cast<TransitionConstant*>(
            GetTransitionConstant(*player.stateMachine, *player.stateMachine->m_StateConstantArray[0], 2));
        ASSERT_NE(nullptr, running);
        const bool wasAtomic = running->m_Atomic;
        running->m_Atomic = c.atomic;
        player.machine->m_InTransition = true;
        player.machine->m_TransitionId = c.running;
        player.machine->m_NextStateIndex = 3;
        player.machine->m_TransitionDuration = 1;
        player.SetBool(c.set, true);
        player.Step(0.01f);
        EXPECT_EQ(c.newId, player.machine->m_TransitionId) << c.running << " " << c.set;
        EXPECT_EQ(c.interrupts, player.machine->m_InInterruptedTransition) << c.running << " " << c.set;
        running->m_Atomic = wasAtomic;
    }
}

// A goto request for an ID no state has stays pending and starts nothing.
inline void RunMissingGotoCase(const ControllerConstant& controller)
{
    Player player;
    player.Bind(controller);
    player.Step(0.1f);
    player.machine->m_ActiveGotoState = true;
    player.go.m_StateID = 12345;
    player.Step(0.1f);
    EXPECT_TRUE(player.machine->m_ActiveGotoState);
    EXPECT_FALSE(player.machine->m_InTransition);
}
}  // namespace kinerva_test
