#pragma once

#include <cmath>
#include <limits>

#include "core/ClassIDs.h"
#include "core/Component.h"
#include "core/PPtr.h"
#include "core/GameObject.h"
#include "core/serialize/SerializeMacros.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/math/Vector3.h"
#include "physics/Rigidbody.h"
#include "platform/physics/PhysicsLibrary.h"

class Transform;

// One end of a limit in the library's soft form: the limit (degrees for angles), its bounciness,
// spring and damper.
struct SoftJointLimit
{
    float limit = 0;
    float bounciness = 0;
    float spring = 0;
    float damper = 0;

    static const char* GetTypeString() { return "SoftJointLimit"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit", kMetaFlagSimpleEditor);
        transfer.Transfer(bounciness, "bounciness", kMetaFlagSimpleEditor);
        transfer.Transfer(spring, "spring", kMetaFlagSimpleEditor);
        transfer.Transfer(damper, "damper", kMetaFlagSimpleEditor);
    }
};

// A spring: its force, damper and target (degrees for a hinge's).
struct JointSpring
{
    float spring = 0;
    float damper = 0;
    float targetPosition = 0;

    static const char* GetTypeString() { return "JointSpring"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring", kMetaFlagSimpleEditor);
        transfer.Transfer(damper, "damper", kMetaFlagSimpleEditor);
        transfer.Transfer(targetPosition, "targetPosition", kMetaFlagSimpleEditor);
    }
};

namespace Quarn
{
// The component under the 3D joints (class 57, abstract): ties the Rigidbody of its game object to
// a connected Rigidbody, or to the world, through one library joint in the main scene. The stored
// fields are the truth; the library joint is made from them by Create and updated in place by the
// setters. A game object without a Rigidbody gets no joint (an error names the game object).
// Main thread only.
class Joint : public Component
{
public:
    static constexpr int kClassID = kJointClassID;
    typedef Component Super;

    Joint(MemoryLabel label, ObjectCreationMode mode);
    ~Joint() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ResetDefaults() override;
    void Deactivate(int deactivateOperation) override;

    void SetAxis(const Vector3f& axis);
    const Vector3f& GetAxis() const { return m_Axis; }
    void SetAnchor(const Vector3f& anchor);
    const Vector3f& GetAnchor() const { return m_Anchor; }
    void SetConnectedAnchor(const Vector3f& anchor);
    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    void SetAutoConfigureConnectedAnchor(bool value);
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    void SetConnectedBody(Rigidbody* body) { m_ConnectedBody = body; }
    Rigidbody* GetConnectedBody() const { return m_ConnectedBody; }
    void SetBreakForce(float force) { m_BreakForce = force; }
    float GetBreakForce() const { return m_BreakForce; }
    void SetBreakTorque(float torque) { m_BreakTorque = torque; }
    float GetBreakTorque() const { return m_BreakTorque; }

    // World anchor, axis and normal of the joint frame.
    virtual void CalculateGlobalFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal);
    // Builds the kind's descriptor and creates or updates the library joint.
    virtual void Create() = 0;
    // Recomputes the live joint's local frames (flags: 1 axes, 2 anchors).
    virtual void ApplyFrameChanges(int flags) = 0;

    void ReleaseJoint();
    // The library joint broke and released itself: forget it without releasing.
    void ForgetLibraryJoint() { m_LibraryJoint = nullptr; }
    NxJoint* GetLibraryJoint() const { return m_LibraryJoint; }
    // The connected anchor in world space (recomputing m_ConnectedAnchor when auto-configured).
    Vector3f CalculateConnectedAnchor();
    void SetupLocalFrames(NxJointDesc& desc, int flags, int side);
    // Break limits, user data and actors; false (and an error) without a Rigidbody.
    bool FinalizeDescriptor(NxJointDesc& desc, int side);

    template <class TransferFunction>
    void TransferBase(TransferFunction& transfer);
    template <class TransferFunction>
    void TransferBreakLimits(TransferFunction& transfer);

    // Degrees to the library's radians (value / 360 * 2 * pi).
    static float ToRadians(float degrees) { return degrees / 360.0f * 2.0f * 3.1415927f; }

protected:
    // The common creation: read a live joint back, fill the kind's fields, finalize, then update
    // or create.
    template <class Desc, class Fill>
    void CreateWith(Fill&& fill, int side = 0);
    // The common frame update; afterReadBack may adjust the read-back descriptor.
    template <class Desc, class AfterReadBack>
    void ApplyFrameChangesWith(int flags, AfterReadBack&& afterReadBack, int side = 0);
    // Updates the live joint, or creates one.
    void LoadOrCreate(const NxJointDesc& desc);
    bool CanApplyFrameChanges();
    Transform* OwnTransform() const;
    // The connected body when it takes part (its game object active in the hierarchy), else null.
    Rigidbody* ConnectedBodyTakingPart() const;

