#pragma once

#include <vector>

#include "foundation/EngineString.h"

// The process's command line as main received it. A switch is written with a leading "-" and
// matched without regard to ASCII letter case. argv is kept, not copied: it must outlive every
// query (main's arguments do).

// Keeps the arguments and records whether "-batchmode" or "-automated" is among them.
void SetupCommandLine(int argc, const char* const* argv);

// True when some argument equals "-" + name in any letter case.
bool HasCommandLineArgument(const EngineString& name);
// The arguments after the first "-" + name, up to the next argument that starts with "-".
std::vector<EngineString> GetValuesForCommandLineArgument(const EngineString& name);
// The first of those values, or empty.
EngineString GetFirstValueForCommandLineArgument(const EngineString& name);

// The arguments as kept (count in argc); null and 0 before SetupCommandLine.
const char* const* GetCommandLineArguments(int& argc);

// False when the command line held "-batchmode" or "-automated".
bool IsInteractiveSession();
