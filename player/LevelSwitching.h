#pragma once

#include <cstdint>

#include "core/serialize/LoadedObjectQueue.h"
#include "foundation/DynamicArray.h"
#include "foundation/EngineString.h"

class Object;

// The player's level bookkeeping and the main-thread half of a level load: which level is loaded
// and under which name, which objects survive a level change, turning a level name or index into
// the files to read, and putting a level's objects in place after the preload thread read them
// (replacing the scene, adding to it, or making the main data the first scene). Main thread only.

// The hide flag that keeps an object out of a scene unload and of the unused-asset collection.
// Engine-made assets that must outlive level loads carry it for good; kept objects carry it only
// while the old scene is unloaded.
constexpr int kHideFlagDontUnload = 4;

// Gives an engine-made asset kHideFlagDontUnload (keeping its other flags), so neither a scene
// unload nor the unused-asset collection destroys it. Every creator of such an asset calls it: the
// built-in resources when handed out, and the run-time materials (the "Hidden/BlitCopy" material of
// the display's reduced-resolution blit) when they are made. Null is ignored.
void KeepEngineAssetAcrossLevels(Object* asset);

struct PlayerLevelState
{
    int loadedLevelIndex = -1;
    dynamic_array<int32_t> keepList{kMemDynamicArray};
    bool loadedByName = false;
    EngineString loadedLevelName;
    EngineString pendingLevelName;
};
// The process-wide record (index -1, nothing kept, no names at process start).
PlayerLevelState& GetPlayerLevelState();

// Empties the keep list, sets the loaded index, clears the by-name flag and both names.
void ResetLevelState(int levelIndex);
// "BuildPlayer-" + name is a registered stream of the persistent manager.
bool CanStreamedLevelBeLoaded(const EngineString& name);
// Turns a name (index -1) or an index into the level file, its shared-asset file and the index
// (-1 for a registered stream). Logs the "not been added to the build settings" error and
// returns false (empty paths, index -1) when no such level file exists. Opens the level file, its
// shared-asset file and every file they refer to: when one of them is refused as corrupted (named
// once by the persistent manager) it returns false too, without the build-settings message.
bool ResolveLevel(const EngineString& name, int index, EngineString& levelPath, EngineString& sharedAssetsPath,
                  int& outIndex);
// Keeps the object (and what it strongly refers to) through replacing level loads; null keeps
// instance ID 0, which the next replacing load drops as dead. No duplicate check.
void MarkDontDestroyOnLoad(Object* object);

// The application's level queries.
bool IsLoadingLevel();
int GetLoadedLevel();
// The level's base name for an index of 0 or more, else the stream's name when loaded by name,
// else empty.
EngineString GetLoadedLevelName();
int GetLevelCount();

// The main-thread loaders, by load kind: 0 replaces the scene, 1 and 5 add to it, 2 makes the
// main data the first scene. They take the objects the preload thread read.
void LoadLevelReplacing(int levelIndex, const EngineString& levelPath, LoadedObjectQueue& loadedObjects);
void LoadLevelAdditive(const EngineString& levelPath, LoadedObjectQueue& loadedObjects);
void LoadMainData(LoadedObjectQueue& loadedObjects);

// Loads the loaded level again from its file as the file is now on disk (the game's data was
// built again while it runs: ./play --game DIR --watch). The level's file is closed and its
// object maps forgotten first, so its objects are read anew; the shared assets and the settings
// managers stay as they are. Queued like a script's load, in place on the next frame; false, with a
// line saying why, when no level is loaded or its file cannot be opened.
bool ReloadLoadedLevelFromDisk();

// Destroys every live game object of the scene (not persistent, not carrying kHideFlagDontUnload)
// and the level managers, then runs the after-unload callbacks and prints the unload time.
void UnloadCurrentScene();

// Steps of other subsystems that a level change runs where they exist. Each may be null (the
// step is skipped), except where a default is named.
struct LevelSwitchingHooks
{
    // Destroys an object at once (a game object with its components and children). The default
    // handles game objects, their components and hierarchy, and plain objects; the component
    // rules replace it.
    void (*destroyObjectImmediate)(Object* object);
    void (*hideKeyboard)();
    // Tells the audio module (video textures) that the level changes.
    void (*notifyAudioLevelChange)();
    // The unused-asset collection with the managed-heap walk.
    void (*unloadUnusedAssets)();
    // Empties the text-mesh cache and releases unused pooled render textures.
    void (*releaseRenderCaches)();
    void (*invalidateGraphicsState)();
    // Asks the managed runtime for a collection.
    void (*collectGarbage)();
    // One particle and renderer update, so the new scene is current before its first frame.
    void (*updateParticlesAndRenderers)();
    // The physics manager's after-load step.
    void (*physicsAfterLoad)();
    // Merges the lightmaps of an additive level's lightmap settings object into the current ones
    // (mode warning, index shift of the loaded renderers and terrains, the 254 limit). The loaded
    // settings object is destroyed afterwards either way.
    void (*mergeLoadedLightmaps)(Object* loadedLightmapSettings, LoadedObjectQueue& loadedObjects);
    // Runs after the loaded objects' consistency checks and before any of them wakes: the start
    // ends here when a check repaired data of the bundle (EngineStartup.cpp).
    void (*afterConsistencyChecks)();
};
LevelSwitchingHooks& GetLevelSwitchingHooks();
