#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "foundation/BaseAllocator.h"
#include "foundation/EngineString.h"
#include "foundation/LowLevelAllocator.h"
#include "foundation/Memory.h"
#include "foundation/LoadRegionAllocator.h"
#include "foundation/MemoryManager.h"
#include "foundation/QuarnDefaultAllocator.h"
#include "foundation/TLSAllocator.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/FreshProcess.h"

// The address sanitizer (sanitizer builds): whether a block was really given back.
#if defined(__SANITIZE_ADDRESS__)
#define QUARN_TEST_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARN_TEST_LEAK_CHECKED 1
#endif
#endif
#if defined(QUARN_TEST_LEAK_CHECKED)
#include <sanitizer/asan_interface.h>
#endif

// Every test needs a process of its own, so each one starts with a manager that has not been
// initialised yet; the fixture initialises it on the main thread like engine start-up does.

namespace
{
bool BlockIsAligned(const void* p, size_t alignment)
{
    return ((uintptr_t)p & (alignment - 1)) == 0;
}

const char* OwnerName(const void* p)
{
    BaseAllocator* owner = GetMemoryManager().FindAllocatorOfPointer(p);
    return owner ? owner->GetName() : "none";
}

BaseAllocator* AllocatorNamed(const char* name)
{
    MemoryManager& m = GetMemoryManager();
    for (int i = 0; i < m.GetAllocatorCount(); ++i)
        if (std::string(m.GetAllocatorAt(i)->GetName()) == name)
            return m.GetAllocatorAt(i);
    return nullptr;
}

class MemoryManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (RanInAFreshChildProcess())
            GTEST_SKIP() << "ran in a process of its own";
        MemoryManager::ThreadInitialize(0);
    }
    void TearDown() override { LowLevelAllocator::SetTestSizeLimit(0); }
};
}

TEST(MemoryManagerBeforeInit, FallbackServesAndAnyLabelFrees)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    MemoryManager& m = GetMemoryManager();
    ASSERT_FALSE(m.IsActive());
    BaseAllocator* fallback = m.GetFallbackAllocator();
    ASSERT_STREQ(fallback->GetName(), "ALLOC_FALLBACK");
    EXPECT_EQ(m.GetAllocator(kMemTexture), fallback);

    size_t bytes = fallback->GetAllocatedBytes();
    size_t count = fallback->GetLiveBlockCount();
    void* early = AllocateWithLabel(100, 16, kMemDefault, 0, "", __LINE__);
    void* other = AllocateWithLabel(100, 16, kMemDefault, 0, "", __LINE__);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(m.FindAllocatorOfPointer(early), fallback);
    EXPECT_EQ(fallback->GetAllocatedBytes(), bytes + 200);

    FreeWithLabel(other, kMemTexture);  // still before initialisation
    MemoryManager::ThreadInitialize(0);
    ASSERT_TRUE(m.IsActive());
    EXPECT_EQ(m.FindAllocatorOfPointer(early), fallback);
    FreeWithLabel(early, kMemBaseObject);  // after initialisation, under a label of another allocator
    EXPECT_EQ(fallback->GetAllocatedBytes(), bytes);
    EXPECT_EQ(fallback->GetLiveBlockCount(), count);
}

