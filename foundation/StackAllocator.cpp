#include "foundation/StackAllocator.h"

#include <cstring>

#include "foundation/Log.h"
#include "foundation/LowLevelAllocator.h"
#include "foundation/Memory.h"

StackAllocator::StackAllocator(size_t blockSize, const char* name)
    : BaseAllocator(name), m_BlockEnd(nullptr), m_Top(nullptr), m_Block(nullptr), m_Below(nullptr),
      m_BlockSize(0), m_Free(nullptr), m_AlignedBlock(nullptr)
{
    m_Block = (char*)LowLevelAllocator::Malloc(blockSize);
    if (m_Block)
    {
        m_BlockSize = blockSize;
        m_BlockEnd = m_Block + blockSize;
        m_AlignedBlock = AlignedEnd(m_Block, 0);
    }
    m_ReservedBytes = m_BlockSize;
    TopChanged();
}

StackAllocator::~StackAllocator()
{
    while (m_Top)
        Deallocate(m_Top);
    LowLevelAllocator::Free(m_Block);
}

void* StackAllocator::Allocate(size_t size, int alignment)
{
    size_t align = (size_t)alignment;
    if (void* user = TryAllocateInBlock(size, align))
        return user;
    size_t headerSpace = HeaderSpace(align);
    if (size > (SIZE_MAX >> 1) - headerSpace - align)
        return nullptr;
    size_t total = (size + headerSpace + align - 1) & ~(align - 1);
    char* start = (char*)AllocateWithLabel(total, alignment, kMemTempOverflow, 0, "", 61);
    if (start == nullptr)
        return nullptr;
    char* user = Push(start, size, headerSpace);
    m_Free = m_BlockEnd;  // everything above an overflow block overflows
    return user;
}

void* StackAllocator::TryAllocateInBlockAligned(size_t size, size_t align)
{
    size_t headerSpace = HeaderSpace(align);
    if (size > (SIZE_MAX >> 1) - headerSpace - align)
        return nullptr;
    // Above an overflow block everything overflows, also where a wide alignment would step from
    // the end of an overflow block just below the block into it.
    if (m_Top && !InBlock(m_Top))
        return nullptr;
    size_t total = (size + headerSpace + align - 1) & ~(align - 1);
    char* start = (char*)(((uintptr_t)FreePosition() + align - 1) & ~(uintptr_t)(align - 1));
    if (!(m_Block && start >= m_Block && start < m_BlockEnd && total < (size_t)(m_BlockEnd - start)))
        return nullptr;
    char* user = Push(start, size, headerSpace);
    m_Free = AlignedEnd(user, size);
    return user;
}

void StackAllocator::PopTop()
{
    Header* header = HeaderOf(m_Top);
    m_AllocatedBytes -= header->sizeAndFreed >> 1;
    --m_LiveBlockCount;
    char* start = header->start;
    m_Top = header->previous;
    TopChanged();
    if (!InBlock(start))
        FreeWithLabel(start, kMemTempOverflow);
}

void StackAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    if (ptr != m_Top)
    {
        HeaderOf(ptr)->sizeAndFreed |= 1;
        return;
    }
    PopTop();
    while (m_Top && (HeaderOf(m_Top)->sizeAndFreed & 1))
        PopTop();
}

void* StackAllocator::Reallocate(void* ptr, size_t size, int alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    size_t align = (size_t)alignment;
    Header* header = HeaderOf(ptr);
    size_t oldSize = header->sizeAndFreed >> 1;
    if (size > (SIZE_MAX >> 1) - HeaderSpace(align) - align)
        return nullptr;

    char* blockEnd = m_BlockEnd;
    char* freePosition = FreePosition();
    size_t spaceLeft = m_Block && freePosition >= m_Block && freePosition <= blockEnd ? (size_t)(blockEnd - freePosition) : 0;
    if ((size <= oldSize || ptr == m_Top) && InBlock(ptr) && ((uintptr_t)ptr & (align - 1)) == 0 &&
        spaceLeft + oldSize > size)
    {
        header->sizeAndFreed = (size << 1) | (header->sizeAndFreed & 1);
        m_AllocatedBytes = m_AllocatedBytes - oldSize + size;
        if (m_AllocatedBytes > m_PeakAllocatedBytes)
            m_PeakAllocatedBytes = m_AllocatedBytes;
        if (ptr == m_Top)
            TopChanged();
        return ptr;
    }

    size_t headerSpace = HeaderSpace(align);
    if (!InBlock(header->start) && (size_t)((char*)ptr - header->start) == headerSpace)
    {
        // An overflow allocation is resized where the heap puts it; the link to it is repaired.
        size_t total = (size + headerSpace + align - 1) & ~(align - 1);
        char* start = (char*)ReallocateWithLabel(header->start, total, alignment, kMemTempOverflow, 0, "", 102);
        if (start == nullptr)
            return nullptr;
        char* user = start + headerSpace;
        header = HeaderOf(user);
        header->sizeAndFreed = (size << 1) | (header->sizeAndFreed & 1);
        header->start = start;
        m_AllocatedBytes = m_AllocatedBytes - oldSize + size;
        if (m_AllocatedBytes > m_PeakAllocatedBytes)
            m_PeakAllocatedBytes = m_AllocatedBytes;
        if (ptr == m_Top)
        {
            m_Top = user;
            TopChanged();
            return user;
        }
        for (char* above = m_Top; above && !InBlock(HeaderOf(above)->start); above = HeaderOf(above)->previous)
        {
            if (HeaderOf(above)->previous == (char*)ptr)
            {
                HeaderOf(above)->previous = user;
                TopChanged();
                return user;
            }
        }
        LogMessage("Allocation no found in temp allocation list", 0, "", 182, kLogModeFatalReport, 0, 0);
        return user;
    }

    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, ptr, oldSize < size ? oldSize : size);
    Deallocate(ptr);
    return moved;
}

bool StackAllocator::Contains(const void* ptr)
{
    if (ptr == nullptr)
        return false;
    if (ptr == m_Top || InBlock(ptr))
        return true;
    for (char* p = m_Top; p && !InBlock(HeaderOf(p)->start); p = HeaderOf(p)->previous)
        if (p == ptr)
            return true;
    return false;
}
