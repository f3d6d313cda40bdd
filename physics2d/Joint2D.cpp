/*
 * Keeps one Box2D joint in step with each joint component. Loading, enabling and anchor changes
 * lead to ReCreate, which destroys the old joint and, if the component is active and enabled,
 * calls the kind's Create. Create fills a Box2D definition with scaled anchors and its own
 * settings, then hands it to FinalizeCreateJoint, which picks the two bodies and stores the result
 * in m_Joint. That pointer is the shared state: null means no live joint, and setters and the kept
 * reference angle depend on it. CheckConsistency brings the serialized values into range.
 */
#include "physics2d/Joint2D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include <box2d/box2d.h>

#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/Log.h"
#include "physics2d/Physics2DSettings.h"
#include "physics2d/Rigidbody2D.h"

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;

// The argument order matters for NaN: std::max(low, value) returns low when the comparison fails,
// so a NaN setting ends up at the lower bound instead of reaching Box2D. Infinities land on the
// nearer bound.
float ClampJoint(float value, float low, float high)
{
    return std::min(high, std::max(low, value));
}

// Falls back to (1, 1) when the component, its game object or the transform is missing, so an
// anchor on the ground body is used unscaled.
Vector2f ScaleOf(Quarn::Component* component)
{
    Quarn::GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform == nullptr)
        return Vector2f(1, 1);
    const Vector3f scale = transform->GetLossyScale();
    return Vector2f(scale.x, scale.y);
}

// Box2D bodies carry no scale, so it has to be multiplied into the anchor beforehand: anchor (0.5,
// 1) under scale (2, 3) becomes (1, 3).
b2Vec2 Scaled(const Vector2f& anchor, const Vector2f& scale)
{
    return b2Vec2(anchor.x * scale.x, anchor.y * scale.y);
}
}  // namespace

// ---- Joint2D ----------------------------------------------------------------------------------

Joint2D::~Joint2D()
{
    DestroyJoint();
}

void Joint2D::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    // Other load modes leave the current joint as it is. ReCreate is virtual, so hinges and
    // sliders go through their own version here.
    if (mode == kDefaultAwakeFromLoad)
        ReCreate();
}

void Joint2D::ResetDefaults()
{
    Super::ResetDefaults();
    DestroyJoint();
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    m_CollideConnected = false;
}

void Joint2D::Deactivate(int deactivateOperation)
{
    // The joint goes first, before the base class carries out the deactivation.
    DestroyJoint();
    Super::Deactivate(deactivateOperation);
}

void Joint2D::AddToManager()
{
    ReCreate();
}

void Joint2D::RemoveFromManager()
{
    DestroyJoint();
}

void Joint2D::ReCreate()
{
    DestroyJoint();
    if (IsActive() && GetEnabled())
        Create();
}

void Joint2D::DestroyJoint()
{
    if (m_Joint == nullptr)
        return;
    // Without a world there is nothing to call: a b2World frees its joints when it is destroyed,
    // so only the pointer has to be dropped.
    if (b2World* world = GetPhysics2DWorld())
        world->DestroyJoint(m_Joint);
    m_Joint = nullptr;
}

void Joint2D::SetConnectedBody(Rigidbody2D* body)
{
    // Just stores the reference; it is read when Create next runs.
    m_ConnectedRigidBody = PPtr<Rigidbody2D>(body);
}

bool Joint2D::IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Asks the Rigidbody2D for its body through CreateBody. No Rigidbody2D, or a null result, falls
// through to the ground body, which pins this side to the world. The result can still be null if
// there is no ground body, so callers check it.
b2Body* Joint2D::GetOwnBody()
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    Rigidbody2D* body = gameObject != nullptr
                            ? static_cast<Rigidbody2D*>(Quarn::FindComponentOfClass(*gameObject, kRigidbody2DClassID))
                            : nullptr;
    if (body != nullptr)
        if (b2Body* created = body->CreateBody())
            return created;
    return GetPhysics2DGroundBody();
}

