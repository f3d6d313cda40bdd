/*
 * Tests the life of an object from creation to deletion: how it gets its instance ID, when the
 * global ID map holds it, what happens to its events, flags and managed counterpart, and how an ID
 * resolves when the map lacks it. The real map and counter are used, with fakes for the persistent
 * manager and the scripting link. Map, counter and the records of events and destroyed IDs are
 * shared by the whole process, so tests that expect exact run-time IDs or counts of all live
 * objects run in a fresh process, and others clear the records they read.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <thread>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/Object.h"
#include "core/PersistentObjects.h"
#include "core/ScriptingObjectLink.h"
#include "core/tests/TestClasses.h"
#include "foundation/FixedBlockPool.h"
#include "foundation/tests/FreshProcess.h"

namespace
{
// ID 0 asks the run-time counter for an ID; another value is kept as given. The mode decides about
// map and lock: the default enters the object into the map, the NoLock mode does so for a caller
// that already holds the object-map lock, and the FromNonMainThread mode leaves the object out
// until InsertIntoIDMapLocked.
Object* MakeTestObject(int32_t instanceID = 0, ObjectCreationMode mode = kCreateObjectDefault)
{
    return CreateObjectOfClass(TestObject::kClassID, instanceID, kMemBaseObject, mode);
}

// The query fills an array in temporary memory; the copy outlives that array and compares directly
// with a std::vector. Objects of derived classes are included.
std::vector<int32_t> AllIDs(int classID, bool sort)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindAllDerivedObjects(classID, &ids, sort);
    return std::vector<int32_t>(ids.begin(), ids.end());
}

// Records every call the object model makes of the persistent manager.
class FakePersistentManager : public PersistentObjectProvider
{
public:
    // Only loadableID gives an object, other IDs give null. The two load calls write to separate
    // lists, so a test can tell which path a lookup took.
    Object* LoadObject(int32_t instanceID) override
    {
        loads.push_back(instanceID);
        return instanceID == loadableID ? loadable : nullptr;
    }
    Object* LoadObjectThreaded(int32_t instanceID) override
    {
        threadedLoads.push_back(instanceID);
        return instanceID == loadableID ? loadable : nullptr;
    }
    bool IsObjectAvailable(int32_t instanceID) override { return instanceID == loadableID; }
    void ForgetObject(int32_t instanceID, bool destroyInFile) override
    {
        forgotten.push_back(instanceID);
        forgottenDestroyInFile = destroyInFile;
        // The object is still in the map while it is forgotten.
        stillMappedWhenForgotten = FindObjectInIDMap(instanceID) != nullptr;
    }

    int32_t loadableID = 0;
    Object* loadable = nullptr;
    std::vector<int32_t> loads, threadedLoads, forgotten;
    bool forgottenDestroyInFile = false;
    bool stillMappedWhenForgotten = false;
};

// Installs the provider for one scope and resets it to null even when a failed ASSERT leaves the
// test early. Declare it after the manager: it is then destroyed first, and the global pointer
// does not outlive the fake.
class ProviderScope
{
public:
    explicit ProviderScope(PersistentObjectProvider* provider) { SetPersistentObjectProvider(provider); }
    ~ProviderScope() { SetPersistentObjectProvider(nullptr); }
};

// A snapshot taken during the callback, because the object may be gone when the test looks.
// Afterwards the object pointer is only compared, not followed.
struct EventRecord
{
    int tag;
    Object* object;
    int kind;
    int32_t idDuringCall;
    // How many test objects had been destroyed when the event arrived; 0 places the event before
    // the destructor.
    size_t destroyedBefore;
};

// One list for the whole process, so a test clears it before it starts recording.
std::vector<EventRecord>& Events()
{
    static std::vector<EventRecord> events;
    return events;
}

// userData holds a small number in the pointer value itself and is never dereferenced.
void RecordEvent(void* userData, Object* object, int kind)
{
    Events().push_back({(int)(intptr_t)userData, object, kind, object->GetInstanceID(),
                        TestObject::DestroyedIDs().size()});
}

// Removes its own entry while the list is being invoked, so the walk must not depend on the entry
// whose callback is running. The same userData has to be passed, since an entry is matched by
// function and data together.
void RemoveSelf(void* userData, Object* object, int kind)
{
    object->RemoveEvent(&RemoveSelf, userData);
    RecordEvent(userData, object, kind);
}
}

TEST(Object, RuntimeIDsCountDownFromMinus12)
{
    // Exact IDs need an unused counter; in a shared process, earlier tests would have moved it.
    QUARN_TEST_IN_A_FRESH_PROCESS();
    Object* a = CreateObjectOfClass(18, 0, kMemBaseObject, kCreateObjectDefault);
    Object* b = MakeTestObject();
    // Mode 2: the caller holds the lock.
    LockObjectMap();
    Object* c = MakeTestObject(0, kCreateObjectDefaultNoLock);
    UnlockObjectMap();
    // One counter serves all classes and modes and goes down by 2 for each object.
    EXPECT_EQ(a->GetInstanceID(), -12);
    EXPECT_EQ(b->GetInstanceID(), -14);
    EXPECT_EQ(c->GetInstanceID(), -16);
    EXPECT_EQ(FindObjectInIDMap(-16), c);

    // Without this call the next ID would be -18; lowering makes it -10002.
    LowerRuntimeInstanceIDCounter();
    Object* d = MakeTestObject();
    EXPECT_EQ(d->GetInstanceID(), -10002);
    // Never raised again.
    LowerRuntimeInstanceIDCounter();
    Object* e = MakeTestObject();
    // Had the second call set the counter afresh, this would be -10002 again, which d already
    // holds.
    EXPECT_EQ(e->GetInstanceID(), -10004);

    for (Object* o : {a, b, c, d, e})
        DeleteObject(o);
}

TEST(Object, GivenIDsAreKeptAndEnteredAsTheModeSays)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    Object* fromFile = MakeTestObject(10002, kCreateObjectDefault);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->GetInstanceID(), 10002);
    EXPECT_EQ(fromFile->GetRegisteredClassID(), TestObject::kClassID);
    EXPECT_EQ(FindObjectInIDMap(10002), fromFile);
    // The calls ending in Locked are made here without holding the object-map lock, while creation
    // in the NoLock mode and ClearLoadedInstanceIDs run inside it.
    EXPECT_EQ(FindObjectInIDMapLocked(10002), fromFile);

    // Read on the loading thread: kept out of the map until it is activated.
    Object* threaded = MakeTestObject(10004, kCreateObjectFromNonMainThread);
    EXPECT_EQ(threaded->GetInstanceID(), 10004);
    EXPECT_EQ(threaded->GetRegisteredClassID(), TestObject::kClassID);
    EXPECT_EQ(FindObjectInIDMap(10004), nullptr);
    Object::InsertIntoIDMapLocked(threaded);
    EXPECT_EQ(FindObjectInIDMap(10004), threaded);

    LockObjectMap();
    Object* underLock = MakeTestObject(10006, kCreateObjectDefaultNoLock);
    UnlockObjectMap();
    EXPECT_EQ(FindObjectInIDMap(10006), underLock);

    // Given IDs do not move the run-time counter.
    Object* runtime = MakeTestObject();
    EXPECT_EQ(runtime->GetInstanceID(), -12);

    for (Object* o : {fromFile, threaded, underLock, runtime})
        DeleteObject(o);
}

TEST(Object, ThreadsCreatingObjectsAtOnceGetDistinctRegisteredIDs)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    // The object-map lock guards the counter and the map for every creator.
    constexpr int kThreads = 4;
    constexpr int kEach = 2000;
    // Each thread pushes only into its own inner vector and the outer one does not grow after
    // this, so the recording needs no lock of its own.
    std::vector<std::vector<Object*>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kEach; ++i)
                made[t].push_back(MakeTestObject());
        });
    for (std::thread& thread : threads)
        thread.join();

    // Sorted upwards, the lowest ID comes first: with 4 * 2000 = 8000 objects, ids[0] is -12 - 2 *
    // 7999 = -16010 and ids[7999] is -12. A skipped or repeated ID would break the sequence.
    std::vector<int32_t> ids = AllIDs(TestObject::kClassID, true);
    ASSERT_EQ(ids.size(), (size_t)(kThreads * kEach));
    // Every run-time ID from -12 down, each once.
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], -12 - 2 * (int32_t)(ids.size() - 1 - i));
    for (const std::vector<Object*>& objects : made)
        for (Object* object : objects)
        {
            EXPECT_EQ(FindObjectInIDMap(object->GetInstanceID()), object);
            DeleteObject(object);
        }
    EXPECT_EQ(Object::FindAllDerivedObjects(0, nullptr, false), 0);
}

TEST(Object, InsertUnderAPresentIDKeepsTheFirstObject)
{
    Object* first = MakeTestObject(20000);
    // Created outside the map, as the map can hold just one object per ID. The insert below finds
    // 20000 taken and leaves second out without replacing first.
    Object* second = MakeTestObject(20000, kCreateObjectFromNonMainThread);
    Object::InsertIntoIDMapLocked(second);
    EXPECT_EQ(FindObjectInIDMap(20000), first);

    // Deleting the object that never got in leaves the first one mapped.
    DeleteObject(second);
    // Erasing by ID alone would drop the entry of first here, leaving it alive but not findable,
    // so the stored pointer has to match as well.
    EXPECT_EQ(FindObjectInIDMap(20000), first);
    DeleteObject(first);
    EXPECT_EQ(FindObjectInIDMap(20000), nullptr);
}

TEST(Object, MapFindsForgetsAndReportsObjects)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    // The run-time IDs come out as -12 for runtimeA, -14 for derived and -16 for plain; the given
    // IDs 30 and 4 are created out of order, which the sorted queries must put right.
    Object* runtimeA = MakeTestObject();
    Object* derived = CreateObjectOfClass(DerivedTestObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    Object* plain = CreateObjectOfClass(18, 0, kMemBaseObject, kCreateObjectDefault);
    Object* fromFile = MakeTestObject(30);
    Object* fromFile2 = MakeTestObject(4);

    // An absent ID gives null. Run-time IDs start at -12, so -1 and -2 are never handed out by the
    // counter.
    EXPECT_EQ(FindObjectInIDMap(0), nullptr);
    EXPECT_EQ(FindObjectInIDMap(-1), nullptr);
    EXPECT_EQ(FindObjectInIDMap(-2), nullptr);
    EXPECT_EQ(FindObjectInIDMap(12345678), nullptr);
    EXPECT_EQ(FindObjectInIDMap(derived->GetInstanceID()), derived);

    // Class 0 counts every live object; sorting puts negative IDs first.
    EXPECT_EQ(Object::FindAllDerivedObjects(0, nullptr, false), 5);
    EXPECT_EQ(AllIDs(0, true), (std::vector<int32_t>{-16, -14, -12, 4, 30}));
    // The derived object at -14 counts as a TestObject; the class 18 object at -16 does not.
    EXPECT_EQ(AllIDs(TestObject::kClassID, true), (std::vector<int32_t>{-14, -12, 4, 30}));
    EXPECT_EQ(AllIDs(DerivedTestObject::kClassID, true), (std::vector<int32_t>{-14}));
    // With a null array the query only counts, and no live object belongs to class 2 or a class
    // derived from it.
    EXPECT_EQ(Object::FindAllDerivedObjects(2, nullptr, false), 0);

    dynamic_array<Object*> pointers(kMemTempAlloc);
    // All five objects match class 18, so the test classes derive from it. The pointers are sorted
    // by instance ID, not by address: -16, -14, -12, 4, 30.
    EXPECT_EQ(Object::FindAllDerivedObjectPointers(18, &pointers, true), 5);
    EXPECT_EQ(std::vector<Object*>(pointers.begin(), pointers.end()),
              (std::vector<Object*>{plain, derived, runtimeA, fromFile2, fromFile}));

    // A deleted object's ID resolves to none and the queries forget it.
    const int32_t deletedID = derived->GetInstanceID();
    DeleteObject(derived);
    EXPECT_EQ(FindObjectInIDMap(deletedID), nullptr);
    EXPECT_FALSE(IsObjectAvailable(deletedID));
    EXPECT_EQ(ResolveInstanceIDThreadSafe(deletedID), nullptr);
    EXPECT_EQ(AllIDs(0, true), (std::vector<int32_t>{-16, -12, 4, 30}));

    for (Object* o : {runtimeA, plain, fromFile, fromFile2})
        DeleteObject(o);
    EXPECT_EQ(Object::FindAllDerivedObjects(0, nullptr, false), 0);
}

TEST(Object, MapAnswersLikeAPlainModelOverRandomInsertsTwinsAndDeletes)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    // IDs in and around the ranges the map answers from its presence bits (0 to 2^24 - 1, in
    // chunks of 2^16 IDs) and outside them (negative, at and above 2^24), each created, twinned
    // and deleted in random order; every answer must be the model's.
    std::mt19937 random(20261218);
    std::vector<int32_t> pool;
    // The values sit on both sides of the edges: 65534 and 65536 fall into neighbouring chunks,
    // and 16777214 is the last even ID below 2^24 = 16777216. The final value is the lowest
    // int32_t, written as a subtraction because 2147483648 does not fit an int.
    for (int32_t id : {2, 4, 62, 64, 65534, 65536, 65538, 131072, 10002, 16777214, 16777216, 16777218, 2147483646,
                       -3, -20000, -65536, -2147483647 - 1})
        pool.push_back(id);
    // Up to 300000 the IDs spread over the first five chunks, as 300000 / 65536 is about 4.6. A
    // value drawn twice merely makes that ID come up more often.
    std::uniform_int_distribution<int32_t> anyLow(1, 300000);
    for (int i = 0; i < 200; ++i)
        pool.push_back(anyLow(random));

    // mapped is what the map should hold, one object per ID; live lists each object not yet
    // deleted, including those the map refused. When the mapped object is deleted, no remaining
    // twin takes its place: the ID resolves to none until another object is entered.
    std::map<int32_t, Object*> mapped;
    std::map<int32_t, std::vector<Object*>> live;
    auto check = [&](int32_t id) {
        auto found = mapped.find(id);
        Object* expected = found != mapped.end() ? found->second : nullptr;
        EXPECT_EQ(FindObjectInIDMap(id), expected) << id;
        EXPECT_EQ(FindObjectInIDMapLocked(id), expected) << id;
    };
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    std::uniform_int_distribution<int> action(0, 9);
    for (int step = 0; step < 6000; ++step)
    {
        const int32_t id = pool[pick(random)];
        const int what = action(random);
        std::vector<Object*>& objects = live[id];
        // Of the ten action values, 0 to 4 create, 5 and 6 make a twin, and 7 to 9 delete if the
        // ID has an object left.
        if (what < 5)
        {
            Object* object = MakeTestObject(id);
            ASSERT_NE(object, nullptr);
            objects.push_back(object);
            // emplace keeps an existing entry, just as the map must: an object created under a
            // taken ID lives on unmapped, even in the default mode.
            mapped.emplace(id, object);
        }
        else if (what < 7)
        {
            // Read beside the map, then entered: it stays out while another object holds the ID.
            Object* twin = MakeTestObject(id, kCreateObjectFromNonMainThread);
            objects.push_back(twin);
            Object::InsertIntoIDMapLocked(twin);
            mapped.emplace(id, twin);
        }
        else if (!objects.empty())
        {
            std::uniform_int_distribution<size_t> which(0, objects.size() - 1);
            const size_t index = which(random);
            Object* object = objects[index];
            objects.erase(objects.begin() + index);
            // The entry goes only when this very object holds it; deleting an unmapped twin must
            // leave the map unchanged.
            auto found = mapped.find(id);
            if (found != mapped.end() && found->second == object)
                mapped.erase(found);
            DeleteObject(object);
        }
        check(id);
        // A second, random ID is checked to catch a step that disturbed an entry it should not
        // touch.
        check(pool[pick(random)]);
        if (step % 500 == 0)
        {
            // The batch form zeroes exactly the IDs the map holds.
            std::vector<int32_t> ids(pool.begin(), pool.end());
            LockObjectMap();
            ClearLoadedInstanceIDs(ids.data(), (int)ids.size());
            UnlockObjectMap();
            for (size_t i = 0; i < pool.size(); ++i)
                EXPECT_EQ(ids[i], mapped.count(pool[i]) != 0 ? 0 : pool[i]) << pool[i];
        }
    }
    for (int32_t id : pool)
        check(id);
    // The count equals the mapped IDs and not the live objects, because the query does not see
    // twins left out of the map.
    EXPECT_EQ(Object::FindAllDerivedObjects(0, nullptr, false), (int)mapped.size());
    // Deleting by way of live also reaches the objects the map never held.
    for (auto& entry : live)
        for (Object* object : entry.second)
            DeleteObject(object);
    for (int32_t id : pool)
        EXPECT_EQ(FindObjectInIDMap(id), nullptr) << id;
}

TEST(Object, DeletingFiresEventsNewestFirstThenTheIDResolvesToNone)
{
    Events().clear();
    TestObject::DestroyedIDs().clear();
    Object* object = MakeTestObject();
    const int32_t id = object->GetInstanceID();
    object->AddEvent(&RecordEvent, (void*)1);
    object->AddEvent(&RecordEvent, (void*)2);
    // New entries go to the front, so the calls run 3, 2, 1. The first one called removes itself,
    // and the other two must still be reached.
    object->AddEvent(&RemoveSelf, (void*)3);

    DeleteObject(object);

    ASSERT_EQ(Events().size(), 3u);
    const int expectedTags[] = {3, 2, 1};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Events()[i].tag, expectedTags[i]);
        EXPECT_EQ(Events()[i].object, object);
        EXPECT_EQ(Events()[i].kind, kObjectEventWillDestroy);
        EXPECT_EQ(Events()[i].idDuringCall, id);
        EXPECT_EQ(Events()[i].destroyedBefore, 0u);  // before the destructor
    }
    EXPECT_EQ(TestObject::DestroyedIDs(), std::vector<int>{0});  // unregistered before destruction
    EXPECT_EQ(FindObjectInIDMap(id), nullptr);
    EXPECT_EQ(ResolveInstanceIDThreadSafe(id), nullptr);
}

TEST(Object, EventListsAddRemoveAndInvoke)
{
    Events().clear();
    Object* object = MakeTestObject();
    object->AddEvent(&RecordEvent, (void*)1);
    object->AddEvent(&RecordEvent, (void*)2);
    object->AddEvent(&RecordEvent, (void*)1);  // duplicates are allowed
    EXPECT_TRUE(object->HasEvent(&RecordEvent, (void*)2));
    EXPECT_FALSE(object->HasEvent(&RecordEvent, (void*)9));
    EXPECT_FALSE(object->HasEvent(&RemoveSelf, (void*)1));

    // Removes only the first (newest) match.
    object->RemoveEvent(&RecordEvent, (void*)1);
    // From newest to oldest the list was 1, 2, 1 and is now 2, 1, so tag 1 is still found.
    EXPECT_TRUE(object->HasEvent(&RecordEvent, (void*)1));
    object->RemoveEvent(&RecordEvent, (void*)9);  // no match: nothing changes

    object->AddEvent(&RemoveSelf, (void*)5);
    object->InvokeEvent(kObjectEventBecameVisible);
    object->InvokeEvent(kObjectEventAnimatorBindingsCleared);
    // The first invocation calls 5, 2 and 1; the second calls only 2 and 1, which makes five
    // records.
    ASSERT_EQ(Events().size(), 5u);
    EXPECT_EQ(Events()[0].tag, 5);
    EXPECT_EQ(Events()[1].tag, 2);
    EXPECT_EQ(Events()[2].tag, 1);
    EXPECT_EQ(Events()[0].kind, kObjectEventBecameVisible);
    // The self-removing entry is gone for the second call.
    EXPECT_EQ(Events()[3].tag, 2);
    EXPECT_EQ(Events()[4].tag, 1);
    EXPECT_EQ(Events()[4].kind, kObjectEventAnimatorBindingsCleared);
    EXPECT_FALSE(object->HasEvent(&RemoveSelf, (void*)5));

    // Entries come from the "EventManager" pool, go back to it and can be taken again many times over.
    ASSERT_NE(GetObjectEventPool(), nullptr);
    EXPECT_EQ(GetObjectEventPool()->GetBlockSize(), (int)sizeof(ObjectEvent));
    EXPECT_EQ(GetObjectEventPool()->GetBubbleSize(), 4096u);
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 1000; ++i)
            object->AddEvent(&RecordEvent, (void*)(intptr_t)(100 + i));
        // Removal starts with the oldest of the 1000 entries, so matches are taken from deep
        // inside the list and not just from its front.
        for (int i = 0; i < 1000; ++i)
            object->RemoveEvent(&RecordEvent, (void*)(intptr_t)(100 + i));
    }
    EXPECT_TRUE(object->HasEvent(&RecordEvent, (void*)2));
    EXPECT_FALSE(object->HasEvent(&RecordEvent, (void*)100));
    // From here one entry is taken and given back at a time, so the freed blocks suffice and the
    // pool must not grow.
    const size_t bubbles = GetObjectEventPool()->GetBubbleCount();
    for (int i = 0; i < 1000; ++i)
    {
        object->AddEvent(&RecordEvent, (void*)(intptr_t)(100 + i));
        object->RemoveEvent(&RecordEvent, (void*)(intptr_t)(100 + i));
    }
    EXPECT_EQ(GetObjectEventPool()->GetBubbleCount(), bubbles);
    DeleteObject(object);
}

TEST(Object, PackedWordHoldsLabelHideFlagsPersistenceAndClass)
{
    Object* object = CreateObjectOfClass(DerivedTestObject::kClassID, 0, kMemRenderer, kCreateObjectDefault);
    EXPECT_EQ(object->GetMemoryLabel(), kMemRenderer);
    EXPECT_TRUE(object->IsAllocatorOwned());  // the label's allocator made it
    EXPECT_EQ(object->GetHideFlags(), 0);
    EXPECT_FALSE(object->IsPersistent());
    object->SetHideFlags(13);
    object->SetIsPersistent(true);
    EXPECT_EQ(object->GetHideFlags(), 13);
    EXPECT_TRUE(object->IsPersistent());
    object->SetHideFlags(0x1f2);  // only four bits are kept
    // 0x1f2 & 0xf is 2. The five higher bits must be dropped, not spill into the fields sharing
    // the word; label and class are read again below.
    EXPECT_EQ(object->GetHideFlags(), 2);
    object->SetIsPersistent(false);
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_EQ(object->GetMemoryLabel(), kMemRenderer);
    EXPECT_EQ(object->GetRegisteredClassID(), DerivedTestObject::kClassID);
    EXPECT_STREQ(object->GetClassName(), "DerivedTestObject");
    EXPECT_STREQ(object->GetName(), "");
    DeleteObject(object);
}

TEST(Object, DeletingAPersistentObjectForgetsItInThePersistentManagerFirst)
{
    FakePersistentManager manager;
    ProviderScope scope(&manager);

    Object* persistent = MakeTestObject(40);
    persistent->SetIsPersistent(true);
    // The manager is told first, with destroyInFile true, and only then does the ID leave the map,
    // so the manager can still look the object up.
    DeleteObject(persistent);
    EXPECT_EQ(manager.forgotten, std::vector<int32_t>{40});
    EXPECT_TRUE(manager.forgottenDestroyInFile);
    EXPECT_TRUE(manager.stillMappedWhenForgotten);
    EXPECT_EQ(FindObjectInIDMap(40), nullptr);

    // Not persistent, or deleted through the non-persistent path: not forgotten.
    Object* plain = MakeTestObject(42);
    DeleteObject(plain);
    Object* marked = MakeTestObject(44);
    marked->SetIsPersistent(true);
    // This path skips the manager even though the persistent flag is set, but it still takes the
    // ID out of the map.
    DeleteNonPersistentObject(marked);
    EXPECT_EQ(manager.forgotten, std::vector<int32_t>{40});
    EXPECT_EQ(FindObjectInIDMap(44), nullptr);

    // Both deletes accept null and do nothing.
    DeleteObject(nullptr);
    DeleteNonPersistentObject(nullptr);
    EXPECT_EQ(manager.forgotten.size(), 1u);
}

TEST(Object, ResolvingLoadsWhatTheMapLacks)
{
    // Without a persistent manager only the map answers.
    EXPECT_EQ(ResolveInstanceIDThreadSafe(50), nullptr);
    EXPECT_FALSE(IsObjectAvailable(50));

    FakePersistentManager manager;
    ProviderScope scope(&manager);
    // Kept out of the map, so looking up 52 misses there and has to go to the manager.
    Object* loadable = MakeTestObject(52, kCreateObjectFromNonMainThread);
    manager.loadableID = 52;
    manager.loadable = loadable;
    Object* mapped = MakeTestObject(54);

    // Main thread: the map first, then a load.
    EXPECT_EQ(ResolveInstanceIDThreadSafe(54), mapped);
    EXPECT_EQ(ResolveInstanceIDThreadSafe(52), loadable);
    EXPECT_EQ(ResolveInstanceIDThreadSafe(56), nullptr);
    // 54 is missing from the list because the map answered it. 56 did reach the manager and got
    // null.
    EXPECT_EQ(manager.loads, (std::vector<int32_t>{52, 56}));
    EXPECT_TRUE(manager.threadedLoads.empty());

    // Any other thread: the map under the lock, then a threaded load.
    Object* fromThreadMapped = nullptr;
    Object* fromThreadLoaded = nullptr;
    std::thread worker([&] {
        fromThreadMapped = ResolveInstanceIDThreadSafe(54);
        fromThreadLoaded = ResolveInstanceIDThreadSafe(52);
    });
    // The results may be read only after the join, as the worker writes these locals without a
    // lock.
    worker.join();
    EXPECT_EQ(fromThreadMapped, mapped);
    EXPECT_EQ(fromThreadLoaded, loadable);
    EXPECT_EQ(manager.threadedLoads, std::vector<int32_t>{52});

    // An ID counts as available when the map holds it, like 54, or when the manager can supply it,
    // like 52; asking loads nothing.
    EXPECT_TRUE(IsObjectAvailable(54));
    EXPECT_TRUE(IsObjectAvailable(52));
    EXPECT_FALSE(IsObjectAvailable(56));
    EXPECT_FALSE(IsObjectAvailable(0));

    DeleteObject(mapped);
    // The fake returned this object without entering it into the map, so there is no entry to
    // remove.
    DeleteObjectMemoryOnly(loadable);
}

TEST(Object, ClearLoadedInstanceIDsZeroesTheIDsInTheMap)
{
    Object* a = MakeTestObject(60);
    Object* b = MakeTestObject();
    // 60 and the ID of b are in the map and become 0. 62, 64 and -1 are not and stay as they are,
    // so the nonzero values left are those the map lacks.
    int32_t ids[] = {60, 62, b->GetInstanceID(), 0, -1, 64};
    LockObjectMap();
    ClearLoadedInstanceIDs(ids, 6);
    UnlockObjectMap();
    EXPECT_EQ(std::vector<int32_t>(ids, ids + 6), (std::vector<int32_t>{0, 62, 0, 0, -1, 64}));
    DeleteObject(a);
    DeleteObject(b);
}

TEST(Object, BatchUnloadUnregistersThenFreesMemoryOnly)
{
    TestObject::DestroyedIDs().clear();
    Object* a = MakeTestObject(70);
    Object* b = MakeTestObject(72);
    LockObjectMap();
    for (Object* o : {a, b})
    {
        // Unregistering must come first: DeleteObjectMemoryOnly leaves the map alone, so the other
        // order would leave an entry pointing at freed memory. One lock covers the whole batch.
        o->UnregisterFromIDMap();
        DeleteObjectMemoryOnly(o);
    }
    UnlockObjectMap();
    EXPECT_EQ(FindObjectInIDMap(70), nullptr);
    EXPECT_EQ(FindObjectInIDMap(72), nullptr);
    // Unregistering had already reset each object's ID to 0 when its destructor recorded it.
    EXPECT_EQ(TestObject::DestroyedIDs(), (std::vector<int>{0, 0}));

    // Memory only: the map entry of an object deleted that way is left alone.
    Object* c = MakeTestObject(74);
    Object* keeper = MakeTestObject(74, kCreateObjectFromNonMainThread);
    DeleteObjectMemoryOnly(keeper);
    EXPECT_EQ(FindObjectInIDMap(74), c);
    DeleteObject(c);
}

namespace
{
// Plays the managed object, reduced to its pointer back to the native one.
struct FakeScriptingObject
{
    Object* native;
};

// Gives out the fixed handle 77 and notes each free, so the test can follow one handle from
// creation to release.
class FakeScriptingLink : public ScriptingObjectLink
{
public:
    uint32_t GCHandleNew(ScriptingObjectPtr object) override
    {
        ++created;
        return 77;
    }
    void GCHandleFree(uint32_t handle) override { freed.push_back(handle); }
    void SetNativePointer(ScriptingObjectPtr object, Object* native) override
    {
        reinterpret_cast<FakeScriptingObject*>(object)->native = native;
    }

    int created = 0;
    std::vector<uint32_t> freed;
};
}

TEST(Object, ManagedCounterpartIsPinnedAndDetachedOnDestruction)
{
    FakeScriptingLink link;
    SetScriptingObjectLink(&link);
    FakeScriptingObject managed;
    Object* object = MakeTestObject();
    // Set by hand, so the null seen after deletion can only have come through the link's
    // SetNativePointer.
    managed.native = object;

    // Storing the counterpart takes a GC handle through the link and keeps it in the object.
    object->SetCachedScriptingObject(reinterpret_cast<ScriptingObjectPtr>(&managed));
    EXPECT_EQ(object->GetScriptingGCHandle(), 77u);
    EXPECT_EQ(object->GetCachedScriptingObject(), reinterpret_cast<ScriptingObjectPtr>(&managed));
    EXPECT_EQ(link.created, 1);

    // Deletion clears the pointer on the managed side, so that side does not keep the address of a
    // deleted object, and then the handle is found freed exactly once.
    DeleteObject(object);
    EXPECT_EQ(managed.native, nullptr);
    EXPECT_EQ(link.freed, std::vector<uint32_t>{77});

    // Clearing an object that holds nothing frees nothing.
    Object* bare = MakeTestObject();
    // Without a handle, neither this call nor the deletion reaches GCHandleFree; the one entry in
    // freed is from the first object.
    bare->SetCachedScriptingObject(nullptr);
    DeleteObject(bare);
    EXPECT_EQ(link.freed.size(), 1u);
    // The link is a local of this test, so the global pointer to it has to be reset before it goes
    // out of scope.
    SetScriptingObjectLink(nullptr);
}

