#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <random>
#include <thread>
#include <vector>

#include <unistd.h>

#include "foundation/DynamicHeapAllocator.h"
#include "foundation/IphoneNewLabelAllocator.h"
#include "foundation/LowLevelAllocator.h"
#include "foundation/MemoryManager.h"
#include "foundation/QuarnDefaultAllocator.h"
#include "foundation/detail/BlockHeader.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/HeapOperationMix.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARN_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUARN_TEST_ADDRESS_SANITIZER 1
#endif

typedef QuarnDefaultAllocator<LowLevelAllocator> DefaultAllocator;
typedef DynamicHeapAllocator<LowLevelAllocator> HeapAllocator;

namespace
{
bool IsAligned(const void* p, size_t alignment)
{
    return ((uintptr_t)p & (alignment - 1)) == 0;
}

struct LimitGuard
{
    explicit LimitGuard(size_t bytes) { LowLevelAllocator::SetTestSizeLimit(bytes); }
    ~LimitGuard() { LowLevelAllocator::SetTestSizeLimit(0); }
};

constexpr size_t kWord = sizeof(blockheader::Word);
}

TEST(BaseAllocator, IdentifiersCountFromSixteenInConstructionOrder)
{
    EXPECT_EQ(GetMemoryManager().GetFallbackAllocator()->GetIdentifier(), 16);
    DefaultAllocator a("a"), b("b");
    EXPECT_EQ(b.GetIdentifier(), a.GetIdentifier() + 1);
    EXPECT_GT(a.GetIdentifier(), 16);
    EXPECT_STREQ(a.GetName(), "a");
    EXPECT_TRUE(a.Validate());
    EXPECT_TRUE(a.IsUsableOnCurrentThread());
}

// ---------------------------------------------------------------------------------------------

