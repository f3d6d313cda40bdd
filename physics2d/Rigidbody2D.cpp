/*
 * Keeps one Box2D body in step with the component's fields and its game object's transform. The
 * setters clamp and store a value first and then pass it to the body if there is one, so values
 * set without a body are picked up when CreateBody builds it. Transform changes and animator root
 * motion arrive as messages and are written to the body. Pending moves are stored and carried out
 * by BeginPendingMove and EndPendingMove, which must be called around the world step. DestroyBody
 * takes down colliders' fixtures and joints before the body they depend on.
 */
#include "physics2d/Rigidbody2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <box2d/box2d.h>

#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "physics2d/Collider2D.h"
#include "physics2d/Joint2D.h"
#include "physics2d/Physics2DSettings.h"
#include "player/GameObjectUtility.h"
#include "player/TimeManager.h"

namespace
{
// Degrees per radian, as the angular velocities are read out.
const float kRadToDeg2D = 57.29578f;

// NaN comes out as low, because the comparison in std::max fails and keeps its first argument; the
// order of the arguments matters for that.
float ClampBody(float value, float low, float high)
{
    return std::min(high, std::max(low, value));
}

void OnBodyTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<Rigidbody2D*>(receiver)->OnTransformChanged(data.GetInt());
}

// Computes q * v * conjugate(q), which is a pure rotation only for a unit quaternion; with the
// conjugate passed as q it turns the other way.
Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    const Quaternionf r = q * Quaternionf(v.x, v.y, v.z, 0) * Conjugate(q);
    return Vector3f(r.x, r.y, r.z);
}

void OnAnimatorMoveMessage(void* receiver, int, MessageData& data)
{
    if (RootMotionData* motion = reinterpret_cast<RootMotionData*>(data.data))
        static_cast<Rigidbody2D*>(receiver)->OnAnimatorMove(*motion);
}
}  // namespace

// Harmless after Deactivate, since DestroyBody leaves null pointers behind and then finds nothing
// to do.
Rigidbody2D::~Rigidbody2D()
{
    DestroyBody();
}

void Rigidbody2D::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    if (IsActive() && m_Body == nullptr)
        CreateBody();
    // A body made from the fields already has these settings. In the remaining modes the fields
    // may have changed under a live body, so each is clamped and applied again.
    if (!(mode & (kDidLoadFromDisk | kInstantiateOrCreateFromCodeAwakeFromLoad)))
    {
        m_Mass = ClampBody(m_Mass, 1e-4f, 1e6f);
        UpdateMass();
        m_LinearDrag = ClampBody(m_LinearDrag, 0, 1e6f);
        m_AngularDrag = ClampBody(m_AngularDrag, 0, 1e6f);
        if (m_Body != nullptr)
        {
            m_Body->SetLinearDamping(m_LinearDrag);
            m_Body->SetAngularDamping(m_AngularDrag);
        }
        SetGravityScale(m_GravityScale);
        SetIsKinematic(m_IsKinematic);
        SetFixedAngle(m_FixedAngle);
        if (m_Body != nullptr)
            m_Body->SetBullet(m_CollisionDetection == 1);
        SetSleepingMode(m_SleepingMode);
    }
    // Colliders may have been set up before this body existed, so they are asked to recreate
    // themselves now that it does.
    if (mode & kInstantiateOrCreateFromCodeAwakeFromLoad)
        RecreateColliders();
}

// Brings the fields into range without touching the body. Unknown mode numbers fall back to the
// values ResetDefaults gives: 0 for interpolation, 1 for sleeping, 0 for collision detection.
void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Mass = ClampBody(m_Mass, 1e-4f, 1e6f);
    m_LinearDrag = ClampBody(m_LinearDrag, 0, 1e6f);
    m_AngularDrag = ClampBody(m_AngularDrag, 0, 1e6f);
    m_GravityScale = ClampBody(m_GravityScale, -1e6f, 1e6f);
    if (m_Interpolate > 2)
        m_Interpolate = 0;
    if (m_SleepingMode > 2)
        m_SleepingMode = 1;
    if (m_CollisionDetection > 1)
        m_CollisionDetection = 0;
}

void Rigidbody2D::ResetDefaults()
{
    Super::ResetDefaults();
    m_Mass = 1.0f;
    m_LinearDrag = 0;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_FixedAngle = false;
    m_IsKinematic = false;
    m_Interpolate = 0;
    m_SleepingMode = 1;
    m_CollisionDetection = 0;
}

