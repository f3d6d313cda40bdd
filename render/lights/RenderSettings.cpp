/*
 * Holds the level's fog, ambient, halo and cookie settings and pushes them into global shader
 * state, alongside free functions for lightmap state and pass filtering. OnAfterLoad is where
 * loaded values reach the device: attenuation texture, fog, halo texture, then the lights' halos
 * and flares. The helpers at the top turn names into built-in indices and do nothing when the name
 * is unknown or no device exists. The class hooks also create and destroy the light registry and
 * the camera light hooks.
 */
#include "render/lights/RenderSettings.h"

#include <cmath>

#include "core/EngineClasses.h"
#include "core/Object.h"
#include "core/serialize/ConversionRegistry.h"
#include "foundation/DynamicArray.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/shader/ShaderKeywords.h"
#include "gfx/shader/ShaderState.h"
#include "gfx/shader/TexEnv.h"
#include "textures/BuiltinTextures.h"
#include "textures/LightmapSettings.h"
#include "textures/Texture2D.h"
#include "player/BuiltinResourceRegistry.h"
#include "player/QualitySettings.h"
#include "render/lights/CameraLights.h"

namespace
{
// Interned at start: the names are not built-in values of the device.
const FastPropertyName s_LightTextureB0("_LightTextureB0");
const FastPropertyName s_HaloFalloff("_HaloFalloff");

const int s_LightmapOff = GetShaderKeywordIndex("LIGHTMAP_OFF");
const int s_LightmapOn = GetShaderKeywordIndex("LIGHTMAP_ON");
const int s_DirLightmapOff = GetShaderKeywordIndex("DIRLIGHTMAP_OFF");
const int s_DirLightmapOn = GetShaderKeywordIndex("DIRLIGHTMAP_ON");

// The device's built-in textures of the lightmaps and the texel-size vectors they update.
int BuiltinTextureIndex(const char* name)
{
    // Called ahead of each lookup so that the name tables exist whichever caller comes first.
    InitBuiltinParamNames();
    int index = -1;
    return IsBuiltinTexture(name, &index) ? index : -1;
}

// Does nothing without a graphics device, so settings can be loaded before one exists; the value
// is then not remembered here.
void SetSettingsVector(const char* name, const Vector4f& value)
{
    if (!IsGfxDeviceCreated())
        return;
    const int index = BuiltinVectorIndex(name);
    if (index >= 0)
        GetGfxDevice().GetBuiltinParamValues().SetVectorParam(index, value);
}

Vector4f Splat(float v)
{
    return Vector4f(v, v, v, v);
}

void BindBuiltinTextureID(const char* name, TextureID id)
{
    const int index = BuiltinTextureIndex(name);
    if (index < 0 || !IsGfxDeviceCreated())
        return;
    if (Glimmer::TexEnv* env = GetGfxDevice().GetBuiltinParamValues().texEnvs[index])
        env->SetTextureFromID(id, 1.0f, 1.0f);
}
}  // namespace

// Answers -1 for a name that is not a built-in vector; callers have to test for it before using
// the index.
int BuiltinVectorIndex(const char* name)
{
    InitBuiltinParamNames();
    int index = -1;
    return IsBuiltinVector(name, &index) ? index : -1;
}

int BuiltinMatrixIndex(const char* name)
{
    InitBuiltinParamNames();
    int index = -1;
    return IsBuiltinMatrix(name, &index) ? index : -1;
}

RenderSettings::RenderSettings(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode)
{
    // The same values stand in ResetDefaults, which also clears the texture and skybox references.
    // Change both together.
    m_Fog = false;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
    m_FogMode = 3;
    m_FlareFadeSpeed = 3.0f;
    m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
}

void RenderSettings::ResetDefaults()
{
    m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_Fog = false;
    m_FogMode = 3;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
    m_SpotCookie = PPtr<Texture2D>();
    m_HaloTexture = PPtr<Texture2D>();
    m_SkyboxMaterial = UnregisteredPPtr<MaterialTag>();
}

void RenderSettings::InitializeClass()
{
    // Lets data saved under the field name "m_Ambient" load into m_AmbientLight.
    RegisterFieldNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight");
    CreateLightRegistry();
    InstallCameraLightHooks();
}

void RenderSettings::PostInitializeClass()
{
    InitBuiltinTextures();
}

