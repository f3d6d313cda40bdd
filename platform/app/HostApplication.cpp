#include "platform/app/HostApplication.h"

#include "platform/host/HostKeyboard.h"
#include "platform/host/HostUserDefaults.h"
#include "platform/app/HostAudioOutput.h"

#include <SDL.h>

#include <semaphore.h>
#include <signal.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/app/HostDevice.h"
#include "platform/app/HostGameController.h"
#include "platform/app/HostGLContext.h"
#include "platform/app/HostMotion.h"
#include "platform/app/HostNotificationCenter.h"
#include "platform/app/HostView.h"
#include "platform/app/detail/HostPlatform.h"
#include "platform/app/HostServiceOverlays.h"
#include "platform/app/detail/HostWindowCompositor.h"

namespace
{
HostApplication* g_Shared = nullptr;
bool g_IdleTimerDisabled = false;

// The headless display clock (a window's too with HostProcessOptions::virtualClock).
constexpr double kVirtualRefreshPeriod = 1.0 / 60.0;
// A run without display-link frames stops after this many refreshes when a frame limit is set.
constexpr int64_t kRefreshesPerMissingFrame = 120;
constexpr int64_t kRefreshSlack = 600;
// Taps closer than this in time and distance count as one multi-tap.
constexpr double kMultiTapSeconds = 0.35;
constexpr float kMultiTapPoints = 10.0f;
// SDL's mouse events carry this ID when a touch made them.
constexpr int64_t kMouseTouchID = -1;
// Scripted finger f is touch ID kScriptedTouchID0 - f (SDL's fingers are non-negative).
constexpr int64_t kScriptedTouchID0 = -2;

// SIGINT or SIGTERM asks the run loop to terminate: it ends on its next turn through the normal
// shutdown (the delegate's will-terminate, the headless summary, status 128 + N). The handler is
// reset by its first signal, so a second one ends the process at once, even when the shutdown
// itself does not get through.
//
// A frame that never ends (a script's Update in an endless loop, a clock gone wrong) would keep
// that next turn from ever coming: the watchdog thread, woken by the handler, gives the run loop
// kTerminationGrace to end, then writes the preferences itself and ends the process with
// 128 + N, within kTerminationDeadline of the signal. Both count from the signal's arrival as the
// handler noted it; when the scheduler lets the watchdog run is not this program's to bound.
volatile std::sig_atomic_t g_TerminationSignal = 0;
// When the first signal came, on the monotonic clock (the steady clock's), read by the handler
// itself: the watchdog's grace and deadline count from it, not from the watchdog's own wake-up,
// which on a machine whose every core is busy may come seconds later.
timespec g_TerminationTime = {};
// Posted by the handler (sem_post is async-signal-safe) and by the watchdog's owner to stop it.
sem_t g_TerminationSemaphore;

constexpr std::chrono::milliseconds kTerminationGrace(4000);
constexpr std::chrono::milliseconds kTerminationDeadline(5000);

// SIGUSR1 asks for the data to be read again (./play --game DIR --watch rebuilt it); the run
// loop's next turn tells the delegate.
volatile std::sig_atomic_t g_ReloadSignal = 0;

void OnReloadSignal(int)
{
    g_ReloadSignal = 1;
}

void OnTerminationSignal(int signal)
{
    const int saved = errno;
    // clock_gettime is async-signal-safe; sem_post publishes the time to the watchdog's sem_wait.
    clock_gettime(CLOCK_MONOTONIC, &g_TerminationTime);
    g_TerminationSignal = signal;
    sem_post(&g_TerminationSemaphore);
    errno = saved;
}

// Writes what the process must not lose and ends it, from the watchdog thread while the main
// thread is stuck somewhere inside a frame.
//
// Why this is safe: the preferences store serialises every read and write on its own lock, and
// Synchronize takes that lock for the whole merge and write, so what it writes is one consistent
// snapshot of the entries (the last completed PlayerPrefs call included), and it replaces the file
// by a rename of a flushed temporary file, so even a process ended in the middle leaves the old or
// the new file whole. Nothing else is touched: no SDL, GL or managed object (they belong to the
// main thread, which may be using them right now). The main thread could itself hold the store's
// lock without ever letting go (stuck in a Synchronize of its own, on another process's file
// lock), so the write runs on a thread of its own that the watchdog waits for only until the
// deadline. The process then ends with _exit: exit would run the static destructors and atexit
// handlers under the running frame's feet.
[[noreturn]] void EndStuckProcess(int signal, std::chrono::steady_clock::time_point signalled)
{
    char line[160];
    std::snprintf(line, sizeof(line), "host: the run loop did not end within %d s of signal %d; writing the preferences and ending\n",
                  (int)(kTerminationGrace.count() / 1000), signal);
    (void)!write(STDERR_FILENO, line, std::strlen(line));

    struct Job
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool written = false;
        std::string error;
    };
    // Shared with the writer, which may outlive this function if it never gets the store's lock.
    const std::shared_ptr<Job> job = std::make_shared<Job>();
    std::thread([job] {
        std::string error;
        const bool written = HostUserDefaults::Standard().Synchronize(&error);
        const std::lock_guard<std::mutex> lock(job->mutex);
        job->written = written;
        job->error = error;
        job->finished = true;
        job->done.notify_all();
    }).detach();
    {
        std::unique_lock<std::mutex> lock(job->mutex);
        job->done.wait_until(lock, signalled + kTerminationDeadline, [&] { return job->finished; });
        if (!job->finished)
            std::snprintf(line, sizeof(line), "host: the preferences could not be written in time; ending without them\n");
        else if (!job->written)
            std::snprintf(line, sizeof(line), "host: the preferences could not be written: %.100s\n", job->error.c_str());
        else
            line[0] = '\0';
    }
    if (line[0] != '\0')
        (void)!write(STDERR_FILENO, line, std::strlen(line));
    // What the process printed so far reaches its reader, unless the main thread is writing to
    // standard output this very moment (its lock is not waited for).
    if (ftrylockfile(stdout) == 0)
    {
        fflush_unlocked(stdout);
        funlockfile(stdout);
    }
    _exit(128 + signal);
}

