#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/host/HostFolders.h"
#include "platform/host/HostURLOpener.h"
#include "platform/host/HostUserDefaults.h"
#include "platform/app/HostAds.h"
#include "platform/app/HostAlertView.h"
#include "platform/app/HostAnalytics.h"
#include "platform/app/HostBundle.h"
#include "platform/app/HostPresentation.h"
#include "platform/app/HostServiceLog.h"
#include "platform/app/HostValue.h"
#include "platform/app/tests/ReadFileText.h"
#include "shell/Classes/GameShell/GameCenterManager.h"
#include "shell/Classes/GameShell/OnlineParameters.h"
#include "shell/Classes/GameShell/Review.h"
#include "shell/Classes/ShellServices.h"
#include "shell/Classes/UI/QuarnViewController.h"
#include "ShellTestSupport.h"

namespace
{
// Removes the homes a test made once it has ended (its fixture's TearDown included).
class RemoveMadeHomes : public ::testing::EmptyTestEventListener
{
public:
    std::vector<std::string> homes;

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        for (const std::string& home : homes)
        {
            // With an error_code a failed removal is reported here instead of thrown, so a folder
            // that can't be deleted does not fail the test.
            std::error_code ignored;
            std::filesystem::remove_all(home, ignored);
        }
        homes.clear();
    }
};

// Gives the one listener, made and registered on the first call. Registering in the middle of a
// test is early enough: googletest announces the test's end after its body and TearDown, so the
// first home is removed too.
RemoveMadeHomes& MadeHomes()
{
    static RemoveMadeHomes* const listener = []
    {
        auto* made = new RemoveMadeHomes;
        ::testing::UnitTest::GetInstance()->listeners().Append(made);  // the listeners own it
        return made;
    }();
    return *listener;
}

// A fresh sandbox home (application folders and preferences) named after the running test, removed
// when the test ends.
std::string MakeFreshHome()
{
    // A parameterised test's name holds a slash ("Name/2"): one folder, not a folder in a folder.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    // The process id keeps homes apart when several processes run these tests over the same
    // temporary folder.
    const std::string home = ::testing::TempDir() + "/gameshell-" + std::to_string(getpid()) + "-" + name;
    std::filesystem::remove_all(home);
    // Listed before the folders are created, so that a failure halfway still gets the rest
    // removed.
    MadeHomes().homes.push_back(home);
    std::filesystem::create_directories(home + "/Documents");
    std::filesystem::create_directories(home + "/Library/Preferences");
    SetHostHomeDirectory(home);
    HostUserDefaults::SetPreferencesFolder(home + "/Library/Preferences");
    return home;
}

// Tests that change process-wide host state (the home, the host alert answer, the system version)
// put it back, so that the tests after them in one process see the usual state. The main bundle
// cannot be put back (it is made once, from the command line): tests that change it run in a
// process of their own.
class GameShell : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SystemVersion = HostDevice::Current().Facts().systemVersion;
        HostDevice::Current().Facts().systemVersion = "7.0";
        // With -1 an alert stays up until it is clicked. The prompt tests need that, as they count
        // the visible alerts and press the buttons themselves.
        HostAlertView::SetHostAnswer(-1);
    }
    void TearDown() override
    {
        // An alert left open would be counted by the next test that looks at VisibleAlerts.
        HostAlertView::DiscardAllForTesting();
        HostAlertView::ClearHostAnswer();
        HostAnalytics::ResetForTesting();
        HostDevice::Current().Facts().systemVersion = m_SystemVersion;
        HostUserDefaults::SetPreferencesFolder("");
        SetHostHomeDirectory("");
        externFullHide = externBannerHide = externBannerGameHide = 0;
    }

private:
    std::string m_SystemVersion;
};

// Whether `expected` appears in `lines` in this order (other lines may come between).
::testing::AssertionResult InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    // Index of the first line not yet used. Each match moves it just past itself, so a text listed
    // twice needs two separate lines. For lines {a, b, c} and expected {a, c} it goes 0, 1, 3; for
    // {c, a} the search for a starts at 3 and fails.
    size_t at = 0;
    for (const std::string& want : expected)
    {
        auto it = std::find(lines.begin() + at, lines.end(), want);
        if (it == lines.end())
        {
            std::string all;
            for (const std::string& line : lines)
                all += "  " + line;
            return ::testing::AssertionFailure() << "missing, or out of order: " << want << "\nlogged:\n" << all;
        }
        at = (size_t)(it - lines.begin()) + 1;
    }
    return ::testing::AssertionSuccess();
}

