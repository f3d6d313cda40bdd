/*
 * Ties a collider component to a PhysX shape held in m_Shape, which is null while no shape exists.
 * Creation looks for the nearest active Rigidbody at or above the object: with one, the shape
 * joins that body's actor; without one, it gets a static actor of its own. That choice drives the
 * rest, since poses are then set relative to the body or globally, and cleanup releases either the
 * shape or the whole actor. The actor's userData tells the two cases apart: it is read as the
 * owning Rigidbody and is null for a static actor.
 */
#include "physics/Collider.h"

#include <cmath>
#include <string>

#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "foundation/Log.h"
#include "foundation/math/Ray.h"
#include "physics/PhysicMaterial.h"
#include "physics/Rigidbody.h"

// Copies the upper 3x3 part row by row, so row 1, column 2 lands in M[5], and takes the
// translation from column 3. out is already overwritten when the finite check fails, so its
// contents must not be used after a false return.
bool PoseFromMatrix(const Matrix4x4f& matrix, NxMat34& out)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out.M[row * 3 + column] = matrix.Get(row, column);
    out.t = NxVec3{matrix.Get(0, 3), matrix.Get(1, 3), matrix.Get(2, 3)};
    if (!out.IsFinite())
    {
        ErrorString("Invalid parameter because it was infinity or nan.");
        return false;
    }
    return true;
}

NxMat34 MakePose(const Quaternionf& rotation, const Vector3f& position)
{
    return NxMat34::FromQuat(NxQuat{rotation.x, rotation.y, rotation.z, rotation.w}, NxVec3{position.x, position.y, position.z});
}

Collider::Collider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

Collider::~Collider()
{
    Cleanup();
}

Transform* Collider::GetTransformPtr() const
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
}

// Brings the shape in line with the loaded fields. An inactive or disabled collider loses its
// shape, an existing shape gets its material and trigger state pushed again, and a missing one is
// created.
void Collider::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    if (!IsActive() || !m_Enabled)
    {
        Cleanup();
        return;
    }
    if (m_Shape != nullptr)
    {
        // Asked first because SetMaterial logs an error for types without material support.
        if (SupportsMaterial())
            SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    if (m_Shape == nullptr)
        Create(nullptr);
}

void Collider::Deactivate(int deactivateOperation)
{
    Cleanup();
    Super::Deactivate(deactivateOperation);
}

// Walks from the collider's own object up through its parents and returns the first Rigidbody on
// an active object. ignoreRigidbody and bodies on inactive objects are passed over, and the search
// goes on above them.
Rigidbody* Collider::FindNewAttachedRigidbody(Rigidbody* ignoreRigidbody)
{
    for (Transform* transform = GetTransformPtr(); transform != nullptr; transform = transform->GetParent())
    {
        Quarn::GameObject* gameObject = transform->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        Rigidbody* body = static_cast<Rigidbody*>(Quarn::FindComponentOfClass(*gameObject, kRigidbodyClassID));
        if (body != nullptr && body != ignoreRigidbody && gameObject->IsActiveInHierarchy())
            return body;
    }
    return nullptr;
}

// Gives null both when there is no shape and when the shape sits on a static actor.
Rigidbody* Collider::GetRigidbody() const
{
    return m_Shape != nullptr ? static_cast<Rigidbody*>(m_Shape->getActor().userData) : nullptr;
}

Object* Collider::GetRigidbodyObject() const
{
    return m_Shape != nullptr ? static_cast<Object*>(m_Shape->getActor().userData) : nullptr;
}

// Falls back to index 0, the PhysX default material, when the reference resolves to nothing or the
// material's index is negative.
int Collider::MaterialIndexOf(const PPtr<PhysicMaterial>& material) const
{
    PhysicMaterial* resolved = material.Dereference();
    return resolved != nullptr && resolved->GetMaterialIndex() >= 0 ? resolved->GetMaterialIndex() : 0;
}

