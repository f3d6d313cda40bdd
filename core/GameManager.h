#pragma once

#include "core/Object.h"

// The manager base classes and the global table of 22 manager slots through which any code reaches
// a manager by a constant index (0 player settings, 1 input, 7 time, 10 build settings, 11 quality
// settings, ...). Slots 0-16 hold global managers (alive for the whole run, read from the main
// data), 17-21 level managers. Main thread.
//
// This is the least the settings managers need: the table's filling from the main data and its
// rebuild after level loads come with the manager start-up code.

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

// A manager that lives for the whole run; adds no fields.
class GlobalGameManager : public GameManager
{
public:
    static constexpr int kClassID = 6;

    GlobalGameManager(MemoryLabel label, ObjectCreationMode mode) : GameManager(label, mode) {}

    int GetClassID() const override { return kClassID; }
    // The class name: managers have no name of their own.
    const char* GetName() const override { return GetClassName(); }

    // The base's field walk: no fields.
    template <class TransferFunction>
    void Transfer(TransferFunction&) {}
};

// True in the player: the play state starts set and is never cleared.
inline bool IsApplicationPlaying()
{
    return true;
}

// The manager in the slot, or null (also for an index outside 0..21).
GameManager* GetManagerPtrAt(int index);
// Stores the manager (null empties the slot); an index outside 0..21 is ignored.
void SetManagerAt(int index, GameManager* manager);
