// The layer's wheels: the tire function, the descriptor's refusals, a body settling on four
// suspensions, and the tires' grip, rolling, braking and driving.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/physics/PhysicsLibrary.h"
#include "platform/physics/testsupport/LayerTestSupport.h"

namespace
{
// The car weighs 981 N, so a quarter is 245.25 N, which a spring of 5000 N/m carries at 0.04905 m
// of compression, well inside the 0.5 m travel. The four dampers together give about 0.7 of
// critical damping (2000 against 2828 N s/m), so a dropped car comes to rest quickly.
constexpr float kMass = 100, kSpring = 5000, kDamper = 500, kRadius = 0.3f, kTravel = 0.5f, kGravity = 9.81f;

class Wheels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &allocator, nullptr, NxPhysicsSDKDesc());
        scene = sdk->createScene(NxSceneDesc());
        scene->setGravity(NxVec3{0, -kGravity, 0});
        NxBoxShapeDesc ground;
        // These are half extents, so with the centre at y = -0.5 the top face lies at y = 0, and
        // the tests measure heights from there. Without a body the actor is static.
        ground.dimensions = NxVec3{100, 0.5f, 100};
        NxActorDesc desc;
        desc.shape = &ground;
        desc.globalPose.t = NxVec3{0, -0.5f, 0};
        floor = scene->createActor(desc);
    }
    void TearDown() override
    {
        // The scene goes before the SDK that created it. The allocation count is read only after
        // both are gone, so anything a test leaves behind fails that test. A test that releases
        // the scene itself has to put another in its place.
        sdk->releaseScene(*scene);
        sdk->release();
        EXPECT_EQ(allocator.live, 0);
    }

    // Gives a descriptor the layer accepts; the refusal test spoils one field of it at a time, so
    // a change here must keep every field valid.
    static NxWheelShapeDesc WheelDesc(const NxVec3& at)
    {
        NxWheelShapeDesc wheel;
        wheel.localPose.t = at;
        wheel.radius = kRadius;
        wheel.suspensionTravel = kTravel;
        wheel.suspension.spring = kSpring;
        wheel.suspension.damper = kDamper;
        wheel.inverseWheelMass = 1;
        wheel.wheelFlags = NX_WF_INPUT_LAT_SLIPVELOCITY | NX_WF_INPUT_LNG_SLIPVELOCITY;
        // At most 400 N a wheel: 16 m/s^2 for the car, which tips over from about 18.
        for (NxTireFunctionDesc* f : {&wheel.longitudalTireForceFunction, &wheel.lateralTireForceFunction})
            *f = NxTireFunctionDesc{0.2f, 400, 0.8f, 300, 1};
        return wheel;
    }

    // A 100 kg box (half extents 1, 0.25, 2) at the height on four wheels under its corners.
    NxActor* Car(float height)
    {
        NxBoxShapeDesc box;
        box.dimensions = NxVec3{1, 0.25f, 2};
        NxBodyDesc body;
        body.mass = kMass;
        body.massSpaceInertia = NxVec3{1, 1, 1};
        NxActorDesc desc;
        desc.shape = &box;
        desc.body = &body;
        desc.globalPose.t = NxVec3{0, height, 0};
        NxActor* actor = scene->createActor(desc);
        // Negative x comes first: wheels 0 and 1 stand at x = -1, wheels 2 and 3 at x = 1, the
        // even ones at z = -1.5. The height field test relies on this order.
        for (float x : {-1.0f, 1.0f})
            for (float z : {-1.5f, 1.5f})
                wheels[(x > 0) * 2 + (z > 0)] = actor->createShape(WheelDesc(NxVec3{x, -0.25f, z}))->isWheel();
        actor->updateMassFromShapes(0, kMass);
        return actor;
    }

    // Each step is 0.02 s, so 50 steps are one second. The blocking fetch finishes a step before
    // the next starts and before a test reads any state.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            scene->simulate(0.02f);
            scene->fetchResults(0, true);
        }
    }

    CountingAllocator allocator;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
    NxActor* floor = nullptr;
    NxWheelShape* wheels[4] = {};
};

TEST(TireFunction, RisesToTheExtremumFallsToTheAsymptoteAndStaysThere)
{
    // The stiffness factor scales both values: 0.02 * 1000000 = 20000 at slip 1 and 0.01 * 1000000
    // = 10000 from slip 2 on.
    const NxTireFunctionDesc f{1, 0.02f, 2, 0.01f, 1000000};
    EXPECT_FLOAT_EQ(f.evaluate(0), 0);
    EXPECT_FLOAT_EQ(f.evaluate(1), 20000);
    EXPECT_FLOAT_EQ(f.evaluate(-1), 20000) << "the size of the slip counts";
    EXPECT_FLOAT_EQ(f.evaluate(2), 10000);
    EXPECT_FLOAT_EQ(f.evaluate(50), 10000);
    // Halfway along each stretch the curve is halfway between its ends: (0 + 20000) / 2 and (20000
    // + 10000) / 2.
    EXPECT_NEAR(f.evaluate(0.5f), 10000, 1e-2f);
    EXPECT_NEAR(f.evaluate(1.5f), 15000, 1e-2f);
    EXPECT_LT(f.evaluate(0.2f), f.evaluate(0.4f));
    EXPECT_GT(f.evaluate(1.2f), f.evaluate(1.8f));
}

