/*
 * Exercises the runtime mesh's tile store through its whole life: set-up, adding, looking up,
 * removing and reloading tiles, and resolving the references that name their polygons. The tests
 * bake small flat grids into binary tile blocks, hand them to a mesh and compare exact result
 * codes, so a changed code or a changed order of checks shows up here. A reference packs a salt, a
 * tile slot and a polygon index, and many tests watch how the salt moves when a slot is emptied
 * and filled again. Refused calls are followed by a count, a look-up or a good call, to show that
 * the mesh still works.
 */
#include "navigation/runtime/NavAlloc.h"
#include "navigation/tests/NavTestSupport.h"

#include <functional>

namespace
{
// Fixes the origin at zero and the cells at 4 by 4 units, so only the two limits vary. Those
// limits decide how many bits of a reference go to the tile and the polygon, and so how many
// remain for the salt.
dtMeshParams Params(int maxTiles, int maxPolys)
{
    dtMeshParams p;
    p.origin[0] = p.origin[1] = p.origin[2] = 0.0f;
    p.tileWidth = p.tileHeight = 4.0f;
    p.maxTiles = maxTiles;
    p.maxPolys = maxPolys;
    return p;
}

// The number of slots and the tile limit are separate: passing 0 for maxTiles makes them equal,
// while a larger limit lets a reference name slots that don't exist. The check inside is non-fatal
// because a fatal gtest assertion can't be used in a function that returns a value.
MeshPtr EmptyMesh(int slots, int maxPolys = 64, int maxTiles = 0)
{
    MeshPtr mesh(dtCreateRuntimeMesh());
    EXPECT_EQ(kDtSuccess, mesh->Init(Params(maxTiles ? maxTiles : slots, maxPolys), slots));
    return mesh;
}
}  // namespace

TEST(NavTiles, MagicIsCheckedBeforeVersion)
{
    TileBlock block(WriteNavTile(FlatGrid(4, 4, 4), 0, 0));
    MeshPtr mesh = EmptyMesh(4);
    block.header()->version = 12;
    EXPECT_EQ((dtResult)0x80000002, mesh->AddTileData(block.data(), block.size, 0, 0, nullptr));
    // The version is still 12 here, so both fields are bad at once. Getting the magic's code
    // proves which check comes first.
    block.header()->magic = 0x12345678;
    EXPECT_EQ((dtResult)0x80000001, mesh->AddTileData(block.data(), block.size, 0, 0, nullptr));
    EXPECT_EQ(0, mesh->GetTileCount());
}

TEST(NavTiles, AnOccupiedCellAndLayerIsRefusedAnotherLayerIsLinked)
{
    // Two half tiles in one cell: layer 0 covers x 0..2, layer 1 x 2..4; the edges at x = 2 are
    // marked as borders towards each other.
    NavBakeGrid left = FlatGrid(4, 4, 4);
    // Cells are indexed x + z * 4, so for z = 1 this clears entries 6 and 7, the two right-hand
    // columns of that row.
    for (int z = 0; z < 4; ++z)
        left.area[2 + z * 4] = left.area[3 + z * 4] = -1;
    NavBakeGrid right = FlatGrid(4, 4, 4);
    right.layer = 1;
    for (int z = 0; z < 4; ++z)
        right.area[0 + z * 4] = right.area[1 + z * 4] = -1;
    TileBlock a(WriteNavTile(left, 0, 0)), b(WriteNavTile(right, 0, 0)), again(WriteNavTile(left, 0, 0));
    // Vertices are stored as three floats, hence the factor of 3 to reach an x coordinate. Only
    // polygons whose corner lies exactly on x = 2 get the border code on that edge.
    for (int i = 0; i < a.header()->polyCount; ++i)
        if (a.verts()[a.polys()[i].verts[2] * 3] == 2.0f)
            a.polys()[i].neis[2] = 0x8000;
    // The code's low bits give the side the edge faces: 0 in the left tile and 4 here, which are
    // opposite sides. Linking needs the two to match up.
    for (int i = 0; i < b.header()->polyCount; ++i)
        if (b.verts()[b.polys()[i].verts[0] * 3] == 2.0f)
            b.polys()[i].neis[0] = 0x8004;

    MeshPtr mesh = EmptyMesh(4);
    ASSERT_EQ(kDtSuccess, mesh->AddTileData(a.data(), a.size, 0, 0, nullptr));
    // The block has the same cell and layer as the first one, so the plain failure code with no
    // detail bits comes back.
    EXPECT_EQ((dtResult)0x80000000, mesh->AddTileData(again.data(), again.size, 0, 0, nullptr));
    ASSERT_EQ(kDtSuccess, mesh->AddTileData(b.data(), b.size, 0, 0, nullptr));
    EXPECT_EQ(2, mesh->GetTileCount());
    const dtTileSlot* ta = mesh->FindTileAt(0, 0, 0);
    const dtTileSlot* tb = mesh->FindTileAt(0, 0, 1);
    ASSERT_TRUE(ta && tb);
    // The shared border is four cells long with one polygon per cell on each side, so each
    // direction gets four links. Counting both directions shows that adding the second tile also
    // links the first one back to it.
    EXPECT_EQ(4, LinksInto(*mesh, ta, tb));
    EXPECT_EQ(4, LinksInto(*mesh, tb, ta));
    dtTileSlot* both[4];
    EXPECT_EQ(2, mesh->CollectTilesAtCell(0, 0, both, 4));
}

