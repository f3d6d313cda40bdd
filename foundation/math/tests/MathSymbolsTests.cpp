// The maths contract that routines never allocate, lock or log, checked where it is decided: the
// undefined symbols of the maths objects in the built foundation library. Curves (their key
// arrays) and the focused hull (the caller's output vector) may allocate through the labelled
// allocator, but they too neither lock nor log.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// The library lies at <build>/foundation/ next to the test executable's <build>/bin/.
std::string FoundationLibraryPath()
{
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0)
        return std::string();
    exe[n] = 0;
    std::string path(exe);
    path = path.substr(0, path.rfind('/'));  // <build>/bin
    path = path.substr(0, path.rfind('/'));  // <build>
    return path + "/foundation/libquarn_foundation.a";
}

// Undefined symbols (demangled) per archive member; every member with any symbol has an entry.
std::map<std::string, std::vector<std::string>> UndefinedSymbols(const std::string& archive)
{
    std::map<std::string, std::vector<std::string>> result;
    const std::string command = "nm -A -C '" + archive + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char line[4096];
    while (fgets(line, sizeof(line), pipe))
    {
        // "<archive>:<member>:<value or blanks> <type> <symbol>"
        std::string text(line);
        const size_t memberStart = archive.size() + 1;
        const size_t memberEnd = text.find(':', memberStart);
        if (text.compare(0, archive.size(), archive) != 0 || memberEnd == std::string::npos)
            continue;
        std::vector<std::string>& undefined = result[text.substr(memberStart, memberEnd - memberStart)];
        const size_t u = text.find(" U ", memberEnd);
        if (u == std::string::npos)
            continue;
        std::string symbol = text.substr(u + 3);
        while (!symbol.empty() && (symbol.back() == '\n' || symbol.back() == ' '))
            symbol.pop_back();
        undefined.push_back(symbol);
    }
    pclose(pipe);
    return result;
}

bool StartsWith(const std::string& s, const char* prefix)
{
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool IsAllocation(const std::string& s)
{
    return s == "malloc" || s == "calloc" || s == "realloc" || s == "free" || s == "posix_memalign" ||
           s == "aligned_alloc" || StartsWith(s, "operator new") || StartsWith(s, "operator delete") ||
           StartsWith(s, "AllocateWithLabel") || StartsWith(s, "ReallocateWithLabel") ||
           StartsWith(s, "FreeWithLabel") || StartsWith(s, "AllocateForNewWithLabel");
}

bool IsLockOrLog(const std::string& s)
{
    return StartsWith(s, "pthread_") || StartsWith(s, "Mutex::") || s == "__cxa_guard_acquire" ||
           StartsWith(s, "LogMessage") || StartsWith(s, "PrintConsole") || s == "printf" || s == "puts" ||
           s == "fprintf" || s == "fwrite" || s == "vprintf";
}
}  // namespace

TEST(MathSymbols, MathsNeverAllocatesLocksOrLogs)
{
    const std::string archive = FoundationLibraryPath();
    ASSERT_EQ(access(archive.c_str(), R_OK), 0) << "no foundation library at " << archive;
    const auto symbols = UndefinedSymbols(archive);
    ASSERT_FALSE(symbols.empty()) << "nm gave nothing for " << archive;

    const std::set<std::string> pure = { "Vector3.cpp.o",   "Quaternion.cpp.o",          "Matrix3x3.cpp.o",
                                         "Matrix4x4.cpp.o", "VertexKernelsScalar.cpp.o", "VertexKernelsSSE.cpp.o",
                                         "AABB.cpp.o",      "Intersection.cpp.o",        "Frustum.cpp.o",
                                         "Gradient.cpp.o" };
    const std::set<std::string> allocating = { "AnimationCurve.cpp.o", "FocusedHull.cpp.o" };

    int checked = 0;
    for (const auto& [member, undefined] : symbols)
    {
        const bool isPure = pure.count(member) != 0;
        if (!isPure && allocating.count(member) == 0)
            continue;
        ++checked;
        for (const std::string& s : undefined)
        {
            EXPECT_FALSE(IsLockOrLog(s)) << member << " references " << s;
            if (isPure)
            {
                EXPECT_FALSE(IsAllocation(s)) << member << " references " << s;
            }
        }
    }
    EXPECT_EQ(checked, (int)(pure.size() + allocating.size())) << "maths objects missing from " << archive;
}