TEST(QuarnDefaultAllocator, HeaderRecordsSizeAndGap)
{
    DefaultAllocator a("test");
    char* p = (char*)a.Allocate(100, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(IsAligned(p, 16));
    EXPECT_EQ(a.GetBlockSize(p), 100u);
    EXPECT_EQ(a.GetBlockStart(p), p);

    size_t header = ((size_t*)p)[-1];
    EXPECT_EQ(header >> 1, 100u);
    size_t gap = (header & 1) ? ((size_t*)p)[-2] : 0;
    char* raw = p - kWord - gap;
    // The raw block is the low-level block of size + alignment + word − 1 bytes.
    EXPECT_EQ(LowLevelAllocator::GetSize(raw), 100 + 16 + kWord - 1);
    if (IsAligned(raw, 16))
    {
        // A 16-aligned raw block needs one word of gap for the header word to end on 16.
        EXPECT_EQ(header & 1, 1u);
        EXPECT_EQ(gap, 16 - kWord);
    }
    a.Deallocate(p);
}

TEST(QuarnDefaultAllocator, StatisticsFollowTheBlocks)
{
    DefaultAllocator a("test");
    void* p = a.Allocate(1000, 16);
    void* q = a.Allocate(24, 64);
    EXPECT_TRUE(IsAligned(q, 64));
    EXPECT_EQ(a.GetAllocatedBytes(), 1024u);
    EXPECT_EQ(a.GetLiveBlockCount(), 2u);
    EXPECT_EQ(a.GetReservedBytes(), 1024 + 2 * blockheader::kBlockOverhead);
    EXPECT_GT(a.GetAllocatedBytesWithOverhead(), 1024 + 2 * blockheader::kBlockOverhead);  // and the table
    const size_t tableBytes = a.GetAllocatedBytesWithOverhead() - (1024 + 2 * blockheader::kBlockOverhead);
    a.Deallocate(p);
    EXPECT_EQ(a.GetPeakAllocatedBytes(), 1024u);
    a.Deallocate(q);
    a.Deallocate(nullptr);
    EXPECT_EQ(a.GetAllocatedBytes(), 0u);
    EXPECT_EQ(a.GetLiveBlockCount(), 0u);
    EXPECT_EQ(a.GetReservedBytes(), 0u);
    // The table keeps its arrays until the allocator goes (lookups run without the lock); neither
    // block was of a cached kind (1000 bytes, alignment 64), so only the arrays are left.
    EXPECT_EQ(a.GetAllocatedBytesWithOverhead(), tableBytes);
    EXPECT_LE(tableBytes, 2 * PointerTable::kSpareBytes);
}

TEST(QuarnDefaultAllocator, ContainsOnlyItsOwnLiveBlocks)
{
    DefaultAllocator a("test"), other("other");
    char* p = (char*)a.Allocate(64, 16);
    char* q = (char*)other.Allocate(64, 16);
    void* foreign = malloc(64);
    int onStack = 0;
    EXPECT_TRUE(a.Contains(p));
    EXPECT_FALSE(a.Contains(q));
    EXPECT_FALSE(a.Contains(p + 16));  // inside the block, not the block
    EXPECT_FALSE(a.Contains(foreign));
    EXPECT_FALSE(a.Contains(&onStack));
    EXPECT_FALSE(a.Contains(nullptr));
    a.Deallocate(p);
    EXPECT_FALSE(a.Contains(p));
    other.Deallocate(q);
    free(foreign);
}

TEST(QuarnDefaultAllocator, ReallocateKeepsBytesAndAlignment)
{
    DefaultAllocator a("test");
    unsigned char* p = (unsigned char*)a.Allocate(40, 64);
    for (int i = 0; i < 40; ++i)
        p[i] = (unsigned char)(i + 1);
    unsigned char* q = (unsigned char*)a.Reallocate(p, 100000, 64);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(IsAligned(q, 64));
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(q[i], (unsigned char)(i + 1));
    EXPECT_EQ(a.GetBlockSize(q), 100000u);
    EXPECT_EQ(a.GetAllocatedBytes(), 100000u);
    EXPECT_EQ(a.GetLiveBlockCount(), 1u);
    EXPECT_TRUE(a.Contains(q));
    if (q != p)
    {
        EXPECT_FALSE(a.Contains(p));
    }
    // Shrinking from a wide alignment to a narrow one: the data moves down while the block
    // itself gets smaller.
    unsigned char* r = (unsigned char*)a.Reallocate(q, 10, 16);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(r[i], (unsigned char)(i + 1));
    a.Deallocate(r);
    EXPECT_EQ(a.GetReservedBytes(), 0u);
}

TEST(QuarnDefaultAllocator, RefusalLeavesEverythingAsItWas)
{
    DefaultAllocator a("test");
    void* p = a.Allocate(64, 16);
    std::memset(p, 0x7e, 64);
    {
        LimitGuard limit(64 * 1024);
        EXPECT_EQ(a.Allocate(128 * 1024, 16), nullptr);
        EXPECT_EQ(a.Reallocate(p, 128 * 1024, 16), nullptr);
        EXPECT_EQ(a.Allocate(SIZE_MAX - 8, 16), nullptr);
    }
    EXPECT_EQ(a.GetAllocatedBytes(), 64u);
    EXPECT_EQ(a.GetLiveBlockCount(), 1u);
    EXPECT_TRUE(a.Contains(p));
    EXPECT_EQ(((unsigned char*)p)[63], 0x7e);
    a.Deallocate(p);
}

TEST(QuarnDefaultAllocator, ResizeIntoAnotherRegionMovesTheRecord)
{
    // A small block grown past the C library's mapping threshold lands in a mapping of its own,
    // usually another 64 MiB region (and shard) than the small heap's.
    DefaultAllocator a("test");
    char* p = (char*)a.Allocate(48, 16);
    std::memset(p, 0x5a, 48);
    char* q = (char*)a.Reallocate(p, 8 * 1024 * 1024, 32);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(IsAligned(q, 32));
    EXPECT_EQ(q[47], 0x5a);
    EXPECT_TRUE(a.Contains(q));
    if (q != p)
    {
        EXPECT_FALSE(a.Contains(p));
    }
    EXPECT_EQ(a.GetAllocatedBytes(), 8u * 1024 * 1024);
    EXPECT_EQ(a.GetLiveBlockCount(), 1u);
    EXPECT_EQ(a.GetPeakAllocatedBytes(), 8u * 1024 * 1024);
    char* r = (char*)a.Reallocate(q, 64, 16);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[47], 0x5a);
    EXPECT_EQ(a.GetAllocatedBytes(), 64u);
    a.Deallocate(r);
    EXPECT_EQ(a.GetAllocatedBytes(), 0u);
    EXPECT_EQ(a.GetReservedBytes(), 0u);
    EXPECT_EQ(a.GetLiveBlockCount(), 0u);
    EXPECT_EQ(a.GetPeakAllocatedBytes(), 8u * 1024 * 1024);
}

