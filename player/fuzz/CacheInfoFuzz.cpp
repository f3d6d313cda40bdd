// The download cache's entry info reader ("__info": marker, last-use time, names) over arbitrary
// file contents.
#include <cstddef>
#include <cstdint>

#include "foundation/File.h"
#include "foundation/PathUtils.h"
#include "platform/host/fuzz/FuzzScratchFolder.h"
#include "player/CachingManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzScratchFolder folder("quarn-cacheinfo-fuzz-");
    const EngineString path(folder.Folder().c_str());
    WriteBytesToFile(data, size, JoinPath(path, "__info"));
    (void)ReadEntryInfo(path);
    return 0;
}
