#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/DelayedCallManager.h"
#include "core/EngineMessages.h"
#include "core/GameManager.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/screen/ScreenManager.h"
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
    // No graphics device: the cloth step (PhysicsRenderingFrame) waits for a valid one.
    for (const char* step : {kPhysicsAfterFixedSteps, kPhysics2DAfterFixedSteps, kMouseEvents, kNavigationUpdate, kDelayed2,
                             kAnimatorFrameEvaluate, kAnimationUpdate, kAnimatorFrameWrite, kDelayed2,
                             kUpdateAllRenderers, kSendMessageQueue, kDelayed32, kClearFrameList,
                             kCoroutineReleases, kGameCenterQueue})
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

// The frame's numbered steps, each slot of the table against the step it is (or, for a slot the
// numbered list does not have, the step it follows). Read with the table: a slot added, removed
// or moved fails here until this list says where it belongs, so that moving one is a decision.
namespace
{
struct NumberedSlot
{
    const char* slot;
    int step;  // 0: before the frame (the display-link tick's input, InputTick)
    int sub;   // the sub-step of step 14 (the fixed steps) and of 35 (RenderFrame); else 0
    // Not a step of the list: what the slot adds, after step.sub.
    const char* addition = nullptr;
};

constexpr NumberedSlot kNumberedSlots[] = {
    {"MotionSensors", 0, 0},
    {"TouchInput", 0, 0},
    {"MouseInsideScreen", 4, 0},
    {"Time", 5, 0},
    {"WebRequests", 5, 0, "web requests move on and run their callbacks"},
    {"StreamedLevels", 6, 0},
    {"PreloadIntegration", 7, 0},
    {"BecameInvisible", 8, 0},
    {"ReleaseTemporaryRenderTextures", 9, 0},
    {"TextLayoutPurge", 9, 0},
    {"InputAxes", 10, 0},
    {"StartupFramePass", 11, 0},
    {"PhysicsTimeScaleZero", 12, 0},
    {"ApplicationMessages", 13, 0},
    {"PhysicsBeforeFixedSteps", 14, 1},
    {"Physics2DBeforeFixedSteps", 14, 1},
    {"FixedAudio", 14, 2},
    {"FixedUpdate", 14, 3},
    {"AnimatorFixedEvaluate", 14, 4},
    {"AnimationFixedStep", 14, 4},
    {"PhysicsFixedStep", 14, 5},
    {"Physics2DFixedStep", 14, 5},
    {"AnimatorFixedWrite", 14, 6},
    {"FixedDelayedCalls", 14, 7},
    {"PhysicsAfterFixedSteps", 15, 0},
    {"Physics2DAfterFixedSteps", 15, 0},
    {"InputResetBeforeScripts", 16, 0},
    {"GUIEvents", 17, 0},
    {"MouseEvents", 18, 0},
    {"Navigation", 19, 0},
    {"Update", 20, 0},
    {"UpdateDelayedCalls", 21, 0},
    {"AnimatorFrameEvaluate", 22, 0},
    {"AnimationFrameStep", 22, 0},
    {"AnimatorFrameWrite", 22, 0},
    {"Networking", 23, 0},
    {"ParticlesBeginUpdate", 24, 0},
    {"LateUpdate", 25, 0},
    {"LateUpdateDelayedCalls", 26, 0},
    {"Audio", 27, 0},
    {"TimedParticles", 28, 0},
    {"PhysicsRenderingFrame", 29, 0},
    {"ParticlesEndUpdate", 30, 0},
    {"UpdateRenderers", 30, 0},
    {"SkinnedMeshes", 31, 0},
    {"SendMessageQueue", 32, 0},
    {"UpdateManager", 33, 0},
    {"VideoTextures", 34, 0},
    {"ResetGrabTextures", 35, 2, "last frame's grab textures are forgotten before the cameras draw"},
    {"OffscreenCameras", 35, 3},
    {"Cameras", 35, 3},
    {"GUIRepaint", 35, 4},
    {"FrameDrawn", 35, 4, "the shell's statistics over the drawn frame"},
    {"EndOfFramePass", 36, 0},
    {"Present", 37, 0},
    {"ClearFrameList", 38, 0},
    {"ScreenRequests", 39, 0},
    {"InputNewFrame", 40, 0},  // with 41, the reset the scripts asked for
    {"MemoryFrameEnd", 42, 0},
    {"CoroutineReleases", 42, 0, "coroutines the finalizer thread released are freed"},
    {"PreferencesSync", 42, 0, "what the frame stored in the preferences reaches disk"},
    {"GameCenterQueue", 43, 0},
    {"ResetFrameStats", 44, 0},
    {"ParticleDigest", 45, 0, "the test tooling's, after the frame"},
    {"ClothDigest", 45, 0, "the test tooling's, after the frame"},
    {"FrameStepList", 45, 0, "the test tooling's, after the frame"},
};

// The numbered steps no slot holds: the code around the walk does them, or nothing does.
constexpr int kStepsOutsideTheTable[] = {
    1,   // the recursion guard (PlayerLoop)
    2,   // the device check (PlayerLoop)
    3,   // finished procedural textures: no slot; nothing integrates them during the frame
    35,  // RenderFrame's device check and retry (RenderFrame), then its slots
    41,  // the reset request, in InputNewFrame's step
    45,  // the guard released (PlayerLoop)
};
}

