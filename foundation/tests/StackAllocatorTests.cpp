#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "foundation/LowLevelAllocator.h"
#include "foundation/Memory.h"
#include "foundation/MemoryManager.h"
#include "foundation/StackAllocator.h"
#include "foundation/TLSAllocator.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/FreshProcess.h"

namespace
{
bool StackBlockIsAligned(const void* p, size_t alignment)
{
    return ((uintptr_t)p & (alignment - 1)) == 0;
}
}

TEST(StackAllocator, OutOfOrderFreeIsDeferredUntilTheTop)
{
    StackAllocator s(4096, "ALLOC_TEMP_THREAD");
    EXPECT_EQ(s.GetReservedBytes(), 4096u);
    void* a = s.Allocate(100, 16);
    void* b = s.Allocate(200, 16);
    void* c = s.Allocate(300, 16);
    EXPECT_TRUE(s.InBlock(a) && s.InBlock(b) && s.InBlock(c));
    EXPECT_LT((char*)a, (char*)b);
    EXPECT_LT((char*)b, (char*)c);
    EXPECT_EQ(s.GetAllocatedBytes(), 600u);

    s.Deallocate(b);
    EXPECT_TRUE(s.IsTop(c));
    EXPECT_EQ(s.GetAllocatedBytes(), 600u);  // only marked
    EXPECT_EQ(s.GetBlockSize(b), 200u);

    s.Deallocate(c);
    EXPECT_TRUE(s.IsTop(a));  // C and B released together
    EXPECT_EQ(s.GetAllocatedBytes(), 100u);

    // The space is reused from the top of A.
    void* d = s.Allocate(10, 16);
    EXPECT_EQ(d, b);
    s.Deallocate(d);
    s.Deallocate(a);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(StackAllocator, HonoursAlignment)
{
    StackAllocator s(8192, "ALLOC_TEMP_THREAD");
    void* a = s.Allocate(3, 16);
    void* b = s.Allocate(5, 64);
    void* c = s.Allocate(7, 256);
    EXPECT_TRUE(StackBlockIsAligned(a, 16));
    EXPECT_TRUE(StackBlockIsAligned(b, 64));
    EXPECT_TRUE(StackBlockIsAligned(c, 256));
    EXPECT_TRUE(s.InBlock(c));
}

TEST(StackAllocator, OverflowGoesToTheHeapUntilItIsFreed)
{
    MemoryManager::ThreadInitialize(0);
    BaseAllocator* def = GetMemoryManager().GetAllocator(kMemTempOverflow);
    ASSERT_STREQ(def->GetName(), "ALLOC_DEFAULT");
    size_t count = def->GetLiveBlockCount();

    StackAllocator s(1024, "ALLOC_TEMP_THREAD");
    void* small = s.Allocate(100, 16);
    void* big = s.Allocate(2000, 16);
    EXPECT_FALSE(s.InBlock(big));
    EXPECT_TRUE(s.Contains(big));
    EXPECT_EQ(def->GetLiveBlockCount(), count + 1);
    // While the overflow block is the top, even a small request overflows.
    void* next = s.Allocate(8, 16);
    EXPECT_FALSE(s.InBlock(next));
    EXPECT_TRUE(s.Contains(next));
    EXPECT_EQ(def->GetLiveBlockCount(), count + 2);
    EXPECT_FALSE(s.Contains((char*)next + 16));

    s.Deallocate(next);
    s.Deallocate(big);
    EXPECT_EQ(def->GetLiveBlockCount(), count);
    void* back = s.Allocate(8, 16);
    EXPECT_TRUE(s.InBlock(back));
    s.Deallocate(back);
    s.Deallocate(small);
    EXPECT_EQ(s.GetAllocatedBytes(), 0u);
}

TEST(StackAllocator, TopGrowsInPlaceWhileTheBlockHasRoom)
{
    StackAllocator s(4096, "ALLOC_TEMP_THREAD");
    void* a = s.Allocate(100, 16);
    unsigned char* top = (unsigned char*)s.Allocate(100, 16);
    std::memset(top, 0x42, 100);
    EXPECT_EQ(s.Reallocate(top, 1000, 16), top);
    EXPECT_EQ(s.GetBlockSize(top), 1000u);
    EXPECT_EQ(s.GetAllocatedBytes(), 1100u);
    // A non-top block can shrink in place but grows by moving.
    EXPECT_EQ(s.Reallocate(a, 50, 16), a);
    void* grown = s.Reallocate(a, 200, 16);
    EXPECT_NE(grown, a);
    EXPECT_TRUE(s.IsTop(grown));
    // Past the block's end the top moves out to the heap and keeps its bytes.
    unsigned char* moved = (unsigned char*)s.Reallocate(top, 8000, 16);
    ASSERT_NE(moved, nullptr);
    EXPECT_FALSE(s.InBlock(moved));
    EXPECT_EQ(moved[99], 0x42);
    s.Deallocate(moved);
    s.Deallocate(grown);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.GetAllocatedBytes(), 0u);
}

