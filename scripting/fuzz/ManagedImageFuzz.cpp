// Arbitrary bytes as a class library's file: the start-up check of its headers, sections,
// metadata root, streams and table extents (ManagedImageProblem) must read nothing outside the
// bytes, whatever they hold. The runtime is not started: the check runs before it.
#include <cstddef>
#include <cstdint>

#include "scripting/ClassLibraries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)ManagedImageProblem(data, size);
    return 0;
}
