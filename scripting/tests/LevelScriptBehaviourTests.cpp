// Script behaviours stored in level files, loaded the way the player loads a level: the preload
// thread (attached to the managed runtime) reads the script asset and the behaviour, building the
// managed instance and reading its fields there; the player loop's preload step integrates the
// scene, and the player loop runs the scripts' messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "core/serialize/PathNamePersistentManager.h"
#include "core/serialize/SerializedFileWriter.h"
#include "foundation/File.h"
#include "foundation/Thread.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/WaitUntil.h"
#include "player/BuildSettings.h"
#include "player/ComponentRequirements.h"
#include "player/EngineStartup.h"
#include "player/GameObjectUtility.h"
#include "player/LevelSwitching.h"
#include "player/PlayerLoop.h"
#include "player/PreloadManager.h"
#include "player/TimeManager.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoScript.h"
#include "scripting/detail/Mono.h"
#include "scripting/tests/BehaviourTestWorld.h"
#include "scripting/tests/ManagedTransferTestSupport.h"
#include "scripting/tests/ScriptingTestEnvironment.h"

using namespace BehaviourTestWorld;
using namespace transfer_test;

namespace
{
struct Float3
{
    float x, y, z;
};

// What was printed beside the lines each replacing load prints: its timing line and the
// unused-asset collection's lines (files closed, the summary, the phase times).
std::string UnexpectedOutput(const ConsoleCapture& console)
{
    std::string all;
    for (const ConsoleCapture::Entry& entry : console.entries())
        if (entry.text.rfind("UnloadTime: ", 0) != 0 && entry.text.rfind("Unloading ", 0) != 0 &&
            entry.text.rfind("\nUnloading ", 0) != 0 && entry.text.rfind("Total: ", 0) != 0)
            all += entry.text;
    return all;
}

class LevelScriptBehaviours : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BehaviourTestWorld::SetUp();
        m_ScriptsBefore = ScriptIDs();
        Time().SetMaximumDeltaTime(10.0f);
        Time().SetFixedDeltaTime(0.125f);
        InstallLevelLoadingHooks();
        // A level load rebuilds the manager table from the player's manager classes; the build
        // settings it keeps say no script uses mouse events (none does).
        InitManagerClassIDs();
        if (TryGetBuildSettings() == nullptr)
        {
            BuildSettings* build = static_cast<BuildSettings*>(
                CreateObjectOfClass(BuildSettings::kClassID, 0, kMemManager, kCreateObjectDefault));
            build->usesOnMouseEvents = false;
            SetManagerAt(kBuildSettingsManager, build);
        }
        char pattern[] = "/tmp/quarn_level_scripts_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        // The clock's first frames are special (no advance, then a nominal one); after them every
        // frame of 0.125 s runs exactly one fixed step.
        for (int i = 0; i < 3; ++i)
            Frame(0.125);
        ClearJournal();
    }

    void TearDown() override
    {
        ReleasePreloadManager();
        // A level load leaves the script assets it read loaded, as assets stay after their scene:
        // the ones the test brought in go with it.
        for (int32_t id : ScriptIDs())
            if (m_ScriptsBefore.count(id) == 0)
                if (Object* script = FindObjectInIDMap(id))
                    DeleteObject(script);
        EXPECT_EQ(std::system(("rm -rf '" + m_Folder + "'").c_str()), 0);
    }

    static std::set<int32_t> ScriptIDs()
    {
        dynamic_array<Object*> scripts(kMemTempAlloc);
        Object::FindAllDerivedObjectPointers(MonoScript::kClassID, &scripts, false);
        std::set<int32_t> ids;
        for (Object* script : scripts)
            ids.insert(script->GetInstanceID());
        return ids;
    }
    std::set<int32_t> m_ScriptsBefore;

    std::string PathOf(const char* name) const { return m_Folder + "/" + name; }

    // A level file: the LevelActor script asset (path ID 1) and a game object "Crate" (2) with a
    // Transform (3) and a LevelActor behaviour (4) whose fields hold 7, 2.5, "crate", (1, 2, 3) and
    // the list 3, 1, 4; the behaviour stored enabled or not. Everything made for it is gone after.
    void WriteActorLevel(const std::string& path, bool enabled)
    {
        MonoScript* script =
            static_cast<MonoScript*>(CreateObjectOfClass(MonoScript::kClassID, 0, kMemScriptManager, kCreateObjectDefault));
        script->ResetDefaults();
        script->SetName("LevelActor");
        script->SetClassName("LevelActor");
        script->SetAssemblyName("ScriptingFixtureScripts");
        script->Rebuild();

        GameObject* gameObject = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        gameObject->SetName("Crate");
        gameObject->Activate();
        std::string error;
        ASSERT_NE(AddComponentToGameObject(*gameObject, Transform::kClassID, nullptr, &error), nullptr) << error;
        MonoBehaviour* behaviour =
            static_cast<MonoBehaviour*>(AddComponentToGameObject(*gameObject, MonoBehaviour::kClassID, script, &error));
        ASSERT_NE(behaviour, nullptr) << error;
        ScriptingObjectPtr instance = behaviour->GetInstance();
        SetValue<int32_t>(instance, "count", 7);
        SetValue<float>(instance, "speed", 2.5f);
        SetObject(instance, "label", AsScriptingObject(CreateScriptingString("crate")));
        SetValue<Float3>(instance, "offset", {1.0f, 2.0f, 3.0f});
        Call(instance, "FillSteps");
        SetObject(instance, "partner", instance);
        behaviour->SetEnabled(enabled);

        SerializedFileWriter writer;
        writer.AddObject(*script, 1);
        writer.AddObject(*gameObject, 2);
        writer.AddObject(*gameObject->QueryTransform(), 3);
        writer.AddObject(*behaviour, 4);
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        DestroyObjectImmediate(gameObject);
        DeleteObject(script);
        ClearJournal();
    }

    // Player frames of 0.125 s until the operation is done (the frame that integrates the scene
    // marks it done); the frame count. The loading thread reads in its own time.
    static int RunFramesUntilDone(AsyncOperation& operation)
    {
        int frames = 0;
        WaitUntil([&] { return operation.IsDone(); }, [&] {
            AdvanceClock(0.125);
            PlayerLoop();
            ++frames;
        });
        return frames;
    }

    static GameObject* FindGameObject(const char* name)
    {
        dynamic_array<Object*> gameObjects(kMemTempAlloc);
        Object::FindAllDerivedObjectPointers(GameObject::kClassID, &gameObjects, false);
        for (Object* object : gameObjects)
            if (std::string(object->GetName()) == name)
                return static_cast<GameObject*>(object);
        return nullptr;
    }

    // The frames after a level load until each frame of 0.125 s runs one fixed step again.
    static void SettleClock()
    {
        for (int i = 0; i < 2; ++i)
            PlayerFrame();
    }

    static void PlayerFrame()
    {
        AdvanceClock(0.125);
        PlayerLoop();
    }

    std::string m_Folder;
};
}

