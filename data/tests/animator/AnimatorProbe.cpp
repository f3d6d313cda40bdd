// Test tooling linked into the animator test player alone: the scene's script reaches an
// animator's controller values and its layers' current states through these functions
// (DllImport("__Internal")). Values are named by their name hash; the animator by its instance ID.
// Each function does nothing (or returns 0 / false) for an unknown animator, a value it does not
// have or an animator that is not bound yet.
#include <cstdint>

#include "animation/Animator.h"
#include "animation/kinerva/ControllerConstant.h"
#include "animation/kinerva/ControllerRuntime.h"
#include "animation/kinerva/ValueArray.h"
#include "core/Object.h"

#define QUARN_PROBE_EXPORT extern "C" __attribute__((visibility("default"), used))

namespace
{
// The layout of the managed AnimatorStateInfo.
struct ProbeStateInfo
{
    int32_t fullPath;
    int32_t name;
    float normalizedTime;
    float length;
    int32_t tag;
    int32_t loop;
};

Animator* FindAnimator(int32_t instanceID)
{
    Object* object = FindObjectInIDMap(instanceID);
    return object != nullptr && object->GetClassID() == Animator::kClassID ? static_cast<Animator*>(object) : nullptr;
}

// The animator's values and the slot of the value with that ID and type, or null.
kinerva::ValueArray* FindValue(int32_t instanceID, int32_t id, uint32_t type, uint32_t& slot)
{
    Animator* animator = FindAnimator(instanceID);
    if (animator == nullptr || !animator->IsReady())
        return nullptr;
    const AnimatorBindings& b = animator->GetBindings();
    if (b.controller == nullptr || b.controllerMemory == nullptr || b.controllerMemory->m_Values.IsNull())
        return nullptr;
    const ValueArrayConstant* constant = b.controller->m_Values.Get();
    const int32_t index = kinerva::FindValueIndex(constant, static_cast<uint32_t>(id));
    if (index < 0)
        return nullptr;
    const ValueConstant& value = constant->m_ValueArray[size_t(index)];
    const bool boolLike = type == kinerva::kBoolType && value.m_Type == kinerva::kTriggerType;
    if (value.m_Type != type && !boolLike)
        return nullptr;
    slot = value.m_Index;
    return b.controllerMemory->m_Values.Get();
}
}  // namespace

QUARN_PROBE_EXPORT void AnimatorProbe_SetFloat(int32_t animator, int32_t id, float value)
{
    uint32_t slot = 0;
    if (kinerva::ValueArray* values = FindValue(animator, id, kinerva::kFloatType, slot))
        values->m_Float[slot] = value;
}

QUARN_PROBE_EXPORT float AnimatorProbe_GetFloat(int32_t animator, int32_t id)
{
    uint32_t slot = 0;
    kinerva::ValueArray* values = FindValue(animator, id, kinerva::kFloatType, slot);
    return values != nullptr ? values->m_Float[slot] : 0.0f;
}

QUARN_PROBE_EXPORT void AnimatorProbe_SetInt(int32_t animator, int32_t id, int32_t value)
{
    uint32_t slot = 0;
    if (kinerva::ValueArray* values = FindValue(animator, id, kinerva::kIntType, slot))
        values->m_Int[slot] = value;
}

QUARN_PROBE_EXPORT int32_t AnimatorProbe_GetInt(int32_t animator, int32_t id)
{
    uint32_t slot = 0;
    kinerva::ValueArray* values = FindValue(animator, id, kinerva::kIntType, slot);
    return values != nullptr ? values->m_Int[slot] : 0;
}

// Bools and triggers share their slots: setting a trigger is setting it true.
QUARN_PROBE_EXPORT void AnimatorProbe_SetBool(int32_t animator, int32_t id, int32_t value)
{
    uint32_t slot = 0;
    if (kinerva::ValueArray* values = FindValue(animator, id, kinerva::kBoolType, slot))
        kinerva::SetBoolValue(*values, slot, value != 0);
}

QUARN_PROBE_EXPORT int32_t AnimatorProbe_GetBool(int32_t animator, int32_t id)
{
    uint32_t slot = 0;
    kinerva::ValueArray* values = FindValue(animator, id, kinerva::kBoolType, slot);
    return values != nullptr && kinerva::GetBoolValue(*values, slot) ? 1 : 0;
}

// The layer's current state: its path and name hashes, tag, loop flag, length and the time
// reached in it in cycles of that length. False (info zeroed) for an unknown animator or layer.
QUARN_PROBE_EXPORT int32_t AnimatorProbe_GetCurrentState(int32_t animator, int32_t layer, ProbeStateInfo* info)
{
    if (info == nullptr)
        return 0;
    *info = ProbeStateInfo{};
    Animator* component = FindAnimator(animator);
    if (component == nullptr || !component->IsReady())
        return 0;
    const AnimatorBindings& b = component->GetBindings();
    if (b.controller == nullptr || b.controllerMemory == nullptr || layer < 0 ||
        uint32_t(layer) >= b.controller->m_LayerArray.m_Count)
        return 0;
    const kinerva::LayerConstant& layerConstant = *b.controller->m_LayerArray[size_t(layer)].Get();
    const uint32_t machine = layerConstant.m_StateMachineIndex;
    if (machine >= b.controller->m_StateMachineArray.m_Count || machine >= b.controllerMemory->m_StateMachineCount)
        return 0;
    const kinerva::StateMachineConstant& constant = *b.controller->m_StateMachineArray[machine].Get();
    const kinerva::StateMachineMemory& memory = *b.controllerMemory->m_StateMachineMemory.Get()[machine].Get();
    const uint32_t current = memory.m_CurrentStateIndex;
    if (current >= constant.m_StateConstantArray.m_Count || current >= memory.m_StateMemoryCount)
        return 0;
    const kinerva::StateConstant& state = *constant.m_StateConstantArray[current].Get();
    const kinerva::StateMemory& stateMemory = *memory.m_StateMemoryArray.Get()[current].Get();
    info->fullPath = int32_t(state.m_PathID);
    info->name = int32_t(state.m_NameID);
    info->tag = int32_t(state.m_TagID);
    info->length = stateMemory.m_Duration;
    info->normalizedTime = stateMemory.m_PreviousTime;
    info->loop = state.m_Loop ? 1 : 0;
    return 1;
}