TEST_F(Wheels, DescriptorsBreakingARuleAreRefused)
{
    NxActor* car = Car(1.2f);
    struct Case
    {
        const char* name;
        // Lambdas without captures convert to this plain function pointer.
        void (*spoil)(NxWheelShapeDesc&);
    };
    const Case cases[] = {
        {"zero radius", [](NxWheelShapeDesc& d) { d.radius = 0; }},
        {"infinite radius", [](NxWheelShapeDesc& d) { d.radius = INFINITY; }},
        {"negative travel", [](NxWheelShapeDesc& d) { d.suspensionTravel = -0.1f; }},
        {"zero inverse mass", [](NxWheelShapeDesc& d) { d.inverseWheelMass = 0; }},
        {"negative brake", [](NxWheelShapeDesc& d) { d.brakeTorque = -1; }},
        {"infinite motor", [](NxWheelShapeDesc& d) { d.motorTorque = INFINITY; }},
        {"nan steer", [](NxWheelShapeDesc& d) { d.steerAngle = NAN; }},
        {"negative spring", [](NxWheelShapeDesc& d) { d.suspension.spring = -1; }},
        {"negative damper", [](NxWheelShapeDesc& d) { d.suspension.damper = -1; }},
        {"asymptote before extremum", [](NxWheelShapeDesc& d) { d.lateralTireForceFunction.asymptoteSlip = 0.1f; }},
        {"zero extremum slip", [](NxWheelShapeDesc& d) { d.longitudalTireForceFunction.extremumSlip = 0; }},
        {"zero asymptote value", [](NxWheelShapeDesc& d) { d.longitudalTireForceFunction.asymptoteValue = 0; }},
        {"negative stiffness", [](NxWheelShapeDesc& d) { d.lateralTireForceFunction.stiffnessFactor = -1; }},
    };
    for (const Case& c : cases)
    {
        NxWheelShapeDesc desc = WheelDesc(NxVec3{0, 0, 0});
        c.spoil(desc);
        EXPECT_EQ(car->createShape(desc), nullptr) << c.name;
    }
    // Zero travel is the allowed edge of the range whose negative side is refused above.
    NxWheelShapeDesc zeroTravel = WheelDesc(NxVec3{0, 0, 0});
    zeroTravel.suspensionTravel = 0;
    NxShape* accepted = car->createShape(zeroTravel);
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->getType(), NX_SHAPE_WHEEL);
    EXPECT_EQ(car->getShapes()[0]->isWheel(), nullptr) << "the box is no wheel";
    NxRaycastHit hit;
    EXPECT_FALSE(accepted->raycast(NxRay{{0, 5, 0}, {0, -1, 0}}, 10, 0xFFFFFFFF, hit, false)) << "rays pass wheels";
    // The ray meets the box, whose top is at 1.2 + 0.25 = 1.45. The box is shape 0 because it came
    // with the actor, before any wheel.
    EXPECT_EQ(scene->raycastClosestShape(NxRay{{0, 5, 0}, {0, -1, 0}}, NX_ALL_SHAPES, hit), car->getShapes()[0]);
}

TEST_F(Wheels, BodySettlesWithEachSuspensionCarryingAQuarterOfItsWeight)
{
    NxActor* car = Car(1.2f);
    EXPECT_FLOAT_EQ(car->getMass(), kMass);
    EXPECT_NEAR(car->getCMassLocalPose().t.y, 0, 1e-6f) << "wheels move no centre of mass";
    NxWheelContactData contact;
    // The wheels' lowest points start at 1.2 - 0.25 - 0.5 - 0.3 = 0.15 above the floor, too far to
    // fall in one step. The contact data is filled in even without a contact, with the suspension
    // at full travel.
    Steps(1);
    EXPECT_EQ(wheels[0]->getContact(contact), nullptr) << "hanging free above the floor";
    EXPECT_FLOAT_EQ(contact.contactPosition, kTravel);
    Steps(400);
    const float expected = kMass * kGravity / (4 * kSpring);
    for (NxWheelShape* wheel : wheels)
    {
        ASSERT_NE(wheel->getContact(contact), nullptr);
        EXPECT_NEAR(kTravel - contact.contactPosition, expected, 1e-3f);
        // The tolerance of 2 N equals 0.4 mm of spring, so this is stricter than the position
        // check.
        EXPECT_NEAR(contact.contactForce, kMass * kGravity / 4, 2.0f);
        EXPECT_NEAR(contact.contactNormal.y, 1, 1e-5f);
    }
    // Axle mount, radius and remaining travel add up to 0.25 + 0.3 + 0.45095 = 1.00095.
    EXPECT_NEAR(car->getGlobalPosition().y, 0.25f + kRadius + kTravel - expected, 1e-3f);

    // The floor goes away while the car sleeps on it: no wheel names it any more.
    EXPECT_TRUE(car->isSleeping());
    // No step runs between the release and the checks, so the contacts have to be dropped by the
    // release itself.
    scene->releaseActor(*floor);
    for (NxWheelShape* wheel : wheels)
        EXPECT_EQ(wheel->getContact(contact), nullptr);
}

