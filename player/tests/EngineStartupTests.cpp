/*
 * Checks the screen set-up from the player settings, the quit path of a frame, failing starts of
 * the managed runtime and the loading of the first level. The code under test finds its managers
 * through global slots, so a test fills the slots and hooks before calling the entry point. The
 * quit and runtime tests end the process, so they run as death tests and their changes to globals
 * are lost with the child.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "core/EngineMessages.h"
#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "gfx/screen/ScreenManager.h"
#include "player/BuildSettings.h"
#include "player/EngineStartup.h"
#include "player/InputManager.h"
#include "player/LevelSwitching.h"
#include "player/PreloadManager.h"
#include "player/TimeManager.h"
#include "player/tests/FakeLevelPersistence.h"
#include "player/PlayerLoop.h"
#include "player/PlayerSettings.h"
#include "player/tests/PlayerTestHelpers.h"

using Quarn::GameObject;

namespace
{
class ScreenSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitScreenManager();
        SetManagerAt(kPlayerSettingsManager, m_Settings.get());
    }
    void TearDown() override
    {
        // Done here because m_Settings is destroyed only after TearDown returns, and the slot must
        // not outlive it. Resetting the hooks drops any lambda a test installed, so later tests
        // start without it.
        SetManagerAt(kPlayerSettingsManager, nullptr);
        GetScreenManagerHooks() = ScreenManagerHooks();
        CleanupScreenManager();
    }
    ManagerFixture<PlayerSettings> m_Settings;
};
}

TEST_F(ScreenSetupTest, DefaultOrientationSettingMapsToTheRequestedOrientation)
{
    struct Case
    {
        int setting;
        int requested;
    };
    // 5 and -1 leave the previous request (here 3) in place.
    for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{2, 4}, Case{3, 3}, Case{4, 5}, Case{5, 3}, Case{-1, 3}})
    {
        // Starting each case from 3 keeps a result from leaking into the next one: after setting 4
        // gives 5, setting 5 must still find 3.
        GetScreenManager().SetRequestedOrientation(3);
        m_Settings->defaultScreenOrientation = c.setting;
        SetupScreenManagerFromPlayerSettings();
        EXPECT_EQ(GetScreenManager().GetRequestedOrientation(), c.requested) << c.setting;
    }
}

TEST_F(ScreenSetupTest, AllowedOrientationsFollowTheAutorotationFlagsAndAskForAnAttempt)
{
    static int attempts = 0;
    GetScreenManagerHooks().markAllowedOrientationsChanged = [] { ++attempts; };
    m_Settings->allowedAutorotateToPortrait = true;
    m_Settings->allowedAutorotateToPortraitUpsideDown = false;
    m_Settings->allowedAutorotateToLandscapeRight = false;
    m_Settings->allowedAutorotateToLandscapeLeft = true;
    SetupScreenManagerFromPlayerSettings();
    // The two enabled flags contribute the bits 1 and 4, so the mask is 5; a bit from either
    // disabled flag would make the comparison fail.
    EXPECT_EQ(GetScreenManager().GetAllowedOrientations(), 1 | 4);
    EXPECT_GE(attempts, 1);
}

namespace
{
bool g_QuitMessageSeen = false;
void CancelQuitInScripts(const EngineMessage& message, MessageData&)
{
    // Messages are told apart by address, not by content, so the sender has to pass the
    // kApplicationQuit object itself.
    if (&message == &kApplicationQuit)
    {
        g_QuitMessageSeen = true;
        std::fprintf(stderr, "scripts saw OnApplicationQuit\n");
        GetInputManager().CancelQuitApplication();
    }
}
}

TEST(PlayerQuitDeathTest, AScriptsQuitRequestCleansUpAndExitsWithZeroEvenWhenScriptsCancelIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // RunFrame is expected not to return: the handler sees the quit message and cancels the
    // request, yet the static clean-up still follows and the child exits with 0. If it did return,
    // the child would exit with 3 and fail the status check.
    EXPECT_EXIT(
        {
            ManagerFixture<PlayerSettings> settings;
            ManagerFixture<InputManager> input;
            ManagerFixture<BuildSettings> build;
            SetManagerAt(kPlayerSettingsManager, settings.get());
            SetManagerAt(kInputManager, input.get());
            SetManagerAt(kBuildSettingsManager, build.get());
            GetPlayerServices().sendMessageToAllActiveGameObjects = &CancelQuitInScripts;
            GetPlayerServices().runtimeStaticCleanup = [] {
                std::fprintf(stderr, "static clean-up after the %s\n",
                             g_QuitMessageSeen ? "quit message" : "frame");
            };
            input->QuitApplication();
            RunFrame();
            std::fprintf(stderr, "still running\n");
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "scripts saw OnApplicationQuit\nstatic clean-up after the quit message\n");
}

// The player starts the managed runtime only through the scripting host's hook, over the bundle's
// Data/Managed folder; without the hook, or when the runtime will not start, the start-up ends
// with the runtime's failure line and status 1.
TEST(EngineStartupDeathTest, TheManagedRuntimeStartsThroughTheScriptingHookOrTheStartFails)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Death tests match only stderr, so stdout is redirected there to catch the failure line on
    // either stream. Flushing first keeps earlier buffered text from landing ahead of the line
    // anchored by ^.
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            dup2(2, 1);
            GetPlayerServices().startRuntime = nullptr;
            StartEngine("/nowhere/Quarn.app");
        },
        ::testing::ExitedWithCode(1), "^   mono intialization failed\n");
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            dup2(2, 1);
            GetPlayerServices().startRuntime = [](const std::vector<EngineString>& folders,
                                                  const EngineString& config) {
                std::fprintf(stderr, "runtime over %s (%zu) config %s\n", folders[0].c_str(), folders.size(),
                             config.c_str());
                return false;
            };
            StartEngine("/nowhere/Quarn.app");
        },
        ::testing::ExitedWithCode(1),
        "^runtime over /nowhere/Quarn.app/Data/Managed \\(1\\) config /nowhere/Quarn.app/Data/Managed\n"
        "   mono intialization failed\n");
}

namespace
{
double g_Clock = 5.0;
double StartupClock()
{
    return g_Clock;
}
}

TEST(LoadFirstLevel, MainDataIsFullyIntegratedAsLevelZeroAndTimeRestartsAtZero)
{
    InitMessageHandlerTable();
    BuildMessageHandlerTable();
    // As engine initialisation does: the manager table's rebuild needs each slot's class.
    InitManagerClassIDs();
    FakeLevelPersistence persistence;
    persistence.files["mainData"] = {{1, GameObject::kClassID}, {2, Transform::kClassID}};
    persistence.link = [](const std::string& path, std::map<int32_t, Object*>& objects) {
        if (path != "mainData" || objects.count(1) == 0)
            return;
        GameObject* gameObject = static_cast<GameObject*>(objects[1]);
        gameObject->SetName("Title");
        // Ties local object 2, the Transform, to local object 1, the GameObject, so that the path
        // lookup for Title can later return a Transform.
        gameObject->AppendComponentRaw(static_cast<Quarn::Component*>(objects[2]));
        gameObject->SetSelfActiveInternal(true);
    };
    ManagerFixture<TimeManager> time;
    SetManagerAt(kTimeManager, time.get());
    time->SetClock(&StartupClock);
    time->ResetTime();
    // Half a second passes, from 5.0 to 5.5, and two updates run, so the zero time and frame count
    // expected later have to come from the load.
    g_Clock = 5.5;
    time->Update();
    time->Update();
    // Starting from -1 means the level 0 checked below cannot be a leftover.
    ResetLevelState(-1);

    LoadFirstLevel();

    // Nothing asynchronous is left, and the main data's scene is in place.
    EXPECT_FALSE(GetPreloadManager().IsLoading());
    Transform* title = FindGameObjectByPath("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->GetGameObject().IsActiveInHierarchy());
    EXPECT_EQ(GetLoadedLevel(), 0);
    // The table rebuild keeps the live time manager in its slot.
    EXPECT_EQ(GetTimeManagerPtr(), time.get());
    EXPECT_EQ(time->GetCurTime(), 0.0);
    EXPECT_EQ(time->GetFrameCount(), 0);

    ReleasePreloadManager();
    // The rebuild made the other managers from code: they go with the test.
    for (int slot = 0; slot < kManagerCount; ++slot)
        if (GameManager* manager = GetManagerPtrAt(slot); manager != nullptr && manager != time.get())
            DeleteObject(manager);
    // The slots are emptied only after the loop above, which needs them to find the managers. The
    // time manager's slot is cleared too, before its fixture goes out of scope.
    for (int slot = 0; slot < kManagerCount; ++slot)
        SetManagerAt(slot, nullptr);
    // And so does the main data's scene.
    GameObject* titleObject = &title->GetGameObject();
    DeleteObject(title);
    DeleteObject(titleObject);
}
