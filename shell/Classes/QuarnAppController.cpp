/*
 * Carries the application from launch to termination and joins the host's window, views and input
 * to the engine. Launch has two stages: DidFinishLaunchingWithOptions builds the display, the view
 * tree and the splash screen, then hands over to startQuarn, which loads the engine and the first
 * level and starts the display link. Each tick after that goes through repaintDisplayLink and
 * repaint, which settle orientation and surface before input and the engine's frame. The global
 * flags tie the stages together: they decide whether a surface may be rebuilt, whether a frame may
 * be presented and whether ticks run at all. The free functions let the engine and the shell's
 * C-style code reach the current controller, and pass calls on to the engine or its managers.
 */
#include "shell/Classes/QuarnAppController.h"

#include "shell/Classes/FrameStats.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <SDL_keycode.h>

#include <cctype>
#include <cmath>

#include "foundation/Log.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "platform/app/HostAssert.h"
#include "platform/app/HostBundle.h"
#include "platform/app/HostDevice.h"
#include "platform/app/HostGLContext.h"
#include "platform/app/HostProcess.h"
#include "platform/app/HostServiceLog.h"
#include "shell/Classes/GameShell/GameShellSettings.h"
#include "shell/Classes/ProgramStart.h"
#include "shell/Classes/ShellEngine.h"
#include "shell/Classes/ShellServices.h"
#include "shell/Classes/UI/QuarnViewController.h"
#include "shell/Classes/iPhone/DeviceInfo.h"
#include "shell/Classes/iPhone/KeyboardKeys.h"
#include "shell/Classes/iPhone/MotionSensors.h"
#include "shell/Classes/iPhone/NotificationInbox.h"
#include "shell/Classes/iPhone/ScreenManagerIPhone.h"
#include "player/ApplicationServices.h"
#include "player/InputManager.h"
#include "text/fonts/SystemFonts.h"

const char* const kQuarnDidReceiveLocalNotification = "kQuarnDidReceiveLocalNotification";
const char* const kQuarnDidReceiveRemoteNotification = "kQuarnDidReceiveRemoteNotification";
const char* const kQuarnDidRegisterForRemoteNotificationsWithDeviceToken =
    "kQuarnDidRegisterForRemoteNotificationsWithDeviceToken";
const char* const kQuarnDidFailToRegisterForRemoteNotificationsWithError =
    "kQuarnDidFailToRegisterForRemoteNotificationsWithError";
const char* const kQuarnOnOpenURL = "kQuarnOnOpenURL";

// Null until DidFinishLaunchingWithOptions has set up the display manager, so code that can run
// earlier tests it first.
DisplayConnection* MainDisplay = nullptr;
// True from WillResignActive to DidBecomeActive. Meanwhile display link ticks return at once and
// PresentMainDisplay shows nothing.
bool AppPaused = false;
// Set once the first level is loaded. Before that, ForceOrientation does not finish rendering, a
// surface rebuild draws no frame and reload requests are ignored.
bool EngineStarted = false;
// Set by OnMainDisplayReady after the GL extension test. Until then recreateGLESSurface builds no
// surface.
bool MainDisplayReady = false;
// True around frames the shell runs for itself, to fill a surface. PresentMainDisplay does nothing
// while it is set.
bool ShellDrivenFrame = false;
// Set by the first real present. From then on RunShellDrivenFrame stops dropping draws.
bool MainDisplayPresented = false;

namespace
{
// The controller constructed last. It does not own the object, and the free functions below check
// it for null.
QuarnAppController* g_AppController = nullptr;
// Null until the end of startQuarn, so a frame rate set through SetDisplayLinkFrameRate before
// then has no effect here.
std::unique_ptr<HostDisplayLink> g_DisplayLink;
int g_CurrentOrientation = 0;
// An orientation asked for by the shell, with 0 for none. CheckOrientationRequest takes it up on
// the next repaint and resets it.
int g_RequestedOrientation = 0;
bool g_AutorotationAttemptPending = false;
bool g_RootControllerMethodsInstalled = false;

ScreenManager* ScreenManagerOrNull()
{
    return GetScreenManagerPtr();
}

// The desktop's keyboard reaches the engine's input as a hardware keyboard would: by its key code,
// through one table (EngineKeyForHostKeyCode): SDL's Up, Return, Space or W being the input
// manager's "up", "return", "space" and "w". A scripted key has only its name ("Return"): that is
// looked up as the input manager's. Typed text and auto-repeat are not key presses. F3 is the
// shell's own: it shows and hides the frame statistics' overlay and does not reach the game.
class HardwareKeys : public HostKeyEventHandler
{
public:
    void OnKeyEvent(const HostKeyEvent& event) override
    {
        if (!event.text.empty())
            return;
        // The key code decides when there is one, and the name counts only without it. Releases
        // and repeats of F3 are swallowed too, so the game never sees half a key press; only the
        // first press toggles the overlay.
        if (event.keycode != 0 ? event.keycode == SDLK_F3 : event.name == "F3")
        {
            if (event.down && !event.repeat)
                ToggleStatsOverlay();
            return;
        }
        if (event.repeat)
            return;
        // A code of 0 means no engine key matches and the event is dropped. For example, a
        // scripted "Return" has keycode 0, is lowered to "return" and is looked up by
        // KeyCodeForName.
        if (const int code = event.keycode != 0 ? EngineKeyForHostKeyCode(event.keycode) : ScriptedKeyCode(event.name))
            ReportKeyState(code, event.down);
    }

private:
    static int ScriptedKeyCode(const std::string& name)
    {
        if (name.empty())
            return 0;
        std::string lower = name;
        // The cast to unsigned char matters: std::tolower is undefined for negative values, which
        // a plain char above 127 can become.
        for (char& c : lower)
            c = (char)std::tolower((unsigned char)c);
        return KeyCodeForName(lower.c_str());
    }
};
HardwareKeys g_HardwareKeys;

// The delegate class main names.
HostApplicationDelegate* MakeQuarnAppController()
{
    return new QuarnAppController();
}
// The comma expression runs the registration as part of this file's static initialisation; the
// bool exists only to give that call an initialiser to live in.
const bool s_DelegateClassRegistered =
    (HostRegisterApplicationDelegateClass("QuarnAppController", &MakeQuarnAppController), true);
}

