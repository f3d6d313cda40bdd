/*
 * Wraps the platform's banner and full-screen ad views for the shell. Placement changes of a
 * banner, whether from a caller, a rotation notification or a failed load, end in
 * layoutBannerImpl, which sizes the view and derives its centre from the layout code and the shown
 * flag. The platform's delegate callbacks pause or resume the player and queue messages for the
 * scripts. The full-screen ad object is dropped or replaced once it has unloaded, so its pointer
 * can be null between uses.
 */
#include "shell/Classes/UI/QuarnAdViews.h"

#include <cstdio>

#include "platform/app/HostApplication.h"
#include "platform/app/HostNotificationCenter.h"
#include "shell/Classes/ProgramStart.h"
#include "shell/Classes/QuarnAppController.h"
#include "shell/Classes/SendMessageQueue.h"
#include "shell/Classes/ShellEngine.h"
#include "shell/Classes/UI/QuarnViewController.h"
#include "player/TouchInput.h"

namespace
{
// The constructor's required set and orientBannerImpl both take their names from these two
// helpers, so the current identifier belongs to the same family as the required ones.
const char* PortraitIdentifier()
{
    return SystemVersionFlags::atLeast42 ? kHostBannerSizePortrait : kHostBannerSize320x50;
}

const char* LandscapeIdentifier()
{
    return SystemVersionFlags::atLeast42 ? kHostBannerSizeLandscape : kHostBannerSize480x32;
}

HostSize ParentSize(HostView* parent)
{
    return parent != nullptr ? parent->Bounds().size : HostSize{0.0f, 0.0f};
}
}

// ----- QuarnADBanner

QuarnADBanner::QuarnADBanner(HostView* parent, int layout, int adType)
    : _view(std::make_unique<HostADBannerView>(adType)), _bannerLayout(layout)
{
    _view->SetContentScaleFactor(HostScreen::MainScreen()->Scale());
    _view->SetBounds(parent != nullptr ? parent->Bounds() : HostRect(0, 0, 0, 0));
    _view->delegate = this;
    // The argument is a bit mask (4 | 8 for landscape), unlike the plain orientation numbers that
    // orientBannerImpl compares with 1 and 2.
    if (IsAutorotationAllowed(1 | 2))
        _view->requiredContentSizeIdentifiers.insert(PortraitIdentifier());
    if (IsAutorotationAllowed(4 | 8))
        _view->requiredContentSizeIdentifiers.insert(LandscapeIdentifier());
    _showingBanner = false;
    if (parent != nullptr)
        parent->AddSubview(_view.get());
    HostApplication* app = HostApplication::Shared();
    // The content size identifier is chosen before the layout asks the view for its fitting size;
    // without an application object, portrait (1) is assumed.
    orientBannerImpl(app != nullptr ? app->StatusBarOrientation() : 1);
    layoutBannerImpl();

    HostNotificationCenter& center = HostNotificationCenter::DefaultCenter();
    // Both callbacks capture this, so the destructor must remove them by the stored ids.
    m_WillRotateObserver = center.AddObserver(kQuarnViewWillRotate, [this](const HostNotification&) { orientationWillChange(); });
    m_DidRotateObserver = center.AddObserver(kQuarnViewDidRotate, [this](const HostNotification& n) {
        // The cast is unchecked: the notification's object must be a HostViewController or null,
        // and null counts as portrait.
        const auto* controller = static_cast<const HostViewController*>(n.object);
        orientationDidChange(controller != nullptr ? controller->InterfaceOrientation() : 1);
    });
    // Touches on the banner also reach the game.
    SetViewTouchMode(_view.get(), 1);
}

QuarnADBanner::~QuarnADBanner()
{
    HostNotificationCenter& center = HostNotificationCenter::DefaultCenter();
    center.RemoveObserver(m_WillRotateObserver);
    center.RemoveObserver(m_DidRotateObserver);
    ClearViewTouchMode(_view.get());
    _view->delegate = nullptr;
    _view->RemoveFromSuperview();
}

void QuarnADBanner::layoutBanner(int layout)
{
    _bannerLayout = layout;
    layoutBannerImpl();
}

// The centre is stored under any layout code but takes effect only where the code selects a manual
// place.
void QuarnADBanner::positionForUserLayout(HostPoint center)
{
    _userLayoutCenter = center;
    layoutBannerImpl();
}

void QuarnADBanner::showBanner(bool show)
{
    // Hiding works by position, not by the hidden flag: with show false the view is unhidden yet
    // laid out below the parent. The flag serves only to blank the banner during rotation.
    _view->SetHidden(false);
    _showingBanner = show;
    layoutBannerImpl();
}

float QuarnADBanner::layoutXImpl(HostView* parent) const
{
    const float parentWidth = ParentSize(parent).width;
    if (!IsMediumRectangle())
        return parentWidth * 0.5f;
    if (_bannerLayout == -1)
        return _userLayoutCenter.x;
    const float width = _view->Bounds().size.width;
    // Example for a medium rectangle: code 6 is binary 0110, so the horizontal part is 1 (right)
    // and the vertical part 2 (centre). With a width of 300 in a parent 1024 wide, x is 1024 - 150
    // = 874.
    switch ((_bannerLayout >> 2) & 3)
    {
    case 0:
        return width * 0.5f;
    case 1:
        return parentWidth - width * 0.5f;
    case 2:
        return parentWidth * 0.5f;
    default:
        return _userLayoutCenter.x;
    }
}