TEST(QuarnDefaultAllocator, AReleasedSmallBlockWaitsInTheThreadsCacheForARequestOfItsSize)
{
    DefaultAllocator a("test");
    char* p = (char*)a.Allocate(100, 16);
    ASSERT_NE(p, nullptr);
    const size_t live = a.GetAllocatedBytesWithOverhead();
    a.Deallocate(p);
    // Freed: not the allocator's any more, a second free is refused, the sums are back to zero;
    // the held raw block (100 + 23 bytes) now counts as overhead instead.
    EXPECT_FALSE(a.Contains(p));
    EXPECT_FALSE(a.TryDeallocate(p));
    EXPECT_EQ(a.GetAllocatedBytes(), 0u);
    EXPECT_EQ(a.GetLiveBlockCount(), 0u);
    EXPECT_EQ(a.GetReservedBytes(), 0u);
    EXPECT_EQ(a.GetAllocatedBytesWithOverhead(), live);

    // The same request gets the same raw block, of exactly the size the system heap was asked for;
    // another size or a wider alignment does not.
    char* other = (char*)a.Allocate(101, 16);
    char* wide = (char*)a.Allocate(100, 64);
    EXPECT_NE(other, p);
    EXPECT_NE(wide, p);
    char* q = (char*)a.Allocate(100, 16);
    EXPECT_EQ(q, p);
    EXPECT_EQ(a.GetBlockSize(q), 100u);
    EXPECT_EQ(LowLevelAllocator::GetSize(q - 16), 100 + 16 + kWord - 1);
    EXPECT_TRUE(a.Contains(q));
    EXPECT_EQ(a.GetAllocatedBytes(), 301u);
    EXPECT_EQ(a.GetLiveBlockCount(), 3u);
    a.Deallocate(other);
    a.Deallocate(wide);
    a.Deallocate(q);
    EXPECT_EQ(a.GetPeakAllocatedBytes(), 301u);

    // The thread's end gives the cached blocks back; only the table's arrays stay.
    const size_t cached = a.GetAllocatedBytesWithOverhead();
    a.OnThreadEnd();
    EXPECT_EQ(a.GetAllocatedBytesWithOverhead(), cached - (100 + 23) - (101 + 23));
}

// Blocks released together leave one stretch of free space, and blocks made afterwards in a row
// lie in a row in it: nothing the allocator keeps for itself (the table's arrays) may stay behind
// between them and split the space into holes that later blocks are scattered over. Blocks of
// 600 bytes, which no thread cache takes.
// Not built under the address sanitizer: its own heap holds released blocks back and places blocks
// apart.
#if !defined(QUARN_TEST_ADDRESS_SANITIZER)
TEST(QuarnDefaultAllocator, BlocksMadeAfterAReleaseLieInARow)
{
    DefaultAllocator a("test");
    constexpr int kCount = 20000;
    std::vector<char*> blocks(kCount);
    for (int round = 0; round < 2; ++round)
    {
        for (char*& p : blocks)
            ASSERT_NE(p = (char*)a.Allocate(600, 16), nullptr);
        if (round == 1)
            break;
        for (char* p : blocks)
            a.Deallocate(p);
    }
    // The step from one block to the next, the raw block and the C library's header, is the most
    // common one (the C library's own cache of the last few releases hands those out first).
    std::vector<ptrdiff_t> steps;
    for (int i = 1; i < kCount; ++i)
        steps.push_back(blocks[i] - blocks[i - 1]);
    std::vector<ptrdiff_t> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    const ptrdiff_t step = sorted[sorted.size() / 2];
    const long inStep = std::count(steps.begin(), steps.end(), step);
    EXPECT_GE(step, 600);
    EXPECT_GE(inStep, kCount - 1 - kCount / 200) << "of " << kCount - 1 << " steps of " << step;
    for (char* p : blocks)
        a.Deallocate(p);
}
#endif

