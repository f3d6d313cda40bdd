/*
 * Checks the path from an alpha image to a triangle mesh: tracing contours on a grid of pixel
 * corners, straightening and simplifying them, clipping them to bounds and triangulating the
 * result. Small synthetic images feed the tracing tests, while the simplification and meshing
 * tests mostly start from outlines written out by hand. Results are judged by point counts,
 * positions and areas, with the sign of an area telling a solid outline from a hole.
 */
#include <gtest/gtest.h>

#include "foundation/OutlineSet.h"

#include <cmath>
#include <vector>

namespace
{
    // An RGBA image whose alpha is 255 where `solid` says so.
    struct Image
    {
        int width, height;
        // Four bytes per pixel, row after row, all zero at first; only the alpha byte is ever
        // written.
        std::vector<uint8_t> pixels;

        Image(int w, int h) : width(w), height(h), pixels(size_t(w) * h * 4, 0) {}
        // There is no range check, so x and y must lie inside the image. In an image 5 wide, pixel
        // (2, 1) has its alpha at (1 * 5 + 2) * 4 + 3 = 31.
        void Set(int x, int y, uint8_t alpha = 255) { pixels[(size_t(y) * width + x) * 4 + 3] = alpha; }
        // The far edges are exclusive: Fill(2, 2, 4, 4) sets the four pixels with x and y of 2 or
        // 3.
        void Fill(int x0, int y0, int x1, int y1)
        {
            for (int y = y0; y < y1; y++)
                for (int x = x0; x < x1; x++)
                    Set(x, y);
        }
    };

    // A one-pixel solid ring inside a size x size image round an empty square of hole x hole.
    Image Ring(int size, int hole)
    {
        // The ring is one pixel thick only when size is hole + 4: one empty and one solid pixel on
        // either side. Ring(8, 4) fills 1 to 6 and clears 2 to 5.
        Image image(size, size);
        image.Fill(1, 1, size - 1, size - 1);
        for (int y = 2; y < 2 + hole; y++)
            for (int x = 2; x < 2 + hole; x++)
                image.Set(x, y, 0);
        return image;
    }

    // Signed area of the closed polygon; the modulo joins the last point to the first. (0, 0),
    // (10, 0), (10, 10), (0, 10) gives 200 / 2 = 100, and the same points in reverse order give
    // -100.
    double Shoelace(const std::vector<OutlinePoint>& points)
    {
        double sum = 0;
        for (size_t i = 0; i < points.size(); i++)
        {
            const OutlinePoint& a = points[i];
            const OutlinePoint& b = points[(i + 1) % points.size()];
            sum += double(a.x) * b.y - double(a.y) * b.x;
        }
        return sum / 2;
    }

    // Collects the kind and area of each contour until the tracer finds no more. The set carries
    // the progress from one call to the next, so it has to live across the whole loop.
    std::vector<std::pair<int32_t, float>> TraceAll(const Image& image, uint32_t alphaTolerance = 0)
    {
        OutlineSet set;
        // Both grids start from the same pixels and tolerance.
        CreatePixelGrid(set.reference, image.pixels.data(), image.width, image.height, alphaTolerance, 0);
        CreatePixelGrid(set.work, image.pixels.data(), image.width, image.height, alphaTolerance, 0);
        std::vector<std::pair<int32_t, float>> found;
        std::vector<OutlinePoint> points;
        int32_t kind;
        float area;
        while (TraceNextContour(set, points, kind, area))
        {
            // Solid outlines run in positive order, holes in negative order.
            EXPECT_EQ(Shoelace(points) > 0, kind == kOutlineSolid);
            found.push_back({kind, area});
        }
        return found;
    }

    // Builds an outline without tracing an image. The points are also stored as the base points,
    // because simplification starts from those and not from the current points.
    PolygonOutline OutlineOf(const std::vector<std::pair<float, float>>& xy, int32_t kind = kOutlineSolid, int size = 100)
    {
        PolygonOutline o;
        o.imageWidth = o.imageHeight = size;
        o.kind = kind;
        for (auto [x, y] : xy)
        {
            OutlinePoint p;
            p.x = x;
            p.y = y;
            o.points.push_back(p);
        }
        ComputeOutlineBounds(o);
        o.basePoints = o.points;
        return o;
    }

