#pragma once

#include <cstdint>

#include "core/ClassIDs.h"
#include "core/Component.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/IntrusiveListLink.h"

namespace Quarn
{
class Behaviour;

// A behaviour's place in one update list (see foundation/IntrusiveListLink.h).
using BehaviourListNode = IntrusiveListLink<Behaviour>;

// The base of every component that can be enabled and disabled. An enabled behaviour whose game
// object is active in the hierarchy is registered: its AddToManager put it into the update lists
// its class needs; RemoveFromManager takes it out again. The registration follows m_Enabled and the
// game object's activity through SetEnabled, OnAfterLoad and Deactivate. Abstract: the class
// factory makes nothing. Main thread only.
class Behaviour : public Component
{
public:
    QUARN_CLASS_PREAMBLE(Behaviour, Component)

    // Enabled, not registered.
    Behaviour(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode), m_Enabled(1), m_IsAddedToManager(0) {}

    // Component's (resolves the game object), then registers or unregisters by the game object's
    // activity.
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    // Unregisters.
    void Deactivate(int deactivateOperation) override;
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