class TerminationSignals
{
public:
    TerminationSignals()
    {
        g_TerminationSignal = 0;
        g_TerminationTime = {};
        sem_init(&g_TerminationSemaphore, 0, 0);
        m_Watchdog = std::thread([this] { Watch(); });
        struct sigaction action = {};
        action.sa_handler = &OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_RESTART;
        sigaction(SIGINT, &action, &m_OldInt);
        sigaction(SIGTERM, &action, &m_OldTerm);
        g_ReloadSignal = 0;
        struct sigaction reload = {};
        reload.sa_handler = &OnReloadSignal;
        sigemptyset(&reload.sa_mask);
        reload.sa_flags = SA_RESTART;
        sigaction(SIGUSR1, &reload, &m_OldUsr1);
    }
    ~TerminationSignals()
    {
        sigaction(SIGINT, &m_OldInt, nullptr);
        sigaction(SIGTERM, &m_OldTerm, nullptr);
        sigaction(SIGUSR1, &m_OldUsr1, nullptr);
        {
            const std::lock_guard<std::mutex> lock(m_Mutex);
            m_Ended = true;
        }
        m_EndedChanged.notify_all();
        sem_post(&g_TerminationSemaphore);
        m_Watchdog.join();
        sem_destroy(&g_TerminationSemaphore);
    }
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void Watch()
    {
        while (sem_wait(&g_TerminationSemaphore) != 0 && errno == EINTR)
        {
        }
        // The steady clock is CLOCK_MONOTONIC (libstdc++ on Linux). Woken by the owner at the
        // end of a run without a signal, the time is never used.
        const auto signalled = std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::seconds(g_TerminationTime.tv_sec) + std::chrono::nanoseconds(g_TerminationTime.tv_nsec)));
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (m_EndedChanged.wait_until(lock, signalled + kTerminationGrace, [this] { return m_Ended; }))
            return;
        EndStuckProcess((int)g_TerminationSignal, signalled);
    }

    struct sigaction m_OldInt = {};
    struct sigaction m_OldTerm = {};
    struct sigaction m_OldUsr1 = {};
    std::mutex m_Mutex;
    std::condition_variable m_EndedChanged;
    bool m_Ended = false;  // the run has ended (its shutdown done): the watchdog goes
    std::thread m_Watchdog;
};

double RealSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The steady clock when the executable's own initialisers ran (after the dynamic linker and the
// shared libraries' initialisers).
double g_InitialiserTime = 0.0;
__attribute__((constructor(101))) void NoteInitialiserTime()
{
    g_InitialiserTime = RealSeconds();
}

