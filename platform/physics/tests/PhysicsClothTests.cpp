// The layer's cloth: cooking, descriptors, the soft body's fall, attachments, tearing with its
// parents, the skinned constraints and the receive buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/physics/PhysicsLibrary.h"
#include "platform/physics/testsupport/LayerTestSupport.h"

namespace
{
// Checks the cloth layer from cooking to stepping: a grid is cooked into a stream, the stream
// becomes a mesh, a descriptor joins the mesh to receive buffers, and the tests read those buffers
// after stepping the scene. The fixture owns the SDK, one scene and the meshes it cooked, while
// each test owns its grids and buffers. A cloth keeps raw pointers into those buffers, so they
// must stay in place while its scene steps. At the end the fixture checks that nothing is still
// allocated.
class Messages : public NxUserOutputStream
{
public:
    void reportError(int, const char* message, const char*, int) override { texts.push_back(message); }
    int reportAssertViolation(const char*, const char*, int) override { return 0; }
    void print(const char*) override {}
    std::vector<std::string> texts;
};

// A square grid of n x n quads of side `size` in the xz plane at height y (row-major vertices).
struct Grid
{
    // Vertex (r, c) has index r × (n + 1) + c, so n = 4 gives 25 points, with row 0 at z = -size /
    // 2. Several tests rely on this order when they name a node by number.
    std::vector<NxVec3> points;
    std::vector<NxU16> triangles;
    Grid(int n, float size, float y)
    {
        for (int r = 0; r <= n; ++r)
            for (int c = 0; c <= n; ++c)
                points.push_back(NxVec3{-size / 2 + size * c / n, y, -size / 2 + size * r / n});
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
            {
                // The corners of one quad: a and b on row r, d and e below them on row r + 1. For
                // n = 4 the first quad is 0, 1, 5, 6 and gives the triangles (0, 5, 1) and (1, 5,
                // 6), both wound to face up. The 16-bit indices hold up to n = 255.
                const NxU16 a = (NxU16)(r * (n + 1) + c), b = (NxU16)(a + 1), d = (NxU16)(a + n + 1), e = (NxU16)(d + 1);
                triangles.insert(triangles.end(), {a, d, b, b, d, e});
            }
    }
};

// The receive buffers of a cloth, sized for `factor` times the grid.
struct Receive
{
    std::vector<NxVec3> positions, normals;
    std::vector<NxU16> indices, parents;
    NxU32 vertexCount = 0, indexCount = 0, parentCount = 0;
    // Points the descriptor at this object's own vectors and counters. Filling it again or
    // destroying it while a cloth still uses the buffers would leave that cloth with stale
    // pointers.
    void Fill(NxMeshData& data, const Grid& grid, int factor)
    {
        positions.assign(grid.points.size() * factor, NxVec3{0, 0, 0});
        normals.assign(positions.size(), NxVec3{0, 0, 0});
        indices.assign(grid.triangles.size() * factor, 0);
        data.verticesPosBegin = positions.data();
        data.verticesNormalBegin = normals.data();
        data.verticesPosByteStride = data.verticesNormalByteStride = 12;
        data.maxVertices = (NxU32)positions.size();
        data.numVerticesPtr = &vertexCount;
        data.indicesBegin = indices.data();
        data.indicesByteStride = 2;
        data.maxIndices = (NxU32)indices.size();
        data.numIndicesPtr = &indexCount;
        data.flags = NX_MDF_16_BIT_INDICES;
        // Only a cloth with room to grow gets a parent buffer; with factor 1 the parent fields
        // keep their defaults and parentCount stays 0.
        if (factor > 1)
        {
            parents.assign(positions.size(), 0);
            data.parentIndicesBegin = parents.data();
            data.parentIndicesByteStride = 2;
            data.maxParentIndices = (NxU32)parents.size();
            data.numParentIndicesPtr = &parentCount;
        }
    }
};

class PhysicsCloth : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &allocator, &messages, NxPhysicsSDKDesc());
        ASSERT_NE(sdk, nullptr);
        NxInitCooking(&allocator, &messages);
        NxSceneDesc desc;
        desc.gravity = NxVec3{0, -9.81f, 0};
        scene = sdk->createScene(desc);
    }
    // The order matters: the scene goes first because its cloths use the meshes, then the meshes,
    // then cooking and the SDK. The live count is read last, when the SDK's own memory should be
    // back too. Cloths and actors a test leaves in the scene go with it.
    void TearDown() override
    {
        sdk->releaseScene(*scene);
        for (NxClothMesh* mesh : meshes)
            sdk->releaseClothMesh(*mesh);
        NxCloseCooking();
        sdk->release();
        EXPECT_EQ(allocator.live, 0) << "every allocation went back through the allocator";
    }

    // Returns null when cooking or loading refuses the grid. A mesh that loads is remembered for
    // TearDown, so tests never release one themselves. The flags must include the 16-bit one,
    // since the grid's indices are NxU16 with 6 bytes per triangle.
    NxClothMesh* Cook(const Grid& grid, NxU32 flags = NX_CLOTH_MESH_16_BIT_INDICES)
    {
        NxClothMeshDesc desc;
        desc.numVertices = (NxU32)grid.points.size();
        desc.numTriangles = (NxU32)grid.triangles.size() / 3;
        desc.points = grid.points.data();
        desc.triangles = grid.triangles.data();
        desc.triangleStrideBytes = 6;
        desc.flags = flags;
        ByteStream stream;
        if (!NxCookClothMesh(desc, stream))
            return nullptr;
        NxClothMesh* mesh = sdk->createClothMesh(stream);
        if (mesh != nullptr)
            meshes.push_back(mesh);
        return mesh;
    }

    // A refused grid leaves the mesh null, which makes the descriptor invalid and the result null,
    // so callers check only the cloth. The mesh is cooked without the tearable flag; the tearing
    // tests therefore build their own descriptor. The cloth is made in the fixture's current
    // scene.
    NxCloth* Make(const Grid& grid, Receive& receive, NxU32 flags = NX_CLF_GRAVITY, int factor = 1)
    {
        NxClothDesc desc;
        desc.clothMesh = Cook(grid);
        desc.flags = flags;
        receive.Fill(desc.meshData, grid, factor);
        return scene->createCloth(desc);
    }

    void Step(int steps, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < steps; ++i)
        {
            scene->simulate(dt);
            scene->fetchResults(0, true);
        }
    }

    CountingAllocator allocator;
    Messages messages;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
    std::vector<NxClothMesh*> meshes;
};

