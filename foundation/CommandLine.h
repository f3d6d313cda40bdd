#pragma once

#include <string>
#include <vector>

// The process's command line as main received it. A switch is written with a leading "-" and
// matched without regard to ASCII letter case. argv is kept, not copied: it must outlive every
// query (main's arguments do).

// Keeps the arguments and records whether "-batchmode" or "-automated" is among them.
void SetupCommandLine(int argc, const char* const* argv);

// True when some argument equals "-" + name in any letter case.
bool HasCommandLineArgument(const std::string& name);
// The arguments after the first "-" + name, up to the next argument that starts with "-".
std::vector<std::string> GetValuesForCommandLineArgument(const std::string& name);
// The first of those values, or empty.
std::string GetFirstValueForCommandLineArgument(const std::string& name);

// False when the command line held "-batchmode" or "-automated".
bool IsInteractiveSession();
