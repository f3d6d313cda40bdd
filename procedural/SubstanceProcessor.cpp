/*
 * Tracks procedural materials from a changed input to an uploaded image. Values set on a linked
 * material collect in a pending set, which a generation request turns into a requested set;
 * unlinked materials take the values directly and wait in the queue. The Take methods hand out
 * work in order of arrival, PushResult brings images back and Integrate uploads them. Each list
 * has its own lock and holds plain material pointers, so Cancel has to run before a material goes
 * away.
 */
#include "procedural/SubstanceProcessor.h"

#include <algorithm>

#include "core/GameManager.h"
#include "core/PlayerTime.h"
#include "foundation/Memory.h"
#include "foundation/Thread.h"
#include "procedural/ProceduralMaterial.h"
#include "procedural/ProceduralTexture.h"

namespace
{
SubstanceProcessor* g_Processor = nullptr;
ISubstanceKit* g_Kit = nullptr;

void StoreValue(SubstanceProcessor::InputSet& set, const std::string& name, const SubstanceInputValue& value)
{
    set.values[name] = value;
}
}

Mutex& GetSubstanceLock()
{
    // Built on first use, so it is ready even for code that runs during static initialisation; C++
    // guarantees that concurrent first calls construct it once.
    static Mutex s_Lock;
    return s_Lock;
}

ISubstanceKit* GetSubstanceKit()
{
    return g_Kit;
}

void SetSubstanceKit(ISubstanceKit* kit)
{
    g_Kit = kit;
}

SubstanceProcessor* GetSubstanceProcessor()
{
    return g_Processor;
}

void SetSubstanceProcessor(SubstanceProcessor* processor)
{
    g_Processor = processor;
}

SubstanceProcessor::SubstanceProcessor(SubstanceEngineContext* engineContext, int32_t generation)
    : m_EngineContext(engineContext), m_Generation(generation)
{
}

// Input sets and results still in the lists are owned here and freed; the materials they name are
// not.
SubstanceProcessor::~SubstanceProcessor()
{
    for (InputSet* set : m_Pending)
        delete set;
    for (InputSet* set : m_Requested)
        delete set;
    for (Result* result : m_Results)
        FreeResult(result);
}

// Frees the pixels still set in the images and then the result itself. The textures used as keys
// are left alone.
void SubstanceProcessor::FreeResult(Result* result)
{
    if (result == nullptr)
        return;
    for (auto& entry : result->images)
        if (entry.second.pixels)
            QUARN_FREE(kMemSubstance, entry.second.pixels);
    delete result;
}

// Takes no lock: the caller must hold the one that belongs to the list it passes. The set found
// still belongs to that list.
SubstanceProcessor::InputSet* SubstanceProcessor::FindSet(std::vector<InputSet*>& sets, const ProceduralMaterial& material)
{
    for (InputSet* set : sets)
        if (set->material == &material)
            return set;
    return nullptr;
}

void SubstanceProcessor::Wake()
{
    ++m_WakeCount;
}

// Wakes the processor if work is outstanding, drops unclaimed pending sets, advances animated
// materials and uploads finished images. With flush set, animation is skipped and the requested
// sets are thrown away too.
void SubstanceProcessor::Integrate(bool flush)
{
    if (!IsIdle())
        Wake();
    {
        Mutex::AutoLock lock(m_PendingLock);
        // QueueForGeneration moves a set out of this list, so those found here belong to no
        // request and go together with their values.
        while (!m_Pending.empty())
        {
            delete m_Pending.back();
            m_Pending.pop_back();
        }
    }
    // Skipped during WaitForGeneration as well, since animated materials could keep asking for new
    // work and prolong the wait.
    if (!m_Waiting && !flush)
    {
        Mutex::AutoLock lock(m_AnimatedLock);
        const float time = (float)GetPlayerCurTime();
        // UpdateTime may cancel nothing here, but a material's request can touch other lists:
        // walk a copy so the array may change meanwhile.
        std::vector<ProceduralMaterial*> animated = m_Animated;
        for (ProceduralMaterial* material : animated)
            material->UpdateTime(time);
    }
    // At most kMaxResultsPerIntegrate results are uploaded per call; the rest stay in order for
    // the next one.
    for (int i = 0; i < kMaxResultsPerIntegrate; ++i)
    {
        Result* result = nullptr;
        {
            Mutex::AutoLock lock(m_ResultsLock);
            if (m_Results.empty())
                break;
            // The result leaves the list under the lock but is uploaded after the lock is
            // released, so PushResult does not have to wait for the upload.
            result = m_Results.front();
            m_Results.erase(m_Results.begin());
        }
        for (auto& entry : result->images)
            entry.first->UploadGeneratedImage(entry.second);
        FreeResult(result);
    }
    if (flush)
    {
        Mutex::AutoLock lock(m_RequestedLock);
        for (InputSet* set : m_Requested)
            delete set;
        m_Requested.clear();
    }
}

