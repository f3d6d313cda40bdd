#pragma once

#include <map>

#include "core/serialize/CacheReader.h"
#include "foundation/EngineString.h"
#include "foundation/File.h"

// Reads a file through a small cache of blocks (under the label "File"), evicting the least
// recently locked unlocked block when more than the maximum are cached. A locked block is never
// evicted, so the cache may hold more blocks than the maximum while they are all locked.
//
// A block missed right after the one before it (a file read front to back) is filled from a
// read-ahead window: one file read of the next kReadAheadBlocks blocks, from which the following
// blocks are filled without a read of their own. Other misses read just their block.
//
// A file that cannot be opened logs "Could not open file <path> for read"; the reader still
// exists with the length 0 (or the length seen before the open failed) and its reads deliver
// zero bytes.
class FileCacherRead : public CacheReaderBase
{
public:
    // A relative path is joined to the base directory. The file length is taken once, here.
    FileCacherRead(const EngineString& path, size_t cacheBlockSize, size_t maxCachedBlocks);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    // Reads from the file, bypassing the cache. A range past the end of the file logs
    // "m_FileSize - position < size" and is still attempted.
    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(int block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(int block) override;
    size_t GetCacheSize() const override { return m_CacheBlockSize; }
    EngineString GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_FileSize; }

    // Inspection of the cache.
    size_t GetCachedBlockCount() const { return m_CachedBlocks.size(); }
    bool IsBlockCached(int block) const { return m_CachedBlocks.count(block) != 0; }

    static constexpr size_t kReadAheadBlocks = 32;

private:
    struct CacheEntry
    {
        uint8_t* data;
        int block;
        int lockCount;
        uint32_t lastUse;
    };

    void EvictLeastRecentlyUsed();
    size_t BlockBytes(int block) const;
    // Fills data with the block's bytes; returns how many the file delivered.
    size_t FillBlock(int block, uint8_t* data, size_t bytes);

    std::map<int, CacheEntry> m_CachedBlocks;
    size_t m_CacheBlockSize;
    size_t m_MaxCachedBlocks;
    size_t m_FileSize;
    uint32_t m_UseCounter;
    EngineString m_Path;
    File m_File;
    // The read-ahead window (allocated on the first sequential miss): the bytes the file delivered
    // from m_ReadAheadStart on.
    uint8_t* m_ReadAhead;
    size_t m_ReadAheadStart;
    size_t m_ReadAheadBytes;
    int m_LastFilledBlock;
};