TEST_F(PhysicsCloth, CookingAndDescriptorsRefuseBadInput)
{
    Grid grid(2, 1, 0);
    NxClothMeshDesc desc;
    desc.numVertices = (NxU32)grid.points.size();
    desc.numTriangles = (NxU32)grid.triangles.size() / 3;
    desc.points = grid.points.data();
    desc.triangles = grid.triangles.data();
    desc.triangleStrideBytes = 6;
    desc.flags = NX_CLOTH_MESH_16_BIT_INDICES;
    ByteStream good;
    ASSERT_TRUE(NxCookClothMesh(desc, good));
    // The descriptor points at the grid's own array, so this edit reaches it directly. Entry 4
    // belongs to the second triangle, and 99 lies outside the nine vertices 0 to 8.
    grid.triangles[4] = 99;
    ByteStream bad;
    EXPECT_FALSE(NxCookClothMesh(desc, bad));
    EXPECT_FALSE(messages.texts.empty());
    ByteStream cut;
    // Only the first 30 bytes of a good stream: a stream that ends early must give null rather
    // than a partly read mesh.
    cut.data.assign(good.data.begin(), good.data.begin() + 30);
    EXPECT_EQ(sdk->createClothMesh(cut), nullptr);

    grid.triangles[4] = 1;
    Receive receive;
    NxClothDesc cloth;
    cloth.clothMesh = Cook(grid);
    receive.Fill(cloth.meshData, grid, 1);
    // The unspoilt descriptor has to be valid, or the cases below would prove nothing. Each one
    // copies it and breaks a single field, so a refusal can only come from that field.
    ASSERT_TRUE(cloth.isValid());
    struct Case
    {
        const char* what;
        void (*spoil)(NxClothDesc&);
    };
    const Case cases[] = {
        {"density 0", [](NxClothDesc& d) { d.density = 0; }},
        {"thickness 0", [](NxClothDesc& d) { d.thickness = 0; }},
        {"stretching 0", [](NxClothDesc& d) { d.stretchingStiffness = 0; }},
        {"bending above 1", [](NxClothDesc& d) { d.bendingStiffness = 1.5f; }},
        {"tear factor below 1", [](NxClothDesc& d) { d.tearFactor = 0.5f; }},
        {"receive buffer too small", [](NxClothDesc& d) { d.meshData.maxVertices = 2; }},
        {"no mesh", [](NxClothDesc& d) { d.clothMesh = nullptr; }},
    };
    for (const Case& c : cases)
    {
        NxClothDesc spoilt = cloth;
        c.spoil(spoilt);
        EXPECT_FALSE(spoilt.isValid()) << c.what;
        EXPECT_EQ(scene->createCloth(spoilt), nullptr) << c.what;
    }
    // A refused descriptor must leave no cloth behind in the scene.
    EXPECT_EQ(scene->getNbCloths(), 0u);
}

