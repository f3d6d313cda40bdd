// Outline tracing from image alpha, outline simplification, clipping and triangulation.
#include "foundation/OutlineSet.h"

#include "foundation/tessellation/PolygonTessellator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace
{
    // Neighbour offsets in circular order, clockwise on screen with y pointing down.
    // GetDirectionCode returns indices into this same circle, so reordering the table breaks the
    // walk in FindNextContourPoint.
    const int kDirections[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};

    // Maps any index onto a closed contour. The remainder of a negative number is negative in C++,
    // hence the correction: Wrap(-1, 5) gives 4. The count must not be zero.
    int Wrap(int index, int count)
    {
        int r = index % count;
        return r < 0 ? r + count : r;
    }

    // Twice the signed area of the triangle spanned by u and v. With y pointing down it is
    // positive when v lies clockwise of u on screen, so (1, 0) and (0, 1) give 1.
    float Cross(float ux, float uy, float vx, float vy) { return ux * vy - uy * vx; }

    // For positive floats, neighbouring values have neighbouring bit patterns, so subtracting two
    // results counts the representable steps between them. ComputeShiftCost relies on that.
    uint32_t FloatBits(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    }
}

// ---- pixel grids ----

bool PixelGrid::Get(int x, int y) const
{
    // Cells outside the grid read as empty, which lets the contour walk probe all eight neighbours
    // at a border without checks of its own.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return false;
    return bits.Test(size_t(x) + size_t(y) * size_t(width));
}

void PixelGrid::Toggle(int x, int y)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    size_t i = size_t(x) + size_t(y) * size_t(width);
    bits.Set(i, !bits.Test(i));
}

void PixelGrid::Clear(int x, int y)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    bits.Reset(size_t(x) + size_t(y) * size_t(width));
}

// Encodes the step from a to b as a kDirections index, one place past the direction that points
// from b back to a. A step to the right gives 1, because the way back, (-1, 0), is index 0. Only
// the signs of the differences count, so the points need not be adjacent. Equal points give -1,
// which callers must not use as an index.
int GetDirectionCode(const OutlinePoint& a, const OutlinePoint& b)
{
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    if (dx < 0)
        return dy < 0 ? 2 : dy == 0 ? 1 : 0;
    if (dx == 0)
        return dy < 0 ? 3 : dy == 0 ? -1 : 7;
    return dy < 0 ? 4 : dy == 0 ? 5 : 6;
}

// Fills in each cell's distance to the nearest set cell, counted in horizontal and vertical steps.
// Two sweeps are enough: the first carries distances down and right, the second up and left.
void ComputeDistanceTransform(const PixelGrid& grid, std::vector<uint32_t>& distances)
{
    const int w = grid.width;
    const int h = grid.height;
    // Larger than any real distance, which is at most w + h - 2, so it stands for "no set cell
    // reached" and still leaves room for the + 1 below.
    const uint32_t far = uint32_t(w) + uint32_t(h);
    distances.assign(size_t(w) * size_t(h), far);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            uint32_t& d = distances[size_t(x) + size_t(y) * w];
            if (grid.Get(x, y))
            {
                d = 0;
                continue;
            }
            if (y > 0)
                d = std::min(d, distances[size_t(x) + size_t(y - 1) * w] + 1);
            if (x > 0)
                d = std::min(d, distances[size_t(x - 1) + size_t(y) * w] + 1);
        }
    for (int y = h - 1; y >= 0; y--)
        for (int x = w - 1; x >= 0; x--)
        {
            uint32_t& d = distances[size_t(x) + size_t(y) * w];
            if (y + 1 < h)
                d = std::min(d, distances[size_t(x) + size_t(y + 1) * w] + 1);
            if (x + 1 < w)
                d = std::min(d, distances[size_t(x + 1) + size_t(y) * w] + 1);
        }
}

// Sets each cell within the given number of steps of a set one, so the grown shape is a diamond: a
// lone cell dilated by 1 becomes a plus of five cells.
void DilatePixelGrid(PixelGrid& grid, uint32_t distance)
{
    std::vector<uint32_t> distances;
    ComputeDistanceTransform(grid, distances);
    for (size_t i = 0; i < distances.size(); i++)
        if (distances[i] <= distance)
            grid.bits.Set(i);
}

// Builds the grid that the tracing runs on. It holds pixel corners, not pixels, so it is one
// larger each way, and a contour around a full image runs from 0 to width instead of width - 1.
void CreatePixelGrid(PixelGrid& grid, const uint8_t* pixels, int width, int height, uint32_t alphaTolerance, int32_t extrude)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    PixelGrid solid;
    solid.width = width;
    solid.height = height;
    solid.bits.Resize(size_t(width) * size_t(height));
    // Pixels are four bytes with alpha last. The test is strict: an alpha equal to the tolerance
    // stays empty.
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            if (pixels[(size_t(y) * width + x) * 4 + 3] > alphaTolerance)
                solid.bits.Set(size_t(x) + size_t(y) * width);
    if (extrude != 0)
        DilatePixelGrid(solid, uint32_t(extrude));

    // The grid of pixel corners: each solid pixel sets its four corners.
    grid.width = width + 1;
    grid.height = height + 1;
    grid.bits.Resize(0);
    grid.bits.Resize(size_t(grid.width) * size_t(grid.height));
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
        {
            if (!solid.bits.Test(size_t(x) + size_t(y) * width))
                continue;
            for (int cy = y; cy <= y + 1; cy++)
                for (int cx = x; cx <= x + 1; cx++)
                    grid.bits.Set(size_t(cx) + size_t(cy) * grid.width);
        }
}

// ---- tracing ----

