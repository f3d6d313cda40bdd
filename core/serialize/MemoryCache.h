#pragma once

#include <cstddef>
#include <cstdint>

#include "core/serialize/CacheReader.h"
#include "core/serialize/CacheWriter.h"
#include "foundation/DynamicArray.h"

// A byte source and a byte sink over one growable byte array in memory, in blocks of 256 bytes
// handed out straight from the array, so block cursors read and write without copying except
// across block borders. Neither owns the array; it must outlive them. One thread at a time.

// Reads the array's bytes; the array must not change while the reader is used.
class MemoryCacheReader : public CacheReaderBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit MemoryCacheReader(dynamic_array<uint8_t>& buffer) : m_Buffer(buffer), m_LockCount(0) {}

    // Copies size bytes at position; the range must lie in the array.
    void DirectRead(void* destination, size_t position, size_t size) override;
    // Block i spans [256 i, min(256 i + 256, size)); both bounds are null for a block at or past the
    // end.
    void LockCacheBlock(int block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(int block) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kBlockSize; }
    EngineString GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Buffer.size(); }
    void* GetAddressOfMemory() override { return m_Buffer.data(); }

    int GetLockCount() const { return m_LockCount; }

private:
    dynamic_array<uint8_t>& m_Buffer;
    int m_LockCount;
};

// Fills the array. While writing, its size is a multiple of 256 at least as large as the data
// written (blocks are handed out whole; growth at least doubles the capacity); CompleteWriting
// cuts it to the exact length and trims the allocation. Locking a block may move the array's
// memory, so only the block locked last is valid.
class MemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit MemoryCacheWriter(dynamic_array<uint8_t>& buffer) : m_Buffer(buffer), m_LockCount(0) {}

    // Sets the array's size to the total, then trims owned memory to exactly that. Always true.
    bool CompleteWriting(size_t size) override;
    // Grows the array to cover block i whole; start and end bound the block.
    int LockCacheBlock(int block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(int block) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kBlockSize; }
    EngineString GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Buffer.size(); }

    int GetLockCount() const { return m_LockCount; }

private:
    dynamic_array<uint8_t>& m_Buffer;
    int m_LockCount;
};
