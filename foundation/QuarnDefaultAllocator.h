#pragma once

#include <atomic>
#include <cstddef>

#include "foundation/BaseAllocator.h"
#include "foundation/LowLevelAllocator.h"
#include "foundation/Mutex.h"
#include "foundation/detail/BlockHeader.h"
#include "foundation/detail/PointerTable.h"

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

namespace default_heap_detail
{
// The calling thread's last record of each of a few default heaps, chosen by identifier.
// Identifiers start at 16 and are never reused, so an empty slot (0) or one of an allocator gone
// never matches.
struct RecordSlot
{
    int identifier;
    void* record;
};
constexpr int kRecordSlots = 8;
extern __thread RecordSlot t_RecordSlots[kRecordSlots];

// A cache holds at most this many raw bytes; a release beyond them goes back to the system heap.
constexpr size_t kMaxCachedBytes = 256 * 1024;

// The header word of a cached block: the size field all ones, which no live block can have
// (RawRequestSize refuses such sizes). A cached block is a 16-aligned raw block with the user
// pointer 16 bytes in, so the word below the header (its gap of 8 while live) holds the link to the
// next cached block of its size instead: the user bytes stay untouched (and, under the sanitizer,
// unaddressable, where the leak checker would not follow a link).
constexpr blockheader::Word kCachedHeader = ~(blockheader::Word)0;
constexpr size_t kCachedGap = 16 - sizeof(blockheader::Word);

__attribute__((always_inline)) inline blockheader::Word& HeaderWord(const void* user)
{
    return ((blockheader::Word*)user)[-1];
}

__attribute__((always_inline)) inline void*& CacheLink(const void* user)
{
    return ((void**)user)[-2];
}

__attribute__((always_inline)) inline size_t LoadCounter(const std::atomic<size_t>& counter)
{
    return counter.load(std::memory_order_relaxed);
}

// Only the owner writes a record's counters; other threads read them to add them up.
__attribute__((always_inline)) inline void AddToCounter(std::atomic<size_t>& counter, size_t value)
{
    counter.store(counter.load(std::memory_order_relaxed) + value, std::memory_order_relaxed);
}
}

// The general heap: one system block per allocation, with the size header in front (see
// detail/BlockHeader.h), and a table of every block it holds so that Contains answers exactly for
// any pointer.
//
// Thread-safe without a lock on the common path. Each thread that uses the allocator gets a record
// of its own: the statistics of the requests it made (the getters add up every record, so a reading
// is exact whenever no request runs at the same time) and a cache of freed blocks of 1 to 512 bytes
// at alignment 16, one list per size. A request of such a size takes a cached block of exactly its
// size (the same raw block the system heap would have been asked for) and a release of one puts it
// there, with no lock and no write another thread reads on its own path. A cached block stays in
// the table, its header marked as free, so Contains and the free path tell it from a live block; the
// table keeps its arrays until the allocator goes, so it is read without the lock. Every other
// request, a miss of the cache, a full cache and the record's creation take the allocator's
// recursive mutex, as every request did before. The peak is taken whenever a thread's own sum
// reaches a new high, so it is exact when one thread at a time allocates and never below the
// current sum when read.
//
// The cached path (TryAllocateCached, TryReleaseLive and what they call) is defined inline below,
// so the memory manager's labelled calls run it within their one out-of-line call.
template <class LLAlloc>
class QuarnDefaultAllocator : public BaseAllocator
{
public:
    explicit QuarnDefaultAllocator(const char* name);
    // Frees the tracking table, the records and their cached blocks; blocks still live are
    // abandoned.
    ~QuarnDefaultAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* ptr, size_t size, int alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    size_t GetBlockSize(const void* ptr) const override;
    void* GetBlockStart(const void* ptr) const override;

