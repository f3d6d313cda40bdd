/*
 * Holds the clip mapping, the clip texture and three materials made on demand, and emits textured
 * quads through the device's immediate calls. LoadClipTextureRect stores the mapping twice, as
 * scale and offset here and as a matrix on the device. Vertices drawn afterwards take their second
 * texture coordinate from it, so the clip rectangle has to be loaded before drawing.
 */
#include "imgui/GUIDrawing.h"

#include <algorithm>

#include "core/Object.h"
#include "core/PPtr.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/image/TextureFormat.h"
#include "gfx/material/Material.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/shader/Shader.h"
#include "textures/BuiltinTextures.h"
#include "textures/Texture2D.h"
#include "player/BuiltinResourceRegistry.h"

namespace
{
Texture2D* g_ClipTexture = nullptr;
// These defaults map the unit rectangle: 0.0625 is 1/16 and 0.875 is 14/16, so 0..1 lands on
// 1/16..15/16 of the texture, just inside its border.
Rectf g_ClipRect(0, 0, 1, 1);
// u = s·x + su, v = t·y + tv (the clip matrix's rows).
float g_ClipS = 0.875f, g_ClipSU = 0.0625f, g_ClipT = 0.875f, g_ClipTV = 0.0625f;

// One material slot. The tried flag records the first attempt, so a shader that was not found is
// not looked up again on each draw.
struct GUIMaterial
{
    const char* shaderName;
    Material* material;
    bool tried;
};
// The order matters: the getters below pass 0 for blit, 1 for blend and 2 for text.
GUIMaterial g_Materials[3] = {{"Internal-GUITextureBlit.shader", nullptr, false},
                              {"Internal-GUITextureClip.shader", nullptr, false},
                              {"Internal-GUITextureClipText.shader", nullptr, false}};

Shader* (*g_ShaderLookup)(const char* name) = nullptr;

// Called per texel by BuildFilledTexture: 0 on the outermost ring, 255 inside.
void ClipBorderFill(Texture2D*, UInt8* texel, int x, int y, int width, int height)
{
    *texel = x == 0 || y == 0 || x == width - 1 || y == height - 1 ? 0 : 255;
}

// Returns null when no shader was found. An installed lookup replaces the registry completely: if
// it returns null, the registry is not asked.
Material* GetMaterial(int index)
{
    GUIMaterial& m = g_Materials[index];
    if (m.material == nullptr && !m.tried)
    {
        // Set before the attempt, so a failure lasts until CleanupGUIDrawing clears the flag.
        m.tried = true;
        // Has to come first, because the new material receives the clip texture below only if it
        // exists by then.
        InitializeGUIClipTexture();
        Shader* shader = nullptr;
        if (g_ShaderLookup != nullptr)
            shader = g_ShaderLookup(m.shaderName);
        else if (GetBuiltinResourceRegistryPtr() != nullptr)
            shader = GetBuiltinResource<Shader>(m.shaderName);
        if (shader != nullptr)
        {
            m.material = Material::CreateMaterial(shader, 13);
            // Also on the material itself: a process without a global sheet still clips.
            if (g_ClipTexture != nullptr)
                m.material->SetTexture(FastPropertyName("_GUIClipTexture"), g_ClipTexture);
        }
    }
    return m.material;
}

// Texture coordinate 0 addresses the image; coordinate 1 addresses the clip texture under the
// mapping in force now.
void Vertex(GfxDevice& device, float x, float y, float u, float v)
{
    const Vector2f c = GUIClipTexCoord(x, y);
    device.ImmediateTexCoord(0, u, v, 0);
    device.ImmediateTexCoord(1, c.x, c.y, 0);
    device.ImmediateVertex(x, y, 0);
}
}

void SetGUIShaderLookup(Shader* (*lookup)(const char* name))
{
    // Materials that already exist keep their shader, since GetMaterial consults the lookup only
    // for an empty, untried slot.
    g_ShaderLookup = lookup;
}

void InitializeGUIClipTexture()
{
    // Without a device nothing is recorded, so a later call tries again.
    if (g_ClipTexture != nullptr || !IsGfxDeviceCreated())
        return;
    g_ClipTexture = BuildFilledTexture(16, 16, kTexFormatAlpha8, &ClipBorderFill, false);
    if (g_ClipTexture == nullptr)
        return;
    g_ClipTexture->SetHideFlags(13);
    g_ClipTexture->SetFilterMode(0);
    g_ClipTexture->SetWrapMode(1);
    if (Glimmer::PropertySheet* global = Glimmer::GetGlobalPropertySheet())
        global->SetTexture(FastPropertyName("_GUIClipTexture"), g_ClipTexture);
}

Texture2D* GetGUIClipTexture()
{
    return g_ClipTexture;
}

