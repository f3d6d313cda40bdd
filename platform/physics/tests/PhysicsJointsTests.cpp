// The layer's joints: the descriptor rules, a limited hinge under gravity, breaking, distance
// limits, locked joints and joints whose actor goes away.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/physics/PhysicsLibrary.h"
#include "platform/physics/testsupport/LayerTestSupport.h"

namespace
{
constexpr float kPi = 3.1415927f;

// Each test runs against an SDK and scene of its own, so the joint counts in the tests start from
// zero. The tests need not release their bodies and joints: TearDown hands that to the scene's
// release and then checks the allocator.
class Joints : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &allocator, nullptr, NxPhysicsSDKDesc());
        ASSERT_NE(sdk, nullptr);
        NxSceneDesc desc;
        scene = sdk->createScene(desc);
        scene->setGravity(NxVec3{0, -9.81f, 0});
    }
    // The scene goes before the SDK that made it. The live count is read after both, so a joint or
    // body that a test left behind has to come back through these two releases.
    void TearDown() override
    {
        sdk->releaseScene(*scene);
        sdk->release();
        EXPECT_EQ(allocator.live, 0);
    }

    // A 1 kg box body with the half extents at the position.
    NxActor* Body(const NxVec3& position, const NxVec3& halfExtents = NxVec3{0.5f, 0.5f, 0.5f})
    {
        NxBodyDesc body;
        body.mass = 1;
        NxBoxShapeDesc box;
        box.dimensions = halfExtents;
        NxActorDesc desc;
        desc.body = &body;
        desc.shape = &box;
        desc.globalPose.t = position;
        NxActor* actor = scene->createActor(desc);
        // Density 0 with total mass 1 keeps the mass at 1 and takes the inertia from the box, so
        // that the hinged and pushed bodies turn as boxes of their size.
        actor->updateMassFromShapes(0, 1);
        return actor;
    }

    // One step is 0.02 s, so 50 steps make one second.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            scene->simulate(0.02f);
    }

    // Frames at the world point for actor 0 and the world, axis z, normal x.
    template <class Desc>
    static void Frame(Desc& desc, NxActor* actor, const NxVec3& worldAnchor)
    {
        // actor[1] is not touched. In a fresh descriptor it is null, which stands for the world,
        // and so the second anchor below is given in world coordinates.
        desc.actor[0] = actor;
        const NxVec3 at = actor->getGlobalPosition();
        // Subtracting the position is enough because the bodies are made unrotated; a turned actor
        // would also need the inverse rotation. The bar at (1, 0, 0) with its pivot at the origin
        // gets the local anchor (-1, 0, 0).
        desc.localAnchor[0] = NxVec3{worldAnchor.x - at.x, worldAnchor.y - at.y, worldAnchor.z - at.z};
        desc.localAnchor[1] = worldAnchor;
        for (int i = 0; i < 2; ++i)
        {
            desc.localAxis[i] = NxVec3{0, 0, 1};
            desc.localNormal[i] = NxVec3{1, 0, 0};
        }
    }

    // The SDK is given this allocator's address, so it has to outlive the SDK; as a member it
    // lasts past TearDown.
    CountingAllocator allocator;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
};

// The angle of a body about z from its orientation, in degrees.
float AngleAboutZ(NxActor* actor)
{
    // A turn by t about z has z = sin(t/2) and w = cos(t/2), so atan2 gives half the angle. At -30
    // degrees z is -0.259 and w is 0.966, atan2 gives -15 degrees and doubling restores -30. This
    // holds only for turns purely about z.
    const NxQuat q = actor->getGlobalOrientationQuat();
    return 2 * std::atan2(q.z, q.w) * 180 / kPi;
}

