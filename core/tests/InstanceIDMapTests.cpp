#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <thread>
#include <vector>

#include "core/InstanceIDMap.h"
#include "core/InstanceIDTable.h"

TEST(InstanceIDMap, HashIsTheJenkinsIntegerHash)
{
    // Expected values computed independently from the six published steps.
    struct Case
    {
        int32_t key;
        uint32_t hash;
    } cases[] = {
        {0, 0x6b4ed927u},      {1, 0xb48681b6u},          {-12, 0x8a5e3b9bu},         {-14, 0xfee39558u},
        {2, 0xe267b84cu},      {10002, 0x3ebe7d8bu},      {2147483647, 0xeb5744b1u},  {INT32_MIN, 0x7e7b3c12u},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(HashInstanceID((uint32_t)c.key), c.hash) << c.key;
        EXPECT_EQ(InstanceIDHash()(c.key), (size_t)c.hash) << c.key;
    }
}

TEST(InstanceIDMap, StartsWithRoomForItsInitialObjectsAndKeepsTheFirstInsert)
{
    InstanceIDMap map(kInstanceIDMapInitialObjects);
    SetInstanceIDMapKeys(map);
    const size_t buckets = map.bucket_count();
    Object* const first = reinterpret_cast<Object*>(0x10);
    Object* const second = reinterpret_cast<Object*>(0x20);
    for (int32_t i = 0; i < (int32_t)kInstanceIDMapInitialObjects; ++i)
        map.insert(InstanceIDMap::value_type(-12 - 2 * i, first));
    // Filling it to the room it was made with does not rehash.
    EXPECT_EQ(map.bucket_count(), buckets);

    EXPECT_FALSE(map.insert(InstanceIDMap::value_type(-12, second)).second);
    EXPECT_EQ(map.find(-12)->second, first);
    map.erase(-12);
    EXPECT_EQ(map.find(-12), map.end());
    EXPECT_EQ(map.size(), kInstanceIDMapInitialObjects - 1);
}

// The table behind the global map, checked against a plain map on the patterns a game makes of
// IDs: runs a load hands out, run-time IDs counting down, runs a table size apart, the extremes.
namespace
{
Object* FakeObject(uintptr_t n)
{
    return reinterpret_cast<Object*>((n + 1) * 16);
}

void ExpectSameAs(const InstanceIDTable& table, const std::map<int32_t, Object*>& expected)
{
    ASSERT_EQ(table.Size(), expected.size());
    for (const auto& entry : expected)
        ASSERT_EQ(table.Find(entry.first), entry.second) << entry.first;
    std::map<int32_t, Object*> seen;
    table.ForEach([&](int32_t key, Object* value) { EXPECT_TRUE(seen.emplace(key, value).second) << key; });
    EXPECT_EQ(seen, expected);
}
}

TEST(InstanceIDTable, HoldsEveryPatternOfIDsAndErasesWithoutLosingTheRunsBehind)
{
    struct Pattern
    {
        const char* name;
        std::vector<int32_t> ids;
    };
    std::vector<Pattern> patterns;
    {
        Pattern p{"a load's even run", {}};
        for (int32_t i = 0; i < 20000; ++i)
            p.ids.push_back(2 + 2 * i);
        patterns.push_back(p);
    }
    {
        Pattern p{"run-time IDs counting down", {}};
        for (int32_t i = 0; i < 20000; ++i)
            p.ids.push_back(-12 - 2 * i);
        patterns.push_back(p);
    }
    {
        // Runs whose IDs lie whole table sizes apart start on the same groups only by the hash.
        Pattern p{"runs a table size apart", {}};
        for (int32_t run = 0; run < 8; ++run)
            for (int32_t i = 0; i < 2000; ++i)
                p.ids.push_back(2 + run * 65536 + 2 * i);
        patterns.push_back(p);
    }
    {
        Pattern p{"sparse, odd and extreme IDs", {INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1, 0, 1, 3, -3, -2}};
        for (int32_t i = 0; i < 5000; ++i)
            p.ids.push_back((int32_t)((uint32_t)i * 2654435761u));
        patterns.push_back(p);
    }
    for (const Pattern& pattern : patterns)
    {
        SCOPED_TRACE(pattern.name);
        InstanceIDTable table(64);
        std::map<int32_t, Object*> expected;
        for (size_t i = 0; i < pattern.ids.size(); ++i)
        {
            const int32_t id = pattern.ids[i];
            if (id == InstanceIDTable::kEmptyKey)
                continue;
            EXPECT_EQ(table.Insert(id, FakeObject(i)), expected.emplace(id, FakeObject(i)).second) << id;
        }
        ExpectSameAs(table, expected);

        // Every third entry goes, then every other of the rest: the entries moved back into the
        // gaps are still found, the erased ones are not.
        for (int round = 0; round < 2; ++round)
        {
            size_t n = 0;
            for (auto it = expected.begin(); it != expected.end();)
            {
                if (n++ % (round == 0 ? 3 : 2) == 0)
                {
                    EXPECT_TRUE(table.EraseIf(it->first, it->second)) << it->first;
                    EXPECT_EQ(table.Find(it->first), nullptr) << it->first;
                    it = expected.erase(it);
                }
                else
                    ++it;
            }
            ExpectSameAs(table, expected);
        }
    }
}

