/*
 * Answers where the bundle, documents and caches folders lie, working the path out anew on each
 * call. An override wins over the chosen home, and the home over the executable's location. One
 * mutex guards this state; the public functions take it, so the helpers they call must not lock it
 * again.
 */
#include "platform/host/HostFolders.h"

#include <limits.h>
#include <unistd.h>

#include <mutex>

namespace
{
std::mutex g_Mutex;
std::string g_Home;            // empty: derived from the executable
// Indexed by the HostFolder value: a new enumerator needs both arrays and the loop in
// ClearHostFolderOverrides to grow.
bool g_HasOverride[3];
std::string g_Override[3];

std::string ParentOf(const std::string& path)
{
    // Works on the text alone: "/a/b" gives "/a", and "/a" gives "/".
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string ExecutableFolder()
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
    {
        if (getcwd(buffer, sizeof(buffer)) == nullptr)
            return ".";
        return buffer;
    }
    // readlink writes no terminator; the size passed to it left one byte free for this.
    buffer[length] = 0;
    return ParentOf(buffer);
}

std::string Join(const std::string& a, const char* b)
{
    if (!a.empty() && a.back() == '/')
        return a + b;
    return a + "/" + b;
}

// Called with the mutex held.
std::string HomeLocked()
{
    if (!g_Home.empty())
        return g_Home;
    return ParentOf(ExecutableFolder());
}
}

std::string GetHostFolder(HostFolder folder)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    int index = (int)folder;
    // The flag decides, not the text, so an empty override is returned as it is.
    if (g_HasOverride[index])
        return g_Override[index];
    switch (folder)
    {
        case HostFolder::kBundle:
            return g_Home.empty() ? ExecutableFolder() : Join(g_Home, "Quarn.app");
        case HostFolder::kDocuments:
            return Join(HomeLocked(), "Documents");
        case HostFolder::kCaches:
            return Join(HomeLocked(), "Library/Caches");
    }
    return std::string();
}

void SetHostHomeDirectory(const std::string& home)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Home = home;
    // Stops at one character so that a home of "/" survives.
    while (g_Home.size() > 1 && g_Home.back() == '/')
        g_Home.pop_back();
}

std::string GetHostHomeDirectory()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return HomeLocked();
}

void SetHostFolderOverride(HostFolder folder, const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_HasOverride[(int)folder] = true;
    g_Override[(int)folder] = path;
}

void ClearHostFolderOverrides()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    for (int i = 0; i < 3; ++i)
    {
        g_HasOverride[i] = false;
        g_Override[i].clear();
    }
}
