#pragma once

#include <vector>

class HostView;
class HostWindow;
class HostViewController;
class HostTouch;
struct HostEvent;

// Services of other parts of the app shell that the application controller, the views and the
// display code call: the splash screen and activity indicator, the keyboard delegate, the script
// display list, touch input, motion sensors and game controllers (iPhone/MotionSensors.h), the
// full-screen movie (iPhone/MoviePlayer.h) and the analytics package. The texture cache is
// Quarn/CMVideoSampling.h; screenshots iPhone/Screenshot.h.

// Splash screen and activity indicator.
void ShowSplashScreen(HostWindow* window);
void HideSplashScreen();
// The splash screen's view controller, or null while no splash is shown.
HostViewController* GetSplashScreenController();
// The splash view, or null.
HostView* GetSplashScreenView();
// Shows an indicator only for a style of 0 or more.
void ShowActivityIndicator(HostView* parent, int style);
void HideActivityIndicator();

// The on-screen keyboard's delegate.
void KeyboardDelegateInitialize();
void KeyboardDelegateStartReorientation();
void KeyboardDelegateFinishReorientation();

// Hands the current screen list to the scripts (SendMessageQueue.h).
void UpdateDisplayListInScripts();

// Touch input: the view's touches for the touch table.
void SendTouchesBegan(const std::vector<HostTouch*>& touches, const HostEvent& event);
void SendTouchesMoved(const std::vector<HostTouch*>& touches, const HostEvent& event);
void SendTouchesEnded(const std::vector<HostTouch*>& touches, const HostEvent& event);
void SendTouchesCancelled(const std::vector<HostTouch*>& touches, const HostEvent& event);

// Motion sensors and game controllers.
void StopMotionSensors();
void LoadGameControllerFramework();

// The full-screen movie: stops the current one (iPhone/MoviePlayer.h).
void StopCurrentMovie();

// The analytics package (GameShell/QuarnDefaultViewControllerAds.cpp): its start (the key is
// never logged) and its fetch of the online parameters.
void AnalyticsStartWithAppKey(const char* appKey);
void AnalyticsUpdateOnlineConfig();

// The game's advertisement-suppression flags (set by its online-configuration callback).
extern int externFullHide;
extern int externBannerHide;
extern int externBannerGameHide;
