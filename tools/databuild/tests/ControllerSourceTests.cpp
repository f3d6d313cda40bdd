#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "animation/AnimatorController.h"
#include "animation/kinerva/tests/ControllerTestSupport.h"
#include "core/serialize/tests/SerializeTestSupport.h"
#include "tools/databuild/DataBuilder.h"

using namespace kinerva;
using namespace kinerva_test;

namespace
{
class ControllerSourceTest : public SerializeTest
{
protected:
    bool Build(const std::string& text, std::string& error)
    {
        const std::string path = DataPath("controller.yaml").c_str();
        std::ofstream(path) << text;
        DataBuilder builder;
        const bool built = builder.BuildFile(path, "controller", DataPath("controller").c_str());
        error = builder.GetError();
        return built;
    }
    AnimatorController* Load(int fileID)
    {
        return dynamic_cast<AnimatorController*>(
            m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndFileID("controller", fileID)));
    }
};

const char* const kClips = "objects:\n"
                           "  - {class: AnimationClip, id: Idle, fields: {m_Name: Idle}}\n"
                           "  - {class: AnimationClip, id: Walk, fields: {m_Name: Walk}}\n";
}  // namespace

TEST_F(ControllerSourceTest, ABuiltControllerSteps)
{
    std::string error;
    ASSERT_TRUE(Build(std::string(kClips) +
                          "  - class: AnimatorController\n"
                          "    fields: {m_Name: Moves, m_AnimationClips: [Idle, Walk]}\n"
                          "    parameters:\n"
                          "      - {name: Go, type: trigger}\n"
                          "      - {name: Speed, type: float, default: 0.25}\n"
                          "      - {name: Mode, type: int, default: 2}\n"
                          "    layers:\n"
                          "      - name: Base\n"
                          "        states:\n"
                          "          - name: Rest\n"
                          "            motion: Idle\n"
                          "            transitions:\n"
                          "              - {to: Move, duration: 0.25, conditions: [{mode: If, parameter: Go}]}\n"
                          "          - name: Move\n"
                          "            motion: {blend: 1D, parameter: Speed,\n"
                          "                     children: [{motion: Idle, threshold: 0}, {motion: Walk, threshold: 1}]}\n"
                          "          - name: Turn\n"
                          "            motion: {blend: FreeformCartesian, parameters: [Speed, Speed],\n"
                          "                     children: [{motion: Idle, position: [0, 0]}, {motion: Walk, position: [1, 1]},\n"
                          "                                {motion: Walk, position: [-1, 1]}]}\n"
                          "        anyState:\n"
                          "          - {to: Turn, conditions: [{mode: Equals, parameter: Mode, threshold: 3}]}\n",
                      error))
        << error;
    AnimatorController* controller = Load(3);
    ASSERT_NE(nullptr, controller);
    EXPECT_STREQ("Moves", controller->GetName());
    ASSERT_NE(nullptr, controller->GetAsset());
    EXPECT_EQ(nullptr, controller->GetArena().GetFirstBlock()->next);
    EXPECT_EQ("Base.Move", controller->StringFromID(HashName("Base.Move")));
    EXPECT_EQ("Speed", controller->StringFromID(HashName("Speed")));
    ASSERT_EQ(2u, controller->GetAnimationClips().size());

    Player player;
    player.Bind(*controller->GetAsset());
    EXPECT_FLOAT_EQ(0.25f, player.Values().m_Float[0]);
    player.Step(0.5f);
    EXPECT_FLOAT_EQ(0.25f, player.output->m_Current.m_Time);
    player.SetBool("Go", true);
    player.Step(0.5f);
    player.Step(0.5f);
    ASSERT_EQ(1u, player.machine->m_CurrentStateIndex);
    // The 1D tree weights both clips by Speed 0.25.
    player.Step(0.1f);
    const MotionLeafList& leaves = player.output->m_Current.m_Leaves[0];
    ASSERT_EQ(2u, leaves.m_Count);
    EXPECT_FLOAT_EQ(0.75f, leaves.m_Weight[0]);
    EXPECT_FLOAT_EQ(0.25f, leaves.m_Weight[1]);

    // Mode 3 takes the any-state transition into the 2D tree, whose weights sum to 1.
    player.Values().m_Int[0] = 3;
    player.Step(0.1f);
    EXPECT_EQ(kAnyStateTransitionBase, player.machine->m_TransitionId);
    player.Values().m_Int[0] = 0;
    for (int i = 0; i < 4; ++i)
        player.Step(0.2f);
    ASSERT_EQ(2u, player.machine->m_CurrentStateIndex);
    float sum = 0;
    for (uint32_t i = 0; i < player.output->m_Current.m_Leaves[0].m_Count; ++i)
        sum += player.output->m_Current.m_Leaves[0].m_Weight[i];
    EXPECT_NEAR(1.0f, sum, 1e-5f);
}

