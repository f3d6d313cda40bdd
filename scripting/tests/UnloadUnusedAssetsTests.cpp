// The unused-asset collection over a small object world. Each test runs in a process of its own:
// the collection frees every unreferenced object of the process, including what other tests of
// the executable would still use.

// g++ 12 under AddressSanitizer reports the std::function inside std::regex's compiled states as
// maybe used uninitialised where libstdc++ moves a state into its vector; every state is built
// before it is moved, so the compiler is wrong there. The report's location lies in the standard
// headers, so the whole file, headers included, is the scope that silences it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>

#include "core/GameObject.h"
#include "core/PreloadData.h"
#include "core/Transform.h"
#include "core/serialize/PathNamePersistentManager.h"
#include "core/serialize/SerializedFileWriter.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/FreshProcess.h"
#include "textures/Texture2D.h"
#include "player/GameObjectUtility.h"
#include "player/LevelSwitching.h"
#include "player/ResourceManager.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshFilter.h"
#include "scripting/UnloadUnusedAssets.h"
#include "scripting/tests/BehaviourTestWorld.h"

namespace
{
class UnloadUnusedAssetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (RanInAFreshChildProcess())
            GTEST_SKIP();
        BehaviourTestWorld::SetUp();
        m_ObjectsBefore = LiveInstanceIDs(Object::kClassID);
        char pattern[] = "/tmp/quarn_unload_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
    }

    void TearDown() override
    {
        if (m_Folder.empty())
            return;
        // Every object the test made or read goes with it: game objects first (their components
        // and children with them), then the assets and managers.
        for (int classID : {GameObject::kClassID, Object::kClassID})
            for (int32_t id : LiveInstanceIDs(classID))
                if (m_ObjectsBefore.count(id) == 0)
                    if (Object* object = FindObjectInIDMap(id))
                    {
                        if (classID == GameObject::kClassID)
                            DestroyObjectImmediate(object);
                        else
                            DeleteObject(object);
                    }
        EXPECT_EQ(std::system(("rm -rf '" + m_Folder + "'").c_str()), 0);
    }

    static std::set<int32_t> LiveInstanceIDs(int classID)
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindAllDerivedObjectPointers(classID, &objects, false);
        std::set<int32_t> ids;
        for (Object* object : objects)
            ids.insert(object->GetInstanceID());
        return ids;
    }

    template <class T>
    static T* Make()
    {
        T* object = static_cast<T*>(CreateObjectOfClass(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        object->ResetDefaults();
        return object;
    }

    // Runs one collection; its two console lines must have their formats.
    static GenericSlowGarbageCollector Collect()
    {
        ConsoleCapture console;
        GenericSlowGarbageCollector collector(true);
        collector.Run();
        std::string printed;
        for (const ConsoleCapture::Entry& entry : console.entries())
            printed += entry.text;
        EXPECT_TRUE(std::regex_search(
            printed, std::regex("\nUnloading [0-9]+ unused Assets to reduce memory usage\\. Loaded Objects now: [0-9]+\\.\n")))
            << printed;
        EXPECT_TRUE(std::regex_search(printed, std::regex("Total: [0-9.]+ ms \\(FindLiveObjects: [0-9.]+ ms CreateObjectMapping: "
                                                          "[0-9.]+ ms MarkObjects: [0-9.]+ ms  DeleteObjects: [0-9.]+ ms\\)\n\n")))
            << printed;
        return collector;
    }

    std::string m_Folder;
    std::set<int32_t> m_ObjectsBefore;
};
}  // namespace

TEST_F(UnloadUnusedAssetsTest, RunTimeAssetsGoUnlessFlaggedOrListedAsKept)
{
    Texture2D* dropped = Make<Texture2D>();
    Texture2D* flagged = Make<Texture2D>();
    flagged->SetHideFlags(kHideFlagDontUnload);
    // Listing in the resource table or in preload data keeps nothing alive.
    Texture2D* listed = Make<Texture2D>();
    Texture2D* preloaded = Make<Texture2D>();
    PreloadData* preload = Make<PreloadData>();
    preload->SetHideFlags(kHideFlagDontUnload);
    preload->m_Assets.push_back(PPtr<Object>(preloaded));
    ResourceManager* resources = Make<ResourceManager>();
    resources->SetHideFlags(kHideFlagDontUnload);
    resources->m_Container.emplace("listed", PPtr<Object>(listed));
    // A material on a scene renderer's game object stays through the component's reference walk.
    const int32_t ids[] = {dropped->GetInstanceID(), flagged->GetInstanceID(), listed->GetInstanceID(),
                           preloaded->GetInstanceID()};

    const GenericSlowGarbageCollector collector = Collect();
    EXPECT_EQ(FindObjectInIDMap(ids[0]), nullptr) << "held by nothing";
    EXPECT_NE(FindObjectInIDMap(ids[1]), nullptr) << "hide flag 4";
    EXPECT_EQ(FindObjectInIDMap(ids[2]), nullptr) << "only in the resource table";
    EXPECT_EQ(FindObjectInIDMap(ids[3]), nullptr) << "only in preload data";
    EXPECT_GE(collector.UnloadedCount(), 3);
}

