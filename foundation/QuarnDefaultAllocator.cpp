/*
 * Serves heap requests from per-thread caches of small freed blocks, and from the low-level
 * allocator otherwise. A request finds the calling thread's record, tries its cache, and on a miss
 * takes a system block, writes its header and lists it in the shared table. A listed live block
 * that is released enters the cache or is unlisted and freed. The mutex guards table changes and
 * record ownership, while a record's counters and cached lists belong to the thread that owns it.
 */
#include "foundation/QuarnDefaultAllocator.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "foundation/detail/BlockHeader.h"

namespace bh = blockheader;
using namespace default_heap_detail;

// Slots are picked by the identifier's low three bits, so identifiers 16 and 24 share slot 0 and
// displace each other. A displaced record is not lost: the slow path finds it again by its owner.
__thread RecordSlot default_heap_detail::t_RecordSlots[kRecordSlots];

namespace
{
// Its address tells the running threads apart.
__thread char t_ThreadToken;
}

template <class LLAlloc>
QuarnDefaultAllocator<LLAlloc>::QuarnDefaultAllocator(const char* name)
    : BaseAllocator(name), m_Table(true), m_TableBytes(0), m_Peak(0), m_Records(nullptr)
{
}

template <class LLAlloc>
QuarnDefaultAllocator<LLAlloc>::~QuarnDefaultAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    ThreadRecord* record = m_Records.load(std::memory_order_acquire);
    // Flushing unlists blocks from m_Table, so the table may be cleared only after this loop.
    while (record)
    {
        FlushLocked(record);
        ThreadRecord* next = record->next;
        record->~ThreadRecord();
        LLAlloc::Free(record);
        record = next;
    }
    m_Records.store(nullptr, std::memory_order_release);
    m_Table.Clear();
}

template <class LLAlloc>
typename QuarnDefaultAllocator<LLAlloc>::ThreadRecord* QuarnDefaultAllocator<LLAlloc>::FindOrCreateRecordLocked(
    const void* owner)
{
    ThreadRecord* first = m_Records.load(std::memory_order_relaxed);
    ThreadRecord* free = nullptr;
    // The whole list is searched for the owner before a free record is taken: a free one may stand
    // ahead of the thread's own, and a second record would strand the first one's cache.
    for (ThreadRecord* record = first; record; record = record->next)
    {
        if (record->owner == owner)
            return record;
        if (record->owner == nullptr && free == nullptr)
            free = record;
    }
    if (free)
    {
        free->owner = owner;
        return free;
    }
    void* memory = LLAlloc::Malloc(sizeof(ThreadRecord));
    if (memory == nullptr)
        return nullptr;
    ThreadRecord* record = new (memory) ThreadRecord();
    record->owner = owner;
    record->next = first;
    // Published last, with release order, so getters walking the list without the mutex see a
    // complete record.
    m_Records.store(record, std::memory_order_release);
    return record;
}

template <class LLAlloc>
typename QuarnDefaultAllocator<LLAlloc>::ThreadRecord* QuarnDefaultAllocator<LLAlloc>::RecordForThisThreadSlow()
{
    RecordSlot& slot = t_RecordSlots[m_Identifier & (kRecordSlots - 1)];
    Mutex::AutoLock lock(m_Mutex);
    ThreadRecord* record = FindOrCreateRecordLocked(&t_ThreadToken);
    if (record)
    {
        slot.identifier = m_Identifier;
        slot.record = record;
    }
    return record;
}

template <class LLAlloc>
size_t QuarnDefaultAllocator<LLAlloc>::SumAllocated() const
{
    // A single counter may wrap below zero: if thread A allocates 100 bytes and B frees them, B
    // holds minus 100 modulo size_t, and the sum is still 0.
    size_t sum = LoadCounter(m_Shared.allocated);
    for (ThreadRecord* record = m_Records.load(std::memory_order_acquire); record; record = record->next)
        sum += LoadCounter(record->allocated);
    return sum;
}

template <class LLAlloc>
void QuarnDefaultAllocator<LLAlloc>::RaisePeak()
{
    size_t sum = SumAllocated();
    size_t peak = m_Peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once another thread has stored an equal or
    // higher value.
    while (sum > peak && !m_Peak.compare_exchange_weak(peak, sum, std::memory_order_relaxed))
    {
    }
}

template <class LLAlloc>
bool QuarnDefaultAllocator<LLAlloc>::RegisterLocked(void* user)
{
    if (!m_Table.Insert(user))
        return false;
    m_TableBytes.store(m_Table.GetOverheadBytes(), std::memory_order_relaxed);
    return true;
}

