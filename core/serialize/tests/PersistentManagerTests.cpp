#include <gtest/gtest.h>

#include "foundation/LoadRegionAllocator.h"

#include <climits>
#include <cstring>
#include <map>
#include <random>

#include "core/serialize/ConversionRegistry.h"
#include "core/serialize/LoadedObjectQueue.h"
#include "core/serialize/PersistentManager.h"
#include "core/serialize/tests/SerializeTestSupport.h"
#include "foundation/BaseAllocator.h"
#include "foundation/MemoryManager.h"

namespace
{
class PersistentManagerTest : public SerializeTest
{
protected:
    // File "b.assets" holds SmallObject 1 (value 42); "a.assets" holds SmallObject 1 (value 7)
    // whose m_Next points at b's object through an external reference.
    void WriteLinkedFiles()
    {
        SmallObject* b = NewObject<SmallObject>();
        b->m_Value = 42;
        SerializedFileWriter writeB;
        writeB.AddObject(*b, 1);
        ASSERT_TRUE(writeB.WriteToFile(DataPath("b.assets")));

        SmallObject* a = NewObject<SmallObject>();
        a->m_Value = 7;
        a->m_Next = PPtr<SmallObject>(b);
        SerializedFileWriter writeA;
        writeA.AddObject(*a, 1);
        writeA.AddExternalObject(b->GetInstanceID(), "b.assets", 1);
        ASSERT_TRUE(writeA.WriteToFile(DataPath("a.assets")));
        EXPECT_EQ(1u, writeA.GetExternalReferenceCount());
        DeleteObject(a);
        DeleteObject(b);
    }
};
}

TEST_F(PersistentManagerTest, AReferenceIntoAnotherFileLoadsItsObjectOnFirstDereference)
{
    WriteLinkedFiles();
    m_Manager->ReserveInitialInstanceIDs();

    ConsoleCapture log;
    const int32_t aID = m_Manager->GetInstanceIDFromPathAndFileID("a.assets", 1);
    EXPECT_EQ(10002, aID);
    SmallObject* a = PPtr<SmallObject>(aID).Dereference();
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(7, a->m_Value);
    EXPECT_TRUE(a->IsPersistent());
    EXPECT_EQ(aID, a->GetInstanceID());
    EXPECT_EQ((std::vector<std::pair<int32_t, int>>{{aID, kDidLoadFromDisk}}), SmallObject::AfterLoads());

    // The reference was read as an unresolved ID; b's file is not even open yet.
    const int32_t bID = a->m_Next.GetInstanceID();
    EXPECT_EQ(10004, bID);
    EXPECT_EQ(nullptr, FindObjectInIDMap(bID));
    EXPECT_FALSE(m_Manager->IsFileOpen("b.assets"));

    SmallObject* b = a->m_Next.Dereference();
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(42, b->m_Value);
    EXPECT_EQ(bID, b->GetInstanceID());
    EXPECT_TRUE(m_Manager->IsFileOpen("b.assets"));
    EXPECT_EQ(b, a->m_Next.Dereference());
    EXPECT_EQ(0, log.MessageCount());
    EXPECT_EQ(0u, m_Manager->GetActiveFileDepth());

    // Each new pair gets the highest ID + 2; known pairs keep theirs.
    EXPECT_EQ(10006, m_Manager->GetInstanceIDFromPathAndFileID("b.assets", 2));
    EXPECT_EQ(bID, m_Manager->GetInstanceIDFromPathAndFileID("B.assets", 1));
}

TEST_F(PersistentManagerTest, ALoadDuringALoadReentersTheManager)
{
    WriteLinkedFiles();
    SmallObject::ResolveOnLoad() = true;
    SmallObject* a = PPtr<SmallObject>(m_Manager->GetInstanceIDFromPathAndFileID("a.assets", 1)).Dereference();
    ASSERT_NE(nullptr, a);
    ASSERT_EQ(2u, SmallObject::AfterLoads().size());
    EXPECT_EQ(a->m_Next.GetInstanceID(), SmallObject::AfterLoads()[1].first);
    EXPECT_NE(nullptr, FindObjectInIDMap(a->m_Next.GetInstanceID()));
}

TEST_F(PersistentManagerTest, LoadingGivesNoneForUnknownIDsAndTheLoadedObjectForKnownOnes)
{
    WriteSmallFile("small.assets", {{1, 3}});
    EXPECT_EQ(nullptr, m_Manager->LoadObject(5000));
    EXPECT_EQ(nullptr, LoadObjectByInstanceID(-12));
    EXPECT_EQ(nullptr, PPtr<Object>(m_Manager->GetInstanceIDFromPathAndFileID("missing.assets", 1)).Dereference());
    EXPECT_EQ(nullptr, PPtr<Object>(m_Manager->GetInstanceIDFromPathAndFileID("small.assets", 9)).Dereference());

    const int32_t id = m_Manager->GetInstanceIDFromPathAndFileID("small.assets", 1);
    Object* first = m_Manager->LoadObject(id);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, m_Manager->LoadObject(id));
    EXPECT_EQ(1u, SmallObject::AfterLoads().size());

    // A reference to another class than the one the pointer names resolves to none.
    EXPECT_EQ(nullptr, PPtr<FieldsObject>(id).Dereference());
    EXPECT_EQ(first, PPtr<Object>(id).Dereference());

    // A deleted run-time object is simply gone.
    SmallObject* runtime = NewObject<SmallObject>();
    const int32_t runtimeID = runtime->GetInstanceID();
    DeleteObject(runtime);
    EXPECT_EQ(nullptr, PPtr<SmallObject>(runtimeID).Dereference());
}

