// Feeds arbitrary bytes to the scripted-input parser (touches, swipes, typed text, keys pressed
// or held, accelerometer samples and game-controller buttons, axes and pauses): it must accept the
// file or refuse it with one "<name> line N: ..." message holding no control byte, never crash.
// Accepted events are in time order with fingers 0 to 15, controllers 1 to 4 with known control
// names and axis values within -1..1, keys released only while held, and finite accelerometer
// samples; the cursor expands swipes into no more than the bound of events.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/app/HostScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<HostScriptedTouchEvent> events;
    std::string error;
    if (!HostScriptedInput::Parse(text, "f", events, error))
    {
        if (!events.empty() || error.compare(0, 7, "f line ") != 0 || std::strlen(error.c_str()) != error.size())
            std::abort();
        for (unsigned char c : error)
            if (c < 0x20 && c != '\t')
                std::abort();
        return 0;
    }
    double last = 0.0;
    size_t count = 0;
    std::set<std::string> held;
    for (HostScriptedInputCursor cursor(events); !cursor.AtEnd(); cursor.Advance())
    {
        const HostScriptedTouchEvent& e = cursor.Current();
        if (++count > HostScriptedInput::kMaxEvents || e.kind == HostScriptedTouchEvent::kSwipe)
            std::abort();
        if (e.time < last || e.finger < 0 || e.finger >= HostScriptedInput::kFingerCount || e.line < 1)
            std::abort();
        if ((e.kind == HostScriptedTouchEvent::kText || e.kind == HostScriptedTouchEvent::kKey ||
             e.kind == HostScriptedTouchEvent::kKeyDown || e.kind == HostScriptedTouchEvent::kKeyUp) &&
            e.text.empty())
            std::abort();
        // Every key goes down before it comes up, and never twice without coming up between.
        if (e.kind == HostScriptedTouchEvent::kKey || e.kind == HostScriptedTouchEvent::kKeyDown)
        {
            if (held.count(e.text) != 0)
                std::abort();
            if (e.kind == HostScriptedTouchEvent::kKeyDown)
                held.insert(e.text);
        }
        if (e.kind == HostScriptedTouchEvent::kKeyUp && held.erase(e.text) == 0)
            std::abort();
        const bool padEvent = e.kind == HostScriptedTouchEvent::kPadButton ||
                              e.kind == HostScriptedTouchEvent::kPadAxis || e.kind == HostScriptedTouchEvent::kPadPause;
        if (padEvent != (e.pad != 0) || (padEvent && (e.pad < 1 || e.pad > HostScriptedInput::kPadCount)))
            std::abort();
        if (e.kind == HostScriptedTouchEvent::kPadButton && !HostScriptedInput::IsPadButtonName(e.text))
            std::abort();
        if (e.kind == HostScriptedTouchEvent::kPadAxis &&
            (!HostScriptedInput::IsPadAxisName(e.text) || !(e.values[0] >= -1.0f && e.values[0] <= 1.0f)))
            std::abort();
        for (float v : e.values)
            if (!std::isfinite(v))
                std::abort();
        last = e.time;
    }
    return 0;
}
