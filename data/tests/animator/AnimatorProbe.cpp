// Test tooling linked into the animator test player alone: the scene's script reaches an
// animator's controller values and its layers' current states through these functions
// (DllImport("__Internal")). Values are named by their name hash; the animator by its instance ID.
// Each function does nothing (or returns 0 / false) for an unknown animator, a value it does not
// have or an animator that is not bound yet.
#include <cstdint>

#include "animation/Animator.h"
#include "animation/kinerva/ControllerConstant.h"
#include "animation/kinerva/ControllerRuntime.h"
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
}  // namespace

// The values go through the Animator's own parameter calls, the ones scripts reach.
QUARN_PROBE_EXPORT void AnimatorProbe_SetFloat(int32_t animator, int32_t id, float value)
{
    if (Animator* component = FindAnimator(animator))
        component->SetFloatParameter(id, value);
}

QUARN_PROBE_EXPORT float AnimatorProbe_GetFloat(int32_t animator, int32_t id)
{
    Animator* component = FindAnimator(animator);
    return component != nullptr ? component->GetFloatParameter(id) : 0.0f;
}

QUARN_PROBE_EXPORT void AnimatorProbe_SetInt(int32_t animator, int32_t id, int32_t value)
{
    if (Animator* component = FindAnimator(animator))
        component->SetIntegerParameter(id, value);
}

QUARN_PROBE_EXPORT int32_t AnimatorProbe_GetInt(int32_t animator, int32_t id)
{
    Animator* component = FindAnimator(animator);
    return component != nullptr ? component->GetIntegerParameter(id) : 0;
}

// Bools and triggers share their slots: setting a trigger is setting it true.
QUARN_PROBE_EXPORT void AnimatorProbe_SetBool(int32_t animator, int32_t id, int32_t value)
{
    if (Animator* component = FindAnimator(animator))
        component->SetBoolParameter(id, value != 0);
}

QUARN_PROBE_EXPORT int32_t AnimatorProbe_GetBool(int32_t animator, int32_t id)
{
    Animator* component = FindAnimator(animator);
    return component != nullptr && component->GetBoolParameter(id) ? 1 : 0;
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