TEST_F(PersistentManagerTest, ExternalReferencesMapInFileOrder)
{
    for (int i = 0; i < 8; ++i)
        m_Manager->InsertPathNameInternal(FormatString("file%d.assets", i), true);
    // File 3 refers to files 5 and 7, in this order.
    SmallObject* object = NewObject<SmallObject>();
    SerializedFileWriter writer;
    writer.AddObject(*object, 1);
    FileIdentifier five, seven;
    five.pathName = "file5.assets";
    seven.pathName = "FILE7.assets";
    writer.AddExternalReference(five);
    writer.AddExternalReference(seven);
    ASSERT_TRUE(writer.WriteToFile(DataPath("file3.assets")));
    DeleteObject(object);

    m_Manager->Lock();
    ASSERT_NE(nullptr, m_Manager->GetSerializedFile("file3.assets"));
    m_Manager->Unlock();
    EXPECT_EQ((std::map<int32_t, int32_t>{{3, 0}, {5, 1}, {7, 2}}), m_Manager->GetGlobalToLocalMap(3));
    EXPECT_EQ((std::map<int32_t, int32_t>{{0, 3}, {1, 5}, {2, 7}}), m_Manager->GetLocalToGlobalMap(3));

    m_Manager->PushActiveFile(3);
    const int32_t id = m_Manager->LocalSerializedObjectIdentifierToInstanceID(2, 4);
    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(m_Manager->InstanceIDToSerializedObjectIdentifier(id, identifier));
    EXPECT_EQ(7, identifier.serializedFileIndex);
    EXPECT_EQ(4, identifier.localIdentifierInFile);
    EXPECT_EQ(0, m_Manager->LocalSerializedObjectIdentifierToInstanceID(2, 0));
    EXPECT_EQ(0, m_Manager->LocalSerializedObjectIdentifierToInstanceID(9, 4));

    // Writing: a file the top file already refers to keeps its number; a new one is appended once.
    LocalSerializedObjectIdentifier local = m_Manager->InstanceIDToLocalSerializedObjectIdentifier(id);
    EXPECT_EQ(2, local.localSerializedFileIndex);
    EXPECT_EQ(4, local.localIdentifierInFile);
    const int32_t inSix = m_Manager->GetInstanceIDFromPathAndFileID("file6.assets", 11);
    local = m_Manager->InstanceIDToLocalSerializedObjectIdentifier(inSix);
    EXPECT_EQ(3, local.localSerializedFileIndex);
    EXPECT_EQ(11, local.localIdentifierInFile);
    const int32_t alsoInSix = m_Manager->GetInstanceIDFromPathAndFileID("file6.assets", 12);
    EXPECT_EQ(3, m_Manager->InstanceIDToLocalSerializedObjectIdentifier(alsoInSix).localSerializedFileIndex);
    m_Manager->Lock();
    EXPECT_EQ(3u, m_Manager->GetSerializedFile("file3.assets")->GetExternalRefCount());
    m_Manager->Unlock();
    const LocalSerializedObjectIdentifier none = m_Manager->InstanceIDToLocalSerializedObjectIdentifier(-40);
    EXPECT_EQ(0, none.localSerializedFileIndex);
    EXPECT_EQ(0, none.localIdentifierInFile);
    m_Manager->PopActiveFile();
}

TEST_F(PersistentManagerTest, ExternalReferencesLeavingTheDataFolderAreMissingFiles)
{
    // A real file outside the data folder, reachable by an absolute path and by "..".
    TempDirectory outside;
    SmallObject* target = NewObject<SmallObject>();
    target->m_Value = 99;
    SerializedFileWriter targetWriter;
    targetWriter.AddObject(*target, 1);
    EngineString outsidePath((outside / "secret.assets").c_str());
    ASSERT_TRUE(targetWriter.WriteToFile(outsidePath));
    ASSERT_TRUE(targetWriter.WriteToFile(DataPath("inside.assets")));
    DeleteObject(target);

    const EngineString parent = EngineString("../") + outsidePath.substr(outsidePath.rfind('/', outsidePath.rfind('/') - 1) + 1);
    const char* const names[] = {outsidePath.c_str(), parent.c_str(), "sub/../inside.assets", "inside.assets"};
    SmallObject* holder = NewObject<SmallObject>();
    SerializedFileWriter writer;
    writer.AddObject(*holder, 1);
    for (const char* name : names)
    {
        FileIdentifier identifier;
        identifier.pathName = name;
        writer.AddExternalReference(identifier);
    }
    ASSERT_TRUE(writer.WriteToFile(DataPath("holder.assets")));
    DeleteObject(holder);

    m_Manager->Lock();
    ASSERT_NE(nullptr, m_Manager->GetSerializedFile("holder.assets"));
    m_Manager->Unlock();
    const int32_t holderIndex = m_Manager->InsertPathNameInternal("holder.assets", false);
    m_Manager->PushActiveFile(holderIndex);
    EXPECT_EQ(0, m_Manager->LocalSerializedObjectIdentifierToInstanceID(1, 1));
    EXPECT_EQ(0, m_Manager->LocalSerializedObjectIdentifierToInstanceID(2, 1));
    EXPECT_EQ(0, m_Manager->LocalSerializedObjectIdentifierToInstanceID(3, 1));
    const int32_t inside = m_Manager->LocalSerializedObjectIdentifierToInstanceID(4, 1);
    m_Manager->PopActiveFile();
    EXPECT_EQ(-1, m_Manager->InsertPathNameInternal(outsidePath, false));
    SmallObject* loaded = PPtr<SmallObject>(inside).Dereference();
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(99, loaded->m_Value);

    // An alias makes a name acceptable: the player maps built-in names this way.
    m_Manager->SetPathAlias(outsidePath, DataPath("inside.assets"));
    m_Manager->UnloadFile("holder.assets");
    m_Manager->Lock();
    ASSERT_NE(nullptr, m_Manager->GetSerializedFile("holder.assets"));
    m_Manager->Unlock();
    EXPECT_NE(-1, m_Manager->InsertPathNameInternal(outsidePath, false));
}

TEST_F(PersistentManagerTest, StreamedFilesTakeOnlyAnEmptySlot)
{
    WriteSmallFile("level0", {{1, 5}});
    Bytes bytes(kSerializedFileMemoryBlockSize, 0);
    {
        SerializedFileWriter writer;
        SmallObject* object = NewObject<SmallObject>();
        object->m_Value = 6;
        writer.AddObject(*object, 1);
        Bytes file;
        writer.WriteToMemory(file);
        std::memcpy(bytes.data(), file.data(), file.size());
        bytes.resize(file.size());
        DeleteObject(object);
    }
    uint8_t* blocks[1] = {bytes.data()};

    m_Manager->Lock();
    SerializedFile* onDisk = m_Manager->GetSerializedFile("level0");
    m_Manager->Unlock();
    ASSERT_NE(nullptr, onDisk);
    EXPECT_FALSE(m_Manager->AddStreamedFile("Level0", blocks, 0, bytes.size()));
    EXPECT_FALSE(m_Manager->IsPathRegistered("Level0"));
    m_Manager->Lock();
    EXPECT_EQ(onDisk, m_Manager->GetSerializedFile("level0"));
    m_Manager->Unlock();

    EXPECT_TRUE(m_Manager->AddStreamedFile("bundle.assets", blocks, 0, bytes.size()));
    EXPECT_TRUE(m_Manager->IsPathRegistered("bundle.assets"));
    EXPECT_FALSE(m_Manager->AddStreamedFile("bundle.assets", blocks, 0, bytes.size()));
    SmallObject* streamed =
        PPtr<SmallObject>(m_Manager->GetInstanceIDFromPathAndFileID("bundle.assets", 1)).Dereference();
    ASSERT_NE(nullptr, streamed);
    EXPECT_EQ(6, streamed->m_Value);

    // Closing idle files passes the memory-resident one over.
    WriteSmallFile("level1", {{1, 1}});
    m_Manager->Lock();
    ASSERT_NE(nullptr, m_Manager->GetSerializedFile("level1"));
    m_Manager->Unlock();
    ConsoleCapture log;
    m_Manager->UnloadUnusedFiles();
    EXPECT_EQ(1u, log.Count("Unloading 2 Unused Serialized files (Serialized files now loaded: 1 / Dirty serialized "
                            "files: 0)\n"));
    EXPECT_FALSE(m_Manager->IsFileOpen("level0"));
    EXPECT_TRUE(m_Manager->IsFileOpen("bundle.assets"));

    m_Manager->UnloadFile("bundle.assets");
    EXPECT_FALSE(m_Manager->IsPathRegistered("bundle.assets"));
    EXPECT_FALSE(m_Manager->IsFileOpen("bundle.assets"));
    EXPECT_TRUE(m_Manager->AddStreamedFile("bundle.assets", blocks, 0, bytes.size()));

    // A streamed file that fails to open leaves the slot empty.
    Bytes broken = bytes;
    broken[8] = 0xff;
    uint8_t* brokenBlocks[1] = {broken.data()};
    EXPECT_FALSE(m_Manager->AddStreamedFile("broken.assets", brokenBlocks, 0, broken.size()));
    EXPECT_FALSE(m_Manager->IsFileOpen("broken.assets"));
}

