#pragma once

#include <memory>

#include "platform/app/HostApplication.h"
#include "platform/app/HostNotificationCenter.h"
#include "shell/Classes/Quarn/DisplayManager.h"
#include "shell/Classes/PluginBase/RenderPluginDelegate.h"

class GfxDevice;
class HostViewController;
struct RenderSurfaceBase;

// The engine's main view: collects touches for the touch table and decides when the main
// display's GL surface must be rebuilt (a bounds change, a rotation).
class QuarnView : public GLView
{
public:
    explicit QuarnView(const HostRect& frame);

    void LayoutSubviews() override;  // layoutSubviews
    void willRotateTo(int orientation);
    void didRotate();
    int contentOrientation() const { return _curOrientation; }
    void recreateGLESSurfaceIfNeeded();
    void recreateGLESSurface();

    void TouchesBegan(const std::vector<HostTouch*>& touches, const HostEvent& event) override;
    void TouchesMoved(const std::vector<HostTouch*>& touches, const HostEvent& event) override;
    void TouchesEnded(const std::vector<HostTouch*>& touches, const HostEvent& event) override;
    void TouchesCancelled(const std::vector<HostTouch*>& touches, const HostEvent& event) override;

private:
    HostSize _surfaceSize;
    int _curOrientation = 0;
    bool _recreateView = false;
};

// The application delegate: builds the window and views at launch, starts the engine one
// run-loop turn later, drives one engine frame per display-link interval, applies orientation
// changes and forwards the life-cycle, notification and URL messages. Owns its engine view and
// root view controller; one instance per process (the application delegate).
class QuarnAppController : public HostApplicationDelegate
{
public:
    QuarnAppController();
    ~QuarnAppController() override;  // dealloc

    // Life cycle (the application delegate's messages).
    bool DidFinishLaunchingWithOptions(HostApplication* application, const HostLaunchOptions& options) override;
    void DidEnterBackground(HostApplication* application) override;
    void WillEnterForeground(HostApplication* application) override;
    void DidBecomeActive(HostApplication* application) override;
    void WillResignActive(HostApplication* application) override;
    void DidReceiveMemoryWarning(HostApplication* application) override;
    void WillTerminate(HostApplication* application) override;
    void DidReceiveReloadRequest(HostApplication* application) override;
    void DidReceiveLocalNotification(HostApplication* application, const HostLocalNotification& notification) override;
    void DidReceiveRemoteNotification(HostApplication* application, const HostValue& userInfo) override;
    void DidRegisterForRemoteNotificationsWithDeviceToken(HostApplication* application,
                                                          const std::vector<uint8_t>& token) override;
    void DidFailToRegisterForRemoteNotificationsWithError(HostApplication* application, const HostError& error) override;
    // Posts "kQuarnOnOpenURL"; always true.
    bool OpenURL(HostApplication* application, const std::string& url, const std::optional<std::string>& sourceApplication,
                 const HostValue& annotation) override;
    // 30: all four interface orientations.
    unsigned SupportedInterfaceOrientationsForWindow(HostApplication* application, HostWindow* window) override;

    // Hooks for derived controllers.
    virtual void preStartQuarn() {}
    virtual void shouldAttachRenderDelegate() {}

    void startQuarn(HostApplication* application);
    void repaintDisplayLink();
    void repaint();

    virtual QuarnView* initQuarnViewImpl();
    QuarnView* initQuarnView();
    virtual void createViewHierarchyImpl();
    void createViewHierarchy();
    void showGameUI(HostWindow* window);
    void onForcedOrientation(int orientation);
    // The game's online-configuration observer.
    void onlineConfigCallBack(const HostNotification& notification);

    QuarnView* quarnView() const { return _quarnView.get(); }
    HostView* rootView() const { return _rootView; }
    HostViewController* rootViewController() const { return _rootController.get(); }
    RenderPluginDelegate* renderDelegate() const { return _renderDelegate; }
    void setRenderDelegate(RenderPluginDelegate* delegate) { _renderDelegate = delegate; }
    // The main display's window.
    HostWindow* window() const;

protected:
    std::unique_ptr<QuarnView> _quarnView;
    HostView* _rootView = nullptr;  // the engine view unless a derived controller sets another
    std::unique_ptr<HostViewController> _rootController;
    RenderPluginDelegate* _renderDelegate = nullptr;

private:
    void FinishLaunchingViews();
    void ShowGameAfterStart();
    int m_OnlineConfigObserver = 0;
};

// The application delegate (the live QuarnAppController), or null.
QuarnAppController* GetAppController();
// The application controller's window (the main display's), or null.
HostWindow* GetAppControllerWindow();