TEST_F(MemoryManagerTest, LabelsMapToTheirAllocators)
{
    MemoryManager& m = GetMemoryManager();
    ASSERT_EQ(m.GetAllocatorCount(), 6);
    const char* listOrder[] = {"ALLOC_DEFAULT", "IOS new_delete",  "ALLOC_GAMEOBJECT",
                               "ALLOC_GFX",     "ALLOC_PROFILER", "ALLOC_LOAD_REGION"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(m.GetAllocatorAt(i)->GetName(), listOrder[i]);

    struct Case
    {
        MemoryLabel label;
        const char* allocator;
    };
    const Case cases[] = {
        {kMemTempAlloc, "ALLOC_TEMP_THREAD"},   {kMemNewDelete, "IOS new_delete"}, {kMemDynamicGeometry, "ALLOC_GFX"},
        {kMemVertexData, "ALLOC_GFX"},          {kMemImmediateGeometry, "ALLOC_GFX"}, {kMemGeometry, "ALLOC_GFX"},
        {kMemBatchedGeometry, "ALLOC_GFX"},     {kMemTexture, "ALLOC_GFX"},       {kMemBaseObject, "ALLOC_GAMEOBJECT"},
        {kMemProfiler, "ALLOC_PROFILER"},       {kMemMemoryProfiler, "ALLOC_PROFILER"},
        {kMemMemoryProfilerString, "ALLOC_PROFILER"}, {kMemStaticString, "ALLOC_FALLBACK"},
        {kMemDefault, "ALLOC_DEFAULT"},         {kMemString, "ALLOC_DEFAULT"},     {kMemWinRTTLS, "ALLOC_DEFAULT"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ASSERT_NE(m.GetAllocator(c.label), nullptr);
        EXPECT_STREQ(m.GetAllocator(c.label)->GetName(), c.allocator);
        void* p = AllocateWithLabel(24, 16, c.label, 0, "", __LINE__);
        EXPECT_STREQ(OwnerName(p), c.allocator);
        FreeWithLabel(p, c.label);
    }
    EXPECT_EQ(m.GetAllocator(-1), nullptr);
    EXPECT_EQ(m.GetAllocator(kMemLabelCount), nullptr);
    EXPECT_EQ(AllocateWithLabel(16, 16, kMemLabelCount, 0, "", __LINE__), nullptr);
}

TEST_F(MemoryManagerTest, AlignmentIsRoundedUp)
{
    struct Case
    {
        int requested;
        size_t expected;
    };
    const Case cases[] = {{0, 16}, {4, 16}, {8, 16}, {16, 16}, {20, 32}, {32, 32}, {48, 64}, {64, 64}, {256, 256}};
    const MemoryLabel labels[] = {kMemDefault, kMemNewDelete, kMemTempAlloc, kMemStaticString, kMemTexture};
    for (const Case& c : cases)
        for (MemoryLabel label : labels)
        {
            SCOPED_TRACE(testing::Message() << "alignment " << c.requested << " label " << label);
            std::vector<void*> blocks;
            for (int i = 0; i < 8; ++i)
            {
                void* p = AllocateWithLabel(1 + i * 7, c.requested, label, 0, "", __LINE__);
                ASSERT_NE(p, nullptr);
                EXPECT_TRUE(BlockIsAligned(p, c.expected));
                blocks.push_back(p);
            }
            for (void* p : blocks)
                FreeWithLabel(p, label);
        }
}

TEST_F(MemoryManagerTest, OperatorNewOfZeroGivesDistinctAlignedBlocks)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 16; ++i)
    {
        void* p = ::operator new(0);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(BlockIsAligned(p, 16));
        EXPECT_STREQ(OwnerName(p), "IOS new_delete");
        for (void* q : blocks)
            EXPECT_NE(p, q);
        blocks.push_back(p);
    }
    for (void* p : blocks)
        ::operator delete(p);

    int* array = new int[0];
    EXPECT_STREQ(OwnerName(array), "IOS new_delete");
    delete[] array;

    struct alignas(64) Wide
    {
        char bytes[64];
    };
    Wide* wide = new Wide();
    EXPECT_TRUE(BlockIsAligned(wide, 64));
    delete wide;
}

TEST_F(MemoryManagerTest, WrongLabelFreeFindsTheOwner)
{
    BaseAllocator* gfx = AllocatorNamed("ALLOC_GFX");
    size_t bytes = gfx->GetAllocatedBytes(), count = gfx->GetLiveBlockCount();
    void* p = AllocateWithLabel(300, 16, kMemTexture, 0, "", __LINE__);
    EXPECT_EQ(gfx->GetAllocatedBytes(), bytes + 300);
    FreeWithLabel(p, kMemDefault);
    EXPECT_EQ(gfx->GetAllocatedBytes(), bytes);
    EXPECT_EQ(gfx->GetLiveBlockCount(), count);

    void* n = ::operator new(40);
    FreeWithLabel(n, kMemTempAlloc);
    EXPECT_EQ(GetMemoryManager().FindAllocatorOfPointer(n), nullptr);
}

TEST_F(MemoryManagerTest, FreeOfAForeignBlockIsLoggedAndNotFreed)
{
    void* foreign = malloc(64);
    std::memset(foreign, 0x5a, 64);
    int onStack = 0;
    ConsoleCapture capture;
    EXPECT_EQ(GetMemoryManager().FindAllocatorOfPointer(foreign), nullptr);
    FreeWithLabel(foreign, kMemDefault);
    FreeWithLabel(&onStack, kMemNewDelete);
    ASSERT_EQ(capture.size(), 2u);
    EXPECT_EQ(capture.CountContaining("Could not free memory: no allocator owns the block at "), 2u);
    EXPECT_EQ(capture.CountContaining("(MemoryLabel: Default)"), 1u);
    EXPECT_EQ(capture.CountContaining("(MemoryLabel: NewDelete)"), 1u);
    // The C library still owns it: its bytes are intact and it can be freed there.
    EXPECT_EQ(((unsigned char*)foreign)[63], 0x5a);
    free(foreign);
}

