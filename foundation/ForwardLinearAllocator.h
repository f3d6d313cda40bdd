#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/MemoryLabel.h"

// Hands out memory from a chain of blocks by advancing a pointer and releases it only in bulk.
// Objects placed in it are destroyed by their owner before a reset: the memory is reclaimed
// without running destructors. Used by one owner on one thread.
class ForwardLinearAllocator
{
public:
    ForwardLinearAllocator(uint32_t defaultBlockSize, MemoryLabel label);
    ~ForwardLinearAllocator();
    ForwardLinearAllocator(const ForwardLinearAllocator&) = delete;
    ForwardLinearAllocator& operator=(const ForwardLinearAllocator&) = delete;

    // size bytes aligned to alignment (a power of two up to 16). Never fails by itself: block
    // allocation failures are the memory manager's. Earlier blocks are not reused until a reset.
    void* Allocate(size_t size, size_t alignment);
    // releaseAll 0: frees every block but the first and rewinds the first; 1: frees every block.
    void Reset(int releaseAll);
    void Destroy();

    // Inspection: the blocks in creation order.
    size_t GetBlockCount() const;
    size_t GetBlockSize(size_t index) const;
    const void* GetBlockStart(size_t index) const;

private:
    struct Block
    {
        Block* prev;
        Block* next;
        char* start;
        char* free;
        size_t size;
        MemoryLabel label;
    };

    Block* AddBlock(size_t size);
    const Block* BlockAt(size_t index) const;
    void FreeBlock(Block* block);

    Block* m_First;
    Block* m_Last;
    uint32_t m_DefaultBlockSize;
    MemoryLabel m_Label;
};
