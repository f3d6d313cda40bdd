/*
 * Turns the stored tile set into a runtime mesh and a query object, and answers height lookups on
 * its polygons. Loading runs Create, which drops the old objects, builds new ones and hands them
 * to the navigation manager if this is the level's mesh. Release notifies the manager and then
 * frees them. The height query reads the terrain list through a pointer into the owning NavMesh,
 * so it must not outlive that object.
 */
#include "navigation/NavMesh.h"

#include <cmath>

#include "core/EngineClasses.h"
#include "foundation/Log.h"
#include "navigation/NavMeshManager.h"
#include "navigation/NavMeshSettings.h"
#include "navigation/runtime/NavGeometry.h"
#include "navigation/runtime/RuntimeMesh.h"
#include "player/ModuleInterfaces.h"
#include "render/renderers/TerrainManagerInterface.h"

QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(NavMesh, "NavMesh", kNamedObjectClassID, nullptr, nullptr, nullptr);

NavMesh::NavMesh(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_MeshData(kMemNavigation), m_Heightmaps(kMemNavigation)
{
}

NavMesh::~NavMesh() { Release(); }

void NavMesh::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    Create();
}

template <class TransferFunction>
void NavMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MeshData, "m_MeshData");
    transfer.Align();
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
}

QUARN_IMPLEMENT_SERIALIZE(NavMesh)

static void LogCreationFailed() { ErrorString("Creating NavMesh failed"); }

// Rebuilds from scratch. Empty data, or a set without tiles, leaves no runtime objects and logs
// nothing; a mesh or query that cannot be made logs an error and leaves the same empty state.
void NavMesh::Create()
{
    Release();
    if (m_MeshData.empty())
        return;
    m_Mesh = dtCreateRuntimeMesh();
    if (!m_Mesh || dtFailed(m_Mesh->InitFromTileSet(m_MeshData.data(), (int)m_MeshData.size())))
    {
        LogCreationFailed();
        Release();
        return;
    }
    if (m_Mesh->GetTileCount() == 0)
    {
        Release();
        return;
    }
    m_Query = dtCreateMeshQuery(m_Mesh, kQueryNodes);
    if (!m_Query)
    {
        LogCreationFailed();
        Release();
        return;
    }
    const dtTileSlot* first = m_Mesh->GetTileByIndex(0);
    if (!first->header)
    {
        InstallInManager();
        return;
    }
    // Tile 0 speaks for the whole set here, both for the height mesh flag and for the climb used
    // below.
    const bool needed = (first->header->flags & kDtTileFlagHeightMesh) || !m_Heightmaps.empty();
    if (needed)
    {
        // The lift is 5% more than the climb, so a climb of 0.4 gives 0.42.
        if (!m_HeightQuery)
            m_HeightQuery = new HeightMeshQuery(&m_Heightmaps, first->header->climb * 1.05f);
        m_Query->SetHeightQuery(m_HeightQuery);
    }
    else
    {
        delete m_HeightQuery;
        m_HeightQuery = nullptr;
        m_Query->SetHeightQuery(nullptr);
    }
    InstallInManager();
}

void NavMesh::InstallInManager()
{
    // Rebuilt while it is the level's mesh (its own load can come after the settings' one): the
    // navigation manager takes the new runtime data.
    NavMeshManager* manager = GetNavMeshManager();
    NavMeshSettings* settings = GetNavMeshSettings();
    if (manager && settings && settings->GetNavMesh().GetInstanceID() == GetInstanceID())
        manager->SetNavMesh(m_Mesh, m_HeightQuery);
}

void NavMesh::Release()
{
    // The manager has to hear of this while the mesh pointer is still valid, so it comes before
    // the destroy calls.
    if (NavMeshManager* manager = GetNavMeshManager(); manager && m_Mesh)
        manager->OnMeshDestroyed(m_Mesh);
    dtDestroyRuntimeMesh(m_Mesh);
    m_Mesh = nullptr;
    dtDestroyMeshQuery(m_Query);
    m_Query = nullptr;
    delete m_HeightQuery;
    m_HeightQuery = nullptr;
}

// Works from the lifted point q. With pos y at 1.0 and a lift of 0.42, q is at 1.42; a detail
// height of 1.1 is 0.32 away and a terrain height of 1.3 is 0.12 away, so the result is 1.3. On a
// tie the terrain wins.
dtResult HeightMeshQuery::GetHeight(const dtTileSlot* tile, const dtMeshPoly* poly, const float* pos, float* height) const
{
    const float q[3] = {pos[0], pos[1] + m_ProbeLift, pos[2]};
    float detail = 0.0f;
    bool haveDetail = false;
    float bestGap = INFINITY;
    const dtDetailRange& range = tile->detailRanges[poly - tile->polys];
    for (int t = 0; t < range.triCount; ++t)
    {
        const float* v[3];
        dtDetailTriangleVerts(tile, poly, t, v);
        float h;
        if (dtTriangleHeightAt(q, v[0], v[1], v[2], h) && std::fabs(q[1] - h) < bestGap)
        {
            bestGap = std::fabs(q[1] - h);
            detail = h;
            haveDetail = true;
        }
    }
    float terrain = -INFINITY;
    bool haveTerrain = false;
    ITerrainManager* manager = GetITerrainManager();
    if (m_Heightmaps && !m_Heightmaps->empty() && manager)
        for (const HeightmapData& map : *m_Heightmaps)
        {
            Object* data = map.terrainData;
            float h;
            // Terrain at or above the probe is ignored, so a terrain passing overhead does not
            // pull the height up to it.
            if (data && manager->SampleHeight(data, map.position, Vector3f(q[0], q[1], q[2]), h) && h < q[1] &&
                h > terrain)
            {
                terrain = h;
                haveTerrain = true;
            }
        }
    if (haveDetail && haveTerrain)
        *height = std::fabs(q[1] - detail) < std::fabs(q[1] - terrain) ? detail : terrain;
    else if (haveDetail)
        *height = detail;
    else if (haveTerrain)
        *height = terrain;
    else
    {
        *height = pos[1];
        // The caller still gets a usable height here, the unlifted input y, along with the failure
        // result.
        return kDtFailure;
    }
    return kDtSuccess;
}
