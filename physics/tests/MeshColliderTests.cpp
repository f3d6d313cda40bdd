// Mesh colliders, mesh cooking, the memory stream and vertex welding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/tests/ConsoleCapture.h"
#include "render/renderers/BoundsQueries.h"
#include "physics/PhysicsModule.h"
#include "physics/tests/PhysicsTestScene.h"
#include "player/ComponentRequirements.h"
#include "render/renderers/MeshFilter.h"
#include "render/renderers/Renderer.h"

namespace
{
// Checks collision meshes from the collider down to the cooking that feeds it. The fixture's
// helpers build small meshes and put them on colliders, and the tests then judge the result by
// raycasts, by the library shape each collider holds and by which cooked mesh that shape points
// to. Later tests leave the colliders out and drive cooking, vertex welding and the memory stream
// directly. Objects made in the fixture are tracked in m_Objects, so a test that destroys one
// itself has to take it off that list first.
constexpr float kUnbounded = std::numeric_limits<float>::infinity();

class MeshColliders : public PhysicsScene
{
protected:
    // The unit quad at z 2: triangles 0 1 2 and 2 1 3.
    Mesh* Quad()
    {
        // The two triangles meet along the line x + y = 1, so a ray at (0.25, 0.25) can only meet
        // triangle 0 and one at (0.75, 0.75) only triangle 1.
        return NewMesh({{0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {1, 1, 2}}, {0, 1, 2, 2, 1, 3});
    }

    MeshCollider* ColliderOn(Mesh* mesh, const Vector3f& scale = Vector3f(1, 1, 1), bool convex = false)
    {
        // The scale goes in with the component and the convex flag is set before the mesh, so the
        // first shape built from the mesh already has the wanted size and kind.
        MeshCollider* collider = Add<MeshCollider>(Vector3f(0, 0, 0), 0, scale);
        collider->SetConvex(convex);
        collider->SetSharedMesh(PPtr<Mesh>(mesh));
        return collider;
    }
};

TEST_F(MeshColliders, AQuadIsHitWithItsFaceAndBarycentricCoordinates)
{
    MeshCollider* collider = ColliderOn(Quad());
    ASSERT_NE(collider->GetShape(), nullptr);
    RaycastHit hit;
    ASSERT_TRUE(PhysicsManager::Raycast(Ray(Vector3f(0.25f, 0.25f, 0), Vector3f(0, 0, 1)), kUnbounded, hit, -1));
    EXPECT_EQ(hit.distance, 2.0f);
    EXPECT_EQ(hit.faceID, 0u);
    // The two numbers weigh two of the corners and the third corner takes the rest, 1 - 0.25 -
    // 0.25 = 0.5. With legs of length 1 along x and y they equal the hit's own x and y.
    EXPECT_EQ(hit.barycentric, Vector2f(0.25f, 0.25f));
    EXPECT_EQ(hit.point, Vector3f(0.25f, 0.25f, 2));
    EXPECT_EQ(hit.collider, collider);
    // The second triangle, seen from behind (meshes are two-sided).
    ASSERT_TRUE(PhysicsManager::Raycast(Ray(Vector3f(0.75f, 0.75f, 5), Vector3f(0, 0, -1)), kUnbounded, hit, -1));
    EXPECT_EQ(hit.faceID, 1u);
    EXPECT_EQ(hit.distance, 3.0f);
    // The normal points back against the ray, which travels towards -z.
    EXPECT_EQ(hit.normal, Vector3f(0, 0, 1));
    // x = 1.5 lies beyond the quad's edge at x = 1, so an unbounded ray still finds nothing.
    EXPECT_FALSE(PhysicsManager::RaycastTest(Ray(Vector3f(1.5f, 0.5f, 0), Vector3f(0, 0, 1)), kUnbounded, -1));
}

TEST_F(MeshColliders, ScaleIsBakedIntoAPrivateCookingAndConvexMeshesAreSolid)
{
    Mesh* quad = Quad();
    MeshCollider* scaled = ColliderOn(quad, Vector3f(2, 2, 2));
    RaycastHit hit;
    // Scaled by 2 the quad reaches from 0 to 2 and moves to z 4. The point (1.5, 1.5) would miss
    // the unscaled quad, so the hit proves the width was scaled as well as the distance.
    ASSERT_TRUE(PhysicsManager::Raycast(Ray(Vector3f(1.5f, 1.5f, 0), Vector3f(0, 0, 1)), kUnbounded, hit, -1));
    EXPECT_EQ(hit.distance, 4.0f);
    EXPECT_EQ(hit.collider, scaled);
    // Back to unit scale: rebuilt at z 2.
    scaled->GetGameObject().QueryTransform()->SetLocalScale(Vector3f(1, 1, 1));
    // The point lies on the edge shared by both triangles, so either face may answer; only the
    // distance is checked. Changing the transform's scale was enough to rebuild the shape, with no
    // call on the collider.
    ASSERT_TRUE(PhysicsManager::Raycast(Ray(Vector3f(0.5f, 0.5f, 0), Vector3f(0, 0, 1)), kUnbounded, hit, -1));
    EXPECT_EQ(hit.distance, 2.0f);

    // The triangles cover only the sides at z 9, z 11 and y -1. All eight corners are used, which
    // is enough for a convex hull to close the box.
    Mesh* cube = NewMesh({{-1, -1, 9}, {1, -1, 9}, {-1, 1, 9}, {1, 1, 9}, {-1, -1, 11}, {1, -1, 11}, {-1, 1, 11}, {1, 1, 11}},
                         {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 0, 4, 1, 1, 4, 5});
    MeshCollider* hull = ColliderOn(cube, Vector3f(1, 1, 1), true);
    ASSERT_NE(hull->GetShape(), nullptr);
    EXPECT_EQ(hull->GetShape()->getType(), NX_SHAPE_CONVEX);
    ASSERT_TRUE(PhysicsManager::Raycast(Ray(Vector3f(0, 0, 20), Vector3f(0, 0, -1)), kUnbounded, hit, -1));
    // The ray starts at z 20 and stops at the hull's upper side, 20 - 11 = 9.
    EXPECT_EQ(hit.distance, 9.0f);
    EXPECT_EQ(hit.normal, Vector3f(0, 0, 1));
    hull->SetConvex(false);
    // Changing the flag replaces the shape at once, without setting the mesh again.
    EXPECT_EQ(hull->GetShape()->getType(), NX_SHAPE_MESH);
}

TEST_F(MeshColliders, UnscaledCollidersShareTheMeshsCookingAndTheMeshsDeletionRemovesEveryShape)
{
    Mesh* quad = Quad();
    MeshCollider* first = ColliderOn(quad);
    MeshCollider* second = ColliderOn(quad);
    // The z scale of 3 puts this collider's quad at z 6, behind the two at z 2, so it cannot be
    // the first hit of the ray below.
    MeshCollider* scaled = ColliderOn(quad, Vector3f(1, 1, 3));
    ASSERT_NE(first->GetShape(), nullptr);
    ASSERT_NE(second->GetShape(), nullptr);
    ASSERT_NE(scaled->GetShape(), nullptr);
    NxTriangleMesh* shared = first->GetShape()->getTriangleMesh();
    // The shape and the mesh hand out the cooking under different pointer types, so only the
    // addresses are compared.
    EXPECT_EQ(static_cast<void*>(shared), static_cast<void*>(quad->GetSharedTriangleCollisionMesh())) << "the mesh's own cooking";
    EXPECT_EQ(second->GetShape()->getTriangleMesh(), shared);
    EXPECT_NE(scaled->GetShape()->getTriangleMesh(), shared) << "a scaled collider cooks its own";

    // Removing one sharer leaves the cooked mesh to the other (ASan sees a use after release).
    first->SetEnabled(false);
    RaycastHit hit;
    ASSERT_TRUE(PhysicsManager::Raycast(Ray(Vector3f(0.25f, 0.25f, 0), Vector3f(0, 0, 1)), kUnbounded, hit, -1));
    // With the first collider disabled, the second is the only one left at z 2.
    EXPECT_EQ(hit.collider, second);
    EXPECT_EQ(second->GetShape()->getTriangleMesh(), shared);
    // Enabled again so that it has a shape to lose; otherwise the check after the mesh's deletion
    // would pass without proving anything.
    first->SetEnabled(true);

    // Setting the same mesh again rebuilds nothing.
    NxShape* shape = second->GetShape();
    second->SetSharedMesh(PPtr<Mesh>(quad));
    // An unchanged shape pointer shows that the shape was kept rather than released and made anew.
    EXPECT_EQ(second->GetShape(), shape);

    // The convex kind has its own shared cooking.
    second->SetConvex(true);
    ASSERT_NE(second->GetShape(), nullptr);
    EXPECT_EQ(static_cast<void*>(second->GetShape()->getConvexMesh()), static_cast<void*>(quad->GetSharedConvexCollisionMesh()));

    // Deleting the mesh removes the shape of every user, shared and owned cooking alike.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), quad));
    // At this point the three users differ: the first shares the triangle cooking, the second the
    // convex one, and the third owns its cooking. The colliders themselves outlive the mesh.
    DestroyObjectImmediate(quad);
    EXPECT_EQ(first->GetShape(), nullptr);
    EXPECT_EQ(second->GetShape(), nullptr);
    EXPECT_EQ(scaled->GetShape(), nullptr);
    // The ray checks the scene itself, since a cleared pointer in the collider would not show that
    // the library shape had gone too.
    EXPECT_FALSE(PhysicsManager::RaycastTest(Ray(Vector3f(0.25f, 0.25f, 0), Vector3f(0, 0, 1)), kUnbounded, -1));
}

TEST_F(MeshColliders, NewCollidersFitTheRendererOrElseTheMeshFiltersBounds)
{
    // A mesh whose bounds are centred at (1, 2, 3) with extent (0.5, 1, 1.5).
    Mesh* block = NewMesh({{0.5f, 1, 1.5f}, {1.5f, 3, 4.5f}, {0.5f, 3, 1.5f}}, {0, 1, 2});
    // Components are named without the Transform, which is put in front here. The filter gets its
    // mesh before the caller adds a collider, because a collider takes its size at the moment it
    // is added.
    auto makeObject = [&](std::vector<const char*> components) {
        components.insert(components.begin(), "Transform");
        Quarn::GameObject* gameObject = CreateGameObjectWithComponents("fitted", components);
        m_Objects.push_back(gameObject);
        // An object made without a MeshFilter skips this step and keeps no mesh to fit to.
        if (auto* filter = static_cast<MeshFilter*>(Quarn::FindComponentOfClass(*gameObject, kMeshFilterClassID)))
            filter->SetSharedMesh(PPtr<Mesh>(block));
        // Away from the origin and turned, so that world space cannot pass for local space.
        gameObject->QueryTransform()->SetPosition(Vector3f(10, 0, 0));
        // A quarter turn about y. In world space it would swap the x and z extents, giving (1.5,
        // 1, 0.5) instead of (0.5, 1, 1.5).
        gameObject->QueryTransform()->SetRotation(Quaternionf(0, 0.70710678f, 0, 0.70710678f));
        return gameObject;
    };
    auto expectNear = [](const Vector3f& a, const Vector3f& b, const char* what) {
        EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
        EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
        EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
    };

    Quarn::GameObject* rendered = makeObject({"MeshFilter", "MeshRenderer"});
    AABB bounds;
    ASSERT_TRUE(CalculateLocalAABB(*rendered, bounds));
    expectNear(bounds.GetCenter(), Vector3f(1, 2, 3), "renderer centre");
    expectNear(bounds.GetExtent(), Vector3f(0.5f, 1, 1.5f), "renderer extent");
    auto* box = static_cast<BoxCollider*>(AddComponentToGameObject(*rendered, BoxCollider::kClassID, nullptr, nullptr));
    ASSERT_NE(box, nullptr);
    // A box size is the full width, twice the extent: 2 * (0.5, 1, 1.5) = (1, 2, 3). That it
    // equals the centre is a coincidence of the chosen mesh.
    expectNear(box->GetSize(), Vector3f(1, 2, 3), "box size");
    expectNear(box->GetCenter(), Vector3f(1, 2, 3), "box centre");

    // A disabled renderer: the filter's mesh bounds.
    Quarn::GameObject* filtered = makeObject({"MeshFilter", "MeshRenderer"});
    // The lookup by the base renderer class finds the MeshRenderer.
    static_cast<Renderer*>(Quarn::FindComponentOfClass(*filtered, kRendererClassID))->SetEnabled(false);
    auto* sphere = static_cast<SphereCollider*>(AddComponentToGameObject(*filtered, SphereCollider::kClassID, nullptr, nullptr));
    ASSERT_NE(sphere, nullptr);
    // The radius is the largest of the three extents 0.5, 1 and 1.5.
    EXPECT_FLOAT_EQ(sphere->GetRadius(), 1.5f);
    expectNear(sphere->GetCenter(), Vector3f(1, 2, 3), "sphere centre");
    // A mesh collider takes the filter's mesh.
    auto* meshCollider = static_cast<MeshCollider*>(AddComponentToGameObject(*filtered, MeshCollider::kClassID, nullptr, nullptr));
    ASSERT_NE(meshCollider, nullptr);
    EXPECT_EQ(meshCollider->GetSharedMesh().GetInstanceID(), block->GetInstanceID());

    // Nothing to fit to: false, the empty box, and the default sizes.
    Quarn::GameObject* bare = makeObject({});
    // Filled with a box that is not empty, so that the zeros below must have been written by the
    // failing call.
    bounds = AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    EXPECT_FALSE(CalculateLocalAABB(*bare, bounds));
    EXPECT_EQ(bounds.GetCenter(), Vector3f(0, 0, 0));
    EXPECT_EQ(bounds.GetExtent(), Vector3f(0, 0, 0));
    auto* capsule = static_cast<CapsuleCollider*>(AddComponentToGameObject(*bare, CapsuleCollider::kClassID, nullptr, nullptr));
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->GetRadius(), 0.5f);
    EXPECT_EQ(capsule->GetHeight(), 1.0f);
}

TEST_F(MeshColliders, MeshesThatCannotBeCookedLeaveNoShapeAndSayWhy)
{
    struct Case
    {
        const char* name;
        Mesh* mesh;
        const char* message;
    };
    Mesh* hidden = Quad();
    // Passing true gives up the readable copy of the mesh data, which cooking would need.
    hidden->UploadMeshData(true);
    Mesh* lines = NewMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1}, kPrimitiveLines);
    // A null message means that only the missing shape is checked and nothing is claimed about the
    // log.
    const Case cases[] = {
        {"non-readable", hidden, "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible"},
        {"lines", lines, "Failed to extract collision data: non-triangle mesh."},
        {"empty", NewMesh({}, {}), nullptr},
    };
    for (const Case& c : cases)
    {
        // Made anew for each case, so a message from an earlier one is not counted again.
        ConsoleCapture console;
        MeshCollider* collider = ColliderOn(c.mesh);
        EXPECT_EQ(collider->GetShape(), nullptr) << c.name;
        if (c.message != nullptr)
        {
            EXPECT_EQ(console.CountContaining(c.message), 1) << c.name;
        }
    }
}

