/*
 * Drives the navigation step from the player loop and ties agents, obstacles and off-mesh links to
 * one crowd. Objects register in lists whether or not a crowd exists; SetNavMesh then creates the
 * crowd and brings the listed objects into it, and Teardown takes them out again before deleting
 * it. Each frame carving and links go first, so that the crowd moves its members over a mesh that
 * is already up to date.
 */
#include "navigation/NavMeshManager.h"

#include "core/GameManager.h"
#include "navigation/NavMeshAgent.h"
#include "navigation/NavMeshObstacle.h"
#include "navigation/NavMeshSettings.h"
#include "navigation/OffMeshLink.h"
#include "navigation/carving/NavMeshCarving.h"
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
    // An existing manager is kept, while the loop step is installed in either case.
    if (!g_Manager)
        g_Manager = new NavMeshManager();
    InstallPlayerLoopStep(PlayerLoopSlot::Navigation, "navigation", &NavigationUpdate);
}

void DestroyNavMeshManager()
{
    // The hook goes first so that the loop cannot step a manager being deleted. The pointer is
    // cleared only after the delete, because the destructor's Teardown calls objects that find
    // their crowd through GetNavMeshManager.
    RemovePlayerLoopStep(PlayerLoopSlot::Navigation, &NavigationUpdate);
    delete g_Manager;
    g_Manager = nullptr;
}

namespace
{
// Appends and stores the index; the last entry moves into a freed index.
template <class T>
void ListAdd(dynamic_array<T*>& list, T& item)
{
    item.SetManagerIndex((int)list.size());
    list.push_back(&item);
}

// Removes in constant time without keeping the order. With A, B, C in the list, removing A moves C
// to index 0, stores 0 in C, drops the last entry and gives A the index -1. Code that walks the
// list by index must expect this move.
template <class T>
void ListRemove(dynamic_array<T*>& list, T& item)
{
    const int index = item.GetManagerIndex();
    // Makes a second removal, or one of an item that was never added, do nothing; the pointer
    // comparison also catches an index that belongs to another entry.
    if (index < 0 || index >= (int)list.size() || list[index] != &item)
        return;
    const int last = (int)list.size() - 1;
    if (index != last)
    {
        list[index] = list[last];
        list[index]->SetManagerIndex(index);
    }
    list.pop_back();
    item.SetManagerIndex(-1);
}
}  // namespace

NavMeshManager::NavMeshManager()
    : m_Agents(kMemNavigation), m_Obstacles(kMemNavigation), m_OffMeshLinks(kMemNavigation), m_Carving(nullptr),
      m_Crowd(nullptr), m_Profiler(new CrowdProfiler())
{
}

NavMeshManager::~NavMeshManager()
{
    Teardown();
    delete m_Profiler;
    // Carvers stay registered with the obstacles; without the registry they are carvers no more.
    if (m_Carving)
        for (int i = 0; i < m_Carving->GetCarverCount(); ++i)
            m_Carving->GetCarver(i).carver->SetCarverSlot(-1);
    delete m_Carving;
    // The objects outlive the manager. An index of -1 marks them as unregistered, which is what an
    // obstacle tests before it registers with a manager again.
    for (NavMeshAgent* agent : m_Agents)
        agent->SetManagerIndex(-1);
    for (NavMeshObstacle* obstacle : m_Obstacles)
        obstacle->SetManagerIndex(-1);
    for (OffMeshLink* link : m_OffMeshLinks)
        link->SetManagerIndex(-1);
}

void NavMeshManager::RegisterAgent(NavMeshAgent& agent) { ListAdd(m_Agents, agent); }
void NavMeshManager::UnregisterAgent(NavMeshAgent& agent) { ListRemove(m_Agents, agent); }
void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle) { ListAdd(m_Obstacles, obstacle); }
void NavMeshManager::UnregisterObstacle(NavMeshObstacle& obstacle) { ListRemove(m_Obstacles, obstacle); }
void NavMeshManager::RegisterOffMeshLink(OffMeshLink& link) { ListAdd(m_OffMeshLinks, link); }
void NavMeshManager::UnregisterOffMeshLink(OffMeshLink& link) { ListRemove(m_OffMeshLinks, link); }

