// The physics library's bodies and the scene's materials, group tables and queries (see PhysicsLibrary.h).
#include "platform/physics/detail/LibraryObjects.h"

namespace
{
using nxdetail::FromBt;  // beside the vector overload

// Bullet's basis is indexed by row, and M holds the same rows one after another, so basis[1][2]
// lands in M[5]. The origin goes through the vector overload that the using-declaration brings in
// beside this one.
NxMat34 FromBt(const btTransform& t)
{
    NxMat34 m;
    const btMatrix3x3& basis = t.getBasis();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.M[row * 3 + column] = basis[row][column];
    m.t = FromBt(t.getOrigin());
    return m;
}

// Goes through Bullet's matrix-to-quaternion conversion, which expects a pure rotation; a pose
// with scale in M would give a quaternion that does not match it.
NxQuat ToQuat(const NxMat34& m)
{
    btMatrix3x3 basis(m.M[0], m.M[1], m.M[2], m.M[3], m.M[4], m.M[5], m.M[6], m.M[7], m.M[8]);
    btQuaternion q;
    basis.getRotation(q);
    return NxQuat{q.x(), q.y(), q.z(), q.w()};
}

// The volume a shape's share of its body's mass follows.
double ShapeVolume(const NxShapeImpl& shape)
{
    switch (shape.type)
    {
    // Half extents are half of each side, hence the factor 2 x 2 x 2 = 8: half extents 1, 2, 3
    // give 48, the volume of a 2 x 4 x 6 box.
    case NX_SHAPE_BOX:
        return 8.0 * shape.halfExtents.x * shape.halfExtents.y * shape.halfExtents.z;
    case NX_SHAPE_SPHERE:
        return 4.0 / 3.0 * M_PI * shape.radius * shape.radius * shape.radius;
    // The height is the cylinder's length without the caps, and the two caps make one sphere:
    // radius 1 and height 2 give pi x (2 + 4/3), about 10.5.
    case NX_SHAPE_CAPSULE:
        return M_PI * shape.radius * shape.radius * (shape.height + 4.0 / 3.0 * shape.radius);
    default:
    {
        // Other shape types are weighed by the box around them in their own frame, so a shape that
        // fills its box poorly counts for more than its true volume.
        btVector3 lo, hi;
        shape.BulletShape()->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 size = hi - lo;
        return (double)size.x() * size.y() * size.z();
    }
    }
}
}  // namespace

namespace
{
// The comparison is exact. A frame off by one rounding error counts as not identity, which in
// Rebuild only means that the shape stays inside the compound.
bool IsIdentity(const btTransform& t)
{
    const btMatrix3x3& m = t.getBasis();
    return t.getOrigin() == btVector3(0, 0, 0) && m[0] == btVector3(1, 0, 0) && m[1] == btVector3(0, 1, 0) &&
           m[2] == btVector3(0, 0, 1);
}
}  // namespace

// Bullet's world transform sits at the centre of mass: body = actor x massLocalPose. The actor's
// pose is therefore the body's times the inverse. With a mass offset of (0, 1, 0) and no rotation,
// a body at (0, 5, 0) belongs to an actor at (0, 4, 0).
NxMat34 NxBodyImpl::ActorPose() const
{
    // Most bodies have their centre of mass at the actor's origin, unrotated.
    static const NxMat34 kIdentity = NxMat34::Identity();
    const NxMat34 body = FromBt(rigid.getWorldTransform());
    // A bitwise comparison skips the inverse and the product. An offset that holds a negative zero
    // misses this shortcut and gets the same pose the long way.
    if (std::memcmp(&massLocalPose, &kIdentity, sizeof kIdentity) == 0)
        return body;
    return Multiply(body, InverseRigid(massLocalPose));
}

// The inverse of ActorPose: the actor's pose is carried to the centre of mass before Bullet gets
// it. Call it after massLocalPose has its final value, since the result is built from it.
void NxBodyImpl::SetActorPose(const NxMat34& pose, bool teleport)
{
    const btTransform t = ToBt(Multiply(pose, massLocalPose));
    rigid.setWorldTransform(t);
    // Bullet derives a kinematic body's velocity from the gap between its interpolation transform
    // and its world transform. A teleport moves both, so the jump does not read as a very fast
    // motion.
    if (teleport)
        rigid.setInterpolationWorldTransform(t);
    // The broadphase box is otherwise refreshed by a step; updating it here lets queries made
    // between steps find the body at its new place.
    if (inWorld)
        scene->world.updateSingleAabb(&rigid);
    SyncShapes();
}