void Rigidbody2D::Deactivate(int deactivateOperation)
{
    DestroyBody();
    Super::Deactivate(deactivateOperation);
}

// Can be called repeatedly, as an existing body is returned unchanged. Gives null without a 2D
// world.
b2Body* Rigidbody2D::CreateBody()
{
    if (m_Body != nullptr)
        return m_Body;
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return nullptr;
    b2BodyDef definition;
    definition.type = m_IsKinematic ? b2_kinematicBody : b2_dynamicBody;
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    // An inactive component, or one without a transform, gets its body at the origin with angle 0.
    if (IsActive() && gameObject->QueryTransform() != nullptr)
    {
        Transform& transform = *gameObject->QueryTransform();
        const Vector3f position = transform.GetPosition();
        definition.position = b2Vec2(position.x, position.y);
        definition.angle = ZAngleOf(transform.GetRotation());
    }
    definition.linearDamping = m_LinearDrag;
    definition.angularDamping = m_AngularDrag;
    // Sleeping mode 0 never sleeps, 1 starts awake and may sleep later, 2 starts asleep.
    definition.allowSleep = m_SleepingMode != 0;
    definition.awake = m_SleepingMode != 2;
    definition.fixedRotation = m_FixedAngle;
    definition.bullet = m_CollisionDetection == 1;
    definition.enabled = true;
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    definition.gravityScale = m_GravityScale;
    m_Body = world->CreateBody(&definition);
    // Comes after m_Body is set, because both updates work on the members. The new body has no
    // fixtures yet, so it gets the inertia of 10 times its mass.
    UpdateMass();
    UpdateInterpolation();
    return m_Body;
}

// Also works without a body, when it only drops the pending move and the interpolation record.
void Rigidbody2D::DestroyBody()
{
    if (m_Body != nullptr)
    {
        // Colliders are gathered first because destroying fixtures changes the list being walked.
        // One collider can own several fixtures, such as the pieces of a polygon, so each is added
        // once.
        std::vector<Collider2D*> colliders;
        for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        {
            Collider2D* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
            if (collider != nullptr && std::find(colliders.begin(), colliders.end(), collider) == colliders.end())
                colliders.push_back(collider);
        }
        for (Collider2D* collider : colliders)
            collider->DestroyFixtures();
        // Box2D deletes the joints of a body along with it, so the Joint2D objects must let go of
        // theirs first. They too are collected before the joint list changes.
        std::vector<Joint2D*> joints;
        for (b2JointEdge* edge = m_Body->GetJointList(); edge != nullptr; edge = edge->next)
            if (Joint2D* joint = reinterpret_cast<Joint2D*>(edge->joint->GetUserData().pointer))
                joints.push_back(joint);
        for (Joint2D* joint : joints)
            joint->DestroyJoint();
        if (b2World* world = GetPhysics2DWorld())
            world->DestroyBody(m_Body);
        m_Body = nullptr;
    }
    // A body created later must not take up a move that was meant for this one.
    m_MoveFlags = 0;
    m_MoveStarted = false;
    if (m_Interpolation != nullptr)
    {
        // Unlinked before the delete, so that the manager's list never holds a freed record.
        Physics2DManager::UnlinkInterpolation(*m_Interpolation);
        delete m_Interpolation;
        m_Interpolation = nullptr;
    }
}

// Must run after anything that makes Box2D work out the mass anew from fixture densities, or
// m_Mass would be lost.
void Rigidbody2D::UpdateMass()
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody)
        return;
    // Goes back to the mass given by the fixtures, since GetMassData would otherwise return the
    // values set here last time.
    m_Body->ResetMassData();
    b2MassData data;
    m_Body->GetMassData(&data);
    // GetMassData gives the inertia about the body origin already.
    const float m = data.mass;
    b2MassData mass;
    mass.mass = m_Mass;
    mass.center = data.center;
    // Inertia grows in proportion to mass: fixtures of mass 2 and inertia 0.5 with m_Mass 6 give
    // 0.5 * 6 / 2 = 1.5. Fixtures without mass would divide by zero, so they take the fallback of
    // 10 times the mass.
    mass.I = m_Body->GetFixtureList() != nullptr && m > 0 ? data.I * m_Mass / m : m_Mass * 10;
    m_Body->SetMassData(&mass);
}

