#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/host/HostFolders.h"
#include "platform/app/HostActivitySheet.h"
#include "platform/app/HostAlertView.h"
#include "platform/app/HostApplication.h"
#include "platform/app/HostBundle.h"
#include "platform/app/HostGLContext.h"
#include "platform/app/HostGameKit.h"
#include "platform/app/HostPresentation.h"
#include "platform/app/HostServiceLog.h"
#include "platform/app/HostServiceOverlays.h"
#include "platform/app/HostView.h"
#include "platform/app/detail/HostOverlayCanvas.h"
#include "platform/app/detail/HostPlatform.h"
#include "platform/host/image/HostImage.h"
#include "foundation/tests/FreshProcess.h"

#ifndef QUARN_TEST_FRAME_DIR
#define QUARN_TEST_FRAME_DIR "test-frames"
#endif

namespace
{
// The review prompt of the game's shell, word for word.
const char* const kReviewTitle = "评价!";
const char* const kReviewMessage = "留下您的意见和建议，帮助我们进步！";

// What the game draws below an overlay in the pictures the tests write: a flat teal.
const uint8_t kGame[3] = {40, 150, 140};

struct Pixel
{
    int r, g, b, a;
};

// A pixel of an overlay's contents (premultiplied RGBA) at a point of the overlay in points.
Pixel At(const HostServiceOverlayView& view, float x, float y)
{
    const std::shared_ptr<HostImage>& image = view.Layer()->Contents();
    const float scale = (float)image->Width() / view.Bounds().size.width;
    const int px = std::clamp((int)(x * scale), 0, image->Width() - 1);
    const int py = std::clamp((int)(y * scale), 0, image->Height() - 1);
    const uint8_t* p = &image->Pixels()[((size_t)py * image->Width() + px) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool Near(const Pixel& p, int r, int g, int b, int a, int tolerance = 3)
{
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance &&
           std::abs(p.a - a) <= tolerance;
}

// The bounding box (in points) of the accent-coloured (button label) pixels inside `area`, and
// how many there are.
struct Ink
{
    int count = 0;
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
};
Ink AccentInk(const HostServiceOverlayView& view, const HostRect& area)
{
    const std::shared_ptr<HostImage>& image = view.Layer()->Contents();
    const float scale = (float)image->Width() / view.Bounds().size.width;
    Ink ink;
    for (int py = (int)(area.origin.y * scale); py < (int)((area.origin.y + area.size.height) * scale); ++py)
        for (int px = (int)(area.origin.x * scale); px < (int)((area.origin.x + area.size.width) * scale); ++px)
        {
            if (px < 0 || py < 0 || px >= image->Width() || py >= image->Height())
                continue;
            const uint8_t* p = &image->Pixels()[((size_t)py * image->Width() + px) * 4];
            if (p[2] > 150 && p[0] < 120 && p[2] > p[0] + 80)
            {
                ++ink.count;
                ink.left = std::min(ink.left, px / scale), ink.right = std::max(ink.right, (px + 1) / scale);
                ink.top = std::min(ink.top, py / scale), ink.bottom = std::max(ink.bottom, (py + 1) / scale);
            }
        }
    return ink;
}

HostPoint Centre(const HostRect& r)
{
    return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
}

bool Inside(const HostRect& outer, const Ink& ink)
{
    return ink.count > 0 && ink.left >= outer.origin.x && ink.right <= outer.origin.x + outer.size.width &&
           ink.top >= outer.origin.y && ink.bottom <= outer.origin.y + outer.size.height;
}

void WriteRGB(const std::string& name, int width, int height, const std::vector<uint8_t>& rgb)
{
    std::filesystem::create_directories(std::string(QUARN_TEST_FRAME_DIR) + "/overlays");
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = (png_uint_32)width;
    png.height = (png_uint_32)height;
    png.format = PNG_FORMAT_RGB;
    const std::string path = std::string(QUARN_TEST_FRAME_DIR) + "/overlays/" + name + ".png";
    EXPECT_NE(png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr), 0) << path;
}

// The overlay composed over the flat game colour, as the window compositor blends it.
void WriteOverlay(const std::string& name, const HostServiceOverlayView& view)
{
    const std::shared_ptr<HostImage>& image = view.Layer()->Contents();
    std::vector<uint8_t> rgb((size_t)image->Width() * image->Height() * 3);
    for (size_t i = 0; i < (size_t)image->Width() * image->Height(); ++i)
        for (int c = 0; c < 3; ++c)
        {
            const uint8_t* p = &image->Pixels()[i * 4];
            rgb[i * 3 + c] = (uint8_t)std::min(255, p[c] + kGame[c] * (255 - p[3]) / 255);
        }
    WriteRGB(name, image->Width(), image->Height(), rgb);
}

// An opaque test picture, top half red, bottom half green, as PNG bytes.
std::vector<uint8_t> RedOverGreenPNG(int width, int height)
{
    std::vector<uint8_t> rgba((size_t)width * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &rgba[((size_t)y * width + x) * 4];
            p[0] = y < height / 2 ? 255 : 0, p[1] = y < height / 2 ? 0 : 255, p[2] = 0, p[3] = 255;
        }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = (png_uint_32)width;
    png.height = (png_uint_32)height;
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&png, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<uint8_t> bytes(size);
    png_image_write_to_memory(&png, bytes.data(), &size, 0, rgba.data(), 0, nullptr);
    bytes.resize(size);
    return bytes;
}

class RecordingDelegate : public HostAlertViewDelegate
{
public:
    void alertViewClickedButtonAtIndex(HostAlertView* alert, int index) override
    {
        answers.push_back(alert->Title() + ":" + std::to_string(index));
    }
    std::vector<std::string> answers;
};

std::vector<std::string> AlertLines()
{
    std::vector<std::string> lines;
    for (const std::string& line : HostServiceJournal())
        if (line.rfind("host alert: ", 0) == 0)
            lines.push_back(line);
    return lines;
}

// A key window of the device's 320 x 480 points with the overlays forced on, and a fresh home.
class ServiceOverlays : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = ::testing::TempDir() + "/overlays-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home + "/Library");
        SetHostHomeDirectory(home);
        ClearHostServiceJournal();
        HostScreen::MainScreen()->Configure({320, 480}, 2.0f);
        window = std::make_unique<HostWindow>(HostRect(0, 0, 320, 480));
        game = std::make_unique<HostView>(HostRect(0, 0, 320, 480));
        window->AddSubview(game.get());
        window->MakeKeyAndVisible();
        HostServiceOverlays::SetEnabledForTesting(1);
        HostAlertView::SetHostAnswer(-1);
        // Signed in as the service's default player, as the game is after its launch.
        HostLocalPlayer::LocalPlayer().SetOutcomeForTesting(HostSignInOutcome::kAuthenticated);
        HostLocalPlayer::LocalPlayer().AuthenticateWithCompletionHandler(nullptr);
        bundle = HostBundle::Main().BundlePath();
        HostBundle::Main().SetForTesting(bundle, {});
    }
    void TearDown() override
    {
        HostDismissAllPresentations();
        HostAlertView::DiscardAllForTesting();
        HostAlertView::ClearHostAnswer();
        HostServiceOverlays::Update();
        HostServiceOverlays::SetEnabledForTesting(-1);
        HostGameKit::Shared().ResetForTesting();
        HostLocalPlayer::LocalPlayer().SetOutcomeForTesting(HostSignInOutcome::kAuthenticated);
        HostBundle::Main().SetForTesting(bundle, {});
        game.reset();
        window.reset();
        SetHostHomeDirectory("");
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }

