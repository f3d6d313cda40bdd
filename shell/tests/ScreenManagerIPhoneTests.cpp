/*
 * Checks how the screen manager turns requested sizes, orientations and sleep timeouts into its
 * state, along with the platform helpers for memory, clipboard and UTF-8. Most tests use the
 * fixture's own manager with a native size of 640 by 960, while the frame-end test works on the
 * global one. RecordingEngine stands in for the engine: it keeps the camera rectangles and decides
 * whether render textures of any size are supported.
 */
#include <gtest/gtest.h>

#include "shell/Classes/iPhone/DeviceInfo.h"
#include "shell/Classes/iPhone/ScreenManagerIPhone.h"
#include "ShellTestSupport.h"

namespace
{
class ScreenManagerIPhoneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetShellEngine(&engine);
        screen.SetNativeSize(640, 960);
    }
    void TearDown() override { SetShellEngine(nullptr); }

    RecordingEngine engine;
    ScreenManagerIPhone screen;
};
}

TEST_F(ScreenManagerIPhoneTest, ResolutionSidesFollowTheOrientation)
{
    struct Case
    {
        int orientation;
        int width, height;
    };
    // Orientation 5 leaves the size as it was (640 × 960 from the native size).
    const Case cases[] = {{3, 960, 640}, {4, 960, 640}, {1, 640, 960}, {2, 640, 960}};
    for (const Case& c : cases)
    {
        screen.SetNativeSize(640, 960);
        // A different orientation is set first, so that the one under test is a real change: 2
        // before 1, and 1 before the others.
        screen.SetScreenOrientation(c.orientation == 1 ? 2 : 1);
        screen.SetScreenOrientation(c.orientation);
        // The same size is requested in each case; orientations 3 and 4 swap its sides to 960 by
        // 640.
        EXPECT_TRUE(screen.SetResolutionImmediate(640, 960, true, 60));
        EXPECT_EQ(screen.GetWidth(), c.width) << c.orientation;
        EXPECT_EQ(screen.GetHeight(), c.height) << c.orientation;
    }
    screen.SetScreenOrientation(3);
    // Automatic orientation keeps the landscape sides it finds, so the portrait request below
    // still ends as 960 by 640.
    screen.SetScreenOrientation(5);
    EXPECT_TRUE(screen.SetResolutionImmediate(640, 960, true, 60));
    EXPECT_EQ(screen.GetWidth(), 960);
    EXPECT_EQ(screen.GetHeight(), 640);
    EXPECT_EQ(engine.cameraRects.back(), "960x640");
    const ScreenManager::Resolution r = screen.GetCurrentResolution();
    EXPECT_EQ(r.refreshRate, 60);
}

TEST_F(ScreenManagerIPhoneTest, AutomaticOrientationAfterPortraitKeepsTheSize)
{
    screen.SetScreenOrientation(5);
    EXPECT_EQ(screen.GetScreenOrientation(), 5);
    EXPECT_EQ(screen.GetWidth(), 640);
    EXPECT_EQ(screen.GetHeight(), 960);
}

TEST_F(ScreenManagerIPhoneTest, OnlyTheFiveOrientationsAreAccepted)
{
    // Landscape is set first so that a bad value resetting the manager to portrait would show in
    // the size.
    screen.SetScreenOrientation(3);
    ConsoleCapture console;
    const size_t rects = engine.cameraRects.size();
    // The last value is the smallest int, written as a subtraction because 2147483648 does not fit
    // an int.
    for (int bad : {0, -1, 6, 100, -2147483647 - 1})
    {
        screen.SetScreenOrientation(bad);
        EXPECT_EQ(screen.GetScreenOrientation(), 3) << bad;
        EXPECT_EQ(screen.GetWidth(), 960) << bad;
        EXPECT_EQ(screen.GetHeight(), 640) << bad;
    }
    // A refused value must leave no trace: no new camera rectangle and no console text.
    EXPECT_EQ(engine.cameraRects.size(), rects);
    EXPECT_TRUE(console.Texts().empty());
}

TEST_F(ScreenManagerIPhoneTest, ANonNativeSizeWithoutNPOTRenderTexturesIsRefused)
{
    engine.npotSupport = 0;
    ConsoleCapture console;
    EXPECT_FALSE(screen.SetResolutionImmediate(320, 480, true, 60));
    EXPECT_EQ(screen.GetWidth(), 640);
    EXPECT_EQ(screen.GetHeight(), 960);
    EXPECT_EQ(console.Texts(), std::vector<std::string>{"NPOT RTs are not supported: ignoring SetResolution\n"});
    // The native size itself is always accepted.
    EXPECT_TRUE(screen.SetResolutionImmediate(640, 960, true, 60));
}

