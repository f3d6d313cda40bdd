/*
 * Keeps the module's one manager and runs the terrain pass of the current camera. CullAllTerrains
 * works in stages over m_Visible: it prepares each terrain and selects its patch levels, links the
 * patch renderers of adjoining terrains, evens out their levels, and only then submits patches and
 * details. Trees are rendered during the first stage, and CollectTreeRenderers separately hands
 * out their mesh renderers. The terrain list holds plain pointers, so a terrain has to be removed
 * before it is freed.
 */
#include "terrain/TerrainManager.h"

#include <algorithm>
#include <limits>

#include "core/ClassRegistry.h"
#include "gfx/material/Material.h"
#include "player/ModuleInterfaces.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "render/lights/Light.h"
#include "terrain/DetailRenderer.h"
#include "terrain/SceneTerrain.h"
#include "terrain/TerrainData.h"
#include "terrain/TerrainPatchRenderer.h"
#include "terrain/TerrainTreeRenderer.h"

namespace
{
TerrainManager* g_TerrainManager = nullptr;
}

// A repeated call keeps the existing manager with its terrains and only installs it as the
// interface again.
void CreateTerrainManager()
{
    if (g_TerrainManager == nullptr)
        g_TerrainManager = new TerrainManager();
    SetITerrainManager(g_TerrainManager);
}

void DestroyTerrainManager()
{
    // The interface is cleared only while it still points at this manager, so another
    // implementation installed since stays in place. Clearing comes before the delete, so the
    // interface never holds a freed pointer.
    if (GetITerrainManager() == g_TerrainManager)
        SetITerrainManager(nullptr);
    delete g_TerrainManager;
    g_TerrainManager = nullptr;
}

namespace
{
// Shared by CullAllTerrains and CollectTreeRenderers so that both agree on which terrains have
// trees. A tree distance of 0.001 or less counts as switched off.
bool DrawsTrees(const SceneTerrain& terrain)
{
    return (terrain.drawFlags & SceneTerrain::kDrawTrees) != 0 && terrain.drawTreesAndDetails &&
           terrain.treeDistance > 0.001f;
}
}  // namespace

// Walks every registered terrain, not m_Visible, and applies no layer mask.
void TerrainManager::CollectTreeRenderers(dynamic_array<SceneNode>& cullList, dynamic_array<AABB>& boundsList)
{
    for (SceneTerrain* terrain : m_Terrains)
    {
        if (!DrawsTrees(*terrain))
            continue;
        TerrainCameraRenderers* set = terrain->GetOrCreateCameraRenderers();
        if (set != nullptr && set->treeRenderer != nullptr)
            set->treeRenderer->AppendMeshTreeRenderers(cullList, boundsList);
    }
}

TerrainManager* GetTerrainManagerPtr()
{
    return g_TerrainManager;
}

PhysicsHeightField* TerrainManager::GetHeightField(Heightmap& heightmap)
{
    return heightmap.GetNxHeightField();
}

int TerrainManager::GetHeightmapMaterialIndex(Heightmap& heightmap)
{
    return heightmap.GetMaterialIndex();
}

Vector3f TerrainManager::GetTerrainSize(Heightmap& heightmap)
{
    return heightmap.GetSize();
}

// Returns false and leaves out untouched when the object is null or no terrain asset, or when the
// point lies outside the map in x or z. The height of the point itself plays no part.
bool TerrainManager::SampleHeight(Object* object, const Vector3f& position, const Vector3f& point, float& out)
{
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), TerrainData::kClassID))
        return false;
    const Heightmap& heightmap = static_cast<TerrainData*>(object)->GetHeightmap();
    // A row of n samples spans n - 1 cells: with 513 samples at scale 2 the map is 1024 wide, so a
    // point 256 from the corner gives u = 0.25.
    const float u = (point.x - position.x) / (((float)heightmap.GetWidth() - 1.0f) * heightmap.GetScale().x);
    // The negated test also refuses NaN, which a map one sample wide gives for a point exactly at
    // its corner (0 / 0).
    if (!(u <= 1.0f && u >= 0.0f))
        return false;
    const float v = (point.z - position.z) / (((float)heightmap.GetHeight() - 1.0f) * heightmap.GetScale().z);
    if (!(v <= 1.0f && v >= 0.0f))
        return false;
    out = position.y + heightmap.GetInterpolatedHeight(u, v);
    return true;
}

