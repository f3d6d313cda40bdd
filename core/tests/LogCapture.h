#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/Log.h"

// Captures everything printed to the console while alive (the print hook returns 0, so nothing
// reaches standard output). A logged message arrives as its console line.
class LogCapture
{
public:
    LogCapture()
    {
        Lines().clear();
        SetConsolePrintHook(&Hook);
    }
    ~LogCapture() { SetConsolePrintHook(nullptr); }

    const std::vector<std::string>& lines() const { return Lines(); }

    // The console line of a message logged without error number from `line` with an empty file.
    static std::string LoggedLine(const std::string& message, int line)
    {
        return message + "\n \n(Filename:  Line: " + std::to_string(line) + ")\n\n";
    }

private:
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }

    static int Hook(int, const char* format, va_list args)
    {
        va_list copy;
        va_copy(copy, args);
        int size = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        std::string text(size > 0 ? (size_t)size : 0, '\0');
        std::vsnprintf(text.data(), text.size() + 1, format, args);
        Lines().push_back(text);
        return 0;
    }
};
