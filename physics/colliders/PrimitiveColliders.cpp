/*
 * Keeps box, sphere and capsule shapes in step with their stored dimensions and their transform.
 * The fields hold unscaled local values; the GetScaled functions turn them into library
 * dimensions, and Create, the setters, ScaleChanged and CreateCCDSkeleton draw on those functions,
 * so the scaling rule of a kind lives in one place. Pose changes take a second path: SetCenter and
 * TransformChanged end in FetchPoseFromTransform. Without a live shape the setters only store, and
 * a later Create picks the values up.
 */
#include "physics/colliders/PrimitiveColliders.h"

#include <algorithm>
#include <cmath>

#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/Log.h"
#include "render/renderers/BoundsQueries.h"

namespace
{
// Bit 8 is clear in both masks, so PrimitiveTransformChanged refreshes the pose without going on
// to ScaleChanged.
constexpr int kCenterChanged = (int)0x80000003;
constexpr int kSelfChanged = (int)0x80000000;

// Wraps the vertex and index arrays in a mesh description and gives null when there is no SDK.
// triangleCount counts triangles, not indices, so the index array holds three times as many
// entries.
NxCCDSkeleton* MakeSkeleton(const Vector3f* points, int pointCount, const uint32_t* triangles, int triangleCount)
{
    NxPhysicsSDK* sdk = PhysicsManager::GetSDK();
    if (sdk == nullptr)
        return nullptr;
    NxSimpleTriangleMesh mesh;
    mesh.numVertices = (NxU32)pointCount;
    mesh.numTriangles = (NxU32)triangleCount;
    mesh.points = points;
    mesh.triangles = triangles;
    return sdk->createCCDSkeleton(mesh);
}

// The shared reaction of the three kinds to a transform change.
template <class ColliderType>
void PrimitiveTransformChanged(ColliderType& collider, int changeMask)
{
    // The callers run the base's TransformChanged first, so the shape is looked up only after that
    // call.
    if (collider.GetShape() == nullptr)
        return;
    collider.FetchPoseFromTransform();
    // The pose is refreshed on each call, the dimensions only when bit 8 is set.
    if (changeMask & 8)
        collider.ScaleChanged();
}
}  // namespace

// ---- Box ---------------------------------------------------------------------------------------

BoxCollider::BoxCollider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_Center(0, 0, 0), m_Size(0, 0, 0) {}

// Writes the fields directly, unlike Reset, which goes through the setters so that a live shape
// follows.
void BoxCollider::ResetDefaults()
{
    Super::ResetDefaults();
    m_Center = Vector3f(0, 0, 0);
    m_Size = Vector3f(1, 1, 1);
}

void BoxCollider::Reset()
{
    Super::Reset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        // The bounds hold half lengths while m_Size holds full ones: an extent of (0.5, 1, 0.5)
        // gives a size of (1, 2, 1).
        SetSize(bounds.GetExtent() * 2.0f);
        SetCenter(bounds.GetCenter());
    }
    else
    {
        SetSize(Vector3f(1, 1, 1));
        SetCenter(Vector3f(0, 0, 0));
    }
}

void BoxCollider::OnAfterLoad(AwakeFromLoadMode mode)
{
    // Loading has overwritten the fields behind the shape's back; passing them through their own
    // setters brings the shape into line.
    if (m_Shape != nullptr)
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Super::OnAfterLoad(mode);
}

// The library takes half lengths, and the absolute value keeps them from going negative under a
// mirrored scale: size 2 at scale -3 gives |2 * -3 * 0.5| = 3.
Vector3f BoxCollider::GetScaledHalfExtents()
{
    Transform* transform = GetTransformPtr();
    const Vector3f s = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
    return Vector3f(std::fabs(m_Size.x * s.x * 0.5f), std::fabs(m_Size.y * s.y * 0.5f), std::fabs(m_Size.z * s.z * 0.5f));
}

void BoxCollider::Create(Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    NxBoxShapeDesc desc;
    const Vector3f h = GetScaledHalfExtents();
    desc.dimensions = NxVec3{h.x, h.y, h.z};
    FinalizeCreate(desc, true, ignoreRigidbody);
}

void BoxCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    const Vector3f h = GetScaledHalfExtents();
    m_Shape->setDimensions(NxVec3{h.x, h.y, h.z});
    // The skeleton is built from the scaled dimensions, so it has to be refreshed after they
    // change.
    UpdateCCDSkeleton();
}