TEST_F(LevelScriptBehaviours, BehaviourFromALevelFileWakesWithItsStoredFieldsAndRunsItsMessages)
{
    PathNamePersistentManager persistentManager;
    WriteActorLevel(PathOf("level1"), true);
    {
        SerializedFileWriter empty;
        ASSERT_TRUE(empty.WriteToFile(PathOf("level2").c_str()));
    }

    ConsoleCapture console;
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel(PathOf("level1").c_str(), "", 1, kLoadLevelReplacing, false);
    RunFramesUntilDone(*operation);
    ASSERT_TRUE(operation->IsDone());
    operation->Release();

    // Awake already sees the stored values; Start comes at the frame-start pass right after the
    // scene is integrated, then the fixed step, Update and LateUpdate of that same frame.
    EXPECT_EQ(Journal(), "Awake:7:crate:3 OnEnable Start FixedUpdate Update LateUpdate ");
    GameObject* crate = FindGameObject("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_TRUE(crate->IsActiveInHierarchy());
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(FindComponentWithExactClassID(*crate, MonoBehaviour::kClassID));
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->GetScriptClassName(), "LevelActor");
    ScriptingObjectPtr instance = behaviour->GetInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(GetValue<int32_t>(instance, "count"), 7);
    EXPECT_EQ(GetValue<float>(instance, "speed"), 2.5f);
    EXPECT_EQ(ToText(GetObject(instance, "label")), "crate");
    const Float3 offset = GetValue<Float3>(instance, "offset");
    EXPECT_EQ(offset.x, 1.0f);
    EXPECT_EQ(offset.y, 2.0f);
    EXPECT_EQ(offset.z, 3.0f);
    // A reference to itself, met while its own data is read.
    EXPECT_EQ(GetObject(instance, "partner"), instance);

    // Time restarts after a level load: the next frame does not advance it, so no fixed step is due.
    ClearJournal();
    PlayerFrame();
    EXPECT_EQ(Journal(), "Update LateUpdate ");
    SettleClock();
    ClearJournal();
    PlayerFrame();
    EXPECT_EQ(Journal(), "FixedUpdate Update LateUpdate ");

    // Disabled: one OnDisable and no updates; the next replacing load destroys the scene, which
    // sends OnDestroy once and no second OnDisable.
    ClearJournal();
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(false);
    PlayerFrame();
    EXPECT_EQ(Journal(), "OnDisable ");
    ClearJournal();
    const int32_t behaviourID = behaviour->GetInstanceID();
    operation = PreloadLevelOperation::LoadLevel(PathOf("level2").c_str(), "", 2, kLoadLevelReplacing, false);
    RunFramesUntilDone(*operation);
    ASSERT_TRUE(operation->IsDone());
    operation->Release();
    EXPECT_EQ(Journal(), "OnDestroy ");
    EXPECT_EQ(FindObjectInIDMap(behaviourID), nullptr);
    EXPECT_EQ(FindGameObject("Crate"), nullptr);
    EXPECT_EQ(UnexpectedOutput(console), "");
}

namespace
{
void (*s_UnloadUnusedAssets)() = nullptr;
int s_CollectionsAfterUnload = -1;
}

