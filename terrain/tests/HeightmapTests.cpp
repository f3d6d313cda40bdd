// The height map's queries and physics samples, the asset's byte form and its after-load checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "player/IPhysics.h"
#include "foundation/tests/ConsoleCapture.h"
#include "textures/Texture2D.h"
#include "terrain/TerrainManager.h"
#include "terrain/tests/TerrainTestSupport.h"

namespace
{
// Objects handed to Keep belong to the fixture, so a test must not delete them itself.
class TerrainDataTest : public ::testing::Test
{
protected:
    // Runs even when a failed ASSERT has returned early from the test body, so kept objects are
    // freed on that path too. It also runs after the body's locals are gone.
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DeleteObject(object);
    }
    TerrainData* Keep(TerrainData* data)
    {
        m_Objects.push_back(data);
        return data;
    }
    std::vector<Object*> m_Objects;
};

// Records what the height map hands to the physics library.
class RecordingPhysics : public IPhysics
{
public:
    // The mesh half of the interface is inert: creation returns null and release does nothing.
    // Only the height field calls below are recorded.
    PhysicsCollisionMesh* CreateCollisionMesh(Mesh*, CollisionMeshKind) override { return nullptr; }
    PhysicsCookedMesh* CookCollisionMesh(Mesh*, CollisionMeshKind) override { return nullptr; }
    PhysicsCollisionMesh* CreateCollisionMeshFromCooked(CollisionMeshKind, PhysicsCookedMesh*) override { return nullptr; }
    void ReleaseTriangleMesh(PhysicsCollisionMesh*) override {}
    void ReleaseConvexMesh(PhysicsCollisionMesh*) override {}
    void ReleaseCookedData(PhysicsCookedMesh*) override {}
    PhysicsHeightField* CreateHeightField(const PhysicsHeightFieldDesc& desc) override
    {
        ++created;
        last = desc;
        // The bytes are copied so that the checks don't depend on the caller's buffer lasting past
        // this call. Four bytes a sample are assumed here; the physics test checks that
        // sampleStride agrees. A 33 x 33 map gives 4356 bytes.
        samples.assign(static_cast<const uint8_t*>(desc.samples),
                       static_cast<const uint8_t*>(desc.samples) + (size_t)desc.rows * desc.columns * 4);
        // The address of a plain int serves as a unique non-null handle. It is only passed around
        // and compared with null, never read as a height field.
        return reinterpret_cast<PhysicsHeightField*>(&field);
    }
    bool ReloadHeightField(PhysicsHeightField*, const PhysicsHeightFieldDesc&) override
    {
        // Reporting success lets the caller stay with the field it has, which the test sees as
        // created remaining at 1.
        ++reloaded;
        return true;
    }
    // Null releases are not counted, so released tells how many real handles came back.
    void ReleaseHeightField(PhysicsHeightField* f) override { released += f != nullptr; }

    int created = 0, reloaded = 0, released = 0, field = 0;
    PhysicsHeightFieldDesc last;
    std::vector<uint8_t> samples;
};

// Swaps the global physics library for one scope. The old pointer is read in the initialiser,
// before the body replaces it, and goes back even when an ASSERT leaves the test early.
struct ScopedPhysics
{
    explicit ScopedPhysics(IPhysics* physics) : saved(GetIPhysics()) { SetIPhysics(physics); }
    ~ScopedPhysics() { SetIPhysics(saved); }
    IPhysics* saved;
};
}  // namespace

TEST_F(TerrainDataTest, HeightsFollowTheDivisorAndClampTheirIndices)
{
    // A level 0 map has 17 samples a side, indices 0 to 16. The far corner holds 32766, the
    // divisor: 32766 / 32766 * 600 gives exactly the vertical scale.
    TerrainData* data = Keep(MakeTerrainData(0, [](int x, int z) { return x == 16 && z == 16 ? 32766 : 100 * x + z; },
                                             Vector3f(2.0f, 600.0f, 3.0f)));
    const Heightmap& map = data->GetHeightmap();
    EXPECT_EQ(600.0f, map.GetHeight(16, 16));
    // Indices outside 0 to 16 take the nearest edge sample, each axis by itself: (17, 17) reads
    // (16, 16) and (3, 40) reads (3, 16).
    EXPECT_EQ(map.GetHeight(0, 0), map.GetHeight(-1, -1));
    EXPECT_EQ(map.GetHeight(16, 16), map.GetHeight(17, 17));
    EXPECT_EQ(map.GetHeight(3, 16), map.GetHeight(3, 40));
    // At sample positions the interpolation gives the sample.
    EXPECT_FLOAT_EQ(map.GetHeight(5, 7), map.GetInterpolatedHeight(5.0f / 16.0f, 7.0f / 16.0f));
    // Sixteen cells of 2 by 3 units make 32 by 48. The patch extents below are half of that, 16
    // and 24.
    const Vector3f size = map.GetSize();
    EXPECT_EQ(Vector3f(32.0f, 600.0f, 48.0f), size);
    // One patch at level 0 spanning the whole map.
    EXPECT_EQ(0, map.GetPatchIndex(0, 0, 0));
    const AABB bounds = map.GetPatchBounds(0, 0, 0);
    EXPECT_EQ(16.0f, bounds.m_Extent.x);
    EXPECT_EQ(24.0f, bounds.m_Extent.z);
}