TEST(StackAllocator, ResizedOverflowBlockStaysLinked)
{
    MemoryManager::ThreadInitialize(0);
    BaseAllocator* def = GetMemoryManager().GetAllocator(kMemTempOverflow);
    size_t count = def->GetLiveBlockCount();
    ConsoleCapture capture;
    {
        StackAllocator s(512, "ALLOC_TEMP_THREAD");
        unsigned char* first = (unsigned char*)s.Allocate(1000, 16);  // overflow
        void* above = s.Allocate(10, 16);                              // overflow, on top of it
        std::memset(first, 0x24, 1000);
        unsigned char* resized = (unsigned char*)s.Reallocate(first, 50000, 16);
        ASSERT_NE(resized, nullptr);
        EXPECT_EQ(resized[999], 0x24);
        EXPECT_TRUE(s.Contains(resized));
        EXPECT_EQ(s.GetAllocatedBytes(), 50010u);
        s.Deallocate(above);  // releases down through the resized block's new link
        EXPECT_TRUE(s.IsTop(resized));
        s.Deallocate(resized);
        EXPECT_TRUE(s.IsEmpty());
        // Destruction releases whatever is left.
        s.Allocate(3000, 16);
        s.Allocate(10, 16);
    }
    EXPECT_EQ(def->GetLiveBlockCount(), count);
    EXPECT_EQ(capture.size(), 0u);
}

