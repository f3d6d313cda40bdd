/*
 * Keeps a scene object's component list, works out whether the object is active in the hierarchy,
 * and passes engine messages to its components. A change of activity sets an own flag and then
 * walks the object and its descendants: the walk recomputes the cached activity, deactivates
 * components on the spot and queues those to awake, which are awoken once the walk is over. Active
 * objects also hang in one of two global circular lists, which exist from class initialization to
 * class cleanup. Component pairs carry a class ID beside the reference, so lookups and message
 * delivery can choose by class before resolving anything. CheckConsistency repairs these pairs and
 * the back references after loading.
 */
#include "core/GameObject.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "core/LiveObject.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "core/serialize/ConsistencyRepairs.h"
#include "foundation/Log.h"

namespace Quarn
{
namespace
{
// Null before class initialization and after cleanup, so code that links into the lists tests it
// first.
GameObjectLists* g_GameObjectLists;

// An empty list is a head linked to itself. Linking and unlinking therefore never meet a null
// pointer and need no special case for the first or last node.
void InitList(GameObjectListNode& head)
{
    head.next = &head;
    head.prev = &head;
    head.owner = nullptr;
}

// Leaves each former member linked to itself. A game object that outlives the lists can then still
// run UnlinkFromActiveList in its destructor, which writes only to its own node and not to the
// freed heads.
void EmptyList(GameObjectListNode& head)
{
    GameObjectListNode* node = head.next;
    while (node != &head)
    {
        // Read before the node is relinked, since the next line overwrites the only way onward.
        GameObjectListNode* next = node->next;
        node->next = node;
        node->prev = node;
        node = next;
    }
    InitList(head);
}

void InitializeGameObjectClass()
{
    // A repeated call keeps the existing lists, because game objects may already be linked into
    // them.
    if (g_GameObjectLists != nullptr)
        return;
    void* memory = AllocateWithLabel(sizeof(GameObjectLists), 16, kMemBaseObject, 0, "", __LINE__);
    g_GameObjectLists = static_cast<GameObjectLists*>(memory);
    InitList(g_GameObjectLists->tagged);
    InitList(g_GameObjectLists->untagged);
}

void CleanupGameObjectClass()
{
    if (g_GameObjectLists != nullptr)
    {
        // The members must be detached before the memory of the heads is freed, as their nodes
        // point into it.
        EmptyList(g_GameObjectLists->tagged);
        EmptyList(g_GameObjectLists->untagged);
        FreeWithLabel(g_GameObjectLists, kMemBaseObject);
        g_GameObjectLists = nullptr;
    }
    FreeMessageHandlerTable();
}


void LogError(const std::string& text, int instanceID)
{
    LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, instanceID, 0);
}

// A repair of references that disagree: the line names the file and the object when the check
// runs on data just read (ConsistencyRepairs.h), and the repair is counted.
void LogRepair(const std::string& text, int instanceID)
{
    LogError(text + RepairSourceText(), instanceID);
    NoteConsistencyRepair();
}
}

QUARN_IMPLEMENT_ENGINE_CLASS(GameObject, &InitializeGameObjectClass, nullptr, &CleanupGameObjectClass);
QUARN_IMPLEMENT_ENGINE_CLASS(Component, nullptr, nullptr, nullptr);

GameObjectLists* GetGameObjectLists()
{
    return g_GameObjectLists;
}

// The components one activation walk collected, awoken after the walk in group order: rigid bodies
// before other components, animators after them, scripts last (by descending instance ID, their
// scripts' execution order not being known here). Within the other groups the order of adding.
struct GameObject::ActivationQueue
{
    // Groups are awoken in rising index. GroupOf fills only 2, 3, 4 and 6; the others stay empty.
    static constexpr int kGroupCount = 7;
    dynamic_array<int32_t> groups[kGroupCount];

    ActivationQueue()
    {
        for (auto& group : groups)
            group.set_label(kMemTempOverflow);
    }