TEST_F(PhysicsCloth, FallsWritesItsBuffersAndSleeps)
{
    Grid grid(4, 1, 2);
    Receive receive;
    NxCloth* cloth = Make(grid, receive);
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(cloth->getNumberOfParticles(), 25u);
    Step(30);
    EXPECT_EQ(receive.vertexCount, 25u);
    EXPECT_EQ(receive.indexCount, 96u);
    EXPECT_EQ(std::vector<NxU16>(receive.indices.begin(), receive.indices.begin() + 96), grid.triangles);
    // Half a second of free fall: 0.5 g t^2 = 1.23 below the start, the sheet still flat.
    for (NxU32 i = 0; i < 25; ++i)
    {
        // The tolerance covers stepping in 1/60 s pieces: adding speed before position drops the
        // sheet 9.81 / 3600 × 465 = 1.267 over 30 steps, 0.041 more than the exact 1.226.
        EXPECT_NEAR(receive.positions[i].y, 2 - 0.5f * 9.81f * 0.25f, 0.05f) << i;
        EXPECT_NEAR(std::fabs(receive.normals[i].y), 1.0f, 1e-3f) << i;
    }
    // Asleep it is not stepped; waking it resumes the fall.
    cloth->putToSleep();
    const float y = receive.positions[0].y;
    Step(10);
    EXPECT_EQ(receive.positions[0].y, y);
    cloth->wakeUp(0.39999998f);
    EXPECT_FLOAT_EQ(cloth->getSleepWakeCounter(), 0.39999998f);
    Step(1);
    EXPECT_LT(receive.positions[0].y, y);
    // Without gravity and with an external acceleration up, it rises instead.
    cloth->setFlags(cloth->getFlags() & ~(NxU32)NX_CLF_GRAVITY);
    // The push must also beat speed left from the fall. Even if all 31 steps' worth, about 5.1
    // downwards, were kept, 20 steps at 60 rise about 3.3 against 1.7 lost.
    cloth->setExternalAcceleration(NxVec3{0, 60, 0});
    const float before = receive.positions[0].y;
    Step(20);
    EXPECT_GT(receive.positions[0].y, before);
}

TEST_F(PhysicsCloth, AttachedNodesHangFromTheirShapes)
{
    Grid grid(4, 2, 0);
    NxBoxShapeDesc box;
    box.dimensions = NxVec3{0.1f, 0.1f, 0.1f};
    NxMat34 pose = NxMat34::Identity();
    pose.t = grid.points[0];
    NxActorDesc actor;
    actor.shape = &box;
    // The actor descriptor holds a pointer to the box, so the pose may still be set after that
    // pointer is taken, as long as it happens before createActor.
    box.localPose = pose;
    NxActor* hook = scene->createActor(actor);
    ASSERT_NE(hook, nullptr);
    Receive receive;
    NxCloth* cloth = Make(grid, receive);
    ASSERT_NE(cloth, nullptr);
    // The box reaches 0.1 from corner node 0 and the nodes are 0.5 apart, so exactly one node lies
    // inside it.
    EXPECT_EQ(cloth->attachToShape(hook->getShapes()[0], 0), 1u);
    EXPECT_EQ(cloth->getNbAttachedNodes(), 1u);
    Step(120);
    EXPECT_NEAR(receive.positions[0].x, grid.points[0].x, 1e-5f);
    EXPECT_NEAR(receive.positions[0].y, grid.points[0].y, 1e-5f);
    float lowest = 0;
    for (NxU32 i = 0; i < receive.vertexCount; ++i)
        lowest = std::min(lowest, receive.positions[i].y);
    EXPECT_LT(lowest, -1.5f) << "the rest hangs below the hook";
}

