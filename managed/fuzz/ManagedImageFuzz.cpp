// Arbitrary bytes as a class library's file: the start-up check of its headers, sections,
// metadata root, streams and table extents (ManagedImageProblem), and the reading of the name
// and version its Assembly row gives (ReadManagedAssemblyIdentity), must read nothing outside
// the bytes, whatever they hold. The runtime is not started: the check runs before it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "scripting/ClassLibraries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool whole = ManagedImageProblem(data, size).empty();
    ManagedAssemblyIdentity identity;
    const bool named = ReadManagedAssemblyIdentity(data, size, identity);
    // A name is read only from an image the headers' check passes.
    if (named && !whole)
        std::abort();
    if (named && PrintableAssemblyName(identity.name).size() > 128)
        std::abort();
    return 0;
}