// On a height field the wheel names the material of the triangle under it, the field's high bits
// included: the left wheels stand on cells of material 7, the right ones on 9.
TEST_F(Wheels, OnAHeightFieldEachWheelTellsTheTriangleUnderIt)
{
    // The floor's top is at y = 0 too, so it must go for the wheels to rest on the field alone.
    scene->releaseActor(*floor);
    const int rows = 17, columns = 17;
    std::vector<uint8_t> samples((size_t)rows * columns * 4, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            const uint8_t material = r < 8 ? 7 : 9;
            // The top bit is no part of the material, as the expected index is 7 and not 135. The
            // first two bytes of each sample stay zero, which keeps the field flat.
            samples[((size_t)r * columns + c) * 4 + 2] = (uint8_t)(0x80 | material);
            samples[((size_t)r * columns + c) * 4 + 3] = material;
        }
    NxHeightFieldDesc fieldDesc;
    fieldDesc.nbRows = rows;
    fieldDesc.nbColumns = columns;
    fieldDesc.samples = samples.data();
    NxHeightField* field = sdk->createHeightField(fieldDesc);
    ASSERT_NE(field, nullptr);
    NxHeightFieldShapeDesc shape;
    shape.heightField = field;
    shape.materialIndexHighBits = 2;
    // No sample uses material 1, so the field has no holes.
    shape.holeMaterial = 1;
    NxActorDesc desc;
    desc.shape = &shape;
    desc.globalPose.t = NxVec3{-8, 0, -8};  // sample (8, ·) under x = 0
    ASSERT_NE(scene->createActor(desc), nullptr);
    Car(1.2f);
    Steps(200);
    NxWheelContactData contact;
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_NE(wheels[i]->getContact(contact), nullptr) << i;
        // The high bits value 2 sits above seven material bits: 2 * 128 = 256, giving 263 on the
        // left and 265 on the right. Wheels at x = -1 and 1 stand on cell borders, but the cells
        // on both sides share a material.
        EXPECT_EQ(contact.otherShapeMaterialIndex, (i < 2 ? 7u : 9u) + 256u) << i;
    }
    // The shape in the scene uses the field, so the scene is released first. The new scene is
    // there for TearDown to release.
    sdk->releaseScene(*scene);
    scene = sdk->createScene(NxSceneDesc());
    sdk->releaseHeightField(*field);
}

TEST_F(Wheels, TiresHoldSidewaysRollForwardBrakeAndDrive)
{
    // This is almost the rest height of 1.00095, so the car starts with little bounce.
    NxActor* car = Car(1.0f);
    Steps(100);
    // Sideways: the tires take the speed away.
    car->setLinearVelocity(NxVec3{3, 0, 0});
    // Past slip 0.8 the tires still give 4 * 300 N, or 12 m/s^2, so 3 m/s is gone in about a
    // quarter of the second.
    Steps(50);
    EXPECT_NEAR(car->getLinearVelocity().x, 0, 0.05f);

    // Forward on free axles: the wheels take up the speed and the car rolls on.
    car->setLinearVelocity(NxVec3{0, 0, 5});
    Steps(25);
    const float rolling = car->getLinearVelocity().z;
    // Spinning up the wheels costs the car some of its 5 m/s, hence the lower bound.
    EXPECT_GT(rolling, 4.0f);
    // Axle speed is an angular speed: 15 rad/s on a 0.3 m wheel is 4.5 m/s over the ground.
    EXPECT_NEAR(wheels[0]->getAxleSpeed() * kRadius, rolling, 0.05f);

    // Braking stops it.
    for (NxWheelShape* wheel : wheels)
        wheel->setBrakeTorque(500);
    // A torque of 500 at 0.3 m asks for about 1667 N, far above the 400 N peak, so the tire
    // function limits the braking. Two seconds are ample for under 5 m/s.
    Steps(100);
    EXPECT_NEAR(car->getLinearVelocity().z, 0, 0.05f);

    // The motor drives it forward.
    for (NxWheelShape* wheel : wheels)
    {
        // The brake has to be let go first, as its 500 would outweigh the motor's 50. The motor
        // asks for about 167 N a wheel, within the tires' grip.
        wheel->setBrakeTorque(0);
        wheel->setMotorTorque(50);
    }
    Steps(50);
    EXPECT_GT(car->getLinearVelocity().z, 1.0f);
    EXPECT_NEAR(car->getLinearVelocity().x, 0, 0.05f);
}
}  // namespace