void RenderSettings::CleanupClass()
{
    // Undoes InitializeClass in reverse order: the hooks go before the registry they were
    // installed after.
    RemoveCameraLightHooks();
    DestroyLightRegistry();
}

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Both values are held to 0..1, so a loaded density of 1.5 becomes 1 and a negative one
    // becomes 0.
    m_FogDensity = m_FogDensity < 0.0f ? 0.0f : (m_FogDensity > 1.0f ? 1.0f : m_FogDensity);
    m_HaloStrength = m_HaloStrength < 0.0f ? 0.0f : (m_HaloStrength > 1.0f ? 1.0f : m_HaloStrength);
}

void RenderSettings::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    if (Glimmer::PropertySheet* global = Glimmer::GetGlobalPropertySheet())
        if (Texture2D* attenuation = GetAttenuationTexture())
            global->SetTexture(s_LightTextureB0, attenuation);
    ApplyFog();
    ApplyHaloTexture();
    // Starts from a state with every fixed-function light off; SetupVertexLights turns slots on
    // again as objects need them.
    if (IsGfxDeviceCreated())
        GetGfxDevice().DisableLights(0);
    // When bit 0 of the load mode is set, the refresh of the existing lights is skipped.
    if ((mode & 1) == 0)
        RefreshLightHalosAndFlares();
}

ColorRGBAf RenderSettings::GetAmbientLightInActiveSpace() const
{
    return ColorInActiveSpace(m_AmbientLight);
}

void RenderSettings::SetupAmbient() const
{
    const ColorRGBAf a = GetAmbientLightInActiveSpace();
    // The device receives half the ambient colour, alpha included: the default 0.2 arrives as 0.1.
    GetGfxDevice().SetAmbient(ColorRGBAf(a.r * 0.5f, a.g * 0.5f, a.b * 0.5f, a.a * 0.5f));
}

float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    // 0 means no fog and 1 full fog. With the default density of 0.01, a distance of 100 gives d =
    // 1 and a factor of 1 - 1/e, about 0.63.
    const float d = m_FogDensity * distance;
    return 1.0f - std::exp(-(d * d));
}

// Tries the level's own cookie, then the built-in one found earlier, then the resource registry.
Texture2D* RenderSettings::GetSpotCookie()
{
    if (Texture2D* cookie = m_SpotCookie.Dereference())
        return cookie;
    if (Texture2D* found = m_FoundBuiltinSpotCookie.Dereference())
        return found;
    BuiltinResourceRegistry* registry = GetBuiltinResourceRegistryPtr();
    Texture2D* builtin = registry != nullptr ? GetBuiltinResource<Texture2D>("Soft.psd") : nullptr;
    // The result is remembered even when it is null. A null dereferences to nothing, so the next
    // call searches again, for instance once the registry exists.
    m_FoundBuiltinSpotCookie = PPtr<Texture2D>(builtin);
    return builtin;
}

void RenderSettings::ApplyFog() const
{
    // Fog that is switched off counts as mode 0 whatever m_FogMode holds. The vectors are still
    // written, with values that show no fog: the linear range begins at 10000 and the density is
    // 0.
    const int mode = m_Fog ? m_FogMode : 0;
    g_GlobalFogMode = mode;
    SetSettingsVector("quarn_FogStart", Splat(mode == 0 ? 10000.0f : m_LinearFogStart));
    SetSettingsVector("quarn_FogEnd", Splat(mode == 0 ? 20000.0f : m_LinearFogEnd));
    SetSettingsVector("quarn_FogDensity", Splat(mode == 0 ? 0.0f : m_FogDensity));
    const ColorRGBAf c = ColorInActiveSpace(m_FogColor);
    SetSettingsVector("quarn_FogColor", Vector4f(c.r, c.g, c.b, c.a));
}

void RenderSettings::ApplyHaloTexture() const
{
    Glimmer::PropertySheet* global = Glimmer::GetGlobalPropertySheet();
    if (global == nullptr)
        return;
    Texture2D* halo = m_HaloTexture.Dereference();
    // The built-in falloff stands in when the level assigns no halo texture. If that is missing
    // too, the global texture stays as it was.
    if (halo == nullptr)
        halo = GetHaloFalloffTexture();
    if (halo != nullptr)
        global->SetTexture(s_HaloFalloff, halo);
}

