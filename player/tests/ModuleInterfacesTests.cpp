/*
 * Checks that module interfaces can be installed and taken out again, and that the raycast helpers
 * handle empty batches, zero-length segments and touching faces.
 */
#include <gtest/gtest.h>

#include <limits>

#include "player/ModuleInterfaces.h"

TEST(ModuleInterfaces, GettersAreNullUntilAModuleInstallsItself)
{
    EXPECT_EQ(GetIAnimationStateNetworkProvider(), nullptr);
    EXPECT_EQ(GetIRaycast(), nullptr);
    EXPECT_EQ(GetITerrainManager(), nullptr);
    EXPECT_EQ(GetIAudio(), nullptr);
    EXPECT_EQ(GetIAnimation(), nullptr);
    EXPECT_EQ(GetIPhysics(), nullptr);
    // Only its address is used, as a pointer to compare; nothing is called through it.
    int stand;
    IAudio* audio = reinterpret_cast<IAudio*>(&stand);
    SetIAudio(audio);
    EXPECT_EQ(GetIAudio(), audio);
    // The slot outlives the test, so it is emptied again.
    SetIAudio(nullptr);
    EXPECT_EQ(GetIAudio(), nullptr);
}

TEST(RaycastBatchBounds, CoversEveryEndpointAndIsInvertedWhenEmpty)
{
    // Each axis is taken separately: x from 1 and -1, y from 2 and 5, z from 3 and 0.
    const RaycastSegment one{7, Vector3f(1, 2, 3), Vector3f(-1, 5, 0)};
    const RaycastBounds b = RaycastBatchBounds(&one, 1);
    EXPECT_EQ(b.min, Vector3f(-1, 2, 0));
    EXPECT_EQ(b.max, Vector3f(1, 5, 3));
    const float inf = std::numeric_limits<float>::infinity();
    const RaycastBounds empty = RaycastBatchBounds(nullptr, 0);
    EXPECT_EQ(empty.min, Vector3f(inf, inf, inf));
    EXPECT_EQ(empty.max, Vector3f(-inf, -inf, -inf));
}

TEST(RaycastSegmentHitsAnyBounds, TestsTheSegmentBoxInclusively)
{
    // Centre and half-size: the first box spans x from 9 to 11, the second from -1 to 1. Passing a
    // count of 1 hides the second.
    const AABB boxes[] = {AABB(Vector3f(10, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1))};
    const RaycastSegment point{0, Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0.5f, 0.5f, 0.5f)};
    EXPECT_TRUE(RaycastSegmentHitsAnyBounds(point, boxes, 2));
    EXPECT_FALSE(RaycastSegmentHitsAnyBounds(point, boxes, 1));
    EXPECT_FALSE(RaycastSegmentHitsAnyBounds(point, boxes, 0));
    // Reversed direction, touching the face at x = 9.
    const RaycastSegment touching{0, Vector3f(9, 0, 0), Vector3f(5, 0, 0)};
    EXPECT_TRUE(RaycastSegmentHitsAnyBounds(touching, boxes, 1));
    const RaycastSegment apart{0, Vector3f(3, 3, 3), Vector3f(5, 5, 5)};
    EXPECT_FALSE(RaycastSegmentHitsAnyBounds(apart, boxes, 2));
}
