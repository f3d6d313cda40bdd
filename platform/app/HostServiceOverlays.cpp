/*
 * Draws alerts, leaderboards, share sheets and page sheets as one view over the key window, and
 * turns touches and keys on it into button presses. Update is the centre: it picks what to show,
 * loads a copy of its content into the single reused view, puts that view last in the key window
 * and redraws it when something changed. Render paints the whole overlay into one image and
 * records the button frames that the touch methods later test. PressButton acts on the alert or
 * sheet and then calls Update again, so the view may hold different content when it returns.
 */
#include "platform/app/HostServiceOverlays.h"

#include <SDL.h>

#include <algorithm>
#include <cinttypes>
#include <fstream>
#include <sstream>

#include "platform/app/HostActivitySheet.h"
#include "platform/app/HostAlertView.h"
#include "platform/app/HostApplication.h"
#include "platform/app/HostBundle.h"
#include "platform/app/HostGameKit.h"
#include "platform/app/HostLeaderboardFile.h"
#include "platform/app/HostPresentation.h"
#include "platform/app/HostTouch.h"
#include "platform/app/detail/HostOverlayCanvas.h"
#include "platform/app/detail/HostPlatform.h"
#include "platform/host/image/HostImage.h"

namespace
{
// -1 follows the platform, 0 forces the overlays off and 1 forces them on.
int g_Forced = -1;
HostServiceOverlayView* g_View = nullptr;  // made on first use, kept for the process

const HostOverlayColor kBackdrop{0, 0, 0, 110};
const HostOverlayColor kPanel{246, 246, 246, 255};
const HostOverlayColor kText{24, 24, 24, 255};
const HostOverlayColor kMuted{110, 110, 110, 255};
const HostOverlayColor kAccent{0, 106, 220, 255};
const HostOverlayColor kSeparator{200, 200, 200, 255};
const HostOverlayColor kPressed{214, 214, 214, 255};

const float kButtonHeight = 44.0f;
const float kButtonTextSize = 17.0f;

HostServiceOverlayView* View()
{
    // The 1 by 1 frame is a placeholder; Update gives the view the key window's bounds before the
    // first Render.
    if (g_View == nullptr)
        g_View = new HostServiceOverlayView(HostRect(0, 0, 1, 1));
    return g_View;
}

// Pixels a point of the overlay is drawn with: those of the window's picture when it is shown
// (sharp at any window size), else the screen's scale.
float PixelsPerPoint(const HostRect& bounds)
{
    if (SDL_Window* window = HostPlatform::MainWindow())
        if (!HostPlatform::IsHeadless() && bounds.size.width > 0 && bounds.size.height > 0)
        {
            int width = 0, height = 0;
            SDL_GL_GetDrawableSize(window, &width, &height);
            // The fitted picture's width counts, not the drawable's, since the two can differ: a
            // picture 750 pixels wide over 375 points gives 2.
            const HostPlatform::PictureRect picture =
                HostPlatform::FitPicture(width, height, bounds.size.width, bounds.size.height);
            if (picture.width > 0)
                return (float)picture.width / bounds.size.width;
        }
    const float scale = HostScreen::MainScreen()->Scale();
    return scale > 0.0f ? scale : 1.0f;
}

// The text whole when it fits in `room`, else as many of its leading characters (whole UTF-8
// sequences) as fit with an ellipsis after them.
template <typename Measure>
std::string Elided(const std::string& text, float room, Measure width)
{
    // The width function must measure with the size and weight the text is drawn in, or the cut
    // lands in the wrong place. When not even one character fits, the result is the ellipsis
    // alone.
    if (width(text) <= room)
        return text;
    // For "abé" the first round removes the continuation byte A9 and then the lead byte C3,
    // leaving "ab". Removing single bytes could leave half a character before the ellipsis.
    std::string cut = text;
    while (!cut.empty())
    {
        // Drops the last character: its continuation bytes, then its lead byte.
        while (!cut.empty() && ((unsigned char)cut.back() & 0xC0) == 0x80)
            cut.pop_back();
        if (!cut.empty())
            cut.pop_back();
        if (width(cut + "\u2026") <= room)
            break;
    }
    // Keeps a cut after a word from reading "Ann …" instead of "Ann…".
    while (!cut.empty() && cut.back() == ' ')
        cut.pop_back();
    return cut + "\u2026";
}

// Compares addresses only, so the alert is not read before it is known to be in the visible list.
bool IsVisibleAlert(const HostAlertView* alert)
{
    const std::vector<HostAlertView*> visible = HostAlertView::VisibleAlerts();
    return alert != nullptr && std::find(visible.begin(), visible.end(), alert) != visible.end();
}

bool IsPresented(const HostViewController* presenter, const HostViewController* controller)
{
    return presenter != nullptr && controller != nullptr && HostPresentedViewController(presenter) == controller;
}

}

