/*
 * Holds the table of built-in quality levels and turns the selected level into calls on other
 * modules. A reset copies the table into the manager's list, while the consistency check repairs
 * whatever values the list holds. After loading, a stored preference may replace the current
 * index, and the level at that index is then pushed out through a file-wide set of function
 * pointers. Those pointers have to be installed before a level is applied, since installing them
 * pushes nothing by itself.
 */
#include "player/QualitySettings.h"

#include <algorithm>

#include "core/EngineClasses.h"
#include "player/PlayerPrefs.h"

namespace
{
QualityApplyTargets g_Targets;

int ClampQuality(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// 1..4 with 3 taken as 2: the counts the renderers support.
int ClampOneTwoFour(int v)
{
    // Clamping first leaves 3 as the sole unsupported value: 0 becomes 1, 9 becomes 4 and 3 drops
    // to 2.
    v = ClampQuality(v, 1, 4);
    return v == 3 ? 2 : v;
}

struct DefaultLevel
{
    const char* name;
    int pixelLightCount, shadows, shadowResolution, shadowProjection, shadowCascades;
    float shadowDistance;
    int blendWeights, textureQuality, anisotropicTextures, antiAliasing, vSyncCount;
    bool softParticles, softVegetation;
    float lodBias;
    int maximumLODLevel, particleRaycastBudget;
};

// Rows are filled by position, so their order must match the fields of DefaultLevel. The row index
// matters too: 0 seeds a new QualitySetting and 3 is the default selection.
const DefaultLevel kDefaultLevels[6] = {
    {"Fastest", 0, 0, 0, 1, 1, 15, 1, 1, 0, 0, 0, false, false, 0.3f, 0, 4},
    {"Fast", 0, 0, 0, 1, 1, 20, 2, 0, 0, 0, 0, false, false, 0.4f, 0, 16},
    {"Simple", 1, 1, 0, 1, 1, 20, 2, 0, 1, 0, 0, false, false, 0.7f, 0, 64},
    {"Good", 2, 2, 1, 1, 2, 40, 2, 0, 1, 0, 1, false, true, 1.0f, 0, 256},
    {"Beautiful", 3, 2, 2, 1, 2, 70, 4, 0, 2, 2, 1, true, true, 1.5f, 0, 1024},
    {"Fantastic", 4, 2, 2, 1, 4, 150, 4, 0, 2, 2, 1, true, true, 2.0f, 0, 4096},
};

// A field added to QualitySetting needs a line here as well, because its constructor relies on
// this copy to give the plain number fields a value.
void AssignLevel(QualitySetting& q, const DefaultLevel& d)
{
    q.name = d.name;
    q.pixelLightCount = d.pixelLightCount;
    q.shadows = d.shadows;
    q.shadowResolution = d.shadowResolution;
    q.shadowProjection = d.shadowProjection;
    q.shadowCascades = d.shadowCascades;
    q.shadowDistance = d.shadowDistance;
    q.blendWeights = d.blendWeights;
    q.textureQuality = d.textureQuality;
    q.anisotropicTextures = d.anisotropicTextures;
    q.antiAliasing = d.antiAliasing;
    q.vSyncCount = d.vSyncCount;
    q.softParticles = d.softParticles;
    q.softVegetation = d.softVegetation;
    q.lodBias = d.lodBias;
    q.maximumLODLevel = d.maximumLODLevel;
    q.particleRaycastBudget = d.particleRaycastBudget;
}

QualitySetting MakeLevel(const DefaultLevel& d)
{
    QualitySetting q;
    AssignLevel(q, d);
    return q;
}
}

// Replaces the whole set, so a module installing just its own entries should start from
// GetQualityApplyTargets to keep the others.
void SetQualityApplyTargets(const QualityApplyTargets& targets)
{
    g_Targets = targets;
}

QualityApplyTargets GetQualityApplyTargets()
{
    return g_Targets;
}

QualitySetting::QualitySetting()
{
    AssignLevel(*this, kDefaultLevels[0]);
}

// The list starts empty, so GetCurrent must not be called until ResetDefaults or CheckConsistency
// has filled it.
QualitySettings::QualitySettings(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_StrippedMaximumLODLevel(0), m_CurrentQuality(0)
{
}

// Changes just the list and the index; the targets keep their old values until ApplySettings runs.
void QualitySettings::ResetDefaults()
{
    m_QualitySettings.clear();
    for (const DefaultLevel& d : kDefaultLevels)
        m_QualitySettings.push_back(MakeLevel(d));
    m_CurrentQuality = 3;
}

void QualitySettings::OnAfterLoad(AwakeFromLoadMode mode)
{
    // The loaded index is the fallback when no preference is stored. With six levels, a preference
    // of 9 selects 5 and -2 selects 0.
    const int q = PlayerPrefs::GetInt("QuarnGraphicsQuality", m_CurrentQuality);
    if (q < 0)
        m_CurrentQuality = 0;
    else
        m_CurrentQuality = std::min(q, (int)m_QualitySettings.size() - 1);
    // An empty list has no level to select: the index stays 0 rather than -1 (the consistency
    // check gives such a list its one level; this guards a manager that skipped it).
    if (m_CurrentQuality < 0)
        m_CurrentQuality = 0;
    ApplySettings();
}

void QualitySettings::ApplySettings()
{
    // GetCurrent indexes without a bounds check, so an empty list has to leave here.
    if (m_QualitySettings.empty())
        return;
    const QualitySetting& level = GetCurrent();
    if (g_Targets.setAnisotropicFilteringMode != nullptr)
        g_Targets.setAnisotropicFilteringMode(level.anisotropicTextures);
    if (g_Targets.setMasterTextureLimit != nullptr)
        g_Targets.setMasterTextureLimit(level.textureQuality, true);
    if (g_Targets.setLODBias != nullptr)
        g_Targets.setLODBias(level.lodBias);
    if (g_Targets.setMaximumLODLevel != nullptr)
    {
        // While playing, the larger of the two values wins: a level asking for 0 with a stripped
        // value of 2 sends 2.
        int maximum = level.maximumLODLevel;
        if (IsApplicationPlaying() && m_StrippedMaximumLODLevel > maximum)
            maximum = m_StrippedMaximumLODLevel;
        g_Targets.setMaximumLODLevel(maximum);
    }
}

void QualitySettings::CheckConsistency()
{
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeLevel(kDefaultLevels[3]));
    for (QualitySetting& q : m_QualitySettings)
    {
        q.pixelLightCount = std::max(q.pixelLightCount, 0);
        q.shadows = ClampQuality(q.shadows, 0, 2);
        q.shadowResolution = ClampQuality(q.shadowResolution, 0, 3);
        q.shadowProjection = ClampQuality(q.shadowProjection, 0, 1);
        q.shadowCascades = ClampOneTwoFour(q.shadowCascades);
        q.blendWeights = ClampOneTwoFour(q.blendWeights);
        // Rounds down to 0, 2, 4 or 8 samples: 1 becomes 0, 3 becomes 2, 7 becomes 4 and 16
        // becomes 8.
        if (q.antiAliasing <= 1)
            q.antiAliasing = 0;
        else if (q.antiAliasing <= 3)
            q.antiAliasing = 2;
        else if (q.antiAliasing <= 7)
            q.antiAliasing = 4;
        else
            q.antiAliasing = 8;
        if (q.shadowDistance < 0.0f)
            q.shadowDistance = 0.0f;
        q.textureQuality = ClampQuality(q.textureQuality, 0, 10);
        q.anisotropicTextures = ClampQuality(q.anisotropicTextures, 0, 3);
        q.vSyncCount = ClampQuality(q.vSyncCount, 0, 2);
        // Written as a negated test so that NaN, which fails every comparison, also becomes 0.
        if (!(q.lodBias > 0.0f))
            q.lodBias = 0.0f;
        q.maximumLODLevel = ClampQuality(q.maximumLODLevel, 0, 7);
    }
    // Runs after the empty list was filled, so the upper bound is at least 0. An index of 3 with a
    // single level becomes 0.
    m_CurrentQuality = ClampQuality(m_CurrentQuality, 0, (int)m_QualitySettings.size() - 1);
}

QualitySettings* GetQualitySettingsPtr()
{
    return static_cast<QualitySettings*>(GetManagerPtrAt(kQualitySettingsManager));
}

QualitySettings& GetQualitySettings()
{
    // The manager must already exist, as the pointer is dereferenced unchecked; use
    // GetQualitySettingsPtr where it may be null.
    return *GetQualitySettingsPtr();
}

QUARN_IMPLEMENT_SERIALIZE(QualitySettings)
QUARN_IMPLEMENT_ENGINE_CLASS(QualitySettings, nullptr, nullptr, nullptr);
