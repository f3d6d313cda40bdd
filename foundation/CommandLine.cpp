#include "foundation/CommandLine.h"

#include "foundation/StringUtils.h"

namespace
{
int g_Argc = 0;
const char* const* g_Argv = nullptr;
bool g_BatchMode = false;
bool g_Automated = false;

// Index of the first argument that is "-" + name, or -1.
int FindSwitch(const std::string& name)
{
    std::string wanted = "-" + name;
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
    g_Argc = argv != nullptr ? argc : 0;
    g_Argv = argv;
    g_BatchMode = HasCommandLineArgument("batchmode");
    g_Automated = HasCommandLineArgument("automated");
}

bool HasCommandLineArgument(const std::string& name)
{
    return FindSwitch(name) >= 0;
}

std::vector<std::string> GetValuesForCommandLineArgument(const std::string& name)
{
    std::vector<std::string> values;
    int index = FindSwitch(name);
    if (index < 0)
        return values;
    for (int i = index + 1; i < g_Argc && g_Argv[i] != nullptr && g_Argv[i][0] != '-'; ++i)
        values.push_back(g_Argv[i]);
    return values;
}

std::string GetFirstValueForCommandLineArgument(const std::string& name)
{
    std::vector<std::string> values = GetValuesForCommandLineArgument(name);
    return values.empty() ? std::string() : values[0];
}

bool IsInteractiveSession()
{
    return !g_BatchMode && !g_Automated;
}
