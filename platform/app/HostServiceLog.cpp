/*
 * Formats each line once and adds it to the journal before handing it to the sink or, with none
 * set, to standard output.
 */
#include "platform/app/HostServiceLog.h"

#include <cstdarg>
#include <cstdio>

namespace
{
HostServiceLogSink g_Sink = nullptr;
std::vector<std::string> g_Journal;
}

void HostServiceLog(const char* service, const char* format, ...)
{
    // Text beyond 2047 bytes is cut; the service prefix is added afterwards and does not count.
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    std::string line = std::string("host ") + service + ": " + text;
    g_Journal.push_back(line);
    if (g_Sink != nullptr)
    {
        g_Sink(line);
        return;
    }
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void SetHostServiceLogSink(HostServiceLogSink sink)
{
    g_Sink = sink;
}

const std::vector<std::string>& HostServiceJournal()
{
    return g_Journal;
}

void ClearHostServiceJournal()
{
    g_Journal.clear();
}
