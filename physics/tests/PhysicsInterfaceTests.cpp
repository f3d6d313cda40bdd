// The module's IPhysics as the rest of the engine reaches it (GetIPhysics): rigid-body state and
// velocity, a collider's material and a mesh collider's mesh.
#include "player/IPhysics.h"
#include "physics/PhysicMaterial.h"
#include "physics/tests/PhysicsTestScene.h"

namespace
{
// Calls the physics module through the IPhysics interface and compares each answer with what the
// components report themselves. Values go in through the interface and are read from the
// component, then read back through the interface, so a fault in one direction cannot hide one in
// the other. Both tests also pass objects of the wrong class, which must answer with a zero state
// or an ID of 0.
typedef SteppedPhysicsScene PhysicsInterface;

void ExpectNear(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}

TEST_F(PhysicsInterface, RigidbodyStateAndVelocityReachTheLiveBody)
{
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr) << "the module installs itself with the physics classes";
    Rigidbody* body = BoxBody(Vector3f(0, 10, 0));

    RigidbodyState set;
    set.position = Vector3f(1, 2, 3);
    set.rotation = EulerToQuaternion(Vector3f(0, 1.5f, 0));
    set.velocity = Vector3f(4, 0, -2);
    set.angularVelocity = Vector3f(0, 0.5f, 0);
    physics->SetRigidbodyState(*body, set);

    // These three read the component directly, so they test the setter without relying on the
    // interface's getter.
    ExpectNear(set.position, body->GetPosition(), "position set on the body");
    ExpectNear(set.velocity, body->GetVelocity(), "velocity set on the body");
    ExpectNear(set.angularVelocity, body->GetAngularVelocity(), "angular velocity set on the body");
    const RigidbodyState got = physics->GetRigidbodyState(*body);
    ExpectNear(set.position, got.position, "position read back");
    ExpectNear(set.velocity, got.velocity, "velocity read back");
    ExpectNear(set.angularVelocity, got.angularVelocity, "angular velocity read back");
    // q and -q are the same rotation, so the dot product may be 1 or -1; its absolute value is
    // compared.
    EXPECT_NEAR(std::fabs(Dot(set.rotation, got.rotation)), 1, 1e-5f) << "rotation read back";
    ExpectNear(set.velocity, physics->GetRigidbodyVelocity(*body), "velocity alone");

    // After a step the answers follow the simulation, not the values last set.
    Steps(1);
    // The velocity was set with y = 0, so one step of 0.02 s under gravity gives -9.81 * 0.02 =
    // -0.1962.
    EXPECT_NEAR(physics->GetRigidbodyVelocity(*body).y, -9.81f * 0.02f, 1e-4f);
    ExpectNear(body->GetVelocity(), physics->GetRigidbodyVelocity(*body), "velocity after a step");
    ExpectNear(body->GetPosition(), physics->GetRigidbodyState(*body).position, "position after a step");

    // Another kind of object is left alone and answers the zero state.
    BoxCollider* still = Add<BoxCollider>(Vector3f(7, 0, 0));
    // The interface accepts any object, so a collider can be passed where a body is meant. The
    // state still holds position (1, 2, 3), which would show if it were applied.
    physics->SetRigidbodyState(*still, set);
    ExpectNear(Vector3f(7, 0, 0), still->GetGameObject().QueryTransform()->GetPosition(), "a collider stays");
    const RigidbodyState none = physics->GetRigidbodyState(*still);
    ExpectNear(Vector3f(0, 0, 0), none.position, "no position");
    ExpectNear(Vector3f(0, 0, 0), none.velocity, "no velocity");
    // The zero state still has a valid rotation: the identity, with w = 1, not four zeros.
    EXPECT_EQ(none.rotation.w, 1);
    ExpectNear(Vector3f(0, 0, 0), physics->GetRigidbodyVelocity(*still), "no velocity alone");
}

TEST_F(PhysicsInterface, CollidersAnswerTheirMaterialAndMeshCollidersTheirMesh)
{
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);
    PhysicMaterial* material =
        static_cast<PhysicMaterial*>(CreateObjectOfClass(PhysicMaterial::kClassID, 0, kMemPhysics, kCreateObjectDefault));
    // The material is created directly rather than by a fixture helper, so it has to be added to
    // the tracked objects by hand.
    m_Objects.push_back(material);
    material->ResetDefaults();
    Mesh* mesh = NewMesh({Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)}, {0, 1, 2});

    BoxCollider* box = Add<BoxCollider>(Vector3f(0, 0, 0));
    // Materials and meshes are answered as instance IDs, with 0 standing for none.
    EXPECT_EQ(physics->GetColliderMaterial(*box), 0) << "no material named";
    box->SetMaterial(PPtr<PhysicMaterial>(material));
    EXPECT_EQ(physics->GetColliderMaterial(*box), material->GetInstanceID());
    EXPECT_EQ(physics->GetMeshColliderSharedMesh(*box), 0) << "a box is no mesh collider";

    MeshCollider* meshCollider = Add<MeshCollider>(Vector3f(5, 0, 0));
    meshCollider->SetSharedMesh(PPtr<Mesh>(mesh));
    meshCollider->SetMaterial(PPtr<PhysicMaterial>(material));
    EXPECT_EQ(physics->GetMeshColliderSharedMesh(*meshCollider), mesh->GetInstanceID());
    EXPECT_EQ(physics->GetColliderMaterial(*meshCollider), material->GetInstanceID()) << "a mesh collider is a collider";

    Rigidbody* body = BoxBody(Vector3f(0, 10, 0));
    // The body's object has a box collider too, but the question is put to the Rigidbody component
    // itself, which has no material.
    EXPECT_EQ(physics->GetColliderMaterial(*body), 0) << "a body is no collider";
    EXPECT_EQ(physics->GetMeshColliderSharedMesh(*body), 0);
}
}  // namespace
