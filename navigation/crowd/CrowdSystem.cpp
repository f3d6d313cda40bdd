/*
 * Owns the crowd's members, obstacles, move orders and link traversals and advances them once per
 * Update. Init comes first and SetMesh second, because placing members and running the phases need
 * the mesh queries. Update lists the active slots, advances path requests and refills the
 * neighbour grid; it then runs the steering phases over slices of members, group after group, with
 * link starts, collisions and link movement on the calling thread in between. Jobs get their input
 * from one process-wide table. Members, filters and traversals are indexed by slot, grid items by
 * position in the active lists.
 */
#include "navigation/crowd/CrowdSystem.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "foundation/JobScheduler.h"
#include "navigation/crowd/VelocitySampler.h"
#include "navigation/runtime/NavAlloc.h"
#include "navigation/runtime/NavGeometry.h"
#include "navigation/runtime/RuntimeMesh.h"

namespace
{
// The job phases' process-wide tables: the context, the time step, one query and one slice per job.
struct CrowdJobTables
{
    // Points at a local of RunPhases, so it is valid only while that call is running.
    const dtCrowdJobContext* context = nullptr;
    float dt = 0.0f;
    // Created by SetMesh and destroyed by Purge or the next SetMesh. Job k uses only queries[k],
    // so no two jobs share a query.
    dtMeshQuery* queries[dtCrowdSystem::kMaxJobs] = {};
    dtCrowdSlice slices[dtCrowdSystem::kMaxJobs] = {};
};
// There is one table for the whole process, so only one dtCrowdSystem may be stepping at a time.
CrowdJobTables g_Jobs;
JobScheduler* g_SchedulerOverride = nullptr;

void DestroyJobQueries()
{
    for (dtMeshQuery*& q : g_Jobs.queries)
    {
        dtDestroyMeshQuery(q);
        q = nullptr;
    }
}

int JobNeighboursAndCorridors(void* data)
{
    // The job argument is the slice number itself, carried in the pointer; nothing is allocated or
    // dereferenced.
    const int k = (int)(intptr_t)data;
    dtUpdateNeighboursAndWalls(g_Jobs.slices[k], *g_Jobs.context, g_Jobs.queries[k]);
    // Runs in the same job as the neighbour update because both need the slice's query, and one
    // slice's calls on it must not overlap.
    dtMaintainCorridors(g_Jobs.slices[k], *g_Jobs.context, g_Jobs.queries[k]);
    return 0;
}

int JobDesiredVelocities(void* data)
{
    dtComputeDesiredVelocities(g_Jobs.slices[(intptr_t)data], *g_Jobs.context, g_Jobs.dt);
    return 0;
}

int JobSeparation(void* data)
{
    dtApplySeparation(g_Jobs.slices[(intptr_t)data], *g_Jobs.context);
    return 0;
}

int JobAvoidance(void* data)
{
    // Each job has a sampler of its own on the stack, so concurrent slices share no sampling
    // state.
    dtVelocitySampler sampler;
    dtPlanAvoidance(g_Jobs.slices[(intptr_t)data], *g_Jobs.context, &sampler);
    return 0;
}

int JobIntegration(void* data)
{
    dtIntegrateMembers(g_Jobs.slices[(intptr_t)data], g_Jobs.dt);
    return 0;
}

int JobFinishMovement(void* data)
{
    const int k = (int)(intptr_t)data;
    dtFinishMovement(g_Jobs.slices[k], *g_Jobs.context, g_Jobs.queries[k], g_Jobs.dt);
    return 0;
}

// One group of `jobs` jobs, waited for. One job, no scheduler, or no free group: the slices run
// here, in slice order.
void RunGroup(JobScheduler* scheduler, JobScheduler::JobFunction function, int jobs)
{
    int group = -1;
    if (jobs > 1 && scheduler && scheduler->GetWorkerCount() > 0)
        group = scheduler->BeginGroup(jobs);
    if (group < 0)
    {
        for (int k = 0; k < jobs; ++k)
            function((void*)(intptr_t)k);
        return;
    }
    // A job the scheduler does not take runs on this thread at once, so every slice is still
    // processed before the next phase starts.
    for (int k = 0; k < jobs; ++k)
        if (!scheduler->SubmitJob(group, function, (void*)(intptr_t)k, nullptr))
            function((void*)(intptr_t)k);
    scheduler->WaitForGroup(group);
}
}  // namespace

// The result is at least 1 and at most kMaxJobs, which keeps indexes into the job tables in range.
// Three workers allow up to 4 * 3 + 4 = 16 jobs, but members enough for only five full jobs give
// 5. Without workers, or with fewer members than one job's worth, a single job does it all.
int dtCrowdJobCount(int activeMembers, int workers)
{
    if (workers <= 0 || activeMembers < dtCrowdSystem::kMembersPerJob)
        return 1;
    int limit = 4 * workers + 4;
    limit = limit < dtCrowdSystem::kMaxJobs ? limit : dtCrowdSystem::kMaxJobs;
    const int byMembers = activeMembers / dtCrowdSystem::kMembersPerJob;
    return byMembers < limit ? byMembers : limit;
}

// Applies to all crowds in the process. Passing null brings back the scheduler from
// GetJobScheduler. The pointer is only stored, so the scheduler has to outlive its use here.
void dtCrowdSystem::SetJobSchedulerOverride(JobScheduler* scheduler) { g_SchedulerOverride = scheduler; }

