// The ray collider: its capsule's radius and scaled length, and a body standing on a ray with its
// mass and inertia those of its other shapes.
#include <cmath>

#include "physics/colliders/RaycastCollider.h"
#include "physics/tests/PhysicsTestScene.h"

namespace
{
typedef SteppedPhysicsScene RaycastColliders;

TEST_F(RaycastColliders, RadiusFromTheTriggerFlagAndLengthFromTheYScale)
{
    RaycastCollider* ray = Add<RaycastCollider>(Vector3f(0, 0, 0));
    ASSERT_NE(ray->GetShape(), nullptr);
    EXPECT_FLOAT_EQ(ray->GetShape()->getRadius(), 1e-5f);
    ray->SetIsTrigger(true);
    ray->ReCreate();
    EXPECT_FLOAT_EQ(ray->GetShape()->getRadius(), 0.05f);

    struct Case
    {
        Vector3f scale;
        float length;
    };
    const Case cases[] = {{Vector3f(1, 2, 1), 2}, {Vector3f(3, -2, 5), 2}, {Vector3f(1, 0, 1), 1e-5f}};
    for (const Case& c : cases)
    {
        RaycastCollider* scaled = Add<RaycastCollider>(Vector3f(5, 0, 0), 0, c.scale);
        ASSERT_NE(scaled->GetShape(), nullptr);
        EXPECT_FLOAT_EQ(scaled->GetShape()->getHeight(), c.length) << c.scale.y;
    }
}

TEST_F(RaycastColliders, BodyRestsOnTheTipWithItsMassUnchanged)
{
    Floor();
    // Two upright unit boxes of 1 kg; the second stands on a ray from its centre 1.5 down.
    Rigidbody* plain = BoxBody(Vector3f(-5, 3, 0));
    Quarn::GameObject* standing = Make(Vector3f(5, 3, 0), {"BoxCollider", "Rigidbody", "RaycastCollider"});
    Rigidbody* body = BodyOf(standing);
    auto* ray = static_cast<RaycastCollider*>(Quarn::FindComponentOfClass(*standing, RaycastCollider::kClassID));
    ray->SetLength(1.5f);
    ray->SetCenter(Vector3f(0, 0, 0));
    for (Rigidbody* b : {plain, body})
        b->SetConstraints(112);  // rotation frozen
    const NxVec3 inertia = plain->GetActor()->getMassSpaceInertiaTensor();
    const NxVec3 withRay = body->GetActor()->getMassSpaceInertiaTensor();
    EXPECT_FLOAT_EQ(body->GetActor()->getMass(), 1);
    EXPECT_FLOAT_EQ(withRay.x, inertia.x);
    EXPECT_FLOAT_EQ(withRay.y, inertia.y);
    EXPECT_NEAR(body->GetActor()->getCMassLocalPose().t.y, 0, 1e-6f) << "the ray moves no centre of mass";
    Steps(200);
    EXPECT_NEAR(plain->GetPosition().y, 0.5f, 0.02f);
    EXPECT_NEAR(body->GetPosition().y, 1.5f, 0.02f) << "on the ray's tip";
}
}  // namespace
