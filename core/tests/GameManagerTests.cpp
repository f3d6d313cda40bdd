/*
 * Tests how the table of manager slots is filled, first from a global data file in two steps,
 * preload and full load, and then again after a level has loaded. The fixture writes a small
 * mainData file into a temporary directory and deletes the live objects, so a manager found in a
 * slot afterwards was read from the file or made by the loader. Slots 0 to 16 belong to global
 * managers and 17 to 21 to level managers. The table outlives a single test, and deleting a
 * manager empties its slot, so tear-down deletes every object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/DelayedCallManager.h"
#include "core/GameManager.h"
#include "core/TagManager.h"
#include "core/serialize/LoadedObjectQueue.h"
#include "core/serialize/PathNamePersistentManager.h"
#include "core/serialize/SerializedFileWriter.h"
#include "core/tests/TestManagers.h"
#include "foundation/File.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/TempDirectory.h"

namespace
{
// The classes of the 22 slots, as registered.
const int kSlotClasses[kManagerCount] = {129, 13, 78, 11, 94, 116, 30, 5, 98, 55, 141,
                                         47, 147, -1, 155, 126, 19, 29, 104, 127, 157, 196};

class GameManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitManagerClassIDs();
        SetBaseDirectory(EngineString(m_Data.Path().c_str()));
        // The fixture does not delete this pointer itself: DestroyPersistentManager ends the
        // manager in TearDown, after the objects have gone.
        m_Persistent = new PathNamePersistentManager();
        TestManagerAwakes().clear();
    }
    void TearDown() override
    {
        DeleteAll();
        DestroyPersistentManager();
        ClearBaseDirectory();
    }
    static void DeleteAll()
    {
        // The pointers are gathered first and deleted afterwards, so the search over live objects
        // is finished before the first of them goes.
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindAllDerivedObjectPointers(0, &objects, false);
        for (Object* object : objects)
            DeleteObject(object);
    }
    // The ID of 0 leaves the choice of an instance ID to the creation. Such IDs are negative and
    // count downwards, so of two managers the one made later has the lower ID. The cast is
    // unchecked: the class must be a manager's.
    static GameManager* NewManager(int classID)
    {
        return static_cast<GameManager*>(CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault));
    }

    // A "mainData" holding one manager of every global slot's class except the omitted one.
    void WriteMainData(int omittedClassID)
    {
        // Path IDs are handed out from 1 without gaps, so omitting a class moves up those behind
        // it: without 129, class 13 gets path ID 1.
        SerializedFileWriter writer;
        TagManager* tags = static_cast<TagManager*>(NewManager(TagManager::kClassID));
        int32_t pathID = 1;
        for (int slot = 0; slot < 17; ++slot)
        {
            const int classID = kSlotClasses[slot];
            if (classID == -1 || classID == omittedClassID)
                continue;
            // The tag manager is written from a live object with its fields, while the others are
            // bare entries of zero bytes.
            if (classID == TagManager::kClassID)
                ASSERT_TRUE(writer.AddObject(*tags, pathID++));
            else
                ASSERT_TRUE(writer.AddObjectData(pathID++, classID, nullptr, 0));
        }
        // Not a manager: never collected.
        ASSERT_TRUE(writer.AddObjectData(pathID++, 18, nullptr, 0));
        ASSERT_TRUE(writer.WriteToFile(EngineString("mainData")));
        // The tag manager made above is live even when it was left out of the file. It has to go,
        // or a later load would find it instead of having to make one.
        DeleteAll();
    }

    TempDirectory m_Data;
    PathNamePersistentManager* m_Persistent = nullptr;
};
}

TEST_F(GameManagerTest, SlotsExpectTheirNamedClassesAndTheNetworkSlotNone)
{
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        SCOPED_TRACE(GetManagerClassName(slot));
        EXPECT_EQ(GetManagerTable().managerClassIDs[slot], kSlotClasses[slot]);
    }
    EXPECT_STREQ(GetManagerClassName(13), "NetworkManager");
    EXPECT_STREQ(GetManagerClassName(22), "");
}

// A listed class whose code is not in this player (no factory) leaves its slot unfilled, as an
// unregistered class does, instead of failing the global load.
TEST_F(GameManagerTest, ASlotWhoseClassCannotBeMadeExpectsNone)
{
    // The class record is shared by the whole process, so the factory is put back and the IDs are
    // worked out again before the test ends. Only EXPECT checks stand in between, because a
    // failing ASSERT would return before the restore.
    ClassRecord* audio = const_cast<ClassRecord*>(FindObjectClass(11));
    ASSERT_NE(audio, nullptr);
    const ObjectFactory factory = audio->factory;
    audio->factory = nullptr;
    InitManagerClassIDs();
    EXPECT_EQ(GetManagerTable().managerClassIDs[kAudioManager], -1);
    EXPECT_EQ(GetManagerTable().managerClassIDs[kTimeManager], 5);
    audio->factory = factory;
    InitManagerClassIDs();
    EXPECT_EQ(GetManagerTable().managerClassIDs[kAudioManager], 11);
}

TEST_F(GameManagerTest, MainDataWithoutTagManagerCreatesOneFromCodeAndLoads)
{
    WriteMainData(TagManager::kClassID);
    // The text put in beforehand shows that a successful preload empties the error string.
    EngineString error("stale");
    PreloadGlobalManagers(error, EngineString("mainData"));
    EXPECT_EQ(error, "");
    ASSERT_NE(GetManagerAt(kGraphicsSettingsManager), nullptr);
    EXPECT_EQ(GetManagerAt(kGraphicsSettingsManager)->GetClassID(), 30);

    ConsoleCapture console;
    PlayerLoadGlobalManagers(error, EngineString("mainData"));
    EXPECT_EQ(error, "");
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console.entries()[0].text, "Loading manager failed, creating from code 78\n");

    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        SCOPED_TRACE(slot);
        GameManager* manager = GetManagerAt(slot);
        // No level has been loaded, so slots 17 to 21 are still empty, as is the slot that expects
        // no class.
        if (kSlotClasses[slot] == -1 || slot >= 17)
        {
            EXPECT_EQ(manager, nullptr);
            continue;
        }
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetClassID(), kSlotClasses[slot]);
        // From the file (positive IDs), except the tag manager made from code.
        if (slot == kTagManager)
        {
            EXPECT_LT(manager->GetInstanceID(), 0);
        }
        else
        {
            EXPECT_GT(manager->GetInstanceID(), 0);
        }
    }
    // The initial IDs are reserved: the next run-time object is below -10000.
    Object* next = CreateObjectOfClass(18, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_LT(next->GetInstanceID(), -10000);
    EXPECT_EQ(&GetDelayedCallManager(), GetManagerAt(kDelayedCallManager));
}

TEST_F(GameManagerTest, PreloadStopsAtTheFirstMissingSettingsManager)
{
    // In the error text, # is the slot and i the position in the preload's own order. Class 141
    // sits in slot 10 but is tried at i=2, ahead of class 30, which sits in slot 6 and is tried at
    // i=3.
    struct Case
    {
        int omitted;
        const char* error;
    } cases[] = {
        {129, "Could..... not preload global game manager #0   i=0"},
        {141, "Could..... not preload global game manager #10   i=2"},
        {30, "Could..... not preload global game manager #6   i=3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.omitted);
        for (int slot = 0; slot < kManagerCount; ++slot)
            SetManagerAt(slot, nullptr);
        // Each case writes a file of the same name, so the previous one must be unloaded for the
        // new contents to be read.
        m_Persistent->UnloadFile(EngineString("mainData"));
        WriteMainData(c.omitted);
        EngineString error;
        PreloadGlobalManagers(error, EngineString("mainData"));
        EXPECT_EQ(error, c.error);
        // The slots preloaded before the failing one keep their managers.
        EXPECT_EQ(GetManagerAt(kPlayerSettingsManager) != nullptr, c.omitted != 129);
        EXPECT_EQ(GetManagerAt(kQualitySettingsManager), nullptr);
        DeleteAll();
    }
}

TEST_F(GameManagerTest, AssignReportsMissingAndDuplicateGlobalManagers)
{
    WriteMainData(-1);
    EngineString error;
    PlayerLoadGlobalManagers(error, EngineString("mainData"));
    ASSERT_EQ(error, "");

    GameManager* second = NewManager(5);
    ConsoleCapture console;
    PlayerLoadGlobalManagers(error, EngineString("mainData"));
    EXPECT_EQ(error, "PlayerLoadGlobalManagers:  Too many instances of TimeManager\n");
    // With two live candidates the slot is left empty rather than given to either, and the report
    // goes to the error string, not the console.
    EXPECT_EQ(GetManagerAt(kTimeManager), nullptr);
    EXPECT_EQ(console.size(), 0u);

    DeleteObject(second);
    DeleteObject(GetManagerAt(kInputManager));
    // This call fills the slots from the live objects without naming a file. With the duplicate
    // gone the time manager gets its slot back, and the new error text replaces the earlier one.
    AssignGlobalManagers(error);
    EXPECT_EQ(error, " Missing InputManager");
    ASSERT_NE(GetManagerAt(kTimeManager), nullptr);
    // Level slots stay empty without a report.
    EXPECT_EQ(GetManagerAt(kRenderSettingsManager), nullptr);
}

TEST_F(GameManagerTest, RebuildAfterALevelKeepsTheLowestIDAndCreatesMissingManagers)
{
    // Global managers live; the level brings two scene settings and no render settings.
    for (int slot = 0; slot < 17; ++slot)
        if (kSlotClasses[slot] != -1)
            NewManager(kSlotClasses[slot]);
    GameManager* first = NewManager(29);
    GameManager* later = NewManager(29);
    ASSERT_GT(first->GetInstanceID(), later->GetInstanceID());
    for (int classID : {127, 157, 196})
        NewManager(classID);
    LoadedObjectQueue queue;
    queue.Init(kMemTempAlloc);
    queue.Add(first);
    queue.Add(later);

    TestManagerAwakes().clear();
    ConsoleCapture console;
    RebuildManagerTable(queue);
    ASSERT_EQ(console.size(), 1u);
    // Searching from position 0 and expecting 0 tests for a prefix, which leaves the line number
    // at the end of the text out of the comparison.
    EXPECT_EQ(console.entries()[0].text.rfind("Multiple managers are loaded of type: SceneSettings\n \n(Filename:  Line: ", 0), 0u)
        << console.entries()[0].text;
    EXPECT_EQ(console.entries()[0].type, kConsoleError);
    EXPECT_EQ(GetManagerAt(kSceneSettingsManager), later);
    EXPECT_EQ(queue.GetList(0).size(), 0u);

    // The queue's managers were awoken with mode 3 (by instance ID), then the missing render settings
    // made from code with mode 0.
    EXPECT_EQ(TestManagerAwakes(), (std::vector<std::pair<int, int>>{{29, 3}, {29, 3}, {104, 0}}));
    ASSERT_NE(GetManagerAt(kRenderSettingsManager), nullptr);
    EXPECT_EQ(GetManagerAt(kRenderSettingsManager)->GetClassID(), 104);
    EXPECT_EQ(GetManagerAt(kNetworkManager), nullptr);
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        if (kSlotClasses[slot] != -1)
        {
            EXPECT_NE(GetManagerAt(slot), nullptr) << slot;
        }
    }

    // Destroying the level managers empties the level slots only.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    CollectLevelManagerIDs(ids);
    // Six level managers are live, but the IDs number five, one for each slot from 17 to 21: the
    // scene settings object that lost its slot is not among them.
    EXPECT_EQ(ids.size(), 5u);
    DestroyLevelManagers();
    for (int slot = 17; slot < kManagerCount; ++slot)
        EXPECT_EQ(GetManagerAt(slot), nullptr) << slot;
    EXPECT_EQ(FindObjectInIDMap(ids[0]), nullptr);
    ASSERT_NE(GetManagerAt(kTimeManager), nullptr);

    // Any manager that goes empties its slot.
    DeleteObject(GetManagerAt(kTimeManager));
    EXPECT_EQ(GetManagerAt(kTimeManager), nullptr);
}