// Adds the settings shared by collider types to desc, then creates the shape on a body or on a new
// static actor. The trigger flags, material and group must be in desc before isValid and creation,
// which take them from there.
bool Collider::FinalizeCreate(NxShapeDesc& desc, bool applyMaterial, Rigidbody* ignoreRigidbody)
{
    NxScene* scene = PhysicsManager::GetScene();
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (scene == nullptr || gameObject == nullptr)
        return false;
    if (m_IsTrigger)
    {
        desc.shapeFlags |= NX_TRIGGER_ENABLE;
        if (!RaycastsHitTriggers())
            desc.shapeFlags |= NX_SF_DISABLE_RAYCASTING;
    }
    Rigidbody* body = FindNewAttachedRigidbody(ignoreRigidbody);
    desc.userData = this;
    if (applyMaterial)
        desc.materialIndex = (NxMaterialIndex)MaterialIndexOf(m_Material);
    desc.group = (NxCollisionGroup)gameObject->GetLayer();
    if (!desc.isValid())
    {
        LogMessage("This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.", 0,
                   "", __LINE__, kLogModeError, GetInstanceID(), 0);
        return false;
    }
    if (body != nullptr)
        return FinalizeCreateOnBody(desc, *body);
    NxActorDesc actorDesc;
    actorDesc.shape = &desc;
    NxActor* actor = scene->createActor(actorDesc);
    if (actor == nullptr)
    {
        LogMessage("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?", 0, "",
                   __LINE__, kLogModeError, GetInstanceID(), 0);
        return false;
    }
    // The actor was described with a single shape, so the first entry is this collider's.
    m_Shape = actor->getShapes()[0];
    // The actor descriptor carried no pose, so the new actor is moved to the transform here. This
    // and the mask call both need m_Shape to be set.
    FetchPoseFromTransform();
    SetSupportedMessageMask(gameObject->GetSupportedMessages());
    return true;
}

bool Collider::FinalizeCreateOnBody(NxShapeDesc& desc, Rigidbody& body)
{
    // Mode 0 adds no skeleton, any other mode adds one, and mode 2 also turns on detection between
    // dynamic shapes.
    if (body.GetCollisionDetectionMode() != 0)
    {
        if (body.GetCollisionDetectionMode() == 2)
            desc.shapeFlags |= NX_SF_DYNAMIC_DYNAMIC_CCD;
        desc.ccdSkeleton = CreateCCDSkeleton(0.5f);
    }
    // Has to come before GetActor, because the shape is added to the actor the body holds.
    body.Create(true);
    Transform* transform = GetTransformPtr();
    Transform* bodyTransform = body.GetTransformPtr();
    NxActor* actor = body.GetActor();
    if (actor == nullptr)
    {
        LogMessage("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?", 0, "",
                   __LINE__, kLogModeError, GetInstanceID(), 0);
        return false;
    }
    if (transform == nullptr || bodyTransform == nullptr ||
        !GetRelativeToParentPositionAndRotation(*transform, *bodyTransform, desc.localPose))
        return false;
    m_Shape = actor->createShape(desc);
    if (m_Shape == nullptr)
        return false;
    // Triggers and raycast colliders do not prompt a new mass distribution.
    if (!m_IsTrigger && GetClassID() != kRaycastColliderClassID)
        body.UpdateMassDistribution();
    return true;
}

void Collider::UpdateRigidbodyMass()
{
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassDistribution();
}

// Returns true whenever the shape belongs to a body, even if the relative pose was not finite and
// the old one was kept. Callers then skip setGlobalPose, which would move the whole actor and not
// just this shape.
bool Collider::SetPoseOnBody()
{
    Rigidbody* body = GetRigidbody();
    Transform* transform = GetTransformPtr();
    if (body == nullptr || transform == nullptr || body->GetTransformPtr() == nullptr)
        return false;
    NxMat34 relative;
    if (GetRelativeToParentPositionAndRotation(*transform, *body->GetTransformPtr(), relative))
        m_Shape->setLocalPose(relative);
    return true;
}

