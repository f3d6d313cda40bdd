/*
 * Models a downward ray as a very thin swept capsule that starts at m_Center and runs m_Length
 * along the local -Y axis. The capsule is positioned by its middle, so GetWorldPoseMatrix derives
 * that point from both fields, and both pose paths, relative to a body or in the world, start from
 * it. Transform changes arrive as a message registered in InitializeClass and are handled here
 * without the base's version.
 */
#include "physics/colliders/RaycastCollider.h"

#include <algorithm>
#include <cmath>

#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "render/renderers/BoundsQueries.h"
#include "physics/Rigidbody.h"

namespace
{
// The capsule lies along its local Y axis; a half turn about X points it down the local -Y.
constexpr Quaternionf kHalfTurnX(1, 0, 0, -4.371139e-8f);
}  // namespace

RaycastCollider::RaycastCollider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

void RaycastCollider::ResetDefaults()
{
    Super::ResetDefaults();
    m_Length = 1;
    m_Center = Vector3f(0, 0, 0);
}

void RaycastCollider::Reset()
{
    Super::Reset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        // The Y extent is half the height of the bounds, so a ray from their centre ends at their
        // bottom: height 2 gives length 1.
        SetLength(bounds.GetExtent().y);
        SetCenter(bounds.GetCenter());
    }
    else
    {
        SetLength(1);
        SetCenter(Vector3f(0, 0, 0));
    }
}

void RaycastCollider::OnAfterLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        SetLength(m_Length);
        // Comes after SetLength because the pose it applies depends on the length as well as on
        // the centre.
        SetCenter(m_Center);
    }
    Super::OnAfterLoad(mode);
}

float RaycastCollider::GetScaledLength()
{
    Transform* transform = GetTransformPtr();
    const float sy = transform != nullptr ? transform->GetLossyScale().y : 1.0f;
    // Only the Y scale matters, as the ray runs along Y. The lower limit keeps the height above
    // zero for a zero length or scale.
    return std::max(1e-5f, std::fabs(sy * m_Length));
}

Matrix4x4f RaycastCollider::GetWorldPoseMatrix()
{
    Transform* transform = GetTransformPtr();
    Matrix4x4f pose;
    // The middle lies half a length below the start: centre 0 and length 2 put it at y = -1, so
    // the ray spans 0 to -2. The unscaled length is right here because TransformPoint applies the
    // scale.
    pose.SetTR(transform->TransformPoint(Vector3f(m_Center.x, m_Center.y - 0.5f * m_Length, m_Center.z)),
               transform->GetRotation() * kHalfTurnX);
    return pose;
}

void RaycastCollider::Create(Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    NxCapsuleShapeDesc desc;
    // The radius is fixed at creation and not scaled; later updates touch only the height and the
    // pose.
    desc.radius = m_IsTrigger ? 0.05f : 1e-5f;
    desc.height = GetScaledLength();
    // Makes the library treat the capsule as a sphere swept along its +Y axis, which is why the
    // half turn in the pose matters. The flag is added to the descriptor's defaults.
    desc.flags |= NX_SWEPT_SHAPE;
    FinalizeCreate(desc, true, ignoreRigidbody);
}

void RaycastCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
        m_Shape->setHeight(GetScaledLength());
}

void RaycastCollider::SetLength(float length)
{
    m_Length = length;
    if (m_Shape != nullptr)
        m_Shape->setHeight(GetScaledLength());
}

void RaycastCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    // Bit 8 is clear in 3, so this moves the shape without setting its height again.
    if (m_Shape != nullptr)
        TransformChanged(3);
}

bool RaycastCollider::GetRelativeToParentPositionAndRotation(Transform&, Transform& bodyTransform, NxMat34& out)
{
    Matrix4x4f relative = bodyTransform.GetWorldToLocalMatrixNoScale();
    relative.MultiplyInPlace(GetWorldPoseMatrix());
    return PoseFromMatrix(relative, out);
}

void RaycastCollider::TransformChanged(int changeMask)
{
    // The base's re-creation on a parent change is not run for rays.
    if (m_Shape == nullptr)
        return;
    Rigidbody* body = GetRigidbody();
    Transform* transform = GetTransformPtr();
    NxMat34 relative;
    if (body != nullptr && transform != nullptr && body->GetTransformPtr() != nullptr)
    {
        // On a body the shape's pose is relative to that body. If no pose can be made from the
        // matrix, the previous one stays.
        if (GetRelativeToParentPositionAndRotation(*transform, *body->GetTransformPtr(), relative))
            m_Shape->setLocalPose(relative);
    }
    else
        FetchPoseFromTransform();
    if (changeMask & 8)
        ScaleChanged();
}

void RaycastCollider::FetchPoseFromTransform()
{
    Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    NxMat34 pose;
    if (PoseFromMatrix(GetWorldPoseMatrix(), pose))
        m_Shape->setGlobalPose(pose);
}

namespace
{
void OnRaycastColliderTransformChanged(void* receiver, int, MessageData& data)
{
    // The message carries the change mask as its integer, which is why the handler is registered
    // with kIntMessageParameter.
    static_cast<RaycastCollider*>(receiver)->TransformChanged(data.GetInt());
}
}  // namespace

void RaycastCollider::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &OnRaycastColliderTransformChanged, kIntMessageParameter);
}

QUARN_IMPLEMENT_SERIALIZE(RaycastCollider)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(RaycastCollider, "RaycastCollider", kColliderClassID, &RaycastCollider::InitializeClass,
                                    nullptr, nullptr);
