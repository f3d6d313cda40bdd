#include "navigation/NavMeshManager.h"

#include "core/GameManager.h"
#include "navigation/NavMeshAgent.h"
#include "navigation/runtime/RuntimeMesh.h"
#include "player/PlayerLoop.h"
#include "player/TimeManager.h"

namespace
{
NavMeshManager* g_Manager = nullptr;

void NavigationUpdate()
{
    if (g_Manager)
        g_Manager->Update();
}
}  // namespace

NavMeshManager* GetNavMeshManager() { return g_Manager; }

void CreateNavMeshManager()
{
    if (!g_Manager)
        g_Manager = new NavMeshManager();
    GetPlayerLoopHooks().NavigationUpdate = &NavigationUpdate;
}

void DestroyNavMeshManager()
{
    GetPlayerLoopHooks().NavigationUpdate = nullptr;
    delete g_Manager;
    g_Manager = nullptr;
}

NavMeshManager::NavMeshManager() : m_Agents(kMemNavigation), m_Crowd(nullptr), m_Profiler(new CrowdProfiler()) {}

NavMeshManager::~NavMeshManager()
{
    Teardown();
    delete m_Profiler;
    for (NavMeshAgent* agent : m_Agents)
        agent->SetManagerIndex(-1);
}

void NavMeshManager::RegisterAgent(NavMeshAgent& agent)
{
    agent.SetManagerIndex((int)m_Agents.size());
    m_Agents.push_back(&agent);
}

void NavMeshManager::UnregisterAgent(NavMeshAgent& agent)
{
    const int index = agent.GetManagerIndex();
    if (index < 0 || index >= (int)m_Agents.size() || m_Agents[index] != &agent)
        return;
    const int last = (int)m_Agents.size() - 1;
    if (index != last)
    {
        m_Agents[index] = m_Agents[last];
        m_Agents[index]->SetManagerIndex(index);
    }
    m_Agents.pop_back();
    agent.SetManagerIndex(-1);
}

void NavMeshManager::SetNavMesh(const dtRuntimeMesh* mesh, const dtHeightQuery* heightQuery)
{
    const dtTileSlot* first = mesh && mesh->GetMaxTiles() > 0 ? mesh->GetTileByIndex(0) : nullptr;
    if (first && first->header)
    {
        bool ready = true;
        if (!m_Crowd)
        {
            m_Crowd = new dtCrowdSystem();
            ready = m_Crowd->Init(kInitialMembers, kIterationsPerUpdate) != 0;
        }
        ready = ready && m_Crowd->SetMesh(mesh, 10.0f * first->header->agentRadius);
        if (ready)
        {
            m_Crowd->SetHeightQuery(heightQuery);
            const uint8_t presets[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
            for (int i = 0; i < 4; ++i)
            {
                dtSamplerParams p = m_Crowd->GetSamplerParams(0);
                p.divisions = presets[i][0];
                p.rings = presets[i][1];
                p.depth = presets[i][2];
                m_Crowd->SetSamplerParams(i + 1, p);
            }
            for (size_t i = 0; i < m_Agents.size(); ++i)
                m_Agents[i]->OnMeshChanged();
            return;
        }
    }
    Teardown();
}

void NavMeshManager::Teardown()
{
    if (!m_Crowd)
        return;
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->RemoveFromCrowd();
    m_Crowd->Purge();
    delete m_Crowd;
    m_Crowd = nullptr;
}

void NavMeshManager::OnMeshDestroyed(const dtRuntimeMesh* mesh)
{
    if (m_Crowd && m_Crowd->GetQuery() && m_Crowd->GetQuery()->GetMesh() == mesh)
        Teardown();
}

void NavMeshManager::Update()
{
    TimeManager* time = GetTimeManagerPtr();
    Step(time ? time->GetDeltaTime() : 0.0f);
}

void NavMeshManager::Step(float dt)
{
    if (!m_Crowd || !m_Crowd->GetQuery() || dt == 0.0f)
        return;
    m_Crowd->Update(dt, m_Profiler);
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->BeforeTransformSync();
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->SyncTransform(dt);
}
