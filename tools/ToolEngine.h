#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/EngineRuntime.h"
#include "foundation/Log.h"

// The engine as a command-line tool runs it: this thread as the main thread, the memory manager,
// the start callbacks and every engine class registered and initialised for the object's
// lifetime, torn down in reverse order at its end. One per process, on the main thread.
class ToolEngine
{
public:
    ToolEngine() { StartEngineRuntime(); }
    ~ToolEngine() { StopEngineRuntime(); }
    ToolEngine(const ToolEngine&) = delete;
    ToolEngine& operator=(const ToolEngine&) = delete;
};

// Keeps what the engine prints to its console (the managed runtime's start-up lines, say) in
// `text` instead of printing it, from construction until Stop or destruction, so a tool can show
// it only in a failure report. One at a time, on the main thread.
class ConsoleTextCapture
{
public:
    explicit ConsoleTextCapture(std::string& text)
    {
        Target() = &text;
        SetConsolePrintHook(&Keep);
    }
    ~ConsoleTextCapture() { Stop(); }
    void Stop()
    {
        if (Target() == nullptr)
            return;
        SetConsolePrintHook(nullptr);
        Target() = nullptr;
    }
    ConsoleTextCapture(const ConsoleTextCapture&) = delete;
    ConsoleTextCapture& operator=(const ConsoleTextCapture&) = delete;

private:
    static std::string*& Target()
    {
        static std::string* text = nullptr;
        return text;
    }
    static int Keep(int, const char* format, va_list args)
    {
        char buffer[2048];
        std::vsnprintf(buffer, sizeof(buffer), format, args);
        if (Target() != nullptr)
            *Target() += buffer;
        return 0;
    }
};
