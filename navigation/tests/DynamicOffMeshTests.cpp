/*
 * Exercises off-mesh connections that are added to a loaded mesh at run time. A connection gets a
 * record in its start tile and links in the chains of the ground polygons at its ends, so the
 * tests check the record, the chains and the mesh's change counter together. Polygon references
 * are built as tile base | polygon number, with ground polygons numbered row by row (z * 4 + x
 * inside a tile). Failed calls have to leave all of this state as it was.
 */
#include "navigation/runtime/NavAlloc.h"
#include "navigation/tests/NavTestSupport.h"

namespace
{
// 2 x 2 tiles of 4 x 4 unit cells; tile (1, 1) is left out.
MeshPtr ThreeTiles()
{
    NavBakeGrid g = FlatGrid(8, 8, 4);
    // Tiles are numbered row by row, so tile (1, 1) of a 2 x 2 layout is 1 * 2 + 1 = 3.
    g.emptyTiles = {3};
    return MeshFromGrid(g);
}

// With four cells per row in a tile, kA lies on polygon 1 * 4 + 1 = 5 and kB on 3 * 4 + 2 = 14; kC
// is again polygon 5, but of tile 1. The tests below rely on these numbers.
const float kA[3] = {1.5f, 0, 1.5f};   // tile (0, 0), cell (1, 1)
const float kB[3] = {2.5f, 0, 3.5f};   // tile (0, 0), cell (2, 3)
const float kC[3] = {5.5f, 0, 1.5f};   // tile (1, 0), cell (1, 1)
const float kD[3] = {5.5f, 0, 5.5f};   // cell of the missing tile
}  // namespace

TEST(NavDynamicOffMesh, EndsInOneTileLinkBothWaysWithSide255)
{
    MeshPtr mesh = ThreeTiles();
    const int counter = mesh->GetChangeCounter();
    // The last three arguments are the user id, the both-ways switch and the area. Area 3 comes
    // back below as the filter bit 1 << 3.
    const dtPolyReference ref = mesh->AddDynamicOffMesh(kA, kB, 77, 1, 3);
    ASSERT_NE(0u, ref);
    EXPECT_EQ(counter + 1, mesh->GetChangeCounter());
    const dtTileSlot* tile = mesh->GetTileByIndex(0);
    const dtPolyReference base = mesh->GetTileBaseRef(tile);
    EXPECT_EQ(base | 16, ref);  // after the 16 static polygons
    const dtDynamicOffMeshLink* con = mesh->FindDynamicOffMesh(ref);
    ASSERT_NE(nullptr, con);
    EXPECT_EQ(255, con->side);
    EXPECT_EQ(77u, con->userId);
    EXPECT_EQ(1u << 3, con->filterFlags);
    EXPECT_EQ(0.5f, con->rad);
    // Polygons 5 and 14 hold kA and kB. Polygon 6, next to the start, shows that the link goes to
    // the polygon under the end point and not to its neighbours.
    EXPECT_EQ(1, mesh->HasDynamicLinkTo(base | 5, ref));
    EXPECT_EQ(1, mesh->HasDynamicLinkTo(base | 14, ref));
    EXPECT_EQ(0, mesh->HasDynamicLinkTo(base | 6, ref));
    // The back link inside the start tile keeps side 255.
    const dtDynamicLink* back = mesh->FirstDynamicLink(tile, base | 14);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(255, back->side);
    // Edge 1 marks the link as belonging to the end point of the connection.
    EXPECT_EQ(1, back->edge);

    float s[3], e[3];
    // The end points are ordered as seen from the polygon passed in. Coming from polygon 14 the
    // travel starts at kB, although the connection was created from kA to kB.
    ASSERT_EQ(kDtSuccess, mesh->GetOffMeshEndPoints(base | 14, ref, s, e));
    EXPECT_EQ(kB[0], s[0]);
    EXPECT_EQ(kA[0], e[0]);

    // One-way: no link from the end polygon.
    const dtPolyReference oneWay = mesh->AddDynamicOffMesh(kA, kB, 0, 0, 0);
    ASSERT_NE(0u, oneWay);
    // Polygon 14 still carries the back link of the first connection, so the test asks for this
    // reference and not for an empty chain.
    EXPECT_EQ(0, mesh->HasDynamicLinkTo(base | 14, oneWay));
}