dtCrowdSystem::dtCrowdSystem()
    : m_MemberCapacity(0), m_FreeHead(0), m_IterationsPerUpdate(0), m_Members(nullptr), m_Traversals(nullptr),
      m_Filters(nullptr), m_Grid(nullptr), m_PathBuffer(nullptr), m_Orders(nullptr), m_OrderCount(0),
      m_ActiveMembers(nullptr), m_ActiveMemberCount(0), m_ActiveObstacles(nullptr), m_ActiveObstacleCount(0),
      m_ObstacleCapacity(0), m_ObstacleCount(0), m_ObstacleInUse(nullptr), m_Obstacles(nullptr), m_Query(nullptr),
      m_LastJobCount(0), m_LastLargestJob(0)
{
    m_Extents[0] = m_Extents[1] = m_Extents[2] = 0.0f;
    for (dtSamplerParams& p : m_SamplerParams)
        dtDefaultSamplerParams(&p);
}

dtCrowdSystem::~dtCrowdSystem() { Purge(); }

// Returns the object to its empty state and can be called repeatedly, as Init and the destructor
// do. The mesh queries go too, so SetMesh is needed again before members can be added.
void dtCrowdSystem::Purge()
{
    // Covers free slots as well as active ones, which works because GrowMembers initialises each
    // corridor. It has to precede freeing m_Members, since the corridors live inside that array.
    for (int i = 0; i < m_MemberCapacity; ++i)
        m_Members[i].corridor.Release();
    dtFree(m_Members);
    dtFree(m_Traversals);
    dtFree(m_Filters);
    dtFree(m_Orders);
    dtFree(m_ActiveMembers);
    dtFree(m_ActiveObstacles);
    dtFree(m_ObstacleInUse);
    dtFree(m_Obstacles);
    dtFree(m_PathBuffer);
    dtFree(m_Busy.links);
    m_Members = nullptr;
    m_Traversals = nullptr;
    m_Filters = nullptr;
    m_Orders = nullptr;
    m_ActiveMembers = nullptr;
    m_ActiveObstacles = nullptr;
    m_ObstacleInUse = nullptr;
    m_Obstacles = nullptr;
    m_PathBuffer = nullptr;
    m_Busy = dtBusyLinkSet();
    m_MemberCapacity = m_FreeHead = m_OrderCount = m_ActiveMemberCount = 0;
    m_ObstacleCapacity = m_ObstacleCount = m_ActiveObstacleCount = 0;
    dtDestroyNeighbourGrid(m_Grid);
    m_Grid = nullptr;
    dtDestroyMeshQuery(m_Query);
    m_Query = nullptr;
    DestroyJobQueries();
}

int dtCrowdSystem::Init(int capacity, int iterationsPerUpdate)
{
    // Growth must start from zero capacity, with no old members or free list left behind.
    Purge();
    m_IterationsPerUpdate = iterationsPerUpdate;
    for (dtSamplerParams& p : m_SamplerParams)
        dtDefaultSamplerParams(&p);
    m_PathBuffer = (dtPolyReference*)dtAllocate(sizeof(dtPolyReference) * kPathCapacity);
    if (!m_PathBuffer)
        return 0;
    // A capacity of zero or less becomes 1. Nonzero means success; after a failure, whatever was
    // allocated stays until the next Purge.
    return GrowMembers(capacity > 0 ? capacity : 1) && GrowObstacles(capacity > 0 ? capacity : 1);
}

int dtCrowdSystem::SetMesh(const dtRuntimeMesh* mesh, float agentRadius)
{
    if (!m_Queue.Init(kPathCapacity, 4096, mesh))
        return 0;
    dtDestroyMeshQuery(m_Query);
    m_Query = dtCreateMeshQuery(mesh, 512);
    if (!m_Query)
        return 0;
    // The loop below overwrites the pointers, so the old queries have to be destroyed first.
    DestroyJobQueries();
    for (dtMeshQuery*& q : g_Jobs.queries)
        if (!(q = dtCreateMeshQuery(mesh, 0)))
            return 0;
    // These extents bound the search for the polygon nearest to a member. A radius of 0.5 gives
    // 1.0, 0.75 and 1.0.
    m_Extents[0] = 2.0f * agentRadius;
    m_Extents[1] = 1.5f * agentRadius;
    m_Extents[2] = 2.0f * agentRadius;
    return 1;
}

// Reaches only the queries that exist now. SetMesh creates new ones without a height query, so
// this has to be called again after it.
void dtCrowdSystem::SetHeightQuery(const dtHeightQuery* heightQuery)
{
    if (m_Query)
        m_Query->SetHeightQuery(heightQuery);
    for (dtMeshQuery* q : g_Jobs.queries)
        if (q)
            q->SetHeightQuery(heightQuery);
    if (m_Queue.GetQuery())
        m_Queue.GetQuery()->SetHeightQuery(heightQuery);
}

template <class T>
static bool GrowArray(T*& array, int count)
{
    // On failure the old array and its pointer remain in place. Memory is resized as raw bytes
    // without running constructors, so the caller must initialise the added elements, and pointers
    // into the array may go stale.
    void* p = dtReallocate(array, sizeof(T) * (size_t)count);
    if (!p)
        return false;
    array = (T*)p;
    return true;
}

// Call this only when the free list is empty, as it is in Init and AddMember: the list is
// restarted at the first new slot, and free slots from before would be lost. The capacity rises
// only after all arrays have grown, so a failed allocation leaves the old range in use.
int dtCrowdSystem::GrowMembers(int capacity)
{
    if (capacity <= m_MemberCapacity)
        return 1;
    if (!GrowArray(m_Members, capacity) || !GrowArray(m_Orders, capacity) || !GrowArray(m_Filters, capacity) ||
        !GrowArray(m_Traversals, capacity) || !GrowArray(m_ActiveMembers, capacity) ||
        !GrowArray(m_Busy.links, capacity))
        return 0;
    // A member crosses one link at a time, so one entry per member is enough.
    m_Busy.capacity = capacity;
    for (int i = m_MemberCapacity; i < capacity; ++i)
    {
        dtCrowdMember& m = m_Members[i];
        std::memset((void*)&m, 0, sizeof(m));
        m.corridor.Init();
        m.walls.Reset();
        // While a slot is free, neighbourCount holds the next free slot. Growing from 4 to 8 links
        // 4 to 5, 5 to 6, 6 to 7 and 7 to 8, and a value equal to the capacity ends the list.
        m.neighbourCount = i + 1;
        // The array is raw memory, so the filter's defaults have to be constructed in place.
        new (&m_Filters[i]) dtAreaFilter();
        std::memset(&m_Traversals[i], 0, sizeof(dtLinkTraversal));
    }
    m_FreeHead = m_MemberCapacity;
    m_MemberCapacity = capacity;
    return RebuildGridStorage();
}

