/*
 * Writes the values that shaders read for lighting into the device's built-in parameters, the
 * global keyword set and the global property sheet. The base pass takes a whole ObjectLightBlock
 * and the additive pass one light with its fade; both share the helpers for matrix, keyword and
 * colour. Vertex-lit passes go through fixed-function light slots instead. Values that a path does
 * not write keep what an earlier pass left, so each setup call belongs directly before its draw.
 */
#include "render/lights/LightShaderSetup.h"

#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/shader/ShaderKeywords.h"
#include "textures/Texture.h"
#include "render/lights/Light.h"
#include "render/lights/LightCulling.h"
#include "render/lights/LightSelection.h"
#include "render/lights/RenderSettings.h"

namespace
{
const FastPropertyName s_LightTexture0("_LightTexture0");
const int s_VertexLightOn = GetShaderKeywordIndex("VERTEXLIGHT_ON");

// The built-in slots written here, looked up once the device's name tables exist.
struct LightValueSlots
{
    int shAr, shAg, shAb, shBr, shBg, shBb, shC;
    int posX, posY, posZ, atten;
    int color[4];
    int worldSpaceLightPos0, lightColor0;
    LightValueSlots()
    {
        shAr = BuiltinVectorIndex("quarn_SHAr");
        shAg = BuiltinVectorIndex("quarn_SHAg");
        shAb = BuiltinVectorIndex("quarn_SHAb");
        shBr = BuiltinVectorIndex("quarn_SHBr");
        shBg = BuiltinVectorIndex("quarn_SHBg");
        shBb = BuiltinVectorIndex("quarn_SHBb");
        shC = BuiltinVectorIndex("quarn_SHC");
        posX = BuiltinVectorIndex("quarn_4LightPosX0");
        posY = BuiltinVectorIndex("quarn_4LightPosY0");
        posZ = BuiltinVectorIndex("quarn_4LightPosZ0");
        atten = BuiltinVectorIndex("quarn_4LightAtten0");
        const char* colors[4] = {"quarn_LightColor0", "quarn_LightColor1", "quarn_LightColor2", "quarn_LightColor3"};
        for (int i = 0; i < 4; ++i)
            color[i] = BuiltinVectorIndex(colors[i]);
        worldSpaceLightPos0 = BuiltinVectorIndex("_WorldSpaceLightPos0");
        lightColor0 = BuiltinVectorIndex("_LightColor0");
    }
};

const LightValueSlots& Slots()
{
    // Built on the first call rather than at program start, and kept from then on.
    static const LightValueSlots s_Slots;
    return s_Slots;
}

// The w component tells the two kinds apart: 0 marks xyz as the direction towards the light, 1
// marks it as a world position.
void SetMainLightPosition(const Light& light, BuiltinShaderParamValues& values)
{
    Vector4f position;
    if (light.GetType() == kLightDirectionalType)
    {
        const Vector3f d = -light.GetForward();
        position = Vector4f(d.x, d.y, d.z, 0.0f);
    }
    else
    {
        const Vector3f& p = light.GetWorldPosition();
        position = Vector4f(p.x, p.y, p.z, 1.0f);
    }
    values.SetVectorParam(Slots().worldSpaceLightPos0, position);
}

void SetLightMatrix(const Light& light, BuiltinShaderParamValues& values)
{
    Matrix4x4f& m = values.GetWritableMatrixParam(kShaderMatLight0);
    light.ComputeLightMatrix(light.GetWorldToLightMatrix(), m);
}
}  // namespace

