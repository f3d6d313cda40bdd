#include "foundation/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "foundation/Thread.h"

namespace
{
// Installed from the main thread and read from any thread without a lock; atomics keep the reads
// well defined without costing anything on the read side.
std::atomic<LogCallback> g_LogCallback{nullptr};
std::atomic<bool> g_LogCallbackAllThreads{false};
std::atomic<ConsolePrintHook> g_ConsolePrintHook{nullptr};
std::atomic<AssertHandler> g_AssertHandler{nullptr};

// Set while the thread is inside the log writer: a message logged from there (by the script
// callback, or by an allocation the writer makes) is dropped instead of recursing.
thread_local bool t_InsideLogWriter = false;

// The console stream, looked up on first use and kept.
FILE* ConsoleStream()
{
    static FILE* const stream = stdout;
    return stream;
}

int PrintConsoleTyped(int consoleType, const char* format, ...) __attribute__((format(printf, 2, 3)));
int PrintConsoleTyped(int consoleType, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = PrintConsoleVa(consoleType, format, args);
    va_end(args);
    return result;
}
}

LogType LogTypeFromMode(int mode)
{
    if (mode & 0x20000)
        return kLogTypeException;
    if (mode & 0x102951)
        return kLogTypeError;
    if (mode & 0x2)
        return kLogTypeAssert;
    if (mode & 0x1280)
        return kLogTypeWarning;
    return kLogTypeLog;
}

ConsoleType ConsoleTypeFromMode(int mode)
{
    if (mode & 0x404)
        return kConsoleLog;
    if (mode & 0x280)
        return kConsoleWarning;
    if (mode & 0x2)
        return kConsoleAssert;
    return kConsoleError;
}

int LogMessage(const char* message, int errorNum, const char* file, int line, int mode, int instanceID,
               int identifier)
{
    return LogMessageWithStackTrace(message, "", errorNum, file, line, mode, instanceID, identifier);
}

int LogMessageWithStackTrace(const char* message, const char* stackTrace, int errorNum, const char* file, int line,
                             int mode, int instanceID, int identifier)
{
    LogType logType = LogTypeFromMode(mode);

    if (t_InsideLogWriter)
        return 0;
    t_InsideLogWriter = true;

    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";
    if (stackTrace == nullptr)
        stackTrace = "";

    LogCallback callback = g_LogCallback.load(std::memory_order_acquire);
    if (callback != nullptr &&
        (g_LogCallbackAllThreads.load(std::memory_order_relaxed) || Thread::CurrentThreadIsMainThread()))
        callback(message, stackTrace, (int)logType);

    // The message, a newline, then the stack trace. Built on the stack when it fits, so that
    // logging works when the heap is exhausted (the out-of-memory report logs).
    char small[2048];
    std::string large;
    const char* consoleText = small;
    size_t length = std::strlen(message);
    size_t traceLength = std::strlen(stackTrace);
    if (length + traceLength + 2 <= sizeof(small))
    {
        std::memcpy(small, message, length);
        small[length] = '\n';
        std::memcpy(small + length + 1, stackTrace, traceLength);
        small[length + 1 + traceLength] = '\0';
    }
    else
    {
        try
        {
            large.reserve(length + traceLength + 1);
            large.assign(message, length);
            large += '\n';
            large += stackTrace;
            consoleText = large.c_str();
        }
        catch (const std::bad_alloc&)
        {
            consoleText = message;
        }
    }

    int consoleType = (int)ConsoleTypeFromMode(mode);
    if (errorNum != 0)
        PrintConsoleTyped(consoleType, "%s \n(Error: %li Filename: %s Line: %li)\n\n", consoleText, (long)errorNum,
                          file, (long)line);
    else
        PrintConsoleTyped(consoleType, "%s \n(Filename: %s Line: %li)\n\n", consoleText, file, (long)line);

    t_InsideLogWriter = false;
    return 0;
}

int PrintConsoleVa(int consoleType, const char* format, va_list args)
{
    ConsolePrintHook hook = g_ConsolePrintHook.load(std::memory_order_acquire);
    if (hook != nullptr)
    {
        // The hook consumes its own copy: the arguments are needed again when it answers 1.
        va_list hookArgs;
        va_copy(hookArgs, args);
        int result = hook(consoleType, format, hookArgs);
        va_end(hookArgs);
        if (result != 1)
            return result;
    }

    FILE* stream = ConsoleStream();
    if (stream == nullptr)
        return 0;
    va_list printArgs;
    va_copy(printArgs, args);
    vfprintf(stream, format, printArgs);
    va_end(printArgs);
    fflush(stream);
    return 0;
}

void PrintConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintConsoleVa(kConsolePlain, format, args);
    va_end(args);
}

void PrintConsoleLines(const char* text, int maxLength)
{
    if (text == nullptr)
        return;
    size_t limit = maxLength < 0 ? 1023 : (size_t)maxLength;
    if (limit == 0)
        return;

    auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
    const char* p = text;
    while (isBreak(*p))
        ++p;

    std::string piece;
    while (*p != '\0')
    {
        const char* end = p;
        while (*end != '\0' && !isBreak(*end) && (size_t)(end - p) < limit)
            ++end;
        piece.assign(p, end);
        PrintConsole("%s\n", piece.c_str());
        p = end;
        if (isBreak(*p))
        {
            while (isBreak(*p))
                ++p;
        }
    }
}

void SetLogCallback(LogCallback callback, bool allThreads)
{
    g_LogCallbackAllThreads.store(allThreads, std::memory_order_relaxed);
    g_LogCallback.store(callback, std::memory_order_release);
}

void SetConsolePrintHook(ConsolePrintHook hook)
{
    g_ConsolePrintHook.store(hook, std::memory_order_release);
}

void SetAssertHandler(AssertHandler handler)
{
    g_AssertHandler.store(handler, std::memory_order_release);
}

void AssertionFailed(const char* condition, const char* file, int line)
{
    const std::string message = std::string("Assertion failed: ") + (condition != nullptr ? condition : "");
    LogMessage(message.c_str(), 0, file, line, kLogModeAssert, 0, 0);
    AssertHandler handler = g_AssertHandler.load(std::memory_order_acquire);
    if (handler == nullptr)
    {
        // The console may be hooked or buffered: the last words go to standard error as well.
        std::fprintf(stderr, "%s (%s:%d)\n", message.c_str(), file != nullptr ? file : "", line);
        std::fflush(stderr);
        std::abort();
    }
    handler(condition, file, line);
}
