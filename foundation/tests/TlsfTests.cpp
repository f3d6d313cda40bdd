#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "foundation/detail/Tlsf.h"
#include "foundation/tests/ConsoleCapture.h"

namespace
{
struct WalkTotals
{
    size_t usedBlocks = 0, freeBlocks = 0, usedBytes = 0, freeBytes = 0;
};

void Sum(void* ptr, size_t size, int used, void* user)
{
    WalkTotals* t = (WalkTotals*)user;
    if (used)
    {
        ++t->usedBlocks;
        t->usedBytes += size;
    }
    else
    {
        ++t->freeBlocks;
        t->freeBytes += size;
    }
}

WalkTotals Walk(tlsf_t pool)
{
    WalkTotals totals;
    tlsf_walk_pool(pool, Sum, &totals);
    return totals;
}

class TlsfTest : public ::testing::Test
{
protected:
    static constexpr size_t kPoolBytes = 256 * 1024;
    void SetUp() override
    {
        memory = aligned_alloc(16, kPoolBytes);
        pool = tlsf_create(memory, kPoolBytes);
        ASSERT_NE(pool, nullptr);
    }
    void TearDown() override
    {
        tlsf_destroy(pool);
        free(memory);
    }
    void* memory = nullptr;
    tlsf_t pool = nullptr;
};
}

TEST(Tlsf, RefusesPoolSizesOutsideItsBounds)
{
    ConsoleCapture capture;
    alignas(16) static char small[64];
    EXPECT_EQ(tlsf_create(small, sizeof(small)), nullptr);
    EXPECT_EQ(tlsf_create(small, tlsf_pool_size_max() + 16), nullptr);
    char expected[128];
    snprintf(expected, sizeof(expected), "tlsf_create: Pool size must be between %u and %u bytes.\n",
             (unsigned)tlsf_pool_size_min(), (unsigned)tlsf_pool_size_max());
    ASSERT_EQ(capture.size(), 2u);
    EXPECT_EQ(capture.Count(expected), 2u);

    // The smallest accepted pool holds one block.
    std::vector<char> exact(tlsf_pool_size_min() + 16);
    char* aligned = (char*)(((uintptr_t)exact.data() + 15) & ~(uintptr_t)15);
    tlsf_t pool = tlsf_create(aligned, tlsf_pool_size_min());
    ASSERT_NE(pool, nullptr);
    void* one = tlsf_malloc(pool, 1);
    EXPECT_NE(one, nullptr);
    EXPECT_EQ(tlsf_malloc(pool, 1), nullptr);
    EXPECT_EQ(tlsf_check(pool), 0);
    EXPECT_EQ(capture.size(), 2u);
}

TEST_F(TlsfTest, FreshPoolIsOneFreeBlock)
{
    WalkTotals t = Walk(pool);
    EXPECT_EQ(t.usedBlocks, 0u);
    EXPECT_EQ(t.freeBlocks, 1u);
    EXPECT_GT(t.freeBytes, kPoolBytes - 8192);
    EXPECT_EQ(tlsf_check(pool), 0);
    EXPECT_EQ(tlsf_malloc(pool, 0), nullptr);
    EXPECT_EQ(tlsf_malloc(pool, kPoolBytes), nullptr);
}

