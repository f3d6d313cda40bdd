#pragma once

#include "core/ClassIDs.h"
#include "core/NamedObject.h"
#include "core/serialize/SerializeMacros.h"

// A surface of 2D colliders (class 62): friction and bounciness, copied into a collider's
// fixtures when they are made (friction 0.4, bounciness 0 by default).
class PhysicsMaterial2D : public NamedObject
{
public:
    QUARN_CLASS_PREAMBLE(PhysicsMaterial2D, NamedObject)

    PhysicsMaterial2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Friction into [0, 100000], bounciness into [0, 1].
    void CheckConsistency() override;
    void ResetDefaults() override;
    QUARN_DECLARE_SERIALIZE(PhysicsMaterial2D)

    float friction = 0.4f;
    float bounciness = 0;
};

template <class TransferFunction>
void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(friction, "friction", kMetaFlagSimpleEditor);
    transfer.Transfer(bounciness, "bounciness", kMetaFlagSimpleEditor);
}