// Fills an overlay's content from what it shows.
struct HostServiceOverlayState
{
    // The casts below are unchecked: kAlert needs a non-null alert, and the other kinds need a
    // controller of the matching class, which Update establishes with dynamic_cast. What is stored
    // is a copy taken now; a change to the same alert or sheet while it stays up is not picked up
    // until the next Load.
    static void Load(HostServiceOverlayView& view, HostServiceOverlayView::Kind kind, HostAlertView* alert,
                     HostViewController* presenter, HostViewController* controller)
    {
        view.m_Kind = kind;
        view.m_Alert = alert;
        view.m_Presenter = presenter;
        view.m_Controller = controller;
        view.m_Title.clear();
        view.m_Subtitle.clear();
        view.m_Message.clear();
        view.m_Rows.clear();
        view.m_SignedIn = false;
        view.m_ShareItems.clear();
        view.m_ButtonTitles.clear();
        // Forgetting the touch matters because the view is reused: a finger still down from the
        // previous overlay no longer matches m_Touch, so lifting it cannot press a button of the
        // new one.
        view.m_Pressed = view.m_TouchButton = -1;
        view.m_Touch = nullptr;
        view.m_Dirty = true;
        switch (kind)
        {
        case HostServiceOverlayView::kAlert:
            view.m_Title = alert->Title();
            view.m_Message = alert->Message();
            view.m_ButtonTitles = alert->ButtonTitles();
            break;
        case HostServiceOverlayView::kLeaderboard:
        {
            const auto* board = static_cast<const HostLeaderboardViewController*>(controller);
            view.m_Title = "Leaderboard";
            // A board opened without a category falls back to the default one; when that is
            // missing too, the subtitle says so and the rows stay empty.
            const std::optional<std::string> category =
                board->Category() ? board->Category() : HostDefaultLeaderboardCategory();
            view.m_Subtitle = category ? HostLeaderboardTitle(*category) : "No board yet";
            const HostGameKit& kit = HostGameKit::Shared();
            const std::vector<std::pair<std::string, int64_t>> places =
                category ? kit.Board(*category) : std::vector<std::pair<std::string, int64_t>>();
            // The rank is the position in the list, so two equal scores still get different
            // numbers, such as "1." and "2.".
            for (size_t i = 0; i < places.size(); ++i)
            {
                std::string alias = kit.AliasOf(places[i].first);
                // A player without an alias is listed under the identifier stored with the score.
                view.m_Rows.push_back({std::to_string(i + 1) + ".", alias.empty() ? places[i].first : alias,
                                       std::to_string(places[i].second)});
            }
            view.m_SignedIn = HostLocalPlayer::LocalPlayer().IsAuthenticated();
            view.m_ButtonTitles = {"Done"};
            break;
        }
        case HostServiceOverlayView::kShare:
        {
            const auto* sheet = static_cast<const HostActivityViewController*>(controller);
            view.m_Title = "Shared";
            const std::string folder = HostActivityViewController::LastShareFolder();
            // The slash keeps a sibling folder from matching: with home "/u/me", "/u/me/Shares/1"
            // is shown as "Shares/1", while "/u/me2/x" stays whole.
            const std::string home = HostHomeFolder() + "/";
            view.m_Subtitle = folder.empty() ? "The items could not be saved"
                                             : "Saved in " + (folder.compare(0, home.size(), home) == 0
                                                                  ? folder.substr(home.size())
                                                                  : folder);
            for (const HostActivityViewController::Item& item : sheet->Items())
                view.m_ShareItems.push_back({(int)item.kind, item.text, item.image});
            view.m_ButtonTitles = {"Close"};
            break;
        }
        case HostServiceOverlayView::kPage:
        {
            const auto* sheet = static_cast<const HostPageSheetViewController*>(controller);
            view.m_Title = sheet->Title();
            // A page sheet borrows the share layout: its message becomes a text item and its
            // address a URL item, so Render needs no separate case for it.
            view.m_ShareItems.push_back({(int)HostActivityViewController::Item::kText, sheet->Message(), nullptr});
            view.m_ShareItems.push_back({(int)HostActivityViewController::Item::kURL, sheet->Address(), nullptr});
            view.m_ButtonTitles = {"Close"};
            break;
        }
        }
    }
};

