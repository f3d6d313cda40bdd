/*
 * Serves blocks straight from the caller's memory: locking hands out a pointer without copying,
 * while a direct read gathers a run that may span several blocks.
 */
#include "core/serialize/CacheReader.h"

#include <cstring>

#include "foundation/Log.h"

void* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t* const* blocks, size_t size, size_t blockSize)
    : m_Blocks(blocks), m_Size(size), m_BlockSize(blockSize)
{
}

void MemoryCacherReadBlocks::LockCacheBlock(int block, uint8_t** start, uint8_t** end)
{
    size_t offset = (size_t)block * m_BlockSize;
    // With 250 bytes in blocks of 100, block 2 has 50 valid bytes. The block list needs an entry
    // for the index even when no bytes are left.
    size_t left = offset < m_Size ? m_Size - offset : 0;
    *start = m_Blocks[block];
    *end = *start + (left < m_BlockSize ? left : m_BlockSize);
}

void MemoryCacherReadBlocks::DirectRead(void* destination, size_t position, size_t size)
{
    if (size == 0)
        return;
    uint8_t* out = (uint8_t*)destination;
    size_t end = position + size;
    // Using end - 1 keeps a run that stops on a boundary out of the next block.
    for (size_t block = position / m_BlockSize; block <= (end - 1) / m_BlockSize; ++block)
    {
        size_t blockBegin = block * m_BlockSize;
        size_t from = position > blockBegin ? position : blockBegin;
        size_t to = end < blockBegin + m_BlockSize ? end : blockBegin + m_BlockSize;
        std::memcpy(out + (from - position), m_Blocks[block] + (from - blockBegin), to - from);
    }
}
