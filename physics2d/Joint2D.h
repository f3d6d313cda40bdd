#pragma once

#include <limits>

#include "core/Behaviour.h"
#include "core/ClassIDs.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/math/Vector2.h"

class b2Body;
class b2Joint;
struct b2JointDef;
class Rigidbody2D;

// The base of the 2D joints (class 230, abstract): one Box2D joint between the body of its game
// object's Rigidbody2D (or the ground body) and the connected Rigidbody2D's body (or the ground
// body), existing while the joint is enabled and its game object active. A joint whose two sides
// are the same body is refused with a warning. Main thread only.
class Joint2D : public Quarn::Behaviour
{
public:
    QUARN_CLASS_PREAMBLE(Joint2D, Quarn::Behaviour)

    Joint2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    ~Joint2D() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void ResetDefaults() override;
    void Deactivate(int deactivateOperation) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    QUARN_DECLARE_SERIALIZE(Joint2D)

    virtual void Create() = 0;
    virtual void ReCreate();
    void DestroyJoint();
    b2Joint* GetJoint() const { return m_Joint; }

    void SetConnectedBody(Rigidbody2D* body);
    void SetCollideConnected(bool collide) { m_CollideConnected = collide; }
    virtual void SetAnchor(const Vector2f& anchor) = 0;
    virtual void SetConnectedAnchor(const Vector2f& anchor) = 0;

protected:
    b2Body* GetOwnBody();
    b2Body* GetConnectedBody();
    // The connected body's lossy scale, (1, 1) without one.
    Vector2f ConnectedScale();
    Vector2f OwnScale();
    void FinalizeCreateJoint(b2JointDef& definition);
    static bool IsFinite(const Vector2f& v);

    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    bool m_CollideConnected = false;
    b2Joint* m_Joint = nullptr;
};

struct JointMotor2D
{
    float m_MotorSpeed = 0;
    float m_MaximumMotorForce = 10000;
    static const char* GetTypeString() { return "JointMotor2D"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_MotorSpeed, "m_MotorSpeed");
        transfer.Transfer(m_MaximumMotorForce, "m_MaximumMotorForce");
    }
};

struct JointAngleLimit2D
{
    float m_LowerAngle = 0;
    float m_UpperAngle = 359;
    static const char* GetTypeString() { return "JointAngleLimit2D"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerAngle, "m_LowerAngle");
        transfer.Transfer(m_UpperAngle, "m_UpperAngle");
    }
};

struct JointTranslationLimits2D
{
    float m_LowerTranslation = 0;
    float m_UpperTranslation = 0;
    static const char* GetTypeString() { return "JointTranslationLimits2D"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerTranslation, "m_LowerTranslation");
        transfer.Transfer(m_UpperTranslation, "m_UpperTranslation");
    }
};

// The anchors the kinds share, with their setters (each rebuilds a live joint).
class AnchoredJoint2D : public Joint2D
{
public:
    typedef Joint2D Super;
    AnchoredJoint2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    void SetAnchor(const Vector2f& anchor) override;
    void SetConnectedAnchor(const Vector2f& anchor) override;
    void CheckConsistency() override;
    void ResetDefaults() override;

protected:
    Vector2f m_Anchor = Vector2f(0, 0);
    Vector2f m_ConnectedAnchor = Vector2f(0, 0);
};

// Holds the two anchors at most m_Distance apart (class 232).
class DistanceJoint2D : public AnchoredJoint2D
{
public:
    static constexpr int kClassID = 232;  // registered by the 2D module with its code
    typedef AnchoredJoint2D Super;
    DistanceJoint2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    int GetClassID() const override { return kClassID; }
    void CheckConsistency() override;
    void ResetDefaults() override;
    QUARN_DECLARE_SERIALIZE(DistanceJoint2D)
    void Create() override;
    float GetDistance() const { return m_Distance; }
    void SetDistance(float distance) { m_Distance = distance; }

private:
    float m_Distance = 1;
};

