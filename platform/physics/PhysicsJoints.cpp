// Joints over Bullet constraints (see PhysicsJoints.h).
#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/PhysicsLibrary.h"
#include "platform/physics/detail/SceneAccess.h"

using nxdetail::Delete;
using nxdetail::New;

namespace
{
constexpr NxReal kPi = 3.1415927f;

// Bt and Nx carry vectors between the two libraries by component, with no change of axes or units.
btVector3 Bt(const NxVec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

NxVec3 Nx(const btVector3& v)
{
    return NxVec3{v.x(), v.y(), v.z()};
}

float AxisDot(const NxVec3& a, const NxVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool InUnit(NxReal value)
{
    return value >= 0 && value <= 1;
}

bool ValidLimit(const NxJointLimitDesc& limit)
{
    return InUnit(limit.restitution) && InUnit(limit.hardness);
}

// A limited swing in [0, pi].
bool ValidSwing(NxD6JointMotion motion, const NxJointLimitSoftDesc& limit)
{
    return motion != NX_D6JOINT_MOTION_LIMITED || (limit.value >= 0 && limit.value <= kPi);
}


// The joint frame of one side in its Bullet body's frame: x the axis, y the normal, z their cross
// product, at the anchor; an actor's frame is turned into its centre-of-mass frame.
btTransform SideFrame(const NxJointDesc& desc, int side)
{
    // The description's axis and normal may be slightly off, so they are made orthonormal here.
    // With axis (1, 0, 0) and normal (0.05, 1, 0), the part of the normal along the axis, 0.05, is
    // taken out and y becomes (0, 1, 0). isValid keeps the two far enough from parallel for the
    // second normalisation to have a length to work with.
    const btVector3 x = Bt(desc.localAxis[side]).normalized();
    btVector3 y = Bt(desc.localNormal[side]);
    y = (y - x * x.dot(y)).normalized();
    const btVector3 z = x.cross(y);
    // btMatrix3x3 takes its elements row by row, so this order puts x, y and z in the columns,
    // which makes the basis turn joint coordinates into the side's coordinates.
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    btTransform frame(basis, Bt(desc.localAnchor[side]));
    // A null actor means the world, whose body stands at the identity, so the anchor and axes are
    // already world coordinates.
    if (desc.actor[side] == nullptr)
        return frame;
    // Bullet places a body by its centre of mass, so the frame is re-expressed from there. With an
    // unrotated mass pose at (0.5, 0, 0), an anchor at (2, 0, 0) becomes (1.5, 0, 0).
    const NxMat34 m = nxdetail::MassPoseOf(desc.actor[side]);
    const btTransform mass(btMatrix3x3(m.M[0], m.M[1], m.M[2], m.M[3], m.M[4], m.M[5], m.M[6], m.M[7], m.M[8]), Bt(m.t));
    return mass.inverse() * frame;
}

// Keeps the distance of two anchors within [min, max]: one row along their line while a limit is
// passed. With the spring the limits are soft: a spring-damper force instead of the row.
class DistanceConstraint : public btTypedConstraint
{
public:
    // The pivots are in each body's centre-of-mass frame, as SideFrame returns them. Until
    // Configure runs the flags are 0, so neither limit applies.
    DistanceConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB)
        : btTypedConstraint(POINT2POINT_CONSTRAINT_TYPE, a, b), m_PivotA(pivotA), m_PivotB(pivotB)
    {
    }

    void Configure(const NxDistanceJointDesc& desc)
    {
        m_Min = desc.minDistance;
        m_Max = desc.maxDistance;
        m_Flags = desc.flags;
        m_Spring = desc.spring.spring;
        m_Damper = desc.spring.damper;
    }

    // Excess over the limits: positive beyond the maximum, negative below the minimum, else 0.
    btScalar Excess(btScalar distance) const
    {
        // With a maximum of 5, a distance of 6 gives 1; with a minimum of 2, a distance of 1.5
        // gives -0.5. The sign tells the callers which way to act, and a disabled limit is never
        // reported.
        if ((m_Flags & NX_DJF_MAX_DISTANCE_ENABLED) && distance > m_Max)
            return distance - m_Max;
        if ((m_Flags & NX_DJF_MIN_DISTANCE_ENABLED) && distance < m_Min)
            return distance - m_Min;
        return 0;
    }

    // Chooses which of two paths enforces the limits: a soft joint requests no solver row and
    // relies on ApplySpring, while for a hard one ApplySpring returns at once.
    bool Soft() const { return (m_Flags & NX_DJF_SPRING_ENABLED) != 0; }

    // Gives both anchors in world space, the unit direction from A's to B's, and their distance.
    void Measure(btVector3& pa, btVector3& pb, btVector3& n, btScalar& d) const
    {
        pa = m_rbA.getCenterOfMassTransform() * m_PivotA;
        pb = m_rbB.getCenterOfMassTransform() * m_PivotB;
        n = pb - pa;
        d = n.length();
        // Coincident anchors have no direction, so a fixed one stands in and the division by zero
        // is avoided.
        n = d > SIMD_EPSILON ? n / d : btVector3(0, 1, 0);
    }

    // Bullet asks here how many rows to reserve before it calls getInfo2 to fill them. Inside the
    // limits the joint asks for none and the bodies move freely.
    void getInfo1(btConstraintInfo1* info) override
    {
        btVector3 pa, pb, n;
        btScalar d;
        Measure(pa, pb, n, d);
        info->m_numConstraintRows = !Soft() && Excess(d) != 0 ? 1 : 0;
        info->nub = info->m_numConstraintRows == 1 ? 5 : 6;
    }

    // Fills the single row requested by getInfo1. Positive impulse pushes A along n, towards B,
    // and B the opposite way, so it draws the anchors together; negative impulse drives them
    // apart.
    void getInfo2(btConstraintInfo2* info) override
    {
        btVector3 pa, pb, n;
        btScalar d;
        Measure(pa, pb, n, d);
        const btScalar excess = Excess(d);
        const btVector3 ra = pa - m_rbA.getCenterOfMassPosition();
        const btVector3 rb = pb - m_rbB.getCenterOfMassPosition();
        for (int i = 0; i < 3; ++i)
        {
            info->m_J1linearAxis[i] = n[i];
            if (info->m_J2linearAxis != nullptr)
                info->m_J2linearAxis[i] = -n[i];
        }
        // The lever arms turn the push at the anchors into angular terms about each centre of
        // mass, with B's negated to match its linear part.
        const btVector3 ca = ra.cross(n), cb = rb.cross(n);
        for (int i = 0; i < 3; ++i)
        {
            info->m_J1angularAxis[i] = ca[i];
            info->m_J2angularAxis[i] = -cb[i];
        }
        // The speed at which the solver should remove the excess. At 60 steps per second, an erp
        // of 0.2 and an excess of 0.5 it is 60 * 0.2 * 0.5 = 6 units per second, and the excess's
        // sign gives its direction.
        info->m_constraintError[0] = info->fps * info->erp * excess;
        // The limits are one-sided: past the maximum the row may only pull, below the minimum only
        // push. Bounds open on both sides would make it act as a rigid rod while a limit is
        // passed.
        info->m_lowerLimit[0] = excess > 0 ? 0 : -SIMD_INFINITY;
        info->m_upperLimit[0] = excess > 0 ? SIMD_INFINITY : 0;
    }

    // The spring's force before a step, with the limits soft.
    void ApplySpring()
    {
        if (!Soft())
            return;
        btVector3 pa, pb, n;
        btScalar d;
        Measure(pa, pb, n, d);
        const btScalar excess = Excess(d);
        if (excess == 0)
            return;
        const btVector3 ra = pa - m_rbA.getCenterOfMassPosition();
        const btVector3 rb = pb - m_rbB.getCenterOfMassPosition();
        // Rate at which the anchors move apart, measured at the anchors so that the bodies' spin
        // counts; negative while they approach.
        const btScalar speed = (m_rbB.getVelocityInLocalPoint(rb) - m_rbA.getVelocityInLocalPoint(ra)).dot(n);
        // With spring 100, excess 0.5, damper 10 and speed 2 the force on A is 100 * 0.5 + 10 * 2
        // = 70 towards B, and B gets the opposite. The damper acts only while a limit is passed,
        // because of the return above.
        const btVector3 force = n * (m_Spring * excess + m_Damper * speed);
        m_rbA.applyForce(force, ra);
        m_rbB.applyForce(-force, rb);
        // A sleeping body would not respond to the force, so both are woken.
        m_rbA.activate();
        m_rbB.activate();
    }

    // btTypedConstraint requires these overrides. Settings come through Configure instead, so a
    // value set here is ignored and a read gives 0.
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

private:
    btVector3 m_PivotA, m_PivotB;
    btScalar m_Min = 0, m_Max = 0, m_Spring = 0, m_Damper = 0;
    NxU32 m_Flags = 0;
};
}  // namespace

// One joint's state behind the public NxJoint. Build makes the Bullet constraint from the stored
// description and sets the state to simulating; Unbuild takes it down again when the joint is
// reloaded, breaks, loses an actor or is destroyed. The description outlives the constraint, so it
// can still be read from a broken joint. The object must stay at one address, because the embedded
// joint and Bullet's feedback both point into it.
struct NxJointImpl
{
    // Callers receive the address of this member, so their pointer dies together with this object.
    NxJoint joint{this};
    NxScene* scene = nullptr;
    NxJointType type;
    NxJointState state = NX_JS_UNBOUND;
    // Just one of the three descriptions is in use, the one that matches type; Desc and Store do
    // the choosing.
    NxRevoluteJointDesc revolute;
    NxDistanceJointDesc distance;
    NxD6JointDesc d6;
    btTypedConstraint* constraint = nullptr;
    // The world side's body: one per joint, so that no Bullet object outlives the SDK's allocator.
    btRigidBody* world = nullptr;
    // Bullet writes the constraint's applied forces and torques here during a step;
    // JointsAfterStep reads them to decide on breaking.
    btJointFeedback feedback;
    NxVec3 lastForce = {0, 0, 0};
    NxVec3 lastTorque = {0, 0, 0};

