// Wheel shapes of the physics library stand-in (see PhysicsWheels.h): the suspension and tire
// forces each wheel of an awake body puts on it before a step.
#include "platform/physics/PhysicsWheels.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "platform/physics/detail/SceneAccess.h"

// Turns each wheel of an awake dynamic body into one ray and the forces that follow from it.
// WheelsBeforeStep() first runs Probe() for all such wheels and counts the touching ones per
// actor, then calls Push() for a touching wheel or TurnFree() for a hanging one. The forces gather
// in the Bullet bodies, so this has to happen before the world is stepped. This struct holds what
// the passes share: the settings written by the NxWheelShape setters, the axle speed carried from
// step to step, and the last ray's result, which getContact() hands out.
struct nxdetail::NxWheelImpl
{
    // The radius is not kept here but read through this shape.
    NxWheelShape* shape = nullptr;
    NxReal travel = 0;
    NxSpringDesc suspension;
    NxTireFunctionDesc longitudinal, lateral;
    // Has to stay above 0, as the axle's inertia is divided by it.
    NxReal inverseMass = 1;
    NxU32 flags = 0;
    NxReal motorTorque = 0, brakeTorque = 0, steerAngle = 0;
    void* contactModify = nullptr;
    // In radians per second: times the radius it is the rim's speed.
    NxReal axleSpeed = 0;
    // The last step's ray: the wheel's pose, what it touched and where.
    bool stepped = false;
    NxMat34 pose = NxMat34::Identity();
    // Describes a touch only while contactShape is set.
    NxRaycastHit hit;
    // Not owned; WheelsShapeReleased() clears it when that shape goes away.
    NxShape* contactShape = nullptr;
    NxWheelContactData contact;
};