// Looks at one list at a time under its own lock, so the answer is a snapshot that another thread
// can outdate at once. Animated and loading materials do not count as work.
bool SubstanceProcessor::IsIdle()
{
    {
        Mutex::AutoLock lock(m_QueueLock);
        if (!m_Queue.empty())
            return false;
    }
    {
        Mutex::AutoLock lock(m_PendingLock);
        if (!m_Pending.empty())
            return false;
    }
    {
        Mutex::AutoLock lock(m_RequestedLock);
        if (!m_Requested.empty())
            return false;
    }
    {
        Mutex::AutoLock lock(m_ResultsLock);
        if (!m_Results.empty())
            return false;
    }
    Mutex::AutoLock lock(m_CurrentLock);
    return m_Current == nullptr;
}

// Counts only materials that carry the processor's current generation number, so work from other
// generations does not hold up a wait. Results not yet uploaded count as unfinished.
bool SubstanceProcessor::IsGenerationDone()
{
    const int32_t generation = m_Generation.load();
    auto current = [generation](const ProceduralMaterial* material) {
        return material != nullptr && material->GetGenerationNumber() == generation;
    };
    {
        Mutex::AutoLock lock(m_QueueLock);
        for (ProceduralMaterial* material : m_Queue)
            if (current(material))
                return false;
    }
    {
        Mutex::AutoLock lock(m_PendingLock);
        for (InputSet* set : m_Pending)
            if (current(set->material))
                return false;
    }
    {
        Mutex::AutoLock lock(m_RequestedLock);
        for (InputSet* set : m_Requested)
            if (current(set->material))
                return false;
    }
    {
        Mutex::AutoLock lock(m_CurrentLock);
        if (current(m_Current))
            return false;
    }
    Mutex::AutoLock lock(m_ResultsLock);
    for (Result* result : m_Results)
        if (current(result->material))
            return false;
    return true;
}

// Polls with short sleeps until the current generation is done. Results leave their list through
// Integrate, so on the main thread the loop must call it itself or it would wait for uploads
// nobody makes; on other threads it depends on the main thread doing so.
void SubstanceProcessor::WaitForGeneration(SubstanceWaitProgress* progress)
{
    m_Waiting = true;
    size_t queued = GetQueuedCount();
    if (progress)
        progress->AddToTotal((int)queued);
    while (!IsGenerationDone())
    {
        if (Thread::CurrentThreadIsMainThread())
            Integrate(false);
        if (progress)
        {
            const size_t now = GetQueuedCount();
            // Reports how far the queue shrank since the last look: 5 then 3 gives 2 steps. If it
            // grew from 3 to 4 the report is 0, as the unsigned difference would wrap, and
            // counting goes on from 4.
            progress->StepsDone((int)(queued > now ? queued - now : 0));
            queued = now;
        }
        Thread::Sleep(0.001);
    }
    m_Waiting = false;
}

// Where the value goes depends on the material's state. Unlinked or queued materials take it
// directly; otherwise it joins the requested set, then the pending set, and failing both starts a
// new pending set. A later value for the same name replaces the earlier one.
void SubstanceProcessor::SetInput(ProceduralMaterial& material, const std::string& name, const SubstanceInputValue& value)
{
    if (material.IsBroken())
        return;
    if (!material.IsLinked())
    {
        material.ApplyInput(name, value);
        return;
    }
    {
        Mutex::AutoLock lock(m_RequestedLock);
        // A requested set accepts values until it is taken, so a change made after the request
        // still travels with it.
        if (InputSet* set = FindSet(m_Requested, material))
        {
            StoreValue(*set, name, value);
            return;
        }
    }
    {
        Mutex::AutoLock lock(m_PendingLock);
        if (InputSet* set = FindSet(m_Pending, material))
        {
            StoreValue(*set, name, value);
            return;
        }
    }
    {
        Mutex::AutoLock lock(m_QueueLock);
        if (std::find(m_Queue.begin(), m_Queue.end(), &material) != m_Queue.end())
        {
            material.ApplyInput(name, value);
            return;
        }
    }
    InputSet* set = new InputSet();
    set->material = &material;
    StoreValue(*set, name, value);
    Mutex::AutoLock lock(m_PendingLock);
    m_Pending.push_back(set);
}

