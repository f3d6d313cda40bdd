#pragma once

#include "physics/joints/Joint.h"

// A hinge's limits in degrees with their bounces; the hardness values are not stored (always 0).
struct JointLimits
{
    float min = 0;
    float minBounce = 0;
    float minHardness = 0;
    float max = 0;
    float maxBounce = 0;
    float maxHardness = 0;

    static const char* GetTypeString() { return "JointLimits"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(min, "min", kMetaFlagSimpleEditor);
        transfer.Transfer(max, "max", kMetaFlagSimpleEditor);
        transfer.Transfer(minBounce, "minBounce", kMetaFlagSimpleEditor);
        transfer.Transfer(maxBounce, "maxBounce", kMetaFlagSimpleEditor);
    }
};

// A motor: target velocity in degrees per second, its force, and the free-spin switch.
struct JointMotor
{
    float targetVelocity = 0;
    float force = 0;
    int freeSpin = 0;

    static const char* GetTypeString() { return "JointMotor"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(targetVelocity, "targetVelocity", kMetaFlagSimpleEditor);
        transfer.Transfer(force, "force");
        transfer.Transfer(freeSpin, "freeSpin", kMetaFlagCheckBox);
    }
};

namespace Quarn
{
// Class 59: turns its body about one axis relative to the connected body or the world, with an
// optional spring, motor and limits (degrees on the component, radians in the library).
class HingeJoint : public Joint
{
public:
    QUARN_CLASS_PREAMBLE(HingeJoint, Joint)

    HingeJoint(MemoryLabel label, ObjectCreationMode mode) : Joint(label, mode) {}
    QUARN_DECLARE_SERIALIZE(HingeJoint)

    void Create() override;
    void ApplyFrameChanges(int flags) override;

    // The descriptor's limit pair: ends clamped to [-360, 360] degrees (an error per clamped end),
    // in radians, exchanged whole when the lower is above the upper.
    static NxJointLimitPairDesc ConvertLimits(const JointLimits& limits);

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits = false;
    bool m_UseMotor = false;
    bool m_UseSpring = false;
};

template <class TransferFunction>
void HingeJoint::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    TransferBase(transfer);
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_UseSpring, "m_UseSpring");
        transfer.Align();
        transfer.Transfer(m_Spring, "m_Spring");
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
        transfer.Transfer(m_UseLimits, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(m_Limits, "m_Limits");
    }
    TransferBreakLimits(transfer);
}
}  // namespace Quarn
