/*
 * Implements the life of a joint component: the stored fields are turned into one library joint,
 * which is updated in place while its bodies stay the same and rebuilt when they change. Loading
 * on an active game object leads to Create, which fills a descriptor, passes it through
 * FinalizeDescriptor and ends in LoadOrCreate. The frame setters take a shorter path that rewrites
 * only the anchors or axes of a live joint. Both paths meet in SetupLocalFrames, and
 * m_LibraryJoint, null when there is no joint, decides which steps apply. The fixed and spring
 * joints at the end supply only their own descriptor fields.
 */
#include "physics/joints/Joint.h"

#include <algorithm>
#include <string>

#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/Log.h"
#include "foundation/math/AABB.h"
#include "render/renderers/BoundsQueries.h"
#include "physics/PhysicsManager.h"
#include "physics/Rigidbody.h"

namespace Quarn
{
namespace
{
NxVec3 JointToNx(const Vector3f& v)
{
    return NxVec3{v.x, v.y, v.z};
}

// The largest finite float stands for an infinite limit.
float FiniteLimit(float value)
{
    return value == std::numeric_limits<float>::infinity() ? NX_MAX_REAL : value;
}

Rigidbody* FirstBody(GameObject& gameObject)
{
    return static_cast<Rigidbody*>(FindComponentOfClass(gameObject, kRigidbodyClassID));
}
}  // namespace

Joint::Joint(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

Joint::~Joint()
{
    ReleaseJoint();
}

void Joint::ReleaseJoint()
{
    if (m_LibraryJoint == nullptr)
        return;
    // Without a scene there is nothing to release from, but the pointer is still cleared below, so
    // a second call returns early and a later Create starts afresh.
    if (NxScene* scene = PhysicsManager::GetScene())
        scene->releaseJoint(*m_LibraryJoint);
    m_LibraryJoint = nullptr;
}

void Joint::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    // A joint that is already live is not doubled here, since Create updates it in place.
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Create();
    else
        ReleaseJoint();
}

void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    Rigidbody* own = FirstBody(*gameObject);
    // A body cannot be joined to itself. Clearing the reference turns the joint into one with the
    // world.
    if (own != nullptr && m_ConnectedBody.Dereference() == own)
        m_ConnectedBody = nullptr;
}

void Joint::ResetDefaults()
{
    Super::ResetDefaults();
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    // Puts the anchor at the top of the local bounds, with x and z left at 0: a centre y of 0.5
    // and an extent y of 1 give (0, 1.5, 0).
    if (gameObject != nullptr && CalculateLocalAABB(*gameObject, bounds))
        m_Anchor = Vector3f(0, bounds.GetCenter().y + bounds.GetExtent().y, 0);
    else
        m_Anchor = Vector3f(0, 0, 0);
    m_ConnectedAnchor = Vector3f(0, 0, 0);
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1, 0, 0);
}

void Joint::Deactivate(int)
{
    // Only the library joint goes; the fields stay, so Create can build it again.
    ReleaseJoint();
}

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    ApplyFrameChanges(1);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    ApplyFrameChanges(2);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    ApplyFrameChanges(2);
}

void Joint::SetAutoConfigureConnectedAnchor(bool value)
{
    m_AutoConfigureConnectedAnchor = value;
    // Passes both bits (1 | 2), so axes and anchors are recomputed together.
    ApplyFrameChanges(3);
}

Transform* Joint::OwnTransform() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
}

Rigidbody* Joint::ConnectedBodyTakingPart() const
{
    Rigidbody* body = m_ConnectedBody.Dereference();
    // A connected body on an inactive game object counts as absent, so the joint then holds to the
    // world.
    if (body == nullptr || body->GetGameObjectPtr() == nullptr || !body->GetGameObject().IsActiveInHierarchy())
        return nullptr;
    return body;
}