TEST(NavDynamicOffMesh, AcrossTilesTheBackLinkCarriesTheOppositeSide)
{
    MeshPtr mesh = ThreeTiles();
    const dtPolyReference ref = mesh->AddDynamicOffMesh(kA, kC, 0, 1, 0);
    ASSERT_NE(0u, ref);
    // Side 0 is +x, the direction from tile (0, 0) to tile (1, 0). The back link in the neighbour
    // is stored with the opposite side, 0 + 4 = 4.
    EXPECT_EQ(0, mesh->FindDynamicOffMesh(ref)->side);
    const dtTileSlot* end = mesh->GetTileByIndex(1);
    const dtDynamicLink* back = mesh->FirstDynamicLink(end, mesh->GetTileBaseRef(end) | 5);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(4, back->side);
    // Removing the start tile drops the back link in the neighbour.
    ASSERT_EQ(kDtSuccess, mesh->RemoveTileData(mesh->GetTileBaseRef(mesh->GetTileByIndex(0)), nullptr, nullptr));
    // The end tile itself stays loaded, so its slot pointer can still be used. A link left here
    // would refer to a connection whose tile is gone.
    EXPECT_EQ(nullptr, mesh->FirstDynamicLink(end, mesh->GetTileBaseRef(end) | 5));
}

TEST(NavDynamicOffMesh, CreationFails)
{
    MeshPtr mesh = ThreeTiles();
    // Compared after all the failing calls: a call that creates nothing must not count as a change
    // of the mesh.
    const int counter = mesh->GetChangeCounter();
    const float high[3] = {1.5f, 2, 1.5f};   // above the climb
    EXPECT_EQ(0u, mesh->AddDynamicOffMesh(kA, kD, 0, 1, 0));  // end cell without a tile
    EXPECT_EQ(0u, mesh->AddDynamicOffMesh(kD, kA, 0, 1, 0));  // start cell without a tile
    EXPECT_EQ(0u, mesh->AddDynamicOffMesh(kA, high, 0, 1, 0));
    // The argument is the number of allocations that still succeed. This needs a mesh whose pools
    // have not grown yet, since a pool with room would not allocate and the call would succeed.
    dtFailAllocationAfter(0);  // the connection pool cannot grow
    EXPECT_EQ(0u, mesh->AddDynamicOffMesh(kA, kB, 0, 1, 0));
    // Here the connection record is already obtained when the link allocation fails, so the record
    // has to be given back.
    dtFailAllocationAfter(1);  // nor the link pool
    EXPECT_EQ(0u, mesh->AddDynamicOffMesh(kA, kB, 0, 1, 0));
    EXPECT_EQ(counter, mesh->GetChangeCounter());
    const dtTileSlot* tile = mesh->GetTileByIndex(0);
    // -1 is the empty list: no half-built connection remains in use, and polygon 5 has no link to
    // one.
    EXPECT_EQ(-1, mesh->GetTileExtras(0).usedHead);
    EXPECT_EQ(nullptr, mesh->FirstDynamicLink(tile, mesh->GetTileBaseRef(tile) | 5));

    // A mesh that is initialised but holds no tile has no polygon for either end point.
    MeshPtr none(dtCreateRuntimeMesh());
    dtMeshParams p = {{0, 0, 0}, 4, 4, 4, 64};
    ASSERT_EQ(kDtSuccess, none->Init(p, 4));
    EXPECT_EQ(0u, none->AddDynamicOffMesh(kA, kB, 0, 1, 0));
}

TEST(NavDynamicOffMesh, PoolsGrowAndRemovalDropsEveryLink)
{
    MeshPtr mesh = ThreeTiles();
    dtPolyReference refs[5];
    for (int i = 0; i < 5; ++i)
    {
        // The same two points are used five times. Duplicates are not merged; each call gets its
        // own record and reference.
        refs[i] = mesh->AddDynamicOffMesh(kA, kB, (uint32_t)i, 1, 0);
        ASSERT_NE(0u, refs[i]);
        // The pool starts with room for four records and doubles when the fifth is needed: i = 0
        // to 3 see capacity 4, i = 4 sees 8.
        EXPECT_EQ(i < 4 ? 4 : 8, mesh->GetTileExtras(0).connectionPool.capacity) << i;
    }
    const dtTileSlot* tile = mesh->GetTileByIndex(0);
    const dtPolyReference start = mesh->GetTileBaseRef(tile) | 5;
    // Read after the five additions, so the difference below comes from the removal alone.
    const int counter = mesh->GetChangeCounter();
    mesh->RemoveDynamicOffMesh(refs[2]);
    EXPECT_EQ(counter + 1, mesh->GetChangeCounter());
    EXPECT_EQ(0, mesh->HasDynamicLinkTo(start, refs[2]));
    EXPECT_EQ(nullptr, mesh->FindDynamicOffMesh(refs[2]));
    // The removed link sat among the others in the chain; its neighbour has to stay reachable.
    EXPECT_EQ(1, mesh->HasDynamicLinkTo(start, refs[3]));
    int chain = 0;
    for (const dtDynamicLink* l = mesh->FirstDynamicLink(tile, start); l; l = mesh->NextDynamicLink(tile, l))
        ++chain;
    // The start polygon holds one link per connection, 5 - 1 = 4. The back links hang on polygon
    // 14 and are not counted here.
    EXPECT_EQ(4, chain);

    // A static reference names no dynamic connection: nothing happens.
    mesh->RemoveDynamicOffMesh(start);
    EXPECT_EQ(counter + 1, mesh->GetChangeCounter());
    EXPECT_EQ(1, mesh->HasDynamicLinkTo(start, refs[0]));

    // The freed record is taken again first.
    EXPECT_EQ(refs[2], mesh->AddDynamicOffMesh(kA, kB, 9, 1, 0));

    mesh->ResetDynamicData();
    // The reset empties the chains as well as the records, so no link is left pointing at a
    // dropped connection.
    EXPECT_EQ(nullptr, mesh->FirstDynamicLink(tile, start));
    EXPECT_EQ(nullptr, mesh->FindDynamicOffMesh(refs[0]));
}