    HostServiceOverlayView& Overlay()
    {
        HostServiceOverlays::Update();
        HostServiceOverlayView* view = HostServiceOverlays::Shown();
        if (view == nullptr)
            throw std::runtime_error("no overlay shown");
        return *view;
    }

    std::string home;
    std::string bundle;
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<HostView> game;
};

class DismissingLeaderboardDelegate : public HostLeaderboardViewControllerDelegate
{
public:
    explicit DismissingLeaderboardDelegate(HostViewController* presenter) : m_Presenter(presenter) {}
    void leaderboardViewControllerDidFinish(HostLeaderboardViewController*) override
    {
        ++finished;
        HostDismissViewController(m_Presenter, true);
    }
    int finished = 0;

private:
    HostViewController* m_Presenter;
};
}

// Alerts of one, two and three buttons: the box is drawn over the dimmed game, each button's
// label lies inside the rectangle the hit test answers for it, two buttons sit side by side (the
// cancel button on the left) and more are stacked; a click at a button's centre answers with its
// index, through the delegate, with the log lines the host answer writes.
TEST_F(ServiceOverlays, AlertBoxDrawsItsButtonsWhereTheyAreHitAndAClickAnswersLikeTheHostAnswer)
{
    struct Case
    {
        const char* picture;
        std::string title, message, cancel;
        std::vector<std::string> others;
        int click;
    };
    const Case cases[] = {
        {"alert-review", kReviewTitle, kReviewMessage, "评价", {"不评价"}, 1},
        {"alert-update", "Update", "NEW GAME!", "YES", {"NO"}, 0},
        {"alert-one-button", "Saved", "Your game was saved. This message is long enough to wrap onto more lines.", "OK", {}, 0},
        {"alert-three-buttons", "Choose", "Three ways on", "", {"First", "Second", "Third"}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.picture);
        // The reference: the host answer clicks the same button inside Show.
        RecordingDelegate answered;
        ClearHostServiceJournal();
        HostAlertView::SetHostAnswer(c.click);
        HostAlertView::Show(std::make_unique<HostAlertView>(c.title, c.message, &answered, c.cancel, c.others));
        const std::vector<std::string> reference = AlertLines();
        ASSERT_EQ(answered.answers.size(), 1u);
        HostAlertView::SetHostAnswer(-1);
        HostServiceOverlays::Update();
        EXPECT_EQ(HostServiceOverlays::Shown(), nullptr) << "an alert answered at once shows nothing";

        RecordingDelegate clicked;
        ClearHostServiceJournal();
        HostAlertView::Show(std::make_unique<HostAlertView>(c.title, c.message, &clicked, c.cancel, c.others));
        HostServiceOverlayView& view = Overlay();
        WriteOverlay(c.picture, view);
        ASSERT_EQ(view.GetKind(), HostServiceOverlayView::kAlert);
        const size_t count = c.others.size() + (c.cancel.empty() ? 0 : 1);
        ASSERT_EQ(view.Buttons().size(), count);
        EXPECT_EQ(view.TextLines().front(), c.title);

        const HostRect box = view.PanelFrame();
        // Dimmed game around the box, the box's own colour in its margin.
        EXPECT_TRUE(Near(At(view, 4, 4), 0, 0, 0, 110));
        EXPECT_TRUE(Near(At(view, box.origin.x - 4, Centre(box).y), 0, 0, 0, 110));
        EXPECT_TRUE(Near(At(view, box.origin.x + 6, box.origin.y + 16), 246, 246, 246, 255));
        EXPECT_TRUE(Near(At(view, box.origin.x + box.size.width - 6, Centre(box).y), 246, 246, 246, 255));
        for (size_t i = 0; i < count; ++i)
        {
            SCOPED_TRACE(i);
            const HostRect frame = view.Buttons()[i].frame;
            EXPECT_EQ(view.Buttons()[i].title, i == 0 && !c.cancel.empty() ? c.cancel : c.others[i - (c.cancel.empty() ? 0 : 1)]);
            EXPECT_GE(frame.origin.y, box.origin.y);
            EXPECT_LE(frame.origin.y + frame.size.height, box.origin.y + box.size.height + 0.01f);
            EXPECT_TRUE(Inside(frame, AccentInk(view, frame))) << "the label of button " << i << " is not inside it";
            EXPECT_EQ(view.ButtonAt(Centre(frame)), (int)i);
            if (count == 2)
            {
                EXPECT_EQ(frame.size.width, box.size.width / 2);
            }
            else if (i > 0)
            {
                EXPECT_EQ(frame.origin.y, view.Buttons()[i - 1].frame.origin.y + frame.size.height);
            }
        }
        if (count == 2)
        {
            EXPECT_LT(view.Buttons()[0].frame.origin.x, view.Buttons()[1].frame.origin.x);
        }
        // No button label outside the buttons: above them is text in the text colour only.
        const HostRect above(box.origin.x, box.origin.y, box.size.width, view.Buttons()[0].frame.origin.y - box.origin.y);
        EXPECT_EQ(AccentInk(view, above).count, 0);
        EXPECT_EQ(view.ButtonAt({4, 4}), -1);

        view.PressButton(view.ButtonAt(Centre(view.Buttons()[(size_t)c.click].frame)));
        EXPECT_EQ(clicked.answers, answered.answers);
        EXPECT_EQ(AlertLines(), reference);
        EXPECT_EQ(HostServiceOverlays::Shown(), nullptr);
        EXPECT_TRUE(HostAlertView::VisibleAlerts().empty());
    }
}

