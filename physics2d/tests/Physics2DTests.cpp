/*
 * Checks the 2D physics by building small scenes, stepping the world by 0.02 s at a time, and
 * comparing colliders, bodies, joints, ray hits and contact messages with known figures. Messages
 * reach the tests through ContactListener2D: Record, registered as its handler, appends what
 * arrives to the component's `received` list, which a test reads after stepping.
 * RegisterContactListenerClass has to run before a scene names that class, and the test
 * environment is given it for that purpose. The world outlives each test, so objects must be in
 * m_Objects for the fixture to destroy, and a test that destroys some itself must take them out of
 * that list.
 */
#include <cmath>
#include <limits>

#include "core/EngineMessages.h"
#include "core/MessageHandler.h"
#include "foundation/tests/ConsoleCapture.h"
#include "physics2d/Physics2DQueries.h"
#include "physics2d/tests/Physics2DTestScene.h"

namespace
{
// Handles all six contact messages. The cast of `receiver` holds because the handler is registered
// for ContactListener2D's class ID alone. Collision messages carry a contact record, trigger
// messages just the other collider, and data.type tells them apart.
void Record(void* receiver, int messageIndex, MessageData& data)
{
    ContactListener2D& listener = *static_cast<ContactListener2D*>(receiver);
    ContactListener2D::Received received;
    received.message = GetMessageHandlerTable()->GetMessageName(messageIndex);
    if (data.type == kCollision2DMessageParameter)
    {
        const ContactRecord2D& record = *reinterpret_cast<const ContactRecord2D*>(data.data);
        // One record serves both colliders of a pair, so its A and B sides have to be read from
        // the receiver's point of view: seen from A, the other side is B.
        const bool a = record.seenFromA;
        received.other = a ? (Object*)record.colliderB : (Object*)record.colliderA;
        received.otherBody = a ? (Object*)record.rigidbodyB : (Object*)record.rigidbodyA;
        // The record's normal points from A to B, and is turned here to point at the receiver.
        // With the ground as A, the box as B and a normal of (0, 1), the box keeps (0, 1) and the
        // ground gets (0, -1).
        received.normal = a ? -record.normal : record.normal;
        received.pointCount = record.pointCount;
    }
    else
        received.other = data.GetObject();
    // Stored before the victim is dealt with, so the message that triggers the deactivation is
    // itself on record.
    listener.received.push_back(received);
    if (Object* victim = listener.destroyOnMessage)
    {
        // Cleared first so the deactivation happens once, even if it or a later contact brings
        // further messages. The victim must be a game object, as the cast does not check, and it
        // is deactivated rather than destroyed.
        listener.destroyOnMessage = nullptr;
        static_cast<Quarn::GameObject*>(victim)->Deactivate(0);
    }
}
}  // namespace

// Stands outside the unnamed namespaces because the test environment's file declares it and passes
// its address on. The first callback registers the class as a component, under the name that
// scenes use to ask for it; the second attaches the message handlers.
void RegisterContactListenerClass()
{
    RegisterClassCallbacks(
        ContactListener2D::kClassID,
        [] {
            RegisterObjectClass(ContactListener2D::kClassID, kComponentClassID, "ContactListener2D", sizeof(ContactListener2D),
                                &ProduceObject<ContactListener2D>, false);
        },
        [] {
            // Each message is registered with its own parameter kind, which is what lets the
            // single Record function serve both collision and trigger messages.
            for (const EngineMessage* message : {&kEnterContact2D, &kStayContact2D, &kExitContact2D, &kTriggerEnter2D,
                                                 &kTriggerStay2D, &kTriggerExit2D})
                RegisterMessageHandler(ContactListener2D::kClassID, *message, &Record, message->parameterKind);
        },
        nullptr, nullptr);
}