TEST(QuarnDefaultAllocator, RandomRequestsMatchAPlainModelOfTheBlocks)
{
    // Allocations, resizes and frees of random sizes (cached and not) and alignments, checked
    // after every step against a list of the live blocks: the sums, the peak (exact on one
    // thread), the header sizes and the ownership of live and freed pointers.
    DefaultAllocator a("test");
    std::mt19937 rng(7);
    struct Live
    {
        char* ptr;
        size_t size;
        unsigned char tag;
    };
    std::vector<Live> live;
    std::vector<char*> freed;
    size_t sum = 0, peak = 0;
    const int alignments[] = {16, 16, 16, 32, 64};
    for (int step = 0; step < 20000; ++step)
    {
        unsigned op = rng() % 10;
        size_t size = rng() % 4 == 0 ? rng() % 4000 : rng() % 600;
        int alignment = alignments[rng() % 5];
        if (op < 5 || live.empty())
        {
            char* p = (char*)a.Allocate(size, alignment);
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(IsAligned(p, (size_t)alignment));
            unsigned char tag = (unsigned char)rng();
            std::memset(p, tag, size);
            live.push_back({p, size, tag});
            sum += size;
        }
        else if (op < 7)
        {
            Live& block = live[rng() % live.size()];
            char* q = (char*)a.Reallocate(block.ptr, size, alignment);
            ASSERT_NE(q, nullptr);
            ASSERT_TRUE(IsAligned(q, (size_t)alignment));
            for (size_t i = 0; i < std::min(size, block.size); ++i)
                ASSERT_EQ((unsigned char)q[i], block.tag) << "step " << step;
            if (q != block.ptr)
                freed.push_back(block.ptr);
            std::memset(q, block.tag, size);
            sum = sum - block.size + size;
            block.ptr = q;
            block.size = size;
        }
        else
        {
            size_t index = rng() % live.size();
            Live block = live[index];
            live[index] = live.back();
            live.pop_back();
            for (size_t i = 0; i < block.size; ++i)
                ASSERT_EQ((unsigned char)block.ptr[i], block.tag) << "step " << step;
            if (rng() % 2)
                a.Deallocate(block.ptr);
            else
                ASSERT_TRUE(a.TryDeallocate(block.ptr));
            freed.push_back(block.ptr);
            sum -= block.size;
        }
        peak = std::max(peak, sum);
        ASSERT_EQ(a.GetAllocatedBytes(), sum) << "step " << step;
        ASSERT_EQ(a.GetLiveBlockCount(), live.size());
        ASSERT_EQ(a.GetReservedBytes(), sum + live.size() * blockheader::kBlockOverhead);
        ASSERT_EQ(a.GetPeakAllocatedBytes(), peak);
        if (!live.empty())
        {
            const Live& some = live[rng() % live.size()];
            ASSERT_TRUE(a.Contains(some.ptr));
            ASSERT_EQ(a.GetBlockSize(some.ptr), some.size);
        }
        if (!freed.empty())
        {
            // A freed address is the allocator's again only when a live block got it back.
            char* gone = freed[rng() % freed.size()];
            bool reused = false;
            for (const Live& block : live)
                reused = reused || block.ptr == gone;
            ASSERT_EQ(a.Contains(gone), reused) << "step " << step;
        }
    }
    for (const Live& block : live)
        a.Deallocate(block.ptr);
    EXPECT_EQ(a.GetAllocatedBytes(), 0u);
    EXPECT_EQ(a.GetLiveBlockCount(), 0u);
}