// Packs the coefficients so that a normal n is lit by A · (n, 1), plus B · (xy, yz, zz, xz), plus
// C × (x² - y²). A and B exist once per channel, C holds all three channels.
void SetSHConstants(const float sh[kLightProbeCoefficientCount], BuiltinShaderParamValues& values)
{
    // These are the basis factors of AddLightToSH weighted by 1, 2/3 and 1/4 for the three bands:
    // 0.488603 × 2/3 = 0.325735 and 1.092548 / 4 = 0.273137.
    const float c0 = 0.2820948f, c1 = 0.3257350f, c2 = 0.2731371f, c3 = 0.0788479f;
    const LightValueSlots& s = Slots();
    const int a[3] = {s.shAr, s.shAg, s.shAb};
    const int b[3] = {s.shBr, s.shBg, s.shBb};
    auto at = [sh](int k, int ch) { return sh[k * 3 + ch]; };
    for (int ch = 0; ch < 3; ++ch)
    {
        // Coefficient 6 stands for 3z² - 1, so it is split: the constant -c3 joins the ambient
        // term in w here, and 3 × c3 goes to the zz slot of B.
        values.SetVectorParam(a[ch], Vector4f(-c1 * at(3, ch), -c1 * at(1, ch), c1 * at(2, ch),
                                              c0 * at(0, ch) - c3 * at(6, ch)));
        values.SetVectorParam(b[ch], Vector4f(c2 * at(4, ch), -c2 * at(5, ch), 3.0f * c3 * at(6, ch), -c2 * at(7, ch)));
    }
    values.SetVectorParam(s.shC, Vector4f(c2 * 0.5f * at(8, 0), c2 * 0.5f * at(8, 1), c2 * 0.5f * at(8, 2), 1.0f));
}

void Light::ComputeLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const
{
    // Scaling by the inverse range puts points at the light's range at length 1. The range must
    // not be zero.
    const float inv = 1.0f / m_Range;
    switch (m_TextureKind)
    {
    case kLightTextureSpot:
    {
        Matrix4x4f p;
        p.SetIdentity();
        // Makes w grow with depth so that the perspective divide maps the cone's edge to 0.5. For
        // a half angle of 45° the cotangent is 1 and w = 2z; a point on the edge has x = z and
        // gives x / w = 0.5.
        p.Get(3, 2) = 2.0f / m_CotanHalfSpotAngle;
        // The identity's 1 has to go, or w would not depend on depth alone.
        p.Get(3, 3) = 0.0f;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(inv, inv, inv));
        p.MultiplyInPlace(scale);
        p.MultiplyInPlace(worldToLight);
        out = p;
        break;
    }
    case kLightTexturePoint:
        out.SetScale(Vector3f(inv, inv, inv));
        out.MultiplyInPlace(worldToLight);
        break;
    case kLightTextureDirectionalCookie:
    {
        // One cookie tile spans m_CookieSize units, centred on the light's axis. With a size of
        // 10, x = -5 maps to 0 and x = 5 maps to 1. Depth is scaled to 0, since the cookie does
        // not change along the beam.
        const float size = 1.0f / m_CookieSize;
        out.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        Matrix4x4f scale;
        scale.SetScale(Vector3f(size, size, 0.0f));
        out.MultiplyInPlace(scale);
        out.MultiplyInPlace(worldToLight);
        break;
    }
    default:
        // `out` is left as it was, so the matrix slot keeps its previous contents for the
        // remaining kinds.
        break;
    }
}

void Light::SetShaderKeyword() const
{
    ShaderKeywordSet& keywords = GetEnabledShaderKeywords();
    // The light-type keywords occupy the first kLightKeywordCount indices. All are cleared before
    // one is enabled, so that exactly one of them is on.
    for (int k = 0; k < kLightKeywordCount; ++k)
        keywords.Disable(k);
    keywords.Enable(m_LightKeyword);
}

void Light::SetShaderColorAndCookie(float factor) const
{
    const ColorRGBAf& c = m_FinalColor;
    GetGfxDevice().GetBuiltinParamValues().SetVectorParam(
        Slots().lightColor0, Vector4f(c.r * factor, c.g * factor, c.b * factor, c.a * factor));
    // A light without a texture leaves "_LightTexture0" as the previous light set it.
    if (Texture* texture = PPtr<Texture>(m_LightTexture).Dereference())
        if (Glimmer::PropertySheet* global = Glimmer::GetGlobalPropertySheet())
            global->SetTexture(s_LightTexture0, texture);
}