bool FindNextContourPoint(const OutlineSet& set, const OutlinePoint& previous, const OutlinePoint& current, OutlinePoint& next)
{
    // The search starts just past the way back to the previous point and goes round clockwise,
    // which keeps the walk on the outer rim. The previous point itself comes last (k = 7), so the
    // walk can still leave a one-cell-wide spur. Equal previous and current points give no
    // direction and end the search.
    int c = GetDirectionCode(previous, current);
    if (c >= 0)
    {
        for (int k = 0; k < 8; k++)
        {
            const int* d = kDirections[(c + k) % 8];
            int x = int(current.x) + d[0];
            int y = int(current.y) + d[1];
            if (set.work.Get(x, y))
            {
                next = OutlinePoint{};
                next.x = float(x);
                next.y = float(y);
                return true;
            }
        }
    }
    next = OutlinePoint{};
    next.x = next.y = -1;
    return false;
}

// Inverts everything inside the contour in the work grid, then clears the contour. Filled cells
// inside become empty, while empty ones become set, so holes turn up as shapes for the next scan.
// Tracing a hole inverts its inside again, which brings back islands within it. The points must
// still be in walking order, starting at the topmost row.
bool FillTracedContour(OutlineSet& set, const std::vector<OutlinePoint>& points)
{
    const size_t n = points.size();
    if (n == 0)
        return false;
    // Each row is toggled between this column and the contour. Two crossings on the same row
    // cancel up to the nearer one, leaving only the cells between them toggled.
    const int x0 = int(points[0].x);
    float prevY = points[n - 1].y;
    size_t i = 0;
    OutlinePoint current = points[0];
    for (;;)
    {
        // Points in a horizontal run cross their row just once, so one of them stands for the run:
        // the rightmost when the contour arrives from above, the leftmost when it arrives from
        // below.
        size_t j = i + 1;
        while (j < n && points[j].y == current.y)
        {
            int code = GetDirectionCode(current, points[j]);
            if ((code == 1 && prevY < current.y) || (code == 5 && prevY > current.y))
                current = points[j];
            j++;
        }
        const int cx = int(current.x);
        const int cy = int(current.y);
        // The half-open range matters: spans left and right of x0 meet without overlapping. For a
        // contour from (0, 0) to (3, 3) with x0 = 0, the right side toggles cells 0 to 2 of row 1
        // and the left side toggles none.
        for (int x = std::min(x0, cx); x < std::max(x0, cx); x++)
            set.work.Toggle(x, cy);
        // A run that goes back to the row it came from is a tip, not a crossing, so a second
        // toggle undoes the first.
        if (j < n && prevY != current.y && points[j].y == prevY)
            for (int x = std::min(x0, cx); x < std::max(x0, cx); x++)
                set.work.Toggle(x, cy);
        if (j >= n)
            break;
        prevY = current.y;
        current = points[j];
        i = j;
    }
    // This comes last because the spans above may have toggled contour cells either way. Clearing
    // the start point also lets the next scan move past it.
    for (const OutlinePoint& p : points)
        set.work.Clear(int(p.x), int(p.y));
    return true;
}

// Takes the next contour out of the work grid, returning false once the grid is empty. The area it
// reports is twice the enclosed area and positive, whatever the kind. The points do not repeat the
// start at the end.
bool TraceNextContour(OutlineSet& set, std::vector<OutlinePoint>& points, int32_t& kind, float& area)
{
    const size_t words = set.work.bits.GetWordCount();
    const uint32_t* bits = set.work.bits.GetWords();
    // A boundary never has more points than the grid has cells; the bound keeps a walk that found
    // no way back to its start from running on.
    const size_t maxSteps = size_t(set.work.width) * size_t(set.work.height) * 2 + 8;
    for (;;)
    {
        // The lowest set bit is the topmost row's leftmost cell, so nothing is set above it or to
        // its left. That is what allows the walk to begin as if it had come from the left.
        size_t found = SIZE_MAX;
        for (size_t w = 0; w < words; w++)
            if (bits[w])
            {
                found = w * 32 + size_t(__builtin_ctz(bits[w]));
                break;
            }
        if (found == SIZE_MAX)
            return false;
        const int width = set.work.width;
        OutlinePoint start;
        start.x = float(found % size_t(width));
        start.y = float(found / size_t(width));
        // The work grid has been inverted by earlier fills, so only the untouched reference grid
        // can tell whether this start is solid or a hole.
        kind = set.reference.Get(int(start.x), int(start.y)) ? kOutlineSolid : kOutlineHole;

        points.clear();
        area = 0;
        OutlinePoint previous;
        previous.x = start.x - 1;
        previous.y = start.y;
        OutlinePoint current = start;
        for (size_t step = 0; step < maxSteps; step++)
        {
            points.push_back(current);
            OutlinePoint next;
            if (!FindNextContourPoint(set, previous, current, next))
                break;
            // Added before the test for the start, so the closing edge is counted too.
            area += current.x * next.y - current.y * next.x;
            if (next.x == start.x && next.y == start.y)
                break;
            previous = current;
            current = next;
        }
        // Must run before the points are reversed or dropped: the contour has to leave the work
        // grid even if it is rejected, or the same start would be found again.
        FillTracedContour(set, points);
        // Drops contours that enclose less than 2 units, as the sum is doubled. A single pixel is
        // a unit square of corners with a sum of 2 and vanishes; two pixels side by side reach 4
        // and stay.
        if (std::fabs(area) < 4)
        {
            points.clear();
            area = 0;
            continue;
        }
        // Solids end up clockwise on screen and holes counter-clockwise. Vertex normals, the
        // simplification costs and the winding rule in TriangulateOutlines all depend on this.
        if ((kind == kOutlineHole && area > 0) || (kind == kOutlineSolid && area < 0))
            std::reverse(points.begin(), points.end());
        area = std::fabs(area);
        return true;
    }
}