template <class LLAlloc>
void QuarnDefaultAllocator<LLAlloc>::UnregisterLocked(void* user)
{
    m_Table.Erase(user);
    m_TableBytes.store(m_Table.GetOverheadBytes(), std::memory_order_relaxed);
}

template <class LLAlloc>
void QuarnDefaultAllocator<LLAlloc>::FlushLocked(ThreadRecord* record)
{
    for (size_t size = 1; size <= kMaxCachedSize; ++size)
    {
        void* user = record->heads[size];
        while (user)
        {
            // The link lies inside the raw block, so it is read before the block is freed. The
            // fixed 16 below holds because only blocks with that offset are cached.
            void* next = CacheLink(user);
            UnregisterLocked(user);
            LLAlloc::Free((char*)user - 16);
            user = next;
        }
        record->heads[size] = nullptr;
    }
    record->cachedBytes.store(0, std::memory_order_relaxed);
}

template <class LLAlloc>
void* QuarnDefaultAllocator<LLAlloc>::Allocate(size_t size, int alignment)
{
    ThreadRecord* record = RecordForThisThread();
    // RecordForThisThread has filled the slot by now; TryAllocateCached only reads it. Other
    // alignments skip the cache, whose blocks are 16-aligned.
    if (alignment == 16 && record)
        if (void* user = TryAllocateCached(size))
            return user;

    size_t rawSize = bh::RawRequestSize(size, (size_t)alignment);
    if (rawSize == 0)
        return nullptr;
    void* raw = LLAlloc::Malloc(rawSize);
    if (raw == nullptr)
        return nullptr;
    char* user = bh::UserPointerFor(raw, (size_t)alignment);
    // The header must be in place before the block is listed, because IsLiveBlock reads it once
    // the table contains the pointer.
    bh::Write(user, (char*)raw, size);
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!RegisterLocked(user))
        {
            LLAlloc::Free(raw);
            return nullptr;
        }
        if (record == nullptr)
            CountAllocation(m_Shared, size);
    }
    if (record)
        CountAllocation(*record, size);
    return user;
}

template <class LLAlloc>
void QuarnDefaultAllocator<LLAlloc>::ReleaseToSystem(void* ptr, ThreadRecord* record)
{
    size_t size = bh::Size(ptr);
    char* raw = bh::Raw(ptr);
    if (record)
        CountRelease(*record, size);
    {
        // Forget the block before the system heap can hand its address out again.
        Mutex::AutoLock lock(m_Mutex);
        UnregisterLocked(ptr);
        if (record == nullptr)
            CountRelease(m_Shared, size);
    }
    LLAlloc::Free(raw);
}

template <class LLAlloc>
void QuarnDefaultAllocator<LLAlloc>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    ThreadRecord* record = RecordForThisThread();
    if (IsLiveBlock(ptr, record))
    {
        Release(ptr, record);
        return;
    }
    // Not in the table: the block is freed with no statistics to take back, as before. A block in
    // a cache (freed twice) is left where it is.
    if (!m_Table.Contains(ptr))
        LLAlloc::Free(bh::Raw(ptr));
}

template <class LLAlloc>
void* QuarnDefaultAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, int alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    size_t rawSize = bh::RawRequestSize(size, (size_t)alignment);
    // On this and the later null returns the old block stays listed and the statistics are
    // unchanged.
    if (rawSize == 0)
        return nullptr;

    size_t oldSize = bh::Size(ptr);
    char* oldRaw = bh::Raw(ptr);
    size_t oldOffset = (size_t)((char*)ptr - oldRaw);
    // A shrinking resize keeps only the raw block's first bytes, and the kept data still lies at
    // the old offset until it is moved: the raw size must cover it.
    size_t kept = oldSize < size ? oldSize : size;
    // For example, with an old offset of 64 and a shrink from 100 to 40 bytes, at least 104 raw
    // bytes are requested.
    if (rawSize < oldOffset + kept)
        rawSize = oldOffset + kept;

    ThreadRecord* record = RecordForThisThread();
    char* user;
    {
        // The lock is held across the system resize, so no other request of this allocator can
        // record the old address before it leaves the table. With the spares reserved, recording
        // the new address cannot fail once the system heap has moved the block.
        Mutex::AutoLock lock(m_Mutex);
        bool reserved = m_Table.ReserveSpares();
        m_TableBytes.store(m_Table.GetOverheadBytes(), std::memory_order_relaxed);
        if (!reserved)
            return nullptr;
        char* raw = (char*)LLAlloc::Realloc(oldRaw, rawSize);
        if (raw == nullptr)
            return nullptr;
        user = bh::UserPointerFor(raw, (size_t)alignment);
        // The data moves before the header is written, because the new header can land on it:
        // going from offset 16 to 32, the header word at raw + 24 covers old user bytes 8 to 15.
        // The ranges may overlap, hence memmove.
        if ((size_t)(user - raw) != oldOffset)
            std::memmove(user, raw + oldOffset, kept);
        bh::Write(user, raw, size);
        // The old address is erased first: when the block did not move, both pointers are equal
        // and the reverse order would leave it unlisted.
        UnregisterLocked(ptr);
        RegisterLocked(user);
        if (record == nullptr)
        {
            CountRelease(m_Shared, oldSize);
            CountAllocation(m_Shared, size);
        }
    }
    if (record)
    {
        // The release is counted first so the peak does not see both sizes: growing 100 bytes to
        // 150 adds 50, not 150.
        CountRelease(*record, oldSize);
        CountAllocation(*record, size);
    }
    return user;
}

