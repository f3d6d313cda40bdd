#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include <sys/mman.h>

#include "foundation/detail/Tlsf.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/HeapOperationMix.h"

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

namespace
{
// The smallest size of every size class up to `upTo`: 16-byte steps below 512, then 32 steps per
// power of two.
std::vector<size_t> ClassLowerBounds(size_t upTo)
{
    std::vector<size_t> bounds;
    for (size_t v = 16; v < 512; v += 16)
        bounds.push_back(v);
    for (size_t power = 512; power <= upTo; power *= 2)
        for (size_t k = 0; k < 32; ++k)
            bounds.push_back(power + k * (power / 32));
    return bounds;
}

size_t ClassLowerBound(size_t size)
{
    if (size < 512)
        return size & ~(size_t)15;
    size_t power = 512;
    while (power * 2 <= size)
        power *= 2;
    return size & ~(power / 32 - 1);
}

// Every class boundary up to `upTo` and its neighbours, then the caller's extremes.
std::vector<size_t> EdgeSizes(size_t upTo, std::initializer_list<size_t> extremes)
{
    std::vector<size_t> sizes = {1, 15, 16, 17};
    for (size_t bound : ClassLowerBounds(upTo))
        for (size_t size : {bound - 16, bound - 1, bound, bound + 1, bound + 16})
            if (size > 0)
                sizes.push_back(size);
    sizes.insert(sizes.end(), extremes);
    return sizes;
}

struct TlsfHeap
{
    tlsf_t pool;
    void* Allocate(size_t size) { return tlsf_malloc(pool, size); }
    void Free(void* p) { tlsf_free(pool, p); }
    void* Reallocate(void* p, size_t size) { return tlsf_realloc(pool, p, size); }
    size_t UsableSize(const void* p) const { return tlsf_block_size(p); }
    bool Consistent() const { return tlsf_check(pool) == 0; }
};

constexpr size_t kTopClassLimit = ((size_t)1 << 31) - ((size_t)1 << 25);  // lower bound of the top class
}

TEST_F(TlsfTest, RandomOperationsKeepThePoolConsistent)
{
    const size_t largest = Walk(pool).freeBytes;
    TlsfHeap heap{pool};
    HeapMixResult result;
    RunHeapOperationMix(heap, 7, 20000, SIZE_MAX,
                        EdgeSizes(2 * kPoolBytes, {largest - 16, largest, largest + 1, ClassLowerBound(largest),
                                                   ClassLowerBound(largest) + 1, kPoolBytes, tlsf_pool_size_max(),
                                                   kTopClassLimit, kTopClassLimit + 1, SIZE_MAX / 2, SIZE_MAX}),
                        result);
    if (HasFatalFailure())
        return;
    EXPECT_GT(result.served, 0u);
    EXPECT_GT(result.refused, 0u);
    WalkTotals end = Walk(pool);
    EXPECT_EQ(end.usedBlocks, 0u);
    EXPECT_EQ(end.freeBlocks, 1u);  // every neighbour merged back
    EXPECT_EQ(end.freeBytes, largest);
}

// The search rounds a request up to a class all of whose blocks hold it: an empty pool serves
// every request up to the lower bound of its free block's class and none beyond, at every class
// boundary, and gets its one free block back each time.
TEST_F(TlsfTest, EmptyPoolServesRequestsUpToItsFreeBlocksClass)
{
    const size_t largest = Walk(pool).freeBytes;
    const size_t limit = ClassLowerBound(largest);
    ASSERT_LT(limit, largest);  // the pool's block is not a class boundary: the rule shows
    for (size_t size : EdgeSizes(2 * kPoolBytes, {limit, limit + 1, largest, kPoolBytes, SIZE_MAX}))
    {
        void* p = tlsf_malloc(pool, size);
        if (size <= limit)
        {
            ASSERT_NE(p, nullptr) << size;
            ASSERT_GE(tlsf_block_size(p), size);
        }
        else
            ASSERT_EQ(p, nullptr) << size;
        ASSERT_EQ(tlsf_check(pool), 0) << size;
        tlsf_free(pool, p);
        WalkTotals t = Walk(pool);
        ASSERT_EQ(t.freeBlocks, 1u) << size;
        ASSERT_EQ(t.freeBytes, largest) << size;
    }
}