TEST(QuarnDefaultAllocator, ThreadsFreeEachOthersBlocksAndTheCountsAddUp)
{
    // Each thread allocates small and large blocks (in its own arena and in mappings), checks them
    // and leaves every other one for its neighbour to free: a block made on one thread and freed on
    // another must find its record, and the sums must come back to zero.
    constexpr int kThreads = 8, kRounds = 200, kBlocks = 16;
    DefaultAllocator a("test");
    std::vector<std::vector<void*>> handed(kThreads);
    std::vector<int> failures(kThreads, 0);
    auto work = [&](int t) {
        for (int round = 0; round < kRounds; ++round)
        {
            void* blocks[kBlocks];
            for (int i = 0; i < kBlocks; ++i)
            {
                size_t size = (i == 0 && round % 8 == 0) ? 300 * 1024 : 16 + (size_t)(t * 37 + i * 11) % 500;
                blocks[i] = a.Allocate(size, 16);
                if (blocks[i] == nullptr || !a.Contains(blocks[i]) || a.GetBlockSize(blocks[i]) != size)
                    ++failures[t];
            }
            for (int i = 0; i < kBlocks; i += 2)
                a.Deallocate(blocks[i]);
            for (int i = 1; i < kBlocks; i += 2)
                handed[t].push_back(blocks[i]);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(work, t);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(a.GetLiveBlockCount(), (size_t)kThreads * kRounds * kBlocks / 2);
    EXPECT_GE(a.GetPeakAllocatedBytes(), a.GetAllocatedBytes());
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (void* p : handed[(t + 1) % kThreads])
                if (!a.TryDeallocate(p))
                    ++failures[t];
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    EXPECT_EQ(a.GetAllocatedBytes(), 0u);
    EXPECT_EQ(a.GetReservedBytes(), 0u);
    EXPECT_EQ(a.GetLiveBlockCount(), 0u);
}

// ---------------------------------------------------------------------------------------------

TEST(DynamicHeapAllocator, LargeRequestGetsARecordOfItsOwn)
{
    HeapAllocator heap(1024 * 1024, 0, true, "heap");
    void* p = heap.Allocate(300000, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 1);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetReservedBytes(), 300000u);
    EXPECT_EQ(heap.GetAllocatedBytes(), 300000u);
    EXPECT_TRUE(heap.Contains(p));
    EXPECT_FALSE(heap.Contains((char*)p + 16));
    heap.Deallocate(p);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 0);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_EQ(heap.GetAllocatedBytes(), 0u);
}

TEST(DynamicHeapAllocator, EmptyPoolGoesBackToTheSystem)
{
    HeapAllocator heap(1024 * 1024, 0, true, "heap");
    void* a = heap.Allocate(100, 16);
    void* b = heap.Allocate(200, 32);
    EXPECT_TRUE(IsAligned(b, 32));
    EXPECT_EQ(heap.GetPoolCount(), 1);
    EXPECT_EQ(heap.GetReservedBytes(), 1024u * 1024u);
    EXPECT_TRUE(heap.Contains((char*)a + 50));  // anywhere inside a pool
    heap.Deallocate(a);
    EXPECT_EQ(heap.GetPoolCount(), 1);
    heap.Deallocate(b);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_EQ(heap.GetLiveBlockCount(), 0u);
}

