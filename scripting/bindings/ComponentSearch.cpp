/*
 * Finds components on game objects by script type and delivers script messages to them. A search
 * resolves the type into a native class ID or a script class, tests the component entries by index
 * and wraps the matches for the script side. Messages go to the script behaviours of one active
 * game object; the broadcast and upwards forms repeat that step for children or parents. Receivers
 * run script code that can change or destroy the objects being walked, so the message walks check
 * after the calls what still exists.
 */
#include "scripting/bindings/ComponentSearch.h"

#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "core/LiveObject.h"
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
// and an exception is logged with the behaviour as context (none when the call destroyed it).
void CallMessageMethod(MonoBehaviour& behaviour, ScriptingMethod* method, ScriptingObjectPtr value)
{
    behaviour.InvokeMethodOrCoroutine(method, value);
}

// For these three classes ComponentMatches compares class IDs for equality instead of testing
// derivation.
bool MatchesExactly(int classID)
{
    return classID == kTransformClassID || classID == kCameraClassID || classID == kAnimationClassID;
}

void Collect(GameObject& gameObject, const ComponentSearchType& type, bool recursive, bool includeInactive,
             dynamic_array<Component*>& out)
{
    // An inactive object only loses its own components here; a recursive walk still goes on to its
    // children, and each of them makes this test for itself.
    if (includeInactive || gameObject.IsActiveInHierarchy())
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (!ComponentMatches(type, gameObject, i))
                continue;
            // Room for ten is reserved at the first match, so a search without a match reserves
            // nothing.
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
    // Each subtree is finished before the next child, so a parent's components come before those
    // of its descendants.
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
    // The class ID is read first; the component pointer is asked for only when the ID fits, and
    // may still be null.
    const int entryClassID = gameObject.GetComponentClassIDAtIndex(index);
    // Any class ID but -1 is matched as a native class; -1 leaves the decision to the script class
    // further down.
    if (type.classID != -1)
    {
        if (MatchesExactly(type.classID))
            return entryClassID == type.classID && gameObject.GetComponentPtrAtIndex(index) != nullptr;
        return IsDerivedFrom(entryClassID, type.classID) && gameObject.GetComponentPtrAtIndex(index) != nullptr;
    }
    if (type.klass == nullptr || entryClassID != kMonoBehaviourClassID)
        return false;
    // The cast holds because the entry's class ID was just compared with kMonoBehaviourClassID. A
    // behaviour without a script class matches no type.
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
    // A typed array needs the type's own class, so an unresolved type gives null. The untyped form
    // uses the common component class, and there an unresolved type gives an empty array, since
    // the search below is skipped.
    if (elementClass == nullptr)
        return nullptr;
    dynamic_array<Component*> found;
    if (type.klass != nullptr)
        CollectComponents(gameObject, type, recursive, includeInactive, found);
    return ComponentsToScriptingArray(found, elementClass);
}

bool SendMessageToScripts(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    // An inactive game object receives nothing, though a broadcast still goes on to its children.
    if (!gameObject.IsActiveInHierarchy())
        return false;
    const LiveObject self(gameObject);
    bool called = false;
    // The receivers may add or remove components (their own included), or destroy the game
    // object: the count is read again on every step and the walk ends once the object is gone.
    for (int i = 0; i < gameObject.GetComponentCount();)
    {
        MonoBehaviour* behaviour = gameObject.GetComponentClassIDAtIndex(i) == kMonoBehaviourClassID
                                       ? static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i))
                                       : nullptr;
        ScriptingMethod* method =
            behaviour != nullptr && behaviour->IsInstanceAlive() ? behaviour->FindMethod(methodName) : nullptr;
        if (method == nullptr)
        {
            ++i;
            continue;
        }
        // Taken before the call, because the behaviour may be gone afterwards and its pointer must
        // not be read then.
        const int32_t calledID = behaviour->GetInstanceID();
        CallMessageMethod(*behaviour, method, value);
        called = true;
        if (!self.IsAlive())
            break;
        // A plain ++i could skip entries: if the receiver at index 2 removes the component at
        // index 0 and the rest shift down, the former index 3 now sits at 2. The called ID is what
        // ties the walk to its place.
        i = gameObject.ComponentIndexAfterCall(i, calledID);
    }
    return called;
}

bool BroadcastMessageToScripts(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    const LiveObject self(gameObject);
    bool called = SendMessageToScripts(gameObject, methodName, value);
    // The object's own scripts have run by now and may have destroyed it, so the transform is
    // asked for only while the object is alive.
    Transform* transform = self.IsAlive() ? gameObject.QueryTransform() : nullptr;
    if (transform == nullptr)
        return called;
    transform->ForEachChildAcrossCalls([&](Transform& child) {
        // The |= makes the call whatever the flag already holds, so an earlier success does not
        // stop the broadcast.
        if (GameObject* childObject = child.GetGameObjectPtr())
            called |= BroadcastMessageToScripts(*childObject, methodName, value);
    });
    return called;
}

bool SendMessageUpwardsToScripts(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    // Between steps the walk keeps an instance ID, not a pointer, and 0 ends it: an object with ID
    // 12 under a root with ID 7 gives 12, 7, 0.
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
        // The parent is read after the call, so a receiver that moves its object under another
        // parent changes where the message goes next.
        Transform* transform = current->QueryTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        instanceID = parentObject != nullptr ? parentObject->GetInstanceID() : 0;
    }
    return called;
}