    explicit NxJointImpl(NxJointType kind) : type(kind) {}
    ~NxJointImpl()
    {
        // The constraint refers to the world body, so it must go before that body does.
        Unbuild();
        Delete(world);
    }

    // Gives the actor's own body, or the joint's massless static one where there is none. It is
    // made on first need and kept across rebuilds. One is enough, since isValid refuses a joint
    // with two null actors.
    btRigidBody& SideBody(NxActor* actor)
    {
        if (btRigidBody* body = nxdetail::RigidOf(actor))
            return *body;
        if (world == nullptr)
        {
            world = New<btRigidBody>(0, nullptr, nullptr);
            world->setMassProps(0, btVector3(0, 0, 0));
        }
        return *world;
    }

    const NxJointDesc& Desc() const
    {
        return type == NX_JOINT_REVOLUTE ? static_cast<const NxJointDesc&>(revolute)
               : type == NX_JOINT_DISTANCE ? static_cast<const NxJointDesc&>(distance)
                                           : static_cast<const NxJointDesc&>(d6);
    }
    NxJointDesc& Desc() { return const_cast<NxJointDesc&>(static_cast<const NxJointImpl*>(this)->Desc()); }

    // The casts are unchecked: the caller must already have matched the description's type to this
    // joint's, as loadFromDesc does.
    void Store(const NxJointDesc& desc)
    {
        if (type == NX_JOINT_REVOLUTE)
            revolute = static_cast<const NxRevoluteJointDesc&>(desc);
        else if (type == NX_JOINT_DISTANCE)
            distance = static_cast<const NxDistanceJointDesc&>(desc);
        else
            d6 = static_cast<const NxD6JointDesc&>(desc);
    }

