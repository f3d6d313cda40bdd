// Obstacle carving: holes cut into tile polygons, tiles reloaded from the tile set and rebuilt
// under the same base reference, dirty boxes, references across a rebuild, tiles that would
// outgrow their references, and many random carvers checked by the tile validator.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "navigation/carving/NavMeshCarving.h"
#include "navigation/tests/NavTestSupport.h"

namespace
{
// A box of half extents `half` at `pos`, turned by `yaw` about y, its axes scaled by `scale`.
CarveShape BoxShape(float x, float y, float z, float hx, float hy, float hz, float yaw = 0.0f,
                    const float* scale = nullptr)
{
    const float s[3] = {scale ? scale[0] : 1.0f, scale ? scale[1] : 1.0f, scale ? scale[2] : 1.0f};
    const float c = std::cos(yaw), n = std::sin(yaw);
    CarveShape shape = {};
    const float axes[3][3] = {{c * s[0], 0, -n * s[0]}, {0, s[1], 0}, {n * s[2], 0, c * s[2]}};
    for (int k = 0; k < 3; ++k)
        for (int a = 0; a < 3; ++a)
            shape.matrix[k * 4 + a] = axes[k][a];
    shape.matrix[12] = x, shape.matrix[13] = y, shape.matrix[14] = z, shape.matrix[15] = 1.0f;
    shape.extents[0] = hx, shape.extents[1] = hy, shape.extents[2] = hz;
    return shape;
}

// A carver whose shape the test sets; it asks to be carved after every placement.
struct TestCarver : NavMeshCarver
{
    CarveShape shape = BoxShape(0, 0, 0, 0, 0, 0);
    bool pending = true;
    int slot = -1;

    void Place(const CarveShape& s)
    {
        shape = s;
        pending = true;
    }
    bool NeedsCarve() const override { return pending; }
    void GetCarveShape(CarveShape& out) override
    {
        out = shape;
        pending = false;
    }
    int GetCarverSlot() const override { return slot; }
    void SetCarverSlot(int s) override { slot = s; }
};

struct CarvedMesh
{
    std::vector<unsigned char> blob;
    MeshPtr mesh;
    NavMeshCarving carving;

    explicit CarvedMesh(const NavBakeGrid& grid) : blob(WriteNavTileSet(grid)), mesh(dtCreateRuntimeMesh())
    {
        EXPECT_EQ(kDtSuccess, mesh->InitFromTileSet(blob.data(), (int)blob.size()));
    }
    bool Update() { return carving.Update(*mesh, blob.data(), (int)blob.size()); }
    const dtTileSlot* Tile(int i) const { return mesh->GetTileByIndex(i); }
    dtPolyReference Base(int i) const { return mesh->GetTileBaseRef(Tile(i)); }
};

// 2 x 2 tiles of one 4 x 4 polygon each.
NavBakeGrid BigCells()
{
    NavBakeGrid g = FlatGrid(2, 2, 1);
    g.cellSize = 4.0f;
    return g;
}

float Turn(const float* a, const float* b, const float* c)
{
    return (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
}

const float* Corner(const dtTileSlot* tile, const dtMeshPoly& poly, int k)
{
    return &tile->verts[poly.verts[(k + poly.vertCount) % poly.vertCount] * 3];
}

float GroundArea(const dtTileSlot* tile)
{
    float area = 0.0f;
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        const dtMeshPoly& p = tile->polys[i];
        if (p.GetType() == kDtPolyTypeOffMesh)
            continue;
        for (int k = 1; k + 1 < p.vertCount; ++k)
            area += 0.5f * Turn(Corner(tile, p, 0), Corner(tile, p, k), Corner(tile, p, k + 1));
    }
    return area;
}

dtPolyReference PolyAt(const CarvedMesh& m, int tile, float x, float z)
{
    const float centre[3] = {x, 0, z}, extents[3] = {0.05f, 1.0f, 0.05f};
    float nearest[3];
    return m.mesh->NearestPolyInTile(m.Tile(tile), centre, extents, nearest);
}
}  // namespace