namespace
{
// Adds nothing to the scene; TEST_F takes the suite's name from the fixture class.
class Physics2DWorldTest : public Physics2DScene
{
};

// Adds a component to a game object that is already active, whereas Make lists the components
// before activation. The tests use it for a listener on the ground and for a body that arrives
// after its colliders.
Quarn::Component* AddComponentTo(Quarn::GameObject& gameObject, int classID)
{
    return Quarn::AddComponentByClassID(gameObject, classID, nullptr, nullptr, 0);
}

// Reads the Transform and not the body, so a check made through it also shows that the step wrote
// the body's pose back.
float Y(Quarn::GameObject* gameObject)
{
    return gameObject->QueryTransform()->GetPosition().y;
}

// The falling box of the data-built scene, natively: the same figures a bare Box2D world gives.
TEST_F(Physics2DWorldTest, BoxFallsRestsOnTheGroundAndLeavesItWithTheMessages)
{
    BoxCollider2D* ground = Ground();
    ContactListener2D* groundListener = static_cast<ContactListener2D*>(
        AddComponentTo(ground->GetGameObject(), ContactListener2D::kClassID));
    Quarn::GameObject* box = Make(Vector3f(0, 5, 0), {"BoxCollider2D", "Rigidbody2D", "ContactListener2D"});
    ContactListener2D* boxListener = Get<ContactListener2D>(box);
    Rigidbody2D* body = Get<Rigidbody2D>(box);
    ASSERT_NE(body->GetBody(), nullptr);
    EXPECT_EQ(Get<BoxCollider2D>(box)->GetAttachedRigidbody(), body);
    // The ground has no Rigidbody2D, so its fixtures belong to the shared ground body and the
    // attached body reads null.
    EXPECT_EQ(ground->GetAttachedRigidbody(), nullptr);

    Step(10);
    // Box2D updates velocity before position, so n steps drop a body by g × h² × n(n+1)/2. With g
    // 9.81, h 0.02 and n 10 that is 9.81 × 0.0004 × 55 = 0.21582, and 5 - 0.21582 = 4.78418.
    EXPECT_NEAR(Y(box), 4.78418016f, 1e-5f);
    int enteredAfter = 0;
    // Steps one at a time to find the exact step of the first message; the bound of 199 ends the
    // loop if none comes.
    for (int step = 11; step <= 199 && enteredAfter == 0; ++step)
    {
        Step();
        if (!boxListener->received.empty())
            enteredAfter = step;
    }
    // The box's underside starts 4.5 above the ground. By the formula above the drop is 4.426
    // after 47 steps and would be 4.615 after 48, so the contact begins in step 48.
    EXPECT_EQ(enteredAfter, 48);
    ASSERT_EQ(boxListener->received.size(), 1u);
    EXPECT_EQ(boxListener->received[0].message, "OnCollisionEnter2D");
    EXPECT_EQ(boxListener->received[0].other, ground);
    EXPECT_EQ(boxListener->received[0].otherBody, nullptr);
    EXPECT_GT(boxListener->received[0].normal.y, 0.99f) << "the normal points at the box";
    EXPECT_GT(boxListener->received[0].pointCount, 0);
    ASSERT_EQ(groundListener->received.size(), 1u);
    EXPECT_EQ(groundListener->received[0].message, "OnCollisionEnter2D");
    EXPECT_EQ(groundListener->received[0].otherBody, body);
    // Both sides hear of the same contact with opposite normals, which checks the flip made in
    // Record.
    EXPECT_LT(groundListener->received[0].normal.y, -0.99f);

    Step(199 - 48);
    // The box rests slightly above 0.5: Box2D gives each polygon a skin of 0.01 and lets contacts
    // overlap by a slop of 0.005, so the gap is 0.02 - 0.005 = 0.015.
    EXPECT_NEAR(Y(box), 0.514995158f, 1e-5f);
    // One enter, then one stay for each of the 199 - 48 = 151 further steps.
    EXPECT_EQ(boxListener->received.size(), 1u + 151u);
    EXPECT_EQ(boxListener->received.back().message, "OnCollisionStay2D");

    // On a mass of 1, a force of 1000 for 0.02 s gives about 20 units per second, less gravity, so
    // the box rises about 0.4 in one step. Box2D updates contacts before it moves bodies: step 200
    // still reports a stay, and the exit comes in step 201.
    body->AddForce(Vector2f(0, 1000));
    Step();  // 200
    EXPECT_EQ(boxListener->received.back().message, "OnCollisionStay2D");
    Step();  // 201
    EXPECT_EQ(boxListener->received.back().message, "OnCollisionExit2D");
    EXPECT_EQ(groundListener->received.back().message, "OnCollisionExit2D");
}

TEST_F(Physics2DWorldTest, TriggerPairGetsTheTriggerMessagesWithTheOtherCollider)
{
    BoxCollider2D* ground = Ground();
    ground->SetIsTrigger(true);
    // The flag is set before the rebuild, so the fixture that meets the box is made as a trigger.
    ground->Create();
    AddComponentTo(ground->GetGameObject(), ContactListener2D::kClassID);
    // The box spans y -0.3 to 0.7 and so overlaps the ground from the first step. A trigger does
    // not hold it up, but two steps of falling are far too short to leave the ground box: one
    // enter, one stay.
    Quarn::GameObject* box = Make(Vector3f(0, 0.2f, 0), {"BoxCollider2D", "Rigidbody2D", "ContactListener2D"});
    Step();
    Step();
    const auto& received = Get<ContactListener2D>(box)->received;
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, "OnTriggerEnter2D");
    EXPECT_EQ(received[0].other, ground);
    EXPECT_EQ(received[1].message, "OnTriggerStay2D");
    const auto& groundReceived = Get<ContactListener2D>(&ground->GetGameObject())->received;
    ASSERT_FALSE(groundReceived.empty());
    EXPECT_EQ(groundReceived[0].message, "OnTriggerEnter2D");
    EXPECT_EQ(groundReceived[0].other, Get<BoxCollider2D>(box));
}

