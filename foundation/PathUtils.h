#pragma once

#include <string>

// Path texts ("/"-separated) and the application's standard folders.

// a and b with exactly one "/" between them (slashes at a's end and b's start are merged); when
// either is empty, the other unchanged.
std::string JoinPath(const std::string& a, const std::string& b);
// The text before the last "/"; empty when there is none.
std::string GetParentPath(const std::string& path);
// The text after the last "/"; the whole text when there is none.
std::string GetFileNameFromPath(const std::string& path);
// path + "." + extension; the path itself when the extension is empty.
std::string AppendPathNameExtension(const std::string& path, const std::string& extension);

// Creates the folder and any missing parents (permissions 0755). True when the folder exists
// afterwards; false when a regular file is in the way or a creation failed.
bool CreateDirectoryRecursive(const std::string& path);

// The application bundle's "Data" folder.
std::string GetAppDataPath();
// The "Raw" folder inside the data folder.
std::string GetStreamingAssetsPath();
// The application's documents folder, created with its parents when missing; empty when the
// platform has no such folder or it cannot be created.
std::string GetPersistentDataPath();
// The application's caches folder, created the same way; empty on failure.
std::string GetTemporaryCachePath();
