/*
 * Serves equal-sized blocks by popping a free list and carves a new bubble only when that list is
 * empty. Releasing a block pushes it back without touching the bubble array, so bubbles stay
 * allocated until FreeAll. Registered pools sit in one process-wide list, made and torn down
 * through runtime callbacks; teardown destroys each pool before freeing the list itself.
 */
#include "foundation/FixedBlockPool.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/StlAllocator.h"

namespace
{
// Blocks may sit at any multiple of the block size, so links are copied, never loaded through a
// possibly misaligned pointer.
inline void* LoadLink(const void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}
inline void StoreLink(void* block, void* next)
{
    std::memcpy(block, &next, sizeof(next));
}

typedef std::vector<FixedBlockPool*, StlAllocator<FixedBlockPool*, kMemPoolAlloc>> GlobalPoolList;
GlobalPoolList* g_GlobalPools = nullptr;

void CreateGlobalPoolList()
{
    // Keeps a list that RegisterGlobal made earlier, so pools registered before the start callback
    // are not lost.
    if (g_GlobalPools)
        return;
    void* memory = AllocateWithLabel(sizeof(GlobalPoolList), 16, kMemPoolAlloc, 0, "", __LINE__);
    if (memory)
        g_GlobalPools = new (memory) GlobalPoolList();
}

void DestroyGlobalPoolList()
{
    if (g_GlobalPools == nullptr)
        return;
    for (FixedBlockPool* pool : *g_GlobalPools)
    {
        // Destructor and release are separate steps because the pool object must sit in memory
        // taken under kMemPoolAlloc; a pool made with plain new must not be registered.
        pool->~FixedBlockPool();
        FreeWithLabel(pool, kMemPoolAlloc);
    }
    g_GlobalPools->~GlobalPoolList();
    FreeWithLabel(g_GlobalPools, kMemPoolAlloc);
    g_GlobalPools = nullptr;
}

int s_GlobalPoolCallbacks = RegisterRuntimeCallbacks(0, CreateGlobalPoolList, DestroyGlobalPoolList, 0);
}

// The block count rounds down: 24-byte blocks in a 100-byte bubble give 4 blocks and leave 4 bytes
// unused. A bubble smaller than one block gives 0, and Allocate then returns null without logging.
FixedBlockPool::FixedBlockPool(bool flag, const char* name, int blockSize, int bubbleSize, MemoryLabel label)
    : m_BlockSize(blockSize < (int)sizeof(void*) ? (int)sizeof(void*) : blockSize),
      m_BubbleSize(bubbleSize < 0 ? 0u : (unsigned)bubbleSize),
      m_BlocksPerBubble(m_BubbleSize / (unsigned)m_BlockSize),
      m_Bubbles(label),
      m_FreeHead(nullptr),
      m_AllowGrowth(true),
      m_Label(label)
{
}

FixedBlockPool::~FixedBlockPool()
{
    FreeAll();
}

void* FixedBlockPool::Allocate()
{
    if (m_FreeHead == nullptr)
    {
        AddBubble();
        // AddBubble returns nothing; a head that is still null is the sign that it failed.
        if (m_FreeHead == nullptr)
            return nullptr;
    }
    void* block = m_FreeHead;
    m_FreeHead = LoadLink(block);
    return block;
}

void* FixedBlockPool::Allocate(size_t size)
{
    if (size > (size_t)m_BlockSize)
    {
        char message[128];
        snprintf(message, sizeof(message), "requested larger amount than block size! requested: %d, blocksize: %d",
                 (int)size, m_BlockSize);
        LogMessage(message, 0, "", 146, kLogModeError, 0, 0);
        return nullptr;
    }
    return Allocate();
}

void FixedBlockPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    // The link overwrites the start of the block, so its contents are gone once it is released.
    StoreLink(block, m_FreeHead);
    m_FreeHead = block;
}

void FixedBlockPool::AddBubble()
{
    if (!m_AllowGrowth || m_BlocksPerBubble == 0)
        return;
    char* bubble = (char*)AllocateWithLabel(m_BubbleSize, 16, m_Label, 0, "", 104);
    if (bubble == nullptr)
    {
        LogMessage("out of memory!", 0, "", 127, kLogModeError, 0, 0);
        return;
    }
    try
    {
        m_Bubbles.push_back(bubble);
    }
    catch (const std::bad_alloc&)
    {
        // FreeAll finds bubbles only through the array, so one that could not be listed is
        // released here.
        FreeWithLabel(bubble, m_Label);
        LogMessage("out of memory!", 0, "", 127, kLogModeError, 0, 0);
        return;
    }
    for (unsigned i = 0; i + 1 < m_BlocksPerBubble; ++i)
        StoreLink(bubble + (size_t)i * m_BlockSize, bubble + (size_t)(i + 1) * m_BlockSize);
    // With 64-byte bubbles and 8-byte blocks, the loop links offsets 0 to 48 each to the next
    // block, and the block at 56 gets the old head.
    StoreLink(bubble + (size_t)(m_BlocksPerBubble - 1) * m_BlockSize, m_FreeHead);
    m_FreeHead = bubble;
}

void FixedBlockPool::FreeAll()
{
    for (void* bubble : m_Bubbles)
        FreeWithLabel(bubble, m_Label);
    m_Bubbles.clear_dealloc();
    m_FreeHead = nullptr;
}

void FixedBlockPool::RegisterGlobal(FixedBlockPool* pool)
{
    // A registration before engine start creates the list early; engine stop still frees it.
    if (g_GlobalPools == nullptr)
        CreateGlobalPoolList();
    if (g_GlobalPools)
        g_GlobalPools->push_back(pool);
}

size_t GetGlobalFixedBlockPoolCount()
{
    return g_GlobalPools ? g_GlobalPools->size() : 0;
}
