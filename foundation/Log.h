#pragma once

#include <cstdarg>

// The one entry point for errors, warnings, asserts and informational messages.
//
// Two families of failure exist in the engine, and each has its own macro below:
//
// - A programmer mistake (a broken invariant, a call that no correct caller makes) is checked with
//   QUARN_ASSERT. It stays on in every build type, release builds included: the tested builds
//   define NDEBUG, which compiles out the standard assert(), so the engine does not use it. A
//   failed assert is logged as an assert message and handed to the assert handler; a test build
//   installs one that fails the running test; without a handler the process aborts, because the
//   state the mistake left is unknown.
//
// - Bad data or a bad call from outside (a damaged file, a script passing a wrong value) is not a
//   mistake of the engine. It is logged with its fixed text and the operation returns a failure
//   value while keeping its state; QUARN_FAIL_RETURN_IF writes that pattern once.
//
// Messages with a fixed text also carry a fixed line number (ErrorString and friends take
// __LINE__ instead). The line is part of what the console prints, "(Filename:  Line: 307)", and
// what log readers and the tests compare whole; written as a constant it stays the same when the
// source file around the check is edited.
//
// Two other paths leave the log aside:
// - PrintConsole and PrintConsoleLines write console-only text: it reaches the console print hook
//   and standard output, never the script log callback, and has no file or line.
// - The engine ends the process in these places only: the player's start-up failure report
//   (FailStartup: exit(1) after its console lines), the quit a script asks for (exit(0) after the
//   player's clean-up), the crash-handling test call of the scripting API (SIGSEGV or abort), the
//   host layer's own assertion failure (HostAssertionFailure, to standard error, then abort) and
//   a failed QUARN_ASSERT without a handler. LogMessage itself never ends the program, not even
//   for kLogModeFatalReport.

// Mode bits the engine passes.
enum LogMode
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeError2 = 0x11,              // error with bit 0x10
    kLogModeFatalReport = 0x8011,       // out-of-memory report, temporary allocation list error
    kLogModeScriptingLog = 0x44,        // script runtime messages
    kLogModeScriptClassLog = 0x804,     // messages about script classes
    kLogModeWarning = 0x200,
    kLogModeException = 0x20000,
    kLogModeNotAttached = 0x40001,      // "Thread is not attached to scripting runtime"
    kLogModeScriptError = 0x4100,
    kLogModeScriptWarning = 0x4200,
    kLogModeScriptLog = 0x4400,
};

// The type handed to the script log callback.
enum LogType
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

// The type handed to the console print hook (PrintConsole uses 5).
enum ConsoleType
{
    kConsoleError = 0,
    kConsoleAssert = 1,
    kConsoleWarning = 2,
    kConsoleLog = 3,
    kConsolePlain = 5,
};

LogType LogTypeFromMode(int mode);
ConsoleType ConsoleTypeFromMode(int mode);

// Delivers the message before returning; always returns 0. A message logged from inside the log
// on the same thread (for example by the script callback) is dropped.
int LogMessage(const char* message, int errorNum, const char* file, int line, int mode, int instanceID,
               int identifier);
// The same entry with a stack-trace text (managed exceptions): the script log callback receives
// it and the console prints it after the message's newline. Null counts as empty.
int LogMessageWithStackTrace(const char* message, const char* stackTrace, int errorNum, const char* file, int line,
                             int mode, int instanceID, int identifier);

// printf-style console output of type 5.
void PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The console core: the hook first (a result other than 1 ends the call), then standard output.
int PrintConsoleVa(int consoleType, const char* format, va_list args);
// Prints a long text as separate lines of at most maxLength characters (1023 when -1).
void PrintConsoleLines(const char* text, int maxLength);

typedef void (*LogCallback)(const char* message, const char* stackTrace, int logType);
// Null removes it. Without allThreads the callback is only called from the main thread.
void SetLogCallback(LogCallback callback, bool allThreads);

typedef int (*ConsolePrintHook)(int consoleType, const char* format, va_list args);
// Null removes it.
void SetConsolePrintHook(ConsolePrintHook hook);

#define ErrorString(msg) LogMessage((msg), 0, "", __LINE__, kLogModeError, 0, 0)
#define WarningString(msg) LogMessage((msg), 0, "", __LINE__, kLogModeWarning, 0, 0)
#define LogString(msg) LogMessage((msg), 0, "", __LINE__, kLogModeLog, 0, 0)
#define ErrorStringObject(msg, instanceID) LogMessage((msg), 0, "", __LINE__, kLogModeError, (instanceID), 0)

// ----- Programmer mistakes

// Receives a failed QUARN_ASSERT after it was logged: the condition's text and where it sits.
typedef void (*AssertHandler)(const char* condition, const char* file, int line);
// Null restores the default, which repeats the message on standard error and aborts. Test builds install a handler that fails
// the running test and returns, so the test goes on to its end.
void SetAssertHandler(AssertHandler handler);
// Logs "Assertion failed: <condition>" as an assert message with the file and line, then calls
// the handler (or aborts). Called by QUARN_ASSERT; returns only when a handler returns.
void AssertionFailed(const char* condition, const char* file, int line);

// Checks an invariant the engine's own code must keep, in every build type. The condition is
// evaluated exactly once.
#define QUARN_ASSERT(condition) \
    ((condition) ? (void)0 : AssertionFailed(#condition, __FILE__, __LINE__))
// The same with a text saying what went wrong, logged in place of the condition.
#define QUARN_ASSERT_MSG(condition, message) \
    ((condition) ? (void)0 : AssertionFailed((message), __FILE__, __LINE__))

// ----- Bad data and bad calls

// When `condition` holds: logs `message` as an error with an empty file text and the fixed
// `line`, then returns from the calling function, with the value given after the line if any
// (nothing for a void function). The caller's state is left as it was.
//   QUARN_FAIL_RETURN_IF(size > m_BlockSize, "requested larger amount than block size!", 146, nullptr);
#define QUARN_FAIL_RETURN_IF(condition, message, line, ...) \
    do \
    { \
        if (condition) \
        { \
            LogMessage((message), 0, "", (line), kLogModeError, 0, 0); \
            return __VA_ARGS__; \
        } \
    } while (0)
