#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "foundation/BaseAllocator.h"
#include "foundation/Mutex.h"
#include "foundation/detail/PointerTable.h"

// The heap of the blocks a load makes: the objects a serialized file creates, their names and their
// small arrays, cut one after the other from 32 KiB chunks instead of one system block each.
//
// Each thread that allocates here cuts from a chunk of its own: a request is a bump of the thread's
// cursor with a 16-byte header (the block's size) in front, a bit set in the chunk's map of block
// starts, and the thread's own counters; no lock, no table insert, no atomic instruction. A chunk
// goes back to the system heap when its last block is freed once the thread has moved on to another
// chunk (its cursor reached the end, or the thread ended): a chunk starts with a count of every
// block it could ever hold, and what its thread did not cut is taken off when the thread leaves it.
// Frees may come from any thread (an object loaded on the loading thread and destroyed on the main
// thread): they clear the block's bit and lower the chunk's count atomically.
//
// Contains answers exactly for any pointer: its chunk (the pointer rounded down to 32 KiB) must be
// one of the table's, and the pointer a live block's start. Statistics are kept per thread record as
// the default heap keeps them (a block freed on another thread is subtracted there), so a reading is
// exact whenever no request runs meanwhile.
//
// Only requests of at most kMaxBlockSize bytes at alignment 16 are served; Allocate answers null for
// anything else, and the memory manager then takes the label's own allocator.
// Whether the memory manager sends a load's blocks here. Not under the address sanitizer: there each
// block of a load stays a heap block of its own, so that the sanitizer's bounds, use-after-free and
// leak checks see every object, name and array a load makes (inside a chunk it would see one block,
// and a leaked object beside live ones would go unreported). The allocator itself still works and is
// tested there; only the routing is off.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARN_LOAD_REGION_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUARN_LOAD_REGION_SANITIZED 1
#endif
#if defined(QUARN_LOAD_REGION_SANITIZED)
constexpr bool kLoadRegionServesLoads = false;
#else
constexpr bool kLoadRegionServesLoads = true;
#endif

namespace memory_detail
{
// The record the calling thread cuts with, and the identifier of the allocator it belongs to.
struct LoadRegionThreadSlot
{
    int identifier;
    void* record;
};
extern __thread LoadRegionThreadSlot t_LoadRegionSlot;
}

class LoadRegionAllocator final : public BaseAllocator
{
public:
    // Small enough that the system heap serves an aligned chunk from its own free space (a larger
    // aligned request is mapped afresh every time, and its pages fault in on every load).
    static constexpr size_t kChunkSize = 32 * 1024;
    static constexpr size_t kMaxBlockSize = 1024;
    // A chunk's layout: blocks start on granules, each after a header that holds its size.
    static constexpr size_t kGranule = 16;
    static constexpr size_t kHeaderBytes = 16;
    // A bit for every granule of the chunk.
    static constexpr size_t kStartWords = kChunkSize / kGranule / 32;

    explicit LoadRegionAllocator(const char* name);
    // Leaves the calling thread's chunk, frees the records and the table; chunks that still hold
    // live blocks are abandoned.
    ~LoadRegionAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    // Allocate at alignment 16 (which the memory manager asks for a load's blocks), its common case
    // inline: the calling thread's chunk has room for the block.
    void* AllocateAligned16(size_t size)
    {
        if (kLoadRegionServesLoads && size <= kMaxBlockSize && memory_detail::t_LoadRegionSlot.identifier == m_Identifier)
        {
            ThreadRecord* record = (ThreadRecord*)memory_detail::t_LoadRegionSlot.record;
            const size_t need = CutBytes(size);
            if ((size_t)(record->end - record->cursor) >= need)
                return Cut(record, size, need);
        }
        return Allocate(size, 16);
    }
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    size_t GetBlockSize(const void* ptr) const override;
    void* GetBlockStart(const void* ptr) const override;

    size_t GetAllocatedBytes() const override;
    // With the block headers, the chunks' maps and their uncut rest.
    size_t GetAllocatedBytesWithOverhead() const override;
    size_t GetReservedBytes() const override;
    size_t GetPeakAllocatedBytes() const override;
    size_t GetLiveBlockCount() const override;
    // The calling thread leaves its chunk (freed now when nothing in it is live) and its record
    // waits for the next thread.
    void OnThreadEnd() override;

    // The pointer lies in the part of the calling thread's current chunk cut so far (a block the
    // thread has just been given, for one): a region block without a look into the table.
    bool IsInThreadsCutChunk(const void* ptr);

