/*
 * Checks how the quality settings select, correct and apply a level. SetUp installs callbacks that
 * record what the manager applies into the global g_Applied, then restores the default levels, so
 * each test starts from six levels with index 3 current. The tests edit the manager's fields
 * directly, run a load, a consistency check or an apply, and compare the index, the corrected
 * fields or the recorded values.
 */
#include <gtest/gtest.h>

#include "player/PlayerPrefs.h"
#include "player/QualitySettings.h"
#include "player/tests/PlayerTestHelpers.h"

namespace
{
struct Applied
{
    int aniso = -100, limit = -100, maxLOD = -100;
    float bias = -100.0f;
    bool reload = false;
} g_Applied;

class QualitySettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The callbacks capture nothing and write to this one global, so without the reset a test
        // could see values applied by the previous one.
        g_Applied = Applied();
        QualityApplyTargets targets;
        targets.setAnisotropicFilteringMode = [](int mode) { g_Applied.aniso = mode; };
        targets.setMasterTextureLimit = [](int limit, bool reload) {
            g_Applied.limit = limit;
            g_Applied.reload = reload;
        };
        targets.setLODBias = [](float bias) { g_Applied.bias = bias; };
        targets.setMaximumLODLevel = [](int level) { g_Applied.maxLOD = level; };
        SetQualityApplyTargets(targets);
        m_Quality->ResetDefaults();
    }
    void TearDown() override { SetQualityApplyTargets(QualityApplyTargets()); }

    ManagerFixture<QualitySettings> m_Quality;
};
}

TEST_F(QualitySettingsTest, DefaultsAreTheSixLevelsWithGoodCurrent)
{
    ASSERT_EQ(m_Quality->m_QualitySettings.size(), 6u);
    const char* names[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m_Quality->m_QualitySettings[i].name, names[i]);
    EXPECT_EQ(m_Quality->GetCurrentIndex(), 3);
    EXPECT_EQ(m_Quality->GetCurrentShadowDistance(), 40.0f);
    const QualitySetting& fantastic = m_Quality->m_QualitySettings[5];
    EXPECT_EQ(fantastic.shadowCascades, 4);
    EXPECT_EQ(fantastic.particleRaycastBudget, 4096);
    EXPECT_FLOAT_EQ(fantastic.lodBias, 2.0f);
    EXPECT_TRUE(m_Quality->m_QualitySettings[3].softVegetation);
    EXPECT_FALSE(m_Quality->m_QualitySettings[3].softParticles);
    EXPECT_EQ(QualitySetting().name, "Fastest");
}

TEST_F(QualitySettingsTest, PreferenceOverrideSelectsTheClampedLevelAndApplies)
{
    struct Case
    {
        bool present;
        int preference;
        int want;
    };
    // With six levels the last index is 5: 9 is clamped to 5, -2 to 0, 1 is taken as it is, and an
    // absent key leaves index 3 alone.
    const Case cases[] = {{true, 9, 5}, {true, -2, 0}, {true, 1, 1}, {false, 0, 3}};
    for (const Case& c : cases)
    {
        if (c.present)
            PlayerPrefs::SetInt("QuarnGraphicsQuality", c.preference);
        else
            PlayerPrefs::DeleteKey("QuarnGraphicsQuality");
        // Undoes the selection of the case before; otherwise the last case, which has no
        // preference, would start from index 1.
        m_Quality->m_CurrentQuality = 3;
        m_Quality->OnAfterLoad(kDidLoadFromDisk);
        EXPECT_EQ(m_Quality->GetCurrentIndex(), c.want) << c.preference;
        const QualitySetting& level = m_Quality->m_QualitySettings[c.want];
        EXPECT_EQ(g_Applied.aniso, level.anisotropicTextures);
        EXPECT_EQ(g_Applied.limit, level.textureQuality);
        EXPECT_TRUE(g_Applied.reload);
        EXPECT_EQ(g_Applied.bias, level.lodBias);
    }
    // A preference that is not an integer is absent for the override.
    PlayerPrefs::SetFloat("QuarnGraphicsQuality", 1.0f);
    // Index 4 differs from both the stored 1.0 and the default 3, so finding it unchanged shows
    // that the float was not converted to a level.
    m_Quality->m_CurrentQuality = 4;
    m_Quality->OnAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(m_Quality->GetCurrentIndex(), 4);
}