TEST_F(TerrainDataTest, RampHeightsTakeTheRightTriangleOfEachCell)
{
    // Heights here equal x, except sample (6, 6), which stands at 106. With the origin at x = 32,
    // world x 37.75 is local 5.75, so cell (5, 5) has corners 5, 6, 5 and the raised 106.
    TerrainData* ramp = Keep(MakeRampTerrain());
    TerrainManager manager;
    const Vector3f origin(32.0f, 0.0f, 0.0f);
    float out = -1.0f;
    // dx 0.75 > dz 0.25: the (1,0) triangle; the other diagonal would give 5.75.
    ASSERT_TRUE(manager.SampleHeight(ramp, origin, Vector3f(37.75f, 9.0f, 5.25f), out));
    // From corner 5, going along x first: 5 + 0.75 * (6 - 5) + 0.25 * (106 - 6) = 30.75. The
    // query's own y of 9 plays no part.
    EXPECT_EQ(30.75f, out);
    // dx = dz: the (0,1) triangle.
    ASSERT_TRUE(manager.SampleHeight(ramp, origin, Vector3f(37.5f, 0.0f, 5.5f), out));
    // 5 + 0.5 * (5 - 5) + 0.5 * (106 - 5) = 55.5. On the diagonal both triangles give the same
    // height.
    EXPECT_EQ(55.5f, out);
    // The far edge is inside (u = 1), one sample beyond is not; other objects and null never are.
    ASSERT_TRUE(manager.SampleHeight(ramp, origin, Vector3f(64.0f, 0.0f, 3.0f), out));
    EXPECT_EQ(32.0f, out);
    // The last success left 32 in out. Resetting it lets the final check prove that none of the
    // four refusals writes to it.
    out = -1.0f;
    EXPECT_FALSE(manager.SampleHeight(ramp, origin, Vector3f(65.0f, 0.0f, 3.0f), out));
    EXPECT_FALSE(manager.SampleHeight(ramp, origin, Vector3f(31.0f, 0.0f, 3.0f), out));
    EXPECT_FALSE(manager.SampleHeight(nullptr, origin, Vector3f(40.0f, 0.0f, 3.0f), out));
    // Not given to Keep, so it is deleted by hand below. The check between is an EXPECT, which
    // does not return, so the delete is reached.
    Texture2D* notTerrain = CreateTexture2D();
    EXPECT_FALSE(manager.SampleHeight(notTerrain, origin, Vector3f(40.0f, 0.0f, 3.0f), out));
    DeleteObject(notTerrain);
    EXPECT_EQ(-1.0f, out);
}

TEST_F(TerrainDataTest, NormalsComeFromTheSobelNeighbourhood)
{
    TerrainData* ramp = Keep(MakeRampTerrain());
    // Sample (10, 10) is far enough from the raised (6, 6) that its neighbourhood is pure ramp. A
    // slope of 1 along x gives (-1, 1, 0) normalised, hence 0.7071.
    const Vector3f n = ramp->GetHeightmap().ComputeNormal(10, 10);
    EXPECT_EQ(-0.70710677f, n.x);
    EXPECT_EQ(0.70710677f, n.y);
    EXPECT_EQ(0.0f, n.z);
    TerrainData* flat = Keep(MakeTerrainData(0, [](int, int) { return 500; }));
    // The corner has neighbours outside the map; on flat ground they must not tilt the normal.
    EXPECT_EQ(Vector3f(0, 1, 0), flat->GetHeightmap().ComputeNormal(0, 0));
    EXPECT_EQ(Vector3f(0, 1, 0), flat->GetHeightmap().GetInterpolatedNormal(0.3f, 0.9f));
}