// Each row starts from a fresh valid descriptor and applies one change, so a wrong answer points
// at a single rule. Revolute rows are also passed to createJoint, which has to agree with isValid;
// the D6 and distance descriptors are only asked for isValid.
TEST_F(Joints, DescriptorRules)
{
    NxActor* a = Body(NxVec3{0, 0, 0});
    NxActor* b = Body(NxVec3{3, 0, 0});
    NxActorDesc staticDesc;
    NxBoxShapeDesc box;
    box.dimensions = NxVec3{1, 1, 1};
    staticDesc.shape = &box;
    staticDesc.globalPose.t = NxVec3{0, -5, 0};
    NxActor* ground = scene->createActor(staticDesc);

    struct Case
    {
        const char* name;
        std::function<void(NxRevoluteJointDesc&)> change;
        bool valid;
    };
    // The values are picked to break one rule at a time: the normal (0.3, 0, 0.954) has length
    // 1.00 but a dot product of 0.954 with the axis, so only the right angle fails. Limit values
    // are checked even while the limit flag is off.
    const std::vector<Case> revolute = {
        {"defaults", [](NxRevoluteJointDesc&) {}, true},
        {"both actors none", [](NxRevoluteJointDesc& d) { d.actor[0] = nullptr; }, false},
        {"same actor twice", [&](NxRevoluteJointDesc& d) { d.actor[1] = d.actor[0]; }, false},
        {"static actor", [&](NxRevoluteJointDesc& d) { d.actor[1] = ground; }, false},
        {"axis not unit", [](NxRevoluteJointDesc& d) { d.localAxis[1] = NxVec3{0, 0, 1.2f}; }, false},
        {"axis not across normal", [](NxRevoluteJointDesc& d) { d.localNormal[0] = NxVec3{0.3f, 0, 0.954f}; }, false},
        {"break force 0", [](NxRevoluteJointDesc& d) { d.maxForce = 0; }, false},
        {"break torque negative", [](NxRevoluteJointDesc& d) { d.maxTorque = -1; }, false},
        {"extrapolation 0.4", [](NxRevoluteJointDesc& d) { d.solverExtrapolationFactor = 0.4f; }, false},
        {"acceleration spring 2", [](NxRevoluteJointDesc& d) { d.useAccelerationSpring = 2; }, false},
        {"bounce 1.5", [](NxRevoluteJointDesc& d) { d.limit.low.restitution = 1.5f; }, false},
        {"hardness -0.1", [](NxRevoluteJointDesc& d) { d.limit.high.hardness = -0.1f; }, false},
        {"low above high, flag off", [](NxRevoluteJointDesc& d) { d.limit.low.value = 1; }, false},
        {"projection angle 0.01", [](NxRevoluteJointDesc& d) { d.projectionAngle = 0.01f; }, false},
        {"negative motor force", [](NxRevoluteJointDesc& d) { d.motor.maxForce = -1; }, false},
        {"negative damper", [](NxRevoluteJointDesc& d) { d.spring.damper = -1; }, false},
    };
    for (const Case& c : revolute)
    {
        NxRevoluteJointDesc desc;
        Frame(desc, a, NxVec3{0, 1, 0});
        c.change(desc);
        EXPECT_EQ(desc.isValid(), c.valid) << c.name;
        NxJoint* joint = scene->createJoint(desc);
        EXPECT_EQ(joint != nullptr, c.valid) << c.name;
        // Released within the row, since the count of joints at the end of the test has to be 0.
        if (joint != nullptr)
            scene->releaseJoint(*joint);
    }

    struct D6Case
    {
        const char* name;
        std::function<void(NxD6JointDesc&)> change;
        bool valid;
    };
    auto limited = NX_D6JOINT_MOTION_LIMITED;
    const std::vector<D6Case> d6 = {
        {"all free", [](NxD6JointDesc&) {}, true},
        {"slerp with twist locked",
         [](NxD6JointDesc& d) {
             // The slerp drive turns the three angular axes together, so one locked axis is enough
             // to refuse it; the next row shows the same flag passing with all of them free.
             d.flags = NX_D6JOINT_SLERP_DRIVE;
             d.twistMotion = NX_D6JOINT_MOTION_LOCKED;
         },
         false},
        {"slerp, all angular free", [](NxD6JointDesc& d) { d.flags = NX_D6JOINT_SLERP_DRIVE; }, true},
        {"swing 1 limited 100 degrees, swing 2 free",
         [&](NxD6JointDesc& d) {
             d.swing1Motion = limited;
             d.swing1Limit.value = 100 * kPi / 180;
         },
         false},
        {"both swings limited 100 and 180 degrees",
         [&](NxD6JointDesc& d) {
             // The same 100 degrees that is refused beside a free swing 2 passes once both swings
             // are limited, and pi itself is still allowed. The next row's 3.2 lies just above pi
             // (3.1416).
             d.swing1Motion = d.swing2Motion = limited;
             d.swing1Limit.value = 100 * kPi / 180;
             d.swing2Limit.value = kPi;
         },
         true},
        {"swing above pi",
         [&](NxD6JointDesc& d) {
             d.swing1Motion = d.swing2Motion = limited;
             d.swing2Limit.value = 3.2f;
         },
         false},
        {"twist low above high",
         [&](NxD6JointDesc& d) {
             d.twistMotion = limited;
             d.twistLimit.low.value = 0.5f;
             d.twistLimit.high.value = 0.2f;
         },
         false},
        {"twist below -pi",
         [&](NxD6JointDesc& d) {
             d.twistMotion = limited;
             d.twistLimit.low.value = -3.2f;
         },
         false},
        {"gear with twist locked",
         [](NxD6JointDesc& d) {
             d.flags = NX_D6JOINT_GEAR_ENABLED;
             d.twistMotion = NX_D6JOINT_MOTION_LOCKED;
         },
         false},
    };
    for (const D6Case& c : d6)
    {
        NxD6JointDesc desc;
        Frame(desc, a, NxVec3{0, 1, 0});
        // No joint is made from these rows, so it does not matter that the second frame was
        // written for the world and not for this body.
        desc.actor[1] = b;
        c.change(desc);
        EXPECT_EQ(desc.isValid(), c.valid) << c.name;
    }

    NxDistanceJointDesc distance;
    Frame(distance, a, NxVec3{0, 0, 0});
    distance.minDistance = 2;
    distance.maxDistance = 1;
    // With exactly these two flags a minimum of 2 over a maximum of 1 is refused. Adding the
    // spring flag lifts that comparison, but a negative minimum is still refused.
    distance.flags = NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED;
    EXPECT_FALSE(distance.isValid()) << "max below min with exactly the two limit flags";
    distance.flags |= NX_DJF_SPRING_ENABLED;
    EXPECT_TRUE(distance.isValid());
    distance.minDistance = -1;
    EXPECT_FALSE(distance.isValid());
    EXPECT_EQ(scene->getNbJoints(), 0u);
}

