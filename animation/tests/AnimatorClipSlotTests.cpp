#include <gtest/gtest.h>

#include <vector>

#include "animation/kinerva/AvatarEvaluation.h"
#include "animation/tests/AnimatorTestFixture.h"

// A state's leaves name their clips by position in the controller's clip list; the clip slots the
// animator samples must hold those clips whatever order the list is in, and however many leaves
// name the same clip. Each clip here holds Body's local x at a value of its own, so the value read
// back tells which clip a slot played.
namespace
{
using namespace kinerva;
using kinerva_test::Blend;
using kinerva_test::LayerSource;
using kinerva_test::Leaf;
using kinerva_test::TreeNode;

class ClipSlotTest : public AnimatorFixture
{
protected:
    // The controller of kinerva_test::MakeTreeController with the clip list given.
    AnimatorController* Controller(const std::vector<LayerSource>& layers, const std::vector<AnimationClip*>& clips)
    {
        ControllerConstant* constant = kinerva_test::MakeTreeController(m_Arena, layers);
        auto* controller = NewAsset<AnimatorController>(AnimatorController::kClassID);
        std::vector<PPtr<AnimationClip>> list;
        for (AnimationClip* clip : clips)
            list.push_back(PPtr<AnimationClip>(clip));
        controller->SetController(constant, {}, list);
        EXPECT_NE(nullptr, controller->GetAsset());
        return controller;
    }

    static void SetFloat(Animator& animator, const char* name, float value)
    {
        uint32_t type = 0;
        const int32_t index = animator.FindParameter(HashName(name), type);
        ASSERT_GE(index, 0);
        animator.GetParameterValues()->m_Float[uint32_t(index)] = value;
    }

    // The layer and the clip list index of each clip the last step played with a weight.
    static std::vector<std::pair<int32_t, int32_t>> PlayedClips(Animator& animator)
    {
        std::vector<std::pair<int32_t, int32_t>> played;
        const ControllerWorkspace& cw = *animator.GetBindings().workspace->m_ControllerWorkspace;
        for (uint32_t i = 0; i < cw.m_ClipInfoCount; ++i)
            if (cw.m_ClipInfos[i].m_Weight > 0)
                played.emplace_back(cw.m_ClipInfos[i].m_LayerIndex, cw.m_ClipInfos[i].m_ClipIndex);
        return played;
    }

    // Clips holding Body's x at the values, in list order.
    std::vector<AnimationClip*> HoldClips(const std::vector<std::pair<const char*, float>>& clips)
    {
        std::vector<AnimationClip*> result;
        for (const auto& clip : clips)
            result.push_back(MoveClip(clip.first, clip.second, clip.second));
        return result;
    }
};
}  // namespace

// The locomotion tree of a walking figure: Idle at Speed 0; at Speed 1 a Turn blend of TurnLeft,
// Walk and TurnRight. Its leaves, depth first, name the clips 0, 2, 1, 3 of the list.
TEST_F(ClipSlotTest, LeavesOfATreePlayTheClipsTheyNameWhenTheListIsInAnotherOrder)
{
    const std::vector<AnimationClip*> clips = HoldClips({{"Idle", 1}, {"Walk", 2}, {"TurnLeft", 3}, {"TurnRight", 4}});
    LayerSource base;
    base.states = {{Blend("Speed", {1, 2}, {0, 1}), Leaf(0), Blend("Turn", {3, 4, 5}, {-1, 0, 1}), Leaf(2), Leaf(1),
                    Leaf(3)}};
    Animator& animator = MakeAnimator(Controller({base}, clips));
    ASSERT_TRUE(animator.IsReady());

    struct Case
    {
        float speed, turn, x;
        int32_t clip;
    };
    for (const Case& c : {Case{0, 0, 1, 0}, Case{1, -1, 3, 2}, Case{1, 0, 2, 1}, Case{1, 1, 4, 3}})
    {
        SCOPED_TRACE(testing::Message() << "Speed " << c.speed << " Turn " << c.turn);
        SetFloat(animator, "Speed", c.speed);
        SetFloat(animator, "Turn", c.turn);
        Step(animator, 0.1f);
        EXPECT_FLOAT_EQ(c.x, m_Body->GetLocalPosition().x);
        EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, c.clip}}), PlayedClips(animator));
    }
    // Halfway between TurnLeft and Walk.
    SetFloat(animator, "Turn", -0.5f);
    Step(animator, 0.1f);
    EXPECT_FLOAT_EQ(2.5f, m_Body->GetLocalPosition().x);
}

// A list of two clips named by four leaves: state 0 plays High alone, state 1 blends High, Low
// and High again over Speed. Every leaf has a slot of its own holding the clip it names.
TEST_F(ClipSlotTest, LeavesNamingOneClipEachPlayIt)
{
    const std::vector<AnimationClip*> clips = HoldClips({{"Low", 1}, {"High", 5}});
    const std::vector<std::vector<TreeNode>> states = {
        {Leaf(1)}, {Blend("Speed", {1, 2, 3}, {0, 1, 2}), Leaf(1), Leaf(0), Leaf(1)}};

    LayerSource rest;
    rest.states = states;
    Animator& resting = MakeAnimator(Controller({rest}, clips));
    ASSERT_TRUE(resting.IsReady());
    Step(resting, 0.1f);
    EXPECT_FLOAT_EQ(5.0f, m_Body->GetLocalPosition().x);
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 1}}), PlayedClips(resting));

    LayerSource blend;
    blend.states = states;
    blend.defaultState = 1;
    Animator& blending = MakeAnimator(Controller({blend}, clips));
    ASSERT_TRUE(blending.IsReady());
    struct Case
    {
        float speed, x;
    };
    for (const Case& c : {Case{0, 5}, Case{0.5f, 3}, Case{1, 1}, Case{1.75f, 4}, Case{2, 5}})
    {
        SCOPED_TRACE(testing::Message() << "Speed " << c.speed);
        SetFloat(blending, "Speed", c.speed);
        Step(blending, 0.1f);
        EXPECT_FLOAT_EQ(c.x, m_Body->GetLocalPosition().x);
    }
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 1}}), PlayedClips(blending));
}

// Layer 0 plays the list's second clip and layer 1 (weight 0.25) its first: each layer's slots
// hold the clips its own leaves name, not the next entries of the list.
TEST_F(ClipSlotTest, EachLayerPlaysTheClipsItsLeavesName)
{
    const std::vector<AnimationClip*> clips = HoldClips({{"Over", 1}, {"Base", 5}});
    LayerSource base, over;
    base.states = {{Leaf(1)}};
    over.states = {{Leaf(0)}};
    over.weight = 0.25f;
    Animator& animator = MakeAnimator(Controller({base, over}, clips));
    ASSERT_TRUE(animator.IsReady());
    Step(animator, 0.1f);
    EXPECT_FLOAT_EQ(0.75f * 5 + 0.25f * 1, m_Body->GetLocalPosition().x);
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 0}}), PlayedClips(animator));
}
