// The terrain collider: its height-field shape under ray casts, its pose, its reaction to
// "OnTerrainChanged", and the tree capsules it makes while the application plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineMessages.h"
#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Ray.h"
#include "foundation/tests/ConsoleCapture.h"
#include "physics/PhysicMaterial.h"
#include "physics/PhysicsManager.h"
#include "physics/colliders/PrimitiveColliders.h"
#include "player/GameObjectUtility.h"
#include "terrain/TerrainCollider.h"
#include "terrain/tests/TerrainTestSupport.h"

namespace
{
// Checks a terrain collider against a live physics scene by casting rays down at it and by reading
// the shapes it made. SetUp installs a new PhysicsManager and builds a ramp terrain; a test then
// calls AddCollider, which gives the collider that terrain and so makes its shape. Trees and the
// playing state therefore have to be set before AddCollider, or be followed by an explicit Create.
// Test objects collect in m_Objects and are destroyed newest first, then the terrain data, then
// the manager.
class TerrainColliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager goes into its slot before OnAfterLoad runs, so a lookup by slot while it
        // wakes already finds this one.
        m_Manager = static_cast<PhysicsManager*>(CreateObjectOfClass(PhysicsManager::kClassID, 0, kMemPhysics, kCreateObjectDefault));
        m_Manager->ResetDefaults();
        SetManagerAt(kPhysicsManager, m_Manager);
        m_Manager->OnAfterLoad(kDefaultAwakeFromLoad);
        // The ramp has 33 samples a side and height x at sample x, except for a single peak of 106
        // at (6, 6).
        m_Data = MakeRampTerrain();
    }

    void TearDown() override
    {
        // The playing state outlives a test. One that switched it off and returned early on a
        // failed ASSERT would otherwise pass that on to the next test.
        SetApplicationPlaying(true);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectImmediate(*it);
        // Null here means the test destroyed the terrain data itself and cleared the pointer, so
        // it must not be destroyed again.
        if (m_Data != nullptr)
            DestroyObjectImmediate(m_Data);
        SetManagerAt(kPhysicsManager, nullptr);
        DestroyObjectImmediate(m_Manager);
        // GetScene is static, so the scene can still be asked for its actors after the manager is
        // gone. A collider that leaked its shape or a tree capsule shows up in this count.
        ASSERT_EQ(PhysicsManager::GetScene()->getNbActors(), 0u) << "every shape and tree actor was released";
    }

    // A game object at the position with a collider over the ramp (terrain B of the data set).
    TerrainCollider* AddCollider(const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity())
    {
        Quarn::GameObject* gameObject = CreateGameObjectWithComponents("terrain", {"Transform", "TerrainCollider"});
        m_Objects.push_back(gameObject);
        gameObject->QueryTransform()->SetPosition(position);
        gameObject->QueryTransform()->SetRotation(rotation);
        auto* collider = static_cast<TerrainCollider*>(Quarn::FindComponentOfClass(*gameObject, TerrainCollider::kClassID));
        // Assigned last, after position and rotation, because this is the step that builds the
        // shape and it then starts at the final pose.
        collider->SetTerrainData(PPtr<TerrainData>(m_Data));
        return collider;
    }

    // An inactive prefab with a capsule (radius 0.5, height 4, centre (0, 2, 0)) on the layer.
    Quarn::GameObject* AddCapsulePrefab(int layer)
    {
        Quarn::GameObject* prefab = CreateGameObjectWithComponents("tree", {"Transform", "CapsuleCollider"});
        m_Objects.push_back(prefab);
        prefab->SetLayer(layer);
        prefab->Deactivate(Quarn::kNormalDeactivate);
        auto* capsule = static_cast<CapsuleCollider*>(Quarn::FindComponentOfClass(*prefab, CapsuleCollider::kClassID));
        capsule->SetRadius(0.5f);
        // This height includes both round caps, which is why the tree test subtracts twice the
        // radius from it.
        capsule->SetHeight(4);
        capsule->SetCenter(Vector3f(0, 2, 0));
        return prefab;
    }

    // Casts straight down from y 1000 on all layers, so a surface must lie below that height to be
    // found; the highest one used here is 500. Read the hit only when the result is true.
    static bool Down(float x, float z, RaycastHit& hit)
    {
        return PhysicsManager::Raycast(Ray(Vector3f(x, 1000, z), Vector3f(0, -1, 0)), INFINITY, hit, -1);
    }

    // Delivers the flags through the game object's message dispatch instead of calling the
    // collider, so the collider's registration for the message is tested as well.
    static void SendTerrainChanged(TerrainCollider& collider, int flags)
    {
        MessageData data;
        data.SetInt(flags);
        collider.GetGameObject().SendMessage(kTerrainChanged, data);
    }

    PhysicsManager* m_Manager = nullptr;
    TerrainData* m_Data = nullptr;
    std::vector<Object*> m_Objects;
};

