/*
 * Checks the 2D and 3D geometry helpers on small shapes whose results can be worked out by hand.
 * Most functions work in the xz plane and ignore y. The cases sit on or close to the borders where
 * a decision flips: tolerances, zero-length input, touching shapes and tile bounds.
 */
#include "navigation/runtime/NavGeometry.h"

#include <gtest/gtest.h>

TEST(NavGeometry, TriangleHeightAcceptsOnlyTheTolerance)
{
    // The heights 1, 3 and 2 make the plane y = 1 + x + 2z, so an exchange of the two axes would
    // show in the result.
    const float a[3] = {0, 1, 0}, b[3] = {0, 3, 1}, c[3] = {1, 2, 0};
    struct Case
    {
        float x, z;
        bool inside;
    };
    // u runs along a-c (x), v along a-b (z): x = -5e-5 is half the tolerance outside, -5e-4 beyond.
    const Case cases[] = {{0.25f, 0.25f, true}, {-5e-5f, 0.5f, true}, {-5e-4f, 0.5f, false}, {0.6f, 0.40005f, true},
                          {0.6f, 0.41f, false}};
    for (const Case& k : cases)
    {
        // The sum x + z is limited as well: 0.6 + 0.40005 exceeds 1 by 5e-5 and passes, 0.6 + 0.41
        // exceeds it by 0.01 and fails.
        const float p[3] = {k.x, 0, k.z};
        // A value no case expects, so a call that returns true without writing the height is
        // noticed.
        float h = -99.0f;
        EXPECT_EQ(k.inside, dtTriangleHeightAt(p, a, b, c, h)) << k.x << "," << k.z;
        if (k.inside)
        {
            EXPECT_NEAR(1.0f + k.x * 1.0f + k.z * 2.0f, h, 1e-3f);
        }
    }
    const float d[3] = {2, 0, 2};
    const float p[3] = {1, 0, 1};
    float h;
    // Two equal corners give a triangle without area. The point lies on the remaining line and is
    // still rejected.
    EXPECT_FALSE(dtTriangleHeightAt(p, a, a, d, h));  // degenerate
}

TEST(NavGeometry, PointSegmentDistanceOfAZeroLengthSegment)
{
    const float p[3] = {0, 5, 0}, q[3] = {3, 0, 4};
    float t = -1;
    // 3 * 3 + 4 * 4 = 25; the height difference of 5 does not count. With no direction to project
    // on, t becomes 0.
    EXPECT_FLOAT_EQ(25.0f, dtPointSegmentDistSq2D(p, q, q, t));
    EXPECT_EQ(0.0f, t);
    const float r[3] = {6, 0, 4};
    // The projection falls at t = (0 - 3) / 3 = -1, before the segment starts.
    EXPECT_FLOAT_EQ(25.0f, dtPointSegmentDistSq2D(p, q, r, t));  // clamped to q
    EXPECT_EQ(0.0f, t);
}

// Corners in the order the writer uses: (x0, z0), (x0, z1), (x1, z1), (x1, z0).
static const float kSquare[12] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};

TEST(NavGeometry, ClipSegmentByPolygon)
{
    float t0, t1;
    int e0, e1;
    // A segment wholly inside crosses no edge, so the range stays 0 to 1 and both edge numbers are
    // -1.
    const float a[3] = {0.2f, 0, 0.2f}, b[3] = {0.8f, 0, 0.7f};
    EXPECT_TRUE(dtClipSegmentByPolygon(a, b, kSquare, 4, t0, t1, e0, e1));
    EXPECT_EQ(0.0f, t0);
    EXPECT_EQ(1.0f, t1);
    EXPECT_EQ(-1, e0);
    EXPECT_EQ(-1, e1);

    // The segment runs 4 units along x. It enters at x = 0 after 1 / 4 and leaves at x = 1 after 2
    // / 4. Edge i runs from corner i to the next one.
    const float c[3] = {-1, 0, 0.5f}, d[3] = {3, 0, 0.5f};
    EXPECT_TRUE(dtClipSegmentByPolygon(c, d, kSquare, 4, t0, t1, e0, e1));
    EXPECT_FLOAT_EQ(0.25f, t0);
    EXPECT_FLOAT_EQ(0.5f, t1);
    EXPECT_EQ(0, e0);  // the -x edge
    EXPECT_EQ(2, e1);  // the +x edge

    // Parallel to the two x edges, so there is no crossing to compute with them; lying outside one
    // of them has to reject the segment.
    const float e[3] = {2, 0, 0}, f[3] = {2, 0, 1};
    EXPECT_FALSE(dtClipSegmentByPolygon(e, f, kSquare, 4, t0, t1, e0, e1));
}

