#pragma once

#include <vector>

#include "core/ClassIDs.h"
#include "core/GameManager.h"
#include "foundation/EngineString.h"
#include "foundation/StlAllocator.h"
#include "core/serialize/SerializeMacros.h"

// One quality level.
struct QualitySetting
{
    QualitySetting();  // the "Fastest" values

    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    EngineString name;
    int pixelLightCount;
    int shadows;
    int shadowResolution;
    int shadowProjection;
    int shadowCascades;
    float shadowDistance;
    int blendWeights;
    int textureQuality;
    int anisotropicTextures;
    int antiAliasing;
    int vSyncCount;
    bool softParticles;
    bool softVegetation;
    float lodBias;
    int maximumLODLevel;
    int particleRaycastBudget;
};

typedef std::vector<QualitySetting, StlAllocator<QualitySetting, kMemManager>> QualitySettingsList;

// Where applying a level pushes its texture and level-of-detail values. The texture and LOD
// modules install their functions; a null entry (module absent) is skipped.
struct QualityApplyTargets
{
    void (*setAnisotropicFilteringMode)(int mode) = nullptr;
    void (*setMasterTextureLimit)(int limit, bool reload) = nullptr;
    // Both null while no LOD group manager exists.
    void (*setLODBias)(float bias) = nullptr;
    void (*setMaximumLODLevel)(int level) = nullptr;
};
void SetQualityApplyTargets(const QualityApplyTargets& targets);
QualityApplyTargets GetQualityApplyTargets();

// The named quality levels and the current one (manager slot 11, class ID 47). At load the
// integer preference "QuarnGraphicsQuality", when present, selects the current level (clamped into
// the list). Main thread.
class QualitySettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = kQualitySettingsClassID;

    QualitySettings(MemoryLabel label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }
    // The preference override, then ApplySettings.
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    // Corrects out-of-range values silently; an empty list gets the default "Good" level.
    void CheckConsistency() override;
    // The six default levels, current level 3 ("Good").
    void ResetDefaults() override;

    QUARN_DECLARE_SERIALIZE(QualitySettings)

    // Pushes the current level into the texture and LOD modules.
    void ApplySettings();

    // The current level; the list is never empty after loading (CheckConsistency).
    const QualitySetting& GetCurrent() const { return m_QualitySettings[m_CurrentQuality]; }
    float GetCurrentShadowDistance() const { return GetCurrent().shadowDistance; }
    int GetCurrentIndex() const { return m_CurrentQuality; }

    QualitySettingsList m_QualitySettings;
    int m_StrippedMaximumLODLevel;
    int m_CurrentQuality;
};

QualitySettings* GetQualitySettingsPtr();
QualitySettings& GetQualitySettings();

template <class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(name, "name", kMetaFlagSimpleEditor);
    transfer.Align();
    transfer.Transfer(pixelLightCount, "pixelLightCount", kMetaFlagSimpleEditor);
    transfer.Transfer(shadows, "shadows", kMetaFlagSimpleEditor);
    transfer.Transfer(shadowResolution, "shadowResolution", kMetaFlagSimpleEditor);
    transfer.Transfer(shadowProjection, "shadowProjection", kMetaFlagSimpleEditor);
    transfer.Transfer(shadowCascades, "shadowCascades", kMetaFlagSimpleEditor);
    transfer.Transfer(shadowDistance, "shadowDistance", kMetaFlagSimpleEditor);
    transfer.Transfer(blendWeights, "blendWeights", kMetaFlagSimpleEditor);
    transfer.Transfer(textureQuality, "textureQuality", kMetaFlagSimpleEditor);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kMetaFlagSimpleEditor);
    transfer.Transfer(antiAliasing, "antiAliasing", kMetaFlagSimpleEditor);
    transfer.Transfer(softParticles, "softParticles", kMetaFlagSimpleEditor);
    transfer.Transfer(softVegetation, "softVegetation", kMetaFlagSimpleEditor | kMetaFlagHideInEditor);
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount", kMetaFlagSimpleEditor);
    transfer.Transfer(lodBias, "lodBias", kMetaFlagSimpleEditor);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel");
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", kMetaFlagSimpleEditor);
    transfer.Align();
}

template <class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kMetaFlagSimpleEditor);
    transfer.Transfer(m_QualitySettings, "m_QualitySettings", kMetaFlagSimpleEditor);
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}
