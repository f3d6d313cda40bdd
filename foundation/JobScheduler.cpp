#include "foundation/JobScheduler.h"

#include <thread>

#include "foundation/Log.h"
#include "foundation/SystemInfo.h"

namespace
{
JobScheduler* g_JobScheduler = nullptr;
thread_local int t_WorkerIndex = -1;

// Job storage grows in steps of this many records so that steady-state use does not allocate.
const int kJobCapacityStep = 256;

// Checks a worker makes for new work before it sleeps (some tens of microseconds). A submitter
// feeding a large group often falls a few jobs behind the workers; sleeping and being woken for
// each job would cost two system calls per job.
const int kIdleSpinCount = 1000;
// Looks a worker past the spin limit makes, yielding its processor after each (each a system
// call): fewer than the others', so that it goes to sleep first and the first workers are the
// ones awake when the next group comes.
const int kIdleYieldCount = 50;

// Tries at taking the scheduler's lock before waiting on its semaphore (a few microseconds).
const int kLockSpinCount = 100;

// The most jobs one claim takes.
const int kMaxClaim = 16;

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    __asm__ __volatile__("yield");
#endif
}
}

JobScheduler::JobScheduler(int workerCount)
    : m_GroupCount(kGroupCount)
    , m_WorkerCount(workerCount < 0 ? 0 : (workerCount > kMaxWorkers ? kMaxWorkers : workerCount))
    , m_Workers(nullptr)
    , m_Quit(false)
    , m_LockCount(0)
    , m_IdleWorkers(0)
    , m_SearchingWorkers(m_WorkerCount)
    , m_SpinLimit(GetAllowedProcessorCount() - 1)
    , m_CurrentGroup(0)
{
    if (m_WorkerCount == 0)
        return;
    m_Workers = new Worker[m_WorkerCount];
    for (int i = 0; i < m_WorkerCount; ++i)
    {
        m_Workers[i].scheduler = this;
        m_Workers[i].thread.SetName("QuarnWorker");
        m_Workers[i].thread.Run(WorkerLoop, &m_Workers[i], 0, -1);
    }
}

JobScheduler::~JobScheduler()
{
    m_Quit.store(true, std::memory_order_seq_cst);
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].wake.Signal();
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].thread.WaitForExit(true);
    delete[] m_Workers;
    // The workers' semaphores went with them; the groups' and the lock's go with the members.
}