    // Sums the triangles' areas without their sign, so winding does not matter, but overlapping
    // triangles count twice and make the sum too large.
    double MeshArea(const std::vector<Vector2f>& v, const std::vector<int32_t>& idx)
    {
        double sum = 0;
        for (size_t t = 0; t + 2 < idx.size(); t += 3)
        {
            const Vector2f& a = v[size_t(idx[t])];
            const Vector2f& b = v[size_t(idx[t + 1])];
            const Vector2f& c = v[size_t(idx[t + 2])];
            sum += 0.5 * std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x));
        }
        return sum;
    }
}

TEST(OutlineTracing, DirectionCodesFollowTheTableAndEqualPointsEndTheWalk)
{
    auto at = [](float x, float y) {
        OutlinePoint p;
        p.x = x;
        p.y = y;
        return p;
    };
    const OutlinePoint o = at(0, 0);
    // The code depends on where the first point lies as seen from the second. Counting up from 0
    // at (-1, 1), the codes go round the eight neighbours in turn, so opposite directions differ
    // by 4: (-1, 0) is 1 and (1, 0) is 5.
    EXPECT_EQ(GetDirectionCode(at(-1, -1), o), 2);
    EXPECT_EQ(GetDirectionCode(at(-1, 0), o), 1);
    EXPECT_EQ(GetDirectionCode(at(-1, 1), o), 0);
    EXPECT_EQ(GetDirectionCode(at(0, -1), o), 3);
    EXPECT_EQ(GetDirectionCode(o, o), -1);
    EXPECT_EQ(GetDirectionCode(at(0, 1), o), 7);
    EXPECT_EQ(GetDirectionCode(at(1, -1), o), 4);
    EXPECT_EQ(GetDirectionCode(at(1, 0), o), 5);
    EXPECT_EQ(GetDirectionCode(at(1, 1), o), 6);
}

TEST(OutlineTracing, PixelsBlocksAndRings)
{
    Image one(5, 5);
    one.Set(2, 2);
    // A lone pixel has only 2 x 2 corners, too few for a contour.
    EXPECT_TRUE(TraceAll(one).empty());

    Image block(6, 6);
    block.Fill(2, 2, 4, 4);
    auto found = TraceAll(block);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].first, kOutlineSolid);
    // The block's corners run from (2, 2) to (4, 4), a square of area 4; the reported value is
    // twice that.
    EXPECT_FLOAT_EQ(found[0].second, 8.0f);

    // A ring round a 4 x 4 hole: the outer outline and the hole through its 3 x 3 unset corners.
    found = TraceAll(Ring(8, 4));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].first, kOutlineSolid);
    EXPECT_EQ(found[1].first, kOutlineHole);
    EXPECT_FLOAT_EQ(found[1].second, 8.0f);

    // A 3 x 3 hole leaves just 2 x 2 unset corners, so only the outer outline is found.
    found = TraceAll(Ring(7, 3));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].first, kOutlineSolid);
}

TEST(OutlineTracing, AlphaEqualToTheToleranceIsNotSolid)
{
    Image image(6, 6);
    for (int y = 1; y < 5; y++)
        for (int x = 1; x < 5; x++)
            image.Set(x, y, 200);
    // Solid means strictly above the tolerance: alpha 200 fails against 200 and passes against
    // 199.
    EXPECT_TRUE(TraceAll(image, 200).empty());
    EXPECT_EQ(TraceAll(image, 199).size(), 1u);
}

TEST(OutlineTracing, StraighteningARectangleKeepsItsCornersMovedAlongTheDiagonals)
{
    Image image(10, 8);
    image.Fill(2, 2, 7, 5);  // corners (2, 2) .. (7, 5)
    OutlineSet set;
    CreatePixelGrid(set.reference, image.pixels.data(), image.width, image.height, 0, 0);
    CreatePixelGrid(set.work, image.pixels.data(), image.width, image.height, 0, 0);
    std::vector<OutlinePoint> points;
    int32_t kind;
    float area;
    ASSERT_TRUE(TraceNextContour(set, points, kind, area));
    PolygonOutline outline;
    InitPolygonOutline(outline, points, image.width, image.height, kind, area, 1.0f);
    // The points along the straight sides are gone and only the corners remain.
    ASSERT_EQ(outline.points.size(), 4u);
    // A shift of d on both axes is a move of length 1 along the diagonal: (2, 2) goes to about
    // (1.29, 1.29) and (7, 5) to about (7.71, 5.71).
    const float d = 1.0f / std::sqrt(2.0f);
    for (const OutlinePoint& p : outline.points)
    {
        // The rectangle's centre (4.5, 3.5) tells which corner a point came from, so the test does
        // not depend on the starting point.
        bool left = p.x < 4.5f, top = p.y < 3.5f;
        EXPECT_NEAR(p.x, left ? 2 - d : 7 + d, 1e-5);
        EXPECT_NEAR(p.y, top ? 2 - d : 5 + d, 1e-5);
    }
    // The bounds are clamped to the image.
    EXPECT_NEAR(outline.minX, 2 - d, 1e-5);
    EXPECT_FLOAT_EQ(outline.maxY, 5 + d);
}

