/*
 * Checks the scene-wide state that RenderSettings and LightmapSettings pass on to rendering: fog,
 * ambient light, lightmap keywords and the lightmap list. The tests set values on a fresh settings
 * object, call the apply or bind function themselves, and read the built-in parameters, the
 * enabled keywords or the object's own getters. The settings objects are used directly and are not
 * installed as managers. Parameters, keywords and the global fog mode outlive a test, so results
 * are compared right after the call that wrote them.
 */
#include <cmath>

#include "core/serialize/ConversionRegistry.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/image/TextureFormat.h"
#include "gfx/shader/ShaderKeywords.h"
#include "gfx/shader/ShaderState.h"
#include "textures/LightmapSettings.h"
#include "textures/Texture2D.h"
#include "render/lights/RenderSettings.h"
#include "render/lights/tests/LightsTestSupport.h"

namespace
{
Vector4f SettingsBuiltinVector(const char* name)
{
    return GetGfxDevice().GetBuiltinParamValues().GetVectorParam(BuiltinVectorIndex(name));
}
bool KeywordOn(const char* name)
{
    return GetEnabledShaderKeywords().IsEnabled(GetShaderKeywordIndex(name));
}
}  // namespace

TEST_F(LightsTest, FogOffWritesTheNeutralFogValues)
{
    RenderSettings* settings = Make<RenderSettings>();
    // Real fog values go in before fog is turned off, so the expected constants prove that they
    // are overridden and not just defaults.
    settings->SetLinearFog(5, 50);
    settings->SetFogDensity(0.5f);
    settings->SetUseFog(false);
    settings->ApplyFog();
    EXPECT_EQ(0, g_GlobalFogMode);
    // With a density of zero and a linear start at 10000, neither kind of fog shows at ordinary
    // distances.
    EXPECT_EQ(Vector4f(10000, 10000, 10000, 10000), SettingsBuiltinVector("quarn_FogStart"));
    EXPECT_EQ(Vector4f(20000, 20000, 20000, 20000), SettingsBuiltinVector("quarn_FogEnd"));
    EXPECT_EQ(Vector4f(0, 0, 0, 0), SettingsBuiltinVector("quarn_FogDensity"));

    // Turning fog back on brings out the stored 5, 50 and 0.5, so applying the neutral values did
    // not overwrite the settings. Each value is repeated in all four lanes.
    settings->SetUseFog(true);
    settings->SetFogMode(1);
    settings->ApplyFog();
    EXPECT_EQ(1, g_GlobalFogMode);
    EXPECT_EQ(Vector4f(5, 5, 5, 5), SettingsBuiltinVector("quarn_FogStart"));
    EXPECT_EQ(Vector4f(50, 50, 50, 50), SettingsBuiltinVector("quarn_FogEnd"));
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.5f, 0.5f), SettingsBuiltinVector("quarn_FogDensity"));
    // The fog mode is a plain global, so it is put back for the tests that follow.
    g_GlobalFogMode = 0;
}

TEST_F(LightsTest, RenderSettingsDefaultsClampsAndOldAmbientName)
{
    RenderSettings* settings = Make<RenderSettings>();
    EXPECT_EQ(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f), settings->GetAmbientLight());
    EXPECT_EQ(3, settings->GetFogMode());
    EXPECT_FLOAT_EQ(0.01f, settings->GetFogDensity());

    settings->SetFogDensity(2.0f);
    settings->SetHaloStrength(-1.0f);
    // Density is limited to 1 from above and halo strength to 0 from below.
    settings->CheckConsistency();
    EXPECT_EQ(1.0f, settings->GetFogDensity());
    EXPECT_EQ(0.0f, settings->GetHaloStrength());

    const char* names[2] = {};
    // There is room for two names, so a second conversion for this field would show up in the
    // count.
    ASSERT_EQ(1u, GetFieldNameConversions("RenderSettings", "m_AmbientLight", names, 2));
    EXPECT_STREQ("m_Ambient", names[0]);
}

TEST_F(LightsTest, TheDeviceAmbientIsHalfTheAmbientColour)
{
    RenderSettings* settings = Make<RenderSettings>();
    settings->SetupAmbient();
    // The halving includes alpha: the default (0.2, 0.2, 0.2, 1) becomes (0.1, 0.1, 0.1, 0.5).
    EXPECT_EQ(Vector4f(0.1f, 0.1f, 0.1f, 0.5f), SettingsBuiltinVector("glstate_lightmodel_ambient"));
}

TEST_F(LightsTest, FogFactorIsExponentialSquared)
{
    RenderSettings* settings = Make<RenderSettings>();
    EXPECT_EQ(0.0f, settings->CalcFogFactor(100.0f)) << "fog off";
    settings->SetUseFog(true);
    // The default density 0.01 times the distance 100 is 1, so the factor is 1 - exp(-1²), about
    // 0.632.
    EXPECT_NEAR(1.0f - std::exp(-1.0f), settings->CalcFogFactor(100.0f), 1e-6f);
    EXPECT_NEAR(0.632f, settings->CalcFogFactor(100.0f), 1e-3f);
}

