// Container bytes through a cached web stream in pieces whose sizes come from the input: the
// disk-cache file streams (LZMA and stored), their writes into the temporary folder, the CRC over
// the written files, the move into the cache and the fall-back to memory when the cache is full.
// Input: as WebStreamFuzzFeed.h reads it, and bit 1 of byte 1 makes the cache report no free
// space.
//
// The cache is a stand-in of this target: a folder made fresh for each input and removed after it,
// in the fuzz stage's state folder of this run ($QUARN_FUZZ_STATE_DIR), or else under the working
// directory with the process id in its name. Its name is the same in every run of the stage: the
// cache's path compares feed the fuzzer's mutations.
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "foundation/File.h"
#include "foundation/Log.h"
#include "foundation/PathUtils.h"
#include "foundation/WebStreamDiskCache.h"
#include "foundation/fuzz/WebStreamFuzzFeed.h"

namespace
{
EngineString g_Root;
int g_TemporaryCount = 0;
bool g_CacheFull = false;

EngineString TemporaryFolder()
{
    char name[32];
    std::snprintf(name, sizeof(name), "Temp/%d", ++g_TemporaryCount);
    const EngineString folder = JoinPath(g_Root, name);
    return CreateDirectoryRecursive(folder) ? folder : EngineString();
}

int64_t FreeBytes()
{
    return g_CacheFull ? 0 : (int64_t)1 << 40;
}

bool FreeSpace(int64_t)
{
    return !g_CacheFull;
}

EngineString CacheFolder(bool create)
{
    const EngineString folder = JoinPath(g_Root, "Shared");
    if (create && !CreateDirectoryRecursive(folder))
        return EngineString();
    return folder;
}

EngineString EntryName(const EngineString&, int)
{
    return "entry";
}

uint32_t WriteEntryInfo(const EngineString& folder, const std::vector<EngineString>& names)
{
    EngineString text = "-1\n0\n3\n";
    for (const EngineString& name : names)
        text += name + "\n";
    return WriteBytesToFile(text.data(), text.size(), JoinPath(folder, "__info")) ? (uint32_t)text.size() : 0;
}

void AddEntry(const EngineString&, uint32_t)
{
}

// Each input logs its errors and the "cached to" line; the fuzzer's own output stays readable.
int Quiet(int, const char*, va_list)
{
    return 0;
}

WebStreamCacheServices MakeServices()
{
    WebStreamCacheServices services;
    services.getTemporaryFolder = TemporaryFolder;
    services.getFreeBytes = FreeBytes;
    services.freeSpace = FreeSpace;
    services.getCacheFolder = CacheFolder;
    services.getEntryName = EntryName;
    services.writeEntryInfo = WriteEntryInfo;
    services.addEntry = AddEntry;
    return services;
}
const WebStreamCacheServices g_Services = MakeServices();
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* state = std::getenv("QUARN_FUZZ_STATE_DIR");
    if (state != nullptr && state[0] != '\0')
        g_Root = JoinPath(state, "WebStreamDiskCacheFuzz.cache");
    else
    {
        char cwd[4096];
        if (getcwd(cwd, sizeof(cwd)) == nullptr)
            return 0;
        char name[64];
        std::snprintf(name, sizeof(name), "WebStreamDiskCacheFuzz.cache.%d", (int)getpid());
        g_Root = JoinPath(cwd, name);
    }
    SetConsolePrintHook(Quiet);
    SetWebStreamCacheServices(&g_Services);
    // No decoding thread: the feed runs each pass itself, so the same input decodes alike in every
    // run.
    SetWebStreamDecodeInSteps(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || g_Root.empty())
        return 0;
    g_CacheFull = (data[1] & 2) != 0;
    FeedWebStreamFuzzInput(data, size, "http://127.0.0.1/fuzz.quarnweb");
    // Temporary folders go with their stream; the moved entry and the counters go here, so every
    // input starts from an empty cache.
    DeleteFileOrDirectory(g_Root);
    g_TemporaryCount = 0;
    return 0;
}
