// The download cache's entry info reader ("__info": marker, last-use time, names) over arbitrary
// file contents.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/File.h"
#include "foundation/PathUtils.h"
#include "player/CachingManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string folder;
    if (folder.empty())
    {
        char pattern[] = "/tmp/quarn-cacheinfo-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "/tmp";
    }
    const EngineString path(folder.c_str());
    WriteBytesToFile(data, size, JoinPath(path, "__info"));
    (void)ReadEntryInfo(path);
    return 0;
}
