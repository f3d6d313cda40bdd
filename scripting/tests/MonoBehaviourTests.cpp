/*
 * Drives script behaviours through their life in a small test world and checks what the scripts
 * wrote to a shared journal. A test adds a fixture script to an object, then runs frames, toggles
 * or destroys the behaviour, or sends it a message, and compares the journal text, where each
 * entry ends in a space. The journal grows until ClearJournal, so an expectation covers everything
 * since the last clear. ConsoleCapture does the same for log messages, and must exist before the
 * step whose messages it counts. Tests destroy the objects they make, because the world outlives a
 * single step of a test.
 */
#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "core/serialize/MemoryCacheObjectData.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "foundation/tests/ConsoleCapture.h"
#include "player/ComponentRequirements.h"
#include "player/GameObjectUtility.h"
#include "player/TimeManager.h"
#include "render/camera/CameraManager.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoScript.h"
#include "scripting/tests/BehaviourTestWorld.h"
#include "scripting/tests/ManagedTransferTestSupport.h"
#include "scripting/tests/ScriptingTestEnvironment.h"

using namespace BehaviourTestWorld;

namespace
{
// Gives each test a running clock and an empty journal.
class ScriptBehaviours : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BehaviourTestWorld::SetUp();
        // Well above the 0.125 s frames used here, so the limit doesn't shorten them. 0.125 is
        // also exact in binary, which keeps frame time and fixed step in line without rounding
        // drift.
        Time().SetMaximumDeltaTime(10.0f);
        Time().SetFixedDeltaTime(0.125f);
        // The clock's first frames are special (no advance, then a nominal one); after them every
        // frame of 0.125 s runs exactly one fixed step.
        for (int i = 0; i < 3; ++i)
            Frame(0.125);
        // The warm-up frames leave their own "render present " entries, which would otherwise lead
        // the first expectation of a test.
        ClearJournal();
    }
};
}

TEST_F(ScriptBehaviours, LifeCycleRunsInOrderAndUpdatesWhereTheFramePutsThem)
{
    GameObject& gameObject = NewActiveObject();
    std::string error;
    MonoBehaviour* behaviour = AddScript(gameObject, "LifeCycle", &error);
    ASSERT_NE(behaviour, nullptr) << error;
    // Awake and OnEnable run inside AddScript, before it returns; Start waits for the next frame.
    EXPECT_EQ(Journal(), "Awake OnEnable ");

    Frame(0.125);
    // The journal has not been cleared since AddScript, so the first two entries are still there.
    // Start comes ahead of the fixed step, not just ahead of Update.
    EXPECT_EQ(Journal(), "Awake OnEnable Start FixedUpdate Update LateUpdate render present ");
    ClearJournal();
    Frame(0.125);
    EXPECT_EQ(Journal(), "FixedUpdate Update LateUpdate render present ");

    // Disabling twice sends one OnDisable; enabling again sends OnEnable without a second Awake or
    // Start; a disabled behaviour gets no updates.
    ClearJournal();
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(false);
    Frame(0.125);
    EXPECT_EQ(Journal(), "OnDisable render present ");
    ClearJournal();
    behaviour->SetEnabled(true);
    Frame(0.125);
    EXPECT_EQ(Journal(), "OnEnable FixedUpdate Update LateUpdate render present ");

    // Destroying sends OnDisable and OnDestroy once each.
    ClearJournal();
    ConsoleCapture console;
    DestroyObjectImmediate(&gameObject);
    // A frame after the destruction shows that no update pass still holds the behaviour.
    Frame(0.125);
    EXPECT_EQ(Journal(), "OnDisable OnDestroy render present ");
    EXPECT_EQ(console.size(), 0u);
}

TEST_F(ScriptBehaviours, DestroyingTheComponentAloneSendsDisableThenDestroy)
{
    GameObject& gameObject = NewActiveObject();
    MonoBehaviour* behaviour = AddScript(gameObject, "LifeCycle");
    ASSERT_NE(behaviour, nullptr);
    // Read while the behaviour still exists; after the destruction the pointer may not be used,
    // and the ID is the way to ask whether the object is gone.
    const int32_t id = behaviour->GetInstanceID();
    ClearJournal();
    DestroyObjectImmediate(behaviour);
    EXPECT_EQ(Journal(), "OnDisable OnDestroy ");
    EXPECT_EQ(FindObjectInIDMap(id), nullptr);
    // The game object outlives its component and is left with none, so it still has to be
    // destroyed below.
    EXPECT_EQ(gameObject.GetComponentCount(), 0);
    DestroyObjectImmediate(&gameObject);
}

