/*
 * Gives each event its own copy of the command name: copying, assigning and SetCommandName take
 * their text from DuplicateText, and FreeText returns it under the same memory label, so two
 * events don't free one pointer.
 */
#include "player/NativeEvent.h"

#include <cstring>

#include "foundation/Memory.h"

namespace
{
char* DuplicateText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    // The terminator is counted and copied with the text: "Copy" takes 5 bytes.
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(QUARN_MALLOC(kMemString, size));
    std::memcpy(copy, text, size);
    return copy;
}

void FreeText(char* text)
{
    if (text != nullptr)
        QUARN_FREE(kMemString, text);
}
}

NativeEvent::NativeEvent(const NativeEvent& other)
    : type(other.type), button(other.button), modifiers(other.modifiers), pressure(other.pressure),
      clickCount(other.clickCount), character(other.character), keyCode(other.keyCode),
      commandName(DuplicateText(other.commandName))
{
    mousePosition[0] = other.mousePosition[0];
    mousePosition[1] = other.mousePosition[1];
    delta[0] = other.delta[0];
    delta[1] = other.delta[1];
}

NativeEvent& NativeEvent::operator=(const NativeEvent& other)
{
    if (this == &other)
        return *this;
    // Copy before freeing: the source may share nothing with the target, but a copy first keeps
    // the target whole should the allocation fail.
    char* name = DuplicateText(other.commandName);
    // From here on nothing can fail, as the remaining steps are plain field assignments.
    FreeText(commandName);
    type = other.type;
    mousePosition[0] = other.mousePosition[0];
    mousePosition[1] = other.mousePosition[1];
    delta[0] = other.delta[0];
    delta[1] = other.delta[1];
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    commandName = name;
    return *this;
}

NativeEvent::~NativeEvent()
{
    FreeText(commandName);
}

void NativeEvent::SetCommandName(const char* text)
{
    // Duplicating before freeing lets a caller pass this event's own commandName, or a pointer
    // into it; the other order would read released memory.
    char* name = DuplicateText(text);
    FreeText(commandName);
    commandName = name;
}