void Joint::CalculateGlobalFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    Transform& t = *OwnTransform();
    // A nearly zero axis has no usable direction and falls back to x. The test is on the squared
    // length: (0.003, 0, 0) gives 0.000009 and is replaced.
    Vector3f a = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1, 0, 0) : m_Axis;
    anchor = t.TransformPoint(m_Anchor);
    // The cross product is perpendicular to the axis: axis (1, 0, 0) with anchor (0, 1, 0) gives
    // (0, 0, 1). An anchor at zero or along the axis gives a zero vector, which leaves the choice
    // of normal to OrthoNormalizePair.
    Vector3f n = Cross(a, m_Anchor);
    OrthoNormalizePair(a, n);
    axis = t.TransformDirection(a);
    normal = t.TransformDirection(n);
}

Vector3f Joint::CalculateConnectedAnchor()
{
    Rigidbody* connected = ConnectedBodyTakingPart();
    Transform* c = connected != nullptr ? connected->GetTransformPtr() : nullptr;
    // In automatic mode the stored connected anchor is overwritten on each call, so a value given
    // to SetConnectedAnchor does not last while a frame is being computed in this mode.
    if (m_AutoConfigureConnectedAnchor)
    {
        const Vector3f w = OwnTransform()->TransformPoint(m_Anchor);
        if (c == nullptr)
        {
            m_ConnectedAnchor = w;
            return w;
        }
        m_ConnectedAnchor = c->InverseTransformPoint(w);
    }
    // The stored value is local to the connected body, or already a world point when there is
    // none.
    return c != nullptr ? c->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

void Joint::SetupLocalFrames(NxJointDesc& desc, int flags, int side)
{
    Vector3f anchor, axis, normal;
    CalculateGlobalFrame(anchor, axis, normal);
    const Vector3f connectedAnchor = CalculateConnectedAnchor();
    Transform& t = *OwnTransform();
    // The own body sits in slot side and the other in the remaining slot: side 0 gives 1, side 1
    // gives 0.
    const int other = 1 - side;
    // The world offset is turned into the body's frame as a direction, not as a point, so scale
    // stays in it: at scale 2 without rotation, anchor (0, 1, 0) becomes (0, 2, 0).
    if (flags & 2)
        desc.localAnchor[side] = JointToNx(t.InverseTransformDirection(anchor - t.GetPosition()));
    if (flags & 1)
    {
        desc.localNormal[side] = JointToNx(t.InverseTransformDirection(normal));
        desc.localAxis[side] = JointToNx(t.InverseTransformDirection(axis));
    }
    Rigidbody* connected = ConnectedBodyTakingPart();
    Transform* c = connected != nullptr ? connected->GetTransformPtr() : nullptr;
    if (c != nullptr)
    {
        if (flags & 2)
            desc.localAnchor[other] = JointToNx(c->InverseTransformDirection(connectedAnchor - c->GetPosition()));
        if (flags & 1)
        {
            desc.localAxis[other] = JointToNx(c->InverseTransformDirection(axis));
            desc.localNormal[other] = JointToNx(c->InverseTransformDirection(normal));
        }
    }
    else
    {
        // With no connected body the world itself is the other frame, so world values go in
        // unconverted.
        if (flags & 2)
            desc.localAnchor[other] = JointToNx(connectedAnchor);
        if (flags & 1)
        {
            desc.localAxis[other] = JointToNx(axis);
            desc.localNormal[other] = JointToNx(normal);
        }
    }
}

bool Joint::FinalizeDescriptor(NxJointDesc& desc, int side)
{
    desc.maxForce = FiniteLimit(m_BreakForce);
    desc.maxTorque = FiniteLimit(m_BreakTorque);
    desc.userData = this;
    GameObject& gameObject = GetGameObject();
    Rigidbody* own = FirstBody(gameObject);
    if (own == nullptr)
    {
        // Every joint needs its game object's body; without one there is nothing to join.
        const std::string message = std::string("The joint on the game object '") + gameObject.GetName() +
                                    "' needs a Rigidbody on that game object; no joint is made.";
        LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, GetInstanceID(), 0);
        ReleaseJoint();
        return false;
    }
    // The actor must exist and stand at the transform's pose before it is compared and joined
    // below, since the local frames are computed from transforms.
    own->Create(true);
    own->SetPoseFromTransform();
    bool changed = false;
    if (desc.actor[side] != own->GetActor())
    {
        desc.actor[side] = own->GetActor();
        changed = true;
    }
    NxActor* otherActor = nullptr;
    if (Rigidbody* connected = ConnectedBodyTakingPart())
    {
        connected->Create(true);
        connected->SetPoseFromTransform();
        otherActor = connected->GetActor();
    }
    if (desc.actor[1 - side] != otherActor)
    {
        desc.actor[1 - side] = otherActor;
        changed = true;
    }
    // A live joint is not moved to other actors. Releasing it clears the pointer, which makes the
    // next test set up new frames and LoadOrCreate build a new joint.
    if (changed)
        ReleaseJoint();
    // A live joint with unchanged actors keeps the frames read back into desc, so calling Create
    // again does not shift its rest pose.
    if (m_LibraryJoint == nullptr || !m_FrameInitialized)
    {
        SetupLocalFrames(desc, 3, side);
        m_FrameInitialized = true;
    }
    return true;
}