TEST_F(MeshColliders, OneTriangleIsCookedTwiceOverAndWeldingMergesEqualPositions)
{
    Mesh* triangle = NewMesh({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {0, 1, 2});
    // The caller owns the returned stream and deletes it below. The false here and in
    // CreateMeshFromStream must agree, as it selects a triangle mesh over a convex one and so
    // decides the cast.
    MemoryStream* stream = CookMeshToStream(*triangle, false);
    ASSERT_NE(stream, nullptr);
    NxTriangleMesh* cooked = static_cast<NxTriangleMesh*>(CreateMeshFromStream(false, *stream));
    ASSERT_NE(cooked, nullptr);
    // One source triangle gives two cooked ones, so a face count from the library need not match
    // the mesh's own.
    EXPECT_EQ(cooked->getNbTriangles(), 2u);
    // This mesh was created straight from the stream and belongs to no collider, so the test has
    // to release it.
    PhysicsManager::GetSDK()->releaseTriangleMesh(*cooked);
    delete stream;

    // Two quads sharing corners: the distinct corners in first-seen order.
    std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    std::vector<uint32_t> indices = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    std::vector<int> remap;
    // Positions and indices are rewritten in place. Position 6 repeats position 2, for example, so
    // each index 6 becomes 2, and the second quad ends up with the same indices as the first.
    ASSERT_TRUE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(positions, (std::vector<Vector3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 0, 1, 2, 2, 1, 3}));
    // Nothing to merge: false, unchanged.
    std::vector<Vector3f> distinct = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<uint32_t> same = {0, 1, 2};
    EXPECT_FALSE(WeldVertices(distinct, same, remap));
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_EQ(same, (std::vector<uint32_t>{0, 1, 2}));
}

