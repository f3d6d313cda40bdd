#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/tests/TempDirectory.h"
#include "platform/app/HostApplication.h"
#include "platform/app/HostProcess.h"
#include "platform/app/HostScriptedInput.h"
#include "platform/app/HostView.h"

namespace
{
// The events of parsed commands, swipes expanded as the run expands them.
std::string Describe(const std::vector<HostScriptedTouchEvent>& commands)
{
    std::string out;
    for (const HostScriptedTouchEvent& e : HostScriptedInput::Expand(commands))
    {
        const char* kind = e.kind == HostScriptedTouchEvent::kDown   ? "down"
                           : e.kind == HostScriptedTouchEvent::kMove ? "move"
                                                                     : "up";
        char text[96];
        std::snprintf(text, sizeof(text), "%.4f %s %d %g,%g;", e.time, kind, e.finger, e.location.x, e.location.y);
        out += text;
    }
    return out;
}
}

TEST(HostScriptedInput, CommandsBecomeTimedTouchEventsInTimeOrder)
{
    const std::string text = "# two fingers, then a tap\n"
                             "\n"
                             "0.5 up 1 30 40   # finger 1 lifts last\n"
                             "0.25 down 1 10 20\n"
                             "  0.25 down 0 5 5\n"
                             "1 tap 7 8\n"
                             "0.3 move 1 11.5 21\n"
                             "0.4 up 0 5 6\n";
    std::vector<HostScriptedTouchEvent> events;
    std::string error;
    ASSERT_TRUE(HostScriptedInput::Parse(text, "in.txt", events, error)) << error;
    EXPECT_EQ(Describe(events), "0.2500 down 1 10,20;0.2500 down 0 5,5;0.3000 move 1 11.5,21;0.4000 up 0 5,6;"
                                "0.5000 up 1 30,40;1.0000 down 0 7,8;1.0000 up 0 7,8;");
    EXPECT_EQ(events[0].line, 4);
}

TEST(HostScriptedInput, SwipeMovesOncePerRefreshAlongItsLine)
{
    std::vector<HostScriptedTouchEvent> events;
    std::string error;
    ASSERT_TRUE(HostScriptedInput::Parse("1 swipe 0 100 60 40 0.05\n", "s", events, error)) << error;
    // Moves at 1/60 and 2/60 (a third would fall on the end, which is the up).
    EXPECT_EQ(Describe(events), "1.0000 down 0 0,100;1.0167 move 0 20,80;1.0333 move 0 40,60;1.0500 up 0 60,40;");

    // Expanded as the run goes, a swipe's moves still take their place among the other lines'
    // events: by time, and at one time in the file's order (line 1's down before the move at
    // 1/60, line 3's up after it).
    ASSERT_TRUE(HostScriptedInput::Parse("0.0166666666666666664 down 1 5 5\n0 swipe 0 0 60 0 0.05\n"
                                         "0.0166666666666666664 up 1 6 6\n0.05 swipe 1 1 2 2 0.01\n",
                                         "s", events, error))
        << error;
    EXPECT_EQ(events.size(), 4u);
    EXPECT_EQ(Describe(events), "0.0000 down 0 0,0;0.0167 down 1 5,5;0.0167 move 0 20,0;0.0167 up 1 6,6;"
                                "0.0333 move 0 40,0;0.0500 up 0 60,0;0.0500 down 0 1,1;0.0600 up 0 2,2;");
}

