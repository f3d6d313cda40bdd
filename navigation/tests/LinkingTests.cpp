/*
 * Checks the links that a mesh builds when tiles are added and drops when they are removed. Tiles
 * are baked from small grids, put into a mesh, and the link lists of their polygons are read back.
 * Covered are links inside a tile, links across a border and the ends of baked off-mesh
 * connections, followed by the polygon search with and without a tree. Edges are numbered -x, +z,
 * +x, -z, and side 0 is the +x neighbour, side 4 the -x one.
 */
#include "navigation/tests/NavTestSupport.h"

#include <algorithm>

namespace
{
// Two tiles of 4 x 4 unit cells side by side along x.
NavBakeGrid TwoTiles() { return FlatGrid(8, 4, 4); }

// Adds a first and b second, so the border between them is linked during the second call. Changes
// to the blocks, such as shifted vertices, have to be made before.
MeshPtr MeshOfBlocks(TileBlock& a, TileBlock& b)
{
    MeshPtr mesh(dtCreateRuntimeMesh());
    dtMeshParams p = {{0, 0, 0}, 4, 4, 4, 128};
    // EXPECT and not ASSERT: the fatal form returns without a value and cannot be used in a
    // function that returns a mesh.
    EXPECT_EQ(kDtSuccess, mesh->Init(p, 4));
    EXPECT_EQ(kDtSuccess, mesh->AddTileData(a.data(), a.size, 0, 0, nullptr));
    EXPECT_EQ(kDtSuccess, mesh->AddTileData(b.data(), b.size, 0, 0, nullptr));
    return mesh;
}

NavBakeOffMesh Connection(float sx, float sz, float ex, float ez, bool bidirectional)
{
    NavBakeOffMesh c;
    c.start[0] = sx, c.start[1] = 0, c.start[2] = sz;
    c.end[0] = ex, c.end[1] = 0, c.end[2] = ez;
    c.radius = 0.5f;
    c.bidirectional = bidirectional;
    return c;
}
}  // namespace

TEST(NavLinking, BorderEdgesLinkByOverlapAndHeightGap)
{
    struct Case
    {
        // Shift of the second tile along z and y against the first.
        float dz, dy;
        bool linked;
    };
    // climb 0.4: a gap up to 0.8 links; the second tile shifted by 3.981 along z overlaps the
    // first along the border by 0.019 only.
    const Case cases[] = {{0, 0, true},          {0, 0.79f, true},      {0, 0.81f, false},
                          {3.981f, 0, false},    {3.979f, 0, true},     {0, -0.79f, true}};
    // The border is 4 long: a shift of 3.981 leaves 0.019 in common and 3.979 leaves 0.021, so the
    // limit lies between the two. The case -0.79 shows that the gap counts in both directions.
    for (const Case& c : cases)
    {
        const NavBakeGrid g = TwoTiles();
        // Declared before the mesh and so destroyed after it, which keeps the tile data alive as
        // long as the mesh.
        TileBlock a(WriteNavTile(g, 0, 0)), b(WriteNavTile(g, 1, 0));
        b.ShiftVerts(0, c.dy, c.dz);
        MeshPtr mesh = MeshOfBlocks(a, b);
        const dtTileSlot* ta = mesh->FindTileAt(0, 0, 0);
        // Tiles are looked up by their tile coordinates, so the shifted vertices do not matter
        // here.
        const dtTileSlot* tb = mesh->FindTileAt(1, 0, 0);
        // Each of the 4 border cells meets one cell, or two when shifted by a fraction.
        const int links = LinksInto(*mesh, ta, tb);
        EXPECT_EQ(c.linked, links > 0) << c.dz << " " << c.dy;
        // A link across the border has a counterpart on the other side, whatever the shift.
        EXPECT_EQ(links, LinksInto(*mesh, tb, ta));
    }
}