    // May be called repeatedly; without a constraint it does nothing. The constraint leaves the
    // Bullet world before it is freed, so the world never holds a dangling pointer.
    void Unbuild()
    {
        if (constraint == nullptr)
            return;
        nxdetail::WorldOf(*scene).removeConstraint(constraint);
        Delete(constraint);
        constraint = nullptr;
    }

    void Build();
    btTypedConstraint* BuildRevolute(btRigidBody& a, btRigidBody& b, const btTransform& fa, const btTransform& fb);
    btTypedConstraint* BuildD6(btRigidBody& a, btRigidBody& b, const btTransform& fa, const btTransform& fb);
};

namespace
{
// Index 0 to 2 are the linear axes and 3 to 5 the angular ones. Position and velocity are separate
// bits, so a drive may set a spring, a motor, both or neither.
void SetDrive(btGeneric6DofSpring2Constraint& c, int index, const NxJointDriveDesc& drive, btScalar target, btScalar velocity)
{
    if (drive.driveType & NX_D6JOINT_DRIVE_POSITION)
    {
        c.enableSpring(index, true);
        c.setStiffness(index, drive.spring);
        c.setDamping(index, drive.damping);
        c.setEquilibriumPoint(index, target);
    }
    if (drive.driveType & NX_D6JOINT_DRIVE_VELOCITY)
    {
        c.enableMotor(index, true);
        c.setTargetVelocity(index, velocity);
        // The cap at 1e30 leaves room below the largest float, about 3.4e38, when the limit is
        // given as practically infinite.
        c.setMaxMotorForce(index, std::min(drive.forceLimit, 1e30f));
    }
}

// Range of a motion: locked [0, 0], limited [lo, hi], free lower above upper.
void Range(NxD6JointMotion motion, btScalar lo, btScalar hi, btScalar& lower, btScalar& upper)
{
    if (motion == NX_D6JOINT_MOTION_LOCKED)
        lower = upper = 0;
    else if (motion == NX_D6JOINT_MOTION_LIMITED)
        lower = lo, upper = hi;
    else
        lower = 1, upper = -1;
}
}  // namespace

btTypedConstraint* NxJointImpl::BuildRevolute(btRigidBody& a, btRigidBody& b, const btTransform& fa, const btTransform& fb)
{
    // A hinge is made from the six-axis constraint: zero ranges lock the three linear axes and the
    // turns about y and z, leaving the turn about x, the joint axis, at index 3.
    auto* c = New<btGeneric6DofSpring2Constraint>(a, b, fa, fb, RO_XYZ);
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    const bool limited = (revolute.flags & NX_RJF_LIMIT_ENABLED) != 0;
    // Bullet treats a lower limit above the upper as a free axis, hence 1 and -1 for a hinge
    // without limits.
    c->setAngularLowerLimit(btVector3(limited ? revolute.limit.low.value : 1, 0, 0));
    c->setAngularUpperLimit(btVector3(limited ? revolute.limit.high.value : -1, 0, 0));
    // The axis takes a single bounce value for both ends, so the larger of the two restitutions is
    // used.
    if (limited)
        c->setBounce(3, std::max(revolute.limit.low.restitution, revolute.limit.high.restitution));
    if (revolute.flags & NX_RJF_MOTOR_ENABLED)
    {
        c->enableMotor(3, true);
        c->setTargetVelocity(3, std::min(revolute.motor.velTarget, 1e30f));
        c->setMaxMotorForce(3, revolute.motor.maxForce);
    }
    if (revolute.flags & NX_RJF_SPRING_ENABLED)
    {
        c->enableSpring(3, true);
        c->setStiffness(3, revolute.spring.spring);
        c->setDamping(3, revolute.spring.damper);
        c->setEquilibriumPoint(3, revolute.spring.targetValue);
    }
    return c;
}

btTypedConstraint* NxJointImpl::BuildD6(btRigidBody& a, btRigidBody& b, const btTransform& fa, const btTransform& fb)
{
    const NxD6JointDesc& d = d6;
    const bool linearLocked = d.xMotion == NX_D6JOINT_MOTION_LOCKED && d.yMotion == NX_D6JOINT_MOTION_LOCKED &&
                              d.zMotion == NX_D6JOINT_MOTION_LOCKED;
    if (linearLocked && d.swing1Motion == NX_D6JOINT_MOTION_LOCKED && d.swing2Motion == NX_D6JOINT_MOTION_LOCKED &&
        d.twistMotion == NX_D6JOINT_MOTION_LOCKED)
        return New<btFixedConstraint>(a, b, fa, fb);
    // Two limited swings need a joint cone, which separate limits per axis do not give. A joint
    // with a moving linear axis, or with just one limited swing, goes to the general constraint
    // below.
    if (linearLocked && d.swing1Motion == NX_D6JOINT_MOTION_LIMITED && d.swing2Motion == NX_D6JOINT_MOTION_LIMITED)
    {
        // A cone about x: Bullet's first span limits the turn about z (swing 2), its second the turn
        // about y (swing 1). The twist range is centred by turning body A's frame by its middle.
        btScalar low = d.twistLimit.low.value, high = d.twistLimit.high.value;
        if (d.twistMotion == NX_D6JOINT_MOTION_LOCKED)
            low = high = 0;
        // A twist range of -0.2 to 0.6 gives middle 0.2 and span 0.4, since Bullet takes a twist
        // limit that is symmetric about zero. A free twist gets a span of pi.
        const btScalar middle = d.twistMotion == NX_D6JOINT_MOTION_FREE ? 0 : 0.5f * (low + high);
        const btScalar span = d.twistMotion == NX_D6JOINT_MOTION_FREE ? SIMD_PI : 0.5f * (high - low);
        btTransform turned = fa;
        turned.setBasis(fa.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), middle)));
        auto* c = New<btConeTwistConstraint>(a, b, turned, fb);
        // The floor of 1e-3 keeps a zero swing limit, or the zero span of a locked twist, from
        // reaching Bullet as 0.
        c->setLimit(std::max(d.swing2Limit.value, 1e-3f), std::max(d.swing1Limit.value, 1e-3f), std::max(span, 1e-3f));
        return c;
    }
    auto* c = New<btGeneric6DofSpring2Constraint>(a, b, fa, fb, RO_XYZ);
    btVector3 lower, upper;
    const NxD6JointMotion linear[3] = {d.xMotion, d.yMotion, d.zMotion};
    for (int i = 0; i < 3; ++i)
        Range(linear[i], -d.linearLimit.value, d.linearLimit.value, lower[i], upper[i]);
    c->setLinearLowerLimit(lower);
    c->setLinearUpperLimit(upper);
    // The same two vectors are reused for the angular axes, in the order twist, swing 1, swing 2.
    // That works because the linear limits have already been handed over above.
    Range(d.twistMotion, d.twistLimit.low.value, d.twistLimit.high.value, lower[0], upper[0]);
    Range(d.swing1Motion, -d.swing1Limit.value, d.swing1Limit.value, lower[1], upper[1]);
    Range(d.swing2Motion, -d.swing2Limit.value, d.swing2Limit.value, lower[2], upper[2]);
    c->setAngularLowerLimit(lower);
    c->setAngularUpperLimit(upper);
    const NxJointDriveDesc* linearDrives[3] = {&d.xDrive, &d.yDrive, &d.zDrive};
    const btVector3 position = Bt(d.drivePosition), velocity = Bt(d.driveLinearVelocity);
    for (int i = 0; i < 3; ++i)
        SetDrive(*c, i, *linearDrives[i], position[i], velocity[i]);
    // The target orientation as a turn vector in the joint frame.
    const btQuaternion q(d.driveOrientation.x, d.driveOrientation.y, d.driveOrientation.z, d.driveOrientation.w);
    // A quarter turn about x becomes (1.5708, 0, 0), one equilibrium angle for each angular axis.
    // The identity has angle 0 and so gives the zero vector.
    const btVector3 turn = q.getAxis() * q.getAngle();
    const btVector3 spin = Bt(d.driveAngularVelocity);
    const bool slerp = (d.flags & NX_D6JOINT_SLERP_DRIVE) != 0;
    // A slerp drive serves all three angular axes; otherwise x takes the twist drive and y and z
    // share the swing drive.
    for (int i = 0; i < 3; ++i)
        SetDrive(*c, 3 + i, slerp ? d.slerpDrive : i == 0 ? d.twistDrive : d.swingDrive, turn[i], spin[i]);
    return c;
}

