/*
 * Exercises the PreloadManager queue, its preload thread and the main-thread steps that integrate
 * finished work. TestOperation stands in for a load and writes what happens to it into a Journal
 * shared by both threads; the tests then compare the order of events. An operation starts with its
 * creator's reference and gains one while queued, so each test releases its own when it has
 * finished looking. The manager is released in TearDown, while the journal that operations write
 * to on deletion still exists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "core/GameObject.h"
#include "foundation/tests/WaitUntil.h"
#include "player/PreloadManager.h"
#include "player/tests/FakeLevelPersistence.h"

namespace
{
// Everything the operations of a test did, in order, from either thread.
class Journal
{
public:
    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Events.push_back(event);
    }
    // Returns a copy made under the lock, so a test can walk the events while the preload thread
    // goes on adding.
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Events;
    }

private:
    std::mutex m_Mutex;
    std::vector<std::string> m_Events;
};

// With integrate set, Perform leaves the operation unfinished and IntegrateMainThread completes
// it; without it, Perform completes it on the preload thread. Fields that are not atomic have to
// be set before the operation is queued.
class TestOperation : public PreloadManagerOperation
{
public:
    TestOperation(Journal& journal, const std::string& name, int priority = 0, bool integrate = false)
        : m_Journal(journal), m_Name(name), m_Priority(priority), m_Integrate(integrate)
    {
    }
    // The entry marks the moment the last reference went, so the journal must outlive every
    // operation.
    ~TestOperation() override { m_Journal.Add(m_Name + ".deleted"); }

    bool IsDone() override { return m_Done; }
    float GetProgress() override { return m_Done ? 1.0f : 0.0f; }
    int GetPriority() override { return m_Priority; }
    // The manager asks only while the operation awaits its integration: the count tells the test
    // that a step found it there.
    bool GetAllowSceneActivation() override
    {
        // Counted on every call, even when the answer is no, so a test can wait for a number of
        // refused steps.
        ++activationAsked;
        return m_Allow;
    }
    void SetAllowSceneActivation(bool allow) override { m_Allow = allow; }
    void Perform() override
    {
        m_Journal.Add(m_Name + ".perform");
        // Holds the preload thread inside this operation, with started telling the test that it
        // got there. The test must set released, or the thread never leaves the loop.
        if (blockUntilReleased)
        {
            started = true;
            while (!released)
                Thread::Sleep(0.001);
        }
        if (!m_Integrate)
            m_Done = true;
    }
    void IntegrateMainThread() override
    {
        m_Journal.Add(m_Name + ".integrate");
        m_Done = true;
    }
    bool HasIntegrateMainThread() override { return m_Integrate; }
    bool MustCompleteNextFrame() override { return mustComplete; }

    // Attaches the journal's callback and clean-up, naming this operation.
    void Watch(Object* target)
    {
        // The watcher lives inside the operation, so the pointer handed over as user data stays
        // valid as long as the operation does.
        m_Watch = {&m_Journal, m_Name};
        SetCoroutineCallback(&OnFinished, target, &m_Watch, &OnCleanup);
    }

    bool mustComplete = false;
    bool blockUntilReleased = false;
    std::atomic<int> activationAsked{0};
    std::atomic<bool> started{false};
    std::atomic<bool> released{false};

private:
    // The static callbacks receive just a void pointer, so the journal and the name travel
    // together in this struct.
    struct Watcher
    {
        Journal* journal;
        std::string name;
    };
    static void OnFinished(Object*, void* userData)
    {
        Watcher* watcher = static_cast<Watcher*>(userData);
        watcher->journal->Add(watcher->name + ".callback");
    }
    static void OnCleanup(void* userData)
    {
        Watcher* watcher = static_cast<Watcher*>(userData);
        watcher->journal->Add(watcher->name + ".cleanup");
    }

    Journal& m_Journal;
    std::string m_Name;
    int m_Priority;
    bool m_Integrate;
    // Atomic because it may be set on the preload thread while the test polls IsDone on the main
    // thread.
    std::atomic<bool> m_Done{false};
    std::atomic<bool> m_Allow{true};
    Watcher m_Watch;
};

class PreloadManagerTest : public ::testing::Test
{
protected:
    // Runs before the fixture's members are destroyed, so operations deleted with the manager can
    // still write to m_Journal.
    void TearDown() override { ReleasePreloadManager(); }

    // Runs unforced steps until the operation is done (each step sleeps a little while the preload
    // thread works).
    void StepUntilDone(AsyncOperation& operation)
    {
        // The caller must hold a reference, since the operation is asked again after the manager
        // may have dropped its own. Waiting for IsLoading too matters because IsDone can turn true
        // on the preload thread before the manager has finished with the operation.
        while (!operation.IsDone() || GetPreloadManager().IsLoading())
        {
            GetPreloadManager().UpdateStep(false);
            Thread::Sleep(0.001);
        }
        // One more pass once nothing is loading, so the main-thread work that follows an
        // operation's end is over before the test looks.
        GetPreloadManager().UpdateStep(false);
    }

    // Runs unforced steps until `steps` of them found the operation awaiting its integration and
    // asked whether it may activate. The preload thread gets there in its own time.
    void StepWhileAwaiting(TestOperation& operation, int steps)
    {
        // Counts refusals instead of steps or time, because steps taken before the preload thread
        // has finished Perform do not ask.
        WaitUntil([&] { return operation.activationAsked.load() >= steps; },
                  [] { GetPreloadManager().UpdateStep(false); });
    }

    FakeLevelPersistence m_Persistence;
    Journal m_Journal;
};

std::vector<std::string> Only(const std::vector<std::string>& events, const std::string& suffix)
{
    std::vector<std::string> out;
    // The length test has to come first: for "upload" and the suffix ".perform", 6 - 8 would wrap
    // to a huge unsigned position and compare would throw.
    for (const std::string& e : events)
        if (e.size() >= suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(e);
    return out;
}
}

TEST(PreloadManager, IntegrationBudgetFollowsThreadPriority)
{
    // Priorities 0, 1, 2 and 4 have budgets of their own, in seconds; 3 and -1 are not known
    // values and get the 0.004 of priority 1.
    const std::pair<int, float> cases[] = {{0, 0.002f}, {1, 0.004f}, {2, 0.010f}, {4, 0.050f}, {3, 0.004f}, {-1, 0.004f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(IntegrationBudgetForPriority(c.first), c.second) << c.first;
}

TEST_F(PreloadManagerTest, HigherPriorityRunsFirstAndEqualPrioritiesKeepQueueOrder)
{
    PreloadManager& manager = GetPreloadManager();
    TestOperation* operations[] = {new TestOperation(m_Journal, "a", 0), new TestOperation(m_Journal, "b", 4),
                                   new TestOperation(m_Journal, "c", 0), new TestOperation(m_Journal, "d", 4)};
    for (TestOperation* operation : operations)
        manager.AddToQueue(operation);
    // All four are queued before the first step, so the choice is made among the whole set: b and
    // d with priority 4, then a and c with 0, each pair in the order it was added.
    manager.WaitForAllOperations();
    EXPECT_EQ(Only(m_Journal.Events(), ".perform"),
              (std::vector<std::string>{"b.perform", "d.perform", "a.perform", "c.perform"}));
    for (TestOperation* operation : operations)
    {
        EXPECT_TRUE(operation->IsDone());
        operation->Release();
    }
    // Deletion needs both references gone; after the test's releases, this step leaves the manager
    // no reason to keep its own.
    manager.UpdateStep(false);
    EXPECT_EQ(Only(m_Journal.Events(), ".deleted").size(), 4u);
}

TEST_F(PreloadManagerTest, MustCompleteNextFrameMakesTheFrameStepWaitForTheQueue)
{
    PreloadManager& manager = GetPreloadManager();
    TestOperation* first = new TestOperation(m_Journal, "first", 0, true);
    TestOperation* urgent = new TestOperation(m_Journal, "urgent", 0, true);
    // The flag is on the second operation, and with equal priorities the first stands ahead of it,
    // so the frame step has to complete both.
    urgent->mustComplete = true;
    manager.AddToQueue(first);
    manager.AddToQueue(urgent);
    // A single call must be enough here, unlike the polling loops of the other tests.
    manager.UpdateMainThread();
    EXPECT_FALSE(manager.IsLoading());
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_EQ(Only(m_Journal.Events(), ".integrate"),
              (std::vector<std::string>{"first.integrate", "urgent.integrate"}));
    first->Release();
    urgent->Release();
}

TEST_F(PreloadManagerTest, IntegrationWaitsForSceneActivationUnlessSomethingWaitsForAll)
{
    PreloadManager& manager = GetPreloadManager();
    TestOperation* operation = new TestOperation(m_Journal, "held", 0, true);
    operation->SetAllowSceneActivation(false);
    manager.AddToQueue(operation);
    // Frame steps leave it awaiting integration, the preload thread blocked: twenty steps that
    // found it there integrate nothing.
    StepWhileAwaiting(*operation, 20);
    // An exact count also shows that one step asks no more than once.
    EXPECT_EQ(operation->activationAsked.load(), 20);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_TRUE(manager.IsLoading());
    EXPECT_EQ(Only(m_Journal.Events(), ".integrate").size(), 0u);

    // Waiting for everything integrates it instead of spinning forever.
    manager.WaitForAllOperations();
    // Activation is still forbidden at this point, so the operation can be done only because
    // waiting for all overrides the refusal.
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FALSE(manager.IsLoading());
    operation->Release();
}

TEST_F(PreloadManagerTest, AllowingSceneActivationLetsTheFrameStepIntegrate)
{
    PreloadManager& manager = GetPreloadManager();
    TestOperation* operation = new TestOperation(m_Journal, "held", 0, true);
    operation->SetAllowSceneActivation(false);
    manager.AddToQueue(operation);
    StepWhileAwaiting(*operation, 10);
    EXPECT_EQ(operation->activationAsked.load(), 10);
    EXPECT_FALSE(operation->IsDone());
    // Nothing else changes between the refused steps and the integration, so the permission alone
    // lets it through.
    operation->SetAllowSceneActivation(true);
    StepUntilDone(*operation);
    EXPECT_EQ(Only(m_Journal.Events(), ".integrate"), (std::vector<std::string>{"held.integrate"}));
    operation->Release();
}

TEST_F(PreloadManagerTest, ThreadPriorityChangesOnlyWhileTheThreadRunsAndSetsTheBudget)
{
    PreloadManager& manager = GetPreloadManager();
    // There is no thread yet, so the request is dropped, not remembered: the priority still reads
    // as normal and the first budget below is 0.010.
    manager.SetThreadPriority(kHighPriority);
    EXPECT_EQ(manager.GetThreadPriority(), kNormalPriority);
    EXPECT_FALSE(manager.IsThreadRunning());

    TestOperation* operation = new TestOperation(m_Journal, "start");
    manager.AddToQueue(operation);
    StepUntilDone(*operation);
    ASSERT_TRUE(manager.IsThreadRunning());
    EXPECT_FLOAT_EQ(m_Persistence.Budgets().back(), 0.010f);

    manager.SetThreadPriority(kHighPriority);
    EXPECT_EQ(manager.GetThreadPriority(), kHighPriority);
    // A changed priority reaches the persistence with the next step's budget, so a step is needed
    // before Budgets() is read.
    manager.UpdateStep(false);
    EXPECT_FLOAT_EQ(m_Persistence.Budgets().back(), 0.050f);
    manager.SetThreadPriority(kLowPriority);
    manager.UpdateStep(false);
    EXPECT_FLOAT_EQ(m_Persistence.Budgets().back(), 0.002f);
    operation->Release();
}

TEST_F(PreloadManagerTest, StopCompletesTheOperationInProgressAndCleansUpTheQueued)
{
    PreloadManager& manager = GetPreloadManager();
    GameObject* target = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    TestOperation* running = new TestOperation(m_Journal, "running", 0, true);
    // Keeps this operation inside Perform, so the two added later are certain to be still queued
    // when Stop is called.
    running->blockUntilReleased = true;
    running->Watch(target);
    manager.AddToQueue(running);
    // Queuing alone does not start the thread; this step does, and the loop below then waits until
    // Perform is entered.
    manager.UpdateStep(false);
    while (!running->started)
        Thread::Sleep(0.001);

    TestOperation* queued[] = {new TestOperation(m_Journal, "q1"), new TestOperation(m_Journal, "q2")};
    for (TestOperation* operation : queued)
    {
        operation->Watch(target);
        manager.AddToQueue(operation);
    }
    // Must come before Stop, which sees the running operation through to its end; Perform would
    // otherwise loop while this thread waits for it.
    running->released = true;
    manager.Stop();

    EXPECT_FALSE(manager.IsThreadRunning());
    EXPECT_FALSE(manager.IsLoading());
    EXPECT_TRUE(running->IsDone());
    const std::vector<std::string> events = m_Journal.Events();
    // The queued operations are dropped without being performed, so they get no callback. Their
    // cleanup still runs, in queue order after that of the finished one, so user data can be freed
    // in either case.
    EXPECT_EQ(Only(events, ".perform"), (std::vector<std::string>{"running.perform"}));
    EXPECT_EQ(Only(events, ".callback"), (std::vector<std::string>{"running.callback"}));
    EXPECT_EQ(Only(events, ".cleanup"), (std::vector<std::string>{"running.cleanup", "q1.cleanup", "q2.cleanup"}));
    // Only the test's own references are left.
    for (TestOperation* operation : queued)
        EXPECT_EQ(operation->GetRetainCount(), 1);
    // Checked before the releases below: a count of 1 means Stop gave back the queue's reference
    // for finished and dropped operations alike.
    EXPECT_EQ(running->GetRetainCount(), 1);
    running->Release();
    for (TestOperation* operation : queued)
        operation->Release();

    // New work starts the thread again.
    TestOperation* later = new TestOperation(m_Journal, "later");
    manager.AddToQueue(later);
    StepUntilDone(*later);
    EXPECT_TRUE(manager.IsThreadRunning());
    later->Release();
    DeleteObject(target);
}

TEST_F(PreloadManagerTest, FinishingForADestroyedWaiterRunsOnlyTheCleanup)
{
    PreloadManager& manager = GetPreloadManager();
    GameObject* target = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    TestOperation* operation = new TestOperation(m_Journal, "op");
    operation->Watch(target);
    // The waiter goes after the callback was attached but before the operation is queued, so it is
    // already gone when the operation finishes.
    DeleteObject(target);
    manager.AddToQueue(operation);
    StepUntilDone(*operation);
    const std::vector<std::string> events = m_Journal.Events();
    EXPECT_EQ(Only(events, ".callback").size(), 0u);
    EXPECT_EQ(Only(events, ".cleanup"), (std::vector<std::string>{"op.cleanup"}));
    // The callback is cleared once it has been dealt with, so the cleanup cannot run twice.
    EXPECT_FALSE(operation->HasCoroutineCallback());
    operation->Release();
}

TEST_F(PreloadManagerTest, LastReleaseDeletesOnWhicheverSide)
{
    PreloadManager& manager = GetPreloadManager();
    TestOperation* operation = new TestOperation(m_Journal, "op");
    manager.AddToQueue(operation);
    // One reference belongs to the creator and one to the queue.
    EXPECT_EQ(operation->GetRetainCount(), 2);
    operation->Release();  // the creator lets go first: the queue's reference keeps it alive
    EXPECT_EQ(Only(m_Journal.Events(), ".deleted").size(), 0u);
    manager.WaitForAllOperations();
    manager.UpdateStep(false);
    EXPECT_EQ(Only(m_Journal.Events(), ".deleted"), (std::vector<std::string>{"op.deleted"}));
}

TEST_F(PreloadManagerTest, PreloadOnlyOperationFinishesOnThePreloadThread)
{
    // The operation is not added to the queue here, since LoadLevel does that itself, but the
    // returned pointer still carries a reference that the test releases.
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel("", "", -1, kLoadLevelReplacing, false);
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.0f);
    EXPECT_FALSE(operation->HasIntegrateMainThread());
    // One step starts the thread. The loop below takes no more steps, so the operation can become
    // done only through the preload thread.
    GetPreloadManager().UpdateStep(false);
    while (!operation->IsDone())
        Thread::Sleep(0.001);
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_EQ(m_Persistence.IntegrationWaits(), 1);
    GetPreloadManager().WaitForAllOperations();
    operation->Release();
}

namespace
{
// The hooks are plain functions without a user data argument, so they reach the current test's
// journal through this global.
Journal* g_HookJournal = nullptr;
void JournalUpload() { g_HookJournal->Add("upload"); }
void JournalRelease() { g_HookJournal->Add("release"); }

// The texture upload and memory release hooks write to the test's journal while it runs.
class PreloadReleaseTest : public PreloadManagerTest
{
protected:
    void SetUp() override
    {
        // Saved before the hooks are replaced, both to restore them and to let a test look at the
        // ones installed by default.
        m_Saved = GetPreloadManagerHooks();
        g_HookJournal = &m_Journal;
        GetPreloadManagerHooks().processTextureUploads = &JournalUpload;
        GetPreloadManagerHooks().releaseFreedMemory = &JournalRelease;
    }
    void TearDown() override
    {
        // The manager is released while the hooks still point to a live journal. The global is
        // cleared last because the hook functions use it without checking for null.
        PreloadManagerTest::TearDown();
        GetPreloadManagerHooks() = m_Saved;
        g_HookJournal = nullptr;
    }
    // The journal's uploads and releases, in order.
    std::vector<std::string> HookEvents()
    {
        std::vector<std::string> out;
        for (const std::string& e : m_Journal.Events())
            if (e == "upload" || e == "release")
                out.push_back(e);
        return out;
    }

    PreloadManagerHooks m_Saved;
};
}

TEST_F(PreloadReleaseTest, FreedMemoryGoesBackOnceAfterTheLastLoadAndItsUploads)
{
    EXPECT_EQ(&LowLevelAllocator::ReleaseFreePages, m_Saved.releaseFreedMemory) << "installed by default";
    PreloadManager& manager = GetPreloadManager();
    // Steps without any load release nothing.
    manager.UpdateStep(false);
    manager.UpdateStep(false);
    // Each step processes uploads once, load or no load, while a release needs a load to have
    // ended.
    EXPECT_EQ(HookEvents(), (std::vector<std::string>{"upload", "upload"}));

    // The first operation finishes while the second still runs: nothing goes back yet.
    TestOperation* first = new TestOperation(m_Journal, "first");
    TestOperation* second = new TestOperation(m_Journal, "second");
    second->blockUntilReleased = true;
    manager.AddToQueue(first);
    manager.AddToQueue(second);
    // The manager has to be stepped while waiting, as the thread starts from a step. Once second
    // has started, first has been performed, as it was queued ahead with the same priority.
    while (!second->started)
    {
        manager.UpdateStep(false);
        Thread::Sleep(0.001);
    }
    // Gives the manager several chances to release too early while second is still held in
    // Perform.
    for (int step = 0; step < 5; ++step)
        manager.UpdateStep(false);
    EXPECT_TRUE(first->IsDone());
    EXPECT_EQ(Only(m_Journal.Events(), "release").size(), 0u) << "released while loading";

    second->released = true;
    StepUntilDone(*second);
    // Further idle steps would reveal a release that is repeated in every step after a load.
    manager.UpdateStep(false);
    manager.UpdateStep(false);
    // Once, in the first step after both were handed back, after that step's uploads.
    std::vector<std::string> events = HookEvents();
    ASSERT_EQ(std::count(events.begin(), events.end(), "release"), 1);
    const size_t at = (size_t)(std::find(events.begin(), events.end(), "release") - events.begin());
    // Guards the lookup of the event before it: at 0, at - 1 would wrap around.
    ASSERT_GE(at, 1u);
    EXPECT_EQ(events[at - 1], "upload");
    first->Release();
    second->Release();

    // A later load releases again, once.
    TestOperation* third = new TestOperation(m_Journal, "third");
    manager.AddToQueue(third);
    StepUntilDone(*third);
    manager.UpdateStep(false);
    manager.UpdateStep(false);
    events = HookEvents();
    // The journal keeps the whole test's events, so the total is 2: one from the first pair and
    // one from this load.
    EXPECT_EQ(std::count(events.begin(), events.end(), "release"), 2);
    third->Release();
}