// Makes sure a linked material has exactly one requested set: an existing one is enough, else its
// pending set is moved over, else an empty set asks for generation without new values. Unlinked
// materials go to the queue instead.
void SubstanceProcessor::QueueForGeneration(ProceduralMaterial& material)
{
    if (material.IsBroken())
        return;
    if (!material.IsLinked())
    {
        // This only adds the flag; the material is queued below in either case.
        if (IsApplicationPlaying() && material.GetLoadingBehavior() == ProceduralMaterial::kLoadNothing)
            material.SetFlags(material.GetFlags() | ProceduralMaterial::kFlagGenerateOnPlay);
        ApplyPendingAndQueue(material);
        return;
    }
    {
        Mutex::AutoLock lock(m_RequestedLock);
        if (FindSet(m_Requested, material) != nullptr)
            return;
    }
    {
        Mutex::AutoLock pending(m_PendingLock);
        auto it = std::find_if(m_Pending.begin(), m_Pending.end(), [&](InputSet* s) { return s->material == &material; });
        if (it != m_Pending.end())
        {
            InputSet* set = *it;
            m_Pending.erase(it);
            // The requested lock is taken inside the pending one. Code that needs both must keep
            // this order, or two threads could block each other.
            Mutex::AutoLock requested(m_RequestedLock);
            m_Requested.push_back(set);
            return;
        }
    }
    InputSet* set = new InputSet();
    set->material = &material;
    Mutex::AutoLock lock(m_RequestedLock);
    m_Requested.push_back(set);
}

// Broken and linked materials are ignored. Pending values are applied before the material enters
// the queue, so whoever takes it finds them in place, and the search at the end keeps it from
// being queued twice.
void SubstanceProcessor::ApplyPendingAndQueue(ProceduralMaterial& material)
{
    if (material.IsBroken() || material.IsLinked())
        return;
    {
        Mutex::AutoLock lock(m_PendingLock);
        auto it = std::find_if(m_Pending.begin(), m_Pending.end(), [&](InputSet* s) { return s->material == &material; });
        if (it != m_Pending.end())
        {
            InputSet* set = *it;
            m_Pending.erase(it);
            for (const auto& value : set->values)
                material.ApplyInput(value.first, value.second);
            delete set;
        }
    }
    Mutex::AutoLock lock(m_QueueLock);
    if (std::find(m_Queue.begin(), m_Queue.end(), &material) == m_Queue.end())
        m_Queue.push_back(&material);
}

void SubstanceProcessor::AddAnimated(ProceduralMaterial& material)
{
    if ((material.GetFlags() & ProceduralMaterial::kFlagAnimated) == 0)
        return;
    Mutex::AutoLock lock(m_AnimatedLock);
    // Each material is listed once, so Integrate calls its UpdateTime once per pass.
    if (std::find(m_Animated.begin(), m_Animated.end(), &material) == m_Animated.end())
        m_Animated.push_back(&material);
}

// The order matters: the material leaves the waiting lists first so that it cannot be taken up
// again, then running work is waited for, and only then is its result removed, because that work
// may still deliver one. The call can block for as long as the generation runs.
void SubstanceProcessor::Cancel(ProceduralMaterial& material)
{
    if (material.GetFlags() & ProceduralMaterial::kFlagAnimated)
    {
        Mutex::AutoLock lock(m_AnimatedLock);
        m_Animated.erase(std::remove(m_Animated.begin(), m_Animated.end(), &material), m_Animated.end());
    }
    {
        Mutex::AutoLock animated(m_AnimatedLock);
        Mutex::AutoLock cancel(m_CancelLock);
        Mutex::AutoLock queue(m_QueueLock);
        m_Queue.erase(std::remove(m_Queue.begin(), m_Queue.end(), &material), m_Queue.end());
    }
    {
        Mutex::AutoLock lock(m_RequestedLock);
        for (auto it = m_Requested.begin(); it != m_Requested.end();)
            if ((*it)->material == &material)
            {
                delete *it;
                it = m_Requested.erase(it);
            }
            else
                ++it;
    }
    // The pending sets of the material go too: they would name it after it is gone.
    {
        Mutex::AutoLock lock(m_PendingLock);
        for (auto it = m_Pending.begin(); it != m_Pending.end();)
            if ((*it)->material == &material)
            {
                delete *it;
                it = m_Pending.erase(it);
            }
            else
                ++it;
    }
    for (;;)
    {
        {
            Mutex::AutoLock lock(m_CurrentLock);
            // Materials linked in one batch share a record and its engine handle, so work on one
            // of the others counts as busy too. The null test matters: without it two unlinked
            // materials would appear to share a record.
            const bool busy = m_Current != nullptr &&
                              (m_Current == &material ||
                               (m_Current->GetLinkedData() != nullptr && m_Current->GetLinkedData() == material.GetLinkedData()));
            if (!busy)
                break;
        }
        // The lock is released before sleeping, otherwise SetCurrentWorkItem could not report the
        // end of the work.
        Thread::Sleep(0.001);
    }
    {
        Mutex::AutoLock lock(m_ResultsLock);
        auto it = std::find_if(m_Results.begin(), m_Results.end(), [&](Result* r) { return r->material == &material; });
        if (it != m_Results.end())
        {
            FreeResult(*it);
            m_Results.erase(it);
        }
    }
    Mutex::AutoLock lock(m_LoadingLock);
    if (m_Loading == &material)
        m_Loading = nullptr;
}

