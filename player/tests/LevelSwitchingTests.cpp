/*
 * Tests how a level is found, loaded and announced. ResolveLevel turns a name or index into file
 * names; a PreloadLevelOperation then reads those files and is carried forward by
 * UpdateMainThread, or in one go by WaitForAllOperations. Some tests read from a fake persistence
 * with a described file, others from real files in a temporary folder, some of them damaged. The
 * engine keeps its manager slots, level state and objects globally, so the fixture saves the slots
 * before each test and clears up afterwards. Listener components record which objects were told
 * about the new level.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/DelayedCallManager.h"
#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/PreloadData.h"
#include "core/Transform.h"
#include "core/serialize/PathNamePersistentManager.h"
#include "core/serialize/SerializedFileWriter.h"
#include "foundation/File.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/WaitUntil.h"
#include "player/BuildSettings.h"
#include "player/LevelSwitching.h"
#include "player/PreloadManager.h"
#include "player/tests/FakeLevelPersistence.h"
#include "player/tests/PlayerTestHelpers.h"

namespace
{
// The ID is that of the listener component that got the message, not of its game object, so
// expected lists are built with ListenerID.
struct LevelMessage
{
    int instanceID;
    int level;
    bool operator==(const LevelMessage& o) const { return instanceID == o.instanceID && level == o.level; }
};
std::vector<LevelMessage>& LevelMessages()
{
    // The message handler is a free function that cannot reach the fixture, so the record is a
    // static shared by the tests. SetUp empties it.
    static std::vector<LevelMessage> messages;
    return messages;
}

// Records every "OnLevelWasLoaded" it receives.
class LevelListener : public Quarn::Component
{
public:
    static constexpr int kClassID = 220;
    LevelListener(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
};

// A level manager with no data of its own. Deriving from LevelGameManager is what makes a
// replacing load destroy the old one and read the new one, while an additive load skips it.
class TestLevelManager : public LevelGameManager
{
public:
    static constexpr int kClassID = 221;
    TestLevelManager(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }
};

void OnLevelWasLoaded(void* receiver, int, MessageData& data)
{
    // The receiver arrives as an untyped pointer. The level index travels as the message's integer
    // parameter, which matches the kIntMessageParameter given at registration.
    LevelMessages().push_back({static_cast<Object*>(receiver)->GetInstanceID(), data.GetInt()});
}

void RegisterTestClasses()
{
    // The second argument is the base class ID. It makes listeners turn up in searches for
    // Component, which TearDown and the component counts depend on.
    RegisterObjectClass(LevelListener::kClassID, Quarn::Component::kClassID, "LevelListener", sizeof(LevelListener),
                        &ProduceObject<LevelListener>, false);
    RegisterObjectClass(TestLevelManager::kClassID, LevelGameManager::kClassID, "TestLevelManager",
                        sizeof(TestLevelManager), &ProduceObject<TestLevelManager>, false);
}

class LevelSwitchingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Loading a main data installs the global managers it holds: TearDown puts the slots back.
        for (int i = 0; i < kManagerCount; ++i)
            m_Managers[i] = GetManagerPtrAt(i);
        LevelMessages().clear();
        // The registration function is only handed over here; it has to be in place before
        // RegisterAllClasses, which registers the classes.
        RegisterClassCallbacks(LevelListener::kClassID, &RegisterTestClasses, nullptr, nullptr, nullptr);
        RegisterAllClasses();
        InitMessageHandlerTable();
        // The handler is added between setting up the table and building it, and after its class
        // is registered.
        RegisterMessageHandler(LevelListener::kClassID, kLevelWasLoaded, &OnLevelWasLoaded, kIntMessageParameter);
        BuildMessageHandlerTable();
        InitManagerClassIDs();

        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/quarn_level_tests_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        // Lets the tests name files as the player does: "level0" then means the one in the
        // temporary folder.
        SetBaseDirectory(m_Folder.c_str());
    }

    void TearDown() override
    {
        // Goes first, so that no load is still under way while slots and objects are taken apart
        // below.
        ReleasePreloadManager();
        // The build settings belong to the fixture member. Left in the slot, they would look like
        // a manager made by the load and be deleted below, and then a second time by their owner.
        SetManagerAt(kBuildSettingsManager, nullptr);
        ResetLevelState(-1);
        // A load that rebuilds the manager table makes the missing managers from code: the ones
        // still alive in a slot they did not hold before the test go with it.
        dynamic_array<Object*> live(kMemTempAlloc);
        Object::FindAllDerivedObjectPointers(Object::kClassID, &live, false);
        // A slot may still hold the address of a manager that is already destroyed. Looking the
        // address up among the live objects settles this without reading through the pointer.
        const std::set<Object*> alive(live.begin(), live.end());
        // A set, so that a manager sitting in two slots is deleted once.
        std::set<Object*> made;
        for (int i = 0; i < kManagerCount; ++i)
            if (GameManager* manager = GetManagerPtrAt(i);
                manager != nullptr && manager != m_Managers[i] && alive.count(manager) != 0)
                made.insert(manager);
        // The old pointers go back before the deletions, so that no slot refers to a manager while
        // it is being destroyed.
        for (int i = 0; i < kManagerCount; ++i)
            SetManagerAt(i, m_Managers[i]);
        for (Object* manager : made)
            DeleteObject(manager);
        // One array gathers the leftovers of all three searches, components ahead of the game
        // objects that hold them. This is the same order in which the tests dismantle an object by
        // hand.
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindAllDerivedObjectPointers(Quarn::Component::kClassID, &objects, false);
        Object::FindAllDerivedObjectPointers(GameObject::kClassID, &objects, false);
        Object::FindAllDerivedObjectPointers(TestLevelManager::kClassID, &objects, false);
        for (Object* object : objects)
            DeleteObject(object);
        ClearBaseDirectory();
        EXPECT_EQ(std::system(("rm -rf '" + m_Folder + "'").c_str()), 0);
        // The deletions above may have touched a slot again, so any that differs from the saved
        // pointer is set once more.
        for (int i = 0; i < kManagerCount; ++i)
            if (GetManagerPtrAt(i) != m_Managers[i])
                SetManagerAt(i, m_Managers[i]);
    }
    // Borrowed pointers to the managers installed before the test; the fixture restores them but
    // does not own them.
    GameManager* m_Managers[kManagerCount] = {};

    // A game object with a Transform and a listener, active, below the parent when given.
    static GameObject* Make(const char* name, GameObject* parent = nullptr)
    {
        GameObject* gameObject = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        gameObject->SetName(name);
        Quarn::AddComponentByClassID(*gameObject, Transform::kClassID, nullptr, nullptr, 0);
        Quarn::AddComponentByClassID(*gameObject, LevelListener::kClassID, nullptr, nullptr, 0);
        if (parent != nullptr)
            gameObject->QueryTransform()->SetParent(parent->QueryTransform(), 0);
        // Activation comes last, when the components and the parent are in place, so the object
        // wakes up complete and in its final position in the hierarchy.
        gameObject->Activate();
        return gameObject;
    }
    // "level0": a root with a transform and a listener; the root's bytes (its component count
    // first) XORed with 0xFF, so its read is refused. With `external`, the file also lists an
    // external reference to that file.
    void WriteLevelWithADamagedRoot(PathNamePersistentManager& persistentManager, const char* external)
    {
        {
            // This root exists just to be written out. It is deleted again below, so that a test
            // counting objects later does not find it.
            GameObject* root = Make("LevelRoot");
            SerializedFileWriter level;
            // The local IDs 1, 2 and 3 are fixed by hand; the search below finds the root's bytes
            // by ID 1.
            level.AddObject(*root, 1);
            level.AddObject(*root->QueryTransform(), 2);
            level.AddObject(*FindComponentWithExactClassID(*root, LevelListener::kClassID), 3);
            if (external != nullptr)
            {
                FileIdentifier identifier;
                identifier.pathName = external;
                level.AddExternalReference(identifier);
            }
            ASSERT_TRUE(level.WriteToFile("level0"));
            DeleteObject(FindComponentWithExactClassID(*root, LevelListener::kClassID));
            DeleteObject(root->QueryTransform());
            DeleteObject(root);
        }
        const EngineString levelPath = EngineString((m_Folder + "/level0").c_str());
        {
            // The lock covers the use of the file and of info, which points into the file's object
            // table. Start and size are copied out before the lock is released and the file
            // unloaded.
            persistentManager.Lock();
            SerializedFile* file = persistentManager.GetSerializedFile("level0");
            ASSERT_NE(file, nullptr);
            const ObjectInfo* info = nullptr;
            for (size_t i = 0; i < file->GetObjectCount(); ++i)
                if (file->GetObjectInfo(i).pathID == 1)
                    info = &file->GetObjectInfo(i);
            ASSERT_NE(info, nullptr);
            // At most the first 64 bytes of the object are hit: an object of 40 bytes is inverted
            // whole, one of 200 only in its first 64. The header, the object table and the other
            // two objects stay sound, so the file still opens.
            const size_t start = file->GetBase() + info->byteStart, size = std::min<size_t>(64, info->byteSize);
            persistentManager.Unlock();
            // Drops the opened file, so that the load under test reads the changed bytes from
            // disk.
            persistentManager.UnloadFile("level0");
            std::vector<uint8_t> bytes((size_t)GetFileLength(levelPath));
            ASSERT_TRUE(ReadFileBytes(levelPath, bytes.data(), bytes.size()));
            // Inverting turns the zero bytes of a small count into 0xFF, which leaves a component
            // count that cannot be right.
            for (size_t i = start; i < start + size; ++i)
                bytes[i] ^= 0xFF;
            ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), levelPath));
        }
    }
    // The game object must have a listener, as objects from Make and the level root do: the search
    // result is used without a null check.
    static int ListenerID(GameObject* gameObject)
    {
        return FindComponentWithExactClassID(*gameObject, LevelListener::kClassID)->GetInstanceID();
    }

    // Creates an empty file. That is enough where a level's file merely has to exist for the level
    // to be found.
    void WriteFile(const char* name)
    {
        FILE* file = std::fopen((m_Folder + "/" + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }

    // Build settings for levels Title (mainData), Game (level0) and Extra (level1, no file).
    void InstallBuildSettings()
    {
        m_BuildSettings->levels = {"Assets/Title.unity", "Assets/Game.unity", "Assets/Extra.unity"};
        // Called by hand because the list was filled in code and not read from disk, where loading
        // would make this call.
        m_BuildSettings->OnAfterLoad(kDidLoadFromDisk);
        SetManagerAt(kBuildSettingsManager, m_BuildSettings.get());
        WriteFile("mainData");
        WriteFile("level0");
    }

    // A level file "level0": a game object with a transform and a listener, a global manager that
    // a level load never reads, and a level manager.
    void DescribeLevelFile(FakeLevelPersistence& persistence)
    {
        // Each entry is a local ID and a class ID. The tests compare the IDs that were read with
        // this list to see which classes a kind of load leaves out.
        persistence.files["level0"] = {{1, GameObject::kClassID},
                                       {2, Transform::kClassID},
                                       {3, LevelListener::kClassID},
                                       {4, BuildSettings::kClassID},
                                       {5, TestLevelManager::kClassID}};
        // Does what reading the object data would do: it joins the bare objects into one game
        // object. It also notes the local IDs, which come out in ascending order because the map
        // is sorted.
        persistence.link = [this](const std::string&, std::map<int32_t, Object*>& objects) {
            m_ReadLocalIDs.clear();
            for (auto& entry : objects)
                m_ReadLocalIDs.push_back(entry.first);
            // A set of objects without the root has nothing to join, but its IDs have been
            // recorded by then.
            if (objects.count(1) == 0)
                return;
            GameObject* gameObject = static_cast<GameObject*>(objects[1]);
            gameObject->SetName("LevelRoot");
            gameObject->AppendComponentRaw(static_cast<Quarn::Component*>(objects[2]));
            gameObject->AppendComponentRaw(static_cast<Quarn::Component*>(objects[3]));
            gameObject->SetSelfActiveInternal(true);
        };
    }

    // Frames of the player loop's preload step until the operation is done; the loading thread
    // reads in its own time.
    static void RunFramesUntilDone(AsyncOperation& operation)
    {
        // Both conditions are needed: the operation has to be finished and the manager must have
        // nothing left in progress. Each wait step plays one frame on this thread.
        WaitUntil([&] { return operation.IsDone() && !GetPreloadManager().IsLoading(); },
                  [] { GetPreloadManager().UpdateMainThread(); });
        // One more frame after the end; a load that announced its level again would show up as an
        // extra message.
        GetPreloadManager().UpdateMainThread();
    }

    std::string m_Folder;
    ManagerFixture<BuildSettings> m_BuildSettings;
    std::vector<int32_t> m_ReadLocalIDs;
};
}

TEST_F(LevelSwitchingTest, ResolveLevelFindsLevelsByIndexOrCaseInsensitiveName)
{
    InstallBuildSettings();
    struct Case
    {
        const char* name;
        int index;
        const char* levelPath;
        const char* sharedAssets;
        int outIndex;
    };
    // An empty name means that the index decides; a given name goes with index -1. The shared
    // assets carry the build index while the level file is one behind: index 1 is "level0" with
    // "sharedassets1.assets", and index 0 is "mainData".
    const Case cases[] = {
        {"", 1, "level0", "sharedassets1.assets", 1},
        {"gAmE", -1, "level0", "sharedassets1.assets", 1},
        {"Title", -1, "mainData", "sharedassets0.assets", 0},
    };
    for (const Case& c : cases)
    {
        // The outputs start with values that no case expects, so a result that was not written is
        // noticed.
        EngineString levelPath = "x", sharedAssets = "x";
        int outIndex = 7;
        EXPECT_TRUE(ResolveLevel(c.name, c.index, levelPath, sharedAssets, outIndex)) << c.name;
        EXPECT_EQ(levelPath, c.levelPath);
        EXPECT_EQ(sharedAssets, c.sharedAssets);
        EXPECT_EQ(outIndex, c.outIndex);
    }
    // A level of the build is known by its index, so no name is left pending.
    EXPECT_TRUE(GetPlayerLevelState().pendingLevelName.empty());
}

TEST_F(LevelSwitchingTest, ResolveLevelPrefersARegisteredStreamOfThatName)
{
    InstallBuildSettings();
    PathNamePersistentManager persistentManager;
    std::vector<uint8_t> bytes;
    // A serialized file without objects is enough, as only its registration under the name counts
    // here.
    SerializedFileWriter().WriteToMemory(bytes);
    uint8_t* blocks[1] = {bytes.data()};
    ASSERT_TRUE(persistentManager.AddStreamedFile("BuildPlayer-Game", blocks, 0, bytes.size()));
    EXPECT_TRUE(CanStreamedLevelBeLoaded("Game"));
    // "Title" is in the build and has its file, but this query asks for a registered stream, and
    // there is none for it.
    EXPECT_FALSE(CanStreamedLevelBeLoaded("Title"));

    EngineString levelPath, sharedAssets;
    int outIndex = 7;
    ASSERT_TRUE(ResolveLevel("Game", -1, levelPath, sharedAssets, outIndex));
    EXPECT_EQ(levelPath, "BuildPlayer-Game");
    EXPECT_EQ(sharedAssets, "BuildPlayer-Game.sharedAssets");
    // "Game" also has build index 1, yet the stream wins and the index becomes -1. The name is
    // kept as pending because no index can give it later.
    EXPECT_EQ(outIndex, -1);
    EXPECT_EQ(GetPlayerLevelState().pendingLevelName, "Game");
    // The buffer is declared after the persistent manager and so destroyed before it; the stream
    // is taken out while its bytes still exist.
    persistentManager.UnloadFile("BuildPlayer-Game");
}

TEST_F(LevelSwitchingTest, ResolveLevelRefusesADamagedLevelOrAFileItReaches)
{
    InstallBuildSettings();
    PathNamePersistentManager persistentManager;
    std::vector<uint8_t> good;
    SerializedFileWriter().WriteToMemory(good);
    // An ASSERT in here leaves the lambda and not the test, but it still marks the test as failed.
    const auto write = [this](const char* name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), EngineString((m_Folder + "/" + name).c_str())));
    };
    // The game level, then its shared assets, cut to half; each is named once and the level is
    // not given out (no build-settings message: the level is in the build).
    const char* const damaged[] = {"level0", "sharedassets1.assets"};
    for (const char* name : damaged)
    {
        // Both files are restored before one is cut, so each round has exactly one damaged file
        // and the message must name that one.
        write("level0", good);
        write("sharedassets1.assets", good);
        write(name, std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2));
        // A file opened in an earlier round would otherwise still be known with its old contents.
        persistentManager.UnloadFile("level0");
        persistentManager.UnloadFile("sharedassets1.assets");
        ConsoleCapture console;
        EngineString levelPath = "x", sharedAssets = "x";
        int outIndex = 7;
        EXPECT_FALSE(ResolveLevel("Game", -1, levelPath, sharedAssets, outIndex)) << name;
        EXPECT_TRUE(levelPath.empty()) << name;
        EXPECT_EQ(outIndex, -1) << name;
        EXPECT_TRUE(console.LoggedOnly("Failed to read file '" + m_Folder + "/" + name + "' because it is corrupted."))
            << name;
        EXPECT_FALSE(GetPreloadManager().IsLoading());
    }
    // After the last round only the shared assets are damaged. Repairing them must be enough,
    // which shows that a refusal is not remembered.
    write("sharedassets1.assets", good);
    persistentManager.UnloadFile("sharedassets1.assets");
    EngineString levelPath, sharedAssets;
    int outIndex = 7;
    EXPECT_TRUE(ResolveLevel("Game", -1, levelPath, sharedAssets, outIndex));
    EXPECT_EQ(levelPath, "level0");
}

TEST_F(LevelSwitchingTest, ResolveLevelLogsLevelsOutsideTheBuildAndQueuesNothing)
{
    InstallBuildSettings();
    struct Case
    {
        const char* name;
        int index;
        int loggedIndex;
    };
    // Unknown name, index out of range, a level whose file is missing.
    const Case cases[] = {{"Missing", -1, -1}, {"", 5, 5}, {"Extra", -1, 2}};
    for (const Case& c : cases)
    {
        ConsoleCapture console;
        EngineString levelPath = "x", sharedAssets = "x";
        int outIndex = 7;
        EXPECT_FALSE(ResolveLevel(c.name, c.index, levelPath, sharedAssets, outIndex));
        EXPECT_TRUE(levelPath.empty());
        EXPECT_TRUE(sharedAssets.empty());
        EXPECT_EQ(outIndex, -1);
        const std::string message = std::string("Level '") + c.name + "' (" + std::to_string(c.loggedIndex) +
                                    ") couldn't be loaded because it has not been added to the build settings.\n"
                                    "To add a level to the build settings use the menu File->Build Settings...";
        EXPECT_EQ(console.Count(ConsoleCapture::LogLine(message, 0)), 1u) << c.name;
        // Together with the count above, this proves that the message is the whole output.
        EXPECT_EQ(console.size(), 1u);
        EXPECT_FALSE(GetPreloadManager().IsLoading());
    }
}

TEST_F(LevelSwitchingTest, LoadedLevelNameComesFromTheBuildOrTheStreamName)
{
    InstallBuildSettings();
    // "Extra" counts although its file does not exist: the number comes from the build list, not
    // from the disk.
    EXPECT_EQ(GetLevelCount(), 3);
    // A reference to the global state, so the changes made by the calls below are seen through it.
    PlayerLevelState& state = GetPlayerLevelState();
    EXPECT_EQ(GetLoadedLevelName(), "");
    ResetLevelState(1);
    EXPECT_EQ(GetLoadedLevel(), 1);
    EXPECT_EQ(GetLoadedLevelName(), "Game");

    // A replacing load of a registered stream: index -1, the pending name becomes the level's.
    state.pendingLevelName = "Stream";
    // With nothing to integrate, the replacing load is reduced to its bookkeeping, which is all
    // this test looks at.
    LoadedObjectQueue empty;
    empty.Init(kMemTempAlloc);
    ConsoleCapture console;
    LoadLevelReplacing(-1, "BuildPlayer-Stream", empty);
    EXPECT_EQ(GetLoadedLevel(), -1);
    EXPECT_TRUE(state.loadedByName);
    EXPECT_EQ(GetLoadedLevelName(), "Stream");
    EXPECT_TRUE(state.pendingLevelName.empty());
    // Going back to a level of the build must also clear the by-name flag, or the stream's name
    // would still be reported.
    ResetLevelState(0);
    EXPECT_EQ(GetLoadedLevelName(), "Title");
    EXPECT_FALSE(state.loadedByName);
}

TEST_F(LevelSwitchingTest, AsyncReplacingLoadKeepsMarkedObjectsAndTellsEveryActiveObject)
{
    FakeLevelPersistence persistence;
    DescribeLevelFile(persistence);

    // One object for each fate: marked to be kept, kept through its parent, kept by its hide flag,
    // destroyed, destroyed through its parent, and marked but deleted before the load.
    GameObject* keeper = Make("Keeper");
    GameObject* keeperChild = Make("KeeperChild", keeper);
    GameObject* engineMade = Make("EngineMade");
    engineMade->SetHideFlags(kHideFlagDontUnload);
    GameObject* doomed = Make("Doomed");
    GameObject* doomedChild = Make("DoomedChild", doomed);
    GameObject* diesEarly = Make("DiesEarly");
    TestLevelManager* oldManager =
        static_cast<TestLevelManager*>(CreateObjectOfClass(TestLevelManager::kClassID, 0, kMemManager, kCreateObjectDefault));
    // The slot serves merely as a place for a level manager. It lets the test see that the slot is
    // emptied when the manager in it is destroyed.
    SetManagerAt(kRenderSettingsManager, oldManager);
    // Taken before the load, because the pointers to these objects are no longer valid after it.
    const int32_t doomedIDs[] = {doomed->GetInstanceID(), doomedChild->GetInstanceID(), ListenerID(doomed),
                                 oldManager->GetInstanceID()};

    // A call waiting for the level-load pass, on the kept object.
    ManagerFixture<DelayedCallManager> delayedCalls;
    SetManagerAt(kDelayedCallManager, delayedCalls.get());
    // Static, so that the lambda below can count without a capture. It is set back to 0 separately
    // because a static keeps its value when the test is repeated in one process.
    static int s_LevelLoadCalls;
    s_LevelLoadCalls = 0;
    delayedCalls->ScheduleCall([](Object*, void*) { ++s_LevelLoadCalls; }, PPtr<Object>(keeper), 0.0f, nullptr,
                               0.0f, nullptr, 16);

    MarkDontDestroyOnLoad(keeper);
    // Null must be accepted and add nothing to the keep list, which is checked to hold one entry.
    MarkDontDestroyOnLoad(nullptr);
    MarkDontDestroyOnLoad(diesEarly);
    // Deleted after being marked: its ID is then stale, and the load has to drop it from the keep
    // list instead of tripping over it.
    DeleteObject(FindComponentWithExactClassID(*diesEarly, LevelListener::kClassID));
    DeleteObject(diesEarly->QueryTransform());
    DeleteObject(diesEarly);

    ConsoleCapture console;
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel("level0", "sharedassets1.assets", 1, kLoadLevelReplacing, false);
    RunFramesUntilDone(*operation);
    ASSERT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);

    // The old scene is gone; the kept hierarchy and the engine-made object stay, flags unchanged.
    for (int32_t id : doomedIDs)
        EXPECT_EQ(FindObjectInIDMap(id), nullptr) << id;
    EXPECT_EQ(GetManagerAt(kRenderSettingsManager), nullptr);
    EXPECT_EQ(FindObjectInIDMap(keeper->GetInstanceID()), keeper);
    EXPECT_EQ(FindObjectInIDMap(keeperChild->GetInstanceID()), keeperChild);
    EXPECT_EQ(keeperChild->QueryTransform()->GetParent(), keeper->QueryTransform());
    EXPECT_EQ(keeper->GetHideFlags(), 0);
    EXPECT_EQ(keeperChild->GetHideFlags(), 0);
    EXPECT_EQ(engineMade->GetHideFlags(), kHideFlagDontUnload);
    // Of the three calls that marked something, just the keeper's remains. The child is not
    // listed, since it is kept through its parent.
    EXPECT_EQ(GetPlayerLevelState().keepList.size(), 1u);
    EXPECT_EQ(GetPlayerLevelState().keepList[0], keeper->GetInstanceID());

    // The level's objects (never its global manager) are in place and active.
    EXPECT_EQ(m_ReadLocalIDs, (std::vector<int32_t>{1, 2, 3, 5}));
    dynamic_array<Object*> roots(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(GameObject::kClassID, &roots, false);
    // The loaded object got a new instance, so it has to be found by the name that the link step
    // gave it.
    GameObject* levelRoot = nullptr;
    for (Object* object : roots)
        if (std::string(object->GetName()) == "LevelRoot")
            levelRoot = static_cast<GameObject*>(object);
    ASSERT_NE(levelRoot, nullptr);
    EXPECT_TRUE(levelRoot->IsActiveInHierarchy());

    // Every active game object heard of level 1 once.
    std::vector<LevelMessage> expected = {{ListenerID(keeper), 1}, {ListenerID(keeperChild), 1},
                                          {ListenerID(engineMade), 1}, {ListenerID(levelRoot), 1}};
    std::vector<LevelMessage> received = LevelMessages();
    // The order in which objects are told is not part of the check. Both lists are sorted by ID,
    // so a missing, doubled or unexpected message still makes them differ.
    auto byID = [](const LevelMessage& a, const LevelMessage& b) { return a.instanceID < b.instanceID; };
    std::sort(expected.begin(), expected.end(), byID);
    std::sort(received.begin(), received.end(), byID);
    EXPECT_EQ(received, expected);
    EXPECT_EQ(GetLoadedLevel(), 1);
    EXPECT_EQ(console.CountContaining("UnloadTime: "), 1u);
    EXPECT_EQ(s_LevelLoadCalls, 1);
    // The manager is local to this test and is destroyed at its end, so the slot must not keep
    // pointing to it.
    SetManagerAt(kDelayedCallManager, nullptr);

    // Every frame integrated within the budget of the normal priority.
    for (float budget : persistence.Budgets())
        EXPECT_FLOAT_EQ(budget, 0.010f);
    // Without this, the loop above would also pass if no frame had integrated anything.
    EXPECT_FALSE(persistence.Budgets().empty());
    // The caller holds a reference of its own, which keeps the finished operation readable until
    // here.
    operation->Release();
}

TEST_F(LevelSwitchingTest, AdditiveLoadAddsObjectsWithoutDestroyingOrNotifying)
{
    FakeLevelPersistence persistence;
    DescribeLevelFile(persistence);
    // Sets a known current level. The load below is given index 1, and the current level must
    // still be 0 afterwards.
    ResetLevelState(0);
    GameObject* existing = Make("Existing");

    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel("level0", "sharedassets1.assets", 1, kLoadLevelAdditive, false);
    RunFramesUntilDone(*operation);
    ASSERT_TRUE(operation->IsDone());

    EXPECT_EQ(FindObjectInIDMap(existing->GetInstanceID()), existing);
    EXPECT_EQ(m_ReadLocalIDs, (std::vector<int32_t>{1, 2, 3}));  // no level manager in additive loads
    EXPECT_TRUE(LevelMessages().empty());
    EXPECT_EQ(GetLoadedLevel(), 0);
    dynamic_array<int32_t> gameObjects(kMemTempAlloc);
    // The two are the existing object and the level's root, so nothing was destroyed and nothing
    // was loaded twice.
    EXPECT_EQ(Object::FindAllDerivedObjects(GameObject::kClassID, &gameObjects, false), 2);
    operation->Release();
}

TEST_F(LevelSwitchingTest, StartUpLoadOfMainDataReplacesLevelManagersAndAwakesTheScene)
{
    FakeLevelPersistence persistence;
    DescribeLevelFile(persistence);
    // The same contents under the start-up file's name, so differences from the other loads come
    // from the kind of load.
    persistence.files["mainData"] = persistence.files["level0"];
    TestLevelManager* oldManager =
        static_cast<TestLevelManager*>(CreateObjectOfClass(TestLevelManager::kClassID, 0, kMemManager, kCreateObjectDefault));
    SetManagerAt(kRenderSettingsManager, oldManager);
    const int32_t oldManagerID = oldManager->GetInstanceID();
    ResetLevelState(0);

    // As start-up does it: queue, wait for everything, drop the reference.
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel("mainData", "sharedassets0.assets", 0, kLoadMainData, true);
    // Finishes the whole load within this call, without frames being played.
    GetPreloadManager().WaitForAllOperations();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FALSE(IsLoadingLevel());
    operation->Release();

    EXPECT_EQ(FindObjectInIDMap(oldManagerID), nullptr);
    EXPECT_EQ(m_ReadLocalIDs, (std::vector<int32_t>{1, 2, 3, 5}));
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    // An ASSERT, because the next line reads element 0.
    ASSERT_EQ(Object::FindAllDerivedObjectPointers(GameObject::kClassID, &gameObjects, false), 1);
    EXPECT_TRUE(static_cast<GameObject*>(gameObjects[0])->IsActiveInHierarchy());
    EXPECT_TRUE(LevelMessages().empty());  // the first scene is not announced
    EXPECT_EQ(GetLoadedLevel(), 0);
}

namespace
{
// The persistent manager's integration clock in the next test: one millisecond per reading.
double s_FakeNow = 0.0;
// Time moves on by being read, not by the real clock, so the number of objects that fit into a
// budget does not depend on the machine's speed.
double AdvancingClock()
{
    s_FakeNow += 0.001;
    return s_FakeNow;
}
}

TEST_F(LevelSwitchingTest, LevelReadFromFilesIsIntegratedWithinTheFrameBudget)
{
    PathNamePersistentManager persistentManager;
    // "level0": a root with a transform and a listener. "sharedassets1.assets": its preload data
    // (local ID 1) and 29 further assets, all read and integrated before the level's own objects.
    constexpr int kSharedAssets = 30;
    {
        // The source objects are written and deleted before the load starts. What the counts find
        // later can then only come from the files.
        GameObject* root = Make("LevelRoot");
        SerializedFileWriter level;
        level.AddObject(*root, 1);
        level.AddObject(*root->QueryTransform(), 2);
        level.AddObject(*FindComponentWithExactClassID(*root, LevelListener::kClassID), 3);
        ASSERT_TRUE(level.WriteToFile("level0"));
        DeleteObject(FindComponentWithExactClassID(*root, LevelListener::kClassID));
        DeleteObject(root->QueryTransform());
        DeleteObject(root);

        SerializedFileWriter shared;
        std::vector<PreloadData*> assets;
        // Local IDs start at 1, and ID 1 is the preload data. All thirty are of the same class, so
        // one count by class follows the integration.
        for (int i = 1; i <= kSharedAssets; ++i)
        {
            assets.push_back(static_cast<PreloadData*>(
                CreateObjectOfClass(PreloadData::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
            shared.AddObject(*assets.back(), i);
        }
        ASSERT_TRUE(shared.WriteToFile("sharedassets1.assets"));
        // The assets are deleted only once the file has been written from them.
        for (PreloadData* asset : assets)
            DeleteObject(asset);
    }
    GameObject* keeper = Make("Keeper");
    GameObject* doomed = Make("Doomed");
    // Saved now, since the load destroys the object and its pointer can't be asked afterwards.
    const int32_t doomedID = doomed->GetInstanceID();
    MarkDontDestroyOnLoad(keeper);
    persistentManager.SetIntegrationClock(&AdvancingClock);

    ConsoleCapture console;
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel("level0", "sharedassets1.assets", 1, kLoadLevelReplacing, false);
    int mostInOneFrame = 0, framesIntegrating = 0;
    // Each frame is measured by counting the assets before and after the update. The difference is
    // what that frame integrated.
    WaitUntil([&] { return operation->IsDone() && !IsLoadingLevel(); }, [&] {
        const int before = Object::FindAllDerivedObjects(PreloadData::kClassID, nullptr, false);
        GetPreloadManager().UpdateMainThread();
        const int integrated = Object::FindAllDerivedObjects(PreloadData::kClassID, nullptr, false) - before;
        mostInOneFrame = std::max(mostInOneFrame, integrated);
        // The comparison adds 1 for a frame that integrated at least one asset and 0 for the
        // frames that were still waiting for the loading thread.
        framesIntegrating += integrated > 0;
    });
    ASSERT_TRUE(operation->IsDone());
    operation->Release();
    // The clock is a setting of the persistent manager, so it is removed as soon as the measured
    // load is over.
    persistentManager.SetIntegrationClock(nullptr);

    // 10 ms at the normal priority, one millisecond per activation.
    EXPECT_EQ(Object::FindAllDerivedObjects(PreloadData::kClassID, nullptr, false), kSharedAssets);
    EXPECT_LE(mostInOneFrame, 10);
    // At no more than 10 assets a frame, 30 assets need at least 30 / 10 = 3 frames. Slow reading
    // can spread them over more, so this is a lower bound.
    EXPECT_GE(framesIntegrating, kSharedAssets / 10);

    EXPECT_EQ(FindObjectInIDMap(doomedID), nullptr);
    EXPECT_EQ(FindObjectInIDMap(keeper->GetInstanceID()), keeper);
    GameObject* levelRoot = nullptr;
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(GameObject::kClassID, &gameObjects, false);
    for (Object* object : gameObjects)
        if (std::string(object->GetName()) == "LevelRoot")
            levelRoot = static_cast<GameObject*>(object);
    ASSERT_NE(levelRoot, nullptr);
    EXPECT_TRUE(levelRoot->IsActiveInHierarchy());
    std::vector<LevelMessage> received = LevelMessages();
    std::vector<LevelMessage> expected = {{ListenerID(keeper), 1}, {ListenerID(levelRoot), 1}};
    auto byID = [](const LevelMessage& a, const LevelMessage& b) { return a.instanceID < b.instanceID; };
    std::sort(received.begin(), received.end(), byID);
    std::sort(expected.begin(), expected.end(), byID);
    EXPECT_EQ(received, expected);
    EXPECT_EQ(console.CountContaining("Stalling Integration"), 0u);

    // TearDown collects components, game objects and test managers but not PreloadData, so the
    // loaded assets have to be deleted here.
    dynamic_array<Object*> assets(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(PreloadData::kClassID, &assets, false);
    for (Object* asset : assets)
        DeleteObject(asset);
}

TEST_F(LevelSwitchingTest, ALevelWithADamagedObjectIsNotLoadedAndTheSceneStays)
{
    PathNamePersistentManager persistentManager;
    // A failed ASSERT inside the helper leaves only the helper. This wrapper stops the test too,
    // so it does not go on with a half-made file.
    ASSERT_NO_FATAL_FAILURE(WriteLevelWithADamagedRoot(persistentManager, nullptr));
    const EngineString levelPath = EngineString((m_Folder + "/level0").c_str());
    ResetLevelState(0);
    GameObject* current = Make("Current");
    const int32_t currentID = current->GetInstanceID();
    // Counts the transform and listener of "Current". The same number after the load shows that
    // the level's undamaged components were removed along with the damaged root.
    const int componentsBefore = Object::FindAllDerivedObjects(Quarn::Component::kClassID, nullptr, false);

    ConsoleCapture console;
    // The shared assets name is empty, so the level file is the one file this load has to deal
    // with.
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel("level0", "", 1, kLoadLevelReplacing, false);
    RunFramesUntilDone(*operation);
    ASSERT_TRUE(operation->IsDone());
    operation->Release();

    // The damage named, the refusal told once; the scene and its level as they were, and nothing
    // of the level (its sound transform and listener neither) left behind.
    EXPECT_GE(console.CountContaining("The file '" + std::string(levelPath.c_str()) + "' is corrupted!"), 1u);
    EXPECT_EQ(console.CountContaining("The level 'level0' was not loaded: its data is damaged."), 1u);
    EXPECT_EQ(FindObjectInIDMap(currentID), current);
    // A replacing load normally destroys the scene, so this also shows that the damage was found
    // before the old objects were touched.
    EXPECT_TRUE(current->IsActiveInHierarchy());
    EXPECT_EQ(GetLoadedLevel(), 0);
    EXPECT_EQ(Object::FindAllDerivedObjects(GameObject::kClassID, nullptr, false), 1);
    EXPECT_EQ(Object::FindAllDerivedObjects(Quarn::Component::kClassID, nullptr, false), componentsBefore);
    EXPECT_TRUE(LevelMessages().empty());
    EXPECT_FALSE(IsLoadingLevel());
}

// Damage met by a level whose own files are not all there is told by the files missing: its
// preload file and the file it refers to, each once, and no word of damage.
TEST_F(LevelSwitchingTest, ALevelsDamageIsToldByTheFilesItNeedsThatAreMissing)
{
    PathNamePersistentManager persistentManager;
    // The level now has two problems: a damaged root and a reference to a file that was not
    // written.
    ASSERT_NO_FATAL_FAILURE(WriteLevelWithADamagedRoot(persistentManager, "gone.assets"));
    ResetLevelState(0);
    GameObject* current = Make("Current");

    ConsoleCapture console;
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel("level0", "sharedassets9.assets", 1, kLoadLevelReplacing, false);
    RunFramesUntilDone(*operation);
    ASSERT_TRUE(operation->IsDone());
    operation->Release();

    // The order counts as well: the preload file comes first, then the external reference.
    const std::vector<std::string> wanted = {
        "The level 'level0' refers to 'sharedassets9.assets', which is missing.",
        "The level 'level0' refers to 'gone.assets', which is missing.",
    };
    std::vector<std::string> told;
    // Any message about this level is collected, so one that spoke of damage would make the lists
    // differ. Each text is cut at its first line break; without one, find returns npos and substr
    // keeps the whole text.
    for (const std::string& text : console.Texts())
        if (text.find("The level 'level0'") != std::string::npos)
            told.push_back(text.substr(0, text.find('\n')));
    EXPECT_EQ(told, wanted);
    EXPECT_EQ(GetLoadedLevel(), 0);
    EXPECT_TRUE(current->IsActiveInHierarchy());
    EXPECT_FALSE(IsLoadingLevel());
}
