/*
 * Runs the tessellator on small known shapes and on random contours, and judges the output mostly
 * by geometry (signed area, point coverage, winding number) instead of exact triangle lists. Most
 * tests go through Tessellated, which takes one state from creation to destruction and hands back
 * copies of its arrays. The random test compares Coverage of the output with WindingNumber of the
 * input, two computations that share no code. The last test puts CountingHeap behind the allocator
 * and fails one allocation at a time.
 */
#include <gtest/gtest.h>

#include "foundation/tessellation/PolygonTessellator.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
    using Contour = std::vector<float>;  // x, y pairs

    // The arrays stay empty when ok is 0. The layout of elements depends on the element type asked
    // for, and elementCount counts whole elements, not ints.
    struct Result
    {
        int ok = 0;
        std::vector<float> vertices;  // 2 floats each
        std::vector<int> elements;
        int elementCount = 0;
    };

    // Tests that pass no normal compare absolute areas; those that check the sign of an area pass
    // the normal (0, 0, 1).
    Result Tessellated(const std::vector<Contour>& contours, int rule, int type, int polySize, const float* normal = nullptr)
    {
        PolygonTessellatorState* tess = PolygonTessellator::Create();
        // The stride is in bytes and the count in vertices: a square holds 8 floats, so it goes in
        // with stride 8 and count 4.
        for (const Contour& c : contours)
            PolygonTessellator::AddContour(tess, 2, c.data(), 2 * sizeof(float), int(c.size() / 2));
        Result r;
        r.ok = PolygonTessellator::Tessellate(tess, rule, type, polySize, 2, normal);
        if (r.ok)
        {
            int vc = PolygonTessellator::GetVertexCount(tess);
            r.elementCount = PolygonTessellator::GetElementCount(tess);
            r.vertices.assign(PolygonTessellator::GetVertices(tess), PolygonTessellator::GetVertices(tess) + vc * 2);
            // Ints per element: with polySize 3 a plain polygon takes 3 and a connected one 6
            // (vertices, then neighbours). A boundary contour takes 2, its first vertex and its
            // vertex count, whatever polySize is.
            int slots = type == kTessBoundaryContours ? 2 : polySize * (type == kTessConnectedPolygons ? 2 : 1);
            r.elements.assign(PolygonTessellator::GetElements(tess), PolygonTessellator::GetElements(tess) + r.elementCount * slots);
        }
        // Comes after the copies above, since the vertex and element pointers were obtained from
        // this state.
        PolygonTessellator::Destroy(tess);
        return r;
    }

    // Both orders start at (x0, y0) and visit the same corners. The clockwise one winds by -1,
    // which makes it usable as a hole or as input for the negative rule.
    Contour Square(float x0, float y0, float x1, float y1, bool counterClockwise = true)
    {
        if (counterClockwise)
            return {x0, y0, x1, y0, x1, y1, x0, y1};
        return {x0, y0, x0, y1, x1, y1, x1, y0};
    }

    // Half the cross product of the sides a-b and a-c, positive when the corners run
    // counter-clockwise: (0,0), (1,0), (0,1) gives 0.5 * (1 * 1 - 0 * 0) = 0.5. The differences
    // are taken in double to limit rounding.
    double TriangleArea(const Result& r, int t)
    {
        const int* e = &r.elements[t * 3];
        const float* a = &r.vertices[e[0] * 2];
        const float* b = &r.vertices[e[1] * 2];
        const float* c = &r.vertices[e[2] * 2];
        return 0.5 * ((double(b[0]) - a[0]) * (double(c[1]) - a[1]) - (double(b[1]) - a[1]) * (double(c[0]) - a[0]));
    }

    // The sum is signed, so triangles of opposite orientation cancel, and an area covered twice
    // counts twice.
    double TotalArea(const Result& r)
    {
        double sum = 0;
        for (int t = 0; t < r.elementCount; t++)
            sum += TriangleArea(r, t);
        return sum;
    }

    // Number of triangles strictly containing (px, py).
    int Coverage(const Result& r, double px, double py)
    {
        int n = 0;
        for (int t = 0; t < r.elementCount; t++)
        {
            const int* e = &r.elements[t * 3];
            double s[3];
            for (int k = 0; k < 3; k++)
            {
                const float* a = &r.vertices[e[k] * 2];
                const float* b = &r.vertices[e[(k + 1) % 3] * 2];
                s[k] = (double(b[0]) - a[0]) * (py - a[1]) - (double(b[1]) - a[1]) * (px - a[0]);
            }
            // Each s[k] is positive when the point lies left of side k, so only counter-clockwise
            // triangles can count. A point exactly on a side gives 0 and belongs to neither
            // neighbour. Triangles are read as three packed indices, which needs polySize 3 and
            // kTessPolygons.
            if (s[0] > 0 && s[1] > 0 && s[2] > 0)
                n++;
        }
        return n;
    }

    // Sums signed crossings of the ray running from the point towards larger x: upward edges add
    // 1, downward edges subtract 1. For the counter-clockwise unit square and (0.5, 0.5), the
    // right edge gives side = 0.5 and counts, while the left edge lies behind the point and does
    // not, so the result is 1.
    int WindingNumber(const std::vector<Contour>& contours, double px, double py)
    {
        int w = 0;
        for (const Contour& c : contours)
        {
            size_t n = c.size() / 2;
            for (size_t i = 0; i < n; i++)
            {
                double ax = c[i * 2], ay = c[i * 2 + 1];
                // The modulo closes the contour by joining the last vertex to the first.
                double bx = c[((i + 1) % n) * 2], by = c[((i + 1) % n) * 2 + 1];
                double side = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
                // One end is inclusive and the other exclusive, so a vertex exactly at py is not
                // counted twice where two edges pass through it, and horizontal edges never count.
                if (ay <= py && by > py && side > 0)
                    w++;
                else if (ay > py && by <= py && side < 0)
                    w--;
            }
        }
        return w;
    }

    // Records every allocation so that a test can fail the k-th and count what is still held.
    struct CountingHeap
    {
        // Shared by Allocate and Reallocate and raised before the comparison, so the first call is
        // number 1 and a failAt of 0 never matches.
        int calls = 0;
        int failAt = 0;  // 0: never
        int live = 0;

        static void* Allocate(void* user, size_t size)
        {
            CountingHeap* heap = static_cast<CountingHeap*>(user);
            if (++heap->calls == heap->failAt)
                return nullptr;
            heap->live++;
            return std::malloc(size);
        }
        static void* Reallocate(void* user, void* pointer, size_t size)
        {
            CountingHeap* heap = static_cast<CountingHeap*>(user);
            if (++heap->calls == heap->failAt)
                return nullptr;
            // Only a null pointer makes this a new block. Resizing keeps the number of blocks, and
            // a refused resize leaves the old block held and still counted.
            if (!pointer)
                heap->live++;
            return std::realloc(pointer, size);
        }
        static void Release(void* user, void* pointer)
        {
            if (pointer)
                static_cast<CountingHeap*>(user)->live--;
            std::free(pointer);
        }
    };
}

