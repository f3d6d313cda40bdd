// The obstacle component: its two roles (crowd obstacle, carver), joining the crowd when a mesh
// arrives, what makes it carve again, its crowd shape and velocity, and the manager's carving step.
#include "core/EngineMessages.h"
#include "core/serialize/MemoryCacheObjectData.h"
#include "navigation/NavMeshAgent.h"
#include "navigation/NavMeshObstacle.h"
#include "navigation/carving/NavMeshCarving.h"
#include "navigation/runtime/RuntimeMesh.h"
#include "navigation/tests/NavSceneSupport.h"

namespace
{
class ObstacleScene : public NavScene
{
protected:
    NavMeshObstacle* AddObstacle(const Vector3f& pos) { return Add<NavMeshObstacle>("NavMeshObstacle", pos); }
};
}  // namespace

// SetCarve swaps the crowd slot for the carver slot and back at once, with no navigation frame
// needed; -1 marks a slot the obstacle does not hold.
TEST_F(ObstacleScene, CarveOnLeavesTheCrowdInTheSameCallAndOffPutsItBack)
{
    Install(FlatGrid(8, 8, 4));
    NavMeshObstacle* obstacle = AddObstacle(Vector3f(2, 0, 2));
    ASSERT_GE(obstacle->GetManagerIndex(), 0);
    ASSERT_GE(obstacle->GetCrowdSlot(), 0);
    EXPECT_EQ(-1, obstacle->GetCarverSlot());

    obstacle->SetCarve(true);
    EXPECT_EQ(-1, obstacle->GetCrowdSlot());
    EXPECT_EQ(0, obstacle->GetCarverSlot());
    EXPECT_EQ(1, m_Manager->GetCarving()->GetCarverCount());
    EXPECT_TRUE(obstacle->GetChangeFlags() & NavMeshObstacle::kForceCarve);
    // This step carves the obstacle's box, the one that switching carving off then reports as
    // dirty.
    m_Manager->UpdateCarvingAndLinks();

    obstacle->SetCarve(false);
    EXPECT_GE(obstacle->GetCrowdSlot(), 0);
    EXPECT_EQ(-1, obstacle->GetCarverSlot());
    EXPECT_EQ(0, m_Manager->GetCarving()->GetCarverCount());
    EXPECT_EQ(1, m_Manager->GetCarving()->GetDirtyBoxCount()) << "the carver's last box is reloaded";

    // Disabled: out of the crowd and the manager's list.
    obstacle->SetEnabled(false);
    EXPECT_EQ(-1, obstacle->GetCrowdSlot());
    EXPECT_EQ(-1, obstacle->GetManagerIndex());
}

// Objects come before the mesh here, so the manager lists them while there is no crowd to join.
TEST_F(ObstacleScene, AnObstacleEnabledWithoutAMeshHasNoCrowdSlotUntilOneArrives)
{
    NavMeshObstacle* obstacle = AddObstacle(Vector3f(2, 0, 2));
    NavMeshObstacle* carver = AddObstacle(Vector3f(6, 0, 6));
    EXPECT_GE(obstacle->GetManagerIndex(), 0);
    EXPECT_EQ(-1, obstacle->GetCrowdSlot());
    // The flags are at 0 once the shape has been read, so the kForceCarve found below must come
    // from installing the mesh.
    CarveShape shape;
    obstacle->GetCarveShape(shape);
    EXPECT_EQ(0, obstacle->GetChangeFlags());

    Install(FlatGrid(8, 8, 4));
    carver->SetCarve(true);
    EXPECT_GE(obstacle->GetCrowdSlot(), 0);
    EXPECT_TRUE(obstacle->GetChangeFlags() & NavMeshObstacle::kForceCarve);
    // A new mesh brings every obstacle outside the crowd into it, carvers included.
    ASSERT_EQ(-1, carver->GetCrowdSlot());
    // Loading again replaces the mesh, after which the carver holds a crowd slot and a carver slot
    // together.
    m_Settings->OnAfterLoad(kDidLoadFromDisk);
    EXPECT_GE(carver->GetCrowdSlot(), 0);
    EXPECT_GE(carver->GetCarverSlot(), 0);
}

