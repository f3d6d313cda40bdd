/*
 * Keeps one physics-library actor in step with a component's serialized values and with its game
 * object's transform. Loading or deactivation picks the scene through Create, which builds an
 * actor from the stored fields or carries the body state over from the old one. Setters store
 * their value first and then pass it to the actor if there is one. Transform changes and animator
 * root motion arrive as messages, registered in InitializeClass, and become poses, kinematic
 * targets or velocities. m_DrivenByTransform records whether a kinematic target last came from the
 * transform or from a direct call. Interpolation nodes and depth lists are shared with
 * PhysicsManager, so entries must be removed before the body goes away.
 */
#include "physics/Rigidbody.h"

#include <cmath>
#include <vector>

#include "core/LiveObject.h"
#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "foundation/Log.h"
#include "physics/Collider.h"
#include "physics/PhysicsManager.h"
#include "player/TimeManager.h"

namespace
{
// Every wake-up of a body uses the largest single-precision value below 0.4.
constexpr float kWakeCounter = 0.39999998f;
// Bits 1 to 6. They go unshifted into the library's body flags, so the serialized constraint
// values must keep the library's numbering. Bit 0 is dropped: 0x7F is stored as 0x7E.
constexpr int kFreezeMask = 0x7E;

NxVec3 ToNx(const Vector3f& v)
{
    return NxVec3{v.x, v.y, v.z};
}

Vector3f FromNx(const NxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

NxQuat ToNx(const Quaternionf& q)
{
    return NxQuat{q.x, q.y, q.z, q.w};
}

// Computes q * v * conjugate(q) with the vector as a quaternion of w = 0. The conjugate equals the
// inverse only for unit quaternions, so q must be normalized. A quarter turn about y takes (0, 0,
// 1) to (1, 0, 0).
Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    const Quaternionf r = q * Quaternionf(v.x, v.y, v.z, 0) * Conjugate(q);
    return Vector3f(r.x, r.y, r.z);
}

// The colliders of the actor's shapes (their user data).
std::vector<Collider*> CollidersOf(NxActor& actor)
{
    // A copy, because callers clean up or recreate shapes while they loop, which changes the
    // actor's own shape array. A collider is listed once for each shape that names it; shapes
    // without user data are skipped.
    std::vector<Collider*> colliders;
    for (NxU32 i = 0; i < actor.getNbShapes(); ++i)
        if (Collider* collider = static_cast<Collider*>(actor.getShapes()[i]->userData))
            colliders.push_back(collider);
    return colliders;
}
}  // namespace

Rigidbody::Rigidbody(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

Rigidbody::~Rigidbody()
{
    // Without rehoming: the colliders are cleaned up but not created again while this object is
    // being destroyed.
    ReleaseActor(false);
}

Transform* Rigidbody::GetTransformPtr() const
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // The negated comparison also catches NaN, which a plain "m_Mass <= 1e-7f" would let through.
    if (!(m_Mass > 1e-7f))
        m_Mass = 1e-7f;
}

void Rigidbody::ResetDefaults()
{
    Super::ResetDefaults();
    m_Mass = 1;
    m_Drag = 0;
    m_AngularDrag = 0.05f;
    m_UseGravity = true;
    m_IsKinematic = false;
    m_Constraints = 0;
    m_CollisionDetection = 0;
    m_Interpolate = 0;
    // Without an actor the fields are enough, since Create reads them when it builds one. A live
    // actor needs each value pushed through its setter.
    if (m_Actor == nullptr)
        return;
    SetMass(m_Mass);
    SetDrag(m_Drag);
    SetAngularDrag(m_AngularDrag);
    SetUseGravity(m_UseGravity);
    SetIsKinematic(m_IsKinematic);
    SetConstraints(m_Constraints);
    SetCollisionDetectionMode(m_CollisionDetection);
    UpdateInterpolationNode();
}