TEST(PolygonTessellator, SquareEitherWayRoundGivesTwoTrianglesOverFourVertices)
{
    for (bool ccw : {true, false})
    {
        Result r = Tessellated({Square(0, 0, 1, 1, ccw)}, kTessWindingNonZero, kTessPolygons, 3);
        ASSERT_EQ(r.ok, 1);
        EXPECT_EQ(r.elementCount, 2);
        EXPECT_EQ(r.vertices.size(), 8u);
        EXPECT_NEAR(std::fabs(TotalArea(r)), 1.0, 1e-6);
    }
}

TEST(PolygonTessellator, LargerPolygonSizeMergesTheSquareIntoOnePaddedElement)
{
    // polySize is an upper limit: the four corners fit into one element, and at size 6 slots 4 and
    // 5 are filled with kTessUndefined.
    for (int size : {4, 6})
    {
        Result r = Tessellated({Square(0, 0, 1, 1)}, kTessWindingNonZero, kTessPolygons, size);
        ASSERT_EQ(r.ok, 1);
        ASSERT_EQ(r.elementCount, 1);
        for (int i = 0; i < 4; i++)
            EXPECT_GE(r.elements[i], 0);
        for (int i = 4; i < size; i++)
            EXPECT_EQ(r.elements[i], kTessUndefined);
    }
}

TEST(PolygonTessellator, ConnectedTrianglesNameEachOtherOnTheSharedSide)
{
    Result r = Tessellated({Square(0, 0, 1, 1)}, kTessWindingNonZero, kTessConnectedPolygons, 3);
    ASSERT_EQ(r.ok, 1);
    ASSERT_EQ(r.elementCount, 2);
    for (int t = 0; t < 2; t++)
    {
        // An element takes 6 ints: triangle 1 has its vertices at 6 to 8 and its neighbours at 9
        // to 11.
        const int* vertices = &r.elements[t * 6];
        const int* neighbours = vertices + 3;
        int named = 0;
        for (int k = 0; k < 3; k++)
        {
            if (neighbours[k] == kTessUndefined)
                continue;
            named++;
            EXPECT_EQ(neighbours[k], 1 - t);
            // The side k (vertex k to k+1) is shared: both its ends are in the other triangle.
            const int* other = &r.elements[(1 - t) * 6];
            for (int end : {vertices[k], vertices[(k + 1) % 3]})
                EXPECT_TRUE(other[0] == end || other[1] == end || other[2] == end);
        }
        // Only the diagonal is shared; the other two sides lie on the border and hold
        // kTessUndefined.
        EXPECT_EQ(named, 1);
    }
}

