/*
 * Runs path searches, straight paths, rays and position queries on small baked grids whose answers
 * can be worked out by hand. Fixture owns a mesh with a query on it, finds polygons by position
 * and wraps the three calls of a search: begin, continue, end. Cells are one unit wide and, except
 * in a tile baked as columns, one polygon each, so path lengths can be counted in cells. The last
 * test has no fixed answers: it compares two ways of stepping the same search on a random grid.
 */
#include "navigation/runtime/MeshQuery.h"
#include "navigation/tests/NavTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace
{
struct QueryDeleter
{
    void operator()(dtMeshQuery* q) const { dtDestroyMeshQuery(q); }
};
using QueryPtr = std::unique_ptr<dtMeshQuery, QueryDeleter>;

struct Fixture
{
    // Declared before the query because the query is created from it; members are also destroyed
    // in reverse order, so the query goes before its mesh.
    MeshPtr mesh;
    QueryPtr query;
    dtAreaFilter filter;

    // nodes limits how many search nodes the query can hold; the tests of that limit pass very
    // small numbers.
    explicit Fixture(const NavBakeGrid& g, int nodes = 2048) : mesh(MeshFromGrid(g)), query(dtCreateMeshQuery(mesh.get(), nodes)) {}

    // Gives the polygon under a point, or 0 where there is none. The box reaches 10 up and down,
    // so the height of the ramp does not matter, and only 0.1 sideways, so a point well inside a
    // cell cannot pick up a neighbour.
    dtPolyReference PolyAt(float x, float z) const
    {
        const float c[3] = {x, 0, z}, ext[3] = {0.1f, 10, 0.1f};
        float p[3];
        return query->FindClosestPoly(c, ext, &filter, p);
    }

    // Returns the result of the step that ended the search. If the beginning fails, path is left
    // as it was; otherwise it is cut to the polygons found.
    dtResult Search(float sx, float sz, float gx, float gz, std::vector<dtPolyReference>& path, int maxPath = 256)
    {
        const float s[3] = {sx, 0, sz}, g[3] = {gx, 0, gz};
        dtResult r = query->BeginPathSearch(PolyAt(sx, sz), PolyAt(gx, gz), s, g, &filter);
        if (dtFailed(r))
            return r;
        // The iteration limit is far above what these grids need, so one call finishes the search.
        // Its result is not looked at, as EndPathSearch reports the outcome.
        query->ContinuePathSearch(100000, nullptr);
        path.resize(maxPath);
        int n = 0;
        r = query->EndPathSearch(path.data(), &n, maxPath);
        path.resize(n);
        return r;
    }
};

// A ramp rising 0.1 per unit along x.
NavBakeGrid Ramp(int cx, int cz, int tileCells)
{
    // The height depends on x alone, so the tests expect 0.05 at x = 0.5 and 0.35 at x = 3.5.
    NavBakeGrid g = FlatGrid(cx, cz, tileCells);
    g.height = [](float x, float) { return 0.1f * x; };
    return g;
}

// Column x = 0 and row z = 3 of a 4 x 4 grid.
NavBakeGrid LCorridor()
{
    // Seven cells stay walkable, 4 + 4 - 1 for the shared one, and the inner corner of the walls
    // is at x = 1, z = 3. Area -1 makes a cell a hole.
    NavBakeGrid g = Ramp(4, 4, 4);
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x)
            g.area[x + z * 4] = (x == 0 || z == 3) ? 0 : -1;
    return g;
}
}  // namespace

