/*
 * Samples single clips onto a small hierarchy and reads the result back from the "Body" transform.
 * SampleAnimation is tried on a plain object, where the clip's curves do the work, and on an
 * animator, where a generic clip goes through Animator::Sample and the sampling arena. When Sample
 * returns false, the curves have to pose the object instead. The expected positions are exact,
 * because the clips are straight lines whose value at a time is easy to tell.
 */
#include <gtest/gtest.h>

#include "animation/SampleAnimation.h"
#include "animation/tests/AnimatorTestFixture.h"

namespace
{
class SampleAnimationTest : public AnimatorFixture
{
protected:
    // A legacy clip moving the path's local x from 0 to 1 over 1 s in a straight line.
    AnimationClip* LegacyMove(const char* path)
    {
        // Both keys have slope 1 on either side, so the value equals the time: sampling at 0.25
        // gives 0.25.
        AnimationClip* clip = NewClip("Legacy");
        AnimationCurve curve;
        curve.AddKey(Keyframe(0, 0, 1, 1));
        curve.AddKey(Keyframe(1, 1, 1, 1));
        clip->SetCurve(path, kTransformClassID, ScriptReference(), "m_LocalPosition.x", &curve);
        return clip;
    }
    static int CountBlocks(const kinerva::memory::ChainedAllocator& arena)
    {
        int count = 0;
        for (auto* block = arena.GetFirstBlock(); block != nullptr; block = block->next)
            ++count;
        return count;
    }
};
}  // namespace

TEST_F(SampleAnimationTest, ALegacyClipOnAPlainObjectIsEvaluatedFromItsCurves)
{
    GameObject* root = MakeObject({"Transform"});
    AnimationClip* clip = LegacyMove("Body");
    SampleAnimation(*root, *clip, 0.25f, clip->GetWrapMode());
    EXPECT_EQ(0.25f, m_Body->GetLocalPosition().x);
    // The time wraps into the clip's range with the wrap mode.
    SampleAnimation(*root, *clip, 2.5f, 2 /* Loop */);
    // 2.5 s less two whole passes of the 1 s clip leaves 0.5. Without the wrap the curve would be
    // read past its last key.
    EXPECT_EQ(0.5f, m_Body->GetLocalPosition().x);
}

TEST_F(SampleAnimationTest, AGenericClipOnAnAnimatorIsPosedThroughTheSamplingArena)
{
    // The controller's clip stays at 2, so a position of 0.25 or 0.75 can come from the sampled
    // "Ramp" alone.
    AnimationClip* walk = MoveClip("Walk", 2, 2);
    Animator& animator = MakeAnimator(Controller({walk}));
    ASSERT_TRUE(animator.IsReady());
    const kinerva::AvatarMemory* ownMemory = animator.GetBindings().memory;
    AnimationClip* clip = MoveClip("Ramp", 0, 1);
    SampleAnimation(animator.GetGameObject(), *clip, 0.25f, clip->GetWrapMode());
    EXPECT_EQ(0.25f, m_Body->GetLocalPosition().x);
    EXPECT_NE(nullptr, animator.GetSamplingBindings().genericBindings);
    // The animator's own records stay as they were.
    EXPECT_EQ(ownMemory, animator.GetBindings().memory);

    // Sampling again rebuilds the arena in the blocks it had.
    const int blocks = CountBlocks(animator.GetSamplingArena());
    EXPECT_TRUE(animator.Sample(*clip, 0.75f));
    EXPECT_EQ(0.75f, m_Body->GetLocalPosition().x);
    // An arena that grew with each sampling would show more blocks here than after the first one.
    EXPECT_EQ(blocks, CountBlocks(animator.GetSamplingArena()));

    // ClearBindings releases the arena with the animator's own bindings.
    animator.ClearBindings();
    EXPECT_EQ(nullptr, animator.GetSamplingBindings().genericBindings);
    EXPECT_EQ(nullptr, animator.GetSamplingArena().GetFirstBlock());
}

TEST_F(SampleAnimationTest, ClipsTheAnimatorCannotPoseFallThroughToTheirCurves)
{
    Animator& animator = MakeAnimator(Controller({MoveClip("Walk", 2, 2)}));
    AnimationClip* legacy = LegacyMove("Body");
    EXPECT_FALSE(animator.Sample(*legacy, 0.25f));
    SampleAnimation(animator.GetGameObject(), *legacy, 0.25f, 0);
    EXPECT_EQ(0.25f, m_Body->GetLocalPosition().x);

    // A generic clip without a muscle clip has only its curves.
    AnimationClip* bare = LegacyMove("Body");
    // The type alone changes; the clip still has nothing but curves, so Sample refuses it as it
    // refused the legacy one. The time of 0.5 differs from the 0.25 already in the scene, so a
    // call that wrote nothing would fail the check.
    bare->SetAnimationType(AnimationClip::kGeneric);
    EXPECT_FALSE(animator.Sample(*bare, 0.5f));
    SampleAnimation(animator.GetGameObject(), *bare, 0.5f, 0);
    EXPECT_EQ(0.5f, m_Body->GetLocalPosition().x);
}

TEST_F(SampleAnimationTest, AZeroLengthRotationWritesTheIdentityAndShortCurvesAreSkipped)
{
    GameObject* root = MakeObject({"Transform"});
    // A unit rotation with a y that is not 0, so the zero read back at the end proves a write.
    m_Body->SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    m_Body->SetLocalScale(Vector3f(3, 3, 3));
    AnimationClip* clip = NewClip("Zero");
    // At 0.5 s all four components are 0. Such a quaternion has no length to divide by, so the
    // expected result is the identity with w = 1.
    const AnimationCurve zero = MakeCurve({{0, 0}, {1, 0}});
    for (const char* property : {"m_LocalRotation.x", "m_LocalRotation.y", "m_LocalRotation.z", "m_LocalRotation.w"})
        clip->SetCurve("Body", kTransformClassID, ScriptReference(), property, &zero);
    // One key only: not evaluated.
    const AnimationCurve single = MakeCurve({{0, 7}});
    for (const char* property : {"m_LocalScale.x", "m_LocalScale.y", "m_LocalScale.z"})
        clip->SetCurve("Body", kTransformClassID, ScriptReference(), property, &single);
    SampleAnimation(*root, *clip, 0.5f, 0);
    const Quaternionf q = m_Body->GetLocalRotation();
    EXPECT_EQ(0.0f, q.x);
    EXPECT_EQ(0.0f, q.y);
    EXPECT_EQ(1.0f, q.w);
    // The scale keeps the 3 set above; the single key's 7 must not reach it.
    EXPECT_EQ(3.0f, m_Body->GetLocalScale().x);
}