void BoxCollider::SetSize(const Vector3f& size)
{
    m_Size = size;
    if (m_Shape == nullptr)
        return;
    const Vector3f h = GetScaledHalfExtents();
    m_Shape->setDimensions(NxVec3{h.x, h.y, h.z});
    // A new size can change how the body's mass is distributed, so the rigidbody is updated as
    // well as the shape.
    UpdateRigidbodyMass();
    UpdateCCDSkeleton();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    // The centre is part of the pose, not of the dimensions, so it travels the same path as a
    // moved transform.
    if (m_Shape != nullptr)
        TransformChanged(kCenterChanged);
}

bool BoxCollider::GetRelativeToParentPositionAndRotation(Transform& transform, Transform& bodyTransform, NxMat34& out)
{
    return GetRelativeToParentPositionAndRotationWithCenter(transform, bodyTransform, m_Center, out);
}

void BoxCollider::TransformChanged(int changeMask)
{
    Super::TransformChanged(changeMask);
    PrimitiveTransformChanged(*this, changeMask);
}

void BoxCollider::FetchPoseFromTransform()
{
    SetStaticPoseWithCenter(m_Center);
}

NxCCDSkeleton* BoxCollider::CreateCCDSkeleton(float scale)
{
    const Vector3f h = GetScaledHalfExtents() * scale;
    const float a = h.x, b = h.y, c = h.z;
    // The index encodes the corner: bit 0 set means +z, bit 1 set means +y, bit 2 set means -x.
    // Corner 5 (binary 101) is therefore (-a, -b, c). The triangle table depends on this order.
    const Vector3f points[8] = {{a, -b, -c}, {a, -b, c}, {a, b, -c}, {a, b, c},
                                {-a, -b, -c}, {-a, -b, c}, {-a, b, -c}, {-a, b, c}};
    // Two triangles for each of the six faces, beginning with the +x face made of corners 0 to 3.
    static const uint32_t kTriangles[36] = {0, 1, 3, 0, 3, 2, 3, 7, 6, 3, 6, 2, 1, 5, 7, 1, 7, 3,
                                          4, 6, 7, 4, 7, 5, 1, 0, 4, 5, 1, 4, 4, 0, 2, 4, 2, 6};
    return MakeSkeleton(points, 8, kTriangles, 12);
}

QUARN_IMPLEMENT_SERIALIZE(BoxCollider)
QUARN_IMPLEMENT_ENGINE_CLASS(BoxCollider, nullptr, nullptr, nullptr);

// ---- Sphere ------------------------------------------------------------------------------------

SphereCollider::SphereCollider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_Center(0, 0, 0) {}

void SphereCollider::ResetDefaults()
{
    Super::ResetDefaults();
    m_Radius = 0.5f;
    m_Center = Vector3f(0, 0, 0);
}

void SphereCollider::Reset()
{
    Super::Reset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        const Vector3f& e = bounds.GetExtent();
        // The longest half side becomes the radius: extents (1, 2, 1) give 2. The corners of the
        // bounds can still lie outside the sphere.
        SetRadius(std::max(e.x, std::max(e.y, e.z)));
        SetCenter(bounds.GetCenter());
    }
    else
    {
        SetRadius(0.5f);
        SetCenter(Vector3f(0, 0, 0));
    }
}

void SphereCollider::OnAfterLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Super::OnAfterLoad(mode);
}

float SphereCollider::GetScaledRadius()
{
    Transform* transform = GetTransformPtr();
    const Vector3f s = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
    // A sphere cannot be stretched, so the axis with the largest absolute scale decides: radius
    // 0.5 under scale (1, -3, 2) becomes 1.5.
    const float largest = std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
    return std::max(1e-5f, std::fabs(m_Radius * largest));
}

AABB SphereCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Super::GetBounds();
    Transform* transform = GetTransformPtr();
    const float r = GetScaledRadius();
    // A sphere looks the same under any rotation, so the scaled radius serves as the extent on all
    // three axes.
    return AABB(transform->TransformPoint(m_Center), Vector3f(r, r, r));
}

void SphereCollider::Create(Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    NxSphereShapeDesc desc;
    desc.radius = GetScaledRadius();
    FinalizeCreate(desc, true, ignoreRigidbody);
}

void SphereCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    m_Shape->setRadius(GetScaledRadius());
    UpdateCCDSkeleton();
}

void SphereCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    m_Shape->setRadius(GetScaledRadius());
    UpdateRigidbodyMass();
    UpdateCCDSkeleton();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kCenterChanged);
}

bool SphereCollider::GetRelativeToParentPositionAndRotation(Transform& transform, Transform& bodyTransform, NxMat34& out)
{
    return GetRelativeToParentPositionAndRotationWithCenter(transform, bodyTransform, m_Center, out);
}

void SphereCollider::TransformChanged(int changeMask)
{
    Super::TransformChanged(changeMask);
    PrimitiveTransformChanged(*this, changeMask);
}

void SphereCollider::FetchPoseFromTransform()
{
    SetStaticPoseWithCenter(m_Center);
}

NxCCDSkeleton* SphereCollider::CreateCCDSkeleton(float scale)
{
    const float a = GetScaledRadius() * scale;
    // An octahedron with its tips on the sphere: 0 is the bottom, 1 to 4 run around the equator, 5
    // is the top.
    const Vector3f points[6] = {{0, -a, 0}, {-a, 0, 0}, {0, 0, -a}, {a, 0, 0}, {0, 0, a}, {0, a, 0}};
    static const uint32_t kTriangles[24] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4};
    return MakeSkeleton(points, 6, kTriangles, 8);
}

QUARN_IMPLEMENT_SERIALIZE(SphereCollider)
QUARN_IMPLEMENT_ENGINE_CLASS(SphereCollider, nullptr, nullptr, nullptr);

// ---- Capsule -----------------------------------------------------------------------------------

namespace
{
// The library's capsule lies along its local Y axis; this turns it onto the chosen axis.
Quaternionf DirectionRotation(int direction)
{
    // A quarter turn about Z lays the Y axis along X.
    if (direction == 0)
        return Quaternionf(0, 0, 0.70710677f, 0.70710677f);
    // A quarter turn about X lays the Y axis along Z.
    if (direction == 2)
        return Quaternionf(0.70710677f, 0, 0, 0.70710677f);
    // Any other value keeps the capsule on Y: this is a half turn about X, which swaps its two
    // equal ends.
    return Quaternionf(1, 0, 0, -4.371139e-8f);
}
}  // namespace

CapsuleCollider::CapsuleCollider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_Center(0, 0, 0) {}

void CapsuleCollider::ResetDefaults()
{
    Super::ResetDefaults();
    m_Radius = 0.5f;
    m_Height = 1;
    m_Direction = 1;
    m_Center = Vector3f(0, 0, 0);
}

void CapsuleCollider::Reset()
{
    Super::Reset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        const Vector3f& e = bounds.GetExtent();
        // The capsule stands along Y here, so the wider of the two horizontal extents is its
        // radius and the full Y length its height.
        SetRadius(std::max(e.x, e.z));
        SetHeight(2 * e.y);
        SetCenter(bounds.GetCenter());
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(1);
        SetCenter(Vector3f(0, 0, 0));
    }
}

void CapsuleCollider::OnAfterLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        // Follows SetRadius because the cylinder height given to the shape is what remains after
        // taking off twice the radius.
        SetHeight(m_Height);
        SetCenter(m_Center);
        TransformChanged(kSelfChanged);
    }
    Super::OnAfterLoad(mode);
}

Vector2f CapsuleCollider::GetScaledRadiusAndHeight()
{
    Transform* transform = GetTransformPtr();
    const Vector3f s = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
    const float r = std::max(std::fabs(s.x), std::fabs(s.z)) * m_Radius;
    const float radius = std::max(1e-5f, r);
    // m_Height includes the round caps, the library's height does not. Radius 0.5 and height 2
    // under scale (1, 2, 3) give r = 1.5 and 4 - 2 * 1.5 = 1. When the caps use up the whole
    // height, as with radius 0.5 and height 1 unscaled, 1e-5 is left and the shape is practically
    // a sphere.
    const float height = std::max(1e-5f, std::max(1e-5f, std::fabs(s.y * m_Height)) - 2 * r);
    return Vector2f(radius, height);
}

