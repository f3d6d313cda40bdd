/*
 * Serves blocks from TLSF-managed pools and gives a request that no pool takes a system block of
 * its own. Allocate tries the front pool of one list, then that list's other pools, then a new
 * pool, and last a large allocation. It writes a header through bh, from which the raw start and
 * requested size are read back later. Deallocate and Reallocate find the owner by address: a pool
 * whose range holds the pointer, or a large record with exactly that user pointer. Lists and
 * statistics change together under the lock, which nests when Reallocate calls the other two.
 */
#include "foundation/DynamicHeapAllocator.h"

#include <cstring>

#include "foundation/Log.h"
#include "foundation/detail/BlockHeader.h"
#include "foundation/detail/Tlsf.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature, GCC through __SANITIZE_ADDRESS__. The tests
// are nested because a preprocessor without __has_feature could not parse the call.
#define QUARN_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUARN_ADDRESS_SANITIZER 1
#endif
#if defined(QUARN_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

namespace bh = blockheader;

namespace
{
// A freed pool block may still carry the marks its holder's code left in it (the array cookie a
// new[] expression poisons, for one). The address sanitizer knows only the pool's big block, not
// our reuse of its parts, so a block coming back is made addressable whole before the pool writes
// its free list into it or hands it out again.
inline void MakeAddressable(void* raw, size_t length)
{
#if defined(QUARN_ADDRESS_SANITIZER)
    ASAN_UNPOISON_MEMORY_REGION(raw, length);
#else
    (void)raw;
    (void)length;
#endif
}

// v must not be 0, for which __builtin_clzll is undefined; both callers rule it out first. For 100
// there are 57 leading zeros, so the result is 6.
int FloorLog2(size_t v)
{
    return 63 - __builtin_clzll((unsigned long long)v);
}

// Requests are rounded to TLSF's own size classes: 32 steps per power of two.
size_t RoundToSizeClass(size_t length)
{
    if (length <= 32)
        return length;
    // The step is 1/32 of the power of two at or below the length. For 1000 that power is 512 and
    // the step 16, so 1000 becomes 1008; from 33 to 63 the step is 1 and nothing changes.
    size_t step = (size_t)1 << (FloorLog2(length) - 5);
    // Rounding up would wrap around here; the 0 makes Allocate return null.
    if (length > SIZE_MAX - step)
        return 0;
    return (length + step - 1) & ~(step - 1);
}
}

template <class LLAlloc>
DynamicHeapAllocator<LLAlloc>::DynamicHeapAllocator(size_t poolSize, size_t smallRequestThreshold, bool useLocking,
                                                     const char* name)
    : BaseAllocator(name),
      m_SmallRequestThreshold(smallRequestThreshold),
      m_UseLocking(useLocking),
      m_PoolSize(poolSize),
      m_LargeAllocations(nullptr)
{
    for (PoolElement& head : m_Pools)
    {
        std::memset(&head, 0, sizeof(head));
        // An empty list is a head linked to itself. Because the lists are circular, Unlink and
        // PushFront need no null checks, and each walk ends when it is back at the head.
        head.prev = head.next = &head;
    }
}