HostServiceOverlayView::HostServiceOverlayView(const HostRect& frame) : HostView(frame)
{
    // The backdrop is partly transparent, so the contents have to be blended for the game to show
    // through around the panel.
    Layer()->SetBlendsContents(true);
    SetMultipleTouchEnabled(false);
}

// Tests the frames recorded by the last Render, so it answers for what is on screen. The right and
// bottom edges are excluded: a point on the border between two side-by-side buttons belongs to the
// right one alone. Gives -1 outside the buttons.
int HostServiceOverlayView::ButtonAt(HostPoint point) const
{
    for (size_t i = 0; i < m_Buttons.size(); ++i)
    {
        const HostRect& r = m_Buttons[i].frame;
        if (point.x >= r.origin.x && point.x < r.origin.x + r.size.width && point.y >= r.origin.y &&
            point.y < r.origin.y + r.size.height)
            return (int)i;
    }
    return -1;
}

// Checks that the alert or sheet is still up before acting, since it may have closed after it was
// drawn; a press that comes too late only refreshes the overlay. A negative index is rejected
// before the cast to size_t would make it huge.
void HostServiceOverlayView::PressButton(int index)
{
    if (index < 0 || (size_t)index >= m_ButtonTitles.size())
        return;
    switch (m_Kind)
    {
    case kAlert:
        if (IsVisibleAlert(m_Alert))
            HostAlertView::ClickButtonAtIndex(m_Alert, index);
        break;
    case kLeaderboard:
        if (IsPresented(m_Presenter, m_Controller))
            static_cast<HostLeaderboardViewController*>(m_Controller)->PressDone();
        break;
    case kShare:
    case kPage:
        if (IsPresented(m_Presenter, m_Controller))
            HostDismissViewController(m_Presenter, true);
        break;
    }
    // What the click changed shows at once (the next alert, or no overlay).
    HostServiceOverlays::Update();
}

void HostServiceOverlayView::TouchesBegan(const std::vector<HostTouch*>& touches, const HostEvent&)
{
    // One finger is followed at a time; others are ignored until it is lifted or cancelled.
    if (m_Touch != nullptr || touches.empty())
        return;
    m_Touch = touches[0];
    // A touch that starts outside the buttons is followed as well, with -1, so sliding it onto a
    // button later neither highlights nor presses it.
    m_TouchButton = ButtonAt(m_Touch->LocationInView(this));
    // Render repaints the whole image, so it runs only when the highlight changes.
    if (m_Pressed != m_TouchButton)
    {
        m_Pressed = m_TouchButton;
        Render();
    }
}

