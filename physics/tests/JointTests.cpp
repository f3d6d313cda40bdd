// The 3D joints in the main scene: the descriptors each kind hands to the library, the base's
// frames, defaults and checks, a limited hinge under gravity, and breaking.
#include <cmath>
#include <limits>
#include <vector>

#include "foundation/tests/ConsoleCapture.h"
#include "physics/joints/CharacterJoint.h"
#include "physics/joints/ConfigurableJoint.h"
#include "physics/joints/HingeJoint.h"
#include "physics/joints/Joint.h"
#include "physics/tests/PhysicsTestScene.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshFilter.h"

namespace
{
constexpr float kPi = 3.1415927f;
const char* const kLimitsMessage = "Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.";

class Joints : public SteppedPhysicsScene
{
protected:
    // A 1 kg box body at the position with a joint of the class, its library joint (made when the
    // component was added) released: the test sets fields, then creates it.
    template <class T>
    T* Jointed(const Vector3f& position)
    {
        T* joint = Of<T>(Make(position, {"BoxCollider", "Rigidbody", ClassIDToName(T::kClassID)}));
        joint->ReleaseJoint();
        return joint;
    }

    template <class T>
    static T* Of(Quarn::GameObject* gameObject)
    {
        return static_cast<T*>(Quarn::FindComponentOfClass(*gameObject, T::kClassID));
    }