TEST_F(PersistentManagerTest, PathAliasesActWhenAFileIsOpened)
{
    EXPECT_TRUE(IsBuiltinResourcesFile("library/quarn default resources"));
    EXPECT_TRUE(IsBuiltinResourcesFile("Library/Quarn Default Resources"));
    EXPECT_TRUE(IsBuiltinResourcesFile("LIBRARY/QUARN_WEB_OLD"));
    EXPECT_TRUE(IsBuiltinResourcesFile("library/quarn editor resources"));
    EXPECT_FALSE(IsBuiltinResourcesFile("library/quarn default resources2"));

    // The built-in file carries an engine version this player would refuse in any other file.
    SerializedFileWriter writer;
    writer.SetEngineVersion("3.5.7f6");
    SmallObject* object = NewObject<SmallObject>();
    object->m_Value = 8;
    writer.AddObject(*object, 1);
    ASSERT_TRUE(writer.WriteToFile(DataPath("builtin.assets")));
    DeleteObject(object);

    m_Manager->SetPathAlias(kDefaultResourcesPath, DataPath("builtin.assets"));
    m_Manager->SetPathAlias("LIBRARY/quarn default resources", DataPath("other.assets"));
    EXPECT_EQ(DataPath("builtin.assets"), m_Manager->ResolvePathAlias("Library/Quarn Default Resources"));
    ConsoleCapture log;
    SmallObject* builtin =
        PPtr<SmallObject>(m_Manager->GetInstanceIDFromPathAndFileID(kDefaultResourcesPath, 1)).Dereference();
    ASSERT_NE(nullptr, builtin);
    EXPECT_EQ(8, builtin->m_Value);
    EXPECT_EQ(0xF, builtin->GetHideFlags());
    EXPECT_EQ(0, log.MessageCount());

    m_Manager->SetPathAlias(kDefaultResourcesPath, "");
    EXPECT_EQ(EngineString(kDefaultResourcesPath), m_Manager->ResolvePathAlias(kDefaultResourcesPath));
}

TEST_F(PersistentManagerTest, ReloadFromDiskReadsTheStoredState)
{
    WriteSmallFile("small.assets", {{1, 3}});
    SmallObject* loaded =
        PPtr<SmallObject>(m_Manager->GetInstanceIDFromPathAndFileID("small.assets", 1)).Dereference();
    ASSERT_NE(nullptr, loaded);
    loaded->m_Value = 100;
    ConsoleCapture log;
    EXPECT_TRUE(m_Manager->ReloadFromDisk(loaded));
    EXPECT_EQ(3, loaded->m_Value);
    EXPECT_EQ(2u, SmallObject::AfterLoads().size());
    EXPECT_EQ(0, log.MessageCount());

    SmallObject* runtime = NewObject<SmallObject>();
    runtime->m_Value = 4;
    EXPECT_FALSE(m_Manager->ReloadFromDisk(runtime));
    EXPECT_EQ(4, runtime->m_Value);
    EXPECT_TRUE(log.LoggedOnly("Trying to reload asset from disk that is not stored on disk"));

    log.clear();
    m_Manager->UnloadFile("small.assets");
    ASSERT_TRUE(DeleteFileOrDirectory(DataPath("small.assets")));
    loaded->m_Value = 100;
    EXPECT_FALSE(m_Manager->ReloadFromDisk(loaded));
    EXPECT_EQ(100, loaded->m_Value);
    EXPECT_TRUE(log.LoggedOnly("Trying to reload asset but can't find object on disk"));
}

TEST_F(PersistentManagerTest, ForgettingAnObjectEndsItsTieToTheFile)
{
    WriteSmallFile("small.assets", {{1, 3}, {2, 4}});
    const int32_t first = m_Manager->GetInstanceIDFromPathAndFileID("small.assets", 1);
    const int32_t second = m_Manager->GetInstanceIDFromPathAndFileID("small.assets", 2);
    EXPECT_TRUE(m_Manager->IsObjectAvailable(first));
    SmallObject* loaded = PPtr<SmallObject>(first).Dereference();
    ASSERT_NE(nullptr, loaded);

    m_Manager->ForgetObject(first, false);
    EXPECT_FALSE(loaded->IsPersistent());
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(m_Manager->InstanceIDToSerializedObjectIdentifier(first, identifier));
    m_Manager->Lock();
    EXPECT_TRUE(m_Manager->GetSerializedFile("small.assets")->IsAvailable(1));
    m_Manager->Unlock();
    // Already not persistent: nothing happens, not even in the file.
    m_Manager->ForgetObject(first, true);
    m_Manager->Lock();
    EXPECT_TRUE(m_Manager->GetSerializedFile("small.assets")->IsAvailable(1));
    m_Manager->Unlock();

    // Deleting a persistent object marks it destroyed in its file.
    SmallObject* other = PPtr<SmallObject>(second).Dereference();
    ASSERT_NE(nullptr, other);
    DeleteObject(other);
    EXPECT_FALSE(m_Manager->IsObjectAvailable(second));
    m_Manager->Lock();
    EXPECT_FALSE(m_Manager->GetSerializedFile("small.assets")->IsAvailable(2));
    m_Manager->Unlock();
    EXPECT_EQ(nullptr, PPtr<SmallObject>(second).Dereference());
}

