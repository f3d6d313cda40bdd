/*
 * Checks what the root view controller answers about rotation and the status bar, and the
 * functions that convert and apply orientations. The rotation answers come from the global screen
 * manager, so a test first stores a request and a mask there and then asks the controller. Which
 * methods a controller class receives depends on the system version, so the version is set,
 * detected and used for the installation in that order. Bundle values, device facts and the screen
 * size are process-wide, so each test sets the ones it relies on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/app/HostBundle.h"
#include "platform/app/HostDevice.h"
#include "platform/app/HostNotificationCenter.h"
#include "shell/Classes/ProgramStart.h"
#include "shell/Classes/UI/QuarnViewController.h"
#include "shell/Classes/iPhone/ScreenManagerIPhone.h"
#include "ShellTestSupport.h"

namespace
{
class RotationAnswersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetShellEngine(&engine);
        InstallScreenManagerIPhoneFactory();
        InitScreenManager();
        // With 5.1, below 6, the old per-orientation query is among the methods installed.
        // Detection has to come before the installation, which depends on its result.
        HostDevice::Current().Facts().systemVersion = "5.1";
        DetectSystemVersion();
        InstallRootControllerMethods(typeid(QuarnDefaultViewController));
    }
    void TearDown() override
    {
        // The manager is cleaned up while the engine is still set, the reverse of SetUp.
        CleanupScreenManager();
        SetShellEngine(nullptr);
    }
    // The mask and the controller's answer use different bits. A mask bit is 1 << (orientation -
    // 1), so orientations 1 to 4 are 1, 2, 4 and 8; the answer uses 1 << orientation, so they
    // become 2, 4, 8 and 16.
    void Request(int orientation, int allowedMask)
    {
        GetScreenManager().SetRequestedOrientation(orientation);
        GetScreenManager().SetAllowedOrientations(allowedMask);
    }

    RecordingEngine engine;
    QuarnDefaultViewController controller;
};
}

TEST_F(RotationAnswersTest, AFixedPortraitRequestAllowsPortraitOnly)
{
    // The mask also enables orientations 3 and 4, but a fixed request wins over it: the answer is
    // 1 << 1 = 2.
    Request(1, 1 | 4 | 8);
    EXPECT_EQ(controller.SupportedInterfaceOrientations(), 2u);
    EXPECT_FALSE(controller.ShouldAutorotate());
    for (int o = 1; o <= 4; ++o)
        EXPECT_EQ(controller.ShouldAutorotateToInterfaceOrientation(o), o == 1) << o;
}

TEST_F(RotationAnswersTest, AutoRotationAnswersFromTheEnabledOrientations)
{
    // Request 5 hands the choice to the mask: orientations 1, 3 and 4 give 2 + 8 + 16 = 26, and 2
    // stays refused.
    Request(5, 1 | 4 | 8);
    EXPECT_EQ(controller.SupportedInterfaceOrientations(), 26u);
    EXPECT_TRUE(controller.ShouldAutorotate());
    EXPECT_TRUE(controller.ShouldAutorotateToInterfaceOrientation(3));
    EXPECT_FALSE(controller.ShouldAutorotateToInterfaceOrientation(2));
    // An empty mask is answered as it is, with no fallback to portrait.
    Request(5, 0);
    EXPECT_EQ(controller.SupportedInterfaceOrientations(), 0u);
}

TEST_F(RotationAnswersTest, ARequestOutsideTheKnownOrientationsFallsBackToPortrait)
{
    for (int requested : {0, 6, -3})
    {
        Request(requested, 15);
        EXPECT_EQ(controller.SupportedInterfaceOrientations(), 2u) << requested;
    }
    Request(4, 15);
    EXPECT_EQ(controller.SupportedInterfaceOrientations(), 16u);
}

TEST(QuarnViewController, FromSystemSixOnTheLegacyQueryIsNotAdded)
{
    // A class local to the test has a typeid of its own, so methods installed for other
    // controllers cannot satisfy or spoil these checks.
    class LaterController : public QuarnViewControllerBase
    {
    };
    HostDevice::Current().Facts().systemVersion = "6.0";
    DetectSystemVersion();
    InstallRootControllerMethods(typeid(LaterController));
    EXPECT_EQ(HostClassGetMethod(typeid(LaterController), "shouldAutorotateToInterfaceOrientation:"), nullptr);
    EXPECT_NE(HostClassGetMethod(typeid(LaterController), "supportedInterfaceOrientations"), nullptr);
    // Objective-C type encoding with 4-byte pointers: an unsigned int result, 8 bytes of
    // arguments, the object at offset 0 and the selector at 4.
    EXPECT_STREQ(HostClassGetMethodTypes(typeid(LaterController), "supportedInterfaceOrientations"), "I8@0:4");
    EXPECT_STREQ(HostClassGetMethodTypes(typeid(LaterController), "preferredStatusBarStyle"), "i8@0:4");

    class EarlierController : public QuarnViewControllerBase
    {
    };
    HostDevice::Current().Facts().systemVersion = "5.1.1";
    DetectSystemVersion();
    InstallRotationMethods(typeid(EarlierController));
    // Here the result is a char and the arguments take 12 bytes, the third being an int at offset
    // 8.
    EXPECT_STREQ(HostClassGetMethodTypes(typeid(EarlierController), "shouldAutorotateToInterfaceOrientation:"),
                 "c12@0:4i8");
    EXPECT_EQ(HostClassGetMethod(typeid(EarlierController), "prefersStatusBarHidden"), nullptr);
}

TEST(QuarnViewController, WithoutTheKeyTheStatusBarIsHidden)
{
    HostBundle::Main().SetForTesting("/tmp/Quarn.app", {{"UIStatusBarStyle", HostValue("UIStatusBarStyleDefault")}});
    EXPECT_EQ(PrefersStatusBarHiddenImpl(nullptr, 0), 1);
    EXPECT_EQ(PreferredStatusBarStyleImpl(nullptr, 0), 0);
    // A missing key hides the bar; it takes an explicit false to show it.
    HostBundle::Main().SetForTesting("/tmp/Quarn.app", {{"UIStatusBarHidden", HostValue(false)}});
    EXPECT_EQ(PrefersStatusBarHiddenImpl(nullptr, 0), 0);
}

TEST(QuarnViewController, ABlackStatusBarStyleGivesLightContentForGood)
{
    HostBundle::Main().SetForTesting("/tmp/Quarn.app",
                                     {{"UIStatusBarStyle", HostValue("UIStatusBarStyleBlackTranslucent")}});
    EXPECT_EQ(PreferredStatusBarStyleImpl(nullptr, 0), 1);
    // The style key is gone now, yet the answer stays 1: once light content was chosen, later
    // bundle contents no longer change it.
    HostBundle::Main().SetForTesting("/tmp/Quarn.app", {});
    EXPECT_EQ(PreferredStatusBarStyleImpl(nullptr, 0), 1);
}

TEST(QuarnViewController, OrientationFunctions)
{
    int bit = 0;
    EXPECT_EQ(ConvertFromInterfaceOrientation(3, &bit), 3);
    EXPECT_EQ(bit, 4);
    EXPECT_EQ(ConvertFromInterfaceOrientation(4, &bit), 4);
    EXPECT_EQ(bit, 8);
    // 0 is no known orientation, so both the result and the bit fall back to portrait; 5 does the
    // same in the other direction.
    EXPECT_EQ(ConvertFromInterfaceOrientation(0, &bit), 1);
    EXPECT_EQ(bit, 1);
    EXPECT_EQ(ConvertToInterfaceOrientation(5), 1);
    EXPECT_EQ(ConvertToInterfaceOrientation(2), 2);

    EXPECT_TRUE(OrientationTransform(1).IsIdentity());
    EXPECT_TRUE(OrientationTransform(5).IsIdentity());
    EXPECT_NEAR(std::atan2(OrientationTransform(3).b, OrientationTransform(3).a), 1.5707964, 1e-6);
    EXPECT_NEAR(std::atan2(OrientationTransform(4).b, OrientationTransform(4).a), -1.5707964, 1e-6);
    // A half turn may come out of atan2 as plus or minus pi, depending on the sign of a rounded
    // zero, hence the fabs.
    EXPECT_NEAR(std::fabs(std::atan2(OrientationTransform(2).b, OrientationTransform(2).a)), 3.1415927, 1e-6);

    HostScreen::MainScreen()->Configure({320.0f, 480.0f}, 2.0f);
    EXPECT_EQ(OrientationBounds(3), HostRect(0, 0, 480, 320));
    EXPECT_EQ(OrientationBounds(2), HostRect(0, 0, 320, 480));
    HostView view(HostRect(0, 0, 320, 480));
    // The bounds take the landscape size, and the quarter turn makes the frame in the parent 320
    // wide again. The tolerance absorbs the rounding of the rotation.
    ApplyOrientationToView(&view, 4);
    EXPECT_EQ(view.Bounds(), HostRect(0, 0, 480, 320));
    EXPECT_NEAR(view.Frame().size.width, 320.0f, 1e-3f);
}

TEST(QuarnViewController, RotationPostsTheWillAndDidNotifications)
{
    std::vector<std::string> posted;
    HostNotificationCenter& center = HostNotificationCenter::DefaultCenter();
    center.AddObserver(kQuarnViewWillRotate, [&](const HostNotification&) { posted.push_back("will"); });
    center.AddObserver(kQuarnViewDidRotate, [&](const HostNotification&) { posted.push_back("did"); });
    QuarnViewControllerBase base;
    base.WillRotateToInterfaceOrientation(3, 0.3);
    base.DidRotateFromInterfaceOrientation(1);
    QuarnDefaultViewController root;
    // Animations are switched off first so that a root controller that turned them back on would
    // be noticed.
    HostView::SetAnimationsEnabled(false);
    root.DidRotateFromInterfaceOrientation(1);
    EXPECT_EQ(posted, (std::vector<std::string>{"will", "did", "did"}));
    // The root controller leaves animations as they were.
    EXPECT_FALSE(HostView::AreAnimationsEnabled());
}
