#pragma once

#include <string>
#include <string_view>

#include "foundation/tests/ConsoleCapture.h"

// Console capture with questions about logged messages. A logged message appears as one console
// entry: the message, "\n \n(Filename: <file> Line: <line>)\n\n".
class CapturedLog : public ConsoleCapture
{
public:
    // The number of logged messages (console prints without a source line are not counted).
    int MessageCount() const { return (int)CountContaining("\n(Filename: "); }
    // How often the message was logged with an empty file text and the given line.
    int CountMessage(std::string_view message, int line) const { return (int)Count(LogLine(std::string(message), line)); }
    // How often the message was logged, whatever its source line.
    int CountMessage(std::string_view message) const
    {
        const std::string head = std::string(message) + "\n \n(Filename: ";
        int count = 0;
        for (const Entry& entry : entries())
            count += entry.text.compare(0, head.size(), head) == 0;
        return count;
    }
    // True when exactly one message was logged and it was this one.
    bool LoggedOnly(std::string_view message) const { return MessageCount() == 1 && CountMessage(message) == 1; }
    void Clear() { clear(); }
};