TEST(HostScriptedInput, BadLinesAreRejectedWithTheirLine)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"0 down 0 1 2\n0 jump 1 2\n", "f line 2: unknown command 'jump': 0 jump 1 2"},
        {"x down 0 1 2\n", "f line 1: 'x' is not a number: x down 0 1 2"},
        {"1\n", "f line 1: a time and a command are needed: 1"},
        {"-1 tap 1 2\n", "f line 1: the time is negative: -1 tap 1 2"},
        {"0 tap 1\n", "f line 1: 'tap' takes 2 numbers: 0 tap 1"},
        {"0 tap 1 2 3\n", "f line 1: 'tap' takes 2 numbers: 0 tap 1 2 3"},
        {"0 tap nan 2\n", "f line 1: 'nan' is not a number: 0 tap nan 2"},
        {"0 down 16 1 2\n", "f line 1: fingers are 0 to 15: 0 down 16 1 2"},
        {"0 down 1.5 1 2\n", "f line 1: fingers are 0 to 15: 0 down 1.5 1 2"},
        {"0 swipe 0 0 1 1 0\n", "f line 1: a swipe lasts more than 0 seconds: 0 swipe 0 0 1 1 0"},
        // Swipes are expanded when the file is read: an absurd duration is refused, not allocated.
        {"0.0 swipe 0 0 10 10 1e9\n", "f line 1: a swipe lasts at most 60 seconds: 0.0 swipe 0 0 10 10 1e9"},
        {"0 down 0 1 2\n1 down 0 1 2\n", "f line 2: finger 0 is already down: 1 down 0 1 2"},
        {"# c\n2 up 3 1 2\n", "f line 2: finger 3 is not down: 2 up 3 1 2"},
        // Time order decides: the move comes before the down it follows in the file.
        {"1 down 0 1 2\n0.5 move 0 3 4\n", "f line 2: finger 0 is not down: 0.5 move 0 3 4"},
        {"0 tap 1 2\r\n0 up 0 1 2\r\n", "f line 2: finger 0 is not down: 0 up 0 1 2"},
        {"0 text\n", "f line 1: 'text' takes a text: 0 text ..."},
        {"0 text   \n", "f line 1: 'text' takes a text: 0 text ..."},
        // Typed text may be a password: the message never holds it.
        {"-1 text secret\n", "f line 1: the time is negative: -1 text ..."},
        {"x text secret\n", "f line 1: 'x' is not a number: x text ..."},
        {"0 key Tab\n", "f line 1: 'key' takes one of Return, Escape, Backspace, Up, Down, Left, Right, W, A, S, D, P, Space: 0 key Tab"},
        {"0 key\n", "f line 1: 'key' takes one of Return, Escape, Backspace, Up, Down, Left, Right, W, A, S, D, P, Space: 0 key"},
        {"0 key Return Escape\n", "f line 1: 'key' takes one of Return, Escape, Backspace, Up, Down, Left, Right, W, A, S, D, P, Space: 0 key Return Escape"},
        {"0 keydown Tab\n", "f line 1: 'keydown' takes one of Return, Escape, Backspace, Up, Down, Left, Right, W, A, S, D, P, Space: 0 keydown Tab"},
        {"0 keyup\n", "f line 1: 'keyup' takes one of Return, Escape, Backspace, Up, Down, Left, Right, W, A, S, D, P, Space: 0 keyup"},
        {"0 keydown right\n", "f line 1: 'keydown' takes one of Return, Escape, Backspace, Up, Down, Left, Right, W, A, S, D, P, Space: 0 keydown right"},
        {"-1 keydown Up\n", "f line 1: the time is negative: -1 keydown Up"},
        // A key is released only while it is held, and held only once at a time.
        {"1 keyup Right\n", "f line 1: key Right is not held: 1 keyup Right"},
        {"0 keydown Right\n1 keyup Right\n2 keyup Right\n", "f line 3: key Right is not held: 2 keyup Right"},
        {"0 keydown Up\n0.5 keydown Up\n", "f line 2: key Up is already held: 0.5 keydown Up"},
        {"0 keydown W\n0.5 key W\n1 keyup W\n", "f line 2: key W is already held: 0.5 key W"},
        // Time order decides, as for fingers: the release comes before the press it follows in the file.
        {"1 keydown A\n0.5 keyup A\n", "f line 2: key A is not held: 0.5 keyup A"},
        // A "key" line is a press and a release: it leaves nothing held to release.
        {"0 key D\n1 keyup D\n", "f line 2: key D is not held: 1 keyup D"},
        {"0 accel 1 2\n", "f line 1: 'accel' takes 3 numbers: 0 accel 1 2"},
        {"0 accel 1 inf 0\n", "f line 1: 'inf' is not a number: 0 accel 1 inf 0"},
        {"0 accel 1 2E40 0\n", "f line 1: '2E40' is not a number: 0 accel 1 2E40 0"},
        {"0 pad 0 pause\n", "f line 1: controllers are 1 to 4: 0 pad 0 pause"},
        {"0 pad 5 pause\n", "f line 1: controllers are 1 to 4: 0 pad 5 pause"},
        {"0 pad 1.5 pause\n", "f line 1: controllers are 1 to 4: 0 pad 1.5 pause"},
        {"0 pad\n", "f line 1: controllers are 1 to 4: 0 pad"},
        {"-1 pad 1 pause\n", "f line 1: the time is negative: -1 pad 1 pause"},
        {"0 pad 1 button Z down\n",
         "f line 1: 'pad' takes 'button NAME down|up', 'axis NAME V' or 'pause': 0 pad 1 button Z down"},
        {"0 pad 1 button A held\n",
         "f line 1: 'pad' takes 'button NAME down|up', 'axis NAME V' or 'pause': 0 pad 1 button A held"},
        {"0 pad 1 axis leftZ 0\n",
         "f line 1: 'pad' takes 'button NAME down|up', 'axis NAME V' or 'pause': 0 pad 1 axis leftZ 0"},
        {"0 pad 1 pause now\n",
         "f line 1: 'pad' takes 'button NAME down|up', 'axis NAME V' or 'pause': 0 pad 1 pause now"},
        {"0 pad 1 axis leftX 1.01\n", "f line 1: an axis value is -1 to 1: 0 pad 1 axis leftX 1.01"},
        {"0 pad 1 axis leftX nan\n", "f line 1: an axis value is -1 to 1: 0 pad 1 axis leftX nan"},
    };
    for (const Case& c : cases)
    {
        std::vector<HostScriptedTouchEvent> events;
        std::string error;
        EXPECT_FALSE(HostScriptedInput::Parse(c.text, "f", events, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_TRUE(events.empty());
    }
}

TEST(HostScriptedInput, TextsAndKeysKeepTheirPlaceInTime)
{
    std::vector<HostScriptedTouchEvent> events;
    std::string error;
    ASSERT_TRUE(HostScriptedInput::Parse("1.4 key Return\n1.0 tap 20 112\n1.2 text  Quarn  two # note\n", "f", events,
                                         error))
        << error;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2].kind, HostScriptedTouchEvent::kText);
    EXPECT_EQ(events[2].text, "Quarn  two");
    EXPECT_DOUBLE_EQ(events[2].time, 1.2);
    EXPECT_EQ(events[3].kind, HostScriptedTouchEvent::kKey);
    EXPECT_EQ(events[3].text, "Return");
    EXPECT_EQ(events[3].line, 1);
}