TEST(NavCarving, ACarverInsideOnePolygonLeavesConvexPiecesAroundTheHole)
{
    CarvedMesh m(BigCells());
    TestCarver carver;
    carver.Place(BoxShape(2, 0, 2, 0.5f, 1, 0.5f));
    m.carving.AddCarver(carver);
    EXPECT_EQ(0, carver.slot);
    const dtPolyReference untouched = m.Base(3);
    ASSERT_TRUE(m.Update());

    const dtTileSlot* tile = m.Tile(0);
    ASSERT_NE(nullptr, tile->header);
    EXPECT_EQ(kDtSuccess, dtValidateTileData(tile->data, tile->dataSize));
    EXPECT_EQ(0, tile->header->treeNodeCount);
    EXPECT_EQ(nullptr, tile->treeNodes);
    ASSERT_GT(tile->header->polyCount, 1);
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        const dtMeshPoly& p = tile->polys[i];
        ASSERT_GE(p.vertCount, 3);
        ASSERT_LE(p.vertCount, 6);
        for (int k = 0; k < p.vertCount; ++k)
        {
            EXPECT_GT(Turn(Corner(tile, p, k - 1), Corner(tile, p, k), Corner(tile, p, k + 1)), 0.0f)
                << "polygon " << i << " corner " << k;
            const uint16_t code = p.neis[k];
            if (code != 0 && !(code & kDtExternalLink))
            {
                const dtMeshPoly& other = tile->polys[code - 1];
                bool back = false;
                for (int e = 0; e < other.vertCount; ++e)
                    back = back || other.neis[e] == i + 1;
                EXPECT_TRUE(back) << "polygon " << i << " edge " << k;
            }
        }
    }
    // The hole is the box grown by the agent radius (0.5): 2 x 2 out of 16.
    EXPECT_NEAR(12.0f, GroundArea(tile), 1e-3f);
    // Without tree nodes the polygons are searched linearly.
    EXPECT_EQ(0u, PolyAt(m, 0, 2.0f, 2.0f));
    EXPECT_EQ(0u, PolyAt(m, 0, 1.1f, 2.0f));
    EXPECT_NE(0u, PolyAt(m, 0, 0.9f, 2.0f));
    EXPECT_NE(0u, PolyAt(m, 0, 3.5f, 3.5f));
    // Border edges still join the neighbours, in both directions.
    EXPECT_GT(LinksInto(*m.mesh, tile, m.Tile(1)), 0);
    EXPECT_GT(LinksInto(*m.mesh, m.Tile(1), tile), 0);
    EXPECT_EQ(untouched, m.Base(3)) << "a tile no carver touches keeps its slot and salt";
    EXPECT_FALSE(m.Update()) << "nothing changed";
}

TEST(NavCarving, AZeroScaleAxisCarvesNothingButItsTilesAreReloaded)
{
    CarvedMesh m(BigCells());
    TestCarver carver;
    const float flat[3] = {0, 1, 1};
    carver.Place(BoxShape(2, 0, 2, 0.5f, 1, 0.5f, 0, flat));
    m.carving.AddCarver(carver);
    const dtPolyReference before = m.Base(0);
    ASSERT_TRUE(m.Update());
    EXPECT_FALSE(m.mesh->IsValidRef(before));
    EXPECT_EQ(1, m.Tile(0)->header->polyCount);
    EXPECT_NEAR(16.0f, GroundArea(m.Tile(0)), 1e-4f);
}