TEST_F(MemoryManagerTest, ReallocateMovesBetweenAllocatorsAndKeepsBytes)
{
    struct Case
    {
        MemoryLabel from, to;
        size_t oldSize, newSize;
        const char* newOwner;
    };
    const Case cases[] = {
        {kMemDefault, kMemTexture, 100, 200, "ALLOC_GFX"},
        {kMemTexture, kMemDefault, 200, 50, "ALLOC_DEFAULT"},
        {kMemNewDelete, kMemBaseObject, 64, 128, "ALLOC_GAMEOBJECT"},
        {kMemTempAlloc, kMemProfiler, 80, 40, "ALLOC_PROFILER"},
        {kMemStaticString, kMemDefault, 90, 300, "ALLOC_DEFAULT"},
        {kMemDefault, kMemStaticString, 90, 300, "ALLOC_FALLBACK"},
        {kMemDefault, kMemDefault, 100, 5000, "ALLOC_DEFAULT"},
        {kMemTempAlloc, kMemTempAlloc, 100, 400, "ALLOC_TEMP_THREAD"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        unsigned char* p = (unsigned char*)AllocateWithLabel(c.oldSize, 16, c.from, 0, "", __LINE__);
        for (size_t i = 0; i < c.oldSize; ++i)
            p[i] = (unsigned char)i;
        unsigned char* q = (unsigned char*)ReallocateWithLabel(p, c.newSize, 16, c.to, 0, "", __LINE__);
        ASSERT_NE(q, nullptr);
        EXPECT_STREQ(OwnerName(q), c.newOwner);
        size_t kept = c.oldSize < c.newSize ? c.oldSize : c.newSize;
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(q[i], (unsigned char)i);
        FreeWithLabel(q, c.to);
    }
    void* fresh = ReallocateWithLabel(nullptr, 32, 16, kMemTexture, 0, "", __LINE__);
    EXPECT_STREQ(OwnerName(fresh), "ALLOC_GFX");
    FreeWithLabel(fresh, kMemTexture);
}

TEST_F(MemoryManagerTest, TempAllocationsUseTheThreadStack)
{
    auto* temp = GetMemoryManager().GetTempAllocator();
    ASSERT_NE(temp, nullptr);
    void* a = AllocateWithLabel(100, 16, kMemTempAlloc, 0, "", __LINE__);
    void* b = AllocateWithLabel(100, 16, kMemTempAlloc, 0, "", __LINE__);
    EXPECT_STREQ(OwnerName(a), "ALLOC_TEMP_THREAD");
    EXPECT_EQ(temp->GetAllocatedBytes(), 200u);
    EXPECT_EQ(temp->GetReservedBytes(), 128u * 1024u);
    FreeWithLabel(b, kMemTempAlloc);
    FreeWithLabel(a, kMemDefault);  // a wrong label still finds the stack
    EXPECT_EQ(temp->GetAllocatedBytes(), 0u);

    // A request larger than the stack falls back to "Default" when the overflow cannot be had
    // either; with a working heap it overflows.
    void* big = AllocateWithLabel(200 * 1024, 16, kMemTempAlloc, 0, "", __LINE__);
    EXPECT_STREQ(OwnerName(big), "ALLOC_TEMP_THREAD");
    FreeWithLabel(big, kMemTempAlloc);
    EXPECT_EQ(temp->GetAllocatedBytes(), 0u);

    TempString text("a temporary text long enough to leave the small buffer");
    EXPECT_STREQ(OwnerName(text.data()), "ALLOC_TEMP_THREAD");
    EngineString engine("an engine text long enough to leave the small buffer");
    EXPECT_STREQ(OwnerName(engine.data()), "ALLOC_DEFAULT");
}

TEST_F(MemoryManagerTest, ThreadWithoutStackFallsBackToDefault)
{
    BaseAllocator* def = AllocatorNamed("ALLOC_DEFAULT");
    std::string owner, ownerAfterInit;
    bool freed = false;
    std::thread([&] {
        void* p = AllocateWithLabel(64, 16, kMemTempAlloc, 0, "", __LINE__);
        owner = OwnerName(p);
        size_t before = def->GetLiveBlockCount();
        FreeWithLabel(p, kMemTempAlloc);
        freed = def->GetLiveBlockCount() == before - 1;

        MemoryManager::ThreadInitialize(0);
        void* q = AllocateWithLabel(64, 16, kMemTempAlloc, 0, "", __LINE__);
        ownerAfterInit = OwnerName(q);
        FreeWithLabel(q, kMemTempAlloc);
        MemoryManager::ThreadCleanup();
    }).join();
    EXPECT_EQ(owner, "ALLOC_DEFAULT");
    EXPECT_TRUE(freed);
    EXPECT_EQ(ownerAfterInit, "ALLOC_TEMP_THREAD");
    EXPECT_EQ(GetMemoryManager().GetTempAllocator()->GetReservedBytes(), 128u * 1024u);  // the main stack only
    EXPECT_TRUE(GetMemoryManager().IsActive());  // a worker's cleanup does not tear down
}

TEST_F(MemoryManagerTest, OutOfMemoryReportOncePerFailingCall)
{
    LowLevelAllocator::SetTestSizeLimit(1024 * 1024);
    ConsoleCapture capture;

    void* p = AllocateWithLabel(2 * 1024 * 1024, 20, kMemTexture, 0, "caller.cpp", 42);
    EXPECT_EQ(p, nullptr);
    ASSERT_EQ(capture.size(), 2u);
    const std::string report = capture.entries()[0].text;
    const std::string head =
        "Could not allocate memory: System out of memory!\n"
        "Trying to allocate: 2097152B with 32 alignment. MemoryLabel: Texture\n"
        "Allocation happend at: Line:42 in caller.cpp\n"
        "Memory overview\n\n";
    EXPECT_EQ(report.substr(0, head.size()), head);
    EXPECT_EQ(capture.entries()[0].type, kConsolePlain);
    EXPECT_EQ(capture.entries()[0].format, "%s");
    // One overview line per listed allocator, in list order.
    std::string rest = report.substr(head.size());
    size_t at = 0;
    for (const char* name :
         {"ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER", "ALLOC_LOAD_REGION"})
    {
        std::string open = std::string("\n[ ") + name + " ] used: ";
        size_t found = rest.find(open, at);
        ASSERT_EQ(found, at) << name;
        size_t end = rest.find(" \n", found + 1);
        ASSERT_NE(end, std::string::npos);
        std::string line = rest.substr(found, end + 2 - found);
        // Read the numbers back and print them again: the line must come out identical.
        size_t used, peak, reserved;
        std::string format = std::string("\n[ ") + name + " ] used: %zuB | peak: %zuB | reserved: %zuB \n";
        ASSERT_EQ(sscanf(line.c_str(), format.c_str(), &used, &peak, &reserved), 3) << line;
        char again[256];
        snprintf(again, sizeof(again), format.c_str(), used, peak, reserved);
        EXPECT_EQ(line, again);
        at = end + 2;
    }
    EXPECT_EQ(at, rest.size());
    // The same text goes to the log, as an error from line 793.
    EXPECT_EQ(capture.entries()[1].text, ConsoleCapture::LogLine(report, 793));
    EXPECT_EQ(capture.entries()[1].type, kConsoleError);

    capture.clear();
    EXPECT_EQ(ReallocateWithLabel(nullptr, 3 * 1024 * 1024, 16, kMemDefault, 0, "", 7), nullptr);
    EXPECT_EQ(capture.size(), 2u);
    void* small = AllocateWithLabel(64, 16, kMemDefault, 0, "", 8);
    capture.clear();
    EXPECT_EQ(ReallocateWithLabel(small, 3 * 1024 * 1024, 16, kMemDefault, 0, "", 9), nullptr);
    EXPECT_EQ(capture.size(), 2u);

    // Option bit 0: silent null.
    capture.clear();
    EXPECT_EQ(AllocateWithLabel(2 * 1024 * 1024, 16, kMemDefault, kAllocOptionNoReport, "", 10), nullptr);
    EXPECT_EQ(ReallocateWithLabel(small, 3 * 1024 * 1024, 16, kMemDefault, kAllocOptionNoReport, "", 11), nullptr);
    EXPECT_EQ(capture.size(), 0u);

    // The program goes on: the old block is intact and the heap works once memory is back.
    LowLevelAllocator::SetTestSizeLimit(0);
    void* big = AllocateWithLabel(2 * 1024 * 1024, 16, kMemDefault, 0, "", 12);
    EXPECT_NE(big, nullptr);
    FreeWithLabel(big, kMemDefault);
    FreeWithLabel(small, kMemDefault);
    EXPECT_EQ(capture.size(), 0u);
}

TEST_F(MemoryManagerTest, OperatorNewThrowsAfterTheReport)
{
    // The new/delete heap has no test limit; ask for more than any heap can give.
    ConsoleCapture capture;
    bool threw = false;
    try
    {
        void* p = ::operator new((size_t)1 << 62);
        ::operator delete(p);
    }
    catch (const std::bad_alloc&)
    {
        threw = true;
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(capture.CountContaining("Could not allocate memory: System out of memory!\n"), 2u);
    EXPECT_EQ(capture.CountContaining("MemoryLabel: NewDelete\nAllocation happend at: Line:0 in Overloaded New\n"), 2u);
    EXPECT_EQ(::operator new((size_t)1 << 62, std::nothrow), nullptr);
}

TEST_F(MemoryManagerTest, DuplicateExternalRegistrationIsLoggedOnce)
{
    static char buffer[64];
    char* other = buffer + 32;
    ConsoleCapture capture;
    size_t before = GetExternalAllocationCount();
    RegisterExternalAllocation(buffer, 64, nullptr, "gfx.cpp", 10);
    RegisterExternalAllocation(other, 16, buffer, "gfx.cpp", 11);
    EXPECT_EQ(capture.size(), 0u);
    RegisterExternalAllocation(buffer, 128, nullptr, "tex.cpp", 20);
    char expected[256];
    snprintf(expected, sizeof(expected),
             "allocation 0x%p already registered @ gfx.cpp:l10 size 64; now calling from tex.cpp:l20 size 128?",
             (void*)buffer);
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture.entries()[0].text, ConsoleCapture::LogLine(expected, 1018));
    EXPECT_EQ(GetExternalAllocationCount(), before + 2);

    UnregisterExternalAllocation(buffer);
    UnregisterExternalAllocation(buffer);
    UnregisterExternalAllocation(nullptr);
    EXPECT_EQ(GetExternalAllocationCount(), before + 1);
    // Once unregistered, registering again is no duplicate.
    RegisterExternalAllocation(buffer, 64, nullptr, "gfx.cpp", 12);
    EXPECT_EQ(capture.size(), 1u);
    UnregisterExternalAllocation(buffer);
    UnregisterExternalAllocation(other);
    EXPECT_EQ(GetExternalAllocationCount(), before);
}

TEST_F(MemoryManagerTest, HeapRequestsOfEndedThreadsStayCounted)
{
    // Each thread counts its own requests; the count adds up the running threads and those that
    // have ended. Temporary requests served by a thread's stack are not counted.
    // The threads (whose start records are made here, under "NewDelete") wait until counting starts.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&go] {
            while (!go.load())
                std::this_thread::yield();
            MemoryManager::ThreadInitialize(0);
            for (int i = 0; i < 1000; ++i)
            {
                void* p = AllocateWithLabel(16 + (size_t)i % 300, 16, kMemDefault, 0, "", __LINE__);
                void* scratch = AllocateWithLabel(64, 16, kMemTempAlloc, 0, "", __LINE__);
                p = ReallocateWithLabel(p, 400, 16, kMemDefault, 0, "", __LINE__);
                FreeWithLabel(scratch, kMemTempAlloc);
                FreeWithLabel(p, kMemDefault);
            }
            MemoryManager::ThreadCleanup();
        });
    const size_t before = GetHeapAllocationCount();
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
    // Each thread's start (its stack's record) is one request more.
    EXPECT_EQ(GetHeapAllocationCount() - before, 4u * (2000 + 1));
}