    // Scripts are recognised through derivation, the animator and the two rigid body classes by
    // exact ID. A Transform, matching none of these, lands in group 3.
    static int GroupOf(int classID)
    {
        if (IsDerivedFrom(classID, kMonoBehaviourClassID))
            return 6;
        if (classID == kAnimatorClassID)
            return 4;
        if (classID == kRigidbodyClassID || classID == kRigidbody2DClassID)
            return 2;
        return 3;
    }

    // Queues the instance ID and not the pointer, because the Awake of one component may destroy
    // another that is still waiting.
    void Add(Object* object) { groups[GroupOf(object->GetClassID())].push_back(object->GetInstanceID()); }

    void AwakeAllByExecutionOrder(AwakeFromLoadMode mode)
    {
        // Only the script group is sorted; IDs 12, -4 and 30 are awoken as 30, 12, -4.
        std::sort(groups[6].begin(), groups[6].end(), [](int32_t a, int32_t b) { return a > b; });
        // The ID is looked up just before the call, so a component destroyed by an earlier Awake
        // is passed over.
        for (auto& group : groups)
            for (size_t i = 0; i < group.size(); ++i)
                if (Object* object = FindObjectInIDMap(group[i]))
                    object->OnAfterLoad(mode);
    }
};

template <class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::kIsTypeTree)
        transfer.SetVersion(4);
    // A copy between live objects must not take over this list, or the copy would refer to the
    // components of its source.
    if ((transfer.GetOptions() & kTransferObjectCopy) == 0)
        transfer.Transfer(m_Component, "m_Component", kMetaFlagHideInEditor | kMetaFlagStrongPPtr | kMetaFlagHierarchyLink);
    transfer.Transfer(m_Layer, "m_Layer");
    std::string name = m_Name.c_str();
    transfer.Transfer(name, "m_Name");
    if constexpr (TransferFunction::kIsReading)
        m_Name.Assign(name.c_str(), GetMemoryLabel());
    transfer.Transfer(m_Tag, "m_Tag");
    // Goes through a bool so that the stored flag is exactly 0 or 1 after reading;
    // IsActiveInHierarchy compares it with 1.
    bool active = m_IsActive != 0;
    transfer.Transfer(active, "m_IsActive");
    if constexpr (TransferFunction::kIsReading)
        m_IsActive = active ? 1 : 0;
}

QUARN_IMPLEMENT_SERIALIZE(GameObject)

GameObject::GameObject(MemoryLabel label, ObjectCreationMode mode)
    : EditorExtension(label, mode), m_Component(kMemBaseObject), m_Layer(0), m_Tag(0), m_IsActive(0),
      m_ActiveInHierarchyCache(255), m_IsDestroying(0), m_IsActivating(0), m_SupportedMessages(0)
{
    // Linked to itself, the node counts as being in no list, and UnlinkFromActiveList may run on
    // it at once.
    m_ActiveListNode.next = &m_ActiveListNode;
    m_ActiveListNode.prev = &m_ActiveListNode;
    m_ActiveListNode.owner = this;
}

GameObject::~GameObject()
{
    // The neighbours in the list point into this object, so it has to leave before its memory
    // goes.
    UnlinkFromActiveList();
    m_Name.Reset();
    m_Component.clear_dealloc();
}

// Works on a node that is in no list too: linked to itself, it only rewrites its own pointers.
// Relinking it to itself at the end makes a second call harmless.
void GameObject::UnlinkFromActiveList()
{
    GameObjectListNode& node = m_ActiveListNode;
    node.prev->next = node.next;
    node.next->prev = node.prev;
    node.next = &node;
    node.prev = &node;
}

// Does the same for each mode. The list update asks IsActiveInHierarchy, which also fills the
// activity cache if it was not computed yet.
void GameObject::OnAfterLoad(AwakeFromLoadMode mode)
{
    UpdateSupportedMessageMask();
    UpdateActiveListMembership();
}

