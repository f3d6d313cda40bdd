#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/ClassIDs.h"
#include "core/GameManager.h"
#include "foundation/EngineString.h"
#include "foundation/StlAllocator.h"
#include "core/serialize/SerializeMacros.h"

typedef std::vector<EngineString, StlAllocator<EngineString, kMemManager>> EngineStringList;

// The build the player runs (manager slot 10, class ID 141): the levels in build order and their
// data files, build feature flags, and the engine version that produced the data. Read from the
// main data; read-only afterwards. Main thread.
class BuildSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = kBuildSettingsClassID;

    BuildSettings(MemoryLabel label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }
    // Derives the level file names and the numeric version.
    void OnAfterLoad(AwakeFromLoadMode mode) override;

    QUARN_DECLARE_SERIALIZE(BuildSettings)

    // The data file of the level ("mainData", "level0", ...); empty outside 0..count-1.
    EngineString GetLevelPathName(int index) const;
    // The level path's file name without its extension (the text from the last '.' on); empty
    // outside 0..count-1.
    EngineString GetLevelName(int index) const;
    // The first level whose name equals `name` ignoring ASCII case; -1 when none.
    int GetLevelIndex(const EngineString& name) const;
    int GetLevelCount() const { return (int)levels.size(); }
    uint32_t GetNumericVersion() const { return m_NumericVersion; }

    EngineStringList levels;
    EngineStringList m_LevelFileNames;
    std::map<int32_t, uint32_t, std::less<int32_t>, StlAllocator<std::pair<const int32_t, uint32_t>, kMemManager>>
        runtimeClassHashes;
    bool enableDynamicBatching;
    bool isDebugBuild;
    bool usesOnMouseEvents;
    EngineString m_AuthToken;
    uint32_t m_NumericVersion;
    EngineString m_Version;
};

BuildSettings* GetBuildSettingsPtr();
BuildSettings& GetBuildSettings();
// Null before the main data is loaded.
inline BuildSettings* TryGetBuildSettings()
{
    return GetBuildSettingsPtr();
}

template <class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(levels, "levels");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Align();
    transfer.Transfer(m_AuthToken, "m_AuthToken");
    transfer.Align();
    transfer.Transfer(runtimeClassHashes, "runtimeClassHashes");
}
