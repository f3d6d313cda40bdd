/*
 * Destroys objects at once, and creates, searches and messages game objects.
 * DestroyObjectImmediate picks a path by class: a component is checked, deactivated and taken off
 * its game object, while a game object goes through DestroyHierarchy, which deactivates, prepares,
 * detaches, collects and finally frees the whole tree. Steps that can run other code come before
 * memory is freed, and the component path looks its object up again by instance ID after them. The
 * activating and destroying states of game objects decide which requests are refused. Refusals are
 * logged rather than returned, so callers get no result to test.
 */
#include "player/GameObjectUtility.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/Component.h"
#include "core/EngineMessages.h"
#include "core/GameObject.h"
#include "core/PersistentObjects.h"
#include "core/Transform.h"
#include "foundation/Log.h"

namespace
{
// The deactivation modes of the destroy paths.
constexpr int kDeactivateForDestroy = 2;
constexpr int kDeactivateHierarchyForDestroy = 3;

const char kDestroyedTwice[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char kGameObjectActivating[] = "Cannot destroy GameObject while it is being activated or deactivated.";

void LogError(const char* text, const Object* context)
{
    LogMessage(text, 0, "", __LINE__, kLogModeError, context != nullptr ? context->GetInstanceID() : 0, 0);
}

// Lets callers pass the result of GetParent or GetChild straight in: a null transform gives a null
// game object.
GameObject* GameObjectOf(Transform* transform)
{
    return transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
}

// Marks the hierarchy as being destroyed and runs every component's destroy step; returns the
// number of objects to collect.
size_t PrepareHierarchy(GameObject& gameObject)
{
    // A game object in the middle of activation is neither prepared nor counted, and its subtree
    // is not entered. CollectHierarchy makes the same test, so such a branch is not freed either.
    if (gameObject.IsActivating())
    {
        LogError(kGameObjectActivating, &gameObject);
        return 0;
    }
    gameObject.PrepareDestroy();
    // One for the game object itself plus its components. A root with 3 components and one child
    // with 2 gives (3 + 1) + (2 + 1) = 7. The sum only sizes the collector's reservation, so it
    // need not match the number collected exactly.
    size_t count = (size_t)gameObject.GetComponentCount() + 1;
    if (Transform* transform = gameObject.QueryTransform())
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* child = GameObjectOf(transform->GetChild(i)))
                count += PrepareHierarchy(*child);
    return count;
}

void Collect(Object* object, std::vector<Object*>& collector)
{
    // Only persistent objects are known to the provider, which must drop its record before the
    // memory goes. UnloadObjectsByInstanceID leaves this step out on purpose.
    if (object->IsPersistent())
        if (PersistentObjectProvider* provider = GetPersistentObjectProvider())
            provider->ForgetObject(object->GetInstanceID(), false);
    collector.push_back(object);
}

// Children before their parents; a game object being activated stays (detached from its parent).
void CollectHierarchy(GameObject& gameObject, std::vector<Object*>& collector)
{
    Transform* transform = gameObject.QueryTransform();
    if (gameObject.IsActivating())
    {
        if (transform != nullptr)
        {
            transform->RemoveFromParent();
            transform->GetFatherInternal().Set(nullptr);
        }
        LogError(kGameObjectActivating, &gameObject);
        return;
    }
    // Recursion comes before the object's own entries. A root R with component T and a child C
    // with component U is collected as U, C, T, R, and DestroyHierarchy frees in that order.
    if (transform != nullptr)
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* child = GameObjectOf(transform->GetChild(i)))
                CollectHierarchy(*child, collector);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Component* component = gameObject.GetComponentPtrAtIndex(i))
            Collect(component, collector);
    Collect(&gameObject, collector);
}

// Expects the checks of DestroyGameObject to have passed. The order matters: deactivation runs
// while the tree is still whole, and nothing is freed until every object has been prepared and
// collected.
void DestroyHierarchy(GameObject& gameObject)
{
    gameObject.Deactivate(kDeactivateHierarchyForDestroy);
    const size_t count = PrepareHierarchy(gameObject);
    Transform* transform = gameObject.QueryTransform();
    // The root's parent survives, so the link between them is cut before the root's memory is
    // freed.
    if (transform != nullptr)
    {
        transform->RemoveFromParent();
        transform->GetFatherInternal().Set(nullptr);
    }
    std::vector<Object*> collector;
    collector.reserve(count);
    CollectHierarchy(gameObject, collector);
    // Taken only for the final loop, after the preparing and collecting. Each object leaves the ID
    // map before its memory is released, so a lookup by ID cannot return a freed object.
    ObjectMapLock lock;
    for (Object* object : collector)
    {
        object->UnregisterFromIDMap();
        DeleteObjectMemoryOnly(object);
    }
}

