/*
 * Owns the Box2D world and drives it from the player loop. Class initialisation creates the
 * manager, the world and a ground body in one shared state and installs three hooks; clean-up
 * takes them down again. Around the fixed steps the manager first puts interpolated transforms
 * back on their bodies' poses, then steps the world and copies poses out, and finally blends or
 * extrapolates poses for display. While it steps or interpolates, a flag tells colliders and
 * bodies that a transform change came from the manager itself. The settings feed gravity,
 * iteration counts and the layer matrix into this.
 */
#include "physics2d/Physics2DSettings.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/ModuleTable.h"
#include "physics2d/Collider2D.h"
#include "physics2d/Physics2DBindings.h"
#include "physics2d/CollisionListener2D.h"
#include "physics2d/Rigidbody2D.h"
#include "player/ModuleInterfaces.h"
#include "player/PlayerLoop.h"
#include "player/TimeManager.h"
#include "scripting/MessageArgumentMakers.h"

namespace
{
// Decides collisions from the settings' layer matrix: both colliders enabled, then row (layer of
// the lower layer), bit (the other layer), so the answer does not depend on the fixture order.
class ContactFilter2D : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override
    {
        Collider2D* a = reinterpret_cast<Collider2D*>(fixtureA->GetUserData().pointer);
        Collider2D* b = reinterpret_cast<Collider2D*>(fixtureB->GetUserData().pointer);
        // A fixture without a collider behind it, or with a disabled one, touches nothing.
        if (a == nullptr || b == nullptr || !a->GetEnabled() || !b->GetEnabled())
            return false;
        Quarn::GameObject* ga = a->GetGameObjectPtr();
        Quarn::GameObject* gb = b->GetGameObjectPtr();
        if (ga == nullptr || gb == nullptr)
            return false;
        const int la = ga->GetLayer() & 0xFF;
        const int lb = gb->GetLayer() & 0xFF;
        Physics2DSettings* settings = GetPhysics2DSettings();
        // Without settings, all layers below 32 collide with each other.
        if (settings == nullptr)
            return la < 32 && lb < 32;
        // Layers 9 and 3, in either order, read row 3, bit 9.
        return settings->LayersCollide(std::min(la, lb), std::max(la, lb));
    }
};

// The world keeps only a pointer to the filter, so the filter lives here, where it outlasts each
// world.
struct Module2DState
{
    Physics2DManager* manager = nullptr;
    b2World* world = nullptr;
    b2Body* groundBody = nullptr;
    ContactFilter2D filter;
};
Module2DState g_State;

// The player loop takes plain functions, so these hooks forward to the current manager and do
// nothing while there is none.
void FixedStepHook()
{
    if (g_State.manager != nullptr)
        g_State.manager->FixedUpdate();
}
void InterpolationHook()
{
    if (g_State.manager != nullptr)
        g_State.manager->Interpolate();
}
void ResetInterpolationHook()
{
    if (g_State.manager != nullptr)
        g_State.manager->ResetInterpolations();
}

// The transform pose of a body: the transform's z kept, x and y from the body.
Vector3f BodyPosition(Transform& transform, const b2Body& body)
{
    // Box2D has no z, so the depth has to come from the transform.
    Vector3f position = transform.GetPosition();
    position.x = body.GetPosition().x;
    position.y = body.GetPosition().y;
    return position;
}

Transform* TransformOf(Rigidbody2D& body)
{
    Quarn::GameObject* gameObject = body.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
}

void RegisterPhysics2DModule()
{
    // The classes come in through the engine class table and this module's own class entries; the
    // binding step registers the internal calls of the managed 2D components (Physics2DBindings.cpp).
    RegisterModuleCallbacks(ModuleCallbacks{nullptr, &RegisterPhysics2DBindings});
}

// Initialising this constant runs the lambda during static initialisation, so the module is
// installed without an explicit call.
const int s_Physics2DModuleInstalled = [] {
    InstallModuleRegistration(kModulePhysics2D, &RegisterPhysics2DModule);
    return 1;
}();
}  // namespace

Quaternionf RotationAboutZ(float radians)
{
    return EulerToQuaternion(Vector3f(0, 0, radians));
}