TEST(Remapper, HandsOutEvenIDsAndHonoursAPreallocatedRange)
{
    Remapper remapper;
    EXPECT_EQ(0, remapper.GetOrCreateInstanceID(-1, 5));
    EXPECT_EQ(2, remapper.GetOrCreateInstanceID(0, 5));
    EXPECT_EQ(4, remapper.GetOrCreateInstanceID(1, 5));
    EXPECT_EQ(2, remapper.GetOrCreateInstanceID(0, 5));

    remapper.SetPreallocatedRange(3, 100, 140);
    EXPECT_EQ(100 + 2 * 7, remapper.GetOrCreateInstanceID(3, 7));
    EXPECT_EQ(2u, remapper.GetMappedCount());
    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(remapper.InstanceIDToIdentifier(130, identifier));
    EXPECT_EQ(3, identifier.serializedFileIndex);
    EXPECT_EQ(15, identifier.localIdentifierInFile);
    ASSERT_TRUE(remapper.InstanceIDToIdentifier(4, identifier));
    EXPECT_EQ(1, identifier.serializedFileIndex);
    EXPECT_FALSE(remapper.InstanceIDToIdentifier(142, identifier));
    EXPECT_EQ(-1, identifier.serializedFileIndex);
    EXPECT_EQ(0, identifier.localIdentifierInFile);
    remapper.ClearPreallocatedRange();

    remapper.Remove(2);
    EXPECT_FALSE(remapper.InstanceIDToIdentifier(2, identifier));
    EXPECT_EQ(6, remapper.GetOrCreateInstanceID(0, 5));
    EXPECT_EQ(2u, remapper.GetMappedCount());
}

TEST(Remapper, PathIDsOutsideAPreallocatedRangeGetOrdinaryIDs)
{
    // The range reserved as the loader reserves it: the highest ID raised to its end first.
    Remapper remapper;
    remapper.SetHighestInstanceID(140);
    remapper.SetPreallocatedRange(3, 100, 140);
    EXPECT_EQ(140, remapper.GetOrCreateInstanceID(3, 20));
    // Path IDs the range does not hold (a damaged reference of the file) get ordinary IDs above
    // everything handed out, never an ID below or past the range, and never an overflow.
    SerializedObjectIdentifier identifier;
    for (int32_t pathID : {0, -5, 21, INT32_MAX, INT32_MIN})
    {
        const int32_t id = remapper.GetOrCreateInstanceID(3, pathID);
        EXPECT_TRUE(id > 140 && id % 2 == 0) << pathID << " gave " << id;
        ASSERT_TRUE(remapper.InstanceIDToIdentifier(id, identifier)) << pathID;
        EXPECT_EQ(3, identifier.serializedFileIndex) << pathID;
        EXPECT_EQ(pathID, identifier.localIdentifierInFile) << pathID;
        EXPECT_EQ(id, remapper.GetOrCreateInstanceID(3, pathID)) << pathID;
    }
    remapper.ClearPreallocatedRange();
}

TEST(Remapper, AnswersTheLastPairAsTheIDMapDoes)
{
    // The ID of the last pair asked for is answered without the map; every change of the map must
    // reach that answer.
    Remapper remapper;
    SerializedObjectIdentifier identifier;
    const int32_t id = remapper.GetOrCreateInstanceID(2, 9);
    ASSERT_TRUE(remapper.InstanceIDToIdentifier(id, identifier));
    EXPECT_EQ(2, identifier.serializedFileIndex);
    EXPECT_EQ(9, identifier.localIdentifierInFile);
    remapper.Remove(id);
    EXPECT_FALSE(remapper.InstanceIDToIdentifier(id, identifier));

    // A range covering the last ID answers for it first.
    const int32_t kept = remapper.GetOrCreateInstanceID(2, 10);
    remapper.SetPreallocatedRange(5, kept, kept + 10);
    ASSERT_TRUE(remapper.InstanceIDToIdentifier(kept, identifier));
    EXPECT_EQ(5, identifier.serializedFileIndex);
    EXPECT_EQ(0, identifier.localIdentifierInFile);
    remapper.ClearPreallocatedRange();

    // After a lowered highest ID hands an ID out twice, the ID map keeps its first pair.
    remapper.SetHighestInstanceID(kept - 2);
    EXPECT_EQ(kept, remapper.GetOrCreateInstanceID(7, 1));
    ASSERT_TRUE(remapper.InstanceIDToIdentifier(kept, identifier));
    EXPECT_EQ(2, identifier.serializedFileIndex);
    EXPECT_EQ(10, identifier.localIdentifierInFile);
    EXPECT_EQ(kept, remapper.GetOrCreateInstanceID(7, 1));
    ASSERT_TRUE(remapper.InstanceIDToIdentifier(kept, identifier));
    EXPECT_EQ(2, identifier.serializedFileIndex);
}

TEST(Remapper, AnswersEveryPairInAnyOrderOfQuestions)
{
    // The pairs are asked for front to back, back to front and scattered (small, large and negative
    // path IDs, several files), removed and asked for again; every answer must be the one a plain
    // map of the pairs handed out gives.
    Remapper remapper;
    std::map<std::pair<int32_t, int32_t>, int32_t> expected;
    auto ask = [&](int32_t file, int32_t path) {
        const int32_t id = remapper.GetOrCreateInstanceID(file, path);
        auto found = expected.find({file, path});
        if (found == expected.end())
        {
            EXPECT_EQ(remapper.GetHighestInstanceID(), id) << file << " " << path;
            expected[{file, path}] = id;
        }
        else
        {
            EXPECT_EQ(found->second, id) << file << " " << path;
        }
        SerializedObjectIdentifier identifier;
        ASSERT_TRUE(remapper.InstanceIDToIdentifier(id, identifier));
        EXPECT_EQ(file, identifier.serializedFileIndex);
        EXPECT_EQ(path, identifier.localIdentifierInFile);
    };
    const int32_t scattered[] = {5000000, -3, 0, 7, 4095, 4096, 9000, 1 << 20, (1 << 20) - 1, 2147483647};
    for (int round = 0; round < 2; ++round)
    {
        for (int32_t path = 1; path <= 3000; ++path)
            ask(0, path);
        for (int32_t path = 3000; path >= 1; path -= 7)
            ask(2, path);
        for (int32_t path : scattered)
            ask(1, path);
        for (int32_t path = 1; path <= 3000; path += 3)
            ask(2, path);
        for (int32_t path = 2999; path >= 1; path -= 2)
        {
            SCOPED_TRACE(path);
            ask(0, path);
        }
        EXPECT_EQ(expected.size(), remapper.GetMappedCount());
        // Removed pairs get new IDs when asked for again.
        for (int32_t path = 10; path <= 3000; path += 10)
        {
            remapper.Remove(expected[{0, path}]);
            expected.erase({0, path});
        }
        remapper.Remove(expected[{1, 5000000}]);
        expected.erase({1, 5000000});
        EXPECT_EQ(expected.size(), remapper.GetMappedCount());
    }
}

