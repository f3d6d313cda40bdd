#include <gtest/gtest.h>

#include "foundation/tests/ConsoleCapture.h"
#include "platform/app/HostNotificationCenter.h"
#include "shell/Classes/ShellEngine.h"
#include "shell/Classes/UI/QuarnAdViews.h"
#include "shell/Classes/UI/QuarnViewController.h"
#include "shell/tests/ShellTestEngine.h"

namespace
{
// A 320 x 480 parent; the banner wrappers over the host's ad views, with the test engine's pause.
class AdViews : public ::testing::Test
{
protected:
    void SetUp() override { SetShellEngine(&m_Engine); }
    void TearDown() override { SetShellEngine(nullptr); }
    ShellTestEngine m_Engine;
    HostView m_Parent{HostRect(0, 0, 320, 480)};
};
}

TEST_F(AdViews, BannersArePlacedByTheirLayoutCode)
{
    struct Case
    {
        int adType, layout;
        float x, y;
    };
    // A standard banner is 320 x 50 (portrait), a medium rectangle 300 x 250.
    const Case cases[] = {
        {0, 8, 160, 25},    // top centre
        {0, 5, 160, 455},   // bottom centre: the horizontal bits do not move a standard banner
        {1, 10, 160, 240},  // centred both ways
        {1, 6, 170, 240},   // right edge, vertically centred
        {1, 0, 150, 125},   // top left
        {0, -1, 160, 77},   // manual: the stored centre's y, the parent's horizontal centre
        {1, -1, 33, 77},    // manual: the stored centre
    };
    for (const Case& c : cases)
    {
        QuarnADBanner banner(&m_Parent, c.layout, c.adType);
        banner.positionForUserLayout(HostPoint{33, 77});
        banner.showBanner(true);
        EXPECT_EQ(banner.view()->Center().x, c.x) << c.adType << " " << c.layout;
        EXPECT_EQ(banner.view()->Center().y, c.y) << c.adType << " " << c.layout;
        // Hidden: still visible, but one banner height below the parent's bottom edge.
        banner.showBanner(false);
        EXPECT_FALSE(banner.view()->IsHidden());
        EXPECT_EQ(banner.view()->Center().y, 480 + banner.view()->Bounds().size.height);
    }
}

TEST_F(AdViews, ARotationHidesTheBannerUntilItEnds)
{
    QuarnADBanner banner(&m_Parent, 1, 0);
    banner.showBanner(true);
    HostViewController controller;
    controller.SetInterfaceOrientation(3);
    HostNotificationCenter::DefaultCenter().PostNotification(kQuarnViewWillRotate, &controller);
    EXPECT_TRUE(banner.view()->IsHidden());
    HostNotificationCenter::DefaultCenter().PostNotification(kQuarnViewDidRotate, &controller);
    EXPECT_FALSE(banner.view()->IsHidden());
    EXPECT_EQ(banner.view()->Bounds().size.width, 480.0f);  // the landscape size

    // Not showing: it stays hidden after the rotation.
    banner.showBanner(false);
    HostNotificationCenter::DefaultCenter().PostNotification(kQuarnViewWillRotate, &controller);
    HostNotificationCenter::DefaultCenter().PostNotification(kQuarnViewDidRotate, &controller);
    EXPECT_TRUE(banner.view()->IsHidden());
}

TEST_F(AdViews, BannerActionsPauseOnlyInsideTheApplicationAndFailuresMoveItAway)
{
    QuarnADBanner banner(&m_Parent, 1, 0);
    banner.showBanner(true);
    EXPECT_TRUE(banner.view()->SimulateTap(true));  // leaves the application: no pause
    EXPECT_FALSE(m_Engine.IsPaused());
    EXPECT_TRUE(banner.view()->SimulateTap(false));
    EXPECT_TRUE(m_Engine.IsPaused());
    banner.view()->SimulateActionFinished();
    EXPECT_FALSE(m_Engine.IsPaused());

    ConsoleCapture console;
    banner.view()->SimulateFailure("no fill");
    EXPECT_FALSE(banner.adVisible());
    EXPECT_EQ(banner.view()->Center().y, 480 + 50);
}

TEST_F(AdViews, InterstitialsReloadAfterAFailureAndAfterClosingOnlyWithAutoReload)
{
    HostViewController presenter;
    for (bool autoReload : {false, true})
    {
        QuarnInterstitialAd ad(&presenter, autoReload);
        ad.show();
        EXPECT_TRUE(m_Engine.IsPaused());
        EXPECT_EQ(ad.view()->PresentedFrom(), &presenter);

        // A failure is replaced at once, whatever the flag.
        const int made = HostADInterstitialAd::CreatedCount();
        ad.view()->SimulateFailure("no fill");
        EXPECT_EQ(HostADInterstitialAd::CreatedCount(), made + 1);
        ASSERT_NE(ad.view(), nullptr);

        // Closing resumes the player; a new ad only with auto-reload.
        ad.view()->SimulateActionFinished();
        EXPECT_FALSE(m_Engine.IsPaused());
        EXPECT_EQ(ad.view() != nullptr, autoReload) << autoReload;
        EXPECT_EQ(HostADInterstitialAd::CreatedCount(), made + (autoReload ? 2 : 1));
    }
}
