/*
 * Checks how engine messages get their table indices, how classes come to support a message and
 * how a game object delivers one to its components. The first two tests build and free the message
 * table themselves, while the MessageTable tests use the one that is there after the scene
 * fixture's set-up. Deliveries are observed through the shared SceneEvents list, which is cleared
 * after objects are made so that a comparison sees just the messages sent next.
 */
#include <gtest/gtest.h>

#include "core/EngineMessages.h"
#include "core/MessageHandler.h"
#include "core/tests/SceneTestFixture.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/FreshProcess.h"

TEST(EngineMessages, IndicesFollowByteWiseNameOrder)
{
    InitMessageHandlerTable();
    // The indices run from 0 to 52 without a gap, matching the messageCount of 53 below. They
    // follow the name strings, not the constants: OnJointBreak is 30, OnLayersChanged 31 and
    // OnTransformChanged 42. kDestroyedComponent has no place in the table, so its index and the
    // lookup of its name both give -1. A message added in the middle shifts the indices after it.
    const struct
    {
        const EngineMessage* message;
        int index;
    } cases[] = {
        {&kTriggerEnter, 43}, {&kTriggerExit, 45}, {&kTriggerStay, 47}, {&kEnterContact, 9}, {&kExitContact, 11},
        {&kStayContact, 13}, {&kEnterContact2D, 10}, {&kExitContact2D, 12}, {&kStayContact2D, 14},
        {&kTriggerEnter2D, 44}, {&kTriggerExit2D, 46}, {&kTriggerStay2D, 48}, {&kJointBreak, 30},
        {&kTransformChanged, 42}, {&kParticleCollisionEvent, 34}, {&kDidModifyMeshValidity, 23},
        {&kDidDeleteMesh, 22}, {&kDidModifyBounds, 21}, {&kDidModifyMesh, 20}, {&kLayerChanged, 31},
        {&kDestroyedComponent, -1}, {&kDidAddComponent, 17}, {&kBecameVisible, 8}, {&kBecameInvisible, 7},
        {&kWillRenderObject, 49}, {&kPreCull, 38}, {&kPostRender, 37}, {&kPreRender, 39},
        {&kControllerColliderHit, 16}, {&kAnimatorMove, 2}, {&kAnimatorMoveBuiltin, 3}, {&kAnimatorIK, 1},
        {&kForceRecreateCollider, 0}, {&kRecreateRigidBodyDependencies2D, 50}, {&kServerInitialized, 40},
        {&kPlayerConnected, 35}, {&kConnectedToServer, 15}, {&kPlayerDisconnected, 36},
        {&kDisconnectedFromServer, 27}, {&kFailedToConnect, 28}, {&kFailedToConnectToMasterServer, 29},
        {&kDisconnectedFromMasterServer, 26}, {&kMasterServerEvent, 33}, {&kLevelWasLoaded, 32},
        {&kApplicationPause, 5}, {&kApplicationFocus, 4}, {&kApplicationQuit, 6}, {&kTerrainChanged, 41},
        {&kSetLightmapIndex, 51}, {&kShiftLightmapIndex, 52}, {&kDidModifyAnimatorController, 18},
        {&kDidModifyMotion, 24}, {&kDidVelocityChange, 25}, {&kDidModifyAvatar, 19},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.message->index, c.index) << c.message->name;

    MessageHandlerTable* table = GetMessageHandlerTable();
    EXPECT_EQ(table->messageCount, 53);
    EXPECT_STREQ(table->GetMessageName(42), "OnTransformChanged");
    EXPECT_EQ(table->GetMessageParameterClassID(42), kIntMessageParameter);
    EXPECT_EQ(table->FindMessageIndex("OnDestroyedComponent"), -1);
    FreeMessageHandlerTable();
}

// Definitions that share a name share one index, and the first one's parameter kind stays in the
// table. Each of the two extra definitions disagrees in one respect and gives one log line, hence
// a log size of 2. The count stays at 53 because neither brings a new name.
TEST(EngineMessages, ConflictingDefinitionsKeepTheFirstAndLogOnceEach)
{
    // Later definitions of existing names (they stay in the list for the life of the process).
    static EngineMessage otherKind("OnJointBreak", 1, kIntMessageParameter);
    // Both are static because the list goes on referring to them after the test returns, which a
    // plain local would not survive.
    static EngineMessage otherOptions("OnLayersChanged", 1, 0);
    ConsoleCapture log;
    InitMessageHandlerTable();
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(log.CountContaining("There are conflicting definitions of the message: OnJointBreak. The parameter of "
                                  "one message has to be the same across all definitions of that message."),
              1u);
    EXPECT_EQ(log.CountContaining("There are conflicting options of the message: OnLayersChanged\n"), 1u);
    EXPECT_EQ(otherKind.index, kJointBreak.index);
    EXPECT_EQ(otherOptions.index, kLayerChanged.index);
    MessageHandlerTable* table = GetMessageHandlerTable();
    EXPECT_EQ(table->messageCount, 53);
    EXPECT_EQ(table->GetMessageParameterClassID(kJointBreak.index), kFloatMessageParameter);
    FreeMessageHandlerTable();
}

class MessageTable : public SceneTest
{
};

