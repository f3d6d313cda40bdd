#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "foundation/BaseAllocator.h"

// A per-thread stack for temporary memory: allocation bumps a pointer in one block, release in
// reverse order pops it; a block released out of order is only marked and goes when it becomes
// the top. A request that does not fit overflows to the heap under "TempOverflow", and so does
// every request while an overflow allocation is the top. No lock: one thread only.
//
// Each allocation has a header just below its user pointer: (requested size << 1) | freed mark,
// the previous top, and the start of the region it occupies (written for an overflow block only,
// the heap block to give back; in the block nothing needs it). Three pointer-sized words: 24 bytes
// on this 64-bit build (12 in the 32-bit layout), so the header space at alignment 16 is 32 bytes
// (16 there) and GetAllocatedBytesWithOverhead counts size + 24 per live allocation (size + 12).
//
// Overflow allocations are only ever the top part of the stack (everything above one overflows
// too). Their user pointers are also kept in a small hash set, so Contains answers in constant
// time however many are live; when the set cannot grow, Contains walks them from the top instead.
// While the top is an overflow allocation, the top field holds its pointer with the high bit set
// (an address no block has), so the inlined release, which compares a pointer with that field,
// never takes an overflow block for the block's top.
//
// The live bytes and the live count are one word, the bytes above the count's 24 bits, so an
// allocation or a release updates both with one addition. That word and the peak are written by
// the owning thread only, with plain stores (relaxed atomics: no locked instruction), and may be
// read from any thread: the report of the temporary allocators sums every thread's stack.
class StackAllocator : public BaseAllocator
{
public:
    // The block comes from the system heap; without it every request overflows. A block above
    // kMaxBlockSize is not taken either (it could hold more allocations than the live count has
    // room for).
    static constexpr size_t kMaxBlockSize = (size_t)1 << 28;
    StackAllocator(size_t blockSize, const char* name);
    // Releases what is still allocated, then the block.
    ~StackAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* ptr, size_t size, int alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;

    size_t GetAllocatedBytes() const override { return (size_t)(m_Counts.load(std::memory_order_relaxed) >> kCountBits); }
    size_t GetAllocatedBytesWithOverhead() const override
    {
        const uint64_t counts = m_Counts.load(std::memory_order_relaxed);
        return (size_t)(counts >> kCountBits) + (size_t)(counts & kCountMask) * sizeof(Header);
    }
    size_t GetPeakAllocatedBytes() const override
    {
        return (size_t)(m_PeakCounts.load(std::memory_order_relaxed) >> kCountBits);
    }
    size_t GetLiveBlockCount() const override { return (size_t)(m_Counts.load(std::memory_order_relaxed) & kCountMask); }
    size_t GetReservedBytes() const override { return m_BlockSize; }
    size_t GetBlockSize(const void* ptr) const override { return HeaderOf(ptr)->sizeAndFreed >> 1; }

    bool IsTop(const void* ptr) const { return ptr != nullptr && ptr == Top(); }
    bool IsEmpty() const { return m_Top == nullptr; }
    bool InBlock(const void* ptr) const { return (uintptr_t)ptr - (uintptr_t)m_Block < m_BlockSize; }

    // The inlined halves of Allocate and Deallocate for the temporary-memory path of the labelled
    // calls (Memory.h). TryAllocateInBlock carves the request from the block exactly as Allocate
    // does and gives null, changing nothing, whenever Allocate would overflow or refuse.
    // TryPopTop releases the top allocation exactly as Deallocate does when it lies in the block
    // and the allocation below it is not marked freed; otherwise false, nothing changed.
    void* TryAllocateInBlock(size_t size, size_t align)
    {
        if (align != 16)
            return TryAllocateInBlockAligned(size, align);
        const size_t headerSpace = HeaderSpace(16);
        if (size > (SIZE_MAX >> 1) - headerSpace - 16)
            return nullptr;
        size_t total = (size + headerSpace + 15) & ~(size_t)15;
        // Signed: the start lies at the end when the top is an overflow block.
        char* start = m_Free;
        if (!((ptrdiff_t)total < m_BlockEnd - start))
            return nullptr;
        // The top is not an overflow block here (m_Free would be the block's end), so m_Top is
        // its plain pointer.
        char* user = Push(start, size, headerSpace, m_Top);
        m_Free = AlignedEnd(user, size);
        return user;
    }
    bool TryPopTop(const void* ptr)
    {
        // An overflow top never matches (its field is marked), nor does null when the stack is
        // empty: every caller's pointer is not null.
        if (ptr != m_Top || ptr == nullptr)
            return false;
        const Header* header = HeaderOf(ptr);
        char* previous = header->previous;
        char* free = m_AlignedBlock;
        if (previous)
        {
            // Below an allocation in the block there are only allocations in the block.
            size_t word = HeaderOf(previous)->sizeAndFreed;
            if (word & 1)
                return false;
            free = AlignedEnd(previous, word >> 1);
        }
        // The top is never marked freed: its word is the size alone, shifted by one.
        RemoveCounts(((uint64_t)header->sizeAndFreed << (kCountBits - 1)) + 1);
        m_Top = previous;
        m_Free = free;
        return true;
    }

private:
    struct Header
    {
        size_t sizeAndFreed;
        char* previous;  // user pointer of the previous top; null for the first allocation
        char* start;     // an overflow block's heap block; not written for a block in the block
    };
    static_assert(sizeof(Header) == 3 * sizeof(void*), "three words: 24 bytes on 64-bit, 12 on 32-bit");

    static Header* HeaderOf(const void* ptr) { return (Header*)ptr - 1; }

