/*
 * Checks a region allocator through its public calls: where blocks lie, which pointers it claims,
 * and when a chunk is dropped, kept as a spare or cut again. Each test builds its own region, so
 * its counts start from zero. The tests depend on the order of OnThreadEnd and the last
 * Deallocate, because a chunk leaves the chunk count only once its thread has left it and no block
 * in it is live. ChunkBase shows which chunk a block was cut from.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "foundation/LoadRegionAllocator.h"

namespace
{
constexpr size_t kChunk = LoadRegionAllocator::kChunkSize;

// Clearing the low address bits gives the chunk's start only if the chunk size is a power of two
// and chunks are aligned to it. With a size of 0x8000, for example, 0x12349010 becomes 0x12348000.
const void* ChunkBase(const void* ptr)
{
    return (const void*)((uintptr_t)ptr & ~(uintptr_t)(kChunk - 1));
}
}

TEST(LoadRegionAllocator, BlocksLieInARowAndAnswerForThemselvesOnly)
{
    LoadRegionAllocator region("test region");
    char* first = (char*)region.Allocate(24, 16);
    char* second = (char*)region.Allocate(1, 16);
    char* third = (char*)region.Allocate(0, 16);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    ASSERT_NE(nullptr, third);
    // 16 header bytes, then the size rounded up to 16 (a zero-byte block takes one granule too).
    EXPECT_EQ(first + 16 + 32, second);
    EXPECT_EQ(second + 16 + 16, third);
    EXPECT_EQ(0u, (uintptr_t)first % 16);
    EXPECT_EQ(24u, region.GetBlockSize(first));
    EXPECT_EQ(1u, region.GetBlockSize(second));
    // Fills the whole payload. The next header starts 32 bytes after first, so the size read back
    // for second must be unchanged.
    std::memset(first, 0xAB, 24);
    EXPECT_EQ(1u, region.GetBlockSize(second));

    struct Case
    {
        const void* ptr;
        bool mine;
    };
    int onTheStack = 0;
    void* elsewhere = std::malloc(64);
    // Only the exact pointers handed out count as blocks. first + 16 is aligned and inside a live
    // block, but the 16 bytes before it are the 0xAB fill and not a header.
    const Case cases[] = {
        {first, true},          {second, true},     {third, true},
        {first + 16, false},    {first - 16, false}, {ChunkBase(first), false},
        {&onTheStack, false},   {elsewhere, false}, {nullptr, false},
        {first + 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mine, region.Contains(c.ptr)) << c.ptr;
    std::free(elsewhere);

    // Requests the region does not serve: the caller takes another allocator.
    EXPECT_EQ(nullptr, region.Allocate(LoadRegionAllocator::kMaxBlockSize + 1, 16));
    EXPECT_EQ(nullptr, region.Allocate(64, 32));
    // The two refused requests must not have been counted.
    EXPECT_EQ(3u, region.GetLiveBlockCount());

    region.Deallocate(first);
    EXPECT_FALSE(region.Contains(first));
    EXPECT_FALSE(region.TryDeallocate(first));
    // A second free of the block is left alone: the counts do not move.
    region.Deallocate(first);
    EXPECT_EQ(2u, region.GetLiveBlockCount());
    // Counts requested bytes, not rounded ones: 24 + 1 + 0 were live, and freeing first leaves 1.
    EXPECT_EQ(1u, region.GetAllocatedBytes());
    EXPECT_TRUE(region.TryDeallocate(second));
    EXPECT_TRUE(region.TryDeallocate(third));
    EXPECT_EQ(0u, region.GetLiveBlockCount());
    EXPECT_EQ(25u, region.GetPeakAllocatedBytes());
    // All blocks are gone, but the chunk is still this thread's current one until this call.
    region.OnThreadEnd();
    EXPECT_EQ(0u, region.GetChunkCount());
}

TEST(LoadRegionAllocator, AChunkGoesOnceItsThreadLeftItAndItsLastBlockIsFreed)
{
    LoadRegionAllocator region("test region");
    // 1024 bytes each with their header: a chunk holds 31 of them after its fields.
    std::vector<void*> blocks;
    // The size test comes first so that back() and front() are not called on an empty vector. At
    // 31 blocks to a chunk the loop stops after the 32nd, the first one to lie in another chunk.
    while (blocks.size() < 2 || ChunkBase(blocks.back()) == ChunkBase(blocks.front()))
    {
        void* block = region.Allocate(1000, 16);
        ASSERT_NE(nullptr, block);
        blocks.push_back(block);
    }
    EXPECT_EQ(2u, region.GetChunkCount());
    EXPECT_EQ(2 * kChunk, region.GetReservedBytes());
    // The only block in the second chunk is taken out, so the list holds exactly the blocks of the
    // first chunk, which this thread has already moved on from.
    void* last = blocks.back();
    blocks.pop_back();

    // Every block of the first chunk freed, on another thread: that chunk goes.
    std::thread other([&] {
        for (void* block : blocks)
            region.Deallocate(block);
        region.OnThreadEnd();
    });
    other.join();
    EXPECT_EQ(1u, region.GetChunkCount());
    EXPECT_EQ(1000u, region.GetAllocatedBytes());
    EXPECT_EQ(1u, region.GetLiveBlockCount());

    // The thread's current chunk stays while it may cut more from it, even with nothing live.
    region.Deallocate(last);
    EXPECT_EQ(1u, region.GetChunkCount());
    void* again = region.Allocate(16, 16);
    EXPECT_EQ(ChunkBase(last), ChunkBase(again));
    region.Deallocate(again);
    region.OnThreadEnd();
    EXPECT_EQ(0u, region.GetChunkCount());

    // A chunk left with blocks live goes with the last of them.
    void* kept = region.Allocate(100, 16);
    region.OnThreadEnd();
    EXPECT_EQ(1u, region.GetChunkCount());
    EXPECT_TRUE(region.Contains(kept));
    region.Deallocate(kept);
    EXPECT_EQ(0u, region.GetChunkCount());
}

TEST(LoadRegionAllocator, ThreadsCutFromChunksOfTheirOwnAndFreeEachOthersBlocks)
{
    LoadRegionAllocator region("test region");
    constexpr int kThreads = 4;
    constexpr int kBlocks = 3000;
    // Sized before the threads start and not resized afterwards, so each thread can append to its
    // own inner vector without a lock.
    std::vector<std::vector<void*>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kBlocks; ++i)
            {
                // Sizes run from 8 to 207 bytes, so the 8-byte tag written below fits in the
                // smallest block.
                void* block = region.Allocate(8 + (i % 200), 16);
                ASSERT_NE(nullptr, block);
                std::memset(block, t, 8);
                made[t].push_back(block);
            }
            region.OnThreadEnd();
        });
    for (std::thread& thread : threads)
        thread.join();
    // The joined threads must be removed, because the second round joins everything in this vector
    // and joining a thread twice throws.
    threads.clear();
    EXPECT_EQ((size_t)kThreads * kBlocks, region.GetLiveBlockCount());
    // Blocks that overlapped across threads would show another thread's tag here.
    for (int t = 0; t < kThreads; ++t)
        for (void* block : made[t])
            ASSERT_EQ(t, *(const char*)block);

    // Each thread frees the blocks another one made.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Thread 3 wraps round to the blocks of thread 0, so each block is freed exactly once
            // and not by its maker.
            for (void* block : made[(t + 1) % kThreads])
                ASSERT_TRUE(region.TryDeallocate(block));
            region.OnThreadEnd();
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0u, region.GetLiveBlockCount());
    EXPECT_EQ(0u, region.GetAllocatedBytes());
    EXPECT_EQ(0u, region.GetChunkCount());
}

// An emptied chunk is kept for the next refill, of any thread, until the spares are released.
TEST(LoadRegionAllocator, EmptiedChunksAreCutAgainUntilTheSparesAreReleased)
{
    LoadRegionAllocator region("test region");
    void* block = region.Allocate(100, 16);
    ASSERT_NE(nullptr, block);
    const void* first = ChunkBase(block);
    // Leaving the chunk first means that the Deallocate below empties a chunk no thread is cutting
    // from, which turns it into a spare.
    region.OnThreadEnd();
    region.Deallocate(block);
    EXPECT_EQ(0u, region.GetChunkCount());
    EXPECT_EQ(1u, region.GetSpareChunkCount());
    EXPECT_FALSE(region.Contains(block)) << "a spare holds no block";

    std::thread other([&] {
        void* again = region.Allocate(200, 16);
        EXPECT_EQ(first, ChunkBase(again)) << "the spare is cut again";
        EXPECT_TRUE(region.Contains(again));
        EXPECT_EQ(0u, region.GetSpareChunkCount());
        region.Deallocate(again);
        // Without this call the chunk would still be the thread's current one, and the spare count
        // checked after the join would be 0.
        region.OnThreadEnd();
    });
    other.join();
    EXPECT_EQ(1u, region.GetSpareChunkCount());
    region.ReleaseSpareChunks();
    EXPECT_EQ(0u, region.GetSpareChunkCount());
    EXPECT_EQ(0u, region.GetChunkCount());
    void* fresh = region.Allocate(100, 16);
    ASSERT_NE(nullptr, fresh);
    EXPECT_TRUE(region.Contains(fresh));
    region.Deallocate(fresh);
    region.OnThreadEnd();
}
