/*
 * Checks how the navigation assets turn stored bytes into runtime objects, and what settings and
 * layers answer. The mesh tests share one course: bake a flat grid into a blob, put it into a
 * NavMesh, have it built through Create or a load call, then look at which of the mesh, query and
 * height query exist. A ConsoleCapture has to be alive before the call whose messages it counts.
 * The last test also compares serialized objects with seed files on disk and can rewrite them.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/EngineClasses.h"
#include "core/Object.h"
#include "core/serialize/MemoryCacheObjectData.h"
#include "foundation/tests/ConsoleCapture.h"
#include "navigation/NavMesh.h"
#include "navigation/NavMeshLayers.h"
#include "navigation/NavMeshSettings.h"
#include "navigation/tests/NavTestSupport.h"
#include "player/ModuleInterfaces.h"
#include "render/renderers/TerrainManagerInterface.h"

namespace
{
template <class T>
T* Make()
{
    return static_cast<T*>(CreateObjectOfClass(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

struct ObjectDeleter
{
    // The objects come from the engine's factory, so they go back through DeleteObject and not
    // through plain delete.
    void operator()(Object* o) const { DeleteObject(o); }
};
template <class T>
using Owned = std::unique_ptr<T, ObjectDeleter>;

// Replaces the stored bytes alone; a test that wants a runtime mesh from them calls Create or
// OnAfterLoad afterwards.
void SetBlob(NavMesh& mesh, const std::vector<unsigned char>& blob) { mesh.GetMeshData().assign(blob.data(), blob.data() + blob.size()); }

// A terrain manager whose every terrain lies at one height.
class FlatTerrains : public ITerrainManager
{
public:
    // Read on each SampleHeight call, so a test can move the terrain between queries without
    // building the mesh again.
    float height = 0.0f;
    PhysicsHeightField* GetHeightField(Heightmap&) override { return nullptr; }
    int GetHeightmapMaterialIndex(Heightmap&) override { return 0; }
    Vector3f GetTerrainSize(Heightmap&) override { return Vector3f(0, 0, 0); }
    bool SampleHeight(Object* object, const Vector3f&, const Vector3f&, float& out) override
    {
        // A null terrain object yields no height, and `out` stays untouched.
        if (!object)
            return false;
        out = height;
        return true;
    }
    void CullAllTerrains(uint32_t) override {}
    void SetLightmapIndexOnAllTerrains(int) override {}
    void AddTerrain(SceneTerrain*) override {}
    void RemoveTerrain(SceneTerrain*) override {}
    SceneTerrain* GetActiveTerrain() override { return nullptr; }
    const TerrainList& GetTerrainList() override { return m_List; }
    void ReleaseGpuResources() override {}
    void RestoreGpuResources() override {}
    void CollectTreeRenderers(dynamic_array<SceneNode>&, dynamic_array<AABB>&) override {}

private:
    TerrainList m_List;
};
}  // namespace

TEST(NavMeshAsset, EmptyDataOrNoTilesGiveNoMeshAndNoMessage)
{
    Owned<NavMesh> mesh(Make<NavMesh>());
    ASSERT_NE(nullptr, mesh);
    ConsoleCapture console;
    mesh->Create();
    EXPECT_EQ(nullptr, mesh->GetRuntimeMesh());
    // A 4 by 4 grid in tiles of 4 has a single tile. Dropping it leaves a blob that has bytes but
    // no tile, a different case from the empty data above.
    NavBakeGrid g = FlatGrid(4, 4, 4);
    g.emptyTiles = {0};
    SetBlob(*mesh, WriteNavTileSet(g));
    mesh->OnAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(nullptr, mesh->GetRuntimeMesh());
    EXPECT_EQ(nullptr, mesh->GetQuery());
    // Having nothing to build is a normal state, so neither attempt may log.
    EXPECT_TRUE(console.Texts().empty());
}

TEST(NavMeshAsset, ABadTileLogsOnce)
{
    Owned<NavMesh> mesh(Make<NavMesh>());
    std::vector<unsigned char> blob = WriteNavTileSet(FlatGrid(8, 8, 4));
    // The first tile claims more polygons than it holds.
    dtTileHeader header;
    // Copied out and back with memcpy because bytes in a vector need not be aligned for a header.
    std::memcpy(&header, &blob[48], sizeof(header));
    // One broken tile out of four is enough: the test expects no runtime mesh at all, not one with
    // three tiles.
    header.polyCount += 40;
    std::memcpy(&blob[48], &header, sizeof(header));
    SetBlob(*mesh, blob);
    ConsoleCapture console;
    mesh->Create();
    EXPECT_EQ(1u, console.CountContaining("Creating NavMesh failed"));
    // Together with the line above, this proves that the failure message is the only one logged.
    EXPECT_EQ(1u, console.size());
    EXPECT_EQ(nullptr, mesh->GetRuntimeMesh());
}

TEST(NavMeshAsset, HeightQueryNeedsATileInSlotZeroAndAReason)
{
    Owned<NavMesh> mesh(Make<NavMesh>());
    NavBakeGrid g = FlatGrid(8, 8, 4);
    SetBlob(*mesh, WriteNavTileSet(g));
    mesh->Create();
    ASSERT_NE(nullptr, mesh->GetRuntimeMesh());
    EXPECT_EQ(nullptr, mesh->GetHeightQuery());  // no height-mesh tiles, no terrains

    // A default entry is enough: its presence is the reason for a height query, whatever terrain
    // it names.
    mesh->GetHeightmaps().push_back(HeightmapData());
    mesh->Create();
    ASSERT_NE(nullptr, mesh->GetHeightQuery());
    // The expected probe lift is 0.42.
    EXPECT_FLOAT_EQ(0.4f * 1.05f, mesh->GetHeightQuery()->GetProbeLift());
    EXPECT_EQ(mesh->GetHeightQuery(), mesh->GetQuery()->GetHeightQuery());

    // Only the first of four tiles goes and the heightmap entry stays, so the mesh still builds
    // and the loss of the height query can come only from slot 0.
    g.emptyTiles = {0};
    SetBlob(*mesh, WriteNavTileSet(g));
    mesh->Create();
    ASSERT_NE(nullptr, mesh->GetRuntimeMesh());
    EXPECT_EQ(nullptr, mesh->GetHeightQuery());

    // The opposite case: no heightmaps, slot 0 filled again, and the tile flag as the only reason.
    mesh->GetHeightmaps().clear();
    g.emptyTiles.clear();
    g.tileFlags = kDtTileFlagHeightMesh;
    SetBlob(*mesh, WriteNavTileSet(g));
    mesh->Create();
    EXPECT_NE(nullptr, mesh->GetHeightQuery());
}

TEST(NavMeshAsset, TerrainHeightsBelowTheProbeRefineTheDetailHeight)
{
    Owned<NavMesh> mesh(Make<NavMesh>());
    Owned<NavMesh> terrainStandIn(Make<NavMesh>());  // any object: the fake manager samples it
    NavBakeGrid g = FlatGrid(4, 4, 4);
    SetBlob(*mesh, WriteNavTileSet(g));
    HeightmapData map;
    map.terrainData = PPtr<Object>(terrainStandIn.get());
    mesh->GetHeightmaps().push_back(map);
    mesh->Create();
    ASSERT_NE(nullptr, mesh->GetHeightQuery());
    const dtTileSlot* tile = mesh->GetRuntimeMesh()->GetTileByIndex(0);
    const float probe = 0.4f * 1.05f;

    FlatTerrains terrains;
    // The manager is installed globally but lives on this stack frame, so it has to be taken out
    // before the test returns. The checks in between are EXPECTs, which do not return early and
    // skip that.
    SetITerrainManager(&terrains);
    struct Case
    {
        float terrain, posY, want;
        dtResult result;
    };
    // The detail triangles lie at 0; the probe is the position lifted by `probe`.
    const Case cases[] = {
        {0.3f, 0.0f, 0.3f, kDtSuccess},        // terrain closer to the probe than the detail height
        {-0.3f, 0.0f, 0.0f, kDtSuccess},       // the detail height is closer
        {probe, 0.0f, 0.0f, kDtSuccess},       // a height equal to the probe is not used
    };
    // The probe sits at 0.42. Terrain at 0.3 is 0.12 away against 0.42 for the detail height 0, so
    // it wins; terrain at -0.3 is 0.72 away and loses. Terrain at exactly 0.42 would be nearest,
    // but must lie below the probe to count.
    for (const Case& c : cases)
    {
        terrains.height = c.terrain;
        // The point falls in column 1 and row 1 of the 4 by 4 grid, which is polygon 1 * 4 + 1 =
        // 5, the one passed below.
        const float pos[3] = {1.5f, c.posY, 1.5f};
        // A value no case expects, so an output left unwritten fails the check.
        float h = -9;
        EXPECT_EQ(c.result, mesh->GetHeightQuery()->GetHeight(tile, &tile->polys[5], pos, &h)) << c.terrain;
        EXPECT_FLOAT_EQ(c.want, h) << c.terrain;
    }
    SetITerrainManager(nullptr);
    // Outside every triangle and without terrains: the input height and a failure.
    const float outside[3] = {9.5f, 0.7f, 9.5f};
    float h = -9;
    EXPECT_EQ(kDtFailure, mesh->GetHeightQuery()->GetHeight(tile, &tile->polys[5], outside, &h));
    // The height comes back exactly as passed in, without the probe lift.
    EXPECT_EQ(0.7f, h);
}

TEST(NavMeshSettingsTest, BuildsTheReferencedMeshAndForwardsTheSetters)
{
    Owned<NavMesh> mesh(Make<NavMesh>());
    NavBakeGrid g = FlatGrid(4, 4, 4);
    NavBakeOffMesh c;
    const float s[3] = {0.5f, 0, 0.5f}, e[3] = {3.5f, 0, 3.5f};
    std::memcpy(c.start, s, sizeof(s));
    std::memcpy(c.end, e, sizeof(e));
    g.offMesh.push_back(c);
    SetBlob(*mesh, WriteNavTileSet(g));
    Owned<NavMeshSettings> settings(Make<NavMeshSettings>());
    // Without a mesh the getter gives null and the setters report failure instead of reaching for
    // a mesh.
    EXPECT_EQ(nullptr, settings->GetRuntimeMesh());
    EXPECT_FALSE(settings->SetOffMeshUserValue(1, 1));
    EXPECT_EQ(0, settings->SetOffMeshCost(1, 1));
    // `settings` is declared after `mesh`, so it is destroyed first and the mesh outlives the
    // reference to it.
    settings->GetNavMesh() = PPtr<NavMesh>(mesh.get());
    // The test never calls Create on the mesh itself: loading the settings has to build it.
    settings->OnAfterLoad(kDidLoadFromDisk);
    dtRuntimeMesh* runtime = settings->GetRuntimeMesh();
    ASSERT_NE(nullptr, runtime);
    // The 16 ground polygons take indices 0 to 15, so the one off-mesh connection is polygon 16.
    const dtPolyReference con = runtime->GetTileBaseRef(runtime->GetTileByIndex(0)) | 16;
    EXPECT_TRUE(settings->SetOffMeshUserValue(con, 5));
    // con - 1 is polygon 15, ordinary ground, which has no user value to set.
    EXPECT_FALSE(settings->SetOffMeshUserValue(con - 1, 5));
    EXPECT_EQ(kDtSuccess, settings->SetOffMeshCost(con, 2));
    EXPECT_EQ(kDtSuccess, settings->SetOffMeshActive(con, 0));
}

TEST(NavMeshLayersTest, DefaultsCostsAndBounds)
{
    Owned<NavMeshLayers> layers(Make<NavMeshLayers>());
    // One built-in and one free layer are renamed: the reset must restore the first and leave the
    // second alone.
    layers->GetLayer(1).name = "Lava";
    layers->GetLayer(7).name = "Mud";
    layers->ResetDefaults();
    EXPECT_STREQ("Default", layers->GetLayer(0).name.c_str());
    EXPECT_STREQ("Not Walkable", layers->GetLayer(1).name.c_str());
    EXPECT_STREQ("Jump", layers->GetLayer(2).name.c_str());
    EXPECT_STREQ("Mud", layers->GetLayer(7).name.c_str());
    EXPECT_EQ(2.0f, layers->GetLayerCost(2));
    EXPECT_EQ(3, layers->GetLayer(31).editType);
    EXPECT_EQ(0, layers->GetLayer(1).editType);
    ConsoleCapture console;
    // Layer 31 is the last one, so 32 is the first index out of range; it gives cost 0 and one
    // message.
    EXPECT_EQ(0.0f, layers->GetLayerCost(32));
    EXPECT_EQ(1u, console.CountContaining("Index out of bounds"));
}

// The fuzz corpus holds a NavMesh and the default NavMeshLayers as written (after the form byte).
TEST(NavMeshAsset, CorpusSeedsAreTheWrittenObjects)
{
    Owned<NavMesh> mesh(Make<NavMesh>());
    mesh->SetName("Seed");
    NavBakeGrid g = FlatGrid(8, 4, 4);
    SetBlob(*mesh, WriteNavTileSet(g));
    mesh->GetHeightmaps().push_back(HeightmapData());
    Owned<NavMeshLayers> layers(Make<NavMeshLayers>());
    layers->ResetDefaults();
    struct Seed
    {
        const char* name;
        Object* object;
        // Written as the first byte of the seed file, ahead of the object's own bytes.
        uint8_t form;
    };
    for (const Seed& seed : {Seed{"asset-navmesh", mesh.get(), 2}, Seed{"asset-layers", layers.get(), 3}})
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(*seed.object, bytes, 0);
        // Sized once and copied into: g++ 12 warns of a memmove out of bounds in the insert onto a
        // one-byte vector's end (its reallocation path seen with the old size), which cannot happen.
        std::vector<uint8_t> want(1 + bytes.size(), seed.form);
        // The vector was filled with the form byte throughout; copying from position 1 leaves it
        // in front.
        std::copy(bytes.begin(), bytes.end(), want.begin() + 1);
        const std::string path = std::string(QUARN_NAVIGATION_CORPUS) + "/" + seed.name;
        // With this variable set the files are rewritten before the comparison, so such a run only
        // compares the seeds with themselves. It is for use after an intended change of the
        // serialized form.
        if (std::getenv("QUARN_WRITE_NAVIGATION_SEEDS"))
        {
            FILE* out = std::fopen(path.c_str(), "wb");
            std::fwrite(want.data(), 1, want.size(), out);
            std::fclose(out);
        }
        FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(nullptr, file) << seed.name;
        std::vector<uint8_t> got;
        // c is an int so that a byte of 255 is not mistaken for EOF.
        for (int c; (c = std::fgetc(file)) != EOF;)
            got.push_back((uint8_t)c);
        std::fclose(file);
        EXPECT_EQ(want, got) << seed.name;
    }
    // What was written reads back.
    Owned<NavMesh> copy(Make<NavMesh>());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*mesh, bytes, 0);
    ReadObjectFromVector(*copy, bytes, 0);
    EXPECT_EQ(mesh->GetMeshData().size(), copy->GetMeshData().size());
    EXPECT_EQ(1u, copy->GetHeightmaps().size());
    // Building from the copy shows that its bytes are usable, not merely as many: 8 by 4 cells in
    // tiles of 4 give two tiles.
    copy->Create();
    EXPECT_EQ(2, copy->GetRuntimeMesh()->GetTileCount());
}
