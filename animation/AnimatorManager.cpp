#include "animation/AnimatorManager.h"

#include "animation/Animator.h"

#include <algorithm>
#include <thread>
#include "core/GameObject.h"
#include "core/LiveObject.h"
#include "foundation/JobScheduler.h"
#include "foundation/SystemInfo.h"
#include "player/PlayerLoop.h"
#include "player/TimeManager.h"

namespace
{
AnimatorManager* s_Manager = nullptr;
JobScheduler* s_SchedulerOverride = nullptr;

// The scheduler the phases fan out on.
JobScheduler* PhaseScheduler() { return s_SchedulerOverride != nullptr ? s_SchedulerOverride : GetJobScheduler(); }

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
    JobScheduler* scheduler = PhaseScheduler();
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

// What a phase's last group hands its jobs, per animator by its index in the group.
struct PhaseArgs
{
    float deltaTime;
    // Update: whether no clip of the animator's controller has events (ControllerClipsHaveNoEvents).
    const uint8_t* clipsHaveNoEvents;
    // Write-out: whether the job may mark the hierarchy changed, and whether it sets its own
    // write-out pending (every animator the humanoid groups do not write).
    const uint8_t* mayMark;
    const uint8_t* setsPending;
    // Whether the jobs look for no-op steps (not when every step follows the jobs anyway); set by
    // RunGroupThenSteps.
    bool findNoOps;
};

// A phase's job step; returns true when the animator's main-thread step is known to be a no-op.
using PhaseJob = bool (*)(Animator*, size_t index, const PhaseArgs&);

// One thread's share of a group's animators, [front, back) packed into one word (front in the low
// half) so that taking from either end is one compare-and-swap. The owner takes from the front as
// far as the share's middle, then from the back; a thread whose own share is done takes from the
// back. So the owner walks from each end of its share towards its middle, never towards another
// thread's animators: a thread walking up to the end of its share was measured to slow down the
// thread stepping the animators whose records lie next in memory, for about 15 of them (their
// steps cost 1.5-3 times as much), and walking away from the ends avoids it. The padding keeps
// each share's word, and the count its owner adds to once it is done, on cache lines of their own.
struct AnimatorShare
{
    uint64_t range;
    // Where the owner turns to the back: the first animator of the share's upper half.
    uint32_t middle;
    char padding[52];
    // How many animators the share's owner stepped in the group, its own and those it took over.
    uint32_t stepped;
    char padding2[60];
};

// An animator's state in a group: not stepped yet, stepped, or stepped with its main-thread step
// found to be a no-op.
enum : uint8_t
{
    kAnimatorPending = 0,
    kAnimatorStepped = 1,
    kAnimatorNoOp = 2,
};

// The shares of one group, taken by the group's jobs and the main thread.
struct ShareQueue
{
    Animator* const* animators;
    PhaseJob job;
    const PhaseArgs* args;
    // Per animator, released by the thread that stepped it.
    uint8_t* state;
    AnimatorShare* shares;
    size_t shareCount;
};

// Animators taken at a time: few enough that the last ones spread over the threads, enough that
// the compare-and-swap is not paid per animator. A share's last few go one at a time, so that the
// threads' last steps of a group end close together and the main thread waits for at most one
// animator on each of them.
constexpr uint32_t kAnimatorsPerTake = 2;

inline uint64_t PackRange(uint32_t front, uint32_t back) { return uint64_t(back) << 32 | front; }

// Takes kAnimatorsPerTake animators [begin, end), or one once the share is down to its last
// 2 * kAnimatorsPerTake: for the share's owner from the front while the front is below the
// middle and from the back after it, for another thread (whose own share is done) from the back;
// false when the share is empty.
bool TakeFrom(AnimatorShare& share, bool owner, uint32_t& begin, uint32_t& end)
{
    uint64_t range = __atomic_load_n(&share.range, __ATOMIC_RELAXED);
    for (;;)
    {
        const uint32_t front = uint32_t(range), back = uint32_t(range >> 32);
        if (front >= back)
            return false;
        const bool fromBack = !owner || front >= share.middle;
        const uint32_t n = back - front > 2 * kAnimatorsPerTake ? kAnimatorsPerTake : 1;
        const uint64_t rest = fromBack ? PackRange(front, back - n) : PackRange(front + n, back);
        if (__atomic_compare_exchange_n(&share.range, &range, rest, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED))
        {
            begin = fromBack ? back - n : front;
            end = fromBack ? back : front + n;
            return true;
        }
    }
}

// The main thread owns share 0 and worker i share i + 1 (modulo the share count): a thread steps
// the same animators in every phase and frame while the layout stays, so that their records stay
// in its cache, and only the animators it takes over from a slower thread at the end of a group
// move between cores.
size_t OwnShare(const ShareQueue& queue)
{
    return size_t(JobScheduler::GetCurrentWorkerIndex() + 1) % queue.shareCount;
}

// Takes a few animators (from its own share, else the last of another share) and steps them;
// returns how many (0 when every share is taken).
uint32_t TakeAndStep(ShareQueue& queue, size_t own)
{
    uint32_t begin = 0, end = 0;
    bool taken = TakeFrom(queue.shares[own], true, begin, end);
    for (size_t i = 1; !taken && i < queue.shareCount; ++i)
        taken = TakeFrom(queue.shares[(own + i) % queue.shareCount], false, begin, end);
    if (!taken)
        return 0;
    for (uint32_t i = begin; i < end; ++i)
    {
        const bool noOp = queue.job(queue.animators[i], i, *queue.args);
        __atomic_store_n(&queue.state[i], noOp ? kAnimatorNoOp : kAnimatorStepped, __ATOMIC_RELEASE);
    }
    return end - begin;
}

// Takes and steps animators until every share is taken, calling `between` after each take, then
// adds how many it stepped to its own share's count.
template <class Between>
void StepShares(ShareQueue& queue, Between between)
{
    const size_t own = OwnShare(queue);
    uint32_t stepped = 0;
    while (const uint32_t n = TakeAndStep(queue, own))
    {
        stepped += n;
        between();
    }
    // More than one thread owns a share when the group has fewer shares than the scheduler has
    // workers.
    __atomic_fetch_add(&queue.shares[own].stepped, stepped, __ATOMIC_RELAXED);
}

int TakeAndStepAll(void* userData)
{
    StepShares(*static_cast<ShareQueue*>(userData), [] {});
    return 0;
}

// Each thread's pace as the last groups showed it: the part of a group's animators each share's
// owner stepped, its own and those it took over from slower threads, smoothed over the groups.
// The next group's shares follow it, so that a thread on a slower processor (or one that shares
// its processor with other work) gets fewer animators, and few animators move to another thread
// at the end of a group: one that does costs its new thread the misses on all its records, and
// its owner again in the next phase. Main thread only.
struct SharePace
{
    size_t shareCount = 0;
    float part[JobScheduler::kMaxWorkers + 1];
};
SharePace s_Pace;

// Splits `count` animators into the shares by the pace, in share order, and clears their counts.
void SplitByPace(AnimatorShare* shares, size_t shareCount, size_t count)
{
    if (s_Pace.shareCount != shareCount)
    {
        s_Pace.shareCount = shareCount;
        for (size_t s = 0; s < shareCount; ++s)
            s_Pace.part[s] = 1.0f / float(shareCount);
    }
    float sum = 0.0f;
    uint32_t begin = 0;
    for (size_t s = 0; s < shareCount; ++s)
    {
        sum += s_Pace.part[s];
        const uint32_t rounded = uint32_t(std::min(float(count), sum * float(count) + 0.5f));
        const uint32_t end = s + 1 == shareCount ? uint32_t(count) : std::max(rounded, begin);
        shares[s].range = PackRange(begin, end);
        shares[s].middle = begin + (end - begin + 1) / 2;
        shares[s].stepped = 0;
        begin = end;
    }
}

// Moves the pace a tenth of the way to what the group showed. The counts jitter from group to
// group, and following them further moves the shares' edges by a few animators each time, each of
// which then pays for its records in another thread's cache; a tenth keeps the edges steadier and
// still follows a processor that slows down within a few frames. The group's counts add up to
// `count`, so the parts keep adding up to one (up to rounding, which the split's last share
// absorbs).
constexpr float kPaceLearnRate = 0.1f;

void LearnPace(const AnimatorShare* shares, size_t shareCount, size_t count)
{
    for (size_t s = 0; s < shareCount; ++s)
        s_Pace.part[s] += kPaceLearnRate * (float(shares[s].stepped) / float(count) - s_Pace.part[s]);
}

// The processors the process may run on, less the main thread's: the most workers a group's
// shares may go to; at least one, so that a group still fans out on a single processor (its
// waits give up their time slices there). Read once.
size_t ProcessorsBesideMain()
{
    static const size_t processors = size_t(GetAllowedProcessorCount());
    return processors > 2 ? processors - 1 : 1;
}

// How many of the scheduler's workers take a share of `count` animators besides the main thread
// (0: every job runs inline). The takers spin while they wait for each other's last animators,
// so there are never more of them, the main thread included, than processors the process may run
// on: one more would be preempted in the middle of its animators for a whole time slice, and the
// group with it (a scheduler of 4 workers on 4 processors lets 3 of them take shares).
size_t TakersFor(const JobScheduler* scheduler, size_t count)
{
    const size_t workers = scheduler != nullptr && scheduler->GetWorkerCount() > 0 ? size_t(scheduler->GetWorkerCount()) : 0;
    // A single animator needs no job.
    return count > 1 ? std::min({count - 1, workers, ProcessorsBesideMain()}) : 0;
}

// Each animator's job step, then each animator's main-thread step in animator order. A step the
// job found to be a no-op is skipped, and a quiet one (tryQuiet did it and returned true) runs as
// soon as its animator's job is done, while the workers go on; so the main thread leaves the
// records of an animator whose steps are all no-ops alone. The first animator whose step is
// neither waits for the whole group, and it and every later one then get `step` as they would
// after a plain group (for a later no-op one a repeat that changes nothing). The main thread
// steps animators itself between its looks at the finished ones. Inline (every job, then every
// step) when there is no scheduler, no worker or no group.
// Sets `args.findNoOps`: only the jobs of a group look for no-op steps.
template <class TryQuiet, class Step>
void RunGroupThenSteps(Animator* const* animators, size_t count, PhaseJob job, PhaseArgs args, TryQuiet tryQuiet,
                       Step step)
{
    JobScheduler* scheduler = PhaseScheduler();
    const size_t takers = TakersFor(scheduler, count);
    const int group = takers > 0 ? scheduler->BeginGroup(int(takers)) : -1;
    args.findNoOps = group >= 0;
    if (group < 0)
    {
        for (size_t i = 0; i < count; ++i)
            job(animators[i], i, args);
        for (size_t i = 0; i < count; ++i)
            step(animators[i]);
        return;
    }
    dynamic_array<uint8_t> state(kMemTempAlloc);
    state.resize_initialized(count, kAnimatorPending);
    const size_t shareCount = takers + 1;
    dynamic_array<AnimatorShare> shares(kMemTempAlloc);
    shares.resize_uninitialized(shareCount);
    SplitByPace(shares.data(), shareCount, count);
    ShareQueue queue{animators, job, &args, state.data(), shares.data(), shareCount};
    for (size_t t = 0; t < takers; ++t)
        scheduler->SubmitJob(group, &TakeAndStepAll, &queue, nullptr);
    size_t next = 0;
    bool quiet = true;
    // Looks at the finished animators in order, as far as the first one not finished (or, when
    // `wait`, waits for each); stops at the first whose step is not quiet.
    auto lookAtFinished = [&](bool wait) {
        int spins = 0;
        while (quiet && next < count)
        {
            const uint8_t s = __atomic_load_n(&state[next], __ATOMIC_ACQUIRE);
            if (s == kAnimatorPending)
            {
                if (!wait)
                    return;
                WaitAMoment(spins);
                continue;
            }
            if (s == kAnimatorStepped && !tryQuiet(animators[next]))
                quiet = false;
            else
                ++next;
        }
    };
    StepShares(queue, [&] { lookAtFinished(false); });
    lookAtFinished(true);
    if (!quiet)
    {
        int spins = 0;
        for (size_t i = next; i < count; ++i)
            while (__atomic_load_n(&state[i], __ATOMIC_ACQUIRE) == kAnimatorPending)
                WaitAMoment(spins);
    }
    scheduler->WaitForGroup(group);
    LearnPace(shares.data(), shareCount, count);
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
    InstallPlayerLoopStep(PlayerLoopSlot::AnimatorFixedEvaluate, "animation", &RunFixedUpdate);
    InstallPlayerLoopStep(PlayerLoopSlot::AnimatorFixedWrite, "animation", &RunFixedWriteOutput);
    InstallPlayerLoopStep(PlayerLoopSlot::AnimatorFrameEvaluate, "animation", &RunUpdate);
    InstallPlayerLoopStep(PlayerLoopSlot::AnimatorFrameWrite, "animation", &RunWriteOutput);
}

void AnimatorManager::Cleanup()
{
    RemovePlayerLoopStep(PlayerLoopSlot::AnimatorFixedEvaluate, &RunFixedUpdate);
    RemovePlayerLoopStep(PlayerLoopSlot::AnimatorFixedWrite, &RunFixedWriteOutput);
    RemovePlayerLoopStep(PlayerLoopSlot::AnimatorFrameEvaluate, &RunUpdate);
    RemovePlayerLoopStep(PlayerLoopSlot::AnimatorFrameWrite, &RunWriteOutput);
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
    if (m_PhaseDepth > 0)
    {
        // The phase's steps still hold the animator: its slots stay (cleared) until the phase ends.
        const int frame = animator.GetFrameListIndex();
        if (frame >= 0 && size_t(frame) < m_FrameList.size() && m_FrameList[size_t(frame)] == &animator)
            m_FrameList[size_t(frame)] = nullptr;
        const int physics = animator.GetPhysicsListIndex();
        if (physics >= 0 && size_t(physics) < m_PhysicsList.size() && m_PhysicsList[size_t(physics)] == &animator)
            m_PhysicsList[size_t(physics)] = nullptr;
        animator.SetFrameListIndex(-1);
        animator.SetPhysicsListIndex(-1);
        if (!IsNotedRemoved(&animator))
            m_RemovedInPhase.push_back(&animator);
        return;
    }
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

bool AnimatorManager::IsNotedRemoved(const Animator* animator) const
{
    return std::find(m_RemovedInPhase.begin(), m_RemovedInPhase.end(), animator) != m_RemovedInPhase.end();
}

void AnimatorManager::CompactAfterPhase()
{
    m_RemovedInPhase.clear();
    size_t n = 0;
    for (Animator* animator : m_FrameList)
        if (animator != nullptr)
        {
            animator->SetFrameListIndex(int(n));
            m_FrameList[n++] = animator;
        }
    m_FrameList.resize_uninitialized(n);
    n = 0;
    for (Animator* animator : m_PhysicsList)
        if (animator != nullptr)
        {
            animator->SetPhysicsListIndex(int(n));
            m_PhysicsList[n++] = animator;
        }
    m_PhysicsList.resize_uninitialized(n);
}

// Marks a phase as running for its lifetime; the outermost one closes the lists' gaps at its end,
// after every group it ran has finished.
class AnimatorPhaseScope
{
public:
    AnimatorPhaseScope() : m_Manager(s_Manager)
    {
        if (m_Manager != nullptr)
            ++m_Manager->m_PhaseDepth;
    }
    ~AnimatorPhaseScope()
    {
        if (m_Manager != nullptr && --m_Manager->m_PhaseDepth == 0 && !m_Manager->m_RemovedInPhase.empty())
            m_Manager->CompactAfterPhase();
    }
    AnimatorPhaseScope(const AnimatorPhaseScope&) = delete;
    AnimatorPhaseScope& operator=(const AnimatorPhaseScope&) = delete;

private:
    AnimatorManager* m_Manager;
};

namespace
{
// Whether a script of the running phase disabled or destroyed the animator (one empty test while
// none did).
inline bool RemovedByScript(const Animator* animator)
{
    return s_Manager != nullptr && s_Manager->RemovedInPhase(animator);
}

inline bool AnyRemovedByScript() { return s_Manager != nullptr && s_Manager->AnyRemovedInPhase(); }

// Drops the animators scripts removed from a phase's list, and the entries of the per-animator
// arrays beside it.
void DropRemoved(dynamic_array<Animator*>& list, dynamic_array<uint8_t>* a = nullptr, dynamic_array<uint8_t>* b = nullptr)
{
    size_t n = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (RemovedByScript(list[i]))
            continue;
        list[n] = list[i];
        if (a != nullptr)
            (*a)[n] = (*a)[i];
        if (b != nullptr)
            (*b)[n] = (*b)[i];
        ++n;
    }
    list.resize_uninitialized(n);
    if (a != nullptr)
        a->resize_uninitialized(n);
    if (b != nullptr)
        b->resize_uninitialized(n);
}
}  // namespace

void AnimatorManager::EvaluateAnimators(Animator* const* animators, int count, float deltaTime, bool runUpdate,
                                        bool runOutput)
{
    const size_t total = size_t(count > 0 ? count : 0);
    const AnimatorPhaseScope phase;
    // Each phase's ready animators, written into room for all of them and cut to their count.
    dynamic_array<Animator*> ready(kMemTempAlloc);
    if (runUpdate)
    {
        ready.resize_uninitialized(total);
        // One pass over the animators: the ready ones; the delta times the jobs cannot set
        // (recorder playback and rewinding; the jobs set the plain ones on the threads that
        // evaluate the animators); and, where the jobs fan out and look for steps that would change
        // nothing, whether the controllers' clips have events, looked up once per run of animators
        // of one controller here, where resolving may write caches.
        const bool fanOut = TakersFor(PhaseScheduler(), total) > 0;
        dynamic_array<uint8_t> noEvents(kMemTempAlloc);
        if (fanOut)
            noEvents.resize_uninitialized(total);
        size_t n = 0;
        int32_t lastController = 0;
        bool lastNoEvents = false;
        for (size_t i = 0; i < total; ++i)
        {
            Animator* animator = animators[i];
            if (!animator->IsReady())
                continue;
            if (!animator->PreparesDeltaTimeInJob())
                animator->PrepareDeltaTime(deltaTime);
            if (fanOut)
            {
                const int32_t controller = animator->GetControllerInstanceID();
                if (controller == 0 || controller != lastController)
                {
                    lastController = controller;
                    lastNoEvents = animator->ControllerClipsHaveNoEvents();
                }
                noEvents[n] = lastNoEvents ? 1 : 0;
            }
            ready[n++] = animator;
        }
        ready.resize_uninitialized(n);
        const PhaseArgs args{deltaTime, noEvents.data(), nullptr, nullptr, false};
        RunGroupThenSteps(
            ready.data(), ready.size(),
            [](Animator* animator, size_t index, const PhaseArgs& a) {
                if (animator->PreparesDeltaTimeInJob())
                    animator->PrepareDeltaTimeInJob(a.deltaTime);
                Animator::UpdateJob(animator);
                return a.findNoOps && animator->UpdateStepsQuietInJob(a.clipsHaveNoEvents[index] != 0);
            },
            args, [](Animator* animator) { return animator->TryQuietUpdateSteps(); },
            [](Animator* animator) {
                // An earlier animator's scripts may have disabled or destroyed this one, and its
                // events may do so before its move.
                if (RemovedByScript(animator))
                    return;
                const LiveObject self(*animator);
                animator->FireAnimationEvents();
                if (self.IsAlive() && !RemovedByScript(animator))
                    animator->ApplyMotion();
            });
    }
    if (runOutput)
    {
        dynamic_array<Animator*> human(kMemTempAlloc);
        uint32_t layers = 0;
        // Per ready animator, whether its last write-out job may mark its hierarchy, and whether
        // that job sets its own write-out pending (every animator the humanoid groups do not
        // write): the jobs make both writes, on the threads that step the animators.
        dynamic_array<uint8_t> mark(kMemTempAlloc);
        dynamic_array<uint8_t> pending(kMemTempAlloc);
        ready.resize_uninitialized(total);
        mark.resize_uninitialized(total);
        pending.resize_uninitialized(total);
        size_t n = 0;
        // The update steps of the same call ran scripts.
        const bool removed = AnyRemovedByScript();
        for (size_t i = 0; i < total; ++i)
        {
            Animator* animator = animators[i];
            if ((removed && RemovedByScript(animator)) || !animator->IsReady() || !animator->IsVisible())
                continue;
            ready[n] = animator;
            mark[n] = animator->IsActive() ? 1 : 0;
            // A ready animator has its controller workspace.
            const bool isHuman = animator->IsHuman();
            pending[n++] = isHuman ? 0 : 1;
            if (!isHuman)
                continue;
            const AnimatorBindings& b = animator->GetBindings();
            kinerva::ControllerWorkspace* cw = b.workspace->m_ControllerWorkspace;
            cw->m_WriteOutPending = true;
            cw->m_IKPass = true;
            human.push_back(animator);
            if (b.controller != nullptr && b.controllerMemory->m_StateMachineCount > 0 &&
                layers < b.controller->m_LayerArray.m_Count)
                layers = b.controller->m_LayerArray.m_Count;
        }
        ready.resize_uninitialized(n);
        mark.resize_uninitialized(n);
        pending.resize_uninitialized(n);
        RunGroup(human.data(), human.size(), &Animator::AvatarPoseJob);
        RunGroup(human.data(), human.size(), &Animator::AvatarIKJob);
        RunGroup(human.data(), human.size(), &Animator::WriteSkeletonPoseJob);
        // Layers with an IK pass let the scripts set goals, then pose and write again.
        const bool scriptsRan = layers > 0 && !human.empty();
        for (uint32_t layer = 0; layer < layers; ++layer)
        {
            for (Animator* animator : human)
            {
                // An earlier humanoid's script may have disabled or destroyed this one, and its
                // own script may do so.
                if (RemovedByScript(animator))
                    continue;
                const AnimatorBindings& b = animator->GetBindings();
                const bool pass = layer < b.controller->m_LayerArray.m_Count && b.controller->m_LayerArray[layer]->m_IKPass;
                if (pass)
                {
                    animator->SendOnAnimatorIK(int(layer));
                    if (RemovedByScript(animator))
                        continue;
                }
                kinerva::ControllerWorkspace* cw =
                    b.workspace != nullptr ? b.workspace->m_ControllerWorkspace : nullptr;
                if (cw == nullptr)
                    continue;
                cw->m_IKPass = pass;
                cw->m_WriteOutPending = pass;
            }
            if (AnyRemovedByScript())
                DropRemoved(human);
            RunGroup(human.data(), human.size(), &Animator::AvatarIKJob);
            RunGroup(human.data(), human.size(), &Animator::WriteSkeletonPoseJob);
        }
        // The scripts may have changed what is active.
        if (AnyRemovedByScript())
            DropRemoved(ready, &mark, &pending);
        if (scriptsRan)
            for (size_t i = 0; i < ready.size(); ++i)
                mark[i] = ready[i]->IsActive() ? 1 : 0;
        // The last group also marks the written hierarchies changed, which leaves the main thread
        // only their roots' messages while nothing in between can have disturbed the marks.
        bool marksTrusted = true;
        const PhaseArgs outputArgs{deltaTime, nullptr, mark.data(), pending.data(), false};
        RunGroupThenSteps(
            ready.data(), ready.size(),
            [](Animator* animator, size_t index, const PhaseArgs& a) {
                animator->SetMarkTransformsInJob(a.mayMark[index] != 0);
                if (a.setsPending[index] != 0)
                    animator->GetBindings().workspace->m_ControllerWorkspace->m_WriteOutPending = true;
                Animator::WriteSkeletonPoseAndMarkJob(animator);
                return a.findNoOps && animator->TryQuietWriteOutputInJob(a.deltaTime);
            },
            outputArgs, [&](Animator* animator) { return animator->TryQuietWriteOutput(deltaTime, marksTrusted); },
            [&](Animator* animator) {
                // An earlier animator's write may have run scripts that disabled or destroyed it.
                if (!RemovedByScript(animator))
                    marksTrusted = animator->WriteOutput(deltaTime, marksTrusted) && marksTrusted;
            });
    }
}
