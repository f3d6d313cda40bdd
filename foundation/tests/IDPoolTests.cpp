/*
 * Checks the order in which IDPool hands out IDs: a freed one first, otherwise the next number
 * never used.
 */
#include <gtest/gtest.h>

#include "foundation/IDPool.h"

TEST(IDPool, HandsOutFromOneAndReusesTheLastFreedFirst)
{
    IDPool pool;
    EXPECT_EQ(pool.Allocate(), 1);
    EXPECT_EQ(pool.Allocate(), 2);
    pool.Free(1);
    EXPECT_EQ(pool.Allocate(), 1);
    EXPECT_EQ(pool.Allocate(), 3);

    // Last in, first out across several frees.
    pool.Free(2);
    pool.Free(3);
    pool.Free(1);
    // Freed as 2, 3, 1, they return as 1, 3, 2, and only then does the pool go on to 4.
    EXPECT_EQ(pool.Allocate(), 1);
    EXPECT_EQ(pool.Allocate(), 3);
    EXPECT_EQ(pool.Allocate(), 2);
    EXPECT_EQ(pool.Allocate(), 4);
}

TEST(IDPool, GrowsByOneWhileNothingIsFreed)
{
    IDPool pool;
    for (int expected = 1; expected <= 5000; ++expected)
        ASSERT_EQ(pool.Allocate(), expected);
}

TEST(IDPool, InitAndClearStartAfresh)
{
    IDPool pool;
    pool.Allocate();
    pool.Allocate();
    pool.Init();
    EXPECT_EQ(pool.Allocate(), 1);
    EXPECT_EQ(pool.Allocate(), 2);

    pool.Clear();
    EXPECT_EQ(pool.Allocate(), 1);
    EXPECT_EQ(pool.Allocate(), 2);
}

TEST(IDPool, FreeingAnIDThePoolNeverReachedChangesNothing)
{
    IDPool pool;
    pool.Allocate();
    pool.Free(0);
    pool.Free(-3);
    pool.Free(1000);
    // Had 0, -3 or 1000 been kept for reuse, it would come back here instead of 2.
    EXPECT_EQ(pool.Allocate(), 2);
}
