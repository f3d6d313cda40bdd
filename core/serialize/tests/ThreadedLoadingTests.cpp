#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <vector>

#include "core/serialize/PersistentManager.h"
#include "core/serialize/tests/SerializeTestSupport.h"
#include "foundation/Thread.h"

namespace
{
class ThreadedLoadingTest : public SerializeTest
{
protected:
    void TearDown() override
    {
        // Whatever a test left waiting is activated, so the common tear-down deletes it.
        m_Manager->IntegrateAllThreadedObjects();
        m_Manager->SetIntegrationClock(nullptr);
        SerializeTest::TearDown();
    }

    // SmallObjects with path IDs 1..count and value = path ID.
    const char* WriteCountedFile(const char* name, int count)
    {
        std::vector<std::pair<int32_t, int32_t>> objects;
        for (int i = 1; i <= count; ++i)
            objects.push_back({i, i});
        return WriteSmallFile(name, objects);
    }

    // The number of OnAfterLoad calls one integration pass made.
    size_t IntegratePass(float timeLimit)
    {
        const size_t before = SmallObject::AfterLoads().size();
        m_Manager->IntegrateThreadedObjects(timeLimit);
        return SmallObject::AfterLoads().size() - before;
    }
};

// The loading thread of the tests: reads a whole file, then waits for the main thread.
struct LoaderJob
{
    PersistentManager* manager;
    const char* path;
    bool readFile;
    LoadProgress progress;
    std::atomic<bool> read{false};

    static int Run(void* self)
    {
        LoaderJob& job = *(LoaderJob*)self;
        if (job.readFile)
            job.manager->LoadFileCompletelyThreaded(job.path, nullptr, nullptr, -1, false, job.progress);
        job.read = true;
        job.manager->AllowIntegrationAndWait();
        return 0;
    }
};

double g_FakeSeconds;
int g_ClockReadings;
// Every reading of the clock is one millisecond later than the one before.
double SteppingClock()
{
    ++g_ClockReadings;
    g_FakeSeconds += 0.001;
    return g_FakeSeconds;
}
}

TEST_F(ThreadedLoadingTest, ALoadingThreadReadsAThousandObjectsAndEachZeroBudgetPassActivatesExactlyOne)
{
    const int kCount = 1000;
    WriteCountedFile("level.assets", kCount);
    float progressOutput = -1.0f;
    LoaderJob job;
    job.manager = m_Manager;
    job.path = "level.assets";
    job.readFile = true;
    job.progress.output = &progressOutput;

    Thread loader;
    loader.Run(&LoaderJob::Run, &job);
    // Nothing is activated before the loading thread waits for it.
    size_t activated = 0;
    std::vector<size_t> passes;
    for (int guard = 0; guard < 1000000 && activated < (size_t)kCount; ++guard)
    {
        const size_t count = IntegratePass(0.0f);
        // Still reading after the pass means the pass ran before activation was allowed.
        if (!job.read)
        {
            EXPECT_EQ(0u, count) << "activated before the loading thread waited";
        }
        if (count == 0)
            Thread::Sleep(0.0005);
        else
            passes.push_back(count);
        activated += count;
    }
    loader.WaitForExit(false);

    EXPECT_EQ(std::vector<size_t>(kCount, 1), passes);
    EXPECT_FALSE(m_Manager->HasThreadedObjectsToIntegrate());
    EXPECT_FLOAT_EQ(1.0f, progressOutput);

    // Every object's threaded step ran on the loading thread, and activation (mode 3) followed the
    // read order: path-ID order, so ascending IDs.
    ASSERT_EQ((size_t)kCount, SmallObject::ThreadedLoads().size());
    for (const SmallObject::ThreadedLoad& load : SmallObject::ThreadedLoads())
    {
        ASSERT_FALSE(load.mainThread);
    }
    for (int i = 0; i < kCount; ++i)
    {
        const auto& awake = SmallObject::AfterLoads()[i];
        ASSERT_EQ(SmallObject::ThreadedLoads()[i].instanceID, awake.first);
        ASSERT_EQ(kDidLoadThreaded, awake.second);
        SmallObject* object = static_cast<SmallObject*>(FindObjectInIDMap(awake.first));
        ASSERT_NE(nullptr, object);
        ASSERT_EQ(i + 1, object->m_Value);
        ASSERT_TRUE(object->IsPersistent());
        if (i > 0)
        {
            ASSERT_LT(SmallObject::AfterLoads()[i - 1].first, awake.first);
        }
    }
}

