// The layer's height fields: exact ray hits cell by cell, the diagonal each sample's flag picks,
// Bullet's copy of the samples under dropped bodies, reloads in place and deferred release.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "platform/physics/PhysicsLibrary.h"
#include "platform/physics/testsupport/LayerTestSupport.h"

namespace
{
// Format-1 samples, row after row: sample (row, column) = height(row, column), tessellation flag
// set unless flagged() says otherwise.
// materials(row, column) gives the cell's two triangle materials (0 without it).
std::vector<uint8_t> Samples(int rows, int columns, const std::function<int(int, int)>& height,
                             const std::function<bool(int, int)>& flagged = nullptr,
                             const std::function<std::pair<int, int>(int, int)>& materials = nullptr)
{
    std::vector<uint8_t> bytes((size_t)rows * columns * 4);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            uint8_t* sample = bytes.data() + ((size_t)r * columns + c) * 4;
            const int16_t h = (int16_t)height(r, c);
            std::memcpy(sample, &h, 2);
            const std::pair<int, int> m = materials != nullptr ? materials(r, c) : std::pair<int, int>(0, 0);
            sample[2] = (uint8_t)(((flagged == nullptr || flagged(r, c)) ? 0x80 : 0x00) | m.first);
            sample[3] = (uint8_t)m.second;
        }
    return bytes;
}

class HeightFields : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &allocator, nullptr, NxPhysicsSDKDesc());
        ASSERT_NE(sdk, nullptr);
        NxSceneDesc desc;
        desc.gravity = NxVec3{0, -9.81f, 0};
        scene = sdk->createScene(desc);
    }
    void TearDown() override
    {
        sdk->releaseScene(*scene);
        for (NxHeightField* field : fields)
            sdk->releaseHeightField(*field);
        EXPECT_EQ(sdk->getNbHeightFields(), 0u);
        sdk->release();
        EXPECT_EQ(allocator.live, 0) << "every allocation went back through the allocator";
    }

    NxHeightField* Field(int rows, int columns, const std::function<int(int, int)>& height,
                         const std::function<bool(int, int)>& flagged = nullptr,
                         const std::function<std::pair<int, int>(int, int)>& materials = nullptr)
    {
        const std::vector<uint8_t> bytes = Samples(rows, columns, height, flagged, materials);
        NxHeightFieldDesc desc;
        desc.nbRows = (NxU32)rows;
        desc.nbColumns = (NxU32)columns;
        desc.samples = bytes.data();
        NxHeightField* field = sdk->createHeightField(desc);
        if (field != nullptr)
            fields.push_back(field);
        return field;
    }

    NxShape* Place(NxHeightField* field, const NxVec3& at, float heightScale = 1, float rowScale = 1, float columnScale = 1,
                   NxMaterialIndex hole = 0, NxMaterialIndex highBits = 0)
    {
        NxHeightFieldShapeDesc shape;
        shape.heightField = field;
        shape.holeMaterial = hole;
        shape.materialIndexHighBits = highBits;
        shape.heightScale = heightScale;
        shape.rowScale = rowScale;
        shape.columnScale = columnScale;
        NxActorDesc actor;
        actor.shape = &shape;
        actor.globalPose.t = at;
        NxActor* made = scene->createActor(actor);
        return made != nullptr ? made->getShapes()[0] : nullptr;
    }

    // Straight down from high above (x, z): true with the hit.
    bool Down(float x, float z, NxRaycastHit& hit)
    {
        return scene->raycastClosestShape(NxRay{{x, 1000, z}, {0, -1, 0}}, NX_ALL_SHAPES, hit) != nullptr;
    }

    CountingAllocator allocator;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
    std::vector<NxHeightField*> fields;
};

// A ramp of 33 x 33 samples rising one unit per row, sample (6, 6) raised to 106, placed at x 32.
TEST_F(HeightFields, VerticalRaysHitTheCellTrianglesExactly)
{
    NxHeightField* ramp = Field(33, 33, [](int r, int c) { return r == 6 && c == 6 ? 106 : r; });
    ASSERT_NE(ramp, nullptr);
    ASSERT_NE(Place(ramp, NxVec3{32, 0, 0}), nullptr);
    struct Case
    {
        float x, z;
        float y;
    } cases[] = {
        {37.75f, 5.25f, 30.75f},  // under the bump: 5 + 0.75 + 100 x 0.25
        {37.25f, 5.75f, 30.25f},  // the cell's other triangle
        {52, 20, 20},
        {64, 32, 32},  // the far corner sample
        {32, 0, 0},    // the near corner sample
        {38, 6, 106},  // the bump's own sample
        {44.5f, 32, 12.5f},  // on the far edge
    };
    for (const Case& c : cases)
    {
        NxRaycastHit hit;
        ASSERT_TRUE(Down(c.x, c.z, hit)) << c.x << ", " << c.z;
        EXPECT_EQ(hit.worldImpact.y, c.y) << c.x << ", " << c.z;
        EXPECT_EQ(hit.distance, 1000 - c.y);
    }
    NxRaycastHit hit;
    ASSERT_TRUE(Down(52, 20, hit));
    EXPECT_NEAR(hit.worldNormal.x, -0.70710677f, 1e-6f);
    EXPECT_NEAR(hit.worldNormal.y, 0.70710677f, 1e-6f);
    EXPECT_NEAR(hit.worldNormal.z, 0, 1e-6f);
    for (float x : {31.99f, 65.0f})
        EXPECT_FALSE(Down(x, 16, hit)) << x;
    EXPECT_FALSE(Down(40, 32.01f, hit));
    EXPECT_FALSE(Down(40, -0.01f, hit));
}

