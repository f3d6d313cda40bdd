#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/app/HostGeometry.h"

// A scripted input source: timed touches and swipes read from a small text file (the host option
// --input FILE), which the application feeds to the key window exactly as it feeds the mouse and
// touch-screen fingers. Headless runs use it to drive the game as a finger would.
//
// The format, one command per line; "#" starts a comment, blank lines are skipped. Times are
// seconds of run-loop time (the virtual display clock when headless), positions are points of the
// key window with the origin at its top left, fingers are 0 to 15.
//   T down F X Y                  finger F touches the screen at (X, Y)
//   T move F X Y                  finger F, down, moves to (X, Y)
//   T up F X Y                    finger F, down, leaves the screen at (X, Y)
//   T tap X Y                     finger 0 down and up at (X, Y) at once
//   T swipe X0 Y0 X1 Y1 D         finger 0 down at (X0, Y0), moved along the line once per 1/60 s,
//                                 up at (X1, Y1) D seconds later (0 < D <= 60)
//   T text STRING                 STRING typed (the rest of the line, inner spaces kept; not empty)
//   T key NAME                    the key NAME pressed and released at once: Return, Escape,
//                                 Backspace, Up, Down, Left, Right, W, A, S, D, P or Space
//   T keydown NAME                the key NAME pressed and held (until its keyup, or the run's end)
//   T keyup NAME                  the held key NAME released
//   T accel X Y Z                 an accelerometer sample of (X, Y, Z) g (the device's axes)
//   T pad N button NAME down|up   button NAME of game controller N (1 to 4) pressed or released:
//                                 A, B, X, Y, up, down, left, right (the direction pad),
//                                 leftShoulder, rightShoulder, leftTrigger, rightTrigger
//   T pad N axis NAME V           thumbstick axis NAME of controller N at V (-1 to 1; y up is
//                                 positive): leftX, leftY, rightX, rightY
//   T pad N pause                 the pause button of controller N pressed
// Commands may come in any time order; events of one time keep the file's order. A bad line (an
// unknown command, a missing, extra or non-finite number, a negative time, a finger outside
// 0..15, a down of a finger already down, a move or up of a finger not down, an empty text, an
// unknown key, a key or keydown of a key that is held, a keyup of a key that is not, a controller outside 1..4, an unknown button or axis, an axis value outside -1..1)
// rejects the file. A file naming controller N connects controllers 1 to N for the whole run. Texts and keys go the host's key-event path; typed text is never
// written into a message. Limitations: no mouse buttons other than the left; a text cannot hold "#".
// Only a regular file is read: a folder, a named pipe or a device (a link to one too) is refused at
// once, unopened, so a pipe never blocks the start.
// Bounds: a file of more than kMaxFileBytes is refused unread, and so is a file whose commands
// come to more than kMaxEvents events (a swipe counts its down, moves and up). The whole file is
// checked before anything runs; a swipe stays one command and is expanded into its moves only
// as the run reaches them (HostScriptedInputCursor), so a long file costs no more than its text.

struct HostScriptedTouchEvent
{
    enum Kind
    {
        kDown,
        kMove,
        kUp,
        kText,
        kKey,
        // A key pressed and held, and its release.
        kKeyDown,
        kKeyUp,
        kAccel,
        kPadButton,
        kPadAxis,
        kPadPause,
        // Only among parsed commands: finger 0 along `swipe` over `duration` seconds;
        // HostScriptedInputCursor turns it into the down, the moves and the up.
        kSwipe,
    };
    double time = 0.0;
    Kind kind = kDown;
    int finger = 0;
    HostPoint location;
    // kText: the typed UTF-8 text; kKey, kKeyDown, kKeyUp: the key's name; kPadButton, kPadAxis: the control's name.
    std::string text;
    // kPad*: the controller, 1 to 4; kPadButton: pressed (down) or released (up).
    int pad = 0;
    bool pressed = false;
    // kAccel: x, y, z in g; kPadAxis: the axis value in [0].
    float values[3] = {0.0f, 0.0f, 0.0f};
    // kSwipe: X0, Y0, X1, Y1 as written, and how long after `time` the finger leaves.
    double swipe[4] = {0.0, 0.0, 0.0, 0.0};
    double duration = 0.0;
    // The file's line the event came from (1-based).
    int line = 0;
};

class HostScriptedInput
{
public:
    static constexpr int kFingerCount = 16;
    static constexpr int kPadCount = 4;
    static constexpr size_t kMaxFileBytes = 1 << 20;
    static constexpr size_t kMaxEvents = 1000000;

    // Whether `name` is a controller button or thumbstick axis of the scripted commands.
    static bool IsPadButtonName(const std::string& name);
    static bool IsPadAxisName(const std::string& name);
    // The highest controller number the events name (0 when none).
    static int HighestPad(const std::vector<HostScriptedTouchEvent>& events);

    // Parses the text into its commands, in time order (a swipe is one kSwipe command; a tap is
    // its down and up). On failure gives false, leaves `events` empty and sets `error` to
    // "<name> line N: <reason>: <line text>", with control bytes of the file (a NUL, for example)
    // written as \xNN; past kMaxEvents the line is the one whose events cross the bound.
    static bool Parse(const std::string& text, const std::string& name, std::vector<HostScriptedTouchEvent>& events,
                      std::string& error);
    // Reads and parses a file. Errors: "<path>: cannot read the input file", "<path>: is a folder,
    // not an input file", "<path>: the input file is larger than 1048576 bytes" (read no further).
    static bool Load(const std::string& path, std::vector<HostScriptedTouchEvent>& events, std::string& error);
    // Every event of parsed commands at once (tests; the run walks a cursor instead).
    static std::vector<HostScriptedTouchEvent> Expand(const std::vector<HostScriptedTouchEvent>& commands);
};

// Walks the events of parsed commands in time order, events of one time in the file's order,
// expanding each swipe into its down, one move per 1/60 s and its up as it goes. It keeps a
// pointer to the commands, which must outlive it and stay unchanged.
class HostScriptedInputCursor
{
public:
    HostScriptedInputCursor() = default;
    explicit HostScriptedInputCursor(const std::vector<HostScriptedTouchEvent>& commands);
    bool AtEnd() const { return !m_HasCurrent; }
    // The next event; only when not at the end.
    const HostScriptedTouchEvent& Current() const { return m_Current; }
    void Advance();

private:
    struct ActiveSwipe
    {
        size_t command;
        int step;  // the next move's number (1, 2, ...); past the last move, the up
    };
    HostScriptedTouchEvent SwipeEvent(const ActiveSwipe& swipe, bool& isUp) const;
    void Pick();

    const std::vector<HostScriptedTouchEvent>* m_Commands = nullptr;
    size_t m_NextCommand = 0;
    std::vector<ActiveSwipe> m_Active;
    HostScriptedTouchEvent m_Current;
    bool m_HasCurrent = false;
    int m_CurrentSwipe = -1;  // index into m_Active, -1 when the event is the next command's
    bool m_CurrentIsUp = false;
};
