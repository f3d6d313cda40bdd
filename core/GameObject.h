#pragma once

#include <cstdint>

#include "core/ClassIDs.h"
#include "core/CachedObjectRef.h"
#include "core/Component.h"
#include "core/EditorExtension.h"
#include "core/EngineMessages.h"
#include "foundation/DynamicArray.h"
#include "foundation/SharedString.h"
#include "core/serialize/SerializeMacros.h"

class Transform;

namespace Quarn
{
class GameObject;

// One entry of a game object's component list.
struct ComponentPair
{
    int32_t classID;
    CachedObjectRef<Component> component;

    static const char* GetTypeString() { return "pair"; }
    static constexpr size_t kMinByteSize = 12;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(classID, "first");
        transfer.Transfer(component, "second");
    }
};

// A node of the active lists; the lists' heads have no owner.
struct GameObjectListNode
{
    GameObjectListNode* next;
    GameObjectListNode* prev;
    GameObject* owner;
};

// The two circular lists of game objects that are active in the hierarchy: tagged (tag ≠ 0) and
// untagged. A game object is in exactly one of them while active in the hierarchy, else in none.
struct GameObjectLists
{
    GameObjectListNode tagged;
    GameObjectListNode untagged;
};
// Created by the class initialize function of GameObject, emptied by its cleanup; null outside.
GameObjectLists* GetGameObjectLists();

// The deactivate operations passed down the activation walk.
enum DeactivateOperation
{
    kNormalDeactivate = 0,
    kDeprecatedDeactivateToggleForLevelLoad = 1,
};

// A scene object: the ordered list of its components, layer, tag, name and own active flag. It
// decides whether it is active in the hierarchy (its own flag and its ancestors'), walks the
// hierarchy when activated or deactivated, and delivers engine messages to its components.
// Components are not owned: the destructor leaves them alive. Main thread only.
class GameObject : public EditorExtension
{
public:
    QUARN_CLASS_PREAMBLE(GameObject, EditorExtension)

    GameObject(MemoryLabel label, ObjectCreationMode mode);
    // Unlinks from the active lists, releases the name, frees the component array.
    ~GameObject() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ResetDefaults() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(int flags) override;
    // Version 4: m_Component (left out of copies between live objects), m_Layer, m_Name, m_Tag,
    // m_IsActive.
    QUARN_DECLARE_SERIALIZE(GameObject)

    // Components.
    int GetComponentCount() const { return (int)m_Component.size(); }
    int GetComponentClassIDAtIndex(int index) const { return m_Component[index].classID; }
    // Resolves the entry and stores the pointer back; null when it does not resolve.
    Component* GetComponentPtrAtIndex(int index) { return m_Component[index].component.Resolve(); }
    // Where a walk of the components goes on after a call made for the component with `calledID`
    // at `index`, which may have added or removed components: after that component where it now
    // stands; at `index` once it is gone (what followed it has moved up).
    int ComponentIndexAfterCall(int index, int32_t calledID) const;
    dynamic_array<ComponentPair>& GetComponentContainerInternal() { return m_Component; }
    int CountComponentsOfClass(int classID) const;
    Component* FindConflictingComponent(int classID);
    // The index of the pair holding the component, or -1.
    int GetComponentIndex(Component* component);
    // Appends, passes on the hide flags, sets the component's game object, awakes it (mode 8 when
    // active in the hierarchy, else 0), sends "OnDidAddComponent", updates the message mask.
    void AddComponentInternal(Component* component);
    // Appends the pair and sets the component's game object, nothing else.
    void AppendComponentRaw(Component* component);
    // Removes the pair (later ones move up) and detaches the component.
    void RemoveComponentAtIndex(int index);
    // The Transform (class ID 4) of the game object, or null.
    Transform* QueryTransform();

    // Marks the object as being destroyed and tells every component.
    void PrepareDestroy();
    bool IsDestroying() const { return m_IsDestroying != 0; }
    bool IsActivating() const { return m_IsActivating != 0; }
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    void UpdateSupportedMessageMask();

    // Layer, tag, name.
    uint32_t GetLayer() const { return m_Layer; }
    uint32_t GetLayerMask() const { return 1u << m_Layer; }
    // 32 or more is refused with an error.
    void SetLayer(int layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);
    bool GetIsStatic() const { return false; }
    bool IsStaticBatchable() const { return false; }
    void SetIsStatic(bool) {}

    // Activation.
    bool IsSelfActive() const { return m_IsActive != 0; }
    bool IsActiveInHierarchy();
    void SetActive(int state);
    void Activate();
    void Deactivate(int deactivateOperation);
    void SetActiveRecursively(bool state);
    void RecheckActivationAfterReparent();
    void UpdateActiveListMembership();
    void ActivateAwakeRecursively(int deactivateOperation);
    // For readers and tests: the stored flag only.
    void SetSelfActiveInternal(bool active) { m_IsActive = active ? 1 : 0; }

    // Messages.
    void SendMessage(const EngineMessage& message, MessageData& data) { SendMessagePassingOver(message, data, PassedOverReceivers()); }
    // SendMessage that skips the receivers `passedOver` names (not resolved, not called); every other
    // receiver gets the message in the usual order.
    void SendMessagePassingOver(const EngineMessage& message, MessageData& data, const PassedOverReceivers& passedOver);
    bool WillHandleMessage(const EngineMessage& message);

private:
    struct ActivationQueue;
    void ActivateAwakeRecursivelyInternal(int deactivateOperation, ActivationQueue& queue);
    void UnlinkFromActiveList();

    dynamic_array<ComponentPair> m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    uint8_t m_IsActive;
    uint8_t m_ActiveInHierarchyCache;  // 255: not computed
    uint8_t m_IsDestroying;
    uint8_t m_IsActivating;
    uint32_t m_SupportedMessages;
    SharedString m_Name;
    GameObjectListNode m_ActiveListNode;
};

// The first component whose pair has exactly the class ID, resolved; null when none.
Component* FindComponentWithExactClassID(GameObject& gameObject, int classID);
// The first component whose class derives from the class ID, resolved; null when none.
Component* FindComponentOfClass(GameObject& gameObject, int classID);

// A game object created from code: allocated under the label, constructed, given a run-time ID,
// defaults set and awoken with the mode. Null when the allocation fails.
GameObject* NewGameObject(AwakeFromLoadMode awakeMode, MemoryLabel label);

// Creates the component of the class, adds it and awakes it (mode 4). Null when the class cannot be
// produced; then, when errorText is given, it receives "Can't add component because the component
// '<class name>' can't be produced.".
Component* AddComponentByClassID(GameObject& gameObject, int classID, void* script, char* errorText,
                                 size_t errorTextSize);

// The class IDs that may not share a game object with the class; none are known yet, so the list
// is empty.
const dynamic_array<int32_t>& GetConflictingComponentClasses(int classID);
}

using Quarn::GameObject;
