/*
 * Checks how dynamic_array grows, borrows outside memory and survives a failed allocation, reading
 * the results from its capacity, data pointer and owning allocator. Each test calls
 * MemoryManager::ThreadInitialize before it builds an array under a memory label. The failure test
 * changes the static size limit of LowLevelAllocator, which outlives the test body, so it is put
 * back to 0 straight after use.
 */
#include <gtest/gtest.h>

#include <new>

#include "foundation/BaseAllocator.h"
#include "foundation/DynamicArray.h"
#include "foundation/LowLevelAllocator.h"
#include "foundation/MemoryManager.h"

TEST(DynamicArray, GrowsByDoublingUnderItsLabel)
{
    MemoryManager::ThreadInitialize(0);
    dynamic_array<int> a(kMemTexture);
    std::vector<size_t> capacities;
    for (int i = 0; i < 9; ++i)
    {
        a.push_back(i);
        capacities.push_back(a.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    EXPECT_STREQ(GetMemoryManager().FindAllocatorOfPointer(a.data())->GetName(), "ALLOC_GFX");
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(a[i], i);
}

TEST(DynamicArray, ExternalMemoryIsCopiedWhenGrownAndNeverFreed)
{
    MemoryManager::ThreadInitialize(0);
    int external[3] = {1, 2, 3};
    {
        dynamic_array<int> a(kMemDefault);
        a.assign_external(external, external + 3);
        EXPECT_FALSE(a.owns_data());
        EXPECT_EQ(a.capacity(), 3u);
        // All three borrowed slots are in use, so this push has to move the elements into memory
        // the array owns.
        a.push_back(4);
        EXPECT_TRUE(a.owns_data());
        EXPECT_NE(a.data(), external);
        EXPECT_EQ(a[0], 1);
        EXPECT_EQ(a[3], 4);
    }
    dynamic_array<int> b(kMemDefault);
    b.assign_external(external, external + 3);
    // Destroying an array that does not own its memory leaves the memory alone.
}

TEST(DynamicArray, FailedGrowthThrowsAndKeepsTheArray)
{
    MemoryManager::ThreadInitialize(0);
    dynamic_array<int> a(kMemDefault);
    a.push_back(7);
    int* data = a.data();
    // The reserve needs 100000 * 4 = 400000 bytes, well over the 131072 allowed here.
    LowLevelAllocator::SetTestSizeLimit(128 * 1024);
    EXPECT_THROW(a.reserve(100000), std::bad_alloc);
    LowLevelAllocator::SetTestSizeLimit(0);
    EXPECT_EQ(a.data(), data);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0], 7);
    EXPECT_THROW(a.reserve((size_t)1 << 31), std::bad_alloc);  // the capacity's top bit is not a size
    EXPECT_EQ(a.capacity(), 1u);
}
