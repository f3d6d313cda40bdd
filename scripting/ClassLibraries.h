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

// The name and version an assembly gives itself: the first row of its metadata's Assembly table;
// and the module version ID of its first Module row, which every compile makes anew (two builds of
// one assembly differ in it, and ahead-of-time code runs only with the image it was compiled from).
struct ManagedAssemblyIdentity
{
    std::string name;
    uint16_t major = 0, minor = 0, build = 0, revision = 0;
    bool hasModuleVersionId = false;  // false when the Module row or its GUID entry is missing
    uint8_t moduleVersionId[16] = {};
};
// True, with `identity` filled, when `data` passes ManagedImageProblem and its metadata has an
// Assembly row whose name is a NUL-ended string inside the string heap. False (identity left as
// it was) otherwise, a module without an assembly manifest included. Reads nothing outside `data`.
bool ReadManagedAssemblyIdentity(const uint8_t* data, size_t size, ManagedAssemblyIdentity& identity);
// A module version ID (16 bytes as the GUID heap stores them) as text, the form the runtime
// names images by: "5BA7F9D3-8DD3-467D-8CD3-319F0C59D33A".
std::string ModuleVersionIdText(const uint8_t* guid);
// An assembly name read from a file, fit for a line of the log: at most 128 bytes, every byte
// outside printable ASCII shown as '?'.
std::string PrintableAssemblyName(const std::string& name);

// Checks every class library's file with ManagedImageProblem and holds it to the assembly name
// its metadata gives (the runtime need not run): a whole library under another library's file
// name would make the runtime abort on the AOT module it then finds missing. The bundle records
// no library versions, so only the name is compared. Before the runtime runs, the engine assembly
// ("QuarnEngine.dll" in the first folder), when there and readable, is held to its name too; a
// missing or damaged one is the script assemblies' load to report. Once the runtime runs
// (`runtimeStarted`), every library but mscorlib is also opened as an image by the runtime itself
// and closed again (status checked), which reads its metadata tables. The first damaged, missing
// or misnamed library is logged as an error, 'Loading class library "<path>" failed: <what>'
// ("it is System.Numerics, not Mono.Security"), and false comes back.
bool CheckClassLibraries(const std::vector<EngineString>& folders, bool runtimeStarted);

// The player's runtime start (its PlayerServices' startRuntime): the class libraries'
// files checked, the runtime started (InitializeMono), the libraries opened by it. False, with
// the damaged library named, when one is damaged; false when the runtime would not start.
bool StartPlayerRuntime(const std::vector<EngineString>& folders, const EngineString& configFolder);