// ---- straightening ----

OutlineLine LineFromPoints(const OutlinePoint& a, const OutlinePoint& b)
{
    // The coefficients are left unscaled: a*x + b*y + c is the distance from the line times the
    // length of the segment. For (0, 0) to (4, 0), the point (2, 1) gives 4.
    OutlineLine l;
    l.a = a.y - b.y;
    l.b = b.x - a.x;
    l.c = -(a.x * l.a) - a.y * l.b;
    // Records the segment's heading: true when it goes down the image, or to the left if it is
    // level. ComputeVertexConvexity uses it to decide points that lie exactly on the line.
    l.negative = l.a == 0 ? l.b < 0 : l.a < 0;
    return l;
}

// Sets the unit vector halfway between the normals of the two adjoining edges. With the
// orientation set by TraceNextContour it points away from the solid area, out of a solid and into
// a hole. Fewer than three points leave the normal as it was.
bool ComputeVertexNormal(std::vector<OutlinePoint>& points, int k)
{
    const int n = int(points.size());
    if (n < 3)
        return false;
    const OutlinePoint& prev = points[size_t(Wrap(k - 1, n))];
    const OutlinePoint& next = points[size_t(Wrap(k + 1, n))];
    OutlinePoint& p = points[size_t(Wrap(k, n))];
    float e1x = p.x - prev.x, e1y = p.y - prev.y;
    float e2x = next.x - p.x, e2y = next.y - p.y;
    float l1 = std::sqrt(e1x * e1x + e1y * e1y);
    float l2 = std::sqrt(e2x * e2x + e2y * e2y);
    float m1x = 0, m1y = 0, m2x = 0, m2y = 0;
    // An edge of no length adds nothing, so the other edge alone decides. If both cancel, as at a
    // spike that folds back on itself, the normal becomes zero and the point will not move along
    // it.
    if (l1 > 1e-5f)
    {
        m1x = e1y / l1;
        m1y = -e1x / l1;
    }
    if (l2 > 1e-5f)
    {
        m2x = e2y / l2;
        m2y = -e2x / l2;
    }
    float sx = m1x + m2x, sy = m1y + m2y;
    float len = std::sqrt(sx * sx + sy * sy);
    if (len > 1e-5f)
    {
        p.normalX = sx / len;
        p.normalY = sy / len;
    }
    else
    {
        p.normalX = p.normalY = 0;
    }
    return true;
}

namespace
{
    // Keeps the points needed to follow the contour from one index to another, splitting at the
    // farthest point as Douglas-Peucker does. It appends the end of each span but not the start,
    // so spans that share a break keep it once.
    void SplitContourSpan(const std::vector<OutlinePoint>& points, std::vector<int>& kept, int from, int to)
    {
        const int n = int(points.size());
        // An explicit stack of spans: (from, to) pairs, the pending right halves on top.
        std::vector<std::pair<int, int>> spans{{from, to}};
        while (!spans.empty())
        {
            auto [f, t] = spans.back();
            spans.pop_back();
            if (t == f || t == Wrap(f + 1, n))
            {
                kept.push_back(t);
                continue;
            }
            OutlineLine line = LineFromPoints(points[size_t(f)], points[size_t(t)]);
            int best = f;
            float bestValue = -1;
            for (int i = f;; i = Wrap(i + 1, n))
            {
                float v = std::fabs(line(points[size_t(i)].x, points[size_t(i)].y));
                if (v > bestValue)
                {
                    bestValue = v;
                    best = i;
                }
                if (i == t)
                    break;
            }
            // The value is distance times chord length, so dividing it by the larger coefficient
            // gives the deviation along one axis; more than half a pixel forces a split. On the
            // chord (0, 0) to (4, 1), the point (2, 0) yields 2 against a limit of 2 and is
            // dropped.
            if (double(bestValue) > 0.5 * double(std::max(std::fabs(line.a), std::fabs(line.b))))
            {
                // Left half first: push the right half below it.
                spans.push_back({best, t});
                spans.push_back({f, best});
            }
            else
            {
                kept.push_back(t);
            }
        }
    }
}

// Turns a pixel staircase into straight edges, then moves each vertex by the offset. A first pass
// cuts the contour where it can no longer be one straight line; SplitContourSpan then refines each
// piece.
bool StraightenContour(std::vector<OutlinePoint>& points, float offset)
{
    const int n = int(points.size());
    if (n < 3)
        return false;
    std::vector<int> breaks{0};
    bool flags[8] = {};
    int direction = -1;
    for (int c = 0; c < n; c++)
    {
        int code = GetDirectionCode(points[size_t(c)], points[size_t(Wrap(c + 1, n))]);
        if (code == -1)
            continue;
        flags[code] = true;
        if (direction < 0)
        {
            direction = code;
            continue;
        }
        // A digitised straight line uses at most two neighbouring directions. Codes 1, 1, 2, 1
        // stay in one piece, whereas 1, 2, 0 is cut at the third step, even though both 2 and 0
        // neighbour 1.
        int set = 0;
        for (bool f : flags)
            set += f;
        bool neighbour = code == direction || code == (direction + 1) % 8 || code == (direction + 7) % 8;
        if (!neighbour || set >= 3)
        {
            std::fill(std::begin(flags), std::end(flags), false);
            direction = -1;
            // The cut is at the point where the offending step begins. That step is not recorded,
            // so the next one sets the new direction.
            breaks.push_back(c);
        }
    }
    std::vector<int> kept;
    for (size_t k = 0; k + 1 < breaks.size(); k++)
        SplitContourSpan(points, kept, breaks[k], breaks[k + 1]);
    // The last piece runs across the end of the array back to point 0, which closes the contour.
    SplitContourSpan(points, kept, breaks.back(), breaks.front());

    std::vector<OutlinePoint> straight;
    straight.reserve(kept.size());
    for (int i : kept)
        straight.push_back(points[size_t(i)]);
    points.swap(straight);
    // All normals are computed before any point moves; otherwise later ones would be measured
    // against neighbours already shifted. The offset is a distance along the bisector, so an
    // offset of 1 moves a square corner by about 0.71 on each axis. A positive offset grows solids
    // and shrinks holes.
    for (int i = 0; i < int(points.size()); i++)
        ComputeVertexNormal(points, i);
    for (OutlinePoint& p : points)
    {
        p.x += offset * p.normalX;
        p.y += offset * p.normalY;
    }
    return true;
}

