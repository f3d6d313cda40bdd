#include "scripting/bindings/ComponentSearch.h"

#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "core/Object.h"
#include "core/Transform.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingTypeRegistry.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingInvocation.h"

namespace
{
// A native list's first growth.
constexpr size_t kFirstGrowth = 10;

// Calls a message method with the value; an iterator result runs as a coroutine of the behaviour
// and an exception is logged with the behaviour as context. The method may destroy the behaviour
// itself: nothing of it is touched after the call unless it still exists.
void CallMessageMethod(MonoBehaviour& behaviour, ScriptingMethod* method, ScriptingObjectPtr value)
{
    const int32_t instanceID = behaviour.GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = behaviour.CallMethod(method, value, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, instanceID, nullptr);
        return;
    }
    if (result == nullptr || FindObjectInIDMap(instanceID) != &behaviour)
        return;
    behaviour.TryStartCoroutineFromResult(method, result);
}

bool MatchesExactly(int classID)
{
    return classID == kTransformClassID || classID == kCameraClassID || classID == kAnimationClassID;
}

void Collect(GameObject& gameObject, const ComponentSearchType& type, bool recursive, bool includeInactive,
             dynamic_array<Component*>& out)
{
    if (includeInactive || gameObject.IsActiveInHierarchy())
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (!ComponentMatches(type, gameObject, i))
                continue;
            if (out.capacity() == 0)
                out.reserve(kFirstGrowth);
            out.push_back(gameObject.GetComponentPtrAtIndex(i));
        }
    }
    if (!recursive)
        return;
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        if (child == nullptr)
            continue;
        if (GameObject* childObject = child->GetGameObjectPtr())
            Collect(*childObject, type, true, includeInactive, out);
    }
}
}

ComponentSearchType ResolveComponentSearchType(ScriptingObjectPtr systemType)
{
    ComponentSearchType type;
    type.klass = GetScriptingClassFromSystemType(systemType);
    if (type.klass == nullptr)
        return type;
    if (ScriptingManager* manager = GetScriptingManagerIfExists())
        type.classID = manager->GetClassIDForClass(type.klass);
    return type;
}

bool ComponentMatches(const ComponentSearchType& type, GameObject& gameObject, int index)
{
    const int entryClassID = gameObject.GetComponentClassIDAtIndex(index);
    if (type.classID != -1)
    {
        if (MatchesExactly(type.classID))
            return entryClassID == type.classID && gameObject.GetComponentPtrAtIndex(index) != nullptr;
        return IsDerivedFrom(entryClassID, type.classID) && gameObject.GetComponentPtrAtIndex(index) != nullptr;
    }
    if (type.klass == nullptr || entryClassID != kMonoBehaviourClassID)
        return false;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(index));
    ScriptingClassPtr scriptClass = behaviour != nullptr ? behaviour->GetScriptClass() : nullptr;
    return scriptClass != nullptr && ScriptingClassIsSubclassOf(scriptClass, type.klass);
}

Component* FindFirstComponent(GameObject& gameObject, const ComponentSearchType& type)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (ComponentMatches(type, gameObject, i))
            return gameObject.GetComponentPtrAtIndex(i);
    return nullptr;
}

void CollectComponents(GameObject& gameObject, const ComponentSearchType& type, bool recursive, bool includeInactive,
                       dynamic_array<Component*>& out)
{
    Collect(gameObject, type, recursive, includeInactive, out);
}

ScriptingArrayPtr ComponentsToScriptingArray(const dynamic_array<Component*>& components, ScriptingClassPtr elementClass)
{
    ScriptingArrayPtr array = CreateScriptingArray(elementClass, components.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < components.size(); ++i)
        SetScriptingArrayElement(array, i, GetOrCreateScriptingWrapper(components[i]));
    return array;
}

ScriptingObjectPtr GetComponentOfSystemType(GameObject& gameObject, ScriptingObjectPtr systemType)
{
    if (systemType == nullptr)
    {
        RaiseArgumentException("Type can not be null.");
        return nullptr;
    }
    const ComponentSearchType type = ResolveComponentSearchType(systemType);
    return GetOrCreateScriptingWrapper(FindFirstComponent(gameObject, type));
}

ScriptingArrayPtr GetComponentsOfSystemType(GameObject& gameObject, ScriptingObjectPtr systemType, bool typedArray,
                                            bool recursive, bool includeInactive)
{
    const ComponentSearchType type = ResolveComponentSearchType(systemType);
    ScriptingClassPtr elementClass = nullptr;
    if (typedArray)
        elementClass = type.klass;
    else if (ScriptingManager* manager = GetScriptingManagerIfExists())
        elementClass = manager->GetCommonClasses().component;
    if (elementClass == nullptr)
        return nullptr;
    dynamic_array<Component*> found;
    if (type.klass != nullptr)
        CollectComponents(gameObject, type, recursive, includeInactive, found);
    return ComponentsToScriptingArray(found, elementClass);
}

bool SendMessageToScripts(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    if (!gameObject.IsActiveInHierarchy())
        return false;
    const int32_t instanceID = gameObject.GetInstanceID();
    bool called = false;
    // The receivers may add or remove components, or destroy the game object: the count is read
    // again on every step and the walk ends once the object is gone.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != kMonoBehaviourClassID)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        if (behaviour == nullptr || !behaviour->IsInstanceAlive())
            continue;
        ScriptingMethod* method = behaviour->FindMethod(methodName);
        if (method == nullptr)
            continue;
        CallMessageMethod(*behaviour, method, value);
        called = true;
        if (FindObjectInIDMap(instanceID) == nullptr)
            break;
    }
    return called;
}

bool BroadcastMessageToScripts(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    const int32_t instanceID = gameObject.GetInstanceID();
    bool called = SendMessageToScripts(gameObject, methodName, value);
    for (int i = 0;; ++i)
    {
        // The object may be gone after any receiver: look it up again before touching it.
        GameObject* current = dynamic_cast<GameObject*>(FindObjectInIDMap(instanceID));
        if (current == nullptr)
            break;
        Transform* transform = current->QueryTransform();
        if (transform == nullptr || i >= transform->GetChildrenCount())
            break;
        Transform* child = transform->GetChild(i);
        if (child == nullptr)
            continue;
        if (GameObject* childObject = child->GetGameObjectPtr())
            called |= BroadcastMessageToScripts(*childObject, methodName, value);
    }
    return called;
}

bool SendMessageUpwardsToScripts(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    int32_t instanceID = gameObject.GetInstanceID();
    bool called = false;
    while (instanceID != 0)
    {
        GameObject* current = dynamic_cast<GameObject*>(FindObjectInIDMap(instanceID));
        if (current == nullptr)
            break;
        called |= SendMessageToScripts(*current, methodName, value);
        // The receiver may have destroyed the object: the walk goes on only from one that exists.
        current = dynamic_cast<GameObject*>(FindObjectInIDMap(instanceID));
        if (current == nullptr)
            break;
        Transform* transform = current->QueryTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        instanceID = parentObject != nullptr ? parentObject->GetInstanceID() : 0;
    }
    return called;
}
