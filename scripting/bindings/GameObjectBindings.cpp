// Natives of QuarnEngine.GameObject: creation, component lookups and adding, typed getters,
// activation, layer, finding by path, and script messages by method name.
#include <cstdio>
#include <cstring>

#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "core/TagManager.h"
#include "core/Transform.h"
#include "foundation/Log.h"
#include "foundation/MemoryLabel.h"
#include "scripting/InternalCalls.h"
#include "scripting/MonoScript.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingTypeRegistry.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/bindings/ComponentSearch.h"
#include "scripting/bindings/GameObjectCreation.h"
#include "scripting/bindings/GameObjectServices.h"

namespace
{

// The natives below that use their self argument resolve it here, and each tests the result for
// null before touching it. With no native object behind self, getters answer null, false or 0 and
// setters do nothing, so a call on a missing object passes without an exception from this step.
GameObject* SelfGameObject(ScriptingObjectPtr self)
{
    return ScriptingObjectToObject<GameObject>(self);
}

// The managed object comes first and is handed in as mono; this makes its native half and binds
// the two. When mono is null the game object is still created, only without that binding.
void GameObject_Internal_CreateGameObject(ScriptingObjectPtr mono, ScriptingStringPtr name)
{
    EngineString text;
    // A null name and an empty one end differently. Null is passed on as null, and
    // CreateGameObjectWithTransform then picks its default name, while an empty string is set as
    // the name as it is. The text is declared outside the if because its buffer must still be
    // alive during the creation call.
    if (name != nullptr)
        text = ScriptingStringToUTF8(name);
    GameObject* gameObject = CreateGameObjectWithTransform(name != nullptr ? text.c_str() : nullptr);
    if (gameObject != nullptr && mono != nullptr)
        BindScriptingWrapper(mono, gameObject);
}

ScriptingObjectPtr GameObject_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    GameObject* gameObject = SelfGameObject(self);
    if (gameObject == nullptr)
        return nullptr;
    return GetComponentOfSystemType(*gameObject, type);
}

// An engine component class by name (it or a derived class), else a script registered under that
// class name (a live behaviour whose class is it or a subclass); null otherwise.
ScriptingObjectPtr GameObject_GetComponentByName(ScriptingObjectPtr self, ScriptingStringPtr typeName)
{
    GameObject* gameObject = SelfGameObject(self);
    if (gameObject == nullptr)
        return nullptr;
    const EngineString name = ScriptingStringToUTF8(typeName);
    const int classID = ClassNameToID(name.c_str());
    // An engine component class settles the lookup: the result of FindComponentOfClass is returned
    // even when it found nothing, and scripts of the same name are not tried. An unknown name
    // (-1), or an engine class that is not a component, goes on to the script lookup. The -1 test
    // has to come first so that IsDerivedFrom is not asked about it.
    if (classID != -1 && IsDerivedFrom(classID, Component::kClassID))
        return GetOrCreateScriptingWrapper(FindComponentOfClass(*gameObject, classID));

    ScriptingManager* manager = GetScriptingManagerIfExists();
    // Each step of this chain may come up empty: no manager, no script for the name, or no class
    // in the script. All three end as a null klass, so the one test after the chain covers them.
    MonoScript* script = manager != nullptr ? manager->GetScriptForClassName(name.c_str()) : nullptr;
    ScriptingClassPtr klass = script != nullptr ? script->GetScriptClass() : nullptr;
    if (klass == nullptr)
        return nullptr;
    // The first match in component order wins. With a transform at index 0, a behaviour without a
    // managed instance at 1 and a behaviour of a matching class at 2, the first is passed over by
    // its class ID, the second by its null instance, and the third is returned.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (gameObject->GetComponentClassIDAtIndex(i) != kMonoBehaviourClassID)
            continue;
        Component* behaviour = gameObject->GetComponentPtrAtIndex(i);
        // Only an instance that already exists is read; none is created during a lookup. A
        // behaviour without one cannot be tested against klass and is skipped.
        ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetCachedScriptingObject() : nullptr;
        if (instance != nullptr && ScriptingClassIsSubclassOf(GetScriptingObjectClass(instance), klass))
            return instance;
    }
    return nullptr;
}

bool GameObject_get_isStatic(ScriptingObjectPtr self)
{
    GameObject* gameObject = SelfGameObject(self);
    return gameObject != nullptr && gameObject->GetIsStatic();
}

void GameObject_set_isStatic(ScriptingObjectPtr self, bool value)
{
    if (GameObject* gameObject = SelfGameObject(self))
        gameObject->SetIsStatic(value);
}

