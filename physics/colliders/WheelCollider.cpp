/*
 * Turns a wheel's stored settings into a wheel shape of the physics layer and keeps that shape in
 * step with later edits. Create builds a full descriptor from the fields and attaches it to a
 * Rigidbody; from then on a setter stores its value, pushes it to the live shape if there is one,
 * and the body is woken. Loading fills the fields directly, so OnAfterLoad pushes them again.
 * Transform messages end in TransformChanged, which redoes the pose and, if the scale bit is set,
 * the two scaled lengths. The fields hold unscaled values; scaling happens on the way to the
 * shape.
 */
#include "physics/colliders/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "foundation/Log.h"
#include "render/renderers/BoundsQueries.h"
#include "physics/Rigidbody.h"

namespace
{
// The scene's friction-disabled material, made by the manager right after the default one.
constexpr NxMaterialIndex kWheelMaterialIndex = 2;
// 20 steps of 0.02 s, as the layer counts its wake time.
constexpr float kWheelWakeCounter = 20 * 0.02f;
// Both slip velocities are given in m/s.
constexpr NxU32 kWheelFlags = NX_WF_INPUT_LAT_SLIPVELOCITY | NX_WF_INPUT_LNG_SLIPVELOCITY;
// Gives the same forces as the struct's own defaults, with the stiffness folded into the values:
// 0.02 x 1000000 = 20000 and 0.01 x 1000000 = 10000. The two curves still compare unequal, since
// operator== goes field by field.
const WheelFrictionCurve kResetCurve = {1, 20000, 2, 10000, 1};

NxTireFunctionDesc TireFunction(const WheelFrictionCurve& curve)
{
    NxTireFunctionDesc function;
    function.extremumSlip = curve.extremumSlip;
    function.extremumValue = curve.extremumValue;
    function.asymptoteSlip = curve.asymptoteSlip;
    function.asymptoteValue = curve.asymptoteValue;
    function.stiffnessFactor = curve.stiffness;
    return function;
}

NxSpringDesc Suspension(const JointSpring& spring)
{
    NxSpringDesc desc;
    desc.spring = spring.spring;
    desc.damper = spring.damper;
    desc.targetValue = spring.targetPosition;
    return desc;
}
}  // namespace

WheelCollider::WheelCollider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

// Assigns the wheel's fields directly, so these values do not reach a live shape from here; Reset
// uses the setters, which do update one.
void WheelCollider::ResetDefaults()
{
    Super::ResetDefaults();
    m_Center = Vector3f(0, 0, 0);
    m_Radius = 1;
    m_SuspensionDistance = 0.1f;
    m_SuspensionSpring = JointSpring();
    m_SuspensionSpring.spring = 1;
    m_Mass = 1;
    m_ForwardFriction = kResetCurve;
    m_SidewaysFriction = kResetCurve;
}

void WheelCollider::Reset()
{
    Super::Reset();
    AABB bounds;
    // A Y extent of 0.5 gives a radius of 0.5 and a travel of 0.05. With no game object or no
    // bounds to measure, the fixed values of the else branch apply.
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        SetCenter(bounds.GetCenter());
        SetRadius(bounds.GetExtent().y);
        SetSuspensionDistance(bounds.GetExtent().y * 0.1f);
    }
    else
    {
        SetCenter(Vector3f(0, 0, 0));
        SetRadius(1);
        SetSuspensionDistance(0.1f);
    }
    SetForwardFriction(kResetCurve);
    SetSidewaysFriction(kResetCurve);
}

void WheelCollider::OnAfterLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        SetCenter(m_Center);
        SetRadius(m_Radius);
        SetSuspensionDistance(m_SuspensionDistance);
        SetSuspensionSpring(m_SuspensionSpring);
        // The curves go straight to the shape because the friction setters return early on a curve
        // equal to the stored one, and here each would be compared with itself.
        NxWheelShape* wheel = GetWheelShape();
        wheel->setLongitudalTireForceFunction(TireFunction(m_ForwardFriction));
        wheel->setLateralTireForceFunction(TireFunction(m_SidewaysFriction));
        SetMass(m_Mass);
    }
    Super::OnAfterLoad(mode);
}

float WheelCollider::ScaledLength(float value)
{
    Transform* transform = GetTransformPtr();
    const float sy = transform != nullptr ? transform->GetLossyScale().y : 1.0f;
    // A mirrored scale counts by its size: scale -2 and value 0.5 give 1. A zero scale or value
    // gives 1e-5, so the shape is never handed a zero length.
    return std::max(1e-5f, std::fabs(sy * value));
}

float WheelCollider::GetScaledRadius()
{
    return ScaledLength(m_Radius);
}

float WheelCollider::GetScaledSuspensionDistance()
{
    return ScaledLength(m_SuspensionDistance);
}