TEST_F(ScriptBehaviours, ADisabledBehaviourAwakesAndStartsOnlyWhenEnabled)
{
    GameObject& gameObject = NewActiveObject();
    // Added to an inactive object: nothing runs until activation.
    gameObject.Deactivate(Quarn::kNormalDeactivate);
    // AddScript succeeds on an inactive object, but Awake is held back: the frame that follows
    // leaves just the render entries.
    MonoBehaviour* behaviour = AddScript(gameObject, "LifeCycle");
    ASSERT_NE(behaviour, nullptr);
    Frame(0.125);
    EXPECT_EQ(Journal(), "render present ");

    // Disabled first, then activated: Awake only.
    ClearJournal();
    behaviour->SetEnabled(false);
    gameObject.Activate();
    Frame(0.125);
    EXPECT_EQ(Journal(), "Awake render present ");

    ClearJournal();
    // Awake already ran at activation and is not repeated. The object is active now, so enabling
    // sends OnEnable, and the pending Start runs in the next frame ahead of its fixed step.
    behaviour->SetEnabled(true);
    Frame(0.125);
    EXPECT_EQ(Journal(), "OnEnable Start FixedUpdate Update LateUpdate render present ");
    DestroyObjectImmediate(&gameObject);
}

TEST_F(ScriptBehaviours, AnAwakeThatThrowsDisablesTheBehaviour)
{
    GameObject& gameObject = NewActiveObject();
    // Created before AddScript, since the exception is logged while the script is being added.
    ConsoleCapture console;
    MonoBehaviour* behaviour = AddScript(gameObject, "ThrowingAwake");
    ASSERT_NE(behaviour, nullptr);
    Frame(0.125);
    // The component is still there, but it gets neither OnEnable nor Start nor updates, even in a
    // full frame, because the failed Awake has switched it off.
    EXPECT_EQ(Journal(), "Awake render present ");
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_EQ(console.CountContaining("InvalidOperationException: no wake"), 1u);
    DestroyObjectImmediate(&gameObject);
}

TEST_F(ScriptBehaviours, ACoroutineStartRunsAtTheFirstDelayedPassWithoutUpdate)
{
    GameObject& gameObject = NewActiveObject();
    ASSERT_NE(AddScript(gameObject, "StartCoroutineOnly"), nullptr);
    // Adding the script runs none of its journal code; its Start waits for a frame.
    EXPECT_EQ(Journal(), "");
    // yield null: after the next frame's Update pass.
    Frame(0.125);
    // The first frame gets as far as start0, and start1 follows one frame later. Both come before
    // that frame's render entry.
    EXPECT_EQ(Journal(), "start0 render present ");
    ClearJournal();
    Frame(0.125);
    EXPECT_EQ(Journal(), "start1 render present ");
    DestroyObjectImmediate(&gameObject);
}

TEST_F(ScriptBehaviours, DestroyingItselfFromOnDestroyIsRefusedOnce)
{
    GameObject& gameObject = NewActiveObject();
    MonoBehaviour* behaviour = AddScript(gameObject, "SelfDestroyer");
    ASSERT_NE(behaviour, nullptr);
    const int32_t id = behaviour->GetInstanceID();
    ConsoleCapture console;
    DestroyObjectImmediate(behaviour);
    // The nested request is turned down while the outer destruction carries on to its end: the
    // callbacks run once each and the ID no longer resolves.
    EXPECT_EQ(Journal(), "OnDisable OnDestroy ");
    EXPECT_EQ(console.CountContaining("Destroying object multiple times. Don't use DestroyImmediate on the same object "
                                      "in OnDisable or OnDestroy."),
              1u);
    // Together with the count above, this shows that the refusal is the sole message logged.
    EXPECT_EQ(console.size(), 1u);
    EXPECT_EQ(FindObjectInIDMap(id), nullptr);
    DestroyObjectImmediate(&gameObject);
}

TEST_F(ScriptBehaviours, EngineMessagesReachTheScript)
{
    GameObject& gameObject = NewActiveObject();
    MonoBehaviour* behaviour = AddScript(gameObject, "LevelListener");
    ASSERT_NE(behaviour, nullptr);
    ConsoleCapture console;
    // Each message carries a payload of its own type: an int, a bool and a float. The journal
    // shows that the script method received the same value, with the bool printed in C# style as
    // "True".
    MessageData level;
    level.SetInt(3);
    // This one is broadcast to active objects, while the next two go to a single object; both ways
    // reach the same script.
    SendMessageToAllActiveGameObjects(kLevelWasLoaded, level);
    MessageData pause;
    pause.SetBool(true);
    gameObject.SendMessage(kApplicationPause, pause);
    MessageData force;
    force.SetFloat(12.5f);
    gameObject.SendMessage(kJointBreak, force);
    EXPECT_EQ(Journal(), "level3 pausedTrue break12.5 ");
    EXPECT_EQ(console.size(), 0u);
    DestroyObjectImmediate(&gameObject);
}

