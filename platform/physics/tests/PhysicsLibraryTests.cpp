// The physics layer on its own: the checks it makes for Bullet, its material table and the exact
// ray tests of its shape kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/physics/PhysicsLibrary.h"
#include "platform/physics/testsupport/LayerTestSupport.h"
#include "platform/physics/detail/LibraryObjects.h"

namespace
{
// Keeps the text of the reported errors so that a test can count them; asserts are answered with 0
// and prints are dropped.
class LibraryMessages : public NxUserOutputStream
{
public:
    void reportError(int, const char* message, const char*, int) override { texts.push_back(message); }
    int reportAssertViolation(const char* message, const char*, int) override { return 0; }
    void print(const char*) override {}
    std::vector<std::string> texts;
};

// Gives each test an SDK, the cooking library and one scene, with the same counting allocator and
// message stream behind the SDK and the cooking. Tests that compare two scenes make further ones
// from the same SDK and release them themselves.
class PhysicsLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &allocator, &messages, NxPhysicsSDKDesc());
        ASSERT_NE(sdk, nullptr);
        NxInitCooking(&allocator, &messages);
        scene = sdk->createScene(NxSceneDesc());
    }
    // Taken down in the reverse order of SetUp. The count is read last, so a block kept by a
    // scene, a mesh, a shared shape or a pool shows up here in whichever test left it.
    void TearDown() override
    {
        sdk->releaseScene(*scene);
        NxCloseCooking();
        sdk->release();
        EXPECT_EQ(allocator.live, 0) << "every allocation went back through the allocator";
    }

    // Makes a static actor with this one shape and returns the shape, or null when the scene
    // refuses the descriptor, which is how the tests see a refusal. The pose is written into the
    // caller's descriptor, so a call without a pose resets the one left by an earlier call.
    NxShape* Static(NxShapeDesc& desc, const NxMat34& pose = NxMat34::Identity())
    {
        desc.localPose = pose;
        NxActorDesc actor;
        actor.shape = &desc;
        NxActor* made = scene->createActor(actor);
        return made != nullptr ? made->getShapes()[0] : nullptr;
    }

    // The SDK and the cooking hold the addresses of these two, so they have to live until TearDown
    // has finished.
    CountingAllocator allocator;
    LibraryMessages messages;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
};

// Each bad value is put right before the next one is tried (the radius back to 1, the group back
// to 0), so that every refusal has a single cause.
TEST_F(PhysicsLibrary, InvalidDescriptorsAreRefused)
{
    EXPECT_EQ(NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &allocator, &messages, NxPhysicsSDKDesc()), nullptr)
        << "one SDK at a time";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    NxSphereShapeDesc sphere;
    sphere.radius = 0;
    EXPECT_EQ(Static(sphere), nullptr);
    sphere.radius = 1;
    // Groups are selected by bits of a 32-bit mask, so 31 is the last one and 32 the first without
    // a bit.
    sphere.group = 32;
    EXPECT_EQ(Static(sphere), nullptr);
    sphere.group = 0;
    NxMat34 bad = NxMat34::Identity();
    // NaN compares false with everything, so a plain range check can let it through; the pose has
    // to be tested for being finite.
    bad.t.x = nan;
    EXPECT_EQ(Static(sphere, bad), nullptr);
    NxBoxShapeDesc box;
    box.dimensions = NxVec3{-1, 1, 1};
    EXPECT_EQ(Static(box), nullptr);
    box.dimensions = NxVec3{0, 1, 1};  // a zero extent is a valid (flat) box
    EXPECT_NE(Static(box), nullptr);
    NxTriangleMeshShapeDesc mesh;
    EXPECT_EQ(Static(mesh), nullptr) << "no mesh data";
    // The flat box is the only actor that was made. The refused descriptors must not leave
    // half-built actors in the scene.
    EXPECT_EQ(scene->getNbActors(), 1u);
}

TEST_F(PhysicsLibrary, MaterialsTakeTheNextFreeIndexAfterTheDefault)
{
    ASSERT_NE(scene->getMaterialFromIndex(0), nullptr);
    NxMaterial* one = scene->createMaterial(NxMaterialDesc());
    NxMaterial* two = scene->createMaterial(NxMaterialDesc());
    EXPECT_EQ(one->getMaterialIndex(), 1);
    EXPECT_EQ(two->getMaterialIndex(), 2);
    // Index 2 is still in use, so the next material has to fill the gap at 1 and not go on to 3.
    scene->releaseMaterial(*one);
    EXPECT_EQ(scene->getMaterialFromIndex(1), nullptr);
    EXPECT_EQ(scene->createMaterial(NxMaterialDesc())->getMaterialIndex(), 1);
    // Index 0 is the scene's default material, and a request to release it has no effect.
    scene->releaseMaterial(*scene->getMaterialFromIndex(0));
    EXPECT_NE(scene->getMaterialFromIndex(0), nullptr) << "the default stays";
}