void HostServiceOverlayView::TouchesMoved(const std::vector<HostTouch*>& touches, const HostEvent&)
{
    if (touches.empty() || touches[0] != m_Touch)
        return;
    // The highlight goes off when the finger slides away from its first button and comes back when
    // it returns; another button under the finger is not lit.
    const int pressed = m_TouchButton >= 0 && ButtonAt(m_Touch->LocationInView(this)) == m_TouchButton ? m_TouchButton : -1;
    if (pressed != m_Pressed)
    {
        m_Pressed = pressed;
        Render();
    }
}

void HostServiceOverlayView::TouchesEnded(const std::vector<HostTouch*>& touches, const HostEvent&)
{
    if (touches.empty() || touches[0] != m_Touch)
        return;
    // Copied, and the touch state cleared, before PressButton runs, because the Update inside it
    // may load the next alert into this same view.
    const int button = m_TouchButton;
    const bool inside = button >= 0 && ButtonAt(m_Touch->LocationInView(this)) == button;
    m_Touch = nullptr;
    m_TouchButton = -1;
    if (m_Pressed != -1)
    {
        m_Pressed = -1;
        Render();
    }
    // A press counts only when the finger leaves over the button it started on, which lets the
    // player slide away to change their mind.
    if (inside)
        PressButton(button);
}

// Drops the touch and the highlight without pressing anything, even when the finger is over its
// button.
void HostServiceOverlayView::TouchesCancelled(const std::vector<HostTouch*>& touches, const HostEvent&)
{
    if (touches.empty() || touches[0] != m_Touch)
        return;
    m_Touch = nullptr;
    m_TouchButton = -1;
    if (m_Pressed != -1)
    {
        m_Pressed = -1;
        Render();
    }
}

