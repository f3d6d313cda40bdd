// Natives of QuarnEngine.Component: its game object, typed sibling getters, component lookups by
// type and script messages to the game object.
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/bindings/ComponentSearch.h"

namespace
{
const char* const kNotAttached = "The component is not attached to any game object!";

// The game object of `this`; null (with the exception pending) for a dead handle or a detached
// component.
GameObject* AttachedGameObject(ScriptingObjectPtr self)
{
    Component* component = ScriptingObjectToObject<Component>(self);
    if (component == nullptr)
        return nullptr;
    // A live component may have no game object. That case raises its exception here, so callers
    // just return on null.
    GameObject* gameObject = component->GetGameObjectPtr();
    if (gameObject == nullptr)
        RaiseQuarnException("%s", kNotAttached);
    return gameObject;
}

// Class and matching rule are template arguments because the internal call receives only the
// handle: each registration below instantiates a function of its own for its class.
template <int ClassID, bool Exact>
ScriptingObjectPtr Component_GetSibling(ScriptingObjectPtr self)
{
    GameObject* gameObject = AttachedGameObject(self);
    if (gameObject == nullptr)
        return nullptr;
    // With Exact the component must be of ClassID itself; without it a derived class also serves,
    // which getters for base classes such as the renderer and the collider rely on.
    Component* found = Exact ? FindComponentWithExactClassID(*gameObject, ClassID) : FindComponentOfClass(*gameObject, ClassID);
    return GetOrCreateScriptingWrapper(found);
}

// Does not go through AttachedGameObject, so a detached component does not raise the kNotAttached
// message here; its null game object goes straight to the wrapper call.
ScriptingObjectPtr Component_InternalGetGameObject(ScriptingObjectPtr self)
{
    Component* component = ScriptingObjectToObject<Component>(self);
    if (component == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(component->GetGameObjectPtr());
}

ScriptingObjectPtr Component_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    GameObject* gameObject = AttachedGameObject(self);
    if (gameObject == nullptr)
        return nullptr;
    // A null type is reported inside this call, after the component has been checked, so a
    // detached component raises its own exception first.
    return GetComponentOfSystemType(*gameObject, type);
}

// Only this game object, inactive or not; the array's element class is the type's class.
ScriptingArrayPtr Component_GetComponentsWithCorrectReturnType(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    GameObject* gameObject = AttachedGameObject(self);
    if (gameObject == nullptr)
        return nullptr;
    // The flags are typedArray = true, recursive = false and includeInactive = true.
    return GetComponentsOfSystemType(*gameObject, type, true, false, true);
}

// The options are not looked at, and the result that tells whether a script was called is dropped,
// so a message without a receiver passes silently.
void Component_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int options)
{
    (void)options;
    GameObject* gameObject = AttachedGameObject(self);
    if (gameObject == nullptr)
        return;
    // The temporary UTF-8 string lives until the end of the full statement, so the name stays
    // valid while the receivers run. The component is not touched afterwards, as a receiver may
    // destroy it.
    SendMessageToScripts(*gameObject, ScriptingStringToUTF8(methodName).c_str(), value);
}

// Works as SendMessage does but goes on to the children; the game object's own scripts are called
// before theirs.
void Component_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value,
                                int options)
{
    (void)options;
    GameObject* gameObject = AttachedGameObject(self);
    if (gameObject == nullptr)
        return;
    BroadcastMessageToScripts(*gameObject, ScriptingStringToUTF8(methodName).c_str(), value);
}
}

void RegisterComponentBindings()
{
    // The names must match what the script side declares, so a name or a function signature can
    // change only together with that side.
    RegisterInternalCall("QuarnEngine.Component::InternalGetTransform", &Component_GetSibling<kTransformClassID, true>);
    RegisterInternalCall("QuarnEngine.Component::get_rigidbody", &Component_GetSibling<kRigidbodyClassID, false>);
    RegisterInternalCall("QuarnEngine.Component::get_rigidbody2D", &Component_GetSibling<kRigidbody2DClassID, false>);
    RegisterInternalCall("QuarnEngine.Component::get_camera", &Component_GetSibling<kCameraClassID, true>);
    RegisterInternalCall("QuarnEngine.Component::get_light", &Component_GetSibling<kLightClassID, true>);
    RegisterInternalCall("QuarnEngine.Component::get_animation", &Component_GetSibling<kAnimationClassID, true>);
    RegisterInternalCall("QuarnEngine.Component::get_renderer", &Component_GetSibling<kRendererClassID, false>);
    RegisterInternalCall("QuarnEngine.Component::get_audio", &Component_GetSibling<kAudioSourceClassID, false>);
    RegisterInternalCall("QuarnEngine.Component::get_guiText", &Component_GetSibling<kGUITextClassID, false>);
    RegisterInternalCall("QuarnEngine.Component::get_guiTexture", &Component_GetSibling<kGUITextureClassID, false>);
    RegisterInternalCall("QuarnEngine.Component::get_collider", &Component_GetSibling<kColliderClassID, false>);
    RegisterInternalCall("QuarnEngine.Component::InternalGetGameObject", &Component_InternalGetGameObject);
    RegisterInternalCall("QuarnEngine.Component::GetComponent", &Component_GetComponent);
    RegisterInternalCall("QuarnEngine.Component::GetComponentsWithCorrectReturnType",
                         &Component_GetComponentsWithCorrectReturnType);
    RegisterInternalCall("QuarnEngine.Component::SendMessage", &Component_SendMessage);
    RegisterInternalCall("QuarnEngine.Component::BroadcastMessage", &Component_BroadcastMessage);
}