#if defined(__GLIBC__) && !defined(QUARN_TEST_ADDRESS_SANITIZER)
namespace
{
size_t ResidentBytes()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    unsigned long size = 0, resident = 0;
    if (f != nullptr)
    {
        if (std::fscanf(f, "%lu %lu", &size, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return (size_t)resident * (size_t)sysconf(_SC_PAGESIZE);
}
}

// A thread's own heap keeps the pages of what it freed below a block still in use (as a loading
// thread's heap does after a load); releasing the free pages gives them back, the live block stays.
TEST(LowLevelAllocator, ReleaseFreePagesGivesBackAThreadsFreedBlocks)
{
    constexpr size_t kBlock = 32 * 1024, kBlocks = 192;  // 6 MiB, each block below the mmap threshold
    void* kept = nullptr;
    std::thread loader([&] {
        std::vector<void*> blocks;
        for (size_t i = 0; i < kBlocks; ++i)
        {
            blocks.push_back(LowLevelAllocator::Malloc(kBlock));
            std::memset(blocks.back(), 0x5a, kBlock);
        }
        kept = LowLevelAllocator::Malloc(64);
        std::memset(kept, 0x11, 64);
        for (void* block : blocks)
            LowLevelAllocator::Free(block);
    });
    loader.join();
    const size_t before = ResidentBytes();
    LowLevelAllocator::ReleaseFreePages();
    const size_t after = ResidentBytes();
    EXPECT_GT(before, after + 4 * 1024 * 1024) << before << " -> " << after;
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(((unsigned char*)kept)[i], 0x11);
    LowLevelAllocator::Free(kept);
}
#endif

#if defined(QUARN_TEST_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>

// A block in a thread's cache is unaddressable, so a use after its release is still reported;
// handed out again it is addressable whole.
TEST(QuarnDefaultAllocator, ACachedBlockIsUnaddressableUntilHandedOutAgain)
{
    DefaultAllocator a("test");
    char* p = (char*)a.Allocate(200, 16);
    ASSERT_EQ(__asan_region_is_poisoned(p, 200), nullptr);
    a.Deallocate(p);
    EXPECT_TRUE(__asan_address_is_poisoned(p));
    EXPECT_TRUE(__asan_address_is_poisoned(p + 199));
    char* q = (char*)a.Allocate(200, 16);
    ASSERT_EQ(q, p);
    EXPECT_EQ(__asan_region_is_poisoned(q, 200), nullptr);
    a.Deallocate(q);
}

// A new[] of a type with a destructor marks its count word unaddressable; once the array is gone
// the pool hands the same bytes out again, and a new holder must be able to write all of them.
TEST(DynamicHeapAllocator, ABlockHandedOutAgainIsAddressableWhole)
{
    HeapAllocator heap(1024 * 1024, 0, true, "heap");
    void* anchor = heap.Allocate(32, 16);  // keeps the pool alive
    char* first = (char*)heap.Allocate(64, 16);
    ASSERT_NE(first, nullptr);
    ASAN_POISON_MEMORY_REGION(first, 8);
    heap.Deallocate(first);
    char* again = (char*)heap.Allocate(64, 16);
    ASSERT_EQ(again, first) << "the pool did not reuse the block";
    EXPECT_EQ(__asan_region_is_poisoned(again, 64), nullptr);

    // Growing in place reaches bytes a former holder left marked too.
    char* neighbour = (char*)heap.Allocate(64, 16);
    ASAN_POISON_MEMORY_REGION(neighbour, 64);
    heap.Deallocate(neighbour);
    char* grown = (char*)heap.Reallocate(again, 128, 16);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(__asan_region_is_poisoned(grown, 128), nullptr);
    heap.Deallocate(grown);
    heap.Deallocate(anchor);
}
#endif

TEST(DynamicHeapAllocator, PoolIsHalvedWhenTheSystemRefuses)
{
    HeapAllocator heap(1024 * 1024, 0, true, "heap");
    LimitGuard limit(600 * 1024);
    void* p = heap.Allocate(1000, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(heap.GetReservedBytes(), 512u * 1024u);
    heap.Deallocate(p);
}

TEST(DynamicHeapAllocator, LargeRefusalPrintsAndGivesNull)
{
    HeapAllocator heap(1024 * 1024, 0, true, "heap");
    LimitGuard limit(1024 * 1024);
    ConsoleCapture capture;
    EXPECT_EQ(heap.Allocate(2 * 1024 * 1024, 16), nullptr);
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture.entries()[0].text, "DynamicHeapAllocator out of memory - Could not get memory for large allocation");
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_EQ(heap.GetLiveBlockCount(), 0u);
}

TEST(DynamicHeapAllocator, UnknownPointerIsLoggedAndStatisticsStay)
{
    HeapAllocator heap(1024 * 1024, 0, true, "heap");
    DefaultAllocator other("other");
    void* mine = heap.Allocate(64, 16);
    void* foreign = other.Allocate(64, 16);
    size_t bytes = heap.GetAllocatedBytes(), count = heap.GetLiveBlockCount();
    ConsoleCapture capture;
    heap.Deallocate(foreign);
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture.entries()[0].text,
              ConsoleCapture::LogLine("Could not find reallocpointer in LargeAllocationlist", 307));
    EXPECT_EQ(heap.GetAllocatedBytes(), bytes);
    EXPECT_EQ(heap.GetLiveBlockCount(), count);
    EXPECT_TRUE(other.Contains(foreign));
    other.Deallocate(foreign);
    heap.Deallocate(mine);
}

TEST(DynamicHeapAllocator, ReallocateKeepsBytesInPoolsAndLargeBlocks)
{
    struct Step
    {
        size_t size;
        int alignment;
    };
    // Shrinking from a wide alignment to a narrow one moves the data down within a block that
    // gets smaller at the same time.
    const Step steps[] = {{40, 16}, {3000, 64}, {30, 16}, {2000, 128}, {400000, 16}, {500000, 32}, {100, 16}, {20, 16}};
    // A leading block of 1, 17, 33 or 49 bytes shifts the block under test by 16 bytes each
    // time, so every gap a 64-byte alignment can need is tried.
    for (size_t pad : {1, 17, 33, 49})
    {
        SCOPED_TRACE(testing::Message() << "pad " << pad);
        HeapAllocator heap(1024 * 1024, 0, true, "heap");
        void* leading = heap.Allocate(pad, 16);
        unsigned char* p = (unsigned char*)heap.Allocate(50, 16);
        void* neighbour = heap.Allocate(50, 16);
        for (int i = 0; i < 50; ++i)
            p[i] = (unsigned char)i;
        size_t kept = 50;
        for (const Step& s : steps)
        {
            SCOPED_TRACE(s.size);
            kept = kept < s.size ? kept : s.size;
            p = (unsigned char*)heap.Reallocate(p, s.size, s.alignment);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(IsAligned(p, (size_t)s.alignment));
            EXPECT_EQ(heap.GetBlockSize(p), s.size);
            for (size_t i = 0; i < kept; ++i)
                ASSERT_EQ(p[i], (unsigned char)i);
            EXPECT_EQ(heap.GetAllocatedBytes(), s.size + 50 + pad);
            EXPECT_EQ(heap.GetLiveBlockCount(), 3u);
            EXPECT_TRUE(heap.CheckIntegrity());
        }
        heap.Deallocate(p);
        heap.Deallocate(neighbour);
        heap.Deallocate(leading);
        EXPECT_EQ(heap.GetReservedBytes(), 0u);
    }
}

TEST(DynamicHeapAllocator, SmallRequestsUseTheirOwnPools)
{
    HeapAllocator heap(64 * 1024, 256, true, "heap");
    void* small = heap.Allocate(100, 16);
    void* big = heap.Allocate(1000, 16);
    EXPECT_EQ(heap.GetPoolCount(), 2);
    heap.Deallocate(small);
    heap.Deallocate(big);
    EXPECT_EQ(heap.GetPoolCount(), 0);
}

namespace
{
struct PooledHeap
{
    HeapAllocator& heap;
    int mostPools = 0;
    bool largeSeen = false;
    void* Allocate(size_t size) { return heap.Allocate(size, 16); }
    void Free(void* p) { heap.Deallocate(p); }
    void* Reallocate(void* p, size_t size) { return heap.Reallocate(p, size, 16); }
    size_t UsableSize(const void* p) const { return heap.GetBlockSize(p); }
    bool Consistent()
    {
        mostPools = std::max(mostPools, heap.GetPoolCount());
        largeSeen = largeSeen || heap.GetLargeAllocationCount() > 0;
        return heap.CheckIntegrity();
    }
};

// The heap's own limits around a 64 KiB pool and a small-request threshold of 256 (a request's
// raw length is its size + 23): the small/other list split, half a pool (the smallest pool the
// system can refuse to), a quarter of a pool (the start of large requests), whole pools; and the
// TLSF class boundaries in between.
std::vector<size_t> PooledHeapEdges(std::initializer_list<size_t> more)
{
    std::vector<size_t> sizes = {1, 232, 233, 234};
    for (size_t power = 512; power <= 128 * 1024; power *= 2)
        for (size_t k = 0; k < 32; k += 3)
        {
            size_t bound = power + k * (power / 32);
            for (size_t size : {bound - 24, bound - 23, bound - 22})
                sizes.push_back(size);
        }
    for (size_t size : {8 * 1024, 16 * 1024, 32 * 1024, 64 * 1024, 128 * 1024})
        for (size_t near : {size - 1, size, size + 1})
            sizes.push_back(near);
    sizes.insert(sizes.end(), more);
    return sizes;
}
}

// The same mix as the TLSF pool's, through the heap over many pools: pools are added as the
// front ones fill and given back as they empty, large requests get blocks of their own, and every
// pool stays consistent after every operation.
TEST(DynamicHeapAllocator, RandomOperationsKeepEveryPoolConsistent)
{
    {
        HeapAllocator heap(64 * 1024, 256, true, "mix");
        PooledHeap adaptor{heap};
        HeapMixResult result;
        RunHeapOperationMix(adaptor, 11, 20000, 150, PooledHeapEdges({}), result);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(result.refused, 0u);
        EXPECT_GE(adaptor.mostPools, 3) << adaptor.mostPools;
        EXPECT_TRUE(adaptor.largeSeen);
        EXPECT_EQ(heap.GetPoolCount(), 0);
        EXPECT_EQ(heap.GetLargeAllocationCount(), 0);
        EXPECT_EQ(heap.GetReservedBytes(), 0u);
        EXPECT_EQ(heap.GetAllocatedBytes(), 0u);
    }
    // With the system refusing anything above 20 KiB, pools shrink to 16 KiB, a request of 8 to
    // 16 KiB that no pool has room for gets a block of its own, and one above 20 KiB (or beyond
    // what any size can be) is refused with the out-of-memory line: the pools stay consistent.
    {
        HeapAllocator heap(64 * 1024, 256, true, "mix");
        PooledHeap adaptor{heap};
        HeapMixResult result;
        ConsoleCapture capture;
        {
            LimitGuard limit(20 * 1024);
            RunHeapOperationMix(adaptor, 12, 20000, 150, PooledHeapEdges({20 * 1024, 20 * 1024 + 1, SIZE_MAX / 2, SIZE_MAX}),
                                result);
        }
        if (HasFatalFailure())
            return;
        EXPECT_GT(result.refused, 0u);
        EXPECT_GE(adaptor.mostPools, 3) << adaptor.mostPools;
        EXPECT_TRUE(adaptor.largeSeen);
        EXPECT_GT(capture.size(), 0u);
        EXPECT_EQ(capture.Count("DynamicHeapAllocator out of memory - Could not get memory for large allocation"),
                  capture.size());
        EXPECT_EQ(heap.GetPoolCount(), 0);
        EXPECT_EQ(heap.GetReservedBytes(), 0u);
    }
}

TEST(DynamicHeapAllocator, HistogramsCountTlsfBlocks)
{
    HeapAllocator heap(64 * 1024, 0, false, "heap");
    void* a = heap.Allocate(100, 16);
    void* b = heap.Allocate(1000, 16);
    int freeCounts[32], usedCounts[32];
    heap.GetFreeBlockHistogram(freeCounts, 32);
    std::memset(usedCounts, 0, sizeof(usedCounts));
    heap.GetUsedBlockHistogram(usedCounts, 32);
    int freeTotal = 0, usedTotal = 0;
    for (int i = 0; i < 32; ++i)
    {
        freeTotal += freeCounts[i];
        usedTotal += usedCounts[i];
    }
    EXPECT_EQ(usedTotal, 2);
    EXPECT_EQ(freeTotal, 1);
    EXPECT_EQ(usedCounts[7], 1);   // 100 + 16 + word − 1 rounds into [128, 256)
    EXPECT_EQ(usedCounts[10], 1);  // about 1 KiB
    // The last bucket collects everything above it.
    int few[4];
    heap.GetFreeBlockHistogram(few, 4);
    EXPECT_EQ(few[3], 1);
    heap.Deallocate(a);
    heap.Deallocate(b);
}

// ---------------------------------------------------------------------------------------------

TEST(IphoneNewLabelAllocator, ContainsAnswersNotMineForForeignPointers)
{
    IphoneNewLabelAllocator a("IOS new_delete");
    char* p = (char*)a.Allocate(40, 16);
    void* foreign = malloc(40);
    int onStack = 0;
    EXPECT_TRUE(a.Contains(p));
    EXPECT_FALSE(a.Contains(foreign));
    EXPECT_FALSE(a.Contains(p + 16));
    EXPECT_FALSE(a.Contains(&onStack));
    EXPECT_GE(a.GetSystemBlockSize(p), 40u);
    EXPECT_EQ(a.GetAllocatedBytes(), 0u);  // keeps no statistics
    a.Deallocate(p);
    EXPECT_FALSE(a.Contains(p));
    free(foreign);
}

TEST(IphoneNewLabelAllocator, ReallocateKeepsBytesAndAlignment)
{
    IphoneNewLabelAllocator a("IOS new_delete");
    unsigned char* p = (unsigned char*)a.Allocate(30, 16);
    std::memset(p, 0x3c, 30);
    unsigned char* q = (unsigned char*)a.Reallocate(p, 5000, 128);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(IsAligned(q, 128));
    EXPECT_EQ(q[29], 0x3c);
    EXPECT_TRUE(a.Contains(q));
    EXPECT_GE(a.GetBlockSize(q), 5000u);
    a.Deallocate(q);
}