TEST_F(MemoryManagerTest, MainThreadCleanupTearsDown)
{
    MemoryManager& m = GetMemoryManager();
    void* kept = AllocateWithLabel(32, 16, kMemStaticString, 0, "", __LINE__);
    // Blocks the allocators still hold at the teardown: their owners free them later, as the
    // static destructors that run after a player's shutdown do.
    void* lateFreed = AllocateWithLabel(32, 16, kMemDefault, 0, "", __LINE__);
    void* lateMoved = AllocateWithLabel(48, 16, kMemTexture, 0, "", __LINE__);
    std::memset(lateMoved, 0x5a, 48);
    int* lateDeleted = new int[4];
    m.NotifyFrameEnd(false);
    m.NotifyFrameEnd(true);
    MemoryManager::ThreadCleanup();
    EXPECT_FALSE(m.IsActive());
    EXPECT_EQ(m.GetTempAllocator(), nullptr);
    EXPECT_EQ(m.GetAllocatorCount(), 0);
    EXPECT_EQ(m.GetAllocator(kMemTexture), m.GetFallbackAllocator());
    EXPECT_EQ(m.GetAllocator(kMemTempAlloc), m.GetFallbackAllocator());

    // Requests go to the fallback heap again; its blocks are still found, and so are those of the
    // torn-down allocators, which go back to the system heap when they are freed, without a word.
    ConsoleCapture capture;
    void* late = AllocateWithLabel(32, 16, kMemTempAlloc, 0, "", __LINE__);
    EXPECT_EQ(m.FindAllocatorOfPointer(late), m.GetFallbackAllocator());
    EXPECT_STREQ(OwnerName(lateFreed), "ALLOC_DEFAULT");
    EXPECT_STREQ(OwnerName(lateMoved), "ALLOC_GFX");
    EXPECT_STREQ(OwnerName(lateDeleted), "IOS new_delete");
    FreeWithLabel(late, kMemTexture);
    FreeWithLabel(kept, kMemDefault);
    FreeWithLabel(lateFreed, kMemDefault);
    delete[] lateDeleted;
    EXPECT_STREQ(OwnerName(lateFreed), "none");
    EXPECT_STREQ(OwnerName(lateDeleted), "none");
#if defined(QUARN_TEST_LEAK_CHECKED)
    // Really freed, not only forgotten.
    EXPECT_TRUE(__asan_address_is_poisoned(lateFreed));
    EXPECT_TRUE(__asan_address_is_poisoned(lateDeleted));
#endif
    // A resize moves a retired allocator's block to the fallback heap, its bytes kept.
    unsigned char* moved = (unsigned char*)ReallocateWithLabel(lateMoved, 64, 16, kMemTexture, 0, "", __LINE__);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(m.FindAllocatorOfPointer(moved), m.GetFallbackAllocator());
    EXPECT_EQ(moved[0], 0x5a);
    EXPECT_EQ(moved[47], 0x5a);
    if (moved != lateMoved)
    {
        EXPECT_STREQ(OwnerName(lateMoved), "none");
    }
    FreeWithLabel(moved, kMemTexture);
    EXPECT_EQ(capture.size(), 0u);
    // A later initialisation on the main thread finds the allocators created once already.
    MemoryManager::ThreadInitialize(0);
    EXPECT_FALSE(m.IsActive());
}

