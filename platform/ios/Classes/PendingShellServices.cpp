// Interim bodies of shell services that are built elsewhere (see ShellServices.h): each does
// nothing or answers "none" until its owner replaces it. Also the game's launch-time additions to
// the root view controller and the application controller, which the game's native code replaces.
#include "platform/ios/Classes/ShellServices.h"

#include "platform/ios/Classes/QuarnAppController.h"
#include "platform/ios/Classes/UI/QuarnViewController.h"

int externFullHide = 0;
int externBannerHide = 0;
int externBannerGameHide = 0;

void ShowSplashScreen(HostWindow*)
{
}

void HideSplashScreen()
{
}

HostViewController* GetSplashScreenController()
{
    return nullptr;
}

HostView* GetSplashScreenView()
{
    return nullptr;
}

void ShowActivityIndicator(HostView*, int)
{
}

void HideActivityIndicator()
{
}

void KeyboardDelegateInitialize()
{
}

void KeyboardDelegateStartReorientation()
{
}

void KeyboardDelegateFinishReorientation()
{
}

void StopMotionSensors()
{
}

void LoadGameControllerFramework()
{
}

void StopCurrentMovie()
{
}

bool ScreenshotPending()
{
    return false;
}

void TakePendingScreenshot()
{
}

void* MakeTextureCache()
{
    return nullptr;
}

void* MakeReadableCacheTexture(void*, int, int, void** outPixelBuffer)
{
    *outPixelBuffer = nullptr;
    return nullptr;
}

unsigned CacheTextureGLName(void*)
{
    return 0;
}

void ReleaseCacheTexture(void*, void*)
{
}

void ReleaseTextureCache(void*)
{
}

void AnalyticsStartWithAppKey(const char*)
{
}

void AnalyticsUpdateOnlineConfig()
{
}

void QuarnDefaultViewController::checkGameCenter()
{
}

void QuarnDefaultViewController::initKelbo()
{
}

void QuarnDefaultViewController::hideKelbo()
{
}

void QuarnDefaultViewController::initKelboFull()
{
}

void QuarnAppController::onlineConfigCallBack(const HostNotification&)
{
}
