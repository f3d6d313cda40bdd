// The skinned cloth (the fade-in of its constraint, the root's motion as acceleration, padded
// coefficients, the write-back into the renderer's buffer, the rebuild after a mesh swap) and the
// cloth scenes it steps in.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "foundation/SystemInfo.h"
#include "physics/cloth/SkinnedCloth.h"
#include "physics/tests/PhysicsTestScene.h"
#include "render/mesh/SkinnedMeshRenderer.h"

namespace
{
using Quarn::SkinnedCloth;

// File-scope because ReadClock is passed to the time manager as a plain function pointer and so
// has no fixture to read from.
double g_Clock = 0;
double ReadClock()
{
    return g_Clock;
}

class SkinnedClothScene : public SteppedPhysicsScene
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since m_Time is used right after it. The fake clock is
        // installed and zeroed before ResetTime, so the time manager never measures a step from
        // real time into test time.
        SteppedPhysicsScene::SetUp();
        ASSERT_NE(m_Time, nullptr);
        m_Time->SetClock(&ReadClock);
        g_Clock = 0;
        m_Time->ResetTime();
        // The first frame keeps the time and the next advances by 0.02: from then on the clock's.
        Frame(1.0 / 60.0);
        Frame(1.0 / 60.0);
        // A fixed processor count keeps the number of cloth scenes the same on every machine; 4
        // gives 16 slots, as the slot test below expects.
        PhysicsManager::SizeClothScenes(4);
        PhysicsManager::SetSmoothedDeltaTime(0);
    }
    void TearDown() override
    {
        // The slot count and the smoothed frame time are static state of PhysicsManager and
        // outlive the fixture, so both are put back for the tests that follow.
        SteppedPhysicsScene::TearDown();
        PhysicsManager::SizeClothScenes(GetProcessorCount());
        PhysicsManager::SetSmoothedDeltaTime(0);
    }

    void Frame(double delta)
    {
        // The clock moves before Update, which reads it; the other way round each frame would see
        // the previous frame's delta.
        g_Clock += delta;
        m_Time->Update();
    }

    // An n x n grid of quads of 0.2 in the xy plane, normals (0, 0, -1).
    Mesh* GridMesh(int n)
    {
        std::vector<Vector3f> v;
        std::vector<uint32_t> idx;
        // A grid of n quads a side has (n + 1) squared vertices: GridMesh(3) gives 16 and
        // GridMesh(2) gives 9, the counts the tests below rely on.
        ClothGrid(n, v, idx);
        Mesh* mesh = NewMesh(v, idx);
        std::vector<Vector3f> normals(v.size(), Vector3f(0, 0, -1));
        mesh->SetNormals(normals.data(), normals.size());
        return mesh;
    }

    SkinnedCloth* MakeSkinned(Mesh* mesh, const std::vector<ClothConstrainCoefficients>& coefficients = {})
    {
        Quarn::GameObject* gameObject = Make(Vector3f(0, 0, 0), {"SkinnedMeshRenderer", "SkinnedCloth"});
        SkinnedMeshRenderer* renderer =
            static_cast<SkinnedMeshRenderer*>(Quarn::FindComponentOfClass(*gameObject, SkinnedMeshRenderer::kClassID));
        renderer->SetMesh(mesh);
        SkinnedCloth* cloth = static_cast<SkinnedCloth*>(Quarn::FindComponentOfClass(*gameObject, SkinnedCloth::kClassID));
        // The mesh and the list are both in place before Create, because the library cloth is
        // built from them. A list shorter than the vertex count is allowed, and Create then fills
        // it up.
        cloth->m_Coefficients = coefficients;
        cloth->Create();
        return cloth;
    }

    static std::vector<NxClothConstrainCoefficients> LibraryCoefficients(const SkinnedCloth& cloth)
    {
        std::vector<NxClothConstrainCoefficients> out(cloth.GetLibraryCloth()->getNumberOfParticles());
        // The buffer starts at one entry per particle and is cut to the count the library says it
        // wrote, so a size check in a test proves how many coefficients really arrived.
        out.resize(cloth.GetLibraryCloth()->getConstrainCoefficients(out.data(), (NxU32)out.size()));
        return out;
    }
};

