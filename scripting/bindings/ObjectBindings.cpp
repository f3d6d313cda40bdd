// Natives of QuarnEngine.Object: equality, name, hide flags, text form, finding by type, cloning,
// destruction and keeping across level loads.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/ClassIDs.h"
#include "core/Behaviour.h"
#include "core/ClassRegistry.h"
#include "core/CloneObject.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/LiveObject.h"
#include "core/Object.h"
#include "core/ObjectReferences.h"
#include "core/GameManager.h"
#include "core/Transform.h"
#include "foundation/DynamicArray.h"
#include "foundation/Log.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"
#include "player/GameObjectUtility.h"
#include "player/LevelSwitching.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingTypeRegistry.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoScript.h"
#include "scripting/bindings/ObjectBindings.h"

namespace
{
constexpr int kHideFlagDontSave = 4;

bool Object_CompareBaseObjectsInternal(ScriptingObjectPtr lhs, ScriptingObjectPtr rhs)
{
    return CompareBaseObjects(lhs, rhs);
}

ScriptingStringPtr Object_get_name(ScriptingObjectPtr self)
{
    Object* object = ScriptingObjectToObject<Object>(self);
    if (object == nullptr)
        return nullptr;
    return ScriptingStringFromUTF8(object->GetName());
}

void Object_set_name(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Object* object = ScriptingObjectToObject<Object>(self);
    if (object == nullptr)
        return;
    object->SetName(ScriptingStringToUTF8(name).c_str());
}

void Object_set_hideFlags(ScriptingObjectPtr self, int flags)
{
    Object* object = ScriptingObjectToObject<Object>(self);
    if (object == nullptr)
        return;
    object->SetHideFlags(flags);
}

// "name (type name)": a behaviour's type name is its script's full class name (empty without a
// script); any other object's is "QuarnEngine." and its engine class name.
ScriptingStringPtr Object_ToString(ScriptingObjectPtr self)
{
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    if (object == nullptr)
        return CreateScriptingString("null");
    std::string typeName;
    if (object->GetClassID() == kMonoBehaviourClassID)
        typeName = static_cast<MonoBehaviour*>(object)->GetScriptFullClassName().c_str();
    else
    {
        typeName = std::string("QuarnEngine.") + object->GetClassName();
    }
    const std::string text = std::string(object->GetName()) + " (" + typeName + ")";
    return ScriptingStringFromUTF8(text.c_str());
}

}

ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr type, FindObjectsMode mode)
{
    ScriptingClassPtr klass = GetScriptingClassFromSystemType(type);
    if (klass == nullptr)
    {
        LogMessage("FindAllObjectsOfType: Invalid Type", 0, "", 0, kLogModeError, 0, 0);
        return nullptr;
    }
    const int classID = GetEngineClassIDOfScriptingClass(klass);
    if (classID == -1)
    {
        const std::string text = std::string("FindAllObjectsOfType: The type has to be derived from QuarnEngine.Object. Type is ") +
                                 GetScriptingClassName(klass) + ".";
        LogMessage(text.c_str(), 0, "", 0, kLogModeError, 0, 0);
        return nullptr;
    }

    dynamic_array<int32_t> instanceIDs;
    Object::FindAllDerivedObjects(classID, &instanceIDs, true);
    dynamic_array<ScriptingObjectPtr> kept;
    kept.reserve(instanceIDs.size());
    for (int32_t instanceID : instanceIDs)
    {
        Object* object = InstanceIDToObjectOrLoad(instanceID);
        if (object == nullptr)
            continue;
        if (mode == kFindSceneObjects)
        {
            if ((object->GetHideFlags() & kHideFlagDontSave) != 0 || object->IsPersistent())
                continue;
            if (GameObject* gameObject = DynamicCastObject<GameObject>(object))
            {
                if (!gameObject->IsActiveInHierarchy())
                    continue;
            }
            else if (Component* component = DynamicCastObject<Component>(object))
            {
                // A scriptable object is a behaviour without a game object: it is always kept.
                MonoBehaviour* behaviour = DynamicCastObject<MonoBehaviour>(object);
                const bool scriptable = behaviour != nullptr && behaviour->GetScriptKind() == kScriptKindScriptableObject;
                if (!scriptable && !component->IsActive())
                    continue;
            }
        }
        ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(object);
        if (wrapper == nullptr)
            continue;
        const int objectClassID = object->GetClassID();
        if ((IsDerivedFrom(objectClassID, kMonoBehaviourClassID) || IsDerivedFrom(objectClassID, kCubemapClassID)) &&
            !ScriptingClassIsSubclassOf(GetScriptingObjectClass(wrapper), klass))
            continue;
        kept.push_back(wrapper);
    }

    ScriptingArrayPtr array = CreateScriptingArray(klass, kept.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < kept.size(); ++i)
        SetScriptingArrayElement(array, i, kept[i]);
    return array;
}

