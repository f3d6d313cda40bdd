#pragma once

#include "core/ClassIDs.h"
#include "core/GameManager.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/DynamicArray.h"

struct OcclusionData;
class Renderer;

// A reference to an occlusion portal. The portal component is not part of this program: its
// references are only carried (stored as "PPtr<OcclusionPortal>").
struct OcclusionPortalRef
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return "PPtr<OcclusionPortal>"; }
    static constexpr size_t kMinByteSize = 8;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(instanceID);
    }
};

// The level's baked occlusion-culling data (class 29, level manager slot 17): the occlusion
// library's data block read from m_PVSData, the renderer of each occlusion object and the portal
// of each gate. Its class set-up creates and destroys the renderer scene. Main thread.
class SceneSettings : public LevelGameManager
{
public:
    static constexpr int kClassID = kSceneSettingsClassID;

    SceneSettings(MemoryLabel label, ObjectCreationMode mode);
    ~SceneSettings() override;

    int GetClassID() const override { return kClassID; }
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    QUARN_DECLARE_SERIALIZE(SceneSettings)

    static void InitializeClass();
    static void CleanupClass();

    // The data block (none when the level has no usable data).
    const OcclusionData* GetOcclusionData() const { return m_OcclusionData; }
    const dynamic_array<PPtr<Renderer>>& GetPVSObjectsArray() const { return m_PVSObjectsArray; }
    const dynamic_array<OcclusionPortalRef>& GetPVSPortalsArray() const { return m_PVSPortalsArray; }
    dynamic_array<PPtr<Renderer>>& GetPVSObjectsArray() { return m_PVSObjectsArray; }
    // Replaces the block with one loaded from the bytes, as reading does (the warning for data the
    // library refuses). Empty bytes leave no block.
    void SetPVSData(const uint8_t* bytes, size_t length);

private:
    void FreeOcclusionData();

    OcclusionData* m_OcclusionData;
    dynamic_array<PPtr<Renderer>> m_PVSObjectsArray;
    dynamic_array<OcclusionPortalRef> m_PVSPortalsArray;
};

// Null when no level manager is loaded.
SceneSettings* GetSceneSettingsPtr();