TEST_F(SkinnedClothScene, EnablingFadesTheConstraintInOverSixFramesAtSixtyFramesASecond)
{
    // Sixteen coefficients, one for each vertex of the 3 x 3 grid, so no padding takes part in
    // this test.
    SkinnedCloth* cloth = MakeSkinned(GridMesh(3), std::vector<ClothConstrainCoefficients>(16, {0.3f, 0, 0.5f, 0}));
    ASSERT_NE(cloth->GetLibraryCloth(), nullptr);
    SkinnedMeshRenderer* renderer = cloth->GetRenderer();
    // Switching off unhooks the cloth from its renderer, and switching on again starts the fade at
    // weight 0. Without this pair the loop below would have no defined first frame.
    cloth->SetEnabled(false);
    EXPECT_EQ(renderer->GetSkinnedCloth(), nullptr);
    cloth->SetEnabled(true);
    EXPECT_EQ(renderer->GetSkinnedCloth(), static_cast<Quarn::Component*>(cloth));
    EXPECT_EQ(cloth->GetBlendWeight(), 0);
    // Six frames of 1/60 make 0.1 seconds, and the weight grows linearly: frame 3 passes 0.3 x 3 /
    // 6 = 0.15. From frame 6 the comparison is exact, because the unscaled list is passed, and
    // frame 7 shows that the weight stays at its end value.
    for (int frame = 1; frame <= 7; ++frame)
    {
        Frame(1.0 / 60.0);
        cloth->LateUpdate();
        const std::vector<NxClothConstrainCoefficients> passed = LibraryCoefficients(*cloth);
        ASSERT_EQ(passed.size(), 16u);
        if (frame < 6)
            EXPECT_NEAR(passed[5].maxDistance, 0.3f * (float)frame / 6, 1e-5f) << "frame " << frame;
        else
            EXPECT_EQ(passed[5].maxDistance, 0.3f) << "frame " << frame << ": the list itself";
        // Only the maximum distance is faded; the collision sphere keeps its full radius from the
        // first frame.
        EXPECT_EQ(passed[5].collisionSphereRadius, 0.5f);
    }
    EXPECT_EQ(cloth->GetBlendWeight(), 1);
}