namespace
{
bool Finite(NxReal value)
{
    return std::isfinite(value);
}

btVector3 WheelBt(const NxVec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

NxVec3 WheelNx(const btVector3& v)
{
    return NxVec3{v.x(), v.y(), v.z()};
}

// Column c of the pose's rotation.
btVector3 Column(const NxMat34& pose, int c)
{
    // M is stored row by row, so a column's entries lie 3 apart: column 1, the local Y axis, is
    // M[1], M[4], M[7].
    return btVector3(pose.M[c], pose.M[3 + c], pose.M[6 + c]);
}

// 1 / the mass a push along the direction at the point meets in the body (0 for static ones).
btScalar InverseMassAt(const btRigidBody* body, const btVector3& arm, const btVector3& direction)
{
    // Push() passes null for ground that is not dynamic, and the 0 lets it add both sides without
    // a check.
    if (body == nullptr || body->getInvMass() == 0)
        return 0;
    // The direction has to be of unit length. A push through the centre of mass gives no turn, so
    // a body of mass 2 yields 0.5; off-centre the turning part makes the body easier to move and
    // the result larger.
    const btVector3 turn = arm.cross(direction);
    return body->getInvMass() + turn.dot(body->getInvInertiaTensorWorld() * turn);
}

// The cubic from (0, 0) to (1, 1), flat at both ends.
NxReal Smooth(NxReal t)
{
    // Expects t from 0 to 1; 0.25 gives 0.15625 and 0.5 gives 0.5.
    return t * t * (3 - 2 * t);
}

// Builds a mask with bit n set when the group collides with group n: groups 0 and 3 give 9. It is
// built for each ray, so changed group settings count from the next step.
NxU32 GroupsOf(NxScene& scene, NxCollisionGroup group)
{
    NxU32 groups = 0;
    for (NxCollisionGroup other = 0; other < 32; ++other)
        if (scene.getGroupCollisionFlag(group, other))
            groups |= 1u << other;
    return groups;
}

// The wheel's ray down its suspension; false when it touches nothing within travel + radius.
bool Probe(nxdetail::NxWheelImpl& wheel)
{
    NxWheelShape& shape = *wheel.shape;
    NxActor& actor = shape.getActor();
    // Reset before the cast, so that a miss leaves no old contact behind and the wheel reads as
    // hanging at full travel.
    wheel.contactShape = nullptr;
    wheel.contact = NxWheelContactData();
    wheel.contact.contactPosition = wheel.travel;
    wheel.pose = shape.getGlobalPose();
    const btVector3 up = Column(wheel.pose, 1).normalized();
    const NxRay ray{wheel.pose.t, WheelNx(-up)};
    NxScene& scene = actor.getScene();
    // The length is measured from the shape's origin: travel 0.3 and radius 0.5 reach 0.8, and a
    // hit at 0.6 means the suspension is compressed by 0.2.
    wheel.contactShape = nxdetail::RaycastSolid(scene, &actor, GroupsOf(scene, shape.getGroup()), ray,
                                                wheel.travel + shape.getRadius(), wheel.hit);
    return wheel.contactShape != nullptr;
}

// The axle alone: the motor, then the brake down to standing still.
void TurnFree(nxdetail::NxWheelImpl& wheel, NxReal inertia, NxReal dt)
{
    wheel.axleSpeed += wheel.motorTorque * dt / inertia;
    const NxReal braking = wheel.brakeTorque * dt / inertia;
    // The brake can stop the axle but not reverse it: with a braking of 5, a speed of 3 becomes 0
    // and -8 becomes -3.
    wheel.axleSpeed = std::fabs(wheel.axleSpeed) <= braking ? 0 : wheel.axleSpeed - std::copysign(braking, wheel.axleSpeed);
}

// The forces of a wheel touching the ground, the body's response shared among its touching
// wheels (each meets 1 / share of the body's mass).
void Push(nxdetail::NxWheelImpl& wheel, int share, NxReal dt)
{
    // Needs a contact found by Probe() in this step, a dynamic actor and a share of at least 1.
    NxWheelShape& shape = *wheel.shape;
    NxActor& actor = shape.getActor();
    btRigidBody* body = nxdetail::RigidOf(&actor);
    NxShape& other = *wheel.contactShape;
    const NxRaycastHit& hit = wheel.hit;
    const NxReal radius = shape.getRadius();
    // Half of mass times radius squared: radius 0.5 and inverse mass 0.05 give 2.5.
    const NxReal inertia = 0.5f * radius * radius / wheel.inverseMass;  // a solid disc
    const btVector3 up = Column(wheel.pose, 1).normalized();

    btRigidBody* otherBody = other.getActor().isDynamic() ? nxdetail::RigidOf(&other.getActor()) : nullptr;
    const btVector3 point = WheelBt(hit.worldImpact);
    const btVector3 normal = WheelBt(hit.worldNormal);
    // Bullet takes points for velocities and forces relative to the centre of mass, hence the
    // arms.
    const btVector3 arm = point - body->getCenterOfMassPosition();
    const btVector3 otherArm = otherBody != nullptr ? point - otherBody->getCenterOfMassPosition() : btVector3(0, 0, 0);
    // The speed over the ground, which may itself be moving. It is read once: forces applied below
    // change no velocity until the step.
    btVector3 velocity = body->getVelocityInLocalPoint(arm);
    if (otherBody != nullptr)
        velocity -= otherBody->getVelocityInLocalPoint(otherArm);
    auto push = [&](const btVector3& force) {
        body->applyForce(force, arm);
        if (otherBody != nullptr)
        {
            otherBody->applyForce(-force, otherArm);
            // Bullet does not move a sleeping body, so the ground's body has to be woken to feel
            // the reaction.
            otherBody->activate();
        }
    };
    auto inverseMassAlong = [&](const btVector3& direction) {
        // With 4 touching wheels and an inverse mass of 0.001, each wheel meets 0.004, a quarter
        // of the body. The other body is not shared out.
        return share * InverseMassAt(body, arm, direction) + InverseMassAt(otherBody, otherArm, direction);
    };

    // The suspension along the wheel's up axis.
    const NxReal compression = wheel.travel + radius - hit.distance;
    const NxReal speed = -velocity.dot(up);  // of compression
    // The spring works on the travel at most; overlap past it is left to the stop below. With
    // spring 20000, damper 1000, target 0, compression 0.2 and speed 0.5 the force is 4000 + 500 =
    // 4500.
    NxReal suspension =
        wheel.suspension.spring * (std::min(compression, wheel.travel) - wheel.suspension.targetValue * wheel.travel) +
        wheel.suspension.damper * speed;
    // A fast rebound can make the damper outweigh the spring, which would pull the body to the
    // ground.
    suspension = std::max<NxReal>(0, suspension);
    const btScalar inverseUp = inverseMassAlong(up);
    if (compression > wheel.travel && inverseUp > 0)
    {
        // Bottomed out: the wheel holds like a contact, taking the speed down the suspension away
        // and a fifth of the overlap per step.
        const NxReal stop = std::max<NxReal>(0, speed) + 0.2f * (compression - wheel.travel) / dt;
        // Speed over inverse mass is an impulse, and over dt a force: a stop of 1, an inverse mass
        // of 0.004 and a dt of 0.02 add 12500.
        suspension += stop / (inverseUp * dt);
    }
    push(up * suspension);

    // The tire, in the ground's plane.
    const NxReal steerCos = std::cos(wheel.steerAngle), steerSin = std::sin(wheel.steerAngle);
    // At angle 0 this is the local Z axis; a positive angle turns it towards negative local X.
    const btVector3 heading = Column(wheel.pose, 2) * steerCos - Column(wheel.pose, 0) * steerSin;
    btVector3 forward = heading - normal * heading.dot(normal);
    // A heading along the normal leaves nothing in the ground's plane to normalize. The wheel's up
    // axis then lies in that plane, and the fallback comes out as its opposite.
    if (forward.length2() < 1e-12f)
        forward = up.cross(normal).cross(normal);
    forward.normalize();
    const btVector3 side = normal.cross(forward).normalized();
    const NxReal groundSpeed = velocity.dot(forward);
    // The floor keeps the slip ratio from dividing by zero when the wheel stands still.
    const NxReal reference = std::max<NxReal>(std::fabs(groundSpeed), 1e-3f);

    // Sideways: the function's force at the slip, never more than ends the slip in this step.
    const NxReal lateralVelocity = velocity.dot(side);
    // Sideways speed equal to the ground speed gives an angle of about 0.785; reference is above
    // 0, so the angle stays within a quarter turn either way.
    const NxReal lateralSlip =
        (wheel.flags & NX_WF_INPUT_LAT_SLIPVELOCITY) ? lateralVelocity : std::atan2(lateralVelocity, reference);
    const NxReal inverseSide = inverseMassAlong(side);
    // An impulse from here on: the force times dt.
    NxReal lateral = wheel.lateral.evaluate(lateralSlip) * dt;
    // At a sideways speed of 2 and an inverse mass of 0.004, 500 ends the slip, so a tire offering
    // 800 is cut to 500. A larger impulse would throw the wheel back the other way.
    if (inverseSide > 0)
        lateral = std::min(lateral, std::fabs(lateralVelocity) / inverseSide);
    lateral = -std::copysign(lateral, lateralVelocity);

    // Along: the motor turns the axle; then the tire (up to the function's force at the slip)
    // and the brake (up to its torque) share out the impulses that end the slip and the axle's
    // turning, a few rounds in turn.
    wheel.axleSpeed += wheel.motorTorque * dt / inertia;
    const NxReal inverseForward = inverseMassAlong(forward);
    const NxReal rimSpeed = wheel.axleSpeed * radius;
    // Negative when the rim outruns the ground, as under power: ground 10 and rim 12 give -2, or a
    // ratio of -0.2.
    const NxReal startSlip = groundSpeed - rimSpeed;
    const NxReal longitudinalSlip =
        (wheel.flags & NX_WF_INPUT_LNG_SLIPVELOCITY) ? startSlip : startSlip / reference;
    // Worked out once from the slip before the rounds, so the limit stays fixed while they run.
    const NxReal tireLimit = wheel.longitudinal.evaluate(longitudinalSlip) * dt;
    const NxReal brakeLimit = wheel.brakeTorque * dt;
    NxReal tire = 0, brake = 0;  // on the ground side (along forward, onto the body) and the axle
    NxReal ground = groundSpeed, axle = wheel.axleSpeed;
    // Tire and brake each disturb what the other has just solved, hence the rounds. The limits
    // apply to the running totals, not to a round's change, so a later round can take back part of
    // an earlier one.
    for (int round = 0; round < 8; ++round)
    {
        const NxReal slip = ground - axle * radius;
        // The divisor is the slip that one unit of impulse removes, at the body and at the rim.
        // Slip 2, inverse mass 0.004, radius 0.5 and inertia 2.5 give 2 / 0.104, about 19.2.
        const NxReal wanted = slip / (inverseForward + radius * radius / inertia);
        const NxReal total = std::clamp(tire - wanted, -tireLimit, tireLimit);
        const NxReal delta = total - tire;
        tire = total;
        ground += delta * inverseForward;
        // A tire impulse that drives the body forward slows the axle, and the other way round.
        axle -= delta * radius / inertia;
        // The axle's speed times its inertia is the impulse that would stop it, held to the
        // brake's limit.
        const NxReal braked = std::clamp(brake - axle * inertia, -brakeLimit, brakeLimit);
        axle += (braked - brake) / inertia;
        brake = braked;
    }
    wheel.axleSpeed = axle;
    // Back from impulses to forces, which Bullet multiplies by the step's time again.
    push(forward * (tire / dt) + side * (lateral / dt));

    NxWheelContactData& contact = wheel.contact;
    contact.contactPoint = hit.worldImpact;
    contact.contactNormal = hit.worldNormal;
    contact.longitudalDirection = WheelNx(forward);
    contact.lateralDirection = WheelNx(side);
    // Includes the extra force of a bottomed-out suspension.
    contact.contactForce = suspension;
    contact.longitudalSlip = longitudinalSlip;
    contact.lateralSlip = lateralSlip;
    contact.longitudalImpulse = tire;
    contact.lateralImpulse = lateral;
    contact.otherShapeMaterialIndex = hit.materialIndex;  // a height field's triangle material
    // Travel 0.3, radius 0.5 and a hit at 0.6 give 0.1; a hit nearer than the radius gives 0.
    contact.contactPosition = std::max<NxReal>(0, hit.distance - radius);
}
}  // namespace

bool NxTireFunctionDesc::isValid() const
{
    // The strict order of the slips keeps both divisions in evaluate() from having a zero divisor.
    return Finite(extremumSlip) && Finite(extremumValue) && Finite(asymptoteSlip) && Finite(asymptoteValue) &&
           Finite(stiffnessFactor) && extremumSlip > 0 && asymptoteSlip > extremumSlip && extremumValue > 0 &&
           asymptoteValue > 0 && stiffnessFactor >= 0;
}

NxReal NxTireFunctionDesc::evaluate(NxReal slip) const
{
    slip = std::fabs(slip);
    NxReal value;
    // With the default values a slip of 0.5 gives 10000, 1.5 gives 15000, and 2 or more gives
    // 10000.
    if (slip < extremumSlip)
        value = extremumValue * Smooth(slip / extremumSlip);
    else if (slip < asymptoteSlip)
        value = extremumValue + (asymptoteValue - extremumValue) * Smooth((slip - extremumSlip) / (asymptoteSlip - extremumSlip));
    else
        value = asymptoteValue;
    return value * stiffnessFactor;
}

bool NxWheelShapeDesc::isValid() const
{
    // MakeWheel() copies the values without checking them, so a description has to pass here
    // first.
    return NxShapeDesc::isValid() && Finite(radius) && radius > 0 && Finite(suspensionTravel) && suspensionTravel >= 0 &&
           Finite(inverseWheelMass) && inverseWheelMass > 0 && Finite(motorTorque) && Finite(brakeTorque) &&
           brakeTorque >= 0 && Finite(steerAngle) && suspension.spring >= 0 && suspension.damper >= 0 &&
           Finite(suspension.spring) && Finite(suspension.damper) && Finite(suspension.targetValue) &&
           longitudalTireForceFunction.isValid() && lateralTireForceFunction.isValid();
}

nxdetail::NxWheelImpl* nxdetail::MakeWheel(const NxWheelShapeDesc& desc, NxWheelShape* shape)
{
    // Pairs with Delete in DeleteWheel(). The axle starts at rest, since the description has no
    // speed for it.
    NxWheelImpl* wheel = New<NxWheelImpl>();
    wheel->shape = shape;
    wheel->travel = desc.suspensionTravel;
    wheel->suspension = desc.suspension;
    wheel->longitudinal = desc.longitudalTireForceFunction;
    wheel->lateral = desc.lateralTireForceFunction;
    wheel->inverseMass = desc.inverseWheelMass;
    wheel->flags = desc.wheelFlags;
    wheel->motorTorque = desc.motorTorque;
    wheel->brakeTorque = desc.brakeTorque;
    wheel->steerAngle = desc.steerAngle;
    wheel->contactModify = desc.wheelContactModify;
    return wheel;
}

void nxdetail::DeleteWheel(NxWheelImpl* wheel)
{
    Delete(wheel);
}

void nxdetail::WheelsBeforeStep(NxScene& scene, NxReal dt)
{
    // First every wheel's ray, so that each body's touching wheels are known; then the forces.
    std::vector<NxWheelImpl*>& wheels = WheelsOf(scene);
    std::vector<std::pair<NxActor*, int>> touching;
    for (NxWheelImpl* wheel : wheels)
    {
        NxActor& actor = wheel->shape->getActor();
        // A wheel left out here keeps its axle speed and last contact until its body is awake
        // again.
        wheel->stepped = actor.isDynamic() && !actor.isSleeping() && !actor.readBodyFlag(NX_BF_KINEMATIC);
        if (!wheel->stepped || !Probe(*wheel))
            continue;
        // Counts touching wheels per actor: a car with three of four wheels down gets a share of
        // 3.
        auto at = std::find_if(touching.begin(), touching.end(), [&](const auto& entry) { return entry.first == &actor; });
        if (at == touching.end())
            touching.emplace_back(&actor, 1);
        else
            ++at->second;
    }
    for (NxWheelImpl* wheel : wheels)
    {
        if (!wheel->stepped)
            continue;
        const NxReal radius = wheel->shape->getRadius();
        if (wheel->contactShape == nullptr)
        {
            TurnFree(*wheel, 0.5f * radius * radius / wheel->inverseMass, dt);
            continue;
        }
        NxActor* actor = &wheel->shape->getActor();
        // The entry is there without a check: a stepped wheel with a contact was counted in the
        // first pass.
        auto at = std::find_if(touching.begin(), touching.end(), [&](const auto& entry) { return entry.first == actor; });
        Push(*wheel, at->second, dt);
    }
}

void nxdetail::WheelsShapeReleased(NxScene& scene, NxShape* shape)
{
    // Several wheels can stand on the same shape, so the search goes on after a match. The contact
    // is left as after a missed ray.
    for (NxWheelImpl* wheel : WheelsOf(scene))
        if (wheel->contactShape == shape)
        {
            wheel->contactShape = nullptr;
            wheel->contact = NxWheelContactData();
            wheel->contact.contactPosition = wheel->travel;
        }
}

// ---- The wheel shape's settings ------------------------------------------------------------------

namespace
{
// Dereferences at once, so the shape has to have its wheel data attached.
nxdetail::NxWheelImpl& Wheel(const NxWheelShape* shape)
{
    return *nxdetail::WheelOf(*shape);
}
}  // namespace

void NxWheelShape::setRadius(NxReal radius)
{
    // The base checks the value and rebuilds the shape; a refused radius leaves the old one.
    NxShape::setRadius(radius);
}
NxReal NxWheelShape::getRadius() const
{
    return NxShape::getRadius();
}
void NxWheelShape::setSuspensionTravel(NxReal travel)
{
    if (Finite(travel) && travel >= 0)
        Wheel(this).travel = travel;
}
NxReal NxWheelShape::getSuspensionTravel() const
{
    return Wheel(this).travel;
}
void NxWheelShape::setSuspension(const NxSpringDesc& spring)
{
    // The target may be negative or above 1; it only has to be finite.
    if (Finite(spring.spring) && Finite(spring.damper) && Finite(spring.targetValue) && spring.spring >= 0 &&
        spring.damper >= 0)
        Wheel(this).suspension = spring;
}
NxSpringDesc NxWheelShape::getSuspension() const
{
    return Wheel(this).suspension;
}
void NxWheelShape::setLongitudalTireForceFunction(const NxTireFunctionDesc& function)
{
    // An invalid function is refused as a whole and the previous one stays in use.
    if (function.isValid())
        Wheel(this).longitudinal = function;
}
NxTireFunctionDesc NxWheelShape::getLongitudalTireForceFunction() const
{
    return Wheel(this).longitudinal;
}
void NxWheelShape::setLateralTireForceFunction(const NxTireFunctionDesc& function)
{
    if (function.isValid())
        Wheel(this).lateral = function;
}
NxTireFunctionDesc NxWheelShape::getLateralTireForceFunction() const
{
    return Wheel(this).lateral;
}
void NxWheelShape::setInverseWheelMass(NxReal inverseMass)
{
    if (Finite(inverseMass) && inverseMass > 0)
        Wheel(this).inverseMass = inverseMass;
}
NxReal NxWheelShape::getInverseWheelMass() const
{
    return Wheel(this).inverseMass;
}
void NxWheelShape::setWheelFlags(NxU32 flags)
{
    // Stored unchecked; Push() reads just the two slip-velocity bits.
    Wheel(this).flags = flags;
}
NxU32 NxWheelShape::getWheelFlags() const
{
    return Wheel(this).flags;
}
void NxWheelShape::setMotorTorque(NxReal torque)
{
    // The sign gives the direction: a negative torque drives the wheel backwards.
    if (Finite(torque))
        Wheel(this).motorTorque = torque;
}
NxReal NxWheelShape::getMotorTorque() const
{
    return Wheel(this).motorTorque;
}
void NxWheelShape::setBrakeTorque(NxReal torque)
{
    // A negative torque would turn the brake's clamp limits in Push() around, which std::clamp
    // does not allow.
    if (Finite(torque) && torque >= 0)
        Wheel(this).brakeTorque = torque;
}
NxReal NxWheelShape::getBrakeTorque() const
{
    return Wheel(this).brakeTorque;
}
void NxWheelShape::setSteerAngle(NxReal angle)
{
    if (Finite(angle))
        Wheel(this).steerAngle = angle;
}
NxReal NxWheelShape::getSteerAngle() const
{
    return Wheel(this).steerAngle;
}
void NxWheelShape::setAxleSpeed(NxReal speed)
{
    // The next step starts from this speed, before motor, brake and tire act on it.
    if (Finite(speed))
        Wheel(this).axleSpeed = speed;
}
NxReal NxWheelShape::getAxleSpeed() const
{
    return Wheel(this).axleSpeed;
}
NxShape* NxWheelShape::getContact(NxWheelContactData& data) const
{
    // Overwritten even without a contact: after a missed ray all is zero but contactPosition,
    // which is the travel.
    data = Wheel(this).contact;
    return Wheel(this).contactShape;
}
