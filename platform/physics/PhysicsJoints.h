#pragma once

// Joints of the physics library stand-in: the descriptors (revolute, distance, six degrees of
// freedom), their validity rules, the live joint with its state, descriptor read-back and in-place
// update, and the break report.
//
// Over Bullet, in each body's centre-of-mass frame (actor 0 is Bullet's body A, actor 1 its body B;
// the world side is a fixed body of the joint's own; joint angles are actor 0's turn relative to
// actor 1):
// - a six-degree-of-freedom joint with all motions locked: btFixedConstraint;
// - revolute, and any other six-degree-of-freedom joint: btGeneric6DofSpring2Constraint (twist on
//   the joint's x axis = local axis, swing 1 on y = local normal, swing 2 on z), except a joint
//   with locked linear motions and both swings limited, which is a btConeTwistConstraint whose
//   twist span is centred on the twist range;
// - distance: a constraint of our own with one row along the anchors' line for the minimum and
//   maximum; with the spring enabled the limits are held by the spring and damper instead.
// Breaking: after each step the joint's feedback (the force and the torque about the anchor it
// put on actor 0's body, or actor 1's) is compared with the maximum force and torque; a joint over
// either stops acting, reports NX_JS_BROKEN, and goes to the scene's NxUserNotify.
//
// Projection, gear, free spin, hardness and the acceleration spring are kept in the descriptors
// but do nothing. A linear limit of a six-degree-of-freedom joint applies per axis (a box, not a
// sphere). Releasing an actor unbinds its joints (NX_JS_UNBOUND; the joint object stays until it is
// released).

#include "platform/physics/PhysicsCore.h"

class NxActor;
class NxScene;
struct NxJointImpl;

enum NxJointType
{
    NX_JOINT_PRISMATIC = 0,
    NX_JOINT_REVOLUTE = 1,
    NX_JOINT_CYLINDRICAL = 2,
    NX_JOINT_SPHERICAL = 3,
    NX_JOINT_POINT_ON_LINE = 4,
    NX_JOINT_POINT_IN_PLANE = 5,
    NX_JOINT_DISTANCE = 6,
    NX_JOINT_PULLEY = 7,
    NX_JOINT_FIXED = 8,
    NX_JOINT_D6 = 9,
};

enum NxJointState
{
    NX_JS_UNBOUND = 0,
    NX_JS_SIMULATING = 1,
    NX_JS_BROKEN = 2,
};

enum NxJointFlag
{
    NX_JF_COLLISION_ENABLED = 1 << 0,  // the two bodies keep colliding with each other
    NX_JF_VISUALIZATION = 1 << 1,
};

// What every joint kind has. Actor 0 and 1 (null: the world); per actor the joint frame in the
// actor's frame (the world's for null): anchor, axis and a normal perpendicular to it.
struct NxJointDesc
{
    NxActor* actor[2] = {nullptr, nullptr};
    NxVec3 localNormal[2] = {{1, 0, 0}, {1, 0, 0}};
    NxVec3 localAxis[2] = {{0, 0, 1}, {0, 0, 1}};
    NxVec3 localAnchor[2] = {{0, 0, 0}, {0, 0, 0}};
    NxReal maxForce = NX_MAX_REAL;
    NxReal maxTorque = NX_MAX_REAL;
    NxReal solverExtrapolationFactor = 1;
    NxU32 useAccelerationSpring = 0;
    void* userData = nullptr;
    const char* name = nullptr;
    NxU32 jointFlags = NX_JF_VISUALIZATION;

    NxJointType getType() const { return m_Type; }
    virtual ~NxJointDesc() {}
    virtual bool isValid() const;

protected:
    explicit NxJointDesc(NxJointType type) : m_Type(type) {}
    NxJointDesc(const NxJointDesc&) = default;
    NxJointDesc& operator=(const NxJointDesc&) = default;
    NxJointType m_Type;
};

struct NxJointLimitDesc
{
    NxReal value = 0;
    NxReal restitution = 0;
    NxReal hardness = 1;
};

struct NxJointLimitPairDesc
{
    NxJointLimitDesc low;
    NxJointLimitDesc high;
};

struct NxMotorDesc
{
    NxReal velTarget = NX_MAX_REAL;
    NxReal maxForce = 0;
    NxU32 freeSpin = 0;
};

enum NxRevoluteJointFlag
{
    NX_RJF_LIMIT_ENABLED = 1 << 0,
    NX_RJF_MOTOR_ENABLED = 1 << 1,
    NX_RJF_SPRING_ENABLED = 1 << 2,
};

// Turns actor 0 about the axis; limit values, motor velocity and spring target in radians.
struct NxRevoluteJointDesc : NxJointDesc
{
    NxJointLimitPairDesc limit;
    NxMotorDesc motor;
    NxSpringDesc spring;
    NxReal projectionDistance = 1;
    NxReal projectionAngle = 0.0872f;
    NxU32 flags = 0;
    NxU32 projectionMode = 0;