// The largest pool: its block lies in the top class, whose lower bound is the largest request any
// pool serves; beyond it, and above the largest block, every request gives null.
TEST(Tlsf, LargestPoolServesUpToTheTopClassAndNothingBeyond)
{
    const size_t bytes = tlsf_pool_size_max();
    // Reserved address space: only the pages the pool writes its bookkeeping to are touched.
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    tlsf_t pool = tlsf_create(memory, bytes);
    ASSERT_NE(pool, nullptr);
    const size_t largest = Walk(pool).freeBytes;
    EXPECT_EQ(largest, ((size_t)1 << 31) - 16);

    void* top = tlsf_malloc(pool, kTopClassLimit);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(tlsf_check(pool), 0);
    void* small = tlsf_malloc(pool, 16);  // from the rest
    EXPECT_NE(small, nullptr);
    tlsf_free(pool, top);
    for (size_t size : {kTopClassLimit + 1, largest - 16, largest, largest + 1, (size_t)1 << 31, bytes, SIZE_MAX})
    {
        EXPECT_EQ(tlsf_malloc(pool, size), nullptr) << size;
        EXPECT_EQ(tlsf_realloc(pool, small, size), nullptr) << size;
        EXPECT_EQ(tlsf_check(pool), 0) << size;
    }
    tlsf_free(pool, small);
    EXPECT_EQ(Walk(pool).freeBytes, largest);
    tlsf_destroy(pool);
    munmap(memory, bytes);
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

// The search trusts the bitmaps: a first-level bit sends it to a second-level word, a
// second-level bit to a list. Every way the bitmaps and the lists can disagree is a fault of the
// check, each planted alone and then taken back.
TEST_F(TlsfTest, CheckFindsBitmapsAndListsThatDisagree)
{
    // Free blocks of 64 bytes (two, apart) and of 80 bytes fill two neighbouring classes of the
    // smallest first-level class; the rest of the pool is one free block far above.
    void* kept[4];
    void* a = tlsf_malloc(pool, 64);
    kept[0] = tlsf_malloc(pool, 64);
    void* c = tlsf_malloc(pool, 64);
    kept[1] = tlsf_malloc(pool, 64);
    void* e = tlsf_malloc(pool, 80);
    kept[2] = tlsf_malloc(pool, 64);
    tlsf_free(pool, a);
    tlsf_free(pool, c);
    tlsf_free(pool, e);
    ASSERT_EQ(tlsf_check(pool), 0);

    tlsf_classes classes = tlsf_classes_of(pool);
    const int sls = classes.secondLevelCount;
    const int count = classes.firstLevelCount * sls;
    int listed[3], n = 0;
    for (int i = 0; i < count && n < 3; ++i)
        if (classes.heads[i] != nullptr)
            listed[n++] = i;
    ASSERT_EQ(n, 3);
    const int of64 = listed[0], of80 = listed[1], rest = listed[2];
    ASSERT_EQ(of80, of64 + 1);
    ASSERT_EQ(of64 / sls, 0);
    ASSERT_NE(rest / sls, 0);
    const int emptyFirstLevel = 1;
    ASSERT_EQ(classes.secondLevelBitmaps[emptyFirstLevel], 0u);
    ASSERT_NE(emptyFirstLevel, rest / sls);
    const int emptyClass = of80 + 1;  // 96 bytes, beside the two filled ones
    ASSERT_EQ(classes.heads[emptyClass], nullptr);
    auto bit = [](int i) { return 1u << i; };
    // A free block's list links lie at the start of its payload: next, then previous. Its header,
    // just below, holds the block before it in the pool and its size with bit 0 for free.
    void** linksOfA = (void**)a;
    void** linksOfC = (void**)c;
    void* headerOfC = classes.heads[of64];  // c, freed last, heads its list

    struct Case
    {
        const char* fault;
        std::function<void()> plant;
    };
    const Case cases[] = {
        // What InsertFree shows between its two bitmap writes, and RemoveFree between its two
        // clears: the search would take the first-level bit and find no second-level bit.
        {"a first-level bit with an empty second-level word", [&] { *classes.firstLevelBitmap |= bit(emptyFirstLevel); }},
        {"a second-level word without its first-level bit", [&] { *classes.firstLevelBitmap &= ~bit(0); }},
        {"a first-level bit beyond the classes", [&] { *classes.firstLevelBitmap |= bit(classes.firstLevelCount); }},
        {"a second-level bit without its list", [&] { classes.secondLevelBitmaps[0] |= bit(emptyClass); }},
        {"a list without its second-level bit", [&] { classes.secondLevelBitmaps[0] &= ~bit(of80); }},
        {"a list head not in the pool", [&] { classes.heads[of64] = &classes; }},
        {"lists swapped between classes", [&] { std::swap(classes.heads[of64], classes.heads[of80]); }},
        {"a free block left out of its list", [&] { classes.heads[of64] = (char*)a - ((char*)c - (char*)headerOfC); }},
        {"a broken back link", [&] { linksOfA[1] = nullptr; }},
        // A fake free block of 64 bytes in the payload of a used one takes the place of a in c's
        // list: each listed block is free, of its class and linked both ways, and the counts
        // agree; only a, free in the chain, is reached from no list.
        {"a list through a block that is not in the chain",
         [&] {
             void** fake = (void**)kept[0];
             fake[0] = nullptr;
             fake[1] = (void*)(uintptr_t)(64 | 1);
             fake[2] = nullptr;
             fake[3] = headerOfC;
             linksOfC[0] = fake;
         }},
    };
    struct Snapshot
    {
        uint32_t firstLevel;
        std::vector<uint32_t> secondLevel;
        std::vector<void*> heads;
        void* linksOfA[2];
        void* linksOfC[2];
    };
    auto take = [&] {
        Snapshot s{*classes.firstLevelBitmap,
                   std::vector<uint32_t>(classes.secondLevelBitmaps, classes.secondLevelBitmaps + classes.firstLevelCount),
                   std::vector<void*>(classes.heads, classes.heads + count),
                   {linksOfA[0], linksOfA[1]},
                   {linksOfC[0], linksOfC[1]}};
        return s;
    };
    const Snapshot sound = take();
    for (const Case& k : cases)
    {
        k.plant();
        EXPECT_NE(tlsf_check(pool), 0) << k.fault;
        *classes.firstLevelBitmap = sound.firstLevel;
        std::copy(sound.secondLevel.begin(), sound.secondLevel.end(), classes.secondLevelBitmaps);
        std::copy(sound.heads.begin(), sound.heads.end(), classes.heads);
        linksOfA[0] = sound.linksOfA[0];
        linksOfA[1] = sound.linksOfA[1];
        linksOfC[0] = sound.linksOfC[0];
        linksOfC[1] = sound.linksOfC[1];
        ASSERT_EQ(tlsf_check(pool), 0) << "after taking back " << k.fault;
    }
    kept[3] = tlsf_malloc(pool, 64);  // the search still works on the mended structure
    EXPECT_NE(kept[3], nullptr);
    for (void* p : kept)
        tlsf_free(pool, p);
    EXPECT_EQ(Walk(pool).freeBlocks, 1u);
}