// The engine's start shows in the console, so that it can be placed among the launch's lines.
class PrintingEngine : public RecordingEngine
{
public:
    void StartEngine(const std::string& bundlePath) override
    {
        PrintConsole("engine starts\n");
        RecordingEngine::StartEngine(bundlePath);
    }
};

// Prints the three flags as soon as the real launch handler has returned, which shows their values
// before the online parameters are applied.
class ReportingController : public QuarnAppController
{
public:
    bool DidFinishLaunchingWithOptions(HostApplication* app, const HostLaunchOptions& options) override
    {
        const bool result = QuarnAppController::DidFinishLaunchingWithOptions(app, options);
        PrintConsole("launched with flags %d %d %d\n", externFullHide, externBannerHide, externBannerGameHide);
        return result;
    }
};
}

// The settings offer version 1.10 against the bundle's 1.9, so the update prompt appears and is
// answered in advance with button 1, "NO". banner = 1 is applied as 1, while full = yes is no
// number and becomes 0. The engine has to start after all of this.
TEST_F(HeadlessShellTest, LaunchSendsTheGameAdditionsInOrderAndTheParametersApplyOnce)
{
    const std::string home = MakeFreshHome();
    // The stream is a temporary: it is closed, and its text written out, at the end of the
    // statement, before the launch reads the file.
    std::ofstream(home + "/Library/OnlineConfig.cfg") << "banner = 1\nfull = yes\nversion = 1.10\n";
    std::ofstream(home + "/Library/Secrets.cfg") << "AnalyticsAppKey = s3cr3t-analytics-key\n";
    HostBundle::Main().SetForTesting(home + "/Quarn.app", {{"CFBundleVersion", HostValue("1.9")}});
    HostAlertView::SetHostAnswer(1);
    // Neither the launch nor the settings file gives a 7, so "flags 0 0 0" proves that the launch
    // cleared them.
    externFullHide = externBannerHide = externBannerGameHide = 7;
    PrintingEngine printing;
    SetShellEngine(&printing);

    ReportingController controller;
    HostProcessOptions options;
    options.headless = true;
    options.home = home;
    options.frameLimit = 2;
    options.verbose = true;  // the stand-ins' lines among the game's
    ConsoleCapture console;
    ASSERT_EQ(HostApplication::Run(&controller, options), 0);

    const std::vector<std::string> lines = console.Texts();
    // The banner frame at 530 is listed twice and so must be logged twice, once during the launch
    // and once after the parameters are fetched.
    EXPECT_TRUE(InOrder(lines, {
                                   "-> applicationDidFinishLaunching()\n",
                                   "checkGameCenter\n",
                                   "checkGameCenter7.000000\n",
                                   "checkGameCenter123123\n",
                                   "成功\n",
                                   "1--alias--.[redacted]\n",
                                   "4--playerID--.[redacted]\n",
                                   "5--underage--.[redacted]\n",
                                   "host ads: banner view created with frame (0, 430, 320, 50)\n",
                                   "host ads: banner load request 1\n",
                                   "host ads: banner frame (0, 530, 320, 50)\n",
                                   "host ads: full-screen ad load request\n",
                                   "host analytics: started with the application key\n",
                                   "host analytics: online parameters requested (3 in the settings file)\n",
                                   "launched with flags 0 0 0\n",
                                   "host analytics: online parameters fetched: posting "
                                   "OnlineConfigDidFinishedNotification\n",
                                   "host ads: banner frame (0, 530, 320, 50)\n",
                                   "host alert: shown: \"Update\" \"NEW GAME!\" buttons [0 \"YES\", 1 \"NO\"]\n",
                                   "host alert: \"Update\" answered with button 1 \"NO\"\n",
                                   "extern_full_hide:0\n",
                                   "extern_banner_hide:1\n",
                                   "extern_banner_game_hide:0\n",
                                   "engine starts\n",
                               }));
    // The key, the player's alias and identifier never reach the log.
    EXPECT_EQ(console.CountContaining("s3cr3t"), 0u);
    EXPECT_EQ(console.CountContaining("Player One"), 0u);
    EXPECT_EQ(console.CountContaining("G:0000000001"), 0u);

    // The observer was removed: a later announcement applies nothing.
    HostNotificationCenter::DefaultCenter().PostNotification("OnlineConfigDidFinishedNotification", nullptr);
    // The capture is still open, so applying the parameters again would raise this count to 2.
    EXPECT_EQ(console.Count("extern_banner_hide:1\n"), 1u);
    // `printing` ends with this test, so the shell is given another engine before that.
    SetShellEngine(&engine);
}