TEST(NavGeometry, InsideTestsAndOverlap)
{
    const float in[3] = {0.5f, 0, 0.5f}, out[3] = {1.5f, 0, 0.5f};
    EXPECT_TRUE(dtPointInConvexPoly(in, kSquare, 4));
    EXPECT_FALSE(dtPointInConvexPoly(out, kSquare, 4));
    float dist[4], t[4];
    // The distances are filled in even when the result is false. They are squared: 0.5 away from x
    // = 1 gives 0.25.
    EXPECT_FALSE(dtPointPolyEdgeDistances(out, kSquare, 4, dist, t));
    EXPECT_FLOAT_EQ(0.25f, dist[2]);  // the +x edge
    EXPECT_FLOAT_EQ(0.5f, t[2]);
    EXPECT_TRUE(dtPointPolyEdgeDistances(in, kSquare, 4, dist, t));

    float shifted[12];
    for (int i = 0; i < 12; ++i)
        shifted[i] = kSquare[i] + (i % 3 == 0 ? 0.5f : 0.0f);
    EXPECT_TRUE(dtConvexPolysOverlap2D(kSquare, 4, shifted, 4));
    for (int i = 0; i < 12; i += 3)
        shifted[i] += 0.5f;  // touching along x = 1 only
    // The second square now covers x from 1 to 2. A shared border without common area is no
    // overlap.
    EXPECT_FALSE(dtConvexPolysOverlap2D(kSquare, 4, shifted, 4));
}

TEST(NavGeometry, ClassifyOutsideSide)
{
    const float bmin[3] = {0, 0, 0}, bmax[3] = {10, 1, 10};
    struct Case
    {
        float x, z;
        int side;
    };
    // Sides count in eighths of a turn from +x over +z, and 255 means inside. The lower bounds
    // belong to the box and the upper ones do not: (0, 0) is inside, while x = 10 is already side
    // 0.
    const Case cases[] = {{5, 5, 255}, {10, 5, 0}, {10, 10, 1}, {5, 10, 2}, {-1, 10, 3},
                          {-1, 5, 4},  {-1, -1, 5}, {5, -1, 6}, {10, -1, 7}, {0, 0, 255}};
    for (const Case& c : cases)
    {
        const float p[3] = {c.x, 0, c.z};
        EXPECT_EQ(c.side, dtClassifyOutsideSide(p, bmin, bmax)) << c.x << "," << c.z;
    }
}

TEST(NavGeometry, ClosestPointOnTriangleRegions)
{
    const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 0, 1};
    struct Case
    {
        float p[3];
        float want[3];
    };
    // In order: nearest to corner a, to corner b, to edge a-b, a point above the face that drops
    // straight down, and the middle of the slanted edge b-c.
    const Case cases[] = {{{-1, 0, -1}, {0, 0, 0}},   {{2, 0, -0.5f}, {1, 0, 0}}, {{0.5f, 0, -1}, {0.5f, 0, 0}},
                          {{0.2f, 5, 0.2f}, {0.2f, 0, 0.2f}}, {{1, 0, 1}, {0.5f, 0, 0.5f}}};
    for (const Case& k : cases)
    {
        float q[3];
        dtClosestPointOnTriangle(q, k.p, a, b, c);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(k.want[i], q[i], 1e-6f);
    }
}