TEST(HostScriptedInput, HeldKeysGoDownAndUpInTimeOrder)
{
    std::vector<HostScriptedTouchEvent> events;
    std::string error;
    // Two keys held at once, one pressed again after its release, one still held at the end (it
    // stays held for the rest of the run), and a press-and-release of another key meanwhile.
    ASSERT_TRUE(HostScriptedInput::Parse("0.5 keydown Right\n0.6 keydown Up\n1 keyup Right\n0.8 key Space\n"
                                         "1 keydown Right   # again at once\n2 keyup Right\n",
                                         "f", events, error))
        << error;
    struct Want
    {
        HostScriptedTouchEvent::Kind kind;
        const char* name;
        double time;
        int line;
    };
    const Want want[] = {
        {HostScriptedTouchEvent::kKeyDown, "Right", 0.5, 1}, {HostScriptedTouchEvent::kKeyDown, "Up", 0.6, 2},
        {HostScriptedTouchEvent::kKey, "Space", 0.8, 4},     {HostScriptedTouchEvent::kKeyUp, "Right", 1.0, 3},
        {HostScriptedTouchEvent::kKeyDown, "Right", 1.0, 5}, {HostScriptedTouchEvent::kKeyUp, "Right", 2.0, 6},
    };
    ASSERT_EQ(events.size(), std::size(want));
    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ(events[i].kind, want[i].kind) << i;
        EXPECT_EQ(events[i].text, want[i].name) << i;
        EXPECT_DOUBLE_EQ(events[i].time, want[i].time) << i;
        EXPECT_EQ(events[i].line, want[i].line) << i;
    }
}

TEST(HostScriptedInput, AccelerometerAndControllerCommandsKeepTheirValues)
{
    std::vector<HostScriptedTouchEvent> events;
    std::string error;
    ASSERT_TRUE(HostScriptedInput::Parse("0.5 pad 3 pause\n0.2 pad 1 axis leftY -1\n0.1 accel 0.5 -1 0.25\n"
                                         "0.3 pad 2 button leftShoulder up\n0.3 down 0 1 1\n",
                                         "f", events, error))
        << error;
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].kind, HostScriptedTouchEvent::kAccel);
    EXPECT_EQ(events[0].values[0], 0.5f);
    EXPECT_EQ(events[0].values[1], -1.0f);
    EXPECT_EQ(events[0].values[2], 0.25f);
    EXPECT_EQ(events[0].pad, 0);
    EXPECT_EQ(events[1].kind, HostScriptedTouchEvent::kPadAxis);
    EXPECT_EQ(events[1].pad, 1);
    EXPECT_EQ(events[1].text, "leftY");
    EXPECT_EQ(events[1].values[0], -1.0f);
    EXPECT_EQ(events[2].kind, HostScriptedTouchEvent::kPadButton);
    EXPECT_EQ(events[2].text, "leftShoulder");
    EXPECT_FALSE(events[2].pressed);
    EXPECT_EQ(events[3].kind, HostScriptedTouchEvent::kDown);
    EXPECT_EQ(events[4].kind, HostScriptedTouchEvent::kPadPause);
    EXPECT_EQ(events[4].pad, 3);
    EXPECT_EQ(HostScriptedInput::HighestPad(events), 3);
}