void RenderSettings::RefreshLightHalosAndFlares() const
{
    dynamic_array<int32_t> lights(kMemTempAlloc);
    Object::FindAllDerivedObjects(Light::kClassID, &lights, false);
    // The search yields instance IDs, so each is resolved again and skipped if it no longer leads
    // to a light.
    for (int32_t id : lights)
        if (Light* light = PPtr<Light>(id).Dereference())
        {
            light->UpdateHalo();
            light->UpdateFlare();
        }
}

RenderSettings* GetRenderSettingsPtr()
{
    return static_cast<RenderSettings*>(GetManagerPtrAt(kRenderSettingsManager));
}

// Answers true when a lightmap was bound. A null `settings`, an index out of range (negative
// included) and an entry without a valid texture all count as not lightmapped.
bool SetLightmapState(const LightmapSettings* settings, int lightmapIndex, const Vector4f& st, bool withMatrix)
{
    ShaderKeywordSet& keywords = GetEnabledShaderKeywords();
    const LightmapTextureIDs* entry = nullptr;
    if (settings != nullptr && lightmapIndex >= 0 && lightmapIndex < settings->GetLightmapTextureIDCount())
        entry = &settings->GetLightmapTextureIDs()[lightmapIndex];
    if (entry == nullptr || !entry->lightmap.IsValid())
    {
        // The keywords work in pairs with exactly one of each pair on, so both halves are written
        // on either path. The lightmap textures and `st` are left alone here.
        keywords.Enable(s_LightmapOff);
        keywords.Disable(s_LightmapOn);
        keywords.Enable(s_DirLightmapOff);
        keywords.Disable(s_DirLightmapOn);
        return false;
    }
    keywords.Enable(s_LightmapOn);
    keywords.Disable(s_LightmapOff);
    // Mode 2 selects the directional variant; every other mode takes the plain one.
    const bool directional = settings->GetLightmapsMode() == 2;
    keywords.Enable(directional ? s_DirLightmapOn : s_DirLightmapOff);
    keywords.Disable(directional ? s_DirLightmapOff : s_DirLightmapOn);

    const TextureID black = GetBlackTextureID();
    BindBuiltinTextureID("quarn_Lightmap", entry->lightmap);
    // Black replaces a missing second or third map, so that the map of an object drawn earlier
    // does not stay bound.
    BindBuiltinTextureID("quarn_LightmapInd", entry->indirect.IsValid() ? entry->indirect : black);
    BindBuiltinTextureID("quarn_LightmapThird", entry->third.IsValid() ? entry->third : black);
    SetSettingsVector("quarn_LightmapST", st);
    if (withMatrix && IsGfxDeviceCreated())
    {
        // The matrix form of uv × st.xy + st.zw. With st = (0.5, 0.5, 0.25, 0), u = 0.4 becomes
        // 0.4 × 0.5 + 0.25 = 0.45.
        Matrix4x4f m;
        m.SetIdentity();
        m.Get(0, 0) = st.x;
        m.Get(1, 1) = st.y;
        m.Get(0, 3) = st.z;
        m.Get(1, 3) = st.w;
        const int index = BuiltinMatrixIndex("quarn_LightmapMatrix");
        if (index >= 0)
            GetGfxDevice().GetBuiltinParamValues().SetMatrixParam(index, m);
    }
    return true;
}

void SetObjectMatrix(const Matrix4x4f& matrix, int transformType)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix, transformType);
}

bool IsSoftVegetationEnabled()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings the answer is false.
    return quality != nullptr && quality->GetCurrent().softVegetation;
}

bool IsPassAllowedBySoftVegetation(uint32_t requiredOptions)
{
    // Bit 0 is the one option that can be available, and bits above 15 are ignored. A requirement
    // of 0 passes, 1 passes only with soft vegetation on, 2 fails, and 0x10000 passes.
    const uint32_t available = IsSoftVegetationEnabled() ? 1u : 0u;
    return ((requiredOptions & 0xFFFFu) & ~available) == 0;
}

QUARN_IMPLEMENT_SERIALIZE(RenderSettings)
QUARN_IMPLEMENT_ENGINE_CLASS(RenderSettings, &RenderSettings::InitializeClass, &RenderSettings::PostInitializeClass,
                             &RenderSettings::CleanupClass);