// Solves u = s·x + su so that the left edge gives 1/16 and the right edge 15/16. For x 100 and
// width 200, s is 0.004375 and su is -0.375: x 100 maps to 0.0625 and x 300 to 0.9375. A NaN size
// fails the > 0 test and counts as empty.
void LoadClipTextureRect(const Rectf& r)
{
    g_ClipRect = r;
    // A size of 0 or less maps every point onto texel 0 (transparent) rather than through an
    // infinite scale, which would let clipped content show.
    const bool empty = !(r.width > 0) || !(r.height > 0);
    g_ClipS = empty ? 0.0f : 0.875f / r.width;
    g_ClipT = empty ? 0.0f : 0.875f / r.height;
    g_ClipSU = empty ? 0.0f : 0.0625f - g_ClipS * r.x;
    g_ClipTV = empty ? 0.0f : 0.0625f - g_ClipT * r.y;
    // The values above are already stored, so GUIClipTexCoord answers correctly without a device.
    if (!IsGfxDeviceCreated())
        return;
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = g_ClipS;
    m.Get(0, 3) = g_ClipSU;
    m.Get(1, 1) = g_ClipT;
    m.Get(1, 3) = g_ClipTV;
    // Row 2 ignores the input point and yields a constant 1.
    m.Get(2, 2) = 0;
    m.Get(2, 3) = 1;
    GetGfxDevice().GetBuiltinParamValues().SetMatrixParam(kShaderMatGUIClip, m);
}

const Rectf& GetGUIClipRect()
{
    return g_ClipRect;
}

Vector2f GUIClipTexCoord(float x, float y)
{
    return Vector2f(g_ClipS * x + g_ClipSU, g_ClipT * y + g_ClipTV);
}

Material* GetGUIBlitMaterial()
{
    return GetMaterial(0);
}

Material* GetGUIBlendMaterial()
{
    return GetMaterial(1);
}

Material* GetGUITextMaterial()
{
    return GetMaterial(2);
}

Texture* GUITextureFromID(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return PPtr<Texture>(instanceID).Dereference();
}

// Null measures 0 by 0, so callers may pass the result of GUITextureFromID unchecked.
Vector2f GetGUITextureSize(Texture* texture)
{
    if (texture == nullptr)
        return Vector2f(0, 0);
    return Vector2f((float)texture->PixelDataWidth(), (float)texture->PixelDataHeight());
}

// Can be null without a device; DrawClippedGUITexture then draws nothing.
Texture2D* GetGUIWhiteTexture()
{
    if (GetWhiteTexture() == nullptr && IsGfxDeviceCreated())
        InitBuiltinTextures();
    return GetWhiteTexture();
}

// The borders cut the rectangle into a 3 by 3 grid whose corners keep their pixel size while the
// rest stretches. A 32-wide texture with left and right borders of 8, drawn 100 wide at x 0, is
// cut at 0, 8, 92, 100 on screen and at 0, 0.25, 0.75, 1 in the texture.
void DrawClippedGUITexture(const Rectf& r, Texture* texture, const Rectf& source, int left, int right, int top,
                           int bottom, const ColorRGBAf& color, Material* material)
{
    if (texture == nullptr || material == nullptr || !IsGfxDeviceCreated())
        return;
    const Vector2f size = GetGUITextureSize(texture);
    if (size.x <= 0 || size.y <= 0)
        return;
    // Borders wider than the rectangle shrink in proportion.
    float l = (float)left, rr = (float)right, t = (float)top, b = (float)bottom;
    // Borders 30 and 10 in a width of 20 give k = 0.5, hence 15 and 5, and the middle column
    // vanishes. The second test keeps the divisor positive.
    if (l + rr > r.width && l + rr > 0)
    {
        const float k = std::max(0.0f, r.width) / (l + rr);
        l *= k;
        rr *= k;
    }
    if (t + b > r.height && t + b > 0)
    {
        const float k = std::max(0.0f, r.height) / (t + b);
        t *= k;
        b *= k;
    }
    const float xs[4] = {r.x, r.x + l, r.x + r.width - rr, r.x + r.width};
    const float ys[4] = {r.y, r.y + t, r.y + r.height - b, r.y + r.height};
    // The texture cuts use the unshrunk borders, so a squeezed border still shows its whole strip.
    const float us[4] = {source.x, source.x + (float)left / size.x, source.x + source.width - (float)right / size.x,
                         source.x + source.width};
    // Screen y runs down and texture y runs up, so row 0 starts at the source's top edge.
    const float top0 = source.y + source.height;
    const float vs[4] = {top0, top0 - (float)top / size.y, source.y + (float)bottom / size.y, source.y};

    material->SetTexture(FastPropertyName("_MainTex"), texture);
    GfxDevice& device = GetGfxDevice();
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        material->SetPass(pass);
        device.ImmediateBegin(kPrimitiveQuads);
        device.ImmediateColor(color.r, color.g, color.b, color.a);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
            {
                // Empty cells give no quad; with all borders 0 only the centre cell is left.
                if (xs[column + 1] <= xs[column] || ys[row + 1] <= ys[row])
                    continue;
                Vertex(device, xs[column], ys[row], us[column], vs[row]);
                Vertex(device, xs[column + 1], ys[row], us[column + 1], vs[row]);
                Vertex(device, xs[column + 1], ys[row + 1], us[column + 1], vs[row + 1]);
                Vertex(device, xs[column], ys[row + 1], us[column], vs[row + 1]);
            }
        device.ImmediateEnd();
    }
}

// The objects themselves belong to the object registry, which frees what is left at shutdown.
void CleanupGUIDrawing()
{
    for (GUIMaterial& m : g_Materials)
    {
        m.material = nullptr;
        // Lets the next request build the material again.
        m.tried = false;
    }
    g_ClipTexture = nullptr;
    g_ClipRect = Rectf(0, 0, 1, 1);
}
