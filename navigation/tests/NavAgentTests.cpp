// The navigation manager and agent: placing, the frame step, the agent list, heading, transform
// writes and re-planning of destinations.
#include <gtest/gtest.h>

#include <cmath>

#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/tests/ConsoleCapture.h"
#include "navigation/NavMeshAgent.h"
#include "navigation/NavMeshManager.h"
#include "navigation/tests/CrowdTestSupport.h"
#include "player/GameObjectUtility.h"

namespace
{
// Gives each test a manager and a mesh that is built but not yet installed, so that a test can
// place agents before or after InstallMesh. Objects made by Add are destroyed at the end of the
// test.
class AgentScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateNavMeshManager();
        m_Manager = GetNavMeshManager();
        m_Mesh = MeshFromGrid(LWallGrid());
    }
    void TearDown() override
    {
        // The agents go first, while the manager still has its mesh and crowd. Then the manager
        // lets go of the mesh, and it is freed last, because the manager was given a bare pointer.
        for (Quarn::GameObject* go : m_Objects)
            DestroyObjectImmediate(go);
        m_Manager->SetNavMesh(nullptr, nullptr);
        m_Mesh.reset();
    }
    void InstallMesh() { m_Manager->SetNavMesh(m_Mesh.get(), nullptr); }

    NavMeshAgent* Add(const float* pos)
    {
        Quarn::GameObject* go = CreateGameObjectWithComponents("agent", {"Transform", "NavMeshAgent"});
        m_Objects.push_back(go);
        // The components exist before the position is set, so a placing done during creation would
        // have used another position.
        go->QueryTransform()->SetPosition(Vector3f(pos[0], pos[1], pos[2]));
        NavMeshAgent* agent = static_cast<NavMeshAgent*>(Quarn::FindComponentOfClass(*go, NavMeshAgent::kClassID));
        // Placed again where the object now stands.
        agent->RemoveFromCrowd();
        agent->AddToCrowd();
        return agent;
    }
    Transform* TransformOf(NavMeshAgent* agent) { return agent->GetGameObject().QueryTransform(); }

    NavMeshManager* m_Manager = nullptr;
    MeshPtr m_Mesh;
    std::vector<Quarn::GameObject*> m_Objects;
};
}  // namespace

TEST_F(AgentScene, PlacingWithoutAMeshLogsAndLeavesTheSlotEmpty)
{
    // Has to exist before the agent is added, or the message of the failed placing would be
    // missed.
    ConsoleCapture capture;
    NavMeshAgent* agent = Add(kPointA);
    EXPECT_EQ(-1, agent->GetMemberSlot());
    // At least one and not exactly one, since Add places the agent explicitly after its creation.
    EXPECT_GE(capture.CountContaining("Failed to create agent because there is no valid NavMesh"), 1u);
    EXPECT_FALSE(agent->SetDestination(Vector3f(1, 0, 1)));
    EXPECT_EQ(1u, capture.CountContaining("\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh."));
    // An agent outside the crowd has no path to measure; infinity keeps it from looking as if it
    // had arrived.
    EXPECT_TRUE(std::isinf(agent->GetRemainingDistance()));
    EXPECT_EQ(1u, capture.CountContaining("\"GetRemainingDistance\" can only be called on an active agent"));

    // Installing a mesh places it; far from the mesh it stays out.
    InstallMesh();
    // The agent was not added again: installing the mesh goes through the agents that the manager
    // already lists.
    EXPECT_GE(agent->GetMemberSlot(), 0);
    // The mesh is present this time, so the failure has another message than the one above.
    const float far[3] = {40, 0, 40};
    NavMeshAgent* lost = Add(far);
    EXPECT_EQ(-1, lost->GetMemberSlot());
    EXPECT_GE(capture.CountContaining("Failed to create agent because it is not close enough to the NavMesh"), 1u);
}

TEST_F(AgentScene, AFrameOfDeltaTimeZeroRunsNoCrowdStep)
{
    InstallMesh();
    NavMeshAgent* agent = Add(kPointA);
    ASSERT_TRUE(agent->SetDestination(Vector3f(kPointB[0], kPointB[1], kPointB[2])));
    const Vector3f before = TransformOf(agent)->GetPosition();
    for (int i = 0; i < 5; ++i)
        m_Manager->Step(0.0f);
    // Five frames without time leave the order waiting. It is neither processed nor dropped.
    EXPECT_EQ(1, m_Manager->GetCrowd()->GetOrderCount()) << "the order was not processed";
    EXPECT_EQ(before, TransformOf(agent)->GetPosition());
    // The same order is now taken up, which shows that the frames before had only postponed it.
    for (int i = 0; i < 10; ++i)
        m_Manager->Step(1.0f / 60.0f);
    EXPECT_EQ(0, m_Manager->GetCrowd()->GetOrderCount());
    EXPECT_NE(before, TransformOf(agent)->GetPosition());
}

TEST_F(AgentScene, RemovingTheFirstOfThreeAgentsMovesTheThirdToIndexZero)
{
    InstallMesh();
    // The list may already hold agents, so the indices are compared relative to its current
    // length.
    const int base = m_Manager->GetAgentCount();
    NavMeshAgent* agents[3] = {Add(kPointA), Add(kPointB), Add(kCornerC)};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(base + i, agents[i]->GetManagerIndex());
    // Disabling takes the agent out of the manager's list and out of the crowd, so both numbers
    // become -1.
    agents[0]->SetEnabled(false);
    EXPECT_EQ(-1, agents[0]->GetManagerIndex());
    EXPECT_EQ(-1, agents[0]->GetMemberSlot());
    // The last agent fills the gap and its stored index is corrected with it. The middle agent
    // keeps its place, which means the list order is not preserved by a removal.
    EXPECT_EQ(base, agents[2]->GetManagerIndex());
    EXPECT_EQ(agents[2], m_Manager->GetAgent(base));
    EXPECT_EQ(base + 1, agents[1]->GetManagerIndex());
}

