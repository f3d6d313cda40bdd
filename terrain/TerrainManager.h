#pragma once

#include <vector>

#include "render/renderers/TerrainManagerInterface.h"

class Light;

// The terrain module's ITerrainManager: the terrains placed in the scene (in insertion order, each
// once), the active one, and the per-camera selection and submission of their patches. It does not
// own the terrains. Main thread.
class TerrainManager : public ITerrainManager
{
public:
    PhysicsHeightField* GetHeightField(Heightmap& heightmap) override;
    int GetHeightmapMaterialIndex(Heightmap& heightmap) override;
    Vector3f GetTerrainSize(Heightmap& heightmap) override;
    bool SampleHeight(Object* object, const Vector3f& position, const Vector3f& point, float& out) override;
    void CullAllTerrains(uint32_t cullingMask) override;
    void SetLightmapIndexOnAllTerrains(int index) override;
    void AddTerrain(SceneTerrain* terrain) override;
    void RemoveTerrain(SceneTerrain* terrain) override;
    SceneTerrain* GetActiveTerrain() override { return m_ActiveTerrain; }
    const TerrainList& GetTerrainList() override { return m_Terrains; }
    void ReleaseGpuResources() override;
    void RestoreGpuResources() override;
    void CollectTreeRenderers(dynamic_array<SceneNode>& cullList, dynamic_array<AABB>& boundsList) override;

private:
    std::vector<SceneTerrain*> m_Visible;
    std::vector<Light*> m_Lights;  // scratch: the lights of one terrain's trees
    TerrainList m_Terrains;
    SceneTerrain* m_ActiveTerrain = nullptr;
};

// Installs a new manager as the module interface (class initialisation of TerrainData), and
// removes and frees it (class cleanup).
void CreateTerrainManager();
void DestroyTerrainManager();
TerrainManager* GetTerrainManagerPtr();