// The texts of the game's prompts are drawn in real glyphs (no character falls back to a box),
// the Chinese ones included.
TEST_F(ServiceOverlays, TheGamesTextsHaveGlyphs)
{
    for (const char* text : {kReviewTitle, kReviewMessage, "评价", "不评价", "Purrlo2048 快来挑战吧:", "Update", "NEW GAME!"})
        EXPECT_TRUE(HostOverlayCanvas::CanDraw(text)) << text;
    EXPECT_FALSE(HostOverlayCanvas::CanDraw("\xF0\x93\x80\x80"));  // U+13000, a hieroglyph: no font has it
}

// Two alerts: the one shown last is drawn; answering it brings the first back.
TEST_F(ServiceOverlays, TheLastAlertShownIsOnTopAndTheFirstReturns)
{
    RecordingDelegate delegate;
    HostAlertView::Show(std::make_unique<HostAlertView>("First", "", &delegate, "OK", std::vector<std::string>{}));
    HostAlertView::Show(std::make_unique<HostAlertView>("Second", "", &delegate, "OK", std::vector<std::string>{}));
    EXPECT_EQ(Overlay().TextLines().front(), "Second");
    Overlay().PressButton(0);
    EXPECT_EQ(Overlay().TextLines().front(), "First");
    Overlay().PressButton(0);
    EXPECT_EQ(delegate.answers, (std::vector<std::string>{"Second:0", "First:0"}));
    EXPECT_EQ(HostServiceOverlays::Shown(), nullptr);
}