// ----- Process-wide shell state (main thread only)
extern DisplayConnection* MainDisplay;
extern bool AppPaused;
extern bool EngineStarted;
extern bool MainDisplayReady;
extern bool ShellDrivenFrame;
// Set once the main display has presented a frame.
extern bool MainDisplayPresented;
// The display link that drives frames (made by startQuarn), or null.
HostDisplayLink* GetDisplayLink();

// ----- Plain functions of the controller
HostViewController* GetRootViewController();
QuarnView* GetQuarnView();
int GetCurrentOrientation();
void SetCurrentOrientation(int orientation);
// Records an orientation to apply at the next frame.
void SetRequestedOrientation(int orientation);
void RequestAutorotationAttempt();
float GetScreenScale();
void ApplyContentScale(HostView* view);
void CallRenderDelegate(void (RenderPluginDelegate::*message)());
void CallRenderDelegateWithArgument(void (RenderPluginDelegate::*message)(int), int argument);
void ApplyControllerOrientation(HostViewController* controller);
void ForceOrientation(int orientation);
void CheckOrientationRequest();

// The display-link interval at engine start for a target frame rate: 60 divided by the rate
// clamped to 30 (for 0 or less) .. 60, truncated; at least 1.
int StartupFrameInterval(int targetFrameRate);
// The interval SetDisplayLinkFrameRate uses: 60 / rate truncated; 1 for a rate of 0 or less or a
// quotient below 1.
int DisplayLinkFrameInterval(int framesPerSecond);
// Changes the running display link's interval (nothing before the link exists).
void SetDisplayLinkFrameRate(int framesPerSecond);

// The engine's graphics-device creation entry.
GfxDevice* CreatePlatformGfxDevice();
int CreateMainGLContext(HostWindow** window, int* width, int* height, int* api);
void OnMainDisplayReady();
void PresentMainDisplay();
// One frame the shell runs itself (ShellDrivenFrame is set around it); before the main display's
// first present it draws nothing into the main display (ScreenDrawsDropped).
void RunShellDrivenFrame();
// The graphics device's present callback.
void PresentContext();

// Gives the graphics device and the screen manager the shell's services they call back: the
// display and context creation (CreatePlatformGfxDevice), the present (PresentContext), the
// main display's multisampling, the device facts, and the autorotation re-attempt.
void InstallShellGraphicsHooks();

// ----- Shell-to-engine entry points
bool IsGLES2API(int api);
bool HasGLExtension(const char* name);
void FinishGfxRendering();
RenderSurfaceBase* CreateEngineColorSurface(int api, RenderSurfaceBase* existing, unsigned texture,
                                            unsigned renderbuffer, int width, int height, bool use32bitColor);
RenderSurfaceBase* CreateEngineDepthSurface(int api, RenderSurfaceBase* existing, unsigned renderbuffer, int width,
                                            int height, bool use24bitDepth);
void DestroyEngineColorSurface(RenderSurfaceBase* surface);
void DestroyEngineDepthSurface(RenderSurfaceBase* surface);
void DetachCamerasFromBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void BlitTargetToScreen(unsigned texture, int targetWidth, int targetHeight, int screenWidth, int screenHeight);
// 0 and 0 before the screen manager exists.
void GetRequestedSurfaceSize(int* width, int* height);
bool IsAutorotationAllowed(int mask);
int GetRequestedOrientation();
void SetScreenOrientation(int orientation);
bool UseDisplayBuffer32Bit();
bool UseDepthBuffer24Bit();
bool UseOSAutorotation();
int GetTargetResolution();
float GetAccelerometerFrequency();
// Clamped to 0..4.
int GetAntiAliasingSamples(int fallback);
// Game controllers: a joystick axis (row joystick, column axis of the input manager's table;
// ignored outside it), a key or button going down or up, and the key code of a key name (0 for
// an unknown name).
void SetJoystickAxis(int joystick, int axis, float value);
void ReportKeyState(int key, bool down);
int KeyCodeForName(const char* name);
// Motion readings, passed on unchanged to the motion store (MotionSensors.h).
void ReportRawRotationRate(float x, float y, float z);
void ReportRotationRate(float x, float y, float z);
void ReportGravity(float x, float y, float z);
void ReportUserAcceleration(float x, float y, float z);
void ReportAcceleration(float x, float y, float z, double timeStamp);
void ReportAttitude(float x, float y, float z, float w);

// The names of the notifications the controller posts.
extern const char* const kQuarnDidReceiveLocalNotification;
extern const char* const kQuarnDidReceiveRemoteNotification;
extern const char* const kQuarnDidRegisterForRemoteNotificationsWithDeviceToken;
extern const char* const kQuarnDidFailToRegisterForRemoteNotificationsWithError;
extern const char* const kQuarnOnOpenURL;
