/*
 * Builds small controller records in an arena and runs a one-layer state machine on them.
 * FillArray, MakeTransition and MakeParameters make the constants; Player then creates the runtime
 * records for a finished controller, steps it and gives access to its parameters by name. A Player
 * must be bound before it is stepped, and the controller has to outlive it, because the Player
 * keeps pointers into it.
 */
#pragma once

#include <initializer_list>
#include <vector>

#include "animation/BlobTransfer.h"
#include "animation/NameHash.h"
#include "animation/kinerva/ControllerConstant.h"
#include "animation/kinerva/ControllerRuntime.h"

// Small controllers built in an arena for the runtime tests.
namespace kinerva_test
{
using namespace kinerva;

// Copies the values into the arena and points the array at them. Records that refer to each
// other through OffsetPtrs must live close together (an arena), never on the stack.
template <class T>
void FillArray(memory::Allocator& arena, OffsetArray<T>& array, const std::vector<T>& values)
{
    // The array is aligned to 4 bytes, so this suits element types that need no more than that.
    T* data = blob_detail::NewArray<T>(arena, (uint32_t)values.size(), 4);
    for (size_t i = 0; i < values.size(); ++i)
        data[i] = values[i];
    array.m_Data.Set(data);
    // Without data the count is 0, so the array never claims elements it can't reach.
    array.m_Count = data != nullptr ? (uint32_t)values.size() : 0;
}

// Aligns to 4 bytes. For records that need 16, call blob_detail::NewRecord directly, as
// HumanFixture does for Human.
template <class T>
T* NewRecord(memory::Allocator& arena)
{
    return blob_detail::NewRecord<T>(arena, 4);
}

// One condition of a transition in plain values. The parameter may be null for a mode that tests
// none, which becomes event ID 0.
struct Condition
{
    uint32_t mode;
    const char* parameter;
    float threshold;
    float exitTime;
};

// The destination is a state's index. An empty condition list is allowed and gives a transition
// with a condition count of 0.
inline TransitionConstant* MakeTransition(memory::Allocator& arena, uint32_t destination, float duration,
                                          std::initializer_list<Condition> conditions, bool atomic = false,
                                          float offset = 0)
{
    TransitionConstant* t = blob_detail::NewRecord<TransitionConstant>(arena, 4);
    t->m_DestinationState = destination;
    t->m_TransitionDuration = duration;
    t->m_TransitionOffset = offset;
    t->m_Atomic = atomic;
    // The pointer array is allocated at its full size first; each condition is then a record of
    // its own that one pointer is set to.
    OffsetPtr<ConditionConstant>* pointers =
        blob_detail::NewArray<OffsetPtr<ConditionConstant>>(arena, (uint32_t)conditions.size(), 4);
    uint32_t i = 0;
    for (const Condition& c : conditions)
    {
        ConditionConstant* condition = blob_detail::NewRecord<ConditionConstant>(arena, 4);
        condition->m_ConditionMode = c.mode;
        condition->m_EventID = c.parameter != nullptr ? HashName(c.parameter) : 0;
        condition->m_EventThreshold = c.threshold;
        condition->m_ExitTime = c.exitTime;
        pointers[i++].Set(condition);
    }
    t->m_ConditionConstantArray.m_Data.Set(pointers);
    t->m_ConditionConstantArray.m_Count = i;
    return t;
}

// A parameter table of named values of the given types.
inline ValueArrayConstant* MakeParameters(memory::Allocator& arena,
                                          std::initializer_list<std::pair<const char*, uint32_t>> parameters)
{
    std::vector<uint32_t> types;
    for (const auto& p : parameters)
        types.push_back(p.second);
    // The types create the entries and the second loop names them. Both run over the list in the
    // same order, so a name stays with its type.
    ValueArrayConstant* constant = CreateValueArrayConstantFromTypes(types.data(), (uint32_t)types.size(), arena);
    uint32_t i = 0;
    for (const auto& p : parameters)
        constant->m_ValueArray[i++].m_ID = HashName(p.first);
    return constant;
}

// The name must be in the table, as the index found is used without a check. The entry returned is
// the table's own, so changes to it reach the controller.
inline ValueConstant& Parameter(const ValueArrayConstant& constant, const char* name)
{
    return constant.m_ValueArray[(uint32_t)FindValueIndex(&constant, HashName(name))];
}

// One animator's records for a one-layer controller, every clip slot `clipLength` seconds long.
struct Player
{
    const ControllerConstant* controller = nullptr;
    const StateMachineConstant* stateMachine = nullptr;
    ControllerMemory* memory = nullptr;
    StateMachineMemory* machine = nullptr;
    StateMachineWorkspace* workspace = nullptr;
    StateMachineOutput* output = nullptr;
    GotoStateInfo go;
    std::vector<float> motionSetWeights;
    memory::ChainedAllocator allocator;  // one arena keeps every offset within reach
    ValueArrayConstant noDynamicValues;
    // Bind reads this when it sets the node durations, so a test that wants another length has to
    // set it before Bind.
    float clipLength = 2;

    // Call once, before Step or the parameter functions. The state machine memory is part of the
    // controller memory, so that is created first.
    void Bind(const ControllerConstant& c, uint32_t leafCapacity = 4)
    {
        controller = &c;
        stateMachine = c.m_StateMachineArray[0].Get();
        memory = CreateControllerMemory(c, false, false, noDynamicValues, allocator);
        machine = memory->m_StateMachineMemory.Get()[0].Get();
        workspace = CreateStateMachineWorkspace(*stateMachine, leafCapacity, allocator);
        workspace->m_Parameters = c.m_Values.Get();
        output = CreateStateMachineOutput(*stateMachine, leafCapacity, allocator);
        motionSetWeights.assign(stateMachine->m_MotionSetCount, 1.0f);
        // A lambda without captures can be passed as a plain function pointer, so the Player comes
        // in as self. Layer and slot are ignored: all clips have the same length.
        InitializeNodeDurations(
            c, [](void* self, uint32_t, uint32_t) { return static_cast<Player*>(self)->clipLength; }, this, *memory);
    }
    // Runs before the members are destroyed, so the allocator is still there to take the records
    // back.
    ~Player()
    {
        DestroyStateMachineOutput(output, allocator);
        DestroyStateMachineWorkspace(workspace, allocator);
        DestroyControllerMemory(memory, allocator);
    }
    // The input is built anew for each step, while go is a member passed by pointer: a request set
    // by a test reaches the machine, and what the machine leaves there lasts until the next step.
    void Step(float dt)
    {
        StateMachineInput input;
        input.m_DeltaTime = dt;
        input.m_Values = memory->m_Values.Get();
        input.m_MotionSetWeights = motionSetWeights.data();
        input.m_GotoStateInfo = &go;
        EvaluateStateMachine(*stateMachine, input, *output, *machine, *workspace);
    }
    ValueArray& Values() { return *memory->m_Values; }
    // The value is addressed by the entry's m_Index, not by the entry's position in the table,
    // because values are stored by type.
    void SetBool(const char* name, bool on) { SetBoolValue(Values(), Parameter(*controller->m_Values, name).m_Index, on); }
    bool GetBool(const char* name) { return GetBoolValue(Values(), Parameter(*controller->m_Values, name).m_Index); }
};
}  // namespace kinerva_test
