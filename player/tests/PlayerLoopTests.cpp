#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/DelayedCallManager.h"
#include "core/EngineMessages.h"
#include "core/GameManager.h"
#include "foundation/tests/ConsoleCapture.h"
#include "player/BuildSettings.h"
#include "player/InputManager.h"
#include "player/PlayerLoop.h"
#include "player/PlayerSettings.h"
#include "player/TimeManager.h"
#include "player/tests/PlayerTestHelpers.h"

namespace
{
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

template <const char* Name>
void Record()
{
    Calls().push_back(Name);
}

#define PHASE(name) constexpr char k##name[] = #name;
PHASE(AnimatorFixedWrite)
PHASE(AnimatorFrameWrite)
PHASE(AnimatorFrameEvaluate)
PHASE(AnimatorFixedEvaluate)
PHASE(PhysicsFixedSimulate)
PHASE(PhysicsAfterFixedSteps)
PHASE(PhysicsTimeScaleZero)
PHASE(PhysicsRenderingFrame)
PHASE(PhysicsBeforeFixedSteps)
PHASE(Physics2DAfterFixedSteps)
PHASE(Physics2DFixedSimulate)
PHASE(Physics2DBeforeFixedSteps)
PHASE(NavigationUpdate)
PHASE(AnimationUpdate)
PHASE(ApplicationEvents)
PHASE(SendMessageQueue)
PHASE(GameCenterQueue)
PHASE(MouseEvents)
PHASE(CoroutineReleases)
PHASE(UpdateAllRenderers)
PHASE(ClearFrameList)
#undef PHASE
constexpr char kReleaseUnused15[] = "release unused 15";  // the textures' step of the frame
constexpr char kDelayed4[] = "delayed 4";
constexpr char kDelayed1[] = "delayed 1";
constexpr char kDelayed2[] = "delayed 2";
constexpr char kDelayed32[] = "delayed 32";

template <const char* Name>
void RecordDelayed(Object*, void*)
{
    Calls().push_back(Name);
}

double g_Now = 0.0;
double TestClock()
{
    return g_Now;
}

std::vector<std::string> g_Messages;
void RecordMessage(const EngineMessage& message, MessageData& data)
{
    g_Messages.push_back(std::string(message.GetName()) + "(" + std::to_string((int)data.data) + ")");
}

// A player with a time manager on a test clock, an input manager and build settings in their
// slots, the other owners' loop slots recording their names, and the message broadcast recording what it sends.
class PlayerLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetManagerAt(kTimeManager, m_Time.get());
        SetManagerAt(kInputManager, m_Input.get());
        SetManagerAt(kBuildSettingsManager, m_Build.get());
        SetManagerAt(kDelayedCallManager, m_Calls.get());
        InstallPlayerTimeSource();
        g_Now = 0.0;
        m_Time->SetClock(&TestClock);
        m_Time->ResetTime();

