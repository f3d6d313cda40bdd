/*
 * Checks the light component: its defaults, clamping, derived colour, cookies, registration,
 * transform tracking and fixed-function records, along with the attenuation curve. Tests that need
 * only stored values use a bare light from Make, while those that depend on position or
 * registration use MakeLight, which puts the light on an active game object. Cookie tests install
 * a RenderSettings in the manager slot, because the fallback spot cookie comes from there. They
 * empty the slot before the fixture deletes that object, since the slot outlives the test.
 */
#include <cmath>
#include <string>

#include "gfx/image/TextureFormat.h"
#include "textures/BuiltinTextures.h"
#include "textures/Cubemap.h"
#include "textures/Texture2D.h"
#include "core/serialize/PathNamePersistentManager.h"
#include "player/BuiltinResourceRegistry.h"
#include "render/lights/RenderSettings.h"
#include "render/lights/tests/LightsTestSupport.h"

namespace
{
Texture2D* InitTexture(Texture2D* texture, int width, int height)
{
    texture->InitTexture(width, height, kTexFormatRGBA32, 0);
    return texture;
}
}  // namespace

TEST_F(LightsTest, NewLightIsAWhitePointLightOfRangeTenOnAllLayersWithoutShadows)
{
    Light* light = Make<Light>();
    EXPECT_EQ(kLightPoint, light->GetType());
    EXPECT_EQ(10.0f, light->GetRange());
    EXPECT_EQ(1.0f, light->GetIntensity());
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), light->GetColor());
    EXPECT_EQ(0xFFFFFFFFu, light->GetCullingMask());
    const ShadowSettings& s = light->GetShadows();
    EXPECT_EQ(0, s.m_Type);
    EXPECT_EQ(-1, s.m_Resolution);
    EXPECT_EQ(1.0f, s.m_Strength);
    EXPECT_FLOAT_EQ(0.05f, s.m_Bias);
    EXPECT_EQ(4.0f, s.m_Softness);
    EXPECT_EQ(1.0f, s.m_SoftnessFade);
    // This is the cotangent of 15 degrees, half of the default 30 degree spot angle.
    EXPECT_NEAR(3.7320508f, light->GetCotanHalfSpotAngle(), 1e-6f);
}

TEST_F(LightsTest, LoadedValuesAreClampedIntoTheirRanges)
{
    struct Case
    {
        float spotAngle, range, softness, softnessFade, bias;
        float wantAngle, wantRange, wantSoftness, wantFade, wantBias;
    };
    // The rows cross both ends of most ranges: angle 1 to 179, softness 1 to 8, softness fade 0.1
    // to 5 and bias 0 to 10, with range held at 0 or above. In the first row 200 degrees becomes
    // 179 and a softness of 0.5 becomes 1.
    const Case cases[] = {
        {200, 5, 0.5f, 1, 0.05f, 179, 5, 1, 1, 0.05f},
        {0, -3, 20, 10, -1, 1, 0, 8, 5, 0},
        {90, 1, 4, 0.01f, 11, 90, 1, 4, 0.1f, 10},
    };
    for (const Case& c : cases)
    {
        Light* light = Make<Light>();
        light->SetSpotAngle(c.spotAngle);
        light->SetRange(c.range);
        // The shadow fields are written straight into the struct, so out-of-range values are still
        // there when CheckConsistency runs, as they could be after loading.
        light->GetWritableShadows().m_Softness = c.softness;
        light->GetWritableShadows().m_SoftnessFade = c.softnessFade;
        light->GetWritableShadows().m_Bias = c.bias;
        light->CheckConsistency();
        EXPECT_EQ(c.wantAngle, light->GetSpotAngle()) << c.spotAngle;
        EXPECT_EQ(c.wantRange, light->GetRange()) << c.range;
        EXPECT_EQ(c.wantSoftness, light->GetShadows().m_Softness) << c.softness;
        EXPECT_FLOAT_EQ(c.wantFade, light->GetShadows().m_SoftnessFade) << c.softnessFade;
        EXPECT_FLOAT_EQ(c.wantBias, light->GetShadows().m_Bias) << c.bias;
    }
}