float ZAngleOf(const Quaternionf& rotation)
{
    return QuaternionToEuler(rotation).z;
}

// ---- Settings ---------------------------------------------------------------------------------

Physics2DSettings::Physics2DSettings(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Gravity(0, -9.81f), m_LayerCollisionMatrix(32, 0xFFFFFFFFu)
{
}

Physics2DSettings::~Physics2DSettings() {}

void Physics2DSettings::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    // Loading fills only the field; this passes the value on to the world and wakes the bodies it
    // affects.
    SetGravity(m_Gravity);
}

void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // The solver gets at least one iteration of each kind: a loaded 0 or -3 becomes 1.
    m_VelocityIterations = std::max(1, m_VelocityIterations);
    m_PositionIterations = std::max(1, m_PositionIterations);
}

void Physics2DSettings::ResetDefaults()
{
    Super::ResetDefaults();
    m_Gravity = Vector2f(0, -9.81f);
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    // Only missing rows are added, as all ones; rows already present keep their bits.
    if (m_LayerCollisionMatrix.size() < 32)
        m_LayerCollisionMatrix.resize(32, 0xFFFFFFFFu);
}

bool Physics2DSettings::LayersCollide(int a, int b) const
{
    // Checking b keeps the shift below 32, and the size check covers a matrix with fewer rows.
    // With row 3 = 0xFFFFFDFF, bit 9 is clear, so (3, 9) gives false.
    if (a < 0 || b < 0 || a >= 32 || b >= 32 || (size_t)a >= m_LayerCollisionMatrix.size())
        return false;
    return (m_LayerCollisionMatrix[a] >> b) & 1u;
}

void Physics2DSettings::SetGravity(const Vector2f& gravity)
{
    m_Gravity = gravity;
    b2World* world = g_State.world;
    // Without a world the value is just stored.
    if (world == nullptr)
        return;
    world->SetGravity(b2Vec2(gravity.x, gravity.y));
    if (gravity.x == 0 && gravity.y == 0)
        return;
    // Box2D does not apply gravity to sleeping bodies, so a resting body would ignore the change
    // until something else woke it.
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0)
            body->SetAwake(true);
}

Physics2DSettings* GetPhysics2DSettings()
{
    return static_cast<Physics2DSettings*>(GetManagerAt(kPhysics2DSettingsManager));
}

void Physics2DSettings::InitializeClass()
{
    g_State.manager = new Physics2DManager();
    SetIPhysics2D(g_State.manager);
    g_State.world = new b2World(b2Vec2(0, -9.81f));
    g_State.world->SetContactListener(&GetCollisionListener2D());
    g_State.world->SetContactFilter(&g_State.filter);
    // A default definition makes a static body at the origin. It carries no user data, which is
    // why loops over the world's bodies must expect a null owner.
    b2BodyDef ground;
    g_State.groundBody = g_State.world->CreateBody(&ground);

    InstallPlayerLoopStep(PlayerLoopSlot::Physics2DFixedStep, "physics2d", &FixedStepHook);
    InstallPlayerLoopStep(PlayerLoopSlot::Physics2DAfterFixedSteps, "physics2d", &InterpolationHook);
    InstallPlayerLoopStep(PlayerLoopSlot::Physics2DBeforeFixedSteps, "physics2d", &ResetInterpolationHook);
    SetManagedArgumentMaker(kCollision2DMessageParameter, &MakeManagedCollision2D);
}

