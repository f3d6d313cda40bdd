// The character controller component: the descriptor it makes, a body resting on it, the hits its
// moves send, the vertical speed on landing and its refusals.
#include <cmath>

#include "foundation/tests/ConsoleCapture.h"
#include "physics/character/CharacterController.h"
#include "physics/tests/PhysicsTestScene.h"

namespace
{
// Builds capsule controllers from components and drives them through Move, through their Transform
// and through root motion, then reads back the position, the contact flags and the vertical speed.
// Standing leaves a small gap under the capsule, so a test that needs ground makes the floor first
// and then moves down onto it. Hits reach a VelocityListener on the same object, which only some
// tests ask for.
class CharacterControllers : public SteppedPhysicsScene
{
protected:
    // A controller 2 high, radius 0.5, standing on the floor at x.
    CharacterController* Standing(float x, bool receiver)
    {
        // With its centre at 1.1 and a height of 2 the capsule's bottom is at 0.1, so a downward
        // move of 0.5 is sure to reach a floor at 0.
        Quarn::GameObject* gameObject = receiver ? Make(Vector3f(x, 1.1f, 0), {"CharacterController", "VelocityListener"})
                                                 : Make(Vector3f(x, 1.1f, 0), {"CharacterController"});
        auto* controller = static_cast<CharacterController*>(Quarn::FindComponentOfClass(*gameObject, CharacterController::kClassID));
        controller->SetRadius(0.5f);
        controller->SetHeight(2);
        return controller;
    }

