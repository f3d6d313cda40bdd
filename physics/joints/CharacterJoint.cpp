/*
 * Sets up a six-degree joint with locked linear motion, limited twist and swing, and an optional
 * rotation drive. Create has the base build the joint through FillDescriptor, then records the
 * starting rotation and derives the drive's target from it. That target also depends on
 * frameRotation, which CalculateGlobalFrame stores as a side effect, so both rotations must be
 * current before ApplyDriveOrientation runs.
 */
#include "physics/joints/CharacterJoint.h"

#include <algorithm>
#include <utility>

#include "core/EngineClasses.h"
#include "core/Transform.h"
#include "foundation/math/Matrix3x3.h"

namespace Quarn
{
namespace
{
NxJointLimitSoftDesc SoftLimit(const SoftJointLimit& limit)
{
    return NxJointLimitSoftDesc{Joint::ToRadians(limit.limit), limit.bounciness, limit.spring, limit.damper};
}
}  // namespace

// Each limit is clamped alone: a low twist of -200 becomes -180 and a swing of -10 becomes 0. Low
// may still exceed high afterwards; FillDescriptor deals with that.
void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    m_LowTwistLimit.limit = std::clamp(m_LowTwistLimit.limit, -180.0f, 180.0f);
    m_HighTwistLimit.limit = std::clamp(m_HighTwistLimit.limit, -180.0f, 180.0f);
    m_Swing1Limit.limit = std::clamp(m_Swing1Limit.limit, 0.0f, 180.0f);
    m_Swing2Limit.limit = std::clamp(m_Swing2Limit.limit, 0.0f, 180.0f);
}

void CharacterJoint::ResetDefaults()
{
    Super::ResetDefaults();
    // Transfer does not store the drive values, so they come from here rather than from a file;
    // construction alone leaves them at 0.
    driveSpring = 50;
    driveDamper = 5;
    driveMaximumForce = 20;
    m_LowTwistLimit = m_HighTwistLimit = m_Swing1Limit = m_Swing2Limit = SoftJointLimit();
    m_LowTwistLimit.limit = -20;
    m_HighTwistLimit.limit = 70;
    m_Swing1Limit.limit = 40;
    m_Swing2Limit.limit = 0;
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    m_SwingAxis = axis;
    ApplyFrameChanges(1);
}

void CharacterJoint::CalculateGlobalFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    Transform& t = *OwnTransform();
    // An axis shorter than about 0.003 (squared length below 1e-5) has no usable direction, so X
    // stands in. Working on copies keeps the stored axes as entered.
    Vector3f a = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1, 0, 0) : m_Axis;
    Vector3f s = m_SwingAxis;
    OrthoNormalizePair(a, s);
    anchor = t.TransformPoint(m_Anchor);
    axis = t.TransformDirection(a);
    normal = t.TransformDirection(s);
    // The rotation whose rows are X, N and X x N turns X onto x and N onto y.
    const Vector3f rows[3] = {axis, normal, Cross(axis, normal)};
    Matrix3x3f m;
    for (int row = 0; row < 3; ++row)
    {
        m.Get(row, 0) = rows[row].x;
        m.Get(row, 1) = rows[row].y;
        m.Get(row, 2) = rows[row].z;
    }
    Quaternionf q;
    MatrixToQuaternion(m, q);
    frameRotation = q * Conjugate(t.GetRotation());
}

void CharacterJoint::FillDescriptor(NxD6JointDesc& desc) const
{
    desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.twistLimit.low = SoftLimit(m_LowTwistLimit);
    desc.twistLimit.high = SoftLimit(m_HighTwistLimit);
    // A low of 50 and a high of -10 are exchanged whole, so bounciness, spring and damper move
    // with their angle. The stored fields keep their order.
    if (desc.twistLimit.low.value > desc.twistLimit.high.value)
        std::swap(desc.twistLimit.low, desc.twistLimit.high);
    desc.swing1Limit = SoftLimit(m_Swing1Limit);
    desc.swing2Limit = SoftLimit(m_Swing2Limit);
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = NX_D6JOINT_MOTION_LIMITED;
    desc.driveAngularVelocity = NxVec3{targetAngularVelocity.x, targetAngularVelocity.y, targetAngularVelocity.z};
    desc.flags = NX_D6JOINT_SLERP_DRIVE;
    // All three drives get the same numbers; with the flag off the drive type is 0, though spring,
    // damper and force are still filled in.
    for (NxJointDriveDesc* drive : {&desc.swingDrive, &desc.twistDrive, &desc.slerpDrive})
        *drive = NxJointDriveDesc{rotationDriveEnabled ? (NxU32)NX_D6JOINT_DRIVE_POSITION : 0u, driveSpring, driveDamper,
                                  driveMaximumForce};
}

void CharacterJoint::Create()
{
    CreateWith<NxD6JointDesc>([this](NxD6JointDesc& desc) { FillDescriptor(desc); });
    RecordStartRotation();
    ApplyDriveOrientation();
}

void CharacterJoint::RecordStartRotation()
{
    if (m_LibraryJoint == nullptr)
        return;
    const Quaternionf r = OwnTransform()->GetRotation();
    // A near-zero quaternion cannot be normalized, so identity replaces it. ApplyDriveOrientation
    // needs unit length, as it uses the conjugate as the inverse.
    startRotation = Magnitude(r) < 1e-5f ? Quaternionf::identity() : Normalize(r);
}

void CharacterJoint::ApplyDriveOrientation()
{
    if (m_LibraryJoint == nullptr)
        return;
    // The inverse of the start rotation, carried into the joint frame. With an identity
    // frameRotation, a start turned 90 degrees about Z gives a target of -90 degrees about Z.
    const Quaternionf q = frameRotation * Conjugate(startRotation) * Conjugate(frameRotation);
    m_LibraryJoint->setDriveOrientation(NxQuat{q.x, q.y, q.z, q.w});
}

void CharacterJoint::ApplyFrameChanges(int flags)
{
    ApplyFrameChangesWith<NxD6JointDesc>(flags, [](NxD6JointDesc& desc) {
        desc.swing1Motion = desc.swing2Motion = desc.twistMotion = NX_D6JOINT_MOTION_LIMITED;
    });
}

QUARN_IMPLEMENT_SERIALIZE(CharacterJoint)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(CharacterJoint, "CharacterJoint", kJointClassID, nullptr, nullptr, nullptr);
}  // namespace Quarn