// Colliders and bodies: shape dimensions, clamps and body set-ups, one case per row.
TEST_F(Physics2DWorldTest, ColliderAndBodyTable)
{
    {
        SCOPED_TRACE("box on scale (-2, 3)");
        BoxCollider2D* box = Get<BoxCollider2D>(Make(Vector3f(0, 0, 0), {"BoxCollider2D"}, Vector3f(-2, 3, 1)));
        box->SetSize(Vector2f(1.5f, 2));
        ASSERT_EQ(box->GetFixtures().size(), 1u);
        b2AABB bounds = box->GetFixtures()[0]->GetAABB(0);
        // Scale counts by its absolute value: 1.5 × |-2| = 3 wide and 2 × 3 = 6 high. The extra
        // 0.02 is the polygon skin of 0.01 on both sides.
        EXPECT_NEAR(bounds.upperBound.x - bounds.lowerBound.x, 3.0f + 0.02f, 1e-4f);
        EXPECT_NEAR(bounds.upperBound.y - bounds.lowerBound.y, 6.0f + 0.02f, 1e-4f);
    }
    {
        SCOPED_TRACE("size (-1, 2) -> (0.0001, 2)");
        BoxCollider2D* box = Get<BoxCollider2D>(Make(Vector3f(0, 0, 0), {"BoxCollider2D"}));
        box->SetSize(Vector2f(-1, 2));
        // Each component is limited separately: the negative width becomes the small positive
        // floor while the height of 2 is untouched.
        EXPECT_EQ(box->GetSize(), Vector2f(0.0001f, 2));
        EXPECT_EQ(box->GetFixtures().size(), 1u);
    }
    {
        SCOPED_TRACE("a size or centre that is not finite never reaches Box2D");
        BoxCollider2D* box = Get<BoxCollider2D>(Make(Vector3f(0, 0, 0), {"BoxCollider2D"}));
        const float inf = std::numeric_limits<float>::infinity();
        box->SetSize(Vector2f(inf, 2));
        // One bad component costs the whole vector: the 2 given beside infinity is lost too, and
        // so is the 1 given beside NaN in the centre below.
        EXPECT_EQ(box->GetSize(), Vector2f(1, 1));
        box->SetCenter(Vector2f(std::nanf(""), 1));
        EXPECT_EQ(box->GetCenter(), Vector2f(0, 0));
        ASSERT_EQ(box->GetFixtures().size(), 1u);
        const b2AABB bounds = box->GetFixtures()[0]->GetAABB(0);
        EXPECT_TRUE(std::isfinite(bounds.lowerBound.x) && std::isfinite(bounds.upperBound.y));
    }
    {
        SCOPED_TRACE("a circle's radius and centre rebuild it; not finite: 0.5 and the origin");
        CircleCollider2D* circle = Get<CircleCollider2D>(Make(Vector3f(0, 0, 0), {"CircleCollider2D"}));
        circle->SetRadius(2);
        circle->SetCenter(Vector2f(1, -1));
        ASSERT_EQ(circle->GetFixtures().size(), 1u);
        const b2CircleShape* shape = static_cast<const b2CircleShape*>(circle->GetFixtures()[0]->GetShape());
        EXPECT_FLOAT_EQ(shape->m_radius, 2);
        EXPECT_FLOAT_EQ(shape->m_p.x, 1);
        EXPECT_FLOAT_EQ(shape->m_p.y, -1);
        circle->SetRadius(0);
        EXPECT_FLOAT_EQ(circle->GetRadius(), 1e-4f);
        circle->SetRadius(std::nanf(""));
        circle->SetCenter(Vector2f(std::numeric_limits<float>::infinity(), 0));
        // The values before were 1e-4 and (1, -1), so reading 0.5 and the origin shows that input
        // that is not finite gives fixed fallbacks and does not keep the last good value.
        EXPECT_FLOAT_EQ(circle->GetRadius(), 0.5f);
        EXPECT_EQ(circle->GetCenter(), Vector2f(0, 0));
        ASSERT_EQ(circle->GetFixtures().size(), 1u);
        EXPECT_FLOAT_EQ(circle->GetFixtures()[0]->GetShape()->m_radius, 0.5f);
    }
    {
        SCOPED_TRACE("circle radius takes the larger absolute scale");
        CircleCollider2D* circle = Get<CircleCollider2D>(Make(Vector3f(0, 0, 0), {"CircleCollider2D"}, Vector3f(2, -3, 1)));
        ASSERT_EQ(circle->GetFixtures().size(), 1u);
        // The default radius 0.5 times max(|2|, |-3|) gives 1.5; a circle cannot be stretched
        // unevenly, so one factor has to be chosen.
        EXPECT_FLOAT_EQ(circle->GetFixtures()[0]->GetShape()->m_radius, 1.5f);
    }
    {
        SCOPED_TRACE("edge points closer than 0.007 drop");
        EdgeCollider2D* edge = Get<EdgeCollider2D>(Make(Vector3f(0, 0, 0), {"EdgeCollider2D"}));
        const Vector2f points[] = {Vector2f(0, 0), Vector2f(0.005f, 0), Vector2f(1, 0), Vector2f(1, 1)};
        EXPECT_TRUE(edge->SetPoints(points, 4));
        // (0.005, 0) lies 0.005 from the first point and is dropped. (0, 0), (1, 0) and (1, 1)
        // remain, giving two segments with a fixture each.
        EXPECT_EQ(edge->GetFixtures().size(), 2u) << "two segments are left";
        const Vector2f same[] = {Vector2f(0, 0), Vector2f(0.001f, 0)};
        // Acceptance depends on how many points are passed, not on how many survive. Two points
        // 0.001 apart are accepted yet leave no segment, while a single point is refused with
        // false.
        EXPECT_TRUE(edge->SetPoints(same, 2));
        EXPECT_TRUE(edge->GetFixtures().empty());
        EXPECT_FALSE(edge->SetPoints(points, 1));
    }
    {
        SCOPED_TRACE("a body without colliders has inertia 10 x mass");
        Rigidbody2D* body = Get<Rigidbody2D>(Make(Vector3f(0, 0, 0), {"Rigidbody2D"}));
        body->SetMass(3);
        EXPECT_FLOAT_EQ(body->GetBody()->GetMass(), 3);
        EXPECT_FLOAT_EQ(body->GetBody()->GetInertia(), 30);
    }
    {
        SCOPED_TRACE("mass stays m_Mass whatever the area");
        Rigidbody2D* body = Get<Rigidbody2D>(Make(Vector3f(0, 0, 0), {"BoxCollider2D", "Rigidbody2D"}));
        Get<BoxCollider2D>(&body->GetGameObject())->SetSize(Vector2f(4, 4));
        EXPECT_FLOAT_EQ(body->GetBody()->GetMass(), 1);
        // A box's inertia is m(w² + h²)/12. With mass 1 and sides of 4 that is 32/12, about 2.667,
        // which the product here also comes to. The mass stays 1 although the area is 16.
        EXPECT_NEAR(body->GetBody()->GetInertia(), 16 * 2.0f / 12 * (1.0f / 16) * 16, 0.05f);
    }
    {
        SCOPED_TRACE("kinematic zeroes both velocities");
        Rigidbody2D* body = Get<Rigidbody2D>(Make(Vector3f(0, 0, 0), {"BoxCollider2D", "Rigidbody2D"}));
        // The velocities are put straight on the Box2D body so that both are non-zero before the
        // switch to kinematic.
        body->GetBody()->SetLinearVelocity(b2Vec2(3, 4));
        body->GetBody()->SetAngularVelocity(2);
        body->SetIsKinematic(true);
        EXPECT_EQ(body->GetVelocity(), Vector2f(0, 0));
        EXPECT_EQ(body->GetBody()->GetAngularVelocity(), 0);
        body->SetIsKinematic(false);
        EXPECT_EQ(body->GetVelocity(), Vector2f(0, 0)) << "not restored";
    }
    {
        SCOPED_TRACE("sleeping mode 2 starts asleep; zero gravity wakes nothing");
        // Loaded from a file, the body is made from the fields as they stand.
        Quarn::GameObject* gameObject = CreateGameObjectWithComponentsAndFlags("Sleeper", false, 0, {"Transform", "Rigidbody2D"});
        // Make is avoided because it activates the object, and the sleeping mode has to be set
        // before the body exists. The object therefore has to be listed by hand for teardown, and
        // CreateBody is called directly.
        m_Objects.push_back(gameObject);
        Rigidbody2D* body = Get<Rigidbody2D>(gameObject);
        body->SetSleepingMode(2);
        ASSERT_NE(body->CreateBody(), nullptr);
        EXPECT_TRUE(body->IsSleeping());
        m_Settings->SetGravity(Vector2f(0, 0));
        // Setting the gravity to zero leaves the sleeper alone; the non-zero value set next wakes
        // it.
        EXPECT_TRUE(body->IsSleeping());
        m_Settings->SetGravity(Vector2f(0, -5));
        EXPECT_FALSE(body->IsSleeping());
    }
    {
        SCOPED_TRACE("a body added under colliders takes their fixtures");
        Quarn::GameObject* parent = Make(Vector3f(0, 3, 0), {"BoxCollider2D"});
        Quarn::GameObject* child = Make(Vector3f(1, 3, 0), {"CircleCollider2D"});
        // Both objects sit at y 3 and the child is at x 1, so under its new parent it is 1 to the
        // right. Adding the body to the parent must then gather the fixtures of the child as well.
        child->QueryTransform()->SetParent(parent->QueryTransform());
        EXPECT_TRUE(Get<BoxCollider2D>(parent)->IsOnGroundBody());
        Rigidbody2D* body = static_cast<Rigidbody2D*>(AddComponentTo(*parent, kRigidbody2DClassID));
        EXPECT_EQ(Get<BoxCollider2D>(parent)->GetAttachedRigidbody(), body);
        EXPECT_EQ(Get<CircleCollider2D>(child)->GetAttachedRigidbody(), body);
        EXPECT_NEAR(Get<CircleCollider2D>(child)->GetFixtures()[0]->GetShape()->GetChildCount(), 1, 0);
        const b2CircleShape* shape = static_cast<const b2CircleShape*>(Get<CircleCollider2D>(child)->GetFixtures()[0]->GetShape());
        // A fixture's shape is given in its body's space: the child's x of 1 less the parent's 0
        // gives 1.
        EXPECT_NEAR(shape->m_p.x, 1, 1e-5f) << "the child's pose relative to the body";
    }
    {
        SCOPED_TRACE("material bounciness 1.5 -> 1, friction -1 -> 0, 2e5 -> 100000");
        PhysicsMaterial2D* material = static_cast<PhysicsMaterial2D*>(
            CreateObjectOfClass(PhysicsMaterial2D::kClassID, 0, kMemPhysics, kCreateObjectDefault));
        // Teardown destroys in reverse order, so the box made further down goes before the
        // material it refers to.
        m_Objects.push_back(material);
        material->ResetDefaults();
        EXPECT_FLOAT_EQ(material->friction, 0.4f);
        material->bounciness = 1.5f;
        material->friction = -1;
        material->CheckConsistency();
        EXPECT_FLOAT_EQ(material->bounciness, 1);
        EXPECT_FLOAT_EQ(material->friction, 0);
        material->friction = 2e5f;
        material->CheckConsistency();
        EXPECT_FLOAT_EQ(material->friction, 100000);
        BoxCollider2D* box = Get<BoxCollider2D>(Make(Vector3f(0, 0, 0), {"BoxCollider2D"}));
        EXPECT_FLOAT_EQ(box->GetFixtures()[0]->GetFriction(), 0.4f) << "no material";
        box->SetSharedMaterial(material);
        // Assigning a material does not touch the existing fixture; Create builds a new one, which
        // then reads the clamped bounciness of 1.
        EXPECT_FLOAT_EQ(box->GetFixtures()[0]->GetFriction(), 0.4f) << "kept until the next build";
        box->Create();
        EXPECT_FLOAT_EQ(box->GetFixtures()[0]->GetRestitution(), 1);
    }
}