TEST(NavQuery, APathCrossesBothTileBorders)
{
    Fixture f(Ramp(8, 8, 4));
    std::vector<dtPolyReference> path;
    ASSERT_EQ(kDtSuccess, f.Search(0.5f, 0.5f, 7.5f, 7.5f, path));
    // Cells are linked across their edges and not their corners, so going from cell (0, 0) to (7,
    // 7) takes at least 7 + 7 steps, which is 15 polygons.
    ASSERT_GE(path.size(), 15u);
    EXPECT_EQ(f.PolyAt(0.5f, 0.5f), path.front());
    EXPECT_EQ(f.PolyAt(7.5f, 7.5f), path.back());
    EXPECT_EQ(0u, f.mesh->DecodeTile(path.front()));
    EXPECT_EQ(3u, f.mesh->DecodeTile(path.back()));
    // Each polygon must share a portal with the one before it, also where the path changes tiles.
    for (size_t i = 1; i < path.size(); ++i)
    {
        float l[3], r[3];
        EXPECT_EQ(kDtSuccess, f.query->GetPortal(path[i - 1], path[i], l, r, nullptr, nullptr)) << i;
    }

    // Both points lie in cell (2, 2), so the corridor is that one polygon.
    ASSERT_EQ(kDtSuccess, f.Search(2.5f, 2.5f, 2.6f, 2.4f, path));
    ASSERT_EQ(1u, path.size());
}

// A 5 x 3 flat grid whose middle cell is of area 1: the search pays each polygon's cost for the
// way across it, so at cost 1 the straight row through the cell is the path and at cost 50 the
// path goes around it.
TEST(NavQuery, ASearchPaysEachPolygonsAreaCost)
{
    NavBakeGrid g = FlatGrid(5, 3, 5);
    // Cells are stored row by row, so this is x = 2, z = 1, on the straight line between start and
    // goal.
    g.area[2 + 1 * 5] = 1;
    const struct
    {
        float cost;
        bool crossesTheMiddle;
    } cases[] = {{1.0f, true}, {50.0f, false}};
    for (const auto& c : cases)
    {
        Fixture f(g);
        // Crossing the cell is about one unit long, so at cost 50 it adds some 50 to the path,
        // while the way round adds only a few units.
        f.filter.areaCost[1] = c.cost;
        std::vector<dtPolyReference> path;
        ASSERT_EQ(kDtSuccess, f.Search(0.5f, 1.5f, 4.5f, 1.5f, path)) << c.cost;
        EXPECT_EQ(f.PolyAt(4.5f, 1.5f), path.back()) << c.cost;
        const dtPolyReference middle = f.PolyAt(2.5f, 1.5f);
        EXPECT_EQ(c.crossesTheMiddle, std::find(path.begin(), path.end(), middle) != path.end()) << c.cost;
        if (c.crossesTheMiddle)
        {
            // The straight row has one polygon for each x from 0 to 4.
            EXPECT_EQ(5u, path.size());
        }
    }
}

TEST(NavQuery, BadStartsFail)
{
    Fixture f(Ramp(4, 4, 4));
    const float p[3] = {0.5f, 0, 0.5f};
    const dtPolyReference a = f.PolyAt(0.5f, 0.5f);
    // Reference 0 and a + 100, which names none of the 16 polygons, give a different result from
    // the valid references that the filter rejects below.
    EXPECT_EQ((dtResult)0x80000008, f.query->BeginPathSearch(0, a, p, p, &f.filter));
    EXPECT_EQ((dtResult)0x80000008, f.query->BeginPathSearch(a, a + 100, p, p, &f.filter));
    dtAreaFilter none;
    // An empty mask lets no area through, so even the start polygon is refused.
    none.includeMask = 0;
    EXPECT_EQ((dtResult)0x80000000, f.query->BeginPathSearch(a, f.PolyAt(3.5f, 3.5f), p, p, &none));
    dtPolyReference path[4];
    // Starts at -1 to show that EndPathSearch writes 0 even when it fails. It fails because none
    // of the beginnings above succeeded.
    int n = -1;
    EXPECT_EQ(kDtFailure, f.query->EndPathSearch(path, &n, 4));
    EXPECT_EQ(0, n);
}