// Solid shapes cache their poses lazily: moving a body does not touch them, so whoever reads
// actorPose or worldPose of a solid shape has to call this first. Triggers return early because
// SyncShapes has already pushed their poses.
void NxShapeImpl::Refresh() const
{
    if (!InCompound())
        return;
    actorPose = body->ActorPose();
    worldPose = Multiply(actorPose, localPose);
}

void NxBodyImpl::SyncShapes()
{
    // Solid shapes read the body's pose when asked (Refresh); triggers have broadphase objects of
    // their own to move.
    bool computed = false;
    NxMat34 pose;
    for (NxU32 i = 0; i < actor->getNbShapes(); ++i)
    {
        NxShapeImpl* shape = actor->getShapes()[i]->impl();
        if (shape->InCompound())
            continue;
        // The actor's pose is computed at the first trigger and shared by the others, so a body
        // with solid shapes only skips the work.
        if (!computed)
            pose = ActorPose();
        computed = true;
        shape->actorPose = pose;
        shape->UpdateWorld();
    }
}

// Refills the compound from the actor's solid shapes and hands Bullet the geometry. Needed after a
// change to the solid shapes or to massLocalPose, because child transforms are relative to the
// centre of mass. It does not move the body: callers that change massLocalPose follow it with
// SetActorPose.
void NxBodyImpl::Rebuild()
{
    // Children are taken from the back so that the index stays valid while the list shrinks.
    while (compound.getNumChildShapes() > 0)
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    // Takes actor-local poses into the centre-of-mass frame. With the mass at (0, 1, 0), a shape
    // at (0, 3, 0) becomes a child at (0, 2, 0).
    const NxMat34 toMass = InverseRigid(massLocalPose);
    children.clear();
    bool first = true;
    for (NxU32 i = 0; i < actor->getNbShapes(); ++i)
    {
        const NxShapeImpl* shape = actor->getShapes()[i]->impl();
        if (!shape->InCompound())
            continue;
        // The body takes the collision group of its first solid shape. When there is none, the
        // previous group stays.
        if (first)
            group = shape->group;
        first = false;
        compound.addChildShape(ToBt(Multiply(toMass, shape->localPose)), shape->BulletShape());
        children.push_back(const_cast<NxShapeImpl*>(shape));
    }
    // Bullet keeps its broadphase proxy; the new geometry only changes its box. A lone solid shape
    // whose frame is the centre-of-mass frame collides as itself: the compound would only add a
    // level of pair processing.
    btCollisionShape* geometry = &empty;
    if (children.size() == 1 && IsIdentity(compound.getChildTransform(0)))
        geometry = children[0]->BulletShape();
    else if (compound.getNumChildShapes() > 0)
        geometry = &compound;
    rigid.setCollisionShape(geometry);
    // children holds only the solid shapes, so a differing count means that at least one shape
    // lives outside the compound. The scene's counter moves only when this changes, so repeated
    // rebuilds count a body once.
    const bool outside = children.size() != actor->getNbShapes();
    if (outside != outsideShapes)
    {
        outsideShapes = outside;
        if (outside)
            ++scene->bodiesWithOutsideShapes;
        else
            --scene->bodiesWithOutsideShapes;
    }
    if (inWorld)
    {
        scene->world.updateSingleAabb(&rigid);
        // The cached pairs hold collision algorithms chosen for the old geometry's type. Dropping
        // them makes Bullet pick new ones for the new geometry, while the proxy itself stays in
        // the broadphase.
        scene->world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(rigid.getBroadphaseHandle(),
                                                                                    scene->world.getDispatcher());
    }
}