TEST(Remapper, AnswersAsTwoPlainMapsOverRandomQuestionsRemovalsAndLoweredIDs)
{
    // The rule of the two maps, kept plainly: a new pair takes the highest ID + 2; the ID map keeps
    // the first pair an ID was handed out for; a removal erases the ID and the identifier of its
    // pair. Random questions over small, scattered, negative and extreme file indexes and path
    // IDs, with removals and highest IDs lowered (IDs handed out twice), made odd and raised past
    // the remapper's slots, must get the same answers.
    struct PlainRemapper
    {
        std::map<std::pair<int32_t, int32_t>, int32_t> identifierToID;
        std::map<int32_t, std::pair<int32_t, int32_t>> idToIdentifier;
        int32_t highest = 0;
        int32_t Get(int32_t file, int32_t path)
        {
            if (file == -1)
                return 0;
            auto found = identifierToID.find({file, path});
            if (found != identifierToID.end())
                return found->second;
            highest += 2;
            identifierToID[{file, path}] = highest;
            idToIdentifier.emplace(highest, std::make_pair(file, path));
            return highest;
        }
        void Remove(int32_t id)
        {
            auto found = idToIdentifier.find(id);
            if (found == idToIdentifier.end())
                return;
            identifierToID.erase(found->second);
            idToIdentifier.erase(found);
        }
    };
    std::mt19937 random(1812);
    const int32_t files[] = {-1, 0, 1, 2, 7, 300, INT32_MIN};
    const int32_t scatteredPaths[] = {-5, 0, 4095, 4096, 70000, 1 << 20, (1 << 20) - 1, INT32_MAX, INT32_MIN};
    for (int run = 0; run < 4; ++run)
    {
        Remapper remapper;
        PlainRemapper plain;
        std::vector<int32_t> handedOut;
        std::uniform_int_distribution<int> action(0, 99);
        std::uniform_int_distribution<size_t> anyFile(0, sizeof(files) / sizeof(files[0]) - 1);
        std::uniform_int_distribution<size_t> anyScattered(0, sizeof(scatteredPaths) / sizeof(scatteredPaths[0]) - 1);
        std::uniform_int_distribution<int32_t> smallPath(0, 3000);
        for (int step = 0; step < 30000; ++step)
        {
            const int what = action(random);
            if (what < 60)
            {
                const int32_t file = files[anyFile(random)];
                const int32_t path = what < 50 ? smallPath(random) : scatteredPaths[anyScattered(random)];
                const int32_t id = remapper.GetOrCreateInstanceID(file, path);
                ASSERT_EQ(plain.Get(file, path), id) << step << ": " << file << " " << path;
                handedOut.push_back(id);
            }
            else if (what < 75 && !handedOut.empty())
            {
                std::uniform_int_distribution<size_t> pick(0, handedOut.size() - 1);
                const int32_t id = handedOut[pick(random)];
                remapper.Remove(id);
                plain.Remove(id);
            }
            else if (what < 77)
            {
                // Lowered (IDs handed out again), odd, or far beyond the slots.
                std::uniform_int_distribution<int32_t> lowered(0, plain.highest > 0 ? plain.highest : 0);
                // -2 hands out the ID 0 next.
                const int32_t choices[] = {lowered(random) & ~1, lowered(random) | 1, -2, plain.highest + 300000,
                                           plain.highest + (1 << 23)};
                const int raisedToo = run == 0 || plain.highest > (1 << 28) ? 2 : 4;
                const int32_t highest = choices[std::uniform_int_distribution<int>(0, raisedToo)(random)];
                remapper.SetHighestInstanceID(highest);
                plain.highest = highest;
            }
            // A question about a handed-out ID, a neighbour of one, or any small ID.
            int32_t asked = std::uniform_int_distribution<int32_t>(-4, 8000)(random);
            if (!handedOut.empty() && (what & 1) != 0)
                asked = handedOut[std::uniform_int_distribution<size_t>(0, handedOut.size() - 1)(random)] + (what % 3);
            SerializedObjectIdentifier identifier;
            auto expected = plain.idToIdentifier.find(asked);
            if (expected == plain.idToIdentifier.end())
            {
                EXPECT_FALSE(remapper.InstanceIDToIdentifier(asked, identifier)) << asked;
                EXPECT_EQ(-1, identifier.serializedFileIndex);
                EXPECT_EQ(0, identifier.localIdentifierInFile);
            }
            else
            {
                ASSERT_TRUE(remapper.InstanceIDToIdentifier(asked, identifier)) << asked;
                EXPECT_EQ(expected->second.first, identifier.serializedFileIndex) << asked;
                EXPECT_EQ(expected->second.second, identifier.localIdentifierInFile) << asked;
            }
            ASSERT_EQ(plain.idToIdentifier.size(), remapper.GetMappedCount()) << step;
            EXPECT_EQ(plain.highest, remapper.GetHighestInstanceID());
        }
    }
}

