#pragma once

#include "player/IPhysics.h"

// A mesh's physics collision meshes, made on first request (or from data cooked ahead) through
// the physics module and released with the cache. Each field holds either the collision mesh or,
// between cooking and creation, the cooked data. Without the physics module every request yields
// null and nothing is stored. Main thread only.
class CollisionMeshCache
{
public:
    // Flags of Cook.
    enum
    {
        kCookConvex = 1 << 1,
        kCookTriangles = 1 << 2,
    };
    // Flags of CreateFromCooked.
    enum
    {
        kCreateKeepsUnchanged = 1 << 0,  // do not mark the cache changed
        kCreateFromCookedData = 1 << 1,  // turn cooked data into collision meshes
    };

    CollisionMeshCache();
    ~CollisionMeshCache();
    CollisionMeshCache(const CollisionMeshCache&) = delete;
    CollisionMeshCache& operator=(const CollisionMeshCache&) = delete;

    // The collision mesh, created from the mesh on first request (or from cooked data when some
    // is held). Null when the physics module is absent or refuses the mesh. Owned by the cache.
    PhysicsCollisionMesh* GetTriangleMesh(Mesh* mesh);
    PhysicsCollisionMesh* GetConvexMesh(Mesh* mesh);

    // Cooks the kinds the flags ask for (kCookTriangles, kCookConvex) and keeps the cooked data in
    // place of the respective field's previous content, which is released.
    void Cook(Mesh* mesh, int flags);
    // When either field is set and kCreateKeepsUnchanged is clear, marks the cache changed; with
    // kCreateFromCookedData, each field holding cooked data gets the collision mesh made from it
    // and the cooked data is released.
    void CreateFromCooked(int flags);
    // Marks the cache changed when either field is set.
    void MarkChanged();

    bool IsChanged() const { return m_Changed; }

private:
    // A field: a collision mesh, cooked data, or nothing.
    struct Entry
    {
        PhysicsCollisionMesh* mesh;
        PhysicsCookedMesh* cooked;

        bool IsSet() const { return mesh != nullptr || cooked != nullptr; }
    };

    PhysicsCollisionMesh* GetMesh(Entry& entry, Mesh* mesh, CollisionMeshKind kind);
    void CreateEntryFromCooked(Entry& entry, CollisionMeshKind kind);
    static void Release(Entry& entry, CollisionMeshKind kind);

    Entry m_Convex;
    Entry m_Triangle;
    bool m_Changed;
};