bool GameObject_get_isStaticBatchable(ScriptingObjectPtr self)
{
    GameObject* gameObject = SelfGameObject(self);
    return gameObject != nullptr && gameObject->IsStaticBatchable();
}

// The search options are handed on unchanged. A missing game object gives a null array here, not
// one of length zero.
ScriptingArrayPtr GameObject_GetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                   bool useSearchTypeAsArrayReturnType, bool recursive,
                                                   bool includeInactive)
{
    GameObject* gameObject = SelfGameObject(self);
    if (gameObject == nullptr)
        return nullptr;
    return GetComponentsOfSystemType(*gameObject, type, useSearchTypeAsArrayReturnType, recursive, includeInactive);
}

template <int ClassID, bool Exact>
ScriptingObjectPtr GameObject_GetTyped(ScriptingObjectPtr self)
{
    // Each pair of template arguments makes a separate function that takes only self, which is why
    // one body can be registered for many properties. With Exact true only a component of that
    // very class ID counts; with false a component of a derived class is accepted as well, so
    // get_collider can answer with a more specific collider.
    GameObject* gameObject = SelfGameObject(self);
    if (gameObject == nullptr)
        return nullptr;
    Component* found = Exact ? FindComponentWithExactClassID(*gameObject, ClassID) : FindComponentOfClass(*gameObject, ClassID);
    return GetOrCreateScriptingWrapper(found);
}

int GameObject_get_layer(ScriptingObjectPtr self)
{
    GameObject* gameObject = SelfGameObject(self);
    // A missing object reads as layer 0, which a caller cannot tell from an object that really is
    // on layer 0.
    return gameObject != nullptr ? (int)gameObject->GetLayer() : 0;
}

void GameObject_set_layer(ScriptingObjectPtr self, int value)
{
    if (GameObject* gameObject = SelfGameObject(self))
        gameObject->SetLayer(value);
}