// The overlay covers the window and stays the frontmost view: touches anywhere hit it, not the
// game; once answered the game gets them again. Headless (overlays off) nothing covers the game.
TEST_F(ServiceOverlays, AnOpenOverlayTakesTheTouchesOfTheWholeWindow)
{
    RecordingDelegate delegate;
    HostAlertView::Show(std::make_unique<HostAlertView>("Modal", "", &delegate, "OK", std::vector<std::string>{}));
    HostServiceOverlayView& view = Overlay();
    HostView banner(HostRect(0, 430, 320, 50));  // a view added later (an ad banner) stays below
    window->AddSubview(&banner);
    HostServiceOverlays::Update();
    for (HostPoint p : {HostPoint{1, 1}, HostPoint{160, 240}, HostPoint{319, 479}, HostPoint{160, 450}})
        EXPECT_EQ(window->HitTest(p), &view) << p.x << "," << p.y;
    view.PressButton(0);
    EXPECT_EQ(window->HitTest({160, 240}), game.get());
    EXPECT_EQ(window->HitTest({160, 450}), &banner);

    HostServiceOverlays::SetEnabledForTesting(0);
    HostAlertView::Show(std::make_unique<HostAlertView>("Headless", "", &delegate, "OK", std::vector<std::string>{}));
    HostServiceOverlays::Update();
    EXPECT_EQ(HostServiceOverlays::Shown(), nullptr);
    EXPECT_EQ(window->HitTest({160, 240}), game.get());
    EXPECT_EQ(HostAlertView::VisibleAlerts().size(), 1u) << "the alert still waits for its answer";
}

// A leaderboard lists its board as the service ranks it: each player once, with their best (the
// game reports twice a game, so the file holds a player's score many times), best first, under
// the title the bundle gives the board; Done reaches the controller's delegate, which dismisses it.
TEST_F(ServiceOverlays, LeaderboardListsEachPlayersBestUnderTheBoardsTitleAndDoneDismissesIt)
{
    {
        std::ofstream file(HostScore::LeaderboardFilePath());
        file << "board.best 512\nother 99999\nboard.best 2048\nnot a score\nboard.best 1024\nboard.best 64\nboard.best 2048\n";
    }
    HostBundle::Main().SetForTesting(bundle, {{"LeaderboardTitle.board.best", HostValue("Best score")}});
    HostGameKit& kit = HostGameKit::Shared();
    kit.AddPlayer({"Ann", "G:2", false, nullptr});
    kit.AddPlayer({"Bob", "G:3", false, nullptr});
    kit.AddScore("board.best", "G:2", 900);
    kit.AddScore("board.best", "G:2", 1500);
    kit.AddScore("board.best", "G:3", 4096);
    kit.AddScore("other", "G:3", 5);
    kit.AddScore("board.best", "G:9", 10);  // a player the service knows only by ID
    HostViewController presenter;
    DismissingLeaderboardDelegate delegate(&presenter);
    auto board = std::make_unique<HostLeaderboardViewController>();
    board->SetCategory(std::string("board.best"));
    board->SetLeaderboardDelegate(&delegate);
    ASSERT_TRUE(HostPresentViewController(&presenter, std::move(board), "leaderboard", true));
    HostServiceOverlayView& view = Overlay();
    WriteOverlay("leaderboard", view);
    ASSERT_EQ(view.GetKind(), HostServiceOverlayView::kLeaderboard);
    EXPECT_EQ(view.TextLines(), (std::vector<std::string>{"Leaderboard", "Best score", "1.", "Bob", "4096", "2.", "Player One",
                                                          "2048", "3.", "Ann", "1500", "4.", "G:9", "10", "Done"}));
    const HostRect panel = view.PanelFrame();
    EXPECT_TRUE(Near(At(view, 4, 4), 0, 0, 0, 110));
    EXPECT_TRUE(Near(At(view, panel.origin.x + 6, Centre(panel).y), 246, 246, 246, 255));
    ASSERT_EQ(view.Buttons().size(), 1u);
    const HostRect done = view.Buttons()[0].frame;
    EXPECT_TRUE(Inside(done, AccentInk(view, done)));
    EXPECT_EQ(AccentInk(view, HostRect(panel.origin.x, panel.origin.y, panel.size.width, done.origin.y - panel.origin.y)).count, 0);
    EXPECT_NEAR(done.origin.y + done.size.height, panel.origin.y + panel.size.height, 0.01f);

    // Escape presses Done as well; here the click does.
    view.PressButton(view.ButtonAt(Centre(done)));
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_EQ(HostPresentedViewController(&presenter), nullptr);
    EXPECT_EQ(HostServiceOverlays::Shown(), nullptr);
}

// The default leaderboard is one board, never every board's scores mixed: the one the bundle
// names, else the category of the first score reported; a board without a title shows its
// category. Signed out, the local player's scores are not on the board.
TEST_F(ServiceOverlays, TheDefaultLeaderboardShowsOneBoard)
{
    {
        std::ofstream file(HostScore::LeaderboardFilePath());
        file << "board.best 512\nother 99999\nboard.best 2048\nother 7\n";
    }
    struct Case
    {
        const char* what;
        HostDictionary info;
        bool signedIn;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"the first category reported", {{"LeaderboardTitle.board.best", HostValue("Best score")}}, true,
         {"Leaderboard", "Best score", "1.", "Player One", "2048", "Done"}},
        {"the bundle's default, untitled", {{"LeaderboardDefault", HostValue("other")}}, true,
         {"Leaderboard", "other", "1.", "Player One", "99999", "Done"}},
        {"signed out", {}, false, {"Leaderboard", "board.best", "Sign in to see your scores", "Done"}},
    };
    HostViewController presenter;
    DismissingLeaderboardDelegate delegate(&presenter);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HostBundle::Main().SetForTesting(bundle, c.info);
        HostLocalPlayer& local = HostLocalPlayer::LocalPlayer();
        local.SetOutcomeForTesting(HostSignInOutcome::kAuthenticated);
        if (c.signedIn)
            local.AuthenticateWithCompletionHandler(nullptr);
        auto all = std::make_unique<HostLeaderboardViewController>();
        all->SetLeaderboardDelegate(&delegate);
        ASSERT_TRUE(HostPresentViewController(&presenter, std::move(all), "leaderboard", true));
        EXPECT_EQ(Overlay().TextLines(), c.lines);
        HostKeyEvent escape;
        escape.down = true;
        escape.name = "Escape";
        EXPECT_TRUE(HostServiceOverlays::TakeKeyEvent(escape));
        EXPECT_EQ(HostServiceOverlays::Shown(), nullptr);
        EXPECT_FALSE(HostServiceOverlays::TakeKeyEvent(escape)) << "no overlay: keys go on to the game";
    }
    EXPECT_EQ(delegate.finished, 3);
}