TEST(NavTiles, RemovalMakesReferencesStaleUntilReAddedWithTheBaseReference)
{
    TileBlock block(WriteNavTile(FlatGrid(4, 4, 4), 0, 0));
    MeshPtr mesh = EmptyMesh(4);
    dtPolyReference base = 0;
    ASSERT_EQ(kDtSuccess, mesh->AddTileData(block.data(), block.size, 0, 0, &base));
    // A tile's base reference has 0 in its polygon field, so OR-ing in an index names one polygon
    // of that tile.
    const dtPolyReference poly3 = base | 3;
    const dtTileSlot* tile;
    const dtMeshPoly* poly;
    EXPECT_EQ(kDtSuccess, mesh->ResolveRef(poly3, &tile, &poly));
    // The null reference gives the plain failure, unlike a reference that is well formed but names
    // nothing. The grid has 16 polygons, and since the limit is 64 the index 16 still fits its
    // field, so the next check fails on the polygon count and not on the salt or slot.
    EXPECT_EQ((dtResult)0x80000000, mesh->ResolveRef(0, &tile, &poly));
    EXPECT_EQ((dtResult)0x80000008, mesh->ResolveRef(base | 16, &tile, &poly));  // past the polygon count

    unsigned char* data = nullptr;
    int size = 0;
    ASSERT_EQ(kDtSuccess, mesh->RemoveTileData(base, &data, &size));
    EXPECT_EQ(block.data(), data);  // not owned: handed back
    EXPECT_EQ(block.size, size);
    // Removing the tile moves its slot on to a new salt, so references made before no longer
    // match, and the base itself can't be used to remove the tile twice.
    EXPECT_EQ((dtResult)0x80000008, mesh->ResolveRef(poly3, &tile, &poly));
    EXPECT_FALSE(mesh->IsValidRef(poly3));
    EXPECT_EQ((dtResult)0x80000008, mesh->RemoveTileData(base, nullptr, nullptr));

    // Passing the old base as the wanted reference puts the tile back in the same slot with the
    // same salt, which revives references held since before the removal.
    ASSERT_EQ(kDtSuccess, mesh->AddTileData(block.data(), block.size, 0, base, nullptr));
    EXPECT_TRUE(mesh->IsValidRef(poly3));
}

TEST(NavTiles, HashSizeFollowsTheSlotCount)
{
    struct Case
    {
        int slots, buckets;
    };
    // The cases fit a quarter of the slot count with at least one bucket: 17 / 4 gives 4, 64 / 4
    // gives 16, and 3 / 4 gives 0, which is raised to 1.
    for (const Case& c : {Case{17, 4}, Case{3, 1}, Case{1, 1}, Case{64, 16}})
        EXPECT_EQ(c.buckets, EmptyMesh(c.slots)->GetHashSize()) << c.slots;
}