    size_t GetAllocatedBytes() const override;
    // With the table's arrays and the blocks the threads' caches hold.
    size_t GetAllocatedBytesWithOverhead() const override;
    size_t GetReservedBytes() const override;
    size_t GetPeakAllocatedBytes() const override;
    size_t GetLiveBlockCount() const override;
    // The calling thread's cached blocks go back to the system heap and its record is left for the
    // next thread that needs one (the statistics stay in it).
    void OnThreadEnd() override;

    // Largest request size served from the threads' caches.
    static constexpr size_t kMaxCachedSize = 512;

    // The common cases of Allocate(size, 16) and of TryDeallocate, inline for the memory manager,
    // with the same effect. TryAllocateCached gives a block of the calling thread's cache, or null
    // (the cache has none of this size, or the thread has no record yet: call Allocate).
    // TryReleaseLive releases a live block of this allocator and answers true, or does nothing and
    // answers false (not a live block of the table, or the thread has no record yet: call
    // TryDeallocate).
    void* TryAllocateCached(size_t size);
    bool TryReleaseLive(void* ptr);

private:
    // One thread's statistics: wrapping sums (a block freed on another thread than the one that
    // made it is subtracted there), written only by the thread that owns them.
    struct Counters
    {
        std::atomic<size_t> allocated{0};
        std::atomic<size_t> live{0};
        // Raw bytes of the blocks in the record's cache.
        std::atomic<size_t> cachedBytes{0};
        // The highest `allocated` this record has reached, as a signed sum.
        ptrdiff_t localPeak = 0;
    };
    struct ThreadRecord : Counters
    {
        // The thread using the record (its token), or null when the record waits for a new thread;
        // read and written under the mutex.
        const void* owner = nullptr;
        ThreadRecord* next = nullptr;
        // Cached blocks of each request size, linked through the word below their header.
        void* heads[kMaxCachedSize + 1] = {};
        PointerTable::LookupHint hint = {};
    };

    // The calling thread's record when its slot holds it, else null.
    ThreadRecord* SlotRecord() const;
    // The calling thread's record, created on its first request; null when none can be had.
    ThreadRecord* RecordForThisThread();
    ThreadRecord* RecordForThisThreadSlow();
    ThreadRecord* FindOrCreateRecordLocked(const void* owner);
    // Statistics of a request made on the calling thread, into its record's counters (or, with the
    // mutex held, the shared ones).
    void CountAllocation(Counters& counters, size_t size);
    static void CountRelease(Counters& counters, size_t size);
    void RaisePeak();
    // Records a new block in the table; false (table unchanged) when the table cannot grow.
    // The mutex is held.
    bool RegisterLocked(void* user);
    void UnregisterLocked(void* user);
    // Gives the record's cached blocks back to the system heap; the mutex is held.
    void FlushLocked(ThreadRecord* record);
    // The common end of Deallocate and TryDeallocate for a block known to be live here.
    void Release(void* ptr, ThreadRecord* record);
    // Its part for a block that goes back to the system heap.
    void ReleaseToSystem(void* ptr, ThreadRecord* record);
    // True when the block at ptr is one of the table's and not in a cache; the lookup goes through
    // the record's hint when there is a record.
    bool IsLiveBlock(const void* ptr, ThreadRecord* record) const;
    size_t SumAllocated() const;

    PointerTable m_Table;
    Mutex m_Mutex;
    // The table's bytes, copied under the mutex for the getters.
    std::atomic<size_t> m_TableBytes;
    std::atomic<size_t> m_Peak;
    // Every record ever made, newest first; records are freed only by the destructor.
    std::atomic<ThreadRecord*> m_Records;
    // The statistics of requests made when no record could be had, under the mutex.
    Counters m_Shared;
};

template <class LLAlloc>
inline typename QuarnDefaultAllocator<LLAlloc>::ThreadRecord* QuarnDefaultAllocator<LLAlloc>::SlotRecord() const
{
    default_heap_detail::RecordSlot& slot =
        default_heap_detail::t_RecordSlots[m_Identifier & (default_heap_detail::kRecordSlots - 1)];
    if (__builtin_expect(slot.identifier == m_Identifier, 1))
        return (ThreadRecord*)slot.record;
    return nullptr;
}

