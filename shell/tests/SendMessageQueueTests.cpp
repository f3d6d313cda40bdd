/*
 * Checks that queued messages are delivered to game objects by name, in order, and that
 * undeliverable ones are reported on the console. Processing looks up the object and then calls
 * the installed script function, here RecordingScripts, whose result says whether a receiver
 * exists. That function records each call and may add to the queue during the pass. The last test
 * needs no engine and inspects the queue's entries directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "foundation/MemoryManager.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"
#include "foundation/tests/ConsoleCapture.h"
#include "shell/Classes/SendMessageQueue.h"
#include "player/GameObjectUtility.h"

namespace
{
struct Delivery
{
    std::string object;
    std::string method;
};
std::vector<Delivery> g_Deliveries;

// Answers "Spawn" and "Grow" on any game object; "Spawn" queues "Grow" while it is delivered.
bool RecordingScripts(Quarn::GameObject* gameObject, const char* methodName, ScriptingObjectPtr)
{
    // Recorded before the answer is known, so a refused method such as "Shrink" counts as a
    // delivery attempt too.
    g_Deliveries.push_back({gameObject->GetName(), methodName});
    if (std::string(methodName) == "Spawn")
        GetSendMessageQueue().Add(gameObject->GetName(), "Grow", QueuedArgument());
    // False makes the queue report that the object has no receiver.
    return std::string(methodName) == "Spawn" || std::string(methodName) == "Grow";
}

class SendMessageQueueTest : public ::testing::Test
{
protected:
    // The engine runtime is started once for the suite, before any test makes a game object.
    static void SetUpTestSuite()
    {
        EngineRuntimeOptions options;
        options.initMessageTable = true;
        options.buildMessageTable = true;
        StartEngineRuntime(options);
    }

    void SetUp() override
    {
        g_Deliveries.clear();
        SetSendMessageToScriptsFunction(&RecordingScripts);
    }
    void TearDown() override
    {
        // The function is uninstalled first, so nothing reaches it while the objects are
        // destroyed.
        SetSendMessageToScriptsFunction(nullptr);
        // The objects go with the test: in a run of every suite in one process a later suite
        // restarts the engine, which would leave them unreachable.
        for (Quarn::GameObject* go : s_Made)
            DestroyObjectImmediate(go);
        s_Made.clear();
    }

    static inline std::vector<Quarn::GameObject*> s_Made;

    // The object is recorded in s_Made at once, so TearDown destroys it. Without Activate it
    // exists but the queue's lookup by name does not find it.
    static Quarn::GameObject* MakeGameObject(const char* name, bool active)
    {
        Quarn::GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        s_Made.push_back(go);
        go->SetName(name);
        Quarn::AddComponentByClassID(*go, Transform::kClassID, nullptr, nullptr, 0);
        if (active)
            go->Activate();
        return go;
    }
};
}

TEST_F(SendMessageQueueTest, DeliversInOrderIncludingEntriesAddedDuringDeliveryAndReportsTheRest)
{
    MakeGameObject("Board", true);
    MakeGameObject("Sleeping", false);
    SendMessageQueue& queue = GetSendMessageQueue();
    // The first entry makes RecordingScripts add "Grow" behind the three entries below, while the
    // pass is already running.
    queue.Add("Board", "Spawn", QueuedArgument::Int(3));
    queue.Add("Missing", "Spawn", QueuedArgument());
    queue.Add("Sleeping", "Spawn", QueuedArgument());
    queue.Add("Board", "Shrink", QueuedArgument::Float(0.5f));

    ConsoleCapture console;
    ProcessSendMessageQueue(queue);

    // "Missing" and "Sleeping" fail at the lookup and never reach the script function, which
    // leaves "Spawn", "Shrink" and "Grow".
    ASSERT_EQ(g_Deliveries.size(), 3u);
    EXPECT_EQ(g_Deliveries[0].method, "Spawn");
    EXPECT_EQ(g_Deliveries[1].method, "Shrink");
    // Queued while "Spawn" was delivered: delivered in the same pass, after the earlier entries.
    EXPECT_EQ(g_Deliveries[2].method, "Grow");
    EXPECT_EQ(console.Count("SendMessage: object Missing not found!\n"), 1u);
    // Only active game objects are found.
    EXPECT_EQ(console.Count("SendMessage: object Sleeping not found!\n"), 1u);
    EXPECT_EQ(console.Count("SendMessage: object Board does not have receiver for function Shrink!\n"), 1u);
    // The two failed lookups and the refused "Shrink" give one line each; "Spawn" and "Grow" are
    // silent.
    EXPECT_EQ(console.size(), 3u);
    EXPECT_EQ(queue.Count(), 0u);
}

TEST_F(SendMessageQueueTest, WithoutScriptReceiversEveryFoundObjectReportsNoReceiver)
{
    MakeGameObject("Board", true);
    // Replaces the function SetUp installed. The object is still found, so the complaint concerns
    // the receiver and not the object.
    SetSendMessageToScriptsFunction(nullptr);
    GetSendMessageQueue().Add("Board", "Spawn", QueuedArgument());
    ConsoleCapture console;
    ProcessSendMessageQueue();
    EXPECT_EQ(console.Count("SendMessage: object Board does not have receiver for function Spawn!\n"), 1u);
    EXPECT_EQ(GetSendMessageQueue().Count(), 0u);
}

TEST(QueuedArgument, EntriesOwnDeepCopiesOfNamesStringsAndNestedArrays)
{
    char name[] = "Board";
    // There is no terminator and a zero in the middle, so the length 3 has to be passed along.
    const char bytes[] = {'a', '\0', 'b'};
    QueuedArgument inner[2] = {QueuedArgument::String(bytes, 3), QueuedArgument::Int(7)};
    QueuedArgument outer = QueuedArgument::Array(inner, 2);

    SendMessageQueue queue;
    queue.Add(name, "Spawn", outer);
    // The sources are changed after Add. An entry sharing storage with them would now show
    // "Xoard", 0 or a string starting with z.
    name[0] = 'X';
    inner[1].intValue = 0;
    outer.array[0].string[0] = 'z';

    const QueuedMessage& entry = *queue.entries[0];
    EXPECT_STREQ(entry.objectName, "Board");
    EXPECT_EQ(entry.objectNameLength, 5);
    EXPECT_STREQ(entry.methodName, "Spawn");
    ASSERT_EQ(entry.argument.kind, QueuedArgument::kArray);
    ASSERT_EQ(entry.argument.arrayCount, 2);
    // The stored length keeps embedded zero bytes.
    ASSERT_EQ(entry.argument.array[0].stringLength, 3);
    // Compared by length, because a C string comparison would stop after the a.
    EXPECT_EQ(std::string(entry.argument.array[0].string, 3), std::string(bytes, 3));
    EXPECT_EQ(entry.argument.array[1].intValue, 7);
    // This queue is never processed, so the test deletes the entries itself, once the last check
    // has read them.
    for (QueuedMessage* e : queue.entries)
        delete e;
}
