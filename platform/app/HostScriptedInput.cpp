/*
 * Turns the text of an input script into a time-ordered list of touch, key, text, pad and
 * acceleration commands, and plays such a list back one event at a time. Load reads the file and
 * hands its text to Parse, which checks each line by itself, sorts the commands by time and then
 * checks that presses and releases pair up across lines. A swipe stays one command in the list;
 * HostScriptedInputCursor makes its down, moves and up while walking. The cursor reads the list
 * through a pointer, so the list has to be sorted by time, outlive the cursor and stay unchanged
 * meanwhile.
 */
#include "platform/app/HostScriptedInput.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <sys/stat.h>

#include "platform/host/HostRegularFile.h"

namespace
{
// Matches the 60 Hz virtual display clock, so a swipe moves about once per frame of a headless
// run.
constexpr double kSwipeStep = 1.0 / 60.0;
// A swipe moves once per 1/60 s: the bound keeps a mistyped duration (1e9) from asking for
// billions of events.
constexpr double kMaxSwipeSeconds = 60.0;

// The text with control bytes (a NUL among them) written as \xNN, so that the message reaches the
// terminal whole and shows what the file holds. Tabs stay: they separate tokens.
std::string Printable(const std::string& text)
{
    // The bytes are read as unsigned: with a signed char, those from 0x80 up would be negative,
    // pass the test for less than 0x20 and turn UTF-8 text into escapes.
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text)
    {
        if ((c < 0x20 && c != '\t') || c == 0x7f)
        {
            // Room for the backslash, the x, two hex digits and the closing NUL.
            char escaped[5];
            std::snprintf(escaped, sizeof(escaped), "\\x%02x", c);
            out += escaped;
        }
        else
            out.push_back((char)c);
    }
    return out;
}