TEST_F(TerrainColliderTest, RaysHitTheRampWhereItsHeightsAre)
{
    // With the terrain's corner at x 32, the ground covers world x 32 to 64 and z 0 to 32.
    TerrainCollider* collider = AddCollider(Vector3f(32, 0, 0));
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_EQ(collider->GetShape()->getType(), NX_SHAPE_HEIGHTFIELD);
    RaycastHit hit;
    // Local point (5.75, 5.25) lies in the cell with corners 5, 6, 5 and the peak 106. On the
    // triangle through (5,5), (6,5) and (6,6) the height is 5 + 0.75 × 1 + 0.25 × 100 = 30.75.
    // Bilinear blending would give 24.5, so this also fixes which way the cell's diagonal runs.
    ASSERT_TRUE(Down(37.75f, 5.25f, hit));
    EXPECT_EQ(hit.point.y, 30.75f);
    EXPECT_EQ(hit.point.y, m_Data->GetHeightmap().GetInterpolatedHeight(5.75f / 32, 5.25f / 32));
    EXPECT_EQ(hit.collider, collider);
    // Away from the peak the ground climbs one unit per unit of x, so the normal is (-1, 1, 0)
    // divided by √2.
    ASSERT_TRUE(Down(52, 20, hit));
    EXPECT_NEAR(hit.normal.x, -0.70710677f, 1e-6f);
    EXPECT_NEAR(hit.normal.y, 0.70710677f, 1e-6f);
    EXPECT_NEAR(hit.normal.z, 0, 1e-6f);
    // The far corner still belongs to the terrain: local (32, 32) is a hit, while one unit further
    // along x is a miss.
    ASSERT_TRUE(Down(64, 32, hit));
    EXPECT_EQ(hit.point.y, 32);
    EXPECT_FALSE(Down(65, 32, hit));
    // Every cell against the height map's own interpolation, a quarter sample apart.
    for (int i = 0; i <= 128; i += 3)
        for (int j = 0; j <= 128; j += 5)
        {
            // Steps of 3 and 5 share no factor with the 4 points per sample, so the rays visit all
            // the quarter offsets within cells, not just the samples themselves.
            const float u = i / 128.0f, v = j / 128.0f;
            ASSERT_TRUE(Down(32 + 32 * u, 32 * v, hit)) << i << ", " << j;
            EXPECT_NEAR(hit.point.y, m_Data->GetHeightmap().GetInterpolatedHeight(u, v), 1e-4f) << i << ", " << j;
        }
}

TEST_F(TerrainColliderTest, ATurnedTransformMovesButNeverTurnsTheShape)
{
    // The quaternion is a turn of 45° about y (sin and cos of 22.5°). Had the shape turned too,
    // the ray below would not meet the same 30.75 as over the unturned terrain.
    TerrainCollider* collider = AddCollider(Vector3f(32, 0, 0), Quaternionf(0, 0.38268343f, 0, 0.92387953f));
    RaycastHit hit;
    ASSERT_TRUE(Down(37.75f, 5.25f, hit));
    EXPECT_EQ(hit.point.y, 30.75f);
    // Moving the transform is enough to move the shape, with no Create call: 30.75 becomes 40.75
    // at z 105.25, and the old place is left empty.
    collider->GetGameObject().QueryTransform()->SetPosition(Vector3f(32, 10, 100));
    ASSERT_TRUE(Down(37.75f, 105.25f, hit));
    EXPECT_EQ(hit.point.y, 40.75f);
    EXPECT_FALSE(Down(37.75f, 5.25f, hit));
}

