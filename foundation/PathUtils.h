#pragma once

#include <cstddef>
#include <vector>

#include "foundation/EngineString.h"

// Path texts ("/"-separated) and the application's standard folders.

// a and b joined by one separator: when a ends with "/" and b begins with "/", b's first "/" is
// dropped (only that one: "a//" + "//b" gives "a///b"); when neither has one, a "/" is inserted;
// otherwise they are concatenated. When either is empty, the other unchanged.
EngineString JoinPath(const EngineString& a, const EngineString& b);
// The text before the last "/"; empty when there is none.
EngineString GetParentPath(const EngineString& path);
// The text after the last "/"; the whole text when there is none.
EngineString GetFileNameFromPath(const EngineString& path);
// path + "." + extension; the path itself when the extension is empty.
EngineString AppendPathNameExtension(const EngineString& path, const EngineString& extension);
// The text after the last "." of the last path component, without the dot; empty when that
// component has no ".".
EngineString GetFileExtension(const EngineString& path);
// The text before the last "."; the whole path when there is no "." or the last "/" comes after it.
EngineString DeletePathNameExtension(const EngineString& path);
// The non-empty pieces of text[0, length) between separator characters, in order.
std::vector<EngineString> SplitText(const char* text, size_t length, char separator);
// The path unchanged: "/" is the only separator on this platform. The start-up passes absolute
// paths through it before reading files, so a platform with another separator converts here.
EngineString ConvertPathSeparators(const EngineString& path);

// Creates the folder and any missing parents (permissions 0755). True when the folder exists
// afterwards; false when a regular file is in the way or a creation failed.
bool CreateDirectoryRecursive(const EngineString& path);

// The application bundle's "Data" folder.
EngineString GetAppDataPath();
// The "Raw" folder inside the data folder.
EngineString GetStreamingAssetsPath();
// The application's documents folder, created with its parents when missing; empty when the
// platform has no such folder or it cannot be created.
EngineString GetPersistentDataPath();
// The application's caches folder, created the same way; empty on failure.
EngineString GetTemporaryCachePath();