// Accepts a token only when the whole of it is one finite number within the float range. "12px"
// fails because parsing stops before the end, "nan" and "inf" fail the finite test, and 1e39 fits
// a double but is past the largest float, about 3.4e38. A NUL inside the token also stops strtod
// early, so the comparison with the token's full size refuses it. `out` is written on success
// alone.
bool ToNumber(const std::string& token, double& out)
{
    if (token.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(token.c_str(), &end);
    // Every number of a script ends up in a float: one past the float range would become
    // infinite there.
    if (errno != 0 || end != token.c_str() + token.size() || !std::isfinite(value) ||
        std::fabs(value) > (double)std::numeric_limits<float>::max())
        return false;
    out = value;
    return true;
}

// Drops everything from the first '#' and then the blanks at both ends, a carriage return
// included, so files with CRLF line ends parse the same. The cut comes before any command is
// looked at, so a "text" line cannot type a '#' or end in blanks.
std::string Trimmed(const std::string& line)
{
    const size_t hash = line.find('#');
    std::string text = hash == std::string::npos ? line : line.substr(0, hash);
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Names are compared exactly, letter case included. IsPadButtonName and the script's "button"
// lines share this list.
const char* const kPadButtons[] = {"A",  "B",           "X",            "Y",           "up",          "down",
                                   "left", "right",   "leftShoulder", "rightShoulder", "leftTrigger", "rightTrigger"};
const char* const kPadAxes[] = {"leftX", "leftY", "rightX", "rightY"};
// The keys a "key", "keydown" or "keyup" line presses or releases, named as the window's keyboard names them: the on-screen
// keyboard's three, then the game's (arrows and W A S D slide, Escape and P pause, Return and
// Space press the main button). One more key is one more entry here.
const char* const kKeyNames[] = {"Return", "Escape", "Backspace", "Up", "Down", "Left", "Right",
                                 "W",      "A",      "S",         "D",  "P",    "Space"};

// The array's length is deduced from the argument, so a longer list needs no count changed.
template <size_t N>
bool InList(const char* const (&list)[N], const std::string& name)
{
    for (const char* entry : list)
        if (name == entry)
            return true;
    return false;
}

// "T pad N button NAME down|up", "T pad N axis NAME V", "T pad N pause".
bool ParsePadLine(const std::vector<std::string>& tokens, double time, int line, std::vector<HostScriptedTouchEvent>& out,
                  std::string& reason)
{
    // ParseLine has already checked the time. The whole-number and range tests come before the
    // cast to int, so 1.5 is refused instead of becoming pad 1.
    double pad;
    if (tokens.size() < 4 || !ToNumber(tokens[2], pad) || pad != std::floor(pad) || pad < 1 ||
        pad > HostScriptedInput::kPadCount)
    {
        reason = "controllers are 1 to 4";
        return false;
    }
    HostScriptedTouchEvent e;
    e.time = time;
    e.line = line;
    e.pad = (int)pad;
    const std::string& what = tokens[3];
    if (what == "pause" && tokens.size() == 4)
        e.kind = HostScriptedTouchEvent::kPadPause;
    else if (what == "button" && tokens.size() == 6 && HostScriptedInput::IsPadButtonName(tokens[4]) &&
             (tokens[5] == "down" || tokens[5] == "up"))
    {
        e.kind = HostScriptedTouchEvent::kPadButton;
        e.text = tokens[4];
        e.pressed = tokens[5] == "down";
    }
    else if (what == "axis" && tokens.size() == 6 && HostScriptedInput::IsPadAxisName(tokens[4]))
    {
        double value;
        if (!ToNumber(tokens[5], value) || value < -1.0 || value > 1.0)
        {
            reason = "an axis value is -1 to 1";
            return false;
        }
        e.kind = HostScriptedTouchEvent::kPadAxis;
        e.text = tokens[4];
        e.values[0] = (float)value;
    }
    else
    {
        reason = "'pad' takes 'button NAME down|up', 'axis NAME V' or 'pause'";
        return false;
    }
    // Reached after every check has passed, so a refused line adds nothing to `out`.
    out.push_back(e);
    return true;
}

// One line's events, or the reason it is bad.
bool ParseLine(const std::string& content, const std::vector<std::string>& tokens, int line,
               std::vector<HostScriptedTouchEvent>& out, std::string& reason)
{
    // These commands are handled ahead of the general path below because their arguments are
    // words, which that path would refuse as bad numbers.
    if (tokens.size() >= 2 &&
        (tokens[1] == "text" || tokens[1] == "key" || tokens[1] == "keydown" || tokens[1] == "keyup"))
    {
        double time;
        if (!ToNumber(tokens[0], time))
        {
            reason = "'" + tokens[0] + "' is not a number";
            return false;
        }
        if (time < 0.0)
        {
            reason = "the time is negative";
            return false;
        }
        HostScriptedTouchEvent e;
        e.time = time;
        e.line = line;
        if (tokens[1] == "text")
        {
            // The rest of the line after the command word and the blanks that follow it.
            const size_t command = content.find("text", tokens[0].size());
            const size_t start = content.find_first_not_of(" \t", command + 4);
            if (start == std::string::npos)
            {
                reason = "'text' takes a text";
                return false;
            }
            e.kind = HostScriptedTouchEvent::kText;
            e.text = content.substr(start);
        }
        else
        {
            if (tokens.size() != 3 || !InList(kKeyNames, tokens[2]))
            {
                reason = "'" + tokens[1] + "' takes one of";
                // The test compares addresses, not letters: the first entry gets a plain space
                // before it and the others a comma.
                for (const char* name : kKeyNames)
                    reason += std::string(name == kKeyNames[0] ? " " : ", ") + name;
                return false;
            }
            e.kind = tokens[1] == "keydown" ? HostScriptedTouchEvent::kKeyDown
                     : tokens[1] == "keyup" ? HostScriptedTouchEvent::kKeyUp
                                            : HostScriptedTouchEvent::kKey;
            e.text = tokens[2];
        }
        out.push_back(e);
        return true;
    }
    // A pad line also holds words, so it too leaves before the numeric pass.
    if (tokens.size() >= 2 && tokens[1] == "pad")
    {
        double time;
        if (!ToNumber(tokens[0], time))
        {
            reason = "'" + tokens[0] + "' is not a number";
            return false;
        }
        if (time < 0.0)
        {
            reason = "the time is negative";
            return false;
        }
        return ParsePadLine(tokens, time, line, out, reason);
    }
    // Holds every token except the command, so n[0] is the time and n[k] the command's k-th
    // argument. For "2 down 0 10 20" it is 2, 0, 10, 20.
    std::vector<double> n;
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        if (i == 1)
            continue;
        double value;
        if (!ToNumber(tokens[i], value))
        {
            reason = "'" + tokens[i] + "' is not a number";
            return false;
        }
        n.push_back(value);
    }
    if (tokens.size() < 2)
    {
        reason = "a time and a command are needed";
        return false;
    }
    const std::string& command = tokens[1];
    const double time = n[0];
    if (time < 0.0)
    {
        reason = "the time is negative";
        return false;
    }
    // Compares the argument count without the time. The subtraction cannot wrap, since a line that
    // gets here has its time in n[0].
    auto expect = [&](size_t numbers) {
        if (n.size() - 1 == numbers)
            return true;
        reason = "'" + command + "' takes " + std::to_string(numbers) + " numbers";
        return false;
    };
    // The narrowing to float cannot overflow, because ToNumber refused anything past the float
    // range.
    auto event = [&](HostScriptedTouchEvent::Kind kind, int finger, double t, double x, double y) {
        HostScriptedTouchEvent e;
        e.time = t;
        e.kind = kind;
        e.finger = finger;
        e.location = HostPoint{(float)x, (float)y};
        e.line = line;
        out.push_back(e);
    };

    if (command == "down" || command == "move" || command == "up")
    {
        if (!expect(3))
            return false;
        // Parse later uses the finger as an index into its `down` array, so a value outside the
        // range must not get past this test.
        const double finger = n[1];
        if (finger != std::floor(finger) || finger < 0 || finger >= HostScriptedInput::kFingerCount)
        {
            reason = "fingers are 0 to 15";
            return false;
        }
        const auto kind = command == "down"   ? HostScriptedTouchEvent::kDown
                          : command == "move" ? HostScriptedTouchEvent::kMove
                                              : HostScriptedTouchEvent::kUp;
        event(kind, (int)finger, time, n[2], n[3]);
        return true;
    }
    if (command == "accel")
    {
        if (!expect(3))
            return false;
        HostScriptedTouchEvent e;
        e.time = time;
        e.kind = HostScriptedTouchEvent::kAccel;
        e.values[0] = (float)n[1];
        e.values[1] = (float)n[2];
        e.values[2] = (float)n[3];
        e.line = line;
        out.push_back(e);
        return true;
    }
    if (command == "tap")
    {
        if (!expect(2))
            return false;
        // Both events carry the same time; they stay in this order because Parse sorts stably. A
        // tap uses finger 0, as a swipe does, so neither can start while that finger is down.
        event(HostScriptedTouchEvent::kDown, 0, time, n[1], n[2]);
        event(HostScriptedTouchEvent::kUp, 0, time, n[1], n[2]);
        return true;
    }
    if (command == "swipe")
    {
        if (!expect(5))
            return false;
        const double x0 = n[1], y0 = n[2], x1 = n[3], y1 = n[4], duration = n[5];
        if (duration <= 0.0)
        {
            reason = "a swipe lasts more than 0 seconds";
            return false;
        }
        if (duration > kMaxSwipeSeconds)
        {
            reason = "a swipe lasts at most 60 seconds";
            return false;
        }
        // Stored as a single command whose end points and duration the cursor works from, so a
        // long swipe takes no more room in the list than a short one.
        event(HostScriptedTouchEvent::kSwipe, 0, time, x0, y0);
        HostScriptedTouchEvent& swipe = out.back();
        swipe.swipe[0] = x0, swipe.swipe[1] = y0, swipe.swipe[2] = x1, swipe.swipe[3] = y1;
        swipe.duration = duration;
        return true;
    }
    reason = "unknown command '" + command + "'";
    return false;
}
}

