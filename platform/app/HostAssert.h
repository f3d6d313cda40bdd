#pragma once

#include <cstdarg>
#include <string>

// Stands for the platform's assertion handler: a failed assertion of the application shell is a
// programming error. Prints "*** Assertion failure in <function>, <file>:<line>: <description>"
// to standard error and ends the process abnormally (abort).
[[noreturn]] void HostAssertionFailure(const char* function, const char* file, int line, const char* description);

// Stands for the platform's system log: one record "Quarn[<pid>] <text>" a call, appended to the
// home's Library/Logs/Quarn.log (made when missing; a log over 4 MiB when first opened in a run is
// moved to Quarn.log.1 first). The console already shows each message on a terminal or a pipe, so
// the system log keeps its copy out of the terminal, as the device's does. Only when the log
// cannot be opened (no home, a folder that cannot be written, something other than a regular
// file in its place) do the records go to standard error, so nothing is lost. Thread-safe.
void HostLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void HostLogv(const char* format, va_list args);
// The system log's file for the current home: <home>/Library/Logs/Quarn.log.
std::string HostSystemLogPath();
