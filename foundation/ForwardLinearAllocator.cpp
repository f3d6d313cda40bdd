/*
 * Allocates by moving a free pointer through the last block of a linked chain and appends a block
 * when the request does not fit. Single allocations cannot be returned; Reset rewinds or drops the
 * chain as a whole, and the destructor goes through the same path.
 */
#include "foundation/ForwardLinearAllocator.h"

#include <new>

#include "foundation/Memory.h"

ForwardLinearAllocator::ForwardLinearAllocator(uint32_t defaultBlockSize, MemoryLabel label)
    : m_First(nullptr), m_Last(nullptr), m_DefaultBlockSize(defaultBlockSize), m_Label(label)
{
}

ForwardLinearAllocator::~ForwardLinearAllocator()
{
    Destroy();
}

ForwardLinearAllocator::Block* ForwardLinearAllocator::AddBlock(size_t size)
{
    if (size < m_DefaultBlockSize)
        size = m_DefaultBlockSize;
    // The header comes from kMemPoolAlloc and the data from the allocator's own label; FreeBlock
    // has to release each under the matching one.
    Block* block = new (QUARN_MALLOC(kMemPoolAlloc, sizeof(Block))) Block;
    block->start = (char*)QUARN_MALLOC_ALIGNED(m_Label, size, 16);
    block->free = block->start;
    block->size = size;
    block->label = m_Label;
    block->next = nullptr;
    block->prev = m_Last;
    if (m_Last)
        m_Last->next = block;
    else
        m_First = block;
    m_Last = block;
    return block;
}

void* ForwardLinearAllocator::Allocate(size_t size, size_t alignment)
{
    if (m_Last == nullptr)
        AddBlock(size);
    Block* block = m_Last;
    // The mask needs a power of two. With free at an address ending in 0x0D and alignment 8, the
    // misalignment is 5 and the gap 3.
    size_t misalignment = (uintptr_t)block->free & (alignment - 1);
    size_t gap = misalignment ? alignment - misalignment : 0;
    size_t left = (size_t)(block->start + block->size - block->free);
    if (gap + size > left)
    {
        block = AddBlock(size);
        // A new block starts on a 16-byte boundary, so no gap is needed; the tail of the previous
        // block stays unused.
        block->free = block->start + size;
        return block->start;
    }
    void* result = block->free + gap;
    block->free += gap + size;
    return result;
}

void ForwardLinearAllocator::FreeBlock(Block* block)
{
    QUARN_FREE(block->label, block->start);
    QUARN_FREE(kMemPoolAlloc, block);
}

void ForwardLinearAllocator::Reset(int releaseAll)
{
    if (m_First == nullptr)
        return;
    Block* keep = releaseAll ? nullptr : m_First;
    Block* block = keep ? m_First->next : m_First;
    while (block)
    {
        // Read before FreeBlock, which releases the header holding the link.
        Block* next = block->next;
        FreeBlock(block);
        block = next;
    }
    if (keep)
    {
        keep->next = nullptr;
        keep->free = keep->start;
        // Allocate and AddBlock work from m_Last, which would otherwise still point at a freed
        // block.
        m_Last = keep;
    }
    else
    {
        m_First = m_Last = nullptr;
    }
}

void ForwardLinearAllocator::Destroy()
{
    Reset(1);
}

const ForwardLinearAllocator::Block* ForwardLinearAllocator::BlockAt(size_t index) const
{
    const Block* block = m_First;
    // Index 0 stops at the first block; an index past the end runs off the chain and gives null.
    while (block && index--)
        block = block->next;
    return block;
}

size_t ForwardLinearAllocator::GetBlockCount() const
{
    size_t count = 0;
    for (const Block* block = m_First; block; block = block->next)
        ++count;
    return count;
}

size_t ForwardLinearAllocator::GetBlockSize(size_t index) const
{
    const Block* block = BlockAt(index);
    return block ? block->size : 0;
}

const void* ForwardLinearAllocator::GetBlockStart(size_t index) const
{
    const Block* block = BlockAt(index);
    return block ? block->start : nullptr;
}