void TerrainManager::CullAllTerrains(uint32_t cullingMask)
{
    // Cleared before the camera test, so a call without a camera leaves no terrains from an
    // earlier pass behind.
    m_Visible.clear();
    CameraManager* cameras = GetCameraManagerPtr();
    Camera* camera = cameras != nullptr ? cameras->GetCurrentCameraPtr() : nullptr;
    if (camera == nullptr)
        return;
    for (SceneTerrain* terrain : m_Terrains)
    {
        if ((cullingMask & (1u << terrain->GetLayer())) == 0)
            continue;
        // Listed even if no renderer set is obtained below; the later loops skip a terrain whose
        // lookup returns null.
        m_Visible.push_back(terrain);
        const Vector3f position = terrain->GetPosition();
        // A patch renderer takes the position into its matrix and world boxes when it is built, so
        // a move has to flush the renderers of all cameras.
        if (position.x != terrain->lastPosition.x || position.y != terrain->lastPosition.y ||
            position.z != terrain->lastPosition.z)
        {
            terrain->lastPosition = position;
            terrain->FlushAllCameraRenderers();
        }
        terrain->ExpireCameraRenderers();
        terrain->ApplyPendingUpdates();
        // Fetched after the flush, expiry and pending updates, so nothing these do to the sets can
        // leave the pointer stale.
        TerrainCameraRenderers* set = terrain->GetOrCreateCameraRenderers();
        if (set == nullptr)
            continue;
        TerrainData* data = terrain->terrainData.Dereference();
        if (data != nullptr)
            data->GetSplatDatabase().RegenerateBaseMapIfDirty();
        if ((terrain->drawFlags & SceneTerrain::kDrawHeightmap) != 0)
        {
            // With the height map as the only thing drawn, the base map is never used:
            // SelectLevels squares this distance to infinity, so every patch at a finite distance
            // counts as near and gets the splat passes.
            const float baseMapDistance = terrain->drawFlags == SceneTerrain::kDrawHeightmap
                                              ? std::numeric_limits<float>::max()
                                              : terrain->baseMapDistance;
            set->patchRenderer->SelectLevels(*camera, terrain->maxLodLevel, terrain->pixelError, baseMapDistance);
        }
        if (DrawsTrees(*terrain) && set->treeRenderer != nullptr)
        {
            // Emptied per terrain because the lights depend on its layer; without a registry the
            // trees are rendered with no lights.
            m_Lights.clear();
            if (const LightRegistry* registry = GetLightRegistryPtr())
                registry->CollectLights(kLightDirectionalType, terrain->GetLayer(), m_Lights);
            set->treeRenderer->Render(*camera, m_Lights, terrain->treeBillboardDistance, terrain->treeDistance,
                                      terrain->treeCrossFadeLength, terrain->GetLayer());
        }
    }
    auto patchesOf = [](SceneTerrain* terrain) -> TerrainPatchRenderer* {
        if ((terrain->drawFlags & SceneTerrain::kDrawHeightmap) == 0)
            return nullptr;
        return terrain->FindCameraRenderers();
    };
    // Unlike patchesOf, this ignores the neighbour's draw flags and whether it is in m_Visible.
    auto neighborPatches = [](SceneTerrain* neighbor) -> TerrainPatchRenderer* {
        return neighbor != nullptr ? neighbor->FindCameraRenderers() : nullptr;
    };
    // Links are set anew in each pass, nulls included, so a pointer to a renderer dropped since
    // the last pass is overwritten. This waits for the first loop to end, as a neighbour's set may
    // be created late in it.
    for (SceneTerrain* terrain : m_Visible)
        if (TerrainPatchRenderer* patches = patchesOf(terrain))
            patches->SetNeighbors(neighborPatches(terrain->left), neighborPatches(terrain->top),
                                  neighborPatches(terrain->right), neighborPatches(terrain->bottom));
    // Enforcement reads the neighbours' patch states and can force splits inside another terrain.
    // All terrains must therefore be selected and linked before it, and none submitted until it
    // has finished for all.
    for (SceneTerrain* terrain : m_Visible)
        if (TerrainPatchRenderer* patches = patchesOf(terrain))
            patches->EnforceNeighborLevels();
    for (SceneTerrain* terrain : m_Visible)
    {
        if (TerrainPatchRenderer* patches = patchesOf(terrain))
            patches->Submit(camera, terrain->GetLayer(), terrain->castShadows, terrain->materialTemplate.Dereference());
        if ((terrain->drawFlags & SceneTerrain::kDrawDetails) != 0 && terrain->drawTreesAndDetails &&
            terrain->detailDistance > 0.001f)
            if (TerrainCameraRenderers* set = terrain->FindCameraRendererSet())
                set->detailRenderer->Render(camera, terrain->detailDistance, terrain->GetLayer(), terrain->detailDensity);
    }
}

void TerrainManager::SetLightmapIndexOnAllTerrains(int index)
{
    for (SceneTerrain* terrain : m_Terrains)
        terrain->SetLightmapIndex(index);
}

// Adding a listed terrain again creates no duplicate but still makes it the active one; null is
// ignored.
void TerrainManager::AddTerrain(SceneTerrain* terrain)
{
    if (terrain == nullptr)
        return;
    if (std::find(m_Terrains.begin(), m_Terrains.end(), terrain) == m_Terrains.end())
        m_Terrains.push_back(terrain);
    m_ActiveTerrain = terrain;
}

// The active terrain becomes null rather than another one from the list. m_Visible outlives the
// pass that filled it, so the pointer has to go from there too.
void TerrainManager::RemoveTerrain(SceneTerrain* terrain)
{
    TerrainList::iterator found = std::find(m_Terrains.begin(), m_Terrains.end(), terrain);
    if (found != m_Terrains.end())
        m_Terrains.erase(found);
    if (m_ActiveTerrain == terrain)
        m_ActiveTerrain = nullptr;
    m_Visible.erase(std::remove(m_Visible.begin(), m_Visible.end(), terrain), m_Visible.end());
}

void TerrainManager::ReleaseGpuResources()
{
    for (SceneTerrain* terrain : m_Terrains)
    {
        const std::vector<TerrainCameraRenderers> sets = terrain->GetCameraRenderers();
        // Every patch is also marked dirty, so RenderPart takes a buffer and fills it again when
        // the patch is next drawn.
        for (const TerrainCameraRenderers& set : sets)
            set.patchRenderer->ReleaseAllBuffers();
    }
}

void TerrainManager::RestoreGpuResources()
{
    for (SceneTerrain* terrain : m_Terrains)
        for (const TerrainCameraRenderers& set : terrain->GetCameraRenderers())
            set.patchRenderer->ReloadAllBuffers();
}