TEST(HostScriptedInput, ALongestSwipeIsAcceptedAndControlBytesShowInTheMessage)
{
    std::vector<HostScriptedTouchEvent> events;
    std::string error;
    ASSERT_TRUE(HostScriptedInput::Parse("0 swipe 0 0 10 10 60\n", "s", events, error)) << error;
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(HostScriptedInput::Expand(events).size(), 3601u);  // down, 3599 moves, up

    // A NUL inside a token: the message names it and keeps the rest of the line after it.
    const std::string text("0 tap 1\0x 2\n", 12);
    EXPECT_FALSE(HostScriptedInput::Parse(text, "f", events, error));
    EXPECT_EQ(error, "f line 1: '1\\x00x' is not a number: 0 tap 1\\x00x 2");
    EXPECT_EQ(std::strlen(error.c_str()), error.size());
}

TEST(HostScriptedInput, InputPastItsBoundsIsRefused)
{
    std::vector<HostScriptedTouchEvent> events;
    std::string error;
    // 278 swipes of a minute each: 1,001,078 events from 7 KB of text, refused at the line that
    // crosses a million before anything is expanded into memory.
    std::string swipes;
    for (int i = 0; i < 278; ++i)
        swipes += std::to_string(i * 61) + " swipe 0 0 9 9 60\n";
    EXPECT_FALSE(HostScriptedInput::Parse(swipes, "f", events, error));
    EXPECT_EQ(error, "f line 278: the input comes to more than 1000000 events: 16897 swipe 0 0 9 9 60");
    EXPECT_TRUE(events.empty());
    swipes.resize(swipes.rfind("16897"));
    EXPECT_TRUE(HostScriptedInput::Parse(swipes, "f", events, error)) << error;
    EXPECT_EQ(events.size(), 277u);

    struct Case
    {
        std::string path, error;
    };
    const std::string folder = ::testing::TempDir();
    const std::string big = folder + "scripted-big.txt";
    {
        // Comments only: fine but for its size.
        std::ofstream out(big);
        const std::string line(1023, '#');
        for (int i = 0; i <= 1024; ++i)
            out << line << "\n";
    }
    // A named pipe with no writer would block the open for good: refused unopened, as is a device.
    const std::string pipe = folder + "scripted-pipe";
    std::remove(pipe.c_str());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    const Case cases[] = {
        {folder, folder + ": is a folder, not an input file"},
        {big, big + ": the input file is larger than 1048576 bytes"},
        {"/dev/zero", "/dev/zero: is a device, not an input file"},
        {pipe, pipe + ": is a named pipe, not an input file"},
        {"/nonexistent/input.txt", "/nonexistent/input.txt: cannot read the input file"},
    };
    alarm(20);
    for (const Case& c : cases)
    {
        EXPECT_FALSE(HostScriptedInput::Load(c.path, events, error)) << c.path;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(events.empty());
    }
    alarm(0);
    std::remove(big.c_str());
    std::remove(pipe.c_str());
}

TEST(HostScriptedInput, TheOptionNamesTheFile)
{
    const HostProcessOptions o =
        HostProcessInfo::ParseOptions({"Quarn", "--input", "drag.txt", "--headless"}, true, "/h/Quarn.app/Quarn");
    EXPECT_EQ(o.inputFile, "drag.txt");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(HostProcessInfo::ParseOptions({"Quarn"}, true, "/h/Quarn.app/Quarn").inputFile, "");
}

namespace
{
class RecordingView : public HostView
{
public:
    explicit RecordingView(std::vector<std::string>& log) : HostView(HostRect(0, 0, 320, 480)), m_Log(log) {}
    void TouchesBegan(const std::vector<HostTouch*>& t, const HostEvent& e) override { Record("began", t, e); }
    void TouchesMoved(const std::vector<HostTouch*>& t, const HostEvent& e) override { Record("moved", t, e); }
    void TouchesEnded(const std::vector<HostTouch*>& t, const HostEvent& e) override { Record("ended", t, e); }

private:
    void Record(const char* phase, const std::vector<HostTouch*>& t, const HostEvent& e)
    {
        const HostPoint p = t[0]->LocationInView(this);
        m_Log.push_back(std::string(phase) + " " + std::to_string((int)p.x) + "," + std::to_string((int)p.y) + " at " +
                        std::to_string((int)(t[0]->Timestamp() * 60.0 + 0.5)) + "/60 of " +
                        std::to_string(e.allTouches.size()));
    }
    std::vector<std::string>& m_Log;
};

class ScriptedDelegate : public HostApplicationDelegate
{
public:
    std::vector<std::string> log;
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<HostDisplayLink> link;