// ----- QuarnView

QuarnView::QuarnView(const HostRect& frame) : GLView(frame)
{
    SetMultipleTouchEnabled(true);
    SetExclusiveTouch(true);
    // Starting from the frame's size keeps a first layout at that same size from asking for a new
    // surface.
    _surfaceSize = frame.size;
}

// Only marks the surface as out of date. The rebuild waits for didRotate or the next
// recreateGLESSurfaceIfNeeded, so several layouts in a row cost one rebuild.
void QuarnView::LayoutSubviews()
{
    const HostRect bounds = Bounds();
    if (bounds.size.width != _surfaceSize.width || bounds.size.height != _surfaceSize.height)
    {
        _surfaceSize = bounds.size;
        _recreateView = true;
    }
}

// Publishes the new orientation to the render delegate, the screen manager and the shell's own
// record. onForcedOrientation calls it before the view changes size, so code that reacts to the
// resize already sees the new value.
void QuarnView::willRotateTo(int orientation)
{
    _curOrientation = orientation;
    CallRenderDelegateWithArgument(&RenderPluginDelegate::onOrientationChange, orientation);
    SetScreenOrientation(orientation);
    SetCurrentOrientation(orientation);
}

// Rebuilds only if the layout since willRotateTo changed the size. Turning 640x960 to 960x640
// does; a half turn keeps the bounds and costs nothing. The extra frame is needed because the one
// inside recreateGLESSurface is shell-driven and never presented, while this one can be.
void QuarnView::didRotate()
{
    if (_recreateView)
    {
        recreateGLESSurface();
        GetShellEngine().RunFrame();
    }
}

// Runs in each repaint, so it compares the wanted settings with the live surface and rebuilds only
// on a difference. A change to resolution, colour or depth bits or anti-aliasing made by a script
// thus takes effect on the next tick.
void QuarnView::recreateGLESSurfaceIfNeeded()
{
    if (MainDisplay == nullptr)
        return;
    int width = 0, height = 0;
    GetRequestedSurfaceSize(&width, &height);
    const int samples = GetAntiAliasingSamples(0);
    const bool use32 = UseDisplayBuffer32Bit();
    const bool use24 = UseDepthBuffer24Bit();
    const QuarnRenderingSurface& s = MainDisplay->surface;
    // Without multisample support the sample count is left out, so asking for 4 samples does not
    // by itself cause a rebuild.
    const bool same = s.use32bitColor == use32 && s.use24bitDepth == use24 && s.targetW == (unsigned)width &&
                      s.targetH == (unsigned)height && (!SupportsMultisample || s.msaaSamples == samples) &&
                      !_recreateView;
    if (!same)
        recreateGLESSurface();
}

// Reads the settings afresh, rebuilds the main surface and, once the engine runs, draws one
// unpresented frame so that the new buffers hold a picture. Called before the display is ready it
// only clears _recreateView; nothing is lost, because OnMainDisplayReady calls it again and the
// size is read at that time.
void QuarnView::recreateGLESSurface()
{
    if (MainDisplayReady && MainDisplay != nullptr)
    {
        RenderingSurfaceParams p;
        p.msaaSampleCount = GetAntiAliasingSamples(0);
        GetRequestedSurfaceSize(&p.renderW, &p.renderH);
        p.use32bitColor = UseDisplayBuffer32Bit();
        p.use24bitDepth = UseDepthBuffer24Bit();
        p.useCVTextureCache = false;
        // The delegate gets a pointer to the parameters and may change them, so this has to come
        // after they are filled in and before recreateSurface uses them.
        if (RenderPluginDelegate* d = GetAppController() != nullptr ? GetAppController()->renderDelegate() : nullptr)
            d->onBeforeMainDisplaySurfaceRecreate(&p);
        MainDisplay->recreateSurface(p);
        CallRenderDelegate(&RenderPluginDelegate::onAfterMainDisplaySurfaceRecreate);
        if (EngineStarted)
        {
            // The flag ends as false, not as its earlier value. A caller that needs it true must
            // set it after this method returns, as ShowGameAfterStart does.
            ShellDrivenFrame = true;
            // The engine draws into the device's default framebuffer, which must be the new
            // surface's before the frame runs.
            BindDefaultFramebuffer(&MainDisplay->surface);
            RunShellDrivenFrame();
            FinishGfxRendering();
            ShellDrivenFrame = false;
        }
    }
    _recreateView = false;
}