    // Needs a controller made with receiver true, since only that one gets a VelocityListener.
    static VelocityListener* ListenerOf(CharacterController* controller)
    {
        return static_cast<VelocityListener*>(Quarn::FindComponentOfClass(controller->GetGameObject(), VelocityListener::kClassID));
    }
};

TEST_F(CharacterControllers, DescriptorAndRefusals)
{
    CharacterController* controller = Standing(0, false);
    ASSERT_NE(controller->GetController(), nullptr);
    // The descriptor holds the slope limit as a cosine: 0.7071 is that of 45 degrees.
    EXPECT_NEAR(controller->MakeDescriptor().slopeLimit, 0.70710677f, 1e-6f);
    controller->SetSlopeLimit(95);
    // The cosine of 95 degrees is about -0.087, which becomes 0.
    EXPECT_EQ(controller->MakeDescriptor().slopeLimit, 0) << "the cosine is clamped";
    EXPECT_FLOAT_EQ(controller->MakeDescriptor().radius, 0.5f);
    // The library's height leaves out the two round caps: 2 - 2 * 0.5 = 1.
    EXPECT_FLOAT_EQ(controller->MakeDescriptor().height, 1);

    ConsoleCapture log;
    controller->SetIsTrigger(true);
    EXPECT_EQ(log.CountContaining("A Character Controller cannot be a trigger."), 1);
    EXPECT_FALSE(controller->GetIsTrigger());
}

TEST_F(CharacterControllers, BodyRestsOnTopAndMovesSendHits)
{
    Floor();
    CharacterController* controller = Standing(0, true);
    controller->Move(Vector3f(0, -0.5f, 0));  // onto the floor
    Rigidbody* ball = BodyOf(Make(Vector3f(0, 4, 0), {"SphereCollider", "Rigidbody"}));
    Steps(200);
    // The Transform is at the capsule's centre, so half the height of 2 gives the top.
    const float top = controller->GetGameObject().QueryTransform()->GetPosition().y + 1;
    EXPECT_NEAR(ball->GetPosition().y, top + 0.5f, 0.01f) << "resting on the capsule's top";
    EXPECT_NEAR(top, 2, 0.1f);

    // Into a wall: one hit.
    BoxCollider* wall = Add<BoxCollider>(Vector3f(-5, 1, 0));
    // The wall's near face is at x = -4.5, so a capsule of radius 0.5 stops with its centre at -4
    // although the move asks for -5.
    wall->SetSize(Vector3f(1, 4, 4));
    CharacterController* walker = Standing(-3, true);
    walker->Move(Vector3f(0, -0.5f, 0));
    VelocityListener* listener = ListenerOf(walker);
    // The move down may already have counted the floor, so the count starts again for the wall.
    listener->controllerHits = 0;
    uint32_t flags = walker->Move(Vector3f(-2, 0, 0));
    EXPECT_TRUE(flags & 1) << "touched at the side";
    EXPECT_EQ(listener->controllerHits, 1) << "the wall, once (a level move stays clear of the floor by its skin)";
    EXPECT_NEAR(walker->GetGameObject().QueryTransform()->GetPosition().x, -4, 0.1f);

    // Without a receiver the moves collect nothing; a receiver may not destroy at once.
    CharacterController* quiet = Standing(5, false);
    EXPECT_EQ(quiet->Move(Vector3f(0, -0.5f, 0)) & 4, 4u);
    // The listener now tries to destroy the ball from inside the hit callback; the next move
    // presses into the wall to set it off.
    listener->destroyOnHit = ball;
    ConsoleCapture log;
    walker->Move(Vector3f(-0.5f, -0.1f, 0));
    EXPECT_EQ(FindObjectInIDMap(ball->GetInstanceID()), ball) << "immediate destruction refused during the hits";
    listener->destroyOnHit = nullptr;
}

TEST_F(CharacterControllers, LandingZeroesAFallingSpeed)
{
    Floor();
    CharacterController* controller = Standing(0, false);
    controller->SetVerticalSpeed(-3);
    EXPECT_TRUE(controller->Move(Vector3f(0, -0.5f, 0)) & 4);
    EXPECT_EQ(controller->GetVerticalSpeed(), 0);
    // The same landing with a positive speed: contact below clears the speed only when it points
    // down.
    controller->SetVerticalSpeed(2);
    controller->Move(Vector3f(0, -0.5f, 0));
    EXPECT_EQ(controller->GetVerticalSpeed(), 2) << "an upward speed is kept";
    // Placing the Transform teleports the capsule and zeroes the speed.
    controller->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 6, 0));
    EXPECT_EQ(controller->GetVerticalSpeed(), 0);
    // No step runs in between, so the library's capsule follows the Transform at once.
    EXPECT_NEAR(controller->GetController()->getPosition().y, 6, 1e-5);
}
TEST_F(CharacterControllers, RootMotionWithGravityWeight)
{
    // High above the floor: weight 0 moves by the record's own vertical delta, weight 1 by gravity.
    CharacterController* controller = Standing(0, false);
    controller->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 20, 0));
    const float dt = GetTimeManager().GetDeltaTime();
    RootMotionData motion{Vector3f(0.1f, 0.5f, 0), Quaternionf::identity(), 0, false};
    EXPECT_TRUE(controller->ApplyBuiltinRootMotion(motion));
    EXPECT_TRUE(motion.didApply);
    EXPECT_NEAR(controller->GetGameObject().QueryTransform()->GetPosition().y, 20.5f, 1e-4f);
    // Gravity adds to the speed even at weight 0, where it does not move the capsule.
    EXPECT_NEAR(controller->GetVerticalSpeed(), -9.81f * dt, 1e-5f);
    motion = RootMotionData{Vector3f(0, 0.5f, 0), Quaternionf::identity(), 1, false};
    controller->ApplyBuiltinRootMotion(motion);
    // This is the second call, so the speed is -2 * 9.81 * dt and the move is that times dt. With
    // a dt of 0.02 the fall is about 0.0078.
    EXPECT_NEAR(controller->GetGameObject().QueryTransform()->GetPosition().y, 20.5f - 2 * 9.81f * dt * dt, 1e-4f)
        << "gravity alone, the record's own 0.5 ignored";
}
}  // namespace
