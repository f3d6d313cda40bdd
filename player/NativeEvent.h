#pragma once

#include <cstdint>

// One input event of the immediate-mode GUI: what the mouse emulation fills from the touches,
// what the GUI code reads and edits during its passes, and what a managed QuarnEngine.Event wraps.
// A value: copies duplicate the command-name text, assignment frees the target's old text first,
// destruction frees it. The field order is the record's layout; nothing outside reads it by
// offset. Main thread.
struct NativeEvent
{
    enum Type
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kKeyUp = 5,
        kScrollWheel = 6,
        kRepaint = 7,
        kLayout = 8,
        kIgnore = 11,
        kUsed = 12,
    };

    int32_t type = kIgnore;
    float mousePosition[2] = {0.0f, 0.0f};
    float delta[2] = {0.0f, 0.0f};
    int32_t button = 0;
    int32_t modifiers = 0;
    float pressure = 0.0f;
    int32_t clickCount = 0;
    uint16_t character = 0;
    uint16_t keyCode = 0;
    // Owned zero-terminated UTF-8 text, or null.
    char* commandName = nullptr;

    NativeEvent() = default;
    NativeEvent(const NativeEvent& other);
    NativeEvent& operator=(const NativeEvent& other);
    ~NativeEvent();

    // The command name, or the empty text when there is none.
    const char* GetCommandName() const { return commandName != nullptr ? commandName : ""; }
    // Replaces the command name with a private copy of `text` (null: none).
    void SetCommandName(const char* text);
};