    NxRevoluteJointDesc() : NxJointDesc(NX_JOINT_REVOLUTE) {}
    bool isValid() const override;
};

enum NxDistanceJointFlag
{
    NX_DJF_MAX_DISTANCE_ENABLED = 1 << 0,
    NX_DJF_MIN_DISTANCE_ENABLED = 1 << 1,
    NX_DJF_SPRING_ENABLED = 1 << 2,
};

// Keeps the two anchors' distance within [minDistance, maxDistance].
struct NxDistanceJointDesc : NxJointDesc
{
    NxReal maxDistance = 0;
    NxReal minDistance = 0;
    NxSpringDesc spring;
    NxU32 flags = 0;

    NxDistanceJointDesc() : NxJointDesc(NX_JOINT_DISTANCE) {}
    bool isValid() const override;
};

enum NxD6JointMotion
{
    NX_D6JOINT_MOTION_LOCKED = 0,
    NX_D6JOINT_MOTION_LIMITED = 1,
    NX_D6JOINT_MOTION_FREE = 2,
};

struct NxJointLimitSoftDesc
{
    NxReal value = 0;
    NxReal restitution = 0;
    NxReal spring = 0;
    NxReal damping = 0;
};

struct NxJointLimitSoftPairDesc
{
    NxJointLimitSoftDesc low;
    NxJointLimitSoftDesc high;
};

enum NxD6JointDriveType
{
    NX_D6JOINT_DRIVE_POSITION = 1 << 0,
    NX_D6JOINT_DRIVE_VELOCITY = 1 << 1,
};

struct NxJointDriveDesc
{
    NxU32 driveType = 0;
    NxReal spring = 0;
    NxReal damping = 0;
    NxReal forceLimit = NX_MAX_REAL;
};

enum NxD6JointFlag
{
    NX_D6JOINT_SLERP_DRIVE = 1 << 0,
    NX_D6JOINT_GEAR_ENABLED = 1 << 1,
};

struct NxD6JointDesc : NxJointDesc
{
    NxD6JointMotion xMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion yMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion zMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion swing1Motion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion swing2Motion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion twistMotion = NX_D6JOINT_MOTION_FREE;
    NxJointLimitSoftDesc linearLimit;
    NxJointLimitSoftDesc swing1Limit;
    NxJointLimitSoftDesc swing2Limit;
    NxJointLimitSoftPairDesc twistLimit;
    NxJointDriveDesc xDrive, yDrive, zDrive;
    NxJointDriveDesc swingDrive, twistDrive, slerpDrive;
    NxVec3 drivePosition = {0, 0, 0};
    NxQuat driveOrientation = {0, 0, 0, 1};
    NxVec3 driveLinearVelocity = {0, 0, 0};
    NxVec3 driveAngularVelocity = {0, 0, 0};
    NxU32 projectionMode = 0;
    NxReal projectionDistance = 0.1f;
    NxReal projectionAngle = 0.0872f;
    NxReal gearRatio = 1;
    NxU32 flags = 0;

    NxD6JointDesc() : NxJointDesc(NX_JOINT_D6) {}
    bool isValid() const override;
};

// A joint made by NxScene::createJoint. Its user data is the caller's.
class NxJoint
{
public:
    void* userData = nullptr;
    NxJointType getType() const;
    NxJointState getState() const;
    NxScene& getScene() const;
    void getActors(NxActor** actor0, NxActor** actor1) const;

    // The joint's current descriptor into one of its own kind (false for another kind).
    bool saveToDesc(NxRevoluteJointDesc& desc) const;
    bool saveToDesc(NxDistanceJointDesc& desc) const;
    bool saveToDesc(NxD6JointDesc& desc) const;
    // Updates a simulating joint in place. A descriptor of another kind, with other actors, or
    // invalid leaves the joint unchanged.
    void loadFromDesc(const NxJointDesc& desc);
    // Six-degree-of-freedom joints: the drive's target orientation.
    void setDriveOrientation(const NxQuat& orientation);

    // The force and torque (about the anchor) the joint put on its body in the last step.
    NxVec3 getLastForce() const;
    NxVec3 getLastTorque() const;

    NxJointImpl* impl() const { return m_Impl; }
    explicit NxJoint(NxJointImpl* impl) : m_Impl(impl) {}

private:
    NxJointImpl* m_Impl;
};

// Told after a step about each joint that broke in it. True: the library releases the joint (the
// caller must not use it any more); false: it stays, broken, until NxScene::releaseJoint.
class NxUserNotify
{
public:
    virtual ~NxUserNotify() {}
    virtual bool onJointBreak(NxReal breakingImpulse, NxJoint& brokenJoint) = 0;
};