// A spring of rest length m_Distance (class 231); frequency 0 makes it rigid.
class SpringJoint2D : public AnchoredJoint2D
{
public:
    static constexpr int kClassID = 231;  // registered by the 2D module with its code
    typedef AnchoredJoint2D Super;
    SpringJoint2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    int GetClassID() const override { return kClassID; }
    void CheckConsistency() override;
    void ResetDefaults() override;
    QUARN_DECLARE_SERIALIZE(SpringJoint2D)
    void Create() override;
    float GetDistance() const { return m_Distance; }
    float GetDampingRatio() const { return m_DampingRatio; }

private:
    float m_Distance = 1;
    float m_DampingRatio = 0;
    float m_Frequency = 10;
};

// The motor, the limits switch and the kept reference angle the hinge and the slider share. A
// rebuild of a live joint keeps the angle it was built with; a rebuild after disabling measures it
// again from the bodies.
class MotorJoint2D : public AnchoredJoint2D
{
public:
    typedef AnchoredJoint2D Super;
    MotorJoint2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    void CheckConsistency() override;
    void ResetDefaults() override;
    void ReCreate() override;

protected:
    // The live Box2D joint's reference angle.
    virtual float LiveReferenceAngle() const = 0;
    // The kept angle, else the connected body's angle less the own body's.
    float ReferenceAngleFor(const b2Body& own, const b2Body& connected) const;

    JointMotor2D m_Motor;
    bool m_UseMotor = false;
    bool m_UseLimits = false;
    float m_ReferenceAngle = std::numeric_limits<float>::infinity();
};

// A pivot with an optional motor and angle limits (class 233).
class HingeJoint2D : public MotorJoint2D
{
public:
    static constexpr int kClassID = 233;  // registered by the 2D module with its code
    typedef MotorJoint2D Super;
    HingeJoint2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    int GetClassID() const override { return kClassID; }
    void CheckConsistency() override;
    void ResetDefaults() override;
    QUARN_DECLARE_SERIALIZE(HingeJoint2D)
    void Create() override;
    void SetLimits(float lower, float upper, bool use)
    {
        m_AngleLimits.m_LowerAngle = lower;
        m_AngleLimits.m_UpperAngle = upper;
        m_UseLimits = use;
    }

private:
    float LiveReferenceAngle() const override;

    JointAngleLimit2D m_AngleLimits;
};

// A line of travel with an optional motor and translation limits (class 234).
class SliderJoint2D : public MotorJoint2D
{
public:
    static constexpr int kClassID = 234;  // registered by the 2D module with its code
    typedef MotorJoint2D Super;
    SliderJoint2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    int GetClassID() const override { return kClassID; }
    void CheckConsistency() override;
    void ResetDefaults() override;
    QUARN_DECLARE_SERIALIZE(SliderJoint2D)
    void Create() override;
    void SetAngle(float degrees) { m_Angle = degrees; }

private:
    float LiveReferenceAngle() const override;

    float m_Angle = 0;
    JointTranslationLimits2D m_TranslationLimits;
};

template <class TransferFunction>
void Joint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CollideConnected, "m_CollideConnected");
    transfer.Align();
    transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody");
}

template <class TransferFunction>
void DistanceJoint2D::Transfer(TransferFunction& transfer)
{
    Joint2D::Transfer(transfer);
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor");
    transfer.Transfer(m_Distance, "m_Distance");
}

template <class TransferFunction>
void SpringJoint2D::Transfer(TransferFunction& transfer)
{
    Joint2D::Transfer(transfer);
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor");
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
}

template <class TransferFunction>
void HingeJoint2D::Transfer(TransferFunction& transfer)
{
    Joint2D::Transfer(transfer);
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_AngleLimits, "m_AngleLimits");
}

template <class TransferFunction>
void SliderJoint2D::Transfer(TransferFunction& transfer)
{
    Joint2D::Transfer(transfer);
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor");
    transfer.Transfer(m_Angle, "m_Angle");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_TranslationLimits, "m_TranslationLimits");
}