        const auto install = [](PlayerLoopSlot slot, PlayerLoopStep step) { InstallPlayerLoopStep(slot, "test", step); };
        install(PlayerLoopSlot::AnimatorFixedWrite, &Record<kAnimatorFixedWrite>);
        install(PlayerLoopSlot::AnimatorFrameWrite, &Record<kAnimatorFrameWrite>);
        install(PlayerLoopSlot::AnimatorFrameEvaluate, &Record<kAnimatorFrameEvaluate>);
        install(PlayerLoopSlot::AnimatorFixedEvaluate, &Record<kAnimatorFixedEvaluate>);
        install(PlayerLoopSlot::PhysicsFixedStep, &Record<kPhysicsFixedSimulate>);
        install(PlayerLoopSlot::PhysicsAfterFixedSteps, &Record<kPhysicsAfterFixedSteps>);
        install(PlayerLoopSlot::PhysicsTimeScaleZero, &Record<kPhysicsTimeScaleZero>);
        install(PlayerLoopSlot::PhysicsRenderingFrame, &Record<kPhysicsRenderingFrame>);
        install(PlayerLoopSlot::PhysicsBeforeFixedSteps, &Record<kPhysicsBeforeFixedSteps>);
        install(PlayerLoopSlot::Physics2DAfterFixedSteps, &Record<kPhysics2DAfterFixedSteps>);
        install(PlayerLoopSlot::Physics2DFixedStep, &Record<kPhysics2DFixedSimulate>);
        install(PlayerLoopSlot::Physics2DBeforeFixedSteps, &Record<kPhysics2DBeforeFixedSteps>);
        install(PlayerLoopSlot::Navigation, &Record<kNavigationUpdate>);
        install(PlayerLoopSlot::AnimationFixedStep, &Record<kAnimationUpdate>);
        install(PlayerLoopSlot::AnimationFrameStep, &Record<kAnimationUpdate>);
        install(PlayerLoopSlot::ApplicationMessages, &Record<kApplicationEvents>);
        install(PlayerLoopSlot::SendMessageQueue, &Record<kSendMessageQueue>);
        install(PlayerLoopSlot::GameCenterQueue, &Record<kGameCenterQueue>);
        install(PlayerLoopSlot::MouseEvents, &Record<kMouseEvents>);
        install(PlayerLoopSlot::CoroutineReleases, &Record<kCoroutineReleases>);
        install(PlayerLoopSlot::UpdateRenderers, &Record<kUpdateAllRenderers>);
        install(PlayerLoopSlot::ClearFrameList, &Record<kClearFrameList>);
        install(PlayerLoopSlot::ReleaseTemporaryRenderTextures, &Record<kReleaseUnused15>);
        GetPlayerServices().sendMessageToAllActiveGameObjects = &RecordMessage;
        // One call per delayed-call pass kind, due in every pass of its kind.
        const PPtr<Object> owner(m_Time.get());
        m_Calls->ScheduleCall(&RecordDelayed<kDelayed4>, owner, 0.0f, nullptr, -1.0f, nullptr,
                              DelayedCallManager::kRunStartupFrame);
        m_Calls->ScheduleCall(&RecordDelayed<kDelayed1>, owner, 0.0f, nullptr, -1.0f, nullptr,
                              DelayedCallManager::kRunFixedFrameRate);
        m_Calls->ScheduleCall(&RecordDelayed<kDelayed2>, owner, 0.0f, nullptr, -1.0f, nullptr,
                              DelayedCallManager::kRunDynamicFrameRate);
        m_Calls->ScheduleCall(&RecordDelayed<kDelayed32>, owner, 0.0f, nullptr, -1.0f, nullptr,
                              DelayedCallManager::kEndOfFrame);
        Calls().clear();
        g_Messages.clear();
    }

    void TearDown() override
    {
        ResetPlayerLoopSteps();
        GetPlayerServices() = PlayerServices();
        SetPlayerPause(kPlayerRunning);
        for (int slot : {kTimeManager, kInputManager, kBuildSettingsManager, kDelayedCallManager})
            SetManagerAt(slot, nullptr);
    }

    // One frame at the clock reading; the hooks it called, in order.
    std::vector<std::string> FrameAt(double now)
    {
        g_Now = now;
        Calls().clear();
        EXPECT_TRUE(PlayerLoop());
        return Calls();
    }

    ManagerFixture<TimeManager> m_Time;
    ManagerFixture<InputManager> m_Input;
    ManagerFixture<BuildSettings> m_Build;
    ManagerFixture<DelayedCallManager> m_Calls;
};

std::vector<std::string> FrameWithFixedSteps(int steps)
{
    std::vector<std::string> expected = {kReleaseUnused15, kDelayed4, kApplicationEvents};
    if (steps > 0)
    {
        expected.push_back(kPhysicsBeforeFixedSteps);
        expected.push_back(kPhysics2DBeforeFixedSteps);
    }
    for (int i = 0; i < steps; ++i)
        for (const char* step : {kAnimatorFixedEvaluate, kAnimationUpdate, kPhysicsFixedSimulate,
                                 kPhysics2DFixedSimulate, kAnimatorFixedWrite, kDelayed1})
            expected.push_back(step);
    for (const char* step : {kPhysicsAfterFixedSteps, kPhysics2DAfterFixedSteps, kMouseEvents, kNavigationUpdate, kDelayed2,
                             kAnimatorFrameEvaluate, kAnimationUpdate, kAnimatorFrameWrite, kDelayed2,
                             kUpdateAllRenderers, kPhysicsRenderingFrame, kSendMessageQueue, kDelayed32,
                             kCoroutineReleases, kGameCenterQueue, kClearFrameList})
        expected.push_back(step);
    return expected;
}
}

TEST_F(PlayerLoopTest, PhasesRunInFrameOrderWithTheFixedBodyOncePerDueStep)
{
    m_Time->SetFixedDeltaTime(0.02f);
    // The first frame keeps time 0 and runs the first fixed step; the second advances nominally.
    EXPECT_EQ(FrameAt(0.0), FrameWithFixedSteps(1));
    EXPECT_EQ(FrameAt(0.02), FrameWithFixedSteps(1));
    // 0.065 s of clock since the last frame: three steps are due; the before-hooks run once.
    EXPECT_EQ(FrameAt(0.085), FrameWithFixedSteps(3));
    // No time has passed: no step is due and none of the fixed-step hooks runs.
    EXPECT_EQ(FrameAt(0.085), FrameWithFixedSteps(0));
}