// Leaves `events` empty on failure, since results are gathered in `parsed` and moved over at the
// very end. A malformed line is reported first, in file order; clashes between lines are looked
// for after sorting, so the one reported is the earliest in time, not in the file.
bool HostScriptedInput::Parse(const std::string& text, const std::string& name,
                              std::vector<HostScriptedTouchEvent>& events, std::string& error)
{
    events.clear();
    std::vector<HostScriptedTouchEvent> parsed;
    std::vector<std::string> lines;
    {
        std::istringstream stream(text);
        std::string line;
        while (std::getline(stream, line))
            lines.push_back(line);
    }
    // `line` counts from 1. It returns false every time, so that a caller can report and leave in
    // one statement.
    auto fail = [&](int line, const std::string& reason) {
        std::string shown = lines[(size_t)line - 1];
        if (!shown.empty() && shown.back() == '\r')
            shown.pop_back();
        // Typed text may be a password: a text line is shown without it.
        {
            std::istringstream words(Trimmed(shown));
            std::string time, command;
            if (words >> time >> command && command == "text")
                shown = time + " text ...";
        }
        error = Printable(name + " line " + std::to_string(line) + ": " + reason + ": " + shown);
        return false;
    };
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const std::string content = Trimmed(lines[i]);
        if (content.empty())
            continue;
        std::vector<std::string> tokens;
        std::istringstream words(content);
        for (std::string word; words >> word;)
            tokens.push_back(word);
        std::string reason;
        if (!ParseLine(content, tokens, (int)i + 1, parsed, reason))
            return fail((int)i + 1, reason);
    }

    // Time order, file order within one time; then every finger must go down, move and up in turn,
    // and every key be pressed before it is released, walked through the cursor the run uses, so
    // nothing is expanded into memory. A key still held at the end stays held for the rest of the
    // run, as a finger still down stays down.
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const HostScriptedTouchEvent& a, const HostScriptedTouchEvent& b) { return a.time < b.time; });
    // State per finger and per key name at the current point of the walk.
    bool down[kFingerCount] = {};
    std::set<std::string> held;
    size_t count = 0;
    for (HostScriptedInputCursor cursor(parsed); !cursor.AtEnd(); cursor.Advance())
    {
        const HostScriptedTouchEvent& e = cursor.Current();
        // Counts events as the cursor yields them, not commands. A swipe of 1.01 s counts as 62:
        // one down, 60 moves (the last at 1.0 s) and the up.
        if (++count > kMaxEvents)
            return fail(e.line, "the input comes to more than " + std::to_string(kMaxEvents) + " events");
        if (e.kind == HostScriptedTouchEvent::kKey || e.kind == HostScriptedTouchEvent::kKeyDown)
        {
            // A held key cannot be pressed again before it is released: a keyboard sends no second
            // press, and the release that "key" ends with would cut the hold short unseen.
            if (held.count(e.text) != 0)
                return fail(e.line, "key " + e.text + " is already held");
            // A plain "key" is a press and release in one, so it leaves nothing in `held`.
            if (e.kind == HostScriptedTouchEvent::kKeyDown)
                held.insert(e.text);
            continue;
        }
        if (e.kind == HostScriptedTouchEvent::kKeyUp)
        {
            if (held.erase(e.text) == 0)
                return fail(e.line, "key " + e.text + " is not held");
            continue;
        }
        // Text, acceleration and pad events touch no finger, and their `finger` must not be used
        // as an index here.
        if (e.kind != HostScriptedTouchEvent::kDown && e.kind != HostScriptedTouchEvent::kMove &&
            e.kind != HostScriptedTouchEvent::kUp)
            continue;
        if (e.kind == HostScriptedTouchEvent::kDown && down[e.finger])
            return fail(e.line, "finger " + std::to_string(e.finger) + " is already down");
        if (e.kind != HostScriptedTouchEvent::kDown && !down[e.finger])
            return fail(e.line, "finger " + std::to_string(e.finger) + " is not down");
        // A down or a move leaves the finger down; an up frees it for the next down.
        down[e.finger] = e.kind != HostScriptedTouchEvent::kUp;
    }
    // The cursor that pointed into `parsed` ended with the loop, so the list can be moved away.
    events = std::move(parsed);
    return true;
}