TEST(NavLinking, APartialNeighbourGetsTheSubEdgeOfItsPart)
{
    NavBakeGrid g = TwoTiles();
    g.columnTiles = {0};  // tile 0: four columns as long as the tile
    MeshPtr mesh = MeshFromGrid(g);
    const dtTileSlot* ta = mesh->FindTileAt(0, 0, 0);
    const dtTileSlot* tb = mesh->FindTileAt(1, 0, 0);
    // Four polygons, each one cell wide and four long. The last one, polygon 3, is the one that
    // touches the border.
    ASSERT_EQ(4, ta->header->polyCount - ta->header->offMeshCount);
    std::vector<std::pair<int, int>> parts;
    // Links to the neighbouring column are in the same list and are left out by their side.
    for (const dtPolyLink& l : LinksOf(ta, 3))
        if (l.side == 0)
        {
            // Edge 2 is the +x edge of the column, the one on the border.
            EXPECT_EQ(2, l.edge);
            parts.push_back({l.bmin, l.bmax});
        }
    // The order of the links in the list is not part of the test. Each quarter of the edge is
    // stored as a range of 0 to 255 and rounded down: 255 / 4 = 63.75 gives 63, 127.5 gives 127,
    // 191.25 gives 191.
    std::sort(parts.begin(), parts.end());
    const std::vector<std::pair<int, int>> want = {{0, 63}, {63, 127}, {127, 191}, {191, 255}};
    EXPECT_EQ(want, parts);
    // The other way each short edge is covered whole by the column.
    for (int p = 0; p < tb->header->polyCount; ++p)
        for (const dtPolyLink& l : LinksOf(tb, p))
            if (l.side == 4)
            {
                // Seen from the short edge, the column reaches past both ends, so the range is cut
                // to the full 0 to 255.
                EXPECT_EQ(0, l.bmin);
                EXPECT_EQ(255, l.bmax);
                EXPECT_EQ(mesh->GetTileBaseRef(ta) | 3, l.ref);
            }
}

TEST(NavLinking, InnerLinksFollowTheEdgeOrder)
{
    MeshPtr mesh = MeshFromGrid(FlatGrid(4, 4, 4));
    const dtTileSlot* tile = mesh->GetTileByIndex(0);
    const std::vector<dtPolyLink> links = LinksOf(tile, 5);  // cell (1, 1): neighbours on all four edges
    // Must hold before the loop below indexes four links.
    ASSERT_EQ(4u, links.size());
    const dtPolyReference base = mesh->GetTileBaseRef(tile);
    // From polygon 5 the neighbours are 5 - 1, 5 + 4, 5 + 1 and 5 - 4, in the order of the edges.
    const dtPolyReference want[4] = {base | 4, base | 9, base | 6, base | 1};
    for (int e = 0; e < 4; ++e)
    {
        EXPECT_EQ(e, links[e].edge);
        EXPECT_EQ(want[e], links[e].ref);
        EXPECT_EQ(kDtInsideTile, links[e].side);
    }
}

