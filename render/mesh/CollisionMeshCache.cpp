/*
 * Holds one triangle and one convex physics mesh, each made when first asked for or from data
 * cooked beforehand. Cook leaves an entry with cooked data only; CreateFromCooked or the next Get
 * call turns that into a mesh and frees the data. An entry thus never holds both forms at once.
 */
#include "render/mesh/CollisionMeshCache.h"

CollisionMeshCache::CollisionMeshCache() : m_Convex{nullptr, nullptr}, m_Triangle{nullptr, nullptr}, m_Changed(false)
{
}

CollisionMeshCache::~CollisionMeshCache()
{
    Release(m_Triangle, kCollisionMeshTriangle);
    Release(m_Convex, kCollisionMeshConvex);
}

void CollisionMeshCache::Release(Entry& entry, CollisionMeshKind kind)
{
    // Without the physics interface nothing can be handed back, so the pointers are just cleared.
    // Clearing them also makes a second release harmless.
    IPhysics* physics = GetIPhysics();
    if (physics != nullptr)
    {
        if (entry.mesh != nullptr)
        {
            if (kind == kCollisionMeshConvex)
                physics->ReleaseConvexMesh(entry.mesh);
            else
                physics->ReleaseTriangleMesh(entry.mesh);
        }
        // Cooked data that never became a mesh is destroyed as cooked data, not as a mesh.
        if (entry.cooked != nullptr)
            physics->ReleaseCookedData(entry.cooked);
    }
    entry.mesh = nullptr;
    entry.cooked = nullptr;
}

void CollisionMeshCache::CreateEntryFromCooked(Entry& entry, CollisionMeshKind kind)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || entry.cooked == nullptr)
        return;
    entry.mesh = physics->CreateCollisionMeshFromCooked(kind, entry.cooked);
    // The cooked data is used up even if no mesh came of it; the entry is then empty and the next
    // GetMesh builds from the source mesh.
    physics->ReleaseCookedData(entry.cooked);
    entry.cooked = nullptr;
}

PhysicsCollisionMesh* CollisionMeshCache::GetMesh(Entry& entry, Mesh* mesh, CollisionMeshKind kind)
{
    // A held mesh is returned without looking at the mesh argument, so one cache must serve one
    // source mesh. A failed creation is not remembered and is tried again on the next call.
    if (entry.mesh != nullptr)
        return entry.mesh;
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return nullptr;
    if (entry.cooked != nullptr)
        CreateEntryFromCooked(entry, kind);
    else
        entry.mesh = physics->CreateCollisionMesh(mesh, kind);
    return entry.mesh;
}

PhysicsCollisionMesh* CollisionMeshCache::GetTriangleMesh(Mesh* mesh)
{
    return GetMesh(m_Triangle, mesh, kCollisionMeshTriangle);
}

PhysicsCollisionMesh* CollisionMeshCache::GetConvexMesh(Mesh* mesh)
{
    return GetMesh(m_Convex, mesh, kCollisionMeshConvex);
}

void CollisionMeshCache::Cook(Mesh* mesh, int flags)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    if (flags & kCookTriangles)
    {
        PhysicsCookedMesh* cooked = physics->CookCollisionMesh(mesh, kCollisionMeshTriangle);
        // Frees the earlier mesh too, so pointers obtained from GetTriangleMesh must not be used
        // after cooking.
        Release(m_Triangle, kCollisionMeshTriangle);
        m_Triangle.cooked = cooked;
    }
    if (flags & kCookConvex)
    {
        PhysicsCookedMesh* cooked = physics->CookCollisionMesh(mesh, kCollisionMeshConvex);
        Release(m_Convex, kCollisionMeshConvex);
        m_Convex.cooked = cooked;
    }
}

void CollisionMeshCache::CreateFromCooked(int flags)
{
    // Tested before the conversion below, which can alter the entries.
    if ((m_Triangle.IsSet() || m_Convex.IsSet()) && (flags & kCreateKeepsUnchanged) == 0)
        m_Changed = true;
    if (flags & kCreateFromCookedData)
    {
        CreateEntryFromCooked(m_Triangle, kCollisionMeshTriangle);
        CreateEntryFromCooked(m_Convex, kCollisionMeshConvex);
    }
}

void CollisionMeshCache::MarkChanged()
{
    if (m_Triangle.IsSet() || m_Convex.IsSet())
        m_Changed = true;
}