// A bundle's Info.cfg names the online services its launch starts: none of a service's lines
// appear without it, and a bundle without the entry (the puzzle game's) starts them all. One
// launch a process, so one case a test.
namespace
{
struct ServicesCase
{
    const char* name;
    // No value leaves the line out of the configuration, which starts all three services; "[]" is
    // a line that names none and starts none.
    std::optional<std::string> entry;
    bool gameCenter, ads, analytics;
};
// A bare "ads" works like a list of one. An unknown name starts nothing, and does not bring back
// the default of starting them all.
const ServicesCase kServicesCases[] = {
    {"NoEntry", std::nullopt, true, true, true},
    {"EmptyList", "[]", false, false, false},
    {"OneName", "ads", false, true, false},
    {"TwoNames", "[gamecenter, analytics]", true, false, true},
    {"AllThree", "[gamecenter, ads, analytics]", true, true, true},
    {"UnknownName", "[leaderboard]", false, false, false},
};

// Each case by its name in the test's output.
void PrintTo(const ServicesCase& c, std::ostream* out)
{
    *out << c.name;
}

class ShellServicesLaunch : public HeadlessShellTest, public ::testing::WithParamInterface<ServicesCase>
{
};
}

// Launches once with the case's entry and counts lines known to come from each service: one of
// each if it should start, none if not. The prefix searches then catch other lines of a service
// left out.
TEST_P(ShellServicesLaunch, StartsOnlyTheServicesTheBundleNames)
{
    const ServicesCase& c = GetParam();
    const std::string home = MakeFreshHome();
    // Read as Info.cfg's line is.
    HostDictionary info = ParseHostConfigText(c.entry ? "QuarnShellServices = " + *c.entry + "\n" : "");
    info["CFBundleVersion"] = HostValue("1.0");
    HostBundle::Main().SetForTesting(home + "/Quarn.app", info);
    QuarnAppController controller;
    HostProcessOptions options;
    options.headless = true;
    options.home = home;
    options.frameLimit = 2;
    options.verbose = true;  // the stand-ins' lines on the console, where the count reads them
    ConsoleCapture console;
    ASSERT_EQ(HostApplication::Run(&controller, options), 0);

    // A line each service logs at launch: the sign-in's, the banner's, the analytics package's.
    EXPECT_EQ(console.Count("checkGameCenter\n"), c.gameCenter ? 1u : 0u);
    EXPECT_EQ(console.Count("checkGameCenter123123\n"), c.gameCenter ? 1u : 0u);
    EXPECT_EQ(console.Count("host ads: banner load request 1\n"), c.ads ? 1u : 0u);
    EXPECT_EQ(console.Count("host ads: full-screen ad load request\n"), c.ads ? 1u : 0u);
    // The fresh home holds no Secrets.cfg, hence the wording without a key, and no
    // OnlineConfig.cfg, so the banner flag is applied as 0.
    EXPECT_EQ(console.Count("host analytics: started without an application key\n"), c.analytics ? 1u : 0u);
    EXPECT_EQ(console.Count("extern_banner_hide:0\n"), c.analytics ? 1u : 0u);
    // A service left out logs nothing at all.
    if (!c.gameCenter)
    {
        EXPECT_EQ(console.CountContaining("成功"), 0u);
        EXPECT_EQ(console.CountContaining("host gamekit:"), 0u);
    }
    if (!c.ads)
    {
        EXPECT_EQ(console.CountContaining("host ads:"), 0u);
    }
    if (!c.analytics)
    {
        EXPECT_EQ(console.CountContaining("host analytics:"), 0u);
        EXPECT_EQ(console.CountContaining("extern_"), 0u);
    }
    // The launch itself goes on either way.
    EXPECT_EQ(console.Count("-> applicationDidFinishLaunching()\n"), 1u);
}

