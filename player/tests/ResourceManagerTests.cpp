/*
 * Tests the resource manager's stored form, path lookup and dependency preloading, and then the
 * builtin resource table. Stored bytes are built by hand, read into a manager and written back,
 * while dependency reads go to a counting stub. The builtin tests create a
 * PathNamePersistentManager before InitializeBuiltinResources, because the table's instance IDs
 * come from its mapping of file path and local ID. Objects are then placed by hand under those
 * IDs, so that lookups can find them.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/NamedObject.h"
#include "core/Object.h"
#include "core/serialize/PathNamePersistentManager.h"
#include "foundation/tests/ConsoleCapture.h"
#include "player/BuiltinResourceRegistry.h"
#include "player/LevelSwitching.h"
#include "player/ResourceManager.h"
#include "player/tests/PlayerTestHelpers.h"
#include "player/tests/TestTransfer.h"

using namespace testtransfer;

namespace
{
// Counts the dependency reads of the resource manager; every read finds nothing.
class CountingReader
{
public:
    CountingReader()
    {
        Loads().clear();
        SetResourceDependencyReader(&Read);
    }
    ~CountingReader() { SetResourceDependencyReader(nullptr); }
    static std::map<int32_t, int>& Loads()
    {
        static std::map<int32_t, int> loads;
        return loads;
    }

private:
    static Object* Read(int32_t instanceID)
    {
        // Indexing creates a zero count on first use, so an ID that was never read has no entry,
        // and comparing the whole map also rules out extra reads.
        ++Loads()[instanceID];
        return nullptr;
    }
};

// A stored ResourceManager: three container entries (two under one path) and two dependency
// records, the second one's object first.
Bytes StoredResourceManager(bool dependenciesSorted)
{
    Bytes bytes;
    // Each entry is a path and a pointer of two ints; the first int comes back as the instance ID,
    // so 100, 0 reads as 100.
    bytes.I32(3)
        .Str("sprites/hero").I32(100).I32(0)
        .Str("sprites/hero").I32(102).I32(0)
        .Str("zzz").I32(104).I32(0);
    bytes.I32(2);
    if (!dependenciesSorted)
        bytes.I32(30).I32(0).I32(1).I32(32).I32(0);
    // Pointer 10, 0 followed by a dependency count of 0; record 30 instead has a count of 1 and
    // then the pointer 32, 0.
    bytes.I32(10).I32(0).I32(0);
    if (dependenciesSorted)
        bytes.I32(30).I32(0).I32(1).I32(32).I32(0);
    return bytes;
}

template <int ID>
class FakeAsset : public NamedObject
{
public:
    static constexpr int kClassID = ID;
    FakeAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return ID; }
};

// An object of the class under the instance ID, entered into the ID map as if it had been read.
template <int ID>
Object* PlaceAsset(int32_t instanceID)
{
    Object* object = ProduceObject<FakeAsset<ID>>(kMemBaseObject, kCreateObjectDefault);
    // The ID must be set before the insertion below, which enters the object under it.
    object->SetInstanceID(instanceID);
    // Held until the function returns, so it covers the insertion.
    ObjectMapLock lock;
    Object::InitClassIDAndInsert(object);
    return object;
}

constexpr int kShader = 48, kMaterial = 21, kTexture2D = 28, kFont = 128;

const BuiltinResourceRegistry::Entry* FindEntry(const char* name, int classID)
{
    // Both parts are compared because one name can occur under several classes. The std::string
    // makes == compare characters instead of addresses. A caller that dereferences the result must
    // name a pair that exists, since a miss gives null.
    for (const BuiltinResourceRegistry::Entry& entry : GetBuiltinResourceRegistry().GetEntries())
        if (std::string(entry.name) == name && entry.classID == classID)
            return &entry;
    return nullptr;
}
}

TEST(ResourceManager, ReadSortsDependenciesAndWritesBackInStoredForm)
{
    ManagerFixture<ResourceManager> manager;
    const ReadResult result = ReadObject(*manager, StoredResourceManager(false).data);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.consumed, StoredResourceManager(false).data.size());
    ASSERT_EQ(manager->m_DependentAssets.size(), 2u);
    EXPECT_EQ(manager->m_DependentAssets[0].m_Object.GetInstanceID(), 10);
    EXPECT_EQ(manager->m_DependentAssets[1].m_Object.GetInstanceID(), 30);
    // The records went in as 30, 10 and come out as 10, 30, so writing back unsorted data changes
    // its bytes; the container entries keep their order.
    EXPECT_EQ(WriteObject(*manager), StoredResourceManager(true).data);
}

TEST(ResourceManager, TypeTreeNamesTheContainerAndDependencyRecords)
{
    ManagerFixture<ResourceManager> manager;
    // Nothing has been read into the manager, yet the element nodes are described, since the
    // layout comes from the types and not from stored items.
    EXPECT_EQ(DescribeTypeTree(*manager),
              "Base ResourceManager 0x0\n"
              "  m_Container map 0x0\n"
              "    Array Array 0x0\n"
              "      size int 0x0\n"
              "      data pair 0x0\n"
              "        first string 0x0\n"
              "        second PPtr<Object> 0x0\n"
              "          m_FileID int 0x1\n"
              "          m_PathID int 0x1\n"
              "  m_DependentAssets vector 0x0\n"
              "    Array Array 0x0\n"
              "      size int 0x0\n"
              "      data ResourceManager_Dependency 0x0\n"
              "        m_Object PPtr<Object> 0x0\n"
              "          m_FileID int 0x1\n"
              "          m_PathID int 0x1\n"
              "        m_Dependencies vector 0x0\n"
              "          Array Array 0x0\n"
              "            size int 0x0\n"
              "            data PPtr<Object> 0x0\n"
              "              m_FileID int 0x1\n"
              "              m_PathID int 0x1\n");
}

TEST(ResourceManager, PathRangeIgnoresCaseAndKeepsReadOrder)
{
    ManagerFixture<ResourceManager> manager;
    ReadObject(*manager, StoredResourceManager(false).data);
    std::vector<int32_t> found;
    for (auto range = manager->GetPathRange("Sprites/HERO"); range.first != range.second; ++range.first)
        found.push_back(range.first->second.GetInstanceID());
    EXPECT_EQ(found, (std::vector<int32_t>{100, 102}));
    // The leading part of a stored path is not a match; only the whole path is, so the range is
    // empty.
    auto none = manager->GetPathRange("sprites");
    EXPECT_EQ(none.first, none.second);
}

TEST(ResourceManager, PreloadDependenciesWalksEachRecordOnce)
{
    // A and B depend on each other and both on C, which has no record of its own.
    CountingReader reader;
    // Destroyed before the reader declared above it, so the counting stub stays installed for the
    // manager's whole life.
    ManagerFixture<ResourceManager> manager;
    const int32_t a = 200, b = 202, c = 204;
    manager->m_DependentAssets.resize(2);
    manager->m_DependentAssets[0].m_Object.SetInstanceID(b);
    manager->m_DependentAssets[0].m_Dependencies = {PPtr<Object>(a), PPtr<Object>(c)};
    manager->m_DependentAssets[1].m_Object.SetInstanceID(a);
    manager->m_DependentAssets[1].m_Dependencies = {PPtr<Object>(b), PPtr<Object>(c)};
    // No read takes place here that would sort the records, so 200 has to be put before 202 by
    // hand.
    std::swap(manager->m_DependentAssets[0], manager->m_DependentAssets[1]);  // sorted by m_Object
    manager->PreloadDependencies(a);
    // The record of a reads b and c, the record of b reads a and c, and a's record is not walked
    // again. So c counts twice: an object may be read repeatedly, but a record is walked once. The
    // count for a comes from b's dependencies, not from its being the starting object.
    EXPECT_EQ(CountingReader::Loads(), (std::map<int32_t, int>{{a, 1}, {b, 1}, {c, 2}}));

    CountingReader::Loads().clear();
    manager->PreloadDependencies(c);  // no record: nothing to read
    EXPECT_TRUE(CountingReader::Loads().empty());
}

TEST(BuiltinResources, BeforeInitializationNothingIsLookedUpOrLoaded)
{
    PathNamePersistentManager persistentManager;
    ConsoleCapture console;
    for (const char* name : {"Arial.ttf", "Internal-Halo.shader", "Normal-Diffuse.shader"})
        EXPECT_EQ(GetBuiltinResourceRegistry().GetResource(kShader, name), nullptr);
    EXPECT_FALSE(GetBuiltinResourceRegistry().IsComplete());
    EXPECT_TRUE(GetBuiltinResourceRegistry().GetEntries().empty());
    EXPECT_EQ(persistentManager.GetFileSlotCount(), 0u);  // no file was even named
    EXPECT_EQ(console.size(), 0u);
}

TEST(BuiltinResources, TableIsSortedAndEveryObjectHasItsOwnInstanceID)
{
    PathNamePersistentManager persistentManager;
    InitializeBuiltinResources();
    const std::vector<BuiltinResourceRegistry::Entry>& entries = GetBuiltinResourceRegistry().GetEntries();
    EXPECT_EQ(entries.size(), 69u);
    // A set drops duplicates, so its size matches the table's only if no two entries share an
    // instance ID.
    std::set<int32_t> ids;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_GT(entries[i].classID, 0) << entries[i].name;
        EXPECT_EQ(entries[i].instanceID,
                  persistentManager.GetInstanceIDFromPathAndFileID("Library/quarn default resources", entries[i].localID));
        ids.insert(entries[i].instanceID);
        if (i > 0)
        {
            // The order is by name in byte order, then by class ID. The comparison is strict, so
            // the same name and class cannot occur twice; Arial.ttf appears as 21, 28, 128.
            const int order = std::strcmp(entries[i - 1].name, entries[i].name);
            EXPECT_TRUE(order < 0 || (order == 0 && entries[i - 1].classID < entries[i].classID)) << entries[i].name;
        }
    }
    EXPECT_EQ(ids.size(), entries.size());
    EXPECT_EQ(FindEntry("GameSkin/textfield hover.png", kTexture2D)->localID, 11026);
    EXPECT_EQ(FindEntry("Terrain", 115)->localID, 12000);
}

TEST(BuiltinResources, OneFileNameUnderThreeClassesGivesThreeObjectsThatSurviveLevelLoads)
{
    PathNamePersistentManager persistentManager;
    InitializeBuiltinResources();
    Object* font = PlaceAsset<kFont>(FindEntry("Arial.ttf", kFont)->instanceID);
    Object* material = PlaceAsset<kMaterial>(FindEntry("Arial.ttf", kMaterial)->instanceID);
    Object* texture = PlaceAsset<kTexture2D>(FindEntry("Arial.ttf", kTexture2D)->instanceID);
    EXPECT_EQ(FindEntry("Arial.ttf", kFont)->localID, 10102);
    EXPECT_EQ(FindEntry("Arial.ttf", kMaterial)->localID, 10100);
    EXPECT_EQ(FindEntry("Arial.ttf", kTexture2D)->localID, 10103);

    ConsoleCapture console;
    EXPECT_EQ(GetBuiltinResourceRegistry().GetResource(kFont, "Arial.ttf"), font);
    EXPECT_EQ(GetBuiltinResourceRegistry().GetResource(kMaterial, "Arial.ttf"), material);
    EXPECT_EQ(GetBuiltinResourceRegistry().GetResource(kTexture2D, "Arial.ttf"), texture);
    EXPECT_EQ(console.size(), 0u);
    for (Object* object : {font, material, texture})
    {
        // A successful lookup sets this flag; in the next test an object made the same way is
        // rejected by its lookup and keeps 0.
        EXPECT_EQ(object->GetHideFlags(), kHideFlagDontUnload);
        DeleteObject(object);
    }
}

TEST(BuiltinResources, MissingOrMistypedObjectsAreLoggedAndUnknownNamesAreNot)
{
    PathNamePersistentManager persistentManager;
    InitializeBuiltinResources();
    // The font's entry holds an object of another class.
    Object* wrong = PlaceAsset<kMaterial>(FindEntry("Arial.ttf", kFont)->instanceID);
    struct Case
    {
        int classID;
        const char* name;
        bool logged;
        bool available;  // IsAvailable: an object under the entry's ID, whatever its class
    };
    // The first case separates the two queries: a material sits under the font's ID, so
    // IsAvailable says true, while GetResource checks the class, returns null and logs.
    const Case cases[] = {
        {kFont, "Arial.ttf", true, true},               // not of the asked class
        {kTexture2D, "Soft.psd", true, false},          // not in the file
        {kShader, "Normal-Diffuse.shader", false, false},  // no entry
        {kShader, "Soft.psd", false, false},            // no entry for this class
    };
    for (const Case& c : cases)
    {
        ConsoleCapture console;
        // Has to run before GetResource, which may log, so that the console check can show that
        // IsAvailable itself is silent.
        EXPECT_EQ(GetBuiltinResourceRegistry().IsAvailable(c.classID, c.name), c.available) << c.name;
        EXPECT_EQ(console.size(), 0u) << c.name;
        EXPECT_EQ(GetBuiltinResourceRegistry().GetResource(c.classID, c.name), nullptr) << c.name;
        const std::string message = std::string("The resource ") + c.name + " could not be loaded from the resource file!";
        EXPECT_EQ(console.Count(ConsoleCapture::LogLine(message, 0)), c.logged ? 1u : 0u) << c.name;
        // The check above finds the exact message; the total shows that nothing else was logged.
        EXPECT_EQ(console.size(), c.logged ? 1u : 0u) << c.name;
    }
    EXPECT_EQ(wrong->GetHideFlags(), 0);
    DeleteObject(wrong);
}