void JobScheduler::Lock()
{
    // The lock is held for a few loads at a time, and a new group sends every spinning worker to
    // take it at once: spinning a moment for a free lock spares most of them a sleep and a wake.
    for (int i = 0; i < kLockSpinCount; ++i)
    {
        int expected = 0;
        if (m_LockCount.load(std::memory_order_relaxed) == 0 &&
            m_LockCount.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        CpuRelax();
    }
    if (m_LockCount.fetch_add(1, std::memory_order_acquire) + 1 != 1)
        m_LockSemaphore.WaitForSignal();
}

void JobScheduler::Unlock()
{
    if (m_LockCount.fetch_sub(1, std::memory_order_release) - 1 != 0)
        m_LockSemaphore.Signal();
}

int JobScheduler::BeginGroup(int maxJobs)
{
    if (maxJobs < 0)
        maxJobs = 0;

    Lock();
    int found = -1;
    // Prefer a group that no worker is still leaving; settle for any free one.
    for (int i = 0; i < m_GroupCount && found < 0; ++i)
        if (m_Groups[i].pending.load(std::memory_order_acquire) == -1 && m_Groups[i].activeWorkers == 0)
            found = i;
    for (int i = 0; i < m_GroupCount && found < 0; ++i)
        if (m_Groups[i].pending.load(std::memory_order_acquire) == -1)
            found = i;

    if (found < 0)
    {
        Unlock();
        LogMessage("JobScheduler: too many job groups", 0, "", 301, kLogModeError, 0, 0);
        return -1;
    }

    JobGroup& group = m_Groups[found];
    group.pending.store(1 + maxJobs, std::memory_order_relaxed);
    // Workers still in the group read its counters and records; let them leave before resetting.
    while (group.activeWorkers != 0)
    {
        Unlock();
        Lock();
    }
    group.nextJob.store(0, std::memory_order_relaxed);
    group.jobCount.store(0, std::memory_order_relaxed);
    size_t capacity = ((size_t)maxJobs + kJobCapacityStep - 1) / kJobCapacityStep * kJobCapacityStep;
    group.jobs.reserve(capacity);
    group.jobs.resize_uninitialized(maxJobs);
    Unlock();
    return found;
}

bool JobScheduler::SubmitJob(int groupID, JobFunction function, void* userData, int* result)
{
    if (m_WorkerCount == 0)
    {
        int value = function(userData);
        if (result)
            *result = value;
        return true;
    }

    if (groupID < 0 || groupID >= m_GroupCount)
    {
        LogMessage("Invalid job group ID", 0, "", 272, kLogModeError, 0, 0);
        return false;
    }

    JobGroup& group = m_Groups[groupID];
    int index = group.jobCount.load(std::memory_order_relaxed);
    // The reserved count is the limit: the records past it do not exist.
    if (index >= (int)group.jobs.size())
        return false;

    // Pending already counts the job (BeginGroup).
    JobInfo& job = group.jobs[index];
    job.function = function;
    job.userData = userData;
    job.result = result;
    // Publishes the record to claimers. Only this thread writes the count, so a store will do.
    int jobCount = index + 1;
    group.jobCount.store(jobCount, std::memory_order_release);

    // Wake an idle worker for each unclaimed job beyond the workers searching already: each
    // searcher claims one soon, and the last of them to claim wakes a worker for what is left.
    // While more workers are awake than the spin limit, wake one only when none searches, so that
    // jobs that wait for each other still each get a worker. The idle count is read first: while
    // every worker is busy, submitting does not touch the claim counter.
    const int idle = m_IdleWorkers.load(std::memory_order_relaxed);
    if (idle <= 0)
        return true;
    const int unclaimed = jobCount - group.nextJob.load(std::memory_order_relaxed);
    const int searching = m_SearchingWorkers.load(std::memory_order_relaxed);
    if (m_WorkerCount - idle <= m_SpinLimit)
        WakeWorkers(unclaimed - searching);
    else if (searching <= 0)
        WakeWorkers(unclaimed > 0 ? 1 : 0);
    return true;
}

void JobScheduler::WakeWorkers(int count)
{
    // The first sleepers: the fewer workers take turns at the jobs, the more of the jobs' data
    // stays in their caches.
    for (int i = 0; i < m_WorkerCount && count > 0; ++i)
    {
        Worker& worker = m_Workers[i];
        if (!worker.asleep.load(std::memory_order_relaxed) || !worker.asleep.exchange(false, std::memory_order_acq_rel))
            continue;
        m_IdleWorkers.fetch_sub(1, std::memory_order_relaxed);
        // The woken worker searches as soon as it runs: count it now, for the next submitter.
        m_SearchingWorkers.fetch_add(1, std::memory_order_seq_cst);
        worker.wake.Signal();
        --count;
    }
}

bool JobScheduler::ClaimJobs(JobGroup& group, Claim& claim) const
{
    int next = group.nextJob.load(std::memory_order_relaxed);
    for (;;)
    {
        const int available = group.jobCount.load(std::memory_order_acquire) - next;
        if (available <= 0)
            return false;
        // A claim takes a share of what is waiting, so that every thread taking jobs (the workers
        // and the waiter) finds some: one job while few wait, a few when a submitter ran ahead,
        // and one again towards the end, so the group's last jobs still spread. Each claim costs
        // a compare-and-swap on the line every claimer writes; fewer claims, fewer of those.
        int count = available / (2 * (m_WorkerCount + 1));
        count = count < 1 ? 1 : (count > kMaxClaim ? kMaxClaim : count);
        if (group.nextJob.compare_exchange_weak(next, next + count, std::memory_order_acq_rel))
        {
            claim.first = next;
            claim.count = count;
            return true;
        }
    }
}

void JobScheduler::RunJobs(JobGroup& group, const Claim& claim)
{
    for (int i = claim.first; i < claim.first + claim.count; ++i)
    {
        const JobInfo job = group.jobs[i];
        int value = job.function(job.userData);
        if (job.result)
            *job.result = value;
    }
    // The release orders the results before the count the waiter observes.
    if (group.pending.fetch_sub(claim.count, std::memory_order_acq_rel) - claim.count == 0)
        group.done.Signal();
}

bool JobScheduler::FetchJobs(int& groupIndex, Claim& claim)
{
    if (groupIndex >= 0 && groupIndex == m_CurrentGroup.load(std::memory_order_relaxed) &&
        ClaimJobs(m_Groups[groupIndex], claim))
        return true;

    Lock();
    if (groupIndex >= 0)
        m_Groups[groupIndex].activeWorkers--;
    groupIndex = -1;
    int start = m_CurrentGroup.load(std::memory_order_relaxed);
    for (int i = 0; i < m_GroupCount; ++i)
    {
        int candidate = (start + i) % m_GroupCount;
        if (ClaimJobs(m_Groups[candidate], claim))
        {
            m_CurrentGroup.store(candidate, std::memory_order_relaxed);
            m_Groups[candidate].activeWorkers++;
            groupIndex = candidate;
            Unlock();
            return true;
        }
    }
    Unlock();
    return false;
}

// A worker that has just counted itself idle or stopped searching looks here for jobs published
// meanwhile. The submitter publishes with a release store and reads the counts relaxed, so the
// two can miss each other: the job then waits for a worker awake or for its group's waiter, which
// runs whatever no one claimed (every group is waited for). Closing that with a full barrier in
// each submit made tiny jobs 1.5 to 2 times slower.
bool JobScheduler::HasUnclaimedJob() const
{
    for (int i = 0; i < m_GroupCount; ++i)
        if (m_Groups[i].nextJob.load(std::memory_order_seq_cst) < m_Groups[i].jobCount.load(std::memory_order_seq_cst))
            return true;
    return false;
}

bool JobScheduler::SpinForWork(int workerIndex) const
{
    // Past the first workers a spinning worker gives up its processor on every look, and goes to
    // sleep as soon as more workers are awake than the spin limit: while the first ones and the
    // submitter have work, it takes no time from them.
    const bool yields = workerIndex >= m_SpinLimit;
    for (int i = 0, n = yields ? kIdleYieldCount : kIdleSpinCount; i < n; ++i)
    {
        if (m_Quit.load(std::memory_order_relaxed) || HasUnclaimedJob())
            return true;
        if (yields && m_WorkerCount - m_IdleWorkers.load(std::memory_order_relaxed) > m_SpinLimit)
            return false;
        if (yields)
            std::this_thread::yield();
        else
            CpuRelax();
    }
    return false;
}

int JobScheduler::WorkerLoop(void* data)
{
    Worker* worker = (Worker*)data;
    JobScheduler* scheduler = worker->scheduler;
    t_WorkerIndex = int(worker - scheduler->m_Workers);
    int groupIndex = -1;
    // The constructor counted every worker as searching.
    bool searching = true;
    while (!scheduler->m_Quit.load(std::memory_order_acquire))
    {
        Claim claim;
        if (scheduler->FetchJobs(groupIndex, claim))
        {
            if (searching)
            {
                searching = false;
                scheduler->LeaveSearch();
            }
            RunJobs(scheduler->m_Groups[groupIndex], claim);
            continue;
        }
        if (!searching)
        {
            searching = true;
            scheduler->m_SearchingWorkers.fetch_add(1, std::memory_order_seq_cst);
        }
        if (!scheduler->SpinForWork(t_WorkerIndex))
            scheduler->Sleep(*worker);
    }
    return 0;
}

void JobScheduler::LeaveSearch()
{
    // A submitter may have counted on this worker for a job it did not take: the last searcher to
    // leave wakes a worker while jobs wait.
    if (m_SearchingWorkers.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    if (m_IdleWorkers.load(std::memory_order_seq_cst) > 0 && HasUnclaimedJob())
        WakeWorkers(1);
}

void JobScheduler::Sleep(Worker& worker)
{
    m_SearchingWorkers.fetch_sub(1, std::memory_order_seq_cst);
    worker.asleep.store(true, std::memory_order_seq_cst);
    m_IdleWorkers.fetch_add(1, std::memory_order_seq_cst);
    // A submitter that read the idle count before it went up found no one to wake: look once
    // more, and take the flag back when there is work after all (when a submitter has taken it
    // already, its signal is on the way). A job whose count is still on its way to memory as
    // the worker looks is left to the workers awake and to its group's waiter, which runs what
    // no one claimed.
    if ((m_Quit.load(std::memory_order_seq_cst) || HasUnclaimedJob()) && worker.asleep.exchange(false, std::memory_order_acq_rel))
    {
        m_IdleWorkers.fetch_sub(1, std::memory_order_relaxed);
        m_SearchingWorkers.fetch_add(1, std::memory_order_seq_cst);
        return;
    }
    // The signalling submitter counts the worker as searching again.
    worker.wake.WaitForSignal();
}

int JobScheduler::GetCurrentWorkerIndex() { return t_WorkerIndex; }

void JobScheduler::WaitForGroup(int groupID)
{
    if (groupID < 0 || groupID >= m_GroupCount)
    {
        LogMessage("Invalid job group ID", 0, "", 351, kLogModeError, 0, 0);
        return;
    }

    JobGroup& group = m_Groups[groupID];
    // A group that is not reserved has nothing to wait for; counting it down would wait forever.
    if (group.pending.load(std::memory_order_acquire) < 1)
        return;
    // The reservation's own count and the jobs that were reserved but never submitted.
    const int unsubmitted = (int)group.jobs.size() - group.jobCount.load(std::memory_order_relaxed);
    if (group.pending.fetch_sub(1 + unsubmitted, std::memory_order_acq_rel) - (1 + unsubmitted) != 0)
    {
        // Jobs remain: point idle-scanning workers here, help, then sleep until the last
        // finisher signals.
        m_CurrentGroup.store(groupID, std::memory_order_relaxed);
        Claim claim;
        while (ClaimJobs(group, claim))
            RunJobs(group, claim);
        group.done.WaitForSignal();
    }
    group.pending.fetch_sub(1, std::memory_order_acq_rel);
}

void CreateJobScheduler()
{
    if (g_JobScheduler)
        return;
    // The processors this process may run on, not the machine's: a player started under a
    // narrowed affinity mask (a launcher, taskset) would otherwise start a worker for every
    // processor of the machine and have them all contend for the few it was given.
    int workers = GetAllowedProcessorCount() - 1;
    g_JobScheduler = new JobScheduler(workers);
}

void DestroyJobScheduler()
{
    delete g_JobScheduler;
    g_JobScheduler = nullptr;
}

JobScheduler* GetJobScheduler()
{
    return g_JobScheduler;
}