void QuarnView::TouchesBegan(const std::vector<HostTouch*>& touches, const HostEvent& event)
{
    SendTouchesBegan(touches, event);
}

void QuarnView::TouchesMoved(const std::vector<HostTouch*>& touches, const HostEvent& event)
{
    SendTouchesMoved(touches, event);
}

void QuarnView::TouchesEnded(const std::vector<HostTouch*>& touches, const HostEvent& event)
{
    SendTouchesEnded(touches, event);
}

void QuarnView::TouchesCancelled(const std::vector<HostTouch*>& touches, const HostEvent& event)
{
    SendTouchesCancelled(touches, event);
}

// ----- QuarnAppController

QuarnAppController::QuarnAppController()
{
    g_AppController = this;
}

QuarnAppController::~QuarnAppController()
{
    StopMotionSensors();
    HideActivityIndicator();
    HideSplashScreen();
    // The observer's lambda holds this, so it has to go before the object does. 0 means that
    // analytics was off and nothing was registered.
    if (m_OnlineConfigObserver != 0)
        HostNotificationCenter::DefaultCenter().RemoveObserver(m_OnlineConfigObserver);
    // The pointer is cleared only if it is still this object, so destroying an old controller does
    // not unhook a newer one.
    if (g_AppController == this)
        g_AppController = nullptr;
}

QuarnAppController* GetAppController()
{
    return g_AppController;
}

HostWindow* GetAppControllerWindow()
{
    return g_AppController != nullptr ? g_AppController->window() : nullptr;
}

HostWindow* QuarnAppController::window() const
{
    return MainDisplay != nullptr ? MainDisplay->window : nullptr;
}

// Builds all that the splash screen needs and leaves the slow engine start to startQuarn,
// scheduled at the end with no delay. The order matters: the log sinks come first so that later
// steps can log through them, and the display comes before the views, which need its window.
// Without an application object the engine is not started here.
bool QuarnAppController::DidFinishLaunchingWithOptions(HostApplication* application, const HostLaunchOptions& options)
{
    PrintConsole("-> applicationDidFinishLaunching()\n");
    // The host's service stand-ins' lines (what a device's ads, game services, analytics, alerts
    // and sharing would have done) are chatter beside the game's own log: they go to the system
    // log, and with --verbose into the engine's console as well, in order with its own lines
    // (the console's hook keeps the system log's copy on a terminal or a pipe).
    // The GL context's details (renderer, vendor, version and the extension list, one line of
    // thousands of characters) go the same way: the system log keeps them, --verbose shows them.
    GfxDeviceHooks& gfxHooks = GetGfxDeviceHooks();
    if (application != nullptr && application->GetOptions().verbose)
    {
        SetHostServiceLogSink([](const std::string& line) { PrintConsole("%s\n", line.c_str()); });
        gfxHooks.logDeviceDetails = [](const char* line) { PrintConsole("%s\n", line); };
    }
    else
    {
        SetHostServiceLogSink([](const std::string& line) { HostLog("%s", line.c_str()); });
        gfxHooks.logDeviceDetails = [](const char* line) { HostLog("%s", line); };
    }

    // Notifications that launched the application go straight to the inbox. Unlike those that
    // arrive later, they are not posted to the notification centre.
    if (options.localNotification)
        AddLocalNotification(*options.localNotification);
    if (options.remoteNotification)
        AddRemoteNotification(*options.remoteNotification);

    HostDevice& device = HostDevice::Current();
    // The home's Device.cfg may name the system font folders (tests point them at fixtures).
    if (device.Facts().fontFolders)
    {
        std::vector<EngineString> folders;
        for (const std::string& folder : *device.Facts().fontFolders)
            folders.emplace_back(folder.c_str());
        SetSystemFontFolders(folders);
    }
    if (!device.IsGeneratingDeviceOrientationNotifications())
        device.BeginGeneratingDeviceOrientationNotifications();

    DisplayManager::Initialize();
    // Must be set before FinishLaunchingViews: window() and GetAppControllerWindow return null
    // without it.
    MainDisplay = DisplayManager::Instance()->mainDisplay();
    MainDisplay->createView(true, false);

    // The key handler passed to the application below is a file-level object, so its address stays
    // valid while the application runs.
    KeyboardDelegateInitialize();
    if (application != nullptr)
        application->SetKeyEventHandler(&g_HardwareKeys);
    FinishLaunchingViews();

    // The online services the bundle asks for (a game folder's player names its own, often none).
    const GameShellServices services = GameShellServicesSetting();
    // A root controller of another type simply skips these services; the cast is the only check.
    if (auto* root = dynamic_cast<QuarnDefaultViewController*>(_rootController.get()))
    {
        if (services.gameCenter)
            root->checkGameCenter();
        if (services.ads)
        {
            root->initKelbo();
            root->hideKelbo();
            root->initKelboFull();
        }
    }

    if (services.analytics)
    {
        // The observer's handle is kept in m_OnlineConfigObserver, since the destructor needs it
        // to unregister.
        AnalyticsStartWithAppKey(AnalyticsAppKeySetting().c_str());
        AnalyticsUpdateOnlineConfig();
        m_OnlineConfigObserver = HostNotificationCenter::DefaultCenter().AddObserver(
            "OnlineConfigDidFinishedNotification", [this](const HostNotification& n) { onlineConfigCallBack(n); });
    }

    externFullHide = 0;
    externBannerHide = 0;
    externBannerGameHide = 0;

    preStartQuarn();
    if (application != nullptr)
        application->PerformAfterDelay(0.0, [this, application] { startQuarn(application); });
    return false;
}