int dtCrowdSystem::GrowObstacles(int capacity)
{
    if (capacity <= m_ObstacleCapacity)
        return 1;
    if (!GrowArray(m_Obstacles, capacity) || !GrowArray(m_ObstacleInUse, capacity) ||
        !GrowArray(m_ActiveObstacles, capacity))
        return 0;
    for (int i = m_ObstacleCapacity; i < capacity; ++i)
    {
        m_ObstacleInUse[i] = 0;
        std::memset(&m_Obstacles[i], 0, sizeof(dtMovingObstacle));
    }
    m_ObstacleCapacity = capacity;
    return RebuildGridStorage();
}

// Replaces the grid with an empty one sized for the current capacities; RebuildGrid fills it in
// the next update. On failure m_Grid is null, which RebuildGrid checks for.
int dtCrowdSystem::RebuildGridStorage()
{
    dtDestroyNeighbourGrid(m_Grid);
    m_Grid = dtCreateNeighbourGrid();
    // Allows four entries per member or obstacle, so 10 of each give 80. From 16,384 of both
    // together the limit of 65535 applies.
    int items = 4 * (m_MemberCapacity + m_ObstacleCapacity);
    items = items < 65535 ? items : 65535;
    if (!m_Grid || !m_Grid->Init(items))
    {
        dtDestroyNeighbourGrid(m_Grid);
        m_Grid = nullptr;
        return 0;
    }
    return 1;
}

// Nothing is taken from the free list until the growth, the polygon search and the corridor
// allocation have succeeded, so a failed call leaves *slot at -1 and the list intact. The member
// starts at the nearest point on the mesh, not at pos itself.
int dtCrowdSystem::AddMember(int* slot, const float* pos, const dtMemberParams& params)
{
    *slot = -1;
    if (m_FreeHead >= m_MemberCapacity && !GrowMembers(m_MemberCapacity > 0 ? 2 * m_MemberCapacity : 1))
        return 0;
    if (!m_Query || !m_Query->GetMesh())
        return 0;
    const int s = m_FreeHead;
    dtAreaFilter filter;
    filter.includeMask = params.includeMask;
    float nearest[3];
    const dtPolyReference ref = m_Query->FindClosestPoly(pos, m_Extents, &filter, nearest);
    if (!ref)
        return 0;
    dtCrowdMember& m = m_Members[s];
    // Has to be read before neighbourCount is cleared below, because it is the free-list link
    // until then.
    const int nextFree = m.neighbourCount;
    if (!m.corridor.Allocate(m_Query->GetMesh(), kPathCapacity))
        return 0;
    m_FreeHead = nextFree;
    *slot = s;
    m.corridor.Reset(ref, nearest);
    m.walls.Reset();
    m.neighbourCount = 0;
    m.cornerCount = 0;
    for (int k = 0; k < 3; ++k)
    {
        m.displacement[k] = m.desiredVelocity[k] = m.velocity[k] = m.newVelocity[k] = m.actualVelocity[k] = 0.0f;
        m.pos[k] = nearest[k];
    }
    // A negative value means not computed yet and makes GetRemainingDistance work it out on
    // request.
    m.remainingDistance = -1.0f;
    m.topologyTime = 0.0f;
    m.desiredSpeed = 0.0f;
    m.state = kDtMemberIdle;
    m.active = 1;
    m.stopped = 0;
    m.arriving = 0;
    m.hasOrder = 0;
    std::memset(&m_Traversals[s], 0, sizeof(dtLinkTraversal));
    m.params = params;
    UpdateMemberParams(s, params);
    return 1;
}

// Does nothing without a running traversal. Otherwise it frees the link for others, puts the
// member at the far end, however far it had got, and sets it walking. Callers that want another
// state must set it afterwards.
void dtCrowdSystem::EndLinkTraversal(int slot)
{
    dtLinkTraversal& t = m_Traversals[slot];
    if (!t.link)
        return;
    for (int i = 0; i < m_Busy.count; ++i)
        if (m_Busy.links[i] == t.link)
        {
            // Fills the gap with the last entry, as the order of busy links does not matter. One
            // removal is enough because MarkLinkBusy stores no duplicates.
            m_Busy.links[i] = m_Busy.links[--m_Busy.count];
            break;
        }
    dtCrowdMember& m = m_Members[slot];
    std::memcpy(m.pos, t.end, sizeof(m.pos));
    m.state = kDtMemberWalking;
    std::memset(&t, 0, sizeof(t));
}

// Accepts a slot that is out of range or already free and still sets *slot to -1, so removing
// twice does no harm. The traversal is ended first so that its link does not stay busy.
void dtCrowdSystem::RemoveMember(int* slot)
{
    const int s = *slot;
    if (s < 0 || s >= m_MemberCapacity || !m_Members[s].active)
    {
        *slot = -1;
        return;
    }
    EndLinkTraversal(s);
    dtCrowdMember& m = m_Members[s];
    m.active = 0;
    // An order still in m_Orders is not searched for here; with this flag cleared,
    // ProcessMoveOrders drops it.
    m.hasOrder = 0;
    m.corridor.Release();
    // The slot becomes the new list head, so the next AddMember reuses it first.
    m.neighbourCount = m_FreeHead;
    m_FreeHead = s;
    *slot = -1;
}

