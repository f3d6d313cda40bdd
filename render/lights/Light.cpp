/*
 * Turns a light's stored settings and its transform into the ready values that culling and pass
 * set-up read, and keeps the list of enabled lights. Enabling a light reads its transform, links
 * it into the registry and refreshes its halo; disabling undoes the link and the halo. Loading,
 * colour and intensity changes, and moves while registered all pass through UpdateDerivedValues,
 * which picks the texture and keyword, computes the final colour and spot terms, and updates the
 * halo. The same events mark the cached fixed-function record invalid, so that it is rebuilt from
 * the current values. The registry itself is one global object, created and destroyed explicitly.
 */
#include "render/lights/Light.h"

#include <cmath>
#include <new>

#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "render/halo/HaloManager.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "textures/BuiltinTextures.h"
#include "textures/Cubemap.h"
#include "textures/Texture2D.h"
#include "player/PlayerSettings.h"
#include "player/QualitySettings.h"
#include "render/lights/RenderSettings.h"
#include "foundation/math/Clamp.h"

namespace
{
// Null before CreateLightRegistry and after DestroyLightRegistry; AddToManager checks for that and
// then enables the light without linking it.
LightRegistry* g_LightRegistry = nullptr;

// Null when the light has no game object or that object has no transform; callers then keep their
// old values or use a default.
Transform* LightTransform(const Light& light)
{
    GameObject* go = light.GetGameObjectPtr();
    return go != nullptr ? go->QueryTransform() : nullptr;
}

void OnLightTransformChanged(void* receiver, int, MessageData&)
{
    static_cast<Light*>(receiver)->OnTransformChanged();
}

}  // namespace

ColorRGBAf ColorInActiveSpace(const ColorRGBAf& c)
{
    if (!IsActiveColorSpaceLinear())
        return c;
    return ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

// x is squared distance over squared range. Up to 0.64, which is 80% of the range, the plain
// falloff applies; from there a linear ramp takes it to exactly zero at the range. At x = 0.82 the
// falloff 1 / 21.5 = 0.0465 is halved to about 0.023. Without the ramp the light would end in a
// visible step of 1 / 26.
float LightAttenuationTexel(float x)
{
    if (x > 1.0f)
        return 0.0f;
    const float a = 1.0f / (1.0f + 25.0f * x);
    if (x < 0.64f)
        return a;
    return a * (1.0f - (x - 0.64f) / 0.36f);
}

// ----- Registry

LightRegistry::~LightRegistry()
{
    // Each Unlink moves the head on to the next light, so the loop takes the first entry until the
    // head points to itself. Lights can outlive the registry, and their links must not keep
    // pointing at its head.
    while (!IsEmpty())
        m_Head.next->Unlink();
}

void LightRegistry::Add(Light& light)
{
    LightListLink& link = light.GetRegistryLink();
    // Unlinking first makes a repeated Add move the light to the end; relinking a link still in
    // the list would leave its old neighbours pointing at it.
    link.Unlink();
    link.prev = m_Head.prev;
    link.next = &m_Head;
    m_Head.prev->next = &link;
    m_Head.prev = &link;
}

void LightRegistry::Remove(Light& light)
{
    light.GetRegistryLink().Unlink();
}

int LightRegistry::Count() const
{
    int n = 0;
    for (const LightListLink* l = Begin(); l != End(); l = l->next)
        ++n;
    return n;
}

LightRegistry* GetLightRegistryPtr()
{
    return g_LightRegistry;
}

LightRegistry& GetLightRegistry()
{
    QUARN_ASSERT(g_LightRegistry != nullptr);
    return *g_LightRegistry;
}

void CreateLightRegistry()
{
    // A second call keeps the existing registry and the lights linked in it.
    if (g_LightRegistry == nullptr)
        g_LightRegistry = new (AllocateForNewWithLabel(sizeof(LightRegistry), kMemRenderer, false, 16, "", __LINE__))
            LightRegistry();
}

void DestroyLightRegistry()
{
    if (g_LightRegistry == nullptr)
        return;
    g_LightRegistry->~LightRegistry();
    FreeWithLabel(g_LightRegistry, kMemRenderer);
    g_LightRegistry = nullptr;
}

// ----- Light

Light::Light(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_RegistryLink(this), m_WorldPosition(0.0f, 0.0f, 0.0f), m_Color(1, 1, 1, 1),
      m_FinalColor(1, 1, 1, 1), m_Intensity(1.0f), m_Range(10.0f), m_SpotAngle(30.0f), m_CookieSize(10.0f),
      m_CotanHalfSpotAngle(3.7320508f), m_InvCosHalfSpotAngle(1.0352762f), m_RenderMode(0), m_Lightmapping(1),
      m_Type(kLightPoint), m_DrawHalo(false), m_ActuallyLightmapped(false), m_LightTexture(0), m_TextureKind(0),
      m_LightKeyword(kLightKeywordDirectional), m_HaloHandle(0), m_FlareHandle(-1), m_FixedFunctionValid(false)
{
    m_WorldToLight.SetIdentity();
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_FixedFunction.position = Vector4f(0, 0, 0, 1);
    m_FixedFunction.spotDirection = Vector4f(0, 0, 1, 1);
    m_FixedFunction.color = ColorRGBAf(0, 0, 0, 1);
    m_FixedFunction.range = 0.0f;
    m_FixedFunction.quadAtten = 0.0f;
    m_FixedFunction.spotAngle = 0.0f;
    m_FixedFunction.type = kLightDirectionalType;
}

Light::~Light()
{
    m_RegistryLink.Unlink();
}

void Light::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &OnLightTransformChanged, kIntMessageParameter);
}

