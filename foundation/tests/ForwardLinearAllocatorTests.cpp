/*
 * Checks ForwardLinearAllocator, which hands out memory by moving forward through a block and
 * takes another block when a request does not fit. The tests compare returned addresses with block
 * starts, so they depend on exact sizes and alignments. Single allocations are not released;
 * memory goes back through Reset or Destroy.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "foundation/ForwardLinearAllocator.h"

TEST(ForwardLinearAllocator, FillsABlockThenStartsTheNextAtItsStart)
{
    ForwardLinearAllocator allocator(1024, kMemTerrain);
    EXPECT_EQ(0u, allocator.GetBlockCount());
    char* objects[5];
    for (char*& object : objects)
    {
        // Four objects take 880 of 1024 bytes. The remaining 144 are too few for a fifth, which
        // opens the second block.
        object = (char*)allocator.Allocate(220, 4);
        std::memset(object, 0xAB, 220);
    }
    ASSERT_EQ(2u, allocator.GetBlockCount());
    EXPECT_EQ(allocator.GetBlockStart(0), objects[0]);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(objects[0] + 220 * i, objects[i]);
    EXPECT_EQ(allocator.GetBlockStart(1), objects[4]);
    EXPECT_EQ(1024u, allocator.GetBlockSize(1));
    EXPECT_EQ(0u, (uintptr_t)objects[4] % 16);
}

TEST(ForwardLinearAllocator, AlignsWithinTheBlock)
{
    ForwardLinearAllocator allocator(256, kMemTerrain);
    char* a = (char*)allocator.Allocate(3, 1);
    // The first 3 bytes end at offset 3, which is rounded up to 8. The next requests then land at
    // 16 and, from 17 rounded up to 2, at 18.
    char* b = (char*)allocator.Allocate(8, 8);
    char* c = (char*)allocator.Allocate(1, 16);
    char* d = (char*)allocator.Allocate(2, 2);
    EXPECT_EQ(a + 1 * 8, b);
    EXPECT_EQ(a + 16, c);
    EXPECT_EQ(a + 18, d);
    EXPECT_EQ(1u, allocator.GetBlockCount());
    // Offset 20 is already aligned to 4, and 20 + 236 = 256 fills the block to its last byte
    // without needing another.
    char* e = (char*)allocator.Allocate(236, 4);
    EXPECT_EQ(a + 20, e);
    EXPECT_EQ(1u, allocator.GetBlockCount());
}

TEST(ForwardLinearAllocator, AnAlignmentGapThatNoLongerFitsStartsANewBlock)
{
    ForwardLinearAllocator allocator(256, kMemTerrain);
    allocator.Allocate(250, 1);
    // 6 bytes are left: enough for the size, not for the gap up to 8 plus the size.
    void* next = allocator.Allocate(4, 8);
    EXPECT_EQ(2u, allocator.GetBlockCount());
    EXPECT_EQ(allocator.GetBlockStart(1), next);
}

TEST(ForwardLinearAllocator, OversizedRequestsGetABlockOfExactlyTheirSize)
{
    ForwardLinearAllocator allocator(1024, kMemTerrain);
    // The block size is a minimum for ordinary requests, not an upper limit. This block is full at
    // once, so the small request below needs a new one of the usual size.
    void* big = allocator.Allocate(5000, 16);
    ASSERT_EQ(1u, allocator.GetBlockCount());
    EXPECT_EQ(5000u, allocator.GetBlockSize(0));
    EXPECT_EQ(allocator.GetBlockStart(0), big);
    allocator.Allocate(10, 4);
    EXPECT_EQ(2u, allocator.GetBlockCount());
    EXPECT_EQ(1024u, allocator.GetBlockSize(1));
}

TEST(ForwardLinearAllocator, ResetKeepsAndRewindsTheFirstBlockOrFreesAll)
{
    ForwardLinearAllocator allocator(512, kMemTerrain);
    // Both forms of Reset must cope with an allocator that has no blocks yet.
    allocator.Reset(0);
    allocator.Reset(1);
    EXPECT_EQ(0u, allocator.GetBlockCount());

    // Each 512-byte block holds two objects of 200 bytes, so ten objects need five blocks.
    for (int i = 0; i < 10; ++i)
        allocator.Allocate(200, 8);
    EXPECT_EQ(5u, allocator.GetBlockCount());
    const void* first = allocator.GetBlockStart(0);

    allocator.Reset(0);
    ASSERT_EQ(1u, allocator.GetBlockCount());
    EXPECT_EQ(first, allocator.GetBlockStart(0));
    // Returning the first block's start again proves the block was rewound, which makes pointers
    // handed out before the reset invalid.
    EXPECT_EQ(first, allocator.Allocate(100, 4));
    EXPECT_EQ(1u, allocator.GetBlockCount());

    // A non-zero argument gives up the first block as well; the allocator can still be used and
    // takes a fresh block on demand.
    allocator.Reset(1);
    EXPECT_EQ(0u, allocator.GetBlockCount());
    allocator.Allocate(16, 16);
    EXPECT_EQ(1u, allocator.GetBlockCount());
    allocator.Destroy();
    EXPECT_EQ(0u, allocator.GetBlockCount());
}
