/*
 * Serves 256-byte windows straight out of one byte array: the reader clips the last window to the
 * data, while the writer grows the array by whole blocks and cuts it to length at the end.
 */
#include "core/serialize/MemoryCache.h"

#include <algorithm>
#include <cstring>

void MemoryCacheReader::DirectRead(void* destination, size_t position, size_t size)
{
    // An empty array may have no memory, and memcpy must not be given a null pointer even for zero
    // bytes.
    if (size != 0)
        std::memcpy(destination, m_Buffer.data() + position, size);
}

void MemoryCacheReader::LockCacheBlock(int block, uint8_t** start, uint8_t** end)
{
    const size_t begin = (size_t)block * kBlockSize;
    if (begin < m_Buffer.size())
    {
        *start = m_Buffer.data() + begin;
        *end = *start + std::min(m_Buffer.size() - begin, kBlockSize);
    }
    else
    {
        *start = nullptr;
        *end = nullptr;
    }
    ++m_LockCount;
}

int MemoryCacheWriter::LockCacheBlock(int block, uint8_t** start, uint8_t** end)
{
    const size_t needed = (size_t)block * kBlockSize + kBlockSize;
    if (needed > m_Buffer.size())
    {
        // Locking block 2 needs 768 bytes: with a capacity of 512 the array reserves max(768,
        // 1024) = 1024, so block 3 then fits without a move.
        if (needed > m_Buffer.capacity())
            m_Buffer.reserve(std::max(needed, m_Buffer.capacity() * 2));
        m_Buffer.resize_uninitialized(needed);
    }
    *start = m_Buffer.data() + (size_t)block * kBlockSize;
    *end = *start + kBlockSize;
    return ++m_LockCount;
}

bool MemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Buffer.resize_uninitialized(size);
    m_Buffer.shrink_to_fit();
    return true;
}
