/*
 * Serves file blocks from a short list of cache entries, whose bytes lie either in an allocation
 * of their own or inside a read-ahead buffer. A lock looks for the entry first; on a miss it makes
 * room, tries to hand out the block in place from the window, and otherwise fills a separate
 * block. A buffer's user count tells how many entries point into it, and it may be overwritten
 * only at zero. The number of the last filled block decides whether a miss is sequential and moves
 * the window. Lock and unlock calls must be paired, because a locked entry is never evicted.
 */
#include "core/serialize/FileCacherRead.h"

#include <cstring>

#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/StringUtils.h"

// The last filled block starts at -2, so block 0 does not count as sequential: a first miss on it
// reads one block, and a miss on block 1 then opens the window.
FileCacherRead::FileCacherRead(const EngineString& path, size_t cacheBlockSize, size_t maxCachedBlocks)
    : m_CacheBlockSize(cacheBlockSize), m_MaxCachedBlocks(maxCachedBlocks), m_FileSize(0), m_UseCounter(0),
      m_Path(MakeAbsolutePath(path)), m_ReadAhead(nullptr), m_CurrentWindow(-1), m_ReadAheadStart(0), m_ReadAheadBytes(0),
      m_LastFilledBlock(-2)
{
    m_CachedBlocks.reserve(maxCachedBlocks + 2);
    m_FileSize = (size_t)::GetFileLength(m_Path);
    // The reader reports the failure in its own words.
    if (!m_File.Open(m_Path, kReadPermission, kFileFlagSilentReturnOnOpenFail))
        LogMessage(FormatString("Could not open file %s for read", m_Path.c_str()).c_str(), 0, "", __LINE__,
                   kLogModeError, 0, 0);
}

FileCacherRead::~FileCacherRead()
{
    // Entries inside a window have no allocation of their own; their bytes go with the buffers
    // freed below.
    for (CacheEntry& entry : m_CachedBlocks)
        if (entry.window < 0)
            FreeWithLabel(entry.data, kMemFile);
    m_CachedBlocks.clear();
    for (WindowBuffer& buffer : m_Windows)
        FreeWithLabel(buffer.data, kMemFile);
    m_File.Close();
}

FileCacherRead::CacheEntry* FileCacherRead::FindEntry(int block)
{
    for (CacheEntry& entry : m_CachedBlocks)
        if (entry.block == block)
            return &entry;
    return nullptr;
}

const FileCacherRead::CacheEntry* FileCacherRead::FindEntry(int block) const
{
    for (const CacheEntry& entry : m_CachedBlocks)
        if (entry.block == block)
            return &entry;
    return nullptr;
}

void FileCacherRead::EraseEntry(CacheEntry* entry)
{
    // The last entry moves into the gap, so pointers to entries do not survive this call, and a
    // loop by index must look at the same place again.
    if (entry != &m_CachedBlocks.back())
        *entry = m_CachedBlocks.back();
    m_CachedBlocks.pop_back();
}

// The last block may be short and blocks past the end are empty: with 256-byte blocks and a file
// of 1000 bytes, block 3 starts at 768 and has 232 bytes, and block 4 has 0.
size_t FileCacherRead::BlockBytes(int block) const
{
    size_t begin = (size_t)block * m_CacheBlockSize;
    if (block < 0 || begin >= m_FileSize)
        return 0;
    size_t left = m_FileSize - begin;
    return left < m_CacheBlockSize ? left : m_CacheBlockSize;
}

void FileCacherRead::LockCacheBlock(int block, uint8_t** start, uint8_t** end)
{
    CacheEntry* found = FindEntry(block);
    if (found == nullptr)
    {
        // Evicts nothing when all entries are locked; the list then grows past the maximum.
        if (m_CachedBlocks.size() >= m_MaxCachedBlocks)
            EvictLeastRecentlyUsed();
        CacheEntry entry;
        entry.block = block;
        entry.lockCount = 0;
        entry.lastUse = 0;
        size_t bytes = BlockBytes(block);
        // Only a full block can be used in place. A short last block gets its own allocation,
        // where the rest can be zeroed.
        entry.data = bytes == m_CacheBlockSize ? TakeFromWindow(block) : nullptr;
        // Must follow TakeFromWindow, which may read ahead and switch the current window.
        entry.window = entry.data != nullptr ? m_CurrentWindow : -1;
        if (entry.window >= 0)
            m_Windows[entry.window].users += 1;
        else
        {
            entry.data = (uint8_t*)QUARN_MALLOC(kMemFile, m_CacheBlockSize);
            size_t got = bytes ? FillBlock(block, entry.data, bytes) : 0;
            // Bytes the file did not deliver read as zeros rather than as stale memory.
            if (got < m_CacheBlockSize)
                std::memset(entry.data + got, 0, m_CacheBlockSize - got);
        }
        m_CachedBlocks.push_back(entry);
        found = &m_CachedBlocks.back();
    }
    CacheEntry& entry = *found;
    // The counter rises with every lock, so the lowest lastUse marks the entry locked longest ago.
    entry.lastUse = ++m_UseCounter;
    entry.lockCount += 1;
    *start = entry.data;
    *end = entry.data + BlockBytes(block);
}

void FileCacherRead::ReleaseEntryData(const CacheEntry& entry)
{
    if (entry.window < 0)
        FreeWithLabel(entry.data, kMemFile);
    else
        m_Windows[entry.window].users -= 1;
}