TEST_F(LevelScriptBehaviours, ALevelThatReplacesTheSceneCollectsTheManagedHeapAfterItsUnusedAssets)
{
    // What the unused-asset collection destroys leaves managed wrappers behind: a full collection
    // after it, in the same level change, reclaims them.
    PathNamePersistentManager persistentManager;
    WriteActorLevel(PathOf("level1"), true);
    {
        SerializedFileWriter empty;
        ASSERT_TRUE(empty.WriteToFile(PathOf("level2").c_str()));
    }
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel(PathOf("level1").c_str(), "", 1, kLoadLevelReplacing, false);
    RunFramesUntilDone(*operation);
    operation->Release();

    LevelSwitchingHooks& hooks = GetLevelSwitchingHooks();
    s_UnloadUnusedAssets = hooks.unloadUnusedAssets;
    ASSERT_NE(s_UnloadUnusedAssets, nullptr);
    s_CollectionsAfterUnload = -1;
    hooks.unloadUnusedAssets = [] {
        s_UnloadUnusedAssets();
        s_CollectionsAfterUnload = mono_gc_collection_count(mono_gc_max_generation());
    };
    operation = PreloadLevelOperation::LoadLevel(PathOf("level2").c_str(), "", 2, kLoadLevelReplacing, false);
    RunFramesUntilDone(*operation);
    hooks.unloadUnusedAssets = s_UnloadUnusedAssets;
    ASSERT_TRUE(operation->IsDone());
    operation->Release();
    ASSERT_GE(s_CollectionsAfterUnload, 0);
    EXPECT_GT(mono_gc_collection_count(mono_gc_max_generation()), s_CollectionsAfterUnload);
}

TEST_F(LevelScriptBehaviours, EnabledBehaviourIsDestroyedByTheNextLevelWithDisableThenDestroy)
{
    PathNamePersistentManager persistentManager;
    WriteActorLevel(PathOf("level1"), true);
    {
        SerializedFileWriter empty;
        ASSERT_TRUE(empty.WriteToFile(PathOf("level2").c_str()));
    }
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel(PathOf("level1").c_str(), "", 1, kLoadLevelReplacing, false);
    RunFramesUntilDone(*operation);
    operation->Release();
    ClearJournal();

    ConsoleCapture console;
    operation = PreloadLevelOperation::LoadLevel(PathOf("level2").c_str(), "", 2, kLoadLevelReplacing, false);
    RunFramesUntilDone(*operation);
    ASSERT_TRUE(operation->IsDone());
    operation->Release();
    // Frames run while level 2 is read: the behaviour updates until the scene is replaced.
    std::string journal = Journal();
    const std::string ending = "OnDisable OnDestroy ";
    ASSERT_GE(journal.size(), ending.size()) << journal;
    EXPECT_EQ(journal.substr(journal.size() - ending.size()), ending) << journal;
    EXPECT_EQ(journal.find("OnDisable"), journal.size() - ending.size()) << journal;
    EXPECT_EQ(FindGameObject("Crate"), nullptr);
    EXPECT_EQ(UnexpectedOutput(console), "");
}

TEST_F(LevelScriptBehaviours, BehaviourStoredDisabledWakesButIsNotEnabledOrStarted)
{
    PathNamePersistentManager persistentManager;
    WriteActorLevel(PathOf("level1"), false);
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel(PathOf("level1").c_str(), "", 1, kLoadLevelReplacing, false);
    RunFramesUntilDone(*operation);
    ASSERT_TRUE(operation->IsDone());
    operation->Release();
    SettleClock();
    EXPECT_EQ(Journal(), "Awake:7:crate:3 ");

    GameObject* crate = FindGameObject("Crate");
    ASSERT_NE(crate, nullptr);
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(FindComponentWithExactClassID(*crate, MonoBehaviour::kClassID));
    ASSERT_NE(behaviour, nullptr);
    ClearJournal();
    behaviour->SetEnabled(true);
    PlayerFrame();
    EXPECT_EQ(Journal(), "OnEnable Start FixedUpdate Update LateUpdate ");
    DestroyObjectImmediate(crate);
}

TEST_F(LevelScriptBehaviours, BehaviourInTheMainDataWakesAtStartUpAndStartsInTheFirstFrame)
{
    PathNamePersistentManager persistentManager;
    // The start-up load reads "mainData" from the data folder.
    SetBaseDirectory(m_Folder.c_str());
    WriteActorLevel("mainData", true);
    ConsoleCapture console;
    LoadFirstLevel();
    EXPECT_EQ(Journal(), "Awake:7:crate:3 OnEnable ");
    // Start comes at the first frame's frame-start pass, before its fixed step and updates.
    ClearJournal();
    PlayerFrame();
    EXPECT_EQ(Journal(), "Start FixedUpdate Update LateUpdate ");
    SetBaseDirectory(FixtureFolder());
    EXPECT_EQ(UnexpectedOutput(console), "");
    GameObject* crate = FindGameObject("Crate");
    ASSERT_NE(crate, nullptr);
    DestroyObjectImmediate(crate);
}