// The process's start on the steady clock, from the kernel's start time (in clock ticks since
// boot, so truncated to the tick: up to 10 ms early at 100 ticks a second); negative when unknown.
double ProcessStartTime()
{
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (f == nullptr)
        return -1.0;
    char line[1024];
    const size_t n = std::fread(line, 1, sizeof(line) - 1, f);
    std::fclose(f);
    line[n] = 0;
    // The command name may hold spaces and parentheses: the fields count from the last ')'.
    const char* p = std::strrchr(line, ')');
    unsigned long long ticks = 0;
    // After the name: state (field 3) ... starttime (field 22).
    if (p == nullptr || std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                                    &ticks) != 1)
        return -1.0;
    const long perSecond = sysconf(_SC_CLK_TCK);
    timespec boot = {}, mono = {};
    if (perSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0 || clock_gettime(CLOCK_MONOTONIC, &mono) != 0)
        return -1.0;
    // The start time counts from boot (suspended time included): moved onto the monotonic clock.
    const double bootToMono = (double)(boot.tv_sec - mono.tv_sec) + (double)(boot.tv_nsec - mono.tv_nsec) * 1e-9;
    return (double)ticks / (double)perSecond - bootToMono;
}

std::map<std::string, HostApplicationDelegate* (*)()>& DelegateClasses()
{
    static std::map<std::string, HostApplicationDelegate* (*)()> classes;
    return classes;
}
}

HostApplication* HostApplication::Shared()
{
    return g_Shared;
}

HostApplication::HostApplication(HostApplicationDelegate* delegate, const HostProcessOptions& options)
    : m_Delegate(delegate), m_Options(options)
{
}

HostApplication::~HostApplication()
{
    for (HostDisplayLink* link : m_DisplayLinks)
        link->m_RunLoop = nullptr;
}

int HostApplication::Run(HostApplicationDelegate* delegate, const HostProcessOptions& options)
{
    if (g_Shared != nullptr)
    {
        std::fprintf(stderr, "host: an application is already running\n");
        return 1;
    }
    const TerminationSignals signals;
    const HostDeviceFacts& facts = HostDevice::Current().Facts();
    HostScreen::MainScreen()->Configure({facts.screenWidth, facts.screenHeight}, facts.screenScale);
    if (!HostPlatform::Initialize(options.headless))
        return 1;

    HostApplication app(delegate, options);
    if (!options.inputFile.empty())
    {
        std::string error;
        if (!HostScriptedInput::Load(options.inputFile, app.m_ScriptedCommands, error))
        {
            std::fprintf(stderr, "host: %s\n", error.c_str());
            return 1;
        }
        app.m_ScriptedInput = HostScriptedInputCursor(app.m_ScriptedCommands);
    }
    g_Shared = &app;
    if (!options.headless)
    {
        InstallHostAudioOutput();
        // Text input runs while the on-screen keyboard is shown.
        SDL_StopTextInput();
        HostKeyboard::Instance().SetShownListener([](bool shown) {
            if (shown)
                SDL_StartTextInput();
            else
                SDL_StopTextInput();
        });
    }
    const int status = app.RunLoop();
    RemoveHostAudioOutput();
    if (!options.headless)
        HostKeyboard::Instance().SetShownListener(nullptr);
    g_Shared = nullptr;
    return status;
}

int HostApplication::RunLoop()
{
    m_RealStart = RealSeconds();
    m_NextRefreshTime = 0.0;
    m_LastPresentCount = HostGLContext::PresentCount();

    if (m_Delegate != nullptr)
        m_Delegate->DidFinishLaunchingWithOptions(this, HostLaunchOptions());
    HostNotificationCenter::DefaultCenter().PostNotification(kHostApplicationDidFinishLaunchingNotification, this);
    BecomeActive();
    // In a window, what launching made visible reaches the screen before the first perform runs,
    // so the launch image shows while a start-up perform loads the game.
    if (!m_Options.headless)
        LayoutWindows();

    while (!m_Terminating)
        Turn();
    if (m_Options.headless)
    {
        // The one-line summary of a headless run: what ran on the virtual clock, and what it cost
        // in wall time (per display-link frame, start-up included).
        const double wall = RealSeconds() - m_RealStart;
        const double perFrame = m_DisplayLinkFrames > 0 ? wall * 1000.0 / (double)m_DisplayLinkFrames : 0.0;
        std::printf("host: %lld display refreshes, %lld display-link frames, %d presents, %.3f s wall time, "
                    "%.3f ms per frame\n",
                    (long long)m_Refreshes, (long long)m_DisplayLinkFrames, HostGLContext::PresentCount(), wall,
                    perFrame);
        // Start-up: from the process's start (the kernel's start time, in whole clock ticks) and
        // from the executable's initialisers to the first present.
        const double firstPresent = HostGLContext::FirstPresentTime();
        const double processStart = ProcessStartTime();
        if (firstPresent >= 0.0 && processStart >= 0.0)
            std::printf("host: startup %.1f ms from the process start to the first presented frame, %.1f ms of it "
                        "after the executable's initialisers\n",
                        (firstPresent - processStart) * 1000.0, (firstPresent - g_InitialiserTime) * 1000.0);
        else
            std::printf("host: startup: no frame presented\n");
    }

    HostPlatform::SaveMainWindowFrame();
    if (m_Delegate != nullptr)
        m_Delegate->WillTerminate(this);
    HostNotificationCenter::DefaultCenter().PostNotification(kHostApplicationWillTerminateNotification, this);
    return m_ExitStatus;
}

