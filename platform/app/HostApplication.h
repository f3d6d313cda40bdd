#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/HostProcess.h"
#include "platform/app/HostScriptedInput.h"
#include "platform/app/HostTouch.h"
#include "platform/app/HostValue.h"

// Stands for the platform's application object and its main run loop, display link and
// application-delegate protocol.
//
// The run loop turns, in order: platform events (SDL) become touches, key events and life-cycle
// messages; due delayed performs run (a delay of 0 runs on the next turn, after the current message
// returns); visible windows are laid out; the loop waits for the next display refresh and fires
// every display link whose frame interval is due. In a window the wait is the display's vsync (a
// present swaps with vsync; a refresh without a present sleeps one refresh period). Headless the
// display clock is virtual: exactly 1/60 s per refresh, no sleeping, so runs are deterministic.
//
// Events: the left mouse button, touch-screen fingers and the scripted input of --input
// (HostScriptedInput.h, each event on the first turn at or after its time) become touches of the
// key window's view under them; keys and typed text (also the scripted ones) go to the on-screen
// keyboard while it is shown (platform/host/HostKeyboard.h), else to the key-event handler; window
// focus lost/gained → resign/become active;
// minimise/restore → background/foreground; closing the window, SIGINT or SIGTERM → terminate, on
// the next turn, through the normal shutdown (status 0; 128 + N for signal N); a second signal ends
// the process at once, and when no next turn comes within 4 s (a frame that never ends), a
// watchdog writes the preferences and ends the process with 128 + N, within 5 s of the signal.
// Limitations: one screen and one window; no device rotation; no remote or local notification
// delivery of its own (the delegate's methods can be called directly).
// Depends on SDL2 (video and events).

class HostApplication;
class HostDisplayLink;

// The life-cycle notifications the application posts to the default notification centre (the
// application as object) right after the delegate's matching message.
extern const char* const kHostApplicationDidFinishLaunchingNotification;
extern const char* const kHostApplicationDidBecomeActiveNotification;
extern const char* const kHostApplicationWillResignActiveNotification;
extern const char* const kHostApplicationDidEnterBackgroundNotification;
extern const char* const kHostApplicationWillEnterForegroundNotification;
extern const char* const kHostApplicationWillTerminateNotification;
class HostWindow;

// A local notification object (the platform's copy semantics: a value).
struct HostLocalNotification
{
    std::string alertBody;
    double fireDate = 0.0;
    HostValue userInfo;
};

struct HostError
{
    HostError() = default;
    HostError(std::optional<std::string> description, int errorCode = 0, std::string errorDomain = std::string())
        : localizedDescription(std::move(description)), code(errorCode), domain(std::move(errorDomain))
    {
    }

    // None when the error has no localized description.
    std::optional<std::string> localizedDescription;
    // The error's code within its domain ("gamekit" for the game services' errors).
    int code = 0;
    std::string domain;
    // Why it failed, when the error says (the media stand-in's errors do).
    std::optional<std::string> localizedFailureReason;
};

// The launch options the platform hands to the delegate.
struct HostLaunchOptions
{
    std::optional<HostLocalNotification> localNotification;
    std::optional<HostValue> remoteNotification;
};

struct HostKeyEvent
{
    bool down = false;
    bool repeat = false;
    int keycode = 0;      // SDL key code
    std::string name;     // the key's name ("A", "Left", "Escape", ...)
    std::string text;     // typed text (text events only, with down set)
};

class HostKeyEventHandler
{
public:
    virtual ~HostKeyEventHandler() = default;
    virtual void OnKeyEvent(const HostKeyEvent& event) = 0;
};