TEST_F(PersistentManagerTest, DestructionEmptiesTheConversionRegistries)
{
    EXPECT_TRUE(IsAllowedTypeNameConversion("PPtr<FileTexture>", "PPtr<Texture2D>"));
    EXPECT_TRUE(IsAllowedTypeNameConversion("PPtr<FileTexture>", "PPtr<Texture>"));
    EXPECT_EQ(31u, GetAllowedTypeNameConversionCount());
    RegisterFieldNameConversion("Camera", "is ortho graphic", "orthographic");
    RegisterFieldNameConversion("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
    const char* names[2] = {};
    EXPECT_EQ(1u, GetFieldNameConversions("Camera", "orthographic", names, 2));
    EXPECT_STREQ("is ortho graphic", names[0]);
    DestroyPersistentManager();
    EXPECT_EQ(nullptr, GetPersistentManager());
    EXPECT_EQ(0u, GetAllowedTypeNameConversionCount());
    EXPECT_EQ(0u, GetFieldNameConversions("Camera", "orthographic", names, 2));
    m_Manager = new PathNamePersistentManager();
}

TEST_F(PersistentManagerTest, ADamagedFileOnDiskIsNamedOnceAndRefused)
{
    SerializedFileWriter writer;
    SmallObject* object = NewObject<SmallObject>();
    object->m_Value = 5;
    writer.AddObject(*object, 1);
    Bytes good;
    writer.WriteToMemory(good);
    DeleteObject(object);
    const uint32_t metadataSize = writer.GetLayout().metadataSize;

    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    Bytes zeroed = good;
    std::fill(zeroed.begin(), zeroed.begin() + 20, 0);
    Bytes flipped = good;
    for (size_t i = 20; i < 20 + metadataSize; ++i)
        flipped[i] ^= 0xFF;
    const Case cases[] = {
        {"cut to half", Bytes(good.begin(), good.begin() + good.size() / 2)},
        {"cut to the header", Bytes(good.begin(), good.begin() + 20)},
        {"one byte short", Bytes(good.begin(), good.end() - 1)},
        {"empty", Bytes()},
        {"header zeroed", zeroed},
        {"metadata bits flipped", flipped},
    };
    std::vector<EngineString> refused;
    for (const Case& c : cases)
    {
        const EngineString name = FormatString("damaged%zu.assets", refused.size());
        WriteDataFile(name.c_str(), c.bytes);
        const std::string message = FormatString("Failed to read file '%s' because it is corrupted.", DataPath(name.c_str()).c_str()).c_str();
        ConsoleCapture log;
        EXPECT_FALSE(m_Manager->OpenFile(name)) << c.what;
        EXPECT_EQ(1, log.CountMessage(message)) << c.what;
        // Asked again (every reference into it asks), it stays refused without a second line.
        EXPECT_FALSE(m_Manager->OpenFile(name)) << c.what;
        EXPECT_EQ(nullptr, PPtr<SmallObject>(m_Manager->GetInstanceIDFromPathAndFileID(name, 1)).Dereference()) << c.what;
        EXPECT_EQ(1, log.CountMessage(message)) << c.what;
        refused.push_back(DataPath(name.c_str()));
    }
    EXPECT_EQ(refused, m_Manager->GetRefusedFiles());

    // A missing file is no damage; the good file opens without a line.
    ConsoleCapture log;
    EXPECT_FALSE(m_Manager->OpenFile("missing.assets"));
    WriteDataFile("good.assets", good);
    EXPECT_TRUE(m_Manager->OpenFile("good.assets"));
    EXPECT_EQ(0, log.MessageCount());
    EXPECT_EQ(refused.size(), m_Manager->GetRefusedFiles().size());

    // Unloading a refused path lets a mended file be tried again.
    WriteDataFile("damaged0.assets", good);
    EXPECT_FALSE(m_Manager->OpenFile("damaged0.assets"));
    m_Manager->UnloadFile("damaged0.assets");
    EXPECT_TRUE(m_Manager->OpenFile("damaged0.assets"));
}

TEST_F(PersistentManagerTest, OpeningAFileWithItsReferencesFindsADamagedFileItReaches)
{
    WriteLinkedFiles();
    // c.assets refers to a.assets, which refers to b.assets.
    SmallObject* c = NewObject<SmallObject>();
    SerializedFileWriter writer;
    writer.AddObject(*c, 1);
    FileIdentifier identifier;
    identifier.pathName = "a.assets";
    writer.AddExternalReference(identifier);
    ASSERT_TRUE(writer.WriteToFile(DataPath("c.assets")));
    DeleteObject(c);

    ConsoleCapture log;
    EXPECT_TRUE(m_Manager->OpenFileAndReferences("c.assets"));
    EXPECT_TRUE(m_Manager->IsFileOpen("b.assets"));
    EXPECT_EQ(0, log.MessageCount());

    m_Manager->UnloadFile("b.assets");
    Bytes cut(10, 0);
    WriteDataFile("b.assets", cut);
    EXPECT_FALSE(m_Manager->OpenFileAndReferences("c.assets"));
    EXPECT_TRUE(log.LoggedOnly(FormatString("Failed to read file '%s' because it is corrupted.", DataPath("b.assets").c_str()).c_str()));
    EXPECT_EQ(std::vector<EngineString>{DataPath("b.assets")}, m_Manager->GetRefusedFiles());
}

// The files a reference reaches but that are not on disk are listed (once, as their slots name
// them, an alias resolved before looking); the file asked for itself is not, nor a file that is there.
TEST_F(PersistentManagerTest, OpeningAFileWithItsReferencesListsTheReachedFilesThatAreMissing)
{
    WriteLinkedFiles();
    // c.assets refers to a.assets (there), gone.assets, the default resources (aliased to a file
    // that is not there) and gone.assets once more.
    SmallObject* c = NewObject<SmallObject>();
    SerializedFileWriter writer;
    writer.AddObject(*c, 1);
    for (const char* path : {"a.assets", "gone.assets", kDefaultResourcesPath, "GONE.assets"})
    {
        FileIdentifier identifier;
        identifier.pathName = path;
        writer.AddExternalReference(identifier);
    }
    ASSERT_TRUE(writer.WriteToFile(DataPath("c.assets")));
    DeleteObject(c);
    m_Manager->SetPathAlias(kDefaultResourcesPath, DataPath("no builtin.assets"));

    ConsoleCapture log;
    std::vector<EngineString> missing;
    EXPECT_TRUE(m_Manager->OpenFileAndReferences("c.assets", &missing));
    EXPECT_EQ((std::vector<EngineString>{"gone.assets", kDefaultResourcesPath}), missing);
    EXPECT_TRUE(m_Manager->IsFileOpen("b.assets"));
    EXPECT_EQ(0, log.MessageCount());

    // A missing first file is the caller's to tell: not listed.
    missing.clear();
    EXPECT_TRUE(m_Manager->OpenFileAndReferences("nothing.assets", &missing));
    EXPECT_TRUE(missing.empty());
}

namespace
{
// Files of FieldsObjects (path IDs 1, 2, ... named "first", "second", ...) and the damage done to
// one of them: its first 64 bytes (or all, when fewer) XORed with 0xFF, which turns the name's
// length negative.
class DamagedObjectTest : public PersistentManagerTest
{
protected:
    void WriteNamedFile(const char* name, const std::vector<const char*>& names)
    {
        SerializedFileWriter writer;
        std::vector<FieldsObject*> made;
        for (size_t i = 0; i < names.size(); ++i)
        {
            FieldsObject* object = NewObject<FieldsObject>();
            object->SetName(names[i]);
            writer.AddObject(*object, (int32_t)i + 1);
            made.push_back(object);
        }
        ASSERT_TRUE(writer.WriteToFile(DataPath(name)));
        for (FieldsObject* object : made)
            DeleteObject(object);
    }

    void DamageObject(const char* name, int32_t pathID)
    {
        m_Manager->Lock();
        SerializedFile* file = m_Manager->GetSerializedFile(name);
        ASSERT_NE(nullptr, file);
        const ObjectInfo* info = nullptr;
        for (size_t i = 0; i < file->GetObjectCount(); ++i)
            if (file->GetObjectInfo(i).pathID == pathID)
                info = &file->GetObjectInfo(i);
        ASSERT_NE(nullptr, info);
        const size_t start = file->GetBase() + info->byteStart;
        const size_t size = std::min<size_t>(64, info->byteSize);
        m_Manager->Unlock();
        m_Manager->UnloadFile(name);
        Bytes bytes(GetFileLength(DataPath(name)));
        ASSERT_TRUE(ReadFileBytes(DataPath(name), bytes.data(), bytes.size()));
        for (size_t i = start; i < start + size; ++i)
            bytes[i] ^= 0xFF;
        WriteDataFile(name, bytes);
    }

    int32_t IDOf(const char* name, int32_t pathID) { return m_Manager->GetInstanceIDFromPathAndFileID(name, pathID); }
};

const char* const kCorruptedStart = "The file '%s' is corrupted! Remove it and launch quarn again!";
}

TEST_F(DamagedObjectTest, ADamagedObjectIsNamedOnceAndRefusedWhileItsNeighboursLoad)
{
    WriteNamedFile("objects.assets", {"first", "second", "third"});
    DamageObject("objects.assets", 2);
    const std::string corrupted = FormatString(kCorruptedStart, DataPath("objects.assets").c_str()).c_str();

    ConsoleCapture log;
    const uint32_t damageBefore = m_Manager->GetDamageCount();
    EXPECT_EQ(nullptr, PPtr<FieldsObject>(IDOf("objects.assets", 2)).Dereference());
    // The walk's own lines name the file (each bound it ran past, then the size check).
    EXPECT_LE(1, log.CountContaining(corrupted));
    EXPECT_EQ(std::vector<EngineString>{DataPath("objects.assets")}, m_Manager->GetFilesWithDamagedObjects());
    EXPECT_TRUE(m_Manager->GetRefusedFiles().empty());
    // Nothing of the damaged object was kept or woken.
    EXPECT_TRUE(FieldsObject::AfterLoads().empty());
    dynamic_array<int32_t> live(kMemTempAlloc);
    Object::FindAllDerivedObjects(FieldsObject::kClassID, &live, false);
    EXPECT_TRUE(live.empty());

    // Asked again, it stays refused without a second line; each ask counts as damage met.
    const int lines = log.MessageCount();
    EXPECT_EQ(nullptr, m_Manager->LoadObject(IDOf("objects.assets", 2)));
    EXPECT_FALSE(m_Manager->IsObjectAvailable(IDOf("objects.assets", 2)));
    EXPECT_EQ(lines, log.MessageCount());
    EXPECT_EQ(damageBefore + 2, m_Manager->GetDamageCount());

    // The neighbours are sound: they load, each checked before it wakes.
    FieldsObject* first = PPtr<FieldsObject>(IDOf("objects.assets", 1)).Dereference();
    FieldsObject* third = PPtr<FieldsObject>(IDOf("objects.assets", 3)).Dereference();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, third);
    EXPECT_STREQ("first", first->GetName());
    EXPECT_STREQ("third", third->GetName());
    EXPECT_EQ(lines, log.MessageCount());
    EXPECT_EQ(damageBefore + 2, m_Manager->GetDamageCount());
    EXPECT_EQ((std::vector<std::pair<int32_t, int>>{{first->GetInstanceID(), 0}, {third->GetInstanceID(), 0}}),
              FieldsObject::Checks());
    EXPECT_EQ(2u, FieldsObject::AfterLoads().size());

    // A mended file, once its path is unloaded, is read afresh.
    DeleteObject(first);
    DeleteObject(third);
    m_Manager->UnloadFile("objects.assets");
    WriteNamedFile("objects.assets", {"first", "second", "third"});
    FieldsObject* second = PPtr<FieldsObject>(IDOf("objects.assets", 2)).Dereference();
    ASSERT_NE(nullptr, second);
    EXPECT_STREQ("second", second->GetName());
}