TEST_F(MessageTable, SupportBitsFollowOwnInheritedAndAllMessagesHandlers)
{
    MessageHandlerTable* table = GetMessageHandlerTable();
    ASSERT_NE(table, nullptr);
    // Own and inherited handlers.
    EXPECT_TRUE(table->HasSupport(kTransformChanged.index, TestListener::kClassID));
    EXPECT_TRUE(table->HasSupport(kTransformChanged.index, DerivedTestListener::kClassID));
    EXPECT_TRUE(table->HasSupport(kLayerChanged.index, DerivedTestListener::kClassID));
    EXPECT_FALSE(table->HasSupport(kApplicationQuit.index, TestListener::kClassID));
    // The all-messages handler covers exactly the messages with option 1.
    for (int j = 0; j < table->messageCount; ++j)
        EXPECT_EQ(table->HasSupport(j, TestScriptLike::kClassID),
                  (table->GetMessageEntry(j).options & kMessageSendToScripts) != 0)
            << table->GetMessageName(j);
    EXPECT_FALSE(table->HasSupport(kTransformChanged.index, TestScriptLike::kClassID));
    // Classes without handlers support nothing.
    EXPECT_FALSE(table->HasSupport(kTransformChanged.index, Transform::kClassID));
}

TEST(MessageTableBuild, HandlerWithAnotherParameterKindIsRefusedWithOneError)
{
    // Definitions added by another test stay in the process's list, and their conflict lines would
    // upset the count of exactly one log line below.
    QUARN_TEST_IN_A_FRESH_PROCESS();
    // The fixture's start-up, with the log captured around the build.
    struct Fixture : SceneTest
    {
        // TestBody is pure virtual in gtest, so an empty one is needed to make the fixture as a
        // plain local. The using declarations make the protected set-up and tear-down callable
        // from the test, which has to run both by hand.
        void TestBody() override {}
        using SceneTest::SetUp;
        using SceneTest::TearDown;
    } fixture;
    ConsoleCapture log;
    fixture.SetUp();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(log.CountContaining("The message: OnTransformChanged in the class with classID: 213 uses a parameter "
                                  "type that is different from the message's parameter type: 56 != 100000.\n"),
              1u);
    EXPECT_FALSE(GetMessageHandlerTable()->HasSupport(kTransformChanged.index, TestWrongKind::kClassID));
    fixture.TearDown();
}

TEST_F(MessageTable, GameObjectDeliversToEveryHandlingComponentInListOrder)
{
    GameObject* go = Make("Receiver", {TestListener::kClassID, TestScriptLike::kClassID, DerivedTestListener::kClassID});
    const int listener = go->GetComponentPtrAtIndex(1)->GetInstanceID();
    const int script = go->GetComponentPtrAtIndex(2)->GetInstanceID();
    const int derived = go->GetComponentPtrAtIndex(3)->GetInstanceID();
    SceneEvents().clear();

    MessageData data;
    go->SendMessage(kLayerChanged, data);
    // The script-like component between the two listeners gets nothing here, since its
    // all-messages handler covers just the messages with the script option. kApplicationQuit below
    // is the opposite case and reaches that component alone.
    EXPECT_EQ(SceneEvents(), (std::vector<SceneEvent>{{listener, "layers", 0}, {derived, "layers", 0}}));

    SceneEvents().clear();
    go->SendMessage(kApplicationQuit, data);
    EXPECT_EQ(SceneEvents(), (std::vector<SceneEvent>{{script, "any", kApplicationQuit.index}}));

    // The predicate decides whether the all-messages handler counts.
    EXPECT_TRUE(go->WillHandleMessage(kApplicationQuit));
    EXPECT_FALSE(go->WillHandleMessage(kApplicationPause));
    EXPECT_TRUE(go->WillHandleMessage(kTransformChanged));

    // The single-object form.
    SceneEvents().clear();
    // The second call goes to the transform, which has no handler for this message: it must return
    // without recording an event.
    SendMessageToObject(go->GetComponentPtrAtIndex(3), kLayerChanged, data);
    SendMessageToObject(go->GetComponentPtrAtIndex(0), kLayerChanged, data);
    EXPECT_EQ(SceneEvents(), (std::vector<SceneEvent>{{derived, "layers", 0}}));
}

namespace
{
GameObject* g_AddTarget;
void AddListenerDuringDelivery(void* receiver, int index, MessageData& data)
{
    SceneEvents().push_back({static_cast<Object*>(receiver)->GetInstanceID(), "any", index});
    if (g_AddTarget != nullptr)
    {
        // The target is cleared before the component is added. The new component is reached by
        // this same handler, and with the target still set each delivery would add one more
        // component without end.
        GameObject* go = g_AddTarget;
        g_AddTarget = nullptr;
        Quarn::AddComponentByClassID(*go, TestScriptLike::kClassID, nullptr, nullptr, 0);
    }
}
}

// A component appended while a message is being delivered must get that message too. Delivery
// therefore cannot rely on a count or an array address taken before the first handler ran. The
// final count of 3 is the transform, the original component and the one added by the handler, and
// the events show the last two in list order.
TEST_F(MessageTable, ComponentsAddedDuringDeliveryAreReached)
{
    GameObject* go = Make("Receiver", {TestScriptLike::kClassID});
    GetMessageHandlerTable()->classLists[TestScriptLike::kClassID].SetAllMessagesHandler(&AddListenerDuringDelivery,
                                                                                          nullptr);
    SceneEvents().clear();
    g_AddTarget = go;
    MessageData data;
    go->SendMessage(kApplicationQuit, data);
    ASSERT_EQ(go->GetComponentCount(), 3);
    EXPECT_EQ(SceneEvents(),
              (std::vector<SceneEvent>{{go->GetComponentPtrAtIndex(1)->GetInstanceID(), "any", kApplicationQuit.index},
                                       {go->GetComponentPtrAtIndex(2)->GetInstanceID(), "any", kApplicationQuit.index}}));
}