TEST_F(LightsTest, IntensityIsClampedAndTheFinalColourFollows)
{
    Light* light = Make<Light>();
    light->SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.5f));
    const struct
    {
        // Intensity is held within 0 to 8.
        float set, stored;
    } cases[] = {{12, 8}, {-1, 0}, {2, 2}};
    for (const auto& c : cases)
    {
        light->SetIntensity(c.set);
        EXPECT_EQ(c.stored, light->GetIntensity());
        // Alpha is multiplied too. Setting 12 stores 8, so the colour (0.5, 0.25, 1, 0.5) becomes
        // (4, 2, 8, 4).
        EXPECT_EQ(ColorRGBAf(0.5f * c.stored, 0.25f * c.stored, c.stored, 0.5f * c.stored), light->GetFinalColor());
    }
}

TEST_F(LightsTest, LinearColourSpaceLinearisesTheFinalColourBeforeTheIntensity)
{
    // The scope opens before the light gets its colour and lasts past the final read, so the
    // colour is worked out in linear space throughout.
    ScopedLinearColorSpace linear;
    Light* light = Make<Light>();
    light->SetIntensity(2.0f);
    // Each colour channel takes a different part of the sRGB curve: 0.5 the power section, 0.02
    // the straight section that divides by 12.92, and 2.0 the range above 1.
    light->SetColor(ColorRGBAf(0.5f, 0.02f, 2.0f, 0.5f));
    const ColorRGBAf& c = light->GetFinalColor();
    // The order matters: multiplying first would give 0.5 × 2 = 1, which linearises to 1 rather
    // than to about 0.428.
    EXPECT_NEAR(0.214041f * 2.0f, c.r, 1e-5f);
    EXPECT_NEAR(0.02f / 12.92f * 2.0f, c.g, 1e-6f);
    EXPECT_NEAR(std::pow(2.0f, 2.4f) * 2.0f, c.b, 1e-4f) << "above 1 the power is taken directly";
    EXPECT_EQ(1.0f, c.a) << "alpha is never linearised";
}

TEST_F(LightsTest, CookiesOfTheWrongKindAreDropped)
{
    RenderSettings* settings = Make<RenderSettings>();
    SetManagerAt(kRenderSettingsManager, settings);
    Texture2D* fallback = InitTexture(Make<Texture2D>(), 16, 16);
    settings->SetSpotCookie(PPtr<Texture2D>(fallback));

    // A spot light with a non-square cookie: the error, then the default spot cookie.
    Light* spot = MakeLight(kLightSpot);
    spot->SetCookie(PPtr<Texture>(InitTexture(Make<Texture2D>(), 256, 128)));
    {
        // Each capture has a block of its own, so a count covers only the messages from that
        // light's two calls.
        ConsoleCapture log;
        spot->CheckConsistency();
        // Runs after the check so that the texture and keyword are derived from the cookie state
        // the check leaves behind.
        spot->UpdateDerivedValues();
        EXPECT_EQ(1u, log.CountContaining("Spotlight cookies must be square (width and height must be equal)"));
    }
    EXPECT_TRUE(spot->GetCookie().IsNull());
    // The light's own cookie stays null; the fallback shows only in the texture ID that gets
    // bound.
    EXPECT_EQ(fallback->GetInstanceID(), spot->GetLightTextureID());
    EXPECT_EQ(kLightKeywordSpot, spot->GetLightKeyword());

    // A point light with a 2D cookie loses it silently and binds the attenuation texture.
    Light* point = MakeLight(kLightPoint);
    // This cookie is square, so it is dropped for being 2D and not for its shape.
    point->SetCookie(PPtr<Texture>(InitTexture(Make<Texture2D>(), 16, 16)));
    {
        ConsoleCapture log;
        point->CheckConsistency();
        point->UpdateDerivedValues();
        EXPECT_EQ(0, log.MessageCount());
    }
    EXPECT_TRUE(point->GetCookie().IsNull());
    EXPECT_EQ(kLightKeywordPoint, point->GetLightKeyword());
    Texture2D* attenuation = GetAttenuationTexture();
    // GetAttenuationTexture may return null, and the light is then expected to report texture ID
    // 0.
    EXPECT_EQ(attenuation != nullptr ? attenuation->GetInstanceID() : 0, point->GetLightTextureID());

    // A directional light with a cubemap cookie loses it.
    Light* directional = MakeLight(kLightDirectionalType);
    Cubemap* cube = Make<Cubemap>();
    directional->SetCookie(PPtr<Texture>(cube));
    directional->CheckConsistency();
    directional->UpdateDerivedValues();
    EXPECT_TRUE(directional->GetCookie().IsNull());
    EXPECT_EQ(kLightKeywordDirectional, directional->GetLightKeyword());
    EXPECT_EQ(kLightTextureDirectional, directional->GetTextureKind());

    SetManagerAt(kRenderSettingsManager, nullptr);
}