// Skeleton and actor are fetched through the shape before it is released, and the skeleton goes
// last, once the shape no longer refers to it. A second call finds m_Shape null and does nothing.
void Collider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    NxCCDSkeleton* skeleton = m_Shape->getCCDSkeleton();
    NxShape* shape = m_Shape;
    NxActor& actor = m_Shape->getActor();
    m_Shape = nullptr;
    // A dynamic actor belongs to a Rigidbody and may carry other shapes, so only this one is
    // removed. A static actor was made for this collider alone and goes with it.
    if (actor.isDynamic())
        actor.releaseShape(*shape);
    else
        actor.getScene().releaseActor(actor);
    if (skeleton != nullptr && PhysicsManager::GetSDK() != nullptr)
        PhysicsManager::GetSDK()->releaseCCDSkeleton(*skeleton);
}

void Collider::ReCreate()
{
    if (m_Shape == nullptr)
        return;
    Cleanup();
    Create(nullptr);
}

NxShape* Collider::CreateIfNeeded()
{
    if (m_Shape == nullptr && IsActive() && m_Enabled)
        Create(nullptr);
    return m_Shape;
}

void Collider::CreateIfActiveAndEnabled(Rigidbody* ignoreRigidbody)
{
    if (IsActive() && m_Enabled)
        Create(ignoreRigidbody);
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // Stored before the two calls because CreateIfNeeded reads it: after disabling, Cleanup
    // removes the shape and nothing replaces it.
    m_Enabled = enabled;
    Cleanup();
    CreateIfNeeded();
}

void Collider::SetIsTrigger(bool isTrigger)
{
    // Kept even without a shape, so that FinalizeCreate can apply it later.
    m_IsTrigger = isTrigger;
    if (m_Shape == nullptr)
        return;
    m_Shape->setFlag(NX_TRIGGER_ENABLE, isTrigger);
    m_Shape->setFlag(NX_SF_DISABLE_RAYCASTING, isTrigger && !RaycastsHitTriggers());
    UpdateRigidbodyMass();
}

// For an unsupported type the error is only a report: the reference is still stored and handed to
// an existing shape.
void Collider::SetMaterial(const PPtr<PhysicMaterial>& material)
{
    if (!SupportsMaterial())
    {
        std::string message = std::string("Setting the Material property is not supported for Colliders of type ") +
                              GetClassName() + ".";
        LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, GetInstanceID(), 0);
    }
    m_Material = material;
    if (m_Shape != nullptr)
        m_Shape->setMaterial((NxMaterialIndex)MaterialIndexOf(material));
}

// Touches static actors only, since a non-null userData marks a Rigidbody's actor. Bit 0 outranks
// bit 1: masks 1 and 3 give group 2, mask 2 gives group 1 and mask 4 gives group 0.
void Collider::SetSupportedMessageMask(uint32_t mask)
{
    if (m_Shape == nullptr || m_Shape->getActor().userData != nullptr)
        return;
    m_Shape->getActor().setGroup((mask & 1) ? 2 : (mask & 2) ? 1 : 0);
}

bool Collider::GetRelativeToParentPositionAndRotationWithCenter(Transform& transform, Transform& bodyTransform,
                                                                const Vector3f& center, NxMat34& out)
{
    Matrix4x4f relative;
    relative.SetIdentity();
    // On the body's own transform with a zero center the pose stays the identity. With center (0,
    // 1, 0) there, at unit scale, the point goes to world space and back, giving translation (0,
    // 1, 0) and no rotation.
    if (&transform != &bodyTransform || !(center == Vector3f(0, 0, 0)))
    {
        Matrix4x4f world;
        world.SetTR(transform.TransformPoint(center), transform.GetRotation());
        relative = bodyTransform.GetWorldToLocalMatrixNoScale();
        relative.MultiplyInPlace(world);
    }
    return PoseFromMatrix(relative, out);
}

bool Collider::GetRelativeToParentPositionAndRotation(Transform& transform, Transform& bodyTransform, NxMat34& out)
{
    return GetRelativeToParentPositionAndRotationWithCenter(transform, bodyTransform, Vector3f(0, 0, 0), out);
}

