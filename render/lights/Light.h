#pragma once

#include <cstdint>

#include "core/Behaviour.h"
#include "core/ClassIDs.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/IntrusiveListLink.h"
#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Vector3.h"
#include "gfx/material/ColorSpace.h"
#include "gfx/device/GfxDeviceTypes.h"

class Texture;

// The light component (class 108) and the registry of every light that is enabled and active.
//
// A light keeps the values the culling, light selection and pass set-up read ready: its
// world-to-light matrix and position (re-read on every move while registered), its final colour
// (authored colour, linearised in linear colour space, times the intensity), the texture it binds
// as "_LightTexture0", its light-type keyword and the cotangent and secant of its half spot angle.
// Out-of-range stored values are clamped by CheckConsistency, never reported; a cookie of the
// wrong kind is dropped (with an error only for a non-square spot cookie). Main thread only.

enum LightType
{
    kLightSpot = 0,
    kLightDirectionalType = 1,
    kLightPoint = 2,
    kLightArea = 3,
};

enum LightRenderMode
{
    kLightRenderAuto = 0,
    kLightRenderPixel = 1,   // always a pixel light
    kLightRenderVertex = 2,  // never a pixel light
};

enum LightmappingMode
{
    kLightmappingRealtimeOnly = 0,
    kLightmappingAuto = 1,  // realtime and baked
    kLightmappingBakedOnly = 2,
};

// What the light binds as "_LightTexture0" and how its light matrix is built.
enum LightTextureKind
{
    kLightTextureSpot = 0,
    kLightTexturePoint = 1,
    kLightTextureDirectionalCookie = 2,
    kLightTextureDirectional = 3,
};

// Indices of the light-type keywords: the first five of the global keyword map.
enum LightKeyword
{
    kLightKeywordSpot = 0,
    kLightKeywordDirectional = 1,
    kLightKeywordDirectionalCookie = 2,
    kLightKeywordPoint = 3,
    kLightKeywordPointCookie = 4,
    kLightKeywordCount = 5,
};

// The record handed to GfxDevice::SetLight for vertex-lit passes.
typedef GfxLight FixedFunctionLight;

struct ShadowSettings
{
    SInt32 m_Type = 0;         // 0 none; any other value casts shadows (1 hard, 2 soft)
    SInt32 m_Resolution = -1;  // -1: the current quality level's shadow resolution
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_Softness = 4.0f;
    float m_SoftnessFade = 1.0f;

    static const char* GetTypeString() { return "ShadowSettings"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Type, "m_Type", kMetaFlagSimpleEditor);
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_Softness, "m_Softness");
        transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
    }
};

// A reference to an object of a class this player does not register (lens flares, light probes):
// stored and written like every reference, named after the class, never resolved.
template <class Tag>
struct UnregisteredPPtr
{
    int32_t m_InstanceID = 0;
    bool IsNull() const { return m_InstanceID == 0; }
    static const char* GetTypeString() { return Tag::kTypeString; }
    static constexpr size_t kMinByteSize = 8;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(m_InstanceID);
    }
};
struct FlareTag
{
    static constexpr const char* kTypeString = "PPtr<Flare>";
};

class Light;
using LightListLink = IntrusiveListLink<Light>;

class Light : public Behaviour
{
public:
    QUARN_CLASS_PREAMBLE(Light, Behaviour)

    Light(MemoryLabel label, ObjectCreationMode mode);
    // Leaves the registry (the list link unlinks itself).
    ~Light() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ResetDefaults() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    QUARN_DECLARE_SERIALIZE(Light)

    static void InitializeClass();

    // Re-reads matrix and position when registered; always invalidates the fixed-function light.
    void OnTransformChanged();

    // Script setters: the intensity is clamped to [0, 8]; both recompute the derived values.
    void SetColor(const ColorRGBAf& color);
    void SetIntensity(float intensity);
    const ColorRGBAf& GetColor() const { return m_Color; }
    float GetIntensity() const { return m_Intensity; }

    // Cookie, final colour and spot values from the stored fields.
    void UpdateDerivedValues();
    // The light's halo record in the level's HaloManager (made, updated or removed as m_DrawHalo,
    // activity and the halo strength say). Flare assets are not part of this program, so the
    // flare update only drops a handle that is set.
    void UpdateHalo();
    void UpdateFlare();

    int GetShadowResolution() const;
    bool HasUsableVolume() const;
    void BuildFixedFunctionLight(FixedFunctionLight& out);

    // 25 / range²: the quadratic term of a light's attenuation.
    static float QuadraticAttenuation(float range);
    // 1 / (1 + d² × 25 / range²).
    static float AttenuationAtSquaredDistance(const Light& light, float squaredDistance);

    // ----- Pass values (LightShaderSetup.cpp)
    // By the texture kind: the matrix from world space into the light's texture space (directional
    // lights without a cookie leave `out` as it is).
    void ComputeLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const;
    // Clears the five light-type keywords and sets this light's.
    void SetShaderKeyword() const;
    // "_LightColor0" = final colour × factor, and the light texture as "_LightTexture0" when it
    // resolves (otherwise the property keeps its texture).
    void SetShaderColorAndCookie(float factor) const;
    // Rebuilds the cached fixed-function record when invalid, scales its colour by factor and hands
    // it to the device at `index`.
    void SetupFixedFunctionLight(int index, float factor);