TEST_F(HeightFields, SlantedRaysWalkTheCellsToTheFirstHit)
{
    NxHeightField* ramp = Field(33, 33, [](int r, int) { return r; });
    ASSERT_NE(Place(ramp, NxVec3{32, 0, 0}, 1, 2, 0.5f), nullptr);  // 64 wide, 16 deep, height = x / 2
    NxRaycastHit hit;
    // Level along +x at height 20.5 over z 8.25: the ramp reaches 20.5 at local x 41.
    ASSERT_NE(scene->raycastClosestShape(NxRay{{0, 20.5f, 8.25f}, {1, 0, 0}}, NX_ALL_SHAPES, hit), nullptr);
    EXPECT_NEAR(hit.worldImpact.x, 73, 1e-4f);
    EXPECT_NEAR(hit.distance, 73, 1e-4f);
    // Diagonally down across rows and columns: (x, y) = (32 + 4t, 40 - 2t) meets y = (x - 32) / 2 at t = 10.
    const float length = std::sqrt(4.0f * 4.0f + 2.0f * 2.0f + 1.0f);
    const NxVec3 direction{4 / length, -2 / length, 1 / length};
    ASSERT_NE(scene->raycastClosestShape(NxRay{{32, 40, 1}, direction}, NX_ALL_SHAPES, hit), nullptr);
    EXPECT_NEAR(hit.worldImpact.x, 72, 1e-3f);
    EXPECT_NEAR(hit.worldImpact.y, 20, 1e-3f);
    EXPECT_NEAR(hit.worldImpact.z, 11, 1e-3f);
    // A ray that ends before the surface, and one that passes above it, miss.
    EXPECT_EQ(scene->raycastClosestShape(NxRay{{32, 40, 1}, direction}, NX_ALL_SHAPES, hit, 0xFFFFFFFF, 10 * length - 0.1f), nullptr);
    EXPECT_EQ(scene->raycastClosestShape(NxRay{{0, 40, 8}, {1, 0, 0}}, NX_ALL_SHAPES, hit), nullptr);
}

TEST_F(HeightFields, TheTessellationFlagPicksTheDiagonal)
{
    // One cell with its (1, 1) corner raised: along the (0, 0)-(1, 1) diagonal the point (0.75, 0.25)
    // lies on the raised triangle, along the other diagonal on the flat one.
    const auto bump = [](int r, int c) { return r == 1 && c == 1 ? 4 : 0; };
    ASSERT_NE(Place(Field(2, 2, bump), NxVec3{0, 0, 0}), nullptr);
    ASSERT_NE(Place(Field(2, 2, bump, [](int, int) { return false; }), NxVec3{10, 0, 0}), nullptr);
    NxRaycastHit hit;
    ASSERT_TRUE(Down(0.75f, 0.25f, hit));
    EXPECT_EQ(hit.worldImpact.y, 1.0f);
    ASSERT_TRUE(Down(10.75f, 0.25f, hit));
    EXPECT_EQ(hit.worldImpact.y, 0.0f);
    ASSERT_TRUE(Down(10.75f, 0.75f, hit));
    EXPECT_EQ(hit.worldImpact.y, 2.0f);
}

// Bullet reads its copy of the samples column after column; a transposed or uncentred copy would
// put these bodies on the wrong terrace.
TEST_F(HeightFields, BodiesComeToRestOnTheSamplesTheyAreOver)
{
    NxHeightField* terraces = Field(33, 33, [](int r, int) { return r < 16 ? 0 : 10; });
    ASSERT_NE(Place(terraces, NxVec3{100, 5, -20}), nullptr);
    auto drop = [&](float x, float z) {
        NxBodyDesc body;
        body.mass = 1;
        NxSphereShapeDesc sphere;
        sphere.radius = 0.5f;
        NxActorDesc desc;
        desc.body = &body;
        desc.shape = &sphere;
        desc.globalPose.t = NxVec3{x, 20, z};
        return scene->createActor(desc);
    };
    NxActor* low = drop(108, -20 + 24);
    NxActor* high = drop(124, -20 + 8);
    ASSERT_TRUE(low != nullptr && high != nullptr);
    for (int i = 0; i < 180; ++i)
        scene->simulate(1.0f / 60.0f);
    EXPECT_NEAR(low->getGlobalPosition().y, 5.5f, 0.05f);
    EXPECT_NEAR(high->getGlobalPosition().y, 15.5f, 0.05f);
}

