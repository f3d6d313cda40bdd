// Natives of QuarnEngine.AnimationEvent, and the delivery of clip events to the scripts of a game
// object (installed as the animation subsystem's event delivery when the bindings register).
#include <cstring>

#include "animation/AnimationEvent.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Object.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "scripting/InternalCalls.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingMethod.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/bindings/AnimationHandles.h"
#include "scripting/detail/Mono.h"

void* AnimationHandleField(ScriptingObjectPtr handle, const char* name)
{
    if (handle == nullptr)
        return nullptr;
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(ToMono(handle)), name);
    if (field == nullptr)
        return nullptr;
    return reinterpret_cast<char*>(ToMono(handle)) + mono_field_get_offset(field);
}

void* AnimationHandleRecord(ScriptingObjectPtr handle)
{
    void* field = AnimationHandleField(handle, "m_Ptr");
    void* record = nullptr;
    if (field != nullptr)
        std::memcpy(&record, field, sizeof record);
    return record;
}

void SetAnimationHandleRecord(ScriptingObjectPtr handle, void* record)
{
    if (void* field = AnimationHandleField(handle, "m_Ptr"))
        std::memcpy(field, &record, sizeof record);
}

ScriptingObjectPtr CreateBoundAnimationEvent(AnimationEvent* event)
{
    ScriptingClassPtr klass = GetScriptingManager().GetCommonClasses().animationEvent;
    ScriptingObjectPtr handle = klass != nullptr ? CreateScriptingObject(klass) : nullptr;
    SetAnimationHandleRecord(handle, event);
    return handle;
}

namespace
{
// The managed event bound for the delivery in progress; a nested delivery keeps the outer one's
// and puts it back when it ends.
ScriptingObjectPtr g_DeliveredEvent = nullptr;

// The behaviour's own script method of that name: one declared by a script class, never one the
// engine's classes or the class library declare (data must not reach SendMessage, StartCoroutine
// and the like through an event's function name).
ScriptingMethod* FindScriptOwnMethod(MonoBehaviour& behaviour, const char* name)
{
    ScriptingMethod* method = behaviour.FindMethod(name);
    if (method == nullptr)
        return nullptr;
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    MonoClass* declaring = mono_method_get_class(method->method);
    if (declaring == nullptr || common.monoBehaviour == nullptr || declaring == common.monoBehaviour ||
        mono_class_get_image(declaring) == mono_class_get_image(common.monoBehaviour) ||
        !mono_class_is_subclass_of(declaring, common.monoBehaviour, false))
        return nullptr;
    return method;
}

// Adds the event's argument for a one-parameter method; false when the parameter's type is none
// of string, float, int, enum, Object and AnimationEvent.
bool AddEventArgument(ScriptingInvocation& invocation, ScriptingMethod* method, AnimationEvent& event,
                      ScriptingObjectPtr& boundEvent)
{
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    ScriptingClassPtr parameter = GetMethodParameterClass(method, 0);
    if (parameter == nullptr)
        return false;
    if (parameter == common.floatSingle)
        invocation.AddFloat(event.floatParameter);
    else if (parameter == common.int32)
        invocation.AddInt(event.intParameter);
    else if (parameter == common.string)
        invocation.AddString(event.data.c_str());
    else if (parameter == common.animationEvent)
    {
        boundEvent = CreateBoundAnimationEvent(&event);
        if (boundEvent == nullptr)
            return false;
        invocation.AddObject(boundEvent);
    }
    else if (common.engineObject != nullptr && ScriptingClassIsSubclassOf(parameter, common.engineObject))
        invocation.AddObject(GetOrCreateScriptingWrapper(event.objectReferenceParameter.Dereference()));
    else if (ScriptingClassIsEnum(parameter))
        invocation.AddInt(event.intParameter);
    else
        return false;
    return true;
}

int DeliverAnimationEvent(AnimationEvent& event, void* firingState, Component& owner)
{
    GameObject* gameObject = owner.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return 0;
    // The length is read again after every call: a handler may add or remove components.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (gameObject->GetComponentClassIDAtIndex(i) != kMonoBehaviourClassID)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject->GetComponentPtrAtIndex(i));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        ScriptingMethod* method = FindScriptOwnMethod(*behaviour, event.functionName.c_str());
        if (method == nullptr)
            continue;
        ScriptingInvocation invocation(method);
        invocation.object = behaviour->GetInstance();
        invocation.logContext = behaviour->GetInstanceID();
        ScriptingObjectPtr boundEvent = nullptr;
        const int parameters = GetMethodParameterCount(method);
        if (parameters > 1 || (parameters == 1 && !AddEventArgument(invocation, method, event, boundEvent)))
        {
            LogMessage(FormatString("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 "
                                    "or 1 parameters and the parameter can only be: string, float, int, enum, "
                                    "Object and AnimationEvent.",
                                    event.functionName.c_str(), behaviour->GetScriptClassName().c_str())
                           .c_str(),
                       0, "", __LINE__, kLogModeError, behaviour->GetInstanceID(), 0);
            continue;
        }
        const bool wasForbidden = IsImmediateDestroyForbidden();
        SetImmediateDestroyForbidden(true);
        event.firingState = firingState;
        ScriptingObjectPtr outerEvent = g_DeliveredEvent;
        if (boundEvent != nullptr)
            g_DeliveredEvent = boundEvent;
        ScriptingObjectPtr result = invocation.Invoke();
        SetImmediateDestroyForbidden(wasForbidden);
        if (result != nullptr && invocation.exception == nullptr)
            behaviour->TryStartCoroutineFromResult(method, result);
        event.firingState = nullptr;
        if (boundEvent != nullptr)
            SetAnimationHandleRecord(boundEvent, nullptr);
        g_DeliveredEvent = outerEvent;
    }
    return 1;
}