void HostApplication::Turn()
{
    ++m_Turn;
    PumpEvents();
    if (m_Terminating)
        return;
    DeliverScriptedInput();
    if (m_Terminating)
        return;
    RunDuePerforms();
    if (m_Terminating)
        return;
    LayoutWindows();
    WaitForRefresh();
    FireDisplayLinks();

    if (m_Options.frameLimit > 0)
    {
        if (m_DisplayLinkFrames >= m_Options.frameLimit)
            m_Terminating = true;
        else if (m_Refreshes > kRefreshSlack + kRefreshesPerMissingFrame * m_Options.frameLimit)
        {
            std::printf("host: ending after %lld display refreshes with %lld of %d display-link frames\n",
                        (long long)m_Refreshes, (long long)m_DisplayLinkFrames, m_Options.frameLimit);
            m_Terminating = true;
        }
    }
}

void HostApplication::PerformAfterDelay(double seconds, std::function<void()> action)
{
    m_Performs.push_back(Perform{m_Time + (seconds > 0.0 ? seconds : 0.0), m_Turn, std::move(action)});
}

void HostApplication::RunDuePerforms()
{
    // Those due now and scheduled on an earlier turn, in the order they were scheduled; performs
    // scheduled while these run wait for a later turn.
    std::vector<Perform> due;
    for (auto it = m_Performs.begin(); it != m_Performs.end();)
    {
        if (it->turn < m_Turn && it->due <= m_Time)
        {
            due.push_back(std::move(*it));
            it = m_Performs.erase(it);
        }
        else
            ++it;
    }
    for (Perform& p : due)
    {
        p.action();
        if (m_Terminating)
            return;
    }
}

void HostApplication::LayoutWindows()
{
    HostServiceOverlays::Update();
    const std::vector<HostWindow*> windows = HostWindow::AllWindows();
    HostWindow* shown = nullptr;  // the frontmost visible window of the main screen
    for (HostWindow* window : windows)
    {
        if (window->IsHidden())
            continue;
        if (window->Screen() == HostScreen::MainScreen())
            shown = window;
        window->LayoutIfNeeded();
    }
    HostPlatform::ShowMainWindow(shown != nullptr);
    if (shown != nullptr && !m_Options.headless)
        HostWindowCompositor::ComposeBeforeFirstFrame(*shown);
}