TEST_F(ObstacleScene, WhatMakesACarverCarveAgain)
{
    Install(FlatGrid(8, 8, 4));
    // Scaling a transform also reports a rotation; the scale-only message is sent as such.
    const struct
    {
        const char* change;
        float threshold;
        Vector3f move;
        bool scale;
        bool turn;
        // Moves are compared by length: (0.5, 0, 0.5) is about 0.71 long and stays under the
        // threshold 1, while (1.5, 0, 0) passes it.
        bool carves;
    } cases[] = {
        {"a tiny move, threshold 0", 0.0f, Vector3f(0.001f, 0, 0), false, false, true},
        {"a pure scale change", 0.0f, Vector3f(0, 0, 0), true, false, false},
        {"scale and move", 0.0f, Vector3f(0, 0, 0.01f), true, false, true},
        {"a turn", 5.0f, Vector3f(0, 0, 0), false, true, true},
        {"a move within the threshold", 1.0f, Vector3f(0.5f, 0, 0.5f), false, false, false},
        {"a move past the threshold", 1.0f, Vector3f(1.5f, 0, 0), false, false, true},
    };
    for (const auto& k : cases)
    {
        NavMeshObstacle* obstacle = AddObstacle(Vector3f(2, 0, 2));
        obstacle->SetMoveThreshold(k.threshold);
        obstacle->SetCarve(true);
        // The first step uses up the carve that SetCarve asked for. Without it NeedsCarve would be
        // true already and the row's change would prove nothing.
        m_Manager->UpdateCarvingAndLinks();
        EXPECT_FALSE(obstacle->NeedsCarve()) << k.change;
        Transform* t = obstacle->GetGameObject().QueryTransform();
        // A row without a move leaves the position unset, so that no position change is mixed into
        // the scale and turn rows.
        if (k.move != Vector3f(0, 0, 0))
            t->SetPosition(t->GetPosition() + k.move);
        if (k.scale)
            obstacle->OnTransformChanged(kScaleChanged);
        // The quaternion is a turn of 45 degrees about y (sine and cosine of 22.5). It asks for a
        // carve although the obstacle has not moved and its threshold is 5.
        if (k.turn)
            t->SetRotation(Quaternionf(0, 0.38268343f, 0, 0.9238795f));
        EXPECT_EQ(k.carves, obstacle->NeedsCarve()) << k.change;
        // Takes this row's obstacle out of carving before the next row adds its own; the object
        // itself lives until TearDown.
        obstacle->SetEnabled(false);
    }
}

TEST_F(ObstacleScene, TheCrowdShapeFollowsScaleAndTheVelocityMessage)
{
    Install(FlatGrid(8, 8, 4));
    NavMeshObstacle* obstacle = AddObstacle(Vector3f(2, 0, 2));
    // The radius follows the larger horizontal scale by size, 0.5 * 3 = 1.5, and the height
    // follows y: 2 * 0.5 = 1. The negative x scale must not give a negative radius.
    obstacle->GetGameObject().QueryTransform()->SetLocalScale(Vector3f(-2, 0.5f, 3));
    float radius, height;
    obstacle->GetCrowdShape(radius, height);
    EXPECT_EQ(1.5f, radius);
    EXPECT_EQ(1.0f, height);
    obstacle->SetRadius(-1.0f);
    // A negative radius is raised to a small positive minimum, not to zero.
    EXPECT_EQ(1e-5f, obstacle->GetRadius());

    // Sent by rigid bodies after their pose write-back.
    Vector3f velocity(1, 0, -2);
    MessageData data;
    data.type = kVelocityMessageParameter;
    // The message carries the address of the vector, which therefore has to live until SendMessage
    // returns.
    data.data = (intptr_t)&velocity;
    obstacle->GetGameObject().SendMessage(kDidVelocityChange, data);
    EXPECT_EQ(velocity, obstacle->GetVelocity());
}

TEST_F(ObstacleScene, ACarverRebuildsItsTileAndTheAgentsArePlacedAgain)
{
    NavBakeGrid grid = FlatGrid(8, 8, 4);
    Install(grid);
    NavMeshAgent* agent = Add<NavMeshAgent>("NavMeshAgent", Vector3f(4.5f, 0, 1.5f));
    // The agent was created before it was moved to its position; leaving and joining again places
    // it where it stands now.
    agent->RemoveFromCrowd();
    agent->AddToCrowd();
    ASSERT_GE(agent->GetMemberSlot(), 0);
    NavMeshObstacle* obstacle = AddObstacle(Vector3f(6, 0, 2));
    obstacle->SetCarve(true);
    // The tile's reference is taken before the step, because the rebuild is recognised by this
    // reference turning invalid.
    const dtPolyReference before = Mesh()->GetTileBaseRef(Mesh()->GetTileByIndex(1));
    m_Manager->UpdateCarvingAndLinks();
    // The obstacle stands on the cell corner (6, 2), so the cells lost are x 5 to 7 by z 1 to 3,
    // and 16 - 4 = 12 remain. The agent's cell, x 4 to 5, is not among them.
    EXPECT_FALSE(Mesh()->IsValidRef(before));
    // The box (radius 0.5) grown by the agent radius covers four whole cells of the sixteen.
    EXPECT_EQ(12, Mesh()->GetTileByIndex(1)->header->polyCount);
    // The agent's corridor must start at a polygon of the rebuilt tile, since references into the
    // old one are no longer valid.
    EXPECT_TRUE(Mesh()->IsValidRef(m_Manager->GetCrowd()->GetMember(agent->GetMemberSlot())->corridor.GetFirstPoly()));
}

TEST_F(ObstacleScene, TheBinaryFormEndsWithThreeFloatsAndTheCarveByte)
{
    NavMeshObstacle* obstacle = AddObstacle(Vector3f(0, 0, 0));
    obstacle->SetRadius(1.5f);
    obstacle->SetHeight(3.0f);
    obstacle->SetMoveThreshold(0.25f);
    obstacle->SetCarve(true);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*obstacle, bytes, 0);
    // Three floats and one byte make 13. Counting from the end keeps the test independent of what
    // is written before these fields, and memcpy reads the floats at whatever alignment they have.
    ASSERT_GE(bytes.size(), 13u);
    float fields[3];
    std::memcpy(fields, bytes.data() + bytes.size() - 13, sizeof(fields));
    EXPECT_EQ(1.5f, fields[0]);
    EXPECT_EQ(3.0f, fields[1]);
    EXPECT_EQ(0.25f, fields[2]);
    EXPECT_EQ(1, bytes[bytes.size() - 1]);
}
