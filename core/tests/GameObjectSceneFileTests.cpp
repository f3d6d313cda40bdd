// A scene written with the serialized-file writer and loaded back through the persistent manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/GameObject.h"
#include "core/PPtr.h"
#include "core/Transform.h"
#include "core/serialize/PathNamePersistentManager.h"
#include "core/serialize/PersistentManager.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/CacheWriter.h"
#include "core/serialize/ConsistencyRepairs.h"
#include "core/serialize/LoadedObjectQueue.h"
#include "core/serialize/SerializedFileWriter.h"
#include "core/tests/SceneTestFixture.h"
#include "foundation/File.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/TempDirectory.h"

namespace
{
// Extends the scene fixture with a temporary data directory and a persistent manager. A test
// builds objects, writes them to a file, deletes the live ones and then loads by file name and
// path ID, so that what it checks can come from the file alone. DestroyPersistentManager ends the
// manager held in m_Manager, so the fixture does not delete the pointer itself.
class SceneFileTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        SetBaseDirectory(EngineString(m_Data.Path().c_str()));
        m_Manager = new PathNamePersistentManager();
    }
    // The objects go first, while the persistent manager still exists. Tests also run the base
    // tear-down in the middle, through DeleteLiveObjects, and some make new objects after it. It
    // must therefore bear being called repeatedly and leave in place what Make needs.
    void TearDown() override
    {
        SceneTest::TearDown();
        DestroyPersistentManager();
        ClearBaseDirectory();
    }
    // Gives the full path, which the writer is handed and which the repair messages quote. Loading
    // uses the bare name instead, resolved against the base directory.
    EngineString DataPath(const char* name) const { return EngineString((m_Data / name).c_str()); }

    // The live objects go after writing, so that loading makes them anew from the file.
    void DeleteLiveObjects() { SceneTest::TearDown(); }

    TempDirectory m_Data;
    PathNamePersistentManager* m_Manager = nullptr;
};
}