TEST(PlayerLoopTable, SlotsFollowTheFramesNumberedSteps)
{
    constexpr int rows = (int)(sizeof(kNumberedSlots) / sizeof(kNumberedSlots[0]));
    ASSERT_EQ(rows, kPlayerLoopSlotCount) << "a slot was added or removed: give it its step here";
    std::vector<bool> numbered(46, false);
    for (int i = 0; i < kPlayerLoopSlotCount; ++i)
    {
        const NumberedSlot& row = kNumberedSlots[i];
        EXPECT_STREQ(GetPlayerLoopSlotName((PlayerLoopSlot)i), row.slot) << "slot " << i;
        if (i > 0)
        {
            const NumberedSlot& before = kNumberedSlots[i - 1];
            EXPECT_TRUE(before.step < row.step || (before.step == row.step && before.sub <= row.sub))
                << row.slot << " (step " << row.step << "." << row.sub << ") runs after " << before.slot
                << " (step " << before.step << "." << before.sub << ")";
        }
        if (row.addition == nullptr && row.step > 0)
            numbered[row.step] = true;
    }
    for (int step : kStepsOutsideTheTable)
        numbered[step] = true;
    for (int step = 1; step <= 45; ++step)
        EXPECT_TRUE(numbered[step]) << "step " << step << " has no slot and is not said to be done elsewhere";
}

// The mouse position against the screen's size reaches the screen manager once a frame.
namespace
{
class MouseInsideRecordingScreen : public ScreenManager
{
public:
    void SetMouseInsideScreen(bool inside) override { Told().push_back(inside); }
    static std::vector<bool>& Told()
    {
        static std::vector<bool> told;
        return told;
    }
};
}

TEST_F(PlayerLoopTest, TheMouseInsideStepTellsTheScreenManagerEachFrame)
{
    SetScreenManagerFactory([]() -> ScreenManager* { return new MouseInsideRecordingScreen(); });
    InitScreenManager();
    GetScreenManager().SetScreenSize(320.0f, 480.0f);
    MouseInsideRecordingScreen::Told().clear();
    for (const auto& [x, y] : {std::pair{320.0f, 480.0f}, std::pair{321.0f, 10.0f}, std::pair{0.0f, 0.0f}})
    {
        m_Input->m_MousePosition[0] = x;
        m_Input->m_MousePosition[1] = y;
        PlayerLoop();
    }
    EXPECT_EQ(MouseInsideRecordingScreen::Told(), std::vector<bool>({true, false, true}));
    CleanupScreenManager();
    SetScreenManagerFactory(nullptr);
    UpdateMouseInsideScreen();  // no screen manager: nothing to tell
    EXPECT_EQ(MouseInsideRecordingScreen::Told().size(), 3u);
}