// The application delegate's messages; every one has an empty default.
class HostApplicationDelegate
{
public:
    virtual ~HostApplicationDelegate() = default;
    virtual bool DidFinishLaunchingWithOptions(HostApplication* app, const HostLaunchOptions& options) { return true; }
    virtual void DidBecomeActive(HostApplication* app) {}
    virtual void WillResignActive(HostApplication* app) {}
    virtual void DidEnterBackground(HostApplication* app) {}
    virtual void WillEnterForeground(HostApplication* app) {}
    virtual void WillTerminate(HostApplication* app) {}
    virtual void DidReceiveMemoryWarning(HostApplication* app) {}
    // The bundle's data was built again on disk (SIGUSR1, which ./play --game DIR --watch sends):
    // the delegate reloads what it shows.
    virtual void DidReceiveReloadRequest(HostApplication* app) {}
    virtual void DidReceiveLocalNotification(HostApplication* app, const HostLocalNotification& notification) {}
    virtual void DidReceiveRemoteNotification(HostApplication* app, const HostValue& userInfo) {}
    virtual void DidRegisterForRemoteNotificationsWithDeviceToken(HostApplication* app, const std::vector<uint8_t>& token) {}
    virtual void DidFailToRegisterForRemoteNotificationsWithError(HostApplication* app, const HostError& error) {}
    virtual bool OpenURL(HostApplication* app, const std::string& url, const std::optional<std::string>& sourceApplication,
                         const HostValue& annotation)
    {
        return false;
    }
    virtual unsigned SupportedInterfaceOrientationsForWindow(HostApplication* app, HostWindow* window) { return 30; }
};

enum HostApplicationState
{
    kHostApplicationActive = 0,
    kHostApplicationInactive = 1,
    kHostApplicationBackground = 2,
};

class HostApplication
{
public:
    // The running application, or null outside HostApplication::Run.
    static HostApplication* Shared();

    // Runs an application with the delegate until it terminates; returns the exit status: 0, or
    // 128 + N when signal N ended it (SIGINT 130, SIGTERM 143), after the same clean shutdown.
    // Initialises the host platform (headless as the options say) and configures the main screen
    // from the device facts. One application per process. A scripted input file that cannot be
    // read or has a bad line prints its message to standard error and returns 1 before launch.
    static int Run(HostApplicationDelegate* delegate, const HostProcessOptions& options);

    HostApplicationDelegate* Delegate() const { return m_Delegate; }
    bool IsHeadless() const { return m_Options.headless; }
    const HostProcessOptions& GetOptions() const { return m_Options; }
    HostApplicationState ApplicationState() const { return m_State; }

    // Runs `action` on a later run-loop turn, `seconds` of run-loop time from now (0: next turn).
    void PerformAfterDelay(double seconds, std::function<void()> action);
    // Run-loop time in seconds: the display clock (virtual when headless).
    double Time() const { return m_Time; }

    // Ends the run loop after the current turn; the delegate then gets WillTerminate.
    void Terminate() { m_Terminating = true; }

    // The idle timer (process-wide, also without a running application). In a window,
    // disabling it also keeps the desktop's screen saver off.
    static bool IsIdleTimerDisabled();
    static void SetIdleTimerDisabled(bool disabled);
    int StatusBarOrientation() const { return m_StatusBarOrientation; }
    void SetStatusBarOrientation(int orientation) { m_StatusBarOrientation = orientation; }

    void SetKeyEventHandler(HostKeyEventHandler* handler) { m_KeyHandler = handler; }

    // Display refreshes and display-link frames so far.
    int64_t RefreshCount() const { return m_Refreshes; }
    int64_t DisplayLinkFrameCount() const { return m_DisplayLinkFrames; }

private:
    friend class HostDisplayLink;

    HostApplication(HostApplicationDelegate* delegate, const HostProcessOptions& options);
    ~HostApplication();

    int RunLoop();
    void Turn();
    void PumpEvents();
    void RunDuePerforms();
    void LayoutWindows();
    void WaitForRefresh();
    void FireDisplayLinks();

    void BecomeActive();
    void ResignActive();
    void EnterBackground();
    void EnterForeground();

    void TouchBegan(int64_t id, float windowX, float windowY);
    void TouchMoved(int64_t id, float windowX, float windowY);
    void TouchEnded(int64_t id, float windowX, float windowY, bool cancelled);
    // The same with a location in the key window's points.
    void TouchBeganAt(int64_t id, HostPoint p);
    void TouchMovedAt(int64_t id, HostPoint p);
    void TouchEndedAt(int64_t id, HostPoint p, bool cancelled);
    void DeliverScriptedInput();
    // One key or text event: to the on-screen keyboard while it is shown, else to the handler.
    void KeyEvent(const HostKeyEvent& event);
    void DeliverTouch(HostTouch* touch);
    bool ToKeyWindowPoint(float windowX, float windowY, HostPoint& out) const;