// The last argument names each instance after its case instead of its index. Googletest wants
// these names unique and made of letters, digits and underscores, which a new case has to respect.
INSTANTIATE_TEST_SUITE_P(Info, ShellServicesLaunch, ::testing::ValuesIn(kServicesCases),
                         [](const ::testing::TestParamInfo<ServicesCase>& info) { return std::string(info.param.name); });

TEST_F(GameShell, OnlineParametersParseStrictlyAndVersionsCompareNumberByNumber)
{
    struct Flag
    {
        std::optional<std::string> text;
        int value;
    };
    // The whole text must be a signed decimal integer that fits. A leading blank, trailing
    // characters, a lone sign, a fraction or too large a number gives 0, the same as no text at
    // all.
    const Flag flags[] = {{"1", 1},  {"0", 0},   {"-1", -1},  {"+2", 2},          {"1.5", 0}, {"yes", 0},
                          {"1x", 0}, {" 1", 0},  {"", 0},     {"99999999999", 0}, {"-", 0},   {std::nullopt, 0}};
    for (const Flag& f : flags)
        EXPECT_EQ(ParseOnlineFlag(f.text), f.value) << f.text.value_or("(none)");

    struct Versions
    {
        const char* a;
        const char* b;
        int order;
    };
    // Parts compare as numbers: in 1.10 against 1.9 the first parts tie and 10 beats 9, where a
    // text comparison would say the opposite. A missing part counts as 0, so 1.9.0 equals 1.9. One
    // bad part makes the entire version compare as 0: "1.x" does not become 1.
    const Versions versions[] = {{"1.10", "1.9", 1},  {"1.9", "1.10", -1}, {"1.9", "1.9", 0},   {"1.9.0", "1.9", 0},
                                 {"1.2.3", "1.2", 1}, {"2", "1.99", 1},    {"1.9.1", "2.0", -1}, {"1.x", "0", 0},
                                 {"", "0", 0},        {"1..2", "0", 0},    {"-1", "0", 0},       {"1.", "0", 0}};
    for (const Versions& v : versions)
        EXPECT_EQ(CompareDottedVersions(ParseDottedVersion(std::string(v.a)), ParseDottedVersion(std::string(v.b))),
                  v.order)
            << v.a << " vs " << v.b;
    EXPECT_EQ(ParseDottedVersion(std::nullopt), std::vector<long>{0});
}

TEST_F(GameShell, TheUpdatePromptFollowsTheOnlineVersion)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    const std::string home = MakeFreshHome();
    struct Case
    {
        const char* online;
        HostValue bundle;
        bool asks;
    };
    // The bundle's entry as Info.cfg gives it: quoted it is text, unquoted a number.
    const auto entry = [](const char* line) { return ParseHostConfigText(line).at("CFBundleVersion"); };
    // A numeric bundle entry has to act like its short text: 1.9 gives the parts 1 and 9, so 1.10
    // online asks, and 2 equals "2" but is older than 2.0.1. "abc" counts as 0, and so does a
    // missing bundle version, which is why 0.1 asks.
    const Case cases[] = {
        {"1.10", HostValue("1.9"), true},
        {"1.9", HostValue("1.10"), false},
        {"1.9", HostValue("1.9"), false},
        {"2.0", HostValue("1.9.9"), true},
        {"abc", HostValue("1.9"), false},
        {"0.1", HostValue(), true},
        {"1.9", entry("CFBundleVersion = 1.9\n"), false},
        {"1.8", entry("CFBundleVersion = 1.9\n"), false},
        {"2.0", entry("CFBundleVersion = 1.9\n"), true},
        {"1.10", entry("CFBundleVersion = 1.9\n"), true},
        {"2", HostValue(2), false},
        {"2.0.1", HostValue(2), true},
        {"1.25", HostValue(1.25), false},
    };
    QuarnAppController controller;
    for (const Case& c : cases)
    {
        // Opening the file truncates it, so each case is read with its own three lines and nothing
        // from the case before.
        std::ofstream(HostAnalytics::OnlineConfigFilePath()) << "version = " << c.online << "\nfull = 1\nbanner = b\n";
        HostBundle::Main().SetForTesting(home + "/Quarn.app", {{"CFBundleVersion", c.bundle}});
        HostAnalytics::UpdateOnlineConfig();
        HostAnalytics::FinishOnlineConfigFetch();
        controller.onlineConfigCallBack(HostNotification{});
        double number = 0.0;
        const std::string bundleText = c.bundle.GetNumber(&number) ? std::to_string(number) : c.bundle.String();
        // Relies on no alert being left from the previous case: a prompt that appeared is answered
        // below in the same round.
        EXPECT_EQ(HostAlertView::VisibleAlerts().size(), c.asks ? 1u : 0u) << c.online << " vs " << bundleText;
        EXPECT_EQ(externFullHide, 1);
        EXPECT_EQ(externBannerHide, 0);  // "b" is no number
        // "YES" opens the store page.
        if (c.asks)
        {
            ClearHostOpenedURLs();
            HostAlertView::ClickButtonAtIndex(HostAlertView::VisibleAlerts()[0], 0);
            EXPECT_EQ(GetHostOpenedURLs(), std::vector<std::string>{"http://store.example/app/id900000042"});
        }
    }
}