// Needs scene and the description set and no constraint in place, since the constraint pointer is
// overwritten. Callers therefore run Unbuild and Store first, or start from a new object.
void NxJointImpl::Build()
{
    const NxJointDesc& desc = Desc();
    btRigidBody& a = SideBody(desc.actor[0]);
    btRigidBody& b = SideBody(desc.actor[1]);
    const btTransform fa = SideFrame(desc, 0), fb = SideFrame(desc, 1);
    if (type == NX_JOINT_REVOLUTE)
        constraint = BuildRevolute(a, b, fa, fb);
    else if (type == NX_JOINT_DISTANCE)
    {
        auto* c = New<DistanceConstraint>(a, b, fa.getOrigin(), fb.getOrigin());
        c->Configure(distance);
        constraint = c;
    }
    else
        constraint = BuildD6(a, b, fa, fb);
    // Old values are cleared so that a rebuilt joint is not judged by the forces of its previous
    // constraint.
    feedback = btJointFeedback();
    constraint->setJointFeedback(&feedback);
    // The second argument turns off collision between the two linked bodies, so it is true when
    // the collision flag is absent.
    nxdetail::WorldOf(*scene).addConstraint(constraint, (desc.jointFlags & NX_JF_COLLISION_ENABLED) == 0);
    a.activate();
    b.activate();
    state = NX_JS_SIMULATING;
}