void Rigidbody::Create(bool active)
{
    // Nothing to do when the actor is already in the wanted scene. A null actor goes on regardless
    // of the flag, so a creation that failed earlier is tried again.
    if (m_Actor != nullptr && m_InMainScene == active)
        return;
    // The scene is checked before the old actor is touched, so a missing scene leaves the body as
    // it was.
    NxScene* scene = active ? PhysicsManager::GetScene() : PhysicsManager::GetDormantScene();
    if (scene == nullptr)
        return;
    NxBodyDesc body;
    body.wakeUpCounter = kWakeCounter;
    body.flags = NX_BF_VISUALIZATION | NX_BF_ENERGY_SLEEP_TEST;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    body.solverIterationCount = manager != nullptr ? (NxU32)manager->GetSolverIterationCount() : 6;
    NxMat34 pose = NxMat34::Identity();
    std::vector<Collider*> colliders;
    if (m_Actor != nullptr)
    {
        // Body state and pose must be read before the release destroys them. This is how velocity
        // survives a move between the scenes.
        m_Actor->saveBodyToDesc(body);
        pose = m_Actor->getGlobalPose();
        ReleaseActor(true);
    }
    else
    {
        // The descriptor has no shapes from which the library could derive mass properties, so
        // mass and inertia are given outright. The unit inertia stands until
        // UpdateMassDistribution finds solid shapes.
        body.massSpaceInertia = NxVec3{1, 1, 1};
        body.mass = m_Mass > 1e-7f ? m_Mass : 1e-7f;
        body.linearDamping = m_Drag;
        body.angularDamping = m_AngularDrag;
        if (!m_UseGravity)
            body.flags |= NX_BF_DISABLE_GRAVITY;
        if (m_IsKinematic)
            body.flags |= NX_BF_KINEMATIC;
        body.flags |= (NxU32)(m_Constraints & kFreezeMask);
    }
    NxActorDesc desc;
    desc.globalPose = pose;
    desc.body = &body;
    // The way back from a library actor to its component.
    desc.userData = this;
    m_Actor = scene->createActor(desc);
    if (m_Actor == nullptr)
    {
        LogMessage("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?", 0, "",
                   __LINE__, kLogModeError, GetInstanceID(), 0);
        return;
    }
    // Set before UpdateInterpolationNode, which creates a node only for a body in the main scene.
    // The message mask is applied again because the actor group does not come with the descriptor.
    m_InMainScene = active;
    if (active && GetGameObjectPtr() != nullptr)
        SetSupportedMessageMask(GetGameObject().GetSupportedMessages());
    UpdateInterpolationNode();
}

void Rigidbody::ReleaseActor(bool rehome)
{
    if (m_Actor != nullptr)
    {
        // Collected first, as the shapes are gone after Cleanup and the rehoming below still needs
        // their colliders.
        std::vector<Collider*> colliders = CollidersOf(*m_Actor);
        for (Collider* collider : colliders)
            collider->Cleanup();
        NxActor* actor = m_Actor;
        // Cleared before the release and the rehoming, so code reached from the colliders sees a
        // body without an actor instead of a dying one.
        m_Actor = nullptr;
        actor->getScene().releaseActor(*actor);
        if (rehome)
            for (Collider* collider : colliders)
                collider->CreateIfActiveAndEnabled(this);
        if (m_InterpolationNode != nullptr)
        {
            PhysicsManager::RemoveInterpolated(this);
            delete m_InterpolationNode;
            m_InterpolationNode = nullptr;
        }
        // No shape is left that was built with an older mode, so the stored mode counts as
        // applied.
        m_AppliedCollisionDetection = m_CollisionDetection;
    }
    // Done even without an actor, so the lists cannot keep a pointer to a destroyed body.
    PhysicsManager::RemoveRigidbodyFromDepthLists(this);
}

