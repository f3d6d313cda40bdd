#pragma once

#include <cstdint>

#include "core/ClassIDs.h"
#include "core/CachedObjectRef.h"
#include "core/EditorExtension.h"
#include "core/EngineMessages.h"
#include "core/serialize/SerializeMacros.h"

namespace Quarn
{
class GameObject;

// The base of every component (transforms, renderers, colliders, scripts): it knows the game object
// it belongs to. The reference is one word (CachedObjectRef): resolved lazily, 0 when detached.
// Main thread only.
class Component : public EditorExtension
{
public:
    QUARN_CLASS_PREAMBLE(Component, EditorExtension)

    Component(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    // Resolves the game-object reference.
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    // Re-adds this component to its game object when the game object does not list it.
    void CheckConsistency() override;
    // The game object's name; the class name when detached.
    const char* GetName() const override;
    // Renames the game object; nothing when detached.
    void SetName(const char* name) override;
    // m_GameObject (left out of copies between live objects).
    QUARN_DECLARE_SERIALIZE(Component)

    // The message groups the component wants (bit 8: "OnTransformChanged").
    virtual uint32_t GetSupportedMessageMask() { return 0; }
    // Receives the OR of the masks of the game object's components.
    virtual void SetSupportedMessageMask(uint32_t mask) {}
    // The last call before the component is destroyed.
    virtual void OnBeforeDestroy() {}
    // The game object is leaving the active hierarchy.
    virtual void Deactivate(int deactivateOperation) {}

    // The game object (resolved and stored back), or null when detached or unresolvable.
    GameObject* GetGameObjectPtr() const;
    GameObject& GetGameObject() const { return *GetGameObjectPtr(); }
    bool IsAttached() const { return !m_GameObject.IsNull(); }
    // True when attached to a game object that is active in the hierarchy.
    bool IsActive() const;

    // Sets the reference without anything else (the game object's list is not touched).
    void SetGameObjectInternal(GameObject* gameObject);
    // For readers of unresolved data: stores instance ID + 1.
    void SetGameObjectInstanceIDInternal(int32_t instanceID) { m_GameObject.SetInstanceID(instanceID); }
    const CachedObjectRef<GameObject>& GetGameObjectRef() const { return m_GameObject; }

    // GameObject::SendMessage on the game object; nothing when detached.
    void SendMessage(const EngineMessage& message, MessageData& data);

private:
    mutable CachedObjectRef<GameObject> m_GameObject;
};

// Receivers a sender of a message knows have nothing to do with one delivery to a game object
// (GameObject::SendMessagePassingOver): the components whose class ID is below classCount with
// classes[classID] set, and the one component given.
struct PassedOverReceivers
{
    const uint8_t* classes = nullptr;
    int classCount = 0;
    const Component* component = nullptr;
};

// Derived classes' walks start with this one.
template <class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if ((transfer.GetOptions() & kTransferObjectCopy) == 0)
        transfer.Transfer(m_GameObject, "m_GameObject", kMetaFlagHideInEditor | kMetaFlagStrongPPtr | kMetaFlagHierarchyLink);
}
}

using Quarn::Component;
