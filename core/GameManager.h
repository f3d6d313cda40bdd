#pragma once

#include <cstdint>

#include "core/ClassIDs.h"
#include "core/Object.h"
#include "foundation/DynamicArray.h"
#include "foundation/EngineString.h"

class LoadedObjectQueue;

// The manager base classes and the global table of 22 manager slots through which any code reaches
// a manager by a constant index (0 player settings, 1 input, 5 scripting, 7 time, 10 build
// settings, 11 quality settings, ...). Slots 0-16 hold global managers (alive for the whole run,
// read from the main data), 17-21 level managers (those of the loaded level). Each slot expects
// the class named in its row (InitManagerClassIDs); a slot whose class is not registered stays
// empty. The table, the loaders and the rebuild after a level load run on the main thread only and
// take no lock.

constexpr int kManagerCount = 22;

enum ManagerSlot
{
    kPlayerSettingsManager = 0,
    kInputManager = 1,
    kTagManager = 2,
    kAudioManager = 3,
    kScriptMapperManager = 4,
    kMonoManager = 5,
    kGraphicsSettingsManager = 6,
    kTimeManager = 7,
    kDelayedCallManager = 8,
    kPhysicsManager = 9,
    kBuildSettingsManager = 10,
    kQualitySettingsManager = 11,
    kResourceManager = 12,
    kNetworkManager = 13,
    kMasterServerInterfaceManager = 14,
    kNavMeshLayersManager = 15,
    kPhysics2DSettingsManager = 16,
    kSceneSettingsManager = 17,
    kRenderSettingsManager = 18,
    kHaloManager = 19,
    kLightmapSettingsManager = 20,
    kNavMeshSettingsManager = 21,

    // The same slots under the names the scripting host uses.
    kManagerPlayerSettings = kPlayerSettingsManager,
    kManagerInput = kInputManager,
    kManagerTag = kTagManager,
    kManagerAudio = kAudioManager,
    kManagerScriptMapper = kScriptMapperManager,
    kManagerScripting = kMonoManager,
    kManagerGraphicsSettings = kGraphicsSettingsManager,
    kManagerTime = kTimeManager,
    kManagerDelayedCall = kDelayedCallManager,
    kManagerPhysics = kPhysicsManager,
    kManagerBuildSettings = kBuildSettingsManager,
    kManagerQualitySettings = kQualitySettingsManager,
    kManagerResource = kResourceManager,
    kManagerNetwork = kNetworkManager,
    kManagerMasterServer = kMasterServerInterfaceManager,
    kManagerNavMeshLayers = kNavMeshLayersManager,
    kManagerPhysics2DSettings = kPhysics2DSettingsManager,
    kManagerSceneSettings = kSceneSettingsManager,
    kManagerRenderSettings = kRenderSettingsManager,
    kManagerHalo = kHaloManager,
    kManagerLightmapSettings = kLightmapSettingsManager,
    kManagerNavMeshSettings = kNavMeshSettingsManager,
};

class GameManager : public Object
{
public:
    static constexpr int kClassID = kGameManagerClassID;

    GameManager(MemoryLabel label, ObjectCreationMode mode) : Object(label) {}
    // Empties every slot of the table that holds this manager.
    ~GameManager() override;

    int GetClassID() const override { return kClassID; }
    virtual void ShutdownNetworking() {}
    virtual void UpdateNetworking() {}
};

// A manager that lives for the whole run; adds no fields.
class GlobalGameManager : public GameManager
{
public:
    static constexpr int kClassID = kGlobalGameManagerClassID;

    GlobalGameManager(MemoryLabel label, ObjectCreationMode mode) : GameManager(label, mode) {}

    int GetClassID() const override { return kClassID; }
    // The class name: managers have no name of their own.
    const char* GetName() const override { return GetClassName(); }

    // The base's field walk: no fields.
    template <class TransferFunction>
    void Transfer(TransferFunction&) {}
};

// A manager that belongs to the loaded level.
class LevelGameManager : public GameManager
{
public:
    static constexpr int kClassID = kLevelGameManagerClassID;

    LevelGameManager(MemoryLabel label, ObjectCreationMode mode) : GameManager(label, mode) {}