TEST_F(DamagedObjectTest, ThreadedReadsOfADamagedObjectLeaveNoObjectToActivate)
{
    WriteNamedFile("level.assets", {"first", "second", "third"});
    DamageObject("level.assets", 3);
    ConsoleCapture log;
    const uint32_t damageBefore = m_Manager->GetDamageCount();
    LoadProgress progress;
    EXPECT_FALSE(m_Manager->LoadFileCompletelyThreaded("level.assets", nullptr, nullptr, -1, false, progress));
    EXPECT_EQ(damageBefore + 1, m_Manager->GetDamageCount());
    EXPECT_LE(1, log.CountContaining(FormatString(kCorruptedStart, DataPath("level.assets").c_str()).c_str()));

    LoadedObjectQueue queue;
    queue.Init(kMemTempAlloc);
    m_Manager->ExtractAllThreadedObjects(queue);
    std::vector<EngineString> names;
    for (int list = 0; list < LoadedObjectQueue::kGroupCount; ++list)
        for (const LoadedObjectQueue::Entry& entry : queue.GetList(list))
            names.push_back(entry.object->GetName());
    EXPECT_EQ((std::vector<EngineString>{"first", "second"}), names);

    // Registered, checked and woken as a level's objects are: every check before any wake.
    queue.RegisterAllInIDMap();
    queue.CheckConsistencyAll();
    queue.AwakeAll(kDidLoadThreaded);
    ASSERT_EQ(2u, FieldsObject::Checks().size());
    for (const auto& check : FieldsObject::Checks())
        EXPECT_EQ(0, check.second);
    EXPECT_EQ(2u, FieldsObject::AfterLoads().size());
    queue.Clear();
}

// A loaded object's memory (the object, its name, its strings and small arrays) comes from the load
// region; renaming, resizing, destroying, reloading and unloading it behave as for any object, and
// what a load took goes back when its objects go. Not built under the address sanitizer, where a
// load's blocks stay on the heaps for it to see each one (kLoadRegionServesLoads).
#if !defined(QUARN_LOAD_REGION_SANITIZED)
namespace
{
BaseAllocator* LoadRegion()
{
    MemoryManager& memory = GetMemoryManager();
    for (int i = 0; i < memory.GetAllocatorCount(); ++i)
        if (std::strcmp(memory.GetAllocatorAt(i)->GetName(), "ALLOC_LOAD_REGION") == 0)
            return memory.GetAllocatorAt(i);
    return nullptr;
}
}