// ---- Validity ------------------------------------------------------------------------------------

bool NxJointDesc::isValid() const
{
    // Comparing the actors also refuses a joint whose sides are both null, which would tie the
    // world to itself.
    if (actor[0] == actor[1] || (actor[0] != nullptr && !actor[0]->isDynamic()) ||
        (actor[1] != nullptr && !actor[1]->isDynamic()) || (int)m_Type > NX_JOINT_D6)
        return false;
    for (int i = 0; i < 2; ++i)
    {
        // The squared lengths may differ from 1 by 0.1, so lengths from about 0.95 to 1.05 pass.
        // For unit vectors the last test allows roughly 5.7 degrees away from a right angle;
        // SideFrame removes what remains.
        if (std::fabs(AxisDot(localAxis[i], localAxis[i]) - 1) > 0.1f || std::fabs(AxisDot(localNormal[i], localNormal[i]) - 1) > 0.1f ||
            std::fabs(AxisDot(localAxis[i], localNormal[i])) > 0.1f)
            return false;
    }
    return maxForce > 0 && maxTorque > 0 && solverExtrapolationFactor >= 0.5f && solverExtrapolationFactor <= 2 &&
           useAccelerationSpring <= 1;
}

bool NxRevoluteJointDesc::isValid() const
{
    // The limits must be in order even when they are disabled. An inverted pair would make
    // BuildRevolute's axis free instead of limited.
    return NxJointDesc::isValid() && projectionDistance >= 0 && projectionAngle >= 0.02f && ValidLimit(limit.low) &&
           ValidLimit(limit.high) && limit.low.value <= limit.high.value && motor.maxForce >= 0 && spring.spring >= 0 &&
           spring.damper >= 0;
}