void dtCrowdSystem::UpdateMemberParams(int slot, const dtMemberParams& params)
{
    dtCrowdMember& m = m_Members[slot];
    m.params = params;
    // Only a changed include mask affects which polygons a path may use, so other parameters leave
    // the path alone.
    if (m_Filters[slot].includeMask != params.includeMask)
    {
        m_Filters[slot].includeMask = params.includeMask;
        MarkPathStale(slot);
    }
}

// A member without corners, in a complete corridor of at most one polygon, has no route to mark. A
// search still in the queue began under the old conditions, so its stamp is cleared as well, and
// ProcessMoveOrders later copies the result's stamp to the corridor.
void dtCrowdSystem::MarkPathStale(int slot)
{
    dtCrowdMember& m = m_Members[slot];
    if (m.cornerCount > 0 || m.corridor.GetPathCount() > 1 || m.corridor.IsPartial())
        m.corridor.SetStamp(true);
    if (m.hasOrder)
        for (int i = 0; i < m_OrderCount; ++i)
            if (m_Orders[i].slot == slot && m_Orders[i].handle)
                m_Queue.ClearStamp(m_Orders[i].handle);
}

// Keeps at most one order per slot, which is why m_Orders needs no more room than m_Members. The
// pointer is valid only until the members grow or the orders are compacted.
dtMoveOrder* dtCrowdSystem::FindOrAddOrder(int slot, bool* added)
{
    *added = false;
    for (int i = 0; i < m_OrderCount; ++i)
        if (m_Orders[i].slot == slot)
            return &m_Orders[i];
    if (m_OrderCount >= m_MemberCapacity)
        return nullptr;
    dtMoveOrder* o = &m_Orders[m_OrderCount++];
    std::memset(o, 0, sizeof(*o));
    o->slot = slot;
    *added = true;
    return o;
}

// Success means only that the order was recorded; the search starts in the next update. A second
// request overwrites the first and forgets its queue handle, so the earlier result is not fetched.
int dtCrowdSystem::RequestMoveTarget(int slot, dtPolyReference ref, const float* pos)
{
    bool added;
    dtMoveOrder* o = FindOrAddOrder(slot, &added);
    if (!o)
        return 0;
    o->targetRef = ref;
    std::memcpy(o->targetPos, pos, sizeof(o->targetPos));
    o->handle = 0;
    o->state = kDtOrderPathWanted;
    // Starts the short tail of polygons that later target adjustments extend from the requested
    // polygon.
    o->path[0] = ref;
    o->pathCount = 1;
    dtCrowdMember& m = m_Members[slot];
    if (m.state != kDtMemberOnLink)
        m.state = kDtMemberWalking;
    m.hasOrder = 1;
    return 1;
}

// With no order pending, the new one just moves the end of the present corridor. With one pending,
// its state is kept, and ProcessMoveOrders slides that order's target instead. Of several
// adjustments between two updates only the last counts.
int dtCrowdSystem::RequestTargetAdjust(int slot, dtPolyReference ref, const float* pos)
{
    bool added;
    dtMoveOrder* o = FindOrAddOrder(slot, &added);
    if (!o)
        return 0;
    if (added)
        o->state = kDtOrderAdjustWanted;
    o->adjustRef = ref;
    std::memcpy(o->adjustPos, pos, sizeof(o->adjustPos));
    dtCrowdMember& m = m_Members[slot];
    if (m.state != kDtMemberOnLink)
        m.state = kDtMemberWalking;
    m.hasOrder = 1;
    return 1;
}

void dtCrowdSystem::ResetMemberMove(int slot)
{
    // Must come first: it can move the member to the link's end and set it walking, and the
    // corridor reset and idle state below have to build on that.
    EndLinkTraversal(slot);
    dtCrowdMember& m = m_Members[slot];
    m.cornerCount = 0;
    m.hasOrder = 0;
    m.corridor.Reset(m.corridor.GetFirstPoly(), m.pos);
    m.state = kDtMemberIdle;
    m.remainingDistance = -1.0f;
    m.desiredVelocity[0] = m.desiredVelocity[1] = m.desiredVelocity[2] = 0.0f;
}

// Finds the member's polygon again through the current query and gives the corridor that query's
// mesh. If there is no polygon nearby, the member is halted, its corridor marked invalid, and 0
// returned.
int dtCrowdSystem::ReplaceMember(int slot)
{
    dtCrowdMember& m = m_Members[slot];
    float nearest[3];
    const dtPolyReference ref =
        m_Query ? m_Query->FindClosestPoly(m.corridor.GetPos(), m_Extents, &m_Filters[slot], nearest) : 0;
    if (!ref)
    {
        ResetMemberMove(slot);
        m.corridor.SetValid(false);
        m.cornerCount = 0;
        return 0;
    }
    m.corridor.SetMesh(m_Query->GetMesh());
    std::memcpy(m.pos, nearest, sizeof(m.pos));
    m.corridor.Reset(ref, nearest);
    m.corridor.SetStamp(true);
    m.corridor.SetPartial(true);
    if (m.cornerCount > 0)
    {
        float t = 0, hit[3], normal[3];
        dtPolyReference visited[32];
        int n = 0;
        float* corner = m.cornerPoints;
        if (dtSucceeded(m_Query->CastRay(ref, nearest, corner, &m_Filters[slot], &t, hit, normal, visited, &n, 32)) &&
            n > 0)
        {
            // The corner is pulled back to where the ray stopped: 10 away with t = 0.4, it ends up
            // 4 away. A t above 1 means that nothing was hit, and the corner stays where it was.
            const float s = t < 1.0f ? t : 1.0f;
            for (int k = 0; k < 3; ++k)
                corner[k] = nearest[k] + (corner[k] - nearest[k]) * s;
            // The polygons the ray crossed become the corridor, so its end and the single
            // remaining corner agree.
            m.corridor.SetCorridor(corner, visited, n, true);
            m.cornerRefs[0] = visited[n - 1];
        }
        else
        {
            m_Query->ClosestPointOnPolyOrEdge(ref, corner, corner);
            m.cornerRefs[0] = ref;
        }
        m.cornerFlags[0] = kDtCornerEnd;
        m.cornerCount = 1;
    }
    return 1;
}

