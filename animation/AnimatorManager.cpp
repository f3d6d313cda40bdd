#include "animation/AnimatorManager.h"

#include "animation/Animator.h"

#include <algorithm>
#include <thread>
#include "core/GameObject.h"
#include "foundation/JobScheduler.h"
#include "player/PlayerLoop.h"
#include "player/TimeManager.h"

namespace
{
AnimatorManager* s_Manager = nullptr;
JobScheduler* s_SchedulerOverride = nullptr;

// A run of consecutive animators that one job steps in order.
struct AnimatorBatch
{
    Animator* const* animators;
    size_t count;
    JobScheduler::JobFunction job;
};

int RunBatch(void* userData)
{
    const AnimatorBatch& batch = *static_cast<const AnimatorBatch*>(userData);
    for (size_t i = 0; i < batch.count; ++i)
        batch.job(batch.animators[i]);
    return 0;
}

// Each animator's step once, in one group of jobs that is waited for; inline when there is no
// scheduler, no worker or no group. The animators are handed out in a few runs per worker, so a
// job's cost is not dwarfed by its submission and the workers still share the load evenly.
void RunGroup(Animator* const* animators, size_t count, JobScheduler::JobFunction job)
{
    constexpr size_t kBatchesPerWorker = 4;
    JobScheduler* scheduler = s_SchedulerOverride != nullptr ? s_SchedulerOverride : GetJobScheduler();
    const size_t workers = scheduler != nullptr && scheduler->GetWorkerCount() > 0 ? size_t(scheduler->GetWorkerCount()) : 0;
    const size_t batches = std::min(count, workers * kBatchesPerWorker);
    const int group = batches > 0 ? scheduler->BeginGroup(int(batches)) : -1;
    if (group < 0)
    {
        for (size_t i = 0; i < count; ++i)
            job(animators[i]);
        return;
    }
    dynamic_array<AnimatorBatch> runs(kMemTempAlloc);
    runs.resize_uninitialized(batches);
    size_t begin = 0;
    for (size_t b = 0; b < batches; ++b)
    {
        const size_t end = count * (b + 1) / batches;
        runs[b] = AnimatorBatch{animators + begin, end - begin, job};
        begin = end;
    }
    for (AnimatorBatch& run : runs)
        scheduler->SubmitJob(group, &RunBatch, &run, nullptr);
    scheduler->WaitForGroup(group);
}

// Waits a moment for another thread's run; after a while of spinning the thread gives up its
// time slice on each call, so that a preempted worker can finish on a busy machine.
inline void WaitAMoment(int& spins)
{
    if (++spins > 4000)
    {
        std::this_thread::yield();
        return;
    }
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    __asm__ __volatile__("yield");
#endif
}

// A run of consecutive animators [begin, end); `claimed` turns 1 when a thread takes it, `done`
// (released) once its job step ran.
struct AnimatorRun
{
    size_t begin;
    size_t end;
    int claimed;
    int done;
};

// The runs of one group, taken by the group's jobs and the main thread.
struct RunQueue
{
    Animator* const* animators;
    JobScheduler::JobFunction job;
    AnimatorRun* runs;
    size_t runCount;
    // The threads taking runs (the workers and the main thread).
    size_t stride;
};

bool ClaimRun(AnimatorRun& run)
{
    return __atomic_load_n(&run.claimed, __ATOMIC_RELAXED) == 0 &&
           __atomic_exchange_n(&run.claimed, 1, __ATOMIC_ACQ_REL) == 0;
}

// Each thread that takes runs keeps one number for good. It takes the runs of its own stride
// first (the same animators in every phase and frame while the layout stays, so their records
// stay in its cache), then any run left.
int s_NextThreadSlot = 0;
thread_local int t_ThreadSlot = -1;

bool TakeRun(RunQueue& queue)
{
    if (t_ThreadSlot < 0)
        t_ThreadSlot = __atomic_fetch_add(&s_NextThreadSlot, 1, __ATOMIC_RELAXED);
    size_t r = queue.runCount;
    for (size_t k = size_t(t_ThreadSlot) % queue.stride; k < queue.runCount && r == queue.runCount; k += queue.stride)
        if (ClaimRun(queue.runs[k]))
            r = k;
    for (size_t k = 0; k < queue.runCount && r == queue.runCount; ++k)
        if (ClaimRun(queue.runs[k]))
            r = k;
    if (r == queue.runCount)
        return false;
    AnimatorRun& run = queue.runs[r];
    for (size_t i = run.begin; i < run.end; ++i)
        queue.job(queue.animators[i]);
    __atomic_store_n(&run.done, 1, __ATOMIC_RELEASE);
    return true;
}

int TakeRuns(void* userData)
{
    RunQueue& queue = *static_cast<RunQueue*>(userData);
    while (TakeRun(queue))
    {
    }
    return 0;
}

// Each animator's job step, then each animator's main-thread step in animator order. While the
// steps are quiet (tryQuiet did the step and returned true), each runs as soon as its animator's
// run of jobs is done, while the workers go on with later runs; the first animator whose step is
// not quiet waits for the whole group, and it and every later one then get `step` as they would
// after a plain group. The main thread takes runs itself whenever the run it waits for is not
// done. Inline (every job, then every step) when there is no scheduler, no worker or no group.
template <class TryQuiet, class Step>
void RunGroupThenSteps(Animator* const* animators, size_t count, JobScheduler::JobFunction job, TryQuiet tryQuiet,
                       Step step)
{
    constexpr size_t kRunsPerWorker = 4;
    JobScheduler* scheduler = s_SchedulerOverride != nullptr ? s_SchedulerOverride : GetJobScheduler();
    const size_t workers = scheduler != nullptr && scheduler->GetWorkerCount() > 0 ? size_t(scheduler->GetWorkerCount()) : 0;
    const size_t runCount = std::min(count, workers * kRunsPerWorker);
    // The main thread takes runs too: a single run needs no job, and a job that finds nothing left
    // would still be waited for.
    const size_t takers = runCount > 1 ? std::min(runCount - 1, workers) : 0;
    const int group = takers > 0 ? scheduler->BeginGroup(int(takers)) : -1;
    if (group < 0)
    {
        for (size_t i = 0; i < count; ++i)
            job(animators[i]);
        for (size_t i = 0; i < count; ++i)
            step(animators[i]);
        return;
    }
    dynamic_array<AnimatorRun> runs(kMemTempAlloc);
    runs.resize_uninitialized(runCount);
    size_t begin = 0;
    for (size_t r = 0; r < runCount; ++r)
    {
        const size_t end = count * (r + 1) / runCount;
        runs[r] = AnimatorRun{begin, end, 0, 0};
        begin = end;
    }
    RunQueue queue{animators, job, runs.data(), runCount, takers + 1};
    for (size_t t = 0; t < takers; ++t)
        scheduler->SubmitJob(group, &TakeRuns, &queue, nullptr);
    size_t next = 0;
    bool quiet = true;
    int spins = 0;
    for (size_t r = 0; r < runCount && quiet; ++r)
    {
        while (__atomic_load_n(&runs[r].done, __ATOMIC_ACQUIRE) == 0)
            if (!TakeRun(queue))
                WaitAMoment(spins);
        for (; next < runs[r].end; ++next)
            if (!tryQuiet(animators[next]))
            {
                quiet = false;
                break;
            }
    }
    if (!quiet)
    {
        while (TakeRun(queue))
        {
        }
        for (size_t r = 0; r < runCount; ++r)
            while (__atomic_load_n(&runs[r].done, __ATOMIC_ACQUIRE) == 0)
                WaitAMoment(spins);
    }
    scheduler->WaitForGroup(group);
    for (; next < count; ++next)
        step(animators[next]);
}

void RunFixedUpdate() { if (s_Manager) s_Manager->FixedUpdate(); }
void RunFixedWriteOutput() { if (s_Manager) s_Manager->FixedWriteOutput(); }
void RunUpdate() { if (s_Manager) s_Manager->Update(); }
void RunWriteOutput() { if (s_Manager) s_Manager->WriteOutput(); }

float FrameDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

float FixedDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
}
}  // namespace

