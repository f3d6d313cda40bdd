/*
 * Applies four stored vectors to the Rigidbody on the same game object at each fixed step;
 * AddToManager and RemoveFromManager decide whether FixedUpdate is called at all.
 */
#include "physics/ConstantForce.h"

#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "foundation/Log.h"
#include "physics/Rigidbody.h"

ConstantForce::ConstantForce(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Force(0, 0, 0), m_RelativeForce(0, 0, 0), m_Torque(0, 0, 0), m_RelativeTorque(0, 0, 0),
      m_FixedUpdateNode(this)
{
}

ConstantForce::~ConstantForce()
{
    // The fixed-step list links to this node directly, so it has to leave the list before the
    // component's memory goes.
    m_FixedUpdateNode.Unlink();
}

void ConstantForce::ResetDefaults()
{
    Super::ResetDefaults();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0, 0, 0);
}

void ConstantForce::FixedUpdate()
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    // Looked up at each step instead of being cached, so a body added, replaced or removed between
    // steps is picked up without any notification.
    Rigidbody* body = gameObject != nullptr ? static_cast<Rigidbody*>(Quarn::FindComponentOfClass(*gameObject, kRigidbodyClassID))
                                            : nullptr;
    if (body == nullptr)
    {
        LogMessage("ConstantForce requires a Rigidbody component, but non is present.", 0, "", __LINE__, kLogModeError,
                   GetInstanceID(), 0);
        return;
    }
    body->AddForce(m_Force, 0);
    body->AddRelativeForce(m_RelativeForce, 0);
    body->AddTorque(m_Torque, 0);
    body->AddRelativeTorque(m_RelativeTorque, 0);
}

void ConstantForce::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, -1);
}

void ConstantForce::RemoveFromManager()
{
    Quarn::BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
}

QUARN_IMPLEMENT_SERIALIZE(ConstantForce)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(ConstantForce, "ConstantForce", kBehaviourClassID, nullptr, nullptr, nullptr);