// The wall cuts off columns 6 and 7, so the search runs out of polygons before it reaches the goal
// at x = 7.5. The closest it can get is cell (4, 2), in the goal's own row, and the result is
// still a success, marked as partial.
TEST(NavQuery, AnEmptiedHeapGivesThePartialCorridorToTheClosestNode)
{
    NavBakeGrid g = Ramp(8, 4, 4);
    for (int z = 0; z < 4; ++z)
        g.area[5 + z * 8] = -1;  // a wall of cells at x = 5
    Fixture f(g);
    std::vector<dtPolyReference> path;
    const dtResult r = f.Search(0.5f, 0.5f, 7.5f, 2.5f, path);
    EXPECT_EQ(kDtSuccess | kDtPartialResult, r);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(f.PolyAt(4.5f, 2.5f), path.back());
    EXPECT_EQ(f.PolyAt(0.5f, 0.5f), path.front());
}

TEST(NavQuery, BufferAndNodeLimits)
{
    Fixture f(Ramp(8, 1, 8));
    std::vector<dtPolyReference> path;
    // A path that exactly fills the buffer is reported as too small as well: all eight polygons
    // come back with a maximum of 8, but only 9 gives plain success.
    EXPECT_EQ(kDtSuccess | kDtBufferTooSmall, f.Search(0.5f, 0.5f, 7.5f, 0.5f, path, 8));
    EXPECT_EQ(8u, path.size());
    EXPECT_EQ(kDtSuccess, f.Search(0.5f, 0.5f, 7.5f, 0.5f, path, 9));
    EXPECT_EQ(8u, path.size());
    EXPECT_EQ(kDtSuccess | kDtBufferTooSmall, f.Search(0.5f, 0.5f, 7.5f, 0.5f, path, 3));
    EXPECT_EQ(3u, path.size());

    // Four nodes: the fifth polygon finds no node; the corridor ends at the closest node held.
    Fixture small(Ramp(8, 1, 8), 4);
    EXPECT_EQ(1, small.query->GetMainNodes().Buckets());
    const dtResult r = small.Search(0.5f, 0.5f, 7.5f, 0.5f, path);
    // Running out of nodes is not a failure: the corridor over the four polygons held comes back,
    // marked with both details.
    EXPECT_TRUE(dtSucceeded(r));
    EXPECT_EQ(kDtOutOfNodes | kDtPartialResult, r & kDtDetailMask);
    EXPECT_EQ(4u, path.size());
    Fixture tiny(Ramp(8, 1, 8), 2);
    // The bucket count does not drop below one, even with only two nodes.
    EXPECT_EQ(1, tiny.query->GetMainNodes().Buckets());
}

TEST(NavQuery, EndNearWithNoVisitedPolygonLeavesTheSearch)
{
    Fixture f(Ramp(8, 1, 8));
    const float s[3] = {0.5f, 0, 0.5f}, g[3] = {7.5f, 0, 0.5f};
    ASSERT_EQ(kDtInProgress, f.query->BeginPathSearch(f.PolyAt(0.5f, 0.5f), f.PolyAt(7.5f, 0.5f), s, g, &f.filter));
    // Two iterations get only a little way along the row, so the polygon at x = 6.5 has not been
    // visited.
    f.query->ContinuePathSearch(2, nullptr);
    const dtPolyReference far[1] = {f.PolyAt(6.5f, 0.5f)};
    dtPolyReference path[16];
    int n = -1;
    // The failure must not end the search, since the next call takes a corridor from the same one.
    EXPECT_EQ(kDtFailure, f.query->EndPathSearchNear(far, 1, path, &n, 16));
    const dtPolyReference near[2] = {f.PolyAt(0.5f, 0.5f), f.PolyAt(1.5f, 0.5f)};
    EXPECT_EQ(kDtSuccess, f.query->EndPathSearchNear(near, 2, path, &n, 16));
    // Of the two polygons offered, the corridor runs to the further one and includes the start.
    EXPECT_EQ(2, n);
    EXPECT_EQ(near[1], path[1]);
}