TEST_F(ScreenManagerIPhoneTest, SleepTimeoutMapsToTheIdleTimer)
{
    // -1 turns the idle timer off and reads back unchanged, while -2 turns it on and reads back as
    // 15.
    screen.SetSleepTimeout(-1);
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    EXPECT_FALSE(IsIdleTimerEnabled());
    screen.SetSleepTimeout(-2);
    EXPECT_EQ(screen.GetSleepTimeout(), 15);
    EXPECT_TRUE(IsIdleTimerEnabled());
}

TEST_F(ScreenManagerIPhoneTest, MainScreenResolutionRequestsApplyAtTheFrameEnd)
{
    InstallScreenManagerIPhoneFactory();
    InitScreenManager();
    // The cast holds because the iPhone factory was installed before InitScreenManager made the
    // manager.
    auto& global = static_cast<ScreenManagerIPhone&>(GetScreenManager());
    global.SetNativeSize(640, 960);
    global.SetScreenOrientation(3);
    ConsoleCapture console;
    // The request is just noted and logged; the width stays 960 until ApplyRequests, which then
    // swaps 320 by 480 to 480 by 320 for landscape.
    RequestMainScreenResolution(320, 480);
    EXPECT_EQ(console.Texts(), std::vector<std::string>{"Requesting Resolution: 320x480\n"});
    EXPECT_EQ(global.GetWidth(), 960);
    global.ApplyRequests();
    EXPECT_EQ(global.GetWidth(), 480);
    EXPECT_EQ(global.GetHeight(), 320);
    // The fixture's TearDown clears the engine but not this global manager.
    CleanupScreenManager();
}

TEST(ScreenManagerIPhonePlatform, PhysicalMemoryIsRememberedAndPlausible)
{
    const int first = GetPhysicalMemoryMB();
    EXPECT_GT(first, 0);
    EXPECT_EQ(GetPhysicalMemoryMB(), first);
    EXPECT_FALSE(GetProcessorArchitecture().empty());
}

TEST(ScreenManagerIPhonePlatform, ClipboardIsTheEnginesOwnText)
{
    EXPECT_EQ(GetClipboardText(), "");
    SetClipboardText("2048");
    EXPECT_EQ(GetClipboardText(), "2048");
}

namespace
{
std::vector<uint16_t> Convert(const std::string& bytes, bool* ok)
{
    // One UTF-16 unit per input byte is enough, since no UTF-8 sequence yields more units than it
    // has bytes.
    std::vector<uint16_t> out(bytes.size() + 1, 0xAAAA);
    // 99 is a marker: a failing conversion must set the count to 0, or the resized result would
    // not be empty.
    size_t count = 99;
    *ok = ConvertUTF8ToUTF16(bytes.data(), bytes.size(), out.data(), &count);
    out.resize(count);
    return out;
}
}

TEST(ScreenManagerIPhonePlatform, UTF8ConversionFollowsTheUnicodeRules)
{
    bool ok = false;
    // 0xC3 0xA9 gives (3 << 6) + 0x29 = 0xE9.
    EXPECT_EQ(Convert("A\xC3\xA9", &ok), (std::vector<uint16_t>{0x41, 0xE9}));
    EXPECT_TRUE(ok);
    // A three-byte sequence cut after two bytes ends the text without it.
    EXPECT_EQ(Convert("ab\xE2\x82", &ok), (std::vector<uint16_t>{0x61, 0x62}));
    EXPECT_TRUE(ok);
    // Outside the Basic Multilingual Plane: a surrogate pair.
    EXPECT_EQ(Convert("\xF0\x9F\x98\x80", &ok), (std::vector<uint16_t>{0xD83D, 0xDE00}));
    // The code point 0x1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, and lower ten,
    // 0x200, give 0xD83D and 0xDE00.
    EXPECT_TRUE(ok);
    // Malformed: a lone continuation byte, an overlong lead, an encoded surrogate, beyond U+10FFFF.
    for (const char* bad : {"\x80", "x\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE0\x80\x80"})
    {
        // Malformed input discards everything, even the valid x before 0xC0, unlike the cut
        // sequence above, which keeps the text before it.
        EXPECT_TRUE(Convert(bad, &ok).empty()) << bad;
        EXPECT_FALSE(ok);
    }
    dynamic_array<uint16_t> units;
    // The literal is split because a hex escape takes all the hex digits that follow, so the 1
    // would join 0xAC.
    EXPECT_TRUE(ConvertStringToUTF16("\xE2\x82\xAC" "1", units));
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0], 0x20AC);
}
