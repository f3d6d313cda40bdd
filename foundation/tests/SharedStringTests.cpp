#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/BaseAllocator.h"
#include "foundation/MemoryManager.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/SharedString.h"

namespace
{
// The common-string table exists between the runtime start and stop callbacks.
class SharedStringTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RunRuntimeInitCallbacks(); }
    static void TearDownTestSuite() { RunRuntimeCleanupCallbacks(); }
};
}

TEST_F(SharedStringTest, CommonStringsAllocateNothing)
{
    SharedString empty;
    EXPECT_STREQ(empty.c_str(), "");
    EXPECT_FALSE(empty.IsHeapCopy());

    SharedString a("TextMesh", kMemString);
    SharedString b;
    b.Assign("TextMesh", kMemString);
    EXPECT_FALSE(a.IsHeapCopy());
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_STREQ(a.c_str(), "TextMesh");

    SharedString e("", kMemString);
    EXPECT_FALSE(e.IsHeapCopy());
    EXPECT_EQ(e.c_str(), empty.c_str());

    // Exact byte comparison: a different case is not common.
    SharedString other("textmesh", kMemString);
    EXPECT_TRUE(other.IsHeapCopy());
}

TEST_F(SharedStringTest, OnlyOtherTextsTakeABlockAndTheLastReleaseFreesIt)
{
    // Before the allocators are created every label is served by the fallback heap.
    BaseAllocator* heap = GetMemoryManager().GetAllocator(kMemString);
    ASSERT_NE(heap, nullptr);
    SharedString value;
    const size_t before = heap->GetLiveBlockCount();
    value.Assign("TextMesh", kMemString);
    value.Assign("", kMemString);
    EXPECT_EQ(heap->GetLiveBlockCount(), before);

    value.Assign("Player", kMemString);
    EXPECT_EQ(heap->GetLiveBlockCount(), before + 1);
    {
        SharedString copy(value);
        EXPECT_EQ(heap->GetLiveBlockCount(), before + 1);
        value.Reset();
        EXPECT_EQ(heap->GetLiveBlockCount(), before + 1);
    }
    EXPECT_EQ(heap->GetLiveBlockCount(), before);
}

TEST_F(SharedStringTest, CopiesShareOneHeapBlockUntilTheLastHolderReleases)
{
    SharedString original("Main Camera", kMemString);
    ASSERT_TRUE(original.IsHeapCopy());
    // Characters of a tagged block: the low bit of the word is the tag, not part of the address.
    EXPECT_EQ(((uintptr_t)original.c_str()) & 1u, 0u);

    SharedString copy(original);
    SharedString assigned;
    assigned = copy;
    EXPECT_EQ(copy.c_str(), original.c_str());
    EXPECT_EQ(assigned.c_str(), original.c_str());

    // Two separate assignments of the same text are separate blocks.
    SharedString separate("Main Camera", kMemString);
    EXPECT_NE(separate.c_str(), original.c_str());

    original.Reset();
    EXPECT_STREQ(original.c_str(), "");
    EXPECT_FALSE(original.IsHeapCopy());
    copy.Assign("Other", kMemStaticString);
    // The last holder still reads the text (the address sanitizer build catches a premature free).
    EXPECT_STREQ(assigned.c_str(), "Main Camera");

    // Copying onto itself, or onto a holder of the same block, keeps the text alive (the
    // self-assignment through a reference, which clang does not take for a slip).
    const SharedString& self = assigned;
    assigned = self;
    EXPECT_STREQ(assigned.c_str(), "Main Camera");
    SharedString sameBlock(assigned);
    assigned.CopyFrom(sameBlock);
    sameBlock.Reset();
    EXPECT_STREQ(assigned.c_str(), "Main Camera");
}

TEST_F(SharedStringTest, MoreThan65536HoldersKeepTheTextAlive)
{
    // A 16-bit count would wrap to zero at 65,536 holders and free the text under the others.
    SharedString original("Enemy", kMemString);
    const size_t holders = 70000;
    std::unique_ptr<SharedString[]> copies(new SharedString[holders]);
    for (size_t i = 0; i < holders; ++i)
        copies[i] = original;
    for (size_t i = 0; i < 65536; ++i)
        copies[i].Reset();
    original.Reset();
    EXPECT_STREQ(copies[holders - 1].c_str(), "Enemy");
    EXPECT_EQ(copies[65536].c_str(), copies[holders - 1].c_str());
}

TEST_F(SharedStringTest, CopiesAndReleasesFromSeveralThreadsBalance)
{
    SharedString original("Loaded Name", kMemString);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&original] {
            for (int i = 0; i < 20000; ++i)
            {
                SharedString copy(original);
                SharedString another;
                another.CopyFrom(copy);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_STREQ(original.c_str(), "Loaded Name");
}

TEST(SharedStringWithoutTable, TextsBecomeHeapCopiesAndEmptyStaysStatic)
{
    // No runtime start in this test: the common table does not exist.
    SharedString empty("", kMemString);
    EXPECT_FALSE(empty.IsHeapCopy());
    EXPECT_STREQ(empty.c_str(), "");
    SharedString name("TextMesh", kMemString);
    EXPECT_TRUE(name.IsHeapCopy());
    EXPECT_STREQ(name.c_str(), "TextMesh");
    SharedString fromNull(nullptr, kMemString);
    EXPECT_STREQ(fromNull.c_str(), "");
}