// The record exists only while the mode is not 0; a change between 1 and 2 keeps the same one.
// Without a manager none is made, and the next CreateBody that builds a body tries again.
void Rigidbody2D::UpdateInterpolation()
{
    if (m_Interpolate != 0 && m_Interpolation == nullptr)
    {
        Physics2DManager* manager = GetPhysics2DManager();
        if (manager == nullptr)
            return;
        m_Interpolation = new InterpolationInfo2D();
        m_Interpolation->body = this;
        manager->LinkInterpolation(*m_Interpolation);
    }
    else if (m_Interpolate == 0 && m_Interpolation != nullptr)
    {
        Physics2DManager::UnlinkInterpolation(*m_Interpolation);
        delete m_Interpolation;
        m_Interpolation = nullptr;
    }
}

void Rigidbody2D::RecreateColliders()
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    std::vector<Quarn::Component*> colliders;
    GetComponentsInChildren(*gameObject, false, kCollider2DClassID, colliders);
    for (Quarn::Component* collider : colliders)
        if (static_cast<Collider2D*>(collider)->GetEnabled())
            static_cast<Collider2D*>(collider)->Recreate();
}

void Rigidbody2D::SetMass(float mass)
{
    m_Mass = ClampBody(mass, 1e-4f, 1e6f);
    UpdateMass();
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = ClampBody(scale, -1e6f, 1e6f);
    if (m_Body == nullptr)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    // A sleeping body would not feel the new gravity until something else woke it. With scale 0
    // there is nothing to feel, so it may stay asleep.
    if (m_GravityScale != 0 && !std::isnan(m_GravityScale))
        m_Body->SetAwake(true);
}

void Rigidbody2D::SetLinearDrag(float drag)
{
    m_LinearDrag = ClampBody(drag, 0, 1e6f);
    if (m_Body != nullptr)
        m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::SetAngularDrag(float drag)
{
    m_AngularDrag = ClampBody(drag, 0, 1e6f);
    if (m_Body != nullptr)
        m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Body == nullptr)
        return;
    m_Body->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    m_Body->SetAwake(true);
    // A kinematic body keeps moving at its velocity whatever forces act, so the speed it had as a
    // dynamic body is stopped here.
    if (kinematic)
    {
        m_Body->SetLinearVelocity(b2Vec2(0, 0));
        m_Body->SetAngularVelocity(0);
    }
    // SetType resets the mass from the fixtures, so a body that turns dynamic needs m_Mass put
    // back. For a kinematic one this returns at once.
    UpdateMass();
}

void Rigidbody2D::SetFixedAngle(bool fixed)
{
    m_FixedAngle = fixed;
    if (m_Body == nullptr)
        return;
    m_Body->SetFixedRotation(fixed);
    // SetFixedRotation also resets the mass data, which would replace m_Mass.
    UpdateMass();
}

// Modes above 2 become 1. Mode 2 acts as 1 on a live body, since starting asleep is applied only
// by CreateBody.
void Rigidbody2D::SetSleepingMode(uint8_t mode)
{
    m_SleepingMode = mode > 2 ? 1 : mode;
    if (m_Body == nullptr)
        return;
    m_Body->SetSleepingAllowed(m_SleepingMode != 0);
    if (m_SleepingMode == 0)
        m_Body->SetAwake(true);
}

void Rigidbody2D::AddForce(const Vector2f& force)
{
    if (m_Body != nullptr && m_Body->GetType() == b2_dynamicBody)
        m_Body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
}

void Rigidbody2D::AddTorque(float torque)
{
    if (m_Body != nullptr && m_Body->GetType() == b2_dynamicBody)
        m_Body->ApplyTorque(torque, true);
}

// Reads the body and not the transform, so a position set by SetPosition is seen at once; (0, 0)
// without a body.
Vector2f Rigidbody2D::GetPosition() const
{
    return m_Body != nullptr ? Vector2f(m_Body->GetPosition().x, m_Body->GetPosition().y) : Vector2f(0, 0);
}

Vector2f Rigidbody2D::GetVelocity() const
{
    return m_Body != nullptr ? Vector2f(m_Body->GetLinearVelocity().x, m_Body->GetLinearVelocity().y) : Vector2f(0, 0);
}

bool Rigidbody2D::IsSleeping() const
{
    return m_Body != nullptr && !m_Body->IsAwake();
}

float Rigidbody2D::GetRotation() const
{
    return m_Body != nullptr ? m_Body->GetAngle() * kRadToDeg2D : 0;
}

float Rigidbody2D::GetAngularVelocity() const
{
    return m_Body != nullptr ? m_Body->GetAngularVelocity() * kRadToDeg2D : 0;
}