TEST(PolygonTessellator, SquareWithAHoleGivesTwoBoundaryContours)
{
    Result r = Tessellated({Square(0, 0, 10, 10), Square(3, 3, 6, 6, false)}, kTessWindingOdd, kTessBoundaryContours, 3);
    ASSERT_EQ(r.ok, 1);
    ASSERT_EQ(r.elementCount, 2);
    // The pairs read (first vertex, vertex count): (0, 4) and (4, 4). The second contour's
    // vertices follow the first's, which makes 8 vertices or 16 floats.
    EXPECT_EQ(r.elements[0], 0);
    EXPECT_EQ(r.elements[1], 4);
    EXPECT_EQ(r.elements[2], 4);
    EXPECT_EQ(r.elements[3], 4);
    EXPECT_EQ(r.vertices.size(), 16u);
}

TEST(PolygonTessellator, OverlapsAreInsideUnderNonZeroAndNotUnderOdd)
{
    struct Case
    {
        std::vector<Contour> contours;
        int rule;
        double area;
    };
    const Contour a = Square(0, 0, 2, 2);
    const Contour b = Square(1, 1, 3, 3);
    const Case cases[] = {
        {{a, b}, kTessWindingNonZero, 7.0},   // the overlap counts once
        {{a, b}, kTessWindingOdd, 6.0},       // the overlap (area 1) is left out
        {{a, a}, kTessWindingNonZero, 4.0},   // winding 2
        {{a, a}, kTessWindingOdd, 0.0},
        {{a, a}, kTessWindingAbsGeqTwo, 4.0},
        {{a, b}, kTessWindingAbsGeqTwo, 1.0}, // only the overlap
        {{a}, kTessWindingNegative, 0.0},
        {{Square(0, 0, 2, 2, false)}, kTessWindingNegative, 4.0},
    };
    // With the plane fixed, the sign of the winding follows the order of the points. The two
    // kTessWindingNegative rows depend on this: the counter-clockwise square gives nothing and the
    // clockwise one its full area of 4.
    const float up[3] = {0, 0, 1};
    for (const Case& c : cases)
    {
        Result r = Tessellated(c.contours, c.rule, kTessPolygons, 3, up);
        ASSERT_EQ(r.ok, 1);
        EXPECT_NEAR(TotalArea(r), c.area, 1e-5) << "rule " << c.rule << " area " << c.area;
    }
}

// Slivers along one line whose ends the sweep merges with vertices an edge split made (never
// queued): the merge must not delete a queue entry the vertex does not hold.
TEST(PolygonTessellator, SliversMergingSplitVerticesTessellateWithoutFault)
{
    // Hexadecimal literals pin the exact bits. The first point's y is the largest float below 2,
    // while every other y is exactly 2, so the contours are almost flat.
    const std::vector<Contour> slivers[] = {
        {{0x1.00000ep+1f, 0x1.fffffep+0f, -0x1p+1f, 0x1p+1f, 0x1p+1f, 0x1p+1f, -0x1.71717p-14f, 0x1p+1f}},
        {{0x1.00000ep+1f, 0x1.fffffep+0f, -0x1p+1f, 0x1p+1f, 0x1p+1f, 0x1p+1f}},
    };
    for (const std::vector<Contour>& contours : slivers)
    {
        // Refused or tessellated, but no fault (the sanitizers see the queue written out of bounds).
        Result r = Tessellated(contours, kTessWindingOdd, kTessPolygons, 8);
        if (r.ok)
        {
            EXPECT_LT(std::fabs(TotalArea(r)), 1e-5) << "a sliver has no area to speak of";
        }
    }
}