// The scripting host joins the frame through its hooks: mouse events only for a build whose
// scripts use them, after the fixed steps and before the navigation update.
TEST_F(PlayerLoopTest, MouseEventsReachTheScriptingHostOnlyWhenTheBuildUsesThem)
{
    const auto mouseEventsCount = [](const std::vector<std::string>& calls) {
        return std::count(calls.begin(), calls.end(), std::string(kMouseEvents));
    };
    m_Build->usesOnMouseEvents = false;
    EXPECT_EQ(mouseEventsCount(FrameAt(0.0)), 0);
    m_Build->usesOnMouseEvents = true;
    const std::vector<std::string> calls = FrameAt(0.02);
    EXPECT_EQ(mouseEventsCount(calls), 1);
    const auto at = std::find(calls.begin(), calls.end(), std::string(kMouseEvents));
    ASSERT_NE(at, calls.end());
    EXPECT_EQ(at[-1], kPhysics2DAfterFixedSteps);
    EXPECT_EQ(at[1], kNavigationUpdate);
}

TEST_F(PlayerLoopTest, FrozenTimeScaleCallsTheTimeScaleZeroHookAfterTheFrameStartPasses)
{
    m_Time->SetTimeScale(0.0f);
    const std::vector<std::string> calls = FrameAt(0.0);
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], kReleaseUnused15);
    EXPECT_EQ(calls[1], kDelayed4);
    EXPECT_EQ(calls[2], kPhysicsTimeScaleZero);
    EXPECT_EQ(calls[3], kApplicationEvents);
}

TEST_F(PlayerLoopTest, RecursiveCallIsLoggedOnceAndIgnored)
{
    static int nested = 0;
    static bool nestedResult = false;
    InstallPlayerLoopStep(PlayerLoopSlot::Navigation, "test", [] {
        ++nested;
        nestedResult = PlayerLoop();
    });
    ConsoleCapture console;
    EXPECT_TRUE(PlayerLoop());
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(nestedResult);
    EXPECT_EQ(console.CountContaining("PlayerLoop called recursively!"), 1u);
    // The guard is released: the next frame runs normally.
    EXPECT_TRUE(PlayerLoop());
    EXPECT_EQ(nested, 2);
}

TEST_F(PlayerLoopTest, PausingTwiceSendsOnePauseMessageAndResumeFromSilentPauseSendsFalse)
{
    SetPlayerPause(kPlayerPaused);
    SetPlayerPause(kPlayerPaused);
    EXPECT_EQ(g_Messages, std::vector<std::string>({"OnApplicationPause(1)"}));
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    // 1 cannot replace 2.
    SetPlayerPause(kPlayerPausedWithoutNotification);
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    SetPlayerPause(kPlayerRunning);
    // 0 -> 1 is silent; 1 -> 0 tells the scripts the player runs again.
    SetPlayerPause(kPlayerPausedWithoutNotification);
    EXPECT_EQ(GetPlayerPause(), kPlayerPausedWithoutNotification);
    SetPlayerPause(kPlayerRunning);
    EXPECT_EQ(g_Messages,
              std::vector<std::string>({"OnApplicationPause(1)", "OnApplicationPause(0)", "OnApplicationPause(0)"}));
}

TEST_F(PlayerLoopTest, PauseIsIgnoredBeforeTheBuildSettingsExist)
{
    SetManagerAt(kBuildSettingsManager, nullptr);
    SetPlayerPause(kPlayerPaused);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_TRUE(g_Messages.empty());
}

TEST_F(PlayerLoopTest, WhilePausedFramesAndInputTicksDoNothingAndTimeStandsStill)
{
    static int ticks = 0;
    InstallPlayerLoopStep(PlayerLoopSlot::TouchInput, "test", [] { ++ticks; });
    RunFrame();
    InputTick();
    const int frames = m_Time->GetFrameCount();
    EXPECT_EQ(ticks, 1);
    SetPlayerPaused(true);
    RunFrame();
    InputTick();
    EXPECT_EQ(m_Time->GetFrameCount(), frames);
    EXPECT_EQ(ticks, 1);
    SetPlayerPaused(false);
    RunFrame();
    EXPECT_EQ(m_Time->GetFrameCount(), frames + 1);
}

