/*
 * Turns an object into a flat byte vector and back: writing goes to separate memory blocks that
 * are then joined, and reading presents the bytes as a single block, succeeding when the walk used
 * exactly the bytes given.
 */
#include "core/serialize/ObjectBytes.h"

#include <algorithm>
#include <cstring>

#include "core/Object.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/serialize/CacheWriter.h"

std::vector<uint8_t> WriteObjectBytes(Object& object, uint32_t options)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWriteTransfer transfer(writer, options);
    object.SerializeWrite(transfer);
    transfer.Complete();
    std::vector<uint8_t> bytes(writer.GetFileLength());
    const size_t block = BlockMemoryCacheWriter::kBlockSize;
    // The last block may be only partly filled, so the copy stops at the total length.
    for (size_t offset = 0; offset < bytes.size(); offset += block)
        std::memcpy(bytes.data() + offset, writer.GetCacheBlocks()[offset / block], std::min(block, bytes.size() - offset));
    return bytes;
}

bool ReadObjectBytes(Object& object, const std::vector<uint8_t>& bytes, uint32_t options)
{
    // Bytes of a whole number of 4-byte words are read in place (most streams are);
    // others go through one block padded to the reader's multiple of 4.
    std::vector<uint8_t> padded;
    uint8_t* data = const_cast<uint8_t*>(bytes.data());
    size_t blockSize = bytes.size();
    if (bytes.empty() || bytes.size() % 4 != 0)
    {
        // Rounds up to a multiple of 256: 10 bytes give 256, 257 give 512, and max turns the 0 of
        // an empty vector into one full block. The reader still gets the true length, so padding
        // never counts as data.
        blockSize = std::max<size_t>(256, (bytes.size() + 255) & ~size_t(255));
        padded.assign(blockSize, 0);
        if (!bytes.empty())
            std::memcpy(padded.data(), bytes.data(), bytes.size());
        data = padded.data();
    }
    uint8_t* blocks[1] = {data};
    MemoryCacherReadBlocks reader(blocks, bytes.size(), blockSize);
    BinaryReadTransfer transfer(options);
    transfer.GetCursor().Init(reader, 0, bytes.size());
    object.SerializeRead(transfer);
    const bool error = transfer.GetCursor().HasError();
    const size_t consumed = transfer.GetCursor().Finish();
    return !error && consumed == bytes.size();
}