void Rigidbody::UpdateMassDistribution()
{
    // Once SetCenterOfMass has been called, the mass distribution belongs to the caller and shape
    // changes leave it alone.
    if (!m_AutomaticMassDistribution || m_Actor == nullptr)
        return;
    bool solid = false;
    // Triggers and rays (class 140) add nothing to the mass.
    for (NxU32 i = 0; i < m_Actor->getNbShapes(); ++i)
    {
        NxShape* shape = m_Actor->getShapes()[i];
        const Collider* collider = static_cast<const Collider*>(shape->userData);
        if (!shape->getFlag(NX_TRIGGER_ENABLE) && (collider == nullptr || collider->GetClassID() != kRaycastColliderClassID))
            solid = true;
    }
    // Density 0 tells the library to spread the given total mass over the shapes. With no solid
    // shape, or if the library refuses, the body falls back to the plain mass, a centre at its
    // origin and unit inertia.
    if (solid && m_Actor->updateMassFromShapes(0, m_Mass))
        return;
    m_Actor->setMass(m_Mass);
    m_Actor->setCMassOffsetLocalPosition(NxVec3{0, 0, 0});
    m_Actor->setMassSpaceInertiaTensor(NxVec3{1, 1, 1});
}

// Makes the node's existence match the conditions: interpolation on, main scene, live actor.
// Repeated calls change nothing, so any setter may call it. A new node starts with skipThisFrame
// set, because it has no previous pose yet.
void Rigidbody::UpdateInterpolationNode()
{
    if (m_Interpolate != 0 && m_InMainScene && m_Actor != nullptr)
    {
        if (m_InterpolationNode == nullptr)
        {
            m_InterpolationNode = new RigidbodyInterpolationNode();
            PhysicsManager::AddInterpolated(this);
        }
        return;
    }
    if (m_InterpolationNode != nullptr)
    {
        PhysicsManager::RemoveInterpolated(this);
        delete m_InterpolationNode;
        m_InterpolationNode = nullptr;
    }
}

void Rigidbody::UpdateDepthListEntry()
{
    // Removed first, so a body whose depth changed is not listed twice.
    PhysicsManager::RemoveRigidbodyFromDepthLists(this);
    Transform* transform = GetTransformPtr();
    if (m_InMainScene && m_Actor != nullptr && transform != nullptr)
        PhysicsManager::AddRigidbodyAtDepth(transform->GetDepth(), this);
}

