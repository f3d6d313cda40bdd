/*
 * Turns a hinge's stored settings, in degrees, into the library's revolute joint descriptor, in
 * radians. Create hands a filling function to Joint's common creation path, which reads a live
 * joint back first, then fills, checks the bodies and updates or creates the joint.
 */
#include "physics/joints/HingeJoint.h"

#include <utility>

#include "core/EngineClasses.h"
#include "foundation/Log.h"

namespace Quarn
{
NxJointLimitPairDesc HingeJoint::ConvertLimits(const JointLimits& limits)
{
    NxJointLimitPairDesc pair;
    pair.low = NxJointLimitDesc{limits.min, limits.minBounce, limits.minHardness};
    pair.high = NxJointLimitDesc{limits.max, limits.maxBounce, limits.maxHardness};
    // Each end is clamped while still in degrees and only then converted. A min of 400 logs one
    // error and becomes 360, then about 6.283.
    for (NxJointLimitDesc* end : {&pair.low, &pair.high})
    {
        if (end->value < -360 || end->value > 360)
        {
            end->value = end->value < -360 ? -360.0f : 360.0f;
            LogMessage("Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.", 0, "",
                       __LINE__, kLogModeError, 0, 0);
        }
        end->value = ToRadians(end->value);
    }
    // Swapping whole ends keeps each bounce with its own angle: min 90 and max -45 give a low end
    // of -45 degrees carrying maxBounce.
    if (pair.low.value > pair.high.value)
        std::swap(pair.low, pair.high);
    return pair;
}

void HingeJoint::Create()
{
    CreateWith<NxRevoluteJointDesc>([this](NxRevoluteJointDesc& desc) {
        desc.motor.velTarget = ToRadians(m_Motor.targetVelocity);
        desc.motor.maxForce = m_Motor.force;
        desc.motor.freeSpin = (NxU32)m_Motor.freeSpin;
        desc.limit = ConvertLimits(m_Limits);
        desc.spring.spring = m_Spring.spring;
        desc.spring.damper = m_Spring.damper;
        desc.spring.targetValue = ToRadians(m_Spring.targetPosition);
        // The descriptor may hold a live joint's flags, so they are cleared first; otherwise a
        // motor switched off on the component would keep running.
        desc.flags = 0;
        if (m_UseMotor)
            desc.flags |= NX_RJF_MOTOR_ENABLED;
        if (m_UseLimits)
            desc.flags |= NX_RJF_LIMIT_ENABLED;
        if (m_UseSpring)
            desc.flags |= NX_RJF_SPRING_ENABLED;
    });
}

void HingeJoint::ApplyFrameChanges(int flags)
{
    // Nothing to adjust: motor, limits and spring stay as read back, and only the frames change.
    ApplyFrameChangesWith<NxRevoluteJointDesc>(flags, [](NxRevoluteJointDesc&) {});
}

QUARN_IMPLEMENT_SERIALIZE(HingeJoint)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(HingeJoint, "HingeJoint", kJointClassID, nullptr, nullptr, nullptr);
}  // namespace Quarn
