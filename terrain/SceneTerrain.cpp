/*
 * Keeps one set of patch, tree and detail renderers for each camera that draws the terrain.
 * GetOrCreateCameraRenderers finds the current camera's set by instance ID or builds it, while the
 * two Find methods only look. The sets own their renderers through raw pointers, so an entry may
 * leave the list only once DestroyRenderers has run on it or it has been copied to another slot.
 * Changes to the terrain gather as bits in pendingUpdates until ApplyPendingUpdates passes them to
 * the existing sets.
 */
#include "terrain/SceneTerrain.h"

#include "core/GameObject.h"
#include "core/PlayerTime.h"
#include "core/Transform.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "terrain/DetailRenderer.h"
#include "terrain/TerrainData.h"
#include "terrain/TerrainPatchRenderer.h"
#include "terrain/TerrainTreeRenderer.h"

namespace
{
Camera* CurrentCamera()
{
    CameraManager* manager = GetCameraManagerPtr();
    return manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
}

// Frames a set may go unused before it is dropped.
constexpr int kCameraRendererLifetime = 100;
}  // namespace

SceneTerrain::SceneTerrain(PPtr<TerrainData> data, GameObject* object) : terrainData(data), gameObject(object)
{
    lastPosition = GetPosition();
}

SceneTerrain::~SceneTerrain()
{
    FlushAllCameraRenderers();
}

Vector3f SceneTerrain::GetPosition() const
{
    if (gameObject == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    Transform* transform = gameObject->QueryTransform();
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

int SceneTerrain::GetLayer() const
{
    return gameObject != nullptr ? (int)gameObject->GetLayer() : 0;
}

// Nulls each pointer after deleting it, so a second call on the same entry does nothing. The entry
// stays in the list; removing it is the caller's job.
void SceneTerrain::DestroyRenderers(TerrainCameraRenderers& entry)
{
    delete entry.patchRenderer;
    entry.patchRenderer = nullptr;
    delete entry.treeRenderer;
    entry.treeRenderer = nullptr;
    delete entry.detailRenderer;
    entry.detailRenderer = nullptr;
}

void SceneTerrain::FlushAllCameraRenderers()
{
    for (TerrainCameraRenderers& entry : m_CameraRenderers)
        DestroyRenderers(entry);
    m_CameraRenderers.clear();
}

// Compacts the list in place: a surviving set is copied down to slot kept, which is at most i. The
// final resize only cuts leftover slots, whose renderers are already deleted or held by an earlier
// slot.
void SceneTerrain::ExpireCameraRenderers()
{
    const int frame = GetPlayerFrameCount();
    size_t kept = 0;
    for (size_t i = 0; i < m_CameraRenderers.size(); ++i)
    {
        TerrainCameraRenderers& entry = m_CameraRenderers[i];
        const bool gone = PPtr<Camera>(entry.cameraID).Dereference() == nullptr;
        // A set last used in frame 150 survives frame 250 (difference 100) and goes in frame 251.
        if (gone || frame - entry.lastFrameUsed > kCameraRendererLifetime)
        {
            DestroyRenderers(entry);
            continue;
        }
        m_CameraRenderers[kept++] = entry;
    }
    m_CameraRenderers.resize(kept);
}

// The result points into m_CameraRenderers, so adding, expiring or flushing sets can invalidate
// it.
TerrainCameraRenderers* SceneTerrain::GetOrCreateCameraRenderers()
{
    Camera* camera = CurrentCamera();
    // Layer n is bit n of the culling mask: a terrain on layer 8 needs bit 0x100.
    if (camera == nullptr || (camera->GetCullingMask() & (1u << GetLayer())) == 0)
        return nullptr;
    const int cameraID = camera->GetInstanceID();
    for (TerrainCameraRenderers& entry : m_CameraRenderers)
    {
        if (entry.cameraID != cameraID)
            continue;
        if (entry.patchRenderer != nullptr && entry.patchRenderer->GetTerrainData() != nullptr)
        {
            entry.lastFrameUsed = GetPlayerFrameCount();
            return &entry;
        }
        // Flushing empties the vector this loop walks, which leaves entry dangling, so the break
        // must follow at once. The sets of all cameras go, not just this one's.
        FlushAllCameraRenderers();
        break;
    }
    if (terrainData.Dereference() == nullptr)
        return nullptr;
    TerrainCameraRenderers entry;
    entry.cameraID = cameraID;
    entry.patchRenderer = new TerrainPatchRenderer(terrainData, GetPosition(), lightmapIndex);
    entry.treeRenderer = new TerrainTreeRenderer(terrainData->GetTreeDatabase(), GetPosition(), lightmapIndex);
    entry.detailRenderer = new TerrainDetailRenderer(terrainData, GetPosition(), lightmapIndex);
    entry.lastFrameUsed = GetPlayerFrameCount();
    m_CameraRenderers.push_back(entry);
    return &m_CameraRenderers.back();
}

TerrainPatchRenderer* SceneTerrain::FindCameraRenderers()
{
    TerrainCameraRenderers* set = FindCameraRendererSet();
    return set != nullptr ? set->patchRenderer : nullptr;
}

// Leaves lastFrameUsed alone, so looking up a set does not extend its life.
TerrainCameraRenderers* SceneTerrain::FindCameraRendererSet()
{
    Camera* camera = CurrentCamera();
    if (camera == nullptr || (camera->GetCullingMask() & (1u << GetLayer())) == 0)
        return nullptr;
    for (TerrainCameraRenderers& entry : m_CameraRenderers)
        if (entry.cameraID == camera->GetInstanceID())
            return &entry;
    return nullptr;
}

void SceneTerrain::ApplyPendingUpdates()
{
    const int pending = pendingUpdates;
    if ((pending & kUpdateErrors) != 0)
        for (TerrainCameraRenderers& entry : m_CameraRenderers)
            entry.patchRenderer->RecomputeErrors();
    if ((pending & kUpdateHeightmap) != 0)
    {
        for (TerrainCameraRenderers& entry : m_CameraRenderers)
            entry.detailRenderer->ClearPatchCache();
        for (TerrainCameraRenderers& entry : m_CameraRenderers)
            entry.patchRenderer->Rebuild();
    }
    // Trees are rebuilt after a height change too: pending value 1 reaches details, patches and
    // trees, 2 the trees alone, 4 the errors alone.
    if ((pending & (kUpdateHeightmap | kUpdateTrees)) != 0)
        for (TerrainCameraRenderers& entry : m_CameraRenderers)
            entry.treeRenderer->Rebuild();
    pendingUpdates = 0;
}

void SceneTerrain::SetLightmapIndex(int index)
{
    // Kept for sets made later, whose constructors receive it.
    lightmapIndex = index;
    for (TerrainCameraRenderers& entry : m_CameraRenderers)
    {
        entry.patchRenderer->SetLightmapIndex(index);
        entry.detailRenderer->SetLightmapIndex(index);
    }
}