void SetupForwardBaseLights(const ObjectLightBlock& block)
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    const LightValueSlots& s = Slots();
    SetSHConstants(block.sh, values);

    // The shader has four lanes, while a block from the vertex-lit fallback may hold up to eight
    // lights.
    const int n = block.vertexLightCount < 4 ? block.vertexLightCount : 4;
    const CulledLight* const* vertex = block.GetVertexLights();
    Vector4f px(0, 0, 0, 0), py(0, 0, 0, 0), pz(0, 0, 0, 0), atten(1, 1, 1, 1);
    Vector4f colors[4];
    for (int k = 0; k < n; ++k)
    {
        const Light& light = *vertex[k]->light;
        float w = 2.0f * light.GetIntensity();
        if (k == 0 && block.pixelFade != 1.0f)
            w *= 1.0f - block.pixelFade;
        else if (k == n - 1)
            w *= block.vertexFade;
        const ColorRGBAf c = ColorInActiveSpace(light.GetColor());
        colors[k] = Vector4f(c.r * w, c.g * w, c.b * w, c.a * w);
        const Vector3f& p = light.GetWorldPosition();
        // The positions are stored by component: px holds the x of all four lights, so one vector
        // operation in the shader treats four lights.
        px[k] = p.x;
        py[k] = p.y;
        pz[k] = p.z;
        atten[k] = Light::QuadraticAttenuation(light.GetRange());
    }
    ShaderKeywordSet& keywords = GetEnabledShaderKeywords();
    // With no vertex lights the vectors are not written and keep old values; the disabled keyword
    // is what keeps shaders from using them.
    if (n > 0)
    {
        values.SetVectorParam(s.posX, px);
        values.SetVectorParam(s.posY, py);
        values.SetVectorParam(s.posZ, pz);
        values.SetVectorParam(s.atten, atten);
        for (int k = 0; k < 4; ++k)
            values.SetVectorParam(s.color[k], colors[k]);
        keywords.Enable(s_VertexLightOn);
    }
    else
        keywords.Disable(s_VertexLightOn);

    if (block.mainLight == nullptr)
    {
        // A black colour switches the main light off. Direction, matrix and light-type keyword are
        // not touched on this path and may still belong to an earlier light.
        values.SetVectorParam(s.lightColor0, Vector4f(0, 0, 0, 0));
        return;
    }
    const Light& main = *block.mainLight->light;
    const Vector3f d = -main.GetForward();
    values.SetVectorParam(s.worldSpaceLightPos0, Vector4f(d.x, d.y, d.z, 0.0f));
    SetLightMatrix(main, values);
    main.SetShaderKeyword();
    main.SetShaderColorAndCookie(1.0f);
}

// Unlike the base pass this takes any light type, so the position may be a point or a direction.
// The fade scales only the colour.
void SetupForwardAddLight(const Light& light, float fade)
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    SetMainLightPosition(light, values);
    SetLightMatrix(light, values);
    light.SetShaderKeyword();
    light.SetShaderColorAndCookie(fade);
}

void Light::SetupFixedFunctionLight(int index, float factor)
{
    // The description is built once and reused while the flag holds. The colour is written on each
    // call because it depends on the caller's factor; alpha is not scaled.
    if (!m_FixedFunctionValid)
    {
        BuildFixedFunctionLight(m_FixedFunction);
        m_FixedFunctionValid = true;
    }
    const ColorRGBAf& c = m_FinalColor;
    m_FixedFunction.color = ColorRGBAf(c.r * factor, c.g * factor, c.b * factor, c.a);
    GetGfxDevice().SetLight(index, m_FixedFunction);
}

// Fills slots 0 to n - 1 and then switches off the slots from n on, so lights of the previous
// object do not linger. Three lights fill slots 0, 1 and 2 and end with DisableLights(3).
void SetupVertexLights(int count, const CulledLight* const* lights)
{
    const int limit = GetVertexLightLimit();
    const int n = count < limit ? count : limit;
    for (int i = 0; i < n; ++i)
        lights[i]->light->SetupFixedFunctionLight(i, lights[i]->fade);
    GetGfxDevice().DisableLights(n);
}