// Without --verbose the stand-ins' lines stay off the console (the game's own lines stay on it)
// and go to the system log, in their order.
TEST_F(HeadlessShellTest, WithoutVerboseTheStandInsLinesGoToTheSystemLogOnly)
{
    const std::string home = MakeFreshHome();
    HostAlertView::SetHostAnswer(1);
    PrintingEngine printing;
    SetShellEngine(&printing);
    ReportingController controller;
    HostProcessOptions options;
    options.headless = true;
    options.home = home;
    options.frameLimit = 2;
    ConsoleCapture console;
    ASSERT_EQ(HostApplication::Run(&controller, options), 0);
    SetShellEngine(&engine);

    EXPECT_EQ(console.Count("checkGameCenter\n"), 1u);
    EXPECT_EQ(console.Count("engine starts\n"), 1u);
    // rfind from position 0 can match only at the start, so a line that merely contains "host "
    // further on is allowed.
    for (const std::string& text : console.Texts())
        EXPECT_NE(text.rfind("host ", 0), 0u) << "on the console: " << text;
    std::vector<std::string> logged;
    std::istringstream log(ReadFileText(home + "/Library/Logs/Quarn.log"));
    for (std::string line; std::getline(log, line);)
        if (const size_t at = line.find("] host "); line.rfind("Quarn[", 0) == 0 && at != std::string::npos)
            logged.push_back(line.substr(at + 2));
    EXPECT_TRUE(InOrder(logged, {
                                    "host gamekit: local player signed in",
                                    "host ads: banner load request 1",
                                    "host analytics: started without an application key",
                                }));
}

TEST_F(GameShell, TheReviewCounterAsksOnThe13thCountUntilReviewed)
{
    MakeFreshHome();
    ConsoleCapture console;
    Review* review = Review::shared();
    // Returns the number of the count at which an alert was up, or 0 if `limit` counts raised
    // none. An alert still open would make it return 1, so each is answered before the next call.
    const auto countUntilAsked = [&](int limit) {
        for (int n = 1; n <= limit; ++n)
        {
            review->checkNeedReview();
            if (!HostAlertView::VisibleAlerts().empty())
                return n;
        }
        return 0;
    };
    EXPECT_EQ(countUntilAsked(20), 13);
    // Checked before the second run, which starts from 0 again. The thirteen counts log 0, 0, 1, 2
    // and so on, so the count that asks is the one that logs 11.
    EXPECT_EQ(console.Count("****** review :0\n"), 2u);  // the first count, then the count after it
    EXPECT_EQ(console.Count("****** review :11\n"), 1u);
    HostAlertView* alert = HostAlertView::VisibleAlerts()[0];
    EXPECT_EQ(alert->Title(), "评价!");
    EXPECT_EQ(alert->Message(), "留下您的意见和建议，帮助我们进步！");
    EXPECT_EQ(alert->ButtonTitles(), (std::vector<std::string>{"评价", "不评价"}));

    // "不评价" only starts the count over.
    HostAlertView::ClickButtonAtIndex(alert, 1);
    HostUserDefaults::Value value;
    ASSERT_TRUE(HostUserDefaults::Standard().Get("startCount", &value));
    EXPECT_EQ(value.integer, 0);
    EXPECT_FALSE(HostUserDefaults::Standard().Get("didReview", &value));
    // The refusal stored a 0, so the repeated 0 of a fresh start does not occur: counting from 0
    // to 11 takes 12 calls, not 13.
    EXPECT_EQ(countUntilAsked(20), 12);

    // "评价" opens the review page once; from then on nothing asks, while the counter cycles.
    ClearHostOpenedURLs();
    HostAlertView::ClickButtonAtIndex(HostAlertView::VisibleAlerts()[0], 0);
    ASSERT_TRUE(HostUserDefaults::Standard().Get("didReview", &value));
    EXPECT_EQ(value.integer, 1);
    EXPECT_EQ(GetHostOpenedURLs(), std::vector<std::string>{"itms-apps://store.example/app/id900000042"});
    // 30 counts cover more than two rounds of 12, so a prompt that merely came late would show.
    EXPECT_EQ(countUntilAsked(30), 0);
    review->askForReview();
    EXPECT_TRUE(HostAlertView::VisibleAlerts().empty());
}

