/*
 * Exercises the screen manager's shared logic without a window, with a subclass that records calls
 * to the platform overrides. Requests are stored first and take effect in ApplyRequests, so the
 * tests check both the recorded calls and that the stored request is cleared. The later tests work
 * on the global instance and its hooks, and each has to clean these up because they outlast the
 * test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gfx/screen/ScreenManager.h"

namespace
{
// Records the calls the base class makes on the platform's overrides.
class RecordingScreen : public ScreenManager
{
public:
    // Success is reported without changing the stored size or full-screen state, so the recorded
    // call is the only trace of a switch.
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override
    {
        calls.push_back({width, height, fullscreen, refreshRate});
        return true;
    }
    void SetShowCursor(bool show) override { shownCursor.push_back(show); }
    bool GetShowCursor() const override { return false; }
    void SetWindowFlagA(bool v) override { flagA.push_back(v); }
    void SetFullscreenState(bool fullscreen) { m_IsFullscreen = fullscreen; }

    struct Call
    {
        int width, height;
        bool fullscreen;
        int refresh;
    };
    std::vector<Call> calls;
    std::vector<bool> shownCursor;
    std::vector<bool> flagA;
};

TEST(ScreenManager, StartState)
{
    ScreenManager screen;
    EXPECT_EQ(0, screen.GetWidth());
    EXPECT_EQ(kPortrait, screen.GetScreenOrientation());
    EXPECT_FALSE(screen.IsFullScreen());
    EXPECT_TRUE(screen.GetFocusAllowFlag());
    EXPECT_EQ(-1, screen.GetRequestedWidth());
    EXPECT_EQ(-1, screen.GetSleepTimeout());
    EXPECT_FLOAT_EQ(0.0f, screen.GetDPI());
    EXPECT_TRUE(screen.GetResolutions().empty());
}

TEST(ScreenManager, ResolutionRequestWinsOverFullscreenRequest)
{
    RecordingScreen screen;
    // The two requests are merged into one call: the size and refresh rate come from the first,
    // while the later full-screen request replaces its false with true.
    screen.RequestResolution(800, 600, false, 60);
    screen.RequestSetFullscreen(true);
    screen.ApplyRequests();
    ASSERT_EQ(1u, screen.calls.size());
    EXPECT_EQ(800, screen.calls[0].width);
    EXPECT_EQ(600, screen.calls[0].height);
    EXPECT_TRUE(screen.calls[0].fullscreen) << "the full-screen value the request holds last";
    EXPECT_EQ(60, screen.calls[0].refresh);
    EXPECT_EQ(-1, screen.GetRequestedWidth());
    EXPECT_EQ(-1, screen.GetRequestedFullscreen());
    screen.ApplyRequests();
    EXPECT_EQ(1u, screen.calls.size()) << "both requests were cleared";
}

TEST(ScreenManager, FullscreenRequestAppliesOnlyWhenItChangesSomething)
{
    RecordingScreen screen;
    screen.SetScreenSize(320.0f, 480.0f);
    // The screen starts windowed, so asking for windowed mode makes no call. The request is
    // cleared all the same and cannot fire later.
    screen.RequestSetFullscreen(false);
    screen.ApplyRequests();
    EXPECT_TRUE(screen.calls.empty());
    EXPECT_EQ(-1, screen.GetRequestedFullscreen());
    // A full-screen request carries no size, so the current 320 × 480 is passed on, with a refresh
    // rate of 0.
    screen.RequestSetFullscreen(true);
    screen.ApplyRequests();
    ASSERT_EQ(1u, screen.calls.size());
    EXPECT_EQ(320, screen.calls[0].width);
    EXPECT_TRUE(screen.calls[0].fullscreen);
    EXPECT_EQ(0, screen.calls[0].refresh);
}

TEST(ScreenManager, ScreenSizeRoundsHalfUp)
{
    ScreenManager screen;
    // 767.5 becomes 768 and 1023.4 becomes 1023, so truncating the values would fail on the width.
    screen.SetScreenSize(767.5f, 1023.4f);
    EXPECT_EQ(768, screen.GetWidth());
    EXPECT_EQ(1023, screen.GetHeight());
    ScreenManager::Resolution r = screen.GetCurrentResolution();
    EXPECT_EQ(768, r.width);
    EXPECT_EQ(0, r.refreshRate);
}

TEST(ScreenManager, LockCursorReappliesVisibilityAndFocusLossClearsFlagA)
{
    RecordingScreen screen;
    // Locking calls SetShowCursor once, and the false it passes is what this class's GetShowCursor
    // returns.
    screen.SetLockCursor(true);
    EXPECT_TRUE(screen.GetLockCursor());
    ASSERT_EQ(1u, screen.shownCursor.size());
    EXPECT_FALSE(screen.shownCursor[0]);
    // Setting the flag to true leaves window flag A alone; only setting it to false makes a call,
    // which passes false.
    screen.SetFocusAllowFlag(true);
    EXPECT_TRUE(screen.flagA.empty());
    screen.SetFocusAllowFlag(false);
    ASSERT_EQ(1u, screen.flagA.size());
    EXPECT_FALSE(screen.flagA[0]);
}

TEST(ScreenManager, GlobalInstanceFromThePlatformFactory)
{
    // The factory has to be set before InitScreenManager, which uses it to create the global
    // instance.
    SetScreenManagerFactory([]() -> ScreenManager* { return new RecordingScreen(); });
    InitScreenManager();
    ASSERT_NE(nullptr, GetScreenManagerPtr());
    EXPECT_NE(nullptr, dynamic_cast<RecordingScreen*>(&GetScreenManager()));
    CleanupScreenManager();
    EXPECT_EQ(nullptr, GetScreenManagerPtr());
    // Without this, the following tests would get a RecordingScreen from InitScreenManager too.
    SetScreenManagerFactory(nullptr);
}

TEST(ScreenManager, AllowedOrientationsFromTheAutorotationSettings)
{
    InitScreenManager();
    // The list is static so that the capture-free hooks can reach it, and it is cleared because it
    // would keep its entries if the test ran again in the same process.
    static std::vector<int> s_Events;  // >= 0: setting read, -1: shell told
    s_Events.clear();
    ScreenManagerHooks& hooks = GetScreenManagerHooks();
    hooks.getAutorotationAllowed = [](int index) {
        s_Events.push_back(index);
        return index == 0 || index == 2;  // portrait and landscape right
    };
    hooks.markAllowedOrientationsChanged = [] { s_Events.push_back(-1); };
    GetScreenManager().SetAllowedOrientations(2);  // upside down was allowed before
    InitAllowedOrientations();
    // Setting 0 gives bit value 1 and setting 2 gives 8, not 4, so the mask is not simply 1
    // shifted by the index. The 2 set beforehand is gone, because disallowed orientations are
    // removed as well.
    EXPECT_EQ(1 | 8, GetScreenManager().GetAllowedOrientations());
    // The four settings are read in order and the shell is told after each one, whether it was
    // allowed or not.
    const std::vector<int> expected = {0, -1, 1, -1, 2, -1, 3, -1};
    EXPECT_EQ(expected, s_Events);
    hooks = ScreenManagerHooks();
    CleanupScreenManager();
}

TEST(ScreenManager, RequestedOrientationFromTheDefaultSetting)
{
    InitScreenManager();
    // Settings 2 and 3 mean landscape right and then landscape left.
    const int expected[4] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft};
    for (int setting = 0; setting < 4; ++setting)
    {
        SetRequestedOrientationFromSetting(setting);
        EXPECT_EQ(expected[setting], GetScreenManager().GetRequestedOrientation()) << setting;
    }
    // The loop ended with setting 3, so landscape left is the value that has to survive.
    SetRequestedOrientationFromSetting(7);
    EXPECT_EQ(kLandscapeLeft, GetScreenManager().GetRequestedOrientation()) << "other values change nothing";
    CleanupScreenManager();
}
}
