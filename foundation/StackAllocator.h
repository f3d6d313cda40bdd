#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/BaseAllocator.h"

// A per-thread stack for temporary memory: allocation bumps a pointer in one block, release in
// reverse order pops it; a block released out of order is only marked and goes when it becomes
// the top. A request that does not fit overflows to the heap under "TempOverflow", and so does
// every request while an overflow allocation is the top. No lock: one thread only.
//
// Each allocation has a header just below its user pointer: (requested size << 1) | freed mark,
// the previous top, and the start of the region it occupies. Three pointer-sized words: 24 bytes
// on this 64-bit build (12 in the 32-bit layout), so the header space at alignment 16 is 32 bytes
// (16 there) and GetAllocatedBytesWithOverhead counts size + 24 per live allocation (size + 12).
//
// Overflow allocations are only ever the top part of the stack (everything above one overflows
// too). Their user pointers are also kept in a small hash set, so Contains answers in constant
// time however many are live; when the set cannot grow, Contains walks them from the top instead.
class StackAllocator : public BaseAllocator
{
public:
    // The block comes from the system heap; without it every request overflows.
    StackAllocator(size_t blockSize, const char* name);
    // Releases what is still allocated, then the block.
    ~StackAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* ptr, size_t size, int alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;

    size_t GetAllocatedBytes() const override { return m_AllocatedBytes; }
    size_t GetAllocatedBytesWithOverhead() const override { return m_AllocatedBytes + m_LiveBlockCount * sizeof(Header); }
    size_t GetReservedBytes() const override { return m_BlockSize; }
    size_t GetBlockSize(const void* ptr) const override { return HeaderOf(ptr)->sizeAndFreed >> 1; }

    bool IsTop(const void* ptr) const { return ptr != nullptr && ptr == m_Top; }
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
        char* user = Push(start, size, headerSpace);
        m_Free = AlignedEnd(user, size);
        return user;
    }
    bool TryPopTop(const void* ptr)
    {
        if (ptr == nullptr || ptr != m_Top)
            return false;
        // A block's user pointer lies in the block exactly when its region does.
        if (!InBlock(ptr))
            return false;
        char* previous = m_Below;
        char* free = m_AlignedBlock;
        char* belowPrevious = nullptr;
        if (previous)
        {
            // Below an allocation in the block there are only allocations in the block.
            Header* below = HeaderOf(previous);
            size_t word = below->sizeAndFreed;
            if (word & 1)
                return false;
            free = AlignedEnd(previous, word >> 1);
            belowPrevious = below->previous;
        }
        m_AllocatedBytes -= HeaderOf(ptr)->sizeAndFreed >> 1;
        --m_LiveBlockCount;
        m_Top = previous;
        m_Below = belowPrevious;
        m_Free = free;
        return true;
    }

private:
    struct Header
    {
        size_t sizeAndFreed;
        char* previous;  // user pointer of the previous top; null for the first allocation
        char* start;     // start of the region this allocation occupies
    };
    static_assert(sizeof(Header) == 3 * sizeof(void*), "three words: 24 bytes on 64-bit, 12 on 32-bit");

    static Header* HeaderOf(const void* ptr) { return (Header*)ptr - 1; }
    static size_t HeaderSpace(size_t alignment) { return (sizeof(Header) + alignment - 1) & ~(alignment - 1); }
    char* FreePosition() const { return m_Top ? m_Top + (HeaderOf(m_Top)->sizeAndFreed >> 1) : m_Block; }
    // The start a request at alignment 16 gets for the current top (FreePosition rounded up to
    // 16), or the block's end while the top is an overflow block, whose successors overflow too.
    char* FreeStart() const
    {
        if (m_Top && !InBlock(m_Top))
            return m_BlockEnd;
        return m_Top ? AlignedEnd(m_Top, HeaderOf(m_Top)->sizeAndFreed >> 1) : m_AlignedBlock;
    }
    static char* AlignedEnd(char* user, size_t size)
    {
        return (char*)(((uintptr_t)user + size + 15) & ~(uintptr_t)15);
    }
    // Sets m_Free and m_Below for the top now in m_Top.
    void TopChanged()
    {
        m_Free = FreeStart();
        m_Below = m_Top ? HeaderOf(m_Top)->previous : nullptr;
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
    // Makes the region at start (in the block or an overflow block) the new top allocation.
    char* Push(char* start, size_t size, size_t headerSpace)
    {
        char* user = start + headerSpace;
        Header* header = HeaderOf(user);
        header->sizeAndFreed = size << 1;
        header->previous = m_Top;
        header->start = start;
        m_Below = m_Top;
        m_Top = user;
        m_AllocatedBytes += size;
        if (m_AllocatedBytes > m_PeakAllocatedBytes)
            m_PeakAllocatedBytes = m_AllocatedBytes;
        ++m_LiveBlockCount;
        return user;
    }

    // The fields both halves of the temporary path write (m_Top, m_Below, m_Free and the base's
    // statistics) are kept apart by fields they only read: the compiler writes two neighbours with
    // one 16-byte store, and the next half's 8-byte read of either cannot take its value from that
    // store, which costs more than the whole allocation.
    char* m_BlockEnd;
    char* m_Top;  // user pointer of the top allocation
    char* m_Block;
    // The top's link (its header's previous), so that a release does not wait for the header
    // word the allocation just wrote.
    char* m_Below;
    size_t m_BlockSize;
    // Where the next allocation at alignment 16 starts: FreeStart(), kept by every change of the
    // top or of its size, so the allocation reads one field instead of the top's header.
    char* m_Free;
    char* m_AlignedBlock;  // the block's start rounded up to 16

    char** m_OverflowSlots;    // null or m_OverflowCapacity slots, a power of two; null slots are empty
    size_t m_OverflowCapacity;
    size_t m_OverflowCount;
    bool m_OverflowUntracked;  // some live overflow allocation is not in the set
};