TEST_F(TlsfTest, RandomOperationsKeepThePoolConsistent)
{
    std::mt19937 rng(7);
    struct Live
    {
        unsigned char* p;
        size_t size;
        unsigned char tag;
    };
    std::vector<Live> live;
    const size_t freeAtStart = Walk(pool).freeBytes;
    for (int i = 0; i < 20000; ++i)
    {
        unsigned op = rng() % 10;
        if (op < 5 || live.empty())
        {
            size_t size = 1 + (rng() % 4 == 0 ? rng() % 8000 : rng() % 200);
            unsigned char* p = (unsigned char*)tlsf_malloc(pool, size);
            if (!p)
                continue;
            ASSERT_EQ((uintptr_t)p % 16, 0u);
            ASSERT_GE(tlsf_block_size(p), size);
            unsigned char tag = (unsigned char)rng();
            std::memset(p, tag, size);
            live.push_back({p, size, tag});
        }
        else
        {
            size_t index = rng() % live.size();
            Live& l = live[index];
            for (size_t b = 0; b < l.size; ++b)
                ASSERT_EQ(l.p[b], l.tag);
            if (op < 8)
            {
                tlsf_free(pool, l.p);
                live[index] = live.back();
                live.pop_back();
            }
            else
            {
                size_t size = 1 + rng() % 6000;
                unsigned char* q = (unsigned char*)tlsf_realloc(pool, l.p, size);
                if (!q)
                    continue;  // the old block stays valid
                size_t kept = size < l.size ? size : l.size;
                for (size_t b = 0; b < kept; ++b)
                    ASSERT_EQ(q[b], l.tag);
                std::memset(q, l.tag, size);
                l.p = q;
                l.size = size;
            }
        }
        if (i % 500 == 0)
        {
            ASSERT_EQ(tlsf_check(pool), 0) << "after operation " << i;
        }
    }
    EXPECT_EQ(Walk(pool).usedBlocks, live.size());
    for (Live& l : live)
        tlsf_free(pool, l.p);
    WalkTotals end = Walk(pool);
    EXPECT_EQ(end.usedBlocks, 0u);
    EXPECT_EQ(end.freeBlocks, 1u);  // every neighbour merged back
    EXPECT_EQ(end.freeBytes, freeAtStart);
    EXPECT_EQ(tlsf_check(pool), 0);
}

TEST_F(TlsfTest, ReallocGrowsInPlaceIntoAFreeNeighbour)
{
    void* a = tlsf_malloc(pool, 100);
    void* b = tlsf_malloc(pool, 100);
    void* c = tlsf_malloc(pool, 100);
    tlsf_free(pool, b);
    std::memset(a, 0x11, 100);
    void* grown = tlsf_realloc(pool, a, 180);
    EXPECT_EQ(grown, a);
    EXPECT_EQ(((unsigned char*)grown)[99], 0x11);
    // Too large for the neighbour: moves, keeps the bytes.
    void* moved = tlsf_realloc(pool, grown, 4000);
    EXPECT_NE(moved, grown);
    EXPECT_EQ(((unsigned char*)moved)[0], 0x11);
    // Shrinking stays in place.
    EXPECT_EQ(tlsf_realloc(pool, moved, 16), moved);
    EXPECT_EQ(tlsf_check(pool), 0);
    // A failed growth keeps the block.
    EXPECT_EQ(tlsf_realloc(pool, c, kPoolBytes), nullptr);
    EXPECT_EQ(tlsf_check(pool), 0);
    tlsf_free(pool, c);
    EXPECT_EQ(tlsf_realloc(pool, moved, 0), nullptr);
    EXPECT_EQ(Walk(pool).usedBlocks, 0u);
}

TEST_F(TlsfTest, ExhaustionGivesNullUntilSomethingIsFreed)
{
    std::vector<void*> blocks;
    while (void* p = tlsf_malloc(pool, 1000))
        blocks.push_back(p);
    EXPECT_GT(blocks.size(), 200u);
    EXPECT_EQ(tlsf_malloc(pool, 1000), nullptr);
    tlsf_free(pool, blocks[blocks.size() / 2]);
    EXPECT_NE(tlsf_malloc(pool, 1000), nullptr);
    EXPECT_EQ(tlsf_check(pool), 0);
}

TEST_F(TlsfTest, CheckFindsDamagedBookkeeping)
{
    void* a = tlsf_malloc(pool, 64);
    void* b = tlsf_malloc(pool, 64);
    ASSERT_EQ(tlsf_check(pool), 0);
    // Mark a used block free behind the allocator's back: its size word sits just below the
    // payload.
    size_t* sizeWord = (size_t*)a - 1;
    *sizeWord |= 1;
    EXPECT_NE(tlsf_check(pool), 0);
    *sizeWord &= ~(size_t)1;
    EXPECT_EQ(tlsf_check(pool), 0);
    tlsf_free(pool, a);
    tlsf_free(pool, b);
}
