#pragma once

#include "core/Object.h"

// The manager base classes and the global table of 22 manager slots through which engine code
// reaches its managers by a fixed index. Main thread only.
//
// This is the part of the manager model that the scripting host needs now (the scripting manager
// is a global manager in slot 5): the bases, the table's reads and writes and the play-state
// query. Loading managers from the main data and rebuilding the table after a level load come
// with the rest of the manager model.

enum ManagerSlot
{
    kManagerPlayerSettings = 0,
    kManagerInput = 1,
    kManagerTag = 2,
    kManagerAudio = 3,
    kManagerScriptMapper = 4,
    kManagerScripting = 5,
    kManagerGraphicsSettings = 6,
    kManagerTime = 7,
    kManagerDelayedCall = 8,
    kManagerPhysics = 9,
    kManagerBuildSettings = 10,
    kManagerQualitySettings = 11,
    kManagerResource = 12,
    kManagerNetwork = 13,
    kManagerMasterServer = 14,
    kManagerNavMeshLayers = 15,
    kManagerPhysics2DSettings = 16,
    kManagerSceneSettings = 17,
    kManagerRenderSettings = 18,
    kManagerHalo = 19,
    kManagerLightmapSettings = 20,
    kManagerNavMeshSettings = 21,
    kManagerCount = 22,
};

class GameManager : public Object
{
public:
    static constexpr int kClassID = 9;

    GameManager(MemoryLabel label, ObjectCreationMode mode) : Object(label) {}
    // Empties every slot of the table that holds this manager.
    ~GameManager() override;

    int GetClassID() const override { return kClassID; }

    virtual void ShutdownNetworking() {}
    virtual void UpdateNetworking() {}
};

// Lives for the whole run; stored in the main data.
class GlobalGameManager : public GameManager
{
public:
    static constexpr int kClassID = 6;

    GlobalGameManager(MemoryLabel label, ObjectCreationMode mode) : GameManager(label, mode) {}

    int GetClassID() const override { return kClassID; }
    // Managers have no name of their own: the name of their class.
    const char* GetName() const override { return GetClassName(); }
};

// Belongs to the loaded level.
class LevelGameManager : public GameManager
{
public:
    static constexpr int kClassID = 3;

    LevelGameManager(MemoryLabel label, ObjectCreationMode mode) : GameManager(label, mode) {}

    int GetClassID() const override { return kClassID; }
    const char* GetName() const override { return GetClassName(); }
};

// The manager in the slot, or null. No range test: slots are 0 to 21.
Object* GetManagerAt(int slot);
Object* GetManagerPtrAt(int slot);
GameManager* GetGameManagerAt(int slot);
// Null empties the slot.
void SetManagerAt(int slot, Object* manager);

// Always true in the player.
bool IsApplicationPlaying();
