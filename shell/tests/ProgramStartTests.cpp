/*
 * Checks the work done while the program starts: comparing system versions, choosing where console
 * output goes, handing over the command line and registering the script modules. Much of the state
 * involved belongs to the process, such as the home folder, the print hook, the version flags and
 * the plugin list. The console and plugin tests therefore save what they replace and put it back
 * at their end. Callbacks that count or record calls show how often a step ran and in which order.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/CommandLine.h"
#include "foundation/RuntimeCallbacks.h"
#include "platform/host/HostFolders.h"
#include "platform/app/HostAssert.h"
#include "platform/app/HostDevice.h"
#include "shell/Classes/ProgramStart.h"
#include "ShellTestSupport.h"

// Each part between dots is compared as a number: 10 is more than 2, so "4.10" is the later
// version, where a text comparison would put it first. When one version runs out of parts the
// shorter is the lower, so "6" comes before "6.0". Leading zeros do not count.
TEST(ProgramStart, NumericComparisonOrdersVersionsByValue)
{
    EXPECT_EQ(CompareVersionNumeric("4.10", "4.2"), 1);
    EXPECT_EQ(CompareVersionNumeric("4.2", "4.10"), -1);
    EXPECT_EQ(CompareVersionNumeric("6.0", "6.0"), 0);
    EXPECT_EQ(CompareVersionNumeric("6", "6.0"), -1);
    EXPECT_EQ(CompareVersionNumeric("10.0", "7.0"), 1);
    EXPECT_EQ(CompareVersionNumeric("5.1.1", "5.1"), 1);
    EXPECT_EQ(CompareVersionNumeric("007", "7"), 0);
}

TEST(ProgramStart, VersionFlagsFollowTheDevicesSystemVersion)
{
    struct Case
    {
        const char* version;
        bool at42, at50, at60, at70;
    };
    const Case cases[] = {
        {"4.1", false, false, false, false}, {"4.10", true, false, false, false}, {"4.2", true, false, false, false},
        {"5.1.1", true, true, false, false}, {"6.0", true, true, true, false},    {"6.1.3", true, true, true, false},
        {"7.0", true, true, true, true},     {"10.3", true, true, true, true},
    };
    for (const Case& c : cases)
    {
        HostDevice::Current().Facts().systemVersion = c.version;
        // The flags are static and follow the device only when detected, so each case sets the
        // version first and then detects again.
        DetectSystemVersion();
        EXPECT_EQ(SystemVersionFlags::atLeast42, c.at42) << c.version;
        EXPECT_EQ(SystemVersionFlags::atLeast50, c.at50) << c.version;
        EXPECT_EQ(SystemVersionFlags::atLeast60, c.at60) << c.version;
        EXPECT_EQ(SystemVersionFlags::atLeast70, c.at70) << c.version;
    }
}

namespace
{
// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison.
std::string ReadFile(const std::string& path)
{
    std::ifstream f(path);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
}

TEST(ProgramStart, OutputToAFileStaysThereWhileAPipeAlsoGoesToTheSystemLog)
{
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(ChooseConsoleDestination(file));
    std::fclose(file);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The stream takes over the write end and fclose closes it, which leaves only the read end to
    // close by hand.
    FILE* pipeStream = fdopen(fds[1], "w");
    EXPECT_TRUE(ChooseConsoleDestination(pipeStream));
    std::fclose(pipeStream);
    close(fds[0]);

    // The installed hook logs each message into the home's system log, one record a message, and
    // not onto the terminal, which the console prints to as well.
    char home[] = "/tmp/quarn-syslog-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    const std::string saved = GetHostHomeDirectory();
    SetHostHomeDirectory(home);
    const std::string logPath = std::string(home) + "/Library/Logs/Quarn.log";
    EXPECT_EQ(logPath, HostSystemLogPath());
    // Text still buffered must leave before descriptor 2 is redirected, or it would end up in the
    // captured file.
    std::fflush(stderr);
    char errPath[] = "/tmp/quarn-stderr-XXXXXX";
    const int errFd = mkstemp(errPath);
    ASSERT_GE(errFd, 0);
    // Keeps the real standard error for the way back. Use no ASSERT until it is restored: leaving
    // the test early would keep descriptor 2 on the temporary file.
    const int savedErr = dup(2);
    dup2(errFd, 2);
    PrintConsole("probe %d\n", 42);
    PrintConsole("probe %d\n", 43);
    const std::string log = ReadFile(logPath);
    // Where no log can be kept (a folder in its place), the records go to standard error.
    std::filesystem::remove(logPath);
    std::filesystem::create_directory(logPath);
    // The added "/." leads to the same folder by a different path text, so the log's path now ends
    // at the directory just made, which cannot be opened for writing.
    SetHostHomeDirectory(std::string(home) + "/.");
    PrintConsole("probe %d\n", 44);
    std::fflush(stderr);
    dup2(savedErr, 2);
    close(savedErr);
    close(errFd);
    // The hook goes before the home folder is put back, so no later message reaches the log of the
    // real home.
    SetConsolePrintHook(nullptr);
    SetHostHomeDirectory(saved);
    const std::string errors = ReadFile(errPath);
    unlink(errPath);
    std::filesystem::remove_all(home);
    const std::string pid = std::to_string(getpid());
    EXPECT_EQ("Quarn[" + pid + "] probe 42\nQuarn[" + pid + "] probe 43\n", log);
    EXPECT_EQ("Quarn[" + pid + "] probe 44\n", errors);
}

namespace
{
int g_InitCalls = 0;
void CountInit()
{
    ++g_InitCalls;
}
// Runs during static initialisation, so the callback is registered before any test starts; the
// variable exists only to make the call.
const int s_Registered = RegisterRuntimeCallbacks(0, &CountInit, nullptr, 0);
}

TEST(ProgramStart, HandingOverTheCommandLineTwiceInitialisesTheRuntimeOnce)
{
    char arg0[] = "Quarn";
    char arg1[] = "-batchmode";
    char* argv[] = {arg0, arg1, nullptr};
    EXPECT_EQ(HandOverCommandLine(2, argv), 1);
    // The second call reports the same result as the first, yet the callback has run only once.
    EXPECT_EQ(HandOverCommandLine(2, argv), 1);
    EXPECT_EQ(g_InitCalls, 1);
    EXPECT_FALSE(IsInteractiveSession());
    (void)s_Registered;
}

namespace
{
// Both recorders append to this one list, so the order between modules and symbols can be checked
// too.
std::vector<std::string> g_Registrations;
// One call with every module: the runtime's own registration switches to ahead-of-time-only
// execution first.
void RecordModules(const ScriptingModuleRecord* modules, size_t count)
{
    g_Registrations.push_back("modules");
    for (size_t i = 0; i < count; ++i)
        g_Registrations.push_back(std::string("module ") + modules[i].assembly);
}
void RecordSymbol(const char* name, const void*)
{
    g_Registrations.push_back(std::string("symbol ") + name);
}
}

TEST(ProgramStart, ModulesRegisterScriptsFirstAndMscorlibLastThenThePluginFunctions)
{
    void* info = nullptr;
    // As linked: ours and the class libraries in another order, two of the seven missing.
    const ScriptingModuleRecord linked[] = {
        {"mscorlib", &info},  {"Mono.Security", &info}, {"QuarnEngine", &info},
        {"System", &info},    {"System.Xml", &info},    {"Assembly-CSharp", &info},
        {"System.Core", &info},
    };
    // The plugin functions a game registered, in its order; a name registered again keeps its place.
    const std::vector<NativePluginEntry> registered = NativePlugins();
    NativePlugins().clear();
    RegisterNativePlugin("second", &info);
    RegisterNativePlugin("first", &info);
    // A different pointer from the first registration, so the check below can tell that the later
    // function replaced the earlier one.
    RegisterNativePlugin("second", linked);
    GyroscopeInUse = true;
    const ScriptingRegistrar recorder = {&RecordModules, &RecordSymbol};
    EXPECT_EQ(RegisterScriptingModules(linked, 7, recorder), 7u);
    // The single "modules" entry shows one call for all seven. Mono.Security and System.Xml have
    // no place in the fixed order, so they follow mscorlib as they were linked.
    const std::vector<std::string> expected = {
        "modules",            "module Assembly-CSharp", "module System.Core",   "module System",
        "module QuarnEngine", "module mscorlib",        "module Mono.Security", "module System.Xml",
        "symbol second",      "symbol first",
    };
    EXPECT_EQ(g_Registrations, expected);
    ASSERT_EQ(NativePlugins().size(), 2u);
    EXPECT_EQ(NativePlugins()[0].function, (const void*)linked);
    EXPECT_FALSE(GyroscopeInUse);
    NativePlugins() = registered;
}