TEST(NavLinking, AnOffMeshEndInATileAddedLaterLinksWhenItArrives)
{
    NavBakeGrid g = TwoTiles();
    g.offMesh.push_back(Connection(1.5f, 1.5f, 6.5f, 2.5f, true));
    TileBlock a(WriteNavTile(g, 0, 0)), b(WriteNavTile(g, 1, 0));
    // The side towards the end tile is already in the baked data: the end at x = 6.5 lies in the
    // +x tile.
    ASSERT_EQ(0, a.offMesh()[0].side);
    MeshPtr mesh(dtCreateRuntimeMesh());
    dtMeshParams p = {{0, 0, 0}, 4, 4, 4, 128};
    ASSERT_EQ(kDtSuccess, mesh->Init(p, 4));
    ASSERT_EQ(kDtSuccess, mesh->AddTileData(a.data(), a.size, 0, 0, nullptr));
    const dtTileSlot* ta = mesh->FindTileAt(0, 0, 0);
    const int con = ta->header->offMeshBase;
    std::vector<dtPolyLink> links = LinksOf(ta, con);
    // With the end tile absent, the connection has just the link of its start, edge 0.
    ASSERT_EQ(1u, links.size());
    EXPECT_EQ(0, links[0].edge);
    EXPECT_EQ(mesh->GetTileBaseRef(ta) | 5, links[0].ref);  // cell (1, 1)

    ASSERT_EQ(kDtSuccess, mesh->AddTileData(b.data(), b.size, 0, 0, nullptr));
    const dtTileSlot* tb = mesh->FindTileAt(1, 0, 0);
    // The list was copied into a vector, so it has to be read again after the mesh has changed.
    links = LinksOf(ta, con);
    ASSERT_EQ(2u, links.size());
    // The later link comes first in the list, ahead of the start link.
    EXPECT_EQ(1, links[0].edge);
    EXPECT_EQ(0, links[0].side);
    const dtPolyReference endPoly = mesh->GetTileBaseRef(tb) | (2 * 4 + 2);  // cell (6, 2)
    EXPECT_EQ(endPoly, links[0].ref);
    const std::vector<dtPolyLink> back = LinksOf(tb, 10);
    // The ground polygon links back to the connection. Edge 0xFF tells that this link belongs to
    // no edge of the polygon.
    EXPECT_TRUE(std::any_of(back.begin(), back.end(), [&](const dtPolyLink& l) {
        return l.ref == (mesh->GetTileBaseRef(ta) | con) && l.edge == 0xFF && l.side == 4;
    }));

    // Removing the end tile drops the connection's end link again.
    ASSERT_EQ(kDtSuccess, mesh->RemoveTileData(mesh->GetTileBaseRef(tb), nullptr, nullptr));
    // The start link remains, so the connection can be completed again when an end tile is added.
    EXPECT_EQ(1u, LinksOf(ta, con).size());
}

TEST(NavLinking, TreelessTilesSearchByVertexBoundsAndSkipOffMeshPolygons)
{
    NavBakeGrid g = FlatGrid(4, 4, 4);
    g.offMesh.push_back(Connection(0.5f, 0.5f, 3.5f, 3.5f, true));
    std::vector<dtPolyReference> found[2];
    for (int withTree = 0; withTree < 2; ++withTree)
    {
        g.tree = withTree != 0;
        MeshPtr mesh = MeshFromGrid(g);
        const dtTileSlot* tile = mesh->GetTileByIndex(0);
        // 31 = 2 * 16 - 1, a binary tree with a leaf for each of the 16 ground polygons. The
        // connection adds no node.
        EXPECT_EQ(withTree ? 31 : 0, tile->header->treeNodeCount);
        // The box also meets the bounds of the connection, which runs from (0.5, 0.5) to (3.5,
        // 3.5). Polygon 16 must still not be among the results.
        const float qmin[3] = {0.6f, -1, 0.6f}, qmax[3] = {1.2f, 1, 3.5f};
        dtPolyReference refs[32];
        const int n = mesh->QueryTilePolys(tile, qmin, qmax, refs, 32);
        for (int i = 0; i < n; ++i)
            found[withTree].push_back(mesh->DecodePoly(refs[i]));
        std::sort(found[withTree].begin(), found[withTree].end());
        // Every box around the connection's end finds the ground polygon, never the connection.
        float nearest[3];
        const float centre[3] = {3.5f, 0, 3.5f}, ext[3] = {0.5f, 0.5f, 0.5f};
        // Polygon 15 is cell (3, 3), which contains the centre of the box.
        EXPECT_EQ(mesh->GetTileBaseRef(tile) | 15, mesh->NearestPolyInTile(tile, centre, ext, nearest));
    }
    // Columns x 0..2 (cells at x 0 and 1 touch the box), rows z 0..3.
    const std::vector<dtPolyReference> want = {0, 1, 4, 5, 8, 9, 12, 13};
    EXPECT_EQ(want, found[0]);
    EXPECT_EQ(want, found[1]);
}
