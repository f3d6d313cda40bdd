#pragma once

#include <string>

// Stand-in for the device's bundle query and folder search.
//
// The folders keep the sandbox shape of the device: the application bundle <home>/Quarn.app, the
// documents folder <home>/Documents and the caches folder <home>/Library/Caches. Until a home is
// set, the bundle is the folder that holds the running executable and the home is its parent.
// Nothing here creates a folder; callers make sure a folder exists before writing into it.
// Limitations: the executable's folder comes from /proc/self/exe (Linux); when that cannot be read
// the bundle is the current directory. Dependencies: the C++ standard library and POSIX only.
// The getters and setters are safe to call from any thread.

enum class HostFolder
{
    kBundle,
    kDocuments,
    kCaches,
};

// The absolute folder path without a trailing "/"; empty when the folder was overridden to none.
std::string GetHostFolder(HostFolder folder);

// Selects the home the three folders derive from (the player's "--home DIR"); an empty text goes
// back to the executable's home. Overrides stay in force.
void SetHostHomeDirectory(const std::string& home);
std::string GetHostHomeDirectory();

// Replaces one folder, for tests; an empty path stands for a platform that has no such folder.
void SetHostFolderOverride(HostFolder folder, const std::string& path);
// Drops every override.
void ClearHostFolderOverrides();
