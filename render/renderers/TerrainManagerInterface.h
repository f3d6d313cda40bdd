#pragma once

#include <cstdint>
#include <list>

#include "foundation/DynamicArray.h"
#include "foundation/math/AABB.h"
#include "foundation/math/Vector3.h"

class Heightmap;
class Object;
class PhysicsHeightField;
class SceneTerrain;
struct SceneNode;

// The terrain module's interface (installed in player/ModuleInterfaces.h's slot, null while the
// module is absent): the camera culling asks it to select and submit all terrains' patches for the
// current camera and for the tree renderers to cull; colliders and queries ask it about height
// maps. Main thread.
class ITerrainManager
{
public:
    typedef std::list<SceneTerrain*> TerrainList;

    virtual ~ITerrainManager() {}
    virtual PhysicsHeightField* GetHeightField(Heightmap& heightmap) = 0;
    virtual int GetHeightmapMaterialIndex(Heightmap& heightmap) = 0;
    virtual Vector3f GetTerrainSize(Heightmap& heightmap) = 0;
    // The terrain height under the point (its Y unused) of a terrain data object placed at
    // position; false, out untouched, for another object, null, or a point outside.
    virtual bool SampleHeight(Object* object, const Vector3f& position, const Vector3f& point, float& out) = 0;
    virtual void CullAllTerrains(uint32_t cullingMask) = 0;
    virtual void SetLightmapIndexOnAllTerrains(int index) = 0;
    virtual void AddTerrain(SceneTerrain* terrain) = 0;
    virtual void RemoveTerrain(SceneTerrain* terrain) = 0;
    virtual SceneTerrain* GetActiveTerrain() = 0;
    virtual const TerrainList& GetTerrainList() = 0;
    virtual void ReleaseGpuResources() = 0;
    virtual void RestoreGpuResources() = 0;
    virtual void CollectTreeRenderers(dynamic_array<SceneNode>& cullList, dynamic_array<AABB>& boundsList) = 0;
};