TEST_F(TerrainDataTest, PhysicsSamplesCarryTheHeightAndTheMaterialBits)
{
    uint8_t sample[4];
    // 200 is 128 + 72, so byte 3 carries the low seven bits, 72, and 200 >> 7 leaves 1 for the
    // shape. The negative height checks that the sign survives the packing.
    Heightmap::PackHeightFieldSample(-2, 200, sample);
    int16_t height;
    std::memcpy(&height, sample, 2);
    EXPECT_EQ(-2, height);
    EXPECT_EQ(200, sample[2]);
    EXPECT_EQ(72, sample[3]);
    EXPECT_EQ(1, 200 >> 7);  // the part the collider's shape carries

    RecordingPhysics physics;
    // Declared after the recorder, so the previous library is back before the recorder is
    // destroyed.
    ScopedPhysics installed(&physics);
    TerrainData* ramp = Keep(MakeRampTerrain());
    ramp->GetHeightmap().UpdatePhysics();
    ASSERT_EQ(1, physics.created);
    EXPECT_EQ(33, physics.last.rows);
    EXPECT_EQ(33, physics.last.columns);
    EXPECT_EQ(1, physics.last.sampleFormat);
    EXPECT_EQ(4, physics.last.sampleStride);
    EXPECT_EQ(4.0f, physics.last.convexEdgeThreshold);
    // Row i is sample x = i, column j sample y = j: entry (6, 6) holds the raised sample.
    std::memcpy(&height, &physics.samples[4 * (6 * 33 + 6)], 2);
    EXPECT_EQ(106, height);
    EXPECT_EQ(0x80, physics.samples[4 * (6 * 33 + 6) + 2]);
    // A second update must reload the existing field instead of creating another.
    ramp->GetHeightmap().UpdatePhysics();
    EXPECT_EQ(1, physics.created);
    EXPECT_EQ(1, physics.reloaded);
    // Released here because TearDown deletes the map only after the recorder has been uninstalled,
    // when nothing would be counted.
    ramp->GetHeightmap().ReleaseHeightField();
    EXPECT_EQ(1, physics.released);
}

