#pragma once

#include <string>
#include <vector>

#include "platform/host/app/HostGeometry.h"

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
//   T key NAME                    the key NAME pressed: Return, Escape or Backspace
// Commands may come in any time order; events of one time keep the file's order. A bad line (an
// unknown command, a missing, extra or non-finite number, a negative time, a finger outside
// 0..15, a down of a finger already down, a move or up of a finger not down, an empty text, an
// unknown key) rejects the file. Texts and keys go the host's key-event path; typed text is never
// written into a message. Limitations: no mouse buttons other than the left; a text cannot hold "#".

struct HostScriptedTouchEvent
{
    enum Kind
    {
        kDown,
        kMove,
        kUp,
        kText,
        kKey,
    };
    double time = 0.0;
    Kind kind = kDown;
    int finger = 0;
    HostPoint location;
    // kText: the typed UTF-8 text; kKey: the key's name.
    std::string text;
    // The file's line the event came from (1-based).
    int line = 0;
};

class HostScriptedInput
{
public:
    static constexpr int kFingerCount = 16;

    // Parses the text; on success the events are in time order. On failure gives false, leaves
    // `events` empty and sets `error` to "<name> line N: <reason>: <line text>", with control bytes
    // of the file (a NUL, for example) written as \xNN.
    static bool Parse(const std::string& text, const std::string& name, std::vector<HostScriptedTouchEvent>& events,
                      std::string& error);
    // Reads and parses a file; an unreadable file is an error "<path>: cannot read the input file".
    static bool Load(const std::string& path, std::vector<HostScriptedTouchEvent>& events, std::string& error);
};
