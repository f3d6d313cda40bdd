#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/app/HostView.h"

struct HostKeyEvent;
class HostAlertView;
class HostImage;

// The game services' views on screen: in a window, what the services show a player is drawn by
// the host as a modal overlay over the GL frame (a view of the key window whose contents the
// window compositor blends over the frame, HostWindowCompositor.h):
//   - an alert (HostAlertView.h): a box with its title, message and buttons; clicking a button
//     answers the alert with that button's index through HostAlertView::ClickButtonAtIndex, the
//     path the host answer ("--alert-button N") takes, so the delegate hears the same and the
//     log reads the same. Escape answers with the cancel button when the alert has one. Of
//     several visible alerts the one shown last is drawn.
//   - the leaderboard view controller (HostGameKit.h): its board as the service ranks it
//     (HostGameKit::Board: each player once, with their best, best first; rank, alias, value),
//     under the board's title (HostLeaderboardTitle; the default board is
//     HostDefaultLeaderboardCategory's), and a Done button that presses the controller's Done
//     (its delegate dismisses it). Escape and Return press Done.
//   - the activity sheet (HostActivitySheet.h): what was handed over, its texts, addresses and
//     picture, with a Close button that dismisses the sheet. Escape and Return press Close.
//   - a page sheet (HostActivitySheet.h): the page's title, what would open and its address,
//     drawn as the activity sheet is, with its Close button.
// While an overlay is up it takes every touch that begins (it covers the window) and every key
// press and typed text; key releases still reach the application's handler. A button acts when
// the touch that pressed it ends inside it.
//
// The overlay is drawn with as many pixels as the window's picture has, so it stays sharp in a
// window of any size. Headless the overlays are off: nothing is drawn, nothing is blocked, alerts and sheets behave
// as logged stand-ins (an activity sheet is dismissed right after its hand-over). The run loop
// calls Update every turn; tests may force the overlays on or off and call Update themselves.
// Main thread only.
class HostServiceOverlayView;

namespace HostServiceOverlays
{
// On in a window (the host platform initialised and not headless) unless a test forced it.
bool IsEnabled();
// 1 forces the overlays on, 0 off, -1 back to the default.
void SetEnabledForTesting(int state);
// Shows, changes or removes the overlay after the visible alerts and presented controllers.
void Update();
// The overlay while it is on a window, else null.
HostServiceOverlayView* Shown();
// A key event while an overlay is shown: true when the overlay took it.
bool TakeKeyEvent(const HostKeyEvent& event);
}

class HostServiceOverlayView : public HostView
{
public:
    enum Kind
    {
        kAlert,
        kLeaderboard,
        kShare,
        kPage,
    };
    struct Button
    {
        std::string title;
        HostRect frame;  // in the overlay's bounds (window points)
    };

    explicit HostServiceOverlayView(const HostRect& frame);

    Kind GetKind() const { return m_Kind; }
    // The panel or box, and the buttons, in the overlay's bounds; valid after Update.
    HostRect PanelFrame() const { return m_Panel; }
    const std::vector<Button>& Buttons() const { return m_Buttons; }
    // The lines of text the overlay shows (title, message or rows, in drawing order).
    const std::vector<std::string>& TextLines() const { return m_TextLines; }
    // The rectangle the shared picture is drawn in (empty when none).
    HostRect PictureFrame() const { return m_Picture; }
    // The button under a point of the overlay's bounds, or -1.
    int ButtonAt(HostPoint point) const;
    // Acts as a click on button `index` does.
    void PressButton(int index);

    void TouchesBegan(const std::vector<HostTouch*>& touches, const HostEvent& event) override;
    void TouchesMoved(const std::vector<HostTouch*>& touches, const HostEvent& event) override;
    void TouchesEnded(const std::vector<HostTouch*>& touches, const HostEvent& event) override;
    void TouchesCancelled(const std::vector<HostTouch*>& touches, const HostEvent& event) override;

private:
    friend struct HostServiceOverlayState;
    friend void HostServiceOverlays::Update();
    friend bool HostServiceOverlays::TakeKeyEvent(const HostKeyEvent& event);

    void Render();

    Kind m_Kind = kAlert;
    // What the overlay shows: the alert, or the presented controller and its presenter.
    HostAlertView* m_Alert = nullptr;
    HostViewController* m_Controller = nullptr;
    HostViewController* m_Presenter = nullptr;
    std::string m_Title;
    std::string m_Subtitle;
    std::string m_Message;
    struct Row
    {
        std::string rank, player, value;
    };
    std::vector<Row> m_Rows;  // the leaderboard's places, best first
    bool m_SignedIn = false;  // the leaderboard: whether the local player is signed in
    struct ShareItem
    {
        int kind;  // HostActivityViewController::Item::Kind
        std::string text;
        std::shared_ptr<const HostImage> image;
    };
    std::vector<ShareItem> m_ShareItems;
    std::vector<std::string> m_ButtonTitles;

    HostRect m_Panel;
    HostRect m_Picture;
    std::vector<Button> m_Buttons;
    std::vector<std::string> m_TextLines;
    int m_Pressed = -1;       // the button a touch is holding down, -1 none
    int m_TouchButton = -1;   // the button the current touch began on
    const HostTouch* m_Touch = nullptr;
    bool m_Dirty = true;
    HostSize m_RenderedSize{0, 0};
    float m_RenderedScale = 0.0f;
};