// True only for a component whose class is exactly kMonoBehaviourClassID and only when script
// rules are installed; without them the answer is false.
bool IsBehaviourBeingDestroyed(Component& component)
{
    IScriptComponentRules* rules = GetScriptComponentRules();
    return component.GetClassID() == kMonoBehaviourClassID && rules != nullptr &&
           rules->IsBehaviourBeingDestroyed(component);
}

void DestroyComponent(Component& component, bool skipDependencyCheck)
{
    if (IsBehaviourBeingDestroyed(component))
    {
        LogError(kDestroyedTwice, &component);
        return;
    }
    GameObject* gameObject = component.GetGameObjectPtr();
    // A component without a game object has no activation state, dependencies or component list to
    // respect, so it is deleted directly, before the checks below are reached.
    if (gameObject == nullptr)
    {
        component.OnBeforeDestroy();
        DeleteObject(&component);
        return;
    }
    if (IsImmediateDestroyForbidden())
    {
        LogError("Destroying components immediately is not permitted during physics trigger/contact, animation "
                 "event callbacks or OnValidate. You must use Destroy instead.",
                 &component);
        return;
    }
    // Reached when a component's destroy step, run from PrepareHierarchy, asks for a component of
    // the same game object to be destroyed. The hierarchy's own pass will free it.
    if (gameObject->IsDestroying())
    {
        LogError(kDestroyedTwice, &component);
        return;
    }
    if (gameObject->IsActivating())
    {
        LogError("Cannot destroy Component while GameObject is being activated or deactivated.", gameObject);
        return;
    }
    if (!skipDependencyCheck)
    {
        std::string error;
        if (!CanRemoveComponent(component, &error))
        {
            LogError(error.c_str(), &component);
            return;
        }
    }

    // Saved now because the component may already be gone when the steps below return; reading the
    // ID from it then would touch freed memory.
    const int32_t instanceID = component.GetInstanceID();
    if (gameObject->IsActiveInHierarchy())
    {
        component.Deactivate(kDeactivateForDestroy);
        // Deactivation may have led to this component being destroyed. The pointer is only
        // compared here, not followed: a missing entry, or another object under the same ID, means
        // there is nothing left to do.
        if (FindObjectInIDMap(instanceID) != &component)
            return;
    }
    component.OnBeforeDestroy();
    // The same test again, since OnBeforeDestroy can also end with the component destroyed.
    if (FindObjectInIDMap(instanceID) != &component)
        return;
    // Looked up only now, because the calls above may have added or removed components and shifted
    // the indices. When the component is not in the list the error is logged and it is still
    // deleted.
    const int index = gameObject->GetComponentIndex(&component);
    if (index < 0)
        LogError("Component Removing internal failure", &component);
    else
        gameObject->RemoveComponentAtIndex(index);
    DeleteObject(&component);
}

void DestroyGameObject(GameObject& gameObject)
{
    if (IsImmediateDestroyForbidden())
    {
        LogError("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation "
                 "event callbacks or OnValidate. You must use Destroy instead.",
                 &gameObject);
        return;
    }
    if (gameObject.IsDestroying())
    {
        LogError(kDestroyedTwice, &gameObject);
        return;
    }
    Transform* transform = gameObject.QueryTransform();
    GameObject* parent = transform != nullptr ? GameObjectOf(transform->GetParent()) : nullptr;
    // The parent is tested too, since detaching the root changes the parent's children while the
    // parent may be walking them.
    if (gameObject.IsActivating() || (parent != nullptr && parent->IsActivating()))
    {
        LogError(kGameObjectActivating, &gameObject);
        return;
    }
    DestroyHierarchy(gameObject);
}

// An inactive game object only has its own components left out; its children are still visited and
// judged by their own state. The starting object has depth 0, and objects at kMaxHierarchyDepth
// are still searched but their children are not, which bounds the recursion.
void CollectComponentsInChildren(GameObject& gameObject, bool includeInactive, int classID,
                                 std::vector<Component*>& out, int depth)
{
    if (includeInactive || gameObject.IsActiveInHierarchy())
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            if (IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), classID))
                if (Component* component = gameObject.GetComponentPtrAtIndex(i))
                    out.push_back(component);
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr || depth >= Transform::kMaxHierarchyDepth)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (GameObject* child = GameObjectOf(transform->GetChild(i)))
            CollectComponentsInChildren(*child, includeInactive, classID, out, depth + 1);
}
}

// Component and game object tests include derived classes, while the asset bundle test matches
// that class alone. `skipDependencyCheck` has no effect outside the component branch.
void DestroyObjectImmediate(Object* object, bool skipDependencyCheck)
{
    if (object == nullptr)
        return;
    const int classID = object->GetClassID();
    if (IsDerivedFrom(classID, Component::kClassID))
        DestroyComponent(*static_cast<Component*>(object), skipDependencyCheck);
    else if (IsDerivedFrom(classID, GameObject::kClassID))
        DestroyGameObject(*static_cast<GameObject*>(object));
    else if (classID == kAssetBundleClassID)
        LogError("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an asset "
                 "bundle.",
                 object);
    else
        DeleteObject(object);
}