// Leaves the name, the components and the own active flag as they are.
void GameObject::ResetDefaults()
{
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name)
{
    m_Name.Assign(name, GetMemoryLabel());
}

void GameObject::SetHideFlags(int flags)
{
    EditorExtension::SetHideFlags(flags);
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = m_Component[i].component.Resolve())
            component->SetHideFlags(flags);
}

// Counts by the class IDs in the pairs, derived classes included, and resolves no component.
int GameObject::CountComponentsOfClass(int classID) const
{
    int count = 0;
    for (const ComponentPair& pair : m_Component)
        count += IsDerivedFrom(pair.classID, classID) ? 1 : 0;
    return count;
}

// Gives the first component found in the order of the conflict list, not in the order of the
// components. With an empty conflict list the result is null.
Component* GameObject::FindConflictingComponent(int classID)
{
    const dynamic_array<int32_t>& conflicts = GetConflictingComponentClasses(classID);
    for (int32_t conflict : conflicts)
        if (Component* component = FindComponentOfClass(*this, conflict))
            return component;
    return nullptr;
}

// Compares resolved pointers, so entries before the match are resolved on the way. The component
// must not be null: null would match the first pair that does not resolve.
int GameObject::GetComponentIndex(Component* component)
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component.Resolve() == component)
            return (int)i;
    return -1;
}

// The pair and the back reference are in place before the component awakes, so its Awake can
// already find itself and its siblings through the game object. The message follows the Awake and
// reaches the new component as well if its class supports it; delivery asks the handler table, not
// the mask that is updated last.
void GameObject::AddComponentInternal(Component* component)
{
    m_Component.push_back(ComponentPair{component->GetClassID(), CachedObjectRef<Component>(component)});
    component->SetHideFlags(GetHideFlags());
    component->SetGameObjectInternal(this);
    component->OnAfterLoad(IsActiveInHierarchy() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
    MessageData data;
    data.SetObject(component, Component::kClassID);
    SendMessage(kDidAddComponent, data);
    UpdateSupportedMessageMask();
}

// Hide flags, Awake, message and mask are left to the caller, who must bring the mask up to date
// before relying on it.
void GameObject::AppendComponentRaw(Component* component)
{
    m_Component.push_back(ComponentPair{component->GetClassID(), CachedObjectRef<Component>(component)});
    component->SetGameObjectInternal(this);
}

void GameObject::RemoveComponentAtIndex(int index)
{
    // Resolved before the erase, which removes the reference. The index must be valid, as it is
    // not checked here.
    Component* component = m_Component[index].component.Resolve();
    m_Component.erase(m_Component.begin() + index);
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);
    UpdateSupportedMessageMask();
}

Transform* GameObject::QueryTransform()
{
    // The cast rests on the pair's class ID being the component's own, which CheckConsistency
    // restores for loaded data.
    return static_cast<Transform*>(FindComponentWithExactClassID(*this, Transform::kClassID));
}

void GameObject::PrepareDestroy()
{
    // Set before the components are told: if one of them causes a mask update meanwhile, the mask
    // then stays 0.
    m_IsDestroying = 1;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = m_Component[i].component.Resolve())
            component->OnBeforeDestroy();
}

// The mask is the union of what the components support; masks 1 and 4 give 5. While the object is
// being destroyed it is 0.
void GameObject::UpdateSupportedMessageMask()
{
    const uint32_t before = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_IsDestroying)
        return;
    uint32_t mask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = m_Component[i].component.Resolve())
            mask |= component->GetSupportedMessageMask();
    m_SupportedMessages = mask;
    // The components hold the union too, and are told only when it differs from the previous one.
    if (mask == before)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = m_Component[i].component.Resolve())
            component->SetSupportedMessageMask(mask);
}