TEST_F(PhysicsCloth, TearingSplitsANodeAndRecordsItsParent)
{
    Grid grid(4, 1, 0);
    Receive receive;
    NxClothDesc desc;
    desc.clothMesh = Cook(grid, NX_CLOTH_MESH_16_BIT_INDICES | NX_CLOTH_MESH_TEARABLE);
    desc.flags = NX_CLF_GRAVITY | NX_CLF_TEARABLE;
    desc.tearFactor = 1.2f;
    // Room for twice the grid: 50 vertices, of which tearing may fill the 25 beyond the original
    // nodes.
    receive.Fill(desc.meshData, grid, 2);
    NxCloth* cloth = scene->createCloth(desc);
    ASSERT_NE(cloth, nullptr);
    // Hung at one corner and pulled down hard: the links near the hook stretch beyond the factor.
    NxBoxShapeDesc box;
    box.dimensions = NxVec3{0.05f, 0.05f, 0.05f};
    box.localPose.t = grid.points[0];
    NxActorDesc actor;
    actor.shape = &box;
    ASSERT_EQ(cloth->attachToShape(scene->createActor(actor)->getShapes()[0], 0), 1u);
    // Before the links pull back, one step moves a free node 5000 / 3600 = 1.39, while a 0.25 link
    // tears beyond 0.25 × 1.2 = 0.3.
    cloth->setExternalAcceleration(NxVec3{0, -5000, 0});
    for (int i = 0; i < 5 && receive.vertexCount <= 25; ++i)
        Step(1);
    ASSERT_GT(receive.vertexCount, 25u) << "the cloth tore";
    EXPECT_LE(receive.vertexCount, 50u);
    EXPECT_EQ(receive.parentCount, receive.vertexCount);
    for (NxU32 i = 0; i < 25; ++i)
        EXPECT_EQ(receive.parents[i], i);
    for (NxU32 i = 25; i < receive.vertexCount; ++i)
        EXPECT_LT(receive.parents[i], i) << "a torn node's parent is an older node";
    // Tearing adds nodes but no triangles: the 32 triangles keep their 96 indices, and some
    // corners are renumbered to new nodes.
    EXPECT_EQ(receive.indexCount, 96u);
    bool usesNew = false;
    for (NxU32 i = 0; i < receive.indexCount; ++i)
    {
        EXPECT_LT(receive.indices[i], receive.vertexCount);
        usesNew = usesNew || receive.indices[i] >= 25;
    }
    EXPECT_TRUE(usesNew) << "triangles moved to the new nodes";
}

// A tear keeps the rest lengths: pulled along its plane from its top row and torn there, the
// cloth springs back to its own size once let go (a tear used to take every link's stretched
// length at that moment as its new rest length).
TEST_F(PhysicsCloth, ATornClothKeepsItsRestLengths)
{
    Grid grid(4, 1, 0);  // rows 0.25 apart along z
    Receive receive;
    NxClothDesc desc;
    desc.clothMesh = Cook(grid, NX_CLOTH_MESH_16_BIT_INDICES | NX_CLOTH_MESH_TEARABLE);
    desc.flags = NX_CLF_TEARABLE;
    desc.tearFactor = 1.3f;
    receive.Fill(desc.meshData, grid, 2);
    NxCloth* cloth = scene->createCloth(desc);
    ASSERT_NE(cloth, nullptr);
    NxBoxShapeDesc box;
    // Wide enough in x for all five nodes of row 0, but only 0.05 deep in z, so the next row at z
    // = -0.25 stays free.
    box.dimensions = NxVec3{0.6f, 0.05f, 0.05f};
    box.localPose.t = NxVec3{0, 0, -0.5f};
    NxActorDesc actor;
    actor.shape = &box;
    ASSERT_EQ(cloth->attachToShape(scene->createActor(actor)->getShapes()[0], 0), 5u) << "the top row";
    // The largest stretch of the links between rows 2, 3 and 4, far from the tear at the top.
    auto farStretch = [&] {
        float most = 0;
        for (int r = 2; r < 4; ++r)
            for (int c = 0; c <= 4; ++c)
            {
                // Five nodes to a row, so r = 2, c = 0 compares nodes 10 and 15. The distance over
                // the rest spacing of 0.25 is 1 for an unstretched link.
                const NxVec3 p = receive.positions[r * 5 + c], q = receive.positions[r * 5 + 5 + c];
                const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
                most = std::max(most, std::sqrt(dx * dx + dy * dy + dz * dz) / 0.25f);
            }
        return most;
    };
    cloth->setExternalAcceleration(NxVec3{0, 0, 1500});
    Step(4);
    EXPECT_EQ(receive.vertexCount, 25u) << "stretched, not torn";
    cloth->setExternalAcceleration(NxVec3{0, 0, 6000});
    for (int i = 0; i < 3 && receive.vertexCount == 25; ++i)
        Step(1);
    ASSERT_GT(receive.vertexCount, 25u) << "torn";
    // This makes the last check meaningful: had the tear taken the stretched lengths as rest
    // lengths, the links would settle near this value, above the 1.01 allowed at the end.
    EXPECT_GT(farStretch(), 1.03f) << "the far links are stretched when it tears";
    cloth->setExternalAcceleration(NxVec3{0, 0, 0});
    // setFlags replaces the whole set, so the tearable flag is repeated. Damping takes the swing
    // out of the released cloth before it is measured.
    cloth->setFlags(NX_CLF_TEARABLE | NX_CLF_DAMPING);
    cloth->setDampingCoefficient(0.5f);
    Step(600);
    EXPECT_LT(farStretch(), 1.01f);
}

