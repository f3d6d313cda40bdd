// Scene ray casts, the ray cast of one collider and the batch of segments, against primitive
// colliders on static actors.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "foundation/tests/ConsoleCapture.h"
#include "physics/tests/PhysicsTestScene.h"
#include "player/ModuleInterfaces.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr int kDefaultMask = -5;  // every layer but 2

class Raycasts : public PhysicsScene
{
};

TEST_F(Raycasts, PrimitivesAreHitExactly)
{
    BoxCollider* box = Add<BoxCollider>(Vector3f(0.3f, 0.2f, 5));
    box->SetSize(Vector3f(2, 2, 2));
    SphereCollider* sphere = Add<SphereCollider>(Vector3f(0, 0, -3));
    BoxCollider* farX = Add<BoxCollider>(Vector3f(1000000, 0, 0));
    farX->SetSize(Vector3f(2, 2, 2));

    RaycastHit hit;
    ASSERT_TRUE(PhysicsManager::Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), kInfinity, hit, kDefaultMask));
    EXPECT_EQ(hit.point, Vector3f(0, 0, 4));
    EXPECT_EQ(hit.normal, Vector3f(0, 0, -1));
    EXPECT_EQ(hit.distance, 4.0f);
    EXPECT_EQ(hit.collider, box);

    ASSERT_TRUE(PhysicsManager::Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, -1)), kInfinity, hit, kDefaultMask));
    EXPECT_EQ(hit.distance, 2.5f);
    EXPECT_EQ(hit.point, Vector3f(0, 0, -2.5f));
    EXPECT_EQ(hit.normal, Vector3f(0, 0, 1));
    EXPECT_EQ(hit.collider, sphere);

    // A ray of infinite length reaches a box a million units away, exactly.
    ASSERT_TRUE(PhysicsManager::Raycast(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), kInfinity, hit, kDefaultMask));
    EXPECT_EQ(hit.distance, 999999.0f);
    EXPECT_EQ(hit.collider, farX);
    EXPECT_TRUE(PhysicsManager::RaycastTest(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), std::numeric_limits<float>::max(), kDefaultMask));
    // Within a shorter distance nothing is hit.
    EXPECT_FALSE(PhysicsManager::Raycast(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 999998, hit, kDefaultMask));
    EXPECT_FALSE(PhysicsManager::RaycastTest(Ray(Vector3f(0, 0, 0), Vector3f(0, 1, 0)), kInfinity, kDefaultMask));
}

TEST_F(Raycasts, CapsulesFollowTheirDirectionAndScale)
{
    // Along X (direction 0): radius 0.5, height 2, so a cylinder of length 1 between the caps.
    CapsuleCollider* capsule = Add<CapsuleCollider>(Vector3f(0, 0, 10));
    capsule->SetHeight(2);
    capsule->SetDirectionInternal(0);
    capsule->OnAfterLoad(kDefaultAwakeFromLoad);
    RaycastHit hit;
    // Through the end cap on +x: the cap's sphere centre sits at x 0.5.
    ASSERT_TRUE(PhysicsManager::Raycast(Ray(Vector3f(5, 0, 10), Vector3f(-1, 0, 0)), kInfinity, hit, kDefaultMask));
    EXPECT_FLOAT_EQ(hit.distance, 4.0f);
    EXPECT_NEAR(hit.normal.x, 1, 1e-5);
    // Through the side.
    ASSERT_TRUE(PhysicsManager::Raycast(Ray(Vector3f(0.2f, 0, 0), Vector3f(0, 0, 1)), kInfinity, hit, kDefaultMask));
    EXPECT_FLOAT_EQ(hit.distance, 9.5f);
    // The height takes the Y scale and the radius the larger of X and Z, whatever the direction.
    Vector2f rh = capsule->GetScaledRadiusAndHeight();
    EXPECT_FLOAT_EQ(rh.x, 0.5f);
    EXPECT_FLOAT_EQ(rh.y, 1.0f);
    capsule->GetGameObject().QueryTransform()->SetLocalScale(Vector3f(1, 3, 2));
    rh = capsule->GetScaledRadiusAndHeight();
    EXPECT_FLOAT_EQ(rh.x, 1.0f);
    EXPECT_FLOAT_EQ(rh.y, 4.0f);
    ASSERT_TRUE(PhysicsManager::Raycast(Ray(Vector3f(5, 0, 10), Vector3f(-1, 0, 0)), kInfinity, hit, kDefaultMask));
    EXPECT_FLOAT_EQ(hit.distance, 5 - 3.0f);
    // A height below twice the radius becomes the smallest capsule.
    capsule->SetHeight(0.1f);
    EXPECT_FLOAT_EQ(capsule->GetScaledRadiusAndHeight().y, 1e-5f);
}