TEST(NavTiles, ReferenceFieldsNeedTenSaltBits)
{
    MeshPtr mesh(dtCreateRuntimeMesh());
    // A reference has 32 bits. Limits of 2^11 tiles and 2^12 polygons leave 32 - 23 = 9 for the
    // salt, one too few, while 2^11 and 2^11 leave exactly 10.
    EXPECT_EQ((dtResult)0x80000008, mesh->Init(Params(1 << 11, 1 << 12), 4));  // T + P = 23
    EXPECT_EQ(kDtSuccess, mesh->Init(Params(1 << 11, 1 << 11), 4));           // 22
    EXPECT_EQ(10, mesh->GetSaltBits());
    // One tile and one polygon need no bits at all, which would leave 32 for the salt, but the
    // width is capped at 31.
    EXPECT_EQ(31, EmptyMesh(1, 1)->GetSaltBits());
    // More slots than the tile field can name would alias references.
    EXPECT_EQ((dtResult)0x80000008, mesh->Init(Params(2, 8), 3));
}

TEST(NavTiles, ASaltWrappingToZeroBecomesOne)
{
    TileBlock block(WriteNavTile(FlatGrid(4, 4, 4), 0, 0));
    MeshPtr mesh(dtCreateRuntimeMesh());
    ASSERT_EQ(kDtSuccess, mesh->Init(Params(1 << 11, 1 << 11), 1));
    dtPolyReference ref = 0;
    // With a single slot each round reuses it, and each removal raises its salt by one. The salt
    // starts at 1, so the add of round i gets salt i + 1 and the last one gets 1023, the largest
    // value ten bits hold.
    for (int i = 0; i < 1023; ++i)
    {
        ASSERT_EQ(kDtSuccess, mesh->AddTileData(block.data(), block.size, 0, 0, &ref));
        ASSERT_EQ(kDtSuccess, mesh->RemoveTileData(ref, nullptr, nullptr));
    }
    EXPECT_EQ(1023u, mesh->DecodeSalt(ref));
    ASSERT_EQ(kDtSuccess, mesh->AddTileData(block.data(), block.size, 0, 0, &ref));
    // After 1023 the ten-bit salt would wrap to 0. With slot 0 and polygon 0 that would encode as
    // the null reference, so 0 is skipped.
    EXPECT_EQ(1u, mesh->DecodeSalt(ref));
}

TEST(NavTiles, WantedReferenceMustNameAFreeSlot)
{
    NavBakeGrid g = FlatGrid(8, 4, 4);
    TileBlock a(WriteNavTile(g, 0, 0)), b(WriteNavTile(g, 1, 0));
    // Four slots under a limit of eight: slot 5 can be written into a reference but doesn't exist
    // in the mesh.
    MeshPtr mesh = EmptyMesh(4, 64, 8);
    // Salt 7 on a fresh slot shows that the salt is taken from the wanted reference and not from
    // the slot's own count.
    const dtPolyReference slot2 = mesh->EncodeRef(7, 2, 0);
    dtPolyReference got = 0;
    ASSERT_EQ(kDtSuccess, mesh->AddTileData(a.data(), a.size, 0, slot2, &got));
    EXPECT_EQ(slot2, got);
    // Slot 2 is now taken by the first tile. The next call asks for slot 5, beyond the four that
    // exist, and is refused with the same code.
    EXPECT_EQ((dtResult)0x80000004, mesh->AddTileData(b.data(), b.size, 0, slot2, nullptr));
    EXPECT_EQ((dtResult)0x80000004, mesh->AddTileData(b.data(), b.size, 0, mesh->EncodeRef(1, 5, 0), nullptr));
    ASSERT_EQ(kDtSuccess, mesh->AddTileData(b.data(), b.size, 0, 0, &got));
    EXPECT_EQ(0u, mesh->DecodeTile(got));  // the free list still starts at slot 0
}

TEST(NavTiles, ATileWithoutLinkRecordsHasAnEmptyFreeList)
{
    TileBlock block(WriteNavTile(FlatGrid(4, 4, 4), 0, 0));
    dtTileHeader& h = *block.header();
    // Drop the link array: move everything after it down.
    unsigned char* links = (unsigned char*)block.links();
    const int linkBytes = h.linkCapacity * (int)sizeof(dtPolyLink);
    // The ranges overlap, so memmove is needed. With a size of 1000, links at offset 600 and 100
    // bytes of links, it moves 1000 - 600 - 100 = 300 bytes. The size and the capacity may only be
    // changed afterwards, as both feed this sum.
    std::memmove(links, links + linkBytes, block.size - (links - block.data()) - linkBytes);
    block.size -= linkBytes;
    h.linkCapacity = 0;
    MeshPtr mesh = EmptyMesh(4);
    ASSERT_EQ(kDtSuccess, mesh->AddTileData(block.data(), block.size, 0, 0, nullptr));
    const dtTileSlot* tile = mesh->FindTileAt(0, 0, 0);
    EXPECT_EQ(-1, tile->linkFreeList);
    for (int p = 0; p < h.polyCount; ++p)
        EXPECT_EQ(kDtNullLink, tile->polys[p].firstLink);
}