bool HostScriptedInput::IsPadButtonName(const std::string& name)
{
    return InList(kPadButtons, name);
}

bool HostScriptedInput::IsPadAxisName(const std::string& name)
{
    return InList(kPadAxes, name);
}

// Gives 0 for an empty list; pad lines themselves number from 1.
int HostScriptedInput::HighestPad(const std::vector<HostScriptedTouchEvent>& events)
{
    int highest = 0;
    for (const HostScriptedTouchEvent& e : events)
        highest = std::max(highest, e.pad);
    return highest;
}

// Empties `events` before reading, so a file that cannot be read leaves no commands from an
// earlier load. The path doubles as the name that Parse puts in front of its line errors.
bool HostScriptedInput::Load(const std::string& path, std::vector<HostScriptedTouchEvent>& events, std::string& error)
{
    events.clear();
    std::string text, kind;
    // Only a regular file: a named pipe would block the start in open() until a writer came, and a
    // device (/dev/zero) never ends.
    switch (ReadHostRegularFile(path, kMaxFileBytes, &text, &kind))
    {
    case HostFileRead::kRead:
        return Parse(text, path, events, error);
    case HostFileRead::kNotRegular:
        error = path + ": is " + kind + ", not an input file";
        return false;
    case HostFileRead::kTooLarge:
        error = path + ": the input file is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return false;
    case HostFileRead::kMissing:
    case HostFileRead::kFailed:
        break;
    }
    error = path + ": cannot read the input file";
    return false;
}

// Writes out in full what the cursor would yield, with each swipe replaced by its down, moves and
// up. `commands` must already be in time order, as Parse leaves them.
std::vector<HostScriptedTouchEvent> HostScriptedInput::Expand(const std::vector<HostScriptedTouchEvent>& commands)
{
    std::vector<HostScriptedTouchEvent> events;
    for (HostScriptedInputCursor cursor(commands); !cursor.AtEnd(); cursor.Advance())
        events.push_back(cursor.Current());
    return events;
}

