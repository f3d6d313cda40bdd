#pragma once

#include <atomic>
#include <cstddef>

#include "foundation/BaseAllocator.h"
#include "foundation/LowLevelAllocator.h"
#include "foundation/Mutex.h"
#include "foundation/detail/PointerTable.h"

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
    struct ThreadRecord;

    // The calling thread's record, created on its first request; null when none can be had.
    ThreadRecord* RecordForThisThread();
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

extern template class QuarnDefaultAllocator<LowLevelAllocator>;