float QuarnADBanner::layoutYImpl(HostView* parent) const
{
    const float parentHeight = ParentSize(parent).height;
    const float height = _view->Bounds().size.height;
    // With a parent 480 high and a banner of 50, the centre is 530 and the top edge 505, past the
    // bottom edge. This test precedes the manual one so that a stored centre can't keep a hidden
    // banner in view.
    if (!_showingBanner)
        return parentHeight + height;  // below the parent's bottom edge, out of sight
    // Needed before the mask: for a standard banner -1 & 1 is 1, which would place it at the
    // bottom.
    if (_bannerLayout == -1)
        return _userLayoutCenter.y;
    // A standard banner keeps only bit 0, so code 2 gives top and code 3 bottom; the last two
    // cases are reached by medium rectangles alone.
    switch (_bannerLayout & (IsMediumRectangle() ? 3 : 1))
    {
    case 0:
        return height * 0.5f;
    case 1:
        return parentHeight - height * 0.5f;
    case 2:
        return parentHeight * 0.5f;
    default:
        return _userLayoutCenter.y;
    }
}

void QuarnADBanner::layoutBannerImpl()
{
    // The parent is read from the view at each layout, not stored; with none, its size counts as 0
    // x 0.
    HostView* parent = _view->Superview();
    // The size first: the centre depends on it.
    const HostSize size = _view->SizeThatFits(ParentSize(parent));
    HostRect bounds = _view->Bounds();
    bounds.size = size;
    _view->SetBounds(bounds);
    _view->SetCenter(HostPoint{layoutXImpl(parent), layoutYImpl(parent)});
    if (parent != nullptr)
        parent->LayoutSubviews();
}

void QuarnADBanner::orientBannerImpl(int interfaceOrientation)
{
    _view->currentContentSizeIdentifier =
        interfaceOrientation == 1 || interfaceOrientation == 2 ? PortraitIdentifier() : LandscapeIdentifier();
}

void QuarnADBanner::orientationWillChange()
{
    _view->SetHidden(true);
}

void QuarnADBanner::orientationDidChange(int interfaceOrientation)
{
    // A banner that isn't showing stays hidden after the rotation until showBanner clears the
    // flag.
    if (_showingBanner)
        _view->SetHidden(false);
    orientBannerImpl(interfaceOrientation);
    layoutBannerImpl();
}

bool QuarnADBanner::bannerViewActionShouldBegin(HostADBannerView*, bool willLeaveApplication)
{
    // The player is paused here only when the action stays inside the application; returning true
    // lets the action go ahead in both cases.
    if (!willLeaveApplication)
        GetShellEngine().SetPlayerPaused(true);
    return true;
}

void QuarnADBanner::bannerViewActionDidFinish(HostADBannerView*)
{
    GetShellEngine().SetPlayerPaused(false);
    NotifyBannerClicked();
}

void QuarnADBanner::bannerViewDidLoadAd(HostADBannerView*)
{
    NotifyBannerLoaded();
}

void QuarnADBanner::bannerViewDidFailToReceiveAd(HostADBannerView*, const HostError& error)
{
    std::printf("ADBannerView error: %s\n", error.localizedDescription ? error.localizedDescription->c_str() : "(null)");
    // The banner moves out of sight and stays there until showBanner(true); a later successful
    // load only notifies the scripts.
    _showingBanner = false;
    layoutBannerImpl();
}

// ----- QuarnInterstitialAd

QuarnInterstitialAd::QuarnInterstitialAd(HostViewController* controller, bool autoReload)
    : _view(std::make_unique<HostADInterstitialAd>()), _presentController(controller), _autoReload(autoReload)
{
    _view->delegate = this;
}

QuarnInterstitialAd::~QuarnInterstitialAd()
{
    // The ad may already be gone through unloadAD.
    if (_view != nullptr)
        _view->delegate = nullptr;
}

void QuarnInterstitialAd::show()
{
    GetShellEngine().SetPlayerPaused(true);
    // The controller is a borrowed pointer and must still be alive here.
    if (_view != nullptr)
        _view->PresentFromViewController(_presentController);
}

void QuarnInterstitialAd::unloadAD()
{
    if (_view == nullptr)
        return;
    // The delegate is cleared first, so destroying the ad can't call back into this object.
    _view->delegate = nullptr;
    _view.reset();
}

void QuarnInterstitialAd::reloadAD()
{
    unloadAD();
    _view = std::make_unique<HostADInterstitialAd>();
    _view->delegate = this;
}

void QuarnInterstitialAd::interstitialAdDidLoad(HostADInterstitialAd*)
{
    NotifyInterstitialLoaded();
}

void QuarnInterstitialAd::interstitialAdDidUnload(HostADInterstitialAd*)
{
    GetShellEngine().SetPlayerPaused(false);
    // Without auto-reload, view() is null from here until reloadAD is called.
    if (_autoReload)
        reloadAD();
    else
        unloadAD();
}

void QuarnInterstitialAd::interstitialAdActionDidFinish(HostADInterstitialAd* ad)
{
    interstitialAdDidUnload(ad);
}

void QuarnInterstitialAd::interstitialAdDidFailWithError(HostADInterstitialAd*, const HostError& error)
{
    std::printf("ADInterstitialAd error: %s\n", error.localizedDescription ? error.localizedDescription->c_str() : "(null)");
    // A failed ad is replaced at once, whatever the auto-reload flag says.
    reloadAD();
}
