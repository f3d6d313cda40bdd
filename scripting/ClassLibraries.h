#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/EngineString.h"

// The class libraries a player's runtime loads (mscorlib and every library the engine and script
// assemblies reach), checked before the runtime is handed them. In full-AOT mode the runtime
// aborts the process on a library it cannot load (naming the module that referred to it, not
// the file), so a damaged one is found here first, named, and the start ends normally.

// The class libraries, as cmake/QuarnManaged.cmake's QUARN_CLASS_LIBRARIES lists them (the
// player links an AOT module of each).
extern const char* const kClassLibraryNames[8];

// The file the runtime loads for class library `name` ("System") when started over `folders`
// (the first is its root): mscorlib from "<root>/mono/4.5/"; any other from the first folder that
// holds "<name>.dll", else from "<root>/mono/4.5/". Empty when `folders` is empty.
EngineString ClassLibraryPath(const std::vector<EngineString>& folders, const char* name);

// Empty when `data` holds a whole managed image as far as its headers tell: the DOS and PE
// headers, the section table, the CLI header and the metadata root with its stream headers, each
// inside the file, the metadata's table and string streams present, and the tables (their sizes
// from their row counts) inside their stream. Cell values are not read. Otherwise what is wrong,
// in a few words ("cut short", "not a managed image", ...). Reads nothing outside `data`.
std::string ManagedImageProblem(const uint8_t* data, size_t size);

// Checks every class library's file with ManagedImageProblem (the runtime need not run); once the
// runtime runs (`runtimeStarted`), every library but mscorlib is also opened as an image by the
// runtime itself and closed again (status checked), which reads its metadata tables. The first
// damaged or missing library is logged as an error, 'Loading class library "<path>" failed: <what>',
// and false comes back.
bool CheckClassLibraries(const std::vector<EngineString>& folders, bool runtimeStarted);

// The player's runtime start (its PlayerServices' startRuntime): the class libraries'
// files checked, the runtime started (InitializeMono), the libraries opened by it. False, with
// the damaged library named, when one is damaged; false when the runtime would not start.
bool StartPlayerRuntime(const std::vector<EngineString>& folders, const EngineString& configFolder);