TEST(NavTiles, FailedAllocationsChangeNothing)
{
    MeshPtr mesh(dtCreateRuntimeMesh());
    // The argument is how many allocations still succeed before one fails. The failure is used up
    // once it happens, which is why the later calls succeed without switching it off.
    dtFailAllocationAfter(0);  // the side records
    EXPECT_EQ((dtResult)0x80000004, mesh->Init(Params(4, 64), 4));
    dtFailAllocationAfter(1);  // the tile slots
    EXPECT_EQ((dtResult)0x80000004, mesh->Init(Params(4, 64), 4));
    ASSERT_EQ(kDtSuccess, mesh->Init(Params(4, 64), 4));

    TileBlock block(WriteNavTile(FlatGrid(4, 4, 4), 0, 0));
    dtFailAllocationAfter(0);  // the per-polygon dynamic-link heads
    EXPECT_EQ((dtResult)0x80000004, mesh->AddTileData(block.data(), block.size, 0, 0, nullptr));
    EXPECT_EQ(0, mesh->GetTileCount());
    EXPECT_EQ(nullptr, mesh->FindTileAt(0, 0, 0));
    // The same block goes in after the failure, so the failed attempt left neither a used-up slot
    // nor an occupied cell.
    EXPECT_EQ(kDtSuccess, mesh->AddTileData(block.data(), block.size, 0, 0, nullptr));
}

TEST(NavTiles, BadCountsAndIndicesAreRefusedBeforeAnyChange)
{
    NavBakeGrid g = FlatGrid(4, 4, 4);
    // The jump gives the block an off-mesh connection, without which the last two cases below
    // would have nothing to spoil.
    NavBakeOffMesh jump;
    const float s[3] = {0.5f, 0, 0.5f}, e[3] = {3.5f, 0, 3.5f};
    std::memcpy(jump.start, s, sizeof(s));
    std::memcpy(jump.end, e, sizeof(e));
    g.offMesh.push_back(jump);
    const std::vector<unsigned char> good = WriteNavTile(g, 0, 0);
    struct Case
    {
        const char* what;
        std::function<void(TileBlock&)> spoil;
    };
    // Each entry damages one thing, often by the smallest step out of range. The wrapping count is
    // chosen for 12-byte vertices: 0x15555556 * 12 is 2^32 + 8, which a 32-bit product would see
    // as only 8 bytes. The leaf index equals the polygon count, the first invalid one, and the
    // escape offset jumps one node past the end of the tree.
    const Case cases[] = {
        {"truncated", [](TileBlock& b) { b.size -= 4; }},
        {"short header", [](TileBlock& b) { b.size = 100; }},
        {"negative count", [](TileBlock& b) { b.header()->detailVertCount = -1; }},
        {"count times size wraps", [](TileBlock& b) { b.header()->vertCount = 0x15555556; }},
        {"vertex index", [](TileBlock& b) { b.polys()[3].verts[2] = (uint16_t)b.header()->vertCount; }},
        {"polygon vertex count", [](TileBlock& b) { b.polys()[0].vertCount = 7; }},
        {"neighbour code", [](TileBlock& b) { b.polys()[0].neis[1] = (uint16_t)(b.header()->polyCount + 1); }},
        {"detail range", [](TileBlock& b) { b.ranges()[2].triBase = (uint32_t)b.header()->detailTriCount - 1; }},
        {"detail triangle index", [](TileBlock& b) { b.detailTris()[4] = 4; }},
        {"fewer detail ranges than polygons", [](TileBlock& b) { b.header()->detailRangeCount -= 1; }},
        {"tree leaf", [](TileBlock& b) { b.nodes()[b.header()->treeNodeCount - 1].i = b.header()->polyCount; }},
        {"tree escape", [](TileBlock& b) { b.nodes()[0].i = -(b.header()->treeNodeCount + 1); }},
        {"off-mesh polygon", [](TileBlock& b) { b.offMesh()[0].poly = 0; }},
        {"off-mesh range", [](TileBlock& b) { b.header()->offMeshBase = b.header()->polyCount; }},
    };
    MeshPtr mesh = EmptyMesh(4);
    for (const Case& c : cases)
    {
        // Every case starts from a fresh copy, so damage never adds up, but all share one mesh, so
        // anything a refused tile left behind would disturb the cases after it.
        TileBlock block(good);
        c.spoil(block);
        EXPECT_EQ((dtResult)0x80000008, mesh->AddTileData(block.data(), block.size, 0, 0, nullptr)) << c.what;
        EXPECT_EQ(0, mesh->GetTileCount()) << c.what;
    }
    TileBlock block(good);
    EXPECT_EQ(kDtSuccess, mesh->AddTileData(block.data(), block.size, 0, 0, nullptr));
}

