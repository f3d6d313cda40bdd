/*
 * Drives JobScheduler through its cycle: BeginGroup reserves room for a number of jobs, SubmitJob
 * hands over a function, its data and an optional result slot, and WaitForGroup returns when the
 * submitted jobs are done and frees the group. The job structures above the tests count runs, hold
 * a worker or record the thread they run on, and the tests read them back after the wait. Jobs get
 * raw pointers into these structures, so the structures have to outlive the wait. The last tests
 * narrow the thread's processor affinity mask and check the counts that follow from it.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/JobScheduler.h"
#include "foundation/SystemInfo.h"
#include "foundation/Thread.h"
#include "foundation/tests/ConsoleCapture.h"

namespace
{
// Each job adds 1 to its own counter and returns its index + 1 into its own result slot.
struct CountingJobs
{
    // The vectors get their full size here and never grow: atomics cannot be moved, and submitted
    // jobs hold pointers to the elements.
    explicit CountingJobs(int count) : counters(count), results(count, 0), indices(count)
    {
        for (int i = 0; i < count; ++i)
        {
            counters[i] = 0;
            // Holds the address of this object, so a CountingJobs must stay where it was built.
            indices[i] = {this, i};
        }
    }

    struct Index
    {
        CountingJobs* owner;
        int index;
    };

    static int Run(void* data)
    {
        Index* job = (Index*)data;
        // Relaxed order is enough for the count itself. The plain ints in results depend on
        // WaitForGroup to make the workers' writes visible to the reader.
        job->owner->counters[job->index].fetch_add(1, std::memory_order_relaxed);
        return job->index + 1;
    }

    void Submit(JobScheduler& scheduler, int group)
    {
        // A failed assertion leaves only Submit; the calling test goes on to its wait.
        for (int i = 0; i < (int)indices.size(); ++i)
            ASSERT_TRUE(scheduler.SubmitJob(group, Run, &indices[i], &results[i]));
    }

    void ExpectAllRunOnce()
    {
        // Counted first and reported once, so a broken scheduler gives one message and not a
        // thousand.
        int wrong = 0;
        for (int i = 0; i < (int)indices.size(); ++i)
            if (counters[i].load() != 1 || results[i] != i + 1)
                ++wrong;
        EXPECT_EQ(0, wrong) << "jobs that did not run exactly once with their result stored";
    }

    std::vector<std::atomic<int>> counters;
    std::vector<int> results;
    std::vector<Index> indices;
};

// A job that reports where it runs and then holds its thread until released.
struct BlockingJob
{
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    // 16 bytes is the Linux limit for a thread name, with its terminating null.
    char threadName[16] = {};

    static int Run(void* data)
    {
        BlockingJob* job = (BlockingJob*)data;
        pthread_getname_np(pthread_self(), job->threadName, sizeof(job->threadName));
        // Set after the name is written: a thread that sees started as true can read threadName.
        job->started = true;
        while (!job->release)
            Thread::Sleep(0.0005);
        return 7;
    }
};

struct RecordThread
{
    // The data pointer is itself the slot for the thread's ID, one slot for each job, so no
    // locking is needed.
    static int Run(void* data)
    {
        *(pthread_t*)data = pthread_self();
        return 0;
    }
};
}

// The parameter is the number of workers.
class JobSchedulerWorkers : public ::testing::TestWithParam<int>
{
};

TEST_P(JobSchedulerWorkers, AThousandJobGroupHasEveryResultAfterTheWait)
{
    JobScheduler scheduler(GetParam());
    // Several rounds reuse the groups and their storage.
    for (int round = 0; round < 20; ++round)
    {
        // New counters each round, so a job left over from an earlier round cannot pass for one of
        // this round.
        CountingJobs jobs(1000);
        int group = scheduler.BeginGroup(1000);
        ASSERT_GE(group, 0);
        jobs.Submit(scheduler, group);
        scheduler.WaitForGroup(group);
        jobs.ExpectAllRunOnce();
    }
}

TEST_P(JobSchedulerWorkers, AGroupGivenFewerJobsThanReservedEndsWithItsJobs)
{
    JobScheduler scheduler(GetParam());
    // The wait has to end by the number submitted, not the 1000 reserved; with 0 there is no job
    // at all to end it.
    for (int submitted : {0, 1, 7, 600, 999})
    {
        SCOPED_TRACE(testing::Message() << submitted << " of 1000 submitted");
        CountingJobs jobs(submitted);
        int group = scheduler.BeginGroup(1000);
        ASSERT_GE(group, 0);
        jobs.Submit(scheduler, group);
        scheduler.WaitForGroup(group);
        jobs.ExpectAllRunOnce();
        // The group is free again: a second wait has nothing to wait for.
        scheduler.WaitForGroup(group);
    }
}

TEST_P(JobSchedulerWorkers, InterleavedGroupsFromSeveralThreadsKeepTheirResultsApart)
{
    // Built before the scheduler and so destroyed after it, which keeps the capture in place while
    // workers run.
    ConsoleCapture console;
    JobScheduler scheduler(GetParam());
    std::vector<std::thread> submitters;
    // Four threads with two groups each hold at most 8 groups at a time, below the limit of 16, so
    // no BeginGroup may be refused.
    for (int t = 0; t < 4; ++t)
        submitters.emplace_back([&scheduler] {
            for (int round = 0; round < 50; ++round)
            {
                CountingJobs first(100), second(37);
                int a = scheduler.BeginGroup(100);
                int b = scheduler.BeginGroup(37);
                ASSERT_GE(a, 0);
                ASSERT_GE(b, 0);
                ASSERT_NE(a, b);
                first.Submit(scheduler, a);
                second.Submit(scheduler, b);
                // The group begun last is waited for first: waits need not follow the order of
                // reservation.
                scheduler.WaitForGroup(b);
                second.ExpectAllRunOnce();
                scheduler.WaitForGroup(a);
                first.ExpectAllRunOnce();
            }
        });
    for (std::thread& t : submitters)
        t.join();
    // A refused group would have been logged here.
    EXPECT_TRUE(console.Texts().empty());
}

// With 0 workers the jobs run inside SubmitJob; the other counts run the same tests with real
// threads.
INSTANTIATE_TEST_SUITE_P(JobScheduler, JobSchedulerWorkers, ::testing::Values(0, 1, 3, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Names the variants "0Workers", "3Workers" and so on, in place of a
                             // bare index.
                             return std::to_string(info.param) + "Workers";
                         });

TEST(JobScheduler, WithoutWorkersAJobRunsInsideSubmit)
{
    JobScheduler scheduler(0);
    CountingJobs jobs(3);
    int group = scheduler.BeginGroup(3);
    ASSERT_GE(group, 0);
    ASSERT_TRUE(scheduler.SubmitJob(group, CountingJobs::Run, &jobs.indices[1], &jobs.results[1]));
    // Checked before any wait: the job must be finished when SubmitJob returns. Entry 1 stores 1 +
    // 1 = 2.
    EXPECT_EQ(1, jobs.counters[1].load());
    EXPECT_EQ(2, jobs.results[1]);
    // A null result slot is allowed.
    ASSERT_TRUE(scheduler.SubmitJob(group, CountingJobs::Run, &jobs.indices[0], nullptr));
    EXPECT_EQ(1, jobs.counters[0].load());
    scheduler.WaitForGroup(group);
}

TEST(JobScheduler, WorkersAreNamedQuarnWorker)
{
    JobScheduler scheduler(2);
    BlockingJob job;
    int result = 0;
    int group = scheduler.BeginGroup(1);
    ASSERT_TRUE(scheduler.SubmitJob(group, BlockingJob::Run, &job, &result));
    // The submitter does not run jobs before its wait, so a worker took this one.
    while (!job.started)
        Thread::Sleep(0.0005);
    EXPECT_STREQ("QuarnWorker", job.threadName);
    // Must come before the wait, since the job holds its thread until it sees this flag.
    job.release = true;
    scheduler.WaitForGroup(group);
    EXPECT_EQ(7, result);
}

// Each job holds its worker until every job has started, so that each runs on a worker of its own.
struct WorkerIndexJob
{
    std::atomic<int>* started;
    int count;
    // Neither a worker's index nor the -1 of other threads, so a job that never stored its index
    // stands out.
    int index = -2;

    static int Run(void* data)
    {
        WorkerIndexJob* job = (WorkerIndexJob*)data;
        job->index = JobScheduler::GetCurrentWorkerIndex();
        job->started->fetch_add(1);
        // Needs at least count threads to run the jobs, or it never ends. A worker held here
        // cannot take a second job, which would record the same index twice.
        while (job->started->load() < job->count)
            Thread::Sleep(0.0005);
        return 0;
    }
};

TEST(JobScheduler, EachWorkerKnowsItsIndexAndOtherThreadsHaveNone)
{
    const int kWorkers = 3;
    JobScheduler scheduler(kWorkers);
    std::atomic<int> started{0};
    // The jobs are copies of one prototype and share the started counter through its pointer.
    std::vector<WorkerIndexJob> jobs(kWorkers, WorkerIndexJob{&started, kWorkers});
    int group = scheduler.BeginGroup(kWorkers);
    for (WorkerIndexJob& job : jobs)
        ASSERT_TRUE(scheduler.SubmitJob(group, WorkerIndexJob::Run, &job, nullptr));
    // The submitter does not run jobs before its wait: all three are on workers.
    while (started.load() < kWorkers)
        Thread::Sleep(0.0005);
    scheduler.WaitForGroup(group);
    std::vector<int> indices;
    for (const WorkerIndexJob& job : jobs)
        indices.push_back(job.index);
    // Which worker takes which job is open, so only the set of indices is compared.
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ((std::vector<int>{0, 1, 2}), indices);
    EXPECT_EQ(-1, JobScheduler::GetCurrentWorkerIndex());
}

TEST(JobScheduler, TheWaiterRunsItsGroupWhenEveryWorkerIsBusy)
{
    JobScheduler scheduler(1);
    BlockingJob blocker;
    int blockerGroup = scheduler.BeginGroup(1);
    ASSERT_TRUE(scheduler.SubmitJob(blockerGroup, BlockingJob::Run, &blocker, nullptr));
    // Without this the worker could still be free when the second group arrives, and run some of
    // its jobs.
    while (!blocker.started)
        Thread::Sleep(0.0005);

    // The only worker is held, so the waiter alone can run this group.
    const int kJobs = 200;
    std::vector<pthread_t> ranOn(kJobs);
    int group = scheduler.BeginGroup(kJobs);
    for (int i = 0; i < kJobs; ++i)
        ASSERT_TRUE(scheduler.SubmitJob(group, RecordThread::Run, &ranOn[i], nullptr));
    scheduler.WaitForGroup(group);
    for (int i = 0; i < kJobs; ++i)
        EXPECT_TRUE(pthread_equal(pthread_self(), ranOn[i])) << "job " << i;

    // Released only now: the wait above had to return while the other group was still unfinished.
    blocker.release = true;
    scheduler.WaitForGroup(blockerGroup);
}

TEST(JobScheduler, TheSeventeenthGroupIsRefusedOnceAndFreedGroupsAreReused)
{
    ConsoleCapture console;
    JobScheduler scheduler(2);
    std::vector<int> groups;
    for (int i = 0; i < 16; ++i)
    {
        groups.push_back(scheduler.BeginGroup(4));
        // The IDs equal the positions in groups, which the reuse of group 5 below relies on.
        ASSERT_EQ(i, groups.back()) << "group IDs are 0 … 15";
    }
    EXPECT_TRUE(console.Texts().empty());

    EXPECT_EQ(-1, scheduler.BeginGroup(4));
    EXPECT_EQ(std::vector<std::string>{ConsoleCapture::LogLine("JobScheduler: too many job groups", 301)},
              console.Texts());

    scheduler.WaitForGroup(groups[5]);
    // With the other 15 still reserved, the ID just freed is the only one left to give.
    EXPECT_EQ(5, scheduler.BeginGroup(4));
    // Entry 5 of the list stands for the group reserved again, so this frees all 16.
    for (int group : groups)
        scheduler.WaitForGroup(group);
    // Still the single refusal from above: neither the reuse nor the waits logged anything.
    EXPECT_EQ(1u, console.Texts().size());
}

TEST(JobScheduler, InvalidGroupIDsAreLoggedAndQueueOrWaitForNothing)
{
    JobScheduler scheduler(2);
    CountingJobs jobs(1);
    int group = scheduler.BeginGroup(1);

    struct Case
    {
        int id;
        bool submit;
        // Expected in the log text: 272 for a refused submit, 351 for a refused wait.
        int line;
    };
    // Valid IDs run from 0 to 15, so -1 and 16 are the nearest wrong ones on either side.
    const Case cases[] = {{-1, true, 272}, {16, true, 272}, {16, false, 351}, {-1, false, 351}, {1000, false, 351}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("group " + std::to_string(c.id) + (c.submit ? " submit" : " wait"));
        // A new capture for each case, so that it holds this case's message alone.
        ConsoleCapture console;
        if (c.submit)
            EXPECT_FALSE(scheduler.SubmitJob(c.id, CountingJobs::Run, &jobs.indices[0], &jobs.results[0]));
        else
            scheduler.WaitForGroup(c.id);
        EXPECT_EQ(std::vector<std::string>{ConsoleCapture::LogLine("Invalid job group ID", c.line)}, console.Texts());
        // Stays 0 through all the cases, which the exactly-once check after the loop also needs.
        EXPECT_EQ(0, jobs.counters[0].load());
    }

    // The reserved group is untouched and still takes its job.
    jobs.Submit(scheduler, group);
    scheduler.WaitForGroup(group);
    jobs.ExpectAllRunOnce();
}

TEST(JobScheduler, SubmittingPastTheReservedCountIsRefused)
{
    JobScheduler scheduler(2);
    // Three jobs for a group with room for two.
    CountingJobs jobs(3);
    int group = scheduler.BeginGroup(2);
    EXPECT_TRUE(scheduler.SubmitJob(group, CountingJobs::Run, &jobs.indices[0], &jobs.results[0]));
    EXPECT_TRUE(scheduler.SubmitJob(group, CountingJobs::Run, &jobs.indices[1], &jobs.results[1]));
    EXPECT_FALSE(scheduler.SubmitJob(group, CountingJobs::Run, &jobs.indices[2], &jobs.results[2]));
    scheduler.WaitForGroup(group);
    EXPECT_EQ(1, jobs.counters[0].load());
    EXPECT_EQ(1, jobs.counters[1].load());
    // Read after the wait, to show that the refused job was not run later either.
    EXPECT_EQ(0, jobs.counters[2].load());
}

TEST(JobScheduler, WaitingForAGroupThatIsNotReservedReturnsAtOnce)
{
    JobScheduler scheduler(2);
    // No group has been reserved yet, so ID 3 is in range but free.
    scheduler.WaitForGroup(3);
    int group = scheduler.BeginGroup(1);
    scheduler.WaitForGroup(group);
    scheduler.WaitForGroup(group);  // a second wait finds the group free
    // The same ID comes back, so the second wait did not disturb the free group.
    EXPECT_EQ(group, scheduler.BeginGroup(1));
    scheduler.WaitForGroup(group);
}

TEST(JobScheduler, EngineSchedulerExistsBetweenCreateAndDestroy)
{
    // Expects a process in which no engine scheduler is left over from an earlier test.
    EXPECT_EQ(nullptr, GetJobScheduler());
    CreateJobScheduler();
    JobScheduler* scheduler = GetJobScheduler();
    ASSERT_NE(nullptr, scheduler);
    int expected = GetAllowedProcessorCount() - 1;
    // One worker less than the allowed processors, at most 128: 8 processors give 7 workers, and
    // 200 give 128.
    EXPECT_EQ(expected > 128 ? 128 : expected, scheduler->GetWorkerCount());
    // A second call keeps the existing scheduler and does not replace it.
    CreateJobScheduler();
    EXPECT_EQ(scheduler, GetJobScheduler());

    CountingJobs jobs(10);
    int group = scheduler->BeginGroup(10);
    jobs.Submit(*scheduler, group);
    scheduler->WaitForGroup(group);
    jobs.ExpectAllRunOnce();

    DestroyJobScheduler();
    EXPECT_EQ(nullptr, GetJobScheduler());
    // Destroying when none exists is allowed.
    DestroyJobScheduler();
}

TEST(JobScheduler, WorkerCountIsClampedTo128)
{
    JobScheduler scheduler(1000);
    EXPECT_EQ(128, scheduler.GetWorkerCount());
}

// Started under a mask narrowed to two processors, the engine's scheduler starts one worker, however
// many processors the machine has.
TEST(JobScheduler, EngineSchedulerStartsAWorkerLessThanTheAllowedProcessors)
{
    cpu_set_t original;
    CPU_ZERO(&original);
    ASSERT_EQ(0, sched_getaffinity(0, sizeof(original), &original));
    // With a single processor the mask could not be narrowed to two.
    if (CPU_COUNT(&original) < 2)
        GTEST_SKIP() << "needs two processors in the affinity mask";
    cpu_set_t two;
    CPU_ZERO(&two);
    // Takes the two lowest processors from the original mask, since others might not be allowed to
    // this thread.
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &original))
        {
            CPU_SET(cpu, &two);
            ++taken;
        }
    // A thread ID of 0 means the calling thread, the one that then creates the scheduler.
    ASSERT_EQ(0, sched_setaffinity(0, sizeof(two), &two));
    CreateJobScheduler();
    // Kept in a local because the scheduler is gone when the value is checked, after the mask has
    // been given back.
    const int workers = GetJobScheduler()->GetWorkerCount();
    DestroyJobScheduler();
    ASSERT_EQ(0, sched_setaffinity(0, sizeof(original), &original));
    EXPECT_EQ(1, workers);
}

TEST(SystemInfo, ProcessorCountIsAtLeastOne)
{
    EXPECT_GE(GetProcessorCount(), 1);
}

// The count follows the affinity mask (a launcher's narrowing of it), not the machine's count of
// online processors: the thread's mask is narrowed to the first 1, 2 and all of its processors in
// turn, and given back as it was.
TEST(SystemInfo, AllowedProcessorCountFollowsTheAffinityMask)
{
    cpu_set_t original;
    CPU_ZERO(&original);
    ASSERT_EQ(0, sched_getaffinity(0, sizeof(original), &original));
    const int allowed = CPU_COUNT(&original);
    EXPECT_EQ(allowed, GetAllowedProcessorCount());
    EXPECT_LE(GetAllowedProcessorCount(), GetProcessorCount());
    // With one processor allowed, 2 is skipped and 1 is tried twice. The final step widens the
    // mask again, so the count must follow it in both directions.
    for (const int narrowed : {1, 2, allowed})
    {
        if (narrowed > allowed)
            continue;
        cpu_set_t set;
        // Built from the original mask each time, not from the narrowed one of the round before.
        CPU_ZERO(&set);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < narrowed; ++cpu)
            if (CPU_ISSET(cpu, &original))
            {
                CPU_SET(cpu, &set);
                ++taken;
            }
        ASSERT_EQ(0, sched_setaffinity(0, sizeof(set), &set));
        // Not an ASSERT: a wrong count must not leave the test before the original mask is
        // restored below.
        EXPECT_EQ(narrowed, GetAllowedProcessorCount()) << "narrowed to " << narrowed;
    }
    ASSERT_EQ(0, sched_setaffinity(0, sizeof(original), &original));
    EXPECT_EQ(allowed, GetAllowedProcessorCount());
}