TEST_F(PlayerLoopTest, TargetFrameRateStartsUnsetClampsOnlyForStartAndReachesTheDisplayLink)
{
    static std::vector<int> rates;
    GetPlayerServices().setDisplayLinkFrameRate = [](int rate) { rates.push_back(rate); };
    EXPECT_EQ(GetTargetFrameRate(), -1);
    struct Case
    {
        int target;
        int clamped;
    };
    for (const Case& c : {Case{-1, 30}, Case{0, 30}, Case{1, 1}, Case{45, 45}, Case{60, 60}, Case{120, 60}})
    {
        SetTargetFrameRate(c.target);
        EXPECT_EQ(GetTargetFrameRate(), c.target);
        EXPECT_EQ(GetClampedTargetFrameRate(), c.clamped) << c.target;
    }
    EXPECT_EQ(rates, std::vector<int>({-1, 0, 1, 45, 60, 120}));
    SetTargetFrameRate(-1);
}

TEST(PlayerLoopMouse, InsideTheScreenIncludesBothFarEdges)
{
    struct Case
    {
        float x, y;
        bool inside;
    };
    for (const Case& c : {Case{0, 0, true}, Case{320, 480, true}, Case{320.5f, 10, false}, Case{-0.5f, 10, false},
                          Case{10, 481, false}, Case{10, -1, false}})
        EXPECT_EQ(IsMouseInsideScreen(c.x, c.y, 320, 480), c.inside) << c.x << "," << c.y;
}

TEST_F(PlayerLoopTest, RunInBackgroundIsThePlayerSettingAndTurningItOnResumes)
{
    EXPECT_FALSE(GetRunInBackground());
    SetRunInBackground(true);  // no player settings yet: nothing to store
    EXPECT_FALSE(GetRunInBackground());

    ManagerFixture<PlayerSettings> settings;
    SetManagerAt(kPlayerSettingsManager, settings.get());
    settings->runInBackground = false;
    SetPlayerPause(kPlayerPaused);
    SetRunInBackground(true);
    EXPECT_TRUE(GetRunInBackground());
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    // Unchanged: nothing happens, not even a resume.
    SetPlayerPause(kPlayerPaused);
    SetRunInBackground(true);
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    SetManagerAt(kPlayerSettingsManager, nullptr);
}

// The table itself: every slot has its own name; an owner's removal takes out only its own step;
// the reset gives the player's slots back their steps and empties the others.
TEST(PlayerLoopTable, SlotsAreNamedOnceAndRemovalTakesOutOnlyTheOwnersStep)
{
    std::vector<std::string> names;
    for (int i = 0; i < kPlayerLoopSlotCount; ++i)
    {
        const std::string name = GetPlayerLoopSlotName((PlayerLoopSlot)i);
        EXPECT_FALSE(name.empty()) << i;
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
        names.push_back(name);
        // The player's own slots hold its steps from the start; every other slot starts empty.
        const PlayerLoopStepEntry entry = GetPlayerLoopStep((PlayerLoopSlot)i);
        const bool players = std::string(GetPlayerLoopSlotOwner((PlayerLoopSlot)i)) == "player";
        EXPECT_EQ(entry.step != nullptr, players) << name;
        if (players)
        {
            EXPECT_STREQ(entry.owner, "player") << name;
        }
    }
    EXPECT_STREQ(GetPlayerLoopSlotName(PlayerLoopSlot::TouchInput), "TouchInput");
    EXPECT_STREQ(GetPlayerLoopSlotName(PlayerLoopSlot::Count), "");

    static int first = 0, second = 0;
    const PlayerLoopStep firstStep = [] { ++first; };
    const PlayerLoopStep secondStep = [] { ++second; };
    InstallPlayerLoopStep(PlayerLoopSlot::Navigation, "navigation", firstStep);
    InstallPlayerLoopStep(PlayerLoopSlot::Navigation, "test", secondStep);
    // The first owner's clean-up runs after the second installed: the second's step stays.
    RemovePlayerLoopStep(PlayerLoopSlot::Navigation, firstStep);
    EXPECT_STREQ(GetPlayerLoopStep(PlayerLoopSlot::Navigation).owner, "test");
    RunPlayerLoopSlot(PlayerLoopSlot::Navigation);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    RemovePlayerLoopStep(PlayerLoopSlot::Navigation, secondStep);
    EXPECT_EQ(GetPlayerLoopStep(PlayerLoopSlot::Navigation).step, nullptr);
    EXPECT_EQ(GetPlayerLoopStep(PlayerLoopSlot::Navigation).owner, nullptr);

    InstallPlayerLoopStep(PlayerLoopSlot::Time, "test", firstStep);
    InstallPlayerLoopStep(PlayerLoopSlot::Cameras, "test", secondStep);
    ResetPlayerLoopSteps();
    EXPECT_STREQ(GetPlayerLoopStep(PlayerLoopSlot::Time).owner, "player");
    EXPECT_NE(GetPlayerLoopStep(PlayerLoopSlot::Time).step, firstStep);
    EXPECT_EQ(GetPlayerLoopStep(PlayerLoopSlot::Cameras).step, nullptr);
}
