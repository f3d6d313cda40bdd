#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "foundation/detail/PointerTable.h"

// The table never dereferences what it stores, so synthetic addresses can probe every level.

namespace
{
const void* At(uintptr_t address)
{
    return (const void*)address;
}
}

TEST(PointerTable, AnswersExactlyAcrossTheAddressSpace)
{
    PointerTable table;
    const uintptr_t addresses[] = {
        0x10,              // lowest trackable
        0x20,              // next 16-byte slot
        0x1000,            // another bitmap word
        0x2000,            // another bitmap
        0x40000,           // another third level
        0x2000000,         // another second level
        0x1000000000,      // another root entry
        0x7ffffffffff0,    // top of the 47-bit user space
        0xffffffffffc0,    // near the top of the 48-bit space
    };
    for (uintptr_t a : addresses)
        EXPECT_TRUE(table.Insert(At(a)));
    EXPECT_EQ(table.GetCount(), sizeof(addresses) / sizeof(addresses[0]));
    for (uintptr_t a : addresses)
    {
        EXPECT_TRUE(table.Contains(At(a))) << std::hex << a;
        EXPECT_FALSE(table.Contains(At(a + 48))) << std::hex << a;
        EXPECT_FALSE(table.Contains(At(a ^ ((uintptr_t)1 << 40)))) << std::hex << a;
    }
    EXPECT_GT(table.GetOverheadBytes(), 0u);
    for (uintptr_t a : addresses)
        EXPECT_TRUE(table.Erase(At(a)));
    EXPECT_EQ(table.GetCount(), 0u);
    // Every level array went with its last pointer, but for one empty array of each kind kept
    // for reuse: making and dropping a pointer again costs nothing more.
    size_t kept = table.GetOverheadBytes();
    EXPECT_LE(kept, PointerTable::kSpareBytes);
    EXPECT_TRUE(table.Insert(At(0x123450)));
    EXPECT_TRUE(table.Erase(At(0x123450)));
    EXPECT_EQ(table.GetOverheadBytes(), kept);
    for (uintptr_t a : addresses)
    {
        EXPECT_FALSE(table.Contains(At(a)));
        EXPECT_FALSE(table.Erase(At(a)));
    }
}

TEST(PointerTable, RefusesWhatItCannotRecord)
{
    PointerTable table;
    EXPECT_FALSE(table.Insert(At(0x1008)));                 // not 16-byte aligned
    EXPECT_FALSE(table.Insert(At((uintptr_t)1 << 48)));     // beyond 48 bits
    EXPECT_FALSE(table.Insert(At(0xffff800000000000ull)));  // kernel half
    EXPECT_FALSE(table.Contains(At(0x1008)));
    EXPECT_FALSE(table.Contains(At((uintptr_t)1 << 48)));
    EXPECT_FALSE(table.Contains(nullptr));
    EXPECT_EQ(table.GetOverheadBytes(), 0u);
    EXPECT_FALSE(table.Erase(At(0x1008)));
    EXPECT_FALSE(table.Erase(At(0x5550)));  // absent
    EXPECT_EQ(table.GetCount(), 0u);
}

TEST(PointerTable, IsASetOfPointers)
{
    PointerTable table;
    EXPECT_TRUE(table.Insert(At(0x5550)));
    EXPECT_TRUE(table.Insert(At(0x5550)));
    EXPECT_EQ(table.GetCount(), 1u);
    table.Erase(At(0x5550));
    EXPECT_FALSE(table.Contains(At(0x5550)));

    std::mt19937_64 rng(3);
    std::set<uintptr_t> model;
    for (int i = 0; i < 20000; ++i)
    {
        // Clustered addresses, like a heap's.
        uintptr_t a = (0x7f0000000000ull + (rng() % (1u << 24))) & ~(uintptr_t)15;
        if (rng() % 3 == 0 && model.count(a))
        {
            table.Erase(At(a));
            model.erase(a);
        }
        else
        {
            ASSERT_TRUE(table.Insert(At(a)));
            model.insert(a);
        }
    }
    EXPECT_EQ(table.GetCount(), model.size());
    for (uintptr_t a : model)
        ASSERT_TRUE(table.Contains(At(a)));
    table.Clear();
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_LE(table.GetOverheadBytes(), PointerTable::kSpareBytes);
}

TEST(PointerTable, ReservedSparesCountAsOverhead)
{
    PointerTable table;
    ASSERT_TRUE(table.ReserveSpares());
    size_t spares = table.GetOverheadBytes();
    EXPECT_GT(spares, 0u);
    ASSERT_TRUE(table.ReserveSpares());
    EXPECT_EQ(table.GetOverheadBytes(), spares);  // already at hand
}

// A table that keeps its arrays cuts the small ones from pieces of its own; what it answers and the
// bytes it reports are those of a table that makes each array on its own, across more arrays than
// one piece holds and after an insert that finds the system heap refusing.
TEST(PointerTable, KeptArraysAnswerAndCountAsSeparateOnes)
{
    PointerTable kept(true);
    PointerTable separate;
    std::mt19937_64 rng(3);
    std::set<uintptr_t> model;
    // 3000 spans of 8 KiB, spread over several third- and second-level arrays.
    for (int i = 0; i < 12000; ++i)
    {
        uintptr_t a = 0x7f0000000000 + (rng() % 3000) * 8192 + (rng() % 512) * 16;
        bool added = model.insert(a).second;
        EXPECT_EQ(kept.Insert(At(a)), true);
        separate.Insert(At(a));
        if (!added)
            continue;
        ASSERT_EQ(kept.GetOverheadBytes(), separate.GetOverheadBytes()) << i;
    }
    ASSERT_TRUE(kept.ReserveSpares());
    ASSERT_TRUE(separate.ReserveSpares());
    EXPECT_EQ(kept.GetOverheadBytes(), separate.GetOverheadBytes());
    EXPECT_EQ(kept.GetCount(), model.size());
    for (uintptr_t a : model)
    {
        ASSERT_TRUE(kept.Contains(At(a)));
        ASSERT_FALSE(kept.Contains(At(a + 8)));
    }
    for (uintptr_t a : model)
    {
        if (a & 16)
        {
            EXPECT_TRUE(kept.Erase(At(a)));
        }
    }
    for (uintptr_t a : model)
        ASSERT_EQ(kept.Contains(At(a)), (a & 16) == 0) << std::hex << a;
    kept.Clear();
    separate.Clear();
    EXPECT_EQ(kept.GetCount(), 0u);
    EXPECT_EQ(kept.GetOverheadBytes(), separate.GetOverheadBytes());
    // Cleared arrays are cut again, zeroed.
    EXPECT_TRUE(kept.Insert(At(0x7f0000000010)));
    EXPECT_TRUE(kept.Contains(At(0x7f0000000010)));
    EXPECT_FALSE(kept.Contains(At(0x7f0000000020)));
}
