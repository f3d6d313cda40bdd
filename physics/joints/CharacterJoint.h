#pragma once

#include "foundation/math/Quaternion.h"
#include "physics/joints/Joint.h"

namespace Quarn
{
// Class 144: the ball-and-socket joint for limbs: linear motion locked, the twist about the axis
// limited between a low and a high angle, the swing away from it limited about two axes. Carries a
// rotation drive switched on by a flag that is not stored (off after construction).
class CharacterJoint : public Joint
{
public:
    QUARN_CLASS_PREAMBLE(CharacterJoint, Joint)

    CharacterJoint(MemoryLabel label, ObjectCreationMode mode) : Joint(label, mode) {}
    void CheckConsistency() override;
    void ResetDefaults() override;
    QUARN_DECLARE_SERIALIZE(CharacterJoint)

    void CalculateGlobalFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;
    void Create() override;
    void ApplyFrameChanges(int flags) override;
    void SetSwingAxis(const Vector3f& axis);

    void RecordStartRotation();
    void ApplyDriveOrientation();
    void FillDescriptor(NxD6JointDesc& desc) const;

    bool rotationDriveEnabled = false;
    Quaternionf startRotation = Quaternionf::identity();
    Vector3f targetAngularVelocity = Vector3f(0, 0, 0);
    Quaternionf frameRotation = Quaternionf::identity();
    Vector3f m_SwingAxis = Vector3f(0, 1, 0);
    float driveSpring = 0;
    float driveDamper = 0;
    float driveMaximumForce = 0;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
};

template <class TransferFunction>
void CharacterJoint::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    TransferBase(transfer);
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_SwingAxis, "m_SwingAxis");
        transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
        transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
        transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
        transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    }
    TransferBreakLimits(transfer);
}
}  // namespace Quarn