void Rigidbody2D::SetPosition(const Vector2f& position)
{
    if (m_Body == nullptr)
        return;
    m_Body->SetTransform(b2Vec2(position.x, position.y), m_Body->GetAngle());
    m_Body->SetAwake(true);
    // Marks the jump in the interpolation record, as SetRotation and OnTransformChanged also do.
    if (m_Interpolation != nullptr)
        m_Interpolation->skip = 1;
}

void Rigidbody2D::SetRotation(float degrees)
{
    if (m_Body == nullptr)
        return;
    // Box2D works in radians: 90 degrees become about 1.5708. The position is passed back
    // unchanged, as SetTransform sets both.
    m_Body->SetTransform(m_Body->GetPosition(), degrees / kRadToDeg2D);
    m_Body->SetAwake(true);
    if (m_Interpolation != nullptr)
        m_Interpolation->skip = 1;
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    if (m_Body == nullptr)
        return;
    m_Body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
    m_Body->SetAwake(true);
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond)
{
    if (m_Body == nullptr)
        return;
    m_Body->SetAngularVelocity(degreesPerSecond / kRadToDeg2D);
    m_Body->SetAwake(true);
}

void Rigidbody2D::WakeUp()
{
    if (m_Body != nullptr)
        m_Body->SetAwake(true);
}

// Box2D also clears the velocities and forces of a body put to sleep, so it does not resume its
// motion on waking.
void Rigidbody2D::Sleep()
{
    if (m_Body != nullptr)
        m_Body->SetAwake(false);
}

// Only stores the target; nothing moves until BeginPendingMove. A position and a rotation can be
// pending together, as each has its own flag.
void Rigidbody2D::MovePosition(const Vector2f& position)
{
    if (m_Body == nullptr)
        return;
    m_MoveTarget = position;
    m_MoveFlags |= kMovePosition;
    m_Body->SetAwake(true);
}

void Rigidbody2D::MoveRotation(float degrees)
{
    if (m_Body == nullptr)
        return;
    m_MoveAngle = degrees / kRadToDeg2D;
    m_MoveFlags |= kMoveRotation;
    m_Body->SetAwake(true);
}

// Turns the pending targets into velocities for one step. With a step that is zero, negative or
// NaN nothing starts and the targets stay pending.
void Rigidbody2D::BeginPendingMove(float step)
{
    m_MoveStarted = false;
    if (m_MoveFlags == 0 || m_Body == nullptr || !(step > 0))
        return;
    // Both velocities are saved before either is overwritten, for EndPendingMove to put back.
    const b2Vec2 velocity = m_Body->GetLinearVelocity();
    m_SavedVelocity = Vector2f(velocity.x, velocity.y);
    m_SavedAngularVelocity = m_Body->GetAngularVelocity();
    if (m_MoveFlags & kMovePosition)
    {
        const b2Vec2 position = m_Body->GetPosition();
        // Distance over time: from x = 1 to x = 2 in a step of 0.02 needs a velocity of 50.
        m_Body->SetLinearVelocity(b2Vec2((m_MoveTarget.x - position.x) / step, (m_MoveTarget.y - position.y) / step));
    }
    if (m_MoveFlags & kMoveRotation)
        m_Body->SetAngularVelocity((m_MoveAngle - m_Body->GetAngle()) / step);
    m_Body->SetAwake(true);
    m_MoveStarted = true;
}

// Does nothing unless BeginPendingMove started a move, so targets that are still waiting keep
// their flags.
void Rigidbody2D::EndPendingMove()
{
    if (!m_MoveStarted)
        return;
    m_MoveStarted = false;
    const int flags = m_MoveFlags;
    m_MoveFlags = 0;
    if (m_Body == nullptr)
        return;
    // Sets a kinematic body on the target itself, which removes rounding and any travel cut short
    // by Box2D's cap. A dynamic body is left where its contacts stopped it.
    if (m_Body->GetType() == b2_kinematicBody)
    {
        const b2Vec2 position =
            (flags & kMovePosition) ? b2Vec2(m_MoveTarget.x, m_MoveTarget.y) : m_Body->GetPosition();
        m_Body->SetTransform(position, (flags & kMoveRotation) ? m_MoveAngle : m_Body->GetAngle());
    }
    // Only a velocity that was replaced is restored. After a move of position alone, the spin
    // gained from contacts during the step is kept.
    if (flags & kMovePosition)
        m_Body->SetLinearVelocity(b2Vec2(m_SavedVelocity.x, m_SavedVelocity.y));
    if (flags & kMoveRotation)
        m_Body->SetAngularVelocity(m_SavedAngularVelocity);
}