TEST(NavTiles, TileSetEntriesAreCheckedAgainstTheBlob)
{
    NavBakeGrid g = FlatGrid(8, 8, 4);
    // An 8 by 8 grid with tiles of 4 makes 2 * 2 = 4 entries. With entry 0 empty, three tiles load
    // and slot 0 stays vacant, so slot numbers keep matching entry numbers.
    g.emptyTiles = {0};
    std::vector<unsigned char> blob = WriteNavTileSet(g);
    MeshPtr mesh(dtCreateRuntimeMesh());
    ASSERT_EQ(kDtSuccess, mesh->InitFromTileSet(blob.data(), (int)blob.size()));
    EXPECT_EQ(3, mesh->GetTileCount());
    EXPECT_EQ(nullptr, mesh->GetTileByIndex(0)->header);

    // One missing byte makes the last entry reach past the end of the blob.
    std::vector<unsigned char> cut(blob.begin(), blob.end() - 1);
    EXPECT_EQ((dtResult)0x80000008, mesh->InitFromTileSet(cut.data(), (int)cut.size()));
    std::vector<unsigned char> more = blob;
    more[8] = 200;  // claims more entries than the blob holds
    EXPECT_EQ((dtResult)0x80000008, mesh->InitFromTileSet(more.data(), (int)more.size()));
    std::vector<unsigned char> wrong = blob;
    // Byte 0 belongs to the magic and byte 4 to the version. With both wrong the magic's code must
    // win, as it does for single tiles.
    wrong[0] ^= 1;
    wrong[4] = 2;
    EXPECT_EQ((dtResult)0x80000001, mesh->InitFromTileSet(wrong.data(), (int)wrong.size()));
    wrong = blob;
    wrong[4] = 2;
    EXPECT_EQ((dtResult)0x80000002, mesh->InitFromTileSet(wrong.data(), (int)wrong.size()));

    std::vector<unsigned char> none = blob;
    none[8] = 0;
    MeshPtr empty(dtCreateRuntimeMesh());
    // With a count of 0, the first 40 bytes are enough and an empty set is a success, not an
    // error.
    EXPECT_EQ(kDtSuccess, empty->InitFromTileSet(none.data(), 40));
    EXPECT_EQ(0, empty->GetTileCount());
}

TEST(NavTiles, ReloadReturnsTheTileToItsSlotWithANewSalt)
{
    const std::vector<unsigned char> blob = WriteNavTileSet(FlatGrid(8, 8, 4));
    MeshPtr mesh(dtCreateRuntimeMesh());
    ASSERT_EQ(kDtSuccess, mesh->InitFromTileSet(blob.data(), (int)blob.size()));
    // Entry 2 of the 2 by 2 set is cell x = 2 % 2 = 0, y = 2 / 2 = 1, which is what the header is
    // checked for below.
    const dtPolyReference before = mesh->GetTileBaseRef(mesh->GetTileByIndex(2)) | 5;
    ASSERT_TRUE(mesh->IsValidRef(before));
    ASSERT_EQ(kDtSuccess, mesh->ReloadTileFromSet(blob.data(), (int)blob.size(), 2));
    EXPECT_FALSE(mesh->IsValidRef(before));
    const dtTileSlot* tile = mesh->GetTileByIndex(2);
    ASSERT_NE(nullptr, tile->header);
    EXPECT_EQ(0, tile->header->x);
    EXPECT_EQ(1, tile->header->y);
    EXPECT_EQ(4, mesh->GetTileCount());
    // The four entries are numbered 0 to 3, so 4 is the first index out of range.
    EXPECT_EQ((dtResult)0x80000000, mesh->ReloadTileFromSet(blob.data(), (int)blob.size(), 4));
}
