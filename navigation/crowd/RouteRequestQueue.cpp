/*
 * Runs queued path searches one after another on a single mesh query. Request copies its arguments
 * into a free slot and returns a handle; Update walks the slots from m_Turn and begins, continues
 * and closes searches until its iteration budget is spent. The caller polls GetStatus and takes
 * the path with FetchResult, which frees the slot. Handle 0 marks a free slot, and status 0 a
 * request whose search has not begun.
 */
#include "navigation/crowd/RouteRequestQueue.h"

#include <cstring>

#include "navigation/runtime/NavAlloc.h"
#include "navigation/runtime/RuntimeMesh.h"

dtRouteRequestQueue::dtRouteRequestQueue() : m_NextHandle(1), m_PathCapacity(0), m_Turn(0), m_Query(nullptr)
{
    for (Slot& s : m_Slots)
    {
        s.handle = 0;
        s.path = nullptr;
        s.count = 0;
        s.status = 0;
        s.keepAlive = 0;
        s.stamp = 0;
        s.startRef = s.endRef = 0;
    }
}

dtRouteRequestQueue::~dtRouteRequestQueue() { Release(); }

void dtRouteRequestQueue::Release()
{
    dtDestroyMeshQuery(m_Query);
    m_Query = nullptr;
    for (Slot& s : m_Slots)
    {
        dtFree(s.path);
        s.path = nullptr;
        s.handle = 0;
        s.status = 0;
    }
}

int dtRouteRequestQueue::Init(int pathCapacity, int nodeCapacity, const dtRuntimeMesh* mesh)
{
    // Frees the query and path buffers of an earlier Init, so a repeated Init does not leak them.
    Release();
    m_Query = dtCreateMeshQuery(mesh, nodeCapacity);
    if (!m_Query)
        return 0;
    m_PathCapacity = pathCapacity;
    for (Slot& s : m_Slots)
    {
        s.path = (dtPolyReference*)dtAllocate(sizeof(dtPolyReference) * pathCapacity);
        if (!s.path)
            return 0;
        s.handle = 0;
        s.count = 0;
        s.status = 0;
    }
    m_Turn = 0;
    return 1;
}

uint32_t dtRouteRequestQueue::Request(dtPolyReference startRef, dtPolyReference endRef, const float* startPos,
                                      const float* endPos, const dtAreaFilter* filter)
{
    for (Slot& s : m_Slots)
    {
        if (s.handle != 0)
            continue;
        s.handle = m_NextHandle++;
        // Skips 0 on wrap-around, because 0 means both a free slot and a refused request.
        if (m_NextHandle == 0)
            m_NextHandle = 1;
        std::memcpy(s.startPos, startPos, sizeof(s.startPos));
        std::memcpy(s.endPos, endPos, sizeof(s.endPos));
        s.startRef = startRef;
        s.endRef = endRef;
        // The search begins in a later Update, when the caller's filter may be gone, so the slot
        // keeps its own copy.
        s.filter = *filter;
        s.count = 0;
        s.status = 0;
        s.keepAlive = 0;
        return s.handle;
    }
    return 0;
}

void dtRouteRequestQueue::Update(int iterations)
{
    int budget = iterations;
    for (int step = 0; step < kSlotCount; ++step)
    {
        Slot& s = m_Slots[m_Turn % kSlotCount];
        if (s.handle != 0)
        {
            if (s.status & (kDtSuccess | kDtFailure))
            {
                // Counts visits to a finished result: two leave it in place, the third raises
                // keepAlive to 3 and frees the slot.
                if (++s.keepAlive > kKeepAlive)
                {
                    s.handle = 0;
                    s.status = 0;
                }
            }
            else
            {
                if (!m_Query)
                    s.status = kDtFailure;
                else
                {
                    if (s.status == 0)
                    {
                        s.status = m_Query->BeginPathSearch(s.startRef, s.endRef, s.startPos, s.endPos, &s.filter);
                        s.stamp = m_Query->GetMesh() ? m_Query->GetMesh()->GetChangeCounter() : 0;
                    }
                    if (s.status & kDtInProgress)
                    {
                        int done = 0;
                        s.status = m_Query->ContinuePathSearch(budget, &done);
                        // With a budget of 100, a search that ends after 60 iterations leaves 40
                        // for the next slot.
                        budget -= done;
                    }
                    if (s.status & kDtSuccess)
                        s.status = m_Query->EndPathSearch(s.path, &s.count, m_PathCapacity);
                }
                // Returning before m_Turn advances keeps the turn on this slot, so the next Update
                // continues the search the query holds instead of beginning another over it.
                if (budget <= 0)
                    return;
            }
        }
        m_Turn = (m_Turn + 1) % kSlotCount;
    }
}

dtRouteRequestQueue::Slot* dtRouteRequestQueue::Find(uint32_t handle)
{
    if (handle == 0)
        return nullptr;
    for (Slot& s : m_Slots)
        if (s.handle == handle)
            return &s;
    return nullptr;
}

dtResult dtRouteRequestQueue::GetStatus(uint32_t handle) const
{
    Slot* s = const_cast<dtRouteRequestQueue*>(this)->Find(handle);
    return s ? s->status : kDtFailure;
}

// Copies at most maxPath references and frees the slot, so a second fetch with the same handle
// fails. An unknown handle leaves the outputs untouched.
dtResult dtRouteRequestQueue::FetchResult(uint32_t handle, dtPolyReference* path, int* count, int* stamp, int maxPath)
{
    Slot* s = Find(handle);
    if (!s)
        return kDtFailure;
    const int n = s->count < maxPath ? s->count : maxPath;
    if (n > 0)
        std::memcpy(path, s->path, sizeof(dtPolyReference) * n);
    *count = n;
    *stamp = s->stamp;
    s->handle = 0;
    s->status = 0;
    return kDtSuccess;
}

void dtRouteRequestQueue::ClearStamp(uint32_t handle)
{
    Slot* s = Find(handle);
    // A request still waiting gets its stamp when Update begins it, and a finished one keeps the
    // stamp it has.
    if (s && (s->status & kDtInProgress))
        s->stamp = 0;
}