// A player's name too long for its row is cut, whole characters and an ellipsis, before the value.
TEST_F(ServiceOverlays, ALongPlayerNameIsCutBeforeTheValue)
{
    const std::string alias = "Üvåñ the Magnificent, Slider of Tiles and Keeper of the Highest Numbers";
    HostLocalPlayer::LocalPlayer().SetOutcomeForTesting(HostSignInOutcome::kAuthenticated, alias);
    HostLocalPlayer::LocalPlayer().AuthenticateWithCompletionHandler(nullptr);
    {
        std::ofstream file(HostScore::LeaderboardFilePath());
        file << "board.best 123456789\n";
    }
    HostViewController presenter;
    DismissingLeaderboardDelegate delegate(&presenter);
    auto board = std::make_unique<HostLeaderboardViewController>();
    board->SetCategory(std::string("board.best"));
    board->SetLeaderboardDelegate(&delegate);
    ASSERT_TRUE(HostPresentViewController(&presenter, std::move(board), "leaderboard", true));
    HostServiceOverlayView& view = Overlay();
    WriteOverlay("leaderboard-long-name", view);
    const std::vector<std::string>& lines = view.TextLines();
    ASSERT_EQ(lines.size(), 6u);
    const std::string& shown = lines[3];
    const std::string ellipsis = "\u2026";
    ASSERT_GT(shown.size(), ellipsis.size());
    ASSERT_EQ(shown.compare(shown.size() - ellipsis.size(), ellipsis.size(), ellipsis), 0) << shown;
    const std::string kept = shown.substr(0, shown.size() - ellipsis.size());
    EXPECT_EQ(alias.compare(0, kept.size(), kept), 0) << "a leading part of the name: " << shown;
    EXPECT_GE(kept.size(), 10u) << "as much of the name as fits: " << shown;
    EXPECT_EQ(lines[4], "123456789");
    // No ink of the name reaches the value: the row's pixels just left of the value's text are
    // the panel's.
    const HostRect panel = view.PanelFrame();
    const float valueLeft = panel.origin.x + panel.size.width - 16.0f -
                            HostOverlayCanvas::TextWidth("123456789", 17.0f * 2.0f, false) / 2.0f;
    // The first row: below the title, the subtitle and the separator.
    const float rowTop = panel.origin.y + 16.0f + HostOverlayCanvas::LineHeight(20) + HostOverlayCanvas::LineHeight(13) + 18.0f;
    int ink = 0, nameInk = 0;
    for (float y = rowTop; y < rowTop + 31.0f; y += 0.5f)
    {
        for (float x = valueLeft - 8.0f; x < valueLeft - 1.0f; x += 0.5f)
            if (!Near(At(view, x, y), 246, 246, 246, 255, 40))
                ++ink;
        for (float x = panel.origin.x + 60.0f; x < panel.origin.x + 120.0f; x += 0.5f)
            if (!Near(At(view, x, y), 246, 246, 246, 255, 40))
                ++nameInk;
    }
    EXPECT_GT(nameInk, 20) << "the name is drawn in its row";
    EXPECT_EQ(ink, 0) << "the name runs into the value";
}

TEST_F(ServiceOverlays, EmptyLeaderboardSaysSo)
{
    HostViewController presenter;
    DismissingLeaderboardDelegate delegate(&presenter);
    auto board = std::make_unique<HostLeaderboardViewController>();
    board->SetLeaderboardDelegate(&delegate);
    ASSERT_TRUE(HostPresentViewController(&presenter, std::move(board), "leaderboard", true));
    WriteOverlay("leaderboard-empty", Overlay());
    EXPECT_EQ(Overlay().TextLines(), (std::vector<std::string>{"Leaderboard", "No board yet", "No scores yet", "Done"}));
}