void FileCacherRead::ReleaseWindowBlocks()
{
    for (size_t i = 0; i < m_CachedBlocks.size();)
    {
        CacheEntry& entry = m_CachedBlocks[i];
        if (entry.window >= 0 && entry.lockCount == 0)
        {
            ReleaseEntryData(entry);
            EraseEntry(&entry);
        }
        else
            ++i;
    }
}

void FileCacherRead::ReadAhead(int block)
{
    // From here on the user counts stand for locked blocks alone, so a count of zero means that no
    // caller holds a pointer into that buffer.
    ReleaseWindowBlocks();
    // The current buffer while no locked block lies in it, else one no block lies in, else a new one.
    int chosen = m_CurrentWindow >= 0 && m_Windows[m_CurrentWindow].users == 0 ? m_CurrentWindow : -1;
    for (int i = 0; chosen < 0 && i < (int)m_Windows.size(); ++i)
        if (m_Windows[i].users == 0)
            chosen = i;
    if (chosen < 0)
    {
        uint8_t* data = (uint8_t*)QUARN_MALLOC(kMemFile, kReadAheadBlocks * m_CacheBlockSize);
        if (data == nullptr)
            return;
        // Growing the list moves the descriptors, not the buffers, so pointers to locked blocks
        // stay good.
        m_Windows.push_back(WindowBuffer{data, 0});
        chosen = (int)m_Windows.size() - 1;
    }
    m_CurrentWindow = chosen;
    m_ReadAhead = m_Windows[chosen].data;
    const size_t begin = (size_t)block * m_CacheBlockSize;
    // Both callers pass a block that starts inside the file, so this cannot wrap below zero.
    const size_t left = m_FileSize - begin;
    const size_t window = kReadAheadBlocks * m_CacheBlockSize;
    const size_t want = left < window ? left : window;
    m_ReadAheadStart = begin;
    m_ReadAheadBytes = m_File.Read((int64_t)begin, m_ReadAhead, want);
}

// Reading front to back with 256-byte blocks, a miss on block 1 reads 8192 bytes, which are blocks
// 1 to 32. Blocks 2 to 32 then come from the window, and block 33 moves it on.
uint8_t* FileCacherRead::TakeFromWindow(int block)
{
    const size_t begin = (size_t)block * m_CacheBlockSize;
    const bool inWindow = m_ReadAhead != nullptr && begin >= m_ReadAheadStart &&
                          begin - m_ReadAheadStart < m_ReadAheadBytes;
    if (!inWindow && block == m_LastFilledBlock + 1 && m_File.IsOpen())
        ReadAhead(block);
    // A window cut short by a partial read may hold just the start of the block; null then sends
    // the caller to FillBlock, which copies what is there.
    if (m_ReadAhead == nullptr || begin < m_ReadAheadStart || begin - m_ReadAheadStart > m_ReadAheadBytes ||
        m_ReadAheadBytes - (begin - m_ReadAheadStart) < m_CacheBlockSize)
        return nullptr;
    m_LastFilledBlock = block;
    return m_ReadAhead + (begin - m_ReadAheadStart);
}

size_t FileCacherRead::FillBlock(int block, uint8_t* data, size_t bytes)
{
    const size_t begin = (size_t)block * m_CacheBlockSize;
    // Taken before m_LastFilledBlock is overwritten on the next line, or the test would always
    // fail.
    const bool sequential = block == m_LastFilledBlock + 1;
    m_LastFilledBlock = block;
    const bool inWindow = m_ReadAhead != nullptr && begin >= m_ReadAheadStart &&
                          begin - m_ReadAheadStart < m_ReadAheadBytes;
    if (!inWindow && sequential && m_File.IsOpen())
    {
        ReadAhead(block);
        // The window read delivered nothing, so the block is tried once by itself.
        if (m_ReadAhead != nullptr && m_ReadAheadBytes == 0)
            return m_File.Read((int64_t)begin, data, bytes);
    }
    if (m_ReadAhead != nullptr && begin >= m_ReadAheadStart && begin - m_ReadAheadStart < m_ReadAheadBytes)
    {
        const size_t available = m_ReadAheadBytes - (begin - m_ReadAheadStart);
        // May be less than asked for; LockCacheBlock zeroes the remainder.
        const size_t got = available < bytes ? available : bytes;
        std::memcpy(data, m_ReadAhead + (begin - m_ReadAheadStart), got);
        return got;
    }
    return m_File.Read((int64_t)begin, data, bytes);
}

void FileCacherRead::UnlockCacheBlock(int block)
{
    CacheEntry* found = FindEntry(block);
    if (found == nullptr)
        return;
    found->lockCount -= 1;
    // Brings an overgrown cache back down: with a maximum of 2 and three locked blocks, the first
    // unlock evicts that block. Its pointers must therefore not be used after the unlock.
    if (found->lockCount == 0 && m_CachedBlocks.size() > m_MaxCachedBlocks)
        EvictLeastRecentlyUsed();
}

void FileCacherRead::EvictLeastRecentlyUsed()
{
    CacheEntry* victim = nullptr;
    for (CacheEntry& entry : m_CachedBlocks)
        if (entry.lockCount == 0 && (victim == nullptr || entry.lastUse < victim->lastUse))
            victim = &entry;
    if (victim == nullptr)
        return;
    ReleaseEntryData(*victim);
    EraseEntry(victim);
}

void FileCacherRead::DirectRead(void* destination, size_t position, size_t size)
{
    // The position is compared first, so the subtraction cannot wrap when it lies past the end.
    if (position > m_FileSize || m_FileSize - position < size)
        LogMessage("m_FileSize - position < size", 0, "", __LINE__, kLogModeFatalReport, 0, 0);
    m_File.Read((int64_t)position, destination, size);
}
