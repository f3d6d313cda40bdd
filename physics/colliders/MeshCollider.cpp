/*
 * Builds a physics shape from a render mesh and rebuilds it when the mesh, an option or the
 * transform's scale changes. The setters, OnAfterLoad and ScaleChanged lead to Create, which drops
 * the old shape, picks shared or privately cooked data and hands it through CreateShapeFromNxMesh
 * to the base's FinalizeCreate. m_CookedMesh, m_CookedConvex and m_OwnsCookedMesh describe that
 * data together and have to change together, because ReleaseCookedMesh relies on them.
 */
#include "physics/colliders/MeshCollider.h"

#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "physics/PhysicsModule.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshFilter.h"

MeshCollider::MeshCollider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_MeshNode(this) {}

MeshCollider::~MeshCollider()
{
    // In a destructor the virtual call resolves to this class's Cleanup, so the cooked mesh is
    // dealt with while the members still exist.
    Cleanup();
}

void MeshCollider::ResetDefaults()
{
    Super::ResetDefaults();
    // A new collider takes its game object's mesh.
    if (Quarn::GameObject* gameObject = GetGameObjectPtr(); gameObject != nullptr && m_Mesh.GetInstanceID() == 0)
    {
        if (auto* filter = static_cast<MeshFilter*>(Quarn::FindComponentOfClass(*gameObject, kMeshFilterClassID)))
            SetSharedMesh(filter->GetSharedMesh());
    }
    m_SmoothSphereCollisions = false;
    m_Convex = false;
}

void MeshCollider::OnAfterLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        // What was built is read back from the live shape, so a loaded m_Convex that differs from
        // it forces a rebuild.
        if ((m_Shape->getType() == NX_SHAPE_CONVEX) != m_Convex)
            Create(nullptr);
        // Tested for null again because the Create above can end without a shape.
        if (m_Shape != nullptr && ((m_Shape->getMeshFlags() & 1) != 0) != m_SmoothSphereCollisions)
            Create(nullptr);
        SetSharedMesh(m_Mesh);
    }
    Super::OnAfterLoad(mode);
}

void MeshCollider::ReleaseCookedMesh()
{
    NxPhysicsSDK* sdk = PhysicsManager::GetSDK();
    // Shared data belongs to the mesh, so for it the pointer is merely dropped.
    if (m_CookedMesh != nullptr && m_OwnsCookedMesh && sdk != nullptr)
    {
        // m_CookedConvex picks the release call, not m_Convex: SetConvex has already written the
        // new m_Convex when Create cleans up the old data.
        if (m_CookedConvex)
            sdk->releaseConvexMesh(*static_cast<NxConvexMesh*>(m_CookedMesh));
        else
            sdk->releaseTriangleMesh(*static_cast<NxTriangleMesh*>(m_CookedMesh));
    }
    m_CookedMesh = nullptr;
    m_OwnsCookedMesh = false;
}

void MeshCollider::Cleanup()
{
    m_MeshNode.Unlink();
    // The base removes the shape first, since the shape refers to the cooked mesh released next.
    Super::Cleanup();
    ReleaseCookedMesh();
}