// Prepares the game's view tree but shows only the splash screen and the activity indicator over
// the window. The root view joins the window later, in showGameUI, when there is a frame to show.
void QuarnAppController::FinishLaunchingViews()
{
    // The methods are installed per class, not per controller, hence a process-wide flag and not a
    // member.
    if (!g_RootControllerMethodsInstalled)
    {
        InstallRootControllerMethods(typeid(QuarnDefaultViewController));
        g_RootControllerMethodsInstalled = true;
    }
    createViewHierarchy();

    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    main->window->MakeKeyAndVisible();
    // Animations stay off throughout start-up so that the switch from splash to game is immediate.
    // ShowGameAfterStart turns them on again as its last step.
    HostView::SetAnimationsEnabled(false);

    ShowSplashScreen(main->window);
    // If the bundle has no such key, -1 is passed as the style.
    const HostValue& style = HostBundle::Main().ObjectForInfoDictionaryKey("Quarn_LoadingActivityIndicatorStyle");
    ShowActivityIndicator(GetSplashScreenView(), style.IsNil() ? -1 : style.IntValue());
}

QuarnView* QuarnAppController::initQuarnViewImpl()
{
    return new QuarnView(HostScreen::MainScreen()->Bounds());
}

// _quarnView takes ownership of the view that initQuarnViewImpl allocates, and a second call
// destroys the earlier view. The returned pointer is for use only and must not be deleted.
QuarnView* QuarnAppController::initQuarnView()
{
    _quarnView.reset(initQuarnViewImpl());
    _quarnView->SetContentScaleFactor(HostScreen::MainScreen()->Scale());
    _quarnView->SetAutoresizingMask(kHostAutoresizingFlexibleWidth | kHostAutoresizingFlexibleHeight);
    return _quarnView.get();
}

// Needs initQuarnView to have run. With no view yet, _rootView would be null and
// createViewHierarchy would report it. _rootView merely points at the view that _quarnView owns.
void QuarnAppController::createViewHierarchyImpl()
{
    _rootView = _quarnView.get();
    _rootController = std::make_unique<QuarnDefaultViewController>();
}

// Checks both results of createViewHierarchyImpl before using them, so a replacement that forgets
// one stops with a clear message and not on a null pointer further down.
void QuarnAppController::createViewHierarchy()
{
    createViewHierarchyImpl();
    if (_rootView == nullptr)
        HostAssertionFailure("-[QuarnAppController createViewHierarchy]", "QuarnAppController.cpp", __LINE__,
                             "createViewHierarchyImpl must assign _rootView");
    if (_rootController == nullptr)
        HostAssertionFailure("-[QuarnAppController createViewHierarchy]", "QuarnAppController.cpp", __LINE__,
                             "createViewHierarchyImpl must assign _rootController");
    _rootView->SetContentScaleFactor(HostScreen::MainScreen()->Scale());
    _rootView->SetAutoresizingMask(kHostAutoresizingFlexibleWidth | kHostAutoresizingFlexibleHeight);
    _rootController->SetWantsFullScreenLayout(true);
    _rootController->SetView(_rootView);
    if (auto* base = dynamic_cast<QuarnViewControllerBase*>(_rootController.get()))
        base->assignQuarnView(_quarnView.get());
}

void QuarnAppController::showGameUI(HostWindow* window)
{
    window->AddSubview(_rootView);
    window->SetRootViewController(_rootController.get());
    window->BringSubviewToFront(_rootView);
}

// The four steps depend on their order. willRotateTo announces the orientation,
// ApplyOrientationToView resizes the view, the direct LayoutSubviews call notices the new size now
// and not at some later layout pass, and didRotate rebuilds the surface if that call marked it.
// Without the direct layout, didRotate would see no change.
void QuarnAppController::onForcedOrientation(int orientation)
{
    _quarnView->willRotateTo(orientation);
    ApplyOrientationToView(_rootView, orientation);
    _rootView->LayoutSubviews();
    _quarnView->didRotate();
}

// The splash screen is oriented before the level loads, so it stands correctly during the wait.
// EngineStarted is set only after the load, so rebuilds and rotations up to that point run no
// shell-driven frame on a half-loaded level.
void QuarnAppController::startQuarn(HostApplication* application)
{
    IShellEngine& engine = GetShellEngine();
    engine.StartEngine(HostBundle::Main().BundlePath());
    DisplayManager::Instance()->updateDisplayListInQuarn();
    if (HostViewController* splash = GetSplashScreenController())
        ApplyControllerOrientation(splash);
    engine.LoadFirstLevelAndBeginStats();
    EngineStarted = true;
    ShowGameAfterStart();

    const int interval = StartupFrameInterval(engine.GetTargetFrameRate());
    if (interval < 1)
        HostAssertionFailure("-[QuarnAppController startQuarn:]", "QuarnAppController.cpp", __LINE__,
                             "animationFrameInterval >= 1");
    // Created last, after ShowGameAfterStart, so no tick can call repaint while start-up is still
    // in progress.
    g_DisplayLink = std::make_unique<HostDisplayLink>([this] { repaintDisplayLink(); });
    g_DisplayLink->SetFrameInterval(interval);
    g_DisplayLink->AddToRunLoop();
}