void Light::ResetDefaults()
{
    Super::ResetDefaults();
    m_Shadows = ShadowSettings();
    m_Color = ColorRGBAf(1, 1, 1, 1);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_Lightmapping = kLightmappingAuto;
    // Cotangent and secant of 15 degrees, half the default spot angle. They must change together
    // with m_SpotAngle, or they disagree with it until UpdateDerivedValues runs.
    m_CotanHalfSpotAngle = 3.7320508f;
    m_InvCosHalfSpotAngle = 1.0352762f;
    m_RenderMode = kLightRenderAuto;
    m_DrawHalo = false;
    m_Type = kLightPoint;
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
}

void Light::CheckConsistency()
{
    Super::CheckConsistency();
    if (Texture* cookie = m_Cookie.Dereference())
    {
        const bool isCube = cookie->GetClassID() == kCubemapClassID;
        // One comparison catches both mismatches: a point light takes only a cubemap, and every
        // other type takes anything but a cubemap. A spot light with a cubemap gives false !=
        // true, so the cookie is dropped.
        if ((m_Type == kLightPoint) != isCube)
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightSpot && cookie->PixelDataWidth() != cookie->PixelDataHeight())
        {
            LogMessage("Spotlight cookies must be square (width and height must be equal)", 0, __FILE__, __LINE__,
                       kLogModeError, GetInstanceID(), 0);
            m_Cookie = PPtr<Texture>();
        }
    }
    m_Range = m_Range < 0.0f ? 0.0f : m_Range;
    // Keeps the half angle between 0.5 and 89.5 degrees, where neither the sine nor the cosine
    // that UpdateDerivedValues divides by is zero.
    m_SpotAngle = Clamp(m_SpotAngle, 1.0f, 179.0f);
    m_CookieSize = m_CookieSize < 0.0f ? 0.0f : m_CookieSize;
    m_Shadows.m_Bias = Clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_Softness = Clamp(m_Shadows.m_Softness, 1.0f, 8.0f);
    m_Shadows.m_SoftnessFade = Clamp(m_Shadows.m_SoftnessFade, 0.1f, 5.0f);
}

void Light::ReadTransform()
{
    // Without a transform the last matrix and position stay in place.
    if (Transform* t = LightTransform(*this))
    {
        m_WorldToLight = t->GetWorldToLocalMatrixNoScale();
        m_WorldPosition = t->GetPosition();
    }
}

Vector3f Light::GetForward() const
{
    Transform* t = LightTransform(*this);
    return t != nullptr ? t->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
}

Matrix4x4f Light::GetLocalToWorldNoScale() const
{
    Transform* t = LightTransform(*this);
    if (t != nullptr)
        return t->GetLocalToWorldMatrixNoScale();
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

void Light::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    if ((mode & 1) == 0 && GetEnabled() && IsActive())
    {
        ReadTransform();
        UpdateHalo();
        UpdateFlare();
    }
    // Runs for disabled lights too: the derived values are not serialized, so after a load they
    // have to be computed from the stored fields.
    m_FixedFunctionValid = false;
    UpdateDerivedValues();
}

