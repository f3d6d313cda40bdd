#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "foundation/Log.h"

// Captures everything the console prints while it lives (through the console print hook, which
// answers 0 so nothing reaches standard output). Logged messages appear in their console form:
// the message, then " \n(Filename: <file> Line: <line>)\n\n".
class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        s_Current = this;
        SetConsolePrintHook(&Hook);
    }
    ~ConsoleCapture()
    {
        SetConsolePrintHook(nullptr);
        s_Current = nullptr;
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const std::string& Text() const { return m_Text; }
    void Clear() { m_Text.clear(); }

    // The number of logged messages.
    int MessageCount() const { return Count("\n(Filename: "); }
    // How often the message was logged with an empty file text and the given line.
    int CountMessage(const std::string& message, long line) const
    {
        return Count(message + " \n(Filename:  Line: " + std::to_string(line) + ")");
    }
    // How often the message was logged, whatever its source line.
    int CountMessage(const std::string& message) const { return Count(message + " \n(Filename: "); }
    // True when exactly one message was logged and it was this one.
    bool LoggedOnly(const std::string& message) const { return MessageCount() == 1 && CountMessage(message) == 1; }

    int Count(const std::string& needle) const
    {
        int count = 0;
        for (std::string::size_type at = m_Text.find(needle); at != std::string::npos;
             at = m_Text.find(needle, at + needle.size()))
            ++count;
        return count;
    }

private:
    static int Hook(int consoleType, const char* format, va_list args)
    {
        if (s_Current == nullptr)
            return 1;
        va_list copy;
        va_copy(copy, args);
        int length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (length > 0)
        {
            std::string text((size_t)length + 1, '\0');
            std::vsnprintf(text.data(), text.size(), format, args);
            text.resize((size_t)length);
            s_Current->m_Text += text;
        }
        return 0;
    }

    std::string m_Text;
    static inline ConsoleCapture* s_Current = nullptr;
};
