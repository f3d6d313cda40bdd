// Natives of QuarnEngine.Terrain: an enabled behaviour owns one SceneTerrain (its settings taken
// from the behaviour's fields), enters its game object in the terrain data's user set and adds
// the terrain to the manager; disabling undoes that. Registered by the terrain module's binding
// step.
#include "terrain/TerrainBindings.h"

#include <map>

#include "core/GameObject.h"
#include "gfx/material/Material.h"
#include "scripting/InternalCalls.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingWrapper.h"
#include "terrain/SceneTerrain.h"
#include "terrain/TerrainData.h"
#include "terrain/TerrainManager.h"

namespace
{
// The scene terrain of each enabled behaviour, by the behaviour's instance ID.
std::map<int, SceneTerrain*>& Terrains()
{
    // These entries own their SceneTerrain: Terrain_Enable allocates it and RemoveTerrain deletes
    // it.
    static std::map<int, SceneTerrain*> terrains;
    return terrains;
}

// Null covers both a missing behaviour and one that is not enabled, so callers need a single
// check.
SceneTerrain* FindTerrain(MonoBehaviour* behaviour)
{
    if (behaviour == nullptr)
        return nullptr;
    std::map<int, SceneTerrain*>::iterator found = Terrains().find(behaviour->GetInstanceID());
    return found != Terrains().end() ? found->second : nullptr;
}

// Undoes Terrain_Enable. An ID without an entry is ignored, so disabling twice, or enabling for
// the first time, passes through here without effect.
void RemoveTerrain(int behaviourID)
{
    std::map<int, SceneTerrain*>::iterator found = Terrains().find(behaviourID);
    if (found == Terrains().end())
        return;
    SceneTerrain* terrain = found->second;
    // Erased before the walk below, so the loop visits only the other terrains. The pointer was
    // saved first because erasing invalidates the iterator.
    Terrains().erase(found);
    // Neighbours pointing at it forget it.
    for (const auto& other : Terrains())
    {
        SceneTerrain* t = other.second;
        if (t->left == terrain)
            t->left = nullptr;
        if (t->right == terrain)
            t->right = nullptr;
        if (t->bottom == terrain)
            t->bottom = nullptr;
        if (t->top == terrain)
            t->top = nullptr;
    }
    // The manager and the data must let go of the terrain before it is deleted. The data is
    // reached through its PPtr, so data that no longer resolves is skipped.
    if (TerrainManager* manager = GetTerrainManagerPtr())
        manager->RemoveTerrain(terrain);
    if (TerrainData* data = terrain->terrainData.Dereference())
        data->RemoveUser(terrain->gameObject);
    delete terrain;
}

// Copies the behaviour's settings into a new SceneTerrain. The copy is not tied to the fields, so
// a setting changed in script reaches the terrain only through another call.
void Terrain_Enable(ScriptingObjectPtr self, ScriptingObjectPtr data, ScriptingObjectPtr materialTemplate,
                    float pixelError, int maximumLOD, float basemapDistance, int lightmapIndex, bool castShadows,
                    bool drawTreesAndFoliage)
{
    MonoBehaviour* behaviour = ScriptingObjectToObject<MonoBehaviour>(self);
    if (behaviour == nullptr)
        return;
    // Enabling an enabled behaviour replaces its terrain. Without this the map entry would be
    // overwritten and the old SceneTerrain leaked while still listed in the manager. The
    // replacement starts without neighbour links.
    RemoveTerrain(behaviour->GetInstanceID());
    TerrainData* terrainData = ScriptingObjectToObjectLenient<TerrainData>(data);
    GameObject* gameObject = behaviour->GetGameObjectPtr();
    SceneTerrain* terrain = new SceneTerrain(PPtr<TerrainData>(terrainData), gameObject);
    terrain->materialTemplate = PPtr<Material>(ScriptingObjectToObjectLenient<Material>(materialTemplate));
    terrain->pixelError = pixelError;
    terrain->maxLodLevel = maximumLOD;
    terrain->baseMapDistance = basemapDistance;
    terrain->lightmapIndex = lightmapIndex;
    terrain->castShadows = castShadows;
    terrain->drawTreesAndDetails = drawTreesAndFoliage;
    // The terrain is filled in before it is entered here and handed to the manager, so neither
    // sees it half set up.
    Terrains()[behaviour->GetInstanceID()] = terrain;
    if (terrainData != nullptr)
        terrainData->AddUser(gameObject);
    if (TerrainManager* manager = GetTerrainManagerPtr())
        manager->AddTerrain(terrain);
}

// Has an effect only between Terrain_Enable and Terrain_Disable. Because enabling makes a new
// SceneTerrain, these values have to be sent again after each enable.
void Terrain_SetDistances(ScriptingObjectPtr self, float treeDistance, float treeBillboardDistance,
                          float treeCrossFadeLength, float detailDistance, float detailDensity)
{
    if (SceneTerrain* terrain = FindTerrain(ScriptingObjectToObject<MonoBehaviour>(self)))
    {
        terrain->treeDistance = treeDistance;
        terrain->treeBillboardDistance = treeBillboardDistance;
        terrain->treeCrossFadeLength = treeCrossFadeLength;
        terrain->detailDistance = detailDistance;
        terrain->detailDensity = detailDensity;
    }
}

// Links this terrain with its neighbours both ways; a neighbour not enabled yet links itself when
// it is.
void Terrain_SetNeighbors(ScriptingObjectPtr self, ScriptingObjectPtr left, ScriptingObjectPtr right,
                          ScriptingObjectPtr bottom, ScriptingObjectPtr top)
{
    SceneTerrain* terrain = FindTerrain(ScriptingObjectToObject<MonoBehaviour>(self));
    if (terrain == nullptr)
        return;
    // A neighbour that is null or not enabled gives a null link, which also overwrites any earlier
    // link on that side.
    terrain->left = FindTerrain(ScriptingObjectToObjectLenient<MonoBehaviour>(left));
    terrain->right = FindTerrain(ScriptingObjectToObjectLenient<MonoBehaviour>(right));
    terrain->bottom = FindTerrain(ScriptingObjectToObjectLenient<MonoBehaviour>(bottom));
    terrain->top = FindTerrain(ScriptingObjectToObjectLenient<MonoBehaviour>(top));
    // The back link goes on the opposite side: if B is left of A, then A.left = B and B.right = A.
    // RemoveTerrain relies on finding these pointers in the map's terrains when it clears them.
    if (terrain->left != nullptr)
        terrain->left->right = terrain;
    if (terrain->right != nullptr)
        terrain->right->left = terrain;
    if (terrain->bottom != nullptr)
        terrain->bottom->top = terrain;
    if (terrain->top != nullptr)
        terrain->top->bottom = terrain;
}

// The behaviour's ID is the key, so this must come from the same behaviour that was enabled.
void Terrain_Disable(ScriptingObjectPtr self)
{
    if (MonoBehaviour* behaviour = ScriptingObjectToObject<MonoBehaviour>(self))
        RemoveTerrain(behaviour->GetInstanceID());
}

// Returns the behaviour of the manager's active terrain as a script object, or null if there is no
// manager, no active terrain or no behaviour left for it.
ScriptingObjectPtr Terrain_get_activeTerrain()
{
    TerrainManager* manager = GetTerrainManagerPtr();
    SceneTerrain* active = manager != nullptr ? manager->GetActiveTerrain() : nullptr;
    // The manager knows only the SceneTerrain, so the map is searched by value to get back to the
    // behaviour's ID. The cost is linear in the number of enabled terrains.
    for (const auto& entry : Terrains())
        if (entry.second == active && active != nullptr)
            if (Object* behaviour = PPtr<MonoBehaviour>(entry.first).Dereference())
                return GetOrCreateScriptingWrapper(behaviour);
    return nullptr;
}

// The point is given to the manager together with the terrain's position, which places the height
// map in the scene. The point must not be null, as it is dereferenced here.
float Terrain_SampleHeight(ScriptingObjectPtr self, const Vector3f* point)
{
    SceneTerrain* terrain = FindTerrain(ScriptingObjectToObject<MonoBehaviour>(self));
    TerrainManager* manager = GetTerrainManagerPtr();
    // This is also the answer when the behaviour is not enabled or there is no manager, so a
    // result of 0 does not prove that the ground is at 0.
    float height = 0.0f;
    if (terrain != nullptr && manager != nullptr)
        manager->SampleHeight(terrain->terrainData.Dereference(), terrain->GetPosition(), *point, height);
    return height;
}
}  // namespace

// The names are the keys that tie these functions to the methods declared in the script class, so
// renaming or reordering parameters on one side needs the same change on the other.
void RegisterTerrainBindings()
{
    RegisterInternalCall("QuarnEngine.Terrain::Internal_Enable", &Terrain_Enable);
    RegisterInternalCall("QuarnEngine.Terrain::Internal_SetDistances", &Terrain_SetDistances);
    RegisterInternalCall("QuarnEngine.Terrain::Internal_SetNeighbors", &Terrain_SetNeighbors);
    RegisterInternalCall("QuarnEngine.Terrain::Internal_Disable", &Terrain_Disable);
    RegisterInternalCall("QuarnEngine.Terrain::get_activeTerrain", &Terrain_get_activeTerrain);
    RegisterInternalCall("QuarnEngine.Terrain::Internal_SampleHeight", &Terrain_SampleHeight);
}
