/*
 * Checks a controller that borrows another controller's asset and swaps clips in its list by
 * original and override pairs. The tests follow a pair from SetClips through the substituted clip
 * list to an Animator that plays it, then back through change notifications, which drop the
 * animation set and the animator's bindings until the next step rebuilds them. A null controller
 * and a write and read round trip are covered as well.
 */
#include <gtest/gtest.h>

#include "animation/AnimatorOverrideController.h"
#include "animation/ClipSetBindings.h"
#include "animation/tests/AnimatorTestFixture.h"

namespace
{
class OverrideControllerTest : public AnimatorFixture
{
protected:
    AnimatorOverrideController* Override(RuntimeAnimatorController* controller,
                                         std::vector<std::pair<AnimationClip*, AnimationClip*>> pairs)
    {
        // The clips are set before the controller, so each test sees the state left after
        // SetController has run on an already filled pair list.
        auto* result = NewAsset<AnimatorOverrideController>(AnimatorOverrideController::kClassID);
        dynamic_array<AnimationClipOverride> clips;
        for (const auto& pair : pairs)
            clips.push_back(AnimationClipOverride{PPtr<AnimationClip>(pair.first), PPtr<AnimationClip>(pair.second)});
        result->SetClips(clips);
        result->SetController(controller);
        return result;
    }
};

// Reduces clip references to instance IDs so whole lists can be compared at once; a null reference
// shows up as 0.
std::vector<int> IDs(const std::vector<PPtr<AnimationClip>>& clips)
{
    std::vector<int> ids;
    for (const PPtr<AnimationClip>& clip : clips)
        ids.push_back(clip.GetInstanceID());
    return ids;
}
}  // namespace

TEST_F(OverrideControllerTest, SubstitutesClipsIndexForIndexAndTheFirstPairWins)
{
    AnimationClip* walk = MoveClip("Walk", 2, 2);
    AnimationClip* run = MoveClip("Run", 6, 6);
    AnimationClip* crawl = MoveClip("Crawl", 1, 1);
    AnimationClip* sprint = MoveClip("Sprint", 9, 9);
    // The borrowed list names Walk twice: both places take the override.
    AnimatorController* controller = Controller({walk, run, walk});
    AnimatorOverrideController* over = Override(controller, {{walk, crawl}, {walk, sprint}, {run, nullptr}});
    const int w = walk->GetInstanceID(), r = run->GetInstanceID(), c = crawl->GetInstanceID();
    // Position by position, {walk, run, walk} becomes {crawl, run, crawl}. The second walk pair is
    // ignored, so sprint does not appear, and run keeps its place because its override is null.
    EXPECT_EQ((std::vector<int>{c, r, c}), IDs(over->GetAnimationClips()));
    // A null override stands in the clips to link, and links nothing.
    EXPECT_EQ((std::vector<int>{c, 0, c}), IDs(over->GetAnimationClipsToRegister()));
    over->RebuildDependencies();
    EXPECT_EQ(2, over->GetDependencies().GetCount());
    // The asset is the borrowed controller's own, the same pointer and not a copy.
    EXPECT_EQ(controller->GetAsset(), over->GetAsset());
    (void)w;
}

TEST_F(OverrideControllerTest, WithoutABorrowedControllerEveryQueryIsEmptyAndTheClipsAreDropped)
{
    AnimationClip* walk = MoveClip("Walk", 2, 2);
    // A pair is supplied on purpose: without a controller, GetClips must still come back empty at
    // the end.
    AnimatorOverrideController* over = Override(nullptr, {{walk, walk}});
    EXPECT_EQ(nullptr, over->GetAsset());
    EXPECT_TRUE(over->GetAnimationClips().empty());
    EXPECT_EQ("", over->StringFromID(1));
    EXPECT_EQ(nullptr, over->GetAnimationSetBindings());
    EXPECT_TRUE(over->GetClips().empty());
}

TEST_F(OverrideControllerTest, AnAnimatorPlaysTheOverrideAndRebindsWhenASubstitutedClipChanges)
{
    AnimationClip* walk = MoveClip("Walk", 2, 2);
    AnimationClip* crawl = MoveClip("Crawl", 1, 1);
    AnimatorController* controller = Controller({walk});
    AnimatorOverrideController* over = Override(controller, {{walk, crawl}});
    Animator& animator = MakeAnimator(over);
    ASSERT_TRUE(animator.IsReady());
    Step(animator, 0.25f);
    // Crawl was made with 1 and walk with 2, so an x of 1 shows that the override is being played.
    EXPECT_FLOAT_EQ(1.0f, m_Body->GetLocalPosition().x);
    EXPECT_TRUE(over->HasAnimationSet());

    // Editing the substituted clip drops the set and the animator's bindings; both come back.
    crawl->NotifyChanged(false);
    // The notification itself only drops things: the set and the bindings are already gone before
    // any step, and the Step below brings them back.
    EXPECT_FALSE(over->HasAnimationSet());
    EXPECT_EQ(nullptr, animator.GetBindings().memory);
    Step(animator, 0.25f);
    EXPECT_TRUE(over->HasAnimationSet());
    EXPECT_NE(nullptr, animator.GetBindings().memory);
    EXPECT_FLOAT_EQ(1.0f, m_Body->GetLocalPosition().x);

    // "OnDidModifyAnimatorController" of the borrowed controller reaches the animator through it.
    controller->NotifyUsers();
    // The notice was raised on the borrowed controller, yet both the override's set and the
    // animator's bindings must be gone.
    EXPECT_FALSE(over->HasAnimationSet());
    EXPECT_EQ(nullptr, animator.GetBindings().memory);
}

TEST_F(OverrideControllerTest, ReadsBackWhatItWrites)
{
    AnimationClip* walk = MoveClip("Walk", 2, 2);
    AnimationClip* crawl = MoveClip("Crawl", 1, 1);
    AnimatorController* controller = Controller({walk});
    // The second pair names crawl, which is not in the controller's clip list, and has a null
    // override. Both pairs must survive the round trip in order, the null included.
    AnimatorOverrideController* over = Override(controller, {{walk, crawl}, {crawl, nullptr}});
    over->SetName("Slow");
    auto* copy = NewAsset<AnimatorOverrideController>(AnimatorOverrideController::kClassID);
    ReadObjectBytes(*copy, WriteObjectBytes(*over));
    EXPECT_STREQ("Slow", copy->GetName());
    // The controller is stored as a reference, so the copy resolves to the very same object.
    EXPECT_EQ(controller, copy->GetController());
    ASSERT_EQ(2u, copy->GetClips().size());
    EXPECT_EQ(walk->GetInstanceID(), copy->GetClips()[0].m_OriginalClip.GetInstanceID());
    EXPECT_EQ(crawl->GetInstanceID(), copy->GetClips()[0].m_OverrideClip.GetInstanceID());
    EXPECT_TRUE(copy->GetClips()[1].m_OverrideClip.IsNull());
}