void Rigidbody::SetPoseFromTransform()
{
    Transform* transform = GetTransformPtr();
    if (m_Actor == nullptr || transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    const NxMat34 pose = NxMat34::FromQuat(ToNx(rotation), ToNx(position));
    m_Actor->setGlobalPose(pose);
    if (m_IsKinematic)
    {
        // A kinematic body also gets the pose as its target; otherwise a target set earlier would
        // pull it away again in the next step.
        m_Actor->moveGlobalPose(pose);
        m_DrivenByTransform = true;
    }
}

void Rigidbody::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    const bool active = GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy();
    Create(active);
    // Here the fields may have been overwritten without the setters, and Create returns early or
    // carries over the old body state, so each value is pushed to the actor.
    if (!(mode & kDidLoadFromDisk))
    {
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        SetDrag(m_Drag);
        SetAngularDrag(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetConstraints(m_Constraints);
    }
    UpdateInterpolationNode();
    // Comes after SetIsKinematic, which clears m_DrivenByTransform; for a kinematic body this call
    // sets it again.
    if (active)
        SetPoseFromTransform();
    if (m_Actor != nullptr && !m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        m_DrivenByTransform = false;
    if ((mode & kActivateAwakeFromLoad) && GetGameObjectPtr() != nullptr && GetTransformPtr() != nullptr)
    {
        // The message reaches scripts, which may destroy this body.
        const LiveObject self(*this);
        MessageData data;
        GetTransformPtr()->SendMessageToHierarchy(kForceRecreateCollider, data);
        if (!self.IsAlive())
            return;
    }
    UpdateDepthListEntry();
}

void Rigidbody::Deactivate(int deactivateOperation)
{
    // Operation 3 leaves the actor in its scene. The others move it to the dormant scene with its
    // body state. The depth lists are cleared in both cases.
    if (deactivateOperation != 3)
        Create(false);
    PhysicsManager::RemoveRigidbodyFromDepthLists(this);
    Super::Deactivate(deactivateOperation);
}

void Rigidbody::SetSupportedMessageMask(uint32_t mask)
{
    // Bit 0 wins over bit 1: masks 1 and 3 give group 2, mask 2 gives group 1, and a mask with
    // neither bit gives group 0.
    if (m_Actor != nullptr)
        m_Actor->setGroup((mask & 1) ? 2 : (mask & 2) ? 1 : 0);
}

void Rigidbody::SetMass(float mass)
{
    m_Mass = mass;
    if (m_Actor == nullptr)
        return;
    // Recomputing keeps the inertia in proportion to the new mass; with a centre set by hand only
    // the mass changes.
    if (m_AutomaticMassDistribution)
        UpdateMassDistribution();
    else
        m_Actor->setMass(mass);
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

void Rigidbody::SetConstraints(int constraints)
{
    if (m_Actor != nullptr)
    {
        // Wakes the body only when a frozen axis is released. Going from 0x0E to 0x06 leaves 0x08
        // and wakes it; going from 0x06 to 0x0E leaves 0 and does not. The test needs the old
        // m_Constraints, which is why the field is stored last.
        if ((m_Constraints & ~constraints & kFreezeMask) != 0)
            m_Actor->wakeUp(kWakeCounter);
        // Raising flags only adds bits, so the whole group is cleared first to drop axes that are
        // no longer frozen.
        m_Actor->clearBodyFlag(NX_BF_FROZEN);
        if (constraints & kFreezeMask)
            m_Actor->raiseBodyFlag((NxBodyFlag)(constraints & kFreezeMask));
    }
    m_Constraints = constraints & kFreezeMask;
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Actor != nullptr)
    {
        if (kinematic)
            m_Actor->raiseBodyFlag(NX_BF_KINEMATIC);
        else
            m_Actor->clearBodyFlag(NX_BF_KINEMATIC);
    }
    UpdateInterpolationNode();
    // A change of mode forgets where the last target came from; the next transform change sets the
    // flag again.
    m_DrivenByTransform = false;
}

void Rigidbody::SetUseGravity(bool useGravity)
{
    m_UseGravity = useGravity;
    if (m_Actor == nullptr)
        return;
    if (useGravity)
    {
        m_Actor->clearBodyFlag(NX_BF_DISABLE_GRAVITY);
        // A sleeping body would otherwise keep hanging in place after gravity returns.
        m_Actor->wakeUp(kWakeCounter);
    }
    else
        m_Actor->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    // Compared with the applied mode, not the stored one, because loading writes
    // m_CollisionDetection directly. With 1 loaded and 0 applied, a call with 1 still recreates
    // the colliders.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = mode;
    m_AppliedCollisionDetection = mode;
    if (m_Actor != nullptr)
        for (Collider* collider : CollidersOf(*m_Actor))
            collider->ReCreate();
}

void Rigidbody::SetInterpolation(int interpolation)
{
    m_Interpolate = (uint8_t)interpolation;
    UpdateInterpolationNode();
}

void Rigidbody::SetCenterOfMass(const Vector3f& center)
{
    // From now on UpdateMassDistribution returns early, so neither new shapes nor SetMass move
    // this centre.
    m_AutomaticMassDistribution = false;
    if (m_Actor != nullptr)
        m_Actor->setCMassOffsetLocalPosition(ToNx(center));
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor != nullptr ? FromNx(m_Actor->getCMassLocalPose().t) : Vector3f(0, 0, 0);
}

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    // Kinematic bodies follow targets and take no forces. The mode is cast unchecked, so callers
    // must pass the library's NxForceMode numbers; the final true wakes a sleeping body.
    if (m_Actor != nullptr && !m_IsKinematic)
        m_Actor->addForce(ToNx(force), (NxForceMode)mode, true);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    // The force is given in the body's own axes, unlike in AddForce.
    if (m_Actor != nullptr && !m_IsKinematic)
        m_Actor->addLocalForce(ToNx(force), (NxForceMode)mode, true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (m_Actor != nullptr && !m_IsKinematic)
        m_Actor->addTorque(ToNx(torque), (NxForceMode)mode, true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    if (m_Actor != nullptr && !m_IsKinematic)
        m_Actor->addLocalTorque(ToNx(torque), (NxForceMode)mode, true);
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        // A kinematic body gets a target that it travels to in the next step, pushing what it
        // meets; a dynamic body is placed at once. The cleared flag marks the target as coming
        // from a caller, not from the transform.
        m_Actor->moveGlobalPosition(ToNx(position));
        m_DrivenByTransform = false;
    }
    else
        m_Actor->setGlobalPosition(ToNx(position));
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        m_Actor->moveGlobalOrientationQuat(ToNx(rotation));
        m_DrivenByTransform = false;
    }
    else
        m_Actor->setGlobalOrientationQuat(ToNx(rotation));
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    // Placed at once in both modes. A kinematic body's target has to follow, or the next step
    // would move it back; a dynamic one skips interpolation for the frame so that it isn't drawn
    // sliding from the old place.
    m_Actor->setGlobalPosition(ToNx(position));
    if (m_IsKinematic)
    {
        m_Actor->moveGlobalPosition(ToNx(position));
        m_DrivenByTransform = false;
    }
    else if (m_InterpolationNode != nullptr)
        m_InterpolationNode->skipThisFrame = true;
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    m_Actor->setGlobalOrientationQuat(ToNx(rotation));
    if (m_IsKinematic)
    {
        m_Actor->moveGlobalOrientationQuat(ToNx(rotation));
        m_DrivenByTransform = false;
    }
    else if (m_InterpolationNode != nullptr)
        m_InterpolationNode->skipThisFrame = true;
}

Vector3f Rigidbody::GetPosition() const
{
    // Read from the actor, so it can differ from the transform between steps; without an actor it
    // is the origin.
    return m_Actor != nullptr ? FromNx(m_Actor->getGlobalPosition()) : Vector3f(0, 0, 0);
}

Quaternionf Rigidbody::GetRotation() const
{
    if (m_Actor == nullptr)
        return Quaternionf::identity();
    const NxQuat q = m_Actor->getGlobalOrientationQuat();
    return Quaternionf(q.x, q.y, q.z, q.w);
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? FromNx(m_Actor->getLinearVelocity()) : Vector3f(0, 0, 0);
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setLinearVelocity(ToNx(velocity));
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? FromNx(m_Actor->getAngularVelocity()) : Vector3f(0, 0, 0);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setAngularVelocity(ToNx(velocity));
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor != nullptr && m_Actor->isSleeping();
}

void Rigidbody::WakeUp()
{
    if (m_Actor != nullptr)
        m_Actor->wakeUp(kWakeCounter);
}

void Rigidbody::Sleep()
{
    if (m_Actor != nullptr)
        m_Actor->putToSleep();
}

// In the mask, bit 1 means position, bit 2 rotation, and 8 counts as both. Mask 2 keeps the
// actor's position, mask 1 its rotation, and a mask with none of these bits, such as 4, changes
// nothing.
void Rigidbody::TransformChanged(int changeMask)
{
    Transform* transform = GetTransformPtr();
    if (m_Actor == nullptr || transform == nullptr)
        return;
    // With syncing off, an awake dynamic body ignores transform writes and keeps its simulated
    // pose. Kinematic and sleeping bodies still follow.
    if (!PhysicsManager::IsTransformSyncEnabled() && !m_IsKinematic && !m_Actor->isSleeping())
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    // Starts from the actor's pose, so the half that did not change stays as simulated.
    NxMat34 pose = m_Actor->getGlobalPose();
    const bool both = (changeMask & 3) == 3 || (changeMask & 8);
    if (both)
        pose = NxMat34::FromQuat(ToNx(rotation), ToNx(position));
    else if (changeMask & 2)
        pose = NxMat34::FromQuat(ToNx(rotation), pose.t);
    else if (changeMask & 1)
        pose.t = ToNx(position);
    else
        return;
    if (!m_IsKinematic)
    {
        m_Actor->setGlobalPose(pose);
        if (m_InterpolationNode != nullptr)
            m_InterpolationNode->skipThisFrame = true;
        return;
    }
    // Bit 0x10 leaves out the immediate placement, so the body only receives a target and travels
    // there during the step. Mask 0x11, for example, sets just a target position.
    if (!(changeMask & 0x10))
        m_Actor->setGlobalPose(pose);
    // A change of one half moves only that half of the kinematic target, so a position given to the
    // body earlier in the frame (MovePosition) survives a rotation written to the transform, and
    // the other way round.
    if (both)
        m_Actor->moveGlobalPose(pose);
    else if (changeMask & 2)
        m_Actor->moveGlobalOrientationQuat(ToNx(rotation));
    else
        m_Actor->moveGlobalPosition(ToNx(position));
    m_DrivenByTransform = true;
}

void Rigidbody::ApplyRootMotion(RootMotionData& motion)
{
    // didApply lets the motion take effect once, even if several receivers get the same data.
    if (m_Actor == nullptr || motion.didApply)
        return;
    if (m_IsKinematic)
    {
        SetPosition(GetPosition() + motion.deltaPosition);
        SetRotation(motion.targetRotation);
    }
    else
    {
        const float w = motion.gravityWeight;
        // Turns the frame's displacement into a speed: 0.1 units at an inverse delta time of 50
        // gives 5 units per second.
        const Vector3f v = motion.deltaPosition * GetTimeManager().GetInvDeltaTime();
        const Quaternionf orientation = GetRotation();
        const Quaternionf inverse = Conjugate(orientation);
        Vector3f local = Rotate(inverse, v);
        const Vector3f current = Rotate(inverse, GetVelocity());
        // The weight blends the vertical speeds: 0 takes the animation's, 1 keeps the body's. With
        // w = 0.25, v.y = 2 and current.y = -4 the result is 1.5 - 1 = 0.5.
        local.y = v.y * (1 - w) + current.y * w;
        if (m_Actor->readBodyFlag(NX_BF_DISABLE_GRAVITY) == false)
        {
            const PhysicsManager* manager = GetPhysicsManagerPtr();
            const Vector3f gravity = manager != nullptr ? manager->GetGravity() : Vector3f(0, -9.81f, 0);
            AddForce(gravity * -(1 - w), 0);
        }
        // Uses the orientation read at the start, the same one that took the velocity into body
        // axes, so the rotation is changed only afterwards.
        SetVelocity(Rotate(orientation, local));
        MoveRotation(motion.targetRotation);
    }
    motion.didApply = true;
}

namespace
{
void OnRigidbodyTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->TransformChanged(data.GetInt());
}

void OnAnimatorMove(void* receiver, int, MessageData& data)
{
    // The message carries a pointer, and the motion is changed in place, so the sender can see
    // didApply. A null pointer is ignored.
    if (RootMotionData* motion = reinterpret_cast<RootMotionData*>(data.data))
        static_cast<Rigidbody*>(receiver)->ApplyRootMotion(*motion);
}
}  // namespace

void Rigidbody::InitializeClass()
{
    // The parameter kind given here must match what the handler reads: an integer mask for
    // transform changes, a RootMotionData pointer for the animator.
    RegisterMessageHandler(kClassID, kTransformChanged, &OnRigidbodyTransformChanged, kIntMessageParameter);
    RegisterMessageHandler(kClassID, kAnimatorMoveBuiltin, &OnAnimatorMove, kAnimatorMoveMessageParameter);
}

QUARN_IMPLEMENT_SERIALIZE(Rigidbody)
QUARN_IMPLEMENT_ENGINE_CLASS(Rigidbody, &Rigidbody::InitializeClass, nullptr, nullptr);