namespace
{
// What the manager must report as the owner of a block made under `label` on a thread with a
// temporary allocator.
BaseAllocator* ExpectedOwner(MemoryLabel label)
{
    MemoryManager& m = GetMemoryManager();
    return m.GetAllocator(label);
}

struct Block
{
    unsigned char* ptr = nullptr;
    size_t size = 0;
    MemoryLabel label = 0;
    unsigned char tag = 0;
};

size_t RandomSize(std::mt19937& rng)
{
    unsigned pick = rng() % 100;
    if (pick < 70)
        return 1 + rng() % 256;
    if (pick < 97)
        return 257 + rng() % 8000;
    return 8193 + rng() % 300000;
}

void StressThread(int seed, int iterations, int* faults)
{
    MemoryManager::ThreadInitialize(0);
    MemoryManager& m = GetMemoryManager();
    BaseAllocator* temp = (BaseAllocator*)m.GetTempAllocator();
    std::mt19937 rng(seed);
    std::vector<Block> slots(64);
    auto release = [&](Block& b) {
        if (b.ptr[0] != b.tag || b.ptr[b.size - 1] != b.tag)
            ++*faults;
        FreeWithLabel(b.ptr, (MemoryLabel)(rng() % kMemLabelCount));
        b = Block();
    };
    for (int i = 0; i < iterations; ++i)
    {
        Block& b = slots[rng() % slots.size()];
        if (b.ptr && rng() % 8 == 0)
        {
            // Resize under another random label: the block moves to that label's allocator.
            MemoryLabel label = (MemoryLabel)(rng() % kMemLabelCount);
            BaseAllocator* before = m.FindAllocatorOfPointer(b.ptr);
            size_t size = RandomSize(rng);
            unsigned char* q = (unsigned char*)ReallocateWithLabel(b.ptr, size, 16, label, 0, "", __LINE__);
            if (!q || q[0] != b.tag)
            {
                ++*faults;
                continue;
            }
            BaseAllocator* expected = label == kMemTempAlloc ? (before == temp ? temp : m.GetAllocator(kMemDefault))
                                                             : ExpectedOwner(label);
            if (m.FindAllocatorOfPointer(q) != expected)
                ++*faults;
            b.ptr = q;
            b.size = size;
            b.label = label;
            b.ptr[b.size - 1] = b.tag;
            continue;
        }
        if (b.ptr)
            release(b);
        b.label = (MemoryLabel)(rng() % kMemLabelCount);
        b.size = RandomSize(rng);
        b.tag = (unsigned char)(1 + rng() % 255);
        b.ptr = (unsigned char*)AllocateWithLabel(b.size, 16, b.label, 0, "", __LINE__);
        if (!b.ptr)
        {
            ++*faults;
            b = Block();
            continue;
        }
        if (m.FindAllocatorOfPointer(b.ptr) != ExpectedOwner(b.label))
            ++*faults;
        b.ptr[0] = b.tag;
        b.ptr[b.size - 1] = b.tag;
    }
    for (Block& b : slots)
        if (b.ptr)
            release(b);
    MemoryManager::ThreadCleanup();
}
}

