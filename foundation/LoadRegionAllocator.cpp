/*
 * Serves small blocks by moving a per-thread cursor through 32 KiB chunks, and keeps a chunk for
 * reuse once its count of outstanding blocks reaches zero. A request finds the thread's record
 * through a thread-local slot, refills the record when its chunk is full, then cuts. A free may
 * run on another thread, so it finds the chunk by rounding the pointer down and works on the
 * chunk's atomics. The mutex guards the spare list, record ownership and changes to the chunk
 * table; it must not be held when calling LeaveChunk or Release, since Release locks it itself.
 */
#include "foundation/LoadRegionAllocator.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/QuarnDefaultAllocator.h"

__thread int memory_detail::t_LoadRegionDepth = 0;

// A counter rather than a flag, so leaving an inner scope keeps the outer one in force: two nested
// scopes take it through 0, 1, 2, 1, 0.
LoadRegionScope::LoadRegionScope()
{
    ++memory_detail::t_LoadRegionDepth;
}

LoadRegionScope::~LoadRegionScope()
{
    --memory_detail::t_LoadRegionDepth;
}

// One slot per thread, shared by all allocators of this class. Using a second one overwrites it,
// and the next request to the first takes the slow path, which finds the thread's record again by
// its token.
__thread memory_detail::LoadRegionThreadSlot memory_detail::t_LoadRegionSlot;

namespace
{
constexpr size_t kRegionGranule = LoadRegionAllocator::kGranule;
constexpr size_t kRegionHeaderBytes = LoadRegionAllocator::kHeaderBytes;
// Every block takes a header and at least one granule, so no chunk holds more blocks than this.
constexpr size_t kRegionCapacity = LoadRegionAllocator::kChunkSize / (kRegionHeaderBytes + kRegionGranule);
// 32768 / 16 / 32 gives 64 words. With an 8-byte count the fields take 264 bytes, so the first
// block's header starts at offset 272.
constexpr size_t kRegionStartWords = LoadRegionAllocator::kStartWords;
// The chunk's own fields: the count and the map of block starts (a bit for every 16 bytes).
constexpr size_t kRegionFirstBlock =
    (sizeof(std::atomic<size_t>) + kRegionStartWords * sizeof(uint32_t) + kRegionGranule - 1) & ~(kRegionGranule - 1);

// Its address tells the running threads apart.
__thread char t_RegionThreadToken;

inline size_t RegionLoad(const std::atomic<size_t>& counter)
{
    return counter.load(std::memory_order_relaxed);
}
}


LoadRegionAllocator::LoadRegionAllocator(const char* name)
    : BaseAllocator(name), m_Chunks(true), m_ChunkCount(0), m_Peak(0), m_Records(nullptr)
{
}

LoadRegionAllocator::~LoadRegionAllocator()
{
    if (memory_detail::t_LoadRegionSlot.identifier == m_Identifier)
        memory_detail::t_LoadRegionSlot.identifier = 0;
    ThreadRecord* record = m_Records.load(std::memory_order_acquire);
    while (record)
    {
        // Records go before the spares: leaving takes off the uncut share, so a chunk without live
        // blocks joins the spare list and is freed by ReleaseSpareChunks below.
        LeaveChunk(record);
        ThreadRecord* next = record->next;
        record->~ThreadRecord();
        std::free(record);
        record = next;
    }
    m_Records.store(nullptr, std::memory_order_release);
    ReleaseSpareChunks();
    Mutex::AutoLock lock(m_Mutex);
    m_Chunks.Clear();
}

void LoadRegionAllocator::ReleaseSpareChunks()
{
    void* spares;
    {
        Mutex::AutoLock lock(m_Mutex);
        spares = m_Spares;
        m_Spares = nullptr;
        m_SpareCount = 0;
    }
    while (spares != nullptr)
    {
        // The link lies in the chunk's own first word, so it must be read before the chunk is
        // freed.
        void* next = *(void**)spares;
        std::free(spares);
        spares = next;
    }
}

size_t LoadRegionAllocator::GetSpareChunkCount() const
{
    Mutex::AutoLock lock(const_cast<Mutex&>(m_Mutex));
    return m_SpareCount;
}

