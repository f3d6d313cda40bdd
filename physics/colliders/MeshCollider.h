#pragma once

#include "physics/Collider.h"
#include "render/mesh/Mesh.h"

// A collision shape made from a Mesh (class 64): its convex hull or its triangles. An unscaled
// collider uses the mesh's shared cooked data (cooked once by the mesh and released by it); under
// a scaled Transform, or when the mesh changed after its shared data was cooked, the collider
// cooks the mesh with the scale baked in and owns that cooked mesh, released with the shape. The
// collider joins the mesh's user list while it has a shape, so deleting the mesh removes the
// shape. A mesh that cannot be cooked leaves the collider without a shape (the cooking logs why).
// Main thread only.
class MeshCollider : public Collider
{
public:
    QUARN_CLASS_PREAMBLE(MeshCollider, Collider)

    MeshCollider(MemoryLabel label, ObjectCreationMode mode);
    ~MeshCollider() override;
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void ResetDefaults() override;
    QUARN_DECLARE_SERIALIZE(MeshCollider)

    static void InitializeClass();

    void Create(Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void ReCreate() override;
    void TransformChanged(int changeMask) override;

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(const PPtr<Mesh>& mesh);
    bool GetConvex() const { return m_Convex; }
    void SetConvex(bool convex);
    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    void SetSmoothSphereCollisions(bool smooth);

private:
    void CreateShapeFromNxMesh(void* cookedMesh, bool convex, Rigidbody* ignoreRigidbody);
    void ReleaseCookedMesh();

    bool m_SmoothSphereCollisions = false;
    bool m_Convex = false;
    PPtr<Mesh> m_Mesh;
    int m_BuiltFromMesh = 0;
    void* m_CookedMesh = nullptr;  // NxConvexMesh* or NxTriangleMesh*
    bool m_CookedConvex = false;
    bool m_OwnsCookedMesh = false;  // false: the mesh's shared cooked data
    MeshObjectUserNode m_MeshNode;
};

template <class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions", kMetaFlagSimpleEditor);
    transfer.Transfer(m_Convex, "m_Convex", kMetaFlagSimpleEditor);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh", kMetaFlagSimpleEditor);
}