TEST(PolygonTessellator, BowTieAddsOneInterpolatedVertex)
{
    // The sides (0,0)-(2,2) and (2,0)-(0,2) cross at (1,1), which adds a fifth vertex. Each of the
    // two lobes is a triangle of area 1; they wind in opposite directions, and the odd rule takes
    // both.
    const Contour bowTie = {0, 0, 2, 2, 2, 0, 0, 2};
    Result r = Tessellated({bowTie}, kTessWindingOdd, kTessPolygons, 3);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.elementCount, 2);
    ASSERT_EQ(r.vertices.size(), 10u);
    bool centre = false;
    for (size_t i = 0; i < r.vertices.size(); i += 2)
        centre |= std::fabs(r.vertices[i] - 1) < 1e-6f && std::fabs(r.vertices[i + 1] - 1) < 1e-6f;
    EXPECT_TRUE(centre);
    EXPECT_NEAR(std::fabs(TotalArea(r)), 2.0, 1e-5);
}

TEST(PolygonTessellator, NothingComesOfUnknownRulesShortContoursOrNoContours)
{
    // An unknown rule is not an error: the call succeeds and counts no region as inside.
    Result rule5 = Tessellated({Square(0, 0, 1, 1)}, 5, kTessPolygons, 3);
    EXPECT_EQ(rule5.ok, 1);
    EXPECT_EQ(rule5.elementCount, 0);

    const Contour two = {0, 0, 1, 1};
    const Contour one = {5, 5};
    Result shortOnes = Tessellated({two, one}, kTessWindingNonZero, kTessPolygons, 3);
    EXPECT_EQ(shortOnes.elementCount, 0);

    // Four vertices are enough for a contour, but they are collinear and enclose nothing.
    const Contour line = {0, 0, 1, 1, 2, 2, 3, 3};
    EXPECT_EQ(Tessellated({line}, kTessWindingNonZero, kTessPolygons, 3).elementCount, 0);

    PolygonTessellatorState* tess = PolygonTessellator::Create();
    // With no contour at all the call returns 0, unlike the unknown rule above, which returns 1
    // with no elements.
    EXPECT_EQ(PolygonTessellator::Tessellate(tess, kTessWindingNonZero, kTessPolygons, 3, 2, nullptr), 0);
    // The contours are consumed: a second call has none.
    const Contour sq = Square(0, 0, 1, 1);
    PolygonTessellator::AddContour(tess, 2, sq.data(), 8, 4);
    EXPECT_EQ(PolygonTessellator::Tessellate(tess, kTessWindingNonZero, kTessPolygons, 3, 2, nullptr), 1);
    EXPECT_EQ(PolygonTessellator::Tessellate(tess, kTessWindingNonZero, kTessPolygons, 3, 2, nullptr), 0);
    PolygonTessellator::Destroy(tess);
}

TEST(PolygonTessellator, ContoursWithNonFiniteOrHugeCoordinatesAreNotAdded)
{
    const float inf = INFINITY;
    // One bad coordinate drops its whole contour, not just the vertex, and the square added after
    // it still comes through.
    const Contour bad[] = {
        {0, 0, NAN, 0, 1, 1},
        {0, 0, inf, 0, 1, 1},
        {0, 0, 2e18f, 0, 1, 1},
    };
    for (const Contour& c : bad)
    {
        Result r = Tessellated({c, Square(10, 10, 11, 11)}, kTessWindingNonZero, kTessPolygons, 3);
        ASSERT_EQ(r.ok, 1);
        EXPECT_EQ(r.elementCount, 2);  // only the square
        for (float v : r.vertices)
            EXPECT_GE(v, 10.0f);
    }
    // 1e18 itself is still taken.
    Result big = Tessellated({{0, 0, 1e18f, 0, 1e18f, 1e18f}}, kTessWindingNonZero, kTessPolygons, 3);
    EXPECT_EQ(big.elementCount, 1);
}