TEST(MemoryStream, ReadsStopAtTheBytesWrittenAndGrowingNeverFreesWrappedBytes)
{
    // A null buffer makes the stream allocate its own, here of 8 bytes.
    MemoryStream owned(nullptr, 8);
    owned.storeDword(0x11223344u);
    EXPECT_EQ(owned.GetCapacity(), 8u);
    EXPECT_EQ(owned.readDword(), 0x11223344u);
    // The capacity behind the written bytes is not readable.
    EXPECT_EQ(owned.readDword(), 0u);
    EXPECT_EQ(owned.remaining(), 0u);
    // Storing exactly up to the capacity grows it (the test is strict).
    owned.storeDword(5);
    // 4 bytes written plus 4 more equal the capacity of 8, which already counts as full. A small
    // store grows the buffer by 4096, to 4104.
    EXPECT_EQ(owned.GetCapacity(), 8u + 4096u);
    std::vector<uint8_t> big(5000, 7);
    owned.storeBuffer(big.data(), (NxU32)big.size());
    // 8 + 5000 bytes do not fit into 4104. The growth is now twice the stored size, 2 * 5000,
    // instead of 4096.
    EXPECT_EQ(owned.GetCapacity(), 8u + 4096u + 10000u);
    // Two dwords and the 5000 bytes: 4 + 4 + 5000.
    EXPECT_EQ(owned.GetSize(), 5008u);

    uint8_t bytes[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    // All 8 wrapped bytes count as written, so they can be read at once and the next store goes
    // behind them.
    MemoryStream wrapped(bytes, sizeof bytes);
    EXPECT_FALSE(wrapped.OwnsBuffer());
    EXPECT_EQ(wrapped.readDword(), 1u);
    wrapped.storeDword(3);  // grows: copied into an owned buffer, the wrapped bytes stay
    EXPECT_TRUE(wrapped.OwnsBuffer());
    EXPECT_EQ(bytes[0], 1);
    // The read position survives the move to the new buffer: reading goes on at byte 4, then
    // reaches the dword just stored.
    EXPECT_EQ(wrapped.readDword(), 2u);
    EXPECT_EQ(wrapped.readDword(), 3u);
}

TEST(MeshCooking, IndicesPastTheVerticesAreRefusedAndLargeMeshesKeepTheirIndices)
{
    ConsoleCapture console;
    const float points[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Three vertices allow the indices 0 to 2, so 3 is the first one out of range.
    const NxU32 bad[3] = {0, 1, 3};
    NxTriangleMeshDesc desc;
    desc.numVertices = 3;
    desc.numTriangles = 1;
    desc.points = points;
    desc.triangles = bad;
    MemoryStream stream(nullptr, 0);
    EXPECT_FALSE(NxCookTriangleMesh(desc, stream));
    EXPECT_EQ(console.CountContaining("an index is outside the vertex range"), 1);
    // A refused mesh writes nothing, which lets the same stream serve the next cooking.
    EXPECT_EQ(stream.GetSize(), 0u);

    // More vertices than 16 bits can index: the last one stays addressable.
    const NxU32 count = 70000;
    std::vector<float> many(count * 3);
    for (NxU32 i = 0; i < count; ++i)
    {
        // z stays 0. The triangle's corners are (0, 0), (1, 1) and (69999, 1), which are distinct
        // and not in line, so it has an area.
        many[i * 3] = (float)i;
        many[i * 3 + 1] = (float)(i % 2);
    }
    const NxU32 triangle[3] = {0, 1, count - 1};
    desc.numVertices = count;
    desc.points = many.data();
    desc.triangles = triangle;
    ASSERT_TRUE(NxCookTriangleMesh(desc, stream));
    NxTriangleMesh* mesh = PhysicsManager::GetSDK()->createTriangleMesh(stream);
    ASSERT_NE(mesh, nullptr);
    // Cut to 16 bits, 69999 would come back as 69999 - 65536 = 4463.
    EXPECT_EQ(mesh->getTriangles()[2], count - 1);
    PhysicsManager::GetSDK()->releaseTriangleMesh(*mesh);
}
}  // namespace
