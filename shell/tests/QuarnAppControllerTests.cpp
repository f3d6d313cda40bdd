/*
 * Exercises the application controller in two ways: by calling its callbacks directly, and by
 * running a whole headless application whose engine only records what it is asked to do. The
 * recorded calls, together with counts of frames and presents, show the order of launch, engine
 * start, frames and shutdown. Much of what is checked is shared by the process, such as the pause
 * flag, the main display, the display link and the notification inboxes. Some checks therefore
 * depend on what earlier tests in the same process have done.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <any>
#include <cstdio>
#include <filesystem>
#include <string>

#include "shell/tests/LaunchImageFixture.h"
#include "gfx/device/GfxDevice.h"
#include "platform/app/HostBundle.h"
#include "platform/app/HostGLContext.h"
#include "platform/host/image/HostImage.h"
#include "platform/app/HostNotificationCenter.h"
#include "shell/Classes/UI/SplashScreen.h"
#include "shell/Classes/iPhone/NotificationInbox.h"
#include "shell/Classes/iPhone/ScreenManagerIPhone.h"
#include "ShellTestSupport.h"

// The interval is 60 divided by the target in whole numbers: 25 gives 2, 45 gives 1 and 20 gives
// 3. A target of zero or less counts as 30 and gives 2, and one above 60 counts as 60, so the
// result never falls to 0.
TEST(QuarnAppController, StartupIntervalClampsTheTargetFrameRate)
{
    struct Case
    {
        int target;
        int interval;
    };
    const Case cases[] = {{-1, 2}, {0, 2}, {25, 2}, {30, 2}, {45, 1}, {60, 1}, {120, 1}, {20, 3}, {1, 60}};
    for (const Case& c : cases)
        EXPECT_EQ(StartupFrameInterval(c.target), c.interval) << c.target;
}

// Unlike at startup, a rate of zero or less gives 1 here, not 2. A rate above 60 would divide to 0
// (60 / 61) and is raised to 1.
TEST(QuarnAppController, ScriptFrameRatesGiveAnIntervalOfAtLeastOne)
{
    struct Case
    {
        int rate;
        int interval;
    };
    const Case cases[] = {{0, 1}, {-5, 1}, {120, 1}, {61, 1}, {60, 1}, {30, 2}, {25, 2}, {15, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(DisplayLinkFrameInterval(c.rate), c.interval) << c.rate;
    // Before the display link exists nothing changes (and nothing breaks).
    SetDisplayLinkFrameRate(10);
    // Holds only while no earlier test in the process has launched the application, since the link
    // is still there after a run has returned.
    EXPECT_EQ(GetDisplayLink(), nullptr);
}

TEST_F(HeadlessShellTest, ResignPausesAndBecomeActiveResumesOnce)
{
    QuarnAppController controller;
    ConsoleCapture console;

    controller.DidBecomeActive(nullptr);
    EXPECT_EQ(engine.Count("SetPlayerPaused(false)"), 0u);  // no resume without a pause

    controller.WillResignActive(nullptr);
    EXPECT_TRUE(AppPaused);
    EXPECT_TRUE(engine.IsPaused());
    controller.DidBecomeActive(nullptr);
    // The second call finds nothing paused any more, so the engine must not be resumed again.
    controller.DidBecomeActive(nullptr);
    EXPECT_FALSE(AppPaused);
    EXPECT_FALSE(engine.IsPaused());
    // The whole list is compared, so an extra pause or resume fails as surely as a missing one.
    const std::vector<std::string> expected = {"SetPlayerPaused(true)", "SetPlayerPaused(false)"};
    EXPECT_EQ(engine.calls, expected);
    EXPECT_EQ(console.Count("-> applicationWillResignActive()\n"), 1u);
    // All three calls are logged, though only one of them resumed the player.
    EXPECT_EQ(console.Count("-> applicationDidBecomeActive()\n"), 3u);

    controller.DidEnterBackground(nullptr);
    controller.DidReceiveMemoryWarning(nullptr);
    EXPECT_EQ(console.Count("-> applicationDidEnterBackground()\n"), 1u);
    EXPECT_EQ(console.Count("WARNING -> applicationDidReceiveMemoryWarning()\n"), 1u);
}

TEST_F(HeadlessShellTest, WhilePausedTheDisplayLinkRunsNoFrameAndNothingIsPresented)
{
    QuarnAppController controller;
    // Set directly and not through WillResignActive, so the repaint is tested against the flag
    // alone.
    AppPaused = true;
    controller.repaintDisplayLink();
    EXPECT_EQ(engine.runFrames, 0);
    PresentMainDisplay();  // no main display yet, and paused: nothing to do
}

namespace
{
// Records when launch returns, so the engine start can be placed after it.
class TestController : public QuarnAppController
{
public:
    explicit TestController(RecordingEngine& engine) : m_Engine(engine) {}
    bool DidFinishLaunchingWithOptions(HostApplication* app, const HostLaunchOptions& options) override
    {
        // The base class runs first and the marker is added when it returns. Had the launch
        // started the engine itself, "StartEngine" would stand before the marker.
        const bool result = QuarnAppController::DidFinishLaunchingWithOptions(app, options);
        m_Engine.calls.push_back("launch returned");
        return result;
    }

private:
    RecordingEngine& m_Engine;
};
}

TEST_F(HeadlessShellTest, TheEngineStartsAfterLaunchAndTheDisplayLinkDrivesFrames)
{
    TestController controller(engine);
    // 60 / 25 in whole numbers is 2; the display link's interval is checked against it after the
    // run.
    engine.SetTargetFrameRate(25);  // interval 2
    HostProcessOptions options;
    options.headless = true;
    options.home = "/tmp";
    // Ends the run after four display-link frames; without a limit Run would have no reason to
    // return.
    options.frameLimit = 4;
    ConsoleCapture console;
    // The count belongs to the process and includes earlier tests, so only the difference is
    // compared.
    const int presentsBefore = HostGLContext::PresentCount();
    ASSERT_EQ(HostApplication::Run(&controller, options), 0);

    ASSERT_GE(engine.calls.size(), 4u);
    EXPECT_EQ(engine.calls[0], "launch returned");
    EXPECT_EQ(engine.calls[1], "StartEngine");
    EXPECT_EQ(engine.calls[2], "LoadFirstLevelAndBeginStats");
    // The first two frames are the shell's (after the surface is built, then the first frame) and
    // are not presented; then the shell's repaint and four display-link frames, each after its
    // input step, every one presented.
    EXPECT_EQ(engine.calls[3], "RunFrame(shell)");
    EXPECT_EQ(engine.calls[4], "RunFrame(shell)");
    EXPECT_EQ(engine.shellDrivenFrames, 2);
    // Both come before the first present: they draw nothing into the main display, every later
    // frame draws.
    EXPECT_EQ(engine.undrawnFrames, 2);
    // If draws were still being dropped after the two shell frames, the later ones would be
    // presented without their content.
    EXPECT_FALSE(ScreenDrawsDropped::Active());
    // 2 shell frames, 1 repaint and 4 display-link frames make 7. Only the last 5 have an input
    // step and a present.
    EXPECT_EQ(engine.runFrames, 7);
    EXPECT_EQ(engine.Count("InputTick"), 5u);
    EXPECT_EQ(HostGLContext::PresentCount() - presentsBefore, 5);
    EXPECT_EQ(engine.calls.back(), "QuitPlayerAndCleanup");
    ASSERT_NE(GetDisplayLink(), nullptr);
    EXPECT_EQ(GetDisplayLink()->FrameInterval(), 2);

    EXPECT_EQ(console.Count("-> applicationDidFinishLaunching()\n"), 1u);
    EXPECT_EQ(console.Count("-> applicationWillTerminate()\n"), 1u);
    EXPECT_TRUE(EngineStarted);
    EXPECT_TRUE(MainDisplayReady);
    // The controller's hierarchy: the engine view is the root view, in the key window.
    EXPECT_EQ(controller.rootView(), controller.quarnView());
    EXPECT_EQ(controller.quarnView()->Window(), MainDisplay->window);
    EXPECT_EQ(MainDisplay->window->RootViewController(), controller.rootViewController());
    EXPECT_TRUE(MainDisplay->window->IsKeyWindow());
    // The screen manager took the native size of the surface.
    EXPECT_EQ(GetScreenManager().GetWidth(), 320);
    EXPECT_EQ(GetScreenManager().GetHeight(), 480);
    EXPECT_EQ(MainDisplay->surface.systemW, 320u);
    EXPECT_EQ(MainDisplay->surface.targetFB, 0u);
}

TEST(QuarnAppController, OpenURLLeavesOutMissingValues)
{
    QuarnAppController controller;
    HostDictionary posted;
    const void* sender = nullptr;
    const int token = HostNotificationCenter::DefaultCenter().AddObserver(
        kQuarnOnOpenURL, [&](const HostNotification& n) {
            // The user info travels as a std::any, and the cast throws unless it holds exactly a
            // HostValue.
            posted = std::any_cast<HostValue>(n.userInfo).Dictionary();
            sender = n.object;
        });
    // The observer runs before this call returns, so its results can be checked straight away.
    EXPECT_TRUE(controller.OpenURL(nullptr, "quarn://board", std::nullopt, HostValue("note")));
    EXPECT_EQ(sender, &controller);
    // Two entries for three possible values: a missing one leaves out its key and is not posted as
    // an empty value.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted["url"].String(), "quarn://board");
    EXPECT_EQ(posted["annotation"].String(), "note");
    EXPECT_EQ(posted.count("sourceApplication"), 0u);
    // The observer writes to this test's locals by reference, so it must be gone before they are.
    HostNotificationCenter::DefaultCenter().RemoveObserver(token);
}

TEST(QuarnAppController, ReceivedNotificationsArePostedAndFiled)
{
    QuarnAppController controller;
    int local = 0, remote = 0;
    HostNotificationCenter& center = HostNotificationCenter::DefaultCenter();
    center.AddObserver(kQuarnDidReceiveLocalNotification, [&](const HostNotification&) { ++local; });
    center.AddObserver(kQuarnDidReceiveRemoteNotification, [&](const HostNotification&) { ++remote; });

    HostLocalNotification n;
    n.alertBody = "tile!";
    controller.DidReceiveLocalNotification(nullptr, n);
    // The same notification again: it is posted and filed a second time, with no check for
    // duplicates.
    controller.DidReceiveLocalNotification(nullptr, n);
    controller.DidReceiveRemoteNotification(nullptr, HostValue(HostDictionary{{"aps", HostValue(HostDictionary{
                                                                                        {"alert", HostValue("hi")}})}}));
    EXPECT_EQ(local, 2);
    EXPECT_EQ(remote, 1);
    // The inboxes keep their entries, so these sizes assume that nothing was filed before this
    // test.
    ASSERT_EQ(GetLocalNotifications().size(), 2u);
    EXPECT_EQ(GetLocalNotifications()[1].notification.alertBody, "tile!");
    ASSERT_EQ(GetRemoteNotifications().size(), 1u);
    // The text comes from "alert" inside the "aps" dictionary of the payload.
    EXPECT_EQ(GetRemoteNotifications()[0].alertBody, "hi");

    // An error without a description still has to leave a readable text.
    controller.DidFailToRegisterForRemoteNotificationsWithError(nullptr, HostError{});
    EXPECT_EQ(GetRegistrationError(), "unknown error");
    controller.DidRegisterForRemoteNotificationsWithDeviceToken(nullptr, {1, 2, 3});
    EXPECT_EQ(GetDeviceToken(), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(QuarnAppController, BundlePathIsAskedOfThePlatformOnce)
{
    // The bundle path is built from this home folder, so the arguments must be in place before the
    // first request.
    HostProcessInfo::SetArgumentsForTesting({"Quarn", "--home", "/tmp/quarn-inbox-home"});
    std::string a, b;
    GetAppBundlePath(a);
    GetAppBundlePath(b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, "/tmp/quarn-inbox-home/Quarn.app");
    // Two requests but one query: the second is answered from the stored path. The count covers
    // the process, so it is 1 only if nothing asked earlier.
    EXPECT_EQ(GetAppBundlePathQueryCount(), 1);
}

TEST_F(HeadlessShellTest, ABoundsChangeRebuildsTheSurfaceAndRunsAFrameOnDidRotate)
{
    QuarnView view(HostRect(0, 0, 320, 480));
    view.didRotate();
    EXPECT_EQ(engine.runFrames, 0);  // nothing changed
    view.SetBounds(HostRect(0, 0, 480, 320));
    // The swapped bounds and this layout leave a request for a rebuild, which the next didRotate
    // carries out together with one frame.
    view.LayoutSubviews();
    view.didRotate();
    EXPECT_EQ(engine.runFrames, 1);
    view.didRotate();
    EXPECT_EQ(engine.runFrames, 1);  // the rebuild cleared the request
}

TEST(QuarnAppController, TheGraphicsLayersCallBackIntoTheShell)
{
    // The graphics device and the screen manager call the shell through tables of function
    // pointers. This one call fills both, so each entry is compared with the shell function it
    // should lead to.
    InstallShellGraphicsHooks();
    const GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    EXPECT_EQ(hooks.initializeDisplayAndContext, &CreatePlatformGfxDevice);
    EXPECT_EQ(hooks.presentFrameToContext, &PresentContext);
    EXPECT_EQ(hooks.isMainDisplayMultisampled, &MainDisplayUsesMSAA);
    EXPECT_EQ(hooks.getDeviceGeneration, &GetDeviceGeneration);
    EXPECT_EQ(GetScreenManagerHooks().markAllowedOrientationsChanged, &RequestAutorotationAttempt);
}

namespace
{
// Records the splash's launch image as the launch leaves it.
class SplashRecordingController : public QuarnAppController
{
public:
    bool DidFinishLaunchingWithOptions(HostApplication* app, const HostLaunchOptions& options) override
    {
        const bool result = QuarnAppController::DidFinishLaunchingWithOptions(app, options);
        // Looked at here, when the launch has just made the splash, because it need not last until
        // the run returns.
        splashShown = SplashScreen::Instance() != nullptr;
        if (splashShown)
        {
            imageName = SplashScreen::Instance()->ImageName();
            imageRead = SplashScreen::Instance()->Image() != nullptr;
        }
        return result;
    }
    // Each starts at the value that fails the test, so the checks pass only if the launch really
    // set them.
    bool splashShown = false, imageRead = true;
    std::string imageName;
};
}

TEST_F(HeadlessShellTest, AHeadlessLaunchDoesNotReadTheLaunchImage)
{
    // The bundle holds a whole launch image under the name the splash asks for (4 x 2, red over blue).
    const std::string bundle = ::testing::TempDir() + "/headless-splash-" + std::to_string(getpid());
    std::filesystem::create_directories(bundle);
    const std::string image = bundle + "/" + SplashImageName(false, 1.0f, 480.0f, 1, SplashOrientationFlags()) + ".png";
    FILE* file = std::fopen(image.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(kRedOverBlueLaunchPNG, 1, sizeof(kRedOverBlueLaunchPNG), file);
    std::fclose(file);
    // Proves that the file can be decoded, so an image missing later is due to the headless run
    // and not to a bad picture.
    ASSERT_NE(HostImage::ImageWithContentsOfFile(image), nullptr);
    // The main bundle must point to the test folder before the run, because the launch looks for
    // the image there.
    HostBundle::Main().SetForTesting(bundle, HostDictionary{{"UISupportedInterfaceOrientations",
                                                             HostArray{HostValue("UIInterfaceOrientationPortrait")}}});

    SplashRecordingController controller;
    HostProcessOptions options;
    options.headless = true;
    options.home = "/tmp";
    options.frameLimit = 1;
    ConsoleCapture console;
    ASSERT_EQ(HostApplication::Run(&controller, options), 0);
    std::filesystem::remove_all(bundle);

    // The splash is there as in a window, named for the device; nothing shows its picture headless.
    ASSERT_TRUE(controller.splashShown);
    // The splash asked for exactly the file written above, so it could have been read; that it was
    // not is what the next check shows.
    EXPECT_EQ(bundle + "/" + controller.imageName + ".png", image);
    EXPECT_FALSE(controller.imageRead);
}