// Lays out and paints in one pass, in points, converting to pixels inside the small helpers below.
// It reads the loaded content and m_Pressed, and rebuilds the button frames, text lines and panel
// rectangle to match the picture.
void HostServiceOverlayView::Render()
{
    const HostRect bounds = Bounds();
    const float w = bounds.size.width, h = bounds.size.height;
    const float scale = PixelsPerPoint(bounds);
    // Rounded and held between 1 and the largest image side, so an empty view still gives a valid
    // image. A view of 375 by 667 points at scale 2 becomes 750 by 1334 pixels.
    const int pixelsWide = std::clamp((int)std::lround(w * scale), 1, HostImage::kMaxSide);
    const int pixelsHigh = std::clamp((int)std::lround(h * scale), 1, HostImage::kMaxSide);
    HostOverlayCanvas canvas(pixelsWide, pixelsHigh);
    // Taken from the final pixel sizes rather than from scale, so the layout still fills the image
    // exactly after rounding or clamping.
    const float sx = (float)pixelsWide / std::max(w, 1.0f), sy = (float)pixelsHigh / std::max(h, 1.0f);
    // Emptied first, or ButtonAt would find buttons of the previous picture.
    m_TextLines.clear();
    m_Buttons.clear();
    m_Picture = HostRect(0, 0, 0, 0);

    // Drawing in points.
    auto fill = [&](float x, float y, float width, float height, HostOverlayColor color, float radius = 0.0f) {
        canvas.FillRect(x * sx, y * sy, width * sx, height * sy, color, radius * sx);
    };
    auto textWidth = [&](const std::string& text, float size, bool bold) {
        // Measures at the pixel size used for drawing and converts back to points, so centring and
        // cutting agree with the painted glyphs.
        return HostOverlayCanvas::TextWidth(text, size * sy, bold) / sx;
    };
    auto lineHeight = [](float size) { return HostOverlayCanvas::LineHeight(size); };
    auto wrap = [&](const std::string& text, float size, bool bold, float width) {
        return HostOverlayCanvas::WrapText(text, size * sy, bold, width * sx);
    };
    // One line with its top at y: centred in [x, x + width], or from x when not centred.
    auto text = [&](const std::string& line, float x, float y, float width, float size, bool bold,
                    HostOverlayColor color, bool centred) {
        // The canvas places text by its baseline, hence the ascent added to the top. A centred
        // line wider than its room sticks out equally on both sides.
        const float left = centred ? x + (width - textWidth(line, size, bold)) * 0.5f : x;
        canvas.DrawText(line, left * sx, (y + HostOverlayCanvas::Ascent(size)) * sy, size * sy, bold, color);
        m_TextLines.push_back(line);
    };
    // Must be called in index order from 0: ButtonAt returns a position in m_Buttons, and
    // PressButton uses it as an index into m_ButtonTitles. The highlight is filled first so the
    // title stays on top.
    auto button = [&](size_t index, float x, float y, float width, float height, bool bold) {
        if ((int)index == m_Pressed)
            fill(x, y, width, height, kPressed);
        const std::string& title = m_ButtonTitles[index];
        text(title, x, y + (height - lineHeight(kButtonTextSize)) * 0.5f, width, kButtonTextSize, bold, kAccent, true);
        m_Buttons.push_back({title, HostRect(x, y, width, height)});
    };
    // One pixel expressed in points: 0.5 when a point is two pixels high.
    const float hairline = 1.0f / std::max(sy, 1.0f);

    fill(0, 0, w, h, kBackdrop);
    if (m_Kind == kAlert)
    {
        // A view 320 points wide gets the full 270; one of 280 gets 248, which leaves 216 for the
        // text.
        const float boxWidth = std::min(270.0f, w - 32.0f), inner = boxWidth - 32.0f;
        const std::vector<std::string> titleLines = m_Title.empty() ? std::vector<std::string>() : wrap(m_Title, 17, true, inner);
        const std::vector<std::string> messageLines =
            m_Message.empty() ? std::vector<std::string>() : wrap(m_Message, 13, false, inner);
        const size_t count = m_ButtonTitles.size();
        // Exactly two buttons share a row; any other number is stacked.
        const bool sideBySide = count == 2;
        // The sum must follow the same gaps and line heights as the drawing below, because the
        // buttons are placed from it and not from where the text ended.
        const float contentHeight = 20.0f + (float)titleLines.size() * lineHeight(17) +
                                    (messageLines.empty() ? 0.0f : 6.0f + (float)messageLines.size() * lineHeight(13)) + 20.0f;
        // Two buttons take 44 points, three take 132, and an alert without buttons takes none.
        const float buttonsHeight = count == 0 ? 0.0f : (sideBySide ? 1.0f : (float)count) * kButtonHeight;
        const float boxHeight = contentHeight + buttonsHeight;
        // A box taller than the view starts 8 points from the top instead of above it, so its
        // title stays visible: 320 points in a view of 300 would otherwise start at -10.
        const float x = (w - boxWidth) * 0.5f, y = std::max(8.0f, (h - boxHeight) * 0.5f);
        m_Panel = HostRect(x, y, boxWidth, boxHeight);
        fill(x, y, boxWidth, boxHeight, kPanel, 12.0f);
        float top = y + 20.0f;
        for (const std::string& line : titleLines)
        {
            text(line, x + 16.0f, top, inner, 17, true, kText, true);
            top += lineHeight(17);
        }
        if (!messageLines.empty())
            top += 6.0f;
        for (const std::string& line : messageLines)
        {
            text(line, x + 16.0f, top, inner, 13, false, kText, true);
            top += lineHeight(13);
        }
        const float buttonsTop = y + contentHeight;
        if (count > 0)
            fill(x, buttonsTop, boxWidth, hairline, kSeparator);
        for (size_t i = 0; i < count; ++i)
        {
            // The cancel button, when the alert has one, is the one at index 0; TakeKeyEvent
            // relies on the same position.
            const bool bold = i == 0 && m_Alert != nullptr && m_Alert->HasCancelButton();
            if (sideBySide)
            {
                const float half = boxWidth * 0.5f;
                button(i, x + half * (float)i, buttonsTop, half, kButtonHeight, bold);
                // Drawn after the second button, whose pressed fill starts at this same x and
                // would cover the line.
                if (i == 1)
                    fill(x + half, buttonsTop, hairline, kButtonHeight, kSeparator);
            }
            else
            {
                const float rowTop = buttonsTop + kButtonHeight * (float)i;
                if (i > 0)
                    fill(x, rowTop, boxWidth, hairline, kSeparator);
                button(i, x, rowTop, boxWidth, kButtonHeight, bold);
            }
        }
    }
    else
    {
        // A panel over most of the window: a title, a subtitle, the body, the one button.
        const float x = 16.0f, y = 28.0f, width = std::max(w - 32.0f, 1.0f), height = std::max(h - 56.0f, 1.0f);
        const float inner = width - 32.0f;
        m_Panel = HostRect(x, y, width, height);
        fill(x, y, width, height, kPanel, 12.0f);
        float top = y + 16.0f;
        text(m_Title, x, top, width, 20, true, kText, true);
        top += lineHeight(20);
        for (const std::string& line : m_Subtitle.empty() ? std::vector<std::string>() : wrap(m_Subtitle, 13, false, inner))
        {
            text(line, x, top, width, 13, false, kMuted, true);
            top += lineHeight(13);
        }
        top += 10.0f;
        fill(x, top, width, hairline, kSeparator);
        top += 8.0f;
        const float buttonTop = y + height - kButtonHeight;
        // The body must end above this limit; what does not fit is left out, as the panel does not
        // scroll.
        const float bottom = buttonTop - 8.0f;

        if (m_Kind == kLeaderboard)
        {
            const float rowHeight = 32.0f;
            if (m_Rows.empty())
                text(m_SignedIn ? "No scores yet" : "Sign in to see your scores", x, top + 12.0f, width, 15, false, kMuted, true);
            // The rank in a column of its own, the player after it (cut with an ellipsis when it
            // would reach the value), the value at the right.
            const float rankWidth = textWidth("00.", 17, true) + 10.0f;
            // With 200 points left, six rows of 32 are drawn and the seventh is dropped.
            for (size_t i = 0; i < m_Rows.size() && top + rowHeight <= bottom; ++i)
            {
                const Row& row = m_Rows[i];
                const float baseTop = top + (rowHeight - lineHeight(17)) * 0.5f;
                text(row.rank, x + 16.0f, baseTop, inner, 17, true, kMuted, false);
                const float valueWidth = textWidth(row.value, 17, false);
                // With 256 points inside, a rank column of 40 and a value of 50, the name gets
                // 154. When nothing is left the name is skipped and the value still drawn.
                const float room = inner - rankWidth - valueWidth - 12.0f;
                if (room > 0.0f)
                    text(Elided(row.player, room, [&](const std::string& t) { return textWidth(t, 17, false); }),
                         x + 16.0f + rankWidth, baseTop, room, 17, false, kText, false);
                text(row.value, x + 16.0f + inner - valueWidth, baseTop, inner, 17, false, kText, false);
                top += rowHeight;
                fill(x + 16.0f, top - hairline, inner, hairline, kSeparator);
            }
        }
        else
        {
            // Texts and addresses in their order; the picture takes the room they leave.
            struct Block
            {
                std::vector<std::string> lines;
                float size;
                HostOverlayColor color;
                // Points into an item of m_ShareItems, which stays unchanged while Render runs;
                // null for a block of text.
                const HostImage* image;
            };
            std::vector<Block> blocks;
            float textHeight = 0.0f;
            for (const ShareItem& item : m_ShareItems)
            {
                if (item.kind == HostActivityViewController::Item::kImage)
                {
                    // An item without its picture makes no block, so it takes no share of the room
                    // counted below.
                    if (item.image != nullptr)
                        blocks.push_back({{}, 0.0f, kText, item.image.get()});
                    continue;
                }
                const bool address = item.kind == HostActivityViewController::Item::kURL;
                Block block{wrap(item.text, address ? 13.0f : 15.0f, false, inner), address ? 13.0f : 15.0f,
                            address ? kAccent : kText, nullptr};
                textHeight += (float)block.lines.size() * lineHeight(block.size) + 8.0f;
                blocks.push_back(std::move(block));
            }
            size_t pictures = 0;
            for (const Block& block : blocks)
                pictures += block.image != nullptr ? 1 : 0;
            // Pictures split evenly what the texts leave, each giving up 8 points for the gap: 400
            // points with 68 of text and two pictures gives (400 - 68) / 2 - 8 = 158 each. Texts
            // that already fill the panel leave 0.
            const float pictureRoom =
                pictures == 0 ? 0.0f : std::max(0.0f, (bottom - top - textHeight) / (float)pictures - 8.0f);
            for (const Block& block : blocks)
            {
                if (block.image != nullptr)
                {
                    // Fits the width first, then shrinks to the height: a 400 by 200 picture in
                    // 256 points is 256 by 128, and with only 100 points of height it becomes 200
                    // by 100. The proportions are kept either way.
                    const float aspect = (float)block.image->Width() / (float)std::max(block.image->Height(), 1);
                    float pw = inner, ph = inner / aspect;
                    if (ph > pictureRoom)
                        ph = pictureRoom, pw = pictureRoom * aspect;
                    // A picture squeezed below one point is left out and takes no space.
                    if (pw >= 1.0f && ph >= 1.0f)
                    {
                        const float px = x + (width - pw) * 0.5f;
                        // Filled one point larger on each side and then painted over, which leaves
                        // a thin frame around the picture.
                        fill(px - 1.0f, top - 1.0f, pw + 2.0f, ph + 2.0f, kSeparator);
                        canvas.DrawImage(*block.image, px * sx, top * sy, pw * sx, ph * sy);
                        // Keeps the place of the first picture drawn; later ones do not replace
                        // it.
                        if (m_Picture.size.width <= 0.0f)
                            m_Picture = HostRect(px, top, pw, ph);
                        top += ph + 8.0f;
                    }
                    continue;
                }
                for (const std::string& line : block.lines)
                {
                    if (top + lineHeight(block.size) > bottom)
                        break;
                    text(line, x + 16.0f, top, inner, block.size, false, block.color, true);
                    top += lineHeight(block.size);
                }
                top += 8.0f;
            }
        }
        fill(x, buttonTop, width, hairline, kSeparator);
        button(0, x, buttonTop, width, kButtonHeight, true);
    }

    Layer()->SetContents(HostImage::ImageWithPixels(pixelsWide, pixelsHigh, canvas.TakePixels()));
    m_RenderedSize = bounds.size;
    // The unrounded scale is stored because Update compares it with a fresh PixelsPerPoint result;
    // storing sx would cause needless repaints whenever rounding made the two differ.
    m_RenderedScale = scale;
    m_Dirty = false;
}