// Any other state just takes the position as given. An idle member is also moved through its
// corridor, which is then cut to the polygon it stands in, so repeated moves do not build up a
// path.
void dtCrowdSystem::MoveIdleMember(int slot, const float* pos)
{
    dtCrowdMember& m = m_Members[slot];
    std::memcpy(m.pos, pos, sizeof(m.pos));
    m.remainingDistance = -1.0f;
    if (m.state != kDtMemberIdle || !m_Query)
        return;
    m.corridor.MovePosition(pos, m_Query, &m_Filters[slot]);
    float p[3];
    std::memcpy(p, m.corridor.GetPos(), sizeof(p));
    m.corridor.Reset(m.corridor.GetFirstPoly(), p);
    std::memcpy(m.pos, p, sizeof(m.pos));
    m.cornerCount = 0;
}

// Values past the 32nd are ignored. Unlike a changed include mask, new costs do not mark the
// current path stale.
void dtCrowdSystem::SetMemberAreaCosts(int slot, const float* costs, int count)
{
    if (count < 1)
        return;
    const int n = count < 32 ? count : 32;
    std::memcpy(m_Filters[slot].areaCost, costs, sizeof(float) * n);
}

float dtCrowdSystem::GetRemainingDistance(int slot)
{
    const dtCrowdMember& m = m_Members[slot];
    // INFINITY passes this test too, so a cached unknown length is returned as it is. Only the
    // negative marker leads to the corner search below, and its result is not stored.
    if (m.remainingDistance >= 0.0f)
        return m.remainingDistance;
    if (m.state == kDtMemberOnLink)
        return INFINITY;
    if (!m_Query)
        return INFINITY;
    float points[dtCrowdMember::kMaxCorners * 3];
    uint8_t flags[dtCrowdMember::kMaxCorners];
    dtPolyReference refs[dtCrowdMember::kMaxCorners];
    int n = 0;
    m.corridor.FindCorners(m_Query, points, flags, refs, &n, dtCrowdMember::kMaxCorners);
    return dtRemainingPathLength(m.pos, n, flags, points, m);
}

int dtCrowdSystem::AddObstacle(int* slot)
{
    *slot = -1;
    int s = -1;
    if (m_ObstacleCount < m_ObstacleCapacity)
    {
        for (int i = 0; i < m_ObstacleCapacity && s < 0; ++i)
            if (!m_ObstacleInUse[i])
                s = i;
    }
    else
    {
        // Noted before growing, since GrowObstacles changes the capacity. With 4 slots all taken
        // the array grows to 8, and the new obstacle gets slot 4.
        const int first = m_ObstacleCapacity;
        if (!GrowObstacles(m_ObstacleCapacity > 0 ? 2 * m_ObstacleCapacity : 1))
            return 0;
        s = first;
    }
    if (s < 0)
        return 0;
    m_ObstacleInUse[s] = 1;
    std::memset(&m_Obstacles[s], 0, sizeof(dtMovingObstacle));
    ++m_ObstacleCount;
    *slot = s;
    return 1;
}

// A slot that is out of range or not in use leaves the count untouched, so a repeated removal
// cannot lower it twice.
void dtCrowdSystem::RemoveObstacle(int* slot)
{
    if (*slot >= 0 && *slot < m_ObstacleCapacity && m_ObstacleInUse[*slot])
    {
        m_ObstacleInUse[*slot] = 0;
        --m_ObstacleCount;
    }
    *slot = -1;
}

void dtCrowdSystem::SetObstaclePosition(int slot, const float* pos)
{
    std::memcpy(m_Obstacles[slot].pos, pos, sizeof(float) * 3);
}

void dtCrowdSystem::SetObstacleVelocity(int slot, const float* velocity)
{
    std::memcpy(m_Obstacles[slot].velocity, velocity, sizeof(float) * 3);
}

void dtCrowdSystem::SetObstacleShape(int slot, float radius, float height)
{
    m_Obstacles[slot].radius = radius;
    m_Obstacles[slot].height = height;
}

bool dtCrowdSystem::IsLinkBusy(dtPolyReference link) const
{
    for (int i = 0; i < m_Busy.count; ++i)
        if (m_Busy.links[i] == link)
            return true;
    return false;
}

// Duplicates are left out because EndLinkTraversal removes a single entry; a second one would keep
// the link busy.
void dtCrowdSystem::MarkLinkBusy(dtPolyReference link)
{
    if (m_Busy.count < m_Busy.capacity && !IsLinkBusy(link))
        m_Busy.links[m_Busy.count++] = link;
}

// ----- The update

