#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/native/NativePlugins.h"
#include "platform/host/HostFolders.h"
#include "platform/host/HostURLOpener.h"
#include "platform/host/HostUserDefaults.h"
#include "platform/app/HostActivitySheet.h"
#include "platform/app/HostAds.h"
#include "platform/app/HostPresentation.h"
#include "platform/app/HostServiceLog.h"
#include "platform/app/HostServiceOverlays.h"
#include "platform/app/tests/ReadFileText.h"
#include "shell/Classes/GameShell/GameCenterManager.h"
#include "shell/Classes/ProgramStart.h"
#include "shell/Classes/ShellServices.h"
#include "shell/Classes/UI/QuarnViewController.h"
#include "shell/tests/ShellTestSupport.h"

// The game's seven plugin functions: registered with the shell's start-up by the game's library,
// exported from the executable, and each turned into the shell's messages.

namespace
{
// A fresh sandbox home (application folders and preferences) named after the running test; the
// home, the preferences folder and the flags the functions read are put back when it goes.
class FreshHome
{
public:
    FreshHome()
    {
        path = ::testing::TempDir() + "/gamenative-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path + "/Documents");
        std::filesystem::create_directories(path + "/Library/Preferences");
        SetHostHomeDirectory(path);
        HostUserDefaults::SetPreferencesFolder(path + "/Library/Preferences");
    }
    ~FreshHome()
    {
        HostUserDefaults::SetPreferencesFolder("");
        SetHostHomeDirectory("");
        externFullHide = externBannerHide = externBannerGameHide = 0;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    std::string path;
};
}

TEST(ProgramStart, PluginFunctionsAreExportedUnderTheirNames)
{
    std::vector<std::string> names;
    for (const NativePluginEntry& entry : NativePlugins())
    {
        names.push_back(entry.name);
        EXPECT_EQ(dlsym(RTLD_DEFAULT, entry.name), entry.function) << entry.name;
        EXPECT_TRUE(RegisterInternalSymbol(entry.name, entry.function)) << entry.name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"showFullAd", "showKelbo", "openRank", "openReview", "submitScore",
                                               "shareGame", "shareScore"}));
    ASSERT_EQ(NativePlugins().size(), 7u);
    EXPECT_EQ(NativePlugins()[4].function, (const void*)&submitScore);
}

TEST_F(HeadlessShellTest, TheNativeFunctionsReachTheRootViewController)
{
    const FreshHome fresh;
    const std::string& home = fresh.path;
    QuarnAppController controller;
    ASSERT_FALSE(controller.DidFinishLaunchingWithOptions(nullptr, HostLaunchOptions{}));
    auto* root = dynamic_cast<QuarnDefaultViewController*>(GetRootViewController());
    ASSERT_NE(root, nullptr);
    HostBannerView* banner = root->bannerView();
    ASSERT_NE(banner, nullptr);
    ConsoleCapture console;

    // The banner: shown, or hidden while the online flag says so.
    showKelbo();
    EXPECT_EQ(banner->Frame(), HostRect(0, 430, 320, 50));
    externBannerHide = 1;
    showKelbo();
    EXPECT_EQ(banner->Frame(), HostRect(0, 530, 320, 50));
    EXPECT_EQ(console.Count("showKelbo init\n"), 2u);
    EXPECT_EQ(console.Count("showKelbo\n"), 1u);
    externBannerHide = 0;

    // Full-screen ads on every second call; calls while switched off neither count nor log.
    std::vector<int> shown;
    const auto call = [&] {
        const int before = HostInterstitial::TotalPresentCount();
        showFullAd();
        shown.push_back(HostInterstitial::TotalPresentCount() - before);
    };
    call();
    call();
    call();
    externFullHide = 1;
    call();
    externFullHide = 0;
    call();
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 0, 0, 1}));
    EXPECT_EQ(console.Count("showKelboFull\n"), 4u);
    EXPECT_EQ(fullAdCallCount, 0);

    // Scores go to the leaderboard file, widened with their sign.
    submitScore(2048);
    submitScore(-5);
    EXPECT_EQ(ReadFileText(home + "/Library/Leaderboard.txt"),
              "com.quarn.purrlo2048.bestscore 2048\ncom.quarn.purrlo2048.bestscore -5\n");
    EXPECT_EQ(console.Count("上传分数成功(null)\n"), 2u);

    // The leaderboard opens over the root view controller and closes with Done.
    openRank();
    auto* leaderboard = dynamic_cast<HostLeaderboardViewController*>(HostPresentedViewController(root));
    ASSERT_NE(leaderboard, nullptr);
    EXPECT_EQ(leaderboard->Category(), std::optional<std::string>("com.quarn.purrlo2048.bestscore"));
    leaderboard->PressDone();
    EXPECT_EQ(HostPresentedViewController(root), nullptr);

    // Sharing: the screenshot is PNG data under the .jpg name; without it, text and link alone.
    std::filesystem::copy_file(QUARN_GAME_TEST_SCREENSHOT, home + "/Documents/scoreShare.jpg");
    shareScore();
    EXPECT_EQ(ReadFileText(home + "/Share/1/1-text.txt"), "Purrlo2048 快来挑战吧:");
    EXPECT_EQ(ReadFileText(home + "/Share/1/2-image.png"), ReadFileText(QUARN_GAME_TEST_SCREENSHOT));
    EXPECT_EQ(ReadFileText(home + "/Share/1/3-url.txt"), "http://store.example/app/id900000042");
    std::filesystem::remove(home + "/Documents/scoreShare.jpg");
    shareScore();
    EXPECT_EQ(ReadFileText(home + "/Share/2/1-text.txt"), "Purrlo2048 快来挑战吧:");
    EXPECT_EQ(ReadFileText(home + "/Share/2/2-url.txt"), "http://store.example/app/id900000042");
    EXPECT_EQ(HostPresentedViewController(root), nullptr);

    ClearHostServiceJournal();
    shareGame();
    EXPECT_TRUE(HostServiceJournal().empty());
}

TEST_F(HeadlessShellTest, ReviewShowsTheStoresAddressOnASheetInAWindowOnly)
{
    const FreshHome fresh;
    QuarnAppController controller;
    ASSERT_FALSE(controller.DidFinishLaunchingWithOptions(nullptr, HostLaunchOptions{}));
    HostViewController* root = GetRootViewController();
    ASSERT_NE(root, nullptr);
    const std::string address = "itms-apps://store.example/app/id900000042";

    // Headless: the address is printed and recorded, nothing is presented.
    ConsoleCapture console;
    ClearHostOpenedURLs();
    openReview();
    EXPECT_EQ(console.Count(address + "\n"), 1u);
    EXPECT_EQ(GetHostOpenedURLs(), std::vector<std::string>{address});
    EXPECT_EQ(HostPresentedViewController(root), nullptr);

    // In a window: the page sheet over the root view controller until it is dismissed.
    HostServiceOverlays::SetEnabledForTesting(1);
    openReview();
    auto* sheet = dynamic_cast<HostPageSheetViewController*>(HostPresentedViewController(root));
    HostServiceOverlays::SetEnabledForTesting(-1);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->Title(), "Review");
    EXPECT_EQ(sheet->Message(), "The store's review page would open here:");
    EXPECT_EQ(sheet->Address(), address);
    HostDismissViewController(root, false);
    EXPECT_EQ(HostPresentedViewController(root), nullptr);
}