    NxJoint* m_LibraryJoint = nullptr;
    bool m_AutoConfigureConnectedAnchor = true;
    Vector3f m_Anchor = Vector3f(0, 0, 0);
    Vector3f m_ConnectedAnchor = Vector3f(0, 0, 0);
    Vector3f m_Axis = Vector3f(1, 0, 0);
    bool m_FrameInitialized = false;
    float m_BreakForce = std::numeric_limits<float>::infinity();
    float m_BreakTorque = std::numeric_limits<float>::infinity();
    PPtr<Rigidbody> m_ConnectedBody;
};

template <class TransferFunction>
void Joint::TransferBase(TransferFunction& transfer)
{
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", kMetaFlagSimpleEditor);
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_Anchor, "m_Anchor", kMetaFlagSimpleEditor);
        transfer.Transfer(m_Axis, "m_Axis", kMetaFlagSimpleEditor);
        transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", kMetaFlagSimpleEditor);
        transfer.Align();
        transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", kMetaFlagSimpleEditor);
    }
}

template <class TransferFunction>
void Joint::TransferBreakLimits(TransferFunction& transfer)
{
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_BreakForce, "m_BreakForce");
        transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    }
}

template <class Desc, class Fill>
void Joint::CreateWith(Fill&& fill, int side)
{
    Desc desc;
    if (m_LibraryJoint != nullptr && m_LibraryJoint->getState() == NX_JS_SIMULATING)
        m_LibraryJoint->saveToDesc(desc);
    fill(desc);
    if (!FinalizeDescriptor(desc, side))
        return;
    LoadOrCreate(desc);
}

template <class Desc, class AfterReadBack>
void Joint::ApplyFrameChangesWith(int flags, AfterReadBack&& afterReadBack, int side)
{
    if (!CanApplyFrameChanges())
        return;
    Desc desc;
    m_LibraryJoint->saveToDesc(desc);
    afterReadBack(desc);
    SetupLocalFrames(desc, flags, side);
    m_LibraryJoint->loadFromDesc(desc);
}

// Class 138: both bodies locked together (all six motions of a six-degree-of-freedom joint). Its
// anchor and axis are not stored.
class FixedJoint : public Joint
{
public:
    QUARN_CLASS_PREAMBLE(FixedJoint, Joint)

    FixedJoint(MemoryLabel label, ObjectCreationMode mode) : Joint(label, mode) {}
    QUARN_DECLARE_SERIALIZE(FixedJoint)

    void Create() override;
    void ApplyFrameChanges(int flags) override;
};

template <class TransferFunction>
void FixedJoint::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", kMetaFlagSimpleEditor);
    TransferBreakLimits(transfer);
}

// Class 145: keeps the anchors' distance between a minimum and a maximum with a spring.
class SpringJoint : public Joint
{
public:
    QUARN_CLASS_PREAMBLE(SpringJoint, Joint)

    SpringJoint(MemoryLabel label, ObjectCreationMode mode) : Joint(label, mode) {}
    void ResetDefaults() override;
    QUARN_DECLARE_SERIALIZE(SpringJoint)

    void Create() override;
    void ApplyFrameChanges(int flags) override;

    float m_MinDistance;
    float m_MaxDistance;
    float m_Spring;
    float m_Damper;
};

template <class TransferFunction>
void SpringJoint::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", kMetaFlagSimpleEditor);
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_Anchor, "m_Anchor", kMetaFlagSimpleEditor);
        transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", kMetaFlagSimpleEditor);
        transfer.Align();
        transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", kMetaFlagSimpleEditor);
        transfer.Transfer(m_Spring, "m_Spring", kMetaFlagSimpleEditor);
        transfer.Transfer(m_Damper, "m_Damper", kMetaFlagSimpleEditor);
        transfer.Transfer(m_MinDistance, "m_MinDistance", kMetaFlagSimpleEditor);
        transfer.Transfer(m_MaxDistance, "m_MaxDistance", kMetaFlagSimpleEditor);
    }
    TransferBreakLimits(transfer);
}
}  // namespace Quarn