TEST_F(Raycasts, ScaledAndRotatedBoxesAndSpheres)
{
    BoxCollider* box = Add<BoxCollider>(Vector3f(0, 0, 10), 0, Vector3f(2, 2, -4));
    RaycastHit hit;
    ASSERT_TRUE(PhysicsManager::Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), kInfinity, hit, kDefaultMask));
    EXPECT_FLOAT_EQ(hit.distance, 8.0f);  // half extent |1 * -4 * 0.5| = 2
    box->GetGameObject().QueryTransform()->SetRotation(Quaternionf(0, 0.70710677f, 0, 0.70710677f));
    ASSERT_TRUE(PhysicsManager::Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), kInfinity, hit, kDefaultMask));
    EXPECT_NEAR(hit.distance, 9.0f, 1e-5);  // the x extent (1) now faces the ray
    EXPECT_NEAR(hit.normal.z, -1, 1e-6);

    SphereCollider* sphere = Add<SphereCollider>(Vector3f(0, 20, 0), 0, Vector3f(1, 3, 2));
    EXPECT_FLOAT_EQ(sphere->GetScaledRadius(), 1.5f);
    const AABB bounds = sphere->GetBounds();
    EXPECT_EQ(bounds.GetCenter(), Vector3f(0, 20, 0));
    EXPECT_EQ(bounds.GetExtent(), Vector3f(1.5f, 1.5f, 1.5f));
    ASSERT_TRUE(PhysicsManager::Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 1, 0)), kInfinity, hit, kDefaultMask));
    EXPECT_FLOAT_EQ(hit.distance, 18.5f);
}

TEST_F(Raycasts, LayersTriggersAndDisabledColliders)
{
    // On the ray, nearest first: a box on layer 2, a trigger, a disabled box, the wall.
    BoxCollider* layered = Add<BoxCollider>(Vector3f(0, 0, 2), 2);
    BoxCollider* trigger = Add<BoxCollider>(Vector3f(0, 0, 4));
    trigger->SetIsTrigger(true);
    BoxCollider* disabled = Add<BoxCollider>(Vector3f(0, 0, 6));
    disabled->SetEnabled(false);
    BoxCollider* wall = Add<BoxCollider>(Vector3f(0, 0, 8));
    const Ray ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    RaycastHit hit;

    ASSERT_TRUE(PhysicsManager::Raycast(ray, kInfinity, hit, -1));
    EXPECT_FLOAT_EQ(hit.distance, 1.5f) << "every layer: the layer-2 box";
    ASSERT_TRUE(PhysicsManager::Raycast(ray, kInfinity, hit, kDefaultMask));
    EXPECT_EQ(hit.collider, trigger) << "triggers are hit while ray casts hit triggers";

    m_Manager->SetRaycastsHitTriggers(false);
    trigger->SetIsTrigger(true);
    ASSERT_TRUE(PhysicsManager::Raycast(ray, kInfinity, hit, kDefaultMask));
    EXPECT_EQ(hit.collider, wall) << "the trigger and the disabled box are passed";
    EXPECT_EQ(disabled->GetShape(), nullptr);
    // Made a solid collider again, it is hit again.
    trigger->SetIsTrigger(false);
    ASSERT_TRUE(PhysicsManager::Raycast(ray, kInfinity, hit, kDefaultMask));
    EXPECT_EQ(hit.collider, trigger);
    disabled->SetEnabled(true);
    EXPECT_NE(disabled->GetShape(), nullptr);

    // The collider's own ray cast ignores layers.
    EXPECT_TRUE(layered->Raycast(ray, kInfinity, hit));
    EXPECT_FALSE(wall->Raycast(Ray(Vector3f(0, 5, 0), Vector3f(0, 0, 1)), kInfinity, hit));
}

TEST_F(Raycasts, RaycastAllReportsEveryHitOrNone)
{
    for (float z : {3.0f, 6.0f, 9.0f})
        Add<BoxCollider>(Vector3f(0, 0, z));
    std::vector<RaycastHit> hits = PhysicsManager::RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), kInfinity, kDefaultMask);
    ASSERT_EQ(hits.size(), 3u);
    std::vector<float> distances;
    for (const RaycastHit& hit : hits)
        distances.push_back(hit.distance);
    std::sort(distances.begin(), distances.end());
    EXPECT_EQ(distances, (std::vector<float>{2.5f, 5.5f, 8.5f}));
    EXPECT_TRUE(PhysicsManager::RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(0, 1, 0)), kInfinity, kDefaultMask).empty());
    EXPECT_EQ(PhysicsManager::RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 4, kDefaultMask).size(), 1u);
}