// Pushes mass, inertia and flags to Bullet as one unit, so changing any of them means running this
// again. Factors and gravity come last because Bullet derives its stored values for both from the
// mass set above.
void NxBodyImpl::ApplyMass()
{
    if (Kinematic())
    {
        rigid.setMassProps(0, btVector3(0, 0, 0));
        // setMassProps with a mass of 0 has just marked the body static; that mark is removed here
        // so that it counts as kinematic instead. Swapping the two calls would leave it static.
        rigid.setCollisionFlags((rigid.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
        rigid.setActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        rigid.setCollisionFlags(rigid.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet takes a mass of exactly 0 to mean static, so a body without a positive mass gets
        // a tiny one and stays dynamic.
        rigid.setMassProps(mass > 0 ? mass : 1e-7f, ToBt(inertia));
        // Left over from a kinematic phase. Bullet's setActivationState does not replace
        // DISABLE_DEACTIVATION, so the state has to be forced, or the body could no longer fall
        // asleep.
        if (rigid.getActivationState() == DISABLE_DEACTIVATION)
            rigid.forceActivationState(ACTIVE_TAG);
    }
    // The world-space inverse inertia is cached from the local one and the orientation. Refreshing
    // it now lets torques applied before the next step see the new values.
    rigid.updateInertiaTensor();
    ApplyFactors();
    ApplyGravity();
}

// Bullet multiplies velocity changes by these factors per world axis, so a 0 freezes that axis and
// a 1 leaves it free. With only NX_BF_FROZEN_POS_Y set, the linear factor is (1, 0, 1).
void NxBodyImpl::ApplyFactors()
{
    rigid.setLinearFactor(btVector3((flags & NX_BF_FROZEN_POS_X) ? 0 : 1, (flags & NX_BF_FROZEN_POS_Y) ? 0 : 1,
                                    (flags & NX_BF_FROZEN_POS_Z) ? 0 : 1));
    rigid.setAngularFactor(btVector3((flags & NX_BF_FROZEN_ROT_X) ? 0 : 1, (flags & NX_BF_FROZEN_ROT_Y) ? 0 : 1,
                                     (flags & NX_BF_FROZEN_ROT_Z) ? 0 : 1));
}

void NxBodyImpl::ApplyGravity()
{
    if ((flags & NX_BF_DISABLE_GRAVITY) || Kinematic())
    {
        // The flag keeps Bullet's world from giving the body its own gravity when the body is
        // added or when the world's gravity changes; the zero vector clears what was already set.
        rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(btVector3(0, 0, 0));
    }
    else
    {
        rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(scene->world.getGravity());
    }
}

void NxBodyImpl::AddToWorld()
{
    if (inWorld)
        return;
    // The filters are given explicitly. Bullet's shorter overload would put a kinematic body in
    // the static group, where it makes no pairs with static objects.
    scene->world.addRigidBody(&rigid, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    inWorld = true;
    // RemoveFromWorld decrements the entry of the current solverIterations, so changing that value
    // while the body is in the world must also move its count from one entry to the other.
    ++scene->inWorldByIterations[solverIterations];
    // The scene's gravity may have changed while the body was outside the world, so it is taken
    // again on entry.
    ApplyGravity();
}

void NxBodyImpl::RemoveFromWorld()
{
    if (!inWorld)
        return;
    scene->world.removeRigidBody(&rigid);
    inWorld = false;
    --scene->inWorldByIterations[solverIterations];
}

// A pose that is not finite is ignored, which keeps NaN out of the broadphase boxes. An actor
// without a body is left where it is.
void NxActor::setGlobalPose(const NxMat34& pose)
{
    if (m_Body != nullptr && pose.IsFinite())
        m_Body->SetActorPose(pose, true);
}
void NxActor::setGlobalPosition(const NxVec3& position)
{
    NxMat34 pose = getGlobalPose();
    pose.t = position;
    setGlobalPose(pose);
}
void NxActor::setGlobalOrientationQuat(const NxQuat& rotation)
{
    setGlobalPose(NxMat34::FromQuat(rotation, getGlobalPosition()));
}
NxMat34 NxActor::getGlobalPose() const
{
    if (m_Body != nullptr)
        return m_Body->ActorPose();
    // Without a body there is no Bullet transform to ask: the first shape's cached actor pose
    // stands for the actor, and an actor with no shapes reports identity.
    return m_NbShapes != 0 ? m_Shapes[0]->impl()->actorPose : NxMat34::Identity();
}
NxVec3 NxActor::getGlobalPosition() const
{
    return getGlobalPose().t;
}
NxQuat NxActor::getGlobalOrientationQuat() const
{
    return ToQuat(getGlobalPose());
}
void NxActor::getGlobalPositionAndOrientationQuat(NxVec3& position, NxQuat& orientation) const
{
    const NxMat34 pose = getGlobalPose();
    position = pose.t;
    orientation = ToQuat(pose);
}
// Only records a target for a kinematic body, already carried to the centre of mass; the pose does
// not change here. A second call before the target is used replaces the first.
void NxActor::moveGlobalPose(const NxMat34& pose)
{
    if (m_Body == nullptr || !pose.IsFinite() || !m_Body->Kinematic())
        return;
    m_Body->target = ToBt(Multiply(pose, m_Body->massLocalPose));
    m_Body->hasTarget = true;
    m_Body->scene->bodiesPending = true;
}
void NxActor::moveGlobalPosition(const NxVec3& position)
{
    // Starts from a pending target if there is one, so that moveGlobalPosition followed by
    // moveGlobalOrientationQuat before a step combine. Starting from the current pose would lose
    // the first of the two moves.
    NxMat34 pose = m_Body != nullptr && m_Body->hasTarget ? Multiply(FromBt(m_Body->target), InverseRigid(m_Body->massLocalPose))
                                                          : getGlobalPose();
    pose.t = position;
    moveGlobalPose(pose);
}
void NxActor::moveGlobalOrientationQuat(const NxQuat& rotation)
{
    const NxVec3 position = m_Body != nullptr && m_Body->hasTarget
                                ? Multiply(FromBt(m_Body->target), InverseRigid(m_Body->massLocalPose)).t
                                : getGlobalPosition();
    moveGlobalPose(NxMat34::FromQuat(rotation, position));
}

// Applies to dynamic bodies only; kinematic ones and vectors that are not finite are ignored.
// Plain modes act on Bullet at once, while the smooth ones add to smoothImpulse and flag the scene
// as having pending work.
void NxActor::addForce(const NxVec3& force, NxForceMode mode, bool wakeup)
{
    if (m_Body == nullptr || !IsFinite(force) || m_Body->Kinematic())
        return;
    btRigidBody& rigid = m_Body->rigid;
    const btVector3 f = ToBt(force);
    switch (mode)
    {
    case NX_FORCE:
        rigid.applyCentralForce(f);
        break;
    case NX_ACCELERATION:
        // Bullet divides forces by the mass, so the mass is multiplied in first: acceleration 3 on
        // a body of mass 2 becomes force 6. An inverse mass of 0 gives no force.
        rigid.applyCentralForce(f * (rigid.getInvMass() > 0 ? 1 / rigid.getInvMass() : 0));
        break;
    case NX_IMPULSE:
        rigid.applyCentralImpulse(f);
        break;
    case NX_SMOOTH_IMPULSE:
        m_Body->smoothImpulse += f;
        m_Body->scene->bodiesPending = true;
        break;
    case NX_VELOCITY_CHANGE:
        // Writing the velocity bypasses Bullet's own use of the linear factor, so it is applied
        // here; otherwise a frozen axis would start to move.
        rigid.setLinearVelocity(rigid.getLinearVelocity() + f * rigid.getLinearFactor());
        break;
    case NX_SMOOTH_VELOCITY_CHANGE:
        // A velocity change is stored as the impulse that causes it, v x mass: 2 on a body of mass
        // 4 adds 8.
        if (rigid.getInvMass() > 0)
            m_Body->smoothImpulse += f / rigid.getInvMass();
        m_Body->scene->bodiesPending = true;
        break;
    }
    // Bullet's force calls do not wake a sleeping body, so this is done only on request.
    if (wakeup)
        wakeUp();
}
// Turns the vector from the actor's frame to the world with the rows of M, leaving the position
// out. Turned a quarter about z, the rows are (0, -1, 0), (1, 0, 0), (0, 0, 1) and a local (1, 0,
// 0) becomes (0, 1, 0).
void NxActor::addLocalForce(const NxVec3& force, NxForceMode mode, bool wakeup)
{
    const NxMat34 pose = getGlobalPose();
    addForce(NxVec3{pose.M[0] * force.x + pose.M[1] * force.y + pose.M[2] * force.z,
                    pose.M[3] * force.x + pose.M[4] * force.y + pose.M[5] * force.z,
                    pose.M[6] * force.x + pose.M[7] * force.y + pose.M[8] * force.z},
             mode, wakeup);
}
void NxActor::addTorque(const NxVec3& torque, NxForceMode mode, bool wakeup)
{
    if (m_Body == nullptr || !IsFinite(torque) || m_Body->Kinematic())
        return;
    btRigidBody& rigid = m_Body->rigid;
    const btVector3 t = ToBt(torque);
    switch (mode)
    {
    case NX_FORCE:
        rigid.applyTorque(t);
        break;
    case NX_ACCELERATION:
    {
        // Torque is inertia x angular acceleration, and Bullet keeps only the inverse tensor, so
        // it is inverted back. With zero inertia about some axis the inverse tensor is singular
        // and no torque is applied.
        const btMatrix3x3& inverse = rigid.getInvInertiaTensorWorld();
        if (inverse.determinant() != 0)
            rigid.applyTorque(inverse.inverse() * t);
        break;
    }
    case NX_IMPULSE:
        rigid.applyTorqueImpulse(t);
        break;
    case NX_SMOOTH_IMPULSE:
        m_Body->smoothAngularImpulse += t;
        m_Body->scene->bodiesPending = true;
        break;
    case NX_VELOCITY_CHANGE:
        // As with the linear case, the angular factor is applied by hand so that frozen rotation
        // axes stay still.
        rigid.setAngularVelocity(rigid.getAngularVelocity() + t * rigid.getAngularFactor());
        break;
    case NX_SMOOTH_VELOCITY_CHANGE:
    {
        const btMatrix3x3& inverse = rigid.getInvInertiaTensorWorld();
        if (inverse.determinant() != 0)
            m_Body->smoothAngularImpulse += inverse.inverse() * t;
        m_Body->scene->bodiesPending = true;
        break;
    }
    }
    if (wakeup)
        wakeUp();
}
void NxActor::addLocalTorque(const NxVec3& torque, NxForceMode mode, bool wakeup)
{
    const NxMat34 pose = getGlobalPose();
    addTorque(NxVec3{pose.M[0] * torque.x + pose.M[1] * torque.y + pose.M[2] * torque.z,
                     pose.M[3] * torque.x + pose.M[4] * torque.y + pose.M[5] * torque.z,
                     pose.M[6] * torque.x + pose.M[7] * torque.y + pose.M[8] * torque.z},
              mode, wakeup);
}

// Sets the velocity without waking the body; a caller that wants a sleeping body to move also
// calls wakeUp.
void NxActor::setLinearVelocity(const NxVec3& velocity)
{
    if (m_Body != nullptr && IsFinite(velocity))
        m_Body->rigid.setLinearVelocity(ToBt(velocity));
}
NxVec3 NxActor::getLinearVelocity() const
{
    return m_Body != nullptr ? FromBt(m_Body->rigid.getLinearVelocity()) : NxVec3{0, 0, 0};
}
void NxActor::setAngularVelocity(const NxVec3& velocity)
{
    if (m_Body != nullptr && IsFinite(velocity))
        m_Body->rigid.setAngularVelocity(ToBt(velocity));
}
NxVec3 NxActor::getAngularVelocity() const
{
    return m_Body != nullptr ? FromBt(m_Body->rigid.getAngularVelocity()) : NxVec3{0, 0, 0};
}
void NxActor::setLinearDamping(NxReal damping)
{
    // Bullet sets both dampings in one call, so the angular one is passed back unchanged. It also
    // clamps them to 0..1: after setting 3 the getter returns 1. The comparison turns NaN away
    // too.
    if (m_Body != nullptr && damping >= 0)
        m_Body->rigid.setDamping(damping, m_Body->rigid.getAngularDamping());
}
NxReal NxActor::getLinearDamping() const
{
    return m_Body != nullptr ? m_Body->rigid.getLinearDamping() : 0;
}
void NxActor::setAngularDamping(NxReal damping)
{
    if (m_Body != nullptr && damping >= 0)
        m_Body->rigid.setDamping(m_Body->rigid.getLinearDamping(), damping);
}
NxReal NxActor::getAngularDamping() const
{
    return m_Body != nullptr ? m_Body->rigid.getAngularDamping() : 0;
}

void NxActor::raiseBodyFlag(NxBodyFlag flag)
{
    if (m_Body == nullptr)
        return;
    m_Body->flags |= flag;
    // Kinematic state, frozen axes and gravity are all derived from the flags, so the whole setup
    // is run again rather than the one part that changed.
    m_Body->ApplyMass();
}
void NxActor::clearBodyFlag(NxBodyFlag flag)
{
    if (m_Body == nullptr)
        return;
    m_Body->flags &= ~(NxU32)flag;
    m_Body->ApplyMass();
}
bool NxActor::readBodyFlag(NxBodyFlag flag) const
{
    // With several bits in flag, the answer is true only when each of them is set.
    return m_Body != nullptr && (m_Body->flags & flag) == (NxU32)flag;
}

void NxActor::setMass(NxReal mass)
{
    // Written as !(mass > 0) so that NaN is refused along with zero and negative values. The
    // inertia is not scaled to the new mass.
    if (m_Body == nullptr || !(mass > 0) || !std::isfinite(mass))
        return;
    m_Body->mass = mass;
    m_Body->ApplyMass();
}
NxReal NxActor::getMass() const
{
    return m_Body != nullptr ? m_Body->mass : 0;
}
void NxActor::setCMassOffsetLocalPosition(const NxVec3& position)
{
    if (m_Body == nullptr || !IsFinite(position))
        return;
    // Read before massLocalPose changes, because ActorPose is derived from it. Afterwards only the
    // centre of mass moves: for an actor at (0, 4, 0) without rotation, a new offset (0, 1, 0)
    // puts Bullet's transform at (0, 5, 0).
    const NxMat34 pose = getGlobalPose();
    m_Body->massLocalPose.t = position;
    m_Body->Rebuild();
    m_Body->SetActorPose(pose, false);
}
NxMat34 NxActor::getCMassLocalPose() const
{
    return m_Body != nullptr ? m_Body->massLocalPose : NxMat34::Identity();
}
void NxActor::setMassSpaceInertiaTensor(const NxVec3& inertia)
{
    // Zero is allowed: Bullet turns it into an inverse inertia of 0, and torque then has no effect
    // about that axis.
    if (m_Body == nullptr || !IsFinite(inertia) || inertia.x < 0 || inertia.y < 0 || inertia.z < 0)
        return;
    m_Body->inertia = inertia;
    m_Body->ApplyMass();
}
NxVec3 NxActor::getMassSpaceInertiaTensor() const
{
    return m_Body != nullptr ? m_Body->inertia : NxVec3{0, 0, 0};
}

// Works out mass, centre of mass and inertia from the solid shapes. A positive totalMass takes
// precedence over density. It returns false, with the body unchanged, when no shape counts or the
// total is not positive.
bool NxActor::updateMassFromShapes(NxReal density, NxReal totalMass)
{
    if (m_Body == nullptr)
        return false;
    // The solid shapes in the actor's frame, then Bullet's principal axes of their masses.
    btCompoundShape shapes(false);
    std::vector<double> volumes;
    double sum = 0;
    for (size_t i = 0; i < m_NbShapes; ++i)
    {
        const NxShapeImpl* shape = m_Shapes[i]->impl();
        // Triggers and swept capsules carry no mass. The masses below are matched to the
        // compound's children by position, so both lists must skip the same shapes.
        if (!shape->InCompound() || (shape->capsuleFlags & NX_SWEPT_SHAPE))
            continue;
        shapes.addChildShape(ToBt(shape->localPose), shape->BulletShape());
        volumes.push_back(ShapeVolume(*shape));
        sum += volumes.back();
    }
    if (volumes.empty())
        return false;
    const double total = totalMass > 0 ? totalMass : density * sum;
    if (!(total > 0))
        return false;
    std::vector<btScalar> masses(volumes.size());
    // Each shape gets its share by volume: volumes 8 and 24 with density 0.5 give a total of 16,
    // split into 4 and 12. If all volumes are 0, the total is split evenly instead of dividing by
    // 0.
    for (size_t i = 0; i < volumes.size(); ++i)
        masses[i] = (btScalar)(sum > 0 ? total * volumes[i] / sum : total / volumes.size());
    btTransform principal;
    btVector3 inertia;
    shapes.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    // Taken while massLocalPose still has its old value, so that the actor stays in place when its
    // mass frame moves.
    const NxMat34 pose = getGlobalPose();
    m_Body->massLocalPose = FromBt(principal);
    m_Body->mass = (NxReal)total;
    m_Body->inertia = FromBt(inertia);
    // The order matters: Rebuild places the children in the new mass frame, SetActorPose gives
    // Bullet the matching transform, and ApplyMass then computes the world inertia from that new
    // orientation.
    m_Body->Rebuild();
    m_Body->SetActorPose(pose, false);
    m_Body->ApplyMass();
    return true;
}

void NxActor::wakeUp(NxReal)
{
    if (m_Body == nullptr || m_Body->Kinematic())
        return;
    m_Body->rigid.forceActivationState(ACTIVE_TAG);
    // Bullet counts how long a body has been nearly still; from zero, it must be still for the
    // full time before it can sleep again.
    m_Body->rigid.setDeactivationTime(0);
}
void NxActor::putToSleep()
{
    if (m_Body == nullptr || m_Body->Kinematic())
        return;
    // Forced, since the plain setter can be refused by the current state. The velocities are
    // cleared so that the body does not resume its old motion on waking.
    m_Body->rigid.forceActivationState(ISLAND_SLEEPING);
    m_Body->rigid.setLinearVelocity(btVector3(0, 0, 0));
    m_Body->rigid.setAngularVelocity(btVector3(0, 0, 0));
}
bool NxActor::isSleeping() const
{
    return m_Body != nullptr && m_Body->rigid.getActivationState() == ISLAND_SLEEPING;
}
void NxActor::prefetchPose() const
{
    if (m_Body == nullptr)
        return;
    // The pose (64 bytes, on up to two lines) and the activation state, which lies some 230 bytes
    // past it in Bullet's collision object.
    const char* pose = reinterpret_cast<const char*>(&m_Body->rigid.getWorldTransform());
    __builtin_prefetch(pose);
    __builtin_prefetch(pose + 63);
    __builtin_prefetch(pose + 232);
    __builtin_prefetch(&m_Body->massLocalPose);
}

bool NxActor::saveBodyToDesc(NxBodyDesc& desc) const
{
    if (m_Body == nullptr)
        return false;
    desc.massLocalPose = m_Body->massLocalPose;
    desc.massSpaceInertia = m_Body->inertia;
    desc.mass = m_Body->mass;
    desc.linearVelocity = getLinearVelocity();
    desc.angularVelocity = getAngularVelocity();
    // Not a measured time: an awake body reports a fixed 0.4, a sleeping one 0.
    desc.wakeUpCounter = isSleeping() ? 0 : 0.4f;
    desc.linearDamping = getLinearDamping();
    desc.angularDamping = getAngularDamping();
    desc.flags = m_Body->flags;
    desc.solverIterationCount = m_Body->solverIterations;
    desc.sleepLinearVelocity = m_Body->rigid.getLinearSleepingThreshold();
    desc.sleepAngularVelocity = m_Body->rigid.getAngularSleepingThreshold();
    return true;
}

NxMaterial* NxScene::createMaterial(const NxMaterialDesc& desc)
{
    auto& materials = m_Impl->materials;
    // Slot 0 belongs to the default material. The lowest free slot is taken, so the index of a
    // released material can later name a different one.
    size_t index = 1;
    while (index < materials.size() && materials[index] != nullptr)
        ++index;
    // 0xFFFF is not handed out, which also keeps the cast to NxMaterialIndex from cutting the
    // index short.
    if (index >= 0xFFFF)
        return nullptr;
    if (index >= materials.size())
        materials.resize(index + 1, nullptr);
    materials[index] = New<NxMaterial>((NxMaterialIndex)index, desc);
    return materials[index];
}

void NxScene::releaseMaterial(NxMaterial& material)
{
    const NxMaterialIndex index = material.getMaterialIndex();
    // The pointer check refuses a material that belongs to another scene but has the same index as
    // one here.
    if (index == 0 || index >= m_Impl->materials.size() || m_Impl->materials[index] != &material)
        return;  // the default material stays
    Delete(&material);
    m_Impl->materials[index] = nullptr;
}

NxMaterial* NxScene::getMaterialFromIndex(NxMaterialIndex index)
{
    return index < m_Impl->materials.size() ? m_Impl->materials[index] : nullptr;
}

// Released slots leave holes, so the count can be lower than the highest index in use and is no
// bound for a loop over indices.
NxU32 NxScene::getNbMaterials() const
{
    NxU32 count = 0;
    for (NxMaterial* material : m_Impl->materials)
        count += material != nullptr;
    return count;
}

void NxScene::setGroupCollisionFlag(NxCollisionGroup a, NxCollisionGroup b, bool enable)
{
    if (a >= 32 || b >= 32)
        return;
    NxU32* table = m_Impl->groupTable;
    // Each group has a row of 32 bits, and both rows are kept in step so that the order of the
    // arguments does not matter: groups 3 and 5 use bit 5 of row 3 and bit 3 of row 5. The range
    // check above keeps the shifts defined.
    table[a] = enable ? (table[a] | (1u << b)) : (table[a] & ~(1u << b));
    table[b] = enable ? (table[b] | (1u << a)) : (table[b] & ~(1u << a));
}

bool NxScene::getGroupCollisionFlag(NxCollisionGroup a, NxCollisionGroup b) const
{
    return a < 32 && b < 32 && ((m_Impl->groupTable[a] >> b) & 1) != 0;
}

void NxScene::setActorGroupPairFlags(NxCollisionGroup a, NxCollisionGroup b, NxU32 flags)
{
    if (a >= 32 || b >= 32)
        return;
    m_Impl->pairFlags[a][b] = flags;
    m_Impl->pairFlags[b][a] = flags;
}

NxU32 NxScene::getActorGroupPairFlags(NxCollisionGroup a, NxCollisionGroup b) const
{
    return a < 32 && b < 32 ? m_Impl->pairFlags[a][b] : 0;
}

void NxScene::setUserTriggerReport(void* callback)
{
    m_Impl->triggerReport = callback;
}
void* NxScene::getUserTriggerReport() const
{
    return m_Impl->triggerReport;
}
void NxScene::setUserContactReport(void* callback)
{
    m_Impl->contactReport = callback;
}
void* NxScene::getUserContactReport() const
{
    return m_Impl->contactReport;
}
void NxScene::setUserNotify(void* callback)
{
    m_Impl->notify = callback;
}
void* NxScene::getUserNotify() const
{
    return m_Impl->notify;
}

NxShape* NxScene::raycastClosestShape(const NxRay& ray, NxShapesType type, NxRaycastHit& hit, NxU32 groups,
                                      NxReal maxDist, NxU32 hintFlags) const
{
    // Candidates land in the caller's hit and one other record by turns, the nearer one kept, so
    // that no record is copied per candidate. A shape's raycast leaves the record alone on a miss:
    // the caller's hit is written only when something is hit.
    NxRaycastHit other;
    NxRaycastHit* best = nullptr;
    NxRaycastHit* next = &hit;
    // Shrinks with each nearer hit, so later shapes are only tested up to the best distance so
    // far. With shapes at 10, 7 and 9, the first goes to the caller's record, the second to the
    // other one, the third is out of reach, and the second is copied out at the end.
    NxReal limit = maxDist;
    m_Impl->VisitRayCandidates(ray, maxDist, type, groups, [&](const NxShapeImpl& shape) {
        if (shape.shape.raycast(ray, limit, hintFlags, *next, false) && (best == nullptr || next->distance < best->distance))
        {
            best = next;
            next = best == &hit ? &other : &hit;
            limit = best->distance;
        }
        return true;
    });
    if (best == nullptr)
        return nullptr;
    if (best != &hit)
        hit = *best;
    return hit.shape;
}

bool NxScene::raycastAnyShape(const NxRay& ray, NxShapesType type, NxU32 groups, NxReal maxDist) const
{
    bool found = false;
    m_Impl->VisitRayCandidates(ray, maxDist, type, groups, [&](const NxShapeImpl& shape) {
        NxRaycastHit candidate;
        found = shape.shape.raycast(ray, maxDist, 0, candidate, true);
        // Returning false ends the visit at the first hit, so found keeps the true that stopped
        // it.
        return !found;
    });
    return found;
}

NxU32 NxScene::raycastAllShapes(const NxRay& ray, NxUserRaycastReport& report, NxShapesType type, NxU32 groups,
                                NxReal maxDist, NxU32 hintFlags) const
{
    NxU32 count = 0;
    m_Impl->VisitRayCandidates(ray, maxDist, type, groups, [&](const NxShapeImpl& shape) {
        NxRaycastHit candidate;
        if (!shape.shape.raycast(ray, maxDist, hintFlags, candidate, false))
            return true;
        // Counted before the report is asked, so the hit at which it stops the visit is included.
        // Hits come in visiting order and are not sorted by distance.
        ++count;
        return report.onHit(candidate);
    });
    return count;
}

// Collects up to nbShapes shapes whose world bounds meet the box. A result equal to nbShapes may
// mean that further shapes overlapped as well.
NxU32 NxScene::overlapAABBShapes(const NxBounds3& worldBounds, NxShapesType type, NxU32 nbShapes, NxShape** shapes,
                                 NxU32 groups) const
{
    struct Callback : btBroadphaseAabbCallback
    {
        NxShapesType type;
        NxU32 groups, capacity, count = 0;
        NxShape** out;
        NxBounds3 box;
        bool process(const btBroadphaseProxy* proxy) override
        {
            const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            // A body is one broadphase object for all its solid shapes, so a match only says that
            // one of them may be near and each child is tested on its own. Objects of other kinds
            // become null and are dropped in Consider.
            if (object->getUserIndex() == kBodyObject)
            {
                for (const NxShapeImpl* child : static_cast<const NxBodyImpl*>(object->getUserPointer())->children)
                    Consider(child);
                return count < capacity;
            }
            Consider(object->getUserIndex() == kShapeObject ? static_cast<const NxShapeImpl*>(object->getUserPointer()) : nullptr);
            return count < capacity;
        }
        void Consider(const NxShapeImpl* shape)
        {
            // The capacity is checked per shape because one body can hold more children than there
            // is room left in the output.
            if (count >= capacity || shape == nullptr || !NxSceneImpl::Accepts(*shape, type, groups))
                return;
            NxBounds3 b;
            shape->shape.getWorldBounds(b);
            // Tests the shape's own bounds, as the broadphase box may cover a whole body. The
            // comparisons are strict, so boxes that only touch count as overlapping.
            if (b.min.x > box.max.x || b.max.x < box.min.x || b.min.y > box.max.y || b.max.y < box.min.y ||
                b.min.z > box.max.z || b.max.z < box.min.z)
                return;
            out[count++] = const_cast<NxWheelShape*>(&shape->shape);
        }
    } callback;
    callback.type = type;
    callback.groups = groups;
    callback.capacity = nbShapes;
    callback.out = shapes;
    callback.box = worldBounds;
    if (nbShapes == 0 || shapes == nullptr)
        return 0;
    m_Impl->broadphase.aabbTest(ToBt(worldBounds.min), ToBt(worldBounds.max), callback);
    return callback.count;
}