bool NxDistanceJointDesc::isValid() const
{
    // Written as negated comparisons so that NaN, which fails every ordering test, is refused too.
    if (!NxJointDesc::isValid() || !(minDistance >= 0) || !(maxDistance >= 0) || !(spring.spring >= 0) || !(spring.damper >= 0))
        return false;
    return flags != 3 || maxDistance >= minDistance;
}

bool NxD6JointDesc::isValid() const
{
    if (!NxJointDesc::isValid())
        return false;
    // A slerp drive turns all three angular axes together, so none of them may be locked.
    if ((flags & NX_D6JOINT_SLERP_DRIVE) &&
        (swing1Motion == NX_D6JOINT_MOTION_LOCKED || swing2Motion == NX_D6JOINT_MOTION_LOCKED || twistMotion == NX_D6JOINT_MOTION_LOCKED))
        return false;
    if (!ValidSwing(swing1Motion, swing1Limit) || !ValidSwing(swing2Motion, swing2Limit))
        return false;
    if (twistMotion == NX_D6JOINT_MOTION_LIMITED &&
        !(twistLimit.low.value >= -kPi && twistLimit.high.value <= kPi && twistLimit.low.value <= twistLimit.high.value))
        return false;
    // Beside a free swing, a limited one may reach at most a quarter turn; the next test is its
    // mirror.
    if (swing1Motion == NX_D6JOINT_MOTION_LIMITED && swing2Motion == NX_D6JOINT_MOTION_FREE && swing1Limit.value > kPi / 2)
        return false;
    if (swing2Motion == NX_D6JOINT_MOTION_LIMITED && swing1Motion == NX_D6JOINT_MOTION_FREE && swing2Limit.value > kPi / 2)
        return false;
    return !(flags & NX_D6JOINT_GEAR_ENABLED) || twistMotion != NX_D6JOINT_MOTION_LOCKED;
}

