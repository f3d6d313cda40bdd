#include "core/DelayedCallManager.h"

#include <iterator>
#include <new>

#include "core/EngineClasses.h"
#include "core/PlayerTime.h"
#include "core/detail/IDMapRemovals.h"
#include "foundation/DynamicArray.h"
#include "foundation/FixedBlockPool.h"
#include "foundation/Memory.h"
#include "foundation/RuntimeCallbacks.h"

QUARN_IMPLEMENT_ENGINE_CLASS(DelayedCallManager, nullptr, nullptr, nullptr);
QUARN_IMPLEMENT_SERIALIZE(DelayedCallManager)

namespace
{
// The pool of call nodes. The global pool list owns it and frees it at engine stop, so the pointer
// is forgotten then.
FixedBlockPool* g_CallPool;

void ForgetCallPool()
{
    g_CallPool = nullptr;
}
const int s_CallPoolCallbacks = RegisterRuntimeCallbacks(0, nullptr, &ForgetCallPool, 0);

constexpr int kCallPoolBubbleSize = 32768;
}

void* DelayedCallManager::AllocateNode(size_t size, bool single)
{
    if (single && g_CallPool == nullptr)
    {
        void* memory = QUARN_MALLOC(kMemPoolAlloc, sizeof(FixedBlockPool));
        if (memory == nullptr)
            throw std::bad_alloc();
        g_CallPool = new (memory) FixedBlockPool(true, "mempoolalloc", (int)size, kCallPoolBubbleSize, kMemPoolAlloc);
        FixedBlockPool::RegisterGlobal(g_CallPool);
    }
    void* ptr = single && size <= (size_t)g_CallPool->GetBlockSize() ? g_CallPool->Allocate()
                                                                      : QUARN_MALLOC(kMemManager, size);
    if (ptr == nullptr)
        throw std::bad_alloc();
    return ptr;
}

void DelayedCallManager::FreeNode(void* ptr, size_t size, bool single)
{
    if (single && g_CallPool != nullptr && size <= (size_t)g_CallPool->GetBlockSize())
        g_CallPool->Deallocate(ptr);
    else
        QUARN_FREE(kMemManager, ptr);
}

DelayedCallManager::DelayedCallManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_PassStamp(0), m_SetEdits(0)
{
    m_NextIterator = m_Calls.end();
}

DelayedCallManager::~DelayedCallManager()
{
    ClearAll();
}

void DelayedCallManager::ScheduleCall(DelayedCall* callback, PPtr<Object> object, float delay, void* userData,
                                      float repeatRate, CleanupUserData* cleanup, int mode)
{
    Callback call;
    call.time = (float)((delay == 0.0f ? -1.0 : (double)delay) + GetPlayerCurTime());
    call.frame = (mode & kWaitForNextFrame) != 0 ? GetPlayerFrameCount() + 1 : -1;
    call.repeatRate = repeatRate;
    call.repeat = repeatRate != 0.0f;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.object = object.GetInstanceID();
    call.mode = mode;
    call.timeStamp = m_PassStamp;
    // A multiset inserts after the calls with an equal due time.
    m_Calls.insert(call);
    ++m_SetEdits;
}

// Inlined into the pass: a call for each re-armed call cost about a tenth of the pass.
__attribute__((always_inline)) inline void DelayedCallManager::Rearm(Container::iterator entry,
                                                                    Container::iterator previous,
                                                                    Container::iterator following, float time,
                                                                    int32_t frame, int32_t stamp)
{
    // Removing the entry and inserting the copy puts the copy after every call due no later than it.
    // When that is the entry's own place (the calls before it are due no later, the one after it
    // later), the record is rewritten where it stands: the order is the same and the pass costs no
    // node and no rebalancing. Only the fields outside the ordering key would otherwise differ, and
    // the key keeps the set sorted, so writing through the set's const view is sound here.
    // The calls before the entry are due no later than its old time, so they need a look only when
    // the due time moved earlier.
    // Only the three changed fields are written: copying the whole record through a temporary
    // whose fields were just stored one by one stalled on every call (the wide reload could not
    // take the narrow stores' values from the store buffer).
    bool keepsPlace = following == m_Calls.end() || time < following->time;
    // The pass knows the entry before it when nothing changed the set since its visit.
    if (keepsPlace && time < entry->time && entry != m_Calls.begin())
        keepsPlace = !(time < (previous != m_Calls.end() ? previous : std::prev(entry))->time);
    if (keepsPlace)
    {
        Callback& call = const_cast<Callback&>(*entry);
        call.time = time;
        call.frame = frame;
        call.timeStamp = stamp;
        return;
    }
    Callback rearmed = *entry;
    rearmed.time = time;
    rearmed.frame = frame;
    rearmed.timeStamp = stamp;
    m_Calls.erase(entry);
    m_Calls.insert(rearmed);
    ++m_SetEdits;
}