// The corridor bends round the corner at (1, 3), so the shortest line is start, corner, end, with
// the corner at the ramp's height 0.1 * 1.
TEST(NavQuery, AnLCorridorsStraightPathTurnsAtTheWallCorner)
{
    Fixture f(LCorridor());
    std::vector<dtPolyReference> path;
    ASSERT_EQ(kDtSuccess, f.Search(0.5f, 0.5f, 3.5f, 3.5f, path));
    ASSERT_EQ(7u, path.size());
    const float s[3] = {0.5f, 0.05f, 0.5f}, e[3] = {3.5f, 0.35f, 3.5f};
    float pts[8 * 3];
    uint8_t flags[8];
    dtPolyReference refs[8];
    int n = 0;
    ASSERT_EQ(kDtSuccess, f.query->BuildStraightPath(s, e, path.data(), (int)path.size(), pts, flags, refs, &n, 8));
    ASSERT_EQ(3, n);
    // Here 1 marks the start, 2 the end and 0 a corner in between. The end has reference 0, as no
    // further polygon is entered there.
    EXPECT_EQ(1, flags[0]);
    EXPECT_EQ(0, flags[1]);
    EXPECT_EQ(2, flags[2]);
    EXPECT_EQ(1.0f, pts[3]);
    EXPECT_EQ(3.0f, pts[5]);
    EXPECT_FLOAT_EQ(0.1f, pts[4]);
    EXPECT_EQ(0u, refs[2]);
    EXPECT_EQ(path[0], refs[0]);

    // Cut at the maximum.
    ASSERT_EQ(kDtSuccess | kDtBufferTooSmall,
              f.query->BuildStraightPath(s, e, path.data(), (int)path.size(), pts, flags, refs, &n, 2));
    // The two points kept are the start and the corner; the end is what falls away.
    EXPECT_EQ(2, n);
    // One polygon: start and end.
    ASSERT_EQ(kDtSuccess, f.query->BuildStraightPath(s, s, path.data(), 1, pts, flags, refs, &n, 8));
    // Start and end are the same point here, so only one is written and it carries the end mark.
    EXPECT_EQ(1, n);
    EXPECT_EQ(2, flags[0]);
}

TEST(NavQuery, Rays)
{
    Fixture f(LCorridor());
    const dtPolyReference start = f.PolyAt(0.5f, 0.5f);
    float t, hit[3], normal[3];
    dtPolyReference visited[8];
    int n = 0;
    const float a[3] = {0.2f, 0, 0.2f}, b[3] = {0.8f, 0, 0.7f};
    ASSERT_EQ(kDtSuccess, f.query->CastRay(start, a, b, &f.filter, &t, hit, normal, visited, &n, 8));
    // The largest float means that the ray reached its end without meeting a wall; the start
    // polygon still counts as visited.
    EXPECT_EQ(3.4028235e38f, t);
    EXPECT_EQ(1, n);

    const float c[3] = {0.5f, 0, 0.5f}, d[3] = {2.5f, 0, 0.5f};
    ASSERT_EQ(kDtSuccess, f.query->CastRay(start, c, d, &f.filter, &t, hit, normal, visited, &n, 8));
    // The ray is 2 long and meets the wall at x = 1 after 0.5, so t is 0.25. The normal points
    // back towards the start.
    EXPECT_FLOAT_EQ(0.25f, t);
    EXPECT_FLOAT_EQ(-1.0f, normal[0]);
    EXPECT_EQ(0.0f, normal[2]);
    EXPECT_FLOAT_EQ(1.0f, hit[0]);
    EXPECT_FLOAT_EQ(0.1f, hit[1]);  // the wall edge's height

    // Up the column and out at the far wall z = 4.
    const float up[3] = {0.5f, 0, 5.5f};
    ASSERT_EQ(kDtSuccess, f.query->CastRay(start, c, up, &f.filter, &t, hit, normal, visited, &n, 8));
    // The wall is 3.5 along a ray of 5, so t is 0.7, after the four cells of the column.
    EXPECT_EQ(4, n);
    EXPECT_FLOAT_EQ(0.7f, t);
    EXPECT_FLOAT_EQ(-1.0f, normal[2]);
    // Too small a buffer for the visited polygons only adds a detail to the success.
    EXPECT_EQ(kDtSuccess | kDtBufferTooSmall, f.query->CastRay(start, c, up, &f.filter, &t, hit, normal, visited, &n, 2));
}