// Replaces the splash screen with the running game. recreateGLESSurface draws one frame of its own
// and a second follows once the view is in the window; both are shell-driven and stay off the
// screen. The repaint after them runs with the flag off, so its frame can be presented.
void QuarnAppController::ShowGameAfterStart()
{
    HideActivityIndicator();
    HideSplashScreen();
    ApplyControllerOrientation(_rootController.get());
    _quarnView->recreateGLESSurface();
    showGameUI(GetAppControllerWindow());

    ShellDrivenFrame = true;
    RunShellDrivenFrame();
    ShellDrivenFrame = false;

    repaint();
    HostView::SetAnimationsEnabled(true);
}

// The display link's callback. The other displays are presented after the engine's frame, so they
// show what that frame drew.
void QuarnAppController::repaintDisplayLink()
{
    if (AppPaused)
        return;
    repaint();
    DisplayManager::Instance()->presentAllButMain();
    // Presenting the other displays works on their surfaces, so the main one is bound again before
    // anything else draws.
    if (MainDisplay != nullptr && MainDisplay->surface.context != nullptr)
        BindDefaultFramebuffer(&MainDisplay->surface);
}

// Runs one full tick. Orientation comes first because a rotation can change the size, then the
// surface check picks up what is still out of date, and input is read just before the frame so
// that scripts see this tick's state. The context scope restores the previous context on return.
void QuarnAppController::repaint()
{
    if (MainDisplay == nullptr)
        return;
    EAGLContextScope scope(MainDisplay->surface.context);
    if (MainDisplay->surface.context != nullptr)
        BindDefaultFramebuffer(&MainDisplay->surface);
    CheckOrientationRequest();
    _quarnView->recreateGLESSurfaceIfNeeded();
    IShellEngine& engine = GetShellEngine();
    engine.InputTick();
    engine.RunFrame();
}

// ----- Life cycle

void QuarnAppController::DidEnterBackground(HostApplication*)
{
    PrintConsole("-> applicationDidEnterBackground()\n");
}

void QuarnAppController::WillEnterForeground(HostApplication*)
{
    PrintConsole("-> applicationWillEnterForeground()\n");
    // Settings may differ from the surface by now, so it is checked here and not only at the next
    // tick.
    if (_quarnView)
        _quarnView->recreateGLESSurfaceIfNeeded();
}

void QuarnAppController::DidBecomeActive(HostApplication*)
{
    PrintConsole("-> applicationDidBecomeActive()\n");
    // An activation with no WillResignActive before it, as at launch, leaves the engine alone.
    if (AppPaused)
        GetShellEngine().SetPlayerPaused(false);
    AppPaused = false;
}

void QuarnAppController::WillResignActive(HostApplication*)
{
    PrintConsole("-> applicationWillResignActive()\n");
    // The engine is paused first, and AppPaused then stops further ticks and presents.
    GetShellEngine().SetPlayerPaused(true);
    StopCurrentMovie();
    AppPaused = true;
}

void QuarnAppController::DidReceiveMemoryWarning(HostApplication*)
{
    PrintConsole("WARNING -> applicationDidReceiveMemoryWarning()\n");
}

void QuarnAppController::DidReceiveReloadRequest(HostApplication*)
{
    // Before the engine has started there is no level to reload; it reads the new files anyway.
    if (EngineStarted)
        GetShellEngine().ReloadLevelFromDisk();
}

void QuarnAppController::WillTerminate(HostApplication*)
{
    PrintConsole("-> applicationWillTerminate()\n");
    GetShellEngine().QuitPlayerAndCleanup();
}

void QuarnAppController::DidReceiveLocalNotification(HostApplication*, const HostLocalNotification& notification)
{
    // Observers are notified before the notification is added to the inbox; the remote version
    // keeps the same order.
    HostNotificationCenter::DefaultCenter().PostNotification(kQuarnDidReceiveLocalNotification, this, notification);
    AddLocalNotification(notification);
}

void QuarnAppController::DidReceiveRemoteNotification(HostApplication*, const HostValue& userInfo)
{
    HostNotificationCenter::DefaultCenter().PostNotification(kQuarnDidReceiveRemoteNotification, this, userInfo);
    AddRemoteNotification(userInfo);
}

void QuarnAppController::DidRegisterForRemoteNotificationsWithDeviceToken(HostApplication*,
                                                                          const std::vector<uint8_t>& token)
{
    HostNotificationCenter::DefaultCenter().PostNotification(kQuarnDidRegisterForRemoteNotificationsWithDeviceToken,
                                                             this, token);
    SetRemoteNotificationDeviceToken(token);
}