TEST_F(QualitySettingsTest, EmptyLevelListNeverSelectsLevelMinusOne)
{
    PlayerPrefs::SetInt("QuarnGraphicsQuality", 2);
    // The last index of an empty list would be 0 - 1 = -1, so the stored 2 must not be clamped
    // against it; the index has to stay 0.
    m_Quality->m_QualitySettings.clear();
    m_Quality->m_CurrentQuality = 0;
    m_Quality->OnAfterLoad(kDidLoadFromDisk);  // without the consistency check first
    EXPECT_EQ(m_Quality->GetCurrentIndex(), 0);

    m_Quality->CheckConsistency();
    ASSERT_EQ(m_Quality->m_QualitySettings.size(), 1u);
    EXPECT_EQ(m_Quality->m_QualitySettings[0].name, "Good");
    EXPECT_EQ(m_Quality->GetCurrentIndex(), 0);
    m_Quality->OnAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(m_Quality->GetCurrentIndex(), 0);
}

TEST_F(QualitySettingsTest, ConsistencyCheckCorrectsOutOfRangeValues)
{
    struct Case
    {
        int in, antiAliasing, cascades;
    };
    // Values between two supported steps go down to the lower one: 3 becomes 2 and 7 becomes 4.
    // Cascades and blend weights start at 1 and stop at 4, while antiAliasing may be 0 and reaches
    // 8.
    const Case cases[] = {{-1, 0, 1}, {0, 0, 1}, {1, 0, 1}, {2, 2, 2}, {3, 2, 2}, {4, 4, 4},
                          {5, 4, 4},  {7, 4, 4}, {8, 8, 4}, {9, 8, 4}, {16, 8, 4}};
    for (const Case& c : cases)
    {
        // Held across CheckConsistency, so the loop relies on the levels being corrected in place,
        // without the list being reallocated.
        QualitySetting& q = m_Quality->m_QualitySettings[0];
        q.antiAliasing = c.in;
        q.shadowCascades = c.in;
        q.blendWeights = c.in;
        m_Quality->CheckConsistency();
        EXPECT_EQ(q.antiAliasing, c.antiAliasing) << c.in;
        EXPECT_EQ(q.shadowCascades, c.cascades) << c.in;
        EXPECT_EQ(q.blendWeights, c.cascades) << c.in;
    }
    QualitySetting& q = m_Quality->m_QualitySettings[1];
    q.lodBias = -0.5f;
    q.pixelLightCount = -3;
    q.shadows = 7;
    q.shadowResolution = -1;
    q.shadowProjection = 2;
    q.shadowDistance = -1.0f;
    q.textureQuality = 11;
    q.anisotropicTextures = 4;
    q.vSyncCount = 3;
    q.maximumLODLevel = 8;
    // The one field set on this level that has no limit: -5 comes back unchanged, whereas the
    // others move to the nearest end of their range, such as textureQuality from 11 to 10.
    q.particleRaycastBudget = -5;
    m_Quality->m_CurrentQuality = 17;
    m_Quality->CheckConsistency();
    EXPECT_EQ(q.lodBias, 0.0f);
    EXPECT_EQ(q.pixelLightCount, 0);
    EXPECT_EQ(q.shadows, 2);
    EXPECT_EQ(q.shadowResolution, 0);
    EXPECT_EQ(q.shadowProjection, 1);
    EXPECT_EQ(q.shadowDistance, 0.0f);
    EXPECT_EQ(q.textureQuality, 10);
    EXPECT_EQ(q.anisotropicTextures, 3);
    EXPECT_EQ(q.vSyncCount, 2);
    EXPECT_EQ(q.maximumLODLevel, 7);
    EXPECT_EQ(q.particleRaycastBudget, -5);
    EXPECT_EQ(m_Quality->GetCurrentIndex(), 5);
}

TEST_F(QualitySettingsTest, StrippedMaximumLODLevelRaisesTheAppliedMaximumWhilePlaying)
{
    m_Quality->m_QualitySettings[3].maximumLODLevel = 1;
    // The larger of the current level's own value and the stripped one is applied: 1 against 2
    // gives 2, and 1 against 0 below gives 1.
    m_Quality->m_StrippedMaximumLODLevel = 2;
    m_Quality->ApplySettings();
    EXPECT_EQ(g_Applied.maxLOD, 2);
    m_Quality->m_StrippedMaximumLODLevel = 0;
    m_Quality->ApplySettings();
    EXPECT_EQ(g_Applied.maxLOD, 1);
}