TEST_F(ScriptBehaviours, ScriptRequirementsAddEachScriptOnce)
{
    GameObject& gameObject = NewActiveObject();
    // Needing requires Needed, which requires Needing back; both have script assets.
    MonoScript* neededScript = CreateMonoScriptForClass(ScriptClass("Needed"));
    ASSERT_NE(neededScript, nullptr);
    MonoBehaviour* needing = AddScript(gameObject, "Needing");
    ASSERT_NE(needing, nullptr);
    // Two components, not more: the requirement leading back to Needing doesn't add a second one.
    ASSERT_EQ(gameObject.GetComponentCount(), 2);
    // The required script sits at index 0 because it is added before the one that asked for it.
    // The cast relies on that order, and the class names below confirm it.
    MonoBehaviour* needed = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(0));
    EXPECT_EQ(needed->GetScriptClassName(), "Needed");
    EXPECT_EQ(needing->GetScriptClassName(), "Needing");

    // Each depends on the other: neither may go while the other is there.
    std::string error;
    EXPECT_FALSE(CanRemoveComponent(*needed, &error));
    EXPECT_EQ(error, "Can't remove Needed (Script) because Needing (Script) depends on it");
    EXPECT_EQ(DescribeObject(needed), "Actor (Needed)");
    // Destroying the whole object goes through although CanRemoveComponent refuses Needed on its
    // own. The script asset is deleted afterwards, when no behaviour uses it any more.
    DestroyObjectImmediate(&gameObject);
    DeleteObject(neededScript);
}

// The behaviour's stored form carries its header and then its script's fields: a copy between two
// live behaviours of one script reproduces the fields, and the type tree lists them after the
// header.
TEST_F(ScriptBehaviours, ARequirementInTheEngineNamespaceSpelledOtherwiseAddsTheEngineClass)
{
    GameObject& gameObject = NewActiveObject();
    ConsoleCapture console;
    MonoBehaviour* behaviour = AddScript(gameObject, "NeedsTransformSpelledOtherwise");
    ASSERT_NE(behaviour, nullptr);
    // The requirement adds one component ahead of the script, and its class ID shows that it is
    // the engine's Transform rather than a script behaviour.
    ASSERT_EQ(gameObject.GetComponentCount(), 2);
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(0)->GetClassID(), Transform::kClassID);
    EXPECT_EQ(console.size(), 0u);
    DestroyObjectImmediate(&gameObject);
}

TEST_F(ScriptBehaviours, ScriptFieldsTravelWithTheBehavioursData)
{
    MonoBehaviour* source = AddScript(NewActiveObject("Source"), "BoolThenInt");
    MonoBehaviour* target = AddScript(NewActiveObject("Target"), "BoolThenInt");
    ASSERT_TRUE(source != nullptr && target != nullptr);
    // Set on the source alone, so the target can get these values just through the copy. 2.5 is
    // exact in binary, which allows an equality check on the double.
    transfer_test::SetValue<bool>(source->GetInstance(), "flag", true);
    transfer_test::SetValue<int32_t>(source->GetInstance(), "number", 1234);
    transfer_test::SetValue<double>(source->GetInstance(), "precise", 2.5);

    CopySerializedObjectData(*source, *target);

    EXPECT_TRUE(transfer_test::GetValue<bool>(target->GetInstance(), "flag"));
    EXPECT_EQ(transfer_test::GetValue<int32_t>(target->GetInstance(), "number"), 1234);
    EXPECT_EQ(transfer_test::GetValue<double>(target->GetInstance(), "precise"), 2.5);
    // The copy also covers the script reference in the header, but the target stays on its own
    // game object.
    EXPECT_EQ(target->GetScriptInstanceID(), source->GetScriptInstanceID());
    EXPECT_STREQ(target->GetGameObject().GetName(), "Target");

    TypeTree tree;
    BuildObjectTypeTree(*target, tree, 0);
    EXPECT_EQ(tree.m_Type, "MonoBehaviour");
    // The four header entries come first, then the script's fields. The comparison is by order as
    // well as by name, because the stored data follows the same order.
    EXPECT_EQ(transfer_test::ChildNames(tree), (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Script", "m_Name", "flag",
                                                           "number", "precise", "text"}));
    DestroyObjectImmediate(&source->GetGameObject());
    DestroyObjectImmediate(&target->GetGameObject());
}

