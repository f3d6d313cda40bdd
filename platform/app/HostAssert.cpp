#include "platform/app/HostAssert.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>

#include "platform/host/HostFolders.h"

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

namespace
{
std::mutex g_SystemLogMutex;
int g_SystemLogFd = -1;
std::string g_SystemLogOpenedFor;
constexpr off_t kSystemLogRotateBytes = 4 << 20;

// The log of the current home, opened once per home; -1 when it cannot be used.
int SystemLogLocked()
{
    const std::string path = HostSystemLogPath();
    if (path == g_SystemLogOpenedFor)
        return g_SystemLogFd;
    if (g_SystemLogFd >= 0)
        close(g_SystemLogFd);
    g_SystemLogFd = -1;
    g_SystemLogOpenedFor = path;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > kSystemLogRotateBytes)
        std::rename(path.c_str(), (path + ".1").c_str());
    // Never follows a link and never waits on a pipe: only a regular file is a log.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0)
        return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(fd);
        return -1;
    }
    g_SystemLogFd = fd;
    return fd;
}
}

std::string HostSystemLogPath()
{
    return GetHostHomeDirectory() + "/Library/Logs/Quarn.log";
}

void HostLogv(const char* format, va_list args)
{
    char text[4096];
    std::vsnprintf(text, sizeof(text), format, args);
    std::string line = text;
    // One record per call: a trailing line end of the message is the record's own.
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    char prefix[32];
    std::snprintf(prefix, sizeof(prefix), "Quarn[%d] ", (int)getpid());
    const std::string record = prefix + line + "\n";
    std::lock_guard<std::mutex> lock(g_SystemLogMutex);
    const int fd = SystemLogLocked();
    // One write a record: appends of one record never interleave with another process's.
    if (fd >= 0 && write(fd, record.data(), record.size()) == (ssize_t)record.size())
        return;
    std::fputs(record.c_str(), stderr);
    std::fflush(stderr);
}