// The share sheet hands its items over at once, then stays up showing them (text, picture,
// address) until Close dismisses it.
TEST_F(ServiceOverlays, ShareSheetShowsWhatWasSharedUntilClosed)
{
    const std::vector<uint8_t> png = RedOverGreenPNG(64, 96);
    std::shared_ptr<const HostImage> picture = HostImage::ImageWithData(png.data(), png.size());
    ASSERT_NE(picture, nullptr);
    HostViewController presenter;
    std::vector<HostActivityViewController::Item> items = {
        {HostActivityViewController::Item::kText, "Purrlo2048 快来挑战吧:", nullptr},
        {HostActivityViewController::Item::kImage, "", picture},
        {HostActivityViewController::Item::kURL, "itms-apps://store.example/app/id1", nullptr},
    };
    ASSERT_TRUE(HostPresentViewController(&presenter, std::make_unique<HostActivityViewController>(items),
                                          "activity sheet", true));
    EXPECT_NE(HostPresentedViewController(&presenter), nullptr) << "in a window the sheet stays up";
    EXPECT_TRUE(std::filesystem::exists(home + "/Share/1/2-image.png")) << "handed over at once all the same";
    HostServiceOverlayView& view = Overlay();
    WriteOverlay("share", view);
    ASSERT_EQ(view.GetKind(), HostServiceOverlayView::kShare);
    EXPECT_EQ(view.TextLines(), (std::vector<std::string>{"Shared", "Saved in Share/1", "Purrlo2048 快来挑战吧:",
                                                          "itms-apps://store.example/app/id1", "Close"}));
    const HostRect picked = view.PictureFrame();
    ASSERT_GT(picked.size.width, 100.0f);
    EXPECT_NEAR(picked.size.width / picked.size.height, 64.0f / 96.0f, 0.01f);
    const HostPoint middle = Centre(picked);
    EXPECT_TRUE(Near(At(view, middle.x, picked.origin.y + picked.size.height / 4), 255, 0, 0, 255));
    EXPECT_TRUE(Near(At(view, middle.x, picked.origin.y + picked.size.height * 3 / 4), 0, 255, 0, 255));
    const HostRect close = view.Buttons().at(0).frame;
    EXPECT_GE(close.origin.y, picked.origin.y + picked.size.height);
    EXPECT_TRUE(Inside(close, AccentInk(view, close)));

    ClearHostServiceJournal();
    view.PressButton(view.ButtonAt(Centre(close)));
    EXPECT_EQ(HostPresentedViewController(&presenter), nullptr);
    EXPECT_EQ(HostServiceJournal(), (std::vector<std::string>{"host view: activity sheet dismissed (animated)"}));
    EXPECT_EQ(HostServiceOverlays::Shown(), nullptr);

    // Headless: handed over and dismissed at once, as before.
    HostServiceOverlays::SetEnabledForTesting(0);
    ASSERT_TRUE(HostPresentViewController(&presenter, std::make_unique<HostActivityViewController>(items),
                                          "activity sheet", true));
    EXPECT_EQ(HostPresentedViewController(&presenter), nullptr);
    EXPECT_TRUE(std::filesystem::exists(home + "/Share/2/1-text.txt"));
}

TEST_F(ServiceOverlays, PageSheetShowsTheAddressUntilClosed)
{
    HostViewController presenter;
    const std::string address = "itms-apps://store.example/app/id900000042";
    ASSERT_TRUE(HostPresentViewController(
        &presenter,
        std::make_unique<HostPageSheetViewController>("Review", "The store's review page would open here:", address),
        "review page sheet", true));
    EXPECT_NE(HostPresentedViewController(&presenter), nullptr) << "in a window the sheet stays up";
    HostServiceOverlayView& view = Overlay();
    WriteOverlay("page", view);
    ASSERT_EQ(view.GetKind(), HostServiceOverlayView::kPage);
    // The title, the message and the address (each wrapped to the panel's width), the button.
    const std::vector<std::string>& lines = view.TextLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "Review");
    EXPECT_EQ(lines.back(), "Close");
    auto withoutSpaces = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        return text;
    };
    std::string body;
    for (size_t i = 1; i + 1 < lines.size(); ++i)
        body += lines[i];
    EXPECT_EQ(withoutSpaces(body), withoutSpaces("The store's review page would open here:" + address));
    const HostRect close = view.Buttons().at(0).frame;
    EXPECT_TRUE(Inside(close, AccentInk(view, close)));

    // Escape presses Close as a click does.
    ClearHostServiceJournal();
    HostKeyEvent escape;
    escape.down = true;
    escape.name = "Escape";
    EXPECT_TRUE(HostServiceOverlays::TakeKeyEvent(escape));
    EXPECT_EQ(HostPresentedViewController(&presenter), nullptr);
    EXPECT_EQ(HostServiceJournal(), (std::vector<std::string>{"host view: review page sheet dismissed (animated)"}));
    EXPECT_EQ(HostServiceOverlays::Shown(), nullptr);

    ASSERT_TRUE(HostPresentViewController(
        &presenter, std::make_unique<HostPageSheetViewController>("Review", "The store's review page would open here:", address),
        "review page sheet", true));
    HostServiceOverlayView& again = Overlay();
    again.PressButton(again.ButtonAt(Centre(again.Buttons().at(0).frame)));
    EXPECT_EQ(HostPresentedViewController(&presenter), nullptr);

    // Headless: dismissed at once.
    HostServiceOverlays::SetEnabledForTesting(0);
    ASSERT_TRUE(HostPresentViewController(
        &presenter, std::make_unique<HostPageSheetViewController>("Review", "The store's review page would open here:", address),
        "review page sheet", true));
    EXPECT_EQ(HostPresentedViewController(&presenter), nullptr);
}