// Registered for both get_active and get_activeInHierarchy, so the two properties give the same
// answer. The object's own flag is read by GameObject_get_activeSelf.
bool GameObject_get_activeInHierarchy(ScriptingObjectPtr self)
{
    GameObject* gameObject = SelfGameObject(self);
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// Registered for both set_active and SetActive. A script that writes active and reads it back goes
// through this setter and then through GameObject_get_activeInHierarchy, not through the getter of
// the object's own flag.
void GameObject_SetActive(ScriptingObjectPtr self, bool value)
{
    if (GameObject* gameObject = SelfGameObject(self))
        gameObject->SetActive(value ? 1 : 0);
}

bool GameObject_get_activeSelf(ScriptingObjectPtr self)
{
    GameObject* gameObject = SelfGameObject(self);
    return gameObject != nullptr && gameObject->IsSelfActive();
}

void GameObject_SetActiveRecursively(ScriptingObjectPtr self, bool state)
{
    if (GameObject* gameObject = SelfGameObject(self))
        gameObject->SetActiveRecursively(state);
}

// The tag number of a defined tag name; otherwise -1 with QuarnException "Tag: %s is not
// defined!" pending.
int StringToTagChecked(ScriptingStringPtr tag)
{
    const EngineString name = ScriptingStringToUTF8(tag);
    const int number = TagManager::StringToTag(name);
    // Raising only leaves the exception pending, and control runs on to the return below. Callers
    // therefore have to test for -1 and leave at once; they must not use the number as a tag.
    if (number == -1)
        RaiseQuarnException("Tag: %s is not defined!", name.c_str());
    return number;
}

ScriptingStringPtr GameObject_get_tag(ScriptingObjectPtr self)
{
    // Two failures are kept apart: a missing game object gives null quietly, while a tag number
    // without a name gives null with an exception pending.
    GameObject* gameObject = SelfGameObject(self);
    if (gameObject == nullptr)
        return nullptr;
    const EngineString name = TagManager::TagToString(gameObject->GetTag());
    if (name.empty())
    {
        RaiseQuarnException("GameObject has undefined tag!");
        return nullptr;
    }
    return ScriptingStringFromUTF8(name.c_str());
}

void GameObject_set_tag(ScriptingObjectPtr self, ScriptingStringPtr tag)
{
    // The name is checked before self, so an undefined tag raises even when the game object is
    // gone. The early return also keeps -1 away from the cast below, which would turn it into
    // 65535 and store that as the tag.
    const int number = StringToTagChecked(tag);
    if (number == -1)
        return;
    if (GameObject* gameObject = SelfGameObject(self))
        gameObject->SetTag((uint16_t)number);
}

bool GameObject_CompareTag(ScriptingObjectPtr self, ScriptingStringPtr tag)
{
    // An undefined tag does not simply compare as unequal: false is returned with the exception
    // pending. With -1 ruled out, the number can be compared as unsigned; otherwise it would
    // become 4294967295.
    const int number = StringToTagChecked(tag);
    if (number == -1)
        return false;
    GameObject* gameObject = SelfGameObject(self);
    return gameObject != nullptr && gameObject->GetTag() == (uint32_t)number;
}

// The active tagged game objects with the tag, in list order; untagged objects are never in the
// list.
template <typename Visit>
void ForEachActiveTagged(int tag, Visit visit)
{
    Quarn::GameObjectLists* lists = Quarn::GetGameObjectLists();
    if (lists == nullptr)
        return;
    // The list is a ring whose head is lists->tagged itself, so the walk ends on coming back to
    // the head, and an empty ring takes no turns. The head is not an entry and its owner is not
    // looked at. Since visit stands last in the condition, it is called only for owners with the
    // right tag, and it returns false to stop the walk. The next link is read after visit returns,
    // so visit must not unlink or destroy the object it is given.
    for (Quarn::GameObjectListNode* node = lists->tagged.next; node != nullptr && node != &lists->tagged; node = node->next)
        if (node->owner != nullptr && node->owner->GetTag() == (uint32_t)tag && !visit(node->owner))
            return;
}

ScriptingObjectPtr GameObject_FindGameObjectWithTag(ScriptingStringPtr tag)
{
    const int number = StringToTagChecked(tag);
    if (number == -1)
        return nullptr;
    GameObject* found = nullptr;
    // Returning false stops at the first match. If the owners in the list carry the tags 3, 5 and
    // 5 and the number is 5, the first is skipped, the second is found and the third is not
    // reached.
    ForEachActiveTagged(number, [&](GameObject* gameObject) {
        found = gameObject;
        return false;
    });
    return GetOrCreateScriptingWrapper(found);
}

ScriptingArrayPtr GameObject_FindGameObjectsWithTag(ScriptingStringPtr tag)
{
    // One list for every call: all calls come from the main thread.
    static dynamic_array<GameObject*>* const found = new dynamic_array<GameObject*>();
    // The list outlives the call and still holds the pointers of the previous one, some of which
    // may belong to objects destroyed since. Without this clear they would turn up in the new
    // result.
    found->clear();
    const int number = StringToTagChecked(tag);
    if (number == -1)
        return nullptr;
    // The walk only gathers pointers; wrappers are made after it has ended, so no managed object
    // is created while the list is being followed. Returning true keeps the walk going to the end.
    ForEachActiveTagged(number, [&](GameObject* gameObject) {
        found->push_back(gameObject);
        return true;
    });
    // The array needs its length at creation, hence the gathering beforehand. A defined tag that
    // no active object carries asks for an array of length 0, so null is left for an undefined tag
    // or a failed creation.
    ScriptingArrayPtr array = CreateScriptingArray(GetScriptingClassForClassID(GameObject::kClassID), found->size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < found->size(); ++i)
        SetScriptingArrayElement(array, i, GetOrCreateScriptingWrapper((*found)[i]));
    return array;
}

ScriptingObjectPtr GameObject_Find(ScriptingStringPtr name)
{
    const EngineString path = ScriptingStringToUTF8(name);
    // The search yields a transform, while the script expects the game object, so the wrapper is
    // made for the transform's owner.
    Transform* found = FindGameObjectByPath(path.c_str());
    return found != nullptr ? GetOrCreateScriptingWrapper(found->GetGameObjectPtr()) : nullptr;
}

// The trailing int belongs to the signature of all three message natives but is not read in any of
// them, so its value changes nothing.
void GameObject_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int)
{
    // The converted method name is a temporary that lives until the end of this statement. Its
    // pointer is good for the duration of the call, including whatever the called scripts do, but
    // must not be kept afterwards. The same holds for the two natives below.
    if (GameObject* gameObject = SelfGameObject(self))
        SendMessageToScripts(*gameObject, ScriptingStringToUTF8(methodName).c_str(), value);
}

void GameObject_SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int)
{
    if (GameObject* gameObject = SelfGameObject(self))
        SendMessageUpwardsToScripts(*gameObject, ScriptingStringToUTF8(methodName).c_str(), value);
}

void GameObject_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int)
{
    if (GameObject* gameObject = SelfGameObject(self))
        BroadcastMessageToScripts(*gameObject, ScriptingStringToUTF8(methodName).c_str(), value);
}

