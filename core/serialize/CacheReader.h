#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/EngineString.h"

// A byte source read in fixed-size blocks. A block is locked while a cursor reads from it and
// stays valid (its bytes do not move) until it is unlocked. Used by one thread at a time.
class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() {}

    // Copies size bytes at an absolute position straight into destination.
    virtual void DirectRead(void* destination, size_t position, size_t size) = 0;
    // Makes block i available: start is its first byte, end the end of its valid bytes.
    virtual void LockCacheBlock(int block, uint8_t** start, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int block) = 0;
    // The block size in bytes.
    virtual size_t GetCacheSize() const = 0;
    // A name for messages.
    virtual EngineString GetPathName() const = 0;
    // The total number of bytes.
    virtual size_t GetFileLength() const = 0;
    // The address of the whole data when it is one piece of memory. Readers that are not log
    // "GetAddressOfMemory called on CacheReaderBase which does not support it" and return null.
    virtual void* GetAddressOfMemory();
};

// Reads a list of memory blocks of equal size (the last one may be short). The blocks are not
// owned and must outlive the reader.
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t* const* blocks, size_t size, size_t blockSize);

    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(int block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(int block) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    EngineString GetPathName() const override { return "none"; }
    size_t GetFileLength() const override { return m_Size; }
    void* GetAddressOfMemory() override { return m_Blocks[0]; }

private:
    uint8_t* const* m_Blocks;
    size_t m_Size;
    size_t m_BlockSize;
};