// Cancels all work of the texture's material, including its other outputs; a texture without a
// cached material is ignored.
void SubstanceProcessor::CancelTexture(ProceduralTexture& texture)
{
    if (ProceduralMaterial* material = texture.GetCachedMaterial())
        Cancel(*material);
}

void SubstanceProcessor::SetPriority(unsigned priority)
{
    m_Priority = priority;
    // Priorities 2 and 3 give thread level 2 and the others 0, so 1 gives 0.
    m_ThreadPriorityLevel = (priority == 2 || priority == 3) ? 2 : 0;
}

// The list takes ownership; the result is freed after upload, on Cancel or with the processor.
void SubstanceProcessor::PushResult(Result* result)
{
    Mutex::AutoLock lock(m_ResultsLock);
    m_Results.push_back(result);
}

// Must be set back to null when the work ends: Cancel and IsIdle both go by it.
void SubstanceProcessor::SetCurrentWorkItem(ProceduralMaterial* material)
{
    Mutex::AutoLock lock(m_CurrentLock);
    m_Current = material;
}

void SubstanceProcessor::SetLoadingMaterial(ProceduralMaterial* material)
{
    Mutex::AutoLock lock(m_LoadingLock);
    m_Loading = material;
}

ProceduralMaterial* SubstanceProcessor::GetLoadingMaterial()
{
    Mutex::AutoLock lock(m_LoadingLock);
    return m_Loading;
}

ProceduralMaterial* SubstanceProcessor::TakeQueuedMaterial()
{
    Mutex::AutoLock lock(m_QueueLock);
    if (m_Queue.empty())
        return nullptr;
    ProceduralMaterial* material = m_Queue.front();
    m_Queue.erase(m_Queue.begin());
    return material;
}

// The caller becomes the owner of the set and has to delete it. Values set afterwards no longer
// reach it.
SubstanceProcessor::InputSet* SubstanceProcessor::TakeRequestedSet()
{
    Mutex::AutoLock lock(m_RequestedLock);
    if (m_Requested.empty())
        return nullptr;
    InputSet* set = m_Requested.front();
    m_Requested.erase(m_Requested.begin());
    return set;
}

size_t SubstanceProcessor::GetPendingCount()
{
    Mutex::AutoLock lock(m_PendingLock);
    return m_Pending.size();
}

size_t SubstanceProcessor::GetRequestedCount()
{
    Mutex::AutoLock lock(m_RequestedLock);
    return m_Requested.size();
}

// WaitForGeneration measures progress with this, so requested sets do not show up there.
size_t SubstanceProcessor::GetQueuedCount()
{
    Mutex::AutoLock lock(m_QueueLock);
    return m_Queue.size();
}

size_t SubstanceProcessor::GetResultCount()
{
    Mutex::AutoLock lock(m_ResultsLock);
    return m_Results.size();
}

size_t SubstanceProcessor::GetAnimatedCount()
{
    Mutex::AutoLock lock(m_AnimatedLock);
    return m_Animated.size();
}

// The lock ends with the call, so the pointer is good only until another call moves or deletes the
// set, as Integrate does.
const SubstanceProcessor::InputSet* SubstanceProcessor::FindPendingSet(const ProceduralMaterial& material)
{
    Mutex::AutoLock lock(m_PendingLock);
    return FindSet(m_Pending, material);
}

const SubstanceProcessor::InputSet* SubstanceProcessor::FindRequestedSet(const ProceduralMaterial& material)
{
    Mutex::AutoLock lock(m_RequestedLock);
    return FindSet(m_Requested, material);
}
