#include <gtest/gtest.h>

#include "core/InstanceIDMap.h"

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