    int GetClassID() const override { return kClassID; }
    const char* GetName() const override { return GetClassName(); }
};

// The engine's one answer to "is the application playing": bit 0 of the play-state byte. It starts
// set, the player sets it again when it starts, and nothing in the player clears it; tests clear it
// to reach what the engine does while it does not play (ScopedApplicationPlaying).
bool IsApplicationPlaying();
void SetApplicationPlaying(bool playing);

// Sets the play state for a scope and restores the previous one when it ends.
class ScopedApplicationPlaying
{
public:
    explicit ScopedApplicationPlaying(bool playing) : m_Previous(IsApplicationPlaying())
    {
        SetApplicationPlaying(playing);
    }
    ~ScopedApplicationPlaying() { SetApplicationPlaying(m_Previous); }
    ScopedApplicationPlaying(const ScopedApplicationPlaying&) = delete;
    ScopedApplicationPlaying& operator=(const ScopedApplicationPlaying&) = delete;

private:
    bool m_Previous;
};

// The manager in the slot, or null (also for an index outside 0..21).
GameManager* GetManagerPtrAt(int index);
inline GameManager* GetManagerAt(int index)
{
    return GetManagerPtrAt(index);
}
inline GameManager* GetGameManagerAt(int index)
{
    return GetManagerPtrAt(index);
}
// Stores the manager (null empties the slot); an index outside 0..21 is ignored.
void SetManagerAt(int index, GameManager* manager);

// The slots and the class each slot expects (-1: not registered, the slot stays empty).
struct ManagerTable
{
    GameManager* gameManagers[kManagerCount];
    int32_t managerClassIDs[kManagerCount];
};
ManagerTable& GetManagerTable();
// The class name a slot expects ("PlayerSettings", ..., "NavMeshSettings"); "" outside 0..21.
const char* GetManagerClassName(int index);
// Fills the expected class IDs from the slots' class names; runs once class registration is done.
void InitManagerClassIDs();

// One global manager of a file: its class ID and instance ID.
struct ManagerInFile
{
    int32_t classID;
    int32_t instanceID;
};
// The global managers of the serialized file at the path, sorted by class ID, equal class IDs by
// instance ID. Empty when the file cannot be had. Holds the persistent manager's lock meanwhile.
void CollectGlobalManagersInFile(const EngineString& path, dynamic_array<ManagerInFile>& managers);
// The manager of the class among the pairs (the first of equal class IDs), loaded when needed; null
// when there is none, it cannot be loaded or its class is not registered.
Object* FindManagerOfClass(const dynamic_array<ManagerInFile>& managers, int classID);

// Start-up without graphics: the player, input, build, graphics and quality settings from the file.
// On failure error receives "Could..... not preload global game manager #<slot>   i=<position>" and
// the slots preloaded so far keep their managers; else error is empty.
void PreloadGlobalManagers(EngineString& error, const EngineString& path);
// Start-up with graphics: every global slot from the file; a manager missing from the file is
// created from code ("Loading manager failed, creating from code <class ID>" on the console). Then
// AssignGlobalManagers; on failure error receives "PlayerLoadGlobalManagers: <text>\n", else it is
// empty and the persistent manager reserves the initial instance IDs.
void PlayerLoadGlobalManagers(EngineString& error, const EngineString& path);
// Fills every slot from the live managers: the one object deriving from the slot's class, else
// none. For a global slot, none appends " Missing <class>" and several " Too many instances of
// <class>" to error (which starts empty).
void AssignGlobalManagers(EngineString& error);
// After a level's objects were read: awakes and clears the queue's first list (mode 3), then fills
// every slot from the live managers of exactly the slot's class. Of several, the one with the
// lowest instance ID is used and "Multiple managers are loaded of type: <class>" is logged; with
// none, a default manager is created from code.
void RebuildManagerTable(LoadedObjectQueue& queue);
// Appends, in slot order, the instance ID of every table manager deriving from LevelGameManager.
void CollectLevelManagerIDs(dynamic_array<int32_t>& instanceIDs);
// Deletes the level managers of the table; each empties its slot.
void DestroyLevelManagers();
