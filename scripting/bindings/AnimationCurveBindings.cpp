// Natives of QuarnEngine.AnimationCurve: a float curve owned by its managed handle.
#include <algorithm>
#include <cstring>

#include "animation/CurveUtilities.h"
#include "foundation/math/AnimationCurve.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingManager.h"
#include "scripting/bindings/AnimationHandles.h"

namespace
{
// The handle's curve; raises NullReferenceException (empty message) for a null handle or pointer.
AnimationCurve* Curve(ScriptingObjectPtr self)
{
    AnimationCurve* curve = static_cast<AnimationCurve*>(AnimationHandleRecord(self));
    if (curve == nullptr)
        RaiseNullExceptionNoMessage();
    return curve;
}

// The index test comes before the handle test: a bad index raises IndexOutOfRangeException even
// for a handle without a curve.
AnimationCurve* CurveAtIndex(ScriptingObjectPtr self, int index)
{
    AnimationCurve* curve = static_cast<AnimationCurve*>(AnimationHandleRecord(self));
    if (index < 0 || curve == nullptr || index >= curve->GetKeyCount())
    {
        if (index < 0 || curve != nullptr)
            RaiseOutOfRangeException("%s", "");
        else
            RaiseNullExceptionNoMessage();
        return nullptr;
    }
    return curve;
}

void SetKeysFromArray(AnimationCurve& curve, ScriptingArrayPtr keys)
{
    const size_t count = GetScriptingArraySize(keys);
    curve.m_Curve.resize_uninitialized(count);
    if (count > 0)
        std::memcpy(curve.m_Curve.data(), GetScriptingArrayElementAddress(keys, 0, sizeof(Keyframe)),
                    count * sizeof(Keyframe));
    curve.InvalidateCache();
    std::stable_sort(curve.m_Curve.begin(), curve.m_Curve.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    curve.InvalidateCache();
}

void AnimationCurve_CUSTOM_Init(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    AnimationCurve* curve = new AnimationCurve();
    SetAnimationHandleRecord(self, curve);
    if (keys != nullptr)
        SetKeysFromArray(*curve, keys);
}

// Frees the curve and zeroes the handle's pointer, so a later use finds no curve instead of freed
// memory.
void AnimationCurve_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    AnimationCurve* curve = static_cast<AnimationCurve*>(AnimationHandleRecord(self));
    if (curve == nullptr)
        return;
    SetAnimationHandleRecord(self, nullptr);
    delete curve;
}

float AnimationCurve_CUSTOM_Evaluate(ScriptingObjectPtr self, float time)
{
    AnimationCurve* curve = Curve(self);
    return curve != nullptr ? curve->Evaluate(time) : 0.0f;
}

int AnimationCurve_CUSTOM_AddKey(ScriptingObjectPtr self, float time, float value)
{
    AnimationCurve* curve = Curve(self);
    return curve != nullptr ? AddKeySmoothTangents(*curve, time, value) : -1;
}

int AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal(ScriptingObjectPtr self, Keyframe* key)
{
    AnimationCurve* curve = Curve(self);
    return curve != nullptr ? curve->AddKey(*key) : -1;
}

int AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey(ScriptingObjectPtr self, int index, Keyframe* key)
{
    AnimationCurve* curve = CurveAtIndex(self, index);
    return curve != nullptr ? MoveKey(*curve, index, *key) : -1;
}

void AnimationCurve_CUSTOM_RemoveKey(ScriptingObjectPtr self, int index)
{
    if (AnimationCurve* curve = CurveAtIndex(self, index))
        curve->RemoveKeys(index, index + 1);
}

int AnimationCurve_Get_Custom_PropLength(ScriptingObjectPtr self)
{
    AnimationCurve* curve = Curve(self);
    return curve != nullptr ? curve->GetKeyCount() : 0;
}

void AnimationCurve_CUSTOM_SetKeys(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    AnimationCurve* curve = Curve(self);
    if (curve == nullptr)
        return;
    if (keys == nullptr)
    {
        RaiseNullExceptionNoMessage();
        return;
    }
    SetKeysFromArray(*curve, keys);
}

Keyframe AnimationCurve_CUSTOM_GetKey_Internal(ScriptingObjectPtr self, int index)
{
    AnimationCurve* curve = CurveAtIndex(self, index);
    return curve != nullptr ? curve->GetKey(index) : Keyframe();
}

ScriptingArrayPtr AnimationCurve_CUSTOM_GetKeys(ScriptingObjectPtr self)
{
    AnimationCurve* curve = Curve(self);
    if (curve == nullptr)
        return nullptr;
    const size_t count = (size_t)curve->GetKeyCount();
    ScriptingArrayPtr keys = CreateScriptingArray(GetScriptingManager().GetCommonClasses().keyframe, count);
    if (keys != nullptr && count > 0)
        std::memcpy(GetScriptingArrayElementAddress(keys, 0, sizeof(Keyframe)), curve->m_Curve.data(),
                    count * sizeof(Keyframe));
    return keys;
}

void AnimationCurve_CUSTOM_SmoothTangents(ScriptingObjectPtr self, int index, float weight)
{
    if (AnimationCurve* curve = CurveAtIndex(self, index))
        SmoothTangents(*curve, index, weight);
}

int AnimationCurve_Get_Custom_PropPreWrapMode(ScriptingObjectPtr self)
{
    AnimationCurve* curve = Curve(self);
    return curve != nullptr ? curve->GetPreWrapMode() : 0;
}

void AnimationCurve_Set_Custom_PropPreWrapMode(ScriptingObjectPtr self, int mode)
{
    if (AnimationCurve* curve = Curve(self))
        curve->SetPreWrapMode(mode);
}

int AnimationCurve_Get_Custom_PropPostWrapMode(ScriptingObjectPtr self)
{
    AnimationCurve* curve = Curve(self);
    return curve != nullptr ? curve->GetPostWrapMode() : 0;
}

void AnimationCurve_Set_Custom_PropPostWrapMode(ScriptingObjectPtr self, int mode)
{
    if (AnimationCurve* curve = Curve(self))
        curve->SetPostWrapMode(mode);
}
}  // namespace