TEST_F(PhysicsLibrary, ShapesAreHitExactlyFromOutsideAndAtZeroFromInside)
{
    NxBoxShapeDesc box;
    // These are half extents: around x = 10 the box reaches from 9 to 11 in x, from -2 to 2 in y
    // and from -3 to 3 in z.
    box.dimensions = NxVec3{1, 2, 3};
    NxShape* boxShape = Static(box, NxMat34::FromQuat(NxQuat{0, 0, 0, 1}, NxVec3{10, 0, 0}));
    NxCapsuleShapeDesc capsule;
    capsule.radius = 0.5f;
    // The height runs between the centres of the two caps. Around y = 10 they lie at 9 and 11, so
    // the radius of 0.5 puts the top at 11.5.
    capsule.height = 2;
    NxShape* capsuleShape = Static(capsule, NxMat34::FromQuat(NxQuat{0, 0, 0, 1}, NxVec3{0, 10, 0}));
    ASSERT_NE(boxShape, nullptr);
    ASSERT_NE(capsuleShape, nullptr);

    struct Case
    {
        const char* name;
        NxShape* shape;
        NxRay ray;
        float distance;
        NxVec3 normal;
    };
    // The distances follow from the sizes: from x = 0 to the face at 9 is 9, from y = 5 to the top
    // at 2 is 3, and from y = 20 to the capsule's top at 11.5 is 8.5. A ray that starts inside
    // hits at distance 0, with a normal against its own direction.
    const Case cases[] = {
        {"box from -x", boxShape, {{0, 0, 0}, {1, 0, 0}}, 9, {-1, 0, 0}},
        {"box from +y", boxShape, {{10, 5, 0}, {0, -1, 0}}, 3, {0, 1, 0}},
        {"box from inside", boxShape, {{10, 0, 0}, {0, 0, 1}}, 0, {0, 0, -1}},
        {"capsule cap", capsuleShape, {{0, 20, 0}, {0, -1, 0}}, 8.5f, {0, 1, 0}},
        {"capsule side", capsuleShape, {{-5, 10.5f, 0}, {1, 0, 0}}, 4.5f, {-1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        NxRaycastHit hit;
        ASSERT_TRUE(c.shape->raycast(c.ray, 100, 0xFFFFFFFF, hit, false)) << c.name;
        EXPECT_FLOAT_EQ(hit.distance, c.distance) << c.name;
        EXPECT_FLOAT_EQ(hit.worldNormal.x, c.normal.x) << c.name;
        EXPECT_FLOAT_EQ(hit.worldNormal.y, c.normal.y) << c.name;
        EXPECT_FLOAT_EQ(hit.worldNormal.z, c.normal.z) << c.name;
    }
    NxRaycastHit hit;
    // The face is 9 away, so a reach of 8.9 just misses it.
    EXPECT_FALSE(boxShape->raycast(NxRay{{0, 0, 0}, {1, 0, 0}}, 8.9f, 0xFFFFFFFF, hit, false)) << "beyond maxDist";
    // Groups and the no-ray-cast flag select what scene queries see.
    boxShape->setGroup(5);
    // This mask holds every group but 5. The capsule lies well above the ray, so the box alone
    // decides the answer, and the next call with just bit 5 finds it.
    EXPECT_FALSE(scene->raycastAnyShape(NxRay{{0, 0, 0}, {1, 0, 0}}, NX_ALL_SHAPES, ~(1u << 5)));
    EXPECT_TRUE(scene->raycastAnyShape(NxRay{{0, 0, 0}, {1, 0, 0}}, NX_ALL_SHAPES, 1u << 5));
    boxShape->setFlag(NX_SF_DISABLE_RAYCASTING, true);
    EXPECT_FALSE(scene->raycastAnyShape(NxRay{{0, 0, 0}, {1, 0, 0}}, NX_ALL_SHAPES));
    NxShape* found[4];
    // The bounds have no thickness and lie exactly in the box's face at x = 9. The box still has
    // ray casting switched off from above and is found all the same; the capsule begins at y =
    // 8.5, out of reach.
    EXPECT_EQ(scene->overlapAABBShapes(NxBounds3{{9, -2, -3}, {9, 2, 3}}, NX_ALL_SHAPES, 4, found), 1u)
        << "touching counts; ray-cast flags do not matter";
}

// Cooks a mesh, cuts its stream short at every fourth byte and expects a refusal each time, then
// loads the whole stream to show that the cooking itself was good. The convex part also covers a
// stream without vertices and points that cannot make a hull.
TEST_F(PhysicsLibrary, CookedStreamsAreCheckedBeforeUse)
{
    // The origin and one point on each axis, the corners of a tetrahedron. The mesh uses the first
    // three for its one triangle; the hull below needs all four.
    const float points[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    const NxU32 triangles[3] = {0, 1, 2};
    NxTriangleMeshDesc desc;
    desc.numVertices = 4;
    desc.numTriangles = 1;
    desc.points = points;
    desc.triangles = triangles;
    ByteStream cooked;
    ASSERT_TRUE(NxCookTriangleMesh(desc, cooked));
    // Every truncation is refused with the message.
    for (size_t keep = 0; keep < cooked.data.size(); keep += 4)
    {
        ByteStream cut;
        cut.data.assign(cooked.data.begin(), cooked.data.begin() + keep);
        EXPECT_EQ(sdk->createTriangleMesh(cut), nullptr) << keep;
    }
    // One message for each cut and none from anything before: the cooking shares this stream, so
    // it has to have stayed silent. A cooked size of 400 bytes would mean 100 cuts, from 0 to 396
    // bytes, and 100 messages.
    EXPECT_EQ(messages.texts.size(), cooked.data.size() / 4);
    NxTriangleMesh* mesh = sdk->createTriangleMesh(cooked);
    ASSERT_NE(mesh, nullptr);
    sdk->releaseTriangleMesh(*mesh);

    NxConvexMeshDesc convex;
    convex.numVertices = 4;
    convex.points = points;
    ByteStream hull;
    ASSERT_TRUE(NxCookConvexMesh(convex, hull));
    NxConvexMesh* convexMesh = sdk->createConvexMesh(hull);
    ASSERT_NE(convexMesh, nullptr);
    // A tetrahedron has four corners and four faces, so the hull can neither drop a point nor
    // split a face.
    EXPECT_EQ(convexMesh->getNbVertices(), 4u);
    EXPECT_EQ(convexMesh->getNbPlanes(), 4u);
    sdk->releaseConvexMesh(*convexMesh);
    // A convex stream that says it holds no vertices.
    ByteStream empty;
    empty.storeBuffer("QCVX", 4).storeDword(1).storeDword(0);
    EXPECT_EQ(sdk->createConvexMesh(empty), nullptr);
    // The point array stays the same; the lower count makes the cooking see just the first two.
    convex.numVertices = 2;  // two points span no hull
    ByteStream none;
    EXPECT_FALSE(NxCookConvexMesh(convex, none));
}
}  // namespace

namespace
{
// Every report as a line: "trigger <status> <trigger name> <other name>" or
// "contact <events> <actor 0 name> <actor 1 name>" (names are the shapes' and actors' user data).
class Reports : public NxUserTriggerReport, public NxUserContactReport
{
public:
    void onTrigger(NxShape& trigger, NxShape& other, NxShapeFlag status) override
    {
        // The status is written as its number. In the tests below 1 stands for entering, 2 for
        // leaving and 4 for staying inside.
        lines.push_back("trigger " + std::to_string(status) + " " + Name(trigger.userData) + " " + Name(other.userData));
    }
    void onContactNotify(NxContactPair& pair, NxU32 events) override
    {
        // An actor can be null here: when a body has been released, the report that ends its pair
        // comes without it, and Name writes "-" in its place.
        lines.push_back("contact " + std::to_string(events) + " " + Name(pair.actors[0] ? pair.actors[0]->userData : nullptr) +
                        " " + Name(pair.actors[1] ? pair.actors[1]->userData : nullptr));
        // A report may come without points. The normal then keeps its last value, so it can still
        // be read after the pair has gone quiet.
        if (pair.nbPoints != 0)
            lastNormalY = pair.points[0].normal.y;
    }
    // The user data has to be a zero-terminated text that lives as long as reports can name it;
    // the tests use local char arrays for this.
    static std::string Name(void* userData) { return userData != nullptr ? static_cast<const char*>(userData) : "-"; }

    std::vector<std::string> lines;
    float lastNormalY = 0;
};

// A static 40 x 1 x 40 floor whose top is at y = 0.
NxActor* AddFloor(NxScene& scene)
{
    NxBoxShapeDesc floor;
    floor.dimensions = NxVec3{20, 0.5f, 20};
    NxActorDesc floorDesc;
    floorDesc.shape = &floor;
    floorDesc.globalPose.t = NxVec3{0, -0.5f, 0};
    return scene.createActor(floorDesc);
}
}  // namespace

// Drops a box through a trigger onto a floor and checks the reports by their number and order. It
// then checks that a step of zero length still reports, and that releasing the box ends its
// contact in the next step.
TEST_F(PhysicsLibrary, BodiesFallThroughTriggersOntoFloorsAndReportInPairs)
{
    Reports reports;
    scene->setUserTriggerReport(static_cast<NxUserTriggerReport*>(&reports));
    scene->setUserContactReport(static_cast<NxUserContactReport*>(&reports));
    scene->setGravity(NxVec3{0, -9.81f, 0});
    // 14 is 2 + 4 + 8, the start, end and touch events. Without these flags the pair would be
    // simulated but not reported.
    for (NxCollisionGroup a = 0; a < 3; ++a)
        for (NxCollisionGroup b = 0; b < 3; ++b)
            scene->setActorGroupPairFlags(a, b, 14);

    char floorName[] = "F", triggerName[] = "T", boxName[] = "B";
    NxBoxShapeDesc floor;
    floor.dimensions = NxVec3{10, 0.5f, 10};
    floor.userData = floorName;
    // The lambda fills the descriptor in place. It points at the floor shape outside it, which is
    // still alive when createActor reads it.
    NxActor* floorActor = scene->createActor([&] {
        NxActorDesc d;
        d.shape = &floor;
        d.globalPose.t = NxVec3{0, -0.5f, 0};
        d.userData = floorName;
        return d;
    }());
    // The trigger covers y from 2.25 to 2.75. The box, 0.5 to each side, enters with its centre at
    // 3.25 and has left by 1.75, well before it lands with its centre at 0.5, so the leave has to
    // come ahead of the first contact.
    NxBoxShapeDesc trigger;
    trigger.dimensions = NxVec3{1, 0.25f, 1};
    trigger.shapeFlags |= NX_TRIGGER_ENABLE;
    trigger.userData = triggerName;
    NxActorDesc triggerDesc;
    triggerDesc.shape = &trigger;
    triggerDesc.globalPose.t = NxVec3{0, 2.5f, 0};
    ASSERT_NE(scene->createActor(triggerDesc), nullptr);

    NxBodyDesc body;
    body.mass = 1;
    NxBoxShapeDesc box;
    box.dimensions = NxVec3{0.5f, 0.5f, 0.5f};
    box.userData = boxName;
    NxActorDesc boxDesc;
    boxDesc.body = &body;
    boxDesc.shape = &box;
    boxDesc.globalPose.t = NxVec3{0, 5, 0};
    boxDesc.userData = boxName;
    NxActor* boxActor = scene->createActor(boxDesc);
    ASSERT_NE(boxActor, nullptr);
    ASSERT_TRUE(boxActor->updateMassFromShapes(0, 1));
    // A cube of side 1 and mass 1 has the inertia (1 + 1) / 12 = 1/6 about each axis.
    EXPECT_NEAR(boxActor->getMassSpaceInertiaTensor().x, 1.0f / 6, 0.02f);

    // Collects the lines of all steps, because the list in the reports is emptied after each step.
    // The fall of 4.5 takes about 0.96 s, or 48 steps, so some 70 of the 120 steps are left for
    // the resting contact.
    std::vector<std::string> all;
    for (int step = 0; step < 120; ++step)
    {
        scene->simulate(0.02f);
        for (const std::string& line : reports.lines)
            all.push_back(line);
        reports.lines.clear();
    }
    auto count = [&](const std::string& line) { return std::count(all.begin(), all.end(), line); };
    EXPECT_EQ(count("trigger 1 T B"), 1);
    EXPECT_EQ(count("trigger 2 T B"), 1);
    EXPECT_GT(count("trigger 4 T B"), 0);
    // 10 is 2 + 8: the first step in contact reports start and touch together, and later steps
    // report 8 alone.
    EXPECT_EQ(count("contact 10 F B"), 1) << "start and touch: the floor was made first";
    EXPECT_GT(count("contact 8 F B"), 10);
    EXPECT_LT(reports.lastNormalY, -0.99f) << "from actor 1 (the box) towards actor 0 (the floor)";
    // Both lines are known to occur once, so comparing the two positions in the list compares the
    // steps they came from.
    EXPECT_LT(std::find(all.begin(), all.end(), "trigger 2 T B"), std::find(all.begin(), all.end(), "contact 10 F B"));
    EXPECT_NEAR(boxActor->getGlobalPosition().y, 0.5f, 1e-3f);

    reports.lines.clear();
    scene->simulate(0);
    EXPECT_EQ(reports.lines, std::vector<std::string>{"contact 8 F B"}) << "a zero-time step reports too";
    scene->releaseActor(*boxActor);
    // Clearing after the release shows that the end of the contact is reported by the next step. 4
    // is the end event.
    reports.lines.clear();
    scene->simulate(0.02f);
    EXPECT_EQ(reports.lines, std::vector<std::string>{"contact 4 F -"}) << "the pair ends when the body goes away";
    scene->releaseActor(*floorActor);
}

// A scene keeps pools of 512 contact manifolds and pair algorithms: 900 spheres resting on one
// floor (900 manifolds) come to rest on it all the same.
TEST_F(PhysicsLibrary, MoreContactPairsThanThePoolsHoldStillCollide)
{
    scene->setGravity(NxVec3{0, -9.81f, 0});
    NxBoxShapeDesc floor;
    // The floor reaches 40 to each side, and the grid of balls runs from -29 to 29, so no ball can
    // miss it.
    floor.dimensions = NxVec3{40, 0.5f, 40};
    NxActorDesc floorDesc;
    floorDesc.shape = &floor;
    floorDesc.globalPose.t = NxVec3{0, -0.5f, 0};
    ASSERT_NE(scene->createActor(floorDesc), nullptr);
    std::vector<NxActor*> balls;
    for (int i = 0; i < 900; ++i)
    {
        NxBodyDesc body;
        body.mass = 1;
        NxSphereShapeDesc sphere;
        sphere.radius = 0.4f;
        NxActorDesc desc;
        desc.body = &body;
        desc.shape = &sphere;
        // 30 columns by 30 rows, 2 apart. With a radius of 0.4 neighbours stay 1.2 clear of each
        // other, so each ball makes exactly one pair, with the floor. Ball 31, for example, lies
        // in column 1 of row 1, at x = -27 and z = -27.
        desc.globalPose.t = NxVec3{(float)(i % 30) * 2 - 29, 1, (float)(i / 30) * 2 - 29};
        balls.push_back(scene->createActor(desc));
        ASSERT_NE(balls.back(), nullptr);
    }
    for (int step = 0; step < 120; ++step)
        scene->simulate(1.0f / 60.0f);
    int resting = 0;
    // A resting ball's centre is one radius above the floor. A ball whose pair got no manifold
    // would have fallen through and be far below.
    for (NxActor* ball : balls)
        resting += std::fabs(ball->getGlobalPosition().y - 0.4f) < 0.05f ? 1 : 0;
    EXPECT_EQ(900, resting);
}

// Past the pools, the dispatcher takes the pairs' manifolds and algorithms from chunks it makes as
// they are needed. A pile of 600 boxes (far more touching pairs than the pools hold, some boxes
// released on the way) settles bit for bit as it does with those blocks allocated one by one, and
// the chunks go with the scene (the fixture counts the blocks).
TEST_F(PhysicsLibrary, PairsPastThePoolsComeFromChunksAndMoveAsWhenAllocatedOneByOne)
{
    struct Pile
    {
        NxScene* scene;
        std::vector<NxActor*> actors;
    };
    // Builds the same pile twice, with the chunks off and on. Restarting the random sequence
    // inside makes the two equal, and one pile has to be complete before the other is begun, as
    // they share the generator.
    auto build = [&](bool grow) {
        Pile pile{sdk->createScene(NxSceneDesc()), {}};
        // Set before the first actor exists, so that no pair is created under the other setting.
        pile.scene->impl()->dispatcher.SetGrowing(grow);
        pile.scene->setGravity(NxVec3{0, -9.81f, 0});
        srand(11);
        pile.actors.push_back(AddFloor(*pile.scene));
        for (int i = 0; i < 600; ++i)
        {
            NxBodyDesc body;
            body.mass = 1;
            NxBoxShapeDesc box;
            box.dimensions = NxVec3{0.5f, 0.5f, 0.5f};
            NxActorDesc desc;
            desc.shape = &box;
            desc.body = &body;
            // An angle from 0 to 6.27, a full turn about y; the quaternion below takes half of it.
            const float angle = (float)(rand() % 628) / 100;
            // Layers of 12 by 12 boxes, 1.1 apart. i / 144 is a whole-number division: box 150
            // lies in layer 1 at y = 1.8. The boxes are 1 wide but 1.41 across the corners, so
            // turned neighbours overlap and make many pairs.
            desc.globalPose = NxMat34::FromQuat(NxQuat{0, std::sin(angle / 2), 0, std::cos(angle / 2)},
                                                NxVec3{(float)(i % 12) * 1.1f - 6 + (float)(rand() % 10) * 0.02f,
                                                       0.6f + 1.2f * (i / 144), (float)(i / 12 % 12) * 1.1f - 6});
            pile.actors.push_back(pile.scene->createActor(desc));
        }
        return pile;
    };
    Pile single = build(false), grown = build(true);
    for (size_t i = 0; i < grown.actors.size(); ++i)
        ASSERT_TRUE(single.actors[i] != nullptr && grown.actors[i] != nullptr);
    for (int step = 0; step < 150; ++step)
    {
        // Takes actors 2, 11, 20 and so on out of both piles at the same moment, which frees
        // manifolds in the middle of the run. The floor at index 0 stays, and the cleared pointers
        // keep later loops away from released actors.
        if (step == 100)
            for (size_t i = 2; i < grown.actors.size(); i += 9)
            {
                single.scene->releaseActor(*single.actors[i]);
                grown.scene->releaseActor(*grown.actors[i]);
                single.actors[i] = grown.actors[i] = nullptr;
            }
        single.scene->simulate(0.02f);
        grown.scene->simulate(0.02f);
        for (size_t i = 0; i < grown.actors.size(); ++i)
        {
            if (grown.actors[i] == nullptr)
                continue;
            // The bytes are compared, not the values within a tolerance: one different rounding or
            // solving order grows in a pile, and this names the first actor and step where it
            // shows.
            const NxMat34 a = single.actors[i]->getGlobalPose(), b = grown.actors[i]->getGlobalPose();
            ASSERT_EQ(0, std::memcmp(&a, &b, sizeof a)) << "actor " << i << " at step " << step;
        }
    }
    const nxdetail::SceneDispatcher& dispatcher = grown.scene->impl()->dispatcher;
    // Makes sure that the comparison above tested something: had the pile stayed within the pools,
    // the two runs would have been the same by nature.
    EXPECT_GT(dispatcher.getNumManifolds(), 1000) << "the pile touches in more places than the pools hold";
    EXPECT_GE(dispatcher.GetManifoldChunkCount(), 1);
    EXPECT_GE(dispatcher.GetAlgorithmChunkCount(), 1);
    // The other scene must have made no chunks, or both runs would have taken the same path.
    EXPECT_EQ(0, single.scene->impl()->dispatcher.GetManifoldChunkCount());
    EXPECT_EQ(0, single.scene->impl()->dispatcher.GetAlgorithmChunkCount());
    for (Pile* pile : {&single, &grown})
    {
        for (NxActor* actor : pile->actors)
            if (actor != nullptr)
                pile->scene->releaseActor(*actor);
        sdk->releaseScene(*pile->scene);
    }
}

TEST_F(PhysicsLibrary, ReleasingAShapeLeavesItsTriggersAtOnce)
{
    Reports reports;
    scene->setUserTriggerReport(static_cast<NxUserTriggerReport*>(&reports));
    char triggerName[] = "T", bodyName[] = "B", otherName[] = "C";
    NxBoxShapeDesc trigger;
    // The trigger reaches 2 to each side of the origin, so both spheres lie inside it from the
    // first step.
    trigger.dimensions = NxVec3{2, 2, 2};
    trigger.shapeFlags |= NX_TRIGGER_ENABLE;
    trigger.userData = triggerName;
    NxActorDesc triggerDesc;
    triggerDesc.shape = &trigger;
    NxActor* triggerActor = scene->createActor(triggerDesc);
    ASSERT_NE(triggerActor, nullptr);
    // The descriptors are locals of the lambda, and the scene has finished reading them when
    // createActor returns. The same name goes to the shape and its actor, since trigger reports
    // name shapes.
    auto body = [&](char* name, float x) {
        NxBodyDesc bodyDesc;
        bodyDesc.mass = 1;
        NxSphereShapeDesc sphere;
        sphere.radius = 0.5f;
        sphere.userData = name;
        NxActorDesc desc;
        desc.body = &bodyDesc;
        desc.shape = &sphere;
        desc.globalPose.t = NxVec3{x, 0, 0};
        desc.userData = name;
        return scene->createActor(desc);
    };
    NxActor* b = body(bodyName, 0);
    NxActor* c = body(otherName, 0.5f);
    ASSERT_TRUE(b != nullptr && c != nullptr);
    scene->simulate(0.02f);
    EXPECT_EQ(reports.lines, (std::vector<std::string>{"trigger 1 T B", "trigger 1 T C"}));

    // A body's shape, then a whole static actor: each pair leaves from inside the release.
    reports.lines.clear();
    // The leave has to be reported during this call, while the shape still exists to be named; a
    // later step could no longer do it. The actor itself stays, without shapes.
    b->releaseShape(*b->getShapes()[0]);
    EXPECT_EQ(reports.lines, std::vector<std::string>{"trigger 2 T B"});
    scene->simulate(0.02f);
    // The list was not cleared after the release, so its first line is the earlier leave. The step
    // may add just the line for C, which is still inside.
    EXPECT_EQ(reports.lines, (std::vector<std::string>{"trigger 2 T B", "trigger 4 T C"})) << "no second leave";
    reports.lines.clear();
    scene->releaseActor(*triggerActor);
    EXPECT_EQ(reports.lines, std::vector<std::string>{"trigger 2 T C"});
    scene->simulate(0.02f);
    // The step after the trigger's release adds nothing, neither a second leave nor a stay.
    EXPECT_EQ(reports.lines, std::vector<std::string>{"trigger 2 T C"});
    scene->releaseActor(*b);
    scene->releaseActor(*c);
}

// The broadphase filter answers pairs of two bodies without reading their actors; over random
// scenes (statics, triggers, bodies with none to three shapes of random groups, kinematic bodies,
// random group collision flags) its answer for every pair of the world's objects, in both orders,
// is the general rule's.
// The report does not walk the manifolds when nothing can be reported: no trigger shape, no pair
// state kept, no reported pair among the groups of the scene's actors. Random scenes where
// listeners, groups, pair flags and triggers come and go are played twice, with the walk made in
// every step and with the skip; every report (events, points, forces) and every pose of every step
// must agree bit for bit, and the counts the skip reads must be the ones recounted from the scene.
TEST_F(PhysicsLibrary, TheReportSkipsItsWalkOnlyWhereItWouldFindNothing)
{
    // Writes each report as a line with its numbers in hexadecimal, so that two runs can be
    // compared as lists of text while a single different bit still shows.
    class Recorder : public NxUserTriggerReport, public NxUserContactReport
    {
    public:
        void onTrigger(NxShape& trigger, NxShape& other, NxShapeFlag status) override
        {
            lines.push_back("trigger " + Id(trigger.userData) + " " + Id(other.userData) + " " + std::to_string(status));
        }
        void onContactNotify(NxContactPair& pair, NxU32 events) override
        {
            // An actor is named by its number, not its address, because the addresses differ
            // between the two runs. A missing actor gives 0.
            std::string line = "contact " + Id(pair.actors[0] ? pair.actors[0]->userData : nullptr) + " " +
                               Id(pair.actors[1] ? pair.actors[1]->userData : nullptr) + " " + std::to_string(events) + " " +
                               Bits(&pair.sumNormalForce, sizeof(NxVec3));
            for (NxU32 p = 0; p < pair.nbPoints; ++p)
                line += " " + Bits(&pair.points[p].point, sizeof(NxVec3)) + Bits(&pair.points[p].normal, sizeof(NxVec3)) +
                        Bits(&pair.points[p].separation, sizeof(NxReal));
            lines.push_back(line);
        }
        static std::string Id(void* userData) { return std::to_string((intptr_t)userData); }
        static std::string Bits(const void* data, size_t size)
        {
            std::string text;
            for (size_t i = 0; i < size; ++i)
            {
                const unsigned char byte = static_cast<const unsigned char*>(data)[i];
                // The high half of the byte comes first, so the byte 63 becomes "3f". The bytes
                // follow in memory order, which is enough for comparing.
                text += "0123456789abcdef"[byte >> 4];
                text += "0123456789abcdef"[byte & 15];
            }
            return text;
        }
        std::vector<std::string> lines;
    };
    constexpr int kSteps = 400;
    // The scene holds a pointer to the recorder in here, so a Run has to outlive its scene; the
    // main loop releases both scenes before the two runs go out of scope.
    struct Run
    {
        NxScene* scene;
        std::vector<NxActor*> actors;
        Recorder reports;
        std::vector<std::string> poses;
    };
    // Plays one random scene and fills the run. It returns nothing because the ASSERT macros
    // return from the function they stand in; a failed one ends this run, not the whole test.
    auto play = [&](unsigned seed, bool skip, Run& run) {
        run.scene = sdk->createScene(NxSceneDesc());
        run.scene->impl()->skipQuietWalks = skip;
        run.scene->setUserTriggerReport(static_cast<NxUserTriggerReport*>(&run.reports));
        run.scene->setUserContactReport(static_cast<NxUserContactReport*>(&run.reports));
        run.scene->setGravity(NxVec3{0, -9.81f, 0});
        // Both runs of a seed have to draw the same numbers in the same order. No draw may
        // therefore depend on a pose, a report or the skip setting; here they depend on the seed,
        // the actor and shape counts and earlier draws.
        srand(seed);
        auto random = [](int n) { return rand() % n; };
        // Repeated entries are weights: half of the draws give group 0. Group 40 is past the 32
        // groups the scene counts, so such an actor has to be left out of the counts.
        const NxCollisionGroup kGroups[6] = {0, 0, 0, 1, 2, 40};
        // The phases pick from the last four entries, so a listened pair never gets 0. The single
        // changes further down pick from all six and can switch a pair off.
        const NxU32 kFlags[6] = {0, 0, 2, 4, 8, 14};
        const int kListeners[4] = {0, 0, 1, 2};
        // Numbers start at 1, so that 0 in a line can only mean no actor or no user data.
        intptr_t nextId = 1;
        auto add = [&](bool triggers) {
            NxBoxShapeDesc box;
            box.dimensions = NxVec3{0.5f, 0.5f, 0.5f};
            box.userData = (void*)nextId;
            NxSphereShapeDesc sphere;
            sphere.radius = 0.4f;
            sphere.userData = (void*)nextId;
            // Both descriptors live outside the choice, so the pointer stays valid until the actor
            // is made.
            NxShapeDesc* shape = random(2) == 0 ? static_cast<NxShapeDesc*>(&box) : &sphere;
            if (triggers && random(4) == 0)
                shape->shapeFlags |= NX_TRIGGER_ENABLE;
            NxBodyDesc body;
            body.mass = 1;
            NxActorDesc desc;
            desc.shape = shape;
            // One actor in five is static.
            desc.body = random(5) == 0 ? nullptr : &body;
            desc.group = kGroups[random(6)];
            desc.userData = (void*)nextId++;
            desc.globalPose.t = NxVec3{(float)random(7) - 3, 0.5f + (float)random(6), (float)random(7) - 3};
            NxActor* actor = run.scene->createActor(desc);
            ASSERT_NE(actor, nullptr);
            if (desc.body != nullptr && random(3) == 0)
            {
                NxBoxShapeDesc more;
                more.dimensions = NxVec3{0.3f, 0.3f, 0.3f};
                more.localPose.t = NxVec3{0.6f, 0, 0};
                // The number has already moved on at the descriptor above, so one less is this
                // actor's, and both of its shapes report under the same number.
                more.userData = (void*)(nextId - 1);
                if (triggers && random(3) == 0)
                    more.shapeFlags |= NX_TRIGGER_ENABLE;
                ASSERT_NE(actor->createShape(more), nullptr);
            }
            run.actors.push_back(actor);
        };
        ASSERT_NE(AddFloor(*run.scene), nullptr);
        for (int i = 0; i < 30; ++i)
            add(false);
        int listeners = 0;
        bool triggers = false;
        for (int step = 0; step < kSteps; ++step)
        {
            // Phases of 20 steps, each with triggers or none, and with no reported pair of groups,
            // one (perhaps a group with itself) or any. A phase without listeners begins with a
            // third of the actors replaced (their pairs' states end with them).
            if (step % 20 == 0)
            {
                listeners = kListeners[random(4)];
                triggers = random(3) == 0;
                // The number to replace is fixed once at the start: with 30 actors, 10 are
                // released, each followed by a new one. One actor may be drawn twice, the second
                // time as its own replacement.
                for (size_t replaced = listeners == 0 ? run.actors.size() / 3 : 0; replaced > 0; --replaced)
                {
                    const size_t at = (size_t)random((int)run.actors.size());
                    run.scene->releaseActor(*run.actors[at]);
                    run.actors.erase(run.actors.begin() + (std::ptrdiff_t)at);
                    add(triggers);
                }
                const NxCollisionGroup one[2] = {(NxCollisionGroup)random(3), (NxCollisionGroup)random(3)};
                for (NxCollisionGroup g = 0; g < 3; ++g)
                    for (NxCollisionGroup h = 0; h < 3; ++h)
                    {
                        // With one listened pair either order of the two groups matches, so a pair
                        // drawn as (0, 2) listens for (2, 0) as well. If both draws are equal, it
                        // is a group with itself.
                        const bool listened = listeners == 2 || (listeners == 1 && ((g == one[0] && h == one[1]) || (g == one[1] && h == one[0])));
                        // The other pairs are set back to 0, which also clears what single changes
                        // left over from the phase before.
                        run.scene->setActorGroupPairFlags(g, h, listened ? kFlags[2 + random(4)] : 0);
                    }
                // In a phase without triggers the flag is cleared on every shape of these actors;
                // in one with triggers about one shape in eight gets it. Changing the flag on a
                // living shape has to keep the scene's trigger count right.
                for (NxActor* actor : run.actors)
                    for (NxU32 s = 0; s < actor->getNbShapes(); ++s)
                        if (!triggers || random(8) == 0)
                            actor->getShapes()[s]->setFlag(NX_TRIGGER_ENABLE, triggers);
            }
            switch (random(8))
            {
            case 0:
                add(triggers);
                break;
            case 1:
                if (!run.actors.empty())
                {
                    const size_t at = (size_t)random((int)run.actors.size());
                    run.scene->releaseActor(*run.actors[at]);
                    run.actors.erase(run.actors.begin() + (std::ptrdiff_t)at);
                }
                break;
            case 2:
                // The actor may move into or out of group 40, so the counts have to follow in both
                // directions.
                if (!run.actors.empty())
                    run.actors[(size_t)random((int)run.actors.size())]->setGroup(kGroups[random(6)]);
                break;
            case 3:
                if (listeners == 2)
                    run.scene->setActorGroupPairFlags((NxCollisionGroup)random(3), (NxCollisionGroup)random(3), kFlags[random(6)]);
                break;
            case 4:
                for (NxActor* actor : run.actors)
                    if (actor->getNbShapes() > 1 && random(4) == 0)
                    {
                        // The second shape goes and the first remains. The break below leaves the
                        // loop over the actors, so at most one shape is released in a step.
                        actor->releaseShape(*actor->getShapes()[actor->getNbShapes() - 1]);
                        break;
                    }
                break;
            default:
                break;
            }
            // A mark for each step keeps reports from different steps apart: a line that came one
            // step late would make the lists differ.
            run.reports.lines.push_back("step " + std::to_string(step));
            // Every 25th step has zero length, because reports are made there too and the skip
            // must hold for them.
            run.scene->simulate(step % 25 == 24 ? 0.0f : 0.02f);
            for (NxActor* actor : run.actors)
            {
                const NxMat34 pose = actor->getGlobalPose();
                run.poses.push_back(Recorder::Bits(&pose, sizeof(pose)));
            }
            // The counts kept as the scene changed are the ones its actors and shapes give now.
            NxU32 groups[32] = {}, triggerShapes = 0;
            // Walks the scene's own list, which includes the floor; the run's list does not hold
            // it.
            for (NxActor* actor : run.scene->impl()->actors)
            {
                if (actor->getGroup() < 32)
                    ++groups[actor->getGroup()];
                for (NxU32 s = 0; s < actor->getNbShapes(); ++s)
                    triggerShapes += actor->getShapes()[s]->getFlag(NX_TRIGGER_ENABLE) ? 1 : 0;
            }
            ASSERT_EQ(run.scene->impl()->triggerShapes, triggerShapes) << "seed " << seed << ", step " << step;
            ASSERT_EQ(0, std::memcmp(groups, run.scene->impl()->actorsInGroup, sizeof(groups))) << "seed " << seed << ", step " << step;
        }
    };
    // These totals guard against a test that passes by never skipping or never reporting.
    uint64_t skipped = 0, reports = 0;
    for (unsigned seed = 1; seed <= 8; ++seed)
    {
        Run walked, skipping;
        play(seed, false, walked);
        play(seed, true, skipping);
        // With the skip off no walk may be left out, or this run would be no reference.
        EXPECT_EQ(walked.scene->impl()->quietWalksSkipped, 0u);
        skipped += skipping.scene->impl()->quietWalksSkipped;
        // Takes the step marks off again, so that what remains are real reports.
        reports += walked.reports.lines.size() - kSteps;
        EXPECT_EQ(walked.reports.lines, skipping.reports.lines) << "seed " << seed;
        EXPECT_EQ(walked.poses, skipping.poses) << "seed " << seed;
        EXPECT_LT(skipping.scene->impl()->quietWalksSkipped, (uint64_t)kSteps) << "seed " << seed << ": some steps have listeners";
        sdk->releaseScene(*walked.scene);
        sdk->releaseScene(*skipping.scene);
    }
    EXPECT_GT(skipped, 100u) << "the quiet steps skip the walk";
    EXPECT_GT(reports, 100u) << "the steps with listeners or triggers report";
}

// The step visits the bodies only when a kinematic target or a smooth impulse is waiting, and
// otherwise takes the solver's iteration count from the bodies in the world by count. Random
// scenes of bodies with their own iteration counts, coming and going, now and then moved or pushed
// smoothly, are played with every body visited in every step and with the skip: every pose and the
// solver's count after every step must agree bit for bit, and the counts kept must be the ones
// recounted from the bodies.
TEST_F(PhysicsLibrary, TheStepVisitsTheBodiesOnlyWhenSomethingWaits)
{
    constexpr int kSteps = 300;
    // Iterations holds the solver's count after each step, next to the poses, as a wrong count
    // need not show in a pose at once.
    struct Run
    {
        NxScene* scene;
        std::vector<NxActor*> actors;
        std::vector<std::string> poses;
        std::vector<int> iterations;
    };
    auto play = [&](unsigned seed, bool skip, Run& run) {
        run.scene = sdk->createScene(NxSceneDesc());
        // Turns the skip on or off before the first body is made; the random sequence below is the
        // same either way.
        run.scene->impl()->skipQuietBodies = skip;
        run.scene->setGravity(NxVec3{0, -9.81f, 0});
        srand(seed);
        auto random = [](int n) { return rand() % n; };
        auto add = [&] {
            NxBoxShapeDesc box;
            box.dimensions = NxVec3{0.5f, 0.5f, 0.5f};
            NxBodyDesc body;
            body.mass = 1;
            // Most bodies ask for 1 to 8 iterations and about one in fifteen for 9 to 308, so that
            // single bodies can change the solver's count when they come or go.
            body.solverIterationCount = (NxU32)(random(15) == 0 ? 9 + random(300) : 1 + random(8));
            if (random(6) == 0)
                body.flags |= NX_BF_KINEMATIC;
            NxActorDesc desc;
            desc.shape = &box;
            desc.body = &body;
            desc.globalPose.t = NxVec3{(float)random(7) - 3, 0.5f + (float)random(6), (float)random(7) - 3};
            NxActor* actor = run.scene->createActor(desc);
            ASSERT_NE(actor, nullptr);
            if (random(3) == 0)
            {
                NxSphereShapeDesc more;
                more.radius = 0.3f;
                more.localPose.t = NxVec3{0.6f, 0, 0};
                ASSERT_NE(actor->createShape(more), nullptr);
            }
            actor->updateMassFromShapes(0, 1);  // an inertia, for the torques
            run.actors.push_back(actor);
        };
        ASSERT_NE(AddFloor(*run.scene), nullptr);
        for (int i = 0; i < 30; ++i)
            add();
        for (int step = 0; step < kSteps; ++step)
        {
            // Drawn in each step, whether the action uses it or not. The draws depend on the
            // list's length and not on the simulation, so both runs act on the same bodies.
            NxActor* some = run.actors.empty() ? nullptr : run.actors[(size_t)random((int)run.actors.size())];
            const NxVec3 push{(float)random(5) - 2, (float)random(5), (float)random(5) - 2};
            switch (random(12))
            {
            case 0:
                add();
                break;
            case 1:
                if (some != nullptr)
                {
                    run.scene->releaseActor(*some);
                    run.actors.erase(std::find(run.actors.begin(), run.actors.end(), some));
                }
                break;
            case 2:
                if (some != nullptr)
                    some->moveGlobalPosition(NxVec3{(float)random(7) - 3, 1 + (float)random(4), (float)random(7) - 3});
                break;
            case 3:
                if (some != nullptr)
                    some->addForce(push, random(2) == 0 ? NX_SMOOTH_IMPULSE : NX_SMOOTH_VELOCITY_CHANGE);
                break;
            case 4:
                if (some != nullptr)
                    some->addTorque(push, random(2) == 0 ? NX_SMOOTH_IMPULSE : NX_SMOOTH_VELOCITY_CHANGE);
                break;
            case 5:
                if (some != nullptr && some->getNbShapes() > 0)
                    some->releaseShape(*some->getShapes()[some->getNbShapes() - 1]);  // the last leaves the world
                break;
            case 6:
                if (some != nullptr)
                    some->addForce(push, NX_IMPULSE);
                break;
            case 7:
                // Releases a body with the highest iteration count on purpose, which a random
                // choice would seldom hit. This is how the kept table has to come down and not
                // just grow.
                if (!run.actors.empty())
                {
                    // Among equal counts the first body is taken, so both runs choose the same
                    // one. The iterator stays good over the release, because the scene does not
                    // touch this list.
                    auto most = std::max_element(run.actors.begin(), run.actors.end(), [](NxActor* a, NxActor* b) {
                        return a->body()->solverIterations < b->body()->solverIterations;
                    });
                    run.scene->releaseActor(**most);
                    run.actors.erase(most);
                }
                break;
            default:
                break;
            }
            run.scene->simulate(0.02f);
            for (NxActor* actor : run.actors)
            {
                const NxMat34 pose = actor->getGlobalPose();
                run.poses.push_back(std::string(reinterpret_cast<const char*>(&pose), sizeof(pose)));
            }
            run.iterations.push_back(run.scene->impl()->world.getSolverInfo().m_numIterations);
            // A body counts under its iteration number while it is in the world, so one that lost
            // its last shape is left out although its actor still exists. The number a body holds
            // has to stay below 256, the size of the table.
            NxU32 byIterations[256] = {};
            for (NxBodyImpl* body : run.scene->impl()->bodies)
                byIterations[body->solverIterations] += body->inWorld ? 1 : 0;
            ASSERT_EQ(0, std::memcmp(byIterations, run.scene->impl()->inWorldByIterations, sizeof(byIterations)))
                << "seed " << seed << ", step " << step;
        }
    };
    int changes = 0;
    for (unsigned seed = 1; seed <= 6; ++seed)
    {
        Run visited, skipping;
        play(seed, false, visited);
        play(seed, true, skipping);
        EXPECT_EQ(visited.poses, skipping.poses) << "seed " << seed;
        EXPECT_EQ(visited.iterations, skipping.iterations) << "seed " << seed;
        // Starts at 1 to compare each step with the one before. A comparison adds 0 or 1.
        for (size_t i = 1; i < visited.iterations.size(); ++i)
            changes += visited.iterations[i] != visited.iterations[i - 1];
        sdk->releaseScene(*visited.scene);
        sdk->releaseScene(*skipping.scene);
    }
    EXPECT_GT(changes, 6) << "bodies coming and going change the solver's count";
}

// Asks the filter twice about each pair, through its normal entry and through Decide, the general
// rule. The scenes are random but repeatable, and the totals at the end show that the pairs of
// bodies, which take the short way, were really met and answered both ways.
TEST_F(PhysicsLibrary, TheFilterAnswersEveryPairAsTheGeneralRuleDoes)
{
    srand(7);
    auto random = [](int n) { return rand() % n; };
    // Three draws in four come from groups 0 to 3, so that shapes often share a group whose flags
    // were set; the rest cover the full range.
    auto group = [&] { return (NxCollisionGroup)(random(4) == 0 ? random(32) : random(4)); };
    int bodyPairs = 0, allowedBodyPairs = 0;
    for (int round = 0; round < 20; ++round)
    {
        NxScene* world = sdk->createScene(NxSceneDesc());
        for (int i = 0; i < 40; ++i)
            world->setGroupCollisionFlag((NxCollisionGroup)random(32), (NxCollisionGroup)random(32), random(2) == 0);
        // One more setting for each of the four common groups, since 40 random pairs out of 32 by
        // 32 would seldom touch them.
        for (NxCollisionGroup g = 0; g < 4; ++g)
            world->setGroupCollisionFlag(g, (NxCollisionGroup)random(4), random(2) == 0);
        std::vector<NxActor*> actors;
        for (int i = 0; i < 30; ++i)
        {
            NxBoxShapeDesc box;
            box.group = group();
            if (random(5) == 0)
                box.shapeFlags |= NX_TRIGGER_ENABLE;
            NxBodyDesc body;
            NxActorDesc desc;
            desc.globalPose.t = NxVec3{(float)random(5), (float)random(5), (float)random(5)};
            desc.group = group();
            const bool dynamic = random(3) != 0;
            if (dynamic)
            {
                body.mass = 1;
                if (random(4) == 0)
                    body.flags |= NX_BF_KINEMATIC;
                desc.body = &body;
                // A body may start without a shape. A static actor keeps its box, as it would
                // otherwise have nothing to stand for it in the world.
                desc.shape = random(5) == 0 ? nullptr : &box;
            }
            else
                desc.shape = &box;
            NxActor* actor = world->createActor(desc);
            ASSERT_NE(actor, nullptr);
            // Up to two more shapes for a body, so that it ends with none to three, solid and
            // trigger mixed and in different groups.
            for (int extra = dynamic ? random(3) : 0; extra > 0; --extra)
            {
                NxBoxShapeDesc more;
                more.group = group();
                more.localPose.t = NxVec3{0.5f * random(3), 0, 0};
                if (random(4) == 0)
                    more.shapeFlags |= NX_TRIGGER_ENABLE;
                ASSERT_NE(actor->createShape(more), nullptr);
            }
            actors.push_back(actor);
        }
        world->simulate(0.02f);
        btDiscreteDynamicsWorld& bullet = nxdetail::WorldOf(*world);
        // The cast is unchecked, so this relies on the scene having installed its own filter type
        // in the pair cache.
        auto* filter = static_cast<nxdetail::GroupFilter*>(bullet.getPairCache()->getOverlapFilterCallback());
        ASSERT_NE(filter, nullptr);
        const btCollisionObjectArray& objects = bullet.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i)
            for (int j = 0; j < objects.size(); ++j)
            {
                // An object without a broadphase proxy takes no part in pairs, and one is not
                // paired with itself. Both loops run over all objects, so each pair is asked in
                // both orders.
                btBroadphaseProxy* a = objects[i]->getBroadphaseHandle();
                btBroadphaseProxy* b = objects[j]->getBroadphaseHandle();
                if (i == j || a == nullptr || b == nullptr)
                    continue;
                const bool answer = filter->needBroadphaseCollision(a, b);
                ASSERT_EQ(answer, filter->Decide(a, b)) << "round " << round << ", objects " << i << " and " << j;
                if (objects[i]->getUserIndex() == nxdetail::kBodyObject && objects[j]->getUserIndex() == nxdetail::kBodyObject)
                {
                    ++bodyPairs;
                    // The answer adds 0 or 1.
                    allowedBodyPairs += answer;
                }
            }
        for (NxActor* actor : actors)
            world->releaseActor(*actor);
        sdk->releaseScene(*world);
    }
    EXPECT_GT(bodyPairs, 1000) << "the scenes hold many pairs of bodies";
    EXPECT_GT(allowedBodyPairs, 0);
    EXPECT_LT(allowedBodyPairs, bodyPairs) << "the groups refuse some of them";
}

// One reading of the pose gives what the two separate readings give, bit for bit, for bodies
// whose centre of mass is off the actor's origin and turned, after they have moved.
TEST_F(PhysicsLibrary, ThePoseReadOnceIsThePoseReadTwice)
{
    srand(11);
    // A value from -1 to 1, used for directions, offsets and spins alike.
    auto unit = [] { return (float)rand() / (float)RAND_MAX * 2 - 1; };
    scene->setGravity(NxVec3{0, -9.81f, 0});
    std::vector<NxActor*> actors;
    for (int i = 0; i < 200; ++i)
    {
        NxBodyDesc body;
        body.mass = 1;
        // Every second body gets a mass frame that is moved and turned; the others keep the
        // default as the plain case.
        if (i % 2 == 1)
        {
            NxQuat q{unit(), unit(), unit(), unit()};
            const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            // A rotation quaternion needs length 1, and four random numbers do not have it.
            q = NxQuat{q.x / length, q.y / length, q.z / length, q.w / length};
            body.massLocalPose = NxMat34::FromQuat(q, NxVec3{unit(), unit(), unit()});
        }
        // A spin makes the orientation change between steps. With the centre of mass off the
        // origin, the actor's position then depends on the rotation, which both ways of reading
        // have to compute alike.
        body.angularVelocity = NxVec3{3 * unit(), 3 * unit(), 3 * unit()};
        NxBoxShapeDesc box;
        box.dimensions = NxVec3{0.5f + 0.4f * unit(), 0.5f, 0.5f};
        NxActorDesc desc;
        desc.body = &body;
        desc.shape = &box;
        desc.globalPose.t = NxVec3{10 * unit(), 10 * unit(), 10 * unit()};
        actors.push_back(scene->createActor(desc));
        ASSERT_NE(actors.back(), nullptr);
    }
    for (int step = 0; step < 5; ++step)
    {
        scene->simulate(0.02f);
        for (NxActor* actor : actors)
        {
            NxVec3 position;
            NxQuat orientation;
            actor->getGlobalPositionAndOrientationQuat(position, orientation);
            const NxVec3 p = actor->getGlobalPosition();
            const NxQuat q = actor->getGlobalOrientationQuat();
            // The bytes are compared, so a different order of the same arithmetic would already
            // fail.
            ASSERT_EQ(0, std::memcmp(&position, &p, sizeof p));
            ASSERT_EQ(0, std::memcmp(&orientation, &q, sizeof q));
        }
    }
    for (NxActor* actor : actors)
        scene->releaseActor(*actor);
}

// Boxes of one size share one Bullet shape. The same random pile (boxes of four sizes, some with a
// second box shape, static boxes among them, some resized on the way, some released) settles bit
// for bit as it does with a shape of its own for every box; boxes of one size hold one shape, and
// the last user of a shape takes it along (the fixture counts the blocks).
TEST_F(PhysicsLibrary, BoxesOfOneSizeShareAShapeAndMoveAsWithShapesOfTheirOwn)
{
    const NxVec3 sizes[4] = {{0.5f, 0.5f, 0.5f}, {0.25f, 0.5f, 1}, {0.5f, 0.2f, 1}, {0.02f, 0.5f, 0.5f}};
    struct Pile
    {
        NxScene* scene;
        std::vector<NxActor*> actors;
    };
    // Builds the pile with sharing on or off. The random sequence starts anew in each call, so
    // both piles get the same boxes at the same places.
    auto build = [&](bool share) {
        Pile pile{sdk->createScene(NxSceneDesc()), {}};
        // Set before the floor is added, so its box follows the setting too and is counted among
        // the shared sizes below.
        pile.scene->impl()->shareBoxes = share;
        pile.scene->setGravity(NxVec3{0, -9.81f, 0});
        srand(5);
        pile.actors.push_back(AddFloor(*pile.scene));
        for (int i = 0; i < 150; ++i)
        {
            NxBodyDesc body;
            body.mass = 1;
            NxBoxShapeDesc box;
            // The sizes come from a table of four, so 150 boxes must repeat them many times.
            box.dimensions = sizes[rand() % 4];
            NxActorDesc desc;
            desc.shape = &box;
            if (rand() % 6 != 0)
                desc.body = &body;
            const float angle = (float)(rand() % 628) / 100;
            // Layers of 9 boxes, 1.2 apart in height: box 20 is in layer 2 at y = 3.0. The places
            // in x and z are random, from -4 to 4, so boxes can overlap and the pile has to push
            // itself apart.
            desc.globalPose = NxMat34::FromQuat(NxQuat{0, std::sin(angle / 2), 0, std::cos(angle / 2)},
                                                NxVec3{(float)(rand() % 9) - 4, 0.6f + 1.2f * (i / 9), (float)(rand() % 9) - 4});
            NxActor* actor = pile.scene->createActor(desc);
            if (actor != nullptr && desc.body != nullptr && rand() % 4 == 0)
            {
                NxBoxShapeDesc more;
                more.dimensions = sizes[rand() % 4];
                more.localPose.t = NxVec3{0.5f, 0, 0};
                // The extra box takes its size from the same table, so it adds no new shared size.
                // It also makes the body a compound, so sharing is tested inside compounds too.
                actor->createShape(more);
                actor->updateMassFromShapes(0, 1);
            }
            pile.actors.push_back(actor);
        }
        return pile;
    };
    Pile own = build(false), shared = build(true);
    ASSERT_EQ(own.actors.size(), shared.actors.size());
    for (size_t i = 0; i < own.actors.size(); ++i)
        ASSERT_TRUE(own.actors[i] != nullptr && shared.actors[i] != nullptr);
    // Kept to compare with later: at the end the number has to rise by one for a new size and come
    // back to this.
    const size_t kinds = shared.scene->impl()->sharedBoxes.size();
    EXPECT_EQ(kinds, 5u) << "the floor's size and the four boxes'";
    EXPECT_TRUE(own.scene->impl()->sharedBoxes.empty());

    for (int step = 0; step < 240; ++step)
    {
        if (step == 60 || step == 120)
            for (size_t i = 1; i < own.actors.size(); i += 7)
            {
                const NxVec3 size = sizes[(i + step) % 4];
                own.actors[i]->getShapes()[0]->setDimensions(size);
                shared.actors[i]->getShapes()[0]->setDimensions(size);
            }
        // Releases actors 3, 8, 13 and so on in both piles, some of them resized before. The
        // shapes they shared have to stay for the boxes that remain.
        if (step == 180)
            for (size_t i = 3; i < own.actors.size(); i += 5)
            {
                own.scene->releaseActor(*own.actors[i]);
                shared.scene->releaseActor(*shared.actors[i]);
                own.actors[i] = shared.actors[i] = nullptr;
            }
        own.scene->simulate(0.02f);
        shared.scene->simulate(0.02f);
        for (size_t i = 0; i < own.actors.size(); ++i)
        {
            if (own.actors[i] == nullptr)
                continue;
            const NxMat34 a = own.actors[i]->getGlobalPose(), b = shared.actors[i]->getGlobalPose();
            ASSERT_EQ(0, std::memcmp(&a, &b, sizeof a)) << "actor " << i << " at step " << step;
        }
    }
    int moved = 0;
    // Just the lowest layers start below y = 3, at 0.6 and 1.8, which is about 18 boxes; the top
    // layer starts at 19.8. More than 50 bodies down there means that the pile really moved.
    for (NxActor* actor : shared.actors)
        moved += actor != nullptr && actor->isDynamic() && actor->getGlobalPosition().y < 3 ? 1 : 0;
    EXPECT_GT(moved, 50) << "the pile fell";

    // One more box of a size the scene holds takes the same shape; a new size makes another.
    auto shapeOf = [](NxActor* actor) { return nxdetail::RigidOf(actor)->getCollisionShape(); };
    NxBodyDesc body;
    body.mass = 1;
    NxBoxShapeDesc box;
    box.dimensions = sizes[0];
    NxActorDesc desc;
    desc.body = &body;
    desc.shape = &box;
    // The floor ends at x = 20, so these boxes stand apart from the pile.
    desc.globalPose.t = NxVec3{30, 1, 0};
    NxActor* first = shared.scene->createActor(desc);
    desc.globalPose.t = NxVec3{33, 1, 0};
    NxActor* second = shared.scene->createActor(desc);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    EXPECT_EQ(shapeOf(first), shapeOf(second));
    // 0.75 is not among the sizes in use. The second body has to be given another shape while the
    // first keeps the shared one as it was.
    second->getShapes()[0]->setDimensions(NxVec3{0.75f, 0.75f, 0.75f});
    EXPECT_NE(shapeOf(first), shapeOf(second));
    EXPECT_EQ(shared.scene->impl()->sharedBoxes.size(), kinds + 1);
    shared.scene->releaseActor(*second);
    EXPECT_EQ(shared.scene->impl()->sharedBoxes.size(), kinds) << "the last user took its shape along";
    shared.scene->releaseActor(*first);

    for (Pile* pile : {&own, &shared})
    {
        for (NxActor* actor : pile->actors)
            if (actor != nullptr)
                pile->scene->releaseActor(*actor);
        // With the last box gone no shared shape may remain. In the scene without sharing the
        // table was empty from the start.
        EXPECT_TRUE(pile->scene->impl()->sharedBoxes.empty());
        sdk->releaseScene(*pile->scene);
    }
}

// A scene's bodies are cut one after the other from blocks of their own (4 bodies, then twice as
// many up to 64), whatever is made between them; a released body's room is the next one's.
TEST_F(PhysicsLibrary, BodiesLieNextToEachOtherInBlocksOfTheirOwn)
{
    std::vector<NxActor*> bodies;
    for (int i = 0; i < 70; ++i)
    {
        NxBoxShapeDesc between;
        between.dimensions = NxVec3{0.5f, 0.5f, 0.5f};
        // A static actor before each body puts other allocations between them. If bodies came
        // straight from the allocator, they would not lie side by side.
        ASSERT_NE(Static(between, NxMat34::FromQuat(NxQuat{0, 0, 0, 1}, NxVec3{(float)i * 3, -5, 0})), nullptr);
        NxBodyDesc body;
        body.mass = 1;
        NxBoxShapeDesc box;
        box.dimensions = NxVec3{0.5f, 0.5f, 0.5f};
        NxActorDesc desc;
        desc.body = &body;
        desc.shape = &box;
        desc.globalPose.t = NxVec3{(float)i * 3, 1, 0};
        bodies.push_back(scene->createActor(desc));
        ASSERT_NE(bodies.back(), nullptr);
    }
    // The first four blocks hold 60 bodies, so bodies 60 to 69 begin the fifth.
    EXPECT_EQ(scene->impl()->bodyBlocks.GetBlockCount(), 5u) << "4 + 8 + 16 + 32 bodies, then a block of 64";
    // The address of an actor's Bullet body. It follows the actor now at that index, so an address
    // needed after a release has to be saved first.
    auto at = [&](size_t i) { return reinterpret_cast<uintptr_t>(nxdetail::RigidOf(bodies[i])); };
    // The first block holds four bodies, so 0 and 1 are in the same one, and their distance is the
    // stride of all blocks.
    const uintptr_t stride = at(1) - at(0);
    EXPECT_GE(stride, sizeof(btRigidBody));
    EXPECT_LT(stride, 2 * sizeof(btRigidBody)) << "the next body, not the next block";
    size_t adjacent = 0;
    for (size_t i = 1; i < bodies.size(); ++i)
        adjacent += at(i) - at(i - 1) == stride ? 1 : 0;
    // 70 bodies in 5 blocks leave 65 that follow directly on their neighbour.
    EXPECT_EQ(adjacent, bodies.size() - 5) << "every body but a block's first lies right after the one before";

    // Index 40 lies inside the fourth block, which holds bodies 28 to 59, so the freed room is in
    // the middle of a full block and not at the end.
    const uintptr_t released = at(40);
    scene->releaseActor(*bodies[40]);
    NxBodyDesc body;
    body.mass = 1;
    NxBoxShapeDesc box;
    box.dimensions = NxVec3{0.5f, 0.5f, 0.5f};
    NxActorDesc desc;
    desc.body = &body;
    desc.shape = &box;
    desc.globalPose.t = NxVec3{0, 5, 0};
    bodies[40] = scene->createActor(desc);
    ASSERT_NE(bodies[40], nullptr);
    // The new body takes the freed place, although the last block still has room.
    EXPECT_EQ(at(40), released);
    EXPECT_EQ(scene->impl()->bodyBlocks.GetBlockCount(), 5u);
    scene->setGravity(NxVec3{0, -9.81f, 0});
    for (int step = 0; step < 10; ++step)
        scene->simulate(0.02f);
    // Running some steps shows that the body was set up anew in the old room: 10 steps under
    // gravity lower it by about 0.2.
    EXPECT_LT(bodies[40]->getGlobalPosition().y, 5.0f) << "the body in the reused room falls";
}

// A trigger on a body rides along with it after every step; the scene counts the bodies with such
// shapes and reads no body after its step while there is none.
TEST_F(PhysicsLibrary, TriggersOnBodiesFollowThemAndOnlyThenIsTheStepWalkingTheBodies)
{
    scene->setGravity(NxVec3{0, -9.81f, 0});
    NxBodyDesc body;
    body.mass = 1;
    NxBoxShapeDesc box;
    box.dimensions = NxVec3{0.5f, 0.5f, 0.5f};
    NxActorDesc desc;
    desc.body = &body;
    desc.shape = &box;
    desc.globalPose.t = NxVec3{0, 10, 0};
    NxActor* plain = scene->createActor(desc);
    desc.globalPose.t = NxVec3{5, 10, 0};
    NxActor* carrier = scene->createActor(desc);
    ASSERT_TRUE(plain != nullptr && carrier != nullptr);
    // Both bodies have just a solid box, and none of their shapes needs carrying along after a
    // step.
    EXPECT_EQ(scene->impl()->bodiesWithOutsideShapes, 0u);

    NxSphereShapeDesc sphere;
    sphere.radius = 0.25f;
    sphere.localPose.t = NxVec3{0, 1, 0};
    sphere.shapeFlags |= NX_TRIGGER_ENABLE;
    NxShape* trigger = carrier->createShape(sphere);
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(scene->impl()->bodiesWithOutsideShapes, 1u);
    // The middle of the world bounds is the centre for a sphere. It is read from the shape and not
    // computed from the body, so a trigger left behind would show.
    auto centreY = [](NxShape* shape) {
        NxBounds3 bounds;
        shape->getWorldBounds(bounds);
        return (bounds.min.y + bounds.max.y) / 2;
    };
    for (int step = 0; step < 20; ++step)
        scene->simulate(0.02f);
    // 20 steps are 0.4 s, a fall of about 0.8 from y = 10.
    EXPECT_LT(carrier->getGlobalPosition().y, 9.5f) << "the carrier fell";
    // The trigger sits 1 above the body's origin. The body falls freely without turning, so that
    // offset stays straight up.
    EXPECT_NEAR(centreY(trigger), carrier->getGlobalPosition().y + 1, 1e-4f) << "the trigger came along";

    // A solid shape lies in the compound: none outside, then one again.
    trigger->setFlag(NX_TRIGGER_ENABLE, false);
    EXPECT_EQ(scene->impl()->bodiesWithOutsideShapes, 0u);
    trigger->setFlag(NX_TRIGGER_ENABLE, true);
    EXPECT_EQ(scene->impl()->bodiesWithOutsideShapes, 1u);
    // Steps again after the flag went off and on, so that a shape put back outside the compound is
    // followed like a new one.
    for (int step = 0; step < 10; ++step)
        scene->simulate(0.02f);
    EXPECT_NEAR(centreY(trigger), carrier->getGlobalPosition().y + 1, 1e-4f);
    carrier->releaseShape(*trigger);
    EXPECT_EQ(scene->impl()->bodiesWithOutsideShapes, 0u);
    // The descriptor still has the trigger flag, so the new shape counts at once, without the flag
    // being set afterwards.
    carrier->createShape(sphere);
    EXPECT_EQ(scene->impl()->bodiesWithOutsideShapes, 1u);
    // Releasing the whole actor has to take its body off the count, just as releasing the single
    // shape did.
    scene->releaseActor(*carrier);
    EXPECT_EQ(scene->impl()->bodiesWithOutsideShapes, 0u);
}

// For each case the same scene is played twice, with the empty steps run in full and with them cut
// short. The poses of the pile that lands afterwards are compared, and so is a sign of whether the
// pipeline ran.
TEST_F(PhysicsLibrary, AWorldFilledAfterEmptyStepsMovesAsOneThatSteppedInFull)
{
    // A scene steps empty for a while (a level of sprites), then a pile of bodies lands in it.
    // The empty steps make only the broadphase's pass: the pile must move bit for bit as in a
    // scene whose empty steps ran the whole pipeline, for odd and even counts of them (the
    // broadphase's stage turns with each pass), and none.
    struct Case
    {
        int emptySteps;
        unsigned seed;
    };
    const Case kCases[] = {{1, 1}, {2, 2}, {3, 3}, {8, 4}, {0, 5}};
    // Whether the empty steps ran the library's pipeline: it sets the solver's step length.
    auto play = [&](const Case& c, bool skip, std::vector<std::string>& poses) -> bool {
        NxScene* scene = sdk->createScene(NxSceneDesc());
        scene->impl()->skipEmptySteps = skip;
        scene->setGravity(NxVec3{0, -9.81f, 0});
        const float before = scene->impl()->world.getSolverInfo().m_timeStep;
        // The test tells a full step by this value becoming 0.02, so it must not be 0.02 to begin
        // with.
        EXPECT_NE(before, 0.02f);
        for (int step = 0; step < c.emptySteps; ++step)
            scene->simulate(0.02f);
        // Read before the first actor is added, so it speaks for the empty steps alone; the steps
        // with the pile set the value in both runs.
        const bool ranPipeline = scene->impl()->world.getSolverInfo().m_timeStep != before;
        srand(c.seed);
        auto random = [](int n) { return rand() % n; };
        std::vector<NxActor*> actors;
        EXPECT_NE(AddFloor(*scene), nullptr);
        for (int i = 0; i < 40; ++i)
        {
            NxBoxShapeDesc box;
            box.dimensions = NxVec3{0.5f, 0.5f, 0.5f};
            NxSphereShapeDesc sphere;
            sphere.radius = 0.45f;
            NxShapeDesc* shape = random(3) == 0 ? static_cast<NxShapeDesc*>(&sphere) : &box;
            NxBodyDesc body;
            body.mass = 1;
            NxActorDesc desc;
            desc.shape = shape;
            desc.body = &body;
            // Close together and overlapping a little: many pairs, solved in the broadphase's order.
            desc.globalPose.t = NxVec3{(float)random(5) * 0.7f - 1.4f, 0.5f + (float)i * 0.6f, (float)random(5) * 0.7f - 1.4f};
            NxActor* actor = scene->createActor(desc);
            // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda
            // returns a bool. A missing actor is left out of the list, and the comparison of sizes
            // or poses would show it.
            EXPECT_NE(actor, nullptr);
            if (actor != nullptr)
                actors.push_back(actor);
        }
        for (int step = 0; step < 120; ++step)
        {
            scene->simulate(0.02f);
            for (NxActor* actor : actors)
            {
                const NxMat34 pose = actor->getGlobalPose();
                std::string bits((const char*)&pose, sizeof(pose));
                poses.push_back(bits);
            }
        }
        // The poses were copied out as bytes, so the scene can go here and nothing of it is needed
        // for the comparison.
        sdk->releaseScene(*scene);
        return ranPipeline;
    };
    for (const Case& c : kCases)
    {
        std::vector<std::string> full, skipping;
        // With no empty steps there was nothing to run, so even the full version has to answer
        // false for the last case.
        EXPECT_EQ(play(c, false, full), c.emptySteps > 0);
        EXPECT_FALSE(play(c, true, skipping)) << c.emptySteps << " empty steps";
        // The loop below indexes both lists with one counter checked against the first, so their
        // lengths have to agree.
        ASSERT_EQ(full.size(), skipping.size());
        size_t firstDifference = 0;
        // Finds the first pose that differs instead of comparing the lists whole, as printing
        // thousands of raw poses would help nobody. With 40 actors a step, index 85 means actor 5
        // in step 2. If none differs, the index ends at the list's size.
        while (firstDifference < full.size() && full[firstDifference] == skipping[firstDifference])
            ++firstDifference;
        EXPECT_EQ(firstDifference, full.size()) << c.emptySteps << " empty steps: the pile moved otherwise from pose "
                                                << firstDifference;
    }
}
