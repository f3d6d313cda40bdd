/*
 * Runs the whole application headless through HostApplication::Run, with delegates that append a
 * line to a log for each callback, and compares the log with the exact order expected. The
 * delegates set up their work in the launch callback, because Run returns only when the
 * application has ended. The three tests cover launch order with display-link timing, SDL events
 * turned into application callbacks, and reload requests made by a signal.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/HostApplication.h"
#include "platform/app/HostView.h"
#include "platform/app/detail/HostPlatform.h"

namespace
{
// The frame tests end through this limit. The platform event test passes 0 and ends through a
// window close event instead.
HostProcessOptions Headless(int frames)
{
    HostProcessOptions o;
    o.headless = true;
    o.home = "/tmp";
    o.frameLimit = frames;
    return o;
}

class LaunchRecorder : public HostApplicationDelegate
{
public:
    std::vector<std::string> log;
    std::unique_ptr<HostDisplayLink> link;

    bool DidFinishLaunchingWithOptions(HostApplication* app, const HostLaunchOptions&) override
    {
        log.push_back("launch");
        // A delay of 0 still queues the work: the log must show "launch returns" and "active"
        // before "start", which an immediate call would break.
        app->PerformAfterDelay(0, [this, app] {
            log.push_back("start");
            link = std::make_unique<HostDisplayLink>([this, app] {
                // Adding 0.5 before the cast rounds to the nearest refresh, so a timestamp of 2/60
                // s that multiplies back to 1.9999 still prints as 2.
                log.push_back("frame " + std::to_string(app->RefreshCount()) + " at " +
                              std::to_string((int)(link->Timestamp() * 60.0 + 0.5)) + "/60");
            });
            // Fires on every second refresh, which is why the log shows refreshes 2, 4 and 6. The
            // limit of 3 therefore counts callbacks, not the six refreshes.
            link->SetFrameInterval(2);
            link->AddToRunLoop();
        });
        log.push_back("launch returns");
        return false;
    }
    void DidBecomeActive(HostApplication*) override { log.push_back("active"); }
    void WillTerminate(HostApplication*) override { log.push_back("terminate"); }
};
}

TEST(HostApplication, DelayZeroRunsAfterLaunchAndTheVirtualClockDrivesTheDisplayLink)
{
    LaunchRecorder r;
    EXPECT_EQ(HostApplication::Run(&r, Headless(3)), 0);
    const std::vector<std::string> expected = {
        "launch", "launch returns", "active", "start", "frame 2 at 2/60", "frame 4 at 4/60", "frame 6 at 6/60", "terminate",
    };
    EXPECT_EQ(r.log, expected);
    // The shared pointer must be cleared once Run returns, since the application it named is
    // finished.
    EXPECT_EQ(HostApplication::Shared(), nullptr);
}

namespace
{
// Writes into the log of the recorder that owns it, so view and delegate callbacks end up in one
// ordered list. It holds that log by reference, and the recorder declares the log before the view
// so that it is destroyed after it.
class TouchView : public HostView
{
public:
    explicit TouchView(std::vector<std::string>& log) : HostView(HostRect(0, 0, 320, 480)), m_Log(log) {}
    void TouchesBegan(const std::vector<HostTouch*>& t, const HostEvent& e) override { Record("began", t, e); }
    void TouchesMoved(const std::vector<HostTouch*>& t, const HostEvent& e) override { Record("moved", t, e); }
    void TouchesEnded(const std::vector<HostTouch*>& t, const HostEvent& e) override { Record("ended", t, e); }

private:
    // Notes the first touch's position in this view, cut to whole numbers, and the count of all
    // touches in the event, so "of 1" shows that the mouse acts as one finger.
    void Record(const char* phase, const std::vector<HostTouch*>& t, const HostEvent& e)
    {
        const HostPoint p = t[0]->LocationInView(this);
        m_Log.push_back(std::string(phase) + " " + std::to_string((int)p.x) + "," + std::to_string((int)p.y) + " of " +
                        std::to_string(e.allTouches.size()));
    }
    std::vector<std::string>& m_Log;
};

class EventRecorder : public HostApplicationDelegate, public HostKeyEventHandler
{
public:
    std::vector<std::string> log;
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<TouchView> view;

    // Builds the view tree first so that touches have a target, then queues all the input at once.
    // The run loop handles it after launch, in the order pushed.
    bool DidFinishLaunchingWithOptions(HostApplication* app, const HostLaunchOptions&) override
    {
        window = std::make_unique<HostWindow>(HostScreen::MainScreen()->Bounds());
        window->SetScreen(HostScreen::MainScreen());
        view = std::make_unique<TouchView>(log);
        window->AddSubview(view.get());
        window->MakeKeyAndVisible();
        app->SetKeyEventHandler(this);

        // Headless the host leaves SDL alone and reads its events once something has opened it;
        // these need its queue. There is no SDL window: the events name window 0, as the pump
        // expects then.
        EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
        SDL_Window* const window = HostPlatform::MainWindow();
        EXPECT_EQ(window, nullptr);
        const Uint32 id = window != nullptr ? SDL_GetWindowID(window) : 0;
        // The event is zeroed first so that fields not set here hold no stray values.
        auto windowEvent = [id](Uint8 what) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = id;
            e.window.event = what;
            SDL_PushEvent(&e);
        };
        auto button = [id](Uint32 type, int x, int y) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = id;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
        };
        // Losing and regaining focus gives the "resign" and second "active" entries; the first
        // "active" comes from the launch itself.
        windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        button(SDL_MOUSEBUTTONDOWN, 30, 40);
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.windowID = id;
        // Marks the left button as held during the motion, as in a real drag between the press and
        // the release.
        move.motion.state = SDL_BUTTON_LMASK;
        move.motion.x = 35;
        move.motion.y = 45;
        SDL_PushEvent(&move);
        button(SDL_MOUSEBUTTONUP, 35, 45);
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        // Only the key symbol is filled in. The handler is expected to receive the name "A" for
        // it, in upper case.
        key.key.keysym.sym = SDLK_a;
        SDL_PushEvent(&key);
        // Closing the window ends the application.
        windowEvent(SDL_WINDOWEVENT_CLOSE);
        return false;
    }
    void DidBecomeActive(HostApplication*) override { log.push_back("active"); }
    void WillResignActive(HostApplication*) override { log.push_back("resign"); }
    void WillTerminate(HostApplication*) override { log.push_back("terminate"); }
    void OnKeyEvent(const HostKeyEvent& e) override { log.push_back(std::string(e.down ? "down " : "up ") + e.name); }
};
}

// The log checks order as well as content: an event lost, doubled or handled out of turn changes
// the list.
TEST(HostApplication, PlatformEventsBecomeLifeCycleMessagesTouchesAndKeys)
{
    EventRecorder r;
    EXPECT_EQ(HostApplication::Run(&r, Headless(0)), 0);
    const std::vector<std::string> expected = {
        "active", "resign", "active", "began 30,40 of 1", "moved 35,45 of 1", "ended 35,45 of 1", "down A", "terminate",
    };
    EXPECT_EQ(r.log, expected);
}

namespace
{
// Raises SIGUSR1 (what ./play --game DIR --watch sends after a new data build) in its frames and
// notes where the reload requests arrive.
class ReloadRecorder : public HostApplicationDelegate
{
public:
    std::vector<std::string> log;
    std::unique_ptr<HostDisplayLink> link;
    int frames = 0;

    bool DidFinishLaunchingWithOptions(HostApplication* app, const HostLaunchOptions&) override
    {
        link = std::make_unique<HostDisplayLink>([this] {
            ++frames;
            // Logged before any signal is raised, so a "reload" delivered from inside raise would
            // still follow this line. The pair raised in frame 2 must produce one entry, not two.
            log.push_back("frame " + std::to_string(frames));
            // Two signals within one turn ask for one reload; a later one for another.
            if (frames == 2)
            {
                raise(SIGUSR1);
                raise(SIGUSR1);
            }
            // Comes after the first request has been delivered, which shows that a handled request
            // does not block the next one.
            if (frames == 4)
                raise(SIGUSR1);
        });
        link->AddToRunLoop();
        return false;
    }
    void DidReceiveReloadRequest(HostApplication*) override { log.push_back("reload"); }
};
}

TEST(HostApplication, SigusrOneAsksTheDelegateToReloadOnTheNextTurn)
{
    ReloadRecorder r;
    // Six frames leave two after the last signal, enough to reveal a request that is delivered
    // twice or late.
    EXPECT_EQ(HostApplication::Run(&r, Headless(6)), 0);
    const std::vector<std::string> expected = {
        "frame 1", "frame 2", "reload", "frame 3", "frame 4", "reload", "frame 5", "frame 6",
    };
    EXPECT_EQ(r.log, expected);
    // After the run the signal's handling is the process's own again (here: none installed).
    struct sigaction now = {};
    // With a null new action, sigaction only reports the current handling and changes nothing.
    sigaction(SIGUSR1, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}