TEST(NavDynamicOffMesh, Setters)
{
    // One tile with one baked connection. Baked and dynamic connections go through the same
    // setters, and the test pins down which setters accept which kind.
    NavBakeGrid g = FlatGrid(4, 4, 4);
    NavBakeOffMesh baked;
    const float s[3] = {0.5f, 0, 0.5f}, e[3] = {3.5f, 0, 3.5f};
    std::memcpy(baked.start, s, sizeof(s));
    std::memcpy(baked.end, e, sizeof(e));
    baked.area = 2;
    g.offMesh.push_back(baked);
    MeshPtr mesh = MeshFromGrid(g);
    const dtTileSlot* tile = mesh->GetTileByIndex(0);
    // Baked connections are numbered after the 4 * 4 = 16 ground polygons, so the first one is
    // polygon 16.
    const dtPolyReference bakedRef = mesh->GetTileBaseRef(tile) | 16;
    const dtPolyReference dyn = mesh->AddDynamicOffMesh(kA, kB, 0, 1, 0);
    ASSERT_NE(0u, dyn);

    EXPECT_EQ(kDtSuccess, mesh->SetOffMeshCost(dyn, -5.0f));
    // A negative cost is stored as -1 whatever its size: -5 becomes -1.
    EXPECT_EQ(-1.0f, mesh->FindDynamicOffMesh(dyn)->cost);
    EXPECT_EQ(kDtSuccess, mesh->SetOffMeshCost(bakedRef, 3.0f));
    EXPECT_EQ(3.0f, tile->offMeshRecords[0].cost);
    // Polygon 3 is ground and has no connection record to hold a cost.
    EXPECT_EQ(kDtFailure, mesh->SetOffMeshCost(mesh->GetTileBaseRef(tile) | 3, 1.0f));

    // Taken after the cost changes, so it counts just the activation calls that follow.
    const int counter = mesh->GetChangeCounter();
    EXPECT_EQ(kDtSuccess, mesh->SetOffMeshActive(bakedRef, 0));
    // Switching off clears the polygon flags. Switching on rebuilds them from the area, 1 << 2 = 4
    // for area 2.
    EXPECT_EQ(0u, tile->polys[16].flags);
    EXPECT_EQ(kDtSuccess, mesh->SetOffMeshActive(bakedRef, 1));
    EXPECT_EQ(4u, tile->polys[16].flags);
    EXPECT_EQ(counter + 2, mesh->GetChangeCounter());
    EXPECT_EQ(kDtFailure, mesh->SetOffMeshActive(dyn, 1));

    EXPECT_EQ(kDtSuccess, mesh->SetOffMeshUserValue(bakedRef, 42));
    EXPECT_EQ(42u, tile->offMeshRecords[0].userId);
    // Still + 2: a new user value leaves the change counter alone, unlike the two activation
    // calls.
    EXPECT_EQ(counter + 2, mesh->GetChangeCounter());
    EXPECT_EQ(kDtFailure, mesh->SetOffMeshUserValue(dyn, 1));

    // Baked end points as seen from either end.
    float a[3], b[3];
    // Polygon 0 is cell (0, 0) under the baked start and polygon 15 is cell (3, 3) under the end,
    // so the first point returned is 0.5 in one case and 3.5 in the other.
    ASSERT_EQ(kDtSuccess, mesh->GetOffMeshEndPoints(mesh->GetTileBaseRef(tile) | 0, bakedRef, a, b));
    EXPECT_EQ(0.5f, a[0]);
    ASSERT_EQ(kDtSuccess, mesh->GetOffMeshEndPoints(mesh->GetTileBaseRef(tile) | 15, bakedRef, a, b));
    EXPECT_EQ(3.5f, a[0]);
}