void QuarnAppController::DidFailToRegisterForRemoteNotificationsWithError(HostApplication*, const HostError& error)
{
    HostNotificationCenter::DefaultCenter().PostNotification(kQuarnDidFailToRegisterForRemoteNotificationsWithError,
                                                             this, error);
    SetRemoteNotificationError(error);
}

// Posts the URL to whoever observes kQuarnOnOpenURL. Absent values leave their key out, so
// observers must test for "sourceApplication" and "annotation", while "url" is always there. The
// result is true whether or not anyone listens.
bool QuarnAppController::OpenURL(HostApplication*, const std::string& url,
                                 const std::optional<std::string>& sourceApplication, const HostValue& annotation)
{
    HostDictionary info;
    info["url"] = HostValue(url);
    if (sourceApplication)
        info["sourceApplication"] = HostValue(*sourceApplication);
    if (!annotation.IsNil())
        info["annotation"] = annotation;
    HostNotificationCenter::DefaultCenter().PostNotification(kQuarnOnOpenURL, this, HostValue(std::move(info)));
    return true;
}

unsigned QuarnAppController::SupportedInterfaceOrientationsForWindow(HostApplication*, HostWindow*)
{
    return 30;
}

// ----- Plain functions

HostDisplayLink* GetDisplayLink()
{
    return g_DisplayLink.get();
}

HostViewController* GetRootViewController()
{
    return g_AppController != nullptr ? g_AppController->rootViewController() : nullptr;
}

QuarnView* GetQuarnView()
{
    return g_AppController != nullptr ? g_AppController->quarnView() : nullptr;
}

int GetCurrentOrientation()
{
    return g_CurrentOrientation;
}

void SetCurrentOrientation(int orientation)
{
    g_CurrentOrientation = orientation;
}

void SetRequestedOrientation(int orientation)
{
    g_RequestedOrientation = orientation;
}

// Installed as the screen manager's hook for changed orientation permissions. It only raises a
// flag, and the attempt itself waits for CheckOrientationRequest in the next repaint.
void RequestAutorotationAttempt()
{
    g_AutorotationAttemptPending = true;
}

float GetScreenScale()
{
    return HostScreen::MainScreen()->Scale();
}

void ApplyContentScale(HostView* view)
{
    // Every host view takes a content scale.
    if (view != nullptr)
        view->SetContentScaleFactor(GetScreenScale());
}

void CallRenderDelegate(void (RenderPluginDelegate::*message)())
{
    RenderPluginDelegate* d = g_AppController != nullptr ? g_AppController->renderDelegate() : nullptr;
    if (d != nullptr)
        (d->*message)();
}

void CallRenderDelegateWithArgument(void (RenderPluginDelegate::*message)(int), int argument)
{
    RenderPluginDelegate* d = g_AppController != nullptr ? g_AppController->renderDelegate() : nullptr;
    if (d != nullptr)
        (d->*message)(argument);
}

// Brings the screen in line with a view controller. With a live app controller, the render
// delegate gets onOrientationChange twice for one call, here and again from willRotateTo inside
// ForceOrientation, so it must cope with a repeated value.
void ApplyControllerOrientation(HostViewController* controller)
{
    const int orientation = ConvertFromInterfaceOrientation(controller->InterfaceOrientation());
    g_CurrentOrientation = orientation;
    SetScreenOrientation(orientation);
    CallRenderDelegateWithArgument(&RenderPluginDelegate::onOrientationChange, orientation);
    ForceOrientation(orientation);
}

// Turns the view, the status bar and the keyboard to an orientation, whatever the device's
// position.
void ForceOrientation(int orientation)
{
    // Pending rendering is finished first, because onForcedOrientation may replace the surface it
    // draws into.
    if (EngineStarted)
        FinishGfxRendering();
    KeyboardDelegateStartReorientation();
    if (g_AppController != nullptr)
        g_AppController->onForcedOrientation(orientation);
    if (HostApplication* app = HostApplication::Shared())
        app->SetStatusBarOrientation(ConvertToInterfaceOrientation(orientation));
    KeyboardDelegateFinishReorientation();
    // willRotateTo has already recorded this when there is a controller; the assignment covers the
    // case without one.
    g_CurrentOrientation = orientation;
}

// Decides once per tick whether to rotate. A screen manager request of 5 forces nothing itself and
// leaves turning to the system; other values name a fixed orientation. Say the current one is 1
// and the request is 3: ForceOrientation(3) runs and records 3, so the next tick finds them equal
// and does nothing.
void CheckOrientationRequest()
{
    const int requested = GetRequestedOrientation();
    if (requested == 5)
    {
        if (SystemVersionFlags::atLeast50 && g_AutorotationAttemptPending)
            HostViewController::AttemptRotationToDeviceOrientation();
        // Cleared even when the system version is too old for the attempt, so an old request is
        // not kept.
        g_AutorotationAttemptPending = false;
    }
    // A request from the shell outranks the screen manager's and lasts for one tick. It is dropped
    // even if that orientation is already current.
    if (g_RequestedOrientation != 0)
    {
        if (g_RequestedOrientation != g_CurrentOrientation)
            ForceOrientation(g_RequestedOrientation);
        g_RequestedOrientation = 0;
    }
    else if (requested != 5 && requested != g_CurrentOrientation)
        ForceOrientation(requested);
}