// A flat field of material 5 with a hole of 4 x 4 cells (material 3) and one cell of two materials.
TEST_F(HeightFields, HoleTrianglesAreMissingAndHitsTellTheTriangleMaterial)
{
    auto materials = [](int r, int c) {
        if (r >= 4 && r < 8 && c >= 4 && c < 8)
            return std::pair<int, int>(3, 3);
        if (r == 10 && c == 10)
            return std::pair<int, int>(9, 11);
        return std::pair<int, int>(5, 5);
    };
    NxHeightField* field = Field(17, 17, [](int, int) { return 0; }, nullptr, materials);
    ASSERT_NE(Place(field, NxVec3{0, 0, 0}, 1, 1, 1, 3, 1), nullptr);
    NxRaycastHit hit;
    ASSERT_TRUE(Down(2.5f, 2.5f, hit));
    EXPECT_TRUE(hit.flags & NX_RAYCAST_MATERIAL);
    EXPECT_EQ(hit.materialIndex, 128 + 5) << "the high bits above the sample's 7";
    EXPECT_FALSE(Down(5.5f, 6.5f, hit)) << "a hole";
    EXPECT_FALSE(Down(7.9f, 4.1f, hit));
    ASSERT_TRUE(Down(10.7f, 10.2f, hit));
    EXPECT_EQ(hit.materialIndex, 128 + 9) << "the triangle holding sample (row + 1, column)";
    ASSERT_TRUE(Down(10.2f, 10.7f, hit));
    EXPECT_EQ(hit.materialIndex, 128 + 11);

    // The same samples with a hole material none of them has: solid everywhere.
    NxHeightField* solid = Field(17, 17, [](int, int) { return 0; }, nullptr, materials);
    ASSERT_NE(Place(solid, NxVec3{50, 0, 0}, 1, 1, 1, 4), nullptr);
    ASSERT_TRUE(Down(55.5f, 6.5f, hit));
    EXPECT_EQ(hit.materialIndex, 3);
    // A slanted ray down into the hole finds nothing below; over the solid field it lands.
    const NxVec3 slant{0, -0.37139067f, 0.92847669f};  // (0, -2, 5) / |(0, -2, 5)|
    EXPECT_EQ(scene->raycastClosestShape(NxRay{{6, 1, 3.5f}, slant}, NX_ALL_SHAPES, hit, 0xFFFFFFFF, 30), nullptr);
    ASSERT_NE(scene->raycastClosestShape(NxRay{{56, 1, 3.5f}, slant}, NX_ALL_SHAPES, hit, 0xFFFFFFFF, 30), nullptr);
    EXPECT_NEAR(hit.worldImpact.z, 6.0f, 1e-4f);

    // Bodies fall through the hole and come to rest beside it and on the other field.
    auto drop = [&](float x, float z) {
        NxBodyDesc body;
        body.mass = 1;
        NxSphereShapeDesc sphere;
        sphere.radius = 0.5f;
        NxActorDesc desc;
        desc.body = &body;
        desc.shape = &sphere;
        desc.globalPose.t = NxVec3{x, 3, z};
        return scene->createActor(desc);
    };
    NxActor* through = drop(6, 6);
    NxActor* beside = drop(12, 12);
    NxActor* other = drop(56, 6);
    ASSERT_TRUE(through != nullptr && beside != nullptr && other != nullptr);
    for (int i = 0; i < 120; ++i)
        scene->simulate(1.0f / 60.0f);
    EXPECT_LT(through->getGlobalPosition().y, -5.0f);
    EXPECT_NEAR(beside->getGlobalPosition().y, 0.5f, 0.05f);
    EXPECT_NEAR(other->getGlobalPosition().y, 0.5f, 0.05f);
}