    // m_Counts: (live bytes << kCountBits) + live allocations. 2^24 live allocations and 2^40
    // bytes are far beyond what a thread's temporary memory holds; Allocate refuses a request
    // that would reach either.
    static constexpr int kCountBits = 24;
    static constexpr uint64_t kCountMask = ((uint64_t)1 << kCountBits) - 1;
    static constexpr uint64_t kMaxLiveBytes = (uint64_t)1 << (64 - kCountBits);
    static uint64_t Entry(size_t size) { return ((uint64_t)size << kCountBits) + 1; }
    // Relaxed loads and stores of the owning thread: no read-modify-write.
    void AddCounts(uint64_t delta)
    {
        const uint64_t counts = m_Counts.load(std::memory_order_relaxed) + delta;
        m_Counts.store(counts, std::memory_order_relaxed);
        // The bytes are the high part, so the largest word is one of the largest byte count.
        if (counts > m_PeakCounts.load(std::memory_order_relaxed))
            m_PeakCounts.store(counts, std::memory_order_relaxed);
    }
    void RemoveCounts(uint64_t delta)
    {
        m_Counts.store(m_Counts.load(std::memory_order_relaxed) - delta, std::memory_order_relaxed);
    }
    void ResizeCounts(size_t oldSize, size_t size)
    {
        if (size >= oldSize)
            AddCounts((uint64_t)(size - oldSize) << kCountBits);
        else
            RemoveCounts((uint64_t)(oldSize - size) << kCountBits);
    }
    // Whether one more allocation of `size` bytes keeps both parts of m_Counts in range (the
    // block alone never leaves it; the overflow allocations ask).
    bool CountsHaveRoom(size_t size) const
    {
        const uint64_t counts = m_Counts.load(std::memory_order_relaxed);
        return (counts & kCountMask) < kCountMask - 1 && size < kMaxLiveBytes - (counts >> kCountBits);
    }
    static constexpr uintptr_t kOverflowTopMark = (uintptr_t)1 << (sizeof(void*) * 8 - 1);
    // The top's user pointer, the overflow mark cleared; null for an empty stack.
    char* Top() const { return (char*)((uintptr_t)m_Top & ~kOverflowTopMark); }
    bool TopIsOverflow() const { return ((uintptr_t)m_Top & kOverflowTopMark) != 0; }
    static size_t HeaderSpace(size_t alignment) { return (sizeof(Header) + alignment - 1) & ~(alignment - 1); }
    char* FreePosition() const { return m_Top ? Top() + (HeaderOf(Top())->sizeAndFreed >> 1) : m_Block; }
    // The start a request at alignment 16 gets for the current top (FreePosition rounded up to
    // 16), or the block's end while the top is an overflow block, whose successors overflow too.
    char* FreeStart() const
    {
        if (TopIsOverflow())
            return m_BlockEnd;
        return m_Top ? AlignedEnd(m_Top, HeaderOf(m_Top)->sizeAndFreed >> 1) : m_AlignedBlock;
    }
    static char* AlignedEnd(char* user, size_t size)
    {
        return (char*)(((uintptr_t)user + size + 15) & ~(uintptr_t)15);
    }
    // Makes `user` (null: none) the top, marked when it is an overflow block, and sets m_Free for
    // it.
    void SetTop(char* user)
    {
        m_Top = user && !InBlock(user) ? (char*)((uintptr_t)user | kOverflowTopMark) : user;
        m_Free = FreeStart();
    }
    // TryAllocateInBlock at another alignment than 16.
    void* TryAllocateInBlockAligned(size_t size, size_t align);
    void PopTop();
    // The set of overflow user pointers (open addressing, linear probing, table from the system
    // heap). Track sets m_OverflowUntracked when the table cannot grow; the flag clears once no
    // overflow allocation is left.
    void TrackOverflow(char* user);
    void UntrackOverflow(char* user);
    bool IsTrackedOverflow(const void* ptr) const;
    size_t OverflowSlot(const void* ptr) const;
    // Makes the region at start (in the block or an overflow block) the new top allocation, above
    // `top` (Top()); the caller marks m_Top for an overflow block.
    char* Push(char* start, size_t size, size_t headerSpace, char* top)
    {
        char* user = start + headerSpace;
        Header* header = HeaderOf(user);
        header->sizeAndFreed = size << 1;
        // Two plain stores: left to itself the compiler pairs these two words into one vector store,
        // which takes four instructions to build. A relaxed atomic store is a plain store that it
        // does not pair.
        __atomic_store_n(&header->previous, top, __ATOMIC_RELAXED);
        m_Top = user;
        AddCounts(Entry(size));
        return user;
    }

    // The fields both halves of the temporary path write (m_Top, m_Free, m_Counts) are kept apart
    // by fields they only read: the compiler writes two plain neighbours with one 16-byte store,
    // and the next half's 8-byte read of either cannot take its value from that store, which
    // costs more than the whole allocation.
    char* m_BlockEnd;
    char* m_Top;  // user pointer of the top allocation, with kOverflowTopMark for an overflow block
    char* m_Block;
    size_t m_BlockSize;
    // Where the next allocation at alignment 16 starts: FreeStart(), kept by every change of the
    // top or of its size, so the allocation reads one field instead of the top's header.
    char* m_Free;
    char* m_AlignedBlock;  // the block's start rounded up to 16
    std::atomic<uint64_t> m_Counts;      // (live bytes << kCountBits) + live allocations
    std::atomic<uint64_t> m_PeakCounts;  // the largest m_Counts so far: its bytes are the peak

    char** m_OverflowSlots;    // null or m_OverflowCapacity slots, a power of two; null slots are empty
    // 32 bits each (the live count allows fewer than 2^24 overflow allocations), which keeps the
    // stack as large as it was with two separate counters.
    uint32_t m_OverflowCapacity;
    uint32_t m_OverflowCount;
    bool m_OverflowUntracked;  // some live overflow allocation is not in the set
};
