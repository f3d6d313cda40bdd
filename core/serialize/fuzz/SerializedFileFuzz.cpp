// Fuzz target of the serialized-file reader: the input is one file held in memory blocks, as the
// player reads main data and levels. The header and metadata are validated by opening; every
// object of the table is then read into a fresh object of its class (the core's classes are
// registered; others take the "cannot produce" path) and deleted again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/EngineRuntime.h"
#include "core/Object.h"
#include "core/serialize/SerializedFile.h"
#include "foundation/Log.h"

namespace
{
int Silent(int, const char*, va_list)
{
    return 0;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartEngineRuntime();
    // The reader's messages for bad files are expected here by the thousand.
    SetConsolePrintHook(&Silent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t blockSize = kSerializedFileMemoryBlockSize;
    const size_t blockCount = size / blockSize + 1;
    std::vector<std::vector<uint8_t>> storage(blockCount, std::vector<uint8_t>(blockSize));
    std::vector<uint8_t*> blocks(blockCount);
    for (size_t i = 0; i < blockCount; ++i)
    {
        const size_t at = i * blockSize;
        if (at < size)
            std::memcpy(storage[i].data(), data + at, size - at < blockSize ? size - at : blockSize);
        blocks[i] = storage[i].data();
    }

    SerializedFile file;
    if (!file.InitializeMemoryBlocks("fuzz.assets", blocks.data(), size, 0, 0))
        return 0;
    for (size_t i = 0; i < file.GetObjectCount(); ++i)
    {
        Object* object = nullptr;
        file.ReadObject(file.GetObjectInfo(i).pathID, 0, kCreateObjectDefault, false, object);
        DeleteObject(object);
    }
    return 0;
}