// Turns a frame rate into a count of 60 Hz refreshes per frame, rounding down. 0 or less counts as
// 30 and gives 2, 25 gives 2.4 and so 2, 45 gives 1.33 and so 1, and 100 is cut to 60 and gives 1.
// The clamp keeps the result at 1 or more, which startQuarn asserts.
int StartupFrameInterval(int targetFrameRate)
{
    const int clamped = targetFrameRate <= 0 ? 30 : targetFrameRate > 60 ? 60 : targetFrameRate;
    return (int)(60.0 / (double)clamped);
}

int DisplayLinkFrameInterval(int framesPerSecond)
{
    // The same interval the scripts' frame-rate calls report.
    return FrameIntervalForTargetFrameRate(framesPerSecond);
}

void SetDisplayLinkFrameRate(int framesPerSecond)
{
    if (g_DisplayLink)
        g_DisplayLink->SetFrameInterval(DisplayLinkFrameInterval(framesPerSecond));
}

// The graphics layer's hook for creating the device. The window and size are handed to the screen
// manager and the engine before the device is made. If the context is not an OpenGL ES 2.0 one,
// the result is null.
GfxDevice* CreatePlatformGfxDevice()
{
    HostWindow* window = nullptr;
    int width = 0, height = 0, api = 0;
    CreateMainGLContext(&window, &width, &height, &api);
    SetMainWindow(window);
    SetScreenManagerSize(width, height);
    GetShellEngine().SetCameraWindowRect(0.0f, 0.0f, (float)width, (float)height);
    GfxDevice* device = IsGLES2API(api) ? GetShellEngine().CreateGfxDeviceGLES20() : nullptr;
    // --no-render-textures (test tooling): the device answers as one without render textures,
    // and what its capabilities derive from them follows.
    if (device != nullptr && HostProcessInfo::Options().noRenderTextures)
    {
        gGraphicsCaps.hasRenderToTexture = false;
        gGraphicsCaps.hasRenderToCubemap = false;
        UpdateDeferredLightingSupport(gGraphicsCaps);
    }
    return device;
}

// Needs MainDisplay to be set. It returns 1 in every case; an invalid context shows only as an api
// of 0, which CreatePlatformGfxDevice turns into a null device. The context is left current for
// the device creation that follows.
int CreateMainGLContext(HostWindow** window, int* width, int* height, int* api)
{
    GetRenderingSizeForTargetResolution(width, height);
    MainDisplay->createContext(nullptr);
    *window = MainDisplay->window;
    *api = MainDisplay->surface.context->IsValid() ? MainDisplay->surface.context->API() : 0;
    HostGLContext::SetCurrentContext(MainDisplay->surface.context);
    return 1;
}

// Order matters here. The extension test comes first because the capability flags describe what a
// surface can have, MainDisplayReady must be set or recreateGLESSurface would build nothing, and
// the delegate is attached and told of the surface before the rebuild so that it can adjust the
// parameters. The viewport comes last, as it uses the rebuilt surface's target size.
void OnMainDisplayReady()
{
    CheckGLExtensions();
    MainDisplayReady = true;
    if (g_AppController != nullptr)
        g_AppController->shouldAttachRenderDelegate();
    if (RenderPluginDelegate* d = g_AppController != nullptr ? g_AppController->renderDelegate() : nullptr)
        d->mainDisplayInited(&MainDisplay->surface);
    if (QuarnView* view = GetQuarnView())
        view->recreateGLESSurface();
    MainDisplay->surface.allowScreenshot = true;
    BindDefaultFramebuffer(&MainDisplay->surface);
    // Through the device once there is one: it keeps the viewport GL holds and skips a repeat.
    if (GfxDevice* device = GetGfxDevicePointer())
        device->SetViewport(0, 0, (int)MainDisplay->surface.targetW, (int)MainDisplay->surface.targetH);
    else
        glViewport(0, 0, (GLsizei)MainDisplay->surface.targetW, (GLsizei)MainDisplay->surface.targetH);
    CheckGLError(__FILE__, __LINE__);
}

// Shows the main display's frame unless the shell ran it for itself or the application is paused.
// MainDisplayPresented is set here only, so a skipped present leaves it unchanged.
void PresentMainDisplay()
{
    if (!ShellDrivenFrame && !AppPaused && MainDisplay != nullptr)
    {
        MainDisplay->present();
        MainDisplayPresented = true;
    }
}

void RunShellDrivenFrame()
{
    // Before the main display's first present its picture is seen by no one: the first presented
    // frame draws all of its own. The frame runs whole (scripts, culling and their messages, render
    // textures); only its clears and draws into the main display are dropped, which the software
    // rasteriser would otherwise draw and the start-up wait for.
    if (!MainDisplayPresented && MainDisplay != nullptr)
    {
        // The object must live across RunFrame, because its destructor puts the engine's GL
        // entries back. The return ends its scope.
        ScreenDrawsDropped dropped(MainDisplay->surface);
        GetShellEngine().RunFrame();
        return;
    }
    GetShellEngine().RunFrame();
}

void PresentContext()
{
    PresentMainDisplay();
}

