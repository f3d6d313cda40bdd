#pragma once

#include "core/Behaviour.h"
#include "core/BehaviourManager.h"
#include "core/ClassIDs.h"
#include "core/serialize/SerializeMacros.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/math/Vector3.h"

// Pushes the Rigidbody of its game object at every fixed step (class 75): a force and a torque in
// world space and a force and a torque in the body's own space, as forces (mode 0). Without a body
// each step logs an error. Main thread only.
class ConstantForce : public Quarn::Behaviour
{
public:
    QUARN_CLASS_PREAMBLE(ConstantForce, Quarn::Behaviour)

    ConstantForce(MemoryLabel label, ObjectCreationMode mode);
    ~ConstantForce() override;

    void ResetDefaults() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    QUARN_DECLARE_SERIALIZE(ConstantForce)

    Vector3f m_Force;
    Vector3f m_RelativeForce;
    Vector3f m_Torque;
    Vector3f m_RelativeTorque;

private:
    BehaviourListNode m_FixedUpdateNode;
};

template <class TransferFunction>
void ConstantForce::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_Force, "m_Force", 0x200000);
        transfer.Transfer(m_RelativeForce, "m_RelativeForce", 0x200000);
        transfer.Transfer(m_Torque, "m_Torque", 0x200000);
        transfer.Transfer(m_RelativeTorque, "m_RelativeTorque", 0x200000);
    }
}