TEST(OutlineSimplification, FourPointsStayAndToleranceZeroStillRemovesOne)
{
    PolygonOutline square = OutlineOf({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
    SimplifyOutline(square, 1.0f, 2);
    EXPECT_EQ(square.points.size(), 4u);
    SimplifyOutline(square, 1.0f, kOutlineAreaDriven);
    EXPECT_EQ(square.points.size(), 4u);  // clipped to its own bounds: unchanged

    // A square with a notch: the notch's vertex lies left of its chord and collapses.
    PolygonOutline notched = OutlineOf({{0, 0}, {30, 0}, {30, 30}, {15, 20}, {0, 30}});
    SimplifyOutline(notched, 0.0f, kOutlineAreaDriven);
    ASSERT_EQ(notched.points.size(), 4u);
    for (const OutlinePoint& p : notched.points)
        EXPECT_FALSE(p.x == 15 && p.y == 20);
    // Every simplification starts from the base points.
    SimplifyOutline(notched, 0.0f, kOutlineAreaDriven);
    EXPECT_EQ(notched.points.size(), 4u);

    // The corners of a regular octagon have neighbours whose normals are perpendicular: none of
    // them can be shifted away.
    PolygonOutline octagon = OutlineOf({{10, 0}, {20, 0}, {30, 10}, {30, 20}, {20, 30}, {10, 30}, {0, 20}, {0, 10}});
    SimplifyOutline(octagon, 0.0f, kOutlineAreaDriven);
    EXPECT_EQ(octagon.points.size(), 8u);

    // Farthest-point refinement with tolerance 1 keeps at most four points.
    SimplifyOutline(octagon, 1.0f, 2);
    // The exact count is left open; fewer than two points would no longer be even a segment.
    EXPECT_LE(octagon.points.size(), 4u);
    EXPECT_GE(octagon.points.size(), 2u);
}

TEST(OutlineSimplification, AutomaticToleranceOfNoVerticesIsZero)
{
    OutlineSet empty;
    EXPECT_EQ(ComputeAutomaticTolerance(empty, 4.0690103e-4f, 0.0f), 0.0f);
    OutlineSet twoPoints;
    twoPoints.outlines.push_back(OutlineOf({{0, 0}, {1, 1}}));
    // Two points enclose nothing, so the answer is 0 even with a sum above zero.
    EXPECT_EQ(ComputeAutomaticTolerance(twoPoints, 4.0690103e-4f, 100.0f), 0.0f);
    // A single square: n = 2, t = 1 - factor * sum / 2.
    OutlineSet square;
    square.outlines.push_back(OutlineOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    // 1 - 0.01 * 100 / 2 = 0.5. With a sum of 1000 the formula gives -4, which is raised to 0.
    EXPECT_FLOAT_EQ(ComputeAutomaticTolerance(square, 0.01f, 100.0f), 0.5f);
    EXPECT_EQ(ComputeAutomaticTolerance(square, 0.01f, 1000.0f), 0.0f);
}

TEST(OutlineSimplification, ClippingKeepsAnOutlineInsideItsBounds)
{
    PolygonOutline o = OutlineOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // These replace the bounds computed from the points. Clipping goes by the stored fields, so
    // (0, 0) must end at (2, 1) and (10, 10) at (8, 9).
    o.minX = 2;
    o.maxX = 8;
    o.minY = 1;
    o.maxY = 9;
    ClipOutlineToBounds(o);
    ASSERT_EQ(o.points.size(), 4u);
    for (const OutlinePoint& p : o.points)
    {
        EXPECT_TRUE(p.x == 2 || p.x == 8);
        EXPECT_TRUE(p.y == 1 || p.y == 9);
    }
    // The clipped sides stand at x = 2 and x = 8: the first segment passes through both, the
    // second lies wholly between them.
    EXPECT_TRUE(SegmentCrossesOutline(o, 0, 5, 10, 5));
    EXPECT_FALSE(SegmentCrossesOutline(o, 3, 5, 7, 5));
}

TEST(OutlineMeshing, TriangulationSnapsAndSharesCornersAndLeavesOutputsOfAnEmptySet)
{
    // Filled beforehand, so that an empty set that cleared or changed the sizes of the outputs
    // would be noticed.
    std::vector<Vector2f> vertices{Vector2f(7, 7)};
    std::vector<int32_t> indices{0, 0, 0};
    OutlineSet empty;
    TriangulateOutlines(empty, vertices, indices);
    EXPECT_EQ(vertices.size(), 1u);
    EXPECT_EQ(indices.size(), 3u);
    float rect[4];
    EXPECT_FALSE(GetOutlinesBounds(empty, rect));

    OutlineSet set;
    set.outlines.push_back(OutlineOf({{0.2f, 0.1f}, {9.9f, -0.3f}, {10.2f, 10.4f}, {-0.4f, 9.8f}}));
    TriangulateOutlines(set, vertices, indices);
    // Two triangles make six indices over four shared vertices. The earlier vertex (7, 7) must be
    // gone, as each coordinate has to be 0 or 10 after snapping.
    ASSERT_EQ(indices.size(), 6u);
    EXPECT_EQ(vertices.size(), 4u);
    for (const Vector2f& v : vertices)
    {
        EXPECT_TRUE(v.x == 0 || v.x == 10);
        EXPECT_TRUE(v.y == 0 || v.y == 10);
    }
    EXPECT_NEAR(MeshArea(vertices, indices), 100.0, 1e-6);
    ASSERT_TRUE(GetOutlinesBounds(set, rect));
    EXPECT_FLOAT_EQ(rect[0], 0.0f);  // clamped at 0
    // The rectangle comes from the outline before snapping: the largest x is still 10.2, not the
    // mesh's 10.
    EXPECT_FLOAT_EQ(rect[2], 10.2f);
}

TEST(OutlineMeshing, DiscGivesOnePathWhoseMeshCoversItsArea)
{
    Image disc(64, 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
        {
            // Measured from the pixel's centre to (32, 32); 400 is the square of the radius 20.
            float dx = x + 0.5f - 32, dy = y + 0.5f - 32;
            if (dx * dx + dy * dy <= 400)
                disc.Set(x, y);
        }
    OutlineSet set;
    GenerateOutlines(set, disc.pixels.data(), 64, 64, 0.75f, 200, 1, 1, 1.0f, kOutlineAreaDriven);
    ASSERT_EQ(set.outlines.size(), 1u);
    const PolygonOutline& path = set.outlines[0];
    EXPECT_GE(path.points.size(), 5u);
    // The area is signed, so the lower limit also demands that the path runs in the positive order
    // of a solid outline.
    double area = Shoelace(path.points);
    // The disc grows by the extrusion, the corner grid and the offset: a radius of 21 to 24.
    EXPECT_GT(area, 3.14159 * 21 * 21);
    EXPECT_LT(area, 3.14159 * 24 * 24);

    std::vector<Vector2f> vertices;
    std::vector<int32_t> indices;
    TriangulateOutlines(set, vertices, indices);
    ASSERT_FALSE(indices.empty());
    // Gaps would pull the ratio below 1 and overlaps push it above; 0.1 percent is allowed.
    EXPECT_NEAR(MeshArea(vertices, indices) / area, 1.0, 1e-3);

    // Holes are dropped when not asked for, and with an automatic tolerance when small.
    Image ring(32, 32);
    ring.Fill(2, 2, 30, 30);
    for (int y = 12; y < 18; y++)
        for (int x = 12; x < 18; x++)
            ring.Set(x, y, 0);
    // The set still holds the disc's outline. A count of 2 here, the outer edge and the hole,
    // shows that each call replaces the earlier outlines.
    GenerateOutlines(set, ring.pixels.data(), 32, 32, 0.5f, 0, 1, 1, 1.0f, kOutlineAreaDriven);
    EXPECT_EQ(set.outlines.size(), 2u);
    GenerateOutlines(set, ring.pixels.data(), 32, 32, 0.5f, 0, 0, 1, 1.0f, kOutlineAreaDriven);
    EXPECT_EQ(set.outlines.size(), 1u);
    // The negative tolerance asks for the automatic one. Holes are requested again, yet this 6 x 6
    // hole is dropped for its size.
    GenerateOutlines(set, ring.pixels.data(), 32, 32, -1.0f, 0, 1, 1, 1.0f, kOutlineAreaDriven);
    EXPECT_EQ(set.outlines.size(), 1u);
}