// The main thread tears the allocators down while other threads start, allocate, free and end
// (a worker started just before an early exit of the player): none of them may find a torn-down
// allocator half gone. The window is a few instructions wide, so the teardown is raced in several
// forked copies of this process.
TEST_F(MemoryManagerTest, TeardownWhileThreadsStartAndEnd)
{
    constexpr int kCopies = 64;
    for (int copy = 0; copy < kCopies; ++copy)
    {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            std::atomic<bool> stop{false};
            std::atomic<int> started{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < 6; ++t)
                threads.emplace_back([&] {
                    started.fetch_add(1);
                    while (!stop.load(std::memory_order_relaxed))
                    {
                        MemoryManager::ThreadInitialize(0);
                        void* scratch = AllocateWithLabel(64, 16, kMemTempAlloc, 0, "", __LINE__);
                        void* block = AllocateWithLabel(48, 16, kMemTexture, 0, "", __LINE__);
                        GetMemoryManager().FindAllocatorOfPointer(block);
                        FreeWithLabel(block, kMemDefault);
                        FreeWithLabel(scratch, kMemTempAlloc);
                        MemoryManager::ThreadCleanup();
                    }
                });
            while (started.load() < 6)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::microseconds(200 + 50 * copy));
            MemoryManager::ThreadCleanup();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            stop.store(true);
            for (std::thread& thread : threads)
                thread.join();
            _exit(GetMemoryManager().IsActive() ? 2 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "copy " << copy << ": status " << status;
    }
}

