// Natives of QuarnEngine.AnimationState: the managed handles of the legacy states (one per state,
// cleared when the state goes) and their time, speed, length, clip and name.
#include <cstring>

#include "animation/AnimationState.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/bindings/AnimationHandles.h"

namespace
{
// The handle's native-pointer field (declared by its base, NativeReference).
void* StatePointerField(ScriptingObjectPtr handle)
{
    return AnimationHandleField(handle, "nativePointer");
}

void SetStatePointer(ScriptingObjectPtr handle, AnimationState* state)
{
    if (void* field = StatePointerField(handle))
        std::memcpy(field, &state, sizeof state);
}

// A state going away: its managed handle then equals null.
void ReleaseStateHandle(uintptr_t handle)
{
    if (GetScriptingDomain() == nullptr)
        return;
    const ScriptingGCHandle gcHandle = static_cast<ScriptingGCHandle>(handle);
    SetStatePointer(ScriptingGCHandleGetTarget(gcHandle), nullptr);
    ScriptingGCHandleFree(gcHandle);
}

float AnimationState_Get_Custom_PropTime(ScriptingObjectPtr self)
{
    AnimationState* state = ScriptingToAnimationState(self);
    return state != nullptr ? static_cast<float>(state->GetTime()) : 0.0f;
}

void AnimationState_Set_Custom_PropTime(ScriptingObjectPtr self, float value)
{
    if (AnimationState* state = ScriptingToAnimationState(self))
        state->SetTime(value);
}

float AnimationState_Get_Custom_PropSpeed(ScriptingObjectPtr self)
{
    AnimationState* state = ScriptingToAnimationState(self);
    return state != nullptr ? state->GetSpeed() : 0.0f;
}

void AnimationState_Set_Custom_PropSpeed(ScriptingObjectPtr self, float value)
{
    if (AnimationState* state = ScriptingToAnimationState(self))
        state->SetSpeed(value);
}

float AnimationState_Get_Custom_PropLength(ScriptingObjectPtr self)
{
    AnimationState* state = ScriptingToAnimationState(self);
    return state != nullptr ? state->GetLength() : 0.0f;
}

ScriptingObjectPtr AnimationState_Get_Custom_PropClip(ScriptingObjectPtr self)
{
    AnimationState* state = ScriptingToAnimationState(self);
    return state != nullptr ? GetOrCreateScriptingWrapper(state->GetClip()) : nullptr;
}

ScriptingStringPtr AnimationState_Get_Custom_PropName(ScriptingObjectPtr self)
{
    AnimationState* state = ScriptingToAnimationState(self);
    return state != nullptr ? CreateScriptingString(state->GetName().c_str()) : nullptr;
}
}  // namespace

ScriptingObjectPtr AnimationStateToScripting(AnimationState* state)
{
    if (state == nullptr)
        return nullptr;
    const ScriptingGCHandle kept = static_cast<ScriptingGCHandle>(state->GetScriptHandle());
    if (kept != 0)
    {
        if (ScriptingObjectPtr target = ScriptingGCHandleGetTarget(kept))
            return target;
        ScriptingGCHandleFree(kept);
        state->SetScriptHandle(0);
    }
    ScriptingClassPtr klass = GetScriptingManager().GetCommonClasses().animationState;
    ScriptingObjectPtr handle = klass != nullptr ? CreateScriptingObject(klass) : nullptr;
    if (handle == nullptr)
        return nullptr;
    SetStatePointer(handle, state);
    state->SetScriptHandle(ScriptingGCHandleNew(handle));
    return handle;
}

AnimationState* ScriptingToAnimationState(ScriptingObjectPtr handle)
{
    AnimationState* state = nullptr;
    if (void* field = StatePointerField(handle))
        std::memcpy(&state, field, sizeof state);
    if (state == nullptr)
        RaiseNullExceptionNoMessage();
    return state;
}

void RegisterAnimationStateBindings()
{
    AnimationState::SetReleaseScriptHandle(&ReleaseStateHandle);
    RegisterInternalCall("QuarnEngine.AnimationState::get_time", &AnimationState_Get_Custom_PropTime);
    RegisterInternalCall("QuarnEngine.AnimationState::set_time", &AnimationState_Set_Custom_PropTime);
    RegisterInternalCall("QuarnEngine.AnimationState::get_speed", &AnimationState_Get_Custom_PropSpeed);
    RegisterInternalCall("QuarnEngine.AnimationState::set_speed", &AnimationState_Set_Custom_PropSpeed);
    RegisterInternalCall("QuarnEngine.AnimationState::get_length", &AnimationState_Get_Custom_PropLength);
    RegisterInternalCall("QuarnEngine.AnimationState::get_clip", &AnimationState_Get_Custom_PropClip);
    RegisterInternalCall("QuarnEngine.AnimationState::get_name", &AnimationState_Get_Custom_PropName);
}