namespace
{
ScriptingArrayPtr Object_FindObjectsOfType(ScriptingObjectPtr type)
{
    return FindAllObjectsOfType(type, kFindSceneObjects);
}

ScriptingArrayPtr Resources_FindObjectsOfTypeAll(ScriptingObjectPtr type)
{
    return FindAllObjectsOfType(type, kFindAllObjects);
}

// The copy's managed object; the original is looked up strictly.
ScriptingObjectPtr Object_Internal_CloneSingle(ScriptingObjectPtr data)
{
    Object* original = ScriptingObjectToObject<Object>(data);
    if (original == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(CloneObject(*original));
}

// The copy's root is placed at the pose before the copies wake.
ScriptingObjectPtr Object_INTERNAL_CALL_Internal_InstantiateSingle(ScriptingObjectPtr data, const Vector3f* position,
                                                                   const Quaternionf* rotation)
{
    Object* original = ScriptingObjectToObject<Object>(data);
    if (original == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(InstantiateObject(*original, *position, *rotation));
}

// The behaviours' OnDisable may destroy any of them or the game object: the walk goes on after
// each where it now stands; false once the game object is gone.
bool DisableBehaviours(GameObject& gameObject)
{
    const LiveObject self(gameObject);
    for (int i = 0; i < gameObject.GetComponentCount();)
    {
        Behaviour* behaviour = DynamicCastObject<Behaviour>(gameObject.GetComponentPtrAtIndex(i));
        if (behaviour == nullptr)
        {
            ++i;
            continue;
        }
        const int32_t calledID = behaviour->GetInstanceID();
        behaviour->SetEnabled(false);
        if (!self.IsAlive())
            return false;
        i = gameObject.ComponentIndexAfterCall(i, calledID);
    }
    return true;
}

// The object of the instance ID is destroyed after the delay (a missing one is ignored). Without a
// delay it stops taking part at once: a behaviour is disabled, and so are the behaviours of a game
// object and of its direct children.
void DestroyObjectFromScript(int32_t instanceID, float delay)
{
    if (!IsApplicationPlaying())
    {
        LogMessage("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you "
                   "really want to destroy something in edit mode. Since this will destroy objects permanently.",
                   0, "", 0, kLogModeError, 0, 0);
        return;
    }
    Object* object = InstanceIDToObjectOrLoad(instanceID);
    if (object == nullptr)
        return;
    if (delay <= 0.0f)
    {
        // OnDisable may destroy the object at once: then there is nothing left to destroy.
        const LiveObject alive(*object);
        if (Behaviour* behaviour = DynamicCastObject<Behaviour>(object))
            behaviour->SetEnabled(false);
        else if (GameObject* gameObject = DynamicCastObject<GameObject>(object))
        {
            if (DisableBehaviours(*gameObject))
                if (Transform* transform = gameObject->QueryTransform())
                    transform->ForEachChildAcrossCalls([](Transform& child) {
                        if (GameObject* childObject = child.GetGameObjectPtr())
                            DisableBehaviours(*childObject);
                    });
        }
        if (!alive.IsAlive())
            return;
    }
    DestroyObjectDelayed(object, delay);
}

// The handle is not resolved: a null reference names instance ID 0, which nothing has.
void Object_Destroy(ScriptingObjectPtr object, float delay)
{
    DestroyObjectFromScript(object != nullptr ? GetScriptingObjectInstanceID(object) : 0, delay);
}

// The asset flag has no effect.
void Object_DestroyImmediate(ScriptingObjectPtr object, bool allowDestroyingAssets)
{
    (void)allowDestroyingAssets;
    if (Object* found = ScriptingObjectToObjectLenient<Object>(object))
        DestroyObjectImmediate(found, false);
}

void Object_DontDestroyOnLoad(ScriptingObjectPtr target)
{
    if (Object* found = ScriptingObjectToObjectLenient<Object>(target))
        MarkDontDestroyOnLoad(found);
}
}

void RegisterObjectBindings()
{
    RegisterInternalCall("QuarnEngine.Object::CompareBaseObjectsInternal", &Object_CompareBaseObjectsInternal);
    RegisterInternalCall("QuarnEngine.Object::get_name", &Object_get_name);
    RegisterInternalCall("QuarnEngine.Object::set_name", &Object_set_name);
    RegisterInternalCall("QuarnEngine.Object::set_hideFlags", &Object_set_hideFlags);
    RegisterInternalCall("QuarnEngine.Object::ToString", &Object_ToString);
    RegisterInternalCall("QuarnEngine.Object::FindObjectsOfType", &Object_FindObjectsOfType);
    RegisterInternalCall("QuarnEngine.Resources::FindObjectsOfTypeAll", &Resources_FindObjectsOfTypeAll);
    RegisterInternalCall("QuarnEngine.Object::Internal_CloneSingle", &Object_Internal_CloneSingle);
    RegisterInternalCall("QuarnEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
                         &Object_INTERNAL_CALL_Internal_InstantiateSingle);
    RegisterInternalCall("QuarnEngine.Object::Destroy", &Object_Destroy);
    RegisterInternalCall("QuarnEngine.Object::DestroyImmediate", &Object_DestroyImmediate);
    RegisterInternalCall("QuarnEngine.Object::DontDestroyOnLoad", &Object_DontDestroyOnLoad);
}
