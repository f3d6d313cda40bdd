/*
 * Holds the settings of a six-degree-of-freedom joint and the template that carries them to and
 * from storage. The fields are public plain values, so assigning one changes only the component;
 * under Joint's contract it is Create that builds a descriptor from them and makes or updates the
 * library joint. The anchor, main axis, connected body and break limits live in the Joint base,
 * and the transfer places them before and after this class's own fields. The order of the transfer
 * calls is its own and differs from the order of the declarations.
 */
#pragma once

#include "foundation/math/Quaternion.h"
#include "physics/joints/Joint.h"

// A drive: mode bits (1 position, 2 velocity), spring, damper and maximum force.
struct JointDrive
{
    int mode = 0;
    float positionSpring = 0;
    float positionDamper = 0;
    // The default is the largest finite float, so a drive starts with practically no cap on its
    // force; with spring and damper both 0 it still has nothing to push with.
    float maximumForce = 3.4028235e38f;

    static const char* GetTypeString() { return "JointDrive"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(mode, "mode", kMetaFlagSimpleEditor);
        transfer.Transfer(positionSpring, "positionSpring", kMetaFlagSimpleEditor);
        transfer.Transfer(positionDamper, "positionDamper", kMetaFlagSimpleEditor);
        transfer.Transfer(maximumForce, "maximumForce", kMetaFlagSimpleEditor);
    }
};

namespace Quarn
{
// Class 153: the library's six-degree-of-freedom joint almost field for field: per-axis motions
// (0 locked, 1 limited, 2 free), soft limits, drives with targets, projection, the rotation-drive
// mode, a world-space frame option and the option to exchange the two bodies.
class ConfigurableJoint : public Joint
{
public:
    QUARN_CLASS_PREAMBLE(ConfigurableJoint, Joint)

    ConfigurableJoint(MemoryLabel label, ObjectCreationMode mode) : Joint(label, mode) {}
    void ResetDefaults() override;
    QUARN_DECLARE_SERIALIZE(ConfigurableJoint)

    void CalculateGlobalFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;
    void Create() override;
    void ApplyFrameChanges(int flags) override;
    void SetSecondaryAxis(const Vector3f& axis);

    void FillDescriptor(NxD6JointDesc& desc) const;
    void CreateFromDescriptor(NxD6JointDesc& desc);

    // All six motions start at 0, so a new joint is locked on each axis until a motion is
    // loosened.
    int m_XMotion = 0, m_YMotion = 0, m_ZMotion = 0;
    int m_AngularXMotion = 0, m_AngularYMotion = 0, m_AngularZMotion = 0;
    SoftJointLimit m_LinearLimit, m_LowAngularXLimit, m_HighAngularXLimit, m_AngularYLimit, m_AngularZLimit;
    JointDrive m_XDrive, m_YDrive, m_ZDrive, m_AngularYZDrive, m_AngularXDrive, m_SlerpDrive;
    int m_ProjectionMode = 0;
    float m_ProjectionDistance = 0;
    float m_ProjectionAngle = 0;
    int m_RotationDriveMode = 0;
    bool m_ConfiguredInWorldSpace = false;
    bool m_SwapBodies = false;
    Vector3f m_TargetPosition = Vector3f(0, 0, 0);
    // Identity means no turn away from the rest pose. Four zeros would not be a rotation at all,
    // so this field cannot start like the vectors around it.
    Quaternionf m_TargetRotation = Quaternionf::identity();
    Vector3f m_TargetVelocity = Vector3f(0, 0, 0);
    Vector3f m_TargetAngularVelocity = Vector3f(0, 0, 0);
    Vector3f m_SecondaryAxis = Vector3f(0, 0, 0);
};

template <class TransferFunction>
void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    // The component's own data comes first, then the shared joint fields, then this class's
    // fields, with the break limits last. Moving a call changes the layout for formats that are
    // read by position.
    Component::Transfer(transfer);
    TransferBase(transfer);
    // A remapping pass is concerned with object references, and this class adds none of its own;
    // the connected body has already gone through TransferBase.
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
        transfer.Transfer(m_XMotion, "m_XMotion");
        transfer.Transfer(m_YMotion, "m_YMotion");
        transfer.Transfer(m_ZMotion, "m_ZMotion");
        transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
        transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
        transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
        transfer.Transfer(m_LinearLimit, "m_LinearLimit");
        transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
        transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
        transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
        transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
        transfer.Transfer(m_TargetPosition, "m_TargetPosition");
        transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
        transfer.Transfer(m_XDrive, "m_XDrive");
        transfer.Transfer(m_YDrive, "m_YDrive");
        transfer.Transfer(m_ZDrive, "m_ZDrive");
        transfer.Transfer(m_TargetRotation, "m_TargetRotation");
        transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
        transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
        transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
        transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
        transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
        transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
        transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
        transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
        transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
        transfer.Transfer(m_SwapBodies, "m_SwapBodies");
        // The two bools above are transferred back to back and share this one alignment. It has to
        // follow them directly, so that the floats of the break limits start on an aligned
        // position.
        transfer.Align();
    }
    TransferBreakLimits(transfer);
}
}  // namespace Quarn