ScriptingObjectPtr GameObject_AddComponent(ScriptingObjectPtr self, ScriptingStringPtr className)
{
    GameObject* gameObject = SelfGameObject(self);
    if (gameObject == nullptr)
        return nullptr;
    // Unlike an undefined tag, a refusal is not raised by AddComponentByName: it returns null and
    // logs the reason, so a script has to check the result.
    return AddComponentByName(*gameObject, ScriptingStringToUTF8(className).c_str());
}

ScriptingObjectPtr GameObject_Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr componentType)
{
    GameObject* gameObject = SelfGameObject(self);
    if (gameObject == nullptr)
        return nullptr;
    return AddComponentByType(*gameObject, componentType);
}

// Both hooks are empty until the setters at the end of this file fill them. Until then
// CreatePrimitive returns null and SampleAnimation does nothing, without a message in either case.
PrimitiveFactory g_PrimitiveFactory;
AnimationClipSampler g_AnimationClipSampler;
constexpr int kPrimitiveTypeCount = 6;

// Any value outside the six primitives creates nothing.
ScriptingObjectPtr GameObject_CreatePrimitive(int type)
{
    // Types 0 to 5 pass; -1 and 6 are turned away before the call, so an installed factory is
    // asked only for values in that range.
    if (type < 0 || type >= kPrimitiveTypeCount || g_PrimitiveFactory == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(g_PrimitiveFactory(type));
}

// Both this and the clip must exist.
void GameObject_SampleAnimation(ScriptingObjectPtr self, ScriptingObjectPtr clip, float time)
{
    GameObject* gameObject = SelfGameObject(self);
    if (gameObject == nullptr)
        return;
    // The clip is resolved as a plain Object and only its existence is tested. The sampler gets it
    // as that type, so telling what kind of object it is falls to the sampler.
    Object* clipObject = ScriptingObjectToObject<Object>(clip);
    if (clipObject == nullptr)
        return;
    if (g_AnimationClipSampler != nullptr)
        g_AnimationClipSampler(*gameObject, *clipObject, time);
}

// Neither this nor the clip is looked up: the calls only say they are gone.
void GameObject_PlayAnimation(ScriptingObjectPtr, ScriptingObjectPtr)
{
    // The call stays registered so that scripts using it still find a native; all it does is log
    // an error entry and return.
    LogMessage("gameObject.PlayAnimation(); is not supported anymore. Use animation.Stop();", 0, "", 384,
               kLogModeError, 0, 0);
}

void GameObject_StopAnimation(ScriptingObjectPtr)
{
    LogMessage("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();", 0, "", 390,
               kLogModeError, 0, 0);
}
}

// The last factory set is the one used, and passing null switches CreatePrimitive off again.
void SetPrimitiveFactory(PrimitiveFactory factory)
{
    g_PrimitiveFactory = factory;
}

void SetAnimationClipSampler(AnimationClipSampler sampler)
{
    g_AnimationClipSampler = sampler;
}