// Installs a mesh, or takes the crowd down when there is none or a step fails. An existing crowd
// is reused, so its members stay and only get told about the new mesh.
void NavMeshManager::SetNavMesh(const dtRuntimeMesh* mesh, const dtHeightQuery* heightQuery)
{
    // Made even for a null mesh, and kept by Teardown; only the destructor frees it.
    if (!m_Carving)
        m_Carving = new NavMeshCarving();
    // The first tile's header supplies the agent radius below, so a mesh whose first tile is empty
    // counts as no mesh.
    const dtTileSlot* first = mesh && mesh->GetMaxTiles() > 0 ? mesh->GetTileByIndex(0) : nullptr;
    if (first && first->header)
    {
        bool ready = true;
        if (!m_Crowd)
        {
            m_Crowd = new dtCrowdSystem();
            ready = m_Crowd->Init(kInitialMembers, kIterationsPerUpdate) != 0;
        }
        // A tile radius of 0.5 passes 5.0 here. After a failed Init the && skips this call and
        // control falls through to Teardown.
        ready = ready && m_Crowd->SetMesh(mesh, 10.0f * first->header->agentRadius);
        if (ready)
        {
            m_Crowd->SetHeightQuery(heightQuery);
            const uint8_t presets[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
            for (int i = 0; i < 4; ++i)
            {
                // Slot 0 serves as the template: slots 1 to 4 copy it and replace just divisions,
                // rings and depth.
                dtSamplerParams p = m_Crowd->GetSamplerParams(0);
                p.divisions = presets[i][0];
                p.rings = presets[i][1];
                p.depth = presets[i][2];
                m_Crowd->SetSamplerParams(i + 1, p);
            }
            for (size_t i = 0; i < m_Agents.size(); ++i)
                m_Agents[i]->OnMeshChanged();
            // Obstacles that still hold a slot from an earlier mesh are left alone, as the crowd
            // is the same one.
            for (size_t i = 0; i < m_Obstacles.size(); ++i)
                if (m_Obstacles[i]->GetCrowdSlot() < 0)
                {
                    m_Obstacles[i]->AddToCrowd();
                    m_Obstacles[i]->AddChangeFlags(NavMeshObstacle::kForceCarve);
                }
            for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
                m_OffMeshLinks[i]->ResetDynamic();
            return;
        }
    }
    Teardown();
}

void NavMeshManager::Teardown()
{
    if (!m_Crowd)
        return;
    // Members leave while m_Crowd is still set, because their removal goes through it; clearing it
    // earlier would leave the crowd nothing to release them from.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->RemoveFromCrowd();
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
        m_Obstacles[i]->RemoveFromCrowd();
    for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
        m_OffMeshLinks[i]->ForgetDynamic();
    m_Crowd->Purge();
    delete m_Crowd;
    m_Crowd = nullptr;
}

void NavMeshManager::OnMeshDestroyed(const dtRuntimeMesh* mesh)
{
    // Only the mesh the crowd is using matters; destroying one that was already replaced leaves
    // the crowd running.
    if (m_Crowd && m_Crowd->GetQuery() && m_Crowd->GetQuery()->GetMesh() == mesh)
        Teardown();
}

void NavMeshManager::Update()
{
    if (!m_Crowd || !m_Crowd->GetQuery())
        return;
    UpdateCarvingAndLinks();
    TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the delta is 0 and Step returns at once, yet carving and links have
    // already been handled. The same holds for a paused frame.
    Step(time ? time->GetDeltaTime() : 0.0f);
}

void NavMeshManager::UpdateCarvingAndLinks()
{
    if (!m_Crowd || !m_Crowd->GetQuery())
        return;
    // A rebuild invalidates what was derived from the old tiles, so the order is mesh data, then
    // link connections, then agents, which thus find the finished mesh.
    if (m_Carving && m_Carving->Update())
    {
        NavMeshSettings* settings = GetNavMeshSettings();
        if (dtRuntimeMesh* mesh = settings ? settings->GetRuntimeMesh() : nullptr)
            mesh->ResetDynamicData();
        for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
            m_OffMeshLinks[i]->ResetDynamic();
        for (size_t i = 0; i < m_Agents.size(); ++i)
            m_Agents[i]->OnMeshChanged();
    }
    const bool playing = IsApplicationPlaying();
    for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
    {
        if (playing)
            m_OffMeshLinks[i]->UpdateEachFrame();
        else
            m_OffMeshLinks[i]->RebuildDynamic();
    }
}

void NavMeshManager::Step(float dt)
{
    if (!m_Crowd || !m_Crowd->GetQuery() || dt == 0.0f)
        return;
    m_Crowd->Update(dt, m_Profiler);
    // Two passes: BeforeTransformSync has run for every agent before the first SyncTransform
    // writes a Transform.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->BeforeTransformSync();
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->SyncTransform(dt);
}
