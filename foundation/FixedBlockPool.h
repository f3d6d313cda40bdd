#pragma once

#include <cstddef>

#include "foundation/DynamicArray.h"
#include "foundation/MemoryLabel.h"

// Blocks of one fixed size handed out from larger chunks ("bubbles") taken from the memory
// manager under the pool's label. Free blocks form a list threaded through their first word, so
// allocation and release are a pop and a push (the last block released is the next one handed
// out). Memory is only given back by FreeAll, destruction or engine stop. No lock: one thread at
// a time.
class FixedBlockPool
{
public:
    // The flag and the name are accepted and not kept. Blocks are at least one pointer wide, so a
    // free block can hold the list link: on this 64-bit build the smallest block is 8 bytes (a pool
    // asked for blocks of 2 bytes uses 8-byte blocks, and a 64-byte bubble holds 8 of them), where
    // the 32-bit layout had 4. Nothing is allocated before the first request.
    FixedBlockPool(bool flag, const char* name, int blockSize, int bubbleSize, MemoryLabel label);
    // FreeAll, then the bubble list's own storage.
    ~FixedBlockPool();
    FixedBlockPool(const FixedBlockPool&) = delete;
    FixedBlockPool& operator=(const FixedBlockPool&) = delete;

    // A block, or null when no bubble can be had ("out of memory!" is logged).
    void* Allocate();
    // A size above the block size logs the size message and gives null.
    void* Allocate(size_t size);
    // Null is ignored. The block must come from this pool.
    void Deallocate(void* block);
    // Frees every bubble: all blocks become invalid.
    void FreeAll();

    // Appends a pool made under label "PoolAlloc" to the global list, which then owns it: engine
    // stop frees it.
    static void RegisterGlobal(FixedBlockPool* pool);

    int GetBlockSize() const { return m_BlockSize; }
    unsigned GetBubbleSize() const { return m_BubbleSize; }
    unsigned GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }

private:
    void AddBubble();

    int m_BlockSize;
    unsigned m_BubbleSize;
    unsigned m_BlocksPerBubble;
    dynamic_array<void*> m_Bubbles;
    void* m_FreeHead;
    bool m_AllowGrowth;
    MemoryLabel m_Label;
};

// The number of pools in the global list (0 when there is no list); for tests and tools.
size_t GetGlobalFixedBlockPoolCount();
