/*
 * Checks FixedBlockPool, which cuts equal blocks out of larger bubbles and hands released blocks
 * out again. Bubble counts and addresses show how the pool grows, while the allocator's live block
 * count, compared before and after, shows that everything is given back. ConsoleCapture checks the
 * exact messages of refused and failed requests. The last test covers pools handed to the global
 * list, which must be registered between the runtime init and cleanup callbacks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <set>

#include "foundation/BaseAllocator.h"
#include "foundation/FixedBlockPool.h"
#include "foundation/LowLevelAllocator.h"
#include "foundation/Memory.h"
#include "foundation/MemoryManager.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/tests/ConsoleCapture.h"

TEST(FixedBlockPool, SmallBlocksAreRaisedToHoldTheLink)
{
    FixedBlockPool pool(false, "test", 2, 64, kMemPoolAlloc);
    // A request for 2-byte blocks is raised to the size of a pointer; with 8-byte pointers a
    // 64-byte bubble then holds 8 blocks.
    EXPECT_EQ(pool.GetBlockSize(), (int)sizeof(void*));
    EXPECT_EQ(pool.GetBlocksPerBubble(), 64u / sizeof(void*));
    char* a = (char*)pool.Allocate();
    char* b = (char*)pool.Allocate();
    EXPECT_EQ(b - a, (ptrdiff_t)sizeof(void*));
}

TEST(FixedBlockPool, BubblesGrowOneAtATime)
{
    FixedBlockPool pool(false, "test", 48, 1000, kMemDefault);
    // 1000 / 48 gives 20 whole blocks, and the remaining 40 bytes stay unused.
    EXPECT_EQ(pool.GetBlocksPerBubble(), 20u);
    EXPECT_EQ(pool.GetBubbleCount(), 0u);  // nothing taken before the first request
    std::set<char*> blocks;
    for (int i = 0; i < 20; ++i)
    {
        char* p = (char*)pool.Allocate(48);
        ASSERT_NE(p, nullptr);
        // Writes every byte of the block before the next request, so an overlap with the pool's
        // own links would disturb the blocks that follow.
        std::memset(p, i, 48);  // whole blocks are usable
        blocks.insert(p);
    }
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
    // The set is ordered by address, so this is the lowest block; the highest should start 19 * 48
    // = 912 bytes after it.
    char* first = *blocks.begin();
    for (char* p : blocks)
        EXPECT_LT(p - first, 1000);  // all inside the one bubble
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
}

TEST(FixedBlockPool, ReleasedBlocksComeBackLastInFirstOut)
{
    FixedBlockPool pool(false, "test", 24, 240, kMemDefault);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    pool.Deallocate(a);
    pool.Deallocate(b);
    // Null is accepted and must not enter the free list, or the next Allocate would not return b.
    pool.Deallocate(nullptr);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), a);
}

TEST(FixedBlockPool, OversizedRequestIsLoggedAndRefused)
{
    FixedBlockPool pool(false, "test", 48, 1000, kMemDefault);
    ConsoleCapture capture;
    EXPECT_EQ(pool.Allocate(49), nullptr);
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture.entries()[0].text,
              ConsoleCapture::LogLine("requested larger amount than block size! requested: 49, blocksize: 48", 146));
    // The size is refused before any bubble is taken.
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
}

TEST(FixedBlockPool, ExhaustionReportsAndLeavesThePoolUnchanged)
{
    MemoryManager::ThreadInitialize(0);
    FixedBlockPool pool(false, "test", 64, 256 * 1024, kMemDefault);
    ConsoleCapture capture;
    // Half of the 256 KiB bubble, so the pool's first request for memory must fail.
    LowLevelAllocator::SetTestSizeLimit(128 * 1024);
    EXPECT_EQ(pool.Allocate(), nullptr);
    LowLevelAllocator::SetTestSizeLimit(0);
    EXPECT_EQ(capture.CountContaining("Could not allocate memory: System out of memory!\n"), 2u);
    EXPECT_EQ(capture.Count(ConsoleCapture::LogLine("out of memory!", 127)), 1u);
    // Two reports from the allocation below and one from the pool itself, with nothing else
    // printed.
    EXPECT_EQ(capture.size(), 3u);
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
    // Works once the limit is lifted, so the failed attempt left no half-added bubble behind.
    EXPECT_NE(pool.Allocate(), nullptr);
}

TEST(FixedBlockPool, FreeAllReturnsEveryBubble)
{
    MemoryManager::ThreadInitialize(0);
    BaseAllocator* def = GetMemoryManager().GetAllocator(kMemDefault);
    size_t count = def->GetLiveBlockCount();
    {
        FixedBlockPool pool(false, "test", 16, 256, kMemDefault);
        for (int i = 0; i < 100; ++i)
            pool.Allocate();
        // 256 / 16 = 16 blocks per bubble: six bubbles give 96 blocks, and the last four need a
        // seventh.
        EXPECT_EQ(pool.GetBubbleCount(), 7u);
        EXPECT_GT(def->GetLiveBlockCount(), count);
        pool.FreeAll();
        EXPECT_EQ(pool.GetBubbleCount(), 0u);
        EXPECT_EQ(def->GetLiveBlockCount(), count);  // the bubble list's storage included
        EXPECT_NE(pool.Allocate(), nullptr);       // usable again
    }
    EXPECT_EQ(def->GetLiveBlockCount(), count);  // destruction frees too
}

TEST(FixedBlockPool, GlobalListLivesFromEngineStartToStop)
{
    MemoryManager::ThreadInitialize(0);
    BaseAllocator* def = GetMemoryManager().GetAllocator(kMemPoolAlloc);
    // Taken before the init callbacks run, so that the list object is part of the balance checked
    // at the end.
    size_t count = def->GetLiveBlockCount();
    EXPECT_EQ(GetGlobalFixedBlockPoolCount(), 0u);
    RunRuntimeInitCallbacks();
    for (int i = 0; i < 3; ++i)
    {
        // The pool is built in labelled memory and not released here. Registering passes it to the
        // global list, and the cleanup callbacks have to destroy it and return its memory.
        void* memory = AllocateWithLabel(sizeof(FixedBlockPool), 16, kMemPoolAlloc, 0, "", __LINE__);
        FixedBlockPool* pool = new (memory) FixedBlockPool(false, "global", 32, 512, kMemPoolAlloc);
        pool->Allocate();
        FixedBlockPool::RegisterGlobal(pool);
    }
    EXPECT_EQ(GetGlobalFixedBlockPoolCount(), 3u);
    RunRuntimeCleanupCallbacks();
    EXPECT_EQ(GetGlobalFixedBlockPoolCount(), 0u);
    EXPECT_EQ(def->GetLiveBlockCount(), count);  // pools, bubbles, list storage and list object
}