TEST(NavQuery, ACostedRayPaysTheAreaCost)
{
    NavBakeGrid g = Ramp(4, 1, 4);
    g.area[1] = 1;
    Fixture f(g);
    f.filter.areaCost[1] = 2.0f;
    const float s[3] = {0.5f, 0, 0.5f}, e[3] = {3.5f, 0, 0.5f};
    float t = -1, cost = 0, h = -1, normal[3];
    // The starting values are ones the call should not leave, so an output that is not written
    // shows up.
    uint32_t blocking = 99;
    ASSERT_EQ(kDtSuccess, f.query->CastRayWithCost(f.PolyAt(0.5f, 0.5f), s, e, &f.filter, &t, normal, &blocking, &cost, &h));
    // A free ray gives 1 here, unlike CastRay, which gives the largest float.
    EXPECT_EQ(1.0f, t);
    // By cell: 0.5 + 1 * 2 + 1 + 0.5 = 4.
    EXPECT_NEAR(4.0f, cost, 1e-4f);  // 3 units, one of them at cost 2
    EXPECT_EQ(0u, blocking);
    EXPECT_NEAR(0.35f, h, 1e-5f);

    dtAreaFilter noArea1 = f.filter;
    // Clears the bit of area 1, so the ray is stopped at the second cell. That bit, 2, comes back
    // as blocking, and the cost becomes the largest float.
    noArea1.includeMask = ~2u;
    ASSERT_EQ(kDtSuccess, f.query->CastRayWithCost(f.PolyAt(0.5f, 0.5f), s, e, &noArea1, &t, normal, &blocking, &cost, nullptr));
    EXPECT_EQ(2u, blocking);
    EXPECT_EQ(3.4028235e38f, cost);
}