TEST_F(MemoryManagerTest, EightThreadsWithRandomWrongLabelsBalanceEveryAllocator)
{
    MemoryManager& m = GetMemoryManager();
    std::vector<BaseAllocator*> allocators;
    for (int i = 0; i < m.GetAllocatorCount(); ++i)
        allocators.push_back(m.GetAllocatorAt(i));
    allocators.push_back(m.GetFallbackAllocator());
    allocators.push_back((BaseAllocator*)m.GetTempAllocator());
    std::vector<size_t> bytes, counts;
    for (BaseAllocator* a : allocators)
    {
        bytes.push_back(a->GetAllocatedBytes());
        counts.push_back(a->GetLiveBlockCount());
    }

    const int kThreads = 8, kIterations = 100000;
    std::vector<int> faults(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(StressThread, 1234 + t, kIterations, &faults[t]);
    for (std::thread& t : threads)
        t.join();

    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(faults[t], 0) << "thread " << t;
    for (size_t i = 0; i < allocators.size(); ++i)
    {
        SCOPED_TRACE(allocators[i]->GetName());
        EXPECT_EQ(allocators[i]->GetAllocatedBytes(), bytes[i]);
        EXPECT_EQ(allocators[i]->GetLiveBlockCount(), counts[i]);
        EXPECT_TRUE(allocators[i]->CheckIntegrity());
    }
}

// Under AddressSanitizer an impossible request must give null like the C library does, not stop
// the program: the out-of-memory paths are what these tests exercise.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

namespace
{
// One block made the same way in the manager's default heap (through the labelled calls) and in a
// heap of the test's own (through the allocator's calls, as the manager's own path makes them).
struct BlockPair
{
    void* labelled;
    void* direct;
    size_t size;
    int alignment;
};

// Random requests and releases on the calling thread, the same ones in both heaps: sizes across the
// cached ones and beyond, alignments that round to 16 and some above, releases under the right
// label and under one of another allocator. Returns how many labelled requests it made.
size_t RunPairedRequests(std::mt19937& random, BaseAllocator& direct, std::vector<BlockPair>& blocks, int steps)
{
    size_t requests = 0;
    for (int step = 0; step < steps; ++step)
    {
        uint32_t roll = random();
        if (blocks.empty() || roll % 8 < 5)
        {
            size_t size = roll % 16 == 0 ? 1 + random() % 2000 : 1 + random() % QuarnDefaultAllocator<LowLevelAllocator>::kMaxCachedSize;
            int alignment = (roll >> 8) % 8 == 0 ? 32 : (roll >> 8) % 8 == 1 ? 4 : 16;
            void* labelled = AllocateWithLabel(size, alignment, kMemDefault, 0, "", __LINE__);
            void* ownPtr = direct.Allocate(size, alignment < 16 ? 16 : alignment);
            ++requests;
            if (labelled == nullptr || ownPtr == nullptr)
                return requests;
            std::memset(labelled, 0x5a, size);
            blocks.push_back({labelled, ownPtr, size, alignment});
            continue;
        }
        size_t index = random() % blocks.size();
        BlockPair block = blocks[index];
        blocks[index] = blocks.back();
        blocks.pop_back();
        if ((roll >> 8) % 4 == 0)
        {
            // Under another allocator's label: the manager finds the owner.
            FreeWithLabel(block.labelled, kMemTexture);
            direct.Deallocate(block.direct);
        }
        else
        {
            FreeWithLabel(block.labelled, kMemDefault);
            direct.TryDeallocate(block.direct);
        }
    }
    return requests;
}
}

TEST_F(MemoryManagerTest, LabelledCallsOfTheDefaultHeapMatchItsOwnCalls)
{
    // The labelled calls serve the default heap's cached sizes without the manager's and the heap's
    // calls; the statistics, the request count, the block sizes and the raw blocks must be what
    // the heap's own calls give. Threads run one after the other, so the peak is exact too.
    MemoryManager& m = GetMemoryManager();
    BaseAllocator* heap = m.GetAllocator(kMemDefault);
    ASSERT_STREQ(heap->GetName(), "ALLOC_DEFAULT");
    QuarnDefaultAllocator<LowLevelAllocator> own("own");
    const size_t bytes0 = heap->GetAllocatedBytes(), count0 = heap->GetLiveBlockCount();
    const size_t peak0 = heap->GetPeakAllocatedBytes();
    size_t ownPeak = 0;

    // A thread's start and end make and free blocks of the default heap of their own, so the peak
    // is compared exactly on the main thread only.
    auto expectSame = [&](const std::vector<BlockPair>& blocks, const char* where, bool exactPeak) {
        SCOPED_TRACE(where);
        EXPECT_EQ(heap->GetAllocatedBytes() - bytes0, own.GetAllocatedBytes());
        EXPECT_EQ(heap->GetLiveBlockCount() - count0, own.GetLiveBlockCount());
        ownPeak = own.GetPeakAllocatedBytes();
        size_t expectedPeak = bytes0 + ownPeak > peak0 ? bytes0 + ownPeak : peak0;
        if (exactPeak)
            EXPECT_EQ(heap->GetPeakAllocatedBytes(), expectedPeak);
        else
            EXPECT_GE(heap->GetPeakAllocatedBytes(), expectedPeak);
        int wrong = 0;
        for (const BlockPair& block : blocks)
        {
            wrong += heap->GetBlockSize(block.labelled) != block.size || own.GetBlockSize(block.direct) != block.size;
            wrong += !heap->Contains(block.labelled) || !own.Contains(block.direct);
            // The same raw block: the same system size and, at 16, the same offset into it (above
            // 16 the offset depends on where the system block lies).
            char* rawLabelled = (char*)heap->GetBlockStart(block.labelled) - sizeof(size_t) -
                                (((size_t*)block.labelled)[-1] & 1 ? ((size_t*)block.labelled)[-2] : 0);
            char* rawDirect = (char*)block.direct - sizeof(size_t) -
                              (((size_t*)block.direct)[-1] & 1 ? ((size_t*)block.direct)[-2] : 0);
            if (block.alignment <= 16)
                wrong += (char*)block.labelled - rawLabelled != (char*)block.direct - rawDirect;
            wrong += LowLevelAllocator::GetSize(rawLabelled) != LowLevelAllocator::GetSize(rawDirect);
        }
        EXPECT_EQ(wrong, 0);
    };

    std::mt19937 random(20261218);
    std::vector<BlockPair> blocks;
    size_t requests = RunPairedRequests(random, own, blocks, 20000);
    expectSame(blocks, "main thread", true);

    // Threads take over the blocks left (freeing blocks made on other threads), make their own
    // and end, giving their caches back; the next one finds a record left by an ended thread.
    for (int t = 0; t < 3; ++t)
    {
        std::thread worker([&] {
            MemoryManager::ThreadInitialize(0);
            requests += RunPairedRequests(random, own, blocks, 20000);
            MemoryManager::ThreadCleanup();
            own.OnThreadEnd();
        });
        worker.join();
        expectSame(blocks, "after a thread's end", false);
    }

    requests += RunPairedRequests(random, own, blocks, 5000);
    EXPECT_GT(requests, 40000u);
    for (const BlockPair& block : blocks)
    {
        FreeWithLabel(block.labelled, kMemDefault);
        own.TryDeallocate(block.direct);
    }
    blocks.clear();
    expectSame(blocks, "everything freed", false);
    EXPECT_EQ(heap->GetAllocatedBytes(), bytes0);
    EXPECT_EQ(heap->GetLiveBlockCount(), count0);

    // Each labelled request is counted once, served from the cache or not.
    for (size_t size : {100, 100, 600, 512, 1})
    {
        const size_t before = GetHeapAllocationCount();
        void* p = AllocateWithLabel(size, 16, kMemDefault, 0, "", __LINE__);
        EXPECT_EQ(GetHeapAllocationCount() - before, 1u) << size;
        FreeWithLabel(p, kMemDefault);
        EXPECT_EQ(GetHeapAllocationCount() - before, 1u) << size;
#if defined(QUARN_TEST_LEAK_CHECKED)
        // A block the labelled release put in the cache is unaddressable, as the heap's own
        // release leaves it (from 8 bytes: the sanitizer cannot poison the head of an 8-byte
        // granule whose tail stays addressable).
        if (size >= 8 && size <= QuarnDefaultAllocator<LowLevelAllocator>::kMaxCachedSize)
        {
            EXPECT_TRUE(__asan_address_is_poisoned(p)) << size;
        }
#endif
    }
    EXPECT_EQ(heap->GetAllocatedBytes(), bytes0);
}

// Inside a scope the manager serves the general heaps' small requests from the region, and frees
// and resizes them under any label; outside it, and for other allocators' labels, nothing changes.
// Not built under the address sanitizer, where a load's blocks stay on the heaps for it to see
// each one (kLoadRegionServesLoads).
#if !defined(QUARN_LOAD_REGION_SANITIZED)
TEST_F(MemoryManagerTest, ALoadRegionScopeSendsTheGeneralHeapsSmallRequestsToTheRegion)
{
    MemoryManager& manager = GetMemoryManager();
    ASSERT_TRUE(manager.IsActive());
    BaseAllocator* region = AllocatorNamed("ALLOC_LOAD_REGION");
    ASSERT_NE(nullptr, region);
    const size_t liveBefore = region->GetLiveBlockCount();

    struct Case
    {
        MemoryLabel label;
        size_t size;
        int alignment;
        bool inRegion;
    };
    const Case cases[] = {
        {kMemDefault, 40, 16, true},       {kMemBaseObject, 200, 16, true},
        {kMemString, 1024, 16, true},      {kMemDefault, 1025, 16, false},
        {kMemDefault, 64, 32, false},      {kMemTexture, 64, 16, false},
        {kMemNewDelete, 64, 16, false},    {kMemTempAlloc, 64, 16, false},
        {kMemDynamicArray, 64, 16, true},  {kMemSTL, 64, 16, false},
        {kMemPoolAlloc, 64, 16, false},    {kMemSerialization, 64, 16, false},
    };
    for (const Case& c : cases)
    {
        void* ptr;
        {
            LoadRegionScope scope;
            ptr = AllocateWithLabel(c.size, c.alignment, c.label, 0, "", __LINE__);
        }
        ASSERT_NE(nullptr, ptr);
        EXPECT_EQ(c.inRegion, manager.FindAllocatorOfPointer(ptr) == region) << GetMemoryLabelName(c.label) << " " << c.size;
        FreeWithLabel(ptr, c.label);
    }
    EXPECT_EQ(liveBefore, region->GetLiveBlockCount());

    void* outside = AllocateWithLabel(40, 16, kMemDefault, 0, "", __LINE__);
    EXPECT_NE(region, manager.FindAllocatorOfPointer(outside));
    FreeWithLabel(outside, kMemDefault);

    // A region block resized outside a scope moves to its label's heap with its bytes; freed under
    // another label it still goes back to the region.
    char* block;
    void* other;
    {
        LoadRegionScope scope;
        block = (char*)AllocateWithLabel(32, 16, kMemDefault, 0, "", __LINE__);
        other = AllocateWithLabel(32, 16, kMemBaseObject, 0, "", __LINE__);
    }
    ASSERT_EQ(region, manager.FindAllocatorOfPointer(block));
    std::memcpy(block, "thirty-one bytes of the block..", 32);
    char* moved = (char*)ReallocateWithLabel(block, 2000, 16, kMemDefault, 0, "", __LINE__);
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(manager.GetAllocator(kMemDefault), manager.FindAllocatorOfPointer(moved));
    EXPECT_STREQ("thirty-one bytes of the block..", moved);
    FreeWithLabel(moved, kMemDefault);
    FreeWithLabel(other, kMemDefault);
    EXPECT_EQ(liveBefore, region->GetLiveBlockCount());
}
#endif
