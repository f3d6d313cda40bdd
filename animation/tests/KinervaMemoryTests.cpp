/*
 * Checks the storage layer beneath the animation data: the path hash, two arenas, self-relative
 * pointers and a general allocator. They build on each other: an allocator places the records and
 * offsets join them, so a block copied byte by byte still resolves inside the copy. This holds
 * only while linked parts lie within reach of a 32-bit offset, which is what the last test checks
 * across threads.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <thread>
#include <vector>

#include "animation/KinervaMemory.h"
#include "animation/NameHash.h"

using namespace kinerva::memory;

TEST(NameHash, MatchesTheStandardCrcAndJoinsPaths)
{
    BuildNameHashTable();
    // This is a copy by value, so it keeps the first table while the second build runs and can be
    // compared with the result.
    const NameHashTable first = GetNameHashTable();
    BuildNameHashTable();
    EXPECT_EQ(0, std::memcmp(first.entries, GetNameHashTable().entries, sizeof(first.entries)));

    EXPECT_EQ(0u, HashName(""));
    EXPECT_EQ(0x352441C2u, HashName("abc"));
    // The last string has bytes above 0x7F, which would give a wrong hash if they were taken as
    // negative chars.
    for (const char* text : {"a", "Hips/Spine", "m_LocalPosition.x", "\xc3\xa9t\xc3\xa9"})
        EXPECT_EQ((uint32_t)crc32(0, reinterpret_cast<const Bytef*>(text), (uInt)std::strlen(text)), HashName(text))
            << text;

    // The running state is the hash before its final inversion, so it can be extended by further
    // components and ~state gives the hash at any point. The slash is added only when something
    // precedes the component: "A" from the initial state has none, while "B" after it yields
    // "A/B".
    const uint32_t a = AppendPathComponent(kNameHashInitialState, "A");
    EXPECT_EQ(HashName("A"), ~a);
    EXPECT_EQ(HashName("A/B"), ~AppendPathComponent(a, "B"));
    EXPECT_EQ(HashName("A/B/Cc"), ~AppendPathComponent(AppendPathComponent(a, "B"), "Cc"));
}

TEST(ChainedAllocator, BlocksOpenAsTheFitTestSays)
{
    ChainedAllocator arena(4096);
    arena.Reserve(0);
    EXPECT_EQ(nullptr, arena.GetFirstBlock());

    // The first block holds 4096 bytes, but the fit test keeps 15 bytes of slack for 16-alignment.
    void* big = arena.Allocate(4096, 16);
    ASSERT_NE(nullptr, big);
    const ChainedAllocator::Block* first = arena.GetFirstBlock();
    ASSERT_NE(nullptr, first);
    // 4096 + 15 is more than the first block's 4096, so that block stays empty and a second one
    // opens. The new block isn't put to the same test: its data starts aligned and holds the
    // request exactly.
    ASSERT_NE(nullptr, first->next);
    EXPECT_EQ(4096u, first->capacity);
    EXPECT_EQ(4096u, first->next->capacity);
    EXPECT_EQ(first->next->data, big);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(first->data) % 16);

    // A request above the block size of 4096 gets a block of its own size.
    void* huge = arena.Allocate(10000, 4);
    ASSERT_NE(nullptr, huge);
    EXPECT_EQ(10000u, arena.GetCurrentBlock()->capacity);
    std::memset(huge, 0xAB, 10000);  // the whole block is usable (ASan checks the slack sums)

    // Reset gives up the blocks, so big and huge must not be used after it. It may be repeated,
    // and the arena can allocate again.
    arena.Reset();
    EXPECT_EQ(nullptr, arena.GetFirstBlock());
    arena.Reset();
    EXPECT_NE(nullptr, arena.Allocate(8, 4));

    ChainedAllocator reserved(4096);
    reserved.Reserve(100);
    EXPECT_EQ(100u, reserved.GetFirstBlock()->capacity);
    EXPECT_EQ(nullptr, reserved.GetFirstBlock()->next);
    // Here the fit test passes, as 16 + 15 = 31 is within 100, so the reserved block is used from
    // its start.
    EXPECT_EQ(reserved.GetFirstBlock()->data, reserved.Allocate(16, 16));
    std::memset(reserved.GetFirstBlock()->data, 0, 100);
}

TEST(InPlaceAllocator, AnExactEndFitsAndOneByteMoreDoesNot)
{
    alignas(16) uint8_t buffer[64];
    InPlaceAllocator exact(buffer, 64);
    EXPECT_EQ(buffer, exact.Allocate(4, 4));
    // The cursor at 4 is rounded up to 16, and 16 + 48 = 64 ends exactly at the buffer's end. The
    // buffer itself must be 16-aligned for these offsets to hold.
    EXPECT_EQ(buffer + 16, exact.Allocate(48, 16));
    EXPECT_EQ(buffer + 64, exact.GetCurrent());

    InPlaceAllocator over(buffer, 64);
    over.Allocate(4, 4);
    // 16 + 49 = 65 is one too many. The refusal leaves the cursor at 4, so not even the alignment
    // padding is used up.
    EXPECT_EQ(nullptr, over.Allocate(49, 16));
    EXPECT_EQ(buffer + 4, over.GetCurrent());
}

namespace
{
// The links are stored relative to their own address, so the bytes of one node can't be moved
// alone; the block it lives in has to be copied whole.
struct Node
{
    int value;
    OffsetPtr<Node> next;
    OffsetArray<int> items;
};
}  // namespace

TEST(OffsetPtr, ACopiedBlockResolvesInsideTheCopy)
{
    alignas(16) uint8_t block[256] = {};
    InPlaceAllocator allocator(block, sizeof(block));
    Node* a = new (allocator.Allocate(sizeof(Node), 16)) Node();
    Node* b = new (allocator.Allocate(sizeof(Node), 16)) Node();
    int* items = static_cast<int*>(allocator.Allocate(3 * sizeof(int), 4));
    items[0] = 7, items[1] = 8, items[2] = 9;
    a->value = 1;
    b->value = 2;
    a->next.Set(b);
    a->items.m_Count = 3;
    a->items.m_Data.Set(items);
    EXPECT_TRUE(b->next.IsNull());
    EXPECT_EQ(nullptr, b->next.Get());
    // A target past the reach of a 32-bit offset is refused rather than stored wrapped.
    Node far;
    // Three GiB is beyond the 2 GiB a signed 32-bit offset can span. The address is only computed,
    // never read.
    EXPECT_FALSE(far.next.Set(reinterpret_cast<Node*>(reinterpret_cast<uintptr_t>(&far) + (uintptr_t(3) << 30))));
    EXPECT_TRUE(far.next.IsNull());

    alignas(16) uint8_t copy[256];
    std::memcpy(copy, block, sizeof(block));
    // Wiping the original makes a link that still led back to it read 0 instead of 2.
    std::memset(block, 0, sizeof(block));
    // The first allocation started at the block's beginning, so the first node of the copy is at
    // its beginning too.
    Node* a2 = reinterpret_cast<Node*>(copy);
    ASSERT_NE(nullptr, a2->next.Get());
    EXPECT_EQ(2, a2->next->value);
    EXPECT_EQ(nullptr, a2->next->next.Get());
    EXPECT_EQ(8, a2->items[1]);
    EXPECT_GE(reinterpret_cast<uint8_t*>(a2->next.Get()), copy);
    EXPECT_LT(reinterpret_cast<uint8_t*>(a2->next.Get()), copy + sizeof(copy));
}

// Parts allocated on different threads, small and large, all link to each other by offset; freed
// blocks come back, and each request gets the alignment it asks for.
TEST(KinervaAllocator, PartsFromAnyThreadLieWithinOffsetReach)
{
    KinervaAllocator allocator;
    struct Case
    {
        uint32_t size;
        uint32_t align;
    } cases[] = {{1, 4}, {48, 16}, {100, 64}, {4096, 16}, {300 * 1024, 128}, {3u << 20, 16}};
    std::vector<void*> parts;
    for (const Case& c : cases)
    {
        void* p = allocator.Allocate(c.size, c.align);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % c.align) << c.size;
        std::memset(p, 0xAB, c.size);
        parts.push_back(p);
    }
    for (int t = 0; t < 2; ++t)
    {
        std::thread worker([&] {
            // The vector needs no lock, because each worker is joined before anyone else touches
            // it. Null results are caught later, on the main thread.
            for (const Case& c : cases)
                parts.push_back(allocator.Allocate(c.size, c.align));
        });
        worker.join();
    }
    // A link from the 4 KiB part to every other part.
    OffsetPtr<uint8_t>* link = new (parts[3]) OffsetPtr<uint8_t>();
    for (void* target : parts)
    {
        ASSERT_NE(nullptr, target);
        if (target == parts[3])
            continue;  // offset 0 is the null link
        EXPECT_TRUE(link->Set(static_cast<uint8_t*>(target)));
        EXPECT_EQ(target, link->Get());
    }
    void* freed = parts[1];
    allocator.Deallocate(freed);
    // The same address comes back, so parts[1] is live again and the loop below frees it just
    // once.
    EXPECT_EQ(freed, allocator.Allocate(48, 16));
    // This also frees, on the main thread, the blocks taken by workers that have already ended.
    for (size_t i = 0; i < parts.size(); ++i)
        allocator.Deallocate(parts[i]);
    allocator.Deallocate(nullptr);
}
