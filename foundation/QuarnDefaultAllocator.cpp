#include "foundation/QuarnDefaultAllocator.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "foundation/detail/BlockHeader.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARN_HEAP_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUARN_HEAP_ADDRESS_SANITIZER 1
#endif

#if defined(QUARN_HEAP_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
// A cached block is unaddressable for everyone, so a use after its release is still caught.
#define QUARN_HEAP_POISON(ptr, size) ASAN_POISON_MEMORY_REGION((ptr), (size))
#define QUARN_HEAP_UNPOISON(ptr, size) ASAN_UNPOISON_MEMORY_REGION((ptr), (size))
#else
#define QUARN_HEAP_POISON(ptr, size) ((void)0)
#define QUARN_HEAP_UNPOISON(ptr, size) ((void)0)
#endif

namespace bh = blockheader;

namespace
{
// A cache holds at most this many raw bytes; a release beyond them goes back to the system heap.
constexpr size_t kMaxCachedBytes = 256 * 1024;

// The header word of a cached block: the size field all ones, which no live block can have
// (RawRequestSize refuses such sizes). A cached block is a 16-aligned raw block with the user
// pointer 16 bytes in, so the word below the header (its gap of 8 while live) holds the link to the
// next cached block of its size instead: the user bytes stay untouched (and, under the sanitizer,
// unaddressable, where the leak checker would not follow a link).
constexpr bh::Word kCachedHeader = ~(bh::Word)0;
constexpr size_t kCachedGap = 16 - sizeof(bh::Word);

// The calling thread's last record of each of a few allocators, chosen by identifier. Identifiers
// start at 16 and are never reused, so an empty slot (0) or one of an allocator gone never matches.
struct RecordSlot
{
    int identifier;
    void* record;
};
constexpr int kRecordSlots = 8;
__thread RecordSlot t_RecordSlots[kRecordSlots];
// Its address tells the running threads apart.
__thread char t_ThreadToken;

inline bh::Word& HeaderWord(const void* user)
{
    return ((bh::Word*)user)[-1];
}

inline void*& CacheLink(const void* user)
{
    return ((void**)user)[-2];
}

inline size_t LoadCounter(const std::atomic<size_t>& counter)
{
    return counter.load(std::memory_order_relaxed);
}

// Only the owner writes a record's counters; other threads read them to add them up.
inline void AddToCounter(std::atomic<size_t>& counter, size_t value)
{
    counter.store(counter.load(std::memory_order_relaxed) + value, std::memory_order_relaxed);
}
}

template <class LLAlloc>
struct QuarnDefaultAllocator<LLAlloc>::ThreadRecord : Counters
{
    // The thread using the record (its token), or null when the record waits for a new thread;
    // read and written under the mutex.
    const void* owner = nullptr;
    ThreadRecord* next = nullptr;
    // Cached blocks of each request size, linked through the word below their header.
    void* heads[kMaxCachedSize + 1] = {};
    PointerTable::LookupHint hint = {};
};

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
    m_Records.store(record, std::memory_order_release);
    return record;
}

template <class LLAlloc>
inline typename QuarnDefaultAllocator<LLAlloc>::ThreadRecord* QuarnDefaultAllocator<LLAlloc>::RecordForThisThread()
{
    RecordSlot& slot = t_RecordSlots[m_Identifier & (kRecordSlots - 1)];
    if (__builtin_expect(slot.identifier == m_Identifier, 1))
        return (ThreadRecord*)slot.record;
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
    while (sum > peak && !m_Peak.compare_exchange_weak(peak, sum, std::memory_order_relaxed))
    {
    }
}

template <class LLAlloc>
inline void QuarnDefaultAllocator<LLAlloc>::CountAllocation(Counters& counters, size_t size)
{
    AddToCounter(counters.allocated, size);
    AddToCounter(counters.live, 1);
    ptrdiff_t allocated = (ptrdiff_t)LoadCounter(counters.allocated);
    if (__builtin_expect(allocated > counters.localPeak, 0))
    {
        counters.localPeak = allocated;
        RaisePeak();
    }
}