LoadRegionAllocator::ThreadRecord* LoadRegionAllocator::RecordForThisThread()
{
    if (__builtin_expect(memory_detail::t_LoadRegionSlot.identifier == m_Identifier, 1))
        return (ThreadRecord*)memory_detail::t_LoadRegionSlot.record;
    return RecordForThisThreadSlow();
}

LoadRegionAllocator::ThreadRecord* LoadRegionAllocator::RecordForThisThreadSlow()
{
    Mutex::AutoLock lock(m_Mutex);
    ThreadRecord* first = m_Records.load(std::memory_order_relaxed);
    ThreadRecord* found = nullptr;
    ThreadRecord* free = nullptr;
    for (ThreadRecord* record = first; record && found == nullptr; record = record->next)
    {
        if (record->owner == &t_RegionThreadToken)
            found = record;
        else if (record->owner == nullptr && free == nullptr)
            free = record;
    }
    // A record this thread already owns wins over a waiting one. A reused record keeps its
    // counters, because the totals are sums over all records and still need the former thread's
    // share.
    if (found == nullptr && free != nullptr)
        found = free;
    if (found == nullptr)
    {
        // Outside the allocators: the C library's heap, as the records of the default heap.
        void* memory = std::malloc(sizeof(ThreadRecord));
        if (memory == nullptr)
            return nullptr;
        found = new (memory) ThreadRecord();
        found->next = first;
        // Published only after next is set: SumAllocated and GetLiveBlockCount walk the list
        // without the mutex.
        m_Records.store(found, std::memory_order_release);
    }
    found->owner = &t_RegionThreadToken;
    memory_detail::t_LoadRegionSlot.identifier = m_Identifier;
    memory_detail::t_LoadRegionSlot.record = found;
    return found;
}

bool LoadRegionAllocator::Refill(ThreadRecord* record)
{
    static_assert(sizeof(Chunk) <= kRegionFirstBlock, "the first block lies after the chunk's fields");
    // Leaving first means that an old chunk with no live blocks becomes a spare and can be taken
    // again just below. If the refill then fails, the record simply has no chunk and the next
    // request tries again.
    LeaveChunk(record);
    void* memory = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (m_Spares != nullptr)
        {
            memory = m_Spares;
            m_Spares = *(void**)memory;
            --m_SpareCount;
        }
    }
    if (memory == nullptr && (posix_memalign(&memory, kChunkSize, kChunkSize) != 0 || memory == nullptr))
        return false;
    Chunk* chunk = new (memory) Chunk();
    // Starting at full capacity keeps frees from other threads from bringing the count to zero
    // while this thread still cuts from the chunk.
    chunk->count.store(kRegionCapacity, std::memory_order_relaxed);
    for (std::atomic<uint32_t>& word : chunk->starts)
        word.store(0, std::memory_order_relaxed);
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!m_Chunks.Insert(chunk))
        {
            chunk->~Chunk();
            std::free(memory);
            return false;
        }
        m_ChunkCount.store(RegionLoad(m_ChunkCount) + 1, std::memory_order_relaxed);
    }
    record->chunk = chunk;
    record->cursor = (char*)memory + kRegionFirstBlock;
    record->end = (char*)memory + kChunkSize;
    record->cut = 0;
    QUARN_HEAP_POISON(record->cursor, (size_t)(record->end - record->cursor));
    return true;
}

void LoadRegionAllocator::LeaveChunk(ThreadRecord* record)
{
    Chunk* chunk = record->chunk;
    if (chunk == nullptr)
        return;
    // Example: of 1024 possible blocks 10 were cut and 4 of those freed, so the count is 1020.
    // Taking off the 1014 uncut ones leaves 6, the live blocks.
    const size_t uncut = kRegionCapacity - record->cut;
    record->chunk = nullptr;
    record->cursor = record->end = nullptr;
    record->cut = 0;
    Release(chunk, uncut);
}