void Light::AddToManager()
{
    // Moves made while the light was not registered did not update the matrix and position, so
    // they are read again here, before UpdateHalo passes the position on.
    ReadTransform();
    if (g_LightRegistry != nullptr)
        g_LightRegistry->Add(*this);
    UpdateHalo();
    UpdateFlare();
}

void Light::RemoveFromManager()
{
    if (m_RegistryLink.IsInList())
        m_RegistryLink.Unlink();
    if (m_HaloHandle != 0)
        if (HaloManager* halos = GetHaloManager())
            halos->DeleteHalo(m_HaloHandle);
    // Cleared even when no halo manager is left, so that the next enable asks for a new halo and
    // does not reuse a stale handle.
    m_HaloHandle = 0;
    m_FlareHandle = -1;
}

void Light::OnTransformChanged()
{
    if (IsAddedToManager())
    {
        // The read comes first because UpdateDerivedValues ends in UpdateHalo, which moves the
        // halo to m_WorldPosition.
        ReadTransform();
        UpdateDerivedValues();
    }
    m_FixedFunctionValid = false;
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    m_FixedFunctionValid = false;
    UpdateDerivedValues();
}

void Light::SetIntensity(float intensity)
{
    m_Intensity = Clamp(intensity, 0.0f, 8.0f);
    m_FixedFunctionValid = false;
    UpdateDerivedValues();
}

bool Light::HasCookie() const
{
    return m_Cookie.Dereference() != nullptr;
}

void Light::UpdateDerivedValues()
{
    Texture* cookie = m_Cookie.Dereference();
    // Area lights and unknown types match no case and keep the texture, kind and keyword they had.
    switch (m_Type)
    {
    case kLightPoint:
        if (cookie != nullptr)
        {
            m_LightTexture = cookie->GetInstanceID();
            m_LightKeyword = kLightKeywordPointCookie;
        }
        else
        {
            // Without a cookie a point light binds the built-in attenuation texture, or ID 0 if
            // there is none.
            Texture2D* attenuation = GetAttenuationTexture();
            m_LightTexture = attenuation != nullptr ? attenuation->GetInstanceID() : 0;
            m_LightKeyword = kLightKeywordPoint;
        }
        m_TextureKind = kLightTexturePoint;
        break;
    case kLightDirectionalType:
        m_LightTexture = cookie != nullptr ? cookie->GetInstanceID() : 0;
        m_TextureKind = cookie != nullptr ? kLightTextureDirectionalCookie : kLightTextureDirectional;
        m_LightKeyword = cookie != nullptr ? kLightKeywordDirectionalCookie : kLightKeywordDirectional;
        break;
    case kLightSpot:
    {
        // The light's own cookie wins, then the one from RenderSettings. The keyword is the same
        // for both, unlike point and directional lights, whose keyword depends on the cookie.
        Texture* texture = cookie;
        if (texture == nullptr)
            if (RenderSettings* settings = GetRenderSettingsPtr())
                texture = settings->GetSpotCookie();
        m_LightTexture = texture != nullptr ? texture->GetInstanceID() : 0;
        m_TextureKind = kLightTextureSpot;
        m_LightKeyword = kLightKeywordSpot;
        break;
    }
    default:
        break;
    }

    const ColorRGBAf c = ColorInActiveSpace(m_Color);
    // Intensity is applied after the colour space conversion, so it scales linear values in linear
    // space. Alpha is never converted, only scaled.
    m_FinalColor = ColorRGBAf(c.r * m_Intensity, c.g * m_Intensity, c.b * m_Intensity, m_Color.a * m_Intensity);

    // Half the angle, in radians: 30 degrees gives 0.2618, a cotangent of 3.732 and an inverse
    // cosine of 1.035.
    const float half = m_SpotAngle * 0.5f / 360.0f * 2.0f * 3.14159265358979f;
    m_CotanHalfSpotAngle = std::cos(half) / std::sin(half);
    m_InvCosHalfSpotAngle = 1.0f / std::cos(half);

    UpdateHalo();
    UpdateFlare();
}

