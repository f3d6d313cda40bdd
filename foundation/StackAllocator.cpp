#include "foundation/StackAllocator.h"

#include <cstring>

#include "foundation/Log.h"
#include "foundation/LowLevelAllocator.h"
#include "foundation/Memory.h"

StackAllocator::StackAllocator(size_t blockSize, const char* name)
    : BaseAllocator(name), m_BlockEnd(nullptr), m_Top(nullptr), m_Block(nullptr), m_BlockSize(0), m_Free(nullptr),
      m_AlignedBlock(nullptr), m_Counts(0), m_PeakCounts(0), m_OverflowSlots(nullptr), m_OverflowCapacity(0),
      m_OverflowCount(0), m_OverflowUntracked(false)
{
    // Every allocation takes at least 32 bytes of its block, so a block of at most kMaxBlockSize
    // holds fewer than 2^23 of them.
    static_assert(kMaxBlockSize / 32 < kCountMask, "the live count has room for a full block");
    if (blockSize <= kMaxBlockSize)
        m_Block = (char*)LowLevelAllocator::Malloc(blockSize);
    if (m_Block)
    {
        m_BlockSize = blockSize;
        m_BlockEnd = m_Block + blockSize;
        m_AlignedBlock = AlignedEnd(m_Block, 0);
    }
    m_ReservedBytes = m_BlockSize;
    SetTop(nullptr);
}

StackAllocator::~StackAllocator()
{
    while (m_Top)
        Deallocate(Top());
    LowLevelAllocator::Free(m_Block);
    LowLevelAllocator::Free(m_OverflowSlots);
}

void* StackAllocator::Allocate(size_t size, int alignment)
{
    size_t align = (size_t)alignment;
    if (void* user = TryAllocateInBlock(size, align))
        return user;
    size_t headerSpace = HeaderSpace(align);
    if (size > (SIZE_MAX >> 1) - headerSpace - align)
        return nullptr;
    if (!CountsHaveRoom(size))
        return nullptr;
    size_t total = (size + headerSpace + align - 1) & ~(align - 1);
    char* start = (char*)AllocateWithLabel(total, alignment, kMemTempOverflow, 0, "", 61);
    if (start == nullptr)
        return nullptr;
    char* user = Push(start, size, headerSpace, Top());
    HeaderOf(user)->start = start;
    m_Top = (char*)((uintptr_t)user | kOverflowTopMark);
    m_Free = m_BlockEnd;  // everything above an overflow block overflows
    TrackOverflow(user);
    return user;
}

void* StackAllocator::TryAllocateInBlockAligned(size_t size, size_t align)
{
    size_t headerSpace = HeaderSpace(align);
    if (size > (SIZE_MAX >> 1) - headerSpace - align)
        return nullptr;
    // Above an overflow block everything overflows, also where a wide alignment would step from
    // the end of an overflow block just below the block into it.
    if (TopIsOverflow())
        return nullptr;
    size_t total = (size + headerSpace + align - 1) & ~(align - 1);
    char* start = (char*)(((uintptr_t)FreePosition() + align - 1) & ~(uintptr_t)(align - 1));
    if (!(m_Block && start >= m_Block && start < m_BlockEnd && total < (size_t)(m_BlockEnd - start)))
        return nullptr;
    char* user = Push(start, size, headerSpace, m_Top);
    m_Free = AlignedEnd(user, size);
    return user;
}

void StackAllocator::PopTop()
{
    char* user = Top();
    Header* header = HeaderOf(user);
    RemoveCounts(Entry(header->sizeAndFreed >> 1));
    SetTop(header->previous);
    if (!InBlock(user))
    {
        UntrackOverflow(user);
        FreeWithLabel(header->start, kMemTempOverflow);
    }
}

void StackAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    if (ptr != Top())
    {
        HeaderOf(ptr)->sizeAndFreed |= 1;
        return;
    }
    PopTop();
    while (m_Top && (HeaderOf(Top())->sizeAndFreed & 1))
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
    if ((size <= oldSize || ptr == Top()) && InBlock(ptr) && ((uintptr_t)ptr & (align - 1)) == 0 &&
        spaceLeft + oldSize > size)
    {
        header->sizeAndFreed = (size << 1) | (header->sizeAndFreed & 1);
        ResizeCounts(oldSize, size);
        if (ptr == m_Top)
            SetTop(m_Top);
        return ptr;
    }

    size_t headerSpace = HeaderSpace(align);
    if (!InBlock(ptr) && (size_t)((char*)ptr - header->start) == headerSpace &&
        (size <= oldSize || CountsHaveRoom(size - oldSize)))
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
        if (user != (char*)ptr)
        {
            // Same count: the slot the old pointer frees is there for the new one.
            UntrackOverflow((char*)ptr);
            TrackOverflow(user);
        }
        ResizeCounts(oldSize, size);
        if (ptr == Top())
        {
            SetTop(user);
            return user;
        }
        for (char* above = Top(); above && !InBlock(above); above = HeaderOf(above)->previous)
        {
            if (HeaderOf(above)->previous == (char*)ptr)
            {
                HeaderOf(above)->previous = user;
                SetTop(Top());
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
    if (ptr == Top() || InBlock(ptr))
        return true;
    // Overflow allocations exist only while the top is one.
    if (!TopIsOverflow())
        return false;
    if (!m_OverflowUntracked)
        return IsTrackedOverflow(ptr);
    for (char* p = Top(); p && !InBlock(p); p = HeaderOf(p)->previous)
        if (p == ptr)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// The set of overflow allocations

size_t StackAllocator::OverflowSlot(const void* ptr) const
{
    // Fibonacci hashing of the address without its always-zero low bits.
    const uint64_t key = (uint64_t)((uintptr_t)ptr >> 4) * 0x9E3779B97F4A7C15ull;
    return (size_t)(key >> 32) & (m_OverflowCapacity - 1);
}

bool StackAllocator::IsTrackedOverflow(const void* ptr) const
{
    if (m_OverflowCount == 0)
        return false;
    for (size_t i = OverflowSlot(ptr);; i = (i + 1) & (m_OverflowCapacity - 1))
    {
        if (m_OverflowSlots[i] == ptr)
            return true;
        if (m_OverflowSlots[i] == nullptr)
            return false;
    }
}

void StackAllocator::TrackOverflow(char* user)
{
    if (m_OverflowUntracked)
        return;
    // At most half full, so a probe always ends at an empty slot.
    if ((m_OverflowCount + 1) * 2 > m_OverflowCapacity)
    {
        const size_t capacity = m_OverflowCapacity == 0 ? 64 : (size_t)m_OverflowCapacity * 2;
        char** slots = capacity <= UINT32_MAX && capacity <= SIZE_MAX / sizeof(char*)
                           ? (char**)LowLevelAllocator::Calloc(capacity, sizeof(char*))
                           : nullptr;
        if (slots == nullptr)
        {
            // Contains walks the overflow allocations until none is left.
            m_OverflowUntracked = true;
            return;
        }
        char** old = m_OverflowSlots;
        const size_t oldCapacity = m_OverflowCapacity;
        m_OverflowSlots = slots;
        m_OverflowCapacity = (uint32_t)capacity;
        for (size_t i = 0; i < oldCapacity; ++i)
        {
            if (old[i] == nullptr)
                continue;
            size_t j = OverflowSlot(old[i]);
            while (slots[j] != nullptr)
                j = (j + 1) & (capacity - 1);
            slots[j] = old[i];
        }
        LowLevelAllocator::Free(old);
    }
    size_t i = OverflowSlot(user);
    while (m_OverflowSlots[i] != nullptr)
        i = (i + 1) & (m_OverflowCapacity - 1);
    m_OverflowSlots[i] = user;
    ++m_OverflowCount;
}

void StackAllocator::UntrackOverflow(char* user)
{
    if (m_OverflowUntracked)
    {
        // The set is incomplete: it is dropped when the last overflow allocation goes.
        if (!TopIsOverflow())
        {
            if (m_OverflowSlots != nullptr)
                std::memset(m_OverflowSlots, 0, m_OverflowCapacity * sizeof(char*));
            m_OverflowCount = 0;
            m_OverflowUntracked = false;
        }
        return;
    }
    if (m_OverflowCount == 0)
        return;
    const size_t mask = m_OverflowCapacity - 1;
    size_t i = OverflowSlot(user);
    while (m_OverflowSlots[i] != user)
    {
        if (m_OverflowSlots[i] == nullptr)
            return;
        i = (i + 1) & mask;
    }
    // Backward-shift deletion: later members of the probe run move up into the hole, so no
    // tombstones build up.
    m_OverflowSlots[i] = nullptr;
    --m_OverflowCount;
    for (size_t j = (i + 1) & mask; m_OverflowSlots[j] != nullptr; j = (j + 1) & mask)
    {
        const size_t home = OverflowSlot(m_OverflowSlots[j]);
        // The entry at j may fill the hole at i unless its home lies cyclically in (i, j].
        const bool homeBetween = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (homeBetween)
            continue;
        m_OverflowSlots[i] = m_OverflowSlots[j];
        m_OverflowSlots[j] = nullptr;
        i = j;
    }
}