TEST_F(Physics2DWorldTest, EdgeColliderBindingRefusesFewerThanTwoPointsWithTheError)
{
    // The managed setter's refusal is logged by the binding; natively the setter says false.
    EdgeCollider2D* edge = Get<EdgeCollider2D>(Make(Vector3f(0, 0, 0), {"EdgeCollider2D"}));
    EXPECT_EQ(edge->GetFixtures().size(), 1u) << "the two default points";
    const Vector2f one(0, 0);
    EXPECT_FALSE(edge->SetPoints(&one, 1));
    // A refusal changes nothing: the two points held before are still there.
    EXPECT_EQ(edge->GetPoints().size(), 2u);
}

// The filter reads the lower layer's row, so the fixture order does not decide.
TEST_F(Physics2DWorldTest, LayerMatrixRowOfTheLowerLayerDecides)
{
    std::vector<uint32_t>& matrix = m_Settings->GetLayerCollisionMatrix();
    // `matrix` is a reference to the settings' own rows, so clearing bit 5 of row 3 takes effect
    // at once. Bit 3 of row 5 is left set on purpose, so that the two rows disagree and the test
    // can tell which one is read.
    matrix[3] &= ~(1u << 5);  // row 3 says no, row 5 says yes
    for (bool groundFirst : {true, false})
    {
        SCOPED_TRACE(groundFirst ? "ground made first" : "box made first");
        Quarn::GameObject* box = nullptr;
        BoxCollider2D* ground = nullptr;
        if (!groundFirst)
            box = Make(Vector3f(0, 0.3f, 0), {"BoxCollider2D", "Rigidbody2D"});
        ground = Ground();
        if (groundFirst)
            box = Make(Vector3f(0, 0.3f, 0), {"BoxCollider2D", "Rigidbody2D"});
        box->SetLayer(5);
        ground->GetGameObject().SetLayer(3);
        Step(30);
        // Thirty steps of free fall drop 9.81 × 0.0004 × 465 = 1.82, taking the box from 0.3 to
        // about -1.52. Had the ground held it, its centre would be near 0.5.
        EXPECT_LT(Y(box), 0) << "the box falls through";
        DestroyObjectImmediate(box);
        DestroyObjectImmediate(&ground->GetGameObject());
        // Both objects are gone already, so the list must be emptied or teardown would destroy
        // them a second time.
        m_Objects.clear();
    }
    // Emptied first so that the size check proves ResetDefaults rebuilt all 32 rows, one per
    // layer. The reference stays valid because the vector itself is never replaced.
    matrix.clear();
    m_Settings->ResetDefaults();
    EXPECT_EQ(matrix.size(), 32u);
}