TEST(NavCarving, ACarverThatLeavesMakesADirtyBoxAndItsTileComesBackFromTheAsset)
{
    CarvedMesh m(BigCells());
    const std::vector<float> baked(m.Tile(0)->verts, m.Tile(0)->verts + m.Tile(0)->header->vertCount * 3);
    TestCarver carver;
    carver.Place(BoxShape(2, 0, 2, 0.5f, 1, 0.5f));
    m.carving.AddCarver(carver);
    ASSERT_TRUE(m.Update());
    ASSERT_GT(m.Tile(0)->header->polyCount, 1);

    // Moved far away: the old bounds are dirty, the tile is reloaded unchanged; tile 1 is left.
    const dtPolyReference other = m.Base(1);
    carver.Place(BoxShape(100, 0, 100, 0.5f, 1, 0.5f));
    ASSERT_TRUE(m.Update());
    EXPECT_EQ(0, m.carving.GetDirtyBoxCount());
    ASSERT_EQ(1, m.Tile(0)->header->polyCount);
    EXPECT_EQ(baked, std::vector<float>(m.Tile(0)->verts, m.Tile(0)->verts + m.Tile(0)->header->vertCount * 3));
    EXPECT_EQ(other, m.Base(1));

    // Back again, then removed: the removal leaves a dirty box as well.
    carver.Place(BoxShape(2, 0, 2, 0.5f, 1, 0.5f));
    ASSERT_TRUE(m.Update());
    m.carving.RemoveCarver(carver.slot);
    EXPECT_EQ(-1, carver.slot);
    EXPECT_EQ(1, m.carving.GetDirtyBoxCount());
    ASSERT_TRUE(m.Update());
    EXPECT_EQ(1, m.Tile(0)->header->polyCount);
}

TEST(NavCarving, ReferencesBeforeTheReloadStopResolvingThoseAfterItKeepResolving)
{
    CarvedMesh m(BigCells());
    TestCarver carver;
    carver.Place(BoxShape(2, 0, 2, 0.5f, 1, 0.5f));
    m.carving.AddCarver(carver);
    const dtPolyReference before = m.Base(0);
    ASSERT_TRUE(m.Update());
    EXPECT_FALSE(m.mesh->IsValidRef(before));

    ASSERT_EQ(kDtSuccess, m.mesh->ReloadTileFromSet(m.blob.data(), (int)m.blob.size(), 0));
    const dtPolyReference reloaded = m.Base(0);
    const CarverRecord* records[] = {&m.carving.GetCarver(0)};
    ASSERT_TRUE(CarveTile(*m.mesh, 0, records, 1));
    EXPECT_EQ(reloaded, m.Base(0));
    EXPECT_TRUE(m.mesh->IsValidRef(reloaded));
    EXPECT_GT(m.Tile(0)->header->polyCount, 1);
}

TEST(NavCarving, ATileThatWouldOutgrowItsReferencesKeepsItsReloadedForm)
{
    // 4 x 4 unit cells in one tile: the hole cuts four cells into two pieces each, 20 polygons.
    const struct
    {
        int extraPolys;
        int polygons;
    } cases[] = {{0, 16}, {64, 20}};
    for (const auto& k : cases)
    {
        NavBakeGrid g = FlatGrid(4, 4, 4);
        g.extraPolys = k.extraPolys;
        CarvedMesh m(g);
        TestCarver carver;
        carver.Place(BoxShape(2, 0, 2, 0.3f, 1, 0.3f));
        m.carving.AddCarver(carver);
        ASSERT_TRUE(m.Update());
        const dtTileSlot* tile = m.Tile(0);
        EXPECT_EQ(k.polygons, tile->header->polyCount) << "extra polygons " << k.extraPolys;
        for (int i = 0; i < tile->header->polyCount; ++i)
            EXPECT_TRUE(m.mesh->IsValidRef(m.Base(0) | (dtPolyReference)i));
        EXPECT_EQ(kDtSuccess, dtValidateTileData(tile->data, tile->dataSize));
    }
}

