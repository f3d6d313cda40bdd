#pragma once

#include <memory>
#include <string>
#include <typeinfo>

#include "platform/app/HostGameKit.h"
#include "platform/app/HostGeometry.h"
#include "platform/app/HostObjectRuntime.h"
#include "platform/app/HostView.h"

class QuarnView;
class HostBannerView;
class HostInterstitial;

// View controllers of the shell and the orientation functions they share. The rotation answers
// come from the engine's screen manager: a fixed requested orientation, or auto-rotation among
// the enabled ones (requested orientation 5). Engine orientations 1..4 are the platform's
// interface orientations (1 portrait, 2 upside down, 3 landscape right, 4 landscape left).

// The engine orientation of a platform interface orientation (the same number for 1..4, else 1)
// and, when asked, its enable bit in the screen manager's mask (1, 2, 4, 8; else 1).
int ConvertFromInterfaceOrientation(int orientation, int* enableBit = nullptr);
// The platform interface orientation of an engine orientation (the same number for 1..4, else 1).
int ConvertToInterfaceOrientation(int orientation);
// The rotation for an orientation: 2 → π, 3 → π/2, 4 → −π/2, anything else the identity.
HostAffineTransform OrientationTransform(int orientation);
// The main screen's bounds, width and height (and x and y) exchanged for 3 and 4.
HostRect OrientationBounds(int orientation);
void ApplyOrientationToView(HostView* view, int orientation);

extern const char* const kQuarnViewWillRotate;
extern const char* const kQuarnViewDidRotate;

class QuarnViewControllerBase : public HostViewController
{
public:
    void assignQuarnView(QuarnView* view) { _quarnView = view; }
    // Animations follow the OS-autorotation setting; the engine view learns the new orientation;
    // "kQuarnViewWillRotate" is posted.
    void WillRotateToInterfaceOrientation(int orientation, double duration) override;
    // "kQuarnViewDidRotate" is posted; the view is laid out; the engine view finishes its
    // rotation; animations are enabled again.
    void DidRotateFromInterfaceOrientation(int fromOrientation) override;

protected:
    QuarnView* _quarnView = nullptr;
};

// The root view controller. Its advertisement and leaderboard methods belong to the game
// (shell/Classes/GameShell/QuarnDefaultViewControllerAds.cpp).
class QuarnDefaultViewController : public QuarnViewControllerBase, public HostLeaderboardViewControllerDelegate
{
public:
    QuarnDefaultViewController();
    ~QuarnDefaultViewController() override;

    // Posts "kQuarnViewDidRotate" and nothing else.
    void DidRotateFromInterfaceOrientation(int fromOrientation) override;

    // Game Center sign-in; the launch sends it first.
    void checkGameCenter();
    // The banner: made below the bottom edge of this controller's view (320 x 50 points, its
    // bottom on the edge), added to the view and loading; showKelbo slides it onto the bottom
    // edge, hideKelbo one banner height below it (0.5 s animations). Without a banner they do
    // nothing.
    void initKelbo();
    void showKelbo();
    void hideKelbo();
    // The full-screen ad: a new one loading; showKelboFull presents it (loaded or not), then
    // starts the next one loading.
    void initKelboFull();
    void showKelboFull();
    // Presents the leaderboard of the category over this controller.
    void openGameCenterWithCagegory(const std::string& category);
    void leaderboardViewControllerDidFinish(HostLeaderboardViewController* controller) override;

    HostBannerView* bannerView() const { return bannerView_.get(); }
    HostInterstitial* interstitial() const { return interstitial_.get(); }

private:
    // The banner's 0.5 s slide onto the bottom edge, or to one banner height below it.
    void slideBanner(bool ontoBottomEdge);

    std::unique_ptr<HostBannerView> bannerView_;
    std::unique_ptr<HostInterstitial> interstitial_;
};

// The rotation and status-bar answers, added to a class at run time. Each installer guards
// itself: a class receives its methods once.
// shouldAutorotateToInterfaceOrientation: (only before system 6.0), supportedInterfaceOrientations,
// shouldAutorotate:
void InstallRotationMethods(const std::type_info& cls);
// prefersStatusBarHidden, preferredStatusBarStyle:
void InstallStatusBarMethods(const std::type_info& cls);
// All five; once at launch for QuarnDefaultViewController.
void InstallRootControllerMethods(const std::type_info& cls);
// Only the given implementation as shouldAutorotateToInterfaceOrientation:, before system 6.0.
void InstallLegacyAutorotateMethod(const std::type_info& cls, HostMethodImp implementation);

// The answers themselves (receiver unused).
intptr_t ShouldAutorotateToInterfaceOrientationImpl(void* self, intptr_t orientation);
intptr_t SupportedInterfaceOrientationsImpl(void* self, intptr_t);
intptr_t ShouldAutorotateImpl(void* self, intptr_t);
intptr_t PrefersStatusBarHiddenImpl(void* self, intptr_t);
intptr_t PreferredStatusBarStyleImpl(void* self, intptr_t);