// Has to run before the graphics device is created, since that goes through
// initializeDisplayAndContext.
void InstallShellGraphicsHooks()
{
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    hooks.initializeDisplayAndContext = &CreatePlatformGfxDevice;
    hooks.presentFrameToContext = &PresentContext;
    hooks.isMainDisplayMultisampled = &MainDisplayUsesMSAA;
    hooks.getPhysicalMemoryMB = &GetPhysicalMemoryMB;
    hooks.getDeviceGeneration = &GetDeviceGeneration;
    hooks.isSystemVersionInRange = &IsSystemVersionInRange;
    GetScreenManagerHooks().markAllowedOrientationsChanged = &RequestAutorotationAttempt;
}

// ----- Shell-to-engine entry points

bool IsGLES2API(int api)
{
    return api == 2;
}

bool HasGLExtension(const char* name)
{
    return GetShellEngine().HasGLExtension(name);
}

void FinishGfxRendering()
{
    GetShellEngine().FinishRendering();
}

RenderSurfaceBase* CreateEngineColorSurface(int api, RenderSurfaceBase* existing, unsigned texture,
                                            unsigned renderbuffer, int width, int height, bool use32bitColor)
{
    return GetShellEngine().CreateColorSurface(api, existing, texture, renderbuffer, width, height, use32bitColor);
}

RenderSurfaceBase* CreateEngineDepthSurface(int api, RenderSurfaceBase* existing, unsigned renderbuffer, int width,
                                            int height, bool use24bitDepth)
{
    return GetShellEngine().CreateDepthSurface(api, existing, renderbuffer, width, height, use24bitDepth);
}

void DestroyEngineColorSurface(RenderSurfaceBase* surface)
{
    GetShellEngine().DestroyColorSurface(surface);
}

void DestroyEngineDepthSurface(RenderSurfaceBase* surface)
{
    GetShellEngine().DestroyDepthSurface(surface);
}

void DetachCamerasFromBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GetShellEngine().DetachCamerasFromBuffers(color, depth);
}

void BlitTargetToScreen(unsigned texture, int targetWidth, int targetHeight, int screenWidth, int screenHeight)
{
    GetShellEngine().BlitTargetToScreen(texture, targetWidth, targetHeight, screenWidth, screenHeight);
}

// Without a screen manager both sizes are 0, which RenderingSurfaceParams takes as the system
// size.
void GetRequestedSurfaceSize(int* width, int* height)
{
    ScreenManager* screen = ScreenManagerOrNull();
    *width = screen != nullptr ? screen->GetWidth() : 0;
    *height = screen != nullptr ? screen->GetHeight() : 0;
}

// One shared bit is enough. With allowed orientations of 6, a mask of 2 gives true and a mask of 8
// gives false. Without a screen manager nothing is allowed.
bool IsAutorotationAllowed(int mask)
{
    ScreenManager* screen = ScreenManagerOrNull();
    return screen != nullptr && (screen->GetAllowedOrientations() & mask) != 0;
}

int GetRequestedOrientation()
{
    ScreenManager* screen = ScreenManagerOrNull();
    return screen != nullptr ? screen->GetRequestedOrientation() : 0;
}

void SetScreenOrientation(int orientation)
{
    if (ScreenManager* screen = ScreenManagerOrNull())
        screen->SetScreenOrientation(orientation);
}

bool UseDisplayBuffer32Bit()
{
    return GetShellEngine().UseDisplayBuffer32Bit();
}

bool UseDepthBuffer24Bit()
{
    return GetShellEngine().UseDepthBuffer24Bit();
}

bool UseOSAutorotation()
{
    return GetShellEngine().UseOSAutorotation();
}

int GetTargetResolution()
{
    return GetShellEngine().GetTargetResolution();
}

float GetAccelerometerFrequency()
{
    return GetShellEngine().GetAccelerometerFrequency();
}

// Limits the quality setting to 0 to 4: -1 gives 0, 2 stays 2 and 8 gives 4. The rebuild and the
// check that triggers it both use this function, so they work from the same limited value.
int GetAntiAliasingSamples(int fallback)
{
    const int samples = GetShellEngine().GetQualityAntiAliasingSamples(fallback);
    return samples < 0 ? 0 : samples > 4 ? 4 : samples;
}

// Hosts without an input manager (before the engine starts) drop controller input.
void SetJoystickAxis(int joystick, int axis, float value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickPosition(joystick, axis, value);
}

void ReportKeyState(int key, bool down)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(key, down ? 1 : 0);
}

// A null name gives 0, the value HardwareKeys treats as no key.
int KeyCodeForName(const char* name)
{
    return name != nullptr ? StringToKey(name) : 0;
}

void ReportRawRotationRate(float x, float y, float z)
{
    SetRawRotationRate(x, y, z);
}

void ReportRotationRate(float x, float y, float z)
{
    SetRotationRate(x, y, z);
}

void ReportGravity(float x, float y, float z)
{
    SetGravity(x, y, z);
}

void ReportUserAcceleration(float x, float y, float z)
{
    SetUserAcceleration(x, y, z);
}

// Unlike the other sensor reports here, each sample is passed on as an event with its own time
// stamp.
void ReportAcceleration(float x, float y, float z, double timeStamp)
{
    AddAccelerationEvent(x, y, z, timeStamp);
}

void ReportAttitude(float x, float y, float z, float w)
{
    SetAttitude(x, y, z, w);
}