TEST(PolygonTessellator, RandomSelfIntersectingContoursGiveCounterClockwiseTrianglesOfTheWindingArea)
{
    // The fixed seed repeats the same contours on every execution, so the run number in a failure
    // message identifies the input.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> coordinate(0.0f, 100.0f);
    std::uniform_int_distribution<int> vertexCount(3, 12);
    std::uniform_int_distribution<int> contourCount(1, 3);
    const float up[3] = {0, 0, 1};
    const int rules[] = {kTessWindingOdd, kTessWindingNonZero, kTessWindingPositive, kTessWindingNegative, kTessWindingAbsGeqTwo};
    const int grid = 40;
    long insideSamples = 0;
    long wrongSamples = 0;
    for (int run = 0; run < 1000; run++)
    {
        std::vector<Contour> contours(size_t(contourCount(rng)));
        for (Contour& c : contours)
            for (int i = vertexCount(rng); i > 0; i--)
            {
                c.push_back(coordinate(rng));
                c.push_back(coordinate(rng));
            }
        int rule = rules[run % 5];
        Result r = Tessellated(contours, rule, kTessPolygons, 3, up);
        ASSERT_EQ(r.ok, 1) << "run " << run;
        for (int t = 0; t < r.elementCount; t++)
        {
            // The cast turns a negative index such as kTessUndefined into a huge value, so one
            // comparison checks both ends of the range. ASSERT stops the test before TriangleArea
            // can read outside the vertices.
            for (int k = 0; k < 3; k++)
                ASSERT_LT(size_t(r.elements[t * 3 + k]) * 2, r.vertices.size());
            EXPECT_GE(TriangleArea(r, t), -1e-3) << "run " << run << " triangle " << t;
        }
        // Sample points off the lattice of the inputs: each inside point is covered exactly once,
        // each outside point not at all.
        for (int gy = 0; gy < grid; gy++)
            for (int gx = 0; gx < grid; gx++)
            {
                // Samples are 2.5 apart, from 0.5371 * 2.5 = 1.34 up to 39.5371 * 2.5 = 98.84.
                // Coverage is strict, so a sample on a shared side would look uncovered.
                double px = (gx + 0.5371) * 100.0 / grid;
                double py = (gy + 0.4629) * 100.0 / grid;
                int w = WindingNumber(contours, px, py);
                bool inside = rule == kTessWindingOdd ? (w & 1) != 0
                              : rule == kTessWindingNonZero ? w != 0
                              : rule == kTessWindingPositive ? w > 0
                              : rule == kTessWindingNegative ? w < 0
                                                             : std::abs(w) >= 2;
                int covered = Coverage(r, px, py);
                insideSamples += inside;
                // A sample is wrong when an inside point is missed or covered more than once, or
                // when an outside point is covered at all.
                wrongSamples += covered != (inside ? 1 : 0);
            }
    }
    // Without inside samples the limit below would be 0 and an empty output would pass.
    ASSERT_GT(insideSamples, 0);
    EXPECT_LE(double(wrongSamples), 0.01 * double(insideSamples));
}

TEST(PolygonTessellator, FailingAnyAllocationGivesZeroAndDestroyFreesEverything)
{
    const Contour star = {0, 0, 10, 3, 0, 6, 8, -2, 5, 9, 3, -3};
    const Contour square = Square(-5, -5, 15, 15);
    for (int type : {kTessPolygons, kTessConnectedPolygons, kTessBoundaryContours})
    {
        // A successful run counts the allocations.
        CountingHeap counting;
        PolygonTessellatorAlloc alloc;
        alloc.allocate = &CountingHeap::Allocate;
        alloc.reallocate = &CountingHeap::Reallocate;
        alloc.release = &CountingHeap::Release;
        alloc.userData = &counting;
        alloc.meshEdgeBucketSize = alloc.meshVertexBucketSize = alloc.meshFaceBucketSize = 16;
        alloc.dictNodeBucketSize = alloc.regionBucketSize = 16;
        // Captures alloc by reference and swaps only userData, so every run uses the same
        // callbacks with its own counters. The -1 marks a failed Create, where there is no state
        // to destroy.
        auto run = [&](CountingHeap& heap) {
            alloc.userData = &heap;
            PolygonTessellatorState* tess = PolygonTessellator::Create(&alloc);
            if (!tess)
                return -1;
            // The results of the AddContour calls are not looked at, so an allocation refused in
            // here has to show up as a Tessellate result other than 1.
            PolygonTessellator::AddContour(tess, 2, star.data(), 8, 6);
            PolygonTessellator::AddContour(tess, 2, square.data(), 8, 4);
            int ok = PolygonTessellator::Tessellate(tess, kTessWindingOdd, type, 4, 2, nullptr);
            PolygonTessellator::Destroy(tess);
            return ok;
        };
        ASSERT_EQ(run(counting), 1);
        EXPECT_EQ(counting.live, 0);
        // The input is the same in each run, so the k-th call of a failing run matches the k-th
        // call counted here, and k from 1 to total reaches them all.
        const int total = counting.calls;
        ASSERT_GT(total, 5);
        for (int k = 1; k <= total; k++)
        {
            CountingHeap failing;
            failing.failAt = k;
            int ok = run(failing);
            EXPECT_NE(ok, 1) << "allocation " << k << " of " << total;
            // Also covers a Create that fails halfway: Destroy is not called then, so Create
            // itself must have released what it had taken.
            EXPECT_EQ(failing.live, 0) << "allocation " << k << " of " << total;
        }
    }
}