// A block whose only vertices are its off-mesh connection's, its ground polygon naming them: the
// block passes the validator, but carving has no ground vertex to build on. The tile is reloaded
// and left uncarved.
TEST(NavCarving, ATileWithoutGroundVerticesIsReloadedNotCarved)
{
    NavBakeGrid g = FlatGrid(1, 1, 1);
    g.tree = false;
    NavBakeOffMesh link;
    const float s[3] = {0.2f, 0, 0.2f}, e[3] = {0.8f, 0, 0.8f};
    std::memcpy(link.start, s, sizeof(s));
    std::memcpy(link.end, e, sizeof(e));
    g.offMesh.push_back(link);
    TileBlock baked(WriteNavTile(g, 0, 0));
    const dtTileHeader h = *baked.header();
    ASSERT_EQ(1, h.offMeshCount);
    ASSERT_EQ(6, h.vertCount);

    // The same block without its four ground vertices.
    const size_t vertBytes = (size_t)h.vertCount * 12, rest = baked.size - sizeof(dtTileHeader) - vertBytes;
    std::vector<unsigned char> bytes(sizeof(dtTileHeader) + 24 + rest);
    dtTileHeader header = h;
    header.vertCount = 2;
    std::memcpy(bytes.data(), &header, sizeof(header));
    std::memcpy(&bytes[sizeof(header)], baked.verts() + 4 * 3, 24);
    std::memcpy(&bytes[sizeof(header) + 24], (const unsigned char*)baked.verts() + vertBytes, rest);
    TileBlock block(bytes);
    for (int i = 0; i < h.polyCount; ++i)
        for (int k = 0; k < block.polys()[i].vertCount; ++k)
            block.polys()[i].verts[k] = (uint16_t)(block.polys()[i].verts[k] % 2);
    ASSERT_EQ(kDtSuccess, dtValidateTileData(block.data(), block.size));

    // A tile set of that one block, after the written set's own header.
    const std::vector<unsigned char> written = WriteNavTileSet(g);
    std::vector<unsigned char> blob(written.begin(), written.begin() + 48);
    const int32_t size = block.size;
    std::memcpy(&blob[44], &size, 4);
    blob.insert(blob.end(), block.data(), block.data() + block.size);
    MeshPtr mesh(dtCreateRuntimeMesh());
    ASSERT_EQ(kDtSuccess, mesh->InitFromTileSet(blob.data(), (int)blob.size()));

    NavMeshCarving carving;
    TestCarver carver;
    carver.Place(BoxShape(0.5f, 0, 0.5f, 0.2f, 1, 0.2f));
    carving.AddCarver(carver);
    const dtPolyReference before = mesh->GetTileBaseRef(mesh->GetTileByIndex(0));
    EXPECT_TRUE(carving.Update(*mesh, blob.data(), (int)blob.size()));
    const dtTileSlot* tile = mesh->GetTileByIndex(0);
    ASSERT_NE(nullptr, tile->header);
    EXPECT_NE(before, mesh->GetTileBaseRef(tile));
    EXPECT_EQ(h.polyCount, tile->header->polyCount);
    EXPECT_EQ(2, tile->header->vertCount);
}

// Blocks whose first vertex lies absurdly far out or is not a number still pass the validator;
// carving them rounds that corner to the edge of its grid and every tile stays valid.
TEST(NavCarving, FarOffOrNaNVerticesAreCarvedWithoutLeavingTheGrid)
{
    const float values[] = {3e38f, -3e38f, 5e7f, std::nanf("")};
    for (float value : values)
    {
        CarvedMesh m(BigCells());
        // The first vertex of the first tile block (after the set's header, the entry's reference and
        // size, and the tile header).
        std::memcpy(&m.blob[40 + 8 + sizeof(dtTileHeader)], &value, sizeof(value));
        ASSERT_EQ(kDtSuccess, m.mesh->ReloadTileFromSet(m.blob.data(), (int)m.blob.size(), 0));
        TestCarver carver;
        carver.Place(BoxShape(2, 0, 2, 0.5f, 1, 0.5f));
        m.carving.AddCarver(carver);
        EXPECT_TRUE(m.Update()) << value;
        ASSERT_NE(nullptr, m.Tile(0)->header) << value;
        EXPECT_EQ(kDtSuccess, dtValidateTileData(m.Tile(0)->data, m.Tile(0)->dataSize)) << value;
    }
}

