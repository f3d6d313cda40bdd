// What the data builder wrote into this data set's mainData, read back: the animator controller
// and the humanoid avatar of its sources. The engine runs for the whole process, as in the tool.
#include <gtest/gtest.h>

#include <filesystem>

#include "animation/AnimatorController.h"
#include "animation/Avatar.h"
#include "animation/NameHash.h"
#include "animation/kinerva/Human.h"
#include "animation/kinerva/tests/ControllerTestSupport.h"
#include "core/EngineRuntime.h"
#include "core/serialize/tests/SerializeTestSupport.h"

using namespace kinerva;
using namespace kinerva_test;

namespace
{
class EngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { StartEngineRuntime(); }
    void TearDown() override { StopEngineRuntime(); }
};

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

// Each test reads the data set's mainData from a copy in its own data folder.
class BuiltDataTest : public SerializeTest
{
protected:
    void SetUp() override
    {
        SerializeTest::SetUp();
        std::error_code failed;
        std::filesystem::copy_file(QUARN_ANIMATION_TEST_MAIN_DATA, DataPath("mainData").c_str(), failed);
        ASSERT_FALSE(failed) << QUARN_ANIMATION_TEST_MAIN_DATA;
    }
};

// The names say which of the builder's sources wrote what is read.
class ControllerSourceTest : public BuiltDataTest
{
};

class AvatarSourceTest : public BuiltDataTest
{
protected:
    // The last avatar of a built file (the sources list theirs last; only the settings managers the
    // build adds come after it).
    Avatar* LastAvatar(const char* file)
    {
        for (int fileID = 64; fileID > 0; --fileID)
            if (Avatar* avatar = dynamic_cast<Avatar*>(
                    m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndFileID(file, fileID))))
                return avatar;
        return nullptr;
    }
};
}  // namespace

// The animation test data set's mainData holds a built controller: read from that file, its
// state machine plays the Go transition into the tree state and leaves it at its exit time.
TEST_F(ControllerSourceTest, TheTestDataSetsControllerSteps)
{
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

// The animation test data set's mainData holds a built humanoid avatar: read from that file it
// passes CheckConsistency unchanged, is humanoid and has no root motion.
TEST_F(AvatarSourceTest, TheTestDataSetsAvatarIsHumanoid)
{
    Avatar* avatar = LastAvatar("mainData");
    ASSERT_NE(avatar, nullptr);
    EXPECT_STREQ(avatar->GetName(), "Body");
    ASSERT_NE(avatar->GetAsset(), nullptr);
    const OffsetArray<int32_t>& indices = avatar->GetAsset()->m_HumanSkeletonIndexArray;
    const int32_t* before = indices.m_Data.Get();
    const uint32_t count = indices.m_Count;
    avatar->CheckConsistency();
    EXPECT_EQ(indices.m_Data.Get(), before);
    EXPECT_EQ(indices.m_Count, count);
    EXPECT_TRUE(avatar->IsHuman());
    EXPECT_FALSE(avatar->HasRootMotion());
    EXPECT_EQ(avatar->GetAsset()->m_Human->m_HumanBoneIndex[kLeftFoot] >= 0, true);
}