void GameObject::SetLayer(int layer)
{
    // The range matters because GetLayerMask shifts a 32-bit 1 by the layer. A refused value
    // leaves the old layer in place and sends no message.
    if (layer < 0 || layer >= 32)
    {
        LogMessage("A game object can only be in one layer. The layer needs to be in the range [0...31]", 0, "",
                   __LINE__, kLogModeError, GetInstanceID(), 0);
        return;
    }
    m_Layer = (uint32_t)layer;
    MessageData data;
    SendMessage(kLayerChanged, data);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    // The tag decides which list holds the object: going from tag 0 to 5 moves an active object
    // from the untagged to the tagged list. Relinking puts it at the end even when the list stays
    // the same.
    UpdateActiveListMembership();
    MessageData data;
    SendMessage(kLayerChanged, data);
}

// The result is cached until an activation walk resets the cache to 255. An object with its own
// flag set under an inactive parent is cached as 0.
bool GameObject::IsActiveInHierarchy()
{
    if (m_ActiveInHierarchyCache != 255)
        return m_ActiveInHierarchyCache != 0;
    // The object's own share is stored before the parent is asked. Should loaded parents form a
    // cycle, the recursion comes back to a cache that is no longer 255 and ends there.
    m_ActiveInHierarchyCache = (m_IsActive == 1 && !IsPersistent() && !IsPrefab()) ? 1 : 0;
    if (Transform* transform = QueryTransform())
    {
        if (Transform* parent = transform->GetParent())
        {
            // A parent transform without a game object counts as inactive.
            GameObject* parentObject = parent->GetGameObjectPtr();
            const bool parentActive = parentObject != nullptr && parentObject->IsActiveInHierarchy();
            m_ActiveInHierarchyCache = (m_ActiveInHierarchyCache && parentActive) ? 1 : 0;
        }
    }
    return m_ActiveInHierarchyCache != 0;
}

void GameObject::SetActive(int state)
{
    // Only 1 activates; any other value, such as 2 or -1, deactivates.
    if (state == 1)
        Activate();
    else
        Deactivate(kNormalDeactivate);
}