// A cloth of any thickness steps against a collider: the collision margin Bullet is given stays
// within the reach of its distance fields (a thickness of 1e12 and more made a step read outside
// them), while the cloth keeps the thickness it was given.
TEST_F(PhysicsCloth, AnyThicknessStepsAgainstACollider)
{
    NxBoxShapeDesc floor;
    floor.dimensions = NxVec3{20, 0.5f, 20};
    floor.localPose.t = NxVec3{0, -0.5f, 0};
    NxActorDesc actor;
    actor.shape = &floor;
    ASSERT_NE(scene->createActor(actor), nullptr);
    // The last values are finite floats near the top of the range, whose squares no longer fit in
    // a float.
    for (const float thickness : {0.2f, 1e9f, 1e12f, 1e20f, 3e38f})
    {
        Grid grid(6, 1, 1);
        Receive receive;
        NxClothDesc desc;
        desc.clothMesh = Cook(grid);
        desc.thickness = thickness;
        receive.Fill(desc.meshData, grid, 1);
        NxCloth* cloth = scene->createCloth(desc);
        ASSERT_NE(cloth, nullptr) << thickness;
        Step(60);
        EXPECT_EQ(receive.vertexCount, 49u) << thickness;
        EXPECT_EQ(cloth->getThickness(), thickness);
        // Released before the receive buffers of this pass go out of scope, or the next pass would
        // step a cloth that writes into freed memory.
        scene->releaseCloth(*cloth);
    }
}

