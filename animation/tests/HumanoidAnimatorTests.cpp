#include <gtest/gtest.h>

#include "animation/SampleAnimation.h"
#include "animation/kinerva/Human.h"
#include "animation/tests/AnimatorTestFixture.h"

namespace
{
constexpr int kLeftArmDownUp = 36;

class HumanoidAnimatorTest : public AnimatorFixture
{
protected:
    void ExpectRotation(const Quaternionf& expected, const Quaternionf& q, float tolerance, const char* what)
    {
        EXPECT_NEAR(expected.x, q.x, tolerance) << what;
        EXPECT_NEAR(expected.y, q.y, tolerance) << what;
        EXPECT_NEAR(expected.z, q.z, tolerance) << what;
        EXPECT_NEAR(expected.w, q.w, tolerance) << what;
    }
};
}  // namespace

// "Left Arm Down-Up" at 0.5 of a +1 rad limit turns the upper arm 0.5 rad about its z axis; a clip
// whose muscles are all 0 leaves every bone unturned.
TEST_F(HumanoidAnimatorTest, AMuscleClipTurnsTheBonesByTheirMuscles)
{
    struct
    {
        float downUp;
        Quaternionf arm;
        float tolerance;
    } cases[] = {{0.5f, Quaternionf(0, 0, 0.2474f, 0.9689f), 5e-5f}, {0.0f, Quaternionf(0, 0, 0, 1), 1e-6f}};
    for (const auto& c : cases)
    {
        Animator& animator = MakeHumanoid(HumanController(MuscleClip("Arm", kLeftArmDownUp, c.downUp)));
        ASSERT_TRUE(animator.IsHuman());
        ASSERT_TRUE(animator.IsReady());
        Step(animator, 0.1f);
        Step(animator, 0.1f);
        ExpectRotation(c.arm, m_Bones[kinerva::kLeftUpperArm]->GetLocalRotation(), c.tolerance, "left upper arm");
        ExpectRotation(Quaternionf(0, 0, 0, 1), m_Bones[kinerva::kRightUpperArm]->GetLocalRotation(), 1e-6f,
                       "right upper arm");
        ExpectRotation(Quaternionf(0, 0, 0, 1), m_Bones[kinerva::kLeftLowerArm]->GetLocalRotation(), 1e-6f,
                       "left lower arm");
    }
}

// Sampled on the animator, a humanoid clip poses the bones the same way; without muscle data the
// human stands in its default pose and the clip's own curves are evaluated after it.
TEST_F(HumanoidAnimatorTest, SamplingPosesTheHumanFromItsMusclesOrItsDefaultPose)
{
    Animator& animator = MakeHumanoid(HumanController(MuscleClip("Idle", kLeftArmDownUp, 0)));
    Transform& arm = *m_Bones[kinerva::kLeftUpperArm];
    AnimationClip* raise = MuscleClip("Raise", kLeftArmDownUp, 0.5f);
    SampleAnimation(animator.GetGameObject(), *raise, 0.25f, raise->GetWrapMode());
    ExpectRotation(Quaternionf(0, 0, 0.2474f, 0.9689f), arm.GetLocalRotation(), 5e-5f, "sampled");

    AnimationClip* bare = MuscleClip("Bare", -1, 0);
    AnimationCurve curve;
    curve.AddKey(Keyframe(0, 0, 1, 1));
    curve.AddKey(Keyframe(1, 1, 1, 1));
    const std::string path = m_Human->paths[size_t(m_Human->Node(kinerva::kLeftHand))];
    bare->SetCurve(path.c_str(), kTransformClassID, ScriptReference(), "m_LocalPosition.x", &curve);
    EXPECT_FALSE(animator.Sample(*bare, 0.25f));
    ExpectRotation(Quaternionf(0, 0, 0, 1), arm.GetLocalRotation(), 1e-6f, "default pose");
    SampleAnimation(animator.GetGameObject(), *bare, 0.25f, bare->GetWrapMode());
    ExpectRotation(Quaternionf(0, 0, 0, 1), arm.GetLocalRotation(), 1e-6f, "default pose, then the curves");
    EXPECT_EQ(0.25f, m_Bones[kinerva::kLeftHand]->GetLocalPosition().x);
}