TEST_F(ScriptBehaviours, OneArgumentCallsConvertNumbersAndHandOnTheRest)
{
    GameObject& gameObject = NewActiveObject();
    MonoBehaviour* behaviour = AddScript(gameObject, "ArgumentTaker");
    ASSERT_NE(behaviour, nullptr);
    MonoDomain* domain = mono_domain_get();
    // The boxed numbers are chosen so that a conversion shows: 2.9 and 1.5 lose their fraction as
    // an int, and 3 has to be widened for a float or double parameter.
    int32_t three = 3;
    double almostThree = 2.9;
    float half = 1.5f;
    ScriptingObjectPtr boxedInt = FromMono(mono_value_box(domain, mono_get_int32_class(), &three));
    ScriptingObjectPtr boxedDouble = FromMono(mono_value_box(domain, mono_get_double_class(), &almostThree));
    ScriptingObjectPtr boxedFloat = FromMono(mono_value_box(domain, mono_get_single_class(), &half));
    ScriptingObjectPtr text = AsScriptingObject(CreateScriptingString("seven"));
    struct Case
    {
        const char* method;
        ScriptingObjectPtr argument;
        const char* journal;
    };
    // Conversion to int cuts off the fraction instead of rounding: 2.9 gives "int2", where
    // rounding would give 3, and 1.5 gives "int1".
    const Case cases[] = {
        {"TakesFloat", boxedInt, "float3 "},      {"TakesFloat", boxedDouble, "float2.9 "},
        {"TakesDouble", boxedFloat, "double1.5 "}, {"TakesDouble", boxedInt, "double3 "},
        {"TakesInt", boxedDouble, "int2 "},        {"TakesInt", boxedFloat, "int1 "},
        {"TakesInt", boxedInt, "int3 "},
    };
    ConsoleCapture console;
    for (const Case& c : cases)
    {
        ClearJournal();
        // Fresh for each case, so an exception from one call can't be taken for one of the next.
        ScriptingExceptionPtr exception = nullptr;
        behaviour->CallMethod(behaviour->FindMethod(c.method), c.argument, &exception);
        EXPECT_EQ(exception, nullptr) << c.method;
        EXPECT_EQ(Journal(), c.journal) << c.method;
    }

    // No conversion from a string to an int: the managed side is asked to make the call by name.
    ClearJournal();
    ScriptingExceptionPtr exception = nullptr;
    behaviour->CallMethod(behaviour->FindMethod("TakesInt"), text, &exception);
    // The method itself is not run from here, so the journal stays empty. SetupCoroutine's record
    // shows which method and argument were handed over.
    EXPECT_EQ(Journal(), "");
    EXPECT_EQ(ReadStaticString(EngineClass("SetupCoroutine"), "LastInvoked"), "TakesInt(seven)");
    EXPECT_EQ(console.size(), 0u);

    // Wrong argument counts are logged and call nothing.
    EXPECT_EQ(behaviour->CallMethod(behaviour->FindMethod("TakesTwo"), boxedInt, &exception), nullptr);
    EXPECT_EQ(behaviour->CallMethod(behaviour->FindMethod("TakesInt"), nullptr, &exception), nullptr);
    EXPECT_EQ(Journal(), "");
    ASSERT_EQ(console.size(), 2u);
    EXPECT_EQ(console.CountContaining("Failed to call function TakesTwo of class ArgumentTaker\nCalling function "
                                      "TakesTwo with 1 parameter but the function requires 2."),
              1u);
    EXPECT_EQ(console.CountContaining("Failed to call function TakesInt of class ArgumentTaker\nCalling function "
                                      "TakesInt with no parameters but the function requires 1."),
              1u);
    DestroyObjectImmediate(&gameObject);
}

