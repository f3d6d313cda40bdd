// The layer's character controllers: steps, slopes, walls and the hit report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/PhysicsController.h"
#include "platform/physics/PhysicsLibrary.h"
#include "platform/physics/testsupport/LayerTestSupport.h"

namespace
{
// Walks capsule controllers over static boxes in a live scene and checks where they end up, which
// collision flags the last move returns and which shapes the hit callback records. The fixture
// builds the SDK, a scene, a controller manager and a floor for each test. Its controllers all
// report to one shared recorder, so a test clears that before counting hits.
class Hits : public NxUserControllerHitReport
{
public:
    NxControllerAction onShapeHit(const NxControllerShapeHit& hit) override
    {
        // Both vectors grow together, so shapes[i] and normals[i] describe the same hit.
        shapes.push_back(hit.shape);
        normals.push_back(hit.worldNormal);
        return NX_ACTION_NONE;
    }
    NxControllerAction onControllerHit(const NxControllersHit&) override { return NX_ACTION_NONE; }
    std::vector<NxShape*> shapes;
    std::vector<NxVec3> normals;
};

class Controllers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &allocator, nullptr, NxPhysicsSDKDesc());
        scene = sdk->createScene(NxSceneDesc());
        manager = NxCreateControllerManager(&allocator);
        // Centre -0.5 plus half height 0.5 puts the floor's top at y 0.
        floor = Box(NxVec3{0, -0.5f, 0}, NxVec3{50, 0.5f, 50});
    }
    void TearDown() override
    {
        NxReleaseControllerManager(manager);
        sdk->releaseScene(*scene);
        sdk->release();
        // Counts only after the manager, scene and SDK are gone, since the manager and SDK were
        // given this allocator.
        EXPECT_EQ(allocator.live, 0);
    }

    NxShape* Box(const NxVec3& at, const NxVec3& halfExtents, const NxMat34& turn = NxMat34::Identity())
    {
        NxBoxShapeDesc box;
        box.dimensions = halfExtents;
        NxActorDesc desc;
        desc.shape = &box;
        desc.globalPose = turn;
        // Set after the pose is copied, so at replaces any translation in turn.
        desc.globalPose.t = at;
        return scene->createActor(desc)->getShapes()[0];
    }

    // A capsule 2 high, radius 0.5, standing on the floor at x.
    NxController* Make(float x, float slopeLimitDegrees = 45)
    {
        NxCapsuleControllerDesc desc;
        desc.radius = 0.5f;
        desc.height = 1;
        desc.skinWidth = 0.01f;
        desc.stepOffset = 0.3f;
        // The limit is a cosine: 45 degrees gives about 0.707, and a 60-degree slope's normal has
        // y 0.5, which is below it.
        desc.slopeLimit = std::cos(slopeLimitDegrees * 3.1415927f / 180);
        // The centre's height: half of height 1, plus radius 0.5, plus skin 0.01.
        desc.position = NxExtendedVec3{x, 1.01, 0};
        desc.callback = &hits;
        return manager->createController(scene, desc);
    }

    // count moves by (dx, -0.05, 0); the last move's flags.
    static NxU32 Walk(NxController* c, float dx, int count)
    {
        NxU32 flags = 0;
        // The small downward part keeps pressing the capsule onto the ground.
        for (int i = 0; i < count; ++i)
            c->move(NxVec3{dx, -0.05f, 0}, 0xFFFFFFFF, 0, flags);
        return flags;
    }

    CountingAllocator allocator;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
    NxControllerManager* manager = nullptr;
    NxShape* floor = nullptr;
    Hits hits;
};

TEST_F(Controllers, ClimbsAStepBelowTheOffset)
{
    Box(NxVec3{3, 0.125f, 0}, NxVec3{1, 0.125f, 5});  // top at 0.25, from x 2
    NxController* c = Make(0);
    ASSERT_NE(c, nullptr);
    const NxU32 flags = Walk(c, 0.1f, 30);
    EXPECT_NEAR(c->getPosition().x, 3, 0.02);
    // Step top 0.25 plus the standing height 1.01.
    EXPECT_NEAR(c->getPosition().y, 1.26, 0.02) << "on the step";
    EXPECT_TRUE(flags & NXCC_COLLISION_DOWN);
}

TEST_F(Controllers, SteepSlopeStopsAndWallReportsOnce)
{
    // A 60-degree ramp rising from x 2 (a box turned about z).
    const float a = 60 * 3.1415927f / 180;
    NxMat34 turn = NxMat34::Identity();
    turn.M[0] = std::cos(a), turn.M[1] = -std::sin(a), turn.M[3] = std::sin(a), turn.M[4] = std::cos(a);
    Box(NxVec3{2 + 2 * std::cos(a), -2 * std::sin(a) + 0.01f, 0}, NxVec3{2, 2, 5}, turn);
    NxController* c = Make(0);
    Walk(c, 0.1f, 40);
    // Unhindered, 40 moves of 0.1 would reach x 4.
    EXPECT_LT(c->getPosition().x, 2.2) << "stopped at the foot of the ramp";

    // A wall beside it: one report naming the wall, its normal against the move.
    NxShape* wall = Box(NxVec3{-10, 1, 0}, NxVec3{0.5f, 3, 5});
    NxController* walker = Make(-7);
    // Drops what the first controller reported on the ramp; both vectors go, to keep their indices
    // paired.
    hits.shapes.clear();
    hits.normals.clear();
    const NxU32 flags = Walk(walker, -0.2f, 20);
    EXPECT_TRUE(flags & NXCC_COLLISION_SIDES);
    // The wall's near face is at -9.5 and the radius is 0.5; unhindered, the walk would end at
    // -11.
    EXPECT_NEAR(walker->getPosition().x, -9, 0.03);
    int wallHits = 0;
    for (size_t i = 0; i < hits.shapes.size(); ++i)
        if (hits.shapes[i] == wall)
        {
            ++wallHits;
            EXPECT_NEAR(hits.normals[i].x, 1, 1e-3f);
        }
    // The walk spans many moves, and each may report the wall again.
    EXPECT_GE(wallHits, 1);
    // Within one move a shape is reported once.
    hits.shapes.clear();
    NxU32 f;
    // Already against the wall and on the floor, the walker meets both in this one move.
    walker->move(NxVec3{-0.2f, -0.05f, 0}, 0xFFFFFFFF, 0, f);
    EXPECT_EQ(std::count(hits.shapes.begin(), hits.shapes.end(), wall), 1);
    EXPECT_EQ(std::count(hits.shapes.begin(), hits.shapes.end(), floor), 1);
}
}  // namespace
