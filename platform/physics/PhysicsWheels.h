#pragma once

// Wheel shapes of the physics library stand-in: a wheel on a dynamic actor, with a radius, a
// suspension (travel, spring, damper, target), a wheel mass and two tire-force functions. Ours:
// before each step every wheel of an awake body casts a ray from the shape's origin down its local
// -Y over travel + radius against the scene (the groups its own group collides with; never its own
// actor, triggers or other wheels) and, touching something:
// - the suspension pushes the body up the wheel's local Y at the contact point with
//   spring * (compression - target * travel) + damper * compression speed (never pulling), where
//   the compression is travel - (hit distance - radius); past the full travel the wheel stops the
//   body's motion down the suspension like a contact;
// - the tire pushes along the ground's longitudinal and lateral directions (the wheel's local Z and
//   X turned by the steer angle about its Y, laid on the ground) against the slip, with the force
//   of each tire function at that slip, never more than the step needs to end the slip;
//   the longitudinal slip is the contact's speed over the ground minus the rim's speed, the lateral
//   slip the contact's sideways speed, both in m/s with the slip-velocity flags and as a ratio
//   (slip / ground speed) and an angle (radians) without them;
// - each of a body's touching wheels counts on an equal share of the body's mass for those
//   limits, so that together they do not overshoot;
// - the reaction goes to the other actor when it is dynamic.
// The axle turns with the motor torque, the brake torque (down to standing still) and the
// longitudinal tire force, with the wheel's inertia that of a solid disc of the wheel's mass. A
// wheel adds nothing to its body's mass, takes part in no contact pair and is not hit by rays.
// Contact modification and the remaining wheel flags are kept but play no part.

#include "platform/physics/PhysicsCore.h"

// The tire's force over the slip's size: from 0 up to (extremumSlip, extremumValue) and down to
// (asymptoteSlip, asymptoteValue) along cubic curves flat at both ends, constant beyond; all times
// stiffnessFactor.
struct NxTireFunctionDesc
{
    NxReal extremumSlip = 1.0f;
    NxReal extremumValue = 0.02f;
    NxReal asymptoteSlip = 2.0f;
    NxReal asymptoteValue = 0.01f;
    NxReal stiffnessFactor = 1000000.0f;

    // Extremum slip above 0, asymptote slip above it, both values above 0, stiffness not negative.
    bool isValid() const;
    // The force at the slip (the slip's size; the result is not negative).
    NxReal evaluate(NxReal slip) const;
};

enum NxWheelShapeFlags
{
    NX_WF_WHEEL_AXIS_CONTACT_NORMAL = 1 << 0,
    NX_WF_INPUT_LAT_SLIPVELOCITY = 1 << 1,
    NX_WF_INPUT_LNG_SLIPVELOCITY = 1 << 2,
    NX_WF_CLAMPED_FRICTION = 1 << 3,
};

struct NxWheelShapeDesc : NxShapeDesc
{
    NxWheelShapeDesc() : NxShapeDesc(NX_SHAPE_WHEEL) {}
    NxReal radius = 1;
    NxReal suspensionTravel = 1;
    NxSpringDesc suspension;
    NxTireFunctionDesc longitudalTireForceFunction;
    NxTireFunctionDesc lateralTireForceFunction;
    NxReal inverseWheelMass = 1;
    NxU32 wheelFlags = 0;
    NxReal motorTorque = 0;
    NxReal brakeTorque = 0;
    NxReal steerAngle = 0;
    void* wheelContactModify = nullptr;

    // Radius finite and above 0; travel finite, not negative; inverse mass finite, above 0; motor
    // torque and steer angle finite; brake torque finite, not negative; spring and damper not
    // negative; both tire functions valid; and the common shape checks.
    bool isValid() const override;
};

// What the wheel touched in the last step.
struct NxWheelContactData
{
    NxVec3 contactPoint = {0, 0, 0};
    NxVec3 contactNormal = {0, 0, 0};
    NxVec3 longitudalDirection = {0, 0, 0};
    NxVec3 lateralDirection = {0, 0, 0};
    NxReal contactForce = 0;  // the suspension's push
    NxReal longitudalSlip = 0, lateralSlip = 0;
    NxReal longitudalImpulse = 0, lateralImpulse = 0;
    NxU32 otherShapeMaterialIndex = 0;
    // The wheel centre's distance down the suspension from the shape's origin (travel when
    // hanging free, 0 fully compressed).
    NxReal contactPosition = 0;
};

// A shape of kind NX_SHAPE_WHEEL (NxShape::isWheel). Invalid values are refused.
class NxWheelShape : public NxShape
{
public:
    using NxShape::NxShape;

    void setRadius(NxReal radius);
    NxReal getRadius() const;
    void setSuspensionTravel(NxReal travel);
    NxReal getSuspensionTravel() const;
    void setSuspension(const NxSpringDesc& spring);
    NxSpringDesc getSuspension() const;
    void setLongitudalTireForceFunction(const NxTireFunctionDesc& function);
    NxTireFunctionDesc getLongitudalTireForceFunction() const;
    void setLateralTireForceFunction(const NxTireFunctionDesc& function);
    NxTireFunctionDesc getLateralTireForceFunction() const;
    void setInverseWheelMass(NxReal inverseMass);
    NxReal getInverseWheelMass() const;
    void setWheelFlags(NxU32 flags);
    NxU32 getWheelFlags() const;
    void setMotorTorque(NxReal torque);
    NxReal getMotorTorque() const;
    void setBrakeTorque(NxReal torque);
    NxReal getBrakeTorque() const;
    void setSteerAngle(NxReal angle);
    NxReal getSteerAngle() const;
    void setAxleSpeed(NxReal speed);
    NxReal getAxleSpeed() const;
    // The shape touched in the last step (null: none) and the contact.
    NxShape* getContact(NxWheelContactData& data) const;
};
