#pragma once

#include "navigation/crowd/CrowdTypes.h"
#include "navigation/crowd/RouteRequestQueue.h"

class JobScheduler;

// The profiling context the crowd update reports its timed sections to.
class dtContext
{
public:
    virtual ~dtContext() {}
    virtual void Log(int) {}
    virtual void Reset(int) {}
    virtual void Enable(int) {}
    virtual void BeginTimer(int) {}
    virtual void EndTimer(int) {}
    virtual int GetTime() const { return -1; }
    uint8_t enabled = 1;
    uint8_t timers = 1;
};

// Many members moving over one runtime mesh: each follows its corridor towards its target, keeps
// clear of neighbours, walls and moving obstacles, traverses off-mesh links and stays on the mesh.
// The update runs its per-member phases as job groups on the scheduler. The sixteen job queries
// are process-wide, so only one crowd updates at a time.
class dtCrowdSystem
{
public:
    enum
    {
        kMaxJobs = 16,
        kPathCapacity = 256,
        kSamplerSets = 5,
        kMembersPerJob = 50,
    };

    dtCrowdSystem();
    ~dtCrowdSystem();
    dtCrowdSystem(const dtCrowdSystem&) = delete;
    dtCrowdSystem& operator=(const dtCrowdSystem&) = delete;

    int Init(int capacity, int iterationsPerUpdate);
    int SetMesh(const dtRuntimeMesh* mesh, float agentRadius);
    void SetHeightQuery(const dtHeightQuery* heightQuery);
    void Purge();

    int AddMember(int* slot, const float* pos, const dtMemberParams& params);
    void RemoveMember(int* slot);
    void UpdateMemberParams(int slot, const dtMemberParams& params);
    int RequestMoveTarget(int slot, dtPolyReference ref, const float* pos);
    int RequestTargetAdjust(int slot, dtPolyReference ref, const float* pos);
    void MarkPathStale(int slot);
    void ResetMemberMove(int slot);
    int ReplaceMember(int slot);
    void MoveIdleMember(int slot, const float* pos);
    void StopMember(int slot) { m_Members[slot].stopped = 1; }
    void ResumeMember(int slot) { m_Members[slot].stopped = 0; }
    void SetMemberAreaCosts(int slot, const float* costs, int count);
    const dtAreaFilter* GetMemberFilter(int slot) const { return &m_Filters[slot]; }
    const dtCrowdMember* GetMember(int slot) const { return &m_Members[slot]; }
    dtCrowdMember* GetMemberForEdit(int slot) { return &m_Members[slot]; }
    float GetRemainingDistance(int slot);
    void SetSamplerParams(int index, const dtSamplerParams& params) { m_SamplerParams[index] = params; }
    const dtSamplerParams& GetSamplerParams(int index) const { return m_SamplerParams[index]; }
    const dtLinkTraversal& GetTraversal(int slot) const { return m_Traversals[slot]; }

    int AddObstacle(int* slot);
    void RemoveObstacle(int* slot);
    void SetObstaclePosition(int slot, const float* pos);
    void SetObstacleVelocity(int slot, const float* velocity);
    void SetObstacleShape(int slot, float radius, float height);

    bool IsLinkBusy(dtPolyReference link) const;
    void MarkLinkBusy(dtPolyReference link);

    void Update(float dt, dtContext* profiler);

    dtMeshQuery* GetQuery() const { return m_Query; }
    const float* GetExtents() const { return m_Extents; }
    int GetMemberCapacity() const { return m_MemberCapacity; }
    int GetActiveMemberCount() const { return m_ActiveMemberCount; }
    const dtRouteRequestQueue& GetRequestQueue() const { return m_Queue; }
    const dtMoveOrder* GetOrders() const { return m_Orders; }
    int GetOrderCount() const { return m_OrderCount; }
    const dtNeighbourGrid* GetGrid() const { return m_Grid; }

    // Test and benchmark support: the scheduler the job phases use (null: the engine's), and how
    // many jobs the last update ran and how many members the largest one held.
    static void SetJobSchedulerOverride(JobScheduler* scheduler);
    int GetLastJobCount() const { return m_LastJobCount; }
    int GetLastLargestJob() const { return m_LastLargestJob; }

private:
    int GrowMembers(int capacity);
    int GrowObstacles(int capacity);
    int RebuildGridStorage();
    void RebuildGrid();
    void UpdatePrepare(float dt, dtContext* profiler);
    void ProcessMoveOrders(float dt);
    void OptimizeTopologies(float dt);
    void EndLinkTraversal(int slot);
    dtMoveOrder* FindOrAddOrder(int slot, bool* added);
    void RunPhases(float dt);
    void TriggerLinkTraversals();
    void AdvanceLinkTraversals(float dt);

    int m_MemberCapacity;
    int m_FreeHead;
    int m_IterationsPerUpdate;
    dtCrowdMember* m_Members;
    dtLinkTraversal* m_Traversals;
    dtAreaFilter* m_Filters;
    dtRouteRequestQueue m_Queue;
    dtSamplerParams m_SamplerParams[kSamplerSets];
    dtNeighbourGrid* m_Grid;
    dtPolyReference* m_PathBuffer;
    dtBusyLinkSet m_Busy;
    dtMoveOrder* m_Orders;
    int m_OrderCount;
    int* m_ActiveMembers;
    int m_ActiveMemberCount;
    int* m_ActiveObstacles;
    int m_ActiveObstacleCount;
    int m_ObstacleCapacity;
    int m_ObstacleCount;
    uint8_t* m_ObstacleInUse;
    dtMovingObstacle* m_Obstacles;
    float m_Extents[3];
    dtMeshQuery* m_Query;
    int m_LastJobCount;
    int m_LastLargestJob;
};

// How many jobs the phases use for that many active members and workers.
int dtCrowdJobCount(int activeMembers, int workers);