void ComputeOutlineBounds(PolygonOutline& outline)
{
    float minX = FLT_MAX, minY = FLT_MAX, maxX = FLT_MIN, maxY = FLT_MIN;
    for (const OutlinePoint& p : outline.points)
    {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // Limits the box to the image, so a corner that the offset pushed to -0.7 still gives a bound
    // of 0, and clipping later cuts it back to there.
    auto clamp = [](float v, float hi) { return v < 0 ? 0 : v > hi ? hi : v; };
    outline.minX = clamp(minX, float(outline.imageWidth));
    outline.maxX = clamp(maxX, float(outline.imageWidth));
    outline.minY = clamp(minY, float(outline.imageHeight));
    outline.maxY = clamp(maxY, float(outline.imageHeight));
}

// The order matters: the bounds are measured on the straightened and offset points, and basePoints
// is the copy that SimplifyOutline starts from each time, so repeated runs do not add up.
void InitPolygonOutline(PolygonOutline& outline, const std::vector<OutlinePoint>& points, int width, int height, int32_t kind, float area, float offset)
{
    outline.imageWidth = width;
    outline.imageHeight = height;
    outline.kind = kind;
    outline.area = area;
    outline.minX = outline.minY = outline.maxX = outline.maxY = 0;
    outline.points = points;
    StraightenContour(outline.points, offset);
    ComputeOutlineBounds(outline);
    outline.basePoints = outline.points;
}

// ---- simplification ----

float ComputeAutomaticTolerance(const OutlineSet& set, float factor, float signedAreaSum)
{
    // Estimates the number of triangles: a simple polygon yields its point count minus 2, and a
    // hole is counted as 2.
    float n = 0;
    for (const PolygonOutline& o : set.outlines)
        n += o.kind == kOutlineHole ? 2.0f : float(int(o.points.size()) - 2);
    // No vertices to weigh the area by: nothing is simplified away.
    if (n == 0)
        return 0;
    // More area per triangle gives a lower tolerance. With the factor GenerateOutlines passes, a
    // doubled area of 20000 and one solid of 40 points give 1 - 8.138 / 38, about 0.79. With 4
    // points the result is negative and becomes 0.
    float t = 1.0f - factor * signedAreaSum / n;
    // Written as a negated comparison so that NaN also ends up as 0.
    if (!(t >= 0))
        return 0;
    return std::min(t, 1.0f);
}

// Decides how a vertex may be removed: 1 means it can simply be dropped, -1 that its neighbours
// must be shifted. Given the contour orientation, 1 marks a notch in a solid and -1 a protruding
// corner.
void ComputeVertexConvexity(PolygonOutline& outline, int k)
{
    std::vector<OutlinePoint>& pts = outline.points;
    const int n = int(pts.size());
    if (n < 3)
        return;
    OutlineLine line = LineFromPoints(pts[size_t(Wrap(k - 1, n))], pts[size_t(Wrap(k + 1, n))]);
    OutlinePoint& p = pts[size_t(Wrap(k, n))];
    float s = line(p.x, p.y);
    p.convexity = s > 0 ? 1 : s < 0 ? -1 : (line.negative ? 1 : -1);
}

// Cost of dropping the vertex and joining its neighbours: twice the area of the triangle they
// form. A negative value would mean cutting into the shape, so it is refused with a cost of -1.
bool ComputeCollapseCost(PolygonOutline& outline, int k)
{
    std::vector<OutlinePoint>& pts = outline.points;
    const int n = int(pts.size());
    if (n < 3)
        return false;
    const OutlinePoint& P = pts[size_t(Wrap(k - 1, n))];
    const OutlinePoint& Q = pts[size_t(Wrap(k + 1, n))];
    OutlinePoint& C = pts[size_t(Wrap(k, n))];
    float c = Cross(Q.x - P.x, Q.y - P.y, C.x - P.x, C.y - P.y);
    C.shift = 0;
    if (c >= 0)
    {
        C.cost = c;
        return true;
    }
    C.cost = -1;
    return false;
}

// Cost of removing a protruding vertex by sliding both neighbours along their normals until the
// new edge passes through it, so that the shape is covered, not cut. It needs five distinct points
// and up-to-date normals on both neighbours. With fewer points the old cost stays; any refusal
// sets it to -1.
bool ComputeShiftCost(PolygonOutline& outline, int k)
{
    std::vector<OutlinePoint>& pts = outline.points;
    const int n = int(pts.size());
    if (n < 5)
        return false;
    const OutlinePoint& P2 = pts[size_t(Wrap(k - 2, n))];
    const OutlinePoint& P = pts[size_t(Wrap(k - 1, n))];
    const OutlinePoint& Q = pts[size_t(Wrap(k + 1, n))];
    const OutlinePoint& Q2 = pts[size_t(Wrap(k + 2, n))];
    OutlinePoint& C = pts[size_t(Wrap(k, n))];
    auto refuse = [&](bool result) {
        C.cost = -1;
        C.shift = 0;
        return result;
    };

    // Normals that point apart, or that are (nearly) perpendicular or parallel, give no shift.
    float m = P.normalX * Q.normalX + P.normalY * Q.normalY;
    // The tolerance is ten representable floats on either side of 1 and above 0, not a fixed
    // distance.
    uint32_t bits = FloatBits(m);
    bool nearZero = m == 0 || (m > 0 && bits <= 10u);
    uint32_t one = FloatBits(1.0f);
    bool nearOne = (bits > one ? bits - one : one - bits) <= 10u && m > 0;
    if (m < 0 || nearZero || nearOne)
        return refuse(true);

    // C lies on the shifted edge when A*E*E - B*E + K = 0, where E is the shift distance.
    float A = Q.normalX * P.normalY - Q.normalY * P.normalX;
    float B = Cross(Q.normalX - P.normalX, Q.normalY - P.normalY, C.x - P.x, C.y - P.y) + Cross(P.x - Q.x, P.y - Q.y, P.normalX, P.normalY);
    float K = Cross(P.x - Q.x, P.y - Q.y, C.x - P.x, C.y - P.y);
    float E;
    // With an almost vanishing quadratic term, the equation is solved as a linear one, E = K / B.
    // This also avoids dividing by A below.
    if (std::fabs(A) < 1e-5f)
    {
        if (std::fabs(B) <= 1e-5f)
            return refuse(false);
        E = std::max(K / B, -1.0f);
    }
    else
    {
        float D = B * B - 4 * A * K;
        if (D < 0)
            return refuse(false);
        float G = (B + std::sqrt(D)) * (0.5f / A);
        float H = (B - std::sqrt(D)) * (0.5f / A);
        // Takes the smaller shift if both roots are positive, otherwise the larger root, which the
        // test below rejects if it is negative.
        E = (G > 0 && H > 0) ? std::min(G, H) : std::max(G, H);
    }
    if ((E < 0) || std::isnan(E))
        return refuse(false);

    float px = P.x + E * P.normalX, py = P.y + E * P.normalY;
    float qx = Q.x + E * Q.normalX, qy = Q.y + E * Q.normalY;
    // Twice the area added by the shift: four triangles between the old edges and the new ones,
    // two on each side of C.
    C.cost = Cross(C.x - px, C.y - py, P.x - px, P.y - py) + Cross(px - P2.x, py - P2.y, P.x - P2.x, P.y - P2.y) +
             Cross(qx - C.x, qy - C.y, Q.x - C.x, Q.y - C.y) + Cross(Q2.x - qx, Q2.y - qy, Q.x - qx, Q.y - qy);
    C.shift = E;
    return true;
}

// Picks the vertex with the least cost plus inherited error. Negative and NaN costs are skipped,
// ties go to the lower index, and -1 means no vertex can be removed.
int32_t FindCheapestVertex(const PolygonOutline& outline)
{
    int32_t best = -1;
    float bestValue = FLT_MAX;
    for (size_t i = 0; i < outline.points.size(); i++)
    {
        const OutlinePoint& p = outline.points[i];
        if (!(p.cost >= 0))
            continue;
        float v = p.cost + p.error;
        if (v < bestValue)
        {
            bestValue = v;
            best = int32_t(i);
        }
    }
    return best;
}

// Tests a planned edge against all the current ones. Touching counts as crossing, since both
// parameters may be exactly 0 or 1; parallel edges are skipped.
bool SegmentCrossesOutline(const PolygonOutline& outline, float x1, float y1, float x2, float y2)
{
    const std::vector<OutlinePoint>& pts = outline.points;
    const size_t n = pts.size();
    for (size_t i = 0; i < n; i++)
    {
        const OutlinePoint& a = pts[i];
        const OutlinePoint& b = pts[(i + 1) % n];
        // Edges that share an end with the segment meet it there by design. The comparison is
        // exact, so callers must pass unmodified coordinates for shared points.
        if ((x1 == a.x && y1 == a.y) || (x2 == b.x && y2 == b.y) || (x2 == a.x && y2 == a.y) || (x1 == b.x && y1 == b.y))
            continue;
        float ex = b.x - a.x, ey = b.y - a.y;
        float numA = ex * (y1 - a.y) - ey * (x1 - a.x);
        float numB = (x2 - x1) * (y1 - a.y) - (y2 - y1) * (x1 - a.x);
        float den = ey * (x2 - x1) - ex * (y2 - y1);
        double dA = numA, dB = numB, dD = den;
        if (std::fabs(dA) < 1e-5 && std::fabs(dB) < 1e-5 && std::fabs(dD) < 1e-5)
            continue;
        if (std::fabs(dD) < 1e-5)
            continue;
        double ua = dA / dD, ub = dB / dD;
        if (ua >= 0 && ua <= 1 && ub >= 0 && ub <= 1)
            return true;
    }
    return false;
}

// Removes one vertex and queues in outline.pending those whose normals and costs must be
// recomputed. Below five points it does nothing, so four always remain.
bool CollapseCheapestVertex(PolygonOutline& outline)
{
    std::vector<OutlinePoint>& pts = outline.points;
    const int n = int(pts.size());
    if (n < 5)
        return false;
    // Each rejected vertex gets a cost of -1 and is not picked again, so after at most n
    // rejections the search finds nothing.
    for (int attempt = 0; attempt < n + 1; attempt++)
    {
        int v = FindCheapestVertex(outline);
        if (v < 0)
            return false;
        OutlinePoint& C = pts[size_t(v)];
        OutlinePoint& P = pts[size_t(Wrap(v - 1, n))];
        OutlinePoint& Q = pts[size_t(Wrap(v + 1, n))];
        if (C.convexity >= 1)
        {
            if (SegmentCrossesOutline(outline, P.x, P.y, Q.x, Q.y))
            {
                C.cost = -1;
                continue;
            }
            // The neighbours inherit the cost, which makes further removals in the same place
            // dearer and spreads the simplification around the outline.
            P.error += C.cost;
            Q.error += C.cost;
            outline.pending.push_back(Wrap(v - 1, n));
            outline.pending.push_back(Wrap(v + 1, n));
        }
        else
        {
            const OutlinePoint& P2 = pts[size_t(Wrap(v - 2, n))];
            const OutlinePoint& Q2 = pts[size_t(Wrap(v + 2, n))];
            float E = C.shift;
            float px = P.x + E * P.normalX, py = P.y + E * P.normalY;
            float qx = Q.x + E * Q.normalX, qy = Q.y + E * Q.normalY;
            if (SegmentCrossesOutline(outline, P2.x, P2.y, px, py) || SegmentCrossesOutline(outline, px, py, qx, qy) ||
                SegmentCrossesOutline(outline, qx, qy, Q2.x, Q2.y))
            {
                C.cost = -1;
                continue;
            }
            P.x = px;
            P.y = py;
            Q.x = qx;
            Q.y = qy;
            P.error += C.cost;
            Q.error += C.cost;
            // Both neighbours have moved, so the edges of the points beyond them changed as well,
            // and four vertices need an update instead of two.
            outline.pending.push_back(Wrap(v - 2, n));
            outline.pending.push_back(Wrap(v - 1, n));
            outline.pending.push_back(Wrap(v + 1, n));
            outline.pending.push_back(Wrap(v + 2, n));
        }
        pts.erase(pts.begin() + v);
        // The queued indices refer to the array before the erase. Removing vertex 0 of 6 queues 5
        // and 1, which become 4 and 0.
        for (int32_t& i : outline.pending)
            if (i > v)
                i--;
        return true;
    }
    return false;
}

// Among equally distant points the last one wins, because the comparison is >=. An empty outline
// gives -1.
int32_t FindFarthestPoint(const PolygonOutline& outline, int index)
{
    const std::vector<OutlinePoint>& pts = outline.points;
    if (pts.empty())
        return -1;
    const OutlinePoint& from = pts[size_t(Wrap(index, int(pts.size())))];
    int32_t best = -1;
    float bestDistance = -1;
    for (size_t i = 0; i < pts.size(); i++)
    {
        float dx = pts[i].x - from.x, dy = pts[i].y - from.y;
        float d = std::sqrt(dx * dx + dy * dy);
        if (d >= bestDistance)
        {
            bestDistance = d;
            best = int32_t(i);
        }
    }
    return best;
}

namespace
{
    struct OutlineSpan
    {
        int32_t from, to, farthest, length;
    };

    // Finds the point farthest from the segment, walking forward with wrap-around and leaving out
    // the end. Distances are to the segment, not to the endless line, so points beyond either end
    // are measured from that end. If both ends coincide, the projection is 0 and takes the first
    // branch, which avoids dividing by zero.
    OutlineSpan FindFarthestOnSpan(const std::vector<OutlinePoint>& pts, int from, int to)
    {
        OutlineSpan span{from, to, -1, 0};
        if (from == to)
            return span;
        const int n = int(pts.size());
        const OutlinePoint& a = pts[size_t(from)];
        const OutlinePoint& b = pts[size_t(to)];
        float cx = b.x - a.x, cy = b.y - a.y;
        float chord2 = cx * cx + cy * cy;
        float best = -1;
        for (int p = from; p != to; p = Wrap(p + 1, n))
        {
            const OutlinePoint& q = pts[size_t(p)];
            float proj = (q.x - a.x) * cx + (q.y - a.y) * cy;
            float dx, dy;
            if (proj <= 0)
            {
                dx = q.x - a.x;
                dy = q.y - a.y;
            }
            else if (proj >= chord2)
            {
                dx = q.x - b.x;
                dy = q.y - b.y;
            }
            else
            {
                float u = proj / chord2;
                dx = q.x - (a.x + u * cx);
                dy = q.y - (a.y + u * cy);
            }
            float d = std::sqrt(dx * dx + dy * dy);
            if (d >= best)
            {
                best = d;
                span.farthest = p;
            }
            span.length++;
        }
        return span;
    }

    // Adds detail to two far-apart points until about the target number are kept. It marks indices
    // and copies from basePoints, so points must still match basePoints one to one.
    void RefineFromFarthestPoints(PolygonOutline& outline, int target)
    {
        const std::vector<OutlinePoint>& pts = outline.points;
        const int n = int(pts.size());
        int a = FindFarthestPoint(outline, 0);
        int b = FindFarthestPoint(outline, a);
        // The span with the most points is refined first, not the one with the largest deviation.
        auto byLength = [](const OutlineSpan& l, const OutlineSpan& r) { return l.length < r.length; };
        std::vector<OutlineSpan> heap;
        auto push = [&](const OutlineSpan& s) {
            if (s.farthest < 0)
                return;
            heap.push_back(s);
            std::push_heap(heap.begin(), heap.end(), byLength);
        };
        push(FindFarthestOnSpan(pts, a, b));
        push(FindFarthestOnSpan(pts, b, a));
        std::vector<bool> keep(size_t(n), false);
        keep[size_t(a)] = keep[size_t(b)] = true;
        // The two starting points are already counted: a target of 10 leaves 8 to add, and at
        // least 2 are always added. Each popped span uses one up, even if it names a point already
        // kept, so the loop ends.
        int remaining = std::max(target, 4) - 2;
        while (!heap.empty())
        {
            std::pop_heap(heap.begin(), heap.end(), byLength);
            OutlineSpan s = heap.back();
            heap.pop_back();
            keep[size_t(s.farthest)] = true;
            if (--remaining <= 0)
                break;
            push(FindFarthestOnSpan(pts, s.from, s.farthest));
            push(FindFarthestOnSpan(pts, s.farthest, s.to));
        }
        std::vector<OutlinePoint> kept;
        for (int i = 0; i < n; i++)
            if (keep[size_t(i)])
                kept.push_back(outline.basePoints[size_t(i)]);
        outline.points.swap(kept);
    }
}

// Rebuilds points from basePoints on every call. The area-driven method removes one vertex per
// round; any other method value picks points by distance and does not clip.
void SimplifyOutline(PolygonOutline& outline, float tolerance, int32_t method)
{
    outline.points = outline.basePoints;
    const int n = int(outline.points.size());
    float t = tolerance < 0 ? 0 : std::min(tolerance, 1.0f);
    if (n < 5)
    {
        if (method == kOutlineAreaDriven && outline.kind == kOutlineSolid)
            ClipOutlineToBounds(outline);
        return;
    }
    // The tolerance is the share of points to remove: 40 points at 0.25 give a target of 30.
    int target = int(float(n) * (1.0f - t));
    if (method != kOutlineAreaDriven)
    {
        RefineFromFarthestPoints(outline, target);
        return;
    }

    target = std::max(target, 5);
    outline.pending.clear();
    for (int i = 0; i < n; i++)
        outline.pending.push_back(i);
    int startCount;
    do
    {
        // Taken before the removal, so a round that starts at exactly the target still removes one
        // more: a target of 30 ends at 29 if no removal is refused.
        startCount = int(outline.points.size());
        for (int32_t i : outline.pending)
        {
            ComputeVertexNormal(outline.points, i);
            ComputeVertexConvexity(outline, i);
        }
        // A separate loop, because the shift cost reads the neighbours' normals and these must all
        // be fresh first.
        for (int32_t i : outline.pending)
        {
            if (outline.points[size_t(Wrap(i, int(outline.points.size())))].convexity >= 1)
                ComputeCollapseCost(outline, i);
            else
                ComputeShiftCost(outline, i);
        }
        outline.pending.clear();
        if (!CollapseCheapestVertex(outline))
            break;
    } while (startCount > target);
    outline.pending.clear();
    // Shifting moves vertices outwards, so a solid may now reach past its bounds and is cut back
    // to them.
    if (outline.kind == kOutlineSolid)
        ClipOutlineToBounds(outline);
}

// ---- clipping ----

bool IsInsideBoundsEdge(const PolygonOutline& outline, float x, float y, int edge)
{
    // Points exactly on the bound count as inside, so vertices already there survive clipping.
    switch (edge)
    {
        case kBoundsMinX: return x >= outline.minX;
        case kBoundsMaxX: return x <= outline.maxX;
        case kBoundsMaxY: return y <= outline.maxY;
        case kBoundsMinY: return y >= outline.minY;
        default: return false;
    }
}

OutlinePoint IntersectBoundsEdge(const PolygonOutline& outline, float x1, float y1, float x2, float y2, int edge)
{
    OutlinePoint p;
    float slope = (y2 - y1) / (x2 - x1);
    double intercept = double(y1) - double(x1) * slope;
    auto onX = [&](float bound) {
        p.x = bound;
        p.y = float(slope * double(bound) + intercept);
    };
    auto onY = [&](float bound) {
        p.y = bound;
        // A vertical segment has an infinite slope and keeps its x. The x bounds need no such
        // case: a segment crossing one has two different x values.
        p.x = std::isfinite(slope) ? float((double(bound) - intercept) / slope) : x1;
    };
    switch (edge)
    {
        case kBoundsMinX: onX(outline.minX); break;
        case kBoundsMaxX: onX(outline.maxX); break;
        case kBoundsMaxY: onY(outline.maxY); break;
        case kBoundsMinY: onY(outline.minY); break;
        default:
            p.x = x1;
            p.y = y1;
            break;
    }
    return p;
}

// Cuts the polygon along one bound in the manner of Sutherland-Hodgman. For each edge it emits the
// end if that is inside, preceded by the crossing when the edge enters; an edge that leaves emits
// only the crossing.
void ClipOutlineEdge(PolygonOutline& outline, int edge)
{
    const std::vector<OutlinePoint>& pts = outline.points;
    const size_t n = pts.size();
    std::vector<OutlinePoint> out;
    for (size_t i = 0; i < n; i++)
    {
        const OutlinePoint& c = pts[i];
        const OutlinePoint& q = pts[(i + 1) % n];
        bool qInside = IsInsideBoundsEdge(outline, q.x, q.y, edge);
        bool cInside = IsInsideBoundsEdge(outline, c.x, c.y, edge);
        if (qInside)
        {
            // The inside point is passed first here and below, so an edge gives the same crossing
            // whichever way it runs.
            if (!cInside)
                out.push_back(IntersectBoundsEdge(outline, q.x, q.y, c.x, c.y, edge));
            // Only the position is carried over; normal, cost and error start afresh.
            OutlinePoint kept;
            kept.x = q.x;
            kept.y = q.y;
            out.push_back(kept);
        }
        else if (cInside)
        {
            out.push_back(IntersectBoundsEdge(outline, c.x, c.y, q.x, q.y, edge));
        }
    }
    outline.points.swap(out);
}

// Each pass works on the result of the one before, so corners outside two bounds are handled
// without a special case.
void ClipOutlineToBounds(PolygonOutline& outline)
{
    for (int edge : {kBoundsMinX, kBoundsMaxX, kBoundsMinY, kBoundsMaxY})
        ClipOutlineEdge(outline, edge);
}

// ---- the driver, triangulation and bounds ----

void GenerateOutlines(OutlineSet& set, const uint8_t* pixels, int width, int height, float tolerance, uint32_t alphaTolerance,
                      int32_t detectHoles, int32_t extrude, float offset, int32_t method)
{
    // Both grids start out equal, but tracing uses up the work grid, while the reference keeps the
    // original shape for telling solids from holes.
    set.outlines.clear();
    CreatePixelGrid(set.reference, pixels, width, height, alphaTolerance, extrude);
    CreatePixelGrid(set.work, pixels, width, height, alphaTolerance, extrude);

    float signedSum = 0;
    std::vector<OutlinePoint> points;
    int32_t kind;
    float area;
    while (TraceNextContour(set, points, kind, area))
    {
        // Holes are reported only for a value of exactly 1. A skipped hole has already been
        // inverted in the work grid, so islands inside it are still found.
        if (kind == kOutlineHole && detectHoles != 1)
            continue;
        // In automatic mode small holes are left filled. As area is doubled, the limit is an
        // eighth of the image: 1250 of the 10000 pixels in a 100 by 100 image.
        if (kind == kOutlineHole && tolerance < 0 && area < float(width) * float(height) * 0.25f)
            continue;
        set.outlines.emplace_back();
        InitPolygonOutline(set.outlines.back(), points, width, height, kind, area, offset);
        signedSum += kind == kOutlineSolid ? area : -area;
    }
    // Has to wait until all outlines exist and none is simplified, since it weighs their total
    // area against their point counts.
    if (tolerance < 0)
        tolerance = ComputeAutomaticTolerance(set, 4.0690103e-4f, signedSum);
    for (PolygonOutline& o : set.outlines)
        SimplifyOutline(o, tolerance, method);
    // Snapping to whole pixels is the last step; doing it earlier would disturb the costs and
    // crossing tests.
    for (PolygonOutline& o : set.outlines)
        for (OutlinePoint& p : o.points)
        {
            p.x = std::floor(p.x + 0.5f);
            p.y = std::floor(p.y + 0.5f);
        }
}

namespace
{
    struct CornerKey
    {
        float x, y;
        bool operator==(const CornerKey& o) const { return x == o.x && y == o.y; }
    };
    struct CornerHash
    {
        // Hashing the bits is only valid if equal keys have equal bits, which -0 and 0 do not. The
        // keys come from floor(v + 0.5), which never yields -0.
        size_t operator()(const CornerKey& k) const { return std::hash<uint64_t>()((uint64_t(FloatBits(k.x)) << 32) | FloatBits(k.y)); }
    };
}

// Turns all outlines into one indexed triangle list. Without outlines it returns before clearing,
// so the caller's vectors keep their content.
void TriangulateOutlines(const OutlineSet& set, std::vector<Vector2f>& vertices, std::vector<int32_t>& indices)
{
    if (set.outlines.empty())
        return;
    vertices.clear();
    indices.clear();
    PolygonTessellatorState* tess = PolygonTessellator::Create();
    if (!tess)
        return;
    // The tessellator steps through the points by the size of OutlinePoint and reads two floats
    // from each, so y must directly follow x in that struct.
    for (const PolygonOutline& o : set.outlines)
        if (!o.points.empty())
            PolygonTessellator::AddContour(tess, 2, &o.points[0].x, int(sizeof(OutlinePoint)), int(o.points.size()));
    // Holes run opposite to solids, so their windings cancel to 0 inside a hole and the non-zero
    // rule leaves it empty.
    if (PolygonTessellator::Tessellate(tess, kTessWindingNonZero, kTessPolygons, 3, 2, nullptr))
    {
        const float* v = PolygonTessellator::GetVertices(tess);
        const int* e = PolygonTessellator::GetElements(tess);
        const int count = PolygonTessellator::GetElementCount(tess);
        // Snapped corners are whole numbers: equal corners (within 1e-5) are exactly equal.
        std::unordered_map<CornerKey, int32_t, CornerHash> known;
        for (int i = 0; i < count * 3; i++)
        {
            int index = e[i];
            // The tessellator marks unused corner slots with a negative index.
            if (index < 0)
                continue;
            // Vertices the tessellator adds at crossings may be fractional, so they are snapped
            // like the outline points before being merged.
            CornerKey key{std::floor(v[index * 2] + 0.5f), std::floor(v[index * 2 + 1] + 0.5f)};
            auto found = known.find(key);
            if (found == known.end())
            {
                found = known.emplace(key, int32_t(vertices.size())).first;
                vertices.push_back(Vector2f(key.x, key.y));
            }
            indices.push_back(found->second);
        }
    }
    PolygonTessellator::Destroy(tess);
}

// Writes x, y, width and height of the box around all outlines. It joins the stored bounds, which
// were taken before simplification and limited to the image. With no outlines, rect is left
// untouched.
bool GetOutlinesBounds(const OutlineSet& set, float rect[4])
{
    if (set.outlines.empty())
        return false;
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (const PolygonOutline& o : set.outlines)
    {
        minX = std::min(minX, o.minX);
        minY = std::min(minY, o.minY);
        maxX = std::max(maxX, o.maxX);
        maxY = std::max(maxY, o.maxY);
    }
    rect[0] = minX;
    rect[1] = minY;
    rect[2] = maxX - minX;
    rect[3] = maxY - minY;
    return true;
}