TEST_F(LightsTest, TheRegistryHoldsEnabledActiveLightsInTheOrderTheyWereEnabled)
{
    LightRegistry& registry = GetLightRegistry();
    // The registry is shared by the whole process, so the count is compared with its starting
    // value instead of with zero.
    const int before = registry.Count();
    Light* a = MakeLight(kLightPoint);
    Light* b = MakeLight(kLightSpot);
    EXPECT_EQ(before + 2, registry.Count());
    a->SetEnabled(false);
    EXPECT_FALSE(a->GetRegistryLink().IsInList());
    a->SetEnabled(true);
    // End() is the list's end marker, so its prev is the light registered last. Re-enabling moves
    // a behind b, although a was created first.
    EXPECT_EQ(a, registry.End()->prev->owner) << "re-enabled lights go to the end";
    EXPECT_EQ(b, registry.End()->prev->prev->owner);
    // Here the light component itself stays enabled; deactivating its game object is enough to
    // take it off the list.
    a->GetGameObject().Deactivate(0);
    EXPECT_FALSE(a->GetRegistryLink().IsInList()) << "an inactive game object's light is not registered";
    // The two handles mark "none" differently: 0 for the halo and -1 for the flare.
    EXPECT_EQ(0, a->GetHaloHandle());
    EXPECT_EQ(-1, a->GetFlareHandle());
}

TEST_F(LightsTest, ALightFollowsItsTransformWhileRegistered)
{
    Light* light = MakeLight(kLightPoint, Vector3f(1, 2, 3));
    EXPECT_EQ(Vector3f(1, 2, 3), light->GetWorldPosition());
    // Set by hand so that the later false can only come from the move, which must invalidate the
    // cached fixed-function light.
    light->SetFixedFunctionLightValid(true);
    light->GetGameObject().QueryTransform()->SetPosition(Vector3f(4, 5, 6));
    EXPECT_EQ(Vector3f(4, 5, 6), light->GetWorldPosition());
    EXPECT_FALSE(light->IsFixedFunctionLightValid());
    // The light is not rotated, so the translation column is simply the negated position and x = 4
    // gives -4.
    EXPECT_FLOAT_EQ(-4.0f, light->GetWorldToLightMatrix().Get(0, 3));
}