void Physics2DSettings::CleanupClass()
{
    // The hooks go first, so the loop cannot call into a world that is being taken down.
    RemovePlayerLoopStep(PlayerLoopSlot::Physics2DFixedStep, &FixedStepHook);
    RemovePlayerLoopStep(PlayerLoopSlot::Physics2DAfterFixedSteps, &InterpolationHook);
    RemovePlayerLoopStep(PlayerLoopSlot::Physics2DBeforeFixedSteps, &ResetInterpolationHook);
    // Cleared only if it is still this module's maker; one installed by someone else stays.
    if (GetManagedArgumentMaker(kCollision2DMessageParameter) == &MakeManagedCollision2D)
        SetManagedArgumentMaker(kCollision2DMessageParameter, nullptr);
    // Components still alive forget the world's objects before it goes.
    dynamic_array<Object*> objects(kMemTempAlloc);
    // Fixtures go before bodies, because Box2D frees a body's fixtures along with it and the
    // colliders would be left with dangling pointers. Deleting the world frees whatever remains,
    // so both passes must come before that.
    Object::FindAllDerivedObjectPointers(kCollider2DClassID, &objects, false);
    for (Object* collider : objects)
        static_cast<Collider2D*>(collider)->DestroyFixtures();
    // Emptied so that no collider stays in the list to be cast to a Rigidbody2D.
    objects.clear();
    Object::FindAllDerivedObjectPointers(kRigidbody2DClassID, &objects, false);
    for (Object* body : objects)
        static_cast<Rigidbody2D*>(body)->DestroyBody();
    GetCollisionListener2D().Clear();
    delete g_State.world;
    g_State.world = nullptr;
    g_State.groundBody = nullptr;
    delete g_State.manager;
    g_State.manager = nullptr;
    SetIPhysics2D(nullptr);
}

// The module keeps ownership of all three; pointers obtained here must not be used after
// CleanupClass.
Physics2DManager* GetPhysics2DManager() { return g_State.manager; }
b2World* GetPhysics2DWorld() { return g_State.world; }
b2Body* GetPhysics2DGroundBody() { return g_State.groundBody; }
bool Physics2DTransformMessagesEnabled()
{
    return g_State.manager == nullptr || g_State.manager->GetTransformMessagesEnabled();
}

// ---- Manager ----------------------------------------------------------------------------------

Physics2DManager::Physics2DManager()
{
    // An empty list is the head linked to itself, so linking and unlinking need no special case at
    // the ends.
    m_Head.previous = &m_Head;
    m_Head.next = &m_Head;
}

Physics2DManager::~Physics2DManager()
{
    // Unlinking nulls each node's pointers, so a later unlink of that node returns early and does
    // not touch the destroyed head.
    while (m_Head.next != &m_Head)
        UnlinkInterpolation(*m_Head.next);
}

// The node must not be in the list already, since its old neighbours are not updated.
void Physics2DManager::LinkInterpolation(InterpolationInfo2D& info)
{
    info.previous = &m_Head;
    info.next = m_Head.next;
    m_Head.next->previous = &info;
    m_Head.next = &info;
}

void Physics2DManager::UnlinkInterpolation(InterpolationInfo2D& info)
{
    // A null previous marks a node that is not linked, so unlinking twice is harmless.
    if (info.previous == nullptr)
        return;
    info.previous->next = info.next;
    info.next->previous = info.previous;
    info.previous = nullptr;
    info.next = nullptr;
}

float Physics2DManager::BlendFactor(double time, double fixedTime, float fixedDeltaTime)
{
    // Time 1.03 with fixed time 1.02 and step 0.02 gives about 0.5. A negative or NaN result
    // becomes 0, and a late frame stops at 1.
    const float t = ((float)time - (float)fixedTime) / fixedDeltaTime;
    if (!(t >= 0))
        return 0;
    return std::min(1.0f, t);
}