void GameObject::Activate()
{
    if (IsActiveInHierarchy())
        return;
    // Under an inactive parent the flag is still kept, so the object becomes active along with its
    // parent later. The walk then finds no change from a cached 0 and awakes nothing.
    m_IsActive = 1;
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::Deactivate(int deactivateOperation)
{
    // An object that is not active in the hierarchy has no activity to end, so storing the flag is
    // enough.
    if (IsActiveInHierarchy())
    {
        m_IsActive = 0;
        ActivateAwakeRecursively(deactivateOperation);
    }
    else
        m_IsActive = 0;
}

namespace
{
// Changes only the own flags. The caches keep their old values, from which the activation walk
// that follows can tell what changed.
void SetSelfActiveOnHierarchy(Transform& transform, bool state, int depth)
{
    if (GameObject* gameObject = transform.GetGameObjectPtr())
        gameObject->SetSelfActiveInternal(state);
    // Loaded data may hold a parent cycle: the walk is bounded like every other hierarchy walk.
    if (depth >= Transform::kMaxHierarchyDepth)
        return;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            SetSelfActiveOnHierarchy(*child, state, depth + 1);
}
}

void GameObject::SetActiveRecursively(bool state)
{
    if (IsPrefab())
    {
        char text[512];
        snprintf(text, sizeof text, "Prefab GameObject's can not be made active! (%s)", GetName());
        LogMessage(text, 0, "", __LINE__, kLogModeError, GetInstanceID(), 0);
        return;
    }
    // Set here as well because an object without a transform is not reached by the hierarchy
    // helper.
    m_IsActive = state ? 1 : 0;
    if (Transform* transform = QueryTransform())
        SetSelfActiveOnHierarchy(*transform, state, 0);
    // One walk after all flags are stored, so that no object is first handled with a flag about to
    // change.
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::RecheckActivationAfterReparent()
{
    // With the cache at 255 the activity was not computed under the old parent, so there is no
    // earlier state to correct.
    if (m_ActiveInHierarchyCache != 255)
        ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::UpdateActiveListMembership()
{
    // Unlinking first makes repeated calls leave one membership at most, and also takes out an
    // object that is no longer active.
    UnlinkFromActiveList();
    if (g_GameObjectLists == nullptr || !IsActiveInHierarchy())
        return;
    GameObjectListNode& head = m_Tag != 0 ? g_GameObjectLists->tagged : g_GameObjectLists->untagged;
    m_ActiveListNode.prev = head.prev;
    m_ActiveListNode.next = &head;
    // Must come before head.prev is overwritten, since head.prev still names the old last node
    // here. With members A and B, B's next becomes this node, and then the head's prev does.
    head.prev->next = &m_ActiveListNode;
    head.prev = &m_ActiveListNode;
}

// Components awake only after the whole walk, so an Awake sees the new activity of the entire
// subtree and may itself activate or deactivate these objects.
void GameObject::ActivateAwakeRecursively(int deactivateOperation)
{
    ActivationQueue queue;
    ActivateAwakeRecursivelyInternal(deactivateOperation, queue);
    queue.AwakeAllByExecutionOrder(kActivateAwakeFromLoad);
}

void GameObject::ActivateAwakeRecursivelyInternal(int deactivateOperation, ActivationQueue& queue)
{
    // Deactivating a component can run code that switches this object again in the middle of the
    // walk. Such a nested call is refused, which also ends a walk around a cycle of children.
    if (m_IsActivating)
    {
        LogMessage("GameObject is already being activated or deactivated.", 0, "", __LINE__, kLogModeError,
                   GetInstanceID(), 0);
        return;
    }
    m_IsActivating = 1;

    const uint8_t before = m_ActiveInHierarchyCache;
    // Forces a fresh computation. It has to happen before the children are visited, because each
    // child reads its parent's cache.
    m_ActiveInHierarchyCache = 255;
    const bool active = IsActiveInHierarchy();
    // A cache of 255 counts as a change. Going from 1 to inactive is a change; staying at 0 is
    // not, and the components are then left alone.
    const bool changed = before == 255 || (before != 0) != active;

    if (Transform* transform = QueryTransform())
    {
        // The children are visited even when this object did not change, since their own flags may
        // have. They come before this object's components, so deactivation runs from the leaves
        // upward.
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            Transform* child = transform->GetChild(i);
            GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
            if (childObject != nullptr)
                childObject->ActivateAwakeRecursivelyInternal(deactivateOperation, queue);
        }
    }

    if (changed)
    {
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* component = m_Component[i].component.Resolve();
            if (component == nullptr)
                continue;
            if (active)
            {
                component->SetGameObjectInternal(this);
                queue.Add(component);
            }
            else
                component->Deactivate(deactivateOperation);
        }
        if (active)
            UpdateActiveListMembership();
        else
            UnlinkFromActiveList();
    }
    m_IsActivating = 0;
}

void GameObject::SendMessagePassingOver(const EngineMessage& message, MessageData& data, const PassedOverReceivers& passedOver)
{
    MessageHandlerTable* table = GetMessageHandlerTable();
    // A message with a negative index is delivered to nobody.
    if (table == nullptr || message.index < 0)
        return;
    // The size is re-read after every call: components added during delivery are reached too, and
    // a handler that destroys its own component does not make the next one be passed over. A
    // handler may destroy this game object: then delivery ends there, nothing of it read again.
    const LiveObject self(*this);
    for (int i = 0; i < GetComponentCount();)
    {
        const int classID = m_Component[i].classID;
        const bool skipped = (classID >= 0 && classID < passedOver.classCount && passedOver.classes[classID] != 0) ||
                             (passedOver.component != nullptr && m_Component[i].component == passedOver.component);
        // Resolved only if the class handles the message, so components that are not concerned are
        // not loaded for it.
        Component* component =
            !skipped && table->HasSupport(message.index, classID) ? m_Component[i].component.Resolve() : nullptr;
        if (component == nullptr)
        {
            ++i;
            continue;
        }
        // Read before the call, because the component may no longer exist after it.
        const int32_t calledID = component->GetInstanceID();
        CallMessageHandler(table->classLists[classID], component, message.index, data);
        if (!self.IsAlive())
            return;
        i = ComponentIndexAfterCall(i, calledID);
    }
}

// Take components 10, 20, 30 and a call to 20 at index 1. If 20 removed itself, the list is 10, 30
// and the walk goes on at 1, which is 30. If 10 was removed instead, 20 stands at 0 and the result
// is again 1.
int GameObject::ComponentIndexAfterCall(int index, int32_t calledID) const
{
    const int count = GetComponentCount();
    if (index < count && m_Component[index].component.GetInstanceID() == calledID)
        return index + 1;
    for (int i = 0; i < count; ++i)
        if (m_Component[i].component.GetInstanceID() == calledID)
            return i + 1;
    // Clamped to the count, as the call may have removed entries beyond the called one too.
    return index < count ? index : count;
}

bool GameObject::WillHandleMessage(const EngineMessage& message)
{
    MessageHandlerTable* table = GetMessageHandlerTable();
    if (table == nullptr || message.index < 0)
        return false;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int classID = m_Component[i].classID;
        // Support by the class is the first test and needs no component. Only then is the
        // component resolved and the table asked about that object.
        if (!table->HasSupport(message.index, classID))
            continue;
        Component* component = m_Component[i].component.Resolve();
        if (table->HandlesForObject(component, classID, message.index))
            return true;
    }
    return false;
}