// Pressure inflates a closed cloth and leaves an open one alone: an open mesh encloses no volume
// (its nodes used to become NaN at once).
TEST_F(PhysicsCloth, PressureInflatesAClosedClothOnly)
{
    struct Case
    {
        const char* what;
        std::vector<NxVec3> points;
        std::vector<NxU16> triangles;
        bool closed;
    };
    const Grid grid(4, 1, 0);
    const Case cases[] = {
        {"an open grid", grid.points, grid.triangles, false},
        {"a closed octahedron",
         {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
         {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5},
         true},
    };
    for (const Case& c : cases)
    {
        // The copy is only a carrier: its points and triangles are replaced so that Cook and Fill
        // can take any mesh.
        Grid mesh = grid;
        mesh.points = c.points;
        mesh.triangles = c.triangles;
        Receive receive;
        NxClothDesc desc;
        desc.clothMesh = Cook(mesh);
        desc.flags = NX_CLF_PRESSURE;  // no gravity
        desc.pressure = 100;
        desc.stretchingStiffness = 0.2f;
        receive.Fill(desc.meshData, mesh, 1);
        NxCloth* cloth = scene->createCloth(desc);
        ASSERT_NE(cloth, nullptr) << c.what;
        Step(30);
        float moved = 0;
        for (size_t i = 0; i < c.points.size(); ++i)
        {
            const NxVec3 p = receive.positions[i], q = c.points[i];
            // Checked before the maximum below, because std::max(moved, NaN) returns moved: a NaN
            // node would otherwise count as one that never moved.
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.what << ", node " << i;
            moved = std::max(moved, std::fabs(p.x - q.x) + std::fabs(p.y - q.y) + std::fabs(p.z - q.z));
        }
        if (c.closed)
        {
            // Node 4 starts at (0, 0, 1), so its z shows the growth directly.
            const NxVec3 tip = receive.positions[4];
            EXPECT_GT(tip.z, 1.002f) << c.what << ": inflated";
        }
        else
            EXPECT_LT(moved, 1e-5f) << c.what << ": nothing moves it";
        scene->releaseCloth(*cloth);
    }
}

TEST_F(PhysicsCloth, SkinnedConstraintsHoldNodesWithinTheirMaximumDistance)
{
    Grid grid(2, 1, 0);
    Receive receive;
    NxCloth* cloth = Make(grid, receive, NX_CLF_GRAVITY | NX_CLF_DISABLE_COLLISION);
    ASSERT_NE(cloth, nullptr);
    std::vector<NxClothConstrainCoefficients> coefficients(9, NxClothConstrainCoefficients{0.1f, 0, 0, 0});
    // The centre node may not leave its target at all; the others may move 0.1. One second of free
    // fall would be about 4.9, so the limits are what stops them.
    coefficients[4].maxDistance = 0;
    cloth->setConstrainPositions(grid.points.data());
    cloth->setConstrainCoefficients(coefficients.data());
    Step(60);
    for (NxU32 i = 0; i < 9; ++i)
    {
        const float dy = grid.points[i].y - receive.positions[i].y;
        EXPECT_LE(dy, coefficients[i].maxDistance + 1e-5f) << i;
    }
    EXPECT_NEAR(receive.positions[4].y, 0, 1e-6f);
    EXPECT_GT(grid.points[0].y - receive.positions[0].y, 0.09f) << "free within its reach, it sags to the limit";
}

// Cloth scenes step side by side on several threads, so after its first step a scene of cloths
// without collisions must not allocate: the allocator counts are shared by every thread. Two
// overlapping cloths per scene (as two characters' cloths in one cloth scene, both near the origin).
TEST_F(PhysicsCloth, ScenesOfClothsWithoutCollisionsStepInParallelWithoutAllocating)
{
    constexpr int kScenes = 4;
    Grid grid(6, 1, 0);
    std::vector<NxScene*> scenes;
    // Sized once, before any cloth is made: growing the vector later could move the counters the
    // cloths point at.
    std::vector<Receive> receives(kScenes * 2);
    std::vector<NxClothConstrainCoefficients> coefficients(grid.points.size(), NxClothConstrainCoefficients{0.05f, 0, 0.5f, 0});
    for (int s = 0; s < kScenes; ++s)
    {
        NxSceneDesc desc;
        desc.gravity = NxVec3{0, -9.81f, 0};
        scenes.push_back(sdk->createScene(desc));
        for (int c = 0; c < 2; ++c)
        {
            // Make uses the fixture's scene, so the new scene takes its place for the call. The
            // second swap comes before the assertion, so even a failure leaves TearDown the
            // fixture's own scene.
            std::swap(scene, scenes.back());
            NxCloth* cloth = Make(grid, receives[(size_t)(s * 2 + c)], NX_CLF_GRAVITY | NX_CLF_DISABLE_COLLISION | NX_CLF_BENDING);
            std::swap(scene, scenes.back());
            ASSERT_NE(cloth, nullptr);
            cloth->setConstrainPositions(grid.points.data());
            cloth->setConstrainCoefficients(coefficients.data());
        }
        // The warm-up step: it lets each scene make its first allocations and keep the freed
        // blocks for later steps.
        scenes.back()->simulate(1.0f / 60.0f);
    }
    const long before = allocator.total;
    std::vector<std::thread> threads;
    // One thread per scene, so no scene is stepped by two threads; only the SDK and its allocator
    // are shared.
    for (NxScene* each : scenes)
        threads.emplace_back([each] {
            for (int i = 0; i < 30; ++i)
            {
                each->simulate(1.0f / 60.0f);
                each->fetchResults(0, true);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(allocator.total, before);
    for (const Receive& receive : receives)
        EXPECT_LT(receive.positions[0].y, 0.0f) << "the cloths stepped";
    // These scenes are not the fixture's, so they are released here, before TearDown releases the
    // meshes their cloths use.
    for (NxScene* each : scenes)
        sdk->releaseScene(*each);
}

}  // namespace