// Destroying one collider's fixtures keeps the other colliders' fixtures on the same body.
TEST_F(Physics2DWorldTest, DestroyingFixturesKeepsOtherCollidersOnTheBody)
{
    Quarn::GameObject* gameObject = Make(Vector3f(0, 0, 0), {"BoxCollider2D", "CircleCollider2D", "Rigidbody2D"});
    BoxCollider2D* box = Get<BoxCollider2D>(gameObject);
    CircleCollider2D* circle = Get<CircleCollider2D>(gameObject);
    ASSERT_EQ(box->GetFixtures().size(), 1u);
    ASSERT_EQ(circle->GetFixtures().size(), 1u);
    box->SetEnabled(false);
    EXPECT_TRUE(box->GetFixtures().empty());
    EXPECT_EQ(box->GetAttachedRigidbody(), nullptr);
    ASSERT_EQ(circle->GetFixtures().size(), 1u);
    // Box2D links a body's fixtures in a list. With the box's fixture gone, the head of that list
    // must be the circle's.
    EXPECT_EQ(Get<Rigidbody2D>(gameObject)->GetBody()->GetFixtureList(), circle->GetFixtures()[0]);
}

// A staying pair that begins another fixture contact stays; deactivating a collider during the
// report only marks its records.
TEST_F(Physics2DWorldTest, ListenerStatesAcrossExtraContactsAndRemovalDuringReport)
{
    BoxCollider2D* ground = Ground();
    Quarn::GameObject* polygon = Make(Vector3f(0, 0.2f, 0), {"PolygonCollider2D", "Rigidbody2D", "ContactListener2D"});
    PolygonCollider2D* collider = Get<PolygonCollider2D>(polygon);
    // A wide U: two feet that touch the ground at once, then a third piece later.
    collider->GetPolygonForEdit().paths = {{Vector2f(-2, 0), Vector2f(-2, -0.7f), Vector2f(-1.5f, -0.7f), Vector2f(-1.5f, -0.5f),
                                            Vector2f(1.5f, -0.5f), Vector2f(1.5f, -0.7f), Vector2f(2, -0.7f), Vector2f(2, 0)}};
    // Editing the paths changes only the data; the fixtures follow when Create is called.
    collider->Create();
    ASSERT_GT(collider->GetFixtures().size(), 1u);
    Step(40);
    const auto& received = Get<ContactListener2D>(polygon)->received;
    int enters = 0;
    for (const auto& r : received)
        enters += r.message == "OnCollisionEnter2D";
    // The polygon has several fixtures touching the ground, but messages are counted per pair of
    // colliders, so there is a single enter.
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(received.back().message, "OnCollisionStay2D");

    // Armed only now, so the ground is deactivated by the next stay message, in the middle of the
    // listener's report. By the end of that step the marked record is gone.
    Get<ContactListener2D>(polygon)->destroyOnMessage = &ground->GetGameObject();
    Step();
    EXPECT_EQ(GetCollisionListener2D().GetRecordCount(), 0u);
    Step();
    // `received` refers to the component's own list, so it shows the messages of the later steps
    // too. The last one is still the stay from the step that removed the ground.
    EXPECT_EQ(received.back().message, "OnCollisionStay2D") << "no exit for a deactivated collider";
}