// ---- The joint -----------------------------------------------------------------------------------

NxJointType NxJoint::getType() const
{
    return m_Impl->type;
}

NxJointState NxJoint::getState() const
{
    return m_Impl->state;
}

NxScene& NxJoint::getScene() const
{
    return *m_Impl->scene;
}

void NxJoint::getActors(NxActor** actor0, NxActor** actor1) const
{
    *actor0 = m_Impl->Desc().actor[0];
    *actor1 = m_Impl->Desc().actor[1];
}

// Each overload answers for its own joint type and otherwise returns false with desc untouched.
// The copy reflects later changes, such as a new drive orientation or actors cleared on release.
bool NxJoint::saveToDesc(NxRevoluteJointDesc& desc) const
{
    if (m_Impl->type != NX_JOINT_REVOLUTE)
        return false;
    desc = m_Impl->revolute;
    return true;
}

bool NxJoint::saveToDesc(NxDistanceJointDesc& desc) const
{
    if (m_Impl->type != NX_JOINT_DISTANCE)
        return false;
    desc = m_Impl->distance;
    return true;
}

bool NxJoint::saveToDesc(NxD6JointDesc& desc) const
{
    if (m_Impl->type != NX_JOINT_D6)
        return false;
    desc = m_Impl->d6;
    return true;
}

// Replaces the settings of a live joint by rebuilding its constraint. An invalid description,
// another type, different actors or a joint that is broken or unbound leaves everything as it was,
// without any report.
void NxJoint::loadFromDesc(const NxJointDesc& desc)
{
    NxJointImpl& impl = *m_Impl;
    const NxJointDesc& current = impl.Desc();
    if (impl.state != NX_JS_SIMULATING || desc.getType() != impl.type || desc.actor[0] != current.actor[0] ||
        desc.actor[1] != current.actor[1] || !desc.isValid())
        return;
    impl.Unbuild();
    impl.Store(desc);
    impl.Build();
}

// Moves the drive's target without a rebuild. The stored description is updated first, so a later
// rebuild keeps the target.
void NxJoint::setDriveOrientation(const NxQuat& orientation)
{
    if (m_Impl->type != NX_JOINT_D6)
        return;
    m_Impl->d6.driveOrientation = orientation;
    // The cast gives null for the cone constraint and for a joint that has no constraint; then
    // only the stored value changes.
    if (auto* c = dynamic_cast<btGeneric6DofSpring2Constraint*>(m_Impl->constraint))
    {
        const btQuaternion q(orientation.x, orientation.y, orientation.z, orientation.w);
        const btVector3 turn = q.getAxis() * q.getAngle();
        for (int i = 0; i < 3; ++i)
            c->setEquilibriumPoint(3 + i, turn[i]);
    }
}

NxVec3 NxJoint::getLastForce() const
{
    return m_Impl->lastForce;
}

NxVec3 NxJoint::getLastTorque() const
{
    return m_Impl->lastTorque;
}

// Returns null for an invalid description, an unsupported type or an actor of another scene. The
// scene's list keeps the joint until releaseJoint or the scene's end, so the caller must not
// delete the pointer.
NxJoint* NxScene::createJoint(const NxJointDesc& desc)
{
    if (!desc.isValid())
        return nullptr;
    if (desc.getType() != NX_JOINT_REVOLUTE && desc.getType() != NX_JOINT_DISTANCE && desc.getType() != NX_JOINT_D6)
        return nullptr;
    for (NxActor* actor : desc.actor)
        if (actor != nullptr && &actor->getScene() != this)
            return nullptr;
    NxJointImpl* impl = New<NxJointImpl>(desc.getType());
    impl->scene = this;
    impl->Store(desc);
    impl->joint.userData = desc.userData;
    impl->Build();
    nxdetail::JointsOf(*this).push_back(impl);
    return &impl->joint;
}