TEST(StackAllocator, WorksWithoutItsBlock)
{
    struct Limit
    {
        explicit Limit(size_t limit) { LowLevelAllocator::SetTestSizeLimit(limit); }
        ~Limit() { LowLevelAllocator::SetTestSizeLimit(0); }
    };
    struct Case
    {
        const char* what;
        size_t heapLimit;  // 0: none
        size_t blockSize;
    };
    // The system heap refuses the block; or the block is larger than the live count could number
    // (it is not even asked for: no limit is set).
    const Case cases[] = {
        {"refused", 32 * 1024, 256 * 1024},
        {"above the largest block", 0, StackAllocator::kMaxBlockSize + 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StackAllocator* s;
        {
            Limit limit(c.heapLimit);
            s = new StackAllocator(c.blockSize, "ALLOC_TEMP_THREAD");
        }
        EXPECT_EQ(s->GetReservedBytes(), 0u);
        void* p = s->Allocate(10, 16);
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(s->InBlock(p));
        EXPECT_TRUE(s->Contains(p));
        EXPECT_FALSE(s->TryPopTop(p));  // an overflow block is released by the full path only
        EXPECT_EQ(s->GetAllocatedBytes(), 10u);
        EXPECT_EQ(s->GetLiveBlockCount(), 1u);
        s->Deallocate(p);
        EXPECT_TRUE(s->IsEmpty());
        EXPECT_EQ(s->GetAllocatedBytes(), 0u);
        EXPECT_EQ(s->GetPeakAllocatedBytes(), 10u);
        delete s;
    }
}

// A random run of allocations (in the block and overflowing), releases in any order (through the
// inlined pop and the full release) and resizes, against a plain model of the stack: every address
// the block hands out (so the free position), the statistics after every step and every live
// block's bytes.
TEST(StackAllocator, RandomRunMatchesAPlainModel)
{
    MemoryManager::ThreadInitialize(0);
    struct Entry
    {
        unsigned char* ptr;
        size_t size;
        size_t align;
        bool inBlock;
        bool freed;
        unsigned char fill;
    };
    constexpr size_t kBlockSize = 4096;
    constexpr size_t kHeader = 3 * sizeof(void*);
    auto alignUp = [](uintptr_t p, size_t a) { return (p + a - 1) & ~(uintptr_t)(a - 1); };

    StackAllocator s(kBlockSize, "ALLOC_TEMP_THREAD");
    // The first allocation of an empty stack lies one header space (32 at alignment 16) into the
    // block, which the system heap aligns to 16.
    char* probe = (char*)s.Allocate(1, 16);
    ASSERT_TRUE(s.InBlock(probe));
    const uintptr_t base = (uintptr_t)probe - 32;
    const uintptr_t end = base + kBlockSize;
    ASSERT_TRUE(s.InBlock((void*)base) && s.InBlock((void*)(end - 1)) && !s.InBlock((void*)end));
    s.Deallocate(probe);

    std::vector<Entry> stack;
    size_t peak = 0;
    std::mt19937 rng(7);
    unsigned char nextFill = 1;

    auto allocated = [&] {
        size_t sum = 0;
        for (const Entry& e : stack)
            sum += e.size;
        return sum;
    };
    auto freePosition = [&]() -> uintptr_t {
        return stack.empty() ? base : (uintptr_t)stack.back().ptr + stack.back().size;
    };
    auto fill = [](Entry& e, unsigned char value) {
        e.fill = value;
        std::memset(e.ptr, value, e.size);
    };
    // The model's placement: null when the request overflows.
    auto predict = [&](size_t size, size_t align) -> unsigned char* {
        if (!stack.empty() && !stack.back().inBlock)
            return nullptr;
        uintptr_t start = alignUp(freePosition(), align);
        size_t total = alignUp(size + alignUp(kHeader, align), align);
        if (start >= end || total >= end - start)
            return nullptr;
        return (unsigned char*)(start + alignUp(kHeader, align));
    };
    auto push = [&](unsigned char* got, unsigned char* expected, size_t size, size_t align) -> Entry& {
        if (expected)
            EXPECT_EQ(got, expected);
        else
            EXPECT_FALSE(s.InBlock(got));
        stack.push_back({got, size, align, expected != nullptr, false, 0});
        peak = std::max(peak, allocated());
        return stack.back();
    };
    auto release = [&](size_t index) {
        if (index + 1 < stack.size())
        {
            stack[index].freed = true;
            return;
        }
        stack.pop_back();
        while (!stack.empty() && stack.back().freed)
            stack.pop_back();
    };

    for (int step = 0; step < 20000; ++step)
    {
        SCOPED_TRACE(step);
        int op = (int)(rng() % 10);
        std::vector<size_t> live;
        for (size_t i = 0; i < stack.size(); ++i)
            if (!stack[i].freed)
                live.push_back(i);
        if (op < 4 || live.empty())
        {
            static const size_t kAlignments[] = {16, 16, 16, 32, 64};
            size_t align = kAlignments[rng() % 5];
            size_t size = rng() % 8 == 0 ? 1000 + rng() % 3000 : rng() % 300;
            unsigned char* expected = predict(size, align);
            unsigned char* got = (unsigned char*)s.Allocate(size, (int)align);
            ASSERT_NE(got, nullptr);
            fill(push(got, expected, size, align), nextFill++);
        }
        else if (op < 8)
        {
            // Mostly the top, sometimes any live block.
            size_t index = rng() % 2 ? live.back() : live[rng() % live.size()];
            Entry e = stack[index];
            bool top = index + 1 == stack.size();
            bool popsInline = top && e.inBlock && (index == 0 || !stack[index - 1].freed);
            EXPECT_EQ(s.TryPopTop(e.ptr), popsInline);
            if (!popsInline)
                s.Deallocate(e.ptr);
            release(index);
        }
        else
        {
            size_t index = live[rng() % live.size()];
            Entry old = stack[index];
            size_t size = rng() % 4 == 0 ? rng() % 2000 : rng() % 400;
            bool top = index + 1 == stack.size();
            uintptr_t freePos = freePosition();
            size_t spaceLeft = freePos >= base && freePos <= end ? end - freePos : 0;
            bool inPlace = (size <= old.size || top) && old.inBlock && spaceLeft + old.size > size;
            // An overflow block whose header space is that of alignment 16 (made at 16 or 32) is
            // resized by the heap and keeps its place; anything else not resized in place moves to
            // a new top.
            bool heapResize = !old.inBlock && old.align <= 32;
            unsigned char* expectedMove = inPlace || heapResize ? nullptr : predict(size, 16);
            unsigned char* got = (unsigned char*)s.Reallocate(old.ptr, size, 16);
            ASSERT_NE(got, nullptr);
            size_t kept = std::min(old.size, size);
            for (size_t i = 0; i < kept; ++i)
                ASSERT_EQ(got[i], old.fill) << i;
            if (inPlace || heapResize)
            {
                if (inPlace)
                    EXPECT_EQ(got, old.ptr);
                else
                    EXPECT_FALSE(s.InBlock(got));
                stack[index].ptr = got;
                stack[index].size = size;
                peak = std::max(peak, allocated());
            }
            else
            {
                push(got, expectedMove, size, 16);
                release(index);
            }
            for (Entry& e : stack)
                if (e.ptr == got)
                    fill(e, nextFill++);
        }

        ASSERT_EQ(s.GetAllocatedBytes(), allocated());
        ASSERT_EQ(s.GetLiveBlockCount(), stack.size());
        ASSERT_EQ(s.GetAllocatedBytesWithOverhead(), allocated() + stack.size() * kHeader);
        ASSERT_EQ(s.GetPeakAllocatedBytes(), peak);
        ASSERT_EQ(s.IsEmpty(), stack.empty());
        ASSERT_TRUE(stack.empty() || s.IsTop(stack.back().ptr));
        if (step % 64 != 0)
            continue;
        for (const Entry& e : stack)
        {
            if (e.freed)
                continue;
            ASSERT_TRUE(s.Contains(e.ptr));
            for (size_t i = 0; i < e.size; ++i)
                ASSERT_EQ(e.ptr[i], e.fill) << i;
        }
    }
}

// Contains answers for the block, for every overflow allocation still linked (live or only
// marked freed) and for nothing else: not another stack's overflow blocks (whose headers look
// the same), not other heap blocks, not overflow blocks already released. Run with the set of
// overflow blocks free to grow, and with the system heap refusing it past 1024 members, where
// Contains walks them instead until none is left.
TEST(StackAllocator, ContainsKnowsItsOverflowBlocksAndNoOthers)
{
    MemoryManager::ThreadInitialize(0);
    struct Case
    {
        const char* name;
        size_t heapLimit;  // 0: none
    };
    const Case cases[] = {{"growing set", 0}, {"set refused past 1024", 20000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LowLevelAllocator::SetTestSizeLimit(c.heapLimit);
        StackAllocator s(1024, "ALLOC_TEMP_THREAD");
        StackAllocator other(1024, "ALLOC_TEMP_THREAD");
        // The blocks are full: everything after this overflows.
        void* base = s.Allocate(980, 16);
        other.Allocate(980, 16);
        std::vector<void*> foreign;
        for (int i = 0; i < 64; ++i)
        {
            foreign.push_back(other.Allocate(16 + i, 16));
            foreign.push_back(AllocateWithLabel(16 + i, 16, kMemDefault, 0, "", __LINE__));
        }
        struct Entry
        {
            void* ptr;
            bool freed;
        };
        std::vector<Entry> stack;
        std::vector<void*> released;
        std::mt19937 rng(11);
        auto check = [&] {
            ASSERT_TRUE(s.Contains(base));
            for (const Entry& e : stack)
                ASSERT_TRUE(s.Contains(e.ptr)) << e.ptr;
            for (void* p : foreign)
                ASSERT_FALSE(s.Contains(p)) << p;
            std::set<void*> live;
            for (const Entry& e : stack)
                live.insert(e.ptr);
            // The heap may hand a released address out again, to this stack.
            for (void* p : released)
                ASSERT_EQ(live.count(p) != 0, s.Contains(p)) << p;
        };
        // Up to 1500 overflow blocks, then down to none, releasing out of order on the way.
        for (int phase = 0; phase < 2; ++phase)
        {
            const size_t target = phase == 0 ? 1500 : 0;
            while (stack.size() != target)
            {
                if (phase == 0 && rng() % 4 != 0)
                {
                    void* p = s.Allocate(16 + rng() % 200, 16);
                    ASSERT_FALSE(s.InBlock(p));
                    stack.push_back({p, false});
                    continue;
                }
                if (stack.empty())
                    continue;
                size_t index = phase == 1 && rng() % 2 ? stack.size() - 1 : rng() % stack.size();
                s.Deallocate(stack[index].ptr);
                stack[index].freed = true;
                while (!stack.empty() && stack.back().freed)
                {
                    released.push_back(stack.back().ptr);
                    stack.pop_back();
                }
                if (rng() % 300 == 0)
                    check();
            }
            check();
        }
        EXPECT_TRUE(s.IsTop(base));
        // With no overflow block left the set starts again complete.
        LowLevelAllocator::SetTestSizeLimit(0);
        void* again = s.Allocate(500, 16);
        void* above = s.Allocate(10, 16);
        EXPECT_TRUE(s.Contains(again));
        EXPECT_TRUE(s.Contains(above));
        for (void* p : foreign)
            EXPECT_FALSE(s.Contains(p));
        s.Deallocate(above);
        s.Deallocate(again);
        for (size_t i = 1; i < foreign.size(); i += 2)
            FreeWithLabel(foreign[i], kMemDefault);
    }
}

// ---------------------------------------------------------------------------------------------

TEST(TLSAllocator, ThreadWithoutStackHasNothing)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    TLSAllocator<StackAllocator> tls("ALLOC_TEMP_THREAD");
    int local = 0;
    EXPECT_EQ(tls.Allocate(16, 16), nullptr);
    EXPECT_FALSE(tls.Contains(&local));
    EXPECT_FALSE(tls.IsUsableOnCurrentThread());
    EXPECT_FALSE(tls.TryDeallocate(&local));
    EXPECT_EQ(tls.Reallocate(&local, 32, 16), nullptr);
    EXPECT_EQ(tls.GetReservedBytes(), 0u);
}

TEST(TLSAllocator, EachThreadUsesItsOwnStack)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    TLSAllocator<StackAllocator> tls("ALLOC_TEMP_THREAD");
    auto give = [&tls](size_t size) {
        void* memory = AllocateWithLabel(sizeof(StackAllocator), 16, kMemManager, 0, "", __LINE__);
        tls.OnThreadStart(new (memory) StackAllocator(size, "ALLOC_TEMP_THREAD"));
    };
    give(4096);
    void* mine = tls.Allocate(100, 16);
    EXPECT_TRUE(tls.Contains(mine));
    EXPECT_EQ(tls.GetBlockStart(mine), nullptr);
    EXPECT_EQ(tls.GetBlockSize(mine), 100u);

    bool otherSeesMine = true, otherServed = false;
    size_t reservedWithBoth = 0, peakWithBoth = 0;
    std::thread([&] {
        otherSeesMine = tls.Contains(mine);
        give(8192);
        void* theirs = tls.Allocate(10, 16);
        otherServed = theirs != nullptr && tls.Contains(theirs);
        reservedWithBoth = tls.GetReservedBytes();
        EXPECT_TRUE(tls.TryDeallocate(theirs));
        peakWithBoth = tls.GetPeakAllocatedBytes();
        tls.OnThreadEnd();
    }).join();
    EXPECT_FALSE(otherSeesMine);
    EXPECT_TRUE(otherServed);
    EXPECT_EQ(reservedWithBoth, 4096u + 8192u);
    EXPECT_EQ(peakWithBoth, 100u + 10u);  // the other stack's block was freed, its peak stays
    EXPECT_EQ(tls.GetReservedBytes(), 4096u);
    EXPECT_EQ(tls.GetAllocatedBytes(), 100u);
    EXPECT_EQ(tls.GetPeakAllocatedBytes(), 100u);

    void* grown = tls.Reallocate(mine, 200, 16);
    EXPECT_EQ(grown, mine);
    EXPECT_TRUE(tls.TryDeallocate(grown));
    tls.OnThreadEnd();
    EXPECT_FALSE(tls.IsUsableOnCurrentThread());
    EXPECT_EQ(tls.GetReservedBytes(), 0u);
}

