// Rigid bodies in the main scene: falling and resting, forces and moves, the setters' effects on
// the live actor, re-homing of colliders, the depth lists, interpolation and root motion, velocity
// followers, smooth forces and sleep velocities.
#include <cmath>
#include <limits>
#include <vector>

#include "core/EngineMessages.h"
#include "core/MessageHandler.h"
#include "foundation/tests/ConsoleCapture.h"
#include "physics/ConstantForce.h"
#include "physics/Rigidbody.h"
#include "physics/tests/PhysicsTestScene.h"
#include "player/ComponentRequirements.h"
#include "player/TimeManager.h"

namespace
{
// Builds bodies and colliders with the stepped scene's helpers, runs fixed steps of 0.02 s and
// compares the Rigidbody, its live NxActor and its Transform with values worked out by hand.
// Messages are checked through VelocityListener: handlers append what arrives to its lists, and
// the tests read those after stepping. The handlers are installed by
// RegisterVelocityListenerClass, which has to run before the engine classes are initialised, so it
// sits outside the unnamed namespaces. Objects from Make belong to the fixture's m_Objects, so a
// test that destroys such a game object itself takes it off that list first.
typedef SteppedPhysicsScene Rigidbodies;

TEST_F(Rigidbodies, BoxAndSphereFallExactlyAndComeToRest)
{
    Floor();
    Rigidbody* box = BoxBody(Vector3f(0, 5, 0));
    Rigidbody* sphere = BodyOf(Make(Vector3f(3, 8, 0), {"SphereCollider", "Rigidbody"}));
    ASSERT_NE(box->GetActor(), nullptr);
    EXPECT_EQ(box->GetActor()->getNbShapes(), 1u) << "the collider joined the body";
    EXPECT_EQ(static_cast<Collider*>(Quarn::FindComponentOfClass(box->GetGameObject(), kColliderClassID))->GetRigidbody(), box);

    RaycastHit hit;
    ASSERT_TRUE(PhysicsManager::Raycast(Ray(Vector3f(0, 20, 0), Vector3f(0, -1, 0)), INFINITY, hit, -1)) << "bodies are ray cast";
    // The unit box centred at y 5 has its top at 5.5; the sphere at x 3 is clear of this ray.
    EXPECT_NEAR(hit.point.y, 5.5f, 1e-4f);
    EXPECT_EQ(static_cast<Collider*>(hit.collider)->GetRigidbody(), box);

    Steps(10);
    // Each step adds g * dt to the speed and then moves by the new speed, so after 10 steps the
    // drop is g * dt * dt * (1 + 2 + ... + 10), with a sum of 55: about 0.2158. The continuous
    // formula would give a sum of 50 and miss the tolerance.
    const float fall = 9.81f * 0.02f * 0.02f * 55;
    EXPECT_NEAR(box->GetTransformPtr()->GetPosition().y, 5 - fall, 2e-5f);
    EXPECT_NEAR(sphere->GetTransformPtr()->GetPosition().y, 8 - fall, 2e-5f);

    // With the first 10 this makes 300 steps, or 6 s. The sphere's drop of 7.5 takes about 1.24 s,
    // and the rest is time to settle, since the velocity is compared with exactly zero below.
    Steps(290);
    for (Rigidbody* body : {box, sphere})
    {
        const Vector3f p = body->GetTransformPtr()->GetPosition();
        // Both shapes reach 0.5 below their centre, so on a floor whose top is at y 0 they rest at
        // the same height.
        EXPECT_NEAR(p.y, 0.5f, 1e-4f);
        EXPECT_EQ(body->GetVelocity(), Vector3f(0, 0, 0));
    }
    EXPECT_NEAR(box->GetTransformPtr()->GetPosition().x, 0, 1e-3f);
    EXPECT_NEAR(box->GetTransformPtr()->GetPosition().z, 0, 1e-3f);
}

TEST_F(Rigidbodies, ForcesAndMovesDependOnKinematic)
{
    Rigidbody* body = BoxBody(Vector3f(0, 10, 0));
    body->AddForce(Vector3f(0, 10, 0), 2);
    Steps(1);
    // Mode 2 adds the vector straight to the velocity, and one step of gravity takes off 9.81 *
    // 0.02 = 0.1962, which leaves 9.8038.
    EXPECT_NEAR(body->GetVelocity().y, 9.8038f, 1e-4f);

    Rigidbody* kinematic = BoxBody(Vector3f(5, 10, 0));
    kinematic->SetIsKinematic(true);
    // A kinematic body ignores forces: if this one counted, the body would not stand exactly at
    // its move target after the step.
    kinematic->AddForce(Vector3f(0, 1000, 0), 2);
    kinematic->MovePosition(Vector3f(5, 12, 0));
    EXPECT_EQ(kinematic->GetPosition(), Vector3f(5, 10, 0)) << "a move target is reached in the next step";
    Steps(1);
    EXPECT_EQ(kinematic->GetPosition(), Vector3f(5, 12, 0));
    EXPECT_EQ(kinematic->GetTransformPtr()->GetPosition(), Vector3f(5, 12, 0)) << "written back after MovePosition";
    Steps(1);
    EXPECT_EQ(kinematic->GetPosition(), Vector3f(5, 12, 0)) << "no gravity, no force";
}

// Two tweens on one kinematic body in one fixed step, as the tween library hands over: each writes
// its half to the transform, puts the transform back, then gives the new half to the body. A
// transform write moves only its own half of the kinematic target, so both halves arrive.
TEST_F(Rigidbodies, KinematicTargetHalvesSurviveTransformWritesOfTheOtherHalf)
{
    // A turn of 1 radian about Y, as a quaternion holds the sine and cosine of half the angle.
    const Quaternionf turned(0, std::sin(0.5f), 0, std::cos(0.5f));
    Rigidbody* body = BoxBody(Vector3f(0, 10, 0));
    body->SetIsKinematic(true);
    Transform* transform = body->GetTransformPtr();
    for (int order = 0; order < 2; ++order)
    {
        // The second round starts from the pose the first one reached, so x goes from 0 to 2 and
        // then to 4, and a target left over from round one would show up as a wrong pose.
        const Vector3f start = transform->GetPosition();
        const Quaternionf startRotation = transform->GetRotation();
        const Vector3f moved = start + Vector3f(2, 0, 0);
        const Quaternionf rotated = turned * startRotation;
        for (int half = 0; half < 2; ++half)
        {
            // Order 0 moves first and rotates second; order 1 does it the other way round.
            // Whichever half comes second writes the transform while the first half's target is
            // already waiting, which is the case under test.
            if ((half == 0) == (order == 0))
            {
                transform->SetPosition(moved);
                // Putting the old position back leaves the transform unmoved before the step, so
                // only the body's target can bring it to the new place.
                transform->SetPosition(start);
                body->MovePosition(moved);
            }
            else
            {
                transform->SetRotation(rotated);
                transform->SetRotation(startRotation);
                body->MoveRotation(rotated);
            }
        }
        Steps(1);
        EXPECT_EQ(transform->GetPosition(), moved) << "order " << order;
        // A quaternion and its negative are the same rotation, so the absolute value of the dot
        // product is compared with 1.
        EXPECT_NEAR(std::abs(Dot(transform->GetRotation(), rotated)), 1.0f, 1e-5f) << "order " << order;
    }
}

TEST_F(Rigidbodies, SetterEffectsOnTheLiveActor)
{
    Floor();
    Rigidbody* body = BoxBody(Vector3f(0, 0.5f, 0));
    body->Sleep();
    body->SetConstraints(0x10);
    EXPECT_TRUE(body->IsSleeping()) << "setting a freeze bit does not wake";
    // Bit 0x100 lies outside the accepted mask and is dropped, which leaves 0x10 | 0x20 = 0x30.
    // Bit 0x20 is the one that freezes rotation about Y on the actor.
    body->SetConstraints(0x100 | 0x10 | 0x20);
    EXPECT_EQ(body->GetConstraints(), 0x30) << "bits outside the mask are dropped";
    EXPECT_TRUE(body->GetActor()->readBodyFlag(NX_BF_FROZEN_ROT_Y));
    // This takes away bit 0x20 and keeps 0x10, so a single cleared bit is enough to wake the body.
    body->SetConstraints(0x10);
    EXPECT_FALSE(body->IsSleeping()) << "clearing one wakes";

    // Kept only to compare addresses. After a mode change that rebuilds the shapes it must not be
    // dereferenced, so the shape is fetched again from the actor below.
    NxShape* shape = body->GetActor()->getShapes()[0];
    body->SetCollisionDetectionMode(0);
    EXPECT_EQ(body->GetActor()->getShapes()[0], shape) << "the same mode rebuilds nothing";
    body->SetCollisionDetectionMode(1);
    EXPECT_NE(body->GetActor()->getShapes()[0]->getCCDSkeleton(), nullptr) << "the shapes were rebuilt";

    Rigidbody* trigger = BodyOf(Make(Vector3f(5, 5, 0), {"BoxCollider", "Rigidbody"}));
    trigger->SetMass(3);
    // The body's only shape turns into a trigger, so no solid shape is left to work out the mass
    // properties from. The set mass of 3 must survive, with the centre of mass at the origin and
    // an inertia of 1.
    static_cast<Collider*>(Quarn::FindComponentOfClass(trigger->GetGameObject(), kColliderClassID))->SetIsTrigger(true);
    NxActor& actor = *trigger->GetActor();
    EXPECT_EQ(actor.getMass(), 3);
    EXPECT_EQ(actor.getCMassLocalPose().t.x, 0);
    EXPECT_EQ(actor.getMassSpaceInertiaTensor().x, 1);
    EXPECT_EQ(actor.getMassSpaceInertiaTensor().z, 1);

    // NaN fails every ordered comparison, so it is tried next to zero and a negative mass; all
    // three have to end at the smallest mass, 1e-7.
    for (float mass : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        body->SetMass(mass);
        body->CheckConsistency();
        EXPECT_EQ(body->GetMass(), 1e-7f) << mass;
    }
}

TEST_F(Rigidbodies, DestroyedBodyRehomesChildColliders)
{
    Rigidbody* top = BoxBody(Vector3f(0, 10, 0));
    Rigidbody* middle = BoxBody(Vector3f(0, 12, 0));
    Quarn::GameObject* child = Make(Vector3f(0, 14, 0), {"SphereCollider"});
    // The chain is top, middle, child. The child has a collider but no body of its own, so it
    // belongs to the nearest body above it.
    middle->GetTransformPtr()->SetParent(top->GetTransformPtr());
    child->QueryTransform()->SetParent(middle->GetTransformPtr());
    SphereCollider* collider = static_cast<SphereCollider*>(Quarn::FindComponentOfClass(*child, SphereCollider::kClassID));
    EXPECT_EQ(collider->GetRigidbody(), middle);

    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), &middle->GetGameObject()));
    // Only the Rigidbody component goes. Its game object stays as a child of top, so the collider
    // below finds the next body further up. The list entry had to be looked up before this,
    // because it is reached through middle.
    DestroyObjectImmediate(middle);
    EXPECT_EQ(collider->GetRigidbody(), top) << "the next body up";
    DestroyObjectImmediate(top);
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_FALSE(collider->GetShape()->getActor().isDynamic()) << "no body left: a static actor";
    // The new static actor takes the collider's world position, not its offset of 2 from its
    // parent.
    EXPECT_NEAR(collider->GetShape()->getGlobalPose().t.y, 14, 1e-5f);
}