// The passes build on each other: unavailable entries go first, the rest is resolved, then class
// IDs and owners are put right, and only with correct class IDs are the transforms counted.
// Entries are erased without advancing the index, since the next one moves into the freed place.
void GameObject::CheckConsistency()
{
    const int selfID = GetInstanceID();

    // 1. Pairs whose component can be neither found nor loaded.
    for (size_t i = 0; i < m_Component.size();)
    {
        const int32_t id = m_Component[i].component.GetInstanceID();
        if (!IsObjectAvailable(id))
        {
            LogRepair(std::string("Component ") + ClassIDToName(m_Component[i].classID) +
                         " could not be loaded when loading game object. Cleaning up!",
                     selfID);
            m_Component.erase(m_Component.begin() + i);
        }
        else
            ++i;
    }

    // 2. Resolve what remains.
    for (size_t i = 0; i < m_Component.size(); ++i)
        m_Component[i].component.Resolve();

    // 3. Components that point elsewhere, or nowhere.
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].component.GetResolvedOrNull();
        if (component == nullptr)
        {
            LogRepair(std::string("Failed to load component (") + ClassIDToName(m_Component[i].classID) +
                         ")! Removing it!",
                     selfID);
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        // The pair's class ID is what lookups by class trust before they cast: it must be the
        // component's own.
        if (m_Component[i].classID != component->GetClassID())
        {
            LogRepair(std::string("Component (") + component->GetClassName() + ") is listed as " +
                         ClassIDToName(m_Component[i].classID) + ". Fixing!",
                     selfID);
            m_Component[i].classID = component->GetClassID();
        }
        // A component without an owner is adopted. One that names another game object is only
        // dropped from this list, and its own reference is left as it is.
        const CachedObjectRef<GameObject>& owner = component->GetGameObjectRef();
        if (owner.IsNull())
        {
            component->SetGameObjectInternal(this);
            LogRepair(std::string("Component (") + component->GetClassName() + ") has a broken GameObject reference. Fixing!",
                     selfID);
            ++i;
        }
        else if (owner.GetInstanceID() != selfID)
        {
            LogRepair(std::string("Failed to load component (") + component->GetClassName() + ")! Removing it!", selfID);
            component->SetHideFlags(13);
            m_Component.erase(m_Component.begin() + i);
        }
        else
            ++i;
    }

    // 4. One transform per game object: later ones go to a game object of their own.
    int transforms = 0;
    for (size_t i = 0; i < m_Component.size();)
    {
        if (m_Component[i].classID != Transform::kClassID)
        {
            ++i;
            continue;
        }
        // Of three transforms the first stays, and the second and third each get a game object of
        // their own.
        if (++transforms == 1)
        {
            ++i;
            continue;
        }
        // For a persistent object the surplus transforms are reported but stay where they are.
        if (IsPersistent())
        {
            LogRepair("Object has multiple transform components!", selfID);
            ++i;
            continue;
        }
        Transform* transform = static_cast<Transform*>(m_Component[i].component.GetResolvedOrNull());
        // Taken out of its parent and out of this list before it is added elsewhere, so that two
        // game objects do not list the same transform.
        transform->SetParent(nullptr, Transform::kWorldPositionStays);
        m_Component.erase(m_Component.begin() + i);
        GameObject* orphan = NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        if (orphan != nullptr)
        {
            orphan->SetName("!! ORPHAN TRANSFORM !!");
            orphan->AddComponentInternal(transform);
        }
        LogRepair("Object has multiple transform components. Created dummy GameObject and added transform to it!", selfID);
    }

    // 5. Every game object has a transform.
    if (transforms == 0)
    {
        LogRepair("Transform component could not be found on game object. Adding one!", selfID);
        AddComponentByClassID(*this, Transform::kClassID, nullptr, nullptr, 0);
    }
    // The erasures above do not touch the mask, so it is computed once from the repaired list.
    UpdateSupportedMessageMask();
}