    struct Perform
    {
        double due;
        int64_t turn;  // the turn it was scheduled on: it never runs on that turn
        std::function<void()> action;
    };

    HostApplicationDelegate* m_Delegate;
    HostProcessOptions m_Options;
    HostApplicationState m_State = kHostApplicationInactive;
    bool m_Background = false;
    bool m_Terminating = false;
    // What RunLoop returns: 0 for a quit, a closed window or the frame limit; 128 + N for signal N.
    int m_ExitStatus = 0;
    int m_StatusBarOrientation = 1;
    HostKeyEventHandler* m_KeyHandler = nullptr;

    double m_Time = 0.0;
    double m_RealStart = 0.0;
    double m_NextRefreshTime = 0.0;
    int m_LastPresentCount = 0;
    int64_t m_Turn = 0;
    int64_t m_Refreshes = 0;
    int64_t m_DisplayLinkFrames = 0;
    std::vector<Perform> m_Performs;
    std::vector<HostDisplayLink*> m_DisplayLinks;

    std::vector<HostScriptedTouchEvent> m_ScriptedCommands;
    HostScriptedInputCursor m_ScriptedInput;
    std::map<int64_t, std::unique_ptr<HostTouch>> m_Touches;
    double m_LastTapTime = -1.0;
    HostPoint m_LastTapLocation;
    int m_LastTapCount = 0;
};

// Stands for the platform's display link: calls its target once every `frameInterval` display
// refreshes while it is in the run loop. The creator owns it; destroying it takes it out of the
// run loop.
class HostDisplayLink
{
public:
    explicit HostDisplayLink(std::function<void()> target);
    ~HostDisplayLink();
    HostDisplayLink(const HostDisplayLink&) = delete;
    HostDisplayLink& operator=(const HostDisplayLink&) = delete;

    // Values below 1 are taken as 1.
    void SetFrameInterval(int interval) { m_FrameInterval = interval < 1 ? 1 : interval; }
    int FrameInterval() const { return m_FrameInterval; }
    // Adds the link to the running application's run loop; false when no application runs.
    bool AddToRunLoop();
    void Invalidate();
    // Run-loop time of the refresh that fired the last call.
    double Timestamp() const { return m_Timestamp; }

private:
    friend class HostApplication;
    void Refresh(double time);

    std::function<void()> m_Target;
    int m_FrameInterval = 1;
    int m_RefreshesSinceFire = 0;
    double m_Timestamp = 0.0;
    HostApplication* m_RunLoop = nullptr;
};

// The platform's application main: creates the application object and an instance of the
// delegate class registered under `delegateClassName`, and runs the main loop with the options of
// the process's command line. The principal class name is accepted and not used (null selects
// the platform's own application class). Returns the exit status; an unknown delegate class
// prints an error and returns 1.
int HostApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName);
// Readies the home of --home (HostProcessInfo::PrepareHome with the executable's own bundle) and
// takes the home, given or not, for this process (HostProcessInfo::LockHome): 0 when it is ready
// and held (or cannot be locked), else 2 after one "host: ..." line on standard error (a bad host
// switch, a --home that cannot be used, a home another player holds). Done once: HostApplicationMain
// calls it first; a main calls it before printing anything of its own.
int HostPrepareHome();
// Registers a delegate class for HostApplicationMain (a static initialiser or main calls it).
void HostRegisterApplicationDelegateClass(const char* name, HostApplicationDelegate* (*factory)());

// Brings up the host's video platform as the application's run does (SDL, the GL attributes, the
// main screen's window; the offscreen driver when headless), for code that drives views and GL
// contexts without running the application (the shell's tests). Once per process: later calls
// return the first result. False when it cannot start (the reason goes to standard error).
bool HostInitializePlatform(bool headless);