    // Field access for culling, selection, pass set-up and tests.
    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    float GetRange() const { return m_Range; }
    void SetRange(float range) { m_Range = range; }
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float angle) { m_SpotAngle = angle; }
    float GetCookieSize() const { return m_CookieSize; }
    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }
    int GetLightmappingMode() const { return m_Lightmapping; }
    void SetLightmappingMode(int mode) { m_Lightmapping = mode; }
    bool IsActuallyLightmapped() const { return m_ActuallyLightmapped; }
    void SetActuallyLightmapped(bool v) { m_ActuallyLightmapped = v; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    const ShadowSettings& GetShadows() const { return m_Shadows; }
    ShadowSettings& GetWritableShadows() { return m_Shadows; }
    PPtr<Texture> GetCookie() const { return m_Cookie; }
    void SetCookie(PPtr<Texture> cookie) { m_Cookie = cookie; }
    bool HasCookie() const;
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool v) { m_DrawHalo = v; }

    const Matrix4x4f& GetWorldToLightMatrix() const { return m_WorldToLight; }
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    // The light transform's direction of (0, 0, 1) (its forward axis); (0, 0, 1) when detached.
    Vector3f GetForward() const;
    // The light transform's local-to-world matrix without scale; identity when detached.
    Matrix4x4f GetLocalToWorldNoScale() const;
    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    float GetCotanHalfSpotAngle() const { return m_CotanHalfSpotAngle; }
    float GetInvCosHalfSpotAngle() const { return m_InvCosHalfSpotAngle; }
    int32_t GetLightTextureID() const { return m_LightTexture; }
    int GetTextureKind() const { return m_TextureKind; }
    int GetLightKeyword() const { return m_LightKeyword; }
    int GetHaloHandle() const { return m_HaloHandle; }
    int GetFlareHandle() const { return m_FlareHandle; }
    // m_Intensity × (0.3 r + 0.59 g + 0.11 b) of the authored colour.
    float GetBrightness() const
    {
        return m_Intensity * (0.3f * m_Color.r + 0.59f * m_Color.g + 0.11f * m_Color.b);
    }

    FixedFunctionLight& GetCachedFixedFunctionLight() { return m_FixedFunction; }
    bool IsFixedFunctionLightValid() const { return m_FixedFunctionValid; }
    void SetFixedFunctionLightValid(bool valid) { m_FixedFunctionValid = valid; }

    LightListLink& GetRegistryLink() { return m_RegistryLink; }

private:
    void ReadTransform();

    LightListLink m_RegistryLink;
    Matrix4x4f m_WorldToLight;
    Vector3f m_WorldPosition;
    ShadowSettings m_Shadows;
    ColorRGBAf m_Color;
    ColorRGBAf m_FinalColor;
    UnregisteredPPtr<FlareTag> m_Flare;
    PPtr<Texture> m_Cookie;
    BitField m_CullingMask;
    float m_Intensity;
    float m_Range;
    float m_SpotAngle;
    float m_CookieSize;
    float m_CotanHalfSpotAngle;
    float m_InvCosHalfSpotAngle;
    SInt32 m_RenderMode;
    SInt32 m_Lightmapping;
    SInt32 m_Type;
    bool m_DrawHalo;
    bool m_ActuallyLightmapped;
    int32_t m_LightTexture;
    int m_TextureKind;
    int m_LightKeyword;
    int m_HaloHandle;
    int m_FlareHandle;
    FixedFunctionLight m_FixedFunction;
    bool m_FixedFunctionValid;
};

template <class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Type, "m_Type", kMetaFlagSimpleEditor);
    transfer.Transfer(m_Color, "m_Color", kMetaFlagSimpleEditor);
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", kMetaFlagSimpleEditor);
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", kMetaFlagSimpleEditor);
    transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", kMetaFlagSimpleEditor);
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped", kMetaFlagDontAnimate);
    transfer.Align();
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
}

// The registry: a circular list threaded through the lights' links, walked in the order the
// lights were enabled. Exists from RenderSettings' class initialisation to its clean-up.
class LightRegistry
{
public:
    LightRegistry() { m_Head.prev = m_Head.next = &m_Head; }
    // Unlinks every light.
    ~LightRegistry();
    LightRegistry(const LightRegistry&) = delete;
    LightRegistry& operator=(const LightRegistry&) = delete;

    // Takes the light out of any list, then links it at the end.
    void Add(Light& light);
    void Remove(Light& light);
    bool IsEmpty() const { return m_Head.next == &m_Head; }
    int Count() const;
    // Every registered light of that type whose culling mask has bit `layer`, in list order.
    template <class Array>
    void CollectLights(int type, int layer, Array& out) const
    {
        for (const LightListLink* l = m_Head.next; l != &m_Head; l = l->next)
            if (l->owner->GetType() == type && (l->owner->GetCullingMask() & (1u << layer)) != 0)
                out.push_back(l->owner);
    }

    // Walk: for (LightListLink* l = Begin(); l != End(); l = l->next) l->owner ...
    LightListLink* Begin() { return m_Head.next; }
    LightListLink* End() { return &m_Head; }
    const LightListLink* Begin() const { return m_Head.next; }
    const LightListLink* End() const { return &m_Head; }

private:
    LightListLink m_Head;
};

// Null outside RenderSettings' class lifetime.
LightRegistry* GetLightRegistryPtr();
LightRegistry& GetLightRegistry();
void CreateLightRegistry();
void DestroyLightRegistry();

inline float Light::QuadraticAttenuation(float range)
{
    return 25.0f / (range * range);
}
inline float Light::AttenuationAtSquaredDistance(const Light& light, float squaredDistance)
{
    return 1.0f / (1.0f + squaredDistance * QuadraticAttenuation(light.GetRange()));
}
// One texel of the built-in attenuation texture at x = d² / range².
float LightAttenuationTexel(float x);

// r, g, b linearised when the active colour space is linear (alpha never); the conversions and
// the space query are gfx/material/ColorSpace.h's.
ColorRGBAf ColorInActiveSpace(const ColorRGBAf& c);