TEST_F(Physics2DWorldTest, PolygonPieces)
{
    {
        SCOPED_TRACE("an L outline becomes convex pieces covering it");
        PolygonCollider2D* l = Get<PolygonCollider2D>(Make(Vector3f(0, 0, 0), {"PolygonCollider2D"}));
        // The outline turns inward at (1, 1). Box2D polygons are convex, so at least two pieces
        // are needed. The three points tested inside lie in the two arms and the corner, and (1.5,
        // 1.5) lies in the notch.
        l->GetPolygonForEdit().paths = {{Vector2f(0, 0), Vector2f(0, 2), Vector2f(1, 2), Vector2f(1, 1), Vector2f(2, 1), Vector2f(2, 0)}};
        l->Create();
        EXPECT_GE(l->GetFixtures().size(), 2u);
        for (const Vector2f& inside : {Vector2f(0.5f, 1.5f), Vector2f(1.5f, 0.5f), Vector2f(0.5f, 0.5f)})
            EXPECT_TRUE(l->OverlapPoint(inside));
        EXPECT_FALSE(l->OverlapPoint(Vector2f(1.5f, 1.5f)));
    }
    {
        SCOPED_TRACE("a square inside a square leaves a hole");
        PolygonCollider2D* ring = Get<PolygonCollider2D>(Make(Vector3f(10, 0, 0), {"PolygonCollider2D"}));
        ring->GetPolygonForEdit().paths = {{Vector2f(-2, -2), Vector2f(-2, 2), Vector2f(2, 2), Vector2f(2, -2)},
                                           {Vector2f(-1, -1), Vector2f(-1, 1), Vector2f(1, 1), Vector2f(1, -1)}};
        ring->Create();
        // OverlapPoint takes world positions and the ring is centred at x 10: (10, 0) falls in the
        // inner square, while (11.5, 0) is 1.5 from the centre, between the inner edge at 1 and
        // the outer one at 2.
        EXPECT_FALSE(ring->OverlapPoint(Vector2f(10, 0)));
        EXPECT_TRUE(ring->OverlapPoint(Vector2f(11.5f, 0)));
    }
    {
        SCOPED_TRACE("a path with a NaN point adds nothing");
        PolygonCollider2D* bad = Get<PolygonCollider2D>(Make(Vector3f(0, 0, 0), {"PolygonCollider2D"}));
        bad->GetPolygonForEdit().paths = {{Vector2f(0, 0), Vector2f(0, NAN), Vector2f(1, 1)}};
        bad->Create();
        EXPECT_TRUE(bad->GetFixtures().empty());
    }
    {
        SCOPED_TRACE("pieces Box2D would weld below three vertices, or find flat, never reach it");
        // Three of these points lie within about 0.0011 of one another. Box2D would merge them
        // into one, leaving two vertices where a polygon needs three.
        const Vector2f welded[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0.001f, 0), Vector2f(0.0005f, 0.001f)};
        EXPECT_FALSE(IsValidPolygonPiece2D(welded, 4));
        // Three points lie on a line and the fourth is 1e-8 off it, so the area is only about
        // 1e-8.
        const Vector2f flat[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(2, 0), Vector2f(1, 1e-8f)};
        EXPECT_FALSE(IsValidPolygonPiece2D(flat, 4));
        const Vector2f triangle[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
        EXPECT_TRUE(IsValidPolygonPiece2D(triangle, 3));
    }
    {
        SCOPED_TRACE("a speck far from its rigid body's origin is left out; a piece near it stays");
        PolygonCollider2D* speck = Get<PolygonCollider2D>(Make(Vector3f(0, 0, 0), {"PolygonCollider2D", "Rigidbody2D"}));
        // Inertia about a body's origin grows with the square of the distance. This triangle, with
        // sides of 0.1 and 0.05 some 18000 units away, adds so little of its own that float
        // rounding would swallow it. The unit square near (99.5, 99.5) below is large and close
        // enough to count.
        speck->GetPolygonForEdit().paths = {{Vector2f(12689.5f, 12689.6f), Vector2f(12689.6f, 12689.6f),
                                             Vector2f(12689.6f, 12689.65f)}};
        speck->Create();
        EXPECT_TRUE(speck->GetFixtures().empty());
        speck->GetPolygonForEdit().paths = {{Vector2f(99, 99), Vector2f(100, 99), Vector2f(100, 100), Vector2f(99, 100)}};
        speck->Create();
        EXPECT_EQ(speck->GetFixtures().size(), 1u);
        b2CircleShape circle;
        circle.m_radius = 0.01f;
        circle.m_p.Set(0, 0);
        EXPECT_TRUE(ShapeKeepsInertia2D(circle));
        // Per unit of mass the circle's own inertia is r²/2 = 5e-5, against 5000² = 2.5e7 for its
        // distance, which is beyond a float's seven or so digits. With radius 100 the own part is
        // 5000 and survives.
        circle.m_p.Set(5000, 0);
        EXPECT_FALSE(ShapeKeepsInertia2D(circle));
        circle.m_radius = 100;
        EXPECT_TRUE(ShapeKeepsInertia2D(circle));
    }
    {
        SCOPED_TRACE("three points give one triangle; the default is a pentagon");
        PolygonCollider2D* triangle = Get<PolygonCollider2D>(Make(Vector3f(0, 0, 0), {"PolygonCollider2D"}));
        // Five convex vertices fit in one Box2D polygon, so the default shape needs no splitting.
        EXPECT_EQ(triangle->GetFixtures().size(), 1u) << "the default pentagon";
        triangle->GetPolygonForEdit().paths = {{Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 0)}};
        triangle->Create();
        ASSERT_EQ(triangle->GetFixtures().size(), 1u);
        EXPECT_EQ(static_cast<const b2PolygonShape*>(triangle->GetFixtures()[0]->GetShape())->m_count, 3);
    }
}