// Gravity swings the bar from 0 degrees towards negative angles, so it comes to rest on the low
// limit. 300 steps give it 6 s to settle before the angle is read.
TEST_F(Joints, LimitedHingeRestsOnItsLowerLimit)
{
    // A bar 2 long from the pivot at the origin along +x, hinged to the world about z.
    NxActor* bar = Body(NxVec3{1, 0, 0}, NxVec3{1, 0.1f, 0.1f});
    NxRevoluteJointDesc desc;
    Frame(desc, bar, NxVec3{0, 0, 0});
    desc.limit.low.value = -30 * kPi / 180;
    desc.limit.high.value = 90 * kPi / 180;
    desc.flags = NX_RJF_LIMIT_ENABLED;
    NxJoint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->getState(), NX_JS_SIMULATING);
    Steps(300);
    EXPECT_NEAR(AngleAboutZ(bar), -30, 2);
    const NxVec3 p = bar->getGlobalPosition();
    // The bar's centre starts 1 from the pivot and has to keep that distance at whatever angle it
    // rests.
    EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), 1, 0.02f) << "the bar stays on its pivot";

    // Read back, changed in place: the upper limit now below the bar lifts nothing, the lower -60.
    NxRevoluteJointDesc back;
    ASSERT_TRUE(joint->saveToDesc(back));
    EXPECT_FLOAT_EQ(back.limit.low.value, desc.limit.low.value);
    back.limit.low.value = -60 * kPi / 180;
    joint->loadFromDesc(back);
    Steps(300);
    EXPECT_NEAR(AngleAboutZ(bar), -60, 2);
    // A restitution of 2 is outside the allowed range, so loadFromDesc has to refuse the whole
    // descriptor. Saving into the same variable overwrites the 2, so the 0 checked below comes
    // from the joint and not from the test's own edit.
    back.limit.low.restitution = 2;
    joint->loadFromDesc(back);
    ASSERT_TRUE(joint->saveToDesc(back));
    EXPECT_FLOAT_EQ(back.limit.low.restitution, 0) << "a refused update leaves the joint unchanged";
}

// Notes the impulse and the joint's state as they are during the callback, because the joint is
// gone after the step. Returning true lets the scene release it.
class BreakLog : public NxUserNotify
{
public:
    bool onJointBreak(NxReal impulse, NxJoint& joint) override
    {
        impulses.push_back(impulse);
        states.push_back(joint.getState());
        return true;
    }
    std::vector<NxReal> impulses;
    std::vector<NxJointState> states;
};

