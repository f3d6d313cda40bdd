#pragma once

#include "foundation/DynamicArray.h"
#include "navigation/crowd/CrowdSystem.h"

class NavMeshAgent;
class NavMeshCarving;
class NavMeshObstacle;
class OffMeshLink;
class dtRuntimeMesh;
class dtHeightQuery;

// The profiling context the crowd step reports to: its operations do nothing.
class CrowdProfiler : public dtContext
{
};

// The navigation module's single object: owns the crowd and the carving registry, keeps the live
// agents, obstacles and off-mesh links, installs the level's navigation mesh and runs the
// navigation step once per frame (the player loop's navigation hook, before the behaviours'
// Update): carving, off-mesh links, then the crowd and the agents. Main thread.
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

    // The frame's step with the time manager's delta time: carving and links, then Step.
    virtual void Update();
    // Carving (a rebuild resets the mesh's dynamic data, the links' connections and re-places the
    // agents), then the off-mesh links' per-frame work. Nothing without a crowd.
    void UpdateCarvingAndLinks();
    // The crowd and agent step: nothing with a delta time of exactly 0 or without a crowd.
    void Step(float dt);

    void RegisterAgent(NavMeshAgent& agent);
    void UnregisterAgent(NavMeshAgent& agent);
    int GetAgentCount() const { return (int)m_Agents.size(); }
    NavMeshAgent* GetAgent(int index) const { return m_Agents[index]; }
    void RegisterObstacle(NavMeshObstacle& obstacle);
    void UnregisterObstacle(NavMeshObstacle& obstacle);
    int GetObstacleCount() const { return (int)m_Obstacles.size(); }
    NavMeshObstacle* GetObstacle(int index) const { return m_Obstacles[index]; }
    void RegisterOffMeshLink(OffMeshLink& link);
    void UnregisterOffMeshLink(OffMeshLink& link);
    int GetOffMeshLinkCount() const { return (int)m_OffMeshLinks.size(); }
    OffMeshLink* GetOffMeshLink(int index) const { return m_OffMeshLinks[index]; }
    // Made by the first SetNavMesh.
    NavMeshCarving* GetCarving() const { return m_Carving; }

    dtMeshQuery* GetQuery() const { return m_Crowd ? m_Crowd->GetQuery() : nullptr; }
    dtCrowdSystem* GetCrowd() const { return m_Crowd; }
    void SetNavMesh(const dtRuntimeMesh* mesh, const dtHeightQuery* heightQuery);
    void Teardown();
    void OnMeshDestroyed(const dtRuntimeMesh* mesh);

private:
    dynamic_array<NavMeshAgent*> m_Agents;
    dynamic_array<NavMeshObstacle*> m_Obstacles;
    dynamic_array<OffMeshLink*> m_OffMeshLinks;
    NavMeshCarving* m_Carving;
    dtCrowdSystem* m_Crowd;
    CrowdProfiler* m_Profiler;
};

// The manager, or null outside the lifetime of the NavMeshSettings class.
NavMeshManager* GetNavMeshManager();
// NavMeshSettings' class initialise and clean-up callbacks: make or destroy the manager and set or
// clear the player loop's navigation hook.
void CreateNavMeshManager();
void DestroyNavMeshManager();