b2Body* Joint2D::GetConnectedBody()
{
    Rigidbody2D* body = m_ConnectedRigidBody.Dereference();
    if (body != nullptr)
        if (b2Body* created = body->CreateBody())
            return created;
    return GetPhysics2DGroundBody();
}

Vector2f Joint2D::OwnScale()
{
    return ScaleOf(this);
}

Vector2f Joint2D::ConnectedScale()
{
    return ScaleOf(m_ConnectedRigidBody.Dereference());
}

// Last step of each Create. Any early return leaves m_Joint null, provided the old joint was
// destroyed first as ReCreate does; calling this over a live joint would lose the pointer to it.
void Joint2D::FinalizeCreateJoint(b2JointDef& definition)
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    b2World* world = GetPhysics2DWorld();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || world == nullptr)
        return;
    b2Body* a = GetOwnBody();
    b2Body* b = GetConnectedBody();
    if (a == nullptr || b == nullptr)
        return;
    // Also reached when neither side has a Rigidbody2D body, since both then resolve to the ground
    // body.
    if (a == b)
    {
        const std::string text =
            std::string("Cannot create 2D joint on '") + gameObject->GetName() + "' as it connects to itself.\n";
        LogMessage(text.c_str(), 0, "", __LINE__, kLogModeWarning, GetInstanceID(), 0);
        return;
    }
    // Lets code holding the Box2D joint find its way back to this component.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    definition.bodyA = a;
    definition.bodyB = b;
    definition.collideConnected = m_CollideConnected;
    m_Joint = world->CreateJoint(&definition);
}

QUARN_IMPLEMENT_SERIALIZE(Joint2D)
QUARN_IMPLEMENT_ABSTRACT_ENGINE_CLASS(Joint2D, nullptr, nullptr, nullptr);

// ---- Anchors ----------------------------------------------------------------------------------

void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    m_Anchor = anchor;
    // A Box2D joint takes its local anchors at creation, so a live one must be rebuilt. Without
    // one the value waits for the next Create.
    if (m_Joint != nullptr)
        ReCreate();
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    m_ConnectedAnchor = anchor;
    if (m_Joint != nullptr)
        ReCreate();
}

void AnchoredJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // One bad component resets the whole anchor: (NaN, 3) becomes (0, 0), not (0, 3).
    if (!IsFinite(m_Anchor))
        m_Anchor = Vector2f(0, 0);
    if (!IsFinite(m_ConnectedAnchor))
        m_ConnectedAnchor = Vector2f(0, 0);
}

void AnchoredJoint2D::ResetDefaults()
{
    Super::ResetDefaults();
    m_Anchor = Vector2f(0, 0);
    m_ConnectedAnchor = Vector2f(0, 0);
}

// ---- Distance ---------------------------------------------------------------------------------

void DistanceJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampJoint(m_Distance, 0.005f, 1000000.0f);
}

void DistanceJoint2D::ResetDefaults()
{
    Super::ResetDefaults();
    m_Distance = 1;
}

void DistanceJoint2D::Create()
{
    if (!IsActive())
        return;
    // A rope: no spring, no lower limit, the distance as the upper limit.
    b2DistanceJointDef definition;
    definition.localAnchorA = Scaled(m_Anchor, OwnScale());
    definition.localAnchorB = Scaled(m_ConnectedAnchor, ConnectedScale());
    definition.length = m_Distance;
    // With m_Distance 2 the anchors may move freely from 0 to 2 apart and are stopped only at 2.
    definition.minLength = 0;
    definition.maxLength = m_Distance;
    definition.stiffness = 0;
    definition.damping = 0;
    FinalizeCreateJoint(definition);
}

QUARN_IMPLEMENT_SERIALIZE(DistanceJoint2D)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(DistanceJoint2D, "DistanceJoint2D", kJoint2DClassID, nullptr, nullptr, nullptr);

// ---- Spring -----------------------------------------------------------------------------------

void SpringJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampJoint(m_Distance, 0.005f, 1000000.0f);
    m_Frequency = ClampJoint(m_Frequency, 0, 1000000.0f);
    m_DampingRatio = ClampJoint(m_DampingRatio, 0, 1);
}

void SpringJoint2D::ResetDefaults()
{
    Super::ResetDefaults();
    m_Distance = 1;
    m_DampingRatio = 0;
    m_Frequency = 10;
}

void SpringJoint2D::Create()
{
    if (!IsActive())
        return;
    // The bodies are needed before FinalizeCreateJoint because the stiffness depends on their
    // masses.
    b2Body* own = GetOwnBody();
    b2Body* connected = GetConnectedBody();
    if (own == nullptr || connected == nullptr)
        return;
    b2DistanceJointDef definition;
    definition.localAnchorA = Scaled(m_Anchor, OwnScale());
    definition.localAnchorB = Scaled(m_ConnectedAnchor, ConnectedScale());
    definition.length = m_Distance;
    if (m_Frequency > 0)
    {
        // Turns frequency and damping ratio into stiffness and damping for the bodies' effective
        // mass. Two bodies of mass 1 give 0.5, so at 10 Hz the stiffness is 0.5 * (2 * pi * 10)^2,
        // about 1974, and ratio 0 gives damping 0. The limits must stay wide apart, as Box2D
        // applies the spring only while the minimum is below the maximum.
        b2LinearStiffness(definition.stiffness, definition.damping, m_Frequency, m_DampingRatio, own, connected);
        definition.minLength = 0;
        definition.maxLength = FLT_MAX;
    }
    else
    {
        definition.stiffness = 0;
        definition.damping = 0;
        // Equal limits make Box2D hold the length exactly, like a rod.
        definition.minLength = m_Distance;
        definition.maxLength = m_Distance;
    }
    FinalizeCreateJoint(definition);
}

QUARN_IMPLEMENT_SERIALIZE(SpringJoint2D)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(SpringJoint2D, "SpringJoint2D", kJoint2DClassID, nullptr, nullptr, nullptr);

// ---- Hinge ------------------------------------------------------------------------------------

void MotorJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Motor.m_MotorSpeed = ClampJoint(m_Motor.m_MotorSpeed, -1000000.0f, 1000000.0f);
    m_Motor.m_MaximumMotorForce = ClampJoint(m_Motor.m_MaximumMotorForce, 0, 1000000.0f);
}

void MotorJoint2D::ResetDefaults()
{
    Super::ResetDefaults();
    m_UseMotor = false;
    m_UseLimits = false;
    m_Motor = JointMotor2D();
}

void MotorJoint2D::ReCreate()
{
    // Must run before the base call, which destroys the joint the angle is read from. Infinity
    // means that no angle is kept. If a hinge was built with its bodies 60 degrees apart and they
    // are now at 90, changing the anchor keeps 60, so the limits still count from the original
    // pose rather than from the current one.
    m_ReferenceAngle =
        m_Joint != nullptr && IsActive() && GetEnabled() ? LiveReferenceAngle() : std::numeric_limits<float>::infinity();
    Super::ReCreate();
}

float MotorJoint2D::ReferenceAngleFor(const b2Body& own, const b2Body& connected) const
{
    return std::isinf(m_ReferenceAngle) ? connected.GetAngle() - own.GetAngle() : m_ReferenceAngle;
}

void HingeJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_AngleLimits.m_LowerAngle = ClampJoint(m_AngleLimits.m_LowerAngle, -359.9999f, 359.9999f);
    m_AngleLimits.m_UpperAngle = ClampJoint(m_AngleLimits.m_UpperAngle, -359.9999f, 359.9999f);
}

void HingeJoint2D::ResetDefaults()
{
    Super::ResetDefaults();
    m_AngleLimits = JointAngleLimit2D();
}

float HingeJoint2D::LiveReferenceAngle() const
{
    // The cast holds because m_Joint is only ever made by this class's Create from a revolute
    // definition. Needs a live joint, which ReCreate checks first.
    return static_cast<b2RevoluteJoint*>(m_Joint)->GetReferenceAngle();
}