void LoadRegionAllocator::Release(Chunk* chunk, size_t blocks)
{
    // fetch_sub returns the old value, so equality means the count is now zero, and just one
    // caller sees that. The acquire-release order makes the other threads' work on their blocks
    // visible before the chunk is reused.
    if (chunk->count.fetch_sub(blocks, std::memory_order_acq_rel) != blocks)
        return;
    QUARN_HEAP_UNPOISON(chunk, kChunkSize);
    chunk->~Chunk();
    // Out of the table before its address is cut from again; kept for the next refill.
    Mutex::AutoLock lock(m_Mutex);
    m_Chunks.Erase(chunk);
    m_ChunkCount.store(RegionLoad(m_ChunkCount) - 1, std::memory_order_relaxed);
    *(void**)chunk = m_Spares;
    m_Spares = chunk;
    ++m_SpareCount;
}

void* LoadRegionAllocator::Allocate(size_t size, int alignment)
{
    if (alignment > (int)kRegionGranule || size > kMaxBlockSize)
        return nullptr;
    ThreadRecord* record = RecordForThisThread();
    if (record == nullptr)
        return nullptr;
    // Header plus payload in whole granules: 20 bytes take 16 + 32 = 48, and 0 bytes take 32.
    const size_t need = CutBytes(size);
    // A record without a chunk has both pointers null, so its room is 0 and it refills here too.
    if ((size_t)(record->end - record->cursor) < need && !Refill(record))
        return nullptr;
    // Only the requested bytes are opened; the padding up to the next granule stays poisoned.
    QUARN_HEAP_UNPOISON(record->cursor, kRegionHeaderBytes + size);
    return Cut(record, size, need);
}

LoadRegionAllocator::Chunk* LoadRegionAllocator::ChunkOf(const void* ptr) const
{
    if (!PointerTable::IsTrackable(ptr))
        return nullptr;
    // Works because chunks are aligned to their own size: 0x1A340 rounds down to 0x18000. An
    // offset below 272 + 16 = 288 lies in the chunk's fields or the first header, so it cannot be
    // a block.
    uintptr_t base = (uintptr_t)ptr & ~(uintptr_t)(kChunkSize - 1);
    if ((uintptr_t)ptr - base < kRegionFirstBlock + kRegionHeaderBytes)
        return nullptr;
    return m_Chunks.Contains((const void*)base) ? (Chunk*)base : nullptr;
}

bool LoadRegionAllocator::IsLiveBlock(const void* ptr) const
{
    Chunk* chunk = ChunkOf(ptr);
    if (chunk == nullptr)
        return false;
    // Example: offset 800 is granule 50, which is bit 18 of word 1.
    const size_t index = (size_t)((const char*)ptr - (const char*)chunk) / kRegionGranule;
    return (chunk->starts[index / 32].load(std::memory_order_acquire) & (1u << (index % 32))) != 0;
}

void LoadRegionAllocator::Deallocate(void* ptr)
{
    Chunk* chunk = ChunkOf(ptr);
    if (chunk == nullptr)
        return;
    const size_t index = (size_t)((char*)ptr - (char*)chunk) / kRegionGranule;
    const uint32_t bit = 1u << (index % 32);
    // Only the free that clears the bit releases the block: a second free of it is left alone.
    if ((chunk->starts[index / 32].fetch_and(~bit, std::memory_order_acq_rel) & bit) == 0)
        return;
    // The header is still readable here, since this block's share of the count keeps the chunk
    // from being reused until Release.
    const size_t size = HeaderSize(ptr);
    if (ThreadRecord* record = RecordForThisThread())
    {
        ptrdiff_t allocated = (ptrdiff_t)RegionLoad(record->allocated);
        if (allocated > record->localPeak)
        {
            // Blocks are only cut between frees, so the sum's highs are met right before one.
            record->localPeak = allocated;
            RaisePeak();
        }
        // The subtraction may wrap when another thread cut the block: 100 bytes cut on one thread
        // and freed on a second leave the second's counter at minus 100 modulo the word size, and
        // the sum comes out at 0.
        AddOwned(record->allocated, 0 - size);
        AddOwned(record->live, (size_t)0 - 1);
    }
    // Must come before Release, after which the chunk may already be in another thread's hands.
    QUARN_HEAP_POISON((char*)ptr - kRegionHeaderBytes, kRegionHeaderBytes + size);
    Release(chunk, 1);
}