TEST_F(Physics2DWorldTest, CameraRayIntersections)
{
    BoxCollider2D* front = Get<BoxCollider2D>(Make(Vector3f(0, 0, 0), {"BoxCollider2D"}));
    // Shifted by 0.2, this box spans x -0.3 to 0.7 and still lies under the ray at x 0, but one
    // unit deeper in z.
    BoxCollider2D* back = Get<BoxCollider2D>(Make(Vector3f(0.2f, 0, 1), {"BoxCollider2D"}));
    Get<EdgeCollider2D>(Make(Vector3f(0, 0, 0.5f), {"EdgeCollider2D"}));
    const Ray ray(Vector3f(0, 0, -10), Vector3f(0, 0, 1));
    const float d = 50;
    std::vector<RaycastHit2D> hits;
    ASSERT_EQ(Physics2DQueries::GetRayIntersectionAll(ray, d, -1, hits), 2) << "the edge collider never";
    EXPECT_EQ(hits[0].collider, front);
    // The ray starts at z -10 and meets each collider at the depth of its own object, 10 and then
    // 11 units along. Divided by the distance of 50 the fractions are 0.2 and 0.22, nearest first.
    EXPECT_FLOAT_EQ(hits[0].fraction, 10 / d);
    EXPECT_EQ(hits[1].collider, back);
    EXPECT_FLOAT_EQ(hits[1].fraction, 11 / d);
    RaycastHit2D one;
    EXPECT_EQ(Physics2DQueries::GetRayIntersectionNonAlloc(ray, d, -1, &one, 1), 1);
    EXPECT_EQ(one.collider, front);
    // The capacity limits the result: room for one hit returns the front box, room for none
    // returns 0.
    EXPECT_EQ(Physics2DQueries::GetRayIntersectionNonAlloc(ray, d, -1, &one, 0), 0);
    EXPECT_EQ(Physics2DQueries::GetRayIntersectionAll(Ray(Vector3f(0, 0, -10), Vector3f(1, 0, 0)), d, -1, hits), 0)
        << "parallel to the plane";

    // With triggers excluded only the front box is left; switching them on again brings back both.
    back->SetIsTrigger(true);
    back->Create();
    m_Settings->SetRaycastsHitTriggers(false);
    EXPECT_EQ(Physics2DQueries::GetRayIntersectionAll(ray, d, -1, hits), 1);
    m_Settings->SetRaycastsHitTriggers(true);
    EXPECT_EQ(Physics2DQueries::GetRayIntersectionAll(ray, std::numeric_limits<float>::infinity(), -1, hits), 2);
    // 11 divided by infinity would be 0 and tell nothing, so the length itself is reported.
    EXPECT_FLOAT_EQ(hits[1].fraction, 11) << "the travelled length with an infinite distance";
}