void Rigidbody2D::OnTransformChanged(int flags)
{
    // While transform messages are switched off, changes to the transform are not carried back
    // into the body.
    if (m_Body == nullptr || !Physics2DTransformMessagesEnabled())
        return;
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    if (flags & (kPositionChanged | kRotationChanged))
    {
        const Vector3f position = transform->GetPosition();
        m_Body->SetTransform(b2Vec2(position.x, position.y), ZAngleOf(transform->GetRotation()));
        m_Body->SetAwake(true);
        if (m_Interpolation != nullptr)
            m_Interpolation->skip = 1;
    }
    if (flags & kScaleChanged)
    {
        // ReCreate changes the body's joint list, so the joints are collected before the first one
        // is rebuilt.
        std::vector<Joint2D*> joints;
        for (b2JointEdge* edge = m_Body->GetJointList(); edge != nullptr; edge = edge->next)
            if (Joint2D* joint = reinterpret_cast<Joint2D*>(edge->joint->GetUserData().pointer))
                joints.push_back(joint);
        for (Joint2D* joint : joints)
            joint->ReCreate();
    }
}

void Rigidbody2D::OnAnimatorMove(RootMotionData& motion)
{
    if (m_Body == nullptr || motion.didApply)
        return;
    const float angle = ZAngleOf(motion.targetRotation);
    if (m_IsKinematic)
    {
        const b2Vec2 position = m_Body->GetPosition();
        m_Body->SetTransform(b2Vec2(position.x + motion.deltaPosition.x, position.y + motion.deltaPosition.y), angle);
    }
    else
    {
        // In the object's own frame the up component blends the animation's velocity with the
        // body's own by the gravity weight; the rest follows the animation.
        const float w = motion.gravityWeight;
        Quarn::GameObject* gameObject = GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
        const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
        const Quaternionf inverse = Conjugate(rotation);
        // Turns the frame's displacement into a velocity in the object's own frame: 0.1 units in
        // 0.02 seconds is 5 units per second.
        Vector3f local = Rotate(inverse, motion.deltaPosition * GetTimeManager().GetInvDeltaTime());
        const b2Vec2 own = m_Body->GetLinearVelocity();
        const Vector3f current = Rotate(inverse, Vector3f(own.x, own.y, 0));
        // With weight 0.25, an animation speed of 5 and a body speed of -2 this gives 0.75 * 5 +
        // 0.25 * -2 = 3.25.
        local.y = (1 - w) * local.y + w * current.y;
        if (m_GravityScale > 0)
        {
            const Physics2DSettings* settings = GetPhysics2DSettings();
            const Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f(0, -9.81f);
            AddForce(gravity * -(1 - w));
        }
        const Vector3f velocity = Rotate(rotation, local);
        m_Body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
        m_Body->SetTransform(m_Body->GetPosition(), angle);
    }
    m_Body->SetAwake(true);
    motion.didApply = true;
}

// Walks from the object up through its parents. An excluded body or an inactive owner does not end
// the search, which goes on with the next ancestor.
Rigidbody2D* Rigidbody2D::FindAttached(Quarn::GameObject* gameObject, Rigidbody2D* excluded)
{
    if (gameObject == nullptr)
        return nullptr;
    for (Transform* transform = gameObject->QueryTransform(); transform != nullptr; transform = transform->GetParent())
    {
        Quarn::GameObject* owner = transform->GetGameObjectPtr();
        if (owner == nullptr)
            continue;
        Rigidbody2D* body = static_cast<Rigidbody2D*>(Quarn::FindComponentOfClass(*owner, kRigidbody2DClassID));
        if (body != nullptr && body != excluded && owner->IsActiveInHierarchy())
            return body;
    }
    return nullptr;
}

// The parameter kind given with each message has to match what its handler reads: an int of change
// flags for the first, a pointer to the root motion record for the second.
void Rigidbody2D::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &OnBodyTransformChanged, kIntMessageParameter);
    RegisterMessageHandler(kClassID, kAnimatorMoveBuiltin, &OnAnimatorMoveMessage, kAnimatorMoveMessageParameter);
}

QUARN_IMPLEMENT_SERIALIZE(Rigidbody2D)
QUARN_IMPLEMENT_ENGINE_CLASS(Rigidbody2D, &Rigidbody2D::InitializeClass, nullptr, nullptr);