// The IDs must be distinct, because every lookup is done before the first delete.
void UnloadObjectsByInstanceID(const int32_t* instanceIDs, int count)
{
    // All are looked up first (without loading), then freed together under the map lock. The
    // persistent manager is not told: an unloaded asset is read from its file again when asked for.
    std::vector<Object*> objects;
    objects.reserve((size_t)count);
    for (int i = 0; i < count; ++i)
        if (Object* object = FindObjectInIDMap(instanceIDs[i]))
            objects.push_back(object);
    // Held across the whole batch, which is why the loop uses the unlocked delete.
    ObjectMapLock lock;
    for (Object* object : objects)
        DeleteObjectUnlocked(object);
}

GameObject* CreateGameObjectWithComponentsAndFlags(const char* name, bool activate, int hideFlags,
                                                   const std::vector<const char*>& components)
{
    Object* object = CreateObjectOfClass(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    GameObject* gameObject = static_cast<GameObject*>(object);
    gameObject->SetHideFlags(hideFlags);
    gameObject->ResetDefaults();
    gameObject->SetName(name);
    gameObject->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (activate)
        gameObject->Activate();
    // Added last, so with `activate` set the components join a game object that is already active;
    // otherwise they join an inactive one.
    AddComponentsByName(*gameObject, components);
    return gameObject;
}

GameObject* CreateGameObjectWithComponents(const char* name, const std::vector<const char*>& components)
{
    return CreateGameObjectWithComponentsAndFlags(name, true, 0, components);
}

Component* FindAncestorComponentWithExactClassID(GameObject& gameObject, int classID)
{
    GameObject* current = &gameObject;
    // Depth 0 is the game object itself, so at most kMaxHierarchyDepth + 1 objects are tested. The
    // nearest match wins.
    for (int depth = 0; current != nullptr && depth <= Transform::kMaxHierarchyDepth; ++depth)
    {
        if (Component* component = FindComponentWithExactClassID(*current, classID))
            return component;
        Transform* transform = current->QueryTransform();
        current = transform != nullptr ? GameObjectOf(transform->GetParent()) : nullptr;
    }
    return nullptr;
}

void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, int classID, std::vector<Component*>& out)
{
    CollectComponentsInChildren(gameObject, includeInactive, classID, out, 0);
}

// Appends to `out` without clearing it, so results from several tags can be gathered in one
// vector.
void FindGameObjectsWithTag(int tag, std::vector<GameObject*>& out)
{
    Quarn::GameObjectLists* lists = Quarn::GetGameObjectLists();
    if (lists == nullptr || tag == 0)
        return;
    // The list is circular and `tagged` is its head, not an entry: the walk ends on coming back to
    // it.
    for (Quarn::GameObjectListNode* node = lists->tagged.next; node != &lists->tagged; node = node->next)
        if (node->owner != nullptr && node->owner->GetTag() == tag)
            out.push_back(node->owner);
}

GameObject* FindGameObjectWithTag(int tag)
{
    Quarn::GameObjectLists* lists = Quarn::GetGameObjectLists();
    if (lists == nullptr || tag == 0)
        return nullptr;
    for (Quarn::GameObjectListNode* node = lists->tagged.next; node != &lists->tagged; node = node->next)
        if (node->owner != nullptr && node->owner->GetTag() == tag)
            return node->owner;
    return nullptr;
}

// Works from a snapshot of IDs rather than pointers, because a handler may destroy game objects
// that are still waiting. Game objects created during delivery are not in the snapshot and do not
// get the message.
void SendMessageToAllActiveGameObjects(const EngineMessage& message, MessageData& data)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    dynamic_array<Object*> all(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(GameObject::kClassID, &all, false);
    for (Object* object : all)
        if (static_cast<GameObject*>(object)->IsActiveInHierarchy())
            ids.push_back(object->GetInstanceID());
    // Makes delivery independent of the order in which the objects were found: IDs 12, -4 and 8
    // are served as -4, 8, 12.
    std::sort(ids.begin(), ids.end());
    for (int32_t id : ids)
    {
        Object* object = FindObjectInIDMap(id);
        // The class is checked again before the cast, as the ID is all that was kept from the
        // first pass.
        if (object == nullptr || !IsDerivedFrom(object->GetClassID(), GameObject::kClassID))
            continue;
        GameObject* gameObject = static_cast<GameObject*>(object);
        if (gameObject->IsActiveInHierarchy())
            gameObject->SendMessage(message, data);
    }
}

void ResetAndAwake(Object& object)
{
    object.ResetDefaults();
    object.Reset();
    object.OnAfterLoad(kDefaultAwakeFromLoad);
}