AnimatorManager* GetAnimatorManager() { return s_Manager; }

void AnimatorManager::SetJobSchedulerOverride(JobScheduler* scheduler) { s_SchedulerOverride = scheduler; }

void AnimatorManager::Initialize()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = new AnimatorManager();
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.AnimatorFixedEvaluate = &RunFixedUpdate;
    hooks.AnimatorFixedWrite = &RunFixedWriteOutput;
    hooks.AnimatorFrameEvaluate = &RunUpdate;
    hooks.AnimatorFrameWrite = &RunWriteOutput;
}

void AnimatorManager::Cleanup()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.AnimatorFixedEvaluate = nullptr;
    hooks.AnimatorFixedWrite = nullptr;
    hooks.AnimatorFrameEvaluate = nullptr;
    hooks.AnimatorFrameWrite = nullptr;
    delete s_Manager;
    s_Manager = nullptr;
}

namespace
{
// A phase over a list; nothing for an empty list or a delta time of 0.
void RunPhase(const dynamic_array<Animator*>& list, float dt, bool update)
{
    if (!list.empty() && dt != 0.0f)
        AnimatorManager::EvaluateAnimators(list.data(), int(list.size()), dt, update, !update);
}
}  // namespace

void AnimatorManager::FixedUpdate() { RunPhase(m_PhysicsList, FixedDeltaTime(), true); }
void AnimatorManager::FixedWriteOutput() { RunPhase(m_PhysicsList, FixedDeltaTime(), false); }
void AnimatorManager::Update() { RunPhase(m_FrameList, FrameDeltaTime(), true); }
void AnimatorManager::WriteOutput() { RunPhase(m_FrameList, FrameDeltaTime(), false); }