void Physics2DManager::FixedUpdate()
{
    b2World* world = g_State.world;
    if (world == nullptr)
        return;
    // Recorded before the step, this pose is where blending starts. Clearing skip admits the body
    // to Interpolate, which passes over a newly linked one until a step has run. Only mode 1 needs
    // the old pose; the other mode works from the body alone.
    for (InterpolationInfo2D* info = m_Head.next; info != &m_Head; info = info->next)
    {
        info->skip = 0;
        b2Body* body = info->body->GetBody();
        Transform* transform = TransformOf(*info->body);
        if (body != nullptr && transform != nullptr && info->body->GetInterpolate() == 1)
        {
            info->position = BodyPosition(*transform, *body);
            info->rotation = RotationAboutZ(body->GetAngle());
        }
    }

    TimeManager* time = GetTimeManagerPtr();
    const float step = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        if (Rigidbody2D* owner = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer))
            owner->BeginPendingMove(step);
    Physics2DSettings* settings = GetPhysics2DSettings();
    world->Step(step, settings != nullptr ? settings->GetVelocityIterations() : 8,
                settings != nullptr ? settings->GetPositionIterations() : 3);

    // The two flag calls must stay paired, with no return between them; left false, later
    // transform changes by scripts would be ignored.
    SetTransformMessagesEnabled(false);
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        Rigidbody2D* owner = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer);
        // Called before the checks below, so that static and sleeping bodies also end the move
        // begun before the step.
        if (owner != nullptr)
            owner->EndPendingMove();
        if (owner == nullptr || body->GetType() == b2_staticBody || !body->IsAwake())
            continue;
        Transform* transform = TransformOf(*owner);
        if (transform == nullptr)
            continue;
        // Only the z angle comes from the body; the transform keeps its x and y angles.
        Vector3f euler = QuaternionToEuler(transform->GetRotation());
        euler.z = body->GetAngle();
        transform->SetPositionAndRotation(BodyPosition(*transform, *body), EulerToQuaternion(euler));
    }
    SetTransformMessagesEnabled(true);

    // Contacts are reported after the step, when Box2D has unlocked the world, and after the flag
    // is true again, so moves made by receivers are noticed. The previous destroy setting is put
    // back, not simply cleared, in case it was already on.
    const bool forbidden = IsImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);
    GetCollisionListener2D().ReportContacts();
    SetImmediateDestroyForbidden(forbidden);
}

void Physics2DManager::Interpolate()
{
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    SetTransformMessagesEnabled(false);
    const float f = BlendFactor(time->GetCurTime(), time->GetFixedTime(), time->GetFixedDeltaTime());
    // Subtracting as doubles before narrowing keeps small differences exact enough when the times
    // are large.
    const float elapsed = (float)(time->GetCurTime() - time->GetFixedTime());
    for (InterpolationInfo2D* info = m_Head.next; info != &m_Head; info = info->next)
    {
        Rigidbody2D& owner = *info->body;
        b2Body* body = owner.GetBody();
        Transform* transform = TransformOf(owner);
        // A sleeping body has not moved, so its transform is left as it is.
        if (info->skip != 0 || owner.GetInterpolate() == 0 || body == nullptr || !body->IsAwake() || transform == nullptr)
            continue;
        const Vector3f current = BodyPosition(*transform, *body);
        Vector3f position;
        Quaternionf rotation;
        if (owner.GetInterpolate() == 1)
        {
            // From x = 2 before the step to x = 3 after it, f = 0.25 shows 2.25; the display
            // trails the body by up to one fixed step.
            position = info->position * (1 - f) + current * f;
            rotation = Slerp(info->rotation, RotationAboutZ(body->GetAngle()), f);
        }
        else
        {
            position = current;
            // Extrapolation runs ahead of the last step: velocity 5 and 0.01 elapsed add 0.05. The
            // body itself is not moved.
            position.x += body->GetLinearVelocity().x * elapsed;
            position.y += body->GetLinearVelocity().y * elapsed;
            const float omega = body->GetAngularVelocity();
            // The spin is compared in degrees per second; below the threshold the body's angle is
            // used unchanged.
            rotation = std::fabs(omega * 57.29578f) >= 1e-6f ? RotationAboutZ(body->GetAngle() + omega * elapsed)
                                                             : RotationAboutZ(body->GetAngle());
        }
        transform->SetPositionAndRotation(position, rotation);
    }
    SetTransformMessagesEnabled(true);
}

void Physics2DManager::ResetInterpolations()
{
    for (InterpolationInfo2D* info = m_Head.next; info != &m_Head; info = info->next)
    {
        b2Body* body = info->body->GetBody();
        Transform* transform = TransformOf(*info->body);
        if (body == nullptr || !body->IsAwake() || transform == nullptr)
            continue;
        // Replaces the displayed pose with the body's own before the next fixed steps, so they do
        // not start from a blended or extrapolated transform.
        transform->SetPositionAndRotationSilent(BodyPosition(*transform, *body), RotationAboutZ(body->GetAngle()));
    }
}

// The class entry passes on InitializeClass and CleanupClass, the pair that builds and tears down
// g_State.
QUARN_IMPLEMENT_SERIALIZE(Physics2DSettings)
QUARN_IMPLEMENT_ENGINE_CLASS(Physics2DSettings, &Physics2DSettings::InitializeClass, nullptr, &Physics2DSettings::CleanupClass);