void HingeJoint2D::Create()
{
    if (!IsActive())
        return;
    b2Body* own = GetOwnBody();
    b2Body* connected = GetConnectedBody();
    if (own == nullptr || connected == nullptr)
        return;
    b2RevoluteJointDef definition;
    definition.localAnchorA = Scaled(m_Anchor, OwnScale());
    definition.localAnchorB = Scaled(m_ConnectedAnchor, ConnectedScale());
    definition.referenceAngle = ReferenceAngleFor(*own, *connected);
    definition.enableLimit = m_UseLimits;
    float lower = m_AngleLimits.m_LowerAngle * kDegreesToRadians;
    float upper = m_AngleLimits.m_UpperAngle * kDegreesToRadians;
    // Box2D expects the lower limit not to exceed the upper, while the stored values may come in
    // either order: 90 and -45 degrees become -0.785 to 1.571 radians. The serialized fields stay
    // untouched.
    if (lower > upper)
        std::swap(lower, upper);
    definition.lowerAngle = lower;
    definition.upperAngle = upper;
    definition.enableMotor = m_UseMotor;
    definition.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    definition.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    FinalizeCreateJoint(definition);
}

QUARN_IMPLEMENT_SERIALIZE(HingeJoint2D)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(HingeJoint2D, "HingeJoint2D", kJoint2DClassID, nullptr, nullptr, nullptr);

// ---- Slider -----------------------------------------------------------------------------------

void SliderJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_TranslationLimits.m_LowerTranslation = ClampJoint(m_TranslationLimits.m_LowerTranslation, -1000000.0f, 1000000.0f);
    m_TranslationLimits.m_UpperTranslation = ClampJoint(m_TranslationLimits.m_UpperTranslation, -1000000.0f, 1000000.0f);
    // Clamped, not wrapped: 370 becomes 359.9999 and -10 becomes 0.
    m_Angle = ClampJoint(m_Angle, 0, 359.9999f);
}

void SliderJoint2D::ResetDefaults()
{
    Super::ResetDefaults();
    m_Angle = 0;
    m_TranslationLimits = JointTranslationLimits2D();
}

float SliderJoint2D::LiveReferenceAngle() const
{
    return static_cast<b2PrismaticJoint*>(m_Joint)->GetReferenceAngle();
}

void SliderJoint2D::Create()
{
    if (!IsActive())
        return;
    b2Body* own = GetOwnBody();
    b2Body* connected = GetConnectedBody();
    if (own == nullptr || connected == nullptr)
        return;
    b2PrismaticJointDef definition;
    definition.localAnchorA = Scaled(m_Anchor, OwnScale());
    definition.localAnchorB = Scaled(m_ConnectedAnchor, ConnectedScale());
    // Straight down turned by the angle, in the own body's frame.
    const float a = m_Angle * kDegreesToRadians;
    // The body's world angle is subtracted because the axis is given in its local frame. With both
    // angles 0 the axis is (0, -1). With m_Angle 90 and the body turned by 90 degrees it is again
    // (0, -1) locally, which the body's rotation carries to (1, 0) in the world.
    const float b = std::atan2(own->GetTransform().q.s, own->GetTransform().q.c);
    definition.localAxisA = b2Vec2(std::sin(a - b), -std::cos(a - b));
    definition.referenceAngle = ReferenceAngleFor(*own, *connected);
    definition.enableLimit = m_UseLimits;
    definition.lowerTranslation = m_TranslationLimits.m_LowerTranslation;
    definition.upperTranslation = m_TranslationLimits.m_UpperTranslation;
    definition.enableMotor = m_UseMotor;
    definition.maxMotorForce = m_Motor.m_MaximumMotorForce;
    definition.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    FinalizeCreateJoint(definition);
}

QUARN_IMPLEMENT_SERIALIZE(SliderJoint2D)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(SliderJoint2D, "SliderJoint2D", kJoint2DClassID, nullptr, nullptr, nullptr);