template <class LLAlloc>
inline typename QuarnDefaultAllocator<LLAlloc>::ThreadRecord* QuarnDefaultAllocator<LLAlloc>::RecordForThisThread()
{
    ThreadRecord* record = SlotRecord();
    if (__builtin_expect(record != nullptr, 1))
        return record;
    return RecordForThisThreadSlow();
}

template <class LLAlloc>
__attribute__((always_inline)) inline void QuarnDefaultAllocator<LLAlloc>::CountAllocation(Counters& counters, size_t size)
{
    using namespace default_heap_detail;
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
__attribute__((always_inline)) inline void QuarnDefaultAllocator<LLAlloc>::CountRelease(Counters& counters, size_t size)
{
    using namespace default_heap_detail;
    AddToCounter(counters.allocated, 0 - size);
    AddToCounter(counters.live, (size_t)0 - 1);
}

template <class LLAlloc>
inline bool QuarnDefaultAllocator<LLAlloc>::IsLiveBlock(const void* ptr, ThreadRecord* record) const
{
    // The table holds only blocks whose memory is this allocator's, so their header is readable.
    bool inTable = record ? m_Table.Contains(ptr, record->hint) : m_Table.Contains(ptr);
    return inTable && default_heap_detail::HeaderWord(ptr) != default_heap_detail::kCachedHeader;
}

template <class LLAlloc>
__attribute__((always_inline)) inline void* QuarnDefaultAllocator<LLAlloc>::TryAllocateCached(size_t size)
{
    using namespace default_heap_detail;
    ThreadRecord* record = SlotRecord();
    if (record == nullptr || size - 1 >= kMaxCachedSize)
        return nullptr;
    char* user = (char*)record->heads[size];
    if (user == nullptr)
        return nullptr;
    record->heads[size] = CacheLink(user);
    AddToCounter(record->cachedBytes, 0 - (size + blockheader::kBlockOverhead));
    QUARN_HEAP_UNPOISON(user, size);
    // A cached block is a 16-aligned raw block of this very size (see kCachedHeader).
    ((blockheader::Word*)user)[-2] = kCachedGap;
    HeaderWord(user) = (size << 1) | 1;
    CountAllocation(*record, size);
    return user;
}

template <class LLAlloc>
__attribute__((always_inline)) inline void QuarnDefaultAllocator<LLAlloc>::Release(void* ptr, ThreadRecord* record)
{
    using namespace default_heap_detail;
    if (record)
    {
        size_t size = blockheader::Size(ptr);
        char* raw = blockheader::Raw(ptr);
        // Only a block that a 16-aligned request of its size would have got is cached.
        size_t rawSize = size + blockheader::kBlockOverhead;
        if (size - 1 < kMaxCachedSize && (char*)ptr == raw + 16 && LLAlloc::GetSize(raw) == rawSize &&
            LoadCounter(record->cachedBytes) + rawSize <= kMaxCachedBytes)
        {
            CountRelease(*record, size);
            HeaderWord(ptr) = kCachedHeader;
            CacheLink(ptr) = record->heads[size];
            record->heads[size] = ptr;
            AddToCounter(record->cachedBytes, rawSize);
            QUARN_HEAP_POISON(ptr, size);
            return;
        }
    }
    ReleaseToSystem(ptr, record);
}

template <class LLAlloc>
__attribute__((always_inline)) inline bool QuarnDefaultAllocator<LLAlloc>::TryReleaseLive(void* ptr)
{
    ThreadRecord* record = SlotRecord();
    if (record == nullptr || !IsLiveBlock(ptr, record))
        return false;
    Release(ptr, record);
    return true;
}

extern template class QuarnDefaultAllocator<LowLevelAllocator>;