// A forced state wins; otherwise overlays appear only once the platform is initialized and not
// headless.
bool HostServiceOverlays::IsEnabled()
{
    if (g_Forced >= 0)
        return g_Forced == 1;
    return HostPlatform::IsInitialized() && !HostPlatform::IsHeadless();
}

void HostServiceOverlays::SetEnabledForTesting(int state)
{
    g_Forced = state < 0 ? -1 : (state > 0 ? 1 : 0);
}

HostServiceOverlayView* HostServiceOverlays::Shown()
{
    return g_View != nullptr && g_View->Superview() != nullptr ? g_View : nullptr;
}

// Can be called at any time and repeats no work when nothing changed. The order matters: content
// is loaded first, then the frame set, then the view attached, and only then painted, since Render
// depends on the content and the bounds.
void HostServiceOverlays::Update()
{
    HostWindow* key = HostWindow::KeyWindow();
    HostAlertView* alert = nullptr;
    HostViewController* presenter = nullptr;
    HostViewController* controller = nullptr;
    HostServiceOverlayView::Kind kind = HostServiceOverlayView::kAlert;
    if (IsEnabled() && key != nullptr)
    {
        // Alerts go before sheets, and the last visible alert is the one shown. Once it closes,
        // the Update in PressButton brings up the one before it or the sheet beneath.
        const std::vector<HostAlertView*> alerts = HostAlertView::VisibleAlerts();
        if (!alerts.empty())
            alert = alerts.back();
        else
            for (const auto& [from, shown] : HostAllPresentations())
            {
                // The first presentation of a known class is taken; other view controllers are
                // passed over, as they have no overlay.
                if (dynamic_cast<HostLeaderboardViewController*>(shown) != nullptr)
                    kind = HostServiceOverlayView::kLeaderboard;
                else if (dynamic_cast<HostActivityViewController*>(shown) != nullptr)
                    kind = HostServiceOverlayView::kShare;
                else if (dynamic_cast<HostPageSheetViewController*>(shown) != nullptr)
                    kind = HostServiceOverlayView::kPage;
                else
                    continue;
                presenter = from;
                controller = shown;
                break;
            }
    }
    if (alert == nullptr && controller == nullptr)
    {
        if (g_View != nullptr)
        {
            // The view outlives what it showed, so its pointers are dropped here rather than left
            // to refer to objects that may be gone.
            g_View->m_Alert = nullptr;
            g_View->m_Controller = g_View->m_Presenter = nullptr;
            if (g_View->Superview() != nullptr)
                g_View->RemoveFromSuperview();
        }
        return;
    }
    HostServiceOverlayView* view = View();
    // Skipping Load for unchanged content keeps a touch and its highlight alive across repeated
    // calls. A detached view is loaded again even for the same alert, so a second showing starts
    // fresh.
    if (view->Superview() == nullptr || view->m_Kind != kind || view->m_Alert != alert ||
        view->m_Controller != controller || view->m_Presenter != presenter)
        HostServiceOverlayState::Load(*view, kind, alert, presenter, controller);
    const HostRect bounds = key->Bounds();
    const HostRect frame = view->Frame();
    if (frame.origin.x != bounds.origin.x || frame.origin.y != bounds.origin.y || frame.size != bounds.size)
        view->SetFrame(bounds);
    // Added again when the key window changed or another subview was placed after the overlay,
    // which has to be the last one.
    if (view->Superview() != key || key->Subviews().empty() || key->Subviews().back() != view)
        key->AddSubview(view);
    // The scale is compared as well as the size: resizing the window can change the pixels per
    // point while the bounds in points stay the same.
    if (view->m_Dirty || view->m_RenderedSize != view->Bounds().size ||
        view->m_RenderedScale != PixelsPerPoint(view->Bounds()))
        view->Render();
}

bool HostServiceOverlays::TakeKeyEvent(const HostKeyEvent& event)
{
    HostServiceOverlayView* view = Shown();
    // Releases are not taken, so a key held since before the overlay appeared can still be let go
    // in the game.
    if (view == nullptr || !event.down)
        return false;
    // Typed text and repeats are swallowed without acting; otherwise holding Return would close
    // one alert after another.
    if (!event.text.empty() || event.repeat)
        return true;
    const bool escape = event.name == "Escape";
    const bool enter = event.name == "Return" || event.name == "Keypad Enter";
    if (view->GetKind() == HostServiceOverlayView::kAlert)
    {
        const std::vector<std::string>& buttons = view->m_ButtonTitles;
        // Escape works only when there is a cancel button, and Return only when there is a single
        // button, so no key makes a real choice for the player. In other cases the key is taken
        // and nothing happens.
        if (escape && view->m_Alert != nullptr && view->m_Alert->HasCancelButton())
            view->PressButton(0);
        else if (enter && buttons.size() == 1)
            view->PressButton(0);
    }
    else if (escape || enter)
        view->PressButton(0);
    // Every key press is taken while an overlay is up, so none reaches the game behind it.
    return true;
}