void Light::UpdateHalo()
{
    HaloManager* halos = GetHaloManager();
    GameObject* go = GetGameObjectPtr();
    if (m_DrawHalo && go != nullptr && go->IsActiveInHierarchy() && GetEnabled() && halos != nullptr)
    {
        RenderSettings* settings = GetRenderSettingsPtr();
        const float strength = settings != nullptr ? settings->GetHaloStrength() : 0.5f;
        if (m_HaloHandle == 0)
            m_HaloHandle = halos->AddHalo();
        // AddHalo gave no handle; it stays 0, so the next update tries again.
        if (m_HaloHandle == 0)
            return;
        // The halo uses the authored colour, not m_FinalColor, so it is not linearised. Alpha is
        // in the scale and is multiplied in again for the fourth channel, which therefore follows
        // its square.
        const float scale = strength * m_Intensity * m_Color.a;
        const float channels[4] = {m_Color.r * scale, m_Color.g * scale, m_Color.b * scale, m_Color.a * scale};
        uint8_t colour[4];
        for (int i = 0; i < 4; ++i)
        {
            const float c = channels[i] < 0.0f ? 0.0f : (channels[i] > 1.0f ? 1.0f : channels[i]);
            // Adding 0.5 rounds to nearest: white at intensity 1 and strength 0.5 gives 127.5 +
            // 0.5, stored as 128. The clamp above keeps the result within a byte.
            colour[i] = (uint8_t)(c * 255.0f + 0.5f);
        }
        halos->UpdateHalo(m_HaloHandle, m_WorldPosition, colour, strength * m_Range, 1 << go->GetLayer());
        return;
    }
    if (m_HaloHandle != 0 && halos != nullptr)
        halos->DeleteHalo(m_HaloHandle);
    m_HaloHandle = 0;
}

void Light::UpdateFlare()
{
    // No flare manager exists in this player, so no entry is ever made.
    m_FlareHandle = -1;
}

int Light::GetShadowResolution() const
{
    // A resolution set on the light overrides the quality level; without quality settings the
    // result is 0.
    if (m_Shadows.m_Resolution != -1)
        return m_Shadows.m_Resolution;
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().shadowResolution : 0;
}

bool Light::HasUsableVolume() const
{
    // Attenuation divides by the squared range, so a range near zero has no usable falloff.
    // Directional and area lights pass whatever their range.
    if (m_Type == kLightPoint)
        return m_Range >= 1e-8f;
    if (m_Type == kLightSpot)
        return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
    return true;
}

void Light::BuildFixedFunctionLight(FixedFunctionLight& out)
{
    out.type = m_Type;
    switch (m_Type)
    {
    case kLightSpot:
    {
        const Vector3f d = GetForward();
        // The fourth component tells the two uses of position apart: 1 goes with a world position,
        // 0 with a direction, as in the directional case.
        out.position = Vector4f(m_WorldPosition.x, m_WorldPosition.y, m_WorldPosition.z, 1.0f);
        out.spotDirection = Vector4f(d.x, d.y, d.z, 0.0f);
        out.spotAngle = m_SpotAngle;
        // A range of 10 gives 25 / 100 = 0.25; directional lights use 0 and so do not fade with
        // distance.
        out.quadAtten = Light::QuadraticAttenuation(m_Range);
        break;
    }
    case kLightDirectionalType:
    {
        const Vector3f d = GetForward();
        out.position = Vector4f(d.x, d.y, d.z, 0.0f);
        out.quadAtten = 0.0f;
        out.spotAngle = -1.0f;
        out.spotDirection = Vector4f(1, 0, 0, 0);
        break;
    }
    case kLightPoint:
        out.position = Vector4f(m_WorldPosition.x, m_WorldPosition.y, m_WorldPosition.z, 1.0f);
        out.spotAngle = -1.0f;
        out.quadAtten = Light::QuadraticAttenuation(m_Range);
        out.spotDirection = Vector4f(1, 0, 0, 0);
        break;
    // Position, direction, angle and attenuation in out stay as the caller passed them; only type,
    // colour and range are written.
    case kLightArea:
        break;
    default:
        LogMessage("Unsupported light type", 0, __FILE__, __LINE__, kLogModeError, GetInstanceID(), 0);
        break;
    }
    // Copied as last computed, so UpdateDerivedValues must have run since the colour or intensity
    // changed.
    out.color = m_FinalColor;
    out.range = m_Range;
}

QUARN_IMPLEMENT_SERIALIZE(Light)
QUARN_IMPLEMENT_ENGINE_CLASS(Light, &Light::InitializeClass, nullptr, nullptr);
