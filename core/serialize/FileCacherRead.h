#pragma once

#include <vector>

#include "core/serialize/CacheReader.h"
#include "foundation/EngineString.h"
#include "foundation/File.h"

// Reads a file through a small cache of blocks (under the label "File"), evicting the least
// recently locked unlocked block when more than the maximum are cached. A locked block is never
// evicted, so the cache may hold more blocks than the maximum while they are all locked.
//
// A block missed right after the one before it (a file read front to back) is filled from a
// read-ahead window: one file read of the next kReadAheadBlocks blocks, from which the following
// blocks are taken without a read of their own. Other misses read just their block. A whole block
// the window holds is handed out in place, within the window. When the window moves on, such
// blocks leave the cache; a locked one keeps its bytes where they are, and the window reads into
// another buffer (the reader keeps at most the buffers that hold locked blocks, and one more).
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
    bool IsBlockCached(int block) const { return FindEntry(block) != nullptr; }

    static constexpr size_t kReadAheadBlocks = 32;

private:
    struct CacheEntry
    {
        uint8_t* data;
        int block;
        int lockCount;
        uint32_t lastUse;
        // The window buffer the data lies in, or -1 for a block of its own.
        int window;
    };
    struct WindowBuffer
    {
        uint8_t* data;
        // Cache entries whose data lies in the buffer.
        int users;
    };

    // The cached entry of the block, or null.
    CacheEntry* FindEntry(int block);
    const CacheEntry* FindEntry(int block) const;
    // Drops the entry (its data already released); entries do not keep their places.
    void EraseEntry(CacheEntry* entry);
    void EvictLeastRecentlyUsed();
    // The block's bytes in place in the read-ahead window (read ahead first when the block follows
    // the last one filled), or null when the window does not hold the whole block.
    uint8_t* TakeFromWindow(int block);
    // Reads the window from the block on; the blocks handed out from it before go first.
    void ReadAhead(int block);
    // Drops the unlocked cache entries that lie in a window buffer.
    void ReleaseWindowBlocks();
    // Forgets the entry's data: frees its own block, or counts it out of its window buffer.
    void ReleaseEntryData(const CacheEntry& entry);
    size_t BlockBytes(int block) const;
    // Fills data with the block's bytes; returns how many the file delivered.
    size_t FillBlock(int block, uint8_t* data, size_t bytes);

    // A handful at most (the maximum, and the blocks locked beyond it): a plain list, in no order.
    std::vector<CacheEntry> m_CachedBlocks;
    size_t m_CacheBlockSize;
    size_t m_MaxCachedBlocks;
    size_t m_FileSize;
    uint32_t m_UseCounter;
    EngineString m_Path;
    File m_File;
    // The read-ahead window (allocated on the first sequential miss): the bytes the file delivered
    // from m_ReadAheadStart on.
    uint8_t* m_ReadAhead;
    // Every window buffer made (freed with the reader), and the one m_ReadAhead is.
    std::vector<WindowBuffer> m_Windows;
    int m_CurrentWindow;
    size_t m_ReadAheadStart;
    size_t m_ReadAheadBytes;
    int m_LastFilledBlock;
};