template <class LLAlloc>
bool QuarnDefaultAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    // The header is read only once the table has proven the block is ours.
    if (ptr == nullptr)
        return false;
    ThreadRecord* record = RecordForThisThread();
    if (!IsLiveBlock(ptr, record))
        return false;
    Release(ptr, record);
    return true;
}

template <class LLAlloc>
bool QuarnDefaultAllocator<LLAlloc>::Contains(const void* ptr)
{
    return ptr != nullptr && IsLiveBlock(ptr, RecordForThisThread());
}

template <class LLAlloc>
size_t QuarnDefaultAllocator<LLAlloc>::GetBlockSize(const void* ptr) const
{
    // Reads the header without asking the table, so the pointer must be a live block of this
    // allocator.
    return bh::Size(ptr);
}

template <class LLAlloc>
void* QuarnDefaultAllocator<LLAlloc>::GetBlockStart(const void* ptr) const
{
    return (void*)ptr;
}

template <class LLAlloc>
size_t QuarnDefaultAllocator<LLAlloc>::GetAllocatedBytes() const
{
    return SumAllocated();
}

template <class LLAlloc>
size_t QuarnDefaultAllocator<LLAlloc>::GetLiveBlockCount() const
{
    size_t sum = LoadCounter(m_Shared.live);
    for (ThreadRecord* record = m_Records.load(std::memory_order_acquire); record; record = record->next)
        sum += LoadCounter(record->live);
    return sum;
}

template <class LLAlloc>
size_t QuarnDefaultAllocator<LLAlloc>::GetReservedBytes() const
{
    return SumAllocated() + GetLiveBlockCount() * bh::kBlockOverhead;
}

template <class LLAlloc>
size_t QuarnDefaultAllocator<LLAlloc>::GetAllocatedBytesWithOverhead() const
{
    // Cached blocks were taken out of the live statistics on release, so adding their raw bytes
    // counts nothing twice.
    size_t cached = 0;
    for (ThreadRecord* record = m_Records.load(std::memory_order_acquire); record; record = record->next)
        cached += LoadCounter(record->cachedBytes);
    return GetReservedBytes() + m_TableBytes.load(std::memory_order_relaxed) + cached;
}

template <class LLAlloc>
size_t QuarnDefaultAllocator<LLAlloc>::GetPeakAllocatedBytes() const
{
    size_t peak = m_Peak.load(std::memory_order_relaxed);
    // The stored peak can lag behind the current sum. If A reaches 100 and drops to 0, B takes 50
    // and A returns to 100, A sets no new high of its own: m_Peak is 100 while the sum is 150.
    size_t now = SumAllocated();
    return now > peak ? now : peak;
}

template <class LLAlloc>
void QuarnDefaultAllocator<LLAlloc>::OnThreadEnd()
{
    RecordSlot& slot = t_RecordSlots[m_Identifier & (kRecordSlots - 1)];
    // The slot may hold another allocator's record by now, so it is cleared only on a match; the
    // list below is searched by owner instead.
    if (slot.identifier == m_Identifier)
        slot.identifier = 0;
    Mutex::AutoLock lock(m_Mutex);
    for (ThreadRecord* record = m_Records.load(std::memory_order_relaxed); record; record = record->next)
        if (record->owner == &t_ThreadToken)
        {
            FlushLocked(record);
            // The counters are kept, because blocks this thread allocated may still be live or be
            // freed by others.
            record->owner = nullptr;
        }
}

// The member bodies above are visible only here, so another low-level allocator type needs its own
// instantiation in this place.
template class QuarnDefaultAllocator<LowLevelAllocator>;