TEST_F(ControllerSourceTest, BadSourcesStopAtTheirLine)
{
    const struct
    {
        const char* body;
        const char* message;
    } cases[] = {
        {"    layers: [{name: L, states: [{name: A, motion: Nope}]}]\n",
         "controller.yaml:6: no clip \"Nope\" in fields.m_AnimationClips"},
        {"    layers: [{name: L, states: [{name: A, motion: Idle, transitions: [{to: B, exitTime: 1}]}]}]\n",
         "no state \"B\" in this layer"},
        {"    parameters: [{name: P, type: string}]\n", "a parameter's type is float, int, bool or trigger"},
        {"    layers: [{name: L, states: [{name: A, motion: Idle, transitions: [{to: A}]}]}]\n",
         "a transition without conditions or exit time never fires"},
        {"    layers: [{name: L, states: [{name: A, motion: Idle, transitions: [{to: A, conditions: [{mode: If, "
         "parameter: Q}]}]}]}]\n",
         "no parameter \"Q\""},
    };
    for (const auto& c : cases)
    {
        std::string error;
        EXPECT_FALSE(Build(std::string(kClips) +
                               "  - class: AnimatorController\n"
                               "    fields: {m_AnimationClips: [Idle]}\n" +
                               c.body,
                           error));
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
    }
    std::string error;
    EXPECT_FALSE(Build(std::string(kClips) + "  - {class: Mesh, layers: []}\n", error));
    EXPECT_NE(std::string::npos, error.find("only animator controllers have \"layers\"")) << error;
}

// The animation test data set's mainData holds a built controller: read from that file, its
// state machine plays the Go transition into the tree state and leaves it at its exit time.
TEST_F(ControllerSourceTest, TheTestDataSetsControllerSteps)
{
    std::error_code failed;
    std::filesystem::copy_file(QUARN_ANIMATION_TEST_MAIN_DATA, DataPath("mainData").c_str(), failed);
    ASSERT_FALSE(failed) << QUARN_ANIMATION_TEST_MAIN_DATA;
    // The controller is the twelfth entry of the source (ten managers and the clip first).
    AnimatorController* controller = dynamic_cast<AnimatorController*>(
        m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndFileID("mainData", 12)));
    ASSERT_NE(nullptr, controller);
    EXPECT_STREQ("Moves", controller->GetName());
    ASSERT_NE(nullptr, controller->GetAsset());
    EXPECT_EQ("Base.Wave", controller->StringFromID(HashName("Base.Wave")));

    Player player;
    player.clipLength = 1.5f;
    player.Bind(*controller->GetAsset());
    player.Step(0.3f);
    EXPECT_FLOAT_EQ(0.2f, player.output->m_Current.m_Time);
    player.SetBool("Go", true);
    player.Step(0.1f);
    EXPECT_TRUE(player.machine->m_InTransition);
    player.Step(0.375f);
    ASSERT_EQ(1u, player.machine->m_CurrentStateIndex);
    EXPECT_FALSE(player.GetBool("Go"));
    // Speed 2 over a 1.5 s tree: 0.75 s a pass; the exit time 0.75 is reached after 0.5625 s.
    const float start = player.output->m_Current.m_Time;
    ASSERT_LT(start, 0.75f);
    int steps = 0;
    while (!player.machine->m_InTransition && steps < 100)
    {
        player.Step(0.05f);
        ++steps;
    }
    EXPECT_EQ(0u, player.machine->m_NextStateIndex);
    EXPECT_NEAR(0.75f - start, steps * 0.05f / 0.75f, 0.05f / 0.75f + 1e-4f);
}