template <class LLAlloc>
inline void QuarnDefaultAllocator<LLAlloc>::CountRelease(Counters& counters, size_t size)
{
    AddToCounter(counters.allocated, 0 - size);
    AddToCounter(counters.live, (size_t)0 - 1);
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
inline bool QuarnDefaultAllocator<LLAlloc>::IsLiveBlock(const void* ptr, ThreadRecord* record) const
{
    // The table holds only blocks whose memory is this allocator's, so their header is readable.
    bool inTable = record ? m_Table.Contains(ptr, record->hint) : m_Table.Contains(ptr);
    return inTable && HeaderWord(ptr) != kCachedHeader;
}

template <class LLAlloc>
void* QuarnDefaultAllocator<LLAlloc>::Allocate(size_t size, int alignment)
{
    ThreadRecord* record = RecordForThisThread();
    if (alignment == 16 && size - 1 < kMaxCachedSize && record)
    {
        char* user = (char*)record->heads[size];
        if (user)
        {
            record->heads[size] = CacheLink(user);
            AddToCounter(record->cachedBytes, 0 - (size + bh::kBlockOverhead));
            QUARN_HEAP_UNPOISON(user, size);
            // A cached block is a 16-aligned raw block of this very size (see kCachedHeader).
            ((bh::Word*)user)[-2] = kCachedGap;
            HeaderWord(user) = (size << 1) | 1;
            CountAllocation(*record, size);
            return user;
        }
    }

    size_t rawSize = bh::RawRequestSize(size, (size_t)alignment);
    if (rawSize == 0)
        return nullptr;
    void* raw = LLAlloc::Malloc(rawSize);
    if (raw == nullptr)
        return nullptr;
    char* user = bh::UserPointerFor(raw, (size_t)alignment);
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
__attribute__((always_inline)) inline void QuarnDefaultAllocator<LLAlloc>::Release(void* ptr, ThreadRecord* record)
{
    size_t size = bh::Size(ptr);
    char* raw = bh::Raw(ptr);
    if (record)
    {
        CountRelease(*record, size);
        // Only a block that a 16-aligned request of its size would have got is cached.
        size_t rawSize = size + bh::kBlockOverhead;
        if (size - 1 < kMaxCachedSize && (char*)ptr == raw + 16 && LLAlloc::GetSize(raw) == rawSize &&
            LoadCounter(record->cachedBytes) + rawSize <= kMaxCachedBytes)
        {
            HeaderWord(ptr) = kCachedHeader;
            CacheLink(ptr) = record->heads[size];
            record->heads[size] = ptr;
            AddToCounter(record->cachedBytes, rawSize);
            QUARN_HEAP_POISON(ptr, size);
            return;
        }
    }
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
    if (rawSize == 0)
        return nullptr;

    size_t oldSize = bh::Size(ptr);
    char* oldRaw = bh::Raw(ptr);
    size_t oldOffset = (size_t)((char*)ptr - oldRaw);
    // A shrinking resize keeps only the raw block's first bytes, and the kept data still lies at
    // the old offset until it is moved: the raw size must cover it.
    size_t kept = oldSize < size ? oldSize : size;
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
        if ((size_t)(user - raw) != oldOffset)
            std::memmove(user, raw + oldOffset, kept);
        bh::Write(user, raw, size);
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
    size_t cached = 0;
    for (ThreadRecord* record = m_Records.load(std::memory_order_acquire); record; record = record->next)
        cached += LoadCounter(record->cachedBytes);
    return GetReservedBytes() + m_TableBytes.load(std::memory_order_relaxed) + cached;
}

template <class LLAlloc>
size_t QuarnDefaultAllocator<LLAlloc>::GetPeakAllocatedBytes() const
{
    size_t peak = m_Peak.load(std::memory_order_relaxed);
    size_t now = SumAllocated();
    return now > peak ? now : peak;
}

template <class LLAlloc>
void QuarnDefaultAllocator<LLAlloc>::OnThreadEnd()
{
    RecordSlot& slot = t_RecordSlots[m_Identifier & (kRecordSlots - 1)];
    if (slot.identifier == m_Identifier)
        slot.identifier = 0;
    Mutex::AutoLock lock(m_Mutex);
    for (ThreadRecord* record = m_Records.load(std::memory_order_relaxed); record; record = record->next)
        if (record->owner == &t_ThreadToken)
        {
            FlushLocked(record);
            record->owner = nullptr;
        }
}

template class QuarnDefaultAllocator<LowLevelAllocator>;
