// Natives of QuarnEngine.AnimationClip: clips made by scripts, their range, rate, wrap mode,
// bounds, curves and events.
#include <cstring>

#include "animation/AnimationClip.h"
#include "animation/SampleAnimation.h"
#include "core/Component.h"
#include "foundation/Log.h"
#include "scripting/InternalCalls.h"
#include "scripting/MonoScript.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingTypeRegistry.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/bindings/AnimationHandles.h"
#include "scripting/bindings/GameObjectServices.h"

namespace
{
// Makes the engine clip behind a managed object that already exists. The order matters: Reset
// gives the new clip its defaults, the binding ties it to self, and OnAfterLoad runs last, on a
// clip that is complete.
void AnimationClip_CUSTOM_Internal_CreateAnimationClip(ScriptingObjectPtr self)
{
    AnimationClip* clip = static_cast<AnimationClip*>(
        CreateObjectOfClass(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    if (clip == nullptr)
        return;
    clip->Reset();
    // Binds the script's own object to the clip instead of creating a second wrapper for it.
    if (self != nullptr)
        BindScriptingWrapper(self, clip);
    clip->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// Returns the end of the clip's range, not the end minus the start: a range from 0.5 to 2 gives 2.
// It is also registered as get_stopTime.
float AnimationClip_Get_Custom_PropLength(ScriptingObjectPtr self)
{
    AnimationClip* clip = ScriptingObjectToObject<AnimationClip>(self);
    return clip != nullptr ? clip->GetRange().second : 0.0f;
}

// The other end of the range that get_length reads; 0 when there is no clip.
float AnimationClip_Get_Custom_PropStartTime(ScriptingObjectPtr self)
{
    AnimationClip* clip = ScriptingObjectToObject<AnimationClip>(self);
    return clip != nullptr ? clip->GetRange().first : 0.0f;
}

float AnimationClip_Get_Custom_PropFrameRate(ScriptingObjectPtr self)
{
    AnimationClip* clip = ScriptingObjectToObject<AnimationClip>(self);
    return clip != nullptr ? clip->GetSampleRate() : 0.0f;
}

void AnimationClip_Set_Custom_PropFrameRate(ScriptingObjectPtr self, float value)
{
    if (AnimationClip* clip = ScriptingObjectToObject<AnimationClip>(self))
        clip->SetSampleRate(value);
}

// Turns the managed component type into a class ID, plus a script reference for script classes,
// and passes both to the clip with the path, property and curve. The type is handled before the
// clip is looked up, so a null type raises even when self has no clip.
void AnimationClip_CUSTOM_SetCurve(ScriptingObjectPtr self, ScriptingStringPtr relativePath, ScriptingObjectPtr type,
                                   ScriptingStringPtr propertyName, ScriptingObjectPtr curveHandle)
{
    if (type == nullptr)
    {
        RaiseNullException("(null)");
        return;
    }
    ScriptingClassPtr klass = GetScriptingClassFromSystemType(type);
    int classID = klass != nullptr ? GetEngineClassIDOfScriptingClass(klass) : -1;
    // -1 stands for a type that isn't an engine component. Types without a class and classes not
    // derived from Component both end up there, and the call still goes on to the clip with -1.
    if (classID != -1 && !IsDerivedFrom(classID, Quarn::Component::kClassID))
        classID = -1;
    ScriptReference script;
    // Script classes share this one class ID, so the ID alone can't tell which script the curve is
    // for. The instance ID of the MonoScript supplies that; for other components the reference
    // stays at its default.
    if (classID == kMonoBehaviourClassID)
    {
        MonoScript* monoScript = GetScriptingManager().GetScriptForClass(klass);
        if (monoScript == nullptr)
        {
            // Reported as a logged error, not as an exception, and the clip is left unchanged.
            ErrorString("The script class couldn't be found");
            return;
        }
        script.m_InstanceID = monoScript->GetInstanceID();
    }
    AnimationClip* clip = ScriptingObjectToObject<AnimationClip>(self);
    if (clip == nullptr)
        return;
    // Named locals keep the converted text alive until SetCurve returns, as only raw pointers are
    // passed to it.
    const EngineString path = ScriptingStringToUTF8(relativePath);
    const EngineString property = ScriptingStringToUTF8(propertyName);
    // The record comes back untyped, so the cast holds only if the managed side passes the handle
    // of an AnimationCurve.
    const AnimationCurve* curve = static_cast<const AnimationCurve*>(AnimationHandleRecord(curveHandle));
    clip->SetCurve(path.c_str(), classID, script, property.c_str(), curve);
}

void AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity(ScriptingObjectPtr self)
{
    if (AnimationClip* clip = ScriptingObjectToObject<AnimationClip>(self))
        clip->EnsureQuaternionContinuity();
}

void AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves(ScriptingObjectPtr self)
{
    if (AnimationClip* clip = ScriptingObjectToObject<AnimationClip>(self))
        clip->ClearCurves();
}

int AnimationClip_Get_Custom_PropWrapMode(ScriptingObjectPtr self)
{
    AnimationClip* clip = ScriptingObjectToObject<AnimationClip>(self);
    return clip != nullptr ? clip->GetWrapMode() : 0;
}

void AnimationClip_Set_Custom_PropWrapMode(ScriptingObjectPtr self, int value)
{
    if (AnimationClip* clip = ScriptingObjectToObject<AnimationClip>(self))
        clip->SetWrapMode(value);
}

// Checks the event argument before the clip, so a null event raises even when self has no clip.
void AnimationClip_CUSTOM_AddEvent(ScriptingObjectPtr self, ScriptingObjectPtr evt)
{
    if (evt == nullptr)
    {
        RaiseNullException("(null)");
        return;
    }
    AnimationClip* clip = ScriptingObjectToObject<AnimationClip>(self);
    if (clip == nullptr)
        return;
    AnimationEvent* event = static_cast<AnimationEvent*>(AnimationHandleRecord(evt));
    // The managed event exists but has no native record behind it, which gets a message different
    // from that for a null argument.
    if (event == nullptr)
    {
        RaiseNullException("Animation Event is out of scope");
        return;
    }
    clip->AddEvent(*event);
}

// Writes through the pointer only when the clip is found; otherwise the caller's box stays as it
// was.
void AnimationClip_CUSTOM_INTERNAL_get_localBounds(ScriptingObjectPtr self, AABB* result)
{
    if (AnimationClip* clip = ScriptingObjectToObject<AnimationClip>(self))
        *result = clip->GetBounds();
}

void AnimationClip_CUSTOM_INTERNAL_set_localBounds(ScriptingObjectPtr self, AABB* value)
{
    if (AnimationClip* clip = ScriptingObjectToObject<AnimationClip>(self))
        clip->SetBounds(*value);
}
}  // namespace

namespace
{
// GameObject.SampleAnimation: an animation clip sampled with its own wrap mode; any other object
// changes nothing.
void SampleClipOnGameObject(GameObject& gameObject, Object& object, float time)
{
    // Compares for the exact class ID, which makes the cast below valid. An object of a class
    // derived from AnimationClip would be turned away as well.
    if (object.GetClassID() != AnimationClip::kClassID)
        return;
    AnimationClip& clip = static_cast<AnimationClip&>(object);
    SampleAnimation(gameObject, clip, time, clip.GetWrapMode());
}
}  // namespace

// Installs the clip sampler and ties the managed names to the natives above. The names and
// parameter lists must agree with the managed declarations, since the compiler can't check them
// against each other.
void RegisterAnimationClipBindings()
{
    // Hands GameObject.SampleAnimation its way to clips as a function pointer;
    // SampleClipOnGameObject is reached through it and not by a registered name.
    SetAnimationClipSampler(&SampleClipOnGameObject);
    RegisterInternalCall("QuarnEngine.AnimationClip::Internal_CreateAnimationClip",
                         &AnimationClip_CUSTOM_Internal_CreateAnimationClip);
    RegisterInternalCall("QuarnEngine.AnimationClip::get_length", &AnimationClip_Get_Custom_PropLength);
    RegisterInternalCall("QuarnEngine.AnimationClip::get_startTime", &AnimationClip_Get_Custom_PropStartTime);
    // Shares the native of get_length, so the two properties always return the same number.
    RegisterInternalCall("QuarnEngine.AnimationClip::get_stopTime", &AnimationClip_Get_Custom_PropLength);
    RegisterInternalCall("QuarnEngine.AnimationClip::get_frameRate", &AnimationClip_Get_Custom_PropFrameRate);
    RegisterInternalCall("QuarnEngine.AnimationClip::set_frameRate", &AnimationClip_Set_Custom_PropFrameRate);
    RegisterInternalCall("QuarnEngine.AnimationClip::SetCurve", &AnimationClip_CUSTOM_SetCurve);
    RegisterInternalCall("QuarnEngine.AnimationClip::INTERNAL_CALL_EnsureQuaternionContinuity",
                         &AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity);
    RegisterInternalCall("QuarnEngine.AnimationClip::INTERNAL_CALL_ClearCurves",
                         &AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves);
    RegisterInternalCall("QuarnEngine.AnimationClip::get_wrapMode", &AnimationClip_Get_Custom_PropWrapMode);
    RegisterInternalCall("QuarnEngine.AnimationClip::set_wrapMode", &AnimationClip_Set_Custom_PropWrapMode);
    RegisterInternalCall("QuarnEngine.AnimationClip::AddEvent", &AnimationClip_CUSTOM_AddEvent);
    RegisterInternalCall("QuarnEngine.AnimationClip::INTERNAL_get_localBounds",
                         &AnimationClip_CUSTOM_INTERNAL_get_localBounds);
    RegisterInternalCall("QuarnEngine.AnimationClip::INTERNAL_set_localBounds",
                         &AnimationClip_CUSTOM_INTERNAL_set_localBounds);
}
