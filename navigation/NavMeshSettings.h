#pragma once

#include "core/ClassIDs.h"
#include "core/GameManager.h"
#include "core/PPtr.h"
#include "navigation/NavMesh.h"

// The level's navigation manager data (class 196, level manager slot 21): the level's NavMesh,
// whose runtime data it builds when the level loads.
class NavMeshSettings : public LevelGameManager
{
public:
    QUARN_CLASS_PREAMBLE(NavMeshSettings, LevelGameManager)

    NavMeshSettings(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    ~NavMeshSettings() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void ResetDefaults() override {}
    QUARN_DECLARE_SERIALIZE(NavMeshSettings)

    dtRuntimeMesh* GetRuntimeMesh() const;
    bool SetOffMeshUserValue(dtPolyReference ref, uint32_t value);
    dtResult SetOffMeshCost(dtPolyReference ref, float cost);
    dtResult SetOffMeshActive(dtPolyReference ref, int active);

    PPtr<NavMesh>& GetNavMesh() { return m_NavMesh; }

private:
    PPtr<NavMesh> m_NavMesh;
};

// The level's settings (slot 21), or null.
NavMeshSettings* GetNavMeshSettings();
