#pragma once

#include <cstdint>

#include "core/ClassIDs.h"
#include "core/Component.h"
#include "core/serialize/SerializeMacros.h"

namespace Quarn
{
class Behaviour;

// A behaviour's place in one update list: two links and the owning behaviour. A node is in at
// most one list at a time; both links null means it is in none. A list head is a node without
// owner whose links point at itself when the list is empty. Destroying a linked node unlinks it,
// so a behaviour that is deleted while still registered never leaves a dangling entry behind.
struct BehaviourListNode
{
    BehaviourListNode* prev = nullptr;
    BehaviourListNode* next = nullptr;
    Behaviour* owner = nullptr;

    BehaviourListNode() = default;
    explicit BehaviourListNode(Behaviour* behaviour) : owner(behaviour) {}
    ~BehaviourListNode() { Unlink(); }
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    bool IsInList() const { return next != nullptr; }
    // Takes the node out of whatever list holds it; nothing when it is in none.
    void Unlink()
    {
        if (next == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        prev = next = nullptr;
    }
};

// The base of every component that can be enabled and disabled. An enabled behaviour whose game
// object is active in the hierarchy is registered: its AddToManager put it into the update lists
// its class needs; RemoveFromManager takes it out again. The registration follows m_Enabled and the
// game object's activity through SetEnabled, OnAfterLoad and Deactivate. Abstract: the class
// factory makes nothing. Main thread only.
class Behaviour : public Component
{
public:
    static constexpr int kClassID = kBehaviourClassID;
    typedef Component Super;

    // Enabled, not registered.
    Behaviour(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode), m_Enabled(1), m_IsAddedToManager(0) {}

    // Component's (resolves the game object), then registers or unregisters by the game object's
    // activity.
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    // Unregisters.
    void Deactivate(int deactivateOperation) override;
    int GetClassID() const override { return kClassID; }
    // Component's fields, then "m_Enabled" (UInt8) and an alignment to 4.
    QUARN_DECLARE_SERIALIZE(Behaviour)

    // The per-pass operations of the update lists; empty here.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    // Nothing when the state equals m_Enabled; else stores it and updates the registration with the
    // game object's activity (inactive when detached).
    virtual void SetEnabled(bool enabled);
    // Join and leave the class's update lists; called only by UpdateManagerRegistration.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    // True while AddToManager ran and RemoveFromManager has not run since.
    bool IsAddedToManager() const { return m_IsAddedToManager != 0; }
    // Active: registers when enabled and not yet registered, unregisters when disabled and
    // registered. Not active: unregisters when registered.
    void UpdateManagerRegistration(bool active);
    // For readers and tests: the stored flag only, registration untouched.
    void SetEnabledInternal(bool enabled) { m_Enabled = enabled ? 1 : 0; }

private:
    uint8_t m_Enabled;
    uint8_t m_IsAddedToManager;
};

template <class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaFlagHideInEditor | kMetaFlagCheckBox);
    transfer.Align();
}
}

using Quarn::Behaviour;
using Quarn::BehaviourListNode;