void dtCrowdSystem::RebuildGrid()
{
    if (!m_Grid)
        return;
    // Item ids have 16 bits, so members and obstacles together stop at 65535, and members come
    // first: 65,000 members leave room for 535 obstacles.
    int n = m_ActiveMemberCount < 65535 ? m_ActiveMemberCount : 65535;
    int o = m_ActiveObstacleCount;
    if (n + o > 65535)
        o = 65535 - n;
    float cellX = 0.0f, cellZ = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const dtCrowdMember& m = m_Members[m_ActiveMembers[i]];
        // The largest entry sets the cell size. Radius 0.5 and a velocity of 3 along x ask for 1 +
        // 6 = 7, so a single fast member widens the cells for the whole crowd.
        const float cx = 2 * m.params.radius + 2 * std::fabs(m.velocity[0]);
        const float cz = 2 * m.params.radius + 2 * std::fabs(m.velocity[2]);
        cellX = cx > cellX ? cx : cellX;
        cellZ = cz > cellZ ? cz : cellZ;
    }
    for (int j = 0; j < o; ++j)
    {
        const dtMovingObstacle& ob = m_Obstacles[m_ActiveObstacles[j]];
        const float cx = 2 * ob.radius + 2 * std::fabs(ob.velocity[0]);
        const float cz = 2 * ob.radius + 2 * std::fabs(ob.velocity[2]);
        cellX = cx > cellX ? cx : cellX;
        cellZ = cz > cellZ ? cz : cellZ;
    }
    m_Grid->Clear(cellX, cellZ);
    float rect[4];
    for (int i = 0; i < n; ++i)
    {
        const dtCrowdMember& m = m_Members[m_ActiveMembers[i]];
        dtMotionBounds(m.pos, m.velocity, m.params.radius, rect);
        m_Grid->AddItem((uint16_t)i, rect[0], rect[1], rect[2], rect[3]);
    }
    for (int j = 0; j < o; ++j)
    {
        const dtMovingObstacle& ob = m_Obstacles[m_ActiveObstacles[j]];
        dtMotionBounds(ob.pos, ob.velocity, ob.radius, rect);
        // Obstacles are numbered after the members, which is how the steering phases tell the two
        // kinds apart.
        m_Grid->AddItem((uint16_t)(n + j), rect[0], rect[1], rect[2], rect[3]);
    }
}

// Carries each order through three passes: apply adjustments and submit searches, collect what the
// queue has finished, then drop the settled orders. A search may take several updates, and its
// order stays in the list until then.
void dtCrowdSystem::ProcessMoveOrders(float)
{
    for (int i = 0; i < m_OrderCount; ++i)
    {
        dtMoveOrder& o = m_Orders[i];
        dtCrowdMember& m = m_Members[o.slot];
        if (!m.active || !m.hasOrder)
        {
            o.state = kDtOrderFailed;
            continue;
        }
        const dtAreaFilter* filter = &m_Filters[o.slot];
        // Handled before the search is submitted, so a request made in this pass already aims at
        // the adjusted target.
        if (o.adjustRef)
        {
            if (o.state == kDtOrderAdjustWanted)
            {
                m.corridor.MoveTarget(o.adjustPos, m_Query, filter);
                o.state = kDtOrderDone;
            }
            else if (o.pathCount > 0)
            {
                float result[3];
                dtPolyReference visited[16];
                int n = 0;
                if (dtSucceeded(m_Query->SlideAlongSurface(o.path[o.pathCount - 1], o.targetPos, o.adjustPos, filter,
                                                           result, visited, &n, 16)))
                {
                    // The polygons crossed by the sliding target are recorded, so a search already
                    // running toward the old target can be extended to the new one when its result
                    // arrives.
                    o.pathCount = dtMergeCorridorEnd(o.path, o.pathCount, dtMoveOrder::kMaxPath, visited, n);
                    std::memcpy(o.targetPos, result, sizeof(o.targetPos));
                }
            }
            o.adjustRef = 0;
            o.adjustPos[0] = o.adjustPos[1] = o.adjustPos[2] = 0.0f;
        }
        if (o.state == kDtOrderPathWanted)
        {
            const uint32_t handle =
                m_Queue.Request(m.corridor.GetFirstPoly(), o.targetRef, m.pos, o.targetPos, filter);
            // A zero handle leaves the order in its wanted state, and it is tried again in the
            // next update.
            if (handle)
            {
                o.handle = handle;
                const dtPolyReference first = m.corridor.GetFirstPoly();
                // Cuts the corridor to the polygon the search starts from, so that the result can
                // later be joined on there.
                m.corridor.SetCorridor(m.pos, &first, 1, false);
                o.state = kDtOrderWaitingForQueue;
            }
        }
    }

    // The iteration budget is shared by all queued searches, not given to each of them.
    m_Queue.Update(m_IterationsPerUpdate);

    for (int i = 0; i < m_OrderCount; ++i)
    {
        dtMoveOrder& o = m_Orders[i];
        if (o.state != kDtOrderWaitingForQueue)
            continue;
        dtCrowdMember& m = m_Members[o.slot];
        const dtResult status = m_Queue.GetStatus(o.handle);
        if (dtFailed(status))
        {
            o.handle = 0;
            o.state = kDtOrderFailed;
            m.corridor.SetValid(false);
            continue;
        }
        if (!dtSucceeded(status))
            continue;
        int n = 0, stamp = 0;
        m_Queue.FetchResult(o.handle, m_PathBuffer, &n, &stamp, kPathCapacity);
        o.handle = 0;
        m.corridor.SetStampValue(stamp);
        if (o.pathCount > 1)
            n = dtMergeCorridorEnd(m_PathBuffer, n, kPathCapacity, o.path, o.pathCount);
        const dtRouteCorridor& c = m.corridor;
        // The result must begin where the corridor ends. The member may have moved since the
        // request, with the corridor growing at its front, but its last polygon should still be
        // the start of the search.
        bool accepted = n > 0 && c.GetPathCount() > 0 && m_PathBuffer[0] == c.GetLastPoly();
        int total = n;
        float target[3];
        if (accepted)
        {
            // Polygons in front of the join are kept. A corridor C, B, A and a result A, D, E give
            // C, B, A, D, E with a prefix of 2; the tail is cut if the sum exceeds kPathCapacity.
            // The ranges overlap, hence memmove.
            const int prefix = c.GetPathCount() - 1;
            if (prefix > 0)
            {
                if (prefix + n > kPathCapacity)
                    n = kPathCapacity - prefix;
                std::memmove(m_PathBuffer + prefix, m_PathBuffer, sizeof(dtPolyReference) * n);
                std::memcpy(m_PathBuffer, c.GetPath(), sizeof(dtPolyReference) * prefix);
            }
            total = prefix + n;
            std::memcpy(target, o.targetPos, sizeof(target));
            // The path may end in another polygon than the one requested, for instance after a
            // partial search. The target is then moved onto the last polygon so that it lies
            // inside the corridor.
            if (m_PathBuffer[total - 1] != o.targetRef &&
                dtFailed(m_Query->ClosestPointOnPolyOrEdge(m_PathBuffer[total - 1], o.targetPos, target)))
                accepted = false;
        }
        if (accepted)
        {
            m.corridor.SetCorridor(target, m_PathBuffer, total, (status & kDtPartialResult) != 0);
            o.state = kDtOrderDone;
        }
        else
            o.state = kDtOrderFailed;
    }

    int kept = 0;
    for (int i = 0; i < m_OrderCount; ++i)
    {
        dtMoveOrder& o = m_Orders[i];
        if (o.state == kDtOrderFailed || o.state == kDtOrderDone)
        {
            if (m_Members[o.slot].active)
                m_Members[o.slot].hasOrder = 0;
            continue;
        }
        // Closes the gaps while keeping the remaining orders in sequence.
        if (kept != i)
            m_Orders[kept] = o;
        ++kept;
    }
    m_OrderCount = kept;
}

