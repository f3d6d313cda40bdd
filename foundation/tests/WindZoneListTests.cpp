/*
 * Checks that a WindZoneList keeps its nodes in link order, lets a node leave from the middle, and
 * copes with either the node or the list being destroyed first. Contents are read by iteration and
 * compared with the expected pointer sequence.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/WindZoneList.h"

namespace
{
// The list only carries the pointers: any distinct addresses stand for zones here.
WindZone* Zone(int i)
{
    // Static, so an index gives the same address on each call; i must stay within 0..3. The
    // pointers are compared, never dereferenced.
    static char zones[4];
    return reinterpret_cast<WindZone*>(&zones[i]);
}

std::vector<WindZone*> Contents(const WindZoneList& list)
{
    std::vector<WindZone*> zones;
    for (WindZone* zone : list)
        zones.push_back(zone);
    return zones;
}
}

TEST(WindZoneList, TheProcessListStartsEmpty)
{
    EXPECT_TRUE(GetWindZoneList().empty());
    EXPECT_EQ(0u, GetWindZoneList().size());
    EXPECT_TRUE(GetWindZoneList().begin() == GetWindZoneList().end());
}

TEST(WindZoneList, KeepsLinkOrderAndUnlinksFromAnyPosition)
{
    WindZoneList list;
    WindZoneListNode a(Zone(0)), b(Zone(1)), c(Zone(2));
    list.PushBack(a);
    list.PushBack(b);
    list.PushBack(c);
    EXPECT_EQ((std::vector<WindZone*>{Zone(0), Zone(1), Zone(2)}), Contents(list));

    b.RemoveFromList();
    EXPECT_EQ((std::vector<WindZone*>{Zone(0), Zone(2)}), Contents(list));
    list.PushBack(a);  // relinking moves it to the end
    EXPECT_EQ((std::vector<WindZone*>{Zone(2), Zone(0)}), Contents(list));
    EXPECT_EQ(2u, list.size());
    EXPECT_FALSE(b.IsInList());
}

TEST(WindZoneList, NodesAndListMayDieInEitherOrder)
{
    // Declared outside the list's scope so that it outlives the list, while temporary dies before
    // it: one test covers both orders.
    WindZoneListNode survivor(Zone(3));
    {
        WindZoneList list;
        {
            WindZoneListNode temporary(Zone(0));
            list.PushBack(temporary);
            list.PushBack(survivor);
        }  // the node's destructor unlinks it
        EXPECT_EQ((std::vector<WindZone*>{Zone(3)}), Contents(list));
    }  // the list's destructor empties it
    EXPECT_FALSE(survivor.IsInList());
}