TEST_F(PersistentManagerTest, ObjectsLoadedFromTheLoadRegionChangeDieAndLoadAgain)
{
    MemoryManager& memory = GetMemoryManager();
    ASSERT_TRUE(memory.IsActive());
    BaseAllocator* region = LoadRegion();
    ASSERT_NE(nullptr, region);
    {
        SerializedFileWriter writer;
        std::vector<FieldsObject*> made;
        for (int32_t pathID : {1, 2})
        {
            FieldsObject* object = NewObject<FieldsObject>();
            object->SetName(pathID == 1 ? "first" : "second");
            object->m_Text = "a text longer than a short string holds";
            for (int32_t i = 0; i < 50; ++i)
                object->m_Ints.push_back(i * pathID);
            writer.AddObject(*object, pathID);
            made.push_back(object);
        }
        ASSERT_TRUE(writer.WriteToFile(DataPath("fields.assets")));
        for (FieldsObject* object : made)
            DeleteObject(object);
    }
    const size_t liveBefore = region->GetLiveBlockCount();
    const size_t bytesBefore = region->GetAllocatedBytes();
    const int32_t first = m_Manager->GetInstanceIDFromPathAndFileID("fields.assets", 1);

    FieldsObject* loaded = PPtr<FieldsObject>(first).Dereference();
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(region, memory.FindAllocatorOfPointer(loaded));
    EXPECT_EQ(region, memory.FindAllocatorOfPointer(loaded->m_Text.data()));
    EXPECT_EQ(region, memory.FindAllocatorOfPointer(loaded->m_Ints.data()));
    EXPECT_GT(region->GetLiveBlockCount(), liveBefore);

    // Changed after the load: the new blocks come from the general heaps, the old ones go back.
    const std::string longName(300, 'n');
    loaded->SetName(longName.c_str());
    EXPECT_STREQ(longName.c_str(), loaded->GetName());
    loaded->m_Text = std::string(200, 't').c_str();
    loaded->m_Ints.resize_initialized(5000, 7);
    EXPECT_NE(region, memory.FindAllocatorOfPointer(loaded->m_Ints.data()));
    EXPECT_EQ(49, loaded->m_Ints[49]);
    EXPECT_EQ(7, loaded->m_Ints[4999]);
    EXPECT_EQ(200u, loaded->m_Text.size());

    // Destroyed, its file unloaded, then loaded again: the stored state.
    DeleteObject(loaded);
    m_Manager->UnloadFile("fields.assets");
    loaded = PPtr<FieldsObject>(m_Manager->GetInstanceIDFromPathAndFileID("fields.assets", 1)).Dereference();
    ASSERT_NE(nullptr, loaded);
    EXPECT_STREQ("first", loaded->GetName());
    ASSERT_EQ(50u, loaded->m_Ints.size());
    EXPECT_EQ(49, loaded->m_Ints[49]);
    FieldsObject* other =
        PPtr<FieldsObject>(m_Manager->GetInstanceIDFromPathAndFileID("fields.assets", 2)).Dereference();
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(98, other->m_Ints[49]);
    EXPECT_EQ(std::string("a text longer than a short string holds"), other->m_Text.c_str());

    // Unloaded with the file and loaded through a new manager, many times in a row: every load's
    // blocks go back with its objects.
    for (int round = 0; round < 40; ++round)
    {
        DeleteObject(loaded);
        DeleteObject(other);
        m_Manager->UnloadFile("fields.assets");
        ASSERT_EQ(liveBefore, region->GetLiveBlockCount()) << round;
        ASSERT_EQ(bytesBefore, region->GetAllocatedBytes()) << round;
        if (round % 2 == 1)
        {
            DestroyPersistentManager();
            m_Manager = new PathNamePersistentManager();
        }
        loaded = PPtr<FieldsObject>(m_Manager->GetInstanceIDFromPathAndFileID("fields.assets", 1)).Dereference();
        other = PPtr<FieldsObject>(m_Manager->GetInstanceIDFromPathAndFileID("fields.assets", 2)).Dereference();
        ASSERT_NE(nullptr, loaded);
        ASSERT_NE(nullptr, other);
        ASSERT_STREQ("second", other->GetName());
    }
}
#endif

TEST_F(PersistentManagerTest, AChainOfObjectsWhoseIDsCross2To24LoadsDiesAndLoadsAgain)
{
    // Objects 1 -> 2 -> 3 -> 4 of one file, their IDs handed out from just below 2^24, so the chain
    // crosses from IDs a 24-bit index would hold to IDs it would not.
    {
        SerializedFileWriter writer;
        std::vector<SmallObject*> made;
        for (int32_t value = 101; value <= 104; ++value)
        {
            made.push_back(NewObject<SmallObject>());
            made.back()->m_Value = value;
        }
        for (size_t i = 0; i + 1 < made.size(); ++i)
            made[i]->m_Next = PPtr<SmallObject>(made[i + 1]);
        for (size_t i = 0; i < made.size(); ++i)
            writer.AddObject(*made[i], (int32_t)i + 1);
        ASSERT_TRUE(writer.WriteToFile(DataPath("chain.assets")));
        for (SmallObject* object : made)
            DeleteObject(object);
    }
    const int32_t kSlotLimit = 1 << 24;
    m_Manager->GetRemapper().SetHighestInstanceID(kSlotLimit - 4);
    auto loadChain = [&](int32_t firstID) {
        std::vector<SmallObject*> chain;
        for (SmallObject* object = PPtr<SmallObject>(firstID).Dereference(); object != nullptr && chain.size() < 8;
             object = object->m_Next.Dereference())
            chain.push_back(object);
        return chain;
    };

    const int32_t first = m_Manager->GetInstanceIDFromPathAndFileID("chain.assets", 1);
    EXPECT_EQ(kSlotLimit - 2, first);
    std::vector<SmallObject*> chain = loadChain(first);
    ASSERT_EQ(4u, chain.size());
    for (size_t i = 0; i < chain.size(); ++i)
    {
        const int32_t id = first + 2 * (int32_t)i;
        EXPECT_EQ(101 + (int)i, chain[i]->m_Value);
        EXPECT_EQ(id, chain[i]->GetInstanceID());
        EXPECT_EQ(chain[i], FindObjectInIDMap(id)) << id;
        EXPECT_EQ(chain[i], FindObjectInIDMapLocked(id)) << id;
        EXPECT_EQ(chain[i], m_Manager->LoadObject(id)) << id;
    }
    EXPECT_EQ(4, Object::FindAllDerivedObjects(SmallObject::kClassID, nullptr, false));

    // Destroyed on both sides of the limit: gone from the map, refused by the open file.
    DeleteObject(chain[0]);
    DeleteObject(chain[2]);
    EXPECT_EQ(nullptr, FindObjectInIDMap(first));
    EXPECT_EQ(nullptr, FindObjectInIDMapLocked(first + 4));
    EXPECT_EQ(chain[1], FindObjectInIDMap(first + 2));
    EXPECT_EQ(2, Object::FindAllDerivedObjects(SmallObject::kClassID, nullptr, false));
    EXPECT_EQ(nullptr, PPtr<SmallObject>(m_Manager->GetInstanceIDFromPathAndFileID("chain.assets", 1)).Dereference());

    // The rest go too and the file is unloaded: a new load gives every object again, now all above
    // the limit.
    DeleteObject(chain[1]);
    DeleteObject(chain[3]);
    EXPECT_EQ(0, Object::FindAllDerivedObjects(SmallObject::kClassID, nullptr, false));
    m_Manager->UnloadFile("chain.assets");
    const int32_t again = m_Manager->GetInstanceIDFromPathAndFileID("chain.assets", 1);
    EXPECT_GT(again, kSlotLimit);
    chain = loadChain(again);
    ASSERT_EQ(4u, chain.size());
    for (size_t i = 0; i < chain.size(); ++i)
    {
        EXPECT_EQ(101 + (int)i, chain[i]->m_Value);
        EXPECT_EQ(chain[i], FindObjectInIDMap(chain[i]->GetInstanceID()));
    }
}