// Checks position, not life: a block already freed from the current chunk still answers true.
bool LoadRegionAllocator::IsInThreadsCutChunk(const void* ptr)
{
    if (memory_detail::t_LoadRegionSlot.identifier != m_Identifier)
        return false;
    const ThreadRecord* record = (const ThreadRecord*)memory_detail::t_LoadRegionSlot.record;
    const char* p = (const char*)ptr;
    return record->chunk != nullptr && p >= (const char*)record->chunk + kRegionFirstBlock && p < record->cursor;
}

bool LoadRegionAllocator::Contains(const void* ptr)
{
    return IsLiveBlock(ptr);
}

bool LoadRegionAllocator::TryDeallocate(void* ptr)
{
    if (!IsLiveBlock(ptr))
        return false;
    Deallocate(ptr);
    return true;
}

// Reads the header without any check, so the pointer must be the start of a block of this
// allocator.
size_t LoadRegionAllocator::GetBlockSize(const void* ptr) const
{
    return HeaderSize(ptr);
}

void* LoadRegionAllocator::GetBlockStart(const void* ptr) const
{
    return (void*)ptr;
}

ptrdiff_t LoadRegionAllocator::SumAllocated() const
{
    size_t sum = 0;
    for (ThreadRecord* record = m_Records.load(std::memory_order_acquire); record; record = record->next)
        sum += RegionLoad(record->allocated);
    return (ptrdiff_t)sum;
}

void LoadRegionAllocator::RaisePeak()
{
    ptrdiff_t sum = SumAllocated();
    size_t peak = m_Peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this sum is stored or another thread
    // has recorded one at least as high. The signed comparison keeps a briefly negative sum from
    // counting as a huge peak.
    while (sum > (ptrdiff_t)peak && !m_Peak.compare_exchange_weak(peak, (size_t)sum, std::memory_order_relaxed))
    {
    }
}

size_t LoadRegionAllocator::GetAllocatedBytes() const
{
    return (size_t)SumAllocated();
}

size_t LoadRegionAllocator::GetLiveBlockCount() const
{
    size_t sum = 0;
    for (ThreadRecord* record = m_Records.load(std::memory_order_acquire); record; record = record->next)
        sum += RegionLoad(record->live);
    return sum;
}

size_t LoadRegionAllocator::GetReservedBytes() const
{
    return RegionLoad(m_ChunkCount) * kChunkSize;
}

size_t LoadRegionAllocator::GetAllocatedBytesWithOverhead() const
{
    return GetReservedBytes() + m_Chunks.GetOverheadBytes();
}

size_t LoadRegionAllocator::GetPeakAllocatedBytes() const
{
    size_t peak = m_Peak.load(std::memory_order_relaxed);
    size_t now = (size_t)SumAllocated();
    // The stored peak is raised only on frees, so growth since the last one shows only in the
    // current sum.
    return now > peak ? now : peak;
}

void LoadRegionAllocator::OnThreadEnd()
{
    ThreadRecord* record = nullptr;
    if (memory_detail::t_LoadRegionSlot.identifier == m_Identifier)
    {
        record = (ThreadRecord*)memory_detail::t_LoadRegionSlot.record;
        memory_detail::t_LoadRegionSlot.identifier = 0;
    }
    // The slot may name another allocator by now, so the record is looked up by its owner token.
    if (record == nullptr)
    {
        Mutex::AutoLock lock(m_Mutex);
        for (ThreadRecord* r = m_Records.load(std::memory_order_relaxed); r && record == nullptr; r = r->next)
            if (r->owner == &t_RegionThreadToken)
                record = r;
    }
    if (record == nullptr)
        return;
    // The chunk is left before the owner is cleared; otherwise a new thread could adopt the record
    // while this one is still changing it.
    LeaveChunk(record);
    Mutex::AutoLock lock(m_Mutex);
    record->owner = nullptr;
}