    template <class Desc>
    static Desc Read(Quarn::Joint* joint)
    {
        Desc desc;
        EXPECT_NE(joint->GetLibraryJoint(), nullptr);
        if (joint->GetLibraryJoint() != nullptr)
            joint->GetLibraryJoint()->saveToDesc(desc);
        return desc;
    }
};

TEST_F(Joints, HingeDescriptor)
{
    ConsoleCapture log;
    Quarn::HingeJoint* hinge = Jointed<Quarn::HingeJoint>(Vector3f(0, 0, 0));
    hinge->m_Limits.min = -400;
    hinge->m_Limits.max = 30;
    hinge->m_Motor.targetVelocity = 360;
    hinge->m_Motor.freeSpin = 5;
    hinge->Create();
    NxRevoluteJointDesc desc = Read<NxRevoluteJointDesc>(hinge);
    EXPECT_EQ(log.CountContaining(kLimitsMessage), 1);
    EXPECT_FLOAT_EQ(desc.limit.low.value, -2 * kPi);
    EXPECT_FLOAT_EQ(desc.limit.high.value, 0.5235988f);
    EXPECT_FLOAT_EQ(desc.motor.velTarget, 2 * kPi);
    EXPECT_EQ(desc.motor.freeSpin, 5u);
    EXPECT_EQ(desc.flags, 0u) << "no use flag set";
    EXPECT_EQ(hinge->m_Limits.min, -400) << "the component keeps the user's value";
    EXPECT_FLOAT_EQ(desc.maxForce, 3.4028235e38f) << "an infinite break force";

    // Ends exchanged whole with their bounces; the flags rebuilt over the read-back descriptor.
    hinge->m_Limits = JointLimits{90, 0.25f, 0, -90, 0.75f, 0};
    hinge->m_UseLimits = true;
    hinge->m_UseSpring = true;
    hinge->Create();
    desc = Read<NxRevoluteJointDesc>(hinge);
    EXPECT_FLOAT_EQ(desc.limit.low.value, -kPi / 2);
    EXPECT_FLOAT_EQ(desc.limit.low.restitution, 0.75f);
    EXPECT_FLOAT_EQ(desc.limit.high.value, kPi / 2);
    EXPECT_FLOAT_EQ(desc.limit.high.restitution, 0.25f);
    EXPECT_EQ(desc.flags, (NxU32)(NX_RJF_LIMIT_ENABLED | NX_RJF_SPRING_ENABLED));
    EXPECT_EQ(log.CountContaining(kLimitsMessage), 1);

    // A bounce above 1 is refused by the library: a new hinge gets no joint, a live one keeps its
    // descriptor.
    Quarn::HingeJoint* bouncy = Jointed<Quarn::HingeJoint>(Vector3f(5, 0, 0));
    bouncy->m_Limits.minBounce = 1.5f;
    bouncy->Create();
    EXPECT_EQ(bouncy->GetLibraryJoint(), nullptr);
    hinge->m_Limits.minBounce = 1.5f;
    hinge->Create();
    EXPECT_FLOAT_EQ(Read<NxRevoluteJointDesc>(hinge).limit.high.restitution, 0.25f);
}

TEST_F(Joints, CharacterJointDescriptor)
{
    Quarn::CharacterJoint* joint = Jointed<Quarn::CharacterJoint>(Vector3f(0, 0, 0));
    joint->ResetDefaults();
    joint->Create();
    NxD6JointDesc desc = Read<NxD6JointDesc>(joint);
    EXPECT_FLOAT_EQ(desc.twistLimit.low.value, -0.34906587f);
    EXPECT_FLOAT_EQ(desc.twistLimit.high.value, 1.2217306f);
    EXPECT_FLOAT_EQ(desc.swing1Limit.value, 0.69813174f);
    EXPECT_FLOAT_EQ(desc.swing2Limit.value, 0);
    EXPECT_EQ(desc.xMotion, NX_D6JOINT_MOTION_LOCKED);
    EXPECT_EQ(desc.twistMotion, NX_D6JOINT_MOTION_LIMITED);
    EXPECT_EQ(desc.flags, (NxU32)NX_D6JOINT_SLERP_DRIVE);
    for (const NxJointDriveDesc* drive : {&desc.swingDrive, &desc.twistDrive, &desc.slerpDrive})
    {
        EXPECT_EQ(drive->driveType, 0u) << "drives off";
        EXPECT_FLOAT_EQ(drive->spring, 50);
    }

    // Twist ends exchanged whole; a swing of 200 becomes 180 at the consistency check.
    joint->m_LowTwistLimit = SoftJointLimit{100, 0.1f, 1, 2};
    joint->m_HighTwistLimit = SoftJointLimit{-30, 0.2f, 3, 4};
    joint->m_Swing1Limit.limit = 200;
    joint->CheckConsistency();
    EXPECT_EQ(joint->m_Swing1Limit.limit, 180);
    joint->Create();
    desc = Read<NxD6JointDesc>(joint);
    EXPECT_FLOAT_EQ(desc.twistLimit.low.value, Quarn::Joint::ToRadians(-30));
    EXPECT_FLOAT_EQ(desc.twistLimit.low.restitution, 0.2f);
    EXPECT_FLOAT_EQ(desc.twistLimit.low.damping, 4);
    EXPECT_FLOAT_EQ(desc.twistLimit.high.value, Quarn::Joint::ToRadians(100));
    EXPECT_FLOAT_EQ(desc.swing1Limit.value, kPi);
}

TEST_F(Joints, ConfigurableJointValidity)
{
    struct Case
    {
        const char* name;
        void (*change)(Quarn::ConfigurableJoint&);
        bool created;
    };
    const Case cases[] = {
        {"defaults", [](Quarn::ConfigurableJoint&) {}, true},
        {"slerp drive with angular X locked",
         [](Quarn::ConfigurableJoint& j) {
             j.m_RotationDriveMode = 1;
             j.m_AngularXMotion = 0;
         },
         false},
        {"angular Y limited to 100 with Z free",
         [](Quarn::ConfigurableJoint& j) {
             j.m_AngularYMotion = 1;
             j.m_AngularYLimit.limit = 100;
         },
         false},
        {"both limited, Y at 100",
         [](Quarn::ConfigurableJoint& j) {
             j.m_AngularYMotion = j.m_AngularZMotion = 1;
             j.m_AngularYLimit.limit = 100;
         },
         true},
    };
    float x = 0;
    for (const Case& c : cases)
    {
        Quarn::ConfigurableJoint* joint = Jointed<Quarn::ConfigurableJoint>(Vector3f(x += 5, 0, 0));
        joint->ResetDefaults();
        c.change(*joint);
        joint->Create();
        EXPECT_EQ(joint->GetLibraryJoint() != nullptr, c.created) << c.name;
    }

    Quarn::ConfigurableJoint* joint = Jointed<Quarn::ConfigurableJoint>(Vector3f(-5, 0, 0));
    joint->ResetDefaults();
    joint->m_LowAngularXLimit.limit = 50;
    joint->m_HighAngularXLimit.limit = -50;
    joint->m_XDrive.mode = 3;
    joint->Create();
    const NxD6JointDesc desc = Read<NxD6JointDesc>(joint);
    EXPECT_FLOAT_EQ(desc.projectionAngle, 0.08726647f);
    EXPECT_FLOAT_EQ(desc.projectionDistance, 0.1f);
    EXPECT_FLOAT_EQ(desc.twistLimit.low.value, Quarn::Joint::ToRadians(-50));
    EXPECT_FLOAT_EQ(desc.twistLimit.high.value, Quarn::Joint::ToRadians(50));
    EXPECT_EQ(desc.xDrive.driveType, 3u);

    // Swapped bodies: the own body is actor 1, the world actor 0.
    Quarn::ConfigurableJoint* swapped = Jointed<Quarn::ConfigurableJoint>(Vector3f(-10, 0, 0));
    swapped->ResetDefaults();
    swapped->m_SwapBodies = true;
    swapped->Create();
    NxActor *actor0, *actor1;
    ASSERT_NE(swapped->GetLibraryJoint(), nullptr);
    swapped->GetLibraryJoint()->getActors(&actor0, &actor1);
    EXPECT_EQ(actor0, nullptr);
    EXPECT_EQ(actor1, Of<Rigidbody>(&swapped->GetGameObject())->GetActor());
}

TEST_F(Joints, BaseRules)
{
    // A spring joint orders its distances.
    Quarn::SpringJoint* spring = Jointed<Quarn::SpringJoint>(Vector3f(0, 0, 0));
    spring->ResetDefaults();
    spring->m_MinDistance = 2;
    spring->m_MaxDistance = 1;
    spring->Create();
    const NxDistanceJointDesc distance = Read<NxDistanceJointDesc>(spring);
    EXPECT_FLOAT_EQ(distance.minDistance, 1);
    EXPECT_FLOAT_EQ(distance.maxDistance, 2);
    EXPECT_EQ(distance.flags, 7u);

    // A break force of 0 makes no joint.
    Quarn::FixedJoint* fixed = Jointed<Quarn::FixedJoint>(Vector3f(5, 0, 0));
    fixed->SetBreakForce(0);
    fixed->Create();
    EXPECT_EQ(fixed->GetLibraryJoint(), nullptr);

    // The anchor from the top of the mesh bounds (centre (0, 0.5, 0), extent (1, 0.5, 1)).
    Mesh* mesh = NewMesh({{-1, 0, -1}, {1, 1, 1}, {1, 0, -1}}, {0, 1, 2});
    Quarn::GameObject* shaped = Make(Vector3f(10, 0, 0), {"MeshFilter", "BoxCollider", "Rigidbody", "HingeJoint"});
    Of<MeshFilter>(shaped)->SetSharedMesh(mesh);
    Quarn::HingeJoint* hinge = Of<Quarn::HingeJoint>(shaped);
    hinge->ReleaseJoint();
    hinge->ResetDefaults();
    EXPECT_EQ(hinge->GetAnchor(), Vector3f(0, 1, 0));

    // With auto-configuration and no connected body the connected anchor is the anchor's world point.
    hinge->Create();
    EXPECT_EQ(hinge->GetConnectedAnchor(), Vector3f(10, 1, 0));

    // A connected body that is the own body is emptied.
    hinge->SetConnectedBody(Of<Rigidbody>(shaped));
    hinge->CheckConsistency();
    EXPECT_EQ(hinge->GetConnectedBody(), nullptr);

    // Without a Rigidbody (adding the joint added one; it went away): an error naming the game
    // object, no joint.
    Quarn::GameObject* bodiless = Make(Vector3f(15, 0, 0), {"BoxCollider", "HingeJoint"});
    bodiless->SetName("lonely hinge");
    DestroyObjectImmediate(Of<Rigidbody>(bodiless), true);
    ConsoleCapture log;
    Of<Quarn::HingeJoint>(bodiless)->Create();
    EXPECT_EQ(Of<Quarn::HingeJoint>(bodiless)->GetLibraryJoint(), nullptr);
    EXPECT_EQ(log.CountContaining("'lonely hinge' needs a Rigidbody"), 1);
}

// The angle of a transform about z, in degrees.
float AngleAboutZ(Transform* transform)
{
    const Quaternionf q = transform->GetRotation();
    return 2 * std::atan2(q.z, q.w) * 180 / kPi;
}

TEST_F(Joints, LimitedHingeTurnsToItsLowerLimitAndAnOverloadedOneBreaks)
{
    // A bar from the world pivot at the origin along +x, hinged about z, limits (-30, 90).
    Quarn::HingeJoint* bar = Jointed<Quarn::HingeJoint>(Vector3f(1, 0, 0));
    Of<BoxCollider>(&bar->GetGameObject())->SetSize(Vector3f(2, 0.2f, 0.2f));
    bar->SetAnchor(Vector3f(-1, 0, 0));
    bar->SetAxis(Vector3f(0, 0, 1));
    bar->m_UseLimits = true;
    bar->m_Limits.min = -30;
    bar->m_Limits.max = 90;
    bar->Create();
    ASSERT_NE(bar->GetLibraryJoint(), nullptr);
    Steps(300);
    EXPECT_NEAR(AngleAboutZ(bar->GetGameObject().QueryTransform()), -30, 2);

    // Break force 5 on a 1 kg body: broken in the first step, the component gone, the body free.
    Quarn::GameObject* held = Make(Vector3f(10, 0, 0), {"BoxCollider", "Rigidbody", "HingeJoint", "VelocityListener"});
    Quarn::HingeJoint* weak = Of<Quarn::HingeJoint>(held);
    weak->SetBreakForce(5);
    weak->Create();
    ASSERT_NE(weak->GetLibraryJoint(), nullptr);
    Steps(1);
    const std::vector<float>& breaks = Of<VelocityListener>(held)->jointBreaks;
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_GT(breaks[0], 0);
    EXPECT_EQ(Quarn::FindComponentOfClass(*held, Quarn::HingeJoint::kClassID), nullptr);
    Steps(10);
    EXPECT_NEAR(Of<Rigidbody>(held)->GetVelocity().y, -9.81f * 0.2f, 0.02f) << "falling freely after the first step";
}
}  // namespace