TEST_F(TerrainDataTest, TheAssetWritesBackItsOwnBytes)
{
    TerrainData* data = Keep(MakeRampTerrain());
    data->SetName("ground");
    SplatPrototype splat;
    splat.texture = PPtr<Texture2D>(0);
    splat.tileSize = Vector2f(4.0f, 4.0f);
    data->GetSplatDatabase().m_Splats.push_back(splat);
    data->GetSplatDatabase().m_AlphamapResolution = 4;
    DetailPatch patch;
    patch.layerIndices = {1, 2, 3};
    patch.numberOfObjects = {4};
    data->GetDetailDatabase().m_Patches.push_back(patch);
    data->GetDetailDatabase().m_DetailPrototypes.emplace_back();
    TreeInstance tree;
    tree.position = Vector3f(1, 2, 3);
    tree.color = PackedColorRGBA(1, 2, 3, 4);
    tree.index = 7;
    data->GetTreeDatabase().m_TreeInstances.push_back(tree);
    data->GetTreeDatabase().m_TreePrototypes.emplace_back();
    // An odd sample count pads the heights to a multiple of 4.
    data->GetHeightmap().m_Heights.push_back(9);

    const std::vector<uint8_t> bytes = WriteTerrainDataBytes(*data);
    TerrainData* copy = Keep(static_cast<TerrainData*>(
        CreateObjectOfClass(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
    ASSERT_TRUE(ReadTerrainDataBytes(*copy, bytes));
    // Comparing a second write covers all that the format stores. The checks after it look at
    // single values, since a field skipped by both reading and writing would not show in the
    // bytes.
    EXPECT_EQ(bytes, WriteTerrainDataBytes(*copy));
    EXPECT_STREQ("ground", copy->GetName());
    ASSERT_EQ(1u, copy->GetTreeDatabase().m_TreeInstances.size());
    EXPECT_EQ(7, copy->GetTreeDatabase().m_TreeInstances[0].index);
    EXPECT_EQ(3u, copy->GetDetailDatabase().m_Patches[0].layerIndices.size());
    // The test never sets maxWidth, so 2 is what a default prototype comes back with.
    EXPECT_EQ(2.0f, copy->GetDetailDatabase().m_DetailPrototypes[0].maxWidth);
    EXPECT_EQ(33u * 33u + 1u, copy->GetHeightmap().m_Heights.size());
    EXPECT_EQ(33, copy->GetHeightmap().m_Width);
    EXPECT_EQ(bytes.size() % 4, 0u);
    // Truncated bytes are refused.
    TerrainData* cut = Keep(static_cast<TerrainData*>(
        CreateObjectOfClass(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
    ConsoleCapture quiet;
    EXPECT_FALSE(ReadTerrainDataBytes(*cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2)));
}

// A map whose arrays do not hold what its sizes claim is reported once after loading, builds no
// physics samples and reads zeros instead of past its samples.
TEST_F(TerrainDataTest, AShortMapLogsOnceAndBuildsNothing)
{
    RecordingPhysics physics;
    ScopedPhysics installed(&physics);
    TerrainData* data = Keep(MakeRampTerrain());
    // The width still claims 33 x 33 = 1089 samples. Index (32, 32) passes the clamp but needs
    // element 1088, far past the 100 left.
    data->GetHeightmap().m_Heights.resize(100);
    ConsoleCapture console;
    data->OnAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(1, console.CountContaining("does not match"));
    EXPECT_EQ(0, physics.created);
    EXPECT_EQ(0.0f, data->GetHeightmap().GetHeight(32, 32));
    EXPECT_FALSE(data->GetHeightmap().IsPatchLayoutValid());
    // A square map of the wrong side, or with short patch tables, is not drawn either.
    TerrainData* wrongSide = Keep(MakeTerrainData(1, [](int, int) { return 0; }));
    // The arrays fit a side of 33, while two levels call for 16 * 4 + 1 = 65.
    wrongSide->GetHeightmap().m_Levels = 2;
    EXPECT_FALSE(wrongSide->GetHeightmap().IsPatchLayoutValid());
    TerrainData* shortTables = Keep(MakeTerrainData(1, [](int, int) { return 0; }));
    shortTables->GetHeightmap().m_PrecomputedError.pop_back();
    EXPECT_FALSE(shortTables->GetHeightmap().IsPatchLayoutValid());
}

// For the root, (5, 5) is the middle of the coarse cell from (4, 4) to (6, 6), whose diagonal
// joins heights 4 and 106: (4 + 106) / 2 = 55, against a real 5, leaves 50. Level 0 has no finer
// grid to differ from, so its error is 0.
TEST_F(TerrainDataTest, PatchTablesHoldTheGapToTheCoarserGrid)
{
    TerrainData* ramp = Keep(MakeRampTerrain());
    const Heightmap& map = ramp->GetHeightmap();
    ASSERT_TRUE(map.IsPatchLayoutValid());
    EXPECT_EQ(0.0f, map.GetMaximumHeightError(0, 0, 0));
    // The raised sample (6, 6) is a vertex of the root's 2-step grid: its cells lift the samples
    // between, (5, 5) lies at 5 under a grid height of 55.
    EXPECT_EQ(50.0f, map.GetMaximumHeightError(0, 0, 1));
    // Heights run from 0 to the raised 106, so centre and half height are both 53.
    const AABB bounds = map.GetPatchBounds(0, 0, 0);
    EXPECT_EQ(53.0f, bounds.m_Center.y);
    EXPECT_EQ(53.0f, bounds.m_Extent.y);
}

// The seeds are written by hand from the file layout: each reads whole and writes the same bytes.
TEST_F(TerrainDataTest, HandWrittenFilesReadWholeAndWriteTheSameBytes)
{
    for (const char* name : {"level0", "level1_splats"})
    {
        FILE* file = std::fopen((std::string(QUARN_TERRAIN_CORPUS) + "/" + name).c_str(), "rb");
        ASSERT_NE(nullptr, file) << name;
        std::vector<uint8_t> bytes;
        // An int keeps EOF distinct from a 0xFF byte, which would otherwise end the read early.
        for (int c; (c = std::fgetc(file)) != EOF;)
            bytes.push_back((uint8_t)c);
        std::fclose(file);
        // A new object for each seed, so nothing read from the first can hide a gap in the second.
        TerrainData* data = Keep(static_cast<TerrainData*>(
            CreateObjectOfClass(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        ASSERT_TRUE(ReadTerrainDataBytes(*data, bytes)) << name;
        EXPECT_EQ(bytes, WriteTerrainDataBytes(*data)) << name;
        EXPECT_TRUE(data->GetHeightmap().IsPatchLayoutValid()) << name;
        EXPECT_EQ(600.0f, data->GetHeightmap().GetScale().y);
    }
}