// A frame over a device that is lost at a chosen step: the steps that need a valid device (cloth,
// skinning, video textures, the drawing) are skipped from there, the drawing tries to bring the
// device back first, and a device lost before the frame skips all of it.
namespace
{
class LosableDevice : public GfxDeviceGLES20
{
public:
    bool IsValidState() override { return valid; }
    bool HandleInvalidState() override
    {
        ++recoveryRequests;
        if (recovery == kRecovers)
            valid = true;
        return recovery != kStaysLost;
    }
    enum Recovery
    {
        kStaysLost,
        kRecovers,
        kSaysItRecovered,  // answers true and stays invalid
    };
    bool valid = true;
    Recovery recovery = kStaysLost;
    int recoveryRequests = 0;
};

LosableDevice* g_Device = nullptr;
PlayerLoopSlot g_LoseAt = PlayerLoopSlot::Count;
std::vector<std::string> g_DeviceSteps;

template <PlayerLoopSlot slot>
void RecordAndMaybeLose()
{
    g_DeviceSteps.push_back(GetPlayerLoopSlotName(slot));
    if (slot == g_LoseAt)
        g_Device->valid = false;
}

class PlayerLoopDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.Create(16, 16)) << m_Context.GetError();
        ConsoleCapture quiet;
        InitGraphicsCapsGLES20(gGraphicsCaps);
        g_Device = new LosableDevice();
        SetGfxDevice(g_Device);
        Install<PlayerLoopSlot::Time>();
        Install<PlayerLoopSlot::TimedParticles>();
        Install<PlayerLoopSlot::PhysicsRenderingFrame>();
        Install<PlayerLoopSlot::ParticlesEndUpdate>();
        Install<PlayerLoopSlot::UpdateRenderers>();
        Install<PlayerLoopSlot::SkinnedMeshes>();
        Install<PlayerLoopSlot::UpdateManager>();
        Install<PlayerLoopSlot::VideoTextures>();
        Install<PlayerLoopSlot::Cameras>();
        Install<PlayerLoopSlot::GUIRepaint>();
        Install<PlayerLoopSlot::EndOfFramePass>();
        Install<PlayerLoopSlot::ClearFrameList>();
        Install<PlayerLoopSlot::GameCenterQueue>();
    }
    void TearDown() override
    {
        ResetPlayerLoopSteps();
        SetGfxDevice(nullptr);
        delete g_Device;
        g_Device = nullptr;
        g_LoseAt = PlayerLoopSlot::Count;
        g_DeviceSteps.clear();
        m_Context.Destroy();
    }
    template <PlayerLoopSlot slot>
    static void Install()
    {
        InstallPlayerLoopStep(slot, "test", &RecordAndMaybeLose<slot>);
    }

    HeadlessGLContext m_Context;
};

// Every recorded step but the ones named.
std::vector<std::string> StepsWithout(std::initializer_list<const char*> skipped)
{
    std::vector<std::string> steps;
    for (const char* step : {"Time", "TimedParticles", "PhysicsRenderingFrame", "ParticlesEndUpdate", "UpdateRenderers",
                             "SkinnedMeshes", "UpdateManager", "VideoTextures", "Cameras", "GUIRepaint",
                             "EndOfFramePass", "ClearFrameList", "GameCenterQueue"})
        if (std::find_if(skipped.begin(), skipped.end(), [&](const char* s) { return std::string(s) == step; }) ==
            skipped.end())
            steps.push_back(step);
    return steps;
}
}

