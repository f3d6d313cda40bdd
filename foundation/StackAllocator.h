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
    bool InBlock(const void* ptr) const
    {
        return (const char*)ptr >= m_Block && (const char*)ptr < m_Block + m_BlockSize;
    }

    // The inlined halves of Allocate and Deallocate for the temporary-memory path of the labelled
    // calls (Memory.h). TryAllocateInBlock carves the request from the block exactly as Allocate
    // does and gives null, changing nothing, whenever Allocate would overflow or refuse.
    // TryPopTop releases the top allocation exactly as Deallocate does when it lies in the block
    // and the allocation below it is not marked freed; otherwise false, nothing changed.
    void* TryAllocateInBlock(size_t size, size_t align)
    {
        size_t headerSpace = HeaderSpace(align);
        if (size > (SIZE_MAX >> 1) - headerSpace - align)
            return nullptr;
        size_t total = (size + headerSpace + align - 1) & ~(align - 1);
        char* start = (char*)(((uintptr_t)FreePosition() + align - 1) & ~(uintptr_t)(align - 1));
        char* blockEnd = m_Block + m_BlockSize;
        if (!(m_Block && start >= m_Block && start < blockEnd && total < (size_t)(blockEnd - start)))
            return nullptr;
        return Push(start, size, headerSpace);
    }
    bool TryPopTop(const void* ptr)
    {
        if (ptr == nullptr || ptr != m_Top)
            return false;
        Header* header = HeaderOf(m_Top);
        char* previous = header->previous;
        if (!InBlock(header->start) || (previous && (HeaderOf(previous)->sizeAndFreed & 1)))
            return false;
        m_AllocatedBytes -= header->sizeAndFreed >> 1;
        --m_LiveBlockCount;
        m_Top = previous;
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
    void PopTop();
    // Makes the region at start (in the block or an overflow block) the new top allocation.
    char* Push(char* start, size_t size, size_t headerSpace)
    {
        char* user = start + headerSpace;
        Header* header = HeaderOf(user);
        header->sizeAndFreed = size << 1;
        header->previous = m_Top;
        header->start = start;
        m_Top = user;
        m_AllocatedBytes += size;
        if (m_AllocatedBytes > m_PeakAllocatedBytes)
            m_PeakAllocatedBytes = m_AllocatedBytes;
        ++m_LiveBlockCount;
        return user;
    }

    char* m_Block;
    size_t m_BlockSize;
    char* m_Top;  // user pointer of the top allocation
};
