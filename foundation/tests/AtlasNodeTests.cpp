#include <gtest/gtest.h>

#include "foundation/AtlasNode.h"

TEST(AtlasNode, SplitsAlongTheLongerLeftoverAndFailsWhenFull)
{
    AtlasNode root(0, 0, 64, 64);
    AtlasNode* a = root.Insert(64, 32, 0, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 0);
    EXPECT_EQ(a->width, 64);
    AtlasNode* b = root.Insert(32, 32, 0, false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->y, 32);
    AtlasNode* c = root.Insert(32, 32, 0, false);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->x, 32);
    EXPECT_EQ(root.Insert(1, 1, 0, false), nullptr);
    root.Reset();
    EXPECT_NE(root.Insert(64, 64, 0, false), nullptr);
}

TEST(AtlasNode, NextPowerOfTwo)
{
    EXPECT_EQ(AtlasNextPowerOfTwo(1), 1);
    EXPECT_EQ(AtlasNextPowerOfTwo(5), 8);
    EXPECT_EQ(AtlasNextPowerOfTwo(256), 256);
}
