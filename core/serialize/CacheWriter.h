#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/DynamicArray.h"
#include "foundation/EngineString.h"
#include "foundation/MemoryLabel.h"

// A byte sink written in fixed-size blocks; blocks are created on demand, so writing never fails.
// Used by one thread at a time.
class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() {}

    // The final number of bytes written; true when the data were kept.
    virtual bool CompleteWriting(size_t size) = 0;
    // Makes block i exist (creating it and those before it); start and end bound it. Returns the
    // number of locks now held.
    virtual int LockCacheBlock(int block, uint8_t** start, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int block) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual EngineString GetPathName() const = 0;
    // The size given to CompleteWriting.
    virtual size_t GetFileLength() const = 0;
    // Writers that are not one piece of memory log
    // "GetAddressOfMemory called on CacheWriterBase which does not support it" and return null.
    virtual void* GetAddressOfMemory();
};

// A growing list of 256-byte blocks (alignment 16) under one memory label. Data already written
// never move. The blocks are owned and freed with the writer.
class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit BlockMemoryCacheWriter(MemoryLabel label);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Records the size and keeps size ÷ 256 + 1 blocks, freeing those beyond. Always true.
    bool CompleteWriting(size_t size) override;
    int LockCacheBlock(int block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(int block) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kBlockSize; }
    EngineString GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Size; }

    // The block addresses, valid until the next lock of a new block or the writer's end; a
    // MemoryCacherReadBlocks reads them back.
    uint8_t* const* GetCacheBlocks() const { return m_Blocks.data(); }
    size_t GetCacheBlockCount() const { return m_Blocks.size(); }

private:
    size_t m_Size;
    int m_LockCount;
    MemoryLabel m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};