// Both calls go through the same shared object, so the address has to be chosen from the version
// at each call: 6.1 gives the reviews page, 7.0 the app's own page.
TEST_F(GameShell, TheReviewAddressFollowsTheSystemVersion)
{
    MakeFreshHome();
    HostDeviceFacts& facts = HostDevice::Current().Facts();
    ClearHostOpenedURLs();
    facts.systemVersion = "6.1";
    Review::shared()->doReview();
    facts.systemVersion = "7.0";
    Review::shared()->doReview();
    EXPECT_EQ(GetHostOpenedURLs(), (std::vector<std::string>{
                                       "itms-apps://store.example/WebObjects/MZStore.woa/wa/"
                                       "viewContentsUserReviews?type=Purple+Software&id=900000042",
                                       "itms-apps://store.example/app/id900000042",
                                   }));
}

// In a view 480 high a banner 50 high is shown at 480 - 50 = 430 and hidden at 480 + 50 = 530, one
// banner height past the edge.
TEST_F(GameShell, TheBannerSlidesBetweenTheBottomEdgeAndOneHeightBelow)
{
    QuarnDefaultViewController controller;
    HostView view(HostRect(0, 0, 320, 480));
    controller.SetView(&view);
    controller.showKelbo();  // no banner yet: nothing happens
    controller.initKelbo();
    HostBannerView* banner = controller.bannerView();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->Superview(), &view);
    EXPECT_EQ(banner->LoadCount(), 1);
    EXPECT_EQ(banner->AdUnitID().size(), 15u);
    EXPECT_EQ(banner->Frame(), HostRect(0, 430, 320, 50));
    controller.hideKelbo();
    EXPECT_EQ(banner->Frame(), HostRect(0, 530, 320, 50));
    // Hiding twice must not move it twice: another step of 100 would put it at 630.
    controller.hideKelbo();
    EXPECT_EQ(banner->Frame(), HostRect(0, 530, 320, 50));
    controller.showKelbo();
    EXPECT_EQ(banner->Frame(), HostRect(0, 430, 320, 50));

    // Each full-screen showing replaces the ad with a fresh one loading.
    controller.initKelboFull();
    HostInterstitial* first = controller.interstitial();
    // The total counts showings in the whole process, earlier tests' included, so the check is on
    // the difference.
    const int presented = HostInterstitial::TotalPresentCount();
    controller.showKelboFull();
    EXPECT_EQ(HostInterstitial::TotalPresentCount(), presented + 1);
    EXPECT_NE(controller.interstitial(), first);
    EXPECT_EQ(controller.interstitial()->LoadCount(), 1);
    EXPECT_EQ(controller.interstitial()->PresentCount(), 0);
}

// 150 percent is reported as 100 and with the completion banner; 40 goes through unchanged and
// without it.
TEST_F(GameShell, AchievementsAreCappedAtAHundredPercentWithTheBanner)
{
    ClearHostServiceJournal();
    ConsoleCapture console;
    GameCenterManager::sharedGameCenter()->reportAchievementIdentifier("tile.2048", 150.0);
    GameCenterManager::sharedGameCenter()->reportAchievementIdentifier("tile.1024", 40.0);
    EXPECT_EQ(HostServiceJournal(), (std::vector<std::string>{
                                        "host gamekit: achievement tile.2048 at 100 percent reported (completion banner)",
                                        "host gamekit: achievement tile.1024 at 40 percent reported",
                                    }));
    EXPECT_EQ(console.Count("报告成就进度---->成功!\n"), 2u);
    // Without a game view the manager's own leaderboard never opens.
    GameCenterManager::sharedGameCenter()->openGameCenterWithCagegory("any");
    EXPECT_EQ(HostServiceJournal().size(), 2u);
}