TEST_F(TerrainColliderTest, OnlyTheDestroyFlagOfOnTerrainChangedReleasesTheShape)
{
    TerrainCollider* collider = AddCollider(Vector3f(32, 0, 0));
    NxShape* shape = collider->GetShape();
    ASSERT_NE(shape, nullptr);
    // 257 is 256 and 1 together, yet the shape survives it. The collider therefore reacts to the
    // exact value 256 and does not test for that bit in a combination.
    for (int flags : {1, 8, 257})
    {
        SendTerrainChanged(*collider, flags);
        EXPECT_EQ(collider->GetShape(), shape) << flags;
    }
    SendTerrainChanged(*collider, 256);
    EXPECT_EQ(collider->GetShape(), nullptr);
    // Height changes rebuild it through the height map; the data's destruction reaches it too.
    collider->Create(nullptr);
    ASSERT_NE(collider->GetShape(), nullptr);
    // Samples are stored as z + x × side, so index 0 is the corner at world (32, 0). Writing the
    // array alone does not reach the shape; UpdatePhysics passes it on.
    m_Data->GetHeightmap().m_Heights[0] = 500;
    m_Data->GetHeightmap().UpdatePhysics();
    RaycastHit hit;
    ASSERT_TRUE(Down(32, 0, hit));
    EXPECT_EQ(hit.point.y, 500);
    DestroyObjectImmediate(m_Data);
    // Cleared so that TearDown does not destroy the data a second time.
    m_Data = nullptr;
    EXPECT_EQ(collider->GetShape(), nullptr);
}

TEST_F(TerrainColliderTest, TreesGetUprightCapsulesFromTheirPrototypes)
{
    Quarn::GameObject* prefab = AddCapsulePrefab(5);
    TreeDatabase& trees = m_Data->GetTreeDatabase();
    // The second prototype keeps an empty prefab on purpose. Filling prototypes and instances has
    // to come before AddCollider, which makes the capsules.
    trees.m_TreePrototypes.resize(2);
    trees.m_TreePrototypes[0].prefab = prefab;
    struct Tree
    {
        Vector3f position;
        float width, height;
        int index;
    } placed[] = {
        {{0.5f, 0, 0.25f}, 2, 1.5f, 0},   // radius 1, height 6 - 2 = 4, lifted 3
        {{0, 0, 0}, 1, 0, 0},             // height scale 0: height 1e-5
        {{0.25f, 0, 0}, 1, 0.1f, 0},      // wider than tall: height 1e-5
        {{0.25f, 0, 0.5f}, -2, 1, 0},     // mirrored width: same radius
        {{0.1f, 0, 0.1f}, 1, 1, 1},       // a prototype without a prefab: skipped quietly
        {{0.1f, 0, 0.1f}, 1, 1, 5},       // out of range
        {{0.1f, 0, 0.1f}, 1, 1, -1},      // negative
    };
    for (const Tree& t : placed)
    {
        TreeInstance instance;
        instance.position = t.position;
        instance.widthScale = t.width;
        instance.heightScale = t.height;
        instance.index = t.index;
        trees.m_TreeInstances.push_back(instance);
    }
    // Capturing must begin before AddCollider, since the messages appear while the capsules are
    // made. Only the indices 5 and -1 are reported; the prototype without a prefab stays silent.
    ConsoleCapture console;
    TerrainCollider* collider = AddCollider(Vector3f(32, 0, 0));
    EXPECT_EQ(console.CountContaining("Prototype for tree missing."), 2u);
    const std::vector<NxShape*>& shapes = collider->GetTreeShapes();
    ASSERT_EQ(shapes.size(), 4u);
    // First tree: radius 0.5 × 2 = 1, height 4 × 1.5 - 2 × 1 = 4, centre 2 × 1.5 = 3, and x is 32
    // + 0.5 × 32. The ramp is 16 high there but is not added: a tree's own y places it. Third
    // tree: 0.4 - 1 is negative, so the height becomes 1e-5.
    struct Expect
    {
        float radius, height;
        Vector3f at;
    } expected[] = {
        {1, 4, {32 + 16, 3, 8}},
        {0.5f, 1e-5f, {32, 0, 0}},
        {0.5f, 1e-5f, {40, 0.2f, 0}},
        {1, 2, {40, 2, 16}},
    };
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        EXPECT_EQ(shapes[i]->getType(), NX_SHAPE_CAPSULE);
        EXPECT_FLOAT_EQ(shapes[i]->getRadius(), expected[i].radius) << i;
        EXPECT_FLOAT_EQ(shapes[i]->getHeight(), expected[i].height) << i;
        const NxMat34 pose = shapes[i]->getGlobalPose();
        EXPECT_NEAR(pose.t.x, expected[i].at.x, 1e-4f) << i;
        EXPECT_NEAR(pose.t.y, expected[i].at.y, 1e-4f) << i;
        EXPECT_NEAR(pose.t.z, expected[i].at.z, 1e-4f) << i;
        // Entry 4 is the middle of the 3 × 3 rotation, the share of the capsule's y axis that
        // stays on world y; 1 means no tilt.
        EXPECT_EQ(pose.M[4], 1.0f) << "upright";
        EXPECT_EQ(shapes[i]->getGroup(), 5) << "the prefab's layer";
        EXPECT_FALSE(shapes[i]->getActor().isDynamic());
    }
    // The capsules go with the shape.
    SendTerrainChanged(*collider, 256);
    EXPECT_TRUE(collider->GetTreeShapes().empty());
}

