#pragma once

#include <cstdarg>

// Stands for the platform's assertion handler: a failed assertion of the application shell is a
// programming error. Prints "*** Assertion failure in <function>, <file>:<line>: <description>"
// to standard error and ends the process abnormally (abort).
[[noreturn]] void HostAssertionFailure(const char* function, const char* file, int line, const char* description);

// Stands for the platform's system log: one line "Quarn[<pid>] <text>" on standard error.
void HostLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void HostLogv(const char* format, va_list args);