TEST(NavQuery, PositionQueries)
{
    Fixture f(Ramp(8, 8, 4));
    const dtPolyReference ref = f.PolyAt(2.5f, 2.5f);
    // The height 7 is ignored: x and z lie inside the polygon and stay as given, and y is taken
    // from the ramp, 0.1 * 2.3.
    const float inside[3] = {2.3f, 7, 2.6f};
    float p[3];
    ASSERT_EQ(kDtSuccess, f.query->ClosestPointOnPolyOrEdge(ref, inside, p));
    EXPECT_EQ(2.3f, p[0]);
    EXPECT_EQ(2.6f, p[2]);
    EXPECT_NEAR(0.23f, p[1], 1e-5f);
    const float outside[3] = {4.5f, 0, 2.5f};
    ASSERT_EQ(kDtSuccess, f.query->ClosestPointOnPolyOrEdge(ref, outside, p));
    // The point is moved to the nearest edge of the polygon, which covers x 2 to 3.
    EXPECT_EQ(3.0f, p[0]);
    EXPECT_EQ((dtResult)0x80000008, f.query->ClosestPointOnPolyOrEdge(ref + 1000, outside, p));

    // The nearest polygon across a tile border.
    const float c[3] = {3.95f, 0.4f, 1.5f}, ext[3] = {0.5f, 1, 0.5f};
    float nearest[3];
    const dtPolyReference found = f.query->FindClosestPoly(c, ext, &f.filter, nearest);
    EXPECT_EQ(f.PolyAt(3.5f, 1.5f), found);
    const float gap[3] = {20, 0, 20};
    EXPECT_EQ(0u, f.query->FindClosestPoly(gap, ext, &f.filter, nearest));

    // Sliding towards a point beyond the mesh stops at its edge.
    const float from[3] = {7.5f, 0.75f, 7.5f}, to[3] = {9.0f, 0.9f, 6.5f};
    dtPolyReference visited[16];
    int n = 0;
    float out[3];
    ASSERT_EQ(kDtSuccess, f.query->SlideAlongSurface(f.PolyAt(7.5f, 7.5f), from, to, &f.filter, out, visited, &n, 16));
    // Only x is held back, at the edge 8; z reaches the 6.5 asked for, so the slide goes on along
    // the edge into the next cell.
    EXPECT_FLOAT_EQ(8.0f, out[0]);
    EXPECT_FLOAT_EQ(6.5f, out[2]);
    ASSERT_EQ(2, n);
    EXPECT_EQ(f.PolyAt(7.5f, 7.5f), visited[0]);
    EXPECT_EQ(f.PolyAt(7.5f, 6.5f), visited[1]);

    dtPolyReference local[32], parents[32];
    ASSERT_EQ(kDtSuccess, f.query->CollectLocalPolys(ref, inside, 0.45f, &f.filter, local, parents, &n, 32));
    // From (2.3, 2.6) the cell's edges are 0.3, 0.7, 0.6 and 0.4 away, so two are within 0.45.
    EXPECT_EQ(3, n);  // the polygon and the neighbours behind the two portals within reach
    EXPECT_EQ(ref, local[0]);
    // The first polygon is the start and has no parent; the others name the one they were reached
    // from.
    EXPECT_EQ(0u, parents[0]);
    EXPECT_EQ(ref, parents[1]);
    ASSERT_EQ(kDtSuccess, f.query->CollectLocalPolys(ref, inside, 1.0f, &f.filter, local, parents, &n, 32));
    // At 1.0 all four edges and all four corners are in reach, while the next ring begins 1.3
    // away.
    EXPECT_EQ(9, n);  // the corners' cells through the first ring
    EXPECT_EQ(kDtSuccess | kDtBufferTooSmall, f.query->CollectLocalPolys(ref, inside, 1.0f, &f.filter, local, parents, &n, 4));
    EXPECT_EQ(4, n);
}

TEST(NavQuery, WallsOfAHalfCoveredBorderEdge)
{
    NavBakeGrid g = Ramp(8, 4, 4);
    // Tile 0 is baked as columns running the length of the tile, so a single edge faces several
    // cells of the neighbour.
    g.columnTiles = {0};
    for (int z = 2; z < 4; ++z)
        g.area[4 + z * 8] = -1;  // the neighbour covers only z 0..2 of the column's edge
    Fixture f(g);
    // Polygon 3 is the last column, x 3 to 4, whose long side lies on the tile border.
    const dtPolyReference column = f.mesh->GetTileBaseRef(f.mesh->FindTileAt(0, 0, 0)) | 3;
    // Six floats a segment: the two end points, x, y, z each.
    float segs[16 * 6];
    dtPolyReference refs[16];
    int n = 0;
    ASSERT_EQ(kDtSuccess, f.query->CollectPolyWalls(column, &f.filter, segs, refs, &n, 16));
    int portals = 0, walls = 0;
    for (int i = 0; i < n; ++i)
    {
        const bool onBorder = segs[i * 6] == 4.0f && segs[i * 6 + 3] == 4.0f;
        if (!onBorder)
            continue;
        (refs[i] ? portals : walls)++;
        // The end points may come in either order, so they are sorted by z before the compare.
        const float zlo = std::fmin(segs[i * 6 + 2], segs[i * 6 + 5]), zhi = std::fmax(segs[i * 6 + 2], segs[i * 6 + 5]);
        // Reference 0 marks a wall, which must be the uncovered half of the edge, z 2 to 4; the
        // tolerance leaves room for rounding.
        if (!refs[i])
        {
            EXPECT_NEAR(2.0f, zlo, 0.02f);
            EXPECT_NEAR(4.0f, zhi, 0.02f);
        }
    }
    EXPECT_EQ(2, portals);  // two cells of the neighbour
    EXPECT_EQ(1, walls);
}