TEST_F(Joints, OverloadedJointBreaksInItsFirstStep)
{
    BreakLog log;
    // The log is a local of the test, so it is taken out of the scene again at the end, before
    // TearDown releases the scene.
    scene->setUserNotify(&log);
    NxActor* body = Body(NxVec3{0, 0, 0});
    NxRevoluteJointDesc desc;
    Frame(desc, body, NxVec3{0, 0, 0});
    // 1 kg under 9.81 m/s² pulls with 9.81 N, nearly twice this limit.
    desc.maxForce = 5;  // below the body's weight
    ASSERT_NE(scene->createJoint(desc), nullptr);
    Steps(1);
    ASSERT_EQ(log.impulses.size(), 1u);
    EXPECT_GT(log.impulses[0], 0);
    EXPECT_EQ(log.states[0], NX_JS_BROKEN);
    EXPECT_EQ(scene->getNbJoints(), 0u) << "released after the report";
    Steps(49);
    // 50 steps have run, but the joint still acted in the first. The 49 free steps last 0.98 s,
    // which gives -9.61 and not -9.81.
    EXPECT_NEAR(body->getLinearVelocity().y, -9.81f * 0.98f, 0.02f) << "falls freely after the first step";

    // A strong joint holds and reports nothing.
    NxActor* held = Body(NxVec3{5, 0, 0});
    // The descriptor is used again: Frame replaces the actor and the frames, and only the force
    // limit has to be raised.
    Frame(desc, held, NxVec3{5, 0, 0});
    desc.maxForce = 100;
    ASSERT_NE(scene->createJoint(desc), nullptr);
    Steps(50);
    EXPECT_EQ(log.impulses.size(), 1u);
    EXPECT_NEAR(held->getGlobalPosition().y, 0, 0.01f);
    scene->setUserNotify(nullptr);
}

TEST_F(Joints, DistanceAndLockedJoints)
{
    // Hanging 3 below a world point with a maximum distance of 2: it stops 2 below.
    NxActor* hanging = Body(NxVec3{0, -1, 0});
    NxDistanceJointDesc distance;
    Frame(distance, hanging, NxVec3{0, 1, 0});
    // Frame placed this anchor on the world point itself, at distance 0. Moving it to the body's
    // centre puts the two anchors 2 apart, y = -1 against y = 1, which is what the limit measures.
    distance.localAnchor[0] = NxVec3{0, 0, 0};
    distance.maxDistance = 2;
    distance.flags = NX_DJF_MAX_DISTANCE_ENABLED;
    ASSERT_NE(scene->createJoint(distance), nullptr);
    Steps(200);
    EXPECT_NEAR(hanging->getGlobalPosition().y, -1, 0.02f);

    // Two bodies locked together: the pair falls as one, the second stays 2 beside the first.
    NxActor* first = Body(NxVec3{10, 0, 0});
    NxActor* second = Body(NxVec3{12, 0, 0});
    NxD6JointDesc fixed;
    // With the three linear and three angular motions locked, the joint leaves no relative
    // freedom.
    fixed.xMotion = fixed.yMotion = fixed.zMotion = NX_D6JOINT_MOTION_LOCKED;
    fixed.swing1Motion = fixed.swing2Motion = fixed.twistMotion = NX_D6JOINT_MOTION_LOCKED;
    fixed.actor[0] = first;
    fixed.actor[1] = second;
    // 10 + 1 and 12 - 1 both give x = 11, so the anchors coincide at the start and the joint has
    // no error to correct.
    fixed.localAnchor[0] = NxVec3{1, 0, 0};
    fixed.localAnchor[1] = NxVec3{-1, 0, 0};
    for (int i = 0; i < 2; ++i)
    {
        fixed.localAxis[i] = NxVec3{1, 0, 0};
        fixed.localNormal[i] = NxVec3{0, 1, 0};
    }
    NxJoint* joint = scene->createJoint(fixed);
    ASSERT_NE(joint, nullptr);
    // The impulse of 5 on 2 kg moves the pair's centre at 2.5, about 1.5 along z in 30 steps. It
    // acts on the first body and not on that centre, so the pair also turns, and the second body
    // lags behind that distance.
    first->addForce(NxVec3{0, 0, 5}, NX_IMPULSE);
    Steps(30);
    const NxVec3 a = first->getGlobalPosition(), b = second->getGlobalPosition();
    EXPECT_NEAR(std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z)), 2, 0.05f);
    EXPECT_GT(b.z, 0.5f) << "the push carried the second body along";

    // An actor going away unbinds its joint; the joint stays until it is released.
    scene->releaseActor(*second);
    EXPECT_EQ(joint->getState(), NX_JS_UNBOUND);
    // The hanging body's distance joint is the other one counted. It stays to the end and goes
    // with the scene.
    EXPECT_EQ(scene->getNbJoints(), 2u);
    // A step with the unbound joint still in the scene has to pass without its lost actor.
    Steps(1);
    scene->releaseJoint(*joint);
    EXPECT_EQ(scene->getNbJoints(), 1u);
}
}  // namespace