TEST(InstanceIDTable, KeepsTheFirstObjectUnderAnIDAndErasesOnlyItsOwnEntry)
{
    InstanceIDTable table(16);
    EXPECT_TRUE(table.Insert(10002, FakeObject(1)));
    EXPECT_FALSE(table.Insert(10002, FakeObject(2)));
    EXPECT_EQ(table.Find(10002), FakeObject(1));
    EXPECT_FALSE(table.EraseIf(10002, FakeObject(2)));
    EXPECT_FALSE(table.EraseIf(10004, FakeObject(1)));
    EXPECT_EQ(table.Find(10002), FakeObject(1));
    EXPECT_TRUE(table.EraseIf(10002, FakeObject(1)));
    EXPECT_FALSE(table.Contains(10002));
    EXPECT_EQ(table.Size(), 0u);
}

TEST(InstanceIDTable, ItsMemoryFollowsTheLiveObjectsNotTheIDsEverHandedOut)
{
    // Level after level, each with IDs no earlier level had (as the persistent manager hands
    // them out): loaded, reserved for up front, then unloaded down to the few objects that stay.
    InstanceIDTable table(kInstanceIDMapInitialObjects);
    size_t afterFirstLevel = 0;
    for (int32_t stay = 0; stay < 100; ++stay)
        table.Insert(-12 - 2 * stay, FakeObject(stay));
    int32_t next = 2;
    for (int level = 0; level < 12; ++level)
    {
        const int32_t count = level % 2 == 0 ? 100000 : 3000;
        table.Reserve((size_t)count);
        const size_t reserved = table.Capacity();
        const int32_t first = next;
        for (int32_t i = 0; i < count; ++i, next += 2)
            table.Insert(next, FakeObject(i));
        EXPECT_EQ(table.Capacity(), reserved) << level;
        // A group of 4 slots is one cache line.
        EXPECT_EQ((uintptr_t)table.Slots() % 64, 0u) << level;
        EXPECT_GE(table.Capacity(), 2 * table.Size());
        for (int32_t id = first; id < next; id += 2)
            ASSERT_TRUE(table.EraseIf(id, FakeObject((size_t)(id - first) / 2))) << id;
        EXPECT_EQ(table.Size(), 100u);
        EXPECT_LE(table.Capacity(), 8 * table.Size()) << level;
        if (level == 0)
            afterFirstLevel = table.Capacity();
        EXPECT_EQ(table.Capacity(), afterFirstLevel) << level;
    }
    for (int32_t stay = 0; stay < 100; ++stay)
        EXPECT_EQ(table.Find(-12 - 2 * stay), FakeObject(stay));
}

TEST(InstanceIDTable, AnUnloadInSlotOrderLeavesNoPileOfSurvivors)
{
    // An unload lists the objects in the table's order and destroys them in it; as the table
    // halves on the way, the entries still to go must not fall on one another's groups.
    for (const int32_t first : {10002, -12})
    {
        SCOPED_TRACE(first);
        InstanceIDTable table(100000);
        const int32_t step = first > 0 ? 2 : -2;
        for (int32_t i = 0; i < 100000; ++i)
            table.Insert(first + step * i, FakeObject((size_t)i));
        std::vector<std::pair<int32_t, Object*>> order;
        table.ForEach([&](int32_t key, Object* value) { order.emplace_back(key, value); });
        size_t longest = 0;
        for (size_t i = 0; i < order.size(); ++i)
        {
            ASSERT_TRUE(table.EraseIf(order[i].first, order[i].second));
            if (i % 1000 == 0)
                longest = std::max(longest, table.LongestRun());
        }
        // Groups land as at random: a few dozen of them may meet in one run (about 500 slots
        // here), where piled survivors run into the thousands.
        EXPECT_LE(longest, 1024u);
        EXPECT_EQ(table.Size(), 0u);
    }
}

// The main thread reads the global table without the lock while a load grows it on its own thread:
// the table it was reading stays as it was until the main thread's next change (freed at once, as
// it was, it was read after its free), and a walk under way goes on over it, whole.
TEST(InstanceIDTable, ATableAnotherThreadReplacesStaysReadableUntilTheMainThreadsNextChange)
{
    InstanceIDTable table(64);
    std::map<int32_t, Object*> expected;
    for (int32_t i = 1; i <= 20; ++i)
    {
        table.Insert(2 * i, FakeObject(i));
        expected.emplace(2 * i, FakeObject(i));
    }
    const InstanceIDTable::Slot* before = table.Slots();
    const size_t capacityBefore = table.Capacity();
    std::map<int32_t, Object*> walked;
    bool grown = false;
    table.ForEach([&](int32_t key, Object* value) {
        if (!grown)
        {
            grown = true;
            std::thread([&] { table.Reserve(10000); }).join();
        }
        walked.emplace(key, value);
    });
    EXPECT_EQ(walked, expected);
    std::map<int32_t, Object*> held;
    for (size_t i = 0; i < capacityBefore; ++i)
        if (before[i].key != InstanceIDTable::kEmptyKey)
            held.emplace(before[i].key, before[i].value);
    EXPECT_EQ(held, expected);
    EXPECT_GE(table.Capacity(), 20000u);
    ExpectSameAs(table, expected);
    // The main thread's next change frees it.
    EXPECT_TRUE(table.Insert(100000, FakeObject(99)));
    EXPECT_EQ(table.Find(100000), FakeObject(99));
}