void HostApplication::WaitForRefresh()
{
    ++m_Refreshes;
    if (m_Options.headless || m_Options.virtualClock)
    {
        m_Time = (double)m_Refreshes * kVirtualRefreshPeriod;
        // Nothing to draw and nothing to wait for: do not spin the processor at full speed.
        if (m_DisplayLinks.empty() && m_Performs.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    const double period = 1.0 / (double)HostPlatform::RefreshRate();
    const double now = RealSeconds() - m_RealStart;
    const int presents = HostGLContext::PresentCount();
    if (presents != m_LastPresentCount)
    {
        // The last present waited for vsync: this is the refresh.
        m_LastPresentCount = presents;
        m_NextRefreshTime = now + period;
        m_Time = now;
        return;
    }
    if (m_NextRefreshTime > now)
        std::this_thread::sleep_for(std::chrono::duration<double>(m_NextRefreshTime - now));
    m_Time = std::max(now, m_NextRefreshTime);
    // Far behind (a long frame): start counting from now instead of catching up.
    m_NextRefreshTime = m_NextRefreshTime + period < m_Time ? m_Time + period : m_NextRefreshTime + period;
}

void HostApplication::FireDisplayLinks()
{
    const std::vector<HostDisplayLink*> links = m_DisplayLinks;
    for (HostDisplayLink* link : links)
    {
        // A target may invalidate links, its own included.
        if (std::find(m_DisplayLinks.begin(), m_DisplayLinks.end(), link) == m_DisplayLinks.end())
            continue;
        link->Refresh(m_Time);
        if (m_Terminating)
            return;
    }
}

bool HostApplication::IsIdleTimerDisabled()
{
    return g_IdleTimerDisabled;
}

void HostApplication::SetIdleTimerDisabled(bool disabled)
{
    g_IdleTimerDisabled = disabled;
    if (!HostPlatform::IsInitialized() || HostPlatform::IsHeadless())
        return;
    if (disabled)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

// ----- Life cycle

void HostApplication::BecomeActive()
{
    if (m_State == kHostApplicationActive)
        return;
    m_State = kHostApplicationActive;
    if (m_Delegate != nullptr)
        m_Delegate->DidBecomeActive(this);
    HostNotificationCenter::DefaultCenter().PostNotification(kHostApplicationDidBecomeActiveNotification, this);
}

void HostApplication::ResignActive()
{
    if (m_State != kHostApplicationActive)
        return;
    m_State = kHostApplicationInactive;
    if (m_Delegate != nullptr)
        m_Delegate->WillResignActive(this);
    HostNotificationCenter::DefaultCenter().PostNotification(kHostApplicationWillResignActiveNotification, this);
}

void HostApplication::EnterBackground()
{
    ResignActive();
    if (m_Background)
        return;
    m_Background = true;
    m_State = kHostApplicationBackground;
    if (m_Delegate != nullptr)
        m_Delegate->DidEnterBackground(this);
    HostNotificationCenter::DefaultCenter().PostNotification(kHostApplicationDidEnterBackgroundNotification, this);
}

void HostApplication::EnterForeground()
{
    if (m_Background)
    {
        m_Background = false;
        m_State = kHostApplicationInactive;
        if (m_Delegate != nullptr)
            m_Delegate->WillEnterForeground(this);
        HostNotificationCenter::DefaultCenter().PostNotification(kHostApplicationWillEnterForegroundNotification, this);
    }
    BecomeActive();
}

// ----- Events

void HostApplication::PumpEvents()
{
    SDL_Window* window = HostPlatform::MainWindow();
    const Uint32 windowID = window != nullptr ? SDL_GetWindowID(window) : 0;
    if (g_TerminationSignal != 0)
    {
        // Ended by a signal: the shell's convention, 128 plus its number, after the normal shutdown.
        m_ExitStatus = 128 + (int)g_TerminationSignal;
        m_Terminating = true;
        return;
    }
    if (g_ReloadSignal != 0)
    {
        g_ReloadSignal = 0;
        if (m_Delegate != nullptr)
            m_Delegate->DidReceiveReloadRequest(this);
    }
    // Headless without SDL there are no platform events (the scripted input is read below).
    SDL_Event e;
    while (!m_Terminating && HostPlatform::UsesSDL() && SDL_PollEvent(&e))
    {
        switch (e.type)
        {
        case SDL_QUIT:
            m_Terminating = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != windowID)
                break;
            switch (e.window.event)
            {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                if (!m_Background)
                    BecomeActive();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                ResignActive();
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                EnterBackground();
                break;
            case SDL_WINDOWEVENT_RESTORED:
                EnterForeground();
                break;
            case SDL_WINDOWEVENT_CLOSE:
                m_Terminating = true;
                break;
            default:
                break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                TouchBegan(kMouseTouchID, (float)e.button.x, (float)e.button.y);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK) != 0)
                TouchMoved(kMouseTouchID, (float)e.motion.x, (float)e.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                TouchEnded(kMouseTouchID, (float)e.button.x, (float)e.button.y, false);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
        {
            int w = 0, h = 0;
            if (window != nullptr)
                SDL_GetWindowSize(window, &w, &h);
            const float x = e.tfinger.x * (float)w, y = e.tfinger.y * (float)h;
            // Finger IDs are non-negative: the mouse keeps -1.
            const int64_t id = (int64_t)(e.tfinger.fingerId & 0x7fffffffffffffffLL);
            if (e.type == SDL_FINGERDOWN)
                TouchBegan(id, x, y);
            else if (e.type == SDL_FINGERMOTION)
                TouchMoved(id, x, y);
            else
                TouchEnded(id, x, y, false);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        {
            HostKeyEvent k;
            k.down = e.type == SDL_KEYDOWN;
            k.repeat = e.key.repeat != 0;
            k.keycode = e.key.keysym.sym;
            k.name = SDL_GetKeyName(e.key.keysym.sym);
            KeyEvent(k);
            break;
        }
        case SDL_TEXTINPUT:
        {
            HostKeyEvent k;
            k.down = true;
            k.text = e.text.text;
            KeyEvent(k);
            break;
        }
        case SDL_APP_LOWMEMORY:
            if (m_Delegate != nullptr)
                m_Delegate->DidReceiveMemoryWarning(this);
            break;
        default:
            break;
        }
    }
}

void HostApplication::KeyEvent(const HostKeyEvent& event)
{
    // A service overlay (an alert, the leaderboard, the share sheet) is modal: it takes the keys.
    if (HostServiceOverlays::TakeKeyEvent(event))
        return;
    // While the on-screen keyboard is shown it takes the typing; other keys and key releases still
    // reach the handler.
    if (KeyboardIsActive() && event.down)
    {
        HostKeyboard& keyboard = HostKeyboard::Instance();
        if (!event.text.empty())
        {
            keyboard.TypeText(event.text);
            return;
        }
        if (keyboard.TypeKey(event.name))
            return;
    }
    if (m_KeyHandler != nullptr)
        m_KeyHandler->OnKeyEvent(event);
}

bool HostApplication::ToKeyWindowPoint(float windowX, float windowY, HostPoint& out) const
{
    HostWindow* key = HostWindow::KeyWindow();
    if (key == nullptr)
        return false;
    int w = 0, h = 0, dw = 0, dh = 0;
    HostPlatform::MainWindowSize(w, h, dw, dh);
    // The picture fills the platform window's letterboxed middle (HostPlatform::FitPicture, in
    // drawable pixels): a point of the window maps through the same picture into the key window's
    // points.
    const HostRect bounds = key->Bounds();
    HostPlatform::WindowPointToContent(windowX, windowY, w, h, dw, dh, bounds.size.width, bounds.size.height, out.x,
                                       out.y);
    return true;
}

void HostApplication::DeliverScriptedInput()
{
    while (!m_ScriptedInput.AtEnd() && !m_Terminating)
    {
        const HostScriptedTouchEvent e = m_ScriptedInput.Current();
        if (e.time > m_Time + 1e-9)
            return;
        m_ScriptedInput.Advance();
        const int64_t id = kScriptedTouchID0 - e.finger;
        switch (e.kind)
        {
        case HostScriptedTouchEvent::kDown:
            TouchBeganAt(id, e.location);
            break;
        case HostScriptedTouchEvent::kMove:
            TouchMovedAt(id, e.location);
            break;
        case HostScriptedTouchEvent::kUp:
            TouchEndedAt(id, e.location, false);
            break;
        case HostScriptedTouchEvent::kText:
        {
            HostKeyEvent k;
            k.down = true;
            k.text = e.text;
            KeyEvent(k);
            break;
        }
        case HostScriptedTouchEvent::kKey:
        {
            HostKeyEvent k;
            k.name = e.text;
            k.down = true;
            KeyEvent(k);
            k.down = false;
            KeyEvent(k);
            break;
        }
        case HostScriptedTouchEvent::kKeyDown:
        case HostScriptedTouchEvent::kKeyUp:
        {
            HostKeyEvent k;
            k.name = e.text;
            k.down = e.kind == HostScriptedTouchEvent::kKeyDown;
            KeyEvent(k);
            break;
        }
        case HostScriptedTouchEvent::kAccel:
            HostMotionManager::DeliverAccelerometerSample(e.values[0], e.values[1], e.values[2], m_Time);
            break;
        case HostScriptedTouchEvent::kPadButton:
        case HostScriptedTouchEvent::kPadAxis:
        case HostScriptedTouchEvent::kPadPause:
            // Scripted controllers exist once the shell has loaded the framework.
            if (HostGameController* pad = HostGameControllerFramework::ScriptedController(e.pad))
            {
                if (e.kind == HostScriptedTouchEvent::kPadButton)
                    pad->SetButton(e.text, e.pressed);
                else if (e.kind == HostScriptedTouchEvent::kPadAxis)
                    pad->SetAxis(e.text, e.values[0]);
                else
                    pad->PressPause();
            }
            break;
        case HostScriptedTouchEvent::kSwipe:
            // The cursor hands out a swipe's down, moves and up, never the command.
            break;
        }
    }
}

void HostApplication::TouchBegan(int64_t id, float windowX, float windowY)
{
    HostPoint p;
    if (ToKeyWindowPoint(windowX, windowY, p))
        TouchBeganAt(id, p);
}

void HostApplication::TouchBeganAt(int64_t id, HostPoint p)
{
    HostWindow* key = HostWindow::KeyWindow();
    if (m_Touches.count(id) != 0 || key == nullptr)
        return;
    // Hit testing takes points in the frame space of the tested view.
    const HostRect frame = key->Frame(), bounds = key->Bounds();
    HostView* view = key->HitTest({p.x + frame.origin.x - bounds.origin.x, p.y + frame.origin.y - bounds.origin.y});
    if (view == nullptr)
        return;
    auto touch = std::make_unique<HostTouch>();
    touch->m_Location = p;
    touch->m_PreviousLocation = p;
    touch->m_Phase = kHostTouchBegan;
    touch->m_Timestamp = m_Time;
    touch->m_View = view;
    touch->m_Window = key;
    const bool multiTap = m_LastTapTime >= 0.0 && m_Time - m_LastTapTime <= kMultiTapSeconds &&
                          std::fabs(p.x - m_LastTapLocation.x) <= kMultiTapPoints &&
                          std::fabs(p.y - m_LastTapLocation.y) <= kMultiTapPoints;
    touch->m_TapCount = multiTap ? m_LastTapCount + 1 : 1;
    HostTouch* raw = touch.get();
    m_Touches[id] = std::move(touch);
    DeliverTouch(raw);
}

void HostApplication::TouchMoved(int64_t id, float windowX, float windowY)
{
    HostPoint p;
    if (ToKeyWindowPoint(windowX, windowY, p))
        TouchMovedAt(id, p);
}

void HostApplication::TouchMovedAt(int64_t id, HostPoint p)
{
    auto it = m_Touches.find(id);
    if (it == m_Touches.end())
        return;
    HostTouch* touch = it->second.get();
    touch->m_PreviousLocation = touch->m_Location;
    touch->m_Location = p;
    touch->m_Phase = kHostTouchMoved;
    touch->m_Timestamp = m_Time;
    DeliverTouch(touch);
}

void HostApplication::TouchEnded(int64_t id, float windowX, float windowY, bool cancelled)
{
    auto it = m_Touches.find(id);
    if (it == m_Touches.end())
        return;
    HostPoint p = it->second->m_Location;
    ToKeyWindowPoint(windowX, windowY, p);
    TouchEndedAt(id, p, cancelled);
}

void HostApplication::TouchEndedAt(int64_t id, HostPoint p, bool cancelled)
{
    auto it = m_Touches.find(id);
    if (it == m_Touches.end())
        return;
    HostTouch* touch = it->second.get();
    touch->m_PreviousLocation = touch->m_Location;
    touch->m_Location = p;
    touch->m_Phase = cancelled ? kHostTouchCancelled : kHostTouchEnded;
    touch->m_Timestamp = m_Time;
    m_LastTapTime = m_Time;
    m_LastTapLocation = p;
    m_LastTapCount = touch->m_TapCount;
    DeliverTouch(touch);
    m_Touches.erase(id);
}

void HostApplication::DeliverTouch(HostTouch* touch)
{
    HostEvent event;
    event.timestamp = m_Time;
    for (auto& entry : m_Touches)
        event.allTouches.push_back(entry.second.get());
    const std::vector<HostTouch*> touches{touch};
    HostView* view = touch->m_View;
    // The view may have gone since the touch began.
    bool alive = false;
    for (HostWindow* w : HostWindow::AllWindows())
    {
        std::vector<HostView*> stack{w};
        while (!stack.empty() && !alive)
        {
            HostView* v = stack.back();
            stack.pop_back();
            alive = v == view;
            for (HostView* child : v->Subviews())
                stack.push_back(child);
        }
        if (alive)
            break;
    }
    if (!alive)
        return;
    switch (touch->m_Phase)
    {
    case kHostTouchBegan:
        view->TouchesBegan(touches, event);
        break;
    case kHostTouchMoved:
    case kHostTouchStationary:
        view->TouchesMoved(touches, event);
        break;
    case kHostTouchEnded:
        view->TouchesEnded(touches, event);
        break;
    case kHostTouchCancelled:
        view->TouchesCancelled(touches, event);
        break;
    }
}

// ----- HostTouch

HostPoint HostTouch::LocationInView(const HostView* view) const
{
    return view != nullptr ? view->ConvertFromWindow(m_Location) : m_Location;
}

HostPoint HostTouch::PreviousLocationInView(const HostView* view) const
{
    return view != nullptr ? view->ConvertFromWindow(m_PreviousLocation) : m_PreviousLocation;
}

// ----- HostDisplayLink

HostDisplayLink::HostDisplayLink(std::function<void()> target) : m_Target(std::move(target))
{
}

HostDisplayLink::~HostDisplayLink()
{
    Invalidate();
}

bool HostDisplayLink::AddToRunLoop()
{
    HostApplication* app = HostApplication::Shared();
    if (app == nullptr)
        return false;
    if (m_RunLoop == app)
        return true;
    m_RunLoop = app;
    m_RefreshesSinceFire = 0;
    app->m_DisplayLinks.push_back(this);
    return true;
}

void HostDisplayLink::Invalidate()
{
    if (m_RunLoop == nullptr)
        return;
    auto& links = m_RunLoop->m_DisplayLinks;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
    m_RunLoop = nullptr;
}

void HostDisplayLink::Refresh(double time)
{
    if (++m_RefreshesSinceFire < m_FrameInterval)
        return;
    m_RefreshesSinceFire = 0;
    m_Timestamp = time;
    HostApplication* app = m_RunLoop;
    ++app->m_DisplayLinkFrames;
    m_Target();
}

// ----- Application main

void HostRegisterApplicationDelegateClass(const char* name, HostApplicationDelegate* (*factory)())
{
    DelegateClasses()[name] = factory;
}

namespace
{
// The open lock file of the home this process plays on: never closed, the kernel lets it go with
// the process.
[[maybe_unused]] int g_HomeLockFile = -1;

int PrepareAndLockHome()
{
    const HostProcessOptions& options = HostProcessInfo::Options();
    if (!options.error.empty())
    {
        std::fprintf(stderr, "host: %s\n", options.error.c_str());
        return 2;
    }
    if (options.homeGiven)
    {
        // The bundle the executable sits in lays out a new home.
        const std::string exe = HostProcessInfo::ExecutablePath();
        const std::string bundle = exe.empty() ? std::string() : std::filesystem::path(exe).parent_path().string();
        std::string error;
        if (!HostProcessInfo::PrepareHome(options.home, bundle, error))
        {
            std::fprintf(stderr, "host: %s\n", error.c_str());
            return 2;
        }
    }
    // A second player on the home would keep a best and preferences of its own in memory and
    // write them over the first one's.
    const HostHomeLock lock = HostProcessInfo::LockHome(options.home);
    if (lock.state == HostHomeLock::State::kInUse)
    {
        if (lock.holder > 0)
            std::fprintf(stderr, "host: the home %s is in use by the player with process %ld\n", options.home.c_str(),
                         lock.holder);
        else
            std::fprintf(stderr, "host: the home %s is in use by another player\n", options.home.c_str());
        return 2;
    }
    g_HomeLockFile = lock.fd;
    return 0;
}
}

int HostPrepareHome()
{
    // main calls it first, HostApplicationMain again: the home is readied and locked once.
    static const int status = PrepareAndLockHome();
    return status;
}

int HostApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName)
{
    if (!HostProcessInfo::Options().error.empty())
    {
        std::fprintf(stderr, "host: %s\n", HostProcessInfo::Options().error.c_str());
        return 2;
    }
    auto it = DelegateClasses().find(delegateClassName != nullptr ? delegateClassName : "");
    if (it == DelegateClasses().end())
    {
        std::fprintf(stderr, "host: no application delegate class named %s\n",
                     delegateClassName != nullptr ? delegateClassName : "(null)");
        return 1;
    }
    if (const int status = HostPrepareHome())
        return status;
    std::unique_ptr<HostApplicationDelegate> delegate(it->second());
    return HostApplication::Run(delegate.get(), HostProcessInfo::Options());
}

bool HostInitializePlatform(bool headless)
{
    return HostPlatform::Initialize(headless);
}

const char* const kHostApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
const char* const kHostApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const kHostApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const kHostApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char* const kHostApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
const char* const kHostApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