AnimationEvent* Event(ScriptingObjectPtr self)
{
    return static_cast<AnimationEvent*>(AnimationHandleRecord(self));
}

void AnimationEvent_CUSTOM_Create(ScriptingObjectPtr self)
{
    SetAnimationHandleRecord(self, new AnimationEvent());
    if (void* owned = AnimationHandleField(self, "m_Owned"))
    {
        const int32_t one = 1;
        std::memcpy(owned, &one, sizeof one);
    }
}

// Deletes an owned event and zeroes the handle's pointer.
void AnimationEvent_CUSTOM_Destroy(ScriptingObjectPtr self)
{
    AnimationEvent* event = Event(self);
    if (event == nullptr)
        return;
    SetAnimationHandleRecord(self, nullptr);
    delete event;
}

// Unbound handles read defaults and ignore writes.
float AnimationEvent_Get_Custom_PropTime(ScriptingObjectPtr self)
{
    AnimationEvent* e = Event(self);
    return e != nullptr ? e->time : 0.0f;
}
void AnimationEvent_Set_Custom_PropTime(ScriptingObjectPtr self, float value)
{
    if (AnimationEvent* e = Event(self))
        e->time = value;
}
ScriptingStringPtr AnimationEvent_Get_Custom_PropFunctionName(ScriptingObjectPtr self)
{
    AnimationEvent* e = Event(self);
    return CreateScriptingString(e != nullptr ? e->functionName.c_str() : "");
}
void AnimationEvent_Set_Custom_PropFunctionName(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    if (AnimationEvent* e = Event(self))
        e->functionName = ScriptingStringToUTF8(value).c_str();
}
ScriptingStringPtr AnimationEvent_Get_Custom_PropStringParameter(ScriptingObjectPtr self)
{
    AnimationEvent* e = Event(self);
    return CreateScriptingString(e != nullptr ? e->data.c_str() : "");
}
void AnimationEvent_Set_Custom_PropStringParameter(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    if (AnimationEvent* e = Event(self))
        e->data = ScriptingStringToUTF8(value).c_str();
}
float AnimationEvent_Get_Custom_PropFloatParameter(ScriptingObjectPtr self)
{
    AnimationEvent* e = Event(self);
    return e != nullptr ? e->floatParameter : 0.0f;
}
void AnimationEvent_Set_Custom_PropFloatParameter(ScriptingObjectPtr self, float value)
{
    if (AnimationEvent* e = Event(self))
        e->floatParameter = value;
}
int AnimationEvent_Get_Custom_PropIntParameter(ScriptingObjectPtr self)
{
    AnimationEvent* e = Event(self);
    return e != nullptr ? e->intParameter : 0;
}
void AnimationEvent_Set_Custom_PropIntParameter(ScriptingObjectPtr self, int value)
{
    if (AnimationEvent* e = Event(self))
        e->intParameter = value;
}
int AnimationEvent_Get_Custom_PropMessageOptions(ScriptingObjectPtr self)
{
    AnimationEvent* e = Event(self);
    return e != nullptr ? e->messageOptions : 0;
}
void AnimationEvent_Set_Custom_PropMessageOptions(ScriptingObjectPtr self, int value)
{
    if (AnimationEvent* e = Event(self))
        e->messageOptions = value;
}
ScriptingObjectPtr AnimationEvent_Get_Custom_PropObjectReferenceParameter(ScriptingObjectPtr self)
{
    AnimationEvent* e = Event(self);
    return e != nullptr ? GetOrCreateScriptingWrapper(e->objectReferenceParameter.Dereference()) : nullptr;
}
void AnimationEvent_Set_Custom_PropObjectReferenceParameter(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    if (AnimationEvent* e = Event(self))
        e->objectReferenceParameter = PPtr<Object>(value != nullptr ? GetScriptingObjectInstanceID(value) : 0);
}
}  // namespace

