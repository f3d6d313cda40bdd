// The patch triangulation for every edge mask and the shared strips.
#include <gtest/gtest.h>

#include <set>

#include "render/mesh/Mesh.h"
#include "terrain/TerrainPatchMesh.h"

namespace
{
struct Point
{
    float i, j;
};

// Vertices are numbered i * 17 + j, with i and j from 0 to 16: index 18 is (1, 1).
Point At(uint32_t index)
{
    return Point{(float)(index / 17), (float)(index % 17)};
}

// Twice the signed area. For (0, 0), (0, 1), (1, 0) it is -1, the sign expected of the patch's
// triangles.
float Area(Point a, Point b, Point c)
{
    return (b.i - a.i) * (c.j - a.j) - (b.j - a.j) * (c.i - a.i);
}

// Strict on all three sides and for either winding. A point on an edge counts as in neither
// triangle, so probes must stay off the edges.
bool Contains(Point a, Point b, Point c, Point p)
{
    const float d1 = Area(a, b, p), d2 = Area(b, c, p), d3 = Area(c, a, p);
    return (d1 < 0 && d2 < 0 && d3 < 0) || (d1 > 0 && d2 > 0 && d3 > 0);
}

// Every probe point of every cell lies in exactly one triangle, and every triangle winds the same
// way as the interior cells (negative area in (i, j)).
void ExpectOneWindingCoveringOnce(const std::vector<uint32_t>& triangles, int mask)
{
    for (size_t t = 0; t < triangles.size(); t += 3)
        EXPECT_LT(Area(At(triangles[t]), At(triangles[t + 1]), At(triangles[t + 2])), 0.0f)
            << "mask " << mask << " triangle " << t / 3;
    // One probe lies on each side of the cell's i = j diagonal, so a missing or doubled half cell
    // shows up as 0 or 2 hits.
    const Point probes[2] = {{0.31f, 0.62f}, {0.71f, 0.23f}};
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            for (const Point& probe : probes)
            {
                const Point p{(float)i + probe.i, (float)j + probe.j};
                int hits = 0;
                for (size_t t = 0; t < triangles.size(); t += 3)
                    hits += Contains(At(triangles[t]), At(triangles[t + 1]), At(triangles[t + 2]), p);
                EXPECT_EQ(1, hits) << "mask " << mask << " cell " << i << "," << j;
            }
}
}  // namespace

TEST(TerrainPatchMesh, EveryMaskCoversThePatchOnceWithOneWinding)
{
    for (int mask = 0; mask < 16; ++mask)
    {
        std::vector<uint32_t> triangles;
        BuildPatchTriangles(mask, triangles);
        // A set bit keeps its side at full detail; a clear bit stitches it to a coarser neighbour.
        // Each stitched side drops its 8 odd vertices and one triangle with each: mask 0 gives 512
        // - 32 = 480.
        const int stitched = 4 - __builtin_popcount(mask);
        EXPECT_EQ(512u - 8u * stitched, triangles.size() / 3) << "mask " << mask;
        ExpectOneWindingCoveringOnce(triangles, mask);
        // A stitched side references no odd vertex of that side.
        for (uint32_t v : triangles)
        {
            // A corner belongs to two sides, so the four checks are independent. Coordinates 0 and
            // 16 are even and pass both.
            const int i = (int)v / 17, j = (int)v % 17;
            if ((mask & 1) == 0 && i == 0)
            {
                EXPECT_EQ(0, j % 2) << "mask " << mask;
            }
            if ((mask & 2) == 0 && i == 16)
            {
                EXPECT_EQ(0, j % 2) << "mask " << mask;
            }
            if ((mask & 4) == 0 && j == 16)
            {
                EXPECT_EQ(0, i % 2) << "mask " << mask;
            }
            if ((mask & 8) == 0 && j == 0)
            {
                EXPECT_EQ(0, i % 2) << "mask " << mask;
            }
        }
    }
}

TEST(TerrainPatchMesh, StripsAreSharedAndDrawTheSameTriangles)
{
    int count1 = 0, count17 = 0;
    const uint16_t* strip1 = GetPatchIndexStrip(1, count1);
    // 17 has the same low four bits as 1, and must return the very same strip, not an equal copy.
    EXPECT_EQ(strip1, GetPatchIndexStrip(17, count17));
    EXPECT_EQ(count1, count17);
    for (int mask : {0, 5, 15})
    {
        int count = 0;
        const uint16_t* strip = GetPatchIndexStrip(mask, count);
        ASSERT_GT(count, 0);
        std::vector<UInt32> triangles;
        StripToTriangles(strip, (size_t)count, triangles);
        std::vector<uint32_t> list(triangles.begin(), triangles.end());
        // The count also shows that the degenerate triangles joining strip pieces are gone: mask 5
        // has two stitched sides, so 496 remain.
        EXPECT_EQ(512u - 8u * (4 - __builtin_popcount(mask)), list.size() / 3);
        ExpectOneWindingCoveringOnce(list, mask);
    }
}