// Treats at most one member per update, which bounds the cost: the one that has waited longest,
// and only after more than 0.5 of accumulated dt. Time counts only while a member is walking with
// more than two polygons, and on a tie the earlier active entry wins.
void dtCrowdSystem::OptimizeTopologies(float dt)
{
    int best = -1;
    float bestTime = 0.0f;
    for (int i = 0; i < m_ActiveMemberCount; ++i)
    {
        const int s = m_ActiveMembers[i];
        dtCrowdMember& m = m_Members[s];
        if (m.state != kDtMemberWalking || m.corridor.GetPathCount() <= 2)
            continue;
        m.topologyTime += dt;
        if (best < 0 || m.topologyTime > bestTime)
        {
            best = s;
            bestTime = m.topologyTime;
        }
    }
    if (best >= 0 && bestTime > 0.5f)
    {
        m_Members[best].corridor.OptimizeTopology(m_Query, &m_Filters[best]);
        m_Members[best].topologyTime = 0.0f;
    }
}

// The order matters: orders and grid both go through the active lists built first, and grid ids
// are positions in those lists.
void dtCrowdSystem::UpdatePrepare(float dt, dtContext* profiler)
{
    m_ActiveMemberCount = 0;
    for (int i = 0; i < m_MemberCapacity; ++i)
        if (m_Members[i].active)
            m_ActiveMembers[m_ActiveMemberCount++] = i;
    m_ActiveObstacleCount = 0;
    if (m_ActiveMemberCount == 0)
        return;
    for (int i = 0; i < m_ObstacleCapacity; ++i)
        if (m_ObstacleInUse[i])
            m_ActiveObstacles[m_ActiveObstacleCount++] = i;

    // The busy set is rebuilt from the running traversals in each update, so no stale entry
    // survives.
    m_Busy.count = 0;
    for (int i = 0; i < m_ActiveMemberCount; ++i)
        if (m_Traversals[m_ActiveMembers[i]].link)
            MarkLinkBusy(m_Traversals[m_ActiveMembers[i]].link);

    const bool timed = profiler && (profiler->timers & 1);
    if (timed)
        profiler->BeginTimer(6);
    if (m_Query)
    {
        ProcessMoveOrders(dt);
        OptimizeTopologies(dt);
    }
    if (timed)
    {
        profiler->EndTimer(6);
        profiler->BeginTimer(4);
    }
    RebuildGrid();
    if (timed)
        profiler->EndTimer(4);
}

// Runs on the calling thread between two groups because it changes the shared busy set. When
// several members reach a link together, the first in the active list gets it.
void dtCrowdSystem::TriggerLinkTraversals()
{
    for (int i = 0; i < m_ActiveMemberCount; ++i)
    {
        const int s = m_ActiveMembers[i];
        dtCrowdMember& m = m_Members[s];
        if (m.state == kDtMemberOnLink)
            continue;
        const int last = m.cornerCount - 1;
        if (last >= 0 && (m.cornerFlags[last] & kDtCornerOffMesh) &&
            dtVdist2D(m.pos, &m.cornerPoints[last * 3]) < 2.25f * m.params.radius)
        {
            // Set before the busy test, so a member that finds the link taken stays waiting, and
            // the next phase gives it a desired speed of zero. It walks again once it is no longer
            // near the link corner. With radius 0.4, near means closer than 0.9.
            m.state = kDtMemberWaiting;
            const dtPolyReference link = m.cornerRefs[last];
            if (IsLinkBusy(link))
                continue;
            dtLinkTraversal& t = m_Traversals[s];
            float start[3], end[3];
            if (m.corridor.MoveOverLink(link, start, end, m_Query))
            {
                MarkLinkBusy(link);
                std::memcpy(t.begin, m.pos, sizeof(t.begin));
                std::memcpy(t.start, start, sizeof(t.start));
                std::memcpy(t.end, end, sizeof(t.end));
                t.link = link;
                t.elapsed = 0.0f;
                t.length = dtVdist2D(start, end);
                m.state = kDtMemberOnLink;
                m.cornerCount = 0;
                // The neighbours were gathered earlier in this step; clearing them keeps the
                // remaining phases from using them for a member on the link.
                m.neighbourCount = 0;
            }
            else
                m.corridor.SetValid(false);
        }
        else if (m.state == kDtMemberWaiting)
            m.state = kDtMemberWalking;
    }
}