TEST_F(SkinnedClothScene, TheRootsMotionBecomesExternalAcceleration)
{
    struct Case
    {
        const char* what;
        float speed;  // along x, units a second
        float velocityScale;
        Vector3f external;
        Vector3f expected;
    };
    const Case cases[] = {
        {"2 units/s with velocity scale 0.5: a drag of 0.5 x 2 x -2", 2, 0.5f, {0, 0, 0}, {-2, 0, 0}},
        {"the same motion without drag keeps the external acceleration", 2, 0, {0, 1, 0}, {0, 1, 0}},
        {"a root at rest", 0, 0.5f, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SkinnedCloth* cloth = MakeSkinned(GridMesh(2));
        ASSERT_NE(cloth->GetLibraryCloth(), nullptr) << c.what;
        cloth->m_WorldVelocityScale = c.velocityScale;
        cloth->SetExternalAcceleration(c.external);
        Transform* root = cloth->GetGameObject().QueryTransform();
        cloth->SetEnabled(false);
        cloth->SetEnabled(true);
        float x = 0;
        // The first frame also sees the step from rest to speed; the third has a constant velocity.
        for (int frame = 0; frame < 3; ++frame)
        {
            Frame(1.0 / 60.0);
            // The step uses the time manager's own delta, not 1/60, so that distance over time
            // gives the speed of the case exactly. At 2 units a second a frame moves about 0.033.
            // The root has to move before LateUpdate, which works out the acceleration from the
            // new position.
            x += c.speed * m_Time->GetDeltaTime();
            root->SetPosition(Vector3f(x, 0, 0));
            cloth->LateUpdate();
        }
        // Read once after the loop, so only the value left by the third frame counts.
        const NxVec3 a = cloth->GetLibraryCloth()->getExternalAcceleration();
        EXPECT_NEAR(a.x, c.expected.x, 2e-2f) << c.what;
        EXPECT_NEAR(a.y, c.expected.y, 2e-2f) << c.what;
        EXPECT_NEAR(a.z, c.expected.z, 2e-2f) << c.what;
    }
}

TEST_F(SkinnedClothScene, MissingCoefficientsArePaddedAtCreation)
{
    // One coefficient for 16 vertices: entry 0 must keep its own values, and entries 1 to 15 must
    // get the defaults checked in the loop.
    SkinnedCloth* cloth = MakeSkinned(GridMesh(3), {{0.2f, 0.1f, 0.3f, 0.4f}});
    ASSERT_NE(cloth->GetLibraryCloth(), nullptr);
    ASSERT_EQ(cloth->m_Coefficients.size(), 16u);
    EXPECT_EQ(cloth->m_Coefficients[0].maxDistanceBias, 0.1f);
    for (size_t i = 1; i < 16; ++i)
    {
        const ClothConstrainCoefficients& k = cloth->m_Coefficients[i];
        EXPECT_EQ(k.maxDistance, 0.05f);
        EXPECT_EQ(k.maxDistanceBias, 0.0f);
        EXPECT_EQ(k.collisionSphereRadius, 0.5f);
        EXPECT_EQ(k.collisionSphereDistance, 0.0f);
    }
}

// The skinned buffer holds world orientation without the root's translation; the write-back turns
// the simulated vertices into the root's orientation. A freshly created cloth's blend weight is 0,
// so its particles sit on their skinned positions.
TEST_F(SkinnedClothScene, WriteBackTurnsTheStepIntoTheRootsOrientationAndSkipsMissingNormals)
{
    // The cloth of the first pass still exists during the second, while its buffer has gone out of
    // scope. The test therefore also leans on the rule checked at its end, that a step writes only
    // to a buffer exchanged since the last one.
    for (bool normals : {true, false})
    {
        Mesh* mesh = GridMesh(3);
        SkinnedCloth* cloth = MakeSkinned(mesh);
        ASSERT_NE(cloth->GetLibraryCloth(), nullptr);
        Transform* root = cloth->GetGameObject().QueryTransform();
        const float h = std::sqrt(0.5f);
        root->SetRotation(Quaternionf(0, 0, h, h));  // 90 degrees about z
        // Position then normal per vertex; the normals hold a sentinel.
        std::vector<float> buffer;
        for (int i = 0; i < 16; ++i)
        {
            const Vector3f p = mesh->GetVertexData().GetChannel(kVertexChannelPosition).At<Vector3f>((size_t)i);
            buffer.insert(buffer.end(), {p.x, p.y, p.z, 7, 7, 7});
        }
        // The step overwrites the buffer in place, so the input is copied first for comparison.
        const std::vector<float> skinned = buffer;
        // The stride is in bytes: six floats of 4 bytes make 24, and the normals start three
        // floats in. A null normal pointer tells the cloth to leave that part of each vertex
        // alone.
        cloth->SetSkinnedVertices(buffer.data(), normals ? buffer.data() + 3 : nullptr, nullptr, 24);
        PhysicsManager::ClothStep();
        for (int i = 0; i < 16; ++i)
        {
            // The root is turned by +90 degrees, so going from world orientation into the root's
            // takes the inverse turn: a skinned (0.2, 0.4, 0) has to come back as (0.4, -0.2, 0).
            const float* in = &skinned[(size_t)i * 6];
            const float* out = &buffer[(size_t)i * 6];
            // Turned by -90 degrees about z: (x, y, z) -> (y, -x, z).
            EXPECT_NEAR(out[0], in[1], 1e-4f) << i;
            EXPECT_NEAR(out[1], -in[0], 1e-4f) << i;
            EXPECT_NEAR(out[2], in[2], 1e-4f) << i;
            if (normals)
                EXPECT_NEAR(std::sqrt(out[3] * out[3] + out[4] * out[4] + out[5] * out[5]), 1.0f, 1e-3f) << i;
            else
                EXPECT_TRUE(out[3] == 7 && out[4] == 7 && out[5] == 7) << i << ": no normals, positions only";
        }
        // A frame without an exchange writes nothing: the renderer may have replaced its buffer.
        const std::vector<float> written = buffer;
        PhysicsManager::ClothStep();
        EXPECT_EQ(buffer, written);
    }
}

TEST_F(SkinnedClothScene, AMeshSwapFoundDuringTheVertexExchangeRebuildsAfterThePass)
{
    SkinnedCloth* cloth = MakeSkinned(GridMesh(3));
    NxCloth* before = cloth->GetLibraryCloth();
    ASSERT_NE(before, nullptr);
    cloth->GetRenderer()->SetMesh(GridMesh(2));
    // Sized for the new mesh, 9 vertices of three floats. An exchange that still went by the old
    // cloth's 16 particles would run past its end, so the swap has to be noticed before any vertex
    // is touched.
    std::vector<float> buffer(9 * 3, 0);
    cloth->SetSkinnedVertices(buffer.data(), nullptr, nullptr, 12);
    EXPECT_TRUE(cloth->IsMarkedForRebuild());
    EXPECT_EQ(cloth->GetLibraryCloth(), before) << "nothing is created inside the skinning pass";
    // The step is the point outside the skinning pass where the marked cloth is rebuilt; the flag
    // is cleared there, and the particle count changes from 16 to 9.
    PhysicsManager::ClothStep();
    EXPECT_FALSE(cloth->IsMarkedForRebuild());
    ASSERT_NE(cloth->GetLibraryCloth(), nullptr);
    EXPECT_EQ(cloth->GetLibraryCloth()->getNumberOfParticles(), 9u);
    EXPECT_EQ(cloth->m_VertexRemap.size(), 9u);
}

TEST_F(SkinnedClothScene, ProcessorsDecideTheSlotsAndNewClothsTakeEmptyScenesFirst)
{
    struct Case
    {
        int processors;
        size_t slots;
        size_t scenesForThreeCloths;
    };
    // A single processor gets one slot, so all three cloths share one scene. In the other rows
    // there are more slots than cloths, so each cloth gets a scene of its own.
    const Case cases[] = {{1, 1, 1}, {2, 8, 3}, {4, 16, 3}, {16, 32, 3}};
    for (const Case& c : cases)
    {
        PhysicsManager::SizeClothScenes(c.processors);
        EXPECT_EQ(PhysicsManager::GetClothScenes().size(), c.slots) << c.processors;
        // A set of scene pointers counts distinct scenes; cloths that share a scene add only one
        // entry.
        std::set<NxScene*> scenes;
        for (int i = 0; i < 3; ++i)
        {
            SkinnedCloth* cloth = MakeSkinned(GridMesh(2));
            ASSERT_NE(cloth->GetLibraryCloth(), nullptr);
            scenes.insert(&cloth->GetLibraryCloth()->getScene());
        }
        EXPECT_EQ(scenes.size(), c.scenesForThreeCloths) << c.processors;
    }
    // A fourth cloth on one processor joins the same scene; on 2 processors, with 8 slots, a fourth
    // and a fifth take empty scenes before any is shared.
}

TEST_F(SkinnedClothScene, GravityIsScaledByTheFixedStepOverTheSmoothedFrameTime)
{
    struct Case
    {
        float smoothed;
        double delta;
        float k;
    };
    // The factor is the fixed step of 0.02 over the smoothed time: 0.02 / 0.04 = 0.5, which makes
    // gravity -4.905.
    const Case cases[] = {{0.02f, 0.02, 1.0f}, {0.04f, 0.04, 0.5f}};
    for (const Case& c : cases)
    {
        SkinnedCloth* cloth = MakeSkinned(GridMesh(2));
        ASSERT_NE(cloth->GetLibraryCloth(), nullptr);
        // The smoothed time is set to the delta of the coming frame, so the smoothing in the step
        // has nothing to change and the expected factor stays exact.
        PhysicsManager::SetSmoothedDeltaTime(c.smoothed);
        Frame(c.delta);
        PhysicsManager::ClothStep();
        EXPECT_NEAR(PhysicsManager::GetSmoothedDeltaTime(), c.smoothed, 1e-6f);
        NxVec3 g;
        cloth->GetLibraryCloth()->getScene().getGravity(g);
        EXPECT_NEAR(g.y, -9.81f * c.k, 1e-4f) << c.smoothed;
    }
}

TEST_F(SkinnedClothScene, ASceneWhoseLastClothIsGoneIsReleasedAtTheNextStep)
{
    // With a single slot the cloth's scene must be at index 0, which the checks below read.
    PhysicsManager::SizeClothScenes(1);
    SkinnedCloth* cloth = MakeSkinned(GridMesh(2));
    ASSERT_NE(cloth->GetLibraryCloth(), nullptr);
    Quarn::GameObject* gameObject = &cloth->GetGameObject();
    // Taken off the fixture's list before it is destroyed by hand, or the tear-down would destroy
    // it a second time.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), gameObject));
    DestroyObjectImmediate(gameObject);
    ASSERT_NE(PhysicsManager::GetClothScenes()[0], nullptr) << "kept until the next cloth step";
    PhysicsManager::ClothStep();
    EXPECT_EQ(PhysicsManager::GetClothScenes()[0], nullptr);
    // An emptied slot has to be usable again: the next cloth gets a new scene in the same place.
    SkinnedCloth* next = MakeSkinned(GridMesh(2));
    ASSERT_NE(next->GetLibraryCloth(), nullptr);
    EXPECT_EQ(&next->GetLibraryCloth()->getScene(), PhysicsManager::GetClothScenes()[0]);
}
}  // namespace