TEST_F(LightsTest, LightmapStateBindsALightmapOrTurnsTheOffKeywordsOn)
{
    LightmapSettings* lightmaps = Make<LightmapSettings>();
    Texture2D* map = Make<Texture2D>();
    map->InitTexture(4, 4, kTexFormatRGBA32, 0);
    dynamic_array<LightmapData> list(kMemTempAlloc);
    // A single entry makes 0 the only valid index, which is why index 1 counts as missing below.
    list.resize_initialized(1);
    list[0].m_Lightmap = PPtr<Texture2D>(map);
    lightmaps->SetLightmaps(list);
    lightmaps->SetLightmapsMode(2);

    const Vector4f st(0.5f, 0.25f, 0.1f, 0.2f);
    EXPECT_TRUE(SetLightmapState(lightmaps, 0, st, true));
    // The keywords come in ON and OFF pairs. Both halves are checked because turning one on must
    // also clear the other.
    EXPECT_TRUE(KeywordOn("LIGHTMAP_ON"));
    EXPECT_FALSE(KeywordOn("LIGHTMAP_OFF"));
    EXPECT_TRUE(KeywordOn("DIRLIGHTMAP_ON"));
    EXPECT_FALSE(KeywordOn("DIRLIGHTMAP_OFF"));
    EXPECT_EQ(st, SettingsBuiltinVector("quarn_LightmapST"));
    // The matrix carries the same scale and offset as the vector: scale on the diagonal, offset in
    // the last column. The coordinate (1, 1) maps to (0.6, 0.45).
    const Matrix4x4f& m = GetGfxDevice().GetBuiltinParamValues().GetMatrixParam(BuiltinMatrixIndex("quarn_LightmapMatrix"));
    EXPECT_EQ(0.5f, m.Get(0, 0));
    EXPECT_EQ(0.25f, m.Get(1, 1));
    EXPECT_EQ(0.1f, m.Get(0, 3));
    EXPECT_EQ(0.2f, m.Get(1, 3));

    // Index 1 is just past the list. With at most 254 lightmaps the highest index is 253, so 254
    // and 255 can never name one.
    for (int none : {1, 254, 255})
    {
        // The scale and offset passed here differ from st, so the last check in the loop would
        // notice if they were written.
        EXPECT_FALSE(SetLightmapState(lightmaps, none, Vector4f(1, 1, 0, 0), true)) << none;
        EXPECT_TRUE(KeywordOn("LIGHTMAP_OFF"));
        EXPECT_TRUE(KeywordOn("DIRLIGHTMAP_OFF"));
        EXPECT_FALSE(KeywordOn("LIGHTMAP_ON"));
        EXPECT_FALSE(KeywordOn("DIRLIGHTMAP_ON"));
        EXPECT_EQ(st, SettingsBuiltinVector("quarn_LightmapST")) << "left as it was";
    }
}

TEST_F(LightsTest, LightmapsAppendUpToTheLimit)
{
    struct Case
    {
        int have, add, keep;
        const char* message;
    };
    // In the first row 250 + 10 passes the limit of 254, so only 254 - 250 = 4 are kept. The third
    // row shows that a full list is no reason to warn when nothing is added.
    const Case cases[] = {
        {250, 10, 254,
         "Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 4 lightmaps. "
         "Objects that use lightmaps past that limit won't get proper lightmaps."},
        {254, 3, 254,
         "Can't append 3 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 0 lightmaps. "
         "Objects that use lightmaps past that limit won't get proper lightmaps."},
        {254, 0, 254, nullptr},
        {10, 5, 15, nullptr},
    };
    for (const Case& c : cases)
    {
        LightmapSettings* settings = Make<LightmapSettings>();
        dynamic_array<LightmapData> list(kMemTempAlloc);
        list.resize_initialized(c.have);
        settings->SetLightmaps(list);
        list.resize_initialized(c.add);
        // Starts after the first list is in place, so only messages from the append are counted.
        ConsoleCapture log;
        settings->AddLevelLightmaps(list);
        EXPECT_EQ(c.keep, (int)settings->GetLightmaps().size());
        // The texture ID array has to grow in step with the lightmap list.
        EXPECT_EQ(c.keep, settings->GetLightmapTextureIDCount());
        if (c.message != nullptr)
            EXPECT_EQ(1u, log.CountContaining(c.message)) << c.have << " + " << c.add;
        else
            EXPECT_EQ(0, log.MessageCount());
    }
}

TEST_F(LightsTest, LightmapEntriesWithoutTexturesAndTheDualSwitch)
{
    LightmapSettings* settings = Make<LightmapSettings>();
    dynamic_array<LightmapData> list(kMemTempAlloc);
    list.resize_initialized(1);
    // The ID belongs to no texture made here. The cached IDs are expected to be 0, not this raw
    // number.
    list[0].m_Lightmap = PPtr<Texture2D>(12345678);
    settings->SetLightmaps(list);
    const LightmapTextureIDs& ids = settings->GetLightmapTextureIDs()[0];
    EXPECT_EQ(0, ids.lightmap.m_ID);
    EXPECT_EQ(0, ids.indirect.m_ID);
    EXPECT_EQ(0, ids.third.m_ID);

    // The flag alone is not enough: it takes effect in mode 1 and is ignored in mode 0.
    settings->SetUseDualLightmapsInForward(true);
    settings->SetLightmapsMode(0);
    EXPECT_FALSE(settings->DualLightmapsForwardActive());
    settings->SetLightmapsMode(1);
    EXPECT_TRUE(settings->DualLightmapsForwardActive());
}
