// The wheel collider: its refusal without a body, the parent's body, the stored mass, the Y-scaled
// radius and travel, the trigger flag it never keeps, and a body settling on four wheels.
#include <cmath>

#include "foundation/tests/ConsoleCapture.h"
#include "physics/colliders/WheelCollider.h"
#include "physics/tests/PhysicsTestScene.h"

namespace
{
class WheelColliders : public SteppedPhysicsScene
{
protected:
    static WheelCollider* WheelOf(Quarn::GameObject* gameObject)
    {
        // The cast relies on the lookup by class ID having found a component of that class.
        return static_cast<WheelCollider*>(Quarn::FindComponentOfClass(*gameObject, WheelCollider::kClassID));
    }
};

TEST_F(WheelColliders, RefusedWithoutABodyAndMadeOnTheParentsBody)
{
    Rigidbody* body = BoxBody(Vector3f(0, 3, 0));  // made first: the fixture destroys it (and its children) last
    // Capturing starts before Make, because adding the component already tries to create the shape
    // and logs. That count is only bounded from below; after the clear, one explicit Create has to
    // log exactly once.
    ConsoleCapture log;
    Quarn::GameObject* loose = Make(Vector3f(0, 1, 0), {"WheelCollider"});
    WheelCollider* wheel = WheelOf(loose);
    EXPECT_EQ(wheel->GetShape(), nullptr);
    EXPECT_GE(log.CountContaining("WheelCollider requires an attached Rigidbody to function."), 1);
    log.clear();
    wheel->Create(nullptr);
    EXPECT_EQ(log.CountContaining("WheelCollider requires an attached Rigidbody to function."), 1) << "every attempt";

    // The wheel has no body of its own, so it can only find one through its new parent. Creation
    // is asked for again after the move, as the earlier attempts left no shape.
    loose->QueryTransform()->SetParent(body->GetTransformPtr());
    ASSERT_NE(wheel->CreateIfNeeded(), nullptr);
    EXPECT_EQ(wheel->GetRigidbody(), body);
    EXPECT_EQ(wheel->GetShape()->getType(), NX_SHAPE_WHEEL);
    EXPECT_EQ(wheel->GetShape()->getMaterial(), 2) << "the friction-disabled material";
    EXPECT_EQ(wheel->GetWheelShape()->getWheelFlags(), 6u);
    EXPECT_FLOAT_EQ(body->GetActor()->getMass(), 1) << "the wheel adds no mass";
}

TEST_F(WheelColliders, StoredMassScaledLengthsAndNoTrigger)
{
    struct MassCase
    {
        float given, stored;
    };
    // Zero and negative masses are stored as 1e-5, which keeps the inverse mass finite at 100000;
    // a mass of 20 gives 0.05.
    const MassCase masses[] = {{0, 1e-5f}, {-3, 1e-5f}, {20, 20}};
    WheelCollider* wheel = WheelOf(Make(Vector3f(0, 1, 0), {"Rigidbody", "WheelCollider"}));
    ASSERT_NE(wheel->GetWheelShape(), nullptr);
    for (const MassCase& c : masses)
    {
        wheel->SetMass(c.given);
        EXPECT_FLOAT_EQ(wheel->GetMass(), c.stored) << c.given;
        EXPECT_FLOAT_EQ(wheel->GetWheelShape()->getInverseWheelMass(), 1 / c.stored) << c.given;
    }

    // Only the Y scale counts.
    Quarn::GameObject* scaled = Make(Vector3f(5, 1, 0), {"Rigidbody"});
    Quarn::GameObject* child = Make(Vector3f(5, 1, 0), {});
    child->QueryTransform()->SetParent(scaled->QueryTransform());
    // The component is added after the child has its parent, so the wheel finds the body on its
    // first attempt.
    Quarn::AddComponentByClassID(*child, WheelCollider::kClassID, nullptr, nullptr, 0);
    WheelCollider* big = WheelOf(child);
    big->SetRadius(0.4f);
    big->SetSuspensionDistance(0.25f);
    ASSERT_NE(big->GetWheelShape(), nullptr);
    // The scale changes on the parent after the shape exists and must still reach it: 0.4 x 2 =
    // 0.8 and 0.25 x 2 = 0.5. The X scale of 3 would have given a radius of 1.2.
    scaled->QueryTransform()->SetLocalScale(Vector3f(3, 2, 1));
    EXPECT_FLOAT_EQ(big->GetWheelShape()->getRadius(), 0.8f);
    EXPECT_FLOAT_EQ(big->GetWheelShape()->getSuspensionTravel(), 0.5f);
    scaled->QueryTransform()->SetLocalScale(Vector3f(1, 0, 1));
    EXPECT_FLOAT_EQ(big->GetWheelShape()->getRadius(), 1e-5f) << "a zero Y scale";

    // The trigger flag does not survive creation.
    wheel->SetIsTrigger(true);
    // The flag is set on a wheel that already has its shape, so creation has to run again for the
    // component to drop it.
    wheel->ReCreate();
    EXPECT_FALSE(wheel->GetIsTrigger());
    EXPECT_FALSE(wheel->GetShape()->getFlag(NX_TRIGGER_ENABLE));
}

TEST_F(WheelColliders, BodyOnFourWheelsSettlesWithAQuarterOfItsWeightOnEach)
{
    Floor();
    // A 200 kg box 2 x 0.5 x 4; each wheel a child under a corner.
    Quarn::GameObject* car = Make(Vector3f(0, 1.2f, 0), {"BoxCollider", "Rigidbody"});
    static_cast<BoxCollider*>(Quarn::FindComponentOfClass(*car, BoxCollider::kClassID))->SetSize(Vector3f(2, 0.5f, 4));
    Rigidbody* body = BodyOf(car);
    body->SetMass(200);
    JointSpring spring;
    spring.spring = 20000;
    spring.damper = 2000;
    std::vector<WheelCollider*> wheels;
    for (float x : {-1.0f, 1.0f})
        for (float z : {-1.5f, 1.5f})
        {
            // The wheel's centre is half the box height below the body's, at 1.2 - 0.25 = 0.95,
            // level with the underside of the box.
            Quarn::GameObject* child = Make(Vector3f(x, 1.2f - 0.25f, z), {});
            child->QueryTransform()->SetParent(car->QueryTransform());
            Quarn::AddComponentByClassID(*child, WheelCollider::kClassID, nullptr, nullptr, 0);
            WheelCollider* wheel = WheelOf(child);
            wheel->SetRadius(0.3f);
            wheel->SetSuspensionDistance(0.3f);
            wheel->SetSuspensionSpring(spring);
            ASSERT_EQ(wheel->GetRigidbody(), body);
            wheels.push_back(wheel);
        }
    EXPECT_FLOAT_EQ(body->GetActor()->getMass(), 200);
    // The body drops onto its springs, and the steps give the dampers time to end the bouncing
    // before the compression is read.
    Steps(300);
    // At rest each spring carries a quarter of the weight: 200 x 9.81 / (4 x 20000) is about
    // 0.0245.
    const float expected = 200 * 9.81f / (4 * spring.spring);
    for (WheelCollider* wheel : wheels)
    {
        NxWheelContactData contact;
        ASSERT_NE(wheel->GetWheelShape()->getContact(contact), nullptr);
        // The contact position is measured along the travel, so what is left of the travel is the
        // compression. With a travel of 0.3 the contact should be near 0.2755.
        EXPECT_NEAR(wheel->GetWheelShape()->getSuspensionTravel() - contact.contactPosition, expected, 1e-3f);
    }
}
}  // namespace
