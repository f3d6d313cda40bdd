/*
 * Checks in which order a queue of loaded objects wakes them, and how the manager turns file paths
 * into slot indexes. Probes with chosen class and instance IDs go into a LoadedObjectQueue, which
 * sorts them into lists by class. Waking a probe appends its instance ID and mode to one static
 * list, and the tests compare that list with the expected order. That list and the script order
 * function outlive a single test, so the fixture resets both after each one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/serialize/LoadedObjectQueue.h"
#include "core/serialize/tests/SerializeTestSupport.h"

namespace
{
// An object that answers any class ID and records its after-load calls.
class QueueProbe : public EditorExtension
{
public:
    QueueProbe(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode), m_ClassID(0), m_Order(0) {}
    int GetClassID() const override { return m_ClassID; }
    // Appends an entry for each call, so the list shows the order and number of wakes as well as
    // their mode.
    void OnAfterLoad(AwakeFromLoadMode mode) override { Awoken().push_back(std::make_pair(GetInstanceID(), (int)mode)); }

    static std::vector<std::pair<int32_t, int>>& Awoken()
    {
        static std::vector<std::pair<int32_t, int>> awoken;
        return awoken;
    }

    // GetClassID() answers from this field, so it has to be set before the probe is registered or
    // queued.
    int m_ClassID;
    int m_Order;
};

// The cast is unchecked, so this function may be installed only while the objects to be ordered
// are QueueProbes.
int ProbeExecutionOrder(Object* object)
{
    return static_cast<QueueProbe*>(object)->m_Order;
}

class LoadedObjectQueueTest : public SerializeTest
{
protected:
    void TearDown() override
    {
        // Left installed, the function would cast a later test's objects to QueueProbe.
        SetScriptExecutionOrderFunction(nullptr);
        QueueProbe::Awoken().clear();
        SerializeTest::TearDown();
    }

    // A probe under the given ID, in the ID map unless told otherwise.
    QueueProbe* Probe(int classID, int32_t instanceID, bool inMap = true)
    {
        QueueProbe* probe = static_cast<QueueProbe*>(ProduceObject<QueueProbe>(kMemBaseObject, kCreateObjectDefault));
        probe->m_ClassID = classID;
        probe->SetInstanceID(instanceID);
        if (inMap)
        {
            probe->InitClassID();
            // Comes after SetInstanceID(), because the map finds an object by that ID.
            Object::InsertIntoIDMapLocked(probe);
        }
        return probe;
    }

    std::vector<int32_t> AwokenIDs() const
    {
        std::vector<int32_t> ids;
        for (const auto& entry : QueueProbe::Awoken())
            ids.push_back(entry.first);
        return ids;
    }
};
}

TEST_F(LoadedObjectQueueTest, GroupsFollowTheClass)
{
    struct Case
    {
        int classID;
        int group;
    };
    // Classes 95, 114 and 156 have groups of their own, while the others are placed by what they
    // derive from. The group is also the list index, and AwakeAll() goes through the lists from
    // low to high.
    const Case cases[] = {
        {95, 4},   // Animator
        {114, 6},  // MonoBehaviour
        {156, 5},  // TerrainData
        {1, 3},    // GameObject
        {50, 2},   // Rigidbody2D
        {54, 2},   // Rigidbody
        {4, 3},    // Transform: a component
        {20, 3},   // Camera: a component through Behaviour
        {78, 0},   // TagManager: a game manager
        {29, 0},   // SceneSettings: a level manager
        {28, 1},   // Texture2D: an asset
        {SmallObject::kClassID, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.group, LoadedObjectQueue::GetGroup(c.classID)) << c.classID;
}

TEST_F(LoadedObjectQueueTest, ManagersAwakeBeforeAssetsComponentsAndScripts)
{
    LoadedObjectQueue queue;
    queue.Init(kMemTempAlloc);
    // The probes are added in groups 6, 3, 1, 0 with rising IDs, so neither the order of adding
    // nor ascending IDs across the whole queue would give the expected 16, 14, 12, 10.
    queue.Add(Probe(114, 10));  // MonoBehaviour
    queue.Add(Probe(4, 12));    // Transform
    queue.Add(Probe(28, 14));   // Texture2D
    queue.Add(Probe(78, 16));   // TagManager
    queue.AwakeAll(kDidLoadThreaded);
    EXPECT_EQ((std::vector<int32_t>{16, 14, 12, 10}), AwokenIDs());
    for (const auto& entry : QueueProbe::Awoken())
        EXPECT_EQ(kDidLoadThreaded, entry.second);
    // Waking leaves the entries in their lists; it is Clear() that empties them.
    EXPECT_EQ(1u, queue.GetList(0).size());
    queue.Clear();
    EXPECT_TRUE(queue.GetList(6).empty());
}

TEST_F(LoadedObjectQueueTest, EachListAwakesByAscendingInstanceID)
{
    LoadedObjectQueue queue;
    queue.Init(kMemTempAlloc);
    queue.Add(Probe(28, 7));
    queue.Add(Probe(28, 3));
    queue.Add(Probe(28, 5));
    QueueProbe* gone = Probe(28, 4);
    queue.Add(gone);
    // Deleted while still queued: the queue has to pass over ID 4, which would otherwise wake
    // between 3 and 5.
    DeleteObject(gone);
    queue.AwakeAll(kDidLoadFromDisk);
    EXPECT_EQ((std::vector<int32_t>{3, 5, 7}), AwokenIDs());
}

TEST_F(LoadedObjectQueueTest, ScriptsAwakeByExecutionOrderThenDescendingID)
{
    SetScriptExecutionOrderFunction(&ProbeExecutionOrder);
    LoadedObjectQueue queue;
    queue.Init(kMemTempAlloc);
    queue.Add(Probe(114, 20));
    queue.Add(Probe(114, 22));
    QueueProbe* early = Probe(114, 24);
    // Lower orders wake first, so -10 puts 24 ahead of the two scripts at the default 0. Those tie
    // and go by descending ID, 22 before 20.
    early->m_Order = -10;
    queue.Add(early);
    queue.Add(Probe(28, 30));
    // Ascending IDs, as AwakeAll() uses, would put 26 before 30.
    queue.Add(Probe(28, 26));  // assets keep the order they were added in
    queue.AwakeAllByExecutionOrder(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ((std::vector<int32_t>{30, 26, 24, 22, 20}), AwokenIDs());
}

TEST_F(LoadedObjectQueueTest, RegisteringEntersEveryObjectIntoTheIDMap)
{
    LoadedObjectQueue queue;
    queue.Init(kMemTempAlloc);
    queue.Reserve(4);
    // Both probes stay out of the ID map, and InitClassID() is not called on them, so registration
    // through the queue has to do both jobs.
    QueueProbe* asset = Probe(28, 40, false);
    QueueProbe* manager = Probe(78, 42, false);
    queue.Add(asset);
    queue.Add(manager);
    EXPECT_EQ(nullptr, FindObjectInIDMap(40));
    queue.RegisterAllInIDMap();
    EXPECT_EQ(asset, FindObjectInIDMap(40));
    EXPECT_EQ(manager, FindObjectInIDMap(42));
    EXPECT_EQ(78, manager->GetRegisteredClassID());
    // Wakes group 0 alone, so the asset in group 1 stays asleep until it is woken directly below.
    queue.AwakeList(0, kDidLoadThreaded);
    EXPECT_EQ((std::vector<int32_t>{42}), AwokenIDs());
    InvokeOnAfterLoad(asset, kDefaultAwakeFromLoad);
    EXPECT_EQ((std::vector<int32_t>{42, 40}), AwokenIDs());
}

TEST_F(SerializeTest, PathsShareAnIndexWhateverTheirLetterCase)
{
    // With false the call only looks a path up and gives -1 for an unknown one; with true it adds
    // the path under the next free index.
    EXPECT_EQ(-1, m_Manager->InsertPathNameInternal("Assets/Level0", false));
    EXPECT_EQ(0, m_Manager->InsertPathNameInternal("Assets/Level0", true));
    EXPECT_EQ(0, m_Manager->InsertPathNameInternal("assets/level0", false));
    EXPECT_EQ(1, m_Manager->InsertPathNameInternal("sharedassets0.assets", true));
    EXPECT_EQ(0, m_Manager->InsertPathNameInternal("ASSETS/LEVEL0", true));
    // The slot keeps the spelling it was first added with, whatever case later calls use.
    EXPECT_EQ("Assets/Level0", std::string(m_Manager->PathIDToPathNameInternal(0).c_str()));
    FileIdentifier identifier = m_Manager->PathIDToFileIdentifierInternal(1);
    EXPECT_EQ("sharedassets0.assets", std::string(identifier.pathName.c_str()));
    EXPECT_EQ(0, identifier.type);
    EXPECT_EQ(1, m_Manager->InsertFileIdentifierInternal(identifier, false));
    EXPECT_EQ(2u, m_Manager->GetFileSlotCount());
    // The same path asked again and again (as loading does), with misses in between.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(1, m_Manager->InsertPathNameInternal("sharedassets0.assets", false));
        EXPECT_EQ(1, m_Manager->InsertPathNameInternal("sharedassets0.assets", true));
        // A miss must neither take a slot nor disturb the answers around it: "level1" still gets
        // index 2 when it is finally added.
        EXPECT_EQ(-1, m_Manager->InsertPathNameInternal("level1", false));
        EXPECT_EQ(0, m_Manager->InsertPathNameInternal("assets/LEVEL0", false));
    }
    EXPECT_EQ(2, m_Manager->InsertPathNameInternal("level1", true));
    EXPECT_EQ(2, m_Manager->InsertPathNameInternal("Level1", false));
    EXPECT_EQ(3u, m_Manager->GetFileSlotCount());
}
