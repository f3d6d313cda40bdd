#pragma once

#include <vector>

#include "core/PPtr.h"
#include "foundation/math/Vector3.h"

class Camera;
namespace Quarn
{
class GameObject;
}
using Quarn::GameObject;
class Material;
class TerrainData;
class TerrainDetailRenderer;
class TerrainPatchRenderer;
class TerrainTreeRenderer;

// The renderers of one terrain for one camera. The camera is kept by instance ID, so a new camera
// at a freed one's address never inherits its set.
struct TerrainCameraRenderers
{
    int cameraID = 0;
    TerrainPatchRenderer* patchRenderer = nullptr;
    TerrainTreeRenderer* treeRenderer = nullptr;
    TerrainDetailRenderer* detailRenderer = nullptr;
    int lastFrameUsed = 0;
};

// A terrain placed in a scene: its asset, the game object placing it, its drawing settings, its
// neighbours and its per-camera renderer sets (made when a camera first culls it, dropped after
// 100 frames unused or when the terrain moves). Main thread.
class SceneTerrain
{
public:
    enum DrawFlags
    {
        kDrawHeightmap = 1,
        kDrawTrees = 2,
        kDrawDetails = 4,
    };
    enum PendingUpdates
    {
        kUpdateHeightmap = 1,
        kUpdateTrees = 2,
        kUpdateErrors = 4,
    };

    SceneTerrain(PPtr<TerrainData> terrainData, GameObject* gameObject);
    ~SceneTerrain();
    SceneTerrain(const SceneTerrain&) = delete;
    SceneTerrain& operator=(const SceneTerrain&) = delete;

    Vector3f GetPosition() const;
    int GetLayer() const;
    TerrainCameraRenderers* GetOrCreateCameraRenderers();
    TerrainPatchRenderer* FindCameraRenderers();
    // The current camera's set, or null; never creates one.
    TerrainCameraRenderers* FindCameraRendererSet();
    void FlushAllCameraRenderers();
    void ExpireCameraRenderers();
    void ApplyPendingUpdates();
    void SetLightmapIndex(int index);
    const std::vector<TerrainCameraRenderers>& GetCameraRenderers() const { return m_CameraRenderers; }

    PPtr<TerrainData> terrainData;
    Vector3f lastPosition;
    GameObject* gameObject;
    float pixelError = 5.0f;
    int maxLodLevel = 0;
    float baseMapDistance = 1000.0f;
    int lightmapIndex = -1;
    float treeDistance = 5000.0f;
    float treeBillboardDistance = 50.0f;
    float treeCrossFadeLength = 5.0f;
    float detailDistance = 80.0f;
    float detailDensity = 1.0f;
    bool castShadows = true;
    bool drawTreesAndDetails = true;
    PPtr<Material> materialTemplate;
    SceneTerrain* left = nullptr;
    SceneTerrain* right = nullptr;
    SceneTerrain* bottom = nullptr;
    SceneTerrain* top = nullptr;
    int drawFlags = kDrawHeightmap | kDrawTrees | kDrawDetails;
    int pendingUpdates = 0;

private:
    static void DestroyRenderers(TerrainCameraRenderers& entry);
    std::vector<TerrainCameraRenderers> m_CameraRenderers;
};