TEST_F(Rigidbodies, DepthListsInterpolationAndRootMotion)
{
    ConsoleCapture console;
    Rigidbody* body = BoxBody(Vector3f(0, 10, 0));
    PhysicsManager::AddRigidbodyAtDepth(63, body);
    EXPECT_EQ(console.CountContaining("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"), 1);
    // Takes back the forced depth of 63, so that the rest of the test runs with the body listed by
    // its own place in the hierarchy.
    PhysicsManager::RemoveRigidbodyFromDepthLists(body);
    body->UpdateDepthListEntry();

    struct
    {
        // The factor is (frame - fixed) / 0.02, clamped to 0..1: 0.01 / 0.02 gives 0.5, 0.5 / 0.02
        // = 25 becomes 1, and -0.1 / 0.02 = -5 becomes 0.
        float frame, fixed, expected;
    } const factors[] = {{1.01f, 1.0f, 0.5f}, {1.5f, 1.0f, 1.0f}, {0.9f, 1.0f, 0.0f}};
    for (const auto& c : factors)
        EXPECT_NEAR(PhysicsManager::InterpolationFactor(c.frame, c.fixed, 0.02f), c.expected, 1e-4f) << c.frame;

    GetTimeManager().SetFixedDeltaTime(0.02f);
    body->SetVelocity(Vector3f(0, -3, 0));
    // Root motion is a distance per frame, so the expected speed is that distance times the
    // inverse frame time.
    const float inverseDelta = GetTimeManager().GetInvDeltaTime();
    RootMotionData keep{Vector3f(0.1f, 0.5f, 0), Quaternionf::identity(), 1, false};
    body->ApplyRootMotion(keep);
    EXPECT_TRUE(keep.didApply);
    EXPECT_NEAR(body->GetVelocity().y, -3, 1e-5f) << "weight 1 keeps the vertical speed";
    EXPECT_NEAR(body->GetVelocity().x, 0.1f * inverseDelta, 1e-4f);
    // With weight 0 the vertical part of the motion counts too: the -3 from before gives way to
    // 0.5 times the inverse frame time.
    RootMotionData replace{Vector3f(0, 0.5f, 0), Quaternionf::identity(), 0, false};
    body->ApplyRootMotion(replace);
    EXPECT_NEAR(body->GetVelocity().y, 0.5f * inverseDelta, 1e-4f) << "weight 0 replaces it";
}
TEST_F(Rigidbodies, ConstantForcePushesOnlyADynamicBody)
{
    Rigidbody* body = BoxBody(Vector3f(0, 10, 0));
    body->SetMass(2);
    Rigidbody* kinematic = BoxBody(Vector3f(5, 10, 0));
    kinematic->SetIsKinematic(true);
    ConstantForce* held = static_cast<ConstantForce*>(CreateObjectOfClass(ConstantForce::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(held, nullptr) << "the class is registered";
    held->ResetDefaults();
    DestroyObjectImmediate(held);

    auto pushes = [&](Rigidbody* target) {
        Quarn::GameObject& gameObject = target->GetGameObject();
        ConstantForce* force = static_cast<ConstantForce*>(AddComponentByName(gameObject, "ConstantForce", nullptr));
        // 19.62 is 2 * 9.81, exactly the weight of the 2 kg body, so it should hover at y 10.
        force->m_Force = Vector3f(0, 19.62f, 0);
        return force;
    };
    ConstantForce* onBody = pushes(body);
    ConstantForce* onKinematic = pushes(kinematic);
    // Steps runs only the physics manager, so the components are updated by hand here. They come
    // before the manager because the force has to be on the body when the step is simulated.
    for (int i = 0; i < 100; ++i)
    {
        onBody->FixedUpdate();
        onKinematic->FixedUpdate();
        PhysicsManager::FixedUpdate();
    }
    EXPECT_NEAR(body->GetPosition().y, 10, 1e-4f);
    EXPECT_EQ(kinematic->GetPosition().y, 10);
    EXPECT_EQ(kinematic->GetVelocity(), Vector3f(0, 0, 0));

    ConsoleCapture console;
    // Made without a game object, so there is no body to find. The message is expected on each
    // call, not just the first, hence the count of 2.
    ConstantForce* alone = static_cast<ConstantForce*>(CreateObjectOfClass(ConstantForce::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    alone->FixedUpdate();
    alone->FixedUpdate();
    EXPECT_EQ(console.CountContaining("ConstantForce requires a Rigidbody component, but non is present."), 2);
    DestroyObjectImmediate(alone);
}
}  // namespace

namespace
{

void OnVelocityChange(void* receiver, int, MessageData& data)
{
    // The message carries a pointer to the vector; the value is copied into the list, so nothing
    // points at the sender's data afterwards.
    static_cast<VelocityListener*>(receiver)->velocities.push_back(*reinterpret_cast<const Vector3f*>(data.data));
}

void OnJointBreakMessage(void* receiver, int, MessageData& data)
{
    static_cast<VelocityListener*>(receiver)->jointBreaks.push_back(data.GetFloat());
}

void OnControllerHitMessage(void* receiver, int, MessageData&)
{
    VelocityListener* listener = static_cast<VelocityListener*>(receiver);
    // Counted before anything is destroyed, so the hit is recorded whatever object destroyOnHit
    // names.
    ++listener->controllerHits;
    if (listener->destroyOnHit != nullptr)
        DestroyObjectImmediate(listener->destroyOnHit);
}

void OnTransformChangedMessage(void* receiver, int, MessageData& data)
{
    static_cast<VelocityListener*>(receiver)->transformChanges.push_back(data.GetInt());
}

void OnTriggerExitMessage(void* receiver, int, MessageData& data)
{
    // Here the data field is the collider pointer itself, not the address of a value as with the
    // velocity. It may be null, and null is stored as it comes.
    static_cast<VelocityListener*>(receiver)->triggerExits.push_back(reinterpret_cast<Object*>(data.data));
}
}  // namespace

// Called by the test environment before it registers and initialises every class.
void RegisterVelocityListenerClass()
{
    // The first callback registers the class under Component with its factory, the second its
    // message handlers. The handlers are plain functions that get the receiver as void*, so each
    // must be registered only for the class it casts to.
    RegisterClassCallbacks(
        VelocityListener::kClassID,
        [] {
            RegisterObjectClass(VelocityListener::kClassID, kComponentClassID, "VelocityListener", sizeof(VelocityListener),
                                &ProduceObject<VelocityListener>, false);
        },
        [] {
            // The last argument names the kind of data the message carries and has to agree with
            // what the handler reads: a vector, a collider, an int or a float.
            RegisterMessageHandler(VelocityListener::kClassID, kDidVelocityChange, &OnVelocityChange, kVelocityMessageParameter);
            RegisterMessageHandler(VelocityListener::kClassID, kTriggerExit, &OnTriggerExitMessage, kColliderClassID);
            RegisterMessageHandler(VelocityListener::kClassID, kTransformChanged, &OnTransformChangedMessage,
                                   kIntMessageParameter);
            RegisterMessageHandler(VelocityListener::kClassID, kJointBreak, &OnJointBreakMessage, kFloatMessageParameter);
            RegisterMessageHandler(VelocityListener::kClassID, kControllerColliderHit, &OnControllerHitMessage,
                                   kControllerColliderHitMessageParameter);
        },
        nullptr, nullptr);
}

TEST_F(Rigidbodies, VelocityFollowersGetTheVelocityAfterEachWriteBack)
{
    Quarn::GameObject* following = Make(Vector3f(0, 10, 0), {"BoxCollider", "Rigidbody", "VelocityListener"});
    auto* listener = static_cast<VelocityListener*>(Quarn::FindComponentOfClass(*following, VelocityListener::kClassID));
    ASSERT_NE(listener, nullptr);
    Steps(3);
    ASSERT_EQ(listener->velocities.size(), 3u);
    // The last message equals the velocity the body has now, so it is sent after the step's result
    // is known, not before.
    EXPECT_EQ(listener->velocities.back(), BodyOf(following)->GetVelocity());
    EXPECT_LT(listener->velocities.back().y, listener->velocities.front().y) << "falling faster";
    // A sleeping body is not written back and tells nothing.
    BodyOf(following)->Sleep();
    Steps(2);
    EXPECT_EQ(listener->velocities.size(), 3u);
}

// The write-back tells a moved body's own colliders and the body nothing (they know), but every
// other receiver on its game object and under it hears each move; a kinematic body not yet driven
// by its transform hears it too and takes the pose as its target.
TEST_F(Rigidbodies, WriteBackTellsEveryReceiverButTheBodysOwn)
{
    Quarn::GameObject* falling = Make(Vector3f(0, 10, 0), {"BoxCollider", "VelocityListener", "Rigidbody"});
    Quarn::GameObject* child = Make(Vector3f(0, 11, 0), {"VelocityListener"});
    ASSERT_TRUE(child->QueryTransform()->SetParent(falling->QueryTransform()));
    Quarn::GameObject* kinematic = Make(Vector3f(5, 10, 0), {"BoxCollider", "Rigidbody", "VelocityListener"});
    BodyOf(kinematic)->SetIsKinematic(true);
    auto listenerOf = [](Quarn::GameObject* gameObject) {
        return static_cast<VelocityListener*>(Quarn::FindComponentOfClass(*gameObject, VelocityListener::kClassID));
    };
    // Drops whatever the setup itself caused through placing and parenting, so the lists compared
    // below hold only what the two steps sent.
    for (Quarn::GameObject* gameObject : {falling, child, kinematic})
        listenerOf(gameObject)->transformChanges.clear();
    EXPECT_FALSE(BodyOf(kinematic)->IsDrivenByTransform());
    const Vector3f before = falling->QueryTransform()->GetPosition();
    Steps(2);
    EXPECT_LT(falling->QueryTransform()->GetPosition().y, before.y) << "the body fell and was written back";
    const int moved = kPositionChanged | kRotationChanged;
    // One message per step, with both flags in it even though the body only falls. The child hears
    // the same although it has no body, because its parent moved.
    EXPECT_EQ(listenerOf(falling)->transformChanges, std::vector<int>({moved, moved}));
    EXPECT_EQ(listenerOf(child)->transformChanges, std::vector<int>({moved, moved}));
    // Written back once, then driven by its transform and left alone.
    EXPECT_EQ(listenerOf(kinematic)->transformChanges, std::vector<int>({moved}));
    EXPECT_TRUE(BodyOf(kinematic)->IsDrivenByTransform());
    EXPECT_EQ(BodyOf(falling)->GetPosition(), falling->QueryTransform()->GetPosition());
}

TEST_F(Rigidbodies, SmoothForcesActOverTheNextStepAndSleepVelocitiesComeFromTheSettings)
{
    struct Case
    {
        int mode;
        float velocityAtOnce;  // y right after AddForce (0, 10, 0) on a 2 kg body without gravity
        float velocityAfterStep;
    };
    // On 2 kg an impulse of 10 gives a speed of 10 / 2 = 5, while a velocity change gives 10
    // whatever the mass. The smooth modes show nothing until the next step and then end at the
    // same speeds.
    const Case cases[] = {{NX_IMPULSE, 5, 5}, {NX_VELOCITY_CHANGE, 10, 10},
                          {NX_SMOOTH_IMPULSE, 0, 5}, {NX_SMOOTH_VELOCITY_CHANGE, 0, 10}};
    for (const Case& c : cases)
    {
        // The mode also sets the x position, which keeps the bodies 20 apart and out of contact.
        Rigidbody* body = BoxBody(Vector3f(20.0f * c.mode, 50, 0));
        body->SetMass(2);
        body->SetUseGravity(false);
        body->AddForce(Vector3f(0, 10, 0), c.mode);
        EXPECT_EQ(body->GetVelocity().y, c.velocityAtOnce) << c.mode;
        Steps(1);
        EXPECT_NEAR(body->GetVelocity().y, c.velocityAfterStep, 1e-4f) << c.mode;
        // A second step without a new force must leave the speed alone; a smooth force that was
        // not used up would add to it again.
        Steps(1);
        EXPECT_NEAR(body->GetVelocity().y, c.velocityAfterStep, 1e-4f) << c.mode << ": one step only";
    }

    // Bodies made while the sleep velocity is 100 fall asleep in the air once they were slower
    // than that for two seconds; bodies made under the default keep falling.
    NxPhysicsSDK* sdk = PhysicsManager::GetSDK();
    // The SDK parameter is shared by the whole process, so the old value is saved here and put
    // back as soon as the one body that needs the other value exists.
    const float defaultSquared = sdk->getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED);
    Rigidbody* usual = BoxBody(Vector3f(0, 1000, 0));
    // The parameter is the square of the speed, hence 100 * 100.
    sdk->setParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, 100 * 100);
    Rigidbody* drowsy = BoxBody(Vector3f(5, 1000, 0));
    sdk->setParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, defaultSquared);
    // 130 steps are 2.6 s, past the two seconds needed. Free fall reaches only about 25.5 by then,
    // so the drowsy body stays below 100 the whole time.
    Steps(130);
    EXPECT_TRUE(drowsy->IsSleeping());
    EXPECT_FALSE(usual->IsSleeping());
    EXPECT_LT(usual->GetPosition().y, drowsy->GetPosition().y);
}