// Ignores a joint that is not in this scene's list. Otherwise the reference is dead on return,
// because the NxJoint lives inside the object deleted here.
void NxScene::releaseJoint(NxJoint& joint)
{
    auto& joints = nxdetail::JointsOf(*this);
    auto at = std::find(joints.begin(), joints.end(), joint.impl());
    if (at == joints.end())
        return;
    joints.erase(at);
    Delete(joint.impl());
}

// ---- The scene's calls ---------------------------------------------------------------------------

void nxdetail::JointsBeforeStep(NxScene& scene, NxReal)
{
    for (NxJointImpl* joint : JointsOf(scene))
    {
        // Cleared before each step so that a constraint the solver does not visit reads as
        // unloaded, not with its previous force.
        joint->feedback = btJointFeedback();
        if (joint->type == NX_JOINT_DISTANCE && joint->constraint != nullptr)
            static_cast<DistanceConstraint*>(joint->constraint)->ApplySpring();
    }
}

void nxdetail::JointsAfterStep(NxScene& scene, NxReal dt)
{
    // Breaking is put off until the loop is done, because releaseJoint erases from the list being
    // walked.
    std::vector<NxJointImpl*> broken;
    for (NxJointImpl* joint : JointsOf(scene))
    {
        if (joint->state != NX_JS_SIMULATING || joint->constraint == nullptr)
            continue;
        const NxJointDesc& desc = joint->Desc();
        // The body the joint holds: actor 0's, else actor 1's (Bullet's A, else B).
        const bool onA = desc.actor[0] != nullptr;
        const btRigidBody& body = onA ? joint->constraint->getRigidBodyA() : joint->constraint->getRigidBodyB();
        const btVector3 force = onA ? joint->feedback.m_appliedForceBodyA : joint->feedback.m_appliedForceBodyB;
        const btVector3 torque = onA ? joint->feedback.m_appliedTorqueBodyA : joint->feedback.m_appliedTorqueBodyB;
        const btTransform frame = body.getCenterOfMassTransform() * SideFrame(desc, onA ? 0 : 1);
        const btVector3 arm = frame.getOrigin() - body.getCenterOfMassPosition();
        // Moves the torque from the centre of mass to the anchor. With arm (1, 0, 0) and force (0,
        // 10, 0) the cross product is (0, 0, 10), so a reported torque of (0, 0, 10) comes out as
        // zero: the joint merely pulled at its anchor and did not twist.
        const btVector3 aboutAnchor = torque - arm.cross(force);
        joint->lastForce = Nx(force);
        joint->lastTorque = Nx(aboutAnchor);
        if (force.length() > desc.maxForce || aboutAnchor.length() > desc.maxTorque)
            broken.push_back(joint);
    }
    NxUserNotify* notify = static_cast<NxUserNotify*>(scene.getUserNotify());
    for (NxJointImpl* joint : broken)
    {
        // The constraint is gone and the state set before the callback, which therefore sees a
        // joint already broken.
        joint->Unbuild();
        joint->state = NX_JS_BROKEN;
        // Force times step length: 200 over a step of 0.02 is reported as 4.
        const NxReal impulse = std::sqrt(AxisDot(joint->lastForce, joint->lastForce)) * dt;
        // A true answer releases the joint; otherwise it stays in the list as broken until it is
        // released.
        if (notify != nullptr && notify->onJointBreak(impulse, joint->joint))
            scene.releaseJoint(joint->joint);
    }
}

// Must run while the actor's body still exists, since Bullet reaches into both bodies when a
// constraint is removed. The joint itself survives, unbound and without actors, for the caller to
// release.
void nxdetail::JointsActorReleased(NxScene& scene, NxActor* actor)
{
    for (NxJointImpl* joint : JointsOf(scene))
    {
        NxJointDesc& desc = joint->Desc();
        if (desc.actor[0] != actor && desc.actor[1] != actor)
            continue;
        joint->Unbuild();
        joint->state = NX_JS_UNBOUND;
        desc.actor[0] = desc.actor[1] = nullptr;
    }
}

// Each destructor removes its constraint from the Bullet world, so that world must still exist
// here. The list is emptied after the loop, not during it, to keep the iteration valid.
void nxdetail::JointsSceneReleased(NxScene& scene)
{
    for (NxJointImpl* joint : JointsOf(scene))
        Delete(joint);
    JointsOf(scene).clear();
}