void AnimatorManager::AddAnimator(Animator& animator)
{
    GameObject* gameObject = animator.GetGameObjectPtr();
    if (!animator.GetEnabled() || gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !animator.HasController())
        return;
    if (animator.GetAnimatePhysics())
    {
        if (animator.GetPhysicsListIndex() >= 0)
            return;
        animator.SetPhysicsListIndex(int(m_PhysicsList.size()));
        m_PhysicsList.push_back(&animator);
    }
    else
    {
        if (animator.GetFrameListIndex() >= 0)
            return;
        animator.SetFrameListIndex(int(m_FrameList.size()));
        m_FrameList.push_back(&animator);
    }
}

void AnimatorManager::RemoveAnimator(Animator& animator)
{
    const int frame = animator.GetFrameListIndex();
    if (frame >= 0 && size_t(frame) < m_FrameList.size())
    {
        Animator* last = m_FrameList.back();
        m_FrameList[size_t(frame)] = last;
        last->SetFrameListIndex(frame);
        m_FrameList.pop_back();
    }
    animator.SetFrameListIndex(-1);
    const int physics = animator.GetPhysicsListIndex();
    if (physics >= 0 && size_t(physics) < m_PhysicsList.size())
    {
        Animator* last = m_PhysicsList.back();
        m_PhysicsList[size_t(physics)] = last;
        last->SetPhysicsListIndex(physics);
        m_PhysicsList.pop_back();
    }
    animator.SetPhysicsListIndex(-1);
}

void AnimatorManager::EvaluateAnimators(Animator* const* animators, int count, float deltaTime, bool runUpdate,
                                        bool runOutput)
{
    dynamic_array<Animator*> ready(kMemTempAlloc);
    ready.reserve(size_t(count > 0 ? count : 0));
    if (runUpdate)
    {
        for (int i = 0; i < count; ++i)
            if (animators[i]->IsReady())
                ready.push_back(animators[i]);
        for (Animator* animator : ready)
            animator->PrepareDeltaTime(deltaTime);
        RunGroupThenSteps(
            ready.data(), ready.size(), &Animator::UpdateJob,
            [](Animator* animator) { return animator->TryQuietUpdateSteps(); },
            [](Animator* animator) {
                animator->FireAnimationEvents();
                animator->ApplyMotion();
            });
    }
    if (runOutput)
    {
        ready.clear();
        for (int i = 0; i < count; ++i)
            if (animators[i]->IsReady() && animators[i]->IsVisible())
                ready.push_back(animators[i]);
        dynamic_array<Animator*> human(kMemTempAlloc);
        human.reserve(ready.size());
        uint32_t layers = 0;
        for (Animator* animator : ready)
        {
            animator->SetMarkTransformsInJob(animator->IsActive());
            const AnimatorBindings& b = animator->GetBindings();
            kinerva::ControllerWorkspace* cw = b.workspace->m_ControllerWorkspace;
            if (cw == nullptr)
                continue;
            cw->m_WriteOutPending = true;
            if (animator->IsHuman())
            {
                cw->m_IKPass = true;
                human.push_back(animator);
            }
            if (b.controller != nullptr && b.controllerMemory->m_StateMachineCount > 0 &&
                layers < b.controller->m_LayerArray.m_Count)
                layers = b.controller->m_LayerArray.m_Count;
        }
        RunGroup(human.data(), human.size(), &Animator::AvatarPoseJob);
        RunGroup(human.data(), human.size(), &Animator::AvatarIKJob);
        RunGroup(human.data(), human.size(), &Animator::WriteSkeletonPoseJob);
        // Layers with an IK pass let the scripts set goals, then pose and write again.
        const bool scriptsRan = layers > 0 && !human.empty();
        for (uint32_t layer = 0; layer < layers; ++layer)
        {
            for (Animator* animator : human)
            {
                const AnimatorBindings& b = animator->GetBindings();
                kinerva::ControllerWorkspace& cw = *b.workspace->m_ControllerWorkspace;
                const bool pass = layer < b.controller->m_LayerArray.m_Count && b.controller->m_LayerArray[layer]->m_IKPass;
                if (pass)
                    animator->SendOnAnimatorIK(int(layer));
                cw.m_IKPass = pass;
                cw.m_WriteOutPending = pass;
            }
            RunGroup(human.data(), human.size(), &Animator::AvatarIKJob);
            RunGroup(human.data(), human.size(), &Animator::WriteSkeletonPoseJob);
        }
        // The scripts may have changed what is active.
        if (scriptsRan)
            for (Animator* animator : ready)
                animator->SetMarkTransformsInJob(animator->IsActive());
        // The last group also marks the written hierarchies changed, which leaves the main thread
        // only their roots' messages while nothing in between can have disturbed the marks.
        bool marksTrusted = true;
        RunGroupThenSteps(
            ready.data(), ready.size(), &Animator::WriteSkeletonPoseAndMarkJob,
            [&](Animator* animator) { return animator->TryQuietWriteOutput(deltaTime, marksTrusted); },
            [&](Animator* animator) { marksTrusted = animator->WriteOutput(deltaTime, marksTrusted) && marksTrusted; });
    }
}
