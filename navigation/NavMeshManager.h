#pragma once

#include "foundation/DynamicArray.h"
#include "navigation/crowd/CrowdSystem.h"

class NavMeshAgent;
class dtRuntimeMesh;
class dtHeightQuery;

// The profiling context the crowd step reports to: its operations do nothing.
class CrowdProfiler : public dtContext
{
};

// The navigation module's single object: owns the crowd, keeps the live agents, installs the
// level's navigation mesh and runs the navigation step once per frame (the player loop's
// navigation hook, before the behaviours' Update). Obstacles and off-mesh link components join
// it once they exist. Main thread.
class NavMeshManager
{
public:
    enum
    {
        kInitialMembers = 4,
        kIterationsPerUpdate = 100,
    };
    NavMeshManager();
    virtual ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // The frame's step with the time manager's delta time.
    virtual void Update();
    // The step itself: nothing with a delta time of exactly 0 or without a crowd.
    void Step(float dt);

    void RegisterAgent(NavMeshAgent& agent);
    void UnregisterAgent(NavMeshAgent& agent);
    int GetAgentCount() const { return (int)m_Agents.size(); }
    NavMeshAgent* GetAgent(int index) const { return m_Agents[index]; }

    dtMeshQuery* GetQuery() const { return m_Crowd ? m_Crowd->GetQuery() : nullptr; }
    dtCrowdSystem* GetCrowd() const { return m_Crowd; }
    void SetNavMesh(const dtRuntimeMesh* mesh, const dtHeightQuery* heightQuery);
    void Teardown();
    void OnMeshDestroyed(const dtRuntimeMesh* mesh);

private:
    dynamic_array<NavMeshAgent*> m_Agents;
    dtCrowdSystem* m_Crowd;
    CrowdProfiler* m_Profiler;
};

// The manager, or null outside the lifetime of the NavMeshSettings class.
NavMeshManager* GetNavMeshManager();
// NavMeshSettings' class initialise and clean-up callbacks: make or destroy the manager and set or
// clear the player loop's navigation hook.
void CreateNavMeshManager();
void DestroyNavMeshManager();