void RegisterAnimationCurveBindings()
{
    RegisterInternalCall("QuarnEngine.AnimationCurve::Init", &AnimationCurve_CUSTOM_Init);
    RegisterInternalCall("QuarnEngine.AnimationCurve::Cleanup", &AnimationCurve_CUSTOM_Cleanup);
    RegisterInternalCall("QuarnEngine.AnimationCurve::Evaluate", &AnimationCurve_CUSTOM_Evaluate);
    RegisterInternalCall("QuarnEngine.AnimationCurve::AddKey", &AnimationCurve_CUSTOM_AddKey);
    RegisterInternalCall("QuarnEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal",
                         &AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal);
    RegisterInternalCall("QuarnEngine.AnimationCurve::INTERNAL_CALL_MoveKey", &AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey);
    RegisterInternalCall("QuarnEngine.AnimationCurve::RemoveKey", &AnimationCurve_CUSTOM_RemoveKey);
    RegisterInternalCall("QuarnEngine.AnimationCurve::get_length", &AnimationCurve_Get_Custom_PropLength);
    RegisterInternalCall("QuarnEngine.AnimationCurve::SetKeys", &AnimationCurve_CUSTOM_SetKeys);
    RegisterInternalCall("QuarnEngine.AnimationCurve::GetKey_Internal", &AnimationCurve_CUSTOM_GetKey_Internal);
    RegisterInternalCall("QuarnEngine.AnimationCurve::GetKeys", &AnimationCurve_CUSTOM_GetKeys);
    RegisterInternalCall("QuarnEngine.AnimationCurve::SmoothTangents", &AnimationCurve_CUSTOM_SmoothTangents);
    RegisterInternalCall("QuarnEngine.AnimationCurve::get_preWrapMode", &AnimationCurve_Get_Custom_PropPreWrapMode);
    RegisterInternalCall("QuarnEngine.AnimationCurve::set_preWrapMode", &AnimationCurve_Set_Custom_PropPreWrapMode);
    RegisterInternalCall("QuarnEngine.AnimationCurve::get_postWrapMode", &AnimationCurve_Get_Custom_PropPostWrapMode);
    RegisterInternalCall("QuarnEngine.AnimationCurve::set_postWrapMode", &AnimationCurve_Set_Custom_PropPostWrapMode);
}