void MeshCollider::Create(Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr || m_CookedMesh != nullptr)
        Cleanup();
    Mesh* mesh = m_Mesh.Dereference();
    if (mesh == nullptr)
    {
        m_BuiltFromMesh = 0;
        return;
    }
    m_BuiltFromMesh = mesh->GetInstanceID();
    if (mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return;
    Transform* transform = GetTransformPtr();
    Matrix4x4f scale;
    scale.SetIdentity();
    int kind = transform != nullptr ? transform->GetWorldScaleMatrixAndKind(scale) : 0;
    int scaleFlags = kind == 0 ? 0 : kind == kUniformScaleTransformKind ? kCookScaleUniform : kCookScaleNonUniform;
    // A negative determinant means the scale mirrors the mesh: (-1, 1, 1) gives -1 and sets the
    // flag, (-1, -1, 1) gives 1 and does not.
    if (kind != 0 && scale.GetDeterminant() < 0)
        scaleFlags |= kCookScaleMirrored;
    const CollisionMeshCache* shared = mesh->GetCollisionMeshCache();
    const bool ownCooking = kind != 0 || (shared != nullptr && shared->IsChanged());
    void* cooked = nullptr;
    if (ownCooking)
        cooked = CookMeshForCollider(*mesh, m_Convex, scale, scaleFlags);
    else if (m_Convex)
        cooked = mesh->GetSharedConvexCollisionMesh();
    else
        cooked = mesh->GetSharedTriangleCollisionMesh();
    if (cooked == nullptr)
        return;
    m_CookedMesh = cooked;
    m_CookedConvex = m_Convex;
    m_OwnsCookedMesh = ownCooking;
    mesh->AddObjectUser(m_MeshNode);
    CreateShapeFromNxMesh(cooked, m_Convex, ignoreRigidbody);
}

void MeshCollider::CreateShapeFromNxMesh(void* cookedMesh, bool convex, Rigidbody* ignoreRigidbody)
{
    if (cookedMesh == nullptr)
        return;
    if (convex)
    {
        NxConvexShapeDesc desc;
        desc.meshData = static_cast<NxConvexMesh*>(cookedMesh);
        desc.meshFlags = m_SmoothSphereCollisions ? 1 : 0;
        FinalizeCreate(desc, true, ignoreRigidbody);
    }
    else
    {
        NxTriangleMeshShapeDesc desc;
        desc.meshData = static_cast<NxTriangleMesh*>(cookedMesh);
        desc.meshFlags = m_SmoothSphereCollisions ? 1 : 0;
        FinalizeCreate(desc, true, ignoreRigidbody);
    }
}

void MeshCollider::ReCreate()
{
    if (m_Shape == nullptr)
        return;
    void* cooked = m_CookedMesh;
    // Only the base's Cleanup runs here; this class's own would also release the cooked mesh that
    // the next line builds from.
    Collider::Cleanup();
    CreateShapeFromNxMesh(cooked, m_CookedConvex, nullptr);
}

void MeshCollider::ScaleChanged()
{
    Create(nullptr);
}

void MeshCollider::TransformChanged(int changeMask)
{
    Super::TransformChanged(changeMask);
    if (m_Shape == nullptr)
    {
        if (IsActive() && m_Enabled)
            Create(nullptr);
        return;
    }
    FetchPoseFromTransform();
    // A move or turn needs only the new pose. Bit 8 leads to a full rebuild because the scale is
    // baked into the cooked vertices.
    if (changeMask & 8)
        ScaleChanged();
}

void MeshCollider::SetSharedMesh(const PPtr<Mesh>& mesh)
{
    // A mesh already built from is skipped by ID. ID 0, no mesh, is not skipped, so clearing the
    // mesh on an active collider reaches Create, which removes the shape.
    if (mesh.GetInstanceID() == m_BuiltFromMesh && m_BuiltFromMesh != 0)
        return;
    m_Mesh = mesh;
    if (IsActive())
        Create(nullptr);
}

void MeshCollider::SetConvex(bool convex)
{
    m_Convex = convex;
    if (m_Shape != nullptr)
        Create(nullptr);
}

void MeshCollider::SetSmoothSphereCollisions(bool smooth)
{
    m_SmoothSphereCollisions = smooth;
    if (m_Shape != nullptr)
        Create(nullptr);
}

namespace
{
void OnMeshDeleted(void* receiver, int, MessageData&)
{
    static_cast<MeshCollider*>(receiver)->Cleanup();
}
}  // namespace

void MeshCollider::InitializeClass()
{
    RegisterMessageHandler(kClassID, kDidDeleteMesh, &OnMeshDeleted, kMeshClassID);
}

QUARN_IMPLEMENT_SERIALIZE(MeshCollider)
QUARN_IMPLEMENT_ENGINE_CLASS(MeshCollider, &MeshCollider::InitializeClass, nullptr, nullptr);