void RegisterAnimationEventBindings()
{
    SetAnimationEventDelivery(&DeliverAnimationEvent);
    RegisterInternalCall("QuarnEngine.AnimationEvent::Create", &AnimationEvent_CUSTOM_Create);
    RegisterInternalCall("QuarnEngine.AnimationEvent::Destroy", &AnimationEvent_CUSTOM_Destroy);
    RegisterInternalCall("QuarnEngine.AnimationEvent::get_time", &AnimationEvent_Get_Custom_PropTime);
    RegisterInternalCall("QuarnEngine.AnimationEvent::set_time", &AnimationEvent_Set_Custom_PropTime);
    RegisterInternalCall("QuarnEngine.AnimationEvent::get_functionName", &AnimationEvent_Get_Custom_PropFunctionName);
    RegisterInternalCall("QuarnEngine.AnimationEvent::set_functionName", &AnimationEvent_Set_Custom_PropFunctionName);
    RegisterInternalCall("QuarnEngine.AnimationEvent::get_stringParameter",
                         &AnimationEvent_Get_Custom_PropStringParameter);
    RegisterInternalCall("QuarnEngine.AnimationEvent::set_stringParameter",
                         &AnimationEvent_Set_Custom_PropStringParameter);
    RegisterInternalCall("QuarnEngine.AnimationEvent::get_floatParameter", &AnimationEvent_Get_Custom_PropFloatParameter);
    RegisterInternalCall("QuarnEngine.AnimationEvent::set_floatParameter", &AnimationEvent_Set_Custom_PropFloatParameter);
    RegisterInternalCall("QuarnEngine.AnimationEvent::get_intParameter", &AnimationEvent_Get_Custom_PropIntParameter);
    RegisterInternalCall("QuarnEngine.AnimationEvent::set_intParameter", &AnimationEvent_Set_Custom_PropIntParameter);
    RegisterInternalCall("QuarnEngine.AnimationEvent::get_messageOptions",
                         &AnimationEvent_Get_Custom_PropMessageOptions);
    RegisterInternalCall("QuarnEngine.AnimationEvent::set_messageOptions",
                         &AnimationEvent_Set_Custom_PropMessageOptions);
    RegisterInternalCall("QuarnEngine.AnimationEvent::get_objectReferenceParameter",
                         &AnimationEvent_Get_Custom_PropObjectReferenceParameter);
    RegisterInternalCall("QuarnEngine.AnimationEvent::set_objectReferenceParameter",
                         &AnimationEvent_Set_Custom_PropObjectReferenceParameter);
}