void Collider::FetchPoseFromTransform()
{
    Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr || SetPoseOnBody())
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    m_Shape->setGlobalPose(MakePose(rotation, position));
}

void Collider::SetStaticPoseWithCenter(const Vector3f& center)
{
    Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr || SetPoseOnBody())
        return;
    m_Shape->setGlobalPose(MakePose(transform->GetRotation(), transform->TransformPoint(center)));
}

void Collider::TransformChanged(int changeMask)
{
    // A change of parent can move the shape to another body.
    if (m_Shape != nullptr && (changeMask & 0x20) && GetRigidbody() != FindNewAttachedRigidbody(nullptr))
        ReCreate();
}

// Turns the min and max corners into center and half size: min (1, 0, 0) and max (3, 4, 6) give
// center (2, 2, 3) and extents (1, 2, 3). Without a shape the box has zero size at the transform's
// position, or at the origin if there is no transform.
AABB Collider::GetBounds()
{
    if (m_Shape != nullptr)
    {
        NxBounds3 bounds;
        m_Shape->getWorldBounds(bounds);
        const Vector3f lo(bounds.min.x, bounds.min.y, bounds.min.z), hi(bounds.max.x, bounds.max.y, bounds.max.z);
        return AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    }
    Transform* transform = GetTransformPtr();
    return AABB(transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void Collider::UpdateCCDSkeleton()
{
    Rigidbody* body = GetRigidbody();
    if (m_Shape == nullptr || body == nullptr || body->GetCollisionDetectionMode() == 0)
        return;
    NxCCDSkeleton* previous = m_Shape->getCCDSkeleton();
    // The new skeleton is attached before the old one is released, so the shape does not point at
    // a released one.
    m_Shape->setCCDSkeleton(CreateCCDSkeleton(0.5f));
    if (previous != nullptr && PhysicsManager::GetSDK() != nullptr)
        PhysicsManager::GetSDK()->releaseCCDSkeleton(*previous);
}

bool Collider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit)
{
    if (m_Shape == nullptr)
        return false;
    const NxRay nxRay{{ray.origin.x, ray.origin.y, ray.origin.z}, {ray.direction.x, ray.direction.y, ray.direction.z}};
    NxRaycastHit result;
    // An infinite distance is replaced by the largest value PhysX accepts. On a miss, hit is left
    // unchanged.
    if (!m_Shape->raycast(nxRay, std::isinf(maxDistance) ? NX_MAX_REAL : maxDistance, 0xFFFFFFFF, result, false))
        return false;
    ConvertRaycastHit(result, hit);
    return true;
}

namespace
{
// The shape holds the layer as its collision group, set at creation, so a later layer change has
// to be copied over.
void OnLayersChanged(void* receiver, int, MessageData&)
{
    Collider& collider = *static_cast<Collider*>(receiver);
    if (collider.GetShape() != nullptr && collider.GetGameObjectPtr() != nullptr)
        collider.GetShape()->setGroup((NxCollisionGroup)collider.GetGameObject().GetLayer());
}

void OnForceRecreate(void* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->CreateIfActiveAndEnabled(nullptr);
}

void OnTransformChanged(void* receiver, int, MessageData& data)
{
    // The manager's own pose write-back moves bodies, not shapes relative to them.
    if (PhysicsManager::IsTransformSyncEnabled())
        static_cast<Collider*>(receiver)->TransformChanged(data.GetInt());
}
}  // namespace

// Only the transform message is registered with an int parameter, the change mask that
// OnTransformChanged reads through GetInt; the two must stay in step.
void Collider::InitializeClass()
{
    RegisterMessageHandler(kClassID, kLayerChanged, &OnLayersChanged, 0);
    RegisterMessageHandler(kClassID, kForceRecreateCollider, &OnForceRecreate, 0);
    RegisterMessageHandler(kClassID, kTransformChanged, &OnTransformChanged, kIntMessageParameter);
}

QUARN_IMPLEMENT_SERIALIZE(Collider)
QUARN_IMPLEMENT_ABSTRACT_ENGINE_CLASS(Collider, &Collider::InitializeClass, nullptr, nullptr);
