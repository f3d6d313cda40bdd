/*
 * Advances a state machine by one time step and writes the clip leaves, times and blend factor for
 * the states that play. The current state is evaluated first, since exit-time conditions compare
 * against the times that evaluation produces. Then a goto request or the first transition that
 * fires may pick a next state, which is evaluated too while the transition runs. Progress lives in
 * StateMachineMemory between calls. The GotoStateInfo record also works inside one call: a
 * transition that starts leaves its destination time there, and EvaluateState picks it up for the
 * next state.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "animation/kinerva/ControllerRuntime.h"

namespace kinerva
{
namespace
{
// The duration is filled in by EvaluateState; the output belongs to the caller and must be set
// beforehand.
struct StateResult
{
    float duration;
    StateOutput* output;
};

// Null when there is no table or no entry has the ID. The entry's m_Index is a slot in the value
// array of its type, not a position in this table.
const ValueConstant* FindParameter(const ValueArrayConstant* parameters, uint32_t id)
{
    const int32_t at = FindValueIndex(parameters, id);
    return at < 0 ? nullptr : &parameters->m_ValueArray[(uint32_t)at];
}

// Tells whether one condition holds now. The overshoot is written by exit-time conditions that
// hold and by nothing else, so the caller has to preset it. A missing parameter or a slot outside
// its array makes the condition false.
bool TestCondition(const ConditionConstant& c, const TransitionInput& in, const ValueArrayConstant* parameters,
                   float& overshoot)
{
    const ValueArray& values = *in.m_Values;
    if (c.m_ConditionMode == kConditionExitTime)
    {
        const float e = c.m_ExitTime, cur = in.m_NormalizedTime, prev = in.m_PreviousNormalizedTime;
        if (e > 1)
        {
            // An exit time above 1 is compared with the unwrapped time, so it is passed once, not
            // once per loop. With e = 2.5, a step from 2.4 to 2.6 fires with overshoot 0.1. The
            // interval leaves out prev and includes cur, so landing exactly on e does not fire
            // again in the following step.
            if (prev < e && e <= cur)
            {
                overshoot = cur - e;
                return true;
            }
            return false;
        }
        // Exit times up to 1 recur in every loop, so fractions are compared. A step from 0.9 to
        // 1.1 gives pf = 0.9 and cf = 0.1, which counts as wrapped: pfW becomes -0.1 and cfW 1.1.
        const float pf = std::fmod(prev, 1.0f), cf = std::fmod(cur, 1.0f);
        const bool wrapped = pf > cf;
        const float cfW = wrapped ? cf + 1 : cf, pfW = wrapped ? pf - 1 : pf;
        // Covers the part of the step after the wrap: in the step from 0.9 to 1.1, e = 0.05 lies
        // between -0.1 and 0.1, overshoot 0.05.
        if (pfW < e && e <= cf)
        {
            overshoot = cf - e;
            return true;
        }
        // Covers the part before the wrap: in the same step e = 0.95 lies between 0.9 and 1.1,
        // overshoot 0.15. Without a wrap both tests are the same.
        if (pf < e && e <= cfW)
        {
            overshoot = cfW - e;
            return true;
        }
        return false;
    }
    // The default branch of the switch below takes every mode other than kConditionEquals for "not
    // equal", so modes outside the range have to be refused here.
    if (c.m_ConditionMode < kConditionIf || c.m_ConditionMode > kConditionNotEqual)
        return false;
    const ValueConstant* v = FindParameter(parameters, c.m_EventID);
    if (v == nullptr)
        return false;
    switch (c.m_ConditionMode)
    {
        case kConditionIf:
        case kConditionIfNot:
        {
            if (v->m_Index >= values.m_Bool.m_Count)
                return false;
            const bool on = GetBoolValue(values, v->m_Index);
            return c.m_ConditionMode == kConditionIf ? on : !on;
        }
        case kConditionGreater:
        case kConditionLess:
        {
            float value;
            // The parameter's type picks the array that m_Index refers to. Ints are compared as
            // floats, and both comparisons are strict: a value equal to the threshold is neither
            // greater nor less.
            if (v->m_Type == kIntType && v->m_Index < values.m_Int.m_Count)
                value = (float)values.m_Int[v->m_Index];
            else if (v->m_Type == kFloatType && v->m_Index < values.m_Float.m_Count)
                value = values.m_Float[v->m_Index];
            else
                return false;
            return c.m_ConditionMode == kConditionGreater ? value > c.m_EventThreshold : value < c.m_EventThreshold;
        }
        default:
        {
            // A slot out of range fails both modes, so "not equal" is not simply the opposite of
            // "equals".
            if (v->m_Index >= values.m_Int.m_Count)
                return false;
            const bool equal = (float)values.m_Int[v->m_Index] == c.m_EventThreshold;
            return c.m_ConditionMode == kConditionEquals ? equal : !equal;
        }
    }
}

// Runs the blend tree of each motion set, appends its leaves to that set's list in the output and
// returns the length of the state, weighted over the sets. Leaves go in from m_Count on, so the
// caller empties the lists first. Sets without a tree or without buffers add neither leaves nor
// length.
float EvaluateStateBlendTrees(const StateConstant& state, StateResult& result, const StateMemory& memory,
                              StateWorkspace& workspace, const ValueArrayConstant* parameters,
                              const StateMachineInput& input, float scale, uint32_t outputSets, uint32_t capacity)
{
    float length = 0;
    const uint32_t sets = std::min(std::min(state.m_MotionSetCount, workspace.m_MotionSetCount), outputSets);
    const int32_t* indices = state.m_BlendTreeConstantIndexArray.Get();
    for (uint32_t m = 0; m < sets; ++m)
    {
        const int32_t i = indices[m];
        if (i < 0 || (uint32_t)i >= state.m_BlendTreeConstantArray.m_Count)
            continue;
        const BlendTreeConstant* tree = state.m_BlendTreeConstantArray[(uint32_t)i].Get();
        BlendTreeMemory* treeMemory = GetStateBlendTreeMemory(state, memory, m);
        BlendTreeOutput* treeOutput = workspace.m_BlendTreeOutput[m];
        BlendTreeWorkspace* treeWorkspace = workspace.m_BlendTreeWorkspace[m];
        BlendTreeInput* treeInput = workspace.m_BlendTreeInput[m];
        if (tree == nullptr || treeMemory == nullptr || treeOutput == nullptr || treeWorkspace == nullptr)
            continue;

        // The tree's parameters are copied in from the controller's.
        const ValueArrayConstant* events = tree->m_BlendEventArrayConstant.Get();
        if (events != nullptr && treeInput != nullptr && treeInput->m_BlendValueArray != nullptr)
        {
            ValueArray& treeValues = *treeInput->m_BlendValueArray;
            for (const ValueConstant& u : events->m_ValueArray)
            {
                // Matched by ID. A tree parameter the controller does not have is set to 0, so no
                // value of an earlier evaluation stays behind.
                const ValueConstant* p = FindParameter(parameters, u.m_ID);
                const float value =
                    p != nullptr && p->m_Index < input.m_Values->m_Float.m_Count ? input.m_Values->m_Float[p->m_Index] : 0.0f;
                if (u.m_Index < treeValues.m_Float.m_Count)
                    treeValues.m_Float[u.m_Index] = value;
            }
        }
        EvaluateBlendTree(*tree, treeInput, *treeMemory, *treeOutput, *treeWorkspace);

        MotionLeafList& list = result.output->m_Leaves[m];
        const LeafInfoConstant& info = state.m_LeafInfoArray.Get()[m];
        // The cursor moves forward across the leaves, so they must come in the order of m_IDArray.
        // Stepping past each match pairs repeated clips one to one: with IDs {7, 9, 7}, two leaves
        // of ID 7 get positions 0 and 2. A leaf that is not found runs the cursor to the end, and
        // the leaves after it are dropped as well.
        uint32_t search = 0;
        for (uint32_t n = 0; n < treeOutput->m_Capacity && treeOutput->m_Leaves[n].m_ID != kNoClip; ++n)
        {
            if (list.m_Count >= capacity)
                break;
            const BlendTreeNodeOutput& leaf = treeOutput->m_Leaves[n];
            // The fields are written before the clip is looked up, but m_Count grows on a match
            // alone; the slot of an unmatched leaf is overwritten by the next one.
            const uint32_t at = list.m_Count;
            list.m_Weight[at] = leaf.m_Weight * scale;
            // Two reversals cancel: a reversed leaf in a state of negative speed plays forward.
            // Mirroring combines the same way.
            list.m_Reverse[at] = leaf.m_Reverse != (state.m_Speed < 0);
            list.m_Mirror[at] = leaf.m_Mirror != state.m_Mirror;
            list.m_CycleOffset[at] = leaf.m_CycleOffset + state.m_CycleOffset;
            for (; search < info.m_IDArray.m_Count; ++search)
                if (info.m_IDArray[search] == leaf.m_ID)
                {
                    list.m_ClipIndex[at] = info.m_IndexOffset + search;
                    ++list.m_Count;
                    ++search;
                    break;
                }
        }

        // The share that the later sets leave to this one: each set above it that has a tree index
        // takes its weight off. With weights {1, 0.25} and durations 2 and 4, set 0 adds 2 * 1 *
        // 0.75 = 1.5 and set 1 adds 4 * 0.25 = 1, so the length is 2.5.
        float w = 1;
        for (uint32_t k = sets; k-- > m + 1;)
            if (indices[k] != -1)
                w -= w * input.m_MotionSetWeights[k];
        length += treeOutput->m_Duration * input.m_MotionSetWeights[m] * w;
    }
    return length;
}

// Evaluates one state and moves its normalized time on by one step. The sign of the speed does not
// enter the time, which runs forward either way; it shows in the leaves' reverse flags instead. A
// length of 2 at speed -2 gives duration 1.
void EvaluateState(const ValueArrayConstant* parameters, const StateConstant& state, const StateMachineInput& input,
                   StateMachineMemory& machine, StateResult& result, StateMemory& memory, StateWorkspace& workspace,
                   uint32_t motionSetCount, uint32_t capacity)
{
    for (uint32_t m = 0; m < motionSetCount; ++m)
        result.output->m_Leaves[m].m_Count = 0;
    result.output->m_IKOnFeet = state.m_IKOnFeet;
    const float length =
        EvaluateStateBlendTrees(state, result, memory, workspace, parameters, input, 1.0f, motionSetCount, capacity);
    // A state of speed 0 stands still; transitions out of it are timed by its weighted length.
    const bool still = state.m_Speed == 0;
    const float duration = still ? length : length / std::fabs(state.m_Speed);
    result.duration = duration;
    // Stands in for a duration of 0 in the divisions; result.duration and the state memory still
    // report 0.
    const float d = duration == 0 ? 1.0f : duration;
    const float step = still ? 0.0f : input.m_DeltaTime / d;

    GotoStateInfo* go = input.m_GotoStateInfo;
    // State ID 0 in an active request means "the state being evaluated now". The state jumps to
    // the requested time, and the offset, which is in seconds, is divided by this state's
    // duration: 0.1 s in a state of 2 s adds 0.05. Clearing the flag and the offset makes the
    // request work once.
    if (machine.m_ActiveGotoState && go != nullptr && go->m_StateID == 0)
    {
        result.output->m_Time = go->m_NormalizedTime + go->m_DenormalizedTimeOffset / d;
        result.output->m_PreviousTime = go->m_NormalizedTime - step;
        machine.m_ActiveGotoState = false;
        go->m_DenormalizedTimeOffset = 0;
    }
    else
    {
        result.output->m_Time = memory.m_PreviousTime + step;
        result.output->m_PreviousTime = memory.m_PreviousTime;
    }
    // Both are carried to later steps: the time is where the next step begins, and the duration
    // turns an exit-time overshoot into seconds.
    memory.m_PreviousTime = result.output->m_Time;
    memory.m_Duration = duration;
}

// Switches off the triggers that a transition's kConditionIf conditions tested. Plain bools keep
// their value, and so do triggers tested by other modes. It writes into the same values the
// conditions read, so a used trigger cannot fire a transition in the next step unless it is set
// again.
void ResetTriggers(const TransitionConstant* transition, const ValueArrayConstant* parameters, ValueArray& values)
{
    if (transition == nullptr)
        return;
    for (const OffsetPtr<ConditionConstant>& pointer : transition->m_ConditionConstantArray)
    {
        const ConditionConstant* c = pointer.Get();
        if (c == nullptr || c->m_ConditionMode != kConditionIf)
            continue;
        const ValueConstant* v = FindParameter(parameters, c->m_EventID);
        if (v != nullptr && v->m_Type == kTriggerType && v->m_Index < values.m_Bool.m_Count)
            SetBoolValue(values, v->m_Index, false);
    }
}
}  // namespace

// Fires when every condition holds, stopping at the first that fails; a transition without
// conditions does not fire. The timing fields are also written when it does not fire, so m_Fired
// has to be tested before they are used.
void EvaluateTransition(const TransitionConstant& transition, const TransitionInput& input, TransitionOutput& output,
                        const ValueArrayConstant* parameters)
{
    output.m_Fired = transition.m_ConditionConstantArray.m_Count > 0;
    output.m_Duration = transition.m_TransitionDuration;
    output.m_Offset = output.m_DestinationTime = transition.m_TransitionOffset;
    output.m_StartTime = 0;
    output.m_Overshoot = 0;
    for (uint32_t i = 0; output.m_Fired && i < transition.m_ConditionConstantArray.m_Count; ++i)
    {
        const ConditionConstant* c = transition.m_ConditionConstantArray[i].Get();
        float overshoot = 0;
        output.m_Fired = c != nullptr && TestCondition(*c, input, parameters, overshoot);
        if (output.m_Fired && c->m_ConditionMode == kConditionExitTime)
        {
            // The time already spent past the exit point counts as progress. Transition durations
            // are fractions of the source state's duration, like the overshoot: 0.05 past the exit
            // with duration 0.25 starts at 0.2. A duration of 0 starts at 1 and ends in the same
            // evaluation.
            output.m_StartTime = output.m_Duration != 0 ? overshoot / output.m_Duration : 1.0f;
            output.m_Overshoot = overshoot;
            output.m_DestinationTime = transition.m_TransitionOffset;
        }
    }
}

// Runs one step: current state, goto request, transitions, progress, next state, completion. The
// parameter values must exist, and the memory and workspace entries of the states evaluated are
// used without null tests.
void EvaluateStateMachine(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    GotoStateInfo* go = input.m_GotoStateInfo;
    const float dt = input.m_DeltaTime;
    const ValueArrayConstant* parameters = workspace.m_Parameters;
    const uint32_t sets = output.m_MotionSetCount;
    float* autoWeights = memory.m_MotionSetAutoWeightArray.Get();
    const uint32_t autoCount = memory.m_MotionSetCount < sets ? memory.m_MotionSetCount : sets;

    output.m_BlendFactor = 0;
    for (uint32_t m = 0; m < sets; ++m)
        output.m_Current.m_Leaves[m].m_Count = output.m_Next.m_Leaves[m].m_Count = 0;
    const uint32_t states = stateMachine.m_StateConstantArray.m_Count;
    // The state index and the array sizes are settled here once for the accesses below. With
    // nothing to play, the lists stay empty and the automatic weights go to 0.
    if (states == 0 || memory.m_StateMemoryCount < states || workspace.m_StateCount < states ||
        memory.m_CurrentStateIndex >= states)
    {
        for (uint32_t m = 0; m < memory.m_MotionSetCount; ++m)
            autoWeights[m] = 0;
        return;
    }

    const StateConstant& current = *stateMachine.m_StateConstantArray[memory.m_CurrentStateIndex];
    StateMemory& currentMemory = *memory.m_StateMemoryArray.Get()[memory.m_CurrentStateIndex];
    StateResult currentResult{0, &output.m_Current};
    EvaluateState(parameters, current, input, memory, currentResult, currentMemory,
                  *workspace.m_StateWorkspace[memory.m_CurrentStateIndex], sets, output.m_LeafCapacity);
    const float d0 = currentResult.duration;

    TransitionInput transitionInput;
    transitionInput.m_Values = input.m_Values;
    transitionInput.m_StateTime = currentMemory.m_PreviousTime;
    transitionInput.m_StateDuration = d0;
    transitionInput.m_NormalizedTime = output.m_Current.m_Time;
    transitionInput.m_PreviousNormalizedTime = output.m_Current.m_PreviousTime;
    TransitionOutput fired;

    // Kept from before this step, because starting a transition below overwrites both the flag and
    // the transition ID that the lookup needs.
    const bool wasInTransition = memory.m_InTransition;
    const TransitionConstant* running =
        wasInTransition ? GetTransitionConstant(stateMachine, current, memory.m_TransitionId) : nullptr;
    const TransitionConstant* started = nullptr;

    for (uint32_t m = 0; m < autoCount; ++m)
        autoWeights[m] = output.m_Current.m_Leaves[m].m_Count > 0 ? 1.0f : 0.0f;

    bool gotoStarted = false;
    if (memory.m_ActiveGotoState && go != nullptr)
    {
        // A request with ID 0 was already used up by EvaluateState above, so this one names a
        // state. If the name is unknown the request stays pending and the ordinary transitions are
        // tried.
        const int32_t x = FindStateIndex(stateMachine, go->m_StateID);
        if (x != -1)
        {
            memory.m_ActiveGotoState = false;
            memory.m_InTransition = true;
            memory.m_NextStateIndex = (uint32_t)x;
            memory.m_TransitionId = kGotoTransitionId;
            memory.m_TransitionDuration = go->m_TransitionDuration;
            memory.m_TransitionOffset = go->m_NormalizedTime;
            memory.m_TransitionTime = go->m_TransitionTime;
            memory.m_StateMemoryArray.Get()[x]->m_PreviousTime = go->m_NormalizedTime + go->m_TransitionTime;
            memory.m_InInterruptedTransition = wasInTransition;
            gotoStarted = true;
        }
    }

    // A goto transition, just started or still running, is not interrupted by ordinary
    // transitions; another goto request can replace it.
    if (!gotoStarted && !(wasInTransition && memory.m_TransitionId == kGotoTransitionId))
    {
        // The limits set which transitions may interrupt a running one: those of higher priority,
        // with any-state transitions ahead of the state's own and earlier entries ahead of later
        // ones. If the state's transition 2 runs, every any-state transition and the state's 0 and
        // 1 are candidates. If any-state transition 3 runs, any-state 0 to 2 are. An atomic
        // transition leaves none.
        uint32_t anyLimit = stateMachine.m_AnyStateTransitionConstantArray.m_Count;
        uint32_t stateLimit = current.m_TransitionConstantArray.m_Count;
        if (wasInTransition)
        {
            if (running != nullptr && running->m_Atomic)
                anyLimit = stateLimit = 0;
            else if (memory.m_TransitionId < kAnyStateTransitionBase)
                stateLimit = std::min(stateLimit, memory.m_TransitionId);
            else
            {
                anyLimit = std::min(anyLimit, memory.m_TransitionId - kAnyStateTransitionBase);
                stateLimit = 0;
            }
        }
        for (uint32_t pass = 0; pass < 2 && started == nullptr; ++pass)
        {
            const OffsetArray<OffsetPtr<TransitionConstant>>& candidates =
                pass == 0 ? stateMachine.m_AnyStateTransitionConstantArray : current.m_TransitionConstantArray;
            const uint32_t limit = pass == 0 ? anyLimit : stateLimit;
            for (uint32_t t = 0; t < limit; ++t)
            {
                const TransitionConstant* transition = candidates[t].Get();
                if (transition == nullptr || transition->m_DestinationState >= states)
                    continue;
                EvaluateTransition(*transition, transitionInput, fired, parameters);
                if (!fired.m_Fired)
                    continue;
                started = transition;
                memory.m_InTransition = true;
                memory.m_NextStateIndex = transition->m_DestinationState;
                memory.m_TransitionId = pass == 0 ? t + kAnyStateTransitionBase : t;
                memory.m_TransitionDuration = fired.m_Duration;
                memory.m_TransitionOffset = fired.m_Offset;
                memory.m_TransitionTime = fired.m_StartTime;
                memory.m_InInterruptedTransition = wasInTransition;
                // Hands the start time to EvaluateState for the next state below. The overshoot
                // goes over in seconds because the two states differ in length: 0.1 of a 2 s state
                // is 0.2 s, which is 0.4 of a next state lasting 0.5 s.
                memory.m_ActiveGotoState = true;
                if (go != nullptr)
                {
                    go->m_StateID = 0;
                    go->m_NormalizedTime = fired.m_DestinationTime;
                    go->m_DenormalizedTimeOffset = fired.m_Overshoot * currentMemory.m_Duration;
                }
                break;
            }
        }
    }

    if (!memory.m_InTransition || memory.m_NextStateIndex >= states)
        return;

    // A transition that started in this evaluation keeps its start progress.
    if (wasInTransition && !gotoStarted && started == nullptr)
    {
        // The progress goes from 0 to 1 over m_TransitionDuration times the current state's
        // duration: dt = 0.05 with 0.25 of a 2 s state adds 0.1. A duration of 0 completes at once
        // instead of dividing by zero.
        if (memory.m_TransitionDuration == 0)
            memory.m_TransitionTime += 1;
        else
            memory.m_TransitionTime += dt / (memory.m_TransitionDuration * (d0 == 0 ? 1.0f : d0));
    }
    output.m_BlendFactor = std::fmin(1.0f, std::fmax(0.0f, memory.m_TransitionTime));

    const uint32_t next = memory.m_NextStateIndex;
    StateResult nextResult{0, &output.m_Next};
    EvaluateState(parameters, *stateMachine.m_StateConstantArray[next], input, memory, nextResult,
                  *memory.m_StateMemoryArray.Get()[next], *workspace.m_StateWorkspace[next], sets, output.m_LeafCapacity);

    // A motion set that one of the two states leaves empty fades in or out with the blend. Sets
    // filled in both keep the weight 1 given above, sets empty in both keep 0.
    for (uint32_t m = 0; m < autoCount; ++m)
    {
        const bool hasCurrent = output.m_Current.m_Leaves[m].m_Count > 0;
        const bool hasNext = output.m_Next.m_Leaves[m].m_Count > 0;
        if (!hasCurrent && hasNext)
            autoWeights[m] = output.m_BlendFactor;
        else if (hasCurrent && !hasNext)
            autoWeights[m] = 1 - output.m_BlendFactor;
    }

    if (memory.m_TransitionTime >= 1)
    {
        // The triggers of the transition that ends are used up, also when it began in this
        // same evaluation.
        ResetTriggers(running, parameters, *input.m_Values);
        if (started != nullptr && started != running)
            ResetTriggers(started, parameters, *input.m_Values);
        // The next state becomes the current one, and the outputs are swapped so that the caller
        // finds it in m_Current with blend factor 0. The automatic weights were computed at blend
        // 1 and already fit it: 1 for a set the new state alone fills, 0 for one the old state
        // alone filled.
        memory.m_InTransition = false;
        memory.m_TransitionId = 0;
        memory.m_TransitionTime = 0;
        memory.m_TransitionDuration = 0;
        memory.m_TransitionOffset = 0;
        memory.m_InInterruptedTransition = false;
        memory.m_CurrentStateIndex = next;
        std::swap(output.m_Current, output.m_Next);
        if (sets > 0)
            output.m_Next.m_Leaves[0].m_Count = 0;
        output.m_BlendFactor = 0;
    }
}
}  // namespace kinerva