// The first matching pair decides: if its component does not resolve, the result is null even when
// a later pair matches as well.
Component* FindComponentWithExactClassID(GameObject& gameObject, int classID)
{
    dynamic_array<ComponentPair>& pairs = gameObject.GetComponentContainerInternal();
    for (size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i].classID == classID)
            return pairs[i].component.Resolve();
    return nullptr;
}

// Asking for a base class gives the first derived component in list order, even if a later one is
// of exactly that class.
Component* FindComponentOfClass(GameObject& gameObject, int classID)
{
    dynamic_array<ComponentPair>& pairs = gameObject.GetComponentContainerInternal();
    for (size_t i = 0; i < pairs.size(); ++i)
        if (IsDerivedFrom(pairs[i].classID, classID))
            return pairs[i].component.Resolve();
    return nullptr;
}

// The own active flag is still 0 from the constructor, so the new object is inactive and in no
// active list until it is activated.
GameObject* NewGameObject(AwakeFromLoadMode awakeMode, MemoryLabel label)
{
    Object* object = ProduceObject<GameObject>(label, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    Object::AllocateInstanceIDAndRegister(object);
    object->ResetDefaults();
    object->OnAfterLoad(awakeMode);
    return static_cast<GameObject*>(object);
}

Component* AddComponentByClassID(GameObject& gameObject, int classID, void* script, char* errorText,
                                 size_t errorTextSize)
{
    Object* object = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
    // A class that can be produced but is no component is refused too, and the object made for it
    // is deleted again.
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), Component::kClassID))
    {
        if (object != nullptr)
            DeleteObject(object);
        if (errorText != nullptr && errorTextSize > 0)
            snprintf(errorText, errorTextSize, "Can't add component because the component '%s' can't be produced.",
                     ClassIDToName(classID));
        return nullptr;
    }
    Component* component = static_cast<Component*>(object);
    // Adding awakes the component, so it needs its defaults before that; they are set once more
    // before the final Awake.
    component->ResetDefaults();
    gameObject.AddComponentInternal(component);
    component->ResetDefaults();
    component->Reset();
    // Its Awake (or a message it sends) may destroy the new component or the game object.
    const LiveObject added(*component);
    component->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // The caller gets null, and no dangling pointer, when the component did not survive its own
    // Awake.
    return added.IsAlive() ? component : nullptr;
}

const dynamic_array<int32_t>& GetConflictingComponentClasses(int classID)
{
    // One shared static list, so the returned reference stays valid after the call.
    static const dynamic_array<int32_t> none(kMemBaseObject);
    return none;
}
}
