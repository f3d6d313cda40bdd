#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/DynamicArray.h"
#include "foundation/Semaphore.h"
#include "foundation/Thread.h"

// A pool of worker threads that runs batches of small jobs in numbered groups.
//
// A caller reserves a group for a known number of jobs (BeginGroup), submits at most that many
// (SubmitJob) and waits for the group (WaitForGroup) before it reads the results; the wait runs
// the group's unclaimed jobs on the waiting thread, then frees the group. A group must not be
// reserved again before its wait, and only one thread submits to and waits for a given group.
// Several threads may use different groups at once.
//
// With no workers every job runs at once inside SubmitJob and the wait returns at once.
class JobScheduler
{
public:
    typedef int (*JobFunction)(void* userData);

    enum
    {
        kGroupCount = 16,
        kMaxWorkers = 128,
    };

    // Starts `workerCount` workers (clamped to 0 … 128), each a thread named "QuarnWorker".
    explicit JobScheduler(int workerCount);
    // Stops and joins every worker. Groups must have been waited for.
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // Reserves a free group for up to maxJobs jobs and returns its ID. When all 16 groups are in
    // use, logs "JobScheduler: too many job groups" and returns -1: run the work without the
    // scheduler then.
    int BeginGroup(int maxJobs);
    // Queues function(userData); its result goes to *result when result is not null, visible
    // once WaitForGroup returns. Returns false and queues nothing for a group ID outside 0 … 15
    // (logging "Invalid job group ID") or when the group already holds the reserved number of
    // jobs.
    bool SubmitJob(int groupID, JobFunction function, void* userData, int* result);
    // Returns when every job of the group has run, and frees the group. An invalid ID logs
    // "Invalid job group ID" and returns; a group that is not reserved returns at once.
    void WaitForGroup(int groupID);

    int GetWorkerCount() const { return m_WorkerCount; }
    // The calling thread's number among its scheduler's workers (0 up); -1 on any other thread.
    static int GetCurrentWorkerIndex();

private:
    struct JobInfo
    {
        JobFunction function;
        void* userData;
        int* result;
    };

    // The counters sit on lines of their own: the finishers write pending, the claimers next job
    // and the submitter the job count, each many times per group, so sharing a line would make
    // every write wait for the others'.
    struct JobGroup
    {
        JobGroup() : pending(-1), nextJob(0), jobCount(0), activeWorkers(0), jobs(kMemDynamicArray) {}

        // -1 when free; 1 + the reserved jobs not yet finished while reserved: the reservation
        // counts every job up front, so submitting needs no write here, and the wait gives back
        // those never submitted. It therefore reaches 0 only in the wait, once every submitted
        // job has finished.
        alignas(64) std::atomic<int> pending;
        alignas(64) std::atomic<int> nextJob;
        // Written by the group's one submitter only.
        alignas(64) std::atomic<int> jobCount;
        // Workers currently taking jobs from this group; guarded by the scheduler lock.
        int activeWorkers;
        dynamic_array<JobInfo> jobs;
        Semaphore done;
    };

    struct Worker
    {
        JobScheduler* scheduler = nullptr;
        Thread thread;
        // Set while the worker sleeps on `wake` (or is about to); cleared by the one that wakes it.
        std::atomic<bool> asleep{false};
        Semaphore wake;
    };

    // A run of consecutive jobs of one group, claimed together.
    struct Claim
    {
        int first;
        int count;
    };

    static int WorkerLoop(void* worker);
    // Takes jobs for a worker whose current group is `group` (-1 for none); updates `group`.
    bool FetchJobs(int& group, Claim& claim);
    // Claims the next unclaimed jobs of the group: one, or a share of them when many are waiting.
    bool ClaimJobs(JobGroup& group, Claim& claim) const;
    bool HasUnclaimedJob() const;
    // Watches briefly for new work (or the quit flag) before a worker goes to sleep; a worker
    // whose index is the spin limit or above yields its processor between its looks and stops
    // while more workers than the limit are awake.
    bool SpinForWork(int workerIndex) const;
    // A searching worker that has claimed jobs stops searching.
    void LeaveSearch();
    // Sleeps until a submitter wakes the worker (a searching one; it is searching again on
    // return); returns at once when work or the quit flag shows up while it gets ready to sleep.
    void Sleep(Worker& worker);
    // Signals up to `count` sleeping workers, the first ones first, each counted as searching.
    void WakeWorkers(int count);
    static void RunJobs(JobGroup& group, const Claim& claim);

    // The scheduler lock: an atomic counter with a semaphore behind it, so an uncontended lock
    // is one atomic operation.
    void Lock();
    void Unlock();

    JobGroup m_Groups[kGroupCount];
    int m_GroupCount;
    int m_WorkerCount;
    Worker* m_Workers;
    std::atomic<bool> m_Quit;
    std::atomic<int> m_LockCount;
    Semaphore m_LockSemaphore;
    // Workers asleep (or about to sleep), less those a submitter has signalled: whether to look
    // for one to wake.
    std::atomic<int> m_IdleWorkers;
    // Workers awake without a claim (looking or spinning for work, or woken and on their way to
    // it): each takes a job soon, so a submitter wakes a sleeper only for a job beyond them.
    std::atomic<int> m_SearchingWorkers;
    // How many workers (the first ones) spin for work on their processor, and the most a
    // submitter keeps awake: the processors the process may run on, less one for the thread that
    // submits and waits. Another awake worker would only take a processor from a thread with
    // work, which then waits for a time slice, and its group with it.
    int m_SpinLimit;
    std::atomic<int> m_CurrentGroup;
};

// Creates the engine's scheduler with (processor count - 1) workers, at most 128; does nothing
// when it exists already.
void CreateJobScheduler();
// Stops the workers and destroys the scheduler; does nothing when there is none.
void DestroyJobScheduler();
// The engine's scheduler; null before CreateJobScheduler and after DestroyJobScheduler.
JobScheduler* GetJobScheduler();