    bool DidFinishLaunchingWithOptions(HostApplication* app, const HostLaunchOptions&) override
    {
        window = std::make_unique<HostWindow>(HostScreen::MainScreen()->Bounds());
        window->SetScreen(HostScreen::MainScreen());
        view = std::make_unique<RecordingView>(log);
        window->AddSubview(view.get());
        window->MakeKeyAndVisible();
        link = std::make_unique<HostDisplayLink>([this] { log.push_back("tick"); });
        link->AddToRunLoop();
        return false;
    }
};

// The test's input script, written into its own temporary folder, which goes when the test ends.
std::string WriteScript(const TempDirectory& folder, const char* text)
{
    return folder.WriteFile("input.txt", text).c_str();
}
}

TEST(HostScriptedInput, TheApplicationFeedsItsTouchesBetweenTicks)
{
    HostProcessOptions options;
    options.headless = true;
    options.home = "/tmp";
    options.frameLimit = 5;
    const TempDirectory folder;
    options.inputFile = WriteScript(folder, "0.02 tap 10 20\n0.04 down 1 100 100\n0.05 move 1 150 90\n"
                                            "0.06 down 2 5 5\n0.06 up 1 160 80\n");
    ScriptedDelegate d;
    EXPECT_EQ(HostApplication::Run(&d, options), 0);
    // Each event arrives on the first turn after the refresh at or past its time, before the
    // display link of the next refresh.
    const std::vector<std::string> expected = {
        "tick", "tick",
        "began 10,20 at 2/60 of 1", "ended 10,20 at 2/60 of 1",
        "tick",
        // 0.05 is the time of refresh 3 itself: due on the same turn as 0.04.
        "began 100,100 at 3/60 of 1", "moved 150,90 at 3/60 of 1",
        "tick",
        // One time, the file's order; the lifting finger is still among the event's touches.
        "began 5,5 at 4/60 of 2", "ended 160,80 at 4/60 of 2",
        "tick",
    };
    EXPECT_EQ(d.log, expected);
}

namespace
{
// Records the key events the application hands its key handler, among the display link's ticks.
class ScriptedKeyDelegate : public ScriptedDelegate, public HostKeyEventHandler
{
public:
    bool DidFinishLaunchingWithOptions(HostApplication* app, const HostLaunchOptions& launch) override
    {
        app->SetKeyEventHandler(this);
        return ScriptedDelegate::DidFinishLaunchingWithOptions(app, launch);
    }
    void OnKeyEvent(const HostKeyEvent& e) override { log.push_back(std::string(e.down ? "down " : "up ") + e.name); }
};
}

TEST(HostScriptedInput, TheApplicationHoldsAKeyFromItsKeydownToItsKeyup)
{
    HostProcessOptions options;
    options.headless = true;
    options.home = "/tmp";
    options.frameLimit = 6;
    const TempDirectory folder;
    options.inputFile =
        WriteScript(folder, "0.02 keydown Right\n0.04 key Space\n0.06 keyup Right\n0.08 keydown Up\n");
    ScriptedKeyDelegate d;
    EXPECT_EQ(HostApplication::Run(&d, options), 0);
    // The key stays down over the ticks between its lines (a "key" line is its down and up at
    // once); one still held when the script ends gets no release.
    const std::vector<std::string> expected = {
        "tick", "tick", "down Right", "tick", "down Space", "up Space", "tick", "up Right", "tick", "down Up", "tick",
    };
    EXPECT_EQ(d.log, expected);
}

TEST(HostScriptedInput, ABadFileStopsTheRunBeforeLaunch)
{
    HostProcessOptions options;
    options.headless = true;
    options.home = "/tmp";
    const TempDirectory folder;
    options.inputFile = WriteScript(folder, "0 tap 1 2\n0.1 wave 1 2\n");
    ScriptedDelegate d;
    testing::internal::CaptureStderr();
    EXPECT_EQ(HostApplication::Run(&d, options), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "host: " + options.inputFile + " line 2: unknown command 'wave': 0.1 wave 1 2\n");
    EXPECT_EQ(d.window, nullptr);
    EXPECT_EQ(HostApplication::Shared(), nullptr);
}
