#pragma once

#include <cstdint>

#include "core/ClassIDs.h"
#include "core/GameManager.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Vector4.h"
#include "render/lights/Light.h"

class Texture2D;
class LightmapSettings;

// A level's lighting look (class 104, level manager slot 18): fog, the ambient colour, the skybox
// material, halo and flare strengths and textures, and the default spot cookie. Its class
// callbacks make and destroy the light registry and the built-in textures. After load it pushes
// fog, the halo texture and the light attenuation texture into the device's global state.
// Out-of-range density and halo strength are clamped silently. Main thread only.

struct MaterialTag
{
    static constexpr const char* kTypeString = "PPtr<Material>";
};

class RenderSettings : public LevelGameManager
{
public:
    QUARN_CLASS_PREAMBLE(RenderSettings, LevelGameManager)

    RenderSettings(MemoryLabel label, ObjectCreationMode mode);

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ResetDefaults() override;
    QUARN_DECLARE_SERIALIZE(RenderSettings)

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    // m_AmbientLight with r, g, b linearised in linear colour space.
    ColorRGBAf GetAmbientLightInActiveSpace() const;
    // The device's fixed-function ambient: half the ambient colour in the active space.
    void SetupAmbient() const;
    // 0 with fog off, else 1 - exp(-(density × distance)²).
    float CalcFogFactor(float distance) const;
    // m_SpotCookie when it resolves, else the built-in "Soft.psd" (remembered once found); null
    // when neither exists.
    Texture2D* GetSpotCookie();
    void ApplyFog() const;
    void ApplyHaloTexture() const;
    void RefreshLightHalosAndFlares() const;

    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
    void SetAmbientLight(const ColorRGBAf& c) { m_AmbientLight = c; }
    bool GetUseFog() const { return m_Fog; }
    void SetUseFog(bool fog) { m_Fog = fog; }
    int GetFogMode() const { return m_FogMode; }
    void SetFogMode(int mode) { m_FogMode = mode; }
    float GetFogDensity() const { return m_FogDensity; }
    void SetFogDensity(float d) { m_FogDensity = d; }
    void SetLinearFog(float start, float end)
    {
        m_LinearFogStart = start;
        m_LinearFogEnd = end;
    }
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    void SetFogColor(const ColorRGBAf& c) { m_FogColor = c; }
    float GetHaloStrength() const { return m_HaloStrength; }
    void SetHaloStrength(float s) { m_HaloStrength = s; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    void SetSpotCookie(PPtr<Texture2D> cookie) { m_SpotCookie = cookie; }
    int32_t GetSkyboxMaterialID() const { return m_SkyboxMaterial.m_InstanceID; }

private:
    ColorRGBAf m_AmbientLight;
    float m_HaloStrength;
    float m_FlareStrength;
    float m_FlareFadeSpeed;
    bool m_Fog;
    SInt32 m_FogMode;
    ColorRGBAf m_FogColor;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    float m_FogDensity;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    UnregisteredPPtr<MaterialTag> m_SkyboxMaterial;
    PPtr<Texture2D> m_FoundBuiltinSpotCookie;
};

template <class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Fog, "m_Fog", kMetaFlagSimpleEditor);
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kMetaFlagSimpleEditor);
    transfer.Transfer(m_FogMode, "m_FogMode", kMetaFlagSimpleEditor);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kMetaFlagSimpleEditor);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kMetaFlagSimpleEditor);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kMetaFlagSimpleEditor);
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", kMetaFlagSimpleEditor);
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kMetaFlagSimpleEditor);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    // The manager bases add no fields.
}

// The level's manager (slot 18), or null.
RenderSettings* GetRenderSettingsPtr();

// ----- Per-object lightmap state of the render loops.

// Binds lightmap `index` of the settings with its keywords, textures, scale/offset and (when
// asked) the lightmap matrix, and answers true; for an index without a lightmap (254, 255, past the
// list, or an entry without a lightmap texture) turns the "_OFF" keywords on and answers false,
// leaving textures, vector and matrix as they were. Null settings count as no lightmaps.
bool SetLightmapState(const LightmapSettings* settings, int lightmapIndex, const Vector4f& scaleOffset,
                      bool withMatrix);
// GfxDevice::SetWorldMatrixAndType.
void SetObjectMatrix(const Matrix4x4f& matrix, int transformType);
// The current quality level's soft vegetation switch (false without quality settings).
bool IsSoftVegetationEnabled();
// True when every option the pass requires (low 16 bits) is available; only soft vegetation (bit
// 0) can be, and only while it is enabled.
bool IsPassAllowedBySoftVegetation(uint32_t requiredOptions);

// The device's built-in vector or matrix index of a name; -1 when the name is none.
int BuiltinVectorIndex(const char* name);
int BuiltinMatrixIndex(const char* name);