template <class LLAlloc>
DynamicHeapAllocator<LLAlloc>::~DynamicHeapAllocator()
{
    Lock lock(*this);
    for (PoolElement& head : m_Pools)
        while (head.next != &head)
            DestroyPool(head.next);
    while (m_LargeAllocations)
    {
        LargeAllocation* large = m_LargeAllocations;
        m_LargeAllocations = large->next;
        // The raw block goes first, since its address is known only from the record freed on the
        // next line.
        LLAlloc::Free(large->raw);
        LLAlloc::Free(large);
    }
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Unlink(PoolElement* pool)
{
    pool->prev->next = pool->next;
    pool->next->prev = pool->prev;
    pool->prev = pool->next = pool;
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::PushFront(PoolElement* list, PoolElement* pool)
{
    pool->prev = list;
    pool->next = list->next;
    list->next->prev = pool;
    list->next = pool;
}

// Linear search over both lists. Any address inside a pool's memory matches, not just the start of
// a block, so a hit does not prove that ptr is a live allocation.
template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::PoolElement* DynamicHeapAllocator<LLAlloc>::FindPool(const void* ptr) const
{
    for (const PoolElement& head : m_Pools)
        for (PoolElement* pool = head.next; pool != &head; pool = pool->next)
            if ((const char*)ptr >= pool->memory && (const char*)ptr < pool->memory + pool->size)
                return pool;
    return nullptr;
}

template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::LargeAllocation* DynamicHeapAllocator<LLAlloc>::FindLarge(
    const void* user, LargeAllocation** previous) const
{
    LargeAllocation* prev = nullptr;
    for (LargeAllocation* large = m_LargeAllocations; large; prev = large, large = large->next)
    {
        if (large->user == user)
        {
            // Written only on a hit; null then means that the record is the first in the list, and
            // Deallocate must move the list head instead of a next link.
            if (previous)
                *previous = prev;
            return large;
        }
    }
    return nullptr;
}

template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::PoolElement* DynamicHeapAllocator<LLAlloc>::CreatePool(PoolElement* list,
                                                                                                 size_t size)
{
    // Halve the pool when the system refuses, down to twice the request; below TLSF's minimum
    // pool there is nothing to gain.
    size_t poolSize = m_PoolSize;
    char* memory = nullptr;
    // With a pool size of 1 MiB and a request of 100 KiB the sizes tried are 1 MiB, 512 KiB and
    // 256 KiB; 128 KiB is no longer above 200 KiB, so the loop ends without memory.
    while (poolSize > 2 * size && poolSize >= tlsf_pool_size_min())
    {
        memory = (char*)LLAlloc::Malloc(poolSize);
        if (memory)
            break;
        poolSize /= 2;
    }
    if (memory == nullptr)
        return nullptr;

    PoolElement* pool = (PoolElement*)LLAlloc::Malloc(sizeof(PoolElement));
    void* tlsf = pool ? tlsf_create(memory, poolSize) : nullptr;
    if (tlsf == nullptr)
    {
        LLAlloc::Free(pool);
        LLAlloc::Free(memory);
        return nullptr;
    }
    // Counts the size really obtained, which may be a halved one. DestroyPool subtracts the same
    // pool->size.
    m_ReservedBytes += poolSize;
    pool->tlsf = tlsf;
    pool->memory = memory;
    pool->size = poolSize;
    pool->allocationCount = 0;
    pool->allocationBytes = 0;
    PushFront(list, pool);
    return pool;
}

// Frees the pool with whatever blocks it still holds; the destructor relies on that. The
// PoolElement goes last because its memory and size fields are read until then.
template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::DestroyPool(PoolElement* pool)
{
    Unlink(pool);
    tlsf_destroy(pool->tlsf);
    LLAlloc::Free(pool->memory);
    m_ReservedBytes -= pool->size;
    LLAlloc::Free(pool);
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Allocate(size_t size, int alignment)
{
    // length is the raw size asked of the pool or the system, while size stays what the caller
    // requested. The header, the statistics and the quarter-pool test use size; the choice of list
    // uses length.
    size_t length = RoundToSizeClass(bh::RawRequestSize(size, (size_t)alignment));
    if (length == 0)
        return nullptr;

    Lock lock(*this);
    PoolElement* list = length < m_SmallRequestThreshold ? &m_Pools[0] : &m_Pools[1];
    PoolElement* pool = nullptr;
    char* raw = nullptr;

    PoolElement* front = list->next;
    if (front != list)
    {
        // The front pool is tried whatever the request's size, so even a big request lands there
        // if it fits.
        raw = (char*)tlsf_malloc(front->tlsf, length);
        if (raw)
            pool = front;
    }
    // From a quarter of the pool size on, the other pools and a new pool are skipped. With 1 MiB
    // pools, a 300 KiB request that the front pool refuses goes straight to the system.
    if (raw == nullptr && size < m_PoolSize / 4)
    {
        // Walks from the back towards the front pool, which has already refused. The pool that
        // succeeds moves to the front, so the next request of this list tries it first.
        for (PoolElement* p = list->prev; p != list && p != front; p = p->prev)
        {
            raw = (char*)tlsf_malloc(p->tlsf, length);
            if (raw)
            {
                pool = p;
                Unlink(p);
                PushFront(list, p);
                break;
            }
        }
        if (raw == nullptr)
        {
            PoolElement* created = CreatePool(list, size);
            if (created)
            {
                raw = (char*)tlsf_malloc(created->tlsf, length);
                // A new pool that cannot hold the block either is destroyed at once, as an empty
                // pool would otherwise stay until the destructor: Deallocate returns a pool only
                // when its last block goes.
                if (raw)
                    pool = created;
                else
                    DestroyPool(created);
            }
        }
    }

    LargeAllocation* large = nullptr;
    // Small requests arrive here too when no pool could be created.
    if (raw == nullptr)
    {
        large = (LargeAllocation*)LLAlloc::Malloc(sizeof(LargeAllocation));
        raw = large ? (char*)LLAlloc::Malloc(length) : nullptr;
        if (raw == nullptr)
        {
            LLAlloc::Free(large);
            PrintConsole("DynamicHeapAllocator out of memory - Could not get memory for large allocation");
            return nullptr;
        }
        large->next = m_LargeAllocations;
        large->raw = raw;
        large->size = size;
        m_LargeAllocations = large;
        // Adds the requested size, not the rounded length; Deallocate must subtract this same
        // value.
        m_ReservedBytes += size;
    }

    char* user = bh::UserPointerFor(raw, (size_t)alignment);
    bh::Write(user, raw, size);
    AddAllocation(size, bh::kBlockOverhead);
    if (pool)
    {
        ++pool->allocationCount;
        pool->allocationBytes += size;
    }
    else
    {
        // FindLarge compares this field, and the aligned address is known only now. It is set
        // before the lock is released, so under locking no other thread meets the record without
        // it.
        large->user = user;
    }
    return user;
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    Lock lock(*this);

    // Find the owner first: a pointer this heap does not know leaves the statistics alone.
    if (PoolElement* pool = FindPool(ptr))
    {
        // The size must be read before tlsf_free, because the header lies inside the block and
        // TLSF may reuse that memory.
        size_t size = bh::Size(ptr);
        RemoveAllocation(size, bh::kBlockOverhead);
        --pool->allocationCount;
        pool->allocationBytes -= size;
        MakeAddressable(bh::Raw(ptr), (size_t)((char*)ptr + size - bh::Raw(ptr)));
        tlsf_free(pool->tlsf, bh::Raw(ptr));
        // The pool goes back to the system here, so nothing may touch ptr or pool afterwards.
        if (pool->allocationCount == 0)
            DestroyPool(pool);
        return;
    }

    LargeAllocation* previous = nullptr;
    LargeAllocation* large = FindLarge(ptr, &previous);
    if (large == nullptr)
    {
        LogMessage("Could not find reallocpointer in LargeAllocationlist", 0, "", 307, kLogModeError, 0, 0);
        return;
    }
    RemoveAllocation(large->size, bh::kBlockOverhead);
    LLAlloc::Free(large->raw);
    m_ReservedBytes -= large->size;
    if (previous)
        previous->next = large->next;
    else
        m_LargeAllocations = large->next;
    LLAlloc::Free(large);
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, int alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    size_t rawSize = bh::RawRequestSize(size, (size_t)alignment);
    if (rawSize == 0)
        return nullptr;

    Lock lock(*this);
    size_t oldSize;
    if (PoolElement* pool = FindPool(ptr))
    {
        oldSize = bh::Size(ptr);
        char* oldRaw = bh::Raw(ptr);
        size_t oldOffset = (size_t)((char*)ptr - oldRaw);
        // TLSF keeps only the block's first bytes when it shrinks, and the kept data still lies at
        // the old offset until it is moved: the request must cover it.
        size_t kept = oldSize < size ? oldSize : size;
        // With an old offset of 64 and 100 kept bytes, a raw size of 120 is raised to 164.
        if (rawSize < oldOffset + kept)
            rawSize = oldOffset + kept;
        // TLSF grows or shrinks in place or moves within the same pool. On failure the old block
        // is untouched, and the code below moves the data through Allocate, possibly to another
        // pool.
        char* raw = (char*)tlsf_realloc(pool->tlsf, oldRaw, rawSize);
        if (raw)
        {
            char* user = bh::UserPointerFor(raw, (size_t)alignment);
            // A new alignment or raw address can change the offset. Old and new ranges may
            // overlap, hence memmove.
            if ((size_t)(user - raw) != oldOffset)
                std::memmove(user, raw + oldOffset, kept);
            bh::Write(user, raw, size);
            RemoveAllocation(oldSize, bh::kBlockOverhead);
            AddAllocation(size, bh::kBlockOverhead);
            // When shrinking, the unsigned difference wraps, but the sum still comes out right:
            // going from 300 to 100 lowers the total by 200. The block count stays the same.
            pool->allocationBytes += size - oldSize;
            return user;
        }
    }
    else if (LargeAllocation* large = FindLarge(ptr, nullptr))
    {
        oldSize = large->size;
    }
    else
    {
        oldSize = bh::Size(ptr);
    }

    // Reached for large blocks as well, which are moved even when they shrink. If Allocate fails,
    // the old block stays valid and remains the caller's.
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, ptr, oldSize < size ? oldSize : size);
    Deallocate(ptr);
    return moved;
}

// True for any address within a pool, but for a large allocation only for the exact user pointer.
template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::Contains(const void* ptr)
{
    Lock lock(*this);
    return FindPool(ptr) != nullptr || FindLarge(ptr, nullptr) != nullptr;
}

namespace
{
void CountNothing(void*, size_t, int, void*) {}
}

template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::CheckIntegrity()
{
    Lock lock(*this);
    bool sound = true;
    for (PoolElement& head : m_Pools)
        for (PoolElement* pool = head.next; pool != &head; pool = pool->next)
            if (tlsf_check(pool->tlsf) != 0)
                sound = false;
    // The walk steps from block to block by their headers, so it runs only once every pool has
    // passed its check.
    if (sound)
        for (PoolElement& head : m_Pools)
            for (PoolElement* pool = head.next; pool != &head; pool = pool->next)
                tlsf_walk_pool(pool->tlsf, CountNothing, nullptr);
    return sound;
}

namespace
{
struct HistogramArgs
{
    int* counts;
    int count;
    bool used;
};

// Bucket i counts blocks from 2^i up to 2^(i+1) - 1 bytes, and the last bucket also takes
// everything bigger. A block of 1000 bytes belongs in bucket 9, but in bucket 7 when there are
// only 8.
void CountBlock(void* ptr, size_t size, int used, void* user)
{
    HistogramArgs* args = (HistogramArgs*)user;
    if ((used != 0) != args->used || size == 0)
        return;
    int bucket = FloorLog2(size);
    if (bucket > args->count - 1)
        bucket = args->count - 1;
    ++args->counts[bucket];
}
}

// Takes no lock, so the caller must hold it. Only pools are walked; large allocations do not
// appear in the histogram.
template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::HistogramWalk(int* counts, int count, bool used)
{
    if (counts == nullptr || count <= 0)
        return;
    HistogramArgs args{counts, count, used};
    for (PoolElement& head : m_Pools)
        for (PoolElement* pool = head.next; pool != &head; pool = pool->next)
            tlsf_walk_pool(pool->tlsf, CountBlock, &args);
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::GetFreeBlockHistogram(int* counts, int count)
{
    Lock lock(*this);
    // The check on count comes before the cast, which would turn a negative count into a huge
    // length.
    if (counts && count > 0)
        std::memset(counts, 0, sizeof(int) * (size_t)count);
    HistogramWalk(counts, count, false);
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::GetUsedBlockHistogram(int* counts, int count)
{
    Lock lock(*this);
    HistogramWalk(counts, count, true);
}

// Reads the header, so ptr must be a user pointer from this heap. The result is the size last
// requested, without rounding or overhead.
template <class LLAlloc>
size_t DynamicHeapAllocator<LLAlloc>::GetBlockSize(const void* ptr) const
{
    return bh::Size(ptr);
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::GetBlockStart(const void* ptr) const
{
    return (void*)ptr;
}

template <class LLAlloc>
int DynamicHeapAllocator<LLAlloc>::GetPoolCount() const
{
    // Lock takes a non-const heap, hence the cast; the lists are only read.
    Lock lock(const_cast<DynamicHeapAllocator&>(*this));
    int n = 0;
    for (const PoolElement& head : m_Pools)
        for (PoolElement* pool = head.next; pool != &head; pool = pool->next)
            ++n;
    return n;
}

template <class LLAlloc>
int DynamicHeapAllocator<LLAlloc>::GetLargeAllocationCount() const
{
    Lock lock(const_cast<DynamicHeapAllocator&>(*this));
    int n = 0;
    for (LargeAllocation* large = m_LargeAllocations; large; large = large->next)
        ++n;
    return n;
}

// The member definitions are visible only here, so a heap over another low-level allocator needs
// its own instantiation line.
template class DynamicHeapAllocator<LowLevelAllocator>;