TEST_F(TerrainColliderTest, NoTreeCapsulesUnlessPlayingAndAsked)
{
    TreeDatabase& trees = m_Data->GetTreeDatabase();
    trees.m_TreePrototypes.resize(1);
    trees.m_TreePrototypes[0].prefab = AddCapsulePrefab(0);
    TreeInstance instance;
    instance.position = Vector3f(0.5f, 0, 0.5f);
    instance.widthScale = instance.heightScale = 1;
    trees.m_TreeInstances.push_back(instance);

    // Switched off before AddCollider because the decision falls when the shape is created. The
    // height field itself is still made.
    SetApplicationPlaying(false);
    TerrainCollider* collider = AddCollider(Vector3f(32, 0, 0));
    EXPECT_NE(collider->GetShape(), nullptr);
    EXPECT_TRUE(collider->GetTreeShapes().empty());
    SetApplicationPlaying(true);
    collider->SetCreateTreeColliders(false);
    // After each change of the setting an explicit Create rebuilds the shapes, and it is the
    // rebuilt set that is checked.
    collider->Create(nullptr);
    EXPECT_TRUE(collider->GetTreeShapes().empty());
    collider->SetCreateTreeColliders(true);
    collider->Create(nullptr);
    EXPECT_EQ(collider->GetTreeShapes().size(), 1u);
}

// The samples carry the terrain's physic material; the one material the hole test looks for must
// not take the ground away from a terrain that happens to use it.
TEST_F(TerrainColliderTest, ATerrainOfEveryMaterialKeepsItsGround)
{
    TerrainCollider* collider = AddCollider(Vector3f(32, 0, 0));
    std::vector<int> checked;
    // The materials stay alive in m_Objects, so their indices are not freed for reuse while the
    // loop climbs towards 129 and 130.
    for (int i = 0; i < 140 && checked.size() < 3; ++i)
    {
        auto* material = static_cast<PhysicMaterial*>(CreateObjectOfClass(PhysicMaterial::kClassID, 0, kMemPhysics, kCreateObjectDefault));
        m_Objects.push_back(material);
        material->ResetDefaults();
        material->OnAfterLoad(kDefaultAwakeFromLoad);
        const int index = material->GetMaterialIndex();
        // 129 has the hole material in its low bits; 130 beside it; the first one made.
        if (!(index == 129 || index == 130 || i == 0))
            continue;
        checked.push_back(index);
        m_Data->GetHeightmap().m_DefaultPhysicMaterial = PPtr<PhysicMaterial>(material);
        m_Data->GetHeightmap().UpdatePhysics();
        RaycastHit hit;
        ASSERT_TRUE(Down(37.75f, 5.25f, hit)) << "material " << index;
        EXPECT_EQ(hit.point.y, 30.75f);
        NxRaycastHit raw;
        // The ray goes to the shape itself, fetched again in each round because UpdatePhysics may
        // have replaced it, to read the material index stored in the triangle.
        ASSERT_TRUE(collider->GetShape()->raycast(NxRay{{37.75f, 1000, 5.25f}, {0, -1, 0}}, 2000, 0, raw, false));
        EXPECT_EQ(raw.materialIndex, index) << "the triangle's material, high bits and low";
    }
    // Without this count the test would pass quietly if indices 129 and 130 were never handed out.
    EXPECT_EQ(checked.size(), 3u);
}

TEST_F(TerrainColliderTest, WithoutTerrainDataThereIsNoShape)
{
    // Built by hand because AddCollider would assign terrain data.
    Quarn::GameObject* gameObject = CreateGameObjectWithComponents("terrain", {"Transform", "TerrainCollider"});
    m_Objects.push_back(gameObject);
    auto* collider = static_cast<TerrainCollider*>(Quarn::FindComponentOfClass(*gameObject, TerrainCollider::kClassID));
    EXPECT_EQ(collider->GetShape(), nullptr);
    EXPECT_FALSE(collider->SupportsMaterial());
}
}  // namespace