TEST_F(ThreadedLoadingTest, ABudgetedPassStopsWithTheFirstObjectThatReachesTheLimit)
{
    WriteCountedFile("level.assets", 10);
    LoadProgress progress;
    ASSERT_FALSE(m_Manager->LoadFileCompletelyThreaded("level.assets", nullptr, nullptr, -1, false, progress));
    EXPECT_FLOAT_EQ(10.0f, progress.total);
    // Integration is allowed only while the loading thread waits.
    EXPECT_EQ(0u, IntegratePass(1000.0f));
    EXPECT_TRUE(m_Manager->HasThreadedObjectsToIntegrate());

    m_Manager->SetIntegrationClock(&SteppingClock);
    LoaderJob job;
    job.manager = m_Manager;
    job.readFile = false;
    Thread waiter;
    waiter.Run(&LoaderJob::Run, &job);
    // Each object takes a millisecond of the clock: a 2.5 ms budget is passed by the third.
    // A pass also ends, by design, after any object at which the loading thread holds the lock
    // (the main thread never waits for it), and when that happens depends on the two threads'
    // timing. Such a pass reads the clock once less: at its start and after each object but its
    // last. Every other pass must stop at exactly the third object (or the file's last).
    size_t remaining = 10;
    // The loading thread comes to its wait in its own time: the give-up after 60 s is a hang guard
    // only, and the count left then fails the test.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (m_Manager->HasThreadedObjectsToIntegrate() && std::chrono::steady_clock::now() < until)
    {
        const int readingsBefore = g_ClockReadings;
        const size_t count = IntegratePass(0.0025f);
        const int readings = g_ClockReadings - readingsBefore;
        if (count == 0)
        {
            Thread::Sleep(0.0005);
            continue;
        }
        ASSERT_LE(count, remaining);
        EXPECT_LE(count, 3u);
        if (readings == (int)count + 1)
        {
            EXPECT_EQ(std::min<size_t>(3, remaining), count) << "a pass the loading thread did not end";
        }
        else
        {
            EXPECT_EQ((int)count, readings) << "a pass the loading thread ended";
        }
        remaining -= count;
    }
    waiter.WaitForExit(false);
    EXPECT_EQ(0u, remaining);
}

TEST_F(ThreadedLoadingTest, AWholeFileLoadWithPreallocationUsesARangeAboveTheHighestID)
{
    WriteSmallFile("level.assets", {{1, 10}, {5, 50}});
    m_Manager->ReserveInitialInstanceIDs();
    const int32_t h = m_Manager->GetRemapper().GetHighestInstanceID();
    const int32_t pathIDs[2] = {1, 5};
    int32_t instanceIDs[2] = {0, 0};
    LoadProgress progress;
    progress.total = 2;
    ASSERT_FALSE(m_Manager->LoadFileCompletelyThreaded("level.assets", pathIDs, instanceIDs, 2, true, progress));

    EXPECT_EQ(h + 4, instanceIDs[0]);
    EXPECT_EQ(h + 12, instanceIDs[1]);
    // During the load the range answered for its IDs.
    ASSERT_EQ(2u, SmallObject::ThreadedLoads().size());
    EXPECT_EQ(1, SmallObject::ThreadedLoads()[0].pathID);
    EXPECT_EQ(5, SmallObject::ThreadedLoads()[1].pathID);
    // Afterwards the range is gone, its IDs never entered the maps, and new IDs follow it.
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(m_Manager->InstanceIDToSerializedObjectIdentifier(h + 12, identifier));
    EXPECT_EQ(-1, m_Manager->GetRemapper().GetPreallocatedFileIndex());
    EXPECT_EQ(0u, m_Manager->GetRemapper().GetMappedCount());
    EXPECT_EQ(h + 14, m_Manager->GetInstanceIDFromPathAndFileID("other.assets", 1));

    m_Manager->IntegrateAllThreadedObjects();
    for (int i = 0; i < 2; ++i)
    {
        SmallObject* object = static_cast<SmallObject*>(FindObjectInIDMap(instanceIDs[i]));
        ASSERT_NE(nullptr, object);
        EXPECT_FALSE(object->IsPersistent());
        EXPECT_EQ(pathIDs[i] * 10, object->m_Value);
    }
    EXPECT_EQ((std::vector<std::pair<int32_t, int>>{{h + 4, kDidLoadThreaded}, {h + 12, kDidLoadThreaded}}),
              SmallObject::AfterLoads());
}