TEST_F(Rigidbodies, ReleasedShapesLeaveTheirTriggersAndTheSurvivorsAreTold)
{
    auto listenerOf = [](Quarn::GameObject* gameObject) {
        return static_cast<VelocityListener*>(Quarn::FindComponentOfClass(*gameObject, VelocityListener::kClassID));
    };
    auto colliderOf = [](Quarn::GameObject* gameObject) {
        return static_cast<Collider*>(Quarn::FindComponentOfClass(*gameObject, kColliderClassID));
    };
    Quarn::GameObject* trigger = Make(Vector3f(0, 0, 0), {"BoxCollider", "VelocityListener"});
    colliderOf(trigger)->SetIsTrigger(true);
    Quarn::GameObject* doomed = Make(Vector3f(0, 0, 0), {"SphereCollider", "Rigidbody", "VelocityListener"});
    Quarn::GameObject* staying = Make(Vector3f(0.1f, 0, 0), {"SphereCollider", "Rigidbody", "VelocityListener"});
    for (Quarn::GameObject* body : {doomed, staying})
        BodyOf(body)->SetUseGravity(false);
    Steps(2);
    ASSERT_TRUE(listenerOf(trigger)->triggerExits.empty());

    // The destroyed body hears nothing and is named to nobody: the trigger gets one exit without
    // a collider.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), doomed));
    // The game object has just been taken off m_Objects, because TearDown destroys everything
    // still listed there and would otherwise destroy it twice.
    DestroyObjectImmediate(doomed);
    Steps(2);
    // A list with one null entry, not an empty one: the exit is sent, but it names no collider.
    EXPECT_EQ(listenerOf(trigger)->triggerExits, std::vector<Object*>{nullptr});
    EXPECT_TRUE(listenerOf(staying)->triggerExits.empty());

    // A disabled trigger still exists: both sides hear the exit, naming each other, once.
    listenerOf(trigger)->triggerExits.clear();
    // Disabling releases the shape but keeps the collider object, so the exit messages can still
    // name it.
    colliderOf(trigger)->SetEnabled(false);
    // More steps than the exit needs, so that a repeated message would show up in the lists.
    Steps(3);
    EXPECT_EQ(listenerOf(staying)->triggerExits, std::vector<Object*>{colliderOf(trigger)});
    EXPECT_EQ(listenerOf(trigger)->triggerExits, std::vector<Object*>{colliderOf(staying)});
}