TEST(NavQuery, OneCallSearchesFindWhatSearchesOfOneIterationACallFind)
{
    // The search keeps each polygon's estimate to the goal for the rest of the call that made it;
    // a search stepped one iteration a call computes every estimate afresh, as every expansion did
    // before. Both must give the same corridors, bit for bit, over random holes, heights and pairs.
    NavBakeGrid g = FlatGrid(24, 24, 8);
    g.height = [](float x, float z) { return 0.05f * x + 0.3f * std::sin(0.7f * z); };
    // A fixed seed, so the same holes and pairs come up at each run; about one cell in five
    // becomes a hole.
    std::mt19937 random(11);
    for (int8_t& a : g.area)
        if (random() % 5 == 0)
            a = -1;
    // 4096 nodes for at most 576 cells, so the limit on nodes does not shape the result.
    Fixture f(g, 4096);
    std::uniform_real_distribution<float> coordinate(0.1f, 23.9f);
    int found = 0;
    for (int pair = 0; pair < 300; ++pair)
    {
        const float sx = coordinate(random), sz = coordinate(random), gx = coordinate(random), gz = coordinate(random);
        const dtPolyReference startRef = f.PolyAt(sx, sz), goalRef = f.PolyAt(gx, gz);
        // A point that falls into a hole has no polygon, and the pair is skipped.
        if (!startRef || !goalRef)
            continue;
        const float s[3] = {sx, 0, sz}, e[3] = {gx, 0, gz};
        dtPolyReference whole[512], stepped[512];
        float wholeStraight[128 * 3], steppedStraight[128 * 3];
        int wholeCount = 0, steppedCount = 0, wholePoints = 0, steppedPoints = 0;

        f.query->BeginPathSearch(startRef, goalRef, s, e, &f.filter);
        f.query->ContinuePathSearch(100000, nullptr);
        const dtResult wholeResult = f.query->EndPathSearch(whole, &wholeCount, 512);
        if (wholeCount > 0)
            f.query->BuildStraightPath(s, e, whole, wholeCount, wholeStraight, nullptr, nullptr, &wholePoints, 128);

        f.query->BeginPathSearch(startRef, goalRef, s, e, &f.filter);
        // One iteration a call until the search is no longer in progress; the bound keeps a search
        // that does not finish from hanging the test.
        for (int i = 0; i < 100000 && (f.query->ContinuePathSearch(1, nullptr) & kDtInProgress); ++i)
        {
        }
        const dtResult steppedResult = f.query->EndPathSearch(stepped, &steppedCount, 512);
        if (steppedCount > 0)
            f.query->BuildStraightPath(s, e, stepped, steppedCount, steppedStraight, nullptr, nullptr, &steppedPoints,
                                       128);

        ASSERT_EQ(wholeResult, steppedResult) << "pair " << pair;
        // The counts are asserted before the contents, since the loop and the memory compare below
        // read both arrays up to the first one's count.
        ASSERT_EQ(wholeCount, steppedCount) << "pair " << pair;
        for (int i = 0; i < wholeCount; ++i)
            ASSERT_EQ(whole[i], stepped[i]) << "pair " << pair << ", polygon " << i;
        ASSERT_EQ(wholePoints, steppedPoints) << "pair " << pair;
        // Compares bytes and not values, so even a zero of the other sign would count as a
        // difference.
        EXPECT_EQ(0, std::memcmp(wholeStraight, steppedStraight, sizeof(float) * 3 * wholePoints)) << "pair " << pair;
        found += wholeCount > 1;
    }
    // Guards against a run that compares next to nothing: over half of the pairs must give a
    // corridor of more than one polygon.
    EXPECT_GT(found, 150);
}