Matrix4x4f CapsuleCollider::GetWorldPoseMatrix()
{
    Transform* transform = GetTransformPtr();
    Matrix4x4f pose;
    // TransformPoint applies the scale to the centre, but the matrix itself holds only translation
    // and rotation; the scale is already in the radius and height.
    pose.SetTR(transform->TransformPoint(m_Center), transform->GetRotation() * DirectionRotation(m_Direction));
    return pose;
}

AABB CapsuleCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Super::GetBounds();
    const Vector2f rh = GetScaledRadiusAndHeight();
    const Matrix4x4f pose = GetWorldPoseMatrix();
    // Boxes the two ends of the inner segment, then grows the box by the radius on each axis,
    // which covers the caps at any tilt. Upright with radius 0.5 and cylinder height 1, the half
    // height is 0.5 + 0.5 = 1.
    AABB box(pose.MultiplyPoint3(Vector3f(0, -rh.y * 0.5f, 0)), Vector3f(0, 0, 0));
    box.Encapsulate(pose.MultiplyPoint3(Vector3f(0, rh.y * 0.5f, 0)));
    return AABB(box.GetCenter(), box.GetExtent() + Vector3f(rh.x, rh.x, rh.x));
}

void CapsuleCollider::Create(Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    NxCapsuleShapeDesc desc;
    const Vector2f rh = GetScaledRadiusAndHeight();
    desc.radius = rh.x;
    desc.height = rh.y;
    desc.flags = 0;
    FinalizeCreate(desc, true, ignoreRigidbody);
}

void CapsuleCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    // Radius and cylinder height come from one calculation, so both are written after a scale
    // change.
    const Vector2f rh = GetScaledRadiusAndHeight();
    m_Shape->setRadius(rh.x);
    m_Shape->setHeight(rh.y);
    UpdateCCDSkeleton();
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    m_Shape->setRadius(GetScaledRadiusAndHeight().x);
    UpdateRigidbodyMass();
    UpdateCCDSkeleton();
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
    if (m_Shape == nullptr)
        return;
    m_Shape->setHeight(GetScaledRadiusAndHeight().y);
    UpdateRigidbodyMass();
    UpdateCCDSkeleton();
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kCenterChanged);
}

bool CapsuleCollider::GetRelativeToParentPositionAndRotation(Transform& transform, Transform& bodyTransform, NxMat34& out)
{
    // The shared helper for a centre knows nothing of the direction, so the full world pose is
    // brought into the body's unscaled space instead.
    Matrix4x4f relative = bodyTransform.GetWorldToLocalMatrixNoScale();
    relative.MultiplyInPlace(GetWorldPoseMatrix());
    return PoseFromMatrix(relative, out);
}

void CapsuleCollider::TransformChanged(int changeMask)
{
    Super::TransformChanged(changeMask);
    PrimitiveTransformChanged(*this, changeMask);
}

void CapsuleCollider::FetchPoseFromTransform()
{
    Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    // The same pose as GetWorldPoseMatrix, built from the quaternion without a detour through a
    // matrix.
    m_Shape->setGlobalPose(
        MakePose(transform->GetRotation() * DirectionRotation(m_Direction), transform->TransformPoint(m_Center)));
}

NxCCDSkeleton* CapsuleCollider::CreateCCDSkeleton(float scale)
{
    const Vector2f rh = GetScaledRadiusAndHeight();
    const float a = rh.x * scale, h = rh.y * scale;
    const Vector3f points[10] = {{0, -a - h, 0}, {-a, -h, 0}, {0, -h, -a}, {a, -h, 0}, {0, -h, a},
                                 {-a, h, 0},     {0, h, -a},  {a, h, 0},   {0, h, a},  {0, a + h, 0}};
    // Point 0 is the bottom pole, 1 to 4 the lower ring, 5 to 8 the upper ring and 9 the top pole:
    // four triangles close each end and eight form the sides.
    static const uint32_t kTriangles[48] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3,
                                          3, 7, 8, 3, 8, 4, 4, 8, 5, 4, 5, 1, 9, 6, 5, 9, 7, 6, 9, 8, 7, 9, 5, 8};
    return MakeSkeleton(points, 10, kTriangles, 16);
}

QUARN_IMPLEMENT_SERIALIZE(CapsuleCollider)
QUARN_IMPLEMENT_ENGINE_CLASS(CapsuleCollider, nullptr, nullptr, nullptr);