NxWheelShapeDesc WheelCollider::MakeDescriptor()
{
    NxWheelShapeDesc desc;
    desc.radius = GetScaledRadius();
    desc.suspensionTravel = GetScaledSuspensionDistance();
    desc.suspension = Suspension(m_SuspensionSpring);
    desc.longitudalTireForceFunction = TireFunction(m_ForwardFriction);
    desc.lateralTireForceFunction = TireFunction(m_SidewaysFriction);
    // The floor is repeated here because a mass read by Transfer has not passed through SetMass. A
    // stored 0 becomes 1 / 1e-5 = 100000 instead of a division by zero; a mass of 20 gives 0.05.
    desc.inverseWheelMass = 1 / std::max(1e-5f, m_Mass);
    desc.wheelFlags = kWheelFlags;
    desc.motorTorque = 0;
    desc.brakeTorque = 0;
    desc.steerAngle = 0;
    desc.wheelContactModify = nullptr;
    desc.materialIndex = kWheelMaterialIndex;
    return desc;
}

void WheelCollider::Create(Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    NxWheelShapeDesc desc = MakeDescriptor();
    m_IsTrigger = false;
    // The search comes before FinalizeCreate so that a wheel without a body ends in an error
    // message and no new shape. The trigger flag is already cleared by then.
    if (FindNewAttachedRigidbody(ignoreRigidbody) == nullptr)
    {
        LogMessage("WheelCollider requires an attached Rigidbody to function.", 0, "", __LINE__, kLogModeError,
                   GetInstanceID(), 0);
        return;
    }
    FinalizeCreate(desc, false, ignoreRigidbody);
}

// A sleeping body is not simulated, so a changed wheel would show no effect until something else
// woke it. The counter comes to 0.4 s.
void WheelCollider::WakeBody()
{
    if (m_Shape != nullptr)
        m_Shape->getActor().wakeUp(kWheelWakeCounter);
}

void WheelCollider::ScaleChanged()
{
    NxWheelShape* wheel = GetWheelShape();
    if (wheel == nullptr)
        return;
    wheel->setRadius(GetScaledRadius());
    wheel->setSuspensionTravel(GetScaledSuspensionDistance());
    WakeBody();
}

void WheelCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    // Mask 3 lacks bit 8, so the pose is redone and the body woken, but radius and travel are not
    // sent again.
    if (m_Shape != nullptr)
        TransformChanged(3);
}

void WheelCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (NxWheelShape* wheel = GetWheelShape())
    {
        wheel->setRadius(GetScaledRadius());
        WakeBody();
    }
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    m_SuspensionDistance = distance;
    if (NxWheelShape* wheel = GetWheelShape())
    {
        wheel->setSuspensionTravel(GetScaledSuspensionDistance());
        WakeBody();
    }
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    m_SuspensionSpring = spring;
    if (NxWheelShape* wheel = GetWheelShape())
    {
        wheel->setSuspension(Suspension(spring));
        WakeBody();
    }
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    // An unchanged curve neither touches the shape nor wakes the body, so repeating the same
    // assignment lets a resting vehicle sleep.
    if (curve == m_ForwardFriction)
        return;
    m_ForwardFriction = curve;
    if (NxWheelShape* wheel = GetWheelShape())
    {
        wheel->setLongitudalTireForceFunction(TireFunction(curve));
        WakeBody();
    }
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    if (curve == m_SidewaysFriction)
        return;
    m_SidewaysFriction = curve;
    if (NxWheelShape* wheel = GetWheelShape())
    {
        wheel->setLateralTireForceFunction(TireFunction(curve));
        WakeBody();
    }
}

void WheelCollider::SetMass(float mass)
{
    // The stored mass is the floored one, so GetMass returns 1e-5 after SetMass(0) and the
    // reciprocal below stays finite.
    m_Mass = std::max(1e-5f, mass);
    if (NxWheelShape* wheel = GetWheelShape())
    {
        wheel->setInverseWheelMass(1 / m_Mass);
        WakeBody();
    }
}

bool WheelCollider::GetRelativeToParentPositionAndRotation(Transform& transform, Transform& bodyTransform, NxMat34& out)
{
    return GetRelativeToParentPositionAndRotationWithCenter(transform, bodyTransform, m_Center, out);
}

void WheelCollider::FetchPoseFromTransform()
{
    SetStaticPoseWithCenter(m_Center);
}

void WheelCollider::TransformChanged(int changeMask)
{
    if (m_Shape == nullptr)
        return;
    // The static pose is only the fallback for when SetPoseOnBody reports that it did not place
    // the shape.
    if (!SetPoseOnBody())
        FetchPoseFromTransform();
    // Bit 8 marks a scale change: a mask of 11 updates pose and lengths, a mask of 3 the pose
    // alone.
    if (changeMask & 8)
        ScaleChanged();
    WakeBody();
}

namespace
{
void OnWheelTransformChanged(void* receiver, int, MessageData& data)
{
    // The manager's own pose write-back moves the body, not the wheel relative to it.
    if (PhysicsManager::IsTransformSyncEnabled())
        static_cast<WheelCollider*>(receiver)->TransformChanged(data.GetInt());
}
}  // namespace

void WheelCollider::InitializeClass()
{
    // The handler casts its receiver to WheelCollider and reads an int from the message, so the
    // class ID and parameter type given here must match it.
    RegisterMessageHandler(kClassID, kTransformChanged, &OnWheelTransformChanged, kIntMessageParameter);
}

QUARN_IMPLEMENT_SERIALIZE(WheelCollider)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(WheelCollider, "WheelCollider", kColliderClassID, &WheelCollider::InitializeClass,
                                    nullptr, nullptr);