// The temporary allocator's figures sum every thread's stack, read from the reporting thread while
// the others allocate and release: each reading is one that some moment of each stack had, never
// bytes of one moment with the count of another. A worker allocates and releases blocks of 64
// bytes only, so its part of a reading is a whole number of blocks in both figures.
TEST(TLSAllocator, ReportsReadOtherThreadsStacksWhileTheyAllocate)
{
    MemoryManager::ThreadInitialize(0);
    TLSAllocator<StackAllocator>* temp = GetMemoryManager().GetTempAllocator();
    ASSERT_NE(temp, nullptr);
    const size_t bytesBefore = temp->GetAllocatedBytes();
    const size_t withOverheadBefore = temp->GetAllocatedBytesWithOverhead();
    constexpr size_t kBlock = 64, kDepth = 8, kPerBlock = kBlock + 3 * sizeof(void*);

    std::atomic<bool> reading{false}, done{false};
    std::atomic<int> faults{0};
    std::thread worker([&] {
        MemoryManager::ThreadInitialize(0);
        while (!reading.load())
            std::this_thread::yield();
        void* blocks[kDepth];
        for (int round = 0; round < 20000; ++round)
        {
            for (size_t i = 0; i < kDepth; ++i)
                blocks[i] = AllocateWithLabel(kBlock, 16, kMemTempAlloc, 0, "", __LINE__);
            for (size_t i = kDepth; i-- > 0;)
            {
                if (!temp->Contains(blocks[i]))
                    faults.fetch_add(1);
                FreeWithLabel(blocks[i], kMemTempAlloc);
            }
        }
        MemoryManager::ThreadCleanup();
        done.store(true);
    });
    reading.store(true);
    size_t bad = 0;
    while (!done.load())
    {
        const size_t bytes = temp->GetAllocatedBytes() - bytesBefore;
        const size_t withOverhead = temp->GetAllocatedBytesWithOverhead() - withOverheadBefore;
        if (bytes % kBlock != 0 || bytes > kDepth * kBlock || withOverhead % kPerBlock != 0 ||
            withOverhead > kDepth * kPerBlock)
            ++bad;
    }
    worker.join();
    EXPECT_EQ(bad, 0u);
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(temp->GetAllocatedBytes(), bytesBefore);
    EXPECT_EQ(temp->GetAllocatedBytesWithOverhead(), withOverheadBefore);
}

TEST(TLSAllocator, SecondInstanceIsReported)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    ConsoleCapture capture;
    TLSAllocator<StackAllocator> first("ALLOC_TEMP_THREAD");
    EXPECT_EQ(capture.size(), 0u);
    {
        TLSAllocator<StackAllocator> second("ALLOC_TEMP_THREAD");
        EXPECT_EQ(capture.Count(ConsoleCapture::LogLine(
                      "Only one instance of the TLS allocator is allowed because of TLS implementation", 19)),
                  1u);
    }
    capture.clear();
    TLSAllocator<StackAllocator> again("ALLOC_TEMP_THREAD");  // the second one is gone again
    EXPECT_EQ(capture.size(), 1u);
}