    // Chunks held now: none means no pointer can be this allocator's.
    size_t GetChunkCount() const { return m_ChunkCount.load(std::memory_order_relaxed); }

    // A chunk whose last block is freed is kept for the next chunk a thread needs (the next load
    // cuts from the last one's chunks instead of asking the system heap, and faulting their pages
    // in, again); these go back to the system heap here (LowLevelAllocator::ReleaseFreePages, which
    // the preload manager calls when a load has finished, and the destructor). Any thread.
    void ReleaseSpareChunks();
    // The chunks kept so (no pointer is in them; not counted by GetChunkCount).
    size_t GetSpareChunkCount() const;

private:
    // What a block of size bytes takes of a chunk: its header and its payload in whole granules
    // (an empty block still takes one).
    static constexpr size_t CutBytes(size_t size)
    {
        return kHeaderBytes + (size == 0 ? kGranule : (size + kGranule - 1) & ~(kGranule - 1));
    }

    struct Chunk
    {
        // The blocks that may still be freed: every block the chunk could hold while its thread
        // cuts from it, then the blocks cut and not yet freed. The chunk goes when it reaches zero.
        std::atomic<size_t> count;
        std::atomic<uint32_t> starts[kStartWords];
    };

    struct ThreadRecord
    {
        std::atomic<size_t> allocated{0};
        std::atomic<size_t> live{0};
        ptrdiff_t localPeak = 0;
        // The thread using the record (its token), or null when the record waits for a new thread;
        // read and written under the mutex.
        const void* owner = nullptr;
        ThreadRecord* next = nullptr;
        Chunk* chunk = nullptr;
        char* cursor = nullptr;
        char* end = nullptr;
        size_t cut = 0;
    };

    // Cuts the block of `need` bytes (header and payload) at the record's cursor, which has room.
    void* Cut(ThreadRecord* record, size_t size, size_t need)
    {
        char* user = record->cursor + kHeaderBytes;
        record->cursor += need;
        record->cut += 1;
        HeaderSize(user) = size;
        const size_t index = (size_t)(user - (char*)record->chunk) / kGranule;
        record->chunk->starts[index / 32].fetch_or(1u << (index % 32), std::memory_order_release);
        AddOwned(record->allocated, size);
        AddOwned(record->live, 1);
        return user;
    }
    // The block's size, in its header.
    static size_t& HeaderSize(const void* user) { return ((size_t*)user)[-2]; }
    // Only the owner writes a record's counters; other threads read them to add them up.
    static void AddOwned(std::atomic<size_t>& counter, size_t value)
    {
        counter.store(counter.load(std::memory_order_relaxed) + value, std::memory_order_relaxed);
    }

    ThreadRecord* RecordForThisThread();
    ThreadRecord* RecordForThisThreadSlow();
    // A fresh chunk for the record, the old one left; false when the system heap refuses.
    bool Refill(ThreadRecord* record);
    void LeaveChunk(ThreadRecord* record);
    // Takes `blocks` off the chunk's count; the chunk is freed when the count reaches zero.
    void Release(Chunk* chunk, size_t blocks);
    Chunk* ChunkOf(const void* ptr) const;
    bool IsLiveBlock(const void* ptr) const;
    void RaisePeak();
    ptrdiff_t SumAllocated() const;

    PointerTable m_Chunks;
    Mutex m_Mutex;
    // Emptied chunks waiting to be cut again, linked through their first word; under m_Mutex.
    void* m_Spares = nullptr;
    size_t m_SpareCount = 0;
    std::atomic<size_t> m_ChunkCount;
    std::atomic<size_t> m_Peak;
    // Every record ever made, newest first; freed only by the destructor.
    std::atomic<ThreadRecord*> m_Records;
};

// While one lives on a thread, the memory manager serves that thread's small requests under the
// labels of an object's own data (kMemBaseObject, kMemDefault, kMemString, kMemDynamicArray) from
// the load region (see MemoryManager::TryAllocateInLoadRegion). Scopes nest.
class LoadRegionScope
{
public:
    LoadRegionScope();
    ~LoadRegionScope();
    LoadRegionScope(const LoadRegionScope&) = delete;
    LoadRegionScope& operator=(const LoadRegionScope&) = delete;
};

namespace memory_detail
{
// The depth of the calling thread's LoadRegionScopes.
extern __thread int t_LoadRegionDepth;
// The memory manager's load region gives its spare chunks back to the system heap
// (LowLevelAllocator::ReleaseFreePages); nothing before the manager has made the region.
void ReleaseLoadRegionSpares();
}
