#include "foundation/JobScheduler.h"

#include "foundation/Log.h"
#include "foundation/SystemInfo.h"

namespace
{
JobScheduler* g_JobScheduler = nullptr;

// Job storage grows in steps of this many records so that steady-state use does not allocate.
const int kJobCapacityStep = 256;

// Checks a worker makes for new work before it sleeps (some tens of microseconds). A submitter
// feeding a large group often falls a few jobs behind the workers; sleeping and being woken for
// each job would cost two system calls per job.
const int kIdleSpinCount = 1000;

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
        m_WorkSemaphore.Signal();
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].thread.WaitForExit(true);
    delete[] m_Workers;
    // The groups' arrays and semaphores, and the scheduler's own semaphores, go with the members.
}

void JobScheduler::Lock()
{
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
    group.pending.store(1, std::memory_order_relaxed);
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

    group.pending.fetch_add(1, std::memory_order_relaxed);
    JobInfo& job = group.jobs[index];
    job.function = function;
    job.userData = userData;
    job.result = result;
    // Publishes the record to claimers.
    int jobCount = group.jobCount.fetch_add(1, std::memory_order_release) + 1;

    // Wake as many idle workers as there are unclaimed jobs. The idle count is read first: while
    // every worker is busy, submitting does not touch the claim counter.
    int idle = m_IdleWorkers.load(std::memory_order_acquire);
    if (idle <= 0)
        return true;
    for (int unclaimed = jobCount - group.nextJob.load(std::memory_order_relaxed); unclaimed > 0; --unclaimed)
    {
        while (idle > 0 && !m_IdleWorkers.compare_exchange_weak(idle, idle - 1, std::memory_order_acq_rel))
        {
        }
        if (idle <= 0)
            break;
        m_WorkSemaphore.Signal();
        idle = m_IdleWorkers.load(std::memory_order_relaxed);
    }
    return true;
}

bool JobScheduler::ClaimJob(JobGroup& group, JobInfo& job)
{
    int next = group.nextJob.load(std::memory_order_relaxed);
    while (next < group.jobCount.load(std::memory_order_acquire))
    {
        if (group.nextJob.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel))
        {
            job = group.jobs[next];
            return true;
        }
    }
    return false;
}

void JobScheduler::RunJob(JobGroup& group, const JobInfo& job)
{
    int value = job.function(job.userData);
    if (job.result)
    {
        std::atomic_thread_fence(std::memory_order_release);
        *job.result = value;
    }
    // The release orders the result before the count the waiter observes.
    if (group.pending.fetch_sub(1, std::memory_order_acq_rel) - 1 == 0)
        group.done.Signal();
}

bool JobScheduler::FetchJob(int& groupIndex, JobInfo& job)
{
    if (groupIndex >= 0 && groupIndex == m_CurrentGroup.load(std::memory_order_relaxed) &&
        ClaimJob(m_Groups[groupIndex], job))
        return true;

    Lock();
    if (groupIndex >= 0)
        m_Groups[groupIndex].activeWorkers--;
    groupIndex = -1;
    int start = m_CurrentGroup.load(std::memory_order_relaxed);
    for (int i = 0; i < m_GroupCount; ++i)
    {
        int candidate = (start + i) % m_GroupCount;
        if (ClaimJob(m_Groups[candidate], job))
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

bool JobScheduler::HasUnclaimedJob() const
{
    for (int i = 0; i < m_GroupCount; ++i)
        if (m_Groups[i].nextJob.load(std::memory_order_relaxed) < m_Groups[i].jobCount.load(std::memory_order_relaxed))
            return true;
    return false;
}

bool JobScheduler::SpinForWork() const
{
    for (int i = 0; i < kIdleSpinCount; ++i)
    {
        if (m_Quit.load(std::memory_order_relaxed) || HasUnclaimedJob())
            return true;
        CpuRelax();
    }
    return false;
}

int JobScheduler::WorkerLoop(void* data)
{
    Worker* worker = (Worker*)data;
    JobScheduler* scheduler = worker->scheduler;
    int groupIndex = -1;
    while (!scheduler->m_Quit.load(std::memory_order_acquire))
    {
        JobInfo job;
        if (scheduler->FetchJob(groupIndex, job))
        {
            RunJob(scheduler->m_Groups[groupIndex], job);
            continue;
        }
        if (scheduler->SpinForWork())
            continue;
        scheduler->m_IdleWorkers.fetch_add(1, std::memory_order_acq_rel);
        scheduler->m_WorkSemaphore.WaitForSignal();
    }
    return 0;
}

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
    if (group.pending.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
    {
        // Jobs remain: point idle-scanning workers here, help, then sleep until the last
        // finisher signals.
        m_CurrentGroup.store(groupID, std::memory_order_relaxed);
        JobInfo job;
        while (ClaimJob(group, job))
            RunJob(group, job);
        group.done.WaitForSignal();
    }
    group.pending.fetch_sub(1, std::memory_order_acq_rel);
}

void CreateJobScheduler()
{
    if (g_JobScheduler)
        return;
    int workers = GetProcessorCount() - 1;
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