// Random carvers (moved, turned, tilted, scaled, some flat) over 2 x 2 tiles with an off-mesh
// connection, plain and height-mesh: every rebuilt tile passes the validator, keeps its off-mesh
// connection last and has ground polygons of 3 to 6 corners.
TEST(NavCarving, ManyRandomCarversLeaveValidTiles)
{
    for (int heightMesh = 0; heightMesh < 2; ++heightMesh)
    {
        NavBakeGrid g = FlatGrid(8, 8, 4);
        g.height = [](float x, float z) { return 0.05f * x + 0.02f * z; };
        g.tileFlags = heightMesh ? kDtTileFlagHeightMesh : 0;
        g.area[3 + 3 * 8] = -1;
        g.area[5 + 2 * 8] = 2;
        NavBakeOffMesh c;
        const float s[3] = {1.5f, 0.1f, 1.5f}, e[3] = {6.5f, 0.4f, 2.5f};
        std::memcpy(c.start, s, sizeof(s));
        std::memcpy(c.end, e, sizeof(e));
        g.offMesh.push_back(c);
        CarvedMesh m(g);
        std::mt19937 random(1234 + heightMesh);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        TestCarver carvers[3];
        for (TestCarver& carver : carvers)
            m.carving.AddCarver(carver);
        const int boxes = heightMesh ? 300 : 1000;
        for (int i = 0; i < boxes; ++i)
        {
            TestCarver& carver = carvers[i % 3];
            float scale[3] = {0.2f + 2 * unit(random), 0.2f + 2 * unit(random), 0.2f + 2 * unit(random)};
            if (unit(random) < 0.05f)
                scale[(int)(unit(random) * 2.99f)] = 0.0f;
            CarveShape shape = BoxShape(-1 + 10 * unit(random), -0.5f + unit(random), -1 + 10 * unit(random),
                                        0.05f + unit(random), 0.1f + unit(random), 0.05f + unit(random),
                                        unit(random) < 0.3f ? 0.0f : 6.2831853f * unit(random), scale);
            if (unit(random) < 0.2f)
            {
                // Tilted about x.
                const float t = 0.5f * unit(random), ct = std::cos(t), st = std::sin(t);
                for (int k = 0; k < 3; ++k)
                {
                    const float y = shape.matrix[k * 4 + 1], z = shape.matrix[k * 4 + 2];
                    shape.matrix[k * 4 + 1] = ct * y - st * z;
                    shape.matrix[k * 4 + 2] = st * y + ct * z;
                }
            }
            carver.Place(shape);
            m.Update();
            for (int t = 0; t < 4; ++t)
            {
                const dtTileSlot* tile = m.Tile(t);
                ASSERT_NE(nullptr, tile->header) << "box " << i << " tile " << t;
                ASSERT_EQ(kDtSuccess, dtValidateTileData(tile->data, tile->dataSize)) << "box " << i << " tile " << t;
                const dtTileHeader& h = *tile->header;
                ASSERT_EQ(h.polyCount - h.offMeshCount, h.offMeshBase);
                for (int p = 0; p < h.offMeshBase; ++p)
                {
                    ASSERT_EQ(kDtPolyTypeGround, tile->polys[p].GetType());
                    ASSERT_GE(tile->polys[p].vertCount, 3);
                }
                for (int j = 0; j < h.offMeshCount; ++j)
                    ASSERT_EQ(h.offMeshBase + j, tile->offMeshRecords[j].poly);
            }
        }
    }
}