void Joint::LoadOrCreate(const NxJointDesc& desc)
{
    if (m_LibraryJoint != nullptr)
        m_LibraryJoint->loadFromDesc(desc);
    else if (NxScene* scene = PhysicsManager::GetScene())
        m_LibraryJoint = scene->createJoint(desc);
}

bool Joint::CanApplyFrameChanges()
{
    GameObject* gameObject = GetGameObjectPtr();
    // Without a live joint a setter only stores its value; Create works out the frames from it
    // later.
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_LibraryJoint != nullptr;
}

// ---- Fixed joint ---------------------------------------------------------------------------------

namespace
{
void LockAll(NxD6JointDesc& desc)
{
    desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = NX_D6JOINT_MOTION_LOCKED;
}
}  // namespace

void FixedJoint::Create()
{
    // Locked before a live joint's descriptor is read back over it.
    NxD6JointDesc desc;
    LockAll(desc);
    // Reading back also brings the current actors, which lets FinalizeDescriptor see that they are
    // unchanged and keep the joint.
    if (m_LibraryJoint != nullptr && m_LibraryJoint->getState() == NX_JS_SIMULATING)
        m_LibraryJoint->saveToDesc(desc);
    if (FinalizeDescriptor(desc, 0))
        LoadOrCreate(desc);
}

void FixedJoint::ApplyFrameChanges(int flags)
{
    ApplyFrameChangesWith<NxD6JointDesc>(flags, [](NxD6JointDesc&) {});
}

// ---- Spring joint --------------------------------------------------------------------------------

void SpringJoint::ResetDefaults()
{
    // The four fields below have no initializers in the class, so they get their values here or
    // from a transfer.
    Super::ResetDefaults();
    m_MinDistance = 0;
    m_MaxDistance = 0.5f;
    m_Spring = 2;
    m_Damper = 0.2f;
}

void SpringJoint::Create()
{
    CreateWith<NxDistanceJointDesc>([this](NxDistanceJointDesc& desc) {
        desc.spring.spring = m_Spring;
        desc.spring.damper = m_Damper;
        // Limits given the wrong way round are ordered in the descriptor only: 2 and 0.5 become
        // 0.5 to 2, while the fields keep their values.
        desc.minDistance = std::min(m_MinDistance, m_MaxDistance);
        desc.maxDistance = std::max(m_MinDistance, m_MaxDistance);
        // The three flags are set on each Create, so bits read back from a live joint need no
        // clearing.
        desc.flags |= NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED | NX_DJF_SPRING_ENABLED;
    });
}

void SpringJoint::ApplyFrameChanges(int flags)
{
    ApplyFrameChangesWith<NxDistanceJointDesc>(flags, [](NxDistanceJointDesc&) {});
}

QUARN_IMPLEMENT_SERIALIZE(FixedJoint)
QUARN_IMPLEMENT_SERIALIZE(SpringJoint)
QUARN_IMPLEMENT_ABSTRACT_MODULE_ENGINE_CLASS(Joint, "Joint", kComponentClassID);
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(FixedJoint, "FixedJoint", kJointClassID, nullptr, nullptr, nullptr);
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(SpringJoint, "SpringJoint", kJointClassID, nullptr, nullptr, nullptr);
}  // namespace Quarn