TEST_F(Raycasts, ShapesFollowTheirTransformAndCentre)
{
    BoxCollider* box = Add<BoxCollider>(Vector3f(0, 0, 5));
    const Ray ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    RaycastHit hit;
    box->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, 7));
    ASSERT_TRUE(PhysicsManager::Raycast(ray, kInfinity, hit, kDefaultMask));
    EXPECT_FLOAT_EQ(hit.distance, 6.5f);
    box->SetCenter(Vector3f(0, 0, -2));
    ASSERT_TRUE(PhysicsManager::Raycast(ray, kInfinity, hit, kDefaultMask));
    EXPECT_FLOAT_EQ(hit.distance, 4.5f);
    const AABB bounds = box->GetBounds();
    EXPECT_EQ(bounds.GetCenter(), Vector3f(0, 0, 5));
    EXPECT_EQ(bounds.GetExtent(), Vector3f(0.5f, 0.5f, 0.5f));
    // A zero size still makes a box (a plane) that rays hit.
    box->SetSize(Vector3f(1, 1, 0));
    ASSERT_TRUE(PhysicsManager::Raycast(ray, kInfinity, hit, kDefaultMask));
    EXPECT_FLOAT_EQ(hit.distance, 5.0f);
    // Deactivating the game object releases the shape; activating makes it again.
    box->GetGameObject().SetActive(0);
    EXPECT_EQ(box->GetShape(), nullptr);
    EXPECT_FALSE(PhysicsManager::RaycastTest(ray, kInfinity, kDefaultMask));
    box->GetGameObject().SetActive(1);
    EXPECT_TRUE(PhysicsManager::RaycastTest(ray, kInfinity, kDefaultMask));
}

TEST_F(Raycasts, ANonFiniteSizeIsRefusedWithTheMessage)
{
    BoxCollider* box = Add<BoxCollider>(Vector3f(0, 0, 5));
    ConsoleCapture console;
    box->SetSize(Vector3f(std::numeric_limits<float>::quiet_NaN(), 1, 1));
    box->ReCreate();
    EXPECT_EQ(box->GetShape(), nullptr);
    EXPECT_EQ(console.CountContaining("This collider has some illegal parameters."), 1);
}

TEST_F(Raycasts, BatchesGiveTheNearestSolidHitPerSegment)
{
    BoxCollider* near = Add<BoxCollider>(Vector3f(0, 0, 3));
    BoxCollider* far = Add<BoxCollider>(Vector3f(0, 0, 6));
    Add<BoxCollider>(Vector3f(5, 0, 3))->SetIsTrigger(true);
    IRaycast* raycast = GetIRaycast();
    ASSERT_NE(raycast, nullptr);
    const RaycastSegment segments[] = {
        {0, Vector3f(0, 0, 0), Vector3f(0, 0, 10)},   // both boxes: the near one
        {0, Vector3f(0, 0, 10), Vector3f(0, 0, 4.5f)}, // from behind: the far one
        {0, Vector3f(5, 0, 0), Vector3f(5, 0, 10)},   // only the trigger: nothing
        {0, Vector3f(0, 0, 3), Vector3f(0, 0, 3)},    // zero length: nothing
        {0, Vector3f(9, 9, 0), Vector3f(9, 9, 10)},   // nothing near
    };
    std::vector<RaycastSegmentHit> hits;
    ASSERT_EQ(raycast->RaycastBatch(segments, 5, hits, kDefaultMask, false), 2);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].index, 0);
    EXPECT_EQ(hits[0].point, Vector3f(0, 0, 2.5f));
    EXPECT_EQ(hits[0].normal, Vector3f(0, 0, -1));
    EXPECT_EQ(hits[0].colliderInstanceID, near->GetInstanceID());
    EXPECT_EQ(hits[0].rigidbodyInstanceID, near->GetInstanceID());
    EXPECT_EQ(hits[1].index, 1);
    EXPECT_EQ(hits[1].point, Vector3f(0, 0, 6.5f));
    EXPECT_EQ(hits[1].colliderInstanceID, far->GetInstanceID());
    // Masked out, nothing.
    hits.clear();
    EXPECT_EQ(raycast->RaycastBatch(segments, 5, hits, ~1, false), 0);

    RaycastSegmentHit single;
    ASSERT_TRUE(raycast->Raycast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), kInfinity, kDefaultMask, single));
    EXPECT_EQ(single.colliderInstanceID, near->GetInstanceID());
}
}  // namespace
