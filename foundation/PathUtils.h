#pragma once

#include "foundation/EngineString.h"

// Path texts ("/"-separated) and the application's standard folders.

// a and b with exactly one "/" between them (slashes at a's end and b's start are merged); when
// either is empty, the other unchanged.
EngineString JoinPath(const EngineString& a, const EngineString& b);
// The text before the last "/"; empty when there is none.
EngineString GetParentPath(const EngineString& path);
// The text after the last "/"; the whole text when there is none.
EngineString GetFileNameFromPath(const EngineString& path);
// path + "." + extension; the path itself when the extension is empty.
EngineString AppendPathNameExtension(const EngineString& path, const EngineString& extension);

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
