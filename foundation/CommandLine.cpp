/*
 * Answers switch queries by scanning the argument array that SetupCommandLine stores. Nothing is
 * parsed ahead except the two flags behind IsInteractiveSession, which are fixed at setup.
 */
#include "foundation/CommandLine.h"

#include "foundation/StringUtils.h"

namespace
{
int g_Argc = 0;
const char* const* g_Argv = nullptr;
bool g_BatchMode = false;
bool g_Automated = false;

// Index of the first argument that is "-" + name, or -1.
int FindSwitch(const EngineString& name)
{
    EngineString wanted = "-" + name;
    for (int i = 0; i < g_Argc; ++i)
    {
        if (g_Argv[i] != nullptr && CompareStringsNoCase(g_Argv[i], wanted.c_str()) == 0)
            return i;
    }
    return -1;
}
}

void SetupCommandLine(int argc, const char* const* argv)
{
    // A null argv forces the count to 0, so the scans never touch it. Both globals must be set
    // before the flag lookups below, which read them through FindSwitch.
    g_Argc = argv != nullptr ? argc : 0;
    g_Argv = argv;
    g_BatchMode = HasCommandLineArgument("batchmode");
    g_Automated = HasCommandLineArgument("automated");
}

const char* const* GetCommandLineArguments(int& argc)
{
    argc = g_Argc;
    return g_Argv;
}

bool HasCommandLineArgument(const EngineString& name)
{
    return FindSwitch(name) >= 0;
}

std::vector<EngineString> GetValuesForCommandLineArgument(const EngineString& name)
{
    std::vector<EngineString> values;
    int index = FindSwitch(name);
    if (index < 0)
        return values;
    // For "-files a b -log" the values of "files" are a and b. A negative number such as "-5" also
    // ends the list.
    for (int i = index + 1; i < g_Argc && g_Argv[i] != nullptr && g_Argv[i][0] != '-'; ++i)
        values.push_back(g_Argv[i]);
    return values;
}

EngineString GetFirstValueForCommandLineArgument(const EngineString& name)
{
    // A missing switch and a switch without values both give an empty string;
    // HasCommandLineArgument tells them apart.
    std::vector<EngineString> values = GetValuesForCommandLineArgument(name);
    return values.empty() ? EngineString() : values[0];
}

bool IsInteractiveSession()
{
    return !g_BatchMode && !g_Automated;
}