TEST_F(HeightFields, ReloadsInPlaceAndDefersReleaseToTheLastShape)
{
    NxHeightField* field = Field(17, 9, [](int, int) { return 3; });
    NxShape* shape = Place(field, NxVec3{0, 0, 0});
    ASSERT_NE(shape, nullptr);
    NxRaycastHit hit;
    ASSERT_TRUE(Down(4, 4, hit));
    EXPECT_EQ(hit.worldImpact.y, 3.0f);

    // Another size and height: the shape follows at once.
    const std::vector<uint8_t> bytes = Samples(33, 33, [](int, int) { return 7; });
    NxHeightFieldDesc desc;
    desc.nbRows = desc.nbColumns = 33;
    desc.samples = bytes.data();
    ASSERT_TRUE(field->loadFromDesc(desc));
    EXPECT_EQ(field->getNbRows(), 33u);
    ASSERT_TRUE(Down(30, 30, hit));
    EXPECT_EQ(hit.worldImpact.y, 7.0f);
    desc.nbRows = 1;
    EXPECT_FALSE(field->loadFromDesc(desc));
    EXPECT_EQ(field->getHeight(32, 32), 7.0f) << "an invalid reload leaves the field";

    // Released while the shape uses it: the shape keeps working until its actor goes.
    sdk->releaseHeightField(*field);
    fields.clear();
    EXPECT_EQ(sdk->getNbHeightFields(), 0u);
    ASSERT_TRUE(Down(30, 30, hit));
    scene->releaseActor(shape->getActor());
    EXPECT_FALSE(Down(30, 30, hit));
}

// Rays read what the shape is now: moved by its local or global pose, or given samples with a hole
// where there was none (the hole material it was placed with is 3).
TEST_F(HeightFields, RaysFollowTheShapeWhenItIsMovedOrItsSamplesChange)
{
    NxHeightField* field = Field(9, 9, [](int, int) { return 2; });
    NxShape* shape = Place(field, NxVec3{0, 0, 0}, 1, 1, 1, /*hole*/ 3);
    ASSERT_NE(shape, nullptr);
    NxRaycastHit hit;
    ASSERT_TRUE(Down(4.5f, 4.5f, hit));
    EXPECT_EQ(hit.worldImpact.y, 2.0f);

    NxMat34 pose = NxMat34::Identity();
    pose.t = NxVec3{20, 5, 0};
    shape->setGlobalPose(pose);
    EXPECT_FALSE(Down(4.5f, 4.5f, hit));
    ASSERT_TRUE(Down(24.5f, 4.5f, hit));
    EXPECT_EQ(hit.worldImpact.y, 7.0f);
    EXPECT_EQ(hit.distance, 993.0f);

    pose.t = NxVec3{0, -1, 10};
    shape->setLocalPose(pose);
    EXPECT_FALSE(Down(24.5f, 4.5f, hit));
    ASSERT_TRUE(Down(4.5f, 14.5f, hit));
    EXPECT_EQ(hit.worldImpact.y, 1.0f);

    // Cell (4, 4) becomes a hole: its rays fall through, the next cell's do not.
    const std::vector<uint8_t> bytes =
        Samples(9, 9, [](int, int) { return 2; }, nullptr,
                [](int r, int c) { return r == 4 && c == 4 ? std::pair<int, int>(3, 3) : std::pair<int, int>(0, 0); });
    NxHeightFieldDesc desc;
    desc.nbRows = desc.nbColumns = 9;
    desc.samples = bytes.data();
    ASSERT_TRUE(field->loadFromDesc(desc));
    EXPECT_FALSE(Down(4.5f, 14.5f, hit));
    ASSERT_TRUE(Down(5.5f, 14.5f, hit));
    EXPECT_EQ(hit.worldImpact.y, 1.0f);
}

TEST_F(HeightFields, InvalidFieldsAndPlacementsAreRefused)
{
    NxHeightFieldDesc desc;
    EXPECT_EQ(sdk->createHeightField(desc), nullptr) << "no samples";
    const std::vector<uint8_t> bytes = Samples(2, 2, [](int, int) { return 0; });
    desc.samples = bytes.data();
    desc.nbRows = 1;
    desc.nbColumns = 2;
    EXPECT_EQ(sdk->createHeightField(desc), nullptr) << "one row";
    desc.nbRows = 2;
    desc.sampleStride = 2;
    EXPECT_EQ(sdk->createHeightField(desc), nullptr) << "stride below a sample";

    NxHeightField* field = Field(2, 2, [](int, int) { return 0; });
    EXPECT_EQ(Place(field, NxVec3{0, 0, 0}, 1, 0, 1), nullptr) << "zero row scale";
    EXPECT_EQ(Place(field, NxVec3{0, 0, 0}, -1, 1, 1), nullptr) << "negative height scale";
    EXPECT_EQ(Place(field, NxVec3{0, 0, 0}, 1, 1, NAN), nullptr) << "NaN column scale";
    EXPECT_EQ(Place(nullptr, NxVec3{0, 0, 0}), nullptr);

    NxBodyDesc body;
    body.mass = 1;
    NxHeightFieldShapeDesc shape;
    shape.heightField = field;
    NxActorDesc actor;
    actor.body = &body;
    actor.shape = &shape;
    EXPECT_EQ(scene->createActor(actor), nullptr) << "height fields are static";
}
}  // namespace