namespace
{
// The window path on SDL's offscreen driver: a GL game view presenting a flat colour every frame,
// an alert shown at launch, scripted taps and keys. The overlay is composed over the frames; the
// game view and the key handler record what reaches them.
class TouchRecordingView : public HostView
{
public:
    using HostView::HostView;
    void TouchesBegan(const std::vector<HostTouch*>&, const HostEvent&) override { ++began; }
    void TouchesEnded(const std::vector<HostTouch*>&, const HostEvent&) override { ++ended; }
    int began = 0, ended = 0;
};

class KeyRecorder : public HostKeyEventHandler
{
public:
    void OnKeyEvent(const HostKeyEvent& event) override { keys.push_back(event.name + (event.down ? " down" : " up")); }
    std::vector<std::string> keys;
};

// The scripted input of the windowed review prompt, in run-loop seconds: a tap beside the box and
// a Return while it is up, the tap on its button 1, then a tap and a Return the game gets.
const double kTapBeside = 0.2, kReturnWhileUp = 0.25, kTapOnButton = 1.0, kTapAfter = 1.3, kReturnAfter = 1.35;
// The window is read once the input while the prompt is up has been delivered and a game frame
// presented (a frame presented at or after kCaptureAfter), and the run ends the same way after the
// last event.
const double kCaptureAfter = kReturnWhileUp, kEndAfter = kReturnAfter;

class WindowedAlertDelegate : public HostApplicationDelegate
{
public:
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<TouchRecordingView> view;
    std::unique_ptr<HostGLContext> context;
    std::unique_ptr<HostDisplayLink> link;
    GLuint renderbuffer = 0, framebuffer = 0;
    RecordingDelegate answers;
    KeyRecorder keys;
    HostRect box, button1;
    bool captured = false;
    int gameTouchesWhileUp = -1, gameKeysWhileUp = -1;
    int width = 0, height = 0;
    int contentsWidth = 0, pictureWidth = 0;
    std::vector<uint8_t> frame;  // RGB, top row first
    int frames = 0;
    // The run-loop time of the last frame presented, -1 before the first. A turn delivers the
    // scripted input due by the time of the refresh before it, so once a frame presented at T,
    // the next frame sees every event up to T delivered and the window showing a game frame.
    double presentedAt = -1.0;
    std::vector<double> frameTimes;

    bool DidFinishLaunchingWithOptions(HostApplication* application, const HostLaunchOptions&) override
    {
        window = std::make_unique<HostWindow>(HostScreen::MainScreen()->Bounds());
        window->SetScreen(HostScreen::MainScreen());
        view = std::make_unique<TouchRecordingView>(HostScreen::MainScreen()->Bounds(), HostLayer::kEAGLLayer);
        window->AddSubview(view.get());
        window->MakeKeyAndVisible();
        application->SetKeyEventHandler(&keys);
        context = std::make_unique<HostGLContext>(2);
        HostGLContext::SetCurrentContext(context.get());
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, view->Layer());
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        link = std::make_unique<HostDisplayLink>([this, application] { Frame(application); });
        link->AddToRunLoop();
        HostAlertView::Show(std::make_unique<HostAlertView>(kReviewTitle, kReviewMessage, &answers, "评价",
                                                            std::vector<std::string>{"不评价"}));
        return false;
    }

    void Frame(HostApplication* application)
    {
        ++frames;
        const double now = application->Time();
        frameTimes.push_back(now);
        if (!captured && presentedAt >= kCaptureAfter && HostServiceOverlays::Shown() != nullptr)
        {
            // What the window shows: the last frame with the overlay over it.
            captured = true;
            gameTouchesWhileUp = view->began + view->ended;
            gameKeysWhileUp = (int)keys.keys.size();
            box = HostServiceOverlays::Shown()->PanelFrame();
            button1 = HostServiceOverlays::Shown()->Buttons().at(1).frame;
            SDL_GL_GetDrawableSize(HostPlatform::MainWindow(), &width, &height);
            contentsWidth = HostServiceOverlays::Shown()->Layer()->Contents()->Width();
            pictureWidth = HostPlatform::FitPicture(width, height, 320, 480).width;
            std::vector<uint8_t> rgba((size_t)width * height * 4);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            frame.resize((size_t)width * height * 3);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c)
                        frame[((size_t)y * width + x) * 3 + c] = rgba[((size_t)(height - 1 - y) * width + x) * 4 + c];
        }
        // Ended once the last scripted event has been delivered, however far apart the frames come.
        if (presentedAt >= kEndAfter)
            application->Terminate();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glClearColor(kGame[0] / 255.0f, kGame[1] / 255.0f, kGame[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        context->PresentRenderbuffer(GL_RENDERBUFFER);
        presentedAt = now;
    }

    // A pixel of the captured window at a point in window points.
    Pixel At(HostPoint p) const
    {
        const int x = std::clamp((int)(p.x * width / 320.0f), 0, width - 1);
        const int y = std::clamp((int)(p.y * height / 480.0f), 0, height - 1);
        const uint8_t* c = &frame[((size_t)y * width + x) * 3];
        return {c[0], c[1], c[2], 255};
    }
};
}