TEST_F(ThreadedLoadingTest, APreallocatedRangeThatWouldNotFitFallsBackToTheRemapper)
{
    struct Case
    {
        const char* what;
        int32_t highest;
        std::vector<int32_t> pathIDs;
    };
    const Case cases[] = {
        {"path ID 0 would fall below the range", 10000, {0, 3}},
        {"a negative path ID would fall below the range", 20000, {-4, 3}},
        {"the range would wrap into negative IDs", INT32_MAX - 100, {1, 60}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        std::vector<std::pair<int32_t, int32_t>> objects;
        for (int32_t pathID : test.pathIDs)
            if (pathID != 0)  // files cannot hold path ID 0; the caller may still ask for it
                objects.push_back({pathID, pathID});
        const EngineString name = FormatString("file%d.assets", (int)(&test - cases));
        WriteSmallFile(name.c_str(), objects);
        m_Manager->GetRemapper().SetHighestInstanceID(test.highest);

        std::vector<int32_t> instanceIDs(test.pathIDs.size(), 0);
        LoadProgress progress;
        ASSERT_FALSE(m_Manager->LoadFileCompletelyThreaded(name, test.pathIDs.data(), instanceIDs.data(),
                                                           (int)test.pathIDs.size(), true, progress));
        m_Manager->IntegrateAllThreadedObjects();
        for (size_t i = 0; i < instanceIDs.size(); ++i)
        {
            EXPECT_EQ(test.highest + 2 * (int32_t)(i + 1), instanceIDs[i]);
            SerializedObjectIdentifier identifier;
            ASSERT_TRUE(m_Manager->InstanceIDToSerializedObjectIdentifier(instanceIDs[i], identifier));
            EXPECT_EQ(test.pathIDs[i], identifier.localIdentifierInFile);
            SmallObject* object = static_cast<SmallObject*>(FindObjectInIDMap(instanceIDs[i]));
            if (test.pathIDs[i] == 0)
                continue;
            ASSERT_NE(nullptr, object);
            EXPECT_TRUE(object->IsPersistent());
            EXPECT_EQ(test.pathIDs[i], object->m_Value);
        }
    }
}

TEST_F(ThreadedLoadingTest, AListLoadReadsOnlyIDsThatAreNeitherEmptyNorLoadedNorWaiting)
{
    WriteCountedFile("level.assets", 4);
    const int32_t loadedID = m_Manager->GetInstanceIDFromPathAndFileID("level.assets", 1);
    const int32_t waitingID = m_Manager->GetInstanceIDFromPathAndFileID("level.assets", 2);
    const int32_t readID = m_Manager->GetInstanceIDFromPathAndFileID("level.assets", 3);
    ASSERT_NE(nullptr, m_Manager->LoadObject(loadedID));
    Object* waiting = m_Manager->LoadObjectThreaded(waitingID);
    ASSERT_NE(nullptr, waiting);
    EXPECT_TRUE(m_Manager->IsThreadLoading(waitingID));
    SmallObject::ThreadedLoads().clear();

    const int32_t ids[5] = {loadedID, 0, readID, waitingID, 5000};
    float output = 0;
    LoadProgress progress;
    progress.output = &output;
    progress.total = 5;
    m_Manager->LoadObjectsThreaded(ids, 5, progress);

    ASSERT_EQ(1u, SmallObject::ThreadedLoads().size());
    EXPECT_EQ(readID, SmallObject::ThreadedLoads()[0].instanceID);
    EXPECT_FLOAT_EQ(5.0f, progress.done);
    EXPECT_FLOAT_EQ(1.0f, output);
    EXPECT_NE(nullptr, m_Manager->GetThreadLoadedObject(readID));
    EXPECT_EQ(nullptr, FindObjectInIDMap(readID));
    // The list load emptied the loading set; the waiting entry still answers.
    EXPECT_TRUE(m_Manager->IsThreadLoading(waitingID));
    EXPECT_EQ(waiting, m_Manager->GetThreadLoadedObject(waitingID));
}

TEST_F(ThreadedLoadingTest, AWaitingObjectIsReadOnceAndActivatedWhenTheMainThreadAsksForIt)
{
    WriteCountedFile("level.assets", 2);
    const int32_t id = m_Manager->GetInstanceIDFromPathAndFileID("level.assets", 2);
    EXPECT_EQ(nullptr, m_Manager->LoadObjectThreaded(5000));

    Object* object = m_Manager->LoadObjectThreaded(id);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(object, m_Manager->LoadObjectThreaded(id));
    EXPECT_EQ(1u, SmallObject::ThreadedLoads().size());
    EXPECT_EQ(nullptr, FindObjectInIDMap(id));
    EXPECT_TRUE(m_Manager->IsObjectAvailable(id));
    EXPECT_TRUE(SmallObject::AfterLoads().empty());

    // Dereferencing on the main thread activates it out of queue order, once.
    ConsoleCapture log;
    EXPECT_EQ(object, PPtr<SmallObject>(id).Dereference());
    EXPECT_EQ(object, FindObjectInIDMap(id));
    EXPECT_EQ(nullptr, m_Manager->GetThreadLoadedObject(id));
    EXPECT_FALSE(m_Manager->HasThreadedObjectsToIntegrate());
    EXPECT_EQ((std::vector<std::pair<int32_t, int>>{{id, kDidLoadThreaded}}), SmallObject::AfterLoads());
    EXPECT_EQ(1u, SmallObject::ThreadedLoads().size());
    EXPECT_EQ(0, log.MessageCount());
}

TEST_F(ThreadedLoadingTest, AFileThatCannotBeOpenedReadsNothing)
{
    LoadProgress progress;
    EXPECT_TRUE(m_Manager->LoadFileCompletelyThreaded("missing.assets", nullptr, nullptr, -1, true, progress));
    EXPECT_FLOAT_EQ(0.0f, progress.total);
    EXPECT_FALSE(m_Manager->HasThreadedObjectsToIntegrate());
    EXPECT_EQ(0, m_Manager->GetRemapper().GetHighestInstanceID());
}

TEST_F(ThreadedLoadingTest, LoadingAnIncompleteEntryReadsOnTheMainThreadAndDropsTheThreadedTwin)
{
    WriteCountedFile("level.assets", 1);
    const int32_t id = m_Manager->GetInstanceIDFromPathAndFileID("level.assets", 1);
    SmallObject::LoadSelfInThreadedStep() = true;
    ConsoleCapture log;
    Object* threaded = m_Manager->LoadObjectThreaded(id);
    ASSERT_NE(nullptr, threaded);
    EXPECT_TRUE(log.LoggedOnly(
        "Internal thread activation error. Activating object that has not been fully thread loaded."));

    // The load during the threaded step read its own object and activated it (mode 1).
    Object* loaded = SmallObject::LoadedInThreadedStep();
    ASSERT_NE(nullptr, loaded);
    EXPECT_NE(threaded, loaded);
    EXPECT_EQ(loaded, FindObjectInIDMap(id));
    EXPECT_EQ((std::vector<std::pair<int32_t, int>>{{id, kDidLoadFromDisk}}), SmallObject::AfterLoads());

    // Activating the queue drops the twin: the map keeps the main thread's object, woken once.
    m_Manager->IntegrateAllThreadedObjects();
    EXPECT_EQ(loaded, FindObjectInIDMap(id));
    EXPECT_FALSE(m_Manager->HasThreadedObjectsToIntegrate());
    EXPECT_EQ(1u, SmallObject::AfterLoads().size());
    EXPECT_EQ(1, log.MessageCount());
}