// A behaviour whose first call is a render message ("OnRenderObject", "OnRenderImage") starts there;
// its Start destroys it, and nothing of it is read or called after that.
TEST_F(ScriptBehaviours, ABehaviourDestroyedByTheStartARenderMessageRunsIsNotCalled)
{
    // The manager may already exist in this process. The test makes one just when there is none,
    // and at the end removes just the one it made.
    const bool own = GetCameraManagerPtr() == nullptr;
    if (own)
        CreateCameraManager();
    // Each round needs a new behaviour, because Start destroys the one it runs on.
    for (const bool renderObject : {true, false})
    {
        GameObject& gameObject = NewActiveObject();
        MonoBehaviour* behaviour = AddScript(gameObject, "DestroyedInStart");
        ASSERT_NE(behaviour, nullptr);
        // No frame has run since AddScript, so Start is still pending and the render message has
        // to trigger it.
        ASSERT_FALSE(behaviour->DidStart());
        const int32_t id = behaviour->GetInstanceID();
        ClearJournal();
        if (renderObject)
            GetCameraManager().InvokeOnRenderObjectCallbacks();
        else
            behaviour->CallOnRenderImage(nullptr, nullptr);
        // "Start " alone means the render message was dropped once Start had destroyed the
        // behaviour. From here on the pointer may not be used; the check goes by the ID, and the
        // game object is still there to be destroyed.
        EXPECT_EQ(Journal(), "Start ") << (renderObject ? "OnRenderObject" : "OnRenderImage");
        EXPECT_EQ(FindObjectInIDMap(id), nullptr);
        DestroyObjectImmediate(&gameObject);
    }
    if (own)
        DestroyCameraManager();
}

// A script with "OnRenderObject" is on the camera manager's list while it is registered.
TEST_F(ScriptBehaviours, RenderObjectScriptsAreCalledWhileEnabled)
{
    // The graphics settings' class set-up makes the manager; a test binary without it makes one.
    const bool own = GetCameraManagerPtr() == nullptr;
    if (own)
        CreateCameraManager();
    GameObject& gameObject = NewActiveObject();
    MonoBehaviour* behaviour = AddScript(gameObject, "RenderObjectNote");
    ASSERT_NE(behaviour, nullptr);
    ClearJournal();
    // Called directly, without a frame, so the journal holds nothing but this callback.
    GetCameraManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ(Journal(), "OnRenderObject ");
    behaviour->SetEnabled(false);
    ClearJournal();
    GetCameraManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ(Journal(), "");
    // Enabled again so that the behaviour is back on the list when it is destroyed; otherwise the
    // last check would pass just because it was disabled.
    behaviour->SetEnabled(true);
    DestroyObjectImmediate(behaviour);
    GetCameraManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ(Journal(), "");
    DestroyObjectImmediate(&gameObject);
    if (own)
        DestroyCameraManager();
}

// The behaviour lists go by the scripts' execution order, lowest first, whatever order the
// behaviours joined in: here the late one joins first and runs second in every update pass. Start
// is not an update pass: it keeps the order the behaviours were added in.
TEST_F(ScriptBehaviours, UpdatesGoByTheScriptsExecutionOrderNotTheOrderAdded)
{
    MonoScript* early = ScriptAsset("OrderedEarly");
    ASSERT_NE(early, nullptr);
    // Set before the behaviours are added. At -100 OrderedEarly runs ahead of OrderedLate in each
    // pass, although it joins second.
    early->SetExecutionOrder(-100);
    GameObject& late = NewActiveObject("Late");
    GameObject& first = NewActiveObject("Early");
    std::string error;
    ASSERT_NE(AddScript(late, "OrderedLate", &error), nullptr) << error;
    ASSERT_NE(AddScript(first, "OrderedEarly", &error), nullptr) << error;
    Frame(0.125);
    // The passes are ordered one by one: both behaviours finish FixedUpdate before either gets
    // Update.
    EXPECT_EQ(Journal(), "Late.Start Early.Start Early.FixedUpdate Late.FixedUpdate Early.Update Late.Update "
                         "Early.LateUpdate Late.LateUpdate render present ");

    // With the same order they run as they joined.
    DestroyObjectImmediate(&first);
    // Changed while no OrderedEarly behaviour is alive. Late is still in the lists, so the new
    // behaviour joins behind it, and with no difference in order left it runs second.
    early->SetExecutionOrder(0);
    GameObject& again = NewActiveObject("Early");
    ASSERT_NE(AddScript(again, "OrderedEarly", &error), nullptr) << error;
    // This frame takes up the new behaviour's Start; clearing afterwards leaves a frame of plain
    // update passes to compare.
    Frame(0.125);
    ClearJournal();
    Frame(0.125);
    EXPECT_EQ(Journal(), "Late.FixedUpdate Early.FixedUpdate Late.Update Early.Update Late.LateUpdate Early.LateUpdate "
                         "render present ");
    DestroyObjectImmediate(&again);
    DestroyObjectImmediate(&late);
}