TEST_F(SceneFileTest, GameObjectWithTwoTransformsIsRepairedAfterLoading)
{
    {
        // A game object whose component list names two transforms, both pointing back at it; the
        // second one is the parent of a third game object's transform.
        GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        go->SetName("Twice");
        go->SetSelfActiveInternal(true);
        Transform* first = static_cast<Transform*>(CreateObjectOfClass(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        Transform* second = static_cast<Transform*>(CreateObjectOfClass(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // These transforms are created directly by class ID, without the help of Make, so their
        // defaults are set by hand before anything is written.
        first->ResetDefaults();
        second->ResetDefaults();
        // A position unlike the default makes this transform recognisable after it has been moved
        // to another game object.
        second->SetLocalPosition(Vector3f(4, 5, 6));
        go->AppendComponentRaw(first);
        go->AppendComponentRaw(second);

        SerializedFileWriter writer;
        ASSERT_TRUE(writer.AddObject(*go, 1));
        ASSERT_TRUE(writer.AddObject(*first, 2));
        ASSERT_TRUE(writer.AddObject(*second, 3));
        ASSERT_TRUE(writer.WriteToFile(DataPath("level0")));
        // The pointers above dangle from here on. The enclosing block ends right after, so the
        // rest of the test cannot use them by mistake.
        DeleteLiveObjects();
    }

    const int32_t goID = m_Manager->GetInstanceIDFromPathAndFileID("level0", 1);
    // The object is no longer live, so dereferencing its ID makes the persistent manager read it
    // from the file. The two transforms are brought in the same way below, and loading alone
    // leaves both in the component list.
    GameObject* go = PPtr<GameObject>(goID).Dereference();
    ASSERT_NE(go, nullptr);
    EXPECT_STREQ(go->GetName(), "Twice");
    ASSERT_EQ(go->GetComponentCount(), 2);

    const int32_t firstID = m_Manager->GetInstanceIDFromPathAndFileID("level0", 2);
    const int32_t secondID = m_Manager->GetInstanceIDFromPathAndFileID("level0", 3);
    ASSERT_NE(PPtr<Transform>(firstID).Dereference(), nullptr);
    ASSERT_NE(PPtr<Transform>(secondID).Dereference(), nullptr);

    // As an asset (still tied to its file) the game object keeps both and reports it.
    ConsoleCapture log;
    go->CheckConsistency();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(log.CountContaining("Object has multiple transform components!\n"), 1u);
    EXPECT_EQ(go->GetComponentCount(), 2);

    // Loaded as a level's objects are (no longer tied to the file), the second transform moves.
    for (int32_t id : {goID, firstID, secondID})
        m_Manager->ForgetObject(id, false);
    // Drops the line from the first check, so that the count below covers the repair alone.
    log.clear();
    go->CheckConsistency();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(log.CountContaining(
                  "Object has multiple transform components. Created dummy GameObject and added transform to it!\n"),
              1u);
    ASSERT_EQ(go->GetComponentCount(), 1);
    Transform* kept = go->QueryTransform();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetInstanceID(), firstID);

    // The transform is found under its old instance ID: the object itself changes its owner and no
    // copy is made. References to it by ID stay valid and its position of (4, 5, 6) is kept.
    Transform* moved = static_cast<Transform*>(FindObjectInIDMap(secondID));
    ASSERT_NE(moved, nullptr);
    GameObject* orphan = moved->GetGameObjectPtr();
    ASSERT_NE(orphan, nullptr);
    EXPECT_NE(orphan, go);
    EXPECT_STREQ(orphan->GetName(), "!! ORPHAN TRANSFORM !!");
    EXPECT_EQ(orphan->QueryTransform(), moved);
    EXPECT_EQ(moved->GetLocalPosition(), Vector3f(4, 5, 6));
    EXPECT_LT(orphan->GetInstanceID(), 0);  // made at run time
}

TEST_F(SceneFileTest, HierarchyRoundTripsThroughAFile)
{
    {
        GameObject* parentObject = Make("Parent");
        GameObject* childObject = Make("Child");
        childObject->SetLayer(7);
        childObject->SetTag(3);
        Transform* parent = parentObject->QueryTransform();
        Transform* child = childObject->QueryTransform();
        parent->SetLocalScale(Vector3f(1, 2, 3));
        child->SetParent(parent, 0);
        // 0.36 and 0.64 add up to 1, so the rotation already has unit length and can be expected
        // back unchanged.
        child->SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
        SerializedFileWriter writer;
        ASSERT_TRUE(writer.AddObject(*parentObject, 1));
        ASSERT_TRUE(writer.AddObject(*parent, 2));
        ASSERT_TRUE(writer.AddObject(*childObject, 3));
        ASSERT_TRUE(writer.AddObject(*child, 4));
        ASSERT_TRUE(writer.WriteToFile(DataPath("level1")));
        DeleteLiveObjects();
    }
    // Only the child transform is asked for by path ID. Its parent and its game object are reached
    // through the references stored in the file, which is what shows that the links survived.
    Transform* child = PPtr<Transform>(m_Manager->GetInstanceIDFromPathAndFileID("level1", 4)).Dereference();
    ASSERT_NE(child, nullptr);
    Transform* parent = child->GetParent();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->GetInstanceID(), m_Manager->GetInstanceIDFromPathAndFileID("level1", 2));
    ASSERT_EQ(parent->GetChildrenCount(), 1);
    EXPECT_EQ(parent->GetChild(0), child);
    EXPECT_EQ(parent->GetLocalScale(), Vector3f(1, 2, 3));
    // The scale kind is not among the fields a transform writes, so it has to be worked out again
    // from the loaded scale. The factors 1, 2 and 3 differ, hence the non-uniform kind.
    EXPECT_EQ(parent->GetLocalScaleKind(), kNonUniformScaleTransformKind);
    EXPECT_EQ(child->GetLocalRotation(), Quaternionf(0, 0.6f, 0, 0.8f));
    GameObject* childObject = child->GetGameObjectPtr();
    ASSERT_NE(childObject, nullptr);
    EXPECT_STREQ(childObject->GetName(), "Child");
    EXPECT_EQ(childObject->GetLayer(), 7u);
    EXPECT_EQ(childObject->GetTag(), 3);
    EXPECT_TRUE(childObject->IsSelfActive());
    EXPECT_EQ(childObject->GetComponentCount(), 1);
    EXPECT_EQ(childObject->GetComponentPtrAtIndex(0), child);
}

// An object read from disk runs its own class's check before it wakes, a component's too (not
// only the component's tie to its game object): a class derived from the listener runs the
// listener's check.
TEST_F(SceneFileTest, LoadedComponentsRunTheirOwnClassesCheck)
{
    for (int classID : {TestListener::kClassID, DerivedTestListener::kClassID})
    {
        // The class ID is part of the name, so the second round reads a file of its own and not
        // the one loaded in the first.
        const std::string file = "checked" + std::to_string(classID);
        {
            GameObject* go = Make("Checked", {classID});
            SerializedFileWriter writer;
            ASSERT_TRUE(writer.AddObject(*go, 1));
            ASSERT_TRUE(writer.AddObject(*go->QueryTransform(), 2));
            ASSERT_TRUE(writer.AddObject(*go->GetComponentPtrAtIndex(1), 3));
            ASSERT_TRUE(writer.WriteToFile(DataPath(file.c_str())));
            DeleteLiveObjects();
        }
        const int32_t listenerID = m_Manager->GetInstanceIDFromPathAndFileID(file.c_str(), 3);
        TestListener* listener = PPtr<TestListener>(listenerID).Dereference();
        ASSERT_NE(listener, nullptr) << classID;
        EXPECT_EQ(listener->GetClassID(), classID);
        // Exactly one is expected: zero would mean that only the tie to the game object was
        // checked, and two that loading ran the check twice.
        EXPECT_EQ(listener->ownChecks, 1) << classID;
        GameObject* go = listener->GetGameObjectPtr();
        ASSERT_NE(go, nullptr) << classID;
        EXPECT_EQ(go->GetComponentCount(), 2) << classID;
    }
}

namespace
{
// Serializes an object into memory and returns the result as one contiguous vector, so that tests
// can look at fixed offsets. The options pass straight to the transfer and decide which fields are
// written. The transfer is completed before the length is read, because the length has to cover
// everything it wrote.
std::vector<uint8_t> WriteSceneObject(Object& object, uint32_t options)
{
    BlockMemoryCacheWriter writer(kMemTempOverflow);
    BinaryWriteTransfer transfer(writer, options);
    object.SerializeWrite(transfer);
    transfer.Complete();
    std::vector<uint8_t> bytes(writer.GetFileLength());
    // The writer keeps its data in separate blocks of kBlockSize bytes. Each step copies one
    // block, and the last copies just what remains: for a block size plus 10 bytes, the second
    // step copies 10. An empty result skips the loop.
    for (size_t offset = 0; offset < bytes.size(); offset += BlockMemoryCacheWriter::kBlockSize)
        std::memcpy(bytes.data() + offset, writer.GetCacheBlocks()[offset / BlockMemoryCacheWriter::kBlockSize],
                    std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - offset));
    return bytes;
}
// Reads four bytes in the machine's own byte order. The copy through memcpy allows offsets that
// are not aligned for an int32_t. There is no range check, so offset + 4 must not exceed the size;
// the layout test asserts the size before it reads.
int32_t Int32At(const std::vector<uint8_t>& bytes, size_t offset)
{
    int32_t value;
    std::memcpy(&value, &bytes[offset], 4);
    return value;
}
}

TEST_F(SceneTest, SerializedLayoutOfGameObjectAndTransform)
{
    GameObject* parentObject = Make("Parent");
    GameObject* go = Make("Abc");
    go->SetLayer(5);
    Transform* t = go->QueryTransform();
    t->SetParent(parentObject->QueryTransform(), 0);

    // GameObject: pairs (count, class ID, m_FileID, m_PathID), layer, name, tag, active flag.
    std::vector<uint8_t> bytes = WriteSceneObject(*go, 0);
    // The parts are the pair count (4), one pair of three integers (12), the layer (4), the name
    // (8), the tag (2) and the active flag (1), 31 bytes in all. The name takes a length of 4,
    // three characters and one byte of padding, which puts the tag at offset 28 and the flag at
    // 30.
    ASSERT_EQ(bytes.size(), 4u + 12u + 4u + 8u + 2u + 1u);
    EXPECT_EQ(Int32At(bytes, 0), 1);
    EXPECT_EQ(Int32At(bytes, 4), Transform::kClassID);
    // The object is written to memory and not into a scene file, so the first integer of a
    // reference holds the instance ID of its target.
    EXPECT_EQ(Int32At(bytes, 8), t->GetInstanceID());
    EXPECT_EQ(Int32At(bytes, 16), 5);
    EXPECT_EQ(Int32At(bytes, 20), 3);
    EXPECT_EQ(std::memcmp(&bytes[24], "Abc", 3), 0);
    EXPECT_EQ(bytes[30], 1);
    // A copy between live objects leaves the pairs out: the data start with m_Layer.
    bytes = WriteSceneObject(*go, kTransferObjectCopy);
    // 15 bytes remain, which is the full form less the count and the one pair (16 bytes), so the
    // layer moves from offset 16 to 0.
    ASSERT_EQ(bytes.size(), 4u + 8u + 2u + 1u);
    EXPECT_EQ(Int32At(bytes, 0), 5);

    // Transform: m_GameObject, rotation, position, scale, children, father.
    bytes = WriteSceneObject(*t, 0);
    // The fields start at 0 (game object), 8 (rotation), 24 (position), 36 (scale), 48 (child
    // count) and, with no children, 52 (father), for a total of 60 bytes.
    ASSERT_EQ(bytes.size(), 8u + 16u + 12u + 12u + 4u + 8u);
    EXPECT_EQ(Int32At(bytes, 0), go->GetInstanceID());
    EXPECT_EQ(Int32At(bytes, 48), 0);
    EXPECT_EQ(Int32At(bytes, 52), parentObject->QueryTransform()->GetInstanceID());
    bytes = WriteSceneObject(*parentObject->QueryTransform(), 0);
    // One child adds a reference of 8 bytes between the count and the father. Offset 52 now holds
    // the child, and the father moves on to 60.
    ASSERT_EQ(bytes.size(), 8u + 16u + 12u + 12u + 4u + 8u + 8u);
    EXPECT_EQ(Int32At(bytes, 48), 1);
    EXPECT_EQ(Int32At(bytes, 52), t->GetInstanceID());
    bytes = WriteSceneObject(*t, kTransferObjectCopy);
    // The copy form keeps rotation, position and scale, 40 bytes, and leaves out every reference
    // to another object.
    EXPECT_EQ(bytes.size(), 16u + 12u + 12u);
}

TEST_F(SceneFileTest, CrossedReferencesOfALevelAreRepairedWhenItLoadsAndItUnloadsCleanly)
{
    {
        // "Root" lists its listener under the transform's class ahead of its transform; "Child",
        // below it, also lists the root's listener and the root's transform as its own.
        GameObject* root = Make("Root", {TestListener::kClassID}, false);
        GameObject* child = Make("Child", {TestListener::kClassID}, false);
        child->QueryTransform()->SetParent(root->QueryTransform(), 0);
        root->SetSelfActiveInternal(true);
        child->SetSelfActiveInternal(true);
        // Both pointers are taken before the lists are changed, since the swap below makes the
        // indices 0 and 1 mean the opposite.
        Quarn::Component* rootTransform = root->GetComponentPtrAtIndex(0);
        Quarn::Component* rootListener = root->GetComponentPtrAtIndex(1);
        auto& rootPairs = root->GetComponentContainerInternal();
        std::swap(rootPairs[0], rootPairs[1]);
        // Entry 0 is now the listener under the transform's class ID. A lookup that trusts the
        // stored class would take the listener for a transform, which is the state the first
        // repair has to undo.
        rootPairs[0].classID = Transform::kClassID;
        // With these two additions the child lists four components: its own transform and
        // listener, then the listener and the transform that belong to the root.
        child->GetComponentContainerInternal().push_back(
            Quarn::ComponentPair{TestListener::kClassID, CachedObjectRef<Quarn::Component>(rootListener)});
        child->GetComponentContainerInternal().push_back(
            Quarn::ComponentPair{Transform::kClassID, CachedObjectRef<Quarn::Component>(rootTransform)});
        SerializedFileWriter writer;
        int32_t pathID = 1;
        // The root gets path ID 1 and its components 2 and 3; the child gets 4 and its own
        // components 5 and 6. The child's two extra entries are not written again, as they refer
        // to objects 2 and 3. This is why the expected lines name path IDs 1 and 4.
        for (GameObject* go : {root, child})
        {
            ASSERT_TRUE(writer.AddObject(*go, pathID++));
            ASSERT_TRUE(writer.AddObject(*go->GetComponentPtrAtIndex(0), pathID++));
            ASSERT_TRUE(writer.AddObject(*go->GetComponentPtrAtIndex(1), pathID++));
        }
        ASSERT_TRUE(writer.WriteToFile(DataPath("level2")));
        DeleteLiveObjects();
    }

    // Read (as scene objects, not tied to the file), entered, checked and woken as the level
    // loader does.
    ConsoleCapture log;
    LoadProgress progress;
    EXPECT_FALSE(m_Manager->LoadFileCompletelyThreaded("level2", nullptr, nullptr, -1, true, progress));
    LoadedObjectQueue queue;
    queue.Init(kMemTempAlloc);
    // The order of these steps matters. The objects enter the ID map before the checks, so that
    // references between them can be resolved, and the checks come before the awakening, so that
    // no component wakes while it is still listed by a game object that does not own it.
    m_Manager->ExtractAllThreadedObjects(queue);
    queue.RegisterAllInIDMap();
    queue.CheckConsistencyAll();
    queue.AwakeAll(kDidLoadThreaded);
    queue.Clear();
    // Each repair names the object checked and the file.
    const std::string file = DataPath("level2").c_str();
    EXPECT_EQ(log.CountContaining("Component (TestListener) is listed as Transform. Fixing! (path ID 1 in '" + file +
                                  "')\n"),
              1u);
    EXPECT_EQ(log.CountContaining("Failed to load component (TestListener)! Removing it! (path ID 4 in '" + file +
                                  "')\n"),
              1u);
    EXPECT_EQ(log.CountContaining("Failed to load component (Transform)! Removing it! (path ID 4 in '" + file + "')\n"),
              1u);

    GameObject* root = nullptr;
    GameObject* child = nullptr;
    dynamic_array<Object*> loaded(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(GameObject::kClassID, &loaded, false);
    // Whatever is not named "Root" lands in child, and a third object would silently overwrite a
    // pointer. The size check after the loop rules that out.
    for (Object* object : loaded)
        (std::strcmp(object->GetName(), "Root") == 0 ? root : child) = static_cast<GameObject*>(object);
    ASSERT_EQ(loaded.size(), 2u);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(child, nullptr);
    for (GameObject* go : {root, child})
    {
        // The root keeps both components under their proper classes, while the child drops from
        // four entries to the two that point back at it.
        ASSERT_EQ(go->GetComponentCount(), 2) << go->GetName();
        Transform* transform = go->QueryTransform();
        ASSERT_NE(transform, nullptr) << go->GetName();
        EXPECT_EQ(transform->GetClassID(), Transform::kClassID) << go->GetName();
        EXPECT_EQ(transform->GetGameObjectPtr(), go) << go->GetName();
        Quarn::Component* listener = Quarn::FindComponentWithExactClassID(*go, TestListener::kClassID);
        ASSERT_NE(listener, nullptr) << go->GetName();
        EXPECT_EQ(listener->GetGameObjectPtr(), go) << go->GetName();
    }
    EXPECT_EQ(child->QueryTransform()->GetParent(), root->QueryTransform());

    // Activated, then unloaded as a scene is: each listener deactivated once, by its own game object.
    root->Activate();
    child->Activate();
    // Removes the events of the activation above, so that the comparison sees only the
    // deactivation.
    SceneEvents().clear();
    // Deactivating the root reaches the child through the hierarchy, and the child's listener
    // reports first. Had the child kept its entry for the root's listener, that listener would
    // have been deactivated twice.
    root->Deactivate(Quarn::kNormalDeactivate);
    const int32_t rootListener = Quarn::FindComponentWithExactClassID(*root, TestListener::kClassID)->GetInstanceID();
    const int32_t childListener = Quarn::FindComponentWithExactClassID(*child, TestListener::kClassID)->GetInstanceID();
    EXPECT_EQ(ActivationEvents(), (std::vector<SceneEvent>{{childListener, "deactivate", 0}, {rootListener, "deactivate", 0}}));
}

// Each row writes a level of two game objects ("A" with its transform and a listener, "B" with its
// transform, path IDs 1 to 5 in that order) with one pair of references made to disagree, then
// loads it as the level loader does: the repair's line keeps its text and names the object and the
// file, and the file is recorded as needing repairs (which ends the player's start). The sound
// level repairs nothing.
TEST_F(SceneFileTest, RepairsOfALevelsReferencesNameTheFileAndTheObject)
{
    // One case: how to damage the references, which line the repair logs, and the path ID it
    // names. A null line marks the sound level, which must log nothing. The damage is a plain
    // function pointer, so the lambdas in the table cannot capture.
    struct Row
    {
        const char* what;
        void (*damage)(GameObject& a, GameObject& b);
        const char* line;  // the repair's text, before " (path ID N in '<file>')"
        int pathID;
    };
    // The path ID belongs to the object whose check finds the disagreement. It is the component (2
    // or 3) when its game object does not list it, the child transform (5) when its father does
    // not list it, the father (2) when a listed child names another parent, and the game object
    // (1) when its own list holds a wrong class.
    const Row rows[] = {
        {"sound", [](GameObject&, GameObject&) {}, nullptr, 0},
        {"a transform's game object is another",
         [](GameObject& a, GameObject& b) { a.QueryTransform()->SetGameObjectInternal(&b); },
         "CheckConsistency: GameObject does not reference component Transform. Fixing.", 2},
        {"a listener's game object is another",
         [](GameObject& a, GameObject& b) {
             Quarn::FindComponentWithExactClassID(a, TestListener::kClassID)->SetGameObjectInternal(&b);
         },
         "CheckConsistency: GameObject does not reference component TestListener. Fixing.", 3},
        {"a father that does not list its child",
         [](GameObject& a, GameObject& b) {
             // SetParent links both sides, and clearing the list of children then removes one of
             // them: the child still names its father, but the father no longer lists it.
             b.QueryTransform()->SetParent(a.QueryTransform(), 0);
             a.QueryTransform()->GetChildrenInternal().clear();
         },
         "CheckConsistency: Transform father does not list this child. Fixing.", 5},
        {"a child whose father is another",
         [](GameObject& a, GameObject& b) {
             // The reverse of the row before: the father lists a child whose own father field was
             // never set.
             a.QueryTransform()->GetChildrenInternal().push_back(CachedObjectRef<Transform>(b.QueryTransform()));
         },
         "CheckConsistency: Transform child has another parent", 2},
        {"a listener stored under the transform's class ID",
         [](GameObject& a, GameObject&) {
             for (Quarn::ComponentPair& pair : a.GetComponentContainerInternal())
                 if (pair.classID == TestListener::kClassID)
                     pair.classID = Transform::kClassID;
         },
         "Component (TestListener) is listed as Transform. Fixing!", 1},
    };
    // Each row gets a file name of its own, level10 to level15 for the six rows, so no row can
    // meet a file that the manager has already loaded.
    int levelNumber = 10;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const std::string level = "level" + std::to_string(levelNumber++);
        {
            GameObject* a = Make("A", {TestListener::kClassID}, false);
            GameObject* b = Make("B", {}, false);
            // The damage is done after both objects are complete and before they are written, so
            // the file holds exactly one disagreement and the loader is the first to check it.
            row.damage(*a, *b);
            SerializedFileWriter writer;
            ASSERT_TRUE(writer.AddObject(*a, 1));
            ASSERT_TRUE(writer.AddObject(*a->GetComponentPtrAtIndex(0), 2));
            ASSERT_TRUE(writer.AddObject(*a->GetComponentPtrAtIndex(1), 3));
            ASSERT_TRUE(writer.AddObject(*b, 4));
            ASSERT_TRUE(writer.AddObject(*b->GetComponentPtrAtIndex(0), 5));
            ASSERT_TRUE(writer.WriteToFile(DataPath(level.c_str())));
            DeleteLiveObjects();
        }
        // The repair count and the list of files carry over from one row to the next, so both are
        // emptied before the load that is to be measured.
        ClearConsistencyRepairs();
        ConsoleCapture log;
        LoadProgress progress;
        EXPECT_FALSE(m_Manager->LoadFileCompletelyThreaded(level.c_str(), nullptr, nullptr, -1, true, progress));
        LoadedObjectQueue queue;
        queue.Init(kMemTempAlloc);
        m_Manager->ExtractAllThreadedObjects(queue);
        queue.RegisterAllInIDMap();
        queue.CheckConsistencyAll();
        queue.Clear();
        const std::string file = DataPath(level.c_str()).c_str();
        // The collected log text serves only as the message of a failing check, where it shows
        // what was logged instead.
        std::string lines;
        for (const std::string& text : log.Texts())
            lines += text;
        if (row.line == nullptr)
        {
            EXPECT_EQ(log.size(), 0u);
            EXPECT_EQ(GetConsistencyRepairCount(), 0u);
            EXPECT_TRUE(GetFilesWithRepairs().empty());
        }
        else
        {
            const std::string line =
                std::string(row.line) + " (path ID " + std::to_string(row.pathID) + " in '" + file + "')\n";
            EXPECT_EQ(log.CountContaining(line.c_str()), 1u) << lines;
            // Every line of the load is a repair's, and each names the file.
            EXPECT_EQ(log.CountContaining((" in '" + file + "')\n").c_str()), log.size()) << lines;
            // The count is a lower bound, because a single disagreement may be repaired from more
            // than one side. The expected line must still appear exactly once, and the file is
            // listed once however many repairs it needed.
            EXPECT_GE(GetConsistencyRepairCount(), 1u);
            EXPECT_EQ(GetFilesWithRepairs(), std::vector<EngineString>{EngineString(file.c_str())});
        }
        // The level goes as a scene does.
        DeleteLiveObjects();
    }
    // Leaves no record of repairs behind for the tests that run later in the same process.
    ClearConsistencyRepairs();
}