TEST_F(AgentScene, AHeadingChangeOverPiTurnsTheShortWay)
{
    InstallMesh();
    NavMeshAgent* agent = Add(kPointA);
    ASSERT_GE(agent->GetMemberSlot(), 0);
    agent->SetHeading(3.0f);
    dtCrowdMember* m = m_Manager->GetCrowd()->GetMemberForEdit(agent->GetMemberSlot());
    // Heading is measured from +z towards +x, so sine gives x and cosine gives z. The velocity
    // points to heading -3.
    m->velocity[0] = 3.5f * std::sin(-3.0f);
    m->velocity[2] = 3.5f * std::cos(-3.0f);
    agent->SyncTransform(1.0f / 60.0f);
    // From +3 to -3 is 0.28 rad past +pi, not 6 rad back.
    EXPECT_GT(agent->GetHeading(), 3.0f);
    // The way over pi is 2 * pi - 6 = 0.283 rad, so the turn may end at 3.283 at most. A turn the
    // long way would fall below 3, and so would a result wrapped to -3.
    EXPECT_LT(agent->GetHeading(), 3.0f + 0.3f);
}

TEST_F(AgentScene, WithBothUpdateFlagsOffTheTransformIsNotWritten)
{
    InstallMesh();
    NavMeshAgent* agent = Add(kPointA);
    ASSERT_GE(agent->GetMemberSlot(), 0);
    agent->SetUpdatePosition(false);
    agent->SetUpdateRotation(false);
    Transform* t = TransformOf(agent);
    const Vector3f position = t->GetPosition();
    const Quaternionf rotation = t->GetRotation();
    dtCrowdMember* m = m_Manager->GetCrowd()->GetMemberForEdit(agent->GetMemberSlot());
    // The member is moved and given a velocity directly, so there is both a new position and a new
    // direction that the transform could take over.
    m->pos[0] += 1.0f;
    m->velocity[0] = 2.0f;
    agent->SyncTransform(1.0f / 60.0f);
    EXPECT_EQ(position, t->GetPosition());
    EXPECT_EQ(rotation.y, t->GetRotation().y);
    EXPECT_EQ(rotation.w, t->GetRotation().w);
    // The member was not touched again, so its moved position is picked up by the next sync.
    agent->SetUpdatePosition(true);
    agent->SyncTransform(1.0f / 60.0f);
    EXPECT_NEAR(m->pos[0], t->GetPosition().x, 1e-5f) << "position updates follow the member again";
}

TEST_F(AgentScene, ADestinationOnTheSamePolygonAdjustsTheOrderInsteadOfReplanning)
{
    InstallMesh();
    NavMeshAgent* agent = Add(kPointA);
    dtCrowdSystem* crowd = m_Manager->GetCrowd();
    // This target and the next one lie in the same unit square, x 5 to 6 and z 3 to 4.
    ASSERT_TRUE(agent->SetDestination(Vector3f(5.3f, 0.4f, 3.3f)));
    ASSERT_EQ(1, crowd->GetOrderCount());
    EXPECT_EQ(kDtOrderPathWanted, crowd->GetOrders()[0].state);
    for (int i = 0; i < 3; ++i)
        m_Manager->Step(1.0f / 60.0f);
    // The first order has to be finished, so that the state read below is that of the second
    // request.
    ASSERT_EQ(0, crowd->GetOrderCount());
    ASSERT_TRUE(agent->SetDestination(Vector3f(5.7f, 0.4f, 3.7f)));
    ASSERT_EQ(1, crowd->GetOrderCount());
    EXPECT_EQ(kDtOrderAdjustWanted, crowd->GetOrders()[0].state) << "same polygon: the target is adjusted";
    m_Manager->Step(1.0f / 60.0f);
    // The new target is taken over exactly after one step, without a path search in between.
    EXPECT_NEAR(5.7f, crowd->GetMember(agent->GetMemberSlot())->corridor.GetTarget()[0], 1e-5f);
    ASSERT_TRUE(agent->SetDestination(Vector3f(6.5f, 0.5f, 2.5f)));
    EXPECT_EQ(kDtOrderPathWanted, crowd->GetOrders()[0].state) << "another polygon: a new path";
}

TEST(NavMeshAgent, AvoidancePriorityIsClampedToTheRange)
{
    const struct
    {
        int value, stored;
    } cases[] = {{120, 99}, {-5, 0}, {50, 50}};
    for (const auto& k : cases)
    {
        // Created without a game object, so clamping is tested apart from any placing in a crowd.
        NavMeshAgent* agent = static_cast<NavMeshAgent*>(
            CreateObjectOfClass(NavMeshAgent::kClassID, 0, kMemNavigation, kCreateObjectDefault));
        ASSERT_NE(nullptr, agent);
        agent->avoidancePriority = k.value;
        // The field is written directly and holds the raw value until this call clamps it.
        agent->CheckConsistency();
        EXPECT_EQ(k.stored, agent->avoidancePriority);
        // The crowd counts the other way round: 0 on the agent becomes 99, and 50 becomes 49. An
        // unclamped 120 would give -21.
        EXPECT_EQ(99 - k.stored, agent->MakeMemberParams().priority);
        DestroyObjectImmediate(agent);
    }
}