// The review prompt in a real window: drawn over the game's frame, it takes the taps and keys
// while it is up (the game sees neither), and a tap at the centre of its button 1 answers it with
// button 1: the delegate hears what "--alert-button 1" makes it hear and the log reads the same.
TEST(ServiceOverlaysInAWindow, ATapOnTheReviewPromptsButtonAnswersItAsTheHostAnswerDoes)
{
    if (RanInAFreshChildProcess())
        return;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(HostPlatform::Initialize(false));
    ASSERT_TRUE(HostServiceOverlays::IsEnabled()) << "a window shows the overlays by default";

    // The reference: "--alert-button 1".
    RecordingDelegate reference;
    ClearHostServiceJournal();
    HostAlertView::SetHostAnswer(1);
    HostAlertView::Show(std::make_unique<HostAlertView>(kReviewTitle, kReviewMessage, &reference, "评价",
                                                        std::vector<std::string>{"不评价"}));
    const std::vector<std::string> referenceLines = AlertLines();
    HostAlertView::ClearHostAnswer();

    // Where button 1 lies: the same alert laid out on the window the run makes.
    HostPoint target;
    {
        HostScreen::MainScreen()->Configure({320, 480}, 2.0f);
        HostWindow probe(HostRect(0, 0, 320, 480));
        probe.MakeKeyAndVisible();
        RecordingDelegate none;
        HostAlertView::SetHostAnswer(-1);
        HostAlertView::Show(std::make_unique<HostAlertView>(kReviewTitle, kReviewMessage, &none, "评价",
                                                            std::vector<std::string>{"不评价"}));
        HostServiceOverlays::Update();
        ASSERT_NE(HostServiceOverlays::Shown(), nullptr);
        target = Centre(HostServiceOverlays::Shown()->Buttons().at(1).frame);
        HostAlertView::DiscardAllForTesting();
        HostServiceOverlays::Update();
        HostAlertView::ClearHostAnswer();
    }

    const std::string input = ::testing::TempDir() + "/overlay-input-" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream file(input);
        file << kTapBeside << " tap 10 10\n"    // beside the box: blocked, answers nothing
             << kReturnWhileUp << " key Return\n"  // two buttons: Return does nothing, and the game sees no press
             << kTapOnButton << " tap " << target.x << " " << target.y << "\n"
             << kTapAfter << " tap 10 10\n"     // the prompt is gone: the game gets this one
             << kReturnAfter << " key Return\n";
    }
    WindowedAlertDelegate d;
    HostProcessOptions options;
    options.headless = false;
    // The scripted input's seconds are display refreshes, as headless: the prompt is seen up, then
    // answered, whatever the machine's load (on the wall clock a slow start delivered every event
    // before the first frame).
    options.virtualClock = true;
    options.home = ::testing::TempDir();
    options.inputFile = input;
    options.frameLimit = 2000;
    ClearHostServiceJournal();
    ASSERT_EQ(HostApplication::Run(&d, options), 0);
    std::remove(input.c_str());

    EXPECT_EQ(d.answers.answers, reference.answers);
    EXPECT_EQ(AlertLines(), referenceLines);
    std::string times;
    for (double t : d.frameTimes)
        times += " " + std::to_string(t);
    ASSERT_TRUE(d.captured) << d.frames << " frames, at" << times;
    EXPECT_EQ(d.gameTouchesWhileUp, 0);
    // The Return press was taken by the prompt; its release still reaches the handler.
    EXPECT_EQ(d.gameKeysWhileUp, 1);
    EXPECT_EQ(d.keys.keys, (std::vector<std::string>{"Return up", "Return down", "Return up"}));
    EXPECT_EQ(d.view->began, 1);
    EXPECT_EQ(d.view->ended, 1);

    WriteRGB("window-review-prompt", d.width, d.height, d.frame);
    // Drawn with the window picture's own pixels, one overlay pixel to a window pixel.
    EXPECT_EQ(d.contentsWidth, d.pictureWidth);
    // The game's colour dimmed around the box, the box's colour in its margin, button 1's label.
    const Pixel dimmed = d.At({6, 6});
    EXPECT_NEAR(dimmed.r, kGame[0] * 145 / 255, 3);
    EXPECT_NEAR(dimmed.g, kGame[1] * 145 / 255, 3);
    EXPECT_NEAR(dimmed.b, kGame[2] * 145 / 255, 3);
    const Pixel margin = d.At({d.box.origin.x + 6, d.box.origin.y + 16});
    EXPECT_TRUE(Near(margin, 246, 246, 246, 255, 4));
    int accent = 0;
    for (float y = d.button1.origin.y; y < d.button1.origin.y + d.button1.size.height; y += 0.5f)
        for (float x = d.button1.origin.x; x < d.button1.origin.x + d.button1.size.width; x += 0.5f)
        {
            const Pixel p = d.At({x, y});
            accent += p.b > 150 && p.r < 120 ? 1 : 0;
        }
    EXPECT_GT(accent, 20) << "button 1's label is drawn in the window";
}