// The natives sit in an unnamed namespace, so this table is the way scripts reach them. The string
// is what ties a managed method to its function: a native can be renamed freely, but a changed
// string leaves the managed method unbound, and a changed parameter list has to be matched on the
// managed side.
void RegisterGameObjectBindings()
{
    RegisterInternalCall("QuarnEngine.GameObject::Internal_CreateGameObject", &GameObject_Internal_CreateGameObject);
    RegisterInternalCall("QuarnEngine.GameObject::GetComponent", &GameObject_GetComponent);
    RegisterInternalCall("QuarnEngine.GameObject::GetComponentByName", &GameObject_GetComponentByName);
    RegisterInternalCall("QuarnEngine.GameObject::get_isStatic", &GameObject_get_isStatic);
    RegisterInternalCall("QuarnEngine.GameObject::set_isStatic", &GameObject_set_isStatic);
    RegisterInternalCall("QuarnEngine.GameObject::get_isStaticBatchable", &GameObject_get_isStaticBatchable);
    RegisterInternalCall("QuarnEngine.GameObject::GetComponentsInternal", &GameObject_GetComponentsInternal);
    // The transform, camera, light and animation getters pass true and accept only that exact
    // class. The getters from get_rigidbody on pass false and accept derived classes too.
    RegisterInternalCall("QuarnEngine.GameObject::get_transform", &GameObject_GetTyped<kTransformClassID, true>);
    RegisterInternalCall("QuarnEngine.GameObject::get_camera", &GameObject_GetTyped<kCameraClassID, true>);
    RegisterInternalCall("QuarnEngine.GameObject::get_light", &GameObject_GetTyped<kLightClassID, true>);
    RegisterInternalCall("QuarnEngine.GameObject::get_animation", &GameObject_GetTyped<kAnimationClassID, true>);
    RegisterInternalCall("QuarnEngine.GameObject::get_rigidbody", &GameObject_GetTyped<kRigidbodyClassID, false>);
    RegisterInternalCall("QuarnEngine.GameObject::get_rigidbody2D", &GameObject_GetTyped<kRigidbody2DClassID, false>);
    RegisterInternalCall("QuarnEngine.GameObject::get_constantForce", &GameObject_GetTyped<kConstantForceClassID, false>);
    RegisterInternalCall("QuarnEngine.GameObject::get_renderer", &GameObject_GetTyped<kRendererClassID, false>);
    RegisterInternalCall("QuarnEngine.GameObject::get_audio", &GameObject_GetTyped<kAudioSourceClassID, false>);
    RegisterInternalCall("QuarnEngine.GameObject::get_guiText", &GameObject_GetTyped<kGUITextClassID, false>);
    RegisterInternalCall("QuarnEngine.GameObject::get_networkView", &GameObject_GetTyped<kNetworkViewClassID, false>);
    RegisterInternalCall("QuarnEngine.GameObject::get_guiElement", &GameObject_GetTyped<kGUIElementClassID, false>);
    RegisterInternalCall("QuarnEngine.GameObject::get_guiTexture", &GameObject_GetTyped<kGUITextureClassID, false>);
    RegisterInternalCall("QuarnEngine.GameObject::get_collider", &GameObject_GetTyped<kColliderClassID, false>);
    RegisterInternalCall("QuarnEngine.GameObject::get_collider2D", &GameObject_GetTyped<kCollider2DClassID, false>);
    RegisterInternalCall("QuarnEngine.GameObject::get_hingeJoint", &GameObject_GetTyped<kHingeJointClassID, false>);
    RegisterInternalCall("QuarnEngine.GameObject::get_particleEmitter", &GameObject_GetTyped<kParticleEmitterClassID, false>);
    RegisterInternalCall("QuarnEngine.GameObject::get_particleSystem", &GameObject_GetTyped<kParticleSystemClassID, false>);
    RegisterInternalCall("QuarnEngine.GameObject::get_layer", &GameObject_get_layer);
    RegisterInternalCall("QuarnEngine.GameObject::set_layer", &GameObject_set_layer);
    RegisterInternalCall("QuarnEngine.GameObject::get_active", &GameObject_get_activeInHierarchy);
    RegisterInternalCall("QuarnEngine.GameObject::set_active", &GameObject_SetActive);
    RegisterInternalCall("QuarnEngine.GameObject::SetActive", &GameObject_SetActive);
    RegisterInternalCall("QuarnEngine.GameObject::get_activeSelf", &GameObject_get_activeSelf);
    RegisterInternalCall("QuarnEngine.GameObject::get_activeInHierarchy", &GameObject_get_activeInHierarchy);
    RegisterInternalCall("QuarnEngine.GameObject::SetActiveRecursively", &GameObject_SetActiveRecursively);
    RegisterInternalCall("QuarnEngine.GameObject::get_tag", &GameObject_get_tag);
    RegisterInternalCall("QuarnEngine.GameObject::set_tag", &GameObject_set_tag);
    RegisterInternalCall("QuarnEngine.GameObject::CompareTag", &GameObject_CompareTag);
    RegisterInternalCall("QuarnEngine.GameObject::FindGameObjectWithTag", &GameObject_FindGameObjectWithTag);
    RegisterInternalCall("QuarnEngine.GameObject::FindGameObjectsWithTag", &GameObject_FindGameObjectsWithTag);
    RegisterInternalCall("QuarnEngine.GameObject::Find", &GameObject_Find);
    RegisterInternalCall("QuarnEngine.GameObject::SendMessage", &GameObject_SendMessage);
    RegisterInternalCall("QuarnEngine.GameObject::SendMessageUpwards", &GameObject_SendMessageUpwards);
    RegisterInternalCall("QuarnEngine.GameObject::BroadcastMessage", &GameObject_BroadcastMessage);
    RegisterInternalCall("QuarnEngine.GameObject::AddComponent", &GameObject_AddComponent);
    RegisterInternalCall("QuarnEngine.GameObject::Internal_AddComponentWithType", &GameObject_Internal_AddComponentWithType);
    RegisterInternalCall("QuarnEngine.GameObject::PlayAnimation", &GameObject_PlayAnimation);
    RegisterInternalCall("QuarnEngine.GameObject::StopAnimation", &GameObject_StopAnimation);
    RegisterInternalCall("QuarnEngine.GameObject::CreatePrimitive", &GameObject_CreatePrimitive);
    RegisterInternalCall("QuarnEngine.GameObject::SampleAnimation", &GameObject_SampleAnimation);
}