void DelayedCallManager::Update(int mask)
{
    const float now = (float)GetPlayerCurTime();
    const int frame = GetPlayerFrameCount();
    const int32_t stamp = ++m_PassStamp;

    // Calls often come in runs of one object's. The last object found is answered again while no
    // entry has left the ID map since, which is exactly when the map would give the same answer.
    int32_t foundID = 0;
    Object* found = nullptr;
    uint32_t foundRemovals = 0;
    // The entry visited last, which is the one before the current entry as long as the set has not
    // changed since (callbacks may schedule and cancel calls).
    Container::iterator visited = m_Calls.end();
    uint32_t editsAtVisit = m_SetEdits - 1;

    Container::iterator entry = m_Calls.begin();
    while (entry != m_Calls.end())
    {
        const Callback& call = *entry;
        if (call.time > now)
            break;
        m_NextIterator = std::next(entry);
        const Container::iterator previous = editsAtVisit == m_SetEdits ? visited : m_Calls.end();
        if ((call.mode & mask) == 0 || call.timeStamp == stamp || call.frame > frame)
        {
            visited = entry;
            editsAtVisit = m_SetEdits;
            entry = m_NextIterator;
            continue;
        }
        const uint32_t removals = idmap_detail::RemovalCount();
        Object* object;
        if (found != nullptr && call.object == foundID && removals == foundRemovals)
        {
            object = found;
        }
        else
        {
            object = FindObjectInIDMap(call.object);
            foundID = call.object;
            found = object;
            foundRemovals = removals;
        }
        if (object == nullptr)
        {
            EraseCall(entry);
            entry = m_NextIterator;
            continue;
        }
        DelayedCall* const callback = call.callback;
        void* const userData = call.userData;
        if (call.repeat)
        {
            // The re-armed call waits for the next pass: a rate too small to move the due time on
            // (or any catch-up) must not run it again and again within this one.
            const float time = call.time + call.repeatRate;
            const int32_t dueFrame = (call.mode & kWaitForNextFrame) != 0 ? frame + 1 : call.frame;
            const uint32_t editsBefore = m_SetEdits;
            Rearm(entry, previous, m_NextIterator, time, dueFrame, stamp);
            // A call rewritten in place is still here; one that moved changed the set.
            if (m_SetEdits == editsBefore)
            {
                visited = entry;
                editsAtVisit = editsBefore;
            }
            callback(object, userData);
        }
        else
        {
            CleanupUserData* const cleanup = call.cleanup;
            m_Calls.erase(entry);
            ++m_SetEdits;
            callback(object, userData);
            if (cleanup != nullptr && userData != nullptr)
                cleanup(userData);
        }
        entry = m_NextIterator;
    }
    m_NextIterator = m_Calls.end();
}

void DelayedCallManager::EraseCall(Container::iterator entry)
{
    if (entry == m_NextIterator)
        ++m_NextIterator;
    const Callback call = *entry;
    m_Calls.erase(entry);
    ++m_SetEdits;
    if (call.cleanup != nullptr && call.userData != nullptr)
        call.cleanup(call.userData);
}

template <class Predicate>
void DelayedCallManager::RemoveCallsWhere(Predicate predicate)
{
    // Every matching call leaves the set first; the cleanups run afterwards, in due-time order, so a
    // cleanup that schedules or cancels calls never meets an iterator of this walk.
    dynamic_array<Callback> removed(kMemTempAlloc);
    Container::iterator entry = m_Calls.begin();
    while (entry != m_Calls.end())
    {
        Container::iterator current = entry++;
        if (!predicate(*current))
            continue;
        if (current == m_NextIterator)
            ++m_NextIterator;
        removed.push_back(*current);
        m_Calls.erase(current);
        ++m_SetEdits;
    }
    for (const Callback& call : removed)
        if (call.cleanup != nullptr && call.userData != nullptr)
            call.cleanup(call.userData);
}

void DelayedCallManager::CancelCalls(PPtr<Object> object, DelayedCall* callback, ShouldCancelCall* match,
                                     void* matchData)
{
    const int32_t instanceID = object.GetInstanceID();
    RemoveCallsWhere([&](const Callback& call) {
        return call.object == instanceID && call.callback == callback &&
               (match == nullptr || match(call.userData, matchData));
    });
}

void DelayedCallManager::CancelCallsOfObject(PPtr<Object> object, DelayedCall* callbackA, DelayedCall* callbackB)
{
    const int32_t instanceID = object.GetInstanceID();
    RemoveCallsWhere([&](const Callback& call) {
        return call.object == instanceID && (call.callback == callbackA || call.callback == callbackB);
    });
}

void DelayedCallManager::ClearAll()
{
    // The calls leave the set before their cleanups run, so a cleanup that schedules or cancels
    // calls finds a consistent set.
    Container calls;
    calls.swap(m_Calls);
    ++m_SetEdits;
    m_NextIterator = m_Calls.end();
    for (const Callback& call : calls)
        if (call.cleanup != nullptr && call.userData != nullptr)
            call.cleanup(call.userData);
}

bool DelayedCallManager::HasDelayedCall(PPtr<Object> object, DelayedCall* callback) const
{
    for (const Callback& call : m_Calls)
        if (call.object == object.GetInstanceID() && call.callback == callback)
            return true;
    return false;
}

DelayedCallManager* GetDelayedCallManagerPtr()
{
    return static_cast<DelayedCallManager*>(GetManagerPtrAt(kDelayedCallManager));
}

DelayedCallManager& GetDelayedCallManager()
{
    return *GetDelayedCallManagerPtr();
}
