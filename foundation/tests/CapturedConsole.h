#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Log.h"

// Swallows console output for the lifetime of the object and keeps each printed text, from any
// thread. Only one may exist at a time.
class CapturedConsole
{
public:
    CapturedConsole()
    {
        Lines().clear();
        SetConsolePrintHook(Hook);
    }
    ~CapturedConsole() { SetConsolePrintHook(nullptr); }

    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> lock(Guard());
        return Lines();
    }

    // The console text LogMessage prints for a message without error number or file.
    static std::string LogText(const std::string& message, int line)
    {
        return message + "\n \n(Filename:  Line: " + std::to_string(line) + ")\n\n";
    }

private:
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static std::mutex& Guard()
    {
        static std::mutex mutex;
        return mutex;
    }
    static int Hook(int, const char* format, va_list args)
    {
        char text[2048];
        vsnprintf(text, sizeof(text), format, args);
        std::lock_guard<std::mutex> lock(Guard());
        Lines().push_back(text);
        return 0;
    }
};
