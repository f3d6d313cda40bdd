/*
 * Exercises the host services (alerts, presentations, scores, sign-in, analytics and sharing)
 * through their public calls and checks what they leave behind. Results are observed in three
 * places: callbacks into the test, files under a temporary home, and lines in the service journal.
 * These services share process-wide state, so the fixture sets the home and empties the journal
 * before a test and resets presentations, alerts and analytics after it. Checks follow the service
 * calls directly, with no event loop in between, so the tests also pin down that callbacks and
 * file writes have happened by then.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/host/HostFolders.h"
#include "platform/app/HostActivitySheet.h"
#include "platform/app/HostAlertView.h"
#include "platform/app/HostAnalytics.h"
#include "platform/app/HostGameKit.h"
#include "platform/app/HostNotificationCenter.h"
#include "platform/app/HostPresentation.h"
#include "platform/app/HostServiceLog.h"
#include "platform/app/tests/ReadFileText.h"
#include "platform/host/image/HostImage.h"

namespace
{
// A fresh sandbox home for each test.
class HostServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps parallel runs of the test program apart, and the test name keeps
        // tests within one run apart.
        home = ::testing::TempDir() + "/hostservices-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // An earlier process with the same id may have left a folder here. Stale scores or shares
        // would break the exact file comparisons and the share numbering.
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home + "/Library");
        SetHostHomeDirectory(home);
        // Tests read the journal's last line or scan all of it, so lines from a previous test must
        // not be left in it.
        ClearHostServiceJournal();
    }
    void TearDown() override
    {
        // Presentations, alerts, the preset answer and analytics outlive the fixture object.
        // Without these resets a preset answer, for example, would close the next test's alerts at
        // once.
        HostDismissAllPresentations();
        HostAlertView::DiscardAllForTesting();
        HostAlertView::ClearHostAnswer();
        HostAnalytics::ResetForTesting();
        SetHostHomeDirectory("");
        // The error_code overload reports a failed removal through its argument instead of
        // throwing, so a cleanup problem does not fail a test that passed.
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    std::string home;
};

// Records each click as title and button index, such as "A:1", so one vector shows which alert was
// answered, with what and in which order. The alerts get a plain pointer to it, so it must outlive
// any alert that may still be clicked.
class RecordingAlertDelegate : public HostAlertViewDelegate
{
public:
    void alertViewClickedButtonAtIndex(HostAlertView* alert, int index) override
    {
        answers.push_back(alert->Title() + ":" + std::to_string(index));
    }
    std::vector<std::string> answers;
};
}

TEST_F(HostServices, AlertsWaitForAButtonOrTakeTheHostAnswer)
{
    RecordingAlertDelegate delegate;
    // With -1 no answer is preset, so the alert stays visible until a button is clicked. A value
    // of 0 or more, as used further down, names the button that is pressed at once.
    HostAlertView::SetHostAnswer(-1);
    HostAlertView::Show(std::make_unique<HostAlertView>("A", "first", &delegate, "yes", std::vector<std::string>{"no"}));
    ASSERT_EQ(HostAlertView::VisibleAlerts().size(), 1u);
    // The single button argument takes index 0 and the vector's buttons follow, so "no" is index 1
    // and the click below is recorded as "A:1".
    EXPECT_EQ(HostAlertView::VisibleAlerts()[0]->ButtonTitles(), (std::vector<std::string>{"yes", "no"}));
    EXPECT_TRUE(delegate.answers.empty());
    HostAlertView::ClickButtonAtIndex(HostAlertView::VisibleAlerts()[0], 1);
    EXPECT_TRUE(HostAlertView::VisibleAlerts().empty());

    // Now Show itself delivers the answer: by the time it returns the alert is gone from the
    // visible list and the delegate has "B:0".
    HostAlertView::SetHostAnswer(0);
    HostAlertView::Show(std::make_unique<HostAlertView>("B", "second", &delegate, "yes", std::vector<std::string>{}));
    EXPECT_TRUE(HostAlertView::VisibleAlerts().empty());
    EXPECT_EQ(delegate.answers, (std::vector<std::string>{"A:1", "B:0"}));
    EXPECT_EQ(HostServiceJournal().back(), "host alert: \"B\" answered with button 0 \"yes\"");
}

TEST_F(HostServices, APresenterShowsOneControllerAtATime)
{
    HostViewController presenter;
    EXPECT_TRUE(HostPresentViewController(&presenter, std::make_unique<HostLeaderboardViewController>(), "leaderboard",
                                          true));
    // The second request is refused with false and must not replace the first controller. The cast
    // below proves this, since a plain HostViewController in its place would give null.
    EXPECT_FALSE(HostPresentViewController(&presenter, std::make_unique<HostViewController>(), "other", false));
    EXPECT_NE(dynamic_cast<HostLeaderboardViewController*>(HostPresentedViewController(&presenter)), nullptr);
    HostDismissViewController(&presenter, true);
    EXPECT_EQ(HostPresentedViewController(&presenter), nullptr);
    // The dismissal is journaled under the label given when presenting, and the true passed to the
    // dismissal shows up as "(animated)".
    EXPECT_EQ(HostServiceJournal().back(), "host view: leaderboard dismissed (animated)");
}

TEST_F(HostServices, ScoresAppendToTheLeaderboardFile)
{
    std::vector<bool> failed;
    // The values cover a plain score, a negative one and one that needs more than 32 bits: 1 << 40
    // is 1099511627776, which a narrowing to int would destroy.
    for (int64_t value : {int64_t(128), int64_t(-5), int64_t(1) << 40})
    {
        HostScore score("com.example.board");
        score.SetValue(value);
        // The handler gets a null error on success, so false is stored for a score that was
        // written. It captures a local by reference, which works because it runs before the checks
        // below.
        score.ReportScoreWithCompletionHandler([&](const HostError* error) { failed.push_back(error != nullptr); });
    }
    EXPECT_EQ(failed, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(HostScore::LeaderboardFilePath(), home + "/Library/Leaderboard.txt");
    // Comparing the whole text shows that each report adds one "board value" line at the end and
    // keeps the earlier ones.
    EXPECT_EQ(ReadFileText(HostScore::LeaderboardFilePath()),
              "com.example.board 128\ncom.example.board -5\ncom.example.board 1099511627776\n");

    // A home that is not made yet (a fresh --home folder) gets its Library folder with the first score.
    const std::string fresh = home + "/not-made-yet/home";
    SetHostHomeDirectory(fresh);
    HostScore first("com.example.board");
    first.SetValue(7);
    first.ReportScoreWithCompletionHandler([&](const HostError* error) { failed.push_back(error != nullptr); });
    EXPECT_FALSE(failed.back());
    EXPECT_EQ(ReadFileText(fresh + "/Library/Leaderboard.txt"), "com.example.board 7\n");
    // The file path follows the current home, so the home must be switched back before the path is
    // asked for again below.
    SetHostHomeDirectory(home);

    // A leaderboard file that cannot be written is a failed report.
    std::filesystem::remove(HostScore::LeaderboardFilePath());
    // A directory under the file's name makes opening it for writing fail for every user. Removing
    // write permission instead would not stop a test run as root.
    std::filesystem::create_directory(HostScore::LeaderboardFilePath());
    HostScore score("com.example.board");
    score.ReportScoreWithCompletionHandler([&](const HostError* error) { failed.push_back(error != nullptr); });
    EXPECT_TRUE(failed.back());

    // Neither is anything else than a regular file, and nothing blocks: a named pipe (opened to
    // write it would wait for a reader), a link to /dev/null (the scores would vanish). Reading
    // them gives no scores and one line.
    const std::string path = HostScore::LeaderboardFilePath();
    // Each case creates its special file at the same path and names the kind expected in the
    // message. Both mkfifo and symlink return 0 on success, so one check serves both.
    const struct
    {
        std::function<int()> make;
        std::string kind;
    } cases[] = {
        {[&] { return mkfifo(path.c_str(), 0644); }, "a named pipe"},
        {[&] { return symlink("/dev/null", path.c_str()); }, "a device"},
    };
    for (const auto& c : cases)
    {
        // The first round finds the directory made above and the second finds the pipe; remove_all
        // handles both, while mkfifo and symlink would fail on an existing name.
        std::filesystem::remove_all(path);
        ASSERT_EQ(c.make(), 0) << c.kind;
        // If an open blocks after all, SIGALRM ends the process after 20 seconds instead of
        // letting the run hang. The alarm(0) at the end of the round cancels it, or it would fire
        // during a later test.
        alarm(20);
        HostScore refused("com.example.board");
        refused.SetValue(9);
        refused.ReportScoreWithCompletionHandler([&](const HostError* error) { failed.push_back(error != nullptr); });
        EXPECT_TRUE(failed.back()) << c.kind;
        // Capturing starts after the report, so the comparison covers just what reading the file
        // prints.
        testing::internal::CaptureStderr();
        EXPECT_EQ(HostScore::LeaderboardFileText(), "") << c.kind;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "host gamekit: " + path + " is " + c.kind + ", not a leaderboard file; it is not read\n");
        alarm(0);
    }
    std::filesystem::remove(path);
}

TEST_F(HostServices, SignInOutcomesReachTheHandlerAndNeverLogThePlayer)
{
    HostLocalPlayer& player = HostLocalPlayer::LocalPlayer();
    std::vector<std::string> seen;
    // The order of the checks matters: a controller wins over an error, and the player's state is
    // consulted when both are null. "none" would mean a call that brought neither a result nor a
    // signed-in player.
    auto handler = [&](std::unique_ptr<HostViewController> signIn, const HostError* error) {
        seen.push_back(signIn ? "sign-in" : error ? "error" : player.IsAuthenticated() ? "authenticated" : "none");
    };
    // The outcome is chosen before the handler is set, because setting the handler is what starts
    // the sign-in. Setting it again starts another attempt, which gives three entries for three
    // outcomes.
    player.SetOutcomeForTesting(HostSignInOutcome::kNeedsSignIn);
    player.SetAuthenticateHandler(handler);
    player.SetOutcomeForTesting(HostSignInOutcome::kFailed);
    player.SetAuthenticateHandler(handler);
    player.SetOutcomeForTesting(HostSignInOutcome::kAuthenticated, "Secret Alias", "G:123", true);
    player.SetAuthenticateHandler(handler);
    EXPECT_EQ(seen, (std::vector<std::string>{"sign-in", "error", "authenticated"}));
    EXPECT_EQ(player.Alias(), "Secret Alias");
    // The alias and the player id are searched for separately in every journal line, since either
    // alone would identify the player.
    for (const std::string& line : HostServiceJournal())
    {
        EXPECT_EQ(line.find("Secret Alias"), std::string::npos) << line;
        EXPECT_EQ(line.find("G:123"), std::string::npos) << line;
    }
}

TEST_F(HostServices, OnlineParametersComeFromTheSettingsFileAfterTheNotification)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the service reads it.
    std::ofstream(HostAnalytics::OnlineConfigFilePath()) << "version = 1.10\n";
    int notified = 0;
    // The observer captures a local by reference, so it is removed by its token before the test
    // ends.
    const int token = HostNotificationCenter::DefaultCenter().AddObserver(
        "OnlineConfigDidFinishedNotification", [&](const HostNotification&) { ++notified; });
    HostAnalytics::StartWithAppKey("very-secret-key");
    HostAnalytics::UpdateOnlineConfig();
    EXPECT_EQ(HostAnalytics::GetConfigParams("version"), std::nullopt);  // not fetched yet
    EXPECT_EQ(notified, 0);
    // The first call completes the pending fetch and notifies. The second finds nothing pending,
    // so the count must stay at 1.
    HostAnalytics::FinishOnlineConfigFetch();
    HostAnalytics::FinishOnlineConfigFetch();
    HostNotificationCenter::DefaultCenter().RemoveObserver(token);
    EXPECT_EQ(notified, 1);
    // The value stays text: passing through a floating-point number would turn "1.10" into "1.1".
    EXPECT_EQ(HostAnalytics::GetConfigParams("version"), std::optional<std::string>("1.10"));
    EXPECT_EQ(HostAnalytics::GetConfigParams("full"), std::nullopt);
    for (const std::string& line : HostServiceJournal())
        EXPECT_EQ(line.find("very-secret-key"), std::string::npos) << line;
}

TEST_F(HostServices, AnOnlineSettingsFileThatIsAPipeIsNoSettingsFile)
{
    // Read at start-up by the shell: a pipe in its place would block the game before its first frame.
    const std::string path = HostAnalytics::OnlineConfigFilePath();
    std::filesystem::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    alarm(20);
    testing::internal::CaptureStderr();
    // The pipe is refused during the request itself, so the message is complete before the fetch
    // is finished below.
    HostAnalytics::UpdateOnlineConfig();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "host: " + path + " is a named pipe, not a settings file; it is ignored\n");
    alarm(0);
    HostAnalytics::FinishOnlineConfigFetch();
    EXPECT_EQ(HostAnalytics::GetConfigParams("version"), std::nullopt);
    const std::vector<std::string>& journal = HostServiceJournal();
    // The journal is searched rather than its last line compared, because finishing the fetch may
    // add lines of its own.
    EXPECT_TRUE(std::any_of(journal.begin(), journal.end(), [](const std::string& line) {
        return line.find("online parameters requested (0 in no settings file)") != std::string::npos;
    }));
    std::filesystem::remove(path);
}

TEST_F(HostServices, TheActivitySheetWritesItsItemsInOrder)
{
    const uint8_t png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                           0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x03,
                           0x08, 0x02, 0x00, 0x00, 0x00, 0xd9, 0x4a, 0x22, 0xe8, 0x00, 0x00, 0x00,
                           0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xe0, 0x12, 0x91, 0x83,
                           0x20, 0x06, 0x2c, 0x2c, 0x00, 0x1f, 0x0e, 0x02, 0x1d, 0x2d, 0xc0, 0x03,
                           0x73, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60,
                           0x82};
    // The bytes must decode, since a null image would make the second item meaningless. They are
    // also the reference for the written file below.
    std::shared_ptr<const HostImage> image = HostImage::ImageWithData(png, sizeof(png));
    ASSERT_NE(image, nullptr);
    HostViewController presenter;
    // Two rounds show that a share gets its own numbered folder, /Share/1 and then /Share/2, and
    // that the first does not keep the presenter busy.
    for (int share = 1; share <= 2; ++share)
    {
        // An item fills the field that its kind uses: text and URL items leave the image null, and
        // the image item leaves the text empty.
        std::vector<HostActivityViewController::Item> items = {
            {HostActivityViewController::Item::kText, "hello 你好:", nullptr},
            {HostActivityViewController::Item::kImage, "", image},
            {HostActivityViewController::Item::kURL, "http://store.example/app/id1", nullptr},
        };
        EXPECT_TRUE(HostPresentViewController(&presenter, std::make_unique<HostActivityViewController>(items), "sheet",
                                              true));
        // Done at once: the presenter is free again.
        EXPECT_EQ(HostPresentedViewController(&presenter), nullptr);
        const std::string folder = home + "/Share/" + std::to_string(share);
        EXPECT_EQ(HostActivityViewController::LastShareFolder(), folder);
        // File names combine the item's position, counted from 1, with its kind, so the order of
        // the items can be read from the folder.
        EXPECT_EQ(ReadFileText(folder + "/1-text.txt"), "hello 你好:");
        // The length is passed explicitly because the data contains zero bytes, at which a plain C
        // string would end. Equality means the image is written with its original bytes, not
        // encoded anew.
        EXPECT_EQ(ReadFileText(folder + "/2-image.png"), std::string((const char*)png, sizeof(png)));
        EXPECT_EQ(ReadFileText(folder + "/3-url.txt"), "http://store.example/app/id1");
    }
}