TEST_F(LightsTest, FixedFunctionRecordsByLightType)
{
    Light* spot = MakeLight(kLightSpot, Vector3f(1, 2, 3));
    spot->SetRange(5.0f);
    // The same record is filled three times, so the directional checks also prove that the spot
    // light's angle of 30 and attenuation of 1 are overwritten.
    FixedFunctionLight record;
    spot->BuildFixedFunctionLight(record);
    EXPECT_EQ(Vector4f(1, 2, 3, 1), record.position);
    EXPECT_EQ(Vector4f(0, 0, 1, 0), record.spotDirection);
    EXPECT_EQ(30.0f, record.spotAngle);
    // Range 5 gives 25 / 5² = 1.
    EXPECT_FLOAT_EQ(1.0f, record.quadAtten);

    Light* directional = MakeLight(kLightDirectionalType);
    directional->BuildFixedFunctionLight(record);
    // A w of 0 marks a direction rather than a point; an unrotated light gives the +Z axis.
    EXPECT_EQ(Vector4f(0, 0, 1, 0), record.position);
    EXPECT_EQ(-1.0f, record.spotAngle);
    EXPECT_EQ(0.0f, record.quadAtten);

    Light* odd = MakeLight(kLightPoint);
    odd->SetType(7);
    // The capture starts after SetType, so the single message comes from building the record.
    ConsoleCapture log;
    odd->BuildFixedFunctionLight(record);
    EXPECT_EQ(1u, log.CountContaining("Unsupported light type"));
    EXPECT_EQ(odd->GetRange(), record.range) << "the common part is kept";
}

TEST_F(LightsTest, AttenuationTexelsFallToZeroAtTheRange)
{
    EXPECT_FLOAT_EQ(1.0f, LightAttenuationTexel(0.0f));
    // The argument is multiplied by 25 without being squared, so it stands for squared distance
    // over squared range. At 0.5 the result is 1 / 13.5, about 0.074.
    EXPECT_FLOAT_EQ(1.0f / (1.0f + 25.0f * 0.5f), LightAttenuationTexel(0.5f));
    // The plain curve would still give 1 / 26 at the range, so a fade pulls it down to zero: it
    // has no effect at 0.5, halves the value at 0.82 and reaches 0 at 1.
    EXPECT_FLOAT_EQ(1.0f / (1.0f + 25.0f * 0.82f) * 0.5f, LightAttenuationTexel(0.82f));
    EXPECT_EQ(0.0f, LightAttenuationTexel(1.0f));
    EXPECT_EQ(0.0f, LightAttenuationTexel(1.5f));
}

TEST_F(LightsTest, WithoutAStoredCookieSpotLightsBindTheBuiltinSoftCookie)
{
    RenderSettings* settings = Make<RenderSettings>();
    SetManagerAt(kRenderSettingsManager, settings);
    int32_t softID = 0;
    {
        // The persistent manager lives only for this block, so the instance ID is copied out as a
        // plain number for use afterwards.
        PathNamePersistentManager persistentManager;
        InitializeBuiltinResources();
        for (const BuiltinResourceRegistry::Entry& e : GetBuiltinResourceRegistry().GetEntries())
            if (std::string(e.name) == "Soft.psd")
                softID = e.instanceID;
    }
    // The persistent manager's end cleared the field-name conversions; the class enters its own again.
    RenderSettings::InitializeClass();
    // Zero means that no registry entry had the name, and the rest of the test would then have no
    // ID to create the texture under.
    ASSERT_NE(0, softID);
    // The object the built-in file would give for that entry, made in place of loading it.
    Object* soft = CreateObjectOfClass(Texture2D::kClassID, softID, kMemBaseObject, kCreateObjectDefault);
    // Make was not used because the object needs this exact ID, so it is added by hand to the list
    // the fixture deletes from.
    m_Objects.push_back(soft);
    InitTexture(static_cast<Texture2D*>(soft), 16, 16);

    Light* spot = MakeLight(kLightSpot);
    EXPECT_EQ(softID, spot->GetLightTextureID());
    // No spot cookie was set on these settings, so the getter must have resolved the built-in one
    // by itself.
    EXPECT_EQ(soft, settings->GetSpotCookie());
    SetManagerAt(kRenderSettingsManager, nullptr);
}