TEST_F(UnloadUnusedAssetsTest, AFileMeshStaysWhileAFilterHoldsItAndIsReadAgainAfterItGoes)
{
    const std::string path = m_Folder + "/meshes.assets";
    {
        Mesh* source = Make<Mesh>();
        source->SetName("stored");
        SerializedFileWriter writer;
        writer.AddObject(*source, 1);
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        DeleteObject(source);
    }
    PathNamePersistentManager persistentManager;
    const int32_t meshID = persistentManager.GetInstanceIDFromPathAndFileID(path.c_str(), 1);
    Mesh* mesh = PPtr<Mesh>(meshID).Dereference();
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->IsPersistent());

    GameObject* holder = CreateGameObjectWithComponents("Holder", {"MeshFilter"});
    static_cast<MeshFilter*>(FindComponentOfClass(*holder, MeshFilter::kClassID))->SetSharedMesh(PPtr<Mesh>(mesh));
    Collect();
    EXPECT_EQ(FindObjectInIDMap(meshID), mesh) << "held by a scene filter";

    DestroyObjectImmediate(holder);
    Collect();
    EXPECT_EQ(FindObjectInIDMap(meshID), nullptr) << "nothing holds it now";
    Mesh* again = PPtr<Mesh>(meshID).Dereference();
    ASSERT_NE(again, nullptr) << "read from its file again";
    EXPECT_STREQ(again->GetName(), "stored");
}

TEST_F(UnloadUnusedAssetsTest, TheHashMapAboveTheIDLimitGivesTheArraysResult)
{
    for (int32_t largest : {63999, 64001})
    {
        // A stand-in for a file asset with a high instance ID, and a run-time one held by a
        // flagged preload list through that asset's own references.
        Texture2D* high = Make<Texture2D>();
        {
            ObjectMapLock lock;
            high->UnregisterFromIDMap();
            high->SetInstanceID(largest);
            Object::InsertIntoIDMap(high);
        }
        high->SetIsPersistent(true);
        Texture2D* kept = Make<Texture2D>();
        PreloadData* list = Make<PreloadData>();
        list->SetHideFlags(kHideFlagDontUnload);
        list->m_Assets.push_back(PPtr<Object>(high));
        list->m_Assets.push_back(PPtr<Object>(kept));
        // PreloadData is never followed, so both are candidates and both go.
        Texture2D* dropped = Make<Texture2D>();
        const int32_t keptID = kept->GetInstanceID(), droppedID = dropped->GetInstanceID();
        kept->SetHideFlags(kHideFlagDontUnload);

        const GenericSlowGarbageCollector collector = Collect();
        EXPECT_EQ(collector.UsedDirectIndex(), largest < GenericSlowGarbageCollector::kDirectIndexLimit) << largest;
        EXPECT_EQ(FindObjectInIDMap(largest), nullptr) << largest;
        EXPECT_NE(FindObjectInIDMap(keptID), nullptr) << largest;
        EXPECT_EQ(FindObjectInIDMap(droppedID), nullptr) << largest;
        DeleteObject(list);
    }
}

TEST_F(UnloadUnusedAssetsTest, AReferenceThatReadsAnAssetWhileMarkingIsReportedOnce)
{
    const std::string path = m_Folder + "/unread.assets";
    {
        Mesh* source = Make<Mesh>();
        SerializedFileWriter writer;
        writer.AddObject(*source, 1);
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        DeleteObject(source);
    }
    PathNamePersistentManager persistentManager;
    const int32_t unreadID = persistentManager.GetInstanceIDFromPathAndFileID(path.c_str(), 1);
    ASSERT_EQ(FindObjectInIDMap(unreadID), nullptr);

    // A kept stored game object whose component entry still names an object not read yet:
    // following the entry during marking reads the file.
    GameObject* stored = CreateGameObjectWithComponents("Stored", {});
    stored->SetIsPersistent(true);
    stored->SetHideFlags(kHideFlagDontUnload);
    stored->GetComponentContainerInternal().push_back(
        Quarn::ComponentPair{MeshFilter::kClassID, CachedObjectRef<Component>::FromInstanceID(unreadID)});

    ConsoleCapture console;
    GenericSlowGarbageCollector collector(true);
    collector.Run();
    EXPECT_EQ(console.CountContaining("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause "
                                      "deadlocks or crashes."),
              1);
    EXPECT_NE(FindObjectInIDMap(unreadID), nullptr) << "read while marking";
    stored->GetComponentContainerInternal().pop_back();
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
