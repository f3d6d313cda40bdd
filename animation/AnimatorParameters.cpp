// The Animator's parameters by name hash: the slots of the controller's values that scripts set
// and read. A trigger is a bool slot that the state machine clears when a transition whose
// condition it is fires (ResetTriggers in kinerva/StateMachine.cpp).
#include "animation/Animator.h"
#include "animation/kinerva/ControllerConstant.h"
#include "animation/kinerva/ControllerRuntime.h"
#include "animation/kinerva/ValueArray.h"

// Shared lookup behind all the accessors: finds the parameter by its hash, checks its type and
// returns the live value arrays with the slot to use. On null, `slot` is left untouched; setters
// then do nothing and getters answer 0 or false.
kinerva::ValueArray* Animator::FindParameterSlot(int32_t id, uint32_t type, uint32_t& slot)
{
    if (!IsReady())
        return nullptr;
    const AnimatorBindings& b = m_Bindings;
    if (b.controller == nullptr || b.controllerMemory == nullptr || b.controllerMemory->m_Values.IsNull())
        return nullptr;
    const ValueArrayConstant* constant = b.controller->m_Values.Get();
    // The ID is signed in the script-facing calls but compared as an unsigned hash, so negative
    // IDs are valid.
    const int32_t index = kinerva::FindValueIndex(constant, static_cast<uint32_t>(id));
    if (index < 0)
        return nullptr;
    const ValueConstant& value = constant->m_ValueArray[size_t(index)];
    // The leniency goes one way: a bool request accepts a trigger, but a trigger request on a
    // plain bool fails, as does a float request on an int.
    const bool boolLike = type == kinerva::kBoolType && value.m_Type == kinerva::kTriggerType;
    if (value.m_Type != type && !boolLike)
        return nullptr;
    // The index found above only locates the description; m_Index is the position inside the array
    // for that type, such as m_Float.
    slot = value.m_Index;
    return b.controllerMemory->m_Values.Get();
}

void Animator::SetFloatParameter(int32_t id, float value)
{
    uint32_t slot = 0;
    if (kinerva::ValueArray* values = FindParameterSlot(id, kinerva::kFloatType, slot))
        values->m_Float[slot] = value;
}

float Animator::GetFloatParameter(int32_t id)
{
    uint32_t slot = 0;
    kinerva::ValueArray* values = FindParameterSlot(id, kinerva::kFloatType, slot);
    return values != nullptr ? values->m_Float[slot] : 0.0f;
}

void Animator::SetIntegerParameter(int32_t id, int32_t value)
{
    uint32_t slot = 0;
    if (kinerva::ValueArray* values = FindParameterSlot(id, kinerva::kIntType, slot))
        values->m_Int[slot] = value;
}

int32_t Animator::GetIntegerParameter(int32_t id)
{
    uint32_t slot = 0;
    kinerva::ValueArray* values = FindParameterSlot(id, kinerva::kIntType, slot);
    return values != nullptr ? values->m_Int[slot] : 0;
}

// Because bool requests accept triggers, this can also raise or clear a trigger.
void Animator::SetBoolParameter(int32_t id, bool value)
{
    uint32_t slot = 0;
    if (kinerva::ValueArray* values = FindParameterSlot(id, kinerva::kBoolType, slot))
        kinerva::SetBoolValue(*values, slot, value);
}

// For a trigger this tells whether it is still set, without consuming it.
bool Animator::GetBoolParameter(int32_t id)
{
    uint32_t slot = 0;
    kinerva::ValueArray* values = FindParameterSlot(id, kinerva::kBoolType, slot);
    return values != nullptr && kinerva::GetBoolValue(*values, slot);
}

// Setting a trigger that is already set changes nothing: it is one bit, not a count.
void Animator::SetTriggerParameter(int32_t id)
{
    uint32_t slot = 0;
    if (kinerva::ValueArray* values = FindParameterSlot(id, kinerva::kTriggerType, slot))
        kinerva::SetBoolValue(*values, slot, true);
}

// Withdraws a trigger that no transition has used yet.
void Animator::ResetTriggerParameter(int32_t id)
{
    uint32_t slot = 0;
    if (kinerva::ValueArray* values = FindParameterSlot(id, kinerva::kTriggerType, slot))
        kinerva::SetBoolValue(*values, slot, false);
}