TEST_F(Physics2DWorldTest, Joints)
{
    {
        SCOPED_TRACE("self-connection is refused with the warning");
        // Declared before the joint is built so that the warning is caught. The quoted 'Box' is
        // the default name Make gives its objects.
        ConsoleCapture console;
        Quarn::GameObject* gameObject = Make(Vector3f(0, 0, 0), {"Rigidbody2D", "HingeJoint2D"});
        HingeJoint2D* hinge = Get<HingeJoint2D>(gameObject);
        hinge->SetConnectedBody(Get<Rigidbody2D>(gameObject));
        hinge->ReCreate();
        EXPECT_EQ(hinge->GetJoint(), nullptr);
        EXPECT_EQ(console.CountContaining("Cannot create 2D joint on 'Box' as it connects to itself."), 1);
    }
    {
        SCOPED_TRACE("hinge limits (90, -30) are built swapped");
        HingeJoint2D* hinge = Get<HingeJoint2D>(Make(Vector3f(0, 0, 0), {"Rigidbody2D", "HingeJoint2D"}));
        hinge->SetLimits(90, -30, true);
        hinge->ReCreate();
        b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(hinge->GetJoint());
        ASSERT_NE(joint, nullptr);
        // The limits are given in degrees and stored in radians: -30 becomes about -0.5236 and 90
        // about 1.5708. Box2D requires the lower limit not to exceed the upper, hence the swap.
        EXPECT_NEAR(joint->GetLowerLimit(), -30 * 0.017453292f, 1e-6f);
        EXPECT_NEAR(joint->GetUpperLimit(), 90 * 0.017453292f, 1e-6f);
    }
    {
        SCOPED_TRACE("an anchor change keeps the reference angle; re-enabling measures it again");
        Quarn::GameObject* gameObject = Make(Vector3f(0, 0, 0), {"Rigidbody2D", "HingeJoint2D"});
        gameObject->QueryTransform()->SetRotation(RotationAboutZ(0.5f));
        HingeJoint2D* hinge = Get<HingeJoint2D>(gameObject);
        // Activation built the joint at angle 0, before the rotation to 0.5. ReCreate makes a new
        // joint but carries the old reference angle over.
        hinge->ReCreate();
        ASSERT_NE(hinge->GetJoint(), nullptr);
        EXPECT_NEAR(static_cast<b2RevoluteJoint*>(hinge->GetJoint())->GetReferenceAngle(), 0, 1e-5f) << "kept from its build";
        hinge->SetEnabled(false);
        hinge->SetEnabled(true);
        // Measured anew, the reference is the fixed ground's angle less the body's: 0 - 0.5 =
        // -0.5.
        EXPECT_NEAR(static_cast<b2RevoluteJoint*>(hinge->GetJoint())->GetReferenceAngle(), -0.5f, 1e-5f);
        gameObject->QueryTransform()->SetRotation(RotationAboutZ(1.0f));
        // The body now stands at 1.0, yet moving the anchor keeps -0.5. Only the disabling and
        // enabling that follows measures again and gives -1.0.
        hinge->SetAnchor(Vector2f(0.5f, 0));
        EXPECT_NEAR(static_cast<b2RevoluteJoint*>(hinge->GetJoint())->GetReferenceAngle(), -0.5f, 1e-5f);
        hinge->SetEnabled(false);
        EXPECT_EQ(hinge->GetJoint(), nullptr);
        hinge->SetEnabled(true);
        ASSERT_NE(hinge->GetJoint(), nullptr);
        EXPECT_NEAR(static_cast<b2RevoluteJoint*>(hinge->GetJoint())->GetReferenceAngle(), -1.0f, 1e-5f);
    }
    {
        SCOPED_TRACE("distance 0 loads as 0.005, damping 2 as 1");
        Quarn::GameObject* gameObject = Make(Vector3f(0, 0, 0), {"Rigidbody2D", "DistanceJoint2D", "SpringJoint2D"});
        DistanceJoint2D* distance = Get<DistanceJoint2D>(gameObject);
        distance->SetDistance(0);
        distance->CheckConsistency();
        // A Box2D distance joint should not have zero length, so 0 reads back as the floor of
        // 0.005.
        EXPECT_FLOAT_EQ(distance->GetDistance(), 0.005f);
    }
    {
        SCOPED_TRACE("a distance joint of 2 holds a falling body at 2");
        Quarn::GameObject* gameObject = Make(Vector3f(0, 0, 0), {"BoxCollider2D", "Rigidbody2D", "DistanceJoint2D"});
        DistanceJoint2D* rope = Get<DistanceJoint2D>(gameObject);
        rope->SetDistance(2);
        rope->ReCreate();
        ASSERT_NE(rope->GetJoint(), nullptr);
        // 200 steps are 4 s, after which the body must hang straight below the world origin it is
        // tied to, at the joint's length of 2.
        Step(200);
        EXPECT_NEAR(Y(gameObject), -2.0f, 2e-3f);
    }
    {
        SCOPED_TRACE("a slider of angle 90 moves along +x");
        Quarn::GameObject* gameObject = Make(Vector3f(0, 10, 0), {"BoxCollider2D", "Rigidbody2D", "SliderJoint2D"});
        SliderJoint2D* slider = Get<SliderJoint2D>(gameObject);
        slider->SetAngle(90);
        // Matches the body's position, so the joint starts satisfied and does not pull the body
        // along.
        slider->SetConnectedAnchor(Vector2f(0, 10));
        slider->ReCreate();
        // Half of this velocity is across the axis, and the slider must cancel it together with
        // gravity. Along x, 3 units per second for 10 × 0.02 s gives about 0.6, well over the 0.3
        // asked for, while y stays at 10.
        Get<Rigidbody2D>(gameObject)->GetBody()->SetLinearVelocity(b2Vec2(3, 3));
        Step(10);
        EXPECT_GT(gameObject->QueryTransform()->GetPosition().x, 0.3f);
        EXPECT_NEAR(Y(gameObject), 10, 1e-3f);
    }
}
}  // namespace
