/*
 * Derives level data file names and the numeric version from the serialized fields, and answers
 * level lookups by index or name. GetLevelPathName reads the list that OnAfterLoad builds, so it
 * returns empty text until that has run. Level names are computed from the stored paths on each
 * call.
 */
#include "player/BuildSettings.h"

#include "core/EngineClasses.h"
#include "foundation/PathUtils.h"
#include "foundation/StringUtils.h"

BuildSettings::BuildSettings(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode),
      enableDynamicBatching(true),
      isDebugBuild(true),
      usesOnMouseEvents(true),
      m_Version("1.6.0")
{
    m_NumericVersion = ParseNumericVersion(m_Version);
}

void BuildSettings::OnAfterLoad(AwakeFromLoadMode mode)
{
    // The copy only sets the length; every text is then replaced, so three levels become mainData,
    // level0 and level1.
    m_LevelFileNames = levels;
    if (m_LevelFileNames.empty())
    {
        m_LevelFileNames.push_back("mainData");
        // One empty path keeps both lists the same length, so level 0 exists with an empty name.
        levels.assign(1, EngineString());
    }
    else
    {
        m_LevelFileNames[0] = "mainData";
        for (size_t i = 1; i < m_LevelFileNames.size(); ++i)
            m_LevelFileNames[i] = FormatString("level%d", (int)(i - 1));
    }
    // Loading can replace m_Version, so the number parsed in the constructor may be stale.
    m_NumericVersion = ParseNumericVersion(m_Version);
}

EngineString BuildSettings::GetLevelPathName(int index) const
{
    if (index < 0 || index >= (int)m_LevelFileNames.size())
        return EngineString();
    return m_LevelFileNames[index];
}

EngineString BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || index >= (int)levels.size())
        return EngineString();
    EngineString name = GetFileNameFromPath(levels[index]);
    const size_t dot = name.rfind('.');
    if (dot != EngineString::npos)
        name.resize(dot);
    return name;
}

int BuildSettings::GetLevelIndex(const EngineString& name) const
{
    for (int i = 0; i < (int)levels.size(); ++i)
        if (CompareStringsNoCase(GetLevelName(i), name) == 0)
            return i;
    return -1;
}

BuildSettings* GetBuildSettingsPtr()
{
    return static_cast<BuildSettings*>(GetManagerPtrAt(kBuildSettingsManager));
}

BuildSettings& GetBuildSettings()
{
    return *GetBuildSettingsPtr();
}

QUARN_IMPLEMENT_SERIALIZE(BuildSettings)
QUARN_IMPLEMENT_ENGINE_CLASS(BuildSettings, nullptr, nullptr, nullptr);
