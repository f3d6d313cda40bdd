/*
 * Writes failures and log records to standard error and flushes after each one; the variadic
 * logger only packs its arguments for the va_list version.
 */
#include "platform/host/app/HostAssert.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

void HostAssertionFailure(const char* function, const char* file, int line, const char* description)
{
    std::fprintf(stderr, "*** Assertion failure in %s, %s:%d: %s\n", function, file, line, description);
    std::fflush(stderr);
    std::abort();
}

void HostLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    HostLogv(format, args);
    va_end(args);
}

void HostLogv(const char* format, va_list args)
{
    // Holds at most 4095 bytes of message plus the terminator: vsnprintf cuts a longer one instead
    // of overrunning.
    char text[4096];
    std::vsnprintf(text, sizeof(text), format, args);
    std::string line = text;
    // One record per call: a trailing line end of the message is the record's own.
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    std::fprintf(stderr, "Quarn[%d] %s\n", (int)getpid(), line.c_str());
    std::fflush(stderr);
}
