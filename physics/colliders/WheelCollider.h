#pragma once

#include "core/serialize/ValueTypeTransfers.h"
#include "physics/Collider.h"
#include "physics/joints/Joint.h"

// A tire's force over slip: rising to (extremumSlip, extremumValue), falling to (asymptoteSlip,
// asymptoteValue), constant beyond, all times stiffness.
struct WheelFrictionCurve
{
    float extremumSlip = 1.0f;
    float extremumValue = 0.02f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.01f;
    float stiffness = 1000000.0f;

    bool operator==(const WheelFrictionCurve& other) const
    {
        return extremumSlip == other.extremumSlip && extremumValue == other.extremumValue &&
               asymptoteSlip == other.asymptoteSlip && asymptoteValue == other.asymptoteValue &&
               stiffness == other.stiffness;
    }

    static const char* GetTypeString() { return "WheelFrictionCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(extremumSlip, "extremumSlip", kMetaFlagSimpleEditor);
        transfer.Transfer(extremumValue, "extremumValue", kMetaFlagSimpleEditor);
        transfer.Transfer(asymptoteSlip, "asymptoteSlip", kMetaFlagSimpleEditor);
        transfer.Transfer(asymptoteValue, "asymptoteValue", kMetaFlagSimpleEditor);
        transfer.Transfer(stiffness, "stiffnessFactor", kMetaFlagSimpleEditor);
    }
};

// A vehicle wheel (class 146): the physics layer's wheel shape on a Rigidbody (its own game
// object's or a parent's) with a radius, a suspension (travel, spring, damper, target), a wheel
// mass and forward and sideways friction curves. It cannot exist without a Rigidbody, is never a
// trigger, takes no material (the scene's friction-disabled material 2 is its own) and adds
// nothing to its body's mass. Radius and travel follow the Y scale only. Main thread only.
class WheelCollider : public Collider
{
public:
    QUARN_CLASS_PREAMBLE(WheelCollider, Collider)

    WheelCollider(MemoryLabel label, ObjectCreationMode mode);
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void ResetDefaults() override;
    void Reset() override;
    QUARN_DECLARE_SERIALIZE(WheelCollider)

    static void InitializeClass();

    bool SupportsMaterial() const override { return false; }
    void Create(Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& bodyTransform, NxMat34& out) override;
    void TransformChanged(int changeMask) override;
    void FetchPoseFromTransform() override;

    // Each stores the value and updates a live shape, then wakes its body.
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetSuspensionDistance(float distance);
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    void SetSuspensionSpring(const JointSpring& spring);
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    void SetForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }
    // Stored as max(1e-5, mass).
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }

    // max(1e-5, |lossy scale y * value|).
    float GetScaledRadius();
    float GetScaledSuspensionDistance();
    // The descriptor Create hands to the layer.
    NxWheelShapeDesc MakeDescriptor();
    NxWheelShape* GetWheelShape() const { return m_Shape != nullptr ? m_Shape->isWheel() : nullptr; }

private:
    float ScaledLength(float value);
    void WakeBody();

    Vector3f m_Center = Vector3f(0, 0, 0);
    JointSpring m_SuspensionSpring;
    WheelFrictionCurve m_ForwardFriction;
    WheelFrictionCurve m_SidewaysFriction;
    float m_Radius = 1;
    float m_SuspensionDistance = 0.1f;
    float m_Mass = 1;
};

template <class TransferFunction>
void WheelCollider::Transfer(TransferFunction& transfer)
{
    // The Component's fields, not the Collider's: no material and no trigger flag are stored.
    Quarn::Component::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Radius, "m_Radius", kMetaFlagSimpleEditor);
        transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", kMetaFlagSimpleEditor);
        transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", kMetaFlagSimpleEditor);
        transfer.Transfer(m_Mass, "m_Mass", kMetaFlagSimpleEditor);
        transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
        transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
        transfer.Transfer(m_Enabled, "m_Enabled", kMetaFlagHideInEditor | kMetaFlagCheckBox);
        transfer.Align();
    }
}
