/*
 * Checks when a CollisionMeshCache creates, cooks, converts and releases meshes, mainly by
 * comparing the exact sequence of physics calls it makes. The fixture installs a recording fake as
 * the physics interface, and each of its tests drives a cache and reads the fake's log or the
 * cache's changed flag. Handles are numbered in order of creation, so an entry such as "release
 * cooked 1" tells which object was passed. Tests that expect the final releases keep the cache in
 * an inner block, so that its destructor has run before the log is compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/mesh/CollisionMeshCache.h"

namespace
{
// Hands out distinct fake handles and records every call.
class FakePhysics : public IPhysics
{
public:
    PhysicsCollisionMesh* CreateCollisionMesh(Mesh* mesh, CollisionMeshKind kind) override
    {
        calls.push_back(kind == kCollisionMeshConvex ? "create convex" : "create triangle");
        return Next<PhysicsCollisionMesh>();
    }
    PhysicsCookedMesh* CookCollisionMesh(Mesh* mesh, CollisionMeshKind kind) override
    {
        calls.push_back(kind == kCollisionMeshConvex ? "cook convex" : "cook triangle");
        return Next<PhysicsCookedMesh>();
    }
    PhysicsCollisionMesh* CreateCollisionMeshFromCooked(CollisionMeshKind kind, PhysicsCookedMesh* cooked) override
    {
        calls.push_back((kind == kCollisionMeshConvex ? "from cooked convex " : "from cooked triangle ") + Name(cooked));
        return Next<PhysicsCollisionMesh>();
    }
    void ReleaseTriangleMesh(PhysicsCollisionMesh* mesh) override { calls.push_back("release triangle " + Name(mesh)); }
    void ReleaseConvexMesh(PhysicsCollisionMesh* mesh) override { calls.push_back("release convex " + Name(mesh)); }
    void ReleaseCookedData(PhysicsCookedMesh* cooked) override { calls.push_back("release cooked " + Name(cooked)); }

    // One counter serves cooked data and finished meshes, so no two handles share a number. It is
    // incremented first, so no handle is null; the third is 48, which Name() divides by 16 to give
    // "3".
    template <typename T>
    T* Next()
    {
        return reinterpret_cast<T*>((uintptr_t)(++handles * 16));
    }
    static std::string Name(const void* handle) { return std::to_string((uintptr_t)handle / 16); }

    int handles = 0;
    std::vector<std::string> calls;
};

class CollisionMeshCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { SetIPhysics(&physics); }
    // Runs after the test body, so a cache local to the body still releases into the fake. The
    // reset also matters to the test without physics below, which needs a null interface.
    void TearDown() override { SetIPhysics(nullptr); }

    FakePhysics physics;
    // Not a real object: the fake ignores it, and nothing may read through it.
    Mesh* const mesh = reinterpret_cast<Mesh*>(0x1000);
};
}

TEST_F(CollisionMeshCacheTest, MeshesAreCreatedOnFirstRequestAndReleasedWithTheCache)
{
    {
        CollisionMeshCache cache;
        PhysicsCollisionMesh* triangles = cache.GetTriangleMesh(mesh);
        EXPECT_NE(triangles, nullptr);
        EXPECT_EQ(cache.GetTriangleMesh(mesh), triangles);
        PhysicsCollisionMesh* convex = cache.GetConvexMesh(mesh);
        EXPECT_NE(convex, triangles);
        EXPECT_EQ(cache.GetConvexMesh(mesh), convex);
    }
    // The repeated requests add no entries.
    EXPECT_EQ(physics.calls, (std::vector<std::string>{"create triangle", "create convex", "release triangle 1",
                                                       "release convex 2"}));
}

TEST_F(CollisionMeshCacheTest, CookedDataBecomesMeshesOnRequest)
{
    {
        CollisionMeshCache cache;
        cache.Cook(mesh, CollisionMeshCache::kCookTriangles | CollisionMeshCache::kCookConvex);
        EXPECT_FALSE(cache.IsChanged());
        cache.CreateFromCooked(CollisionMeshCache::kCreateFromCookedData | CollisionMeshCache::kCreateKeepsUnchanged);
        EXPECT_FALSE(cache.IsChanged());
        // Created already: no further creation.
        EXPECT_NE(cache.GetTriangleMesh(mesh), nullptr);
    }
    // Cooking takes handles 1 and 2, so the finished meshes are 3 and 4. Each cooked block is
    // released right after its own conversion, before the next one starts.
    EXPECT_EQ(physics.calls,
              (std::vector<std::string>{"cook triangle", "cook convex", "from cooked triangle 1", "release cooked 1",
                                        "from cooked convex 2", "release cooked 2", "release triangle 3",
                                        "release convex 4"}));
}

TEST_F(CollisionMeshCacheTest, ChangedFlagFollowsTheFlagsAndTheFields)
{
    CollisionMeshCache cache;
    cache.MarkChanged();
    cache.CreateFromCooked(0);
    EXPECT_FALSE(cache.IsChanged());  // nothing set yet

    cache.Cook(mesh, CollisionMeshCache::kCookConvex);
    cache.CreateFromCooked(CollisionMeshCache::kCreateKeepsUnchanged);
    EXPECT_FALSE(cache.IsChanged());
    // The same call as on the empty cache above, but now the cache holds convex data, so the flag
    // is set.
    cache.CreateFromCooked(0);
    EXPECT_TRUE(cache.IsChanged());

    CollisionMeshCache other;
    other.GetTriangleMesh(mesh);
    other.MarkChanged();
    EXPECT_TRUE(other.IsChanged());
}

TEST_F(CollisionMeshCacheTest, CookedDataNeverCreatedIsReleasedAsCookedData)
{
    {
        CollisionMeshCache cache;
        cache.Cook(mesh, CollisionMeshCache::kCookTriangles);
        // A convex mesh requested while only triangle data is cooked is made from the mesh.
        cache.GetConvexMesh(mesh);
    }
    // The unconverted handle 1 must go back through ReleaseCookedData, not ReleaseTriangleMesh.
    EXPECT_EQ(physics.calls, (std::vector<std::string>{"cook triangle", "create convex", "release cooked 1",
                                                       "release convex 2"}));
}

TEST_F(CollisionMeshCacheTest, RequestOnCookedDataCreatesFromIt)
{
    CollisionMeshCache cache;
    cache.Cook(mesh, CollisionMeshCache::kCookConvex);
    PhysicsCollisionMesh* convex = cache.GetConvexMesh(mesh);
    EXPECT_EQ(FakePhysics::Name(convex), "2");
    // The cache is still alive here, so the log has no release of the convex mesh.
    EXPECT_EQ(physics.calls, (std::vector<std::string>{"cook convex", "from cooked convex 1", "release cooked 1"}));
}

TEST(CollisionMeshCacheWithoutPhysics, RequestsGiveNullAndStoreNothing)
{
    CollisionMeshCache cache;
    Mesh* mesh = reinterpret_cast<Mesh*>(0x1000);
    EXPECT_EQ(cache.GetTriangleMesh(mesh), nullptr);
    EXPECT_EQ(cache.GetConvexMesh(mesh), nullptr);
    cache.Cook(mesh, CollisionMeshCache::kCookTriangles | CollisionMeshCache::kCookConvex);
    // Without physics Cook() leaves nothing behind, so marking has no more effect than on an empty
    // cache.
    cache.MarkChanged();
    EXPECT_FALSE(cache.IsChanged());
}
