#pragma once

#include <cstdarg>

// The one entry point for errors, warnings, asserts and informational messages.
//
// Two families of failure exist in the engine: an assert is a programmer mistake; bad data or a
// bad call is logged here with its fixed text and the operation returns a failure value while
// keeping its state. Nothing here ends the program.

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
