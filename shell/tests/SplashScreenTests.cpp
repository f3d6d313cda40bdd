/*
 * Checks the splash in three steps: the choice of the launch image's name from plain device facts,
 * the life of the splash and its activity indicator from show to hide, and the way an image file
 * ends up as the contents of the view's layer. The first test works on values alone. The other two
 * point the process-wide main bundle at a path and orientation list of their own, so they save
 * both beforehand and put them back as their last step.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "shell/tests/LaunchImageFixture.h"
#include "platform/app/HostBundle.h"
#include "platform/app/HostDevice.h"
#include "platform/app/HostView.h"
#include "platform/host/image/HostImage.h"
#include "shell/Classes/ShellServices.h"
#include "shell/Classes/UI/SplashScreen.h"

TEST(SplashScreen, LaunchImageNamesFitTheDeviceAndOrientation)
{
    SplashOrientationFlags portraitOnly;
    portraitOnly.portrait = true;
    SplashOrientationFlags landscapeOnly;
    landscapeOnly.landscapeLeft = landscapeOnly.landscapeRight = true;
    landscapeOnly.autorotate = true;
    // Starts as a copy of the landscape set, so autorotate stays on when the two portrait flags
    // are added.
    SplashOrientationFlags both = landscapeOnly;
    both.portrait = both.portraitUpsideDown = true;

    struct Case
    {
        bool tablet;
        float scale, height;
        int orientation;
        // A reference, so the rows below point at the three flag sets above, which have to outlive
        // the table.
        const SplashOrientationFlags& flags;
        const char* name;
    };
    // Phone names carry no orientation part, while tablet names have one in each row; "@2x" comes
    // last in both. A listed orientation wins over the one held: orientation 1 with landscape only
    // gives Landscape, and orientation 4 with portrait only gives Portrait.
    const Case cases[] = {
        {false, 1.0f, 480.0f, 1, portraitOnly, "Default"},
        {false, 2.0f, 480.0f, 1, portraitOnly, "Default@2x"},
        {false, 2.0f, 568.0f, 1, portraitOnly, "Default-568h@2x"},  // a 568-point retina phone
        {false, 2.0f, 568.0f, 3, both, "Default-568h@2x"},          // a phone ignores the orientation
        {true, 1.0f, 1024.0f, 1, landscapeOnly, "Default-Landscape"},  // held upright, landscape only
        {true, 2.0f, 1024.0f, 1, both, "Default-Portrait@2x"},
        {true, 2.0f, 1024.0f, 3, both, "Default-Landscape@2x"},  // follows the rotation
        {true, 1.0f, 1024.0f, 4, portraitOnly, "Default-Portrait"},  // no landscape listed
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplashImageName(c.tablet, c.scale, c.height, c.orientation, c.flags), c.name)
            << c.tablet << " " << c.scale << " " << c.height << " " << c.orientation;
}

TEST(SplashScreen, TheSplashAndOneIndicatorLiveUntilHidden)
{
    const std::string savedPath = HostBundle::Main().BundlePath();
    const HostDictionary savedInfo = HostBundle::Main().InfoDictionary();
    // One listed orientation fixes the image orientation at 1 and turns autorotation off, as
    // checked below.
    HostBundle::Main().SetForTesting("/nonexistent", HostDictionary{{"UISupportedInterfaceOrientations",
                                                                    HostArray{HostValue("UIInterfaceOrientationPortrait")}}});
    HostWindow window(HostScreen::MainScreen()->Bounds());
    ShowSplashScreen(&window);
    ASSERT_NE(GetSplashScreenController(), nullptr);
    ASSERT_NE(GetSplashScreenView(), nullptr);
    EXPECT_EQ(window.RootViewController(), GetSplashScreenController());
    // No image file in the bundle: the view stays without one.
    EXPECT_EQ(SplashScreen::Instance()->Image(), nullptr);
    EXPECT_EQ(SplashScreen::Instance()->splashImageOrient, 1);
    EXPECT_FALSE(GetSplashScreenController()->ShouldAutorotate());  // one orientation listed

    // No style key (-1): no indicator; then one, and a second call changes nothing.
    ShowActivityIndicator(GetSplashScreenView(), -1);
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
    ShowActivityIndicator(GetSplashScreenView(), 2);
    ActivityIndicator* first = ActivityIndicator::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsAnimating());
    // Style 0 differs from the 2 in use, so the checks below would notice an indicator that was
    // replaced or restyled.
    ShowActivityIndicator(GetSplashScreenView(), 0);
    EXPECT_EQ(ActivityIndicator::Instance(), first);
    EXPECT_EQ(first->Style(), 2);
    const HostRect bounds = GetSplashScreenView()->Bounds();
    EXPECT_EQ(first->Center().x, bounds.size.width * 0.5f);
    EXPECT_EQ(first->Center().y, bounds.size.height * 0.5f);

    HideActivityIndicator();
    HideSplashScreen();
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
    EXPECT_EQ(GetSplashScreenController(), nullptr);
    EXPECT_EQ(GetSplashScreenView(), nullptr);
    EXPECT_EQ(window.RootViewController(), nullptr);
    // Both do nothing the second time.
    HideActivityIndicator();
    HideSplashScreen();
    HostBundle::Main().SetForTesting(savedPath, savedInfo);
}

TEST(SplashScreen, TheLaunchImageIsTheViewsLayerContents)
{
    const std::string savedPath = HostBundle::Main().BundlePath();
    const HostDictionary savedInfo = HostBundle::Main().InfoDictionary();
    // The process id keeps runs at the same time from sharing, and removing, one directory.
    const std::string bundle = ::testing::TempDir() + "/splash-bundle-" + std::to_string(getpid());
    std::filesystem::create_directories(bundle);
    HostBundle::Main().SetForTesting(bundle, HostDictionary{{"UISupportedInterfaceOrientations",
                                                             HostArray{HostValue("UIInterfaceOrientationPortrait")}}});
    HostWindow window(HostScreen::MainScreen()->Bounds());
    ShowSplashScreen(&window);
    ASSERT_NE(SplashScreen::Instance(), nullptr);
    // The directory exists but is still empty, so a missing file alone leaves the layer without
    // contents.
    EXPECT_EQ(SplashScreen::Instance()->Layer()->Contents(), nullptr);

    // The file the device asks for appears; the next orientation update shows it.
    FILE* file = std::fopen((bundle + "/" + SplashScreen::Instance()->ImageName() + ".png").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(kRedOverBlueLaunchPNG, 1, sizeof(kRedOverBlueLaunchPNG), file);
    std::fclose(file);
    // The orientation does not change here: with only portrait listed it is 1 already. The update
    // looks for the file again all the same, which is how an image that came late gets shown.
    SplashScreen::Instance()->updateOrientation(1);
    ASSERT_NE(SplashScreen::Instance()->Image(), nullptr);
    EXPECT_EQ(SplashScreen::Instance()->Layer()->Contents(), SplashScreen::Instance()->Image());
    EXPECT_EQ(SplashScreen::Instance()->Image()->Width(), 4);
    // Unloading clears the layer too, while the view itself stays up until the splash is hidden.
    SplashScreen::Instance()->unloadImage();
    EXPECT_EQ(SplashScreen::Instance()->Layer()->Contents(), nullptr);

    HideSplashScreen();
    std::filesystem::remove_all(bundle);
    HostBundle::Main().SetForTesting(savedPath, savedInfo);
}