// ---------------------------------------------------------------------------------------------
// HostScriptedInputCursor

HostScriptedInputCursor::HostScriptedInputCursor(const std::vector<HostScriptedTouchEvent>& commands)
    : m_Commands(&commands)
{
    Pick();
}

// Works out the event a swipe under way yields at its current step, without changing the swipe.
// With a duration of 0.04 s and x going from 0 to 120, step 1 is a move at 1/60 s to x = 50 and
// step 2 a move at 2/60 s to x = 100. Step 3 would fall at 0.05 s, past the end, so it becomes the
// up at 0.04 s with x = 120.
HostScriptedTouchEvent HostScriptedInputCursor::SwipeEvent(const ActiveSwipe& swipe, bool& isUp) const
{
    const HostScriptedTouchEvent& c = (*m_Commands)[swipe.command];
    // The copy keeps the command's finger and line, which the order of events and the error
    // messages rely on; the swipe's own fields are cleared so that the result reads as a plain
    // touch.
    HostScriptedTouchEvent e = c;
    const double x0 = c.swipe[0], y0 = c.swipe[1], x1 = c.swipe[2], y1 = c.swipe[3];
    e.swipe[0] = e.swipe[1] = e.swipe[2] = e.swipe[3] = 0.0;
    e.duration = 0.0;
    const double offset = swipe.step * kSwipeStep;
    // The up is timed by the duration and placed at the exact end point, not at the step, so
    // rounding in the steps cannot shift where the swipe ends. A swipe shorter than one step has
    // no moves at all.
    isUp = !(offset < c.duration);
    if (isUp)
    {
        e.kind = HostScriptedTouchEvent::kUp;
        e.time = c.time + c.duration;
        e.location = HostPoint{(float)x1, (float)y1};
    }
    else
    {
        const double f = offset / c.duration;
        e.kind = HostScriptedTouchEvent::kMove;
        e.time = c.time + offset;
        e.location = HostPoint{(float)(x0 + (x1 - x0) * f), (float)(y0 + (y1 - y0) * f)};
    }
    return e;
}

// Chooses the current event without consuming anything; Advance does that. m_CurrentSwipe says
// where the event came from: -1 for the command list, otherwise an index into m_Active.
void HostScriptedInputCursor::Pick()
{
    m_HasCurrent = false;
    m_CurrentSwipe = -1;
    if (m_Commands == nullptr)
        return;
    // The earliest of the next command and the next event of every swipe under way; one time
    // goes in the file's order.
    if (m_NextCommand < m_Commands->size())
    {
        // Because the list is sorted, its next command is the earliest of those left, and looking
        // at this one is enough. A swipe shows up here as its down, at its start point.
        m_Current = (*m_Commands)[m_NextCommand];
        if (m_Current.kind == HostScriptedTouchEvent::kSwipe)
        {
            m_Current.kind = HostScriptedTouchEvent::kDown;
            m_Current.swipe[0] = m_Current.swipe[1] = m_Current.swipe[2] = m_Current.swipe[3] = 0.0;
            m_Current.duration = 0.0;
        }
        m_HasCurrent = true;
    }
    for (size_t i = 0; i < m_Active.size(); ++i)
    {
        bool isUp = false;
        const HostScriptedTouchEvent e = SwipeEvent(m_Active[i], isUp);
        if (!m_HasCurrent || e.time < m_Current.time || (e.time == m_Current.time && e.line < m_Current.line))
        {
            m_Current = e;
            m_HasCurrent = true;
            m_CurrentSwipe = (int)i;
            m_CurrentIsUp = isUp;
        }
    }
}

// Consumes the event Pick chose, from whichever source it came, and then picks again. At the end
// it does nothing, so calling it once more is harmless.
void HostScriptedInputCursor::Advance()
{
    if (!m_HasCurrent)
        return;
    if (m_CurrentSwipe < 0)
    {
        // The down just consumed was the swipe's start, so its next event is step 1.
        if ((*m_Commands)[m_NextCommand].kind == HostScriptedTouchEvent::kSwipe)
            m_Active.push_back(ActiveSwipe{m_NextCommand, 1});
        ++m_NextCommand;
    }
    else if (m_CurrentIsUp)
        m_Active.erase(m_Active.begin() + m_CurrentSwipe);
    else
        ++m_Active[(size_t)m_CurrentSwipe].step;
    // Needed after every change above: erasing a finished swipe shifts the indices of those behind
    // it, so the old m_CurrentSwipe no longer holds.
    Pick();
}