void dtCrowdSystem::AdvanceLinkTraversals(float dt)
{
    for (int i = 0; i < m_ActiveMemberCount; ++i)
    {
        const int s = m_ActiveMembers[i];
        dtCrowdMember& m = m_Members[s];
        dtLinkTraversal& t = m_Traversals[s];
        // A stopped member pauses halfway and keeps its link busy. Without kDtMemberAutoTraverse
        // the traversal lasts until EndLinkTraversal is called for the slot.
        if (m.stopped || !t.link || !(m.params.updateFlags & kDtMemberAutoTraverse))
            continue;
        // elapsed is a distance here, not a time, which is why it is compared with length. With
        // maxSpeed 3 and dt 0.1 it grows by 0.6 per step, so a link of length 4 ends in the
        // seventh step, at 4.2.
        t.elapsed += dt * 2.0f * m.params.maxSpeed;
        if (t.elapsed > t.length)
        {
            EndLinkTraversal(s);
            continue;
        }
        // The first stretch, at most 15 percent of the length, leads from where the member stood
        // to the link's start, and the rest crosses the link. For length 4 and radius 0.4 the
        // switch comes at 0.6.
        const float ta = std::fmin(2.25f * m.params.radius, 0.15f * t.length);
        float dir[3];
        if (t.elapsed < ta)
        {
            const float u = t.elapsed / ta;
            for (int k = 0; k < 3; ++k)
            {
                m.pos[k] = t.begin[k] + (t.start[k] - t.begin[k]) * u;
                dir[k] = t.start[k] - t.begin[k];
            }
        }
        else
        {
            const float u = (t.elapsed - ta) / (t.length - ta);
            for (int k = 0; k < 3; ++k)
            {
                m.pos[k] = t.start[k] + (t.end[k] - t.start[k]) * u;
                dir[k] = t.end[k] - t.start[k];
            }
        }
        float len = std::sqrt(dir[0] * dir[0] + dir[2] * dir[2]);
        // A member that began exactly at the link's start has no direction in the first stretch;
        // this gives it zero velocity instead of a division by zero.
        if (len == 0.0f)
            len = 1.0f;
        m.velocity[0] = dir[0] / len * m.params.maxSpeed;
        m.velocity[1] = 0.0f;
        m.velocity[2] = dir[2] / len * m.params.maxSpeed;
    }
}

void dtCrowdSystem::RunPhases(float dt)
{
    JobScheduler* scheduler = g_SchedulerOverride ? g_SchedulerOverride : GetJobScheduler();
    const int workers = scheduler ? scheduler->GetWorkerCount() : 0;
    const int jobs = dtCrowdJobCount(m_ActiveMemberCount, workers);
    dtCrowdJobContext ctx;
    ctx.samplerParams = m_SamplerParams;
    ctx.grid = m_Grid;
    ctx.filters = m_Filters;
    ctx.members = m_Members;
    ctx.obstacles = m_Obstacles;
    ctx.activeMembers = m_ActiveMembers;
    ctx.activeObstacles = m_ActiveObstacles;
    ctx.activeMemberCount = m_ActiveMemberCount;
    ctx.activeObstacleCount = m_ActiveObstacleCount;
    g_Jobs.context = &ctx;
    g_Jobs.dt = dt;
    int begin = 0;
    m_LastLargestJob = 0;
    for (int k = 0; k < jobs; ++k)
    {
        // Dividing what is left by the jobs left spreads the remainder: 10 members in 4 jobs
        // become 2, 2, 3 and 3. The slices are adjacent and do not overlap, so each member belongs
        // to exactly one job.
        const int n = (m_ActiveMemberCount - begin) / (jobs - k);
        g_Jobs.slices[k] = dtCrowdSlice{m_Members, m_Traversals, m_ActiveMembers + begin, n};
        begin += n;
        m_LastLargestJob = n > m_LastLargestJob ? n : m_LastLargestJob;
    }
    m_LastJobCount = jobs;
    dtCrowdSlice all{m_Members, m_Traversals, m_ActiveMembers, m_ActiveMemberCount};

    // Each group writes only its own members and reads what the groups before it wrote.
    RunGroup(scheduler, &JobNeighboursAndCorridors, jobs);
    TriggerLinkTraversals();
    RunGroup(scheduler, &JobDesiredVelocities, jobs);
    RunGroup(scheduler, &JobSeparation, jobs);
    RunGroup(scheduler, &JobAvoidance, jobs);
    RunGroup(scheduler, &JobIntegration, jobs);
    // Needs all members in one slice, because it moves positions that neighbouring members read.
    dtResolveCollisions(all, ctx);
    // Comes after integration, which saved the old positions, and before the final phase, which
    // derives actualVelocity from them.
    AdvanceLinkTraversals(dt);
    RunGroup(scheduler, &JobFinishMovement, jobs);
    // ctx ends with this function, so the shared pointer must not outlive it.
    g_Jobs.context = nullptr;
}

void dtCrowdSystem::Update(float dt, dtContext* profiler)
{
    UpdatePrepare(dt, profiler);
    // The active lists are refreshed in any case, and with active members so are orders and grid;
    // only movement is skipped. The dt test also protects the division in dtFinishMovement.
    if (m_ActiveMemberCount == 0 || !g_Jobs.queries[0] || dt <= 0.0f)
        return;
    RunPhases(dt);
}