TEST_F(PlayerLoopDeviceTest, DeviceLostDuringTheFrameSkipsTheStepsThatNeedIt)
{
    const std::string frameLine = "Skipped frame because GfxDevice is in invalid state (device lost)";
    const std::string renderLine = "Skipped rendering frame because GfxDevice is in invalid state (device lost)";
    const auto drawing = {"Cameras", "GUIRepaint"};
    struct Case
    {
        const char* name;
        bool lostBeforeTheFrame;
        PlayerLoopSlot loseAt;
        LosableDevice::Recovery recovery;
        bool frameRuns;
        std::vector<std::string> steps;
        std::vector<std::string> lines;
        int recoveryRequests;
    };
    const Case cases[] = {
        {"never lost", false, PlayerLoopSlot::Count, LosableDevice::kStaysLost, true, StepsWithout({}), {}, 0},
        {"lost before the frame", true, PlayerLoopSlot::Count, LosableDevice::kStaysLost, false, {}, {frameLine}, 1},
        {"lost before the frame, back at once", true, PlayerLoopSlot::Count, LosableDevice::kRecovers, true,
         StepsWithout({}), {}, 1},
        {"lost at the timed particles", false, PlayerLoopSlot::TimedParticles, LosableDevice::kStaysLost, true,
         StepsWithout({"PhysicsRenderingFrame", "SkinnedMeshes", "VideoTextures", "Cameras", "GUIRepaint"}),
         {renderLine}, 1},
        {"lost by the cloth step", false, PlayerLoopSlot::PhysicsRenderingFrame, LosableDevice::kStaysLost, true,
         StepsWithout({"SkinnedMeshes", "VideoTextures", "Cameras", "GUIRepaint"}), {renderLine}, 1},
        {"lost at the renderers' update", false, PlayerLoopSlot::UpdateRenderers, LosableDevice::kStaysLost, true,
         StepsWithout({"SkinnedMeshes", "VideoTextures", "Cameras", "GUIRepaint"}), {renderLine}, 1},
        {"lost at the update manager", false, PlayerLoopSlot::UpdateManager, LosableDevice::kStaysLost, true,
         StepsWithout({"VideoTextures", "Cameras", "GUIRepaint"}), {renderLine}, 1},
        {"lost by the video textures", false, PlayerLoopSlot::VideoTextures, LosableDevice::kStaysLost, true,
         StepsWithout(drawing), {renderLine}, 1},
        // The drawing asks the device back; the video textures before it only look.
        {"lost at the update manager, back when drawing", false, PlayerLoopSlot::UpdateManager,
         LosableDevice::kRecovers, true, StepsWithout({"VideoTextures"}), {}, 1},
        {"says it recovered and stays lost", false, PlayerLoopSlot::UpdateManager, LosableDevice::kSaysItRecovered,
         true, StepsWithout({"VideoTextures", "Cameras", "GUIRepaint"}), {renderLine}, kRenderFrameRecoveries},
        // Lost once drawn: the rest of the frame goes on; the next frame's start finds it.
        {"lost by the GUI's repaint", false, PlayerLoopSlot::GUIRepaint, LosableDevice::kStaysLost, true,
         StepsWithout({}), {}, 0},
    };
    for (const Case& c : cases)
    {
        g_Device->valid = !c.lostBeforeTheFrame;
        g_Device->recovery = c.recovery;
        g_Device->recoveryRequests = 0;
        g_LoseAt = c.loseAt;
        g_DeviceSteps.clear();
        ConsoleCapture console;
        EXPECT_EQ(PlayerLoop(), c.frameRuns) << c.name;
        EXPECT_EQ(g_DeviceSteps, c.steps) << c.name;
        std::vector<std::string> lines;
        for (const std::string& text : console.Texts())
            lines.push_back(text.substr(0, text.find('\n')));  // the message, without where it was logged
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(g_Device->recoveryRequests, c.recoveryRequests) << c.name;
        EXPECT_FALSE(g_Device->IsInsideFrame()) << c.name;  // the frame's end closed what it began
    }
}
