/*
 * Translates the stored motions, limits, drives and targets into a six-degree joint descriptor and
 * applies it to the physics scene. Create starts from the live joint's descriptor if that joint is
 * simulating, overlays the fields through FillDescriptor, and lets CreateFromDescriptor either
 * reload the existing joint or make a new one. Axis changes take the shorter route through
 * ApplyFrameChanges. ResetDefaults only assigns fields, so it does not itself alter a live joint.
 */
#include "physics/joints/ConfigurableJoint.h"

#include <utility>

#include "core/EngineClasses.h"
#include "core/Transform.h"
#include "physics/PhysicsManager.h"

namespace Quarn
{
namespace
{
// The flag separates angles from distances: a limit of 90 becomes about 1.571 radians when it is
// an angle and stays 90 for the linear limit.
NxJointLimitSoftDesc SoftLimitDesc(const SoftJointLimit& limit, bool angle)
{
    return NxJointLimitSoftDesc{angle ? Joint::ToRadians(limit.limit) : limit.limit, limit.bounciness, limit.spring, limit.damper};
}

NxJointDriveDesc Drive(const JointDrive& drive)
{
    return NxJointDriveDesc{(NxU32)drive.mode, drive.positionSpring, drive.positionDamper, drive.maximumForce};
}

NxVec3 ConfigurableToNx(const Vector3f& v)
{
    return NxVec3{v.x, v.y, v.z};
}
}  // namespace

void ConfigurableJoint::ResetDefaults()
{
    Super::ResetDefaults();
    // FillDescriptor casts these integers straight to NxD6JointMotion, so the stored numbers must
    // keep matching that enum.
    m_XMotion = m_YMotion = m_ZMotion = 2;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = 2;
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit();
    m_XDrive = m_YDrive = m_ZDrive = m_AngularYZDrive = m_AngularXDrive = m_SlerpDrive = JointDrive();
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 5;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
    m_TargetPosition = Vector3f(0, 0, 0);
    m_TargetRotation = Quaternionf::identity();
    m_TargetVelocity = Vector3f(0, 0, 0);
    m_TargetAngularVelocity = Vector3f(0, 0, 0);
    m_SecondaryAxis = Vector3f(0, 1, 0);
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    m_SecondaryAxis = axis;
    ApplyFrameChanges(1);
}

void ConfigurableJoint::CalculateGlobalFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    Transform& t = *OwnTransform();
    Vector3f a = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1, 0, 0) : m_Axis;
    Vector3f s = m_SecondaryAxis;
    OrthoNormalizePair(a, s);
    anchor = t.TransformPoint(m_Anchor);
    // World-space configuration affects the two axes only; the anchor above is taken as local in
    // both cases.
    axis = m_ConfiguredInWorldSpace ? a : t.TransformDirection(a);
    normal = m_ConfiguredInWorldSpace ? s : t.TransformDirection(s);
}

void ConfigurableJoint::FillDescriptor(NxD6JointDesc& desc) const
{
    desc.xMotion = (NxD6JointMotion)m_XMotion;
    desc.yMotion = (NxD6JointMotion)m_YMotion;
    desc.zMotion = (NxD6JointMotion)m_ZMotion;
    // The joint's X axis is the twist axis, so angular Y and Z become swing 1 and swing 2, and
    // angular X becomes the twist.
    desc.swing1Motion = (NxD6JointMotion)m_AngularYMotion;
    desc.swing2Motion = (NxD6JointMotion)m_AngularZMotion;
    desc.twistMotion = (NxD6JointMotion)m_AngularXMotion;
    desc.linearLimit = SoftLimitDesc(m_LinearLimit, false);
    desc.swing1Limit = SoftLimitDesc(m_AngularYLimit, true);
    desc.swing2Limit = SoftLimitDesc(m_AngularZLimit, true);
    desc.twistLimit.low = SoftLimitDesc(m_LowAngularXLimit, true);
    desc.twistLimit.high = SoftLimitDesc(m_HighAngularXLimit, true);
    // Nothing in this class orders the two angles when they are set, so a low of 30 and a high of
    // -30 are exchanged here, each with its own spring and damper. The fields stay as they were.
    if (desc.twistLimit.low.value > desc.twistLimit.high.value)
        std::swap(desc.twistLimit.low, desc.twistLimit.high);
    desc.xDrive = Drive(m_XDrive);
    desc.yDrive = Drive(m_YDrive);
    desc.zDrive = Drive(m_ZDrive);
    desc.twistDrive = Drive(m_AngularXDrive);
    desc.swingDrive = Drive(m_AngularYZDrive);
    desc.slerpDrive = Drive(m_SlerpDrive);
    desc.projectionMode = (NxU32)m_ProjectionMode;
    desc.projectionDistance = m_ProjectionDistance;
    desc.projectionAngle = ToRadians(m_ProjectionAngle);
    // A plain assignment, so flags taken over from a live joint by saveToDesc are replaced, not
    // added to.
    desc.flags = m_RotationDriveMode != 0 ? NX_D6JOINT_SLERP_DRIVE : 0;
    desc.driveAngularVelocity = ConfigurableToNx(m_TargetAngularVelocity);
    desc.driveOrientation = NxQuat{m_TargetRotation.x, m_TargetRotation.y, m_TargetRotation.z, m_TargetRotation.w};
    desc.driveLinearVelocity = ConfigurableToNx(m_TargetVelocity);
    desc.drivePosition = ConfigurableToNx(m_TargetPosition);
}

void ConfigurableJoint::CreateFromDescriptor(NxD6JointDesc& desc)
{
    // If the descriptor cannot be completed, an existing joint is left as it is. The body index
    // must match the one ApplyFrameChanges passes, or the two paths would disagree about which
    // body comes first.
    if (!FinalizeDescriptor(desc, m_SwapBodies ? 1 : 0))
        return;
    if (m_LibraryJoint != nullptr)
    {
        m_LibraryJoint->loadFromDesc(desc);
        // Reloading keeps the same joint object when it can. One that is still broken after the
        // reload is released, and a new one is created below if there is a scene.
        if (m_LibraryJoint->getState() != NX_JS_BROKEN)
            return;
        ReleaseJoint();
    }
    if (NxScene* scene = PhysicsManager::GetScene())
        m_LibraryJoint = scene->createJoint(desc);
}

void ConfigurableJoint::Create()
{
    NxD6JointDesc desc;
    // Saving first keeps descriptor values that FillDescriptor does not write. In the reverse
    // order the old joint's state would overwrite the edited fields.
    if (m_LibraryJoint != nullptr && m_LibraryJoint->getState() == NX_JS_SIMULATING)
        m_LibraryJoint->saveToDesc(desc);
    FillDescriptor(desc);
    CreateFromDescriptor(desc);
}

void ConfigurableJoint::ApplyFrameChanges(int flags)
{
    ApplyFrameChangesWith<NxD6JointDesc>(flags, [](NxD6JointDesc&) {}, m_SwapBodies ? 1 : 0);
}

static void NoClassInitialization() {}

QUARN_IMPLEMENT_SERIALIZE(ConfigurableJoint)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(ConfigurableJoint, "ConfigurableJoint", kJointClassID, &NoClassInitialization, nullptr,
                                    &NoClassInitialization);
}  // namespace Quarn
