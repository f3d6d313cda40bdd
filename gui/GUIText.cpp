/*
 * Lays out one string through the shared layout cache and draws its triangles over a camera's
 * image. Drawing and rectangle queries both begin with GetLayout, which settles the font and
 * material by falling back step by step, then take the anchor shift from BlockOffset and the place
 * from the Transform. The pixel-exact and scaled branches of DrawOnCamera have counterparts in
 * RectOnCamera, so a change to one placement formula needs the other changed too. The built-in
 * font is remembered in file-wide state until class cleanup.
 */
#include "gui/GUIText.h"

#include <cmath>
#include <cstring>

#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/CallbackArray.h"
#include "foundation/Log.h"
#include "foundation/math/Matrix4x4.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/device/VBO.h"
#include "gfx/material/Material.h"
#include "player/BuiltinResourceRegistry.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "text/fonts/Font.h"
#include "text/layout/TextLayout.h"

namespace
{
bool g_DefaultFontLookedUp = false;
PPtr<Font> g_DefaultFont;
PPtr<Material> g_DefaultFontMaterial;

void LookUpDefaultFont()
{
    if (g_DefaultFontLookedUp)
        return;
    // Set before the lookup, so a failure is remembered as well: the message is logged once and
    // not at each draw.
    g_DefaultFontLookedUp = true;
    Font* font = GetBuiltinResource<Font>("Arial.ttf");
    if (font == nullptr)
    {
        LogString("Couldn't load default font!");
        return;
    }
    Material* material = font->m_DefaultMaterial.Dereference();
    if (material == nullptr)
    {
        LogString("Couldn't load default font material!");
        return;
    }
    // Reached only with both found, so a built-in font without a material counts as no font at
    // all.
    g_DefaultFont = PPtr<Font>(font);
    g_DefaultFontMaterial = PPtr<Material>(material);
}
}

namespace
{
// The cached layouts name the last level's fonts and texts: a new level starts without them.
void InitializeGUITextClass()
{
    GetGlobalCallbacks()[kGlobalCallbacksLevelLoaded].Register(&FlushTextLayouts);
}

void CleanupGUITextClass()
{
    GetGlobalCallbacks()[kGlobalCallbacksLevelLoaded].Unregister(&FlushTextLayouts);
    ForgetGUITextDefaultFont();
}
}

QUARN_IMPLEMENT_ENGINE_CLASS(GUIText, &InitializeGUITextClass, nullptr, &CleanupGUITextClass);

void ForgetGUITextDefaultFont()
{
    g_DefaultFontLookedUp = false;
    g_DefaultFont = PPtr<Font>();
    g_DefaultFontMaterial = PPtr<Material>();
}

void GUIText::ResetDefaults()
{
    Super::ResetDefaults();
    m_PixelCorrect = true;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1;
    m_TabSize = 4;
    m_PixelOffset = Vector2f(0, 0);
}

template <class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text", kMetaFlagSimpleEditor);
    transfer.Transfer(m_Anchor, "m_Anchor", kMetaFlagSimpleEditor);
    transfer.Transfer(m_Alignment, "m_Alignment", kMetaFlagSimpleEditor);
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
}

QUARN_IMPLEMENT_SERIALIZE(GUIText)

void GUIText::ResolveFontAndMaterial(Font*& font, Material*& material)
{
    font = m_Font.Dereference();
    material = m_Material.Dereference();
    if (font != nullptr && material == nullptr)
        material = font->m_DefaultMaterial.Dereference();
    // A font whose default material is missing goes on below: it stays the chosen font and borrows
    // only the built-in font's material. A material without a font borrows only the font.
    if (font != nullptr && material != nullptr)
        return;
    LookUpDefaultFont();
    Font* builtin = g_DefaultFont.Dereference();
    // Without a usable built-in font the element's own references stay as they are (a text
    // without a font draws nothing); its own material is not dropped, so that the scripts'
    // material instance stays the element's.
    if (builtin == nullptr)
        return;
    if (font == nullptr)
        font = builtin;
    if (material == nullptr)
        material = builtin->m_DefaultMaterial.Dereference();
}

Material* GUIText::GetMaterial()
{
    Font* font = nullptr;
    Material* material = nullptr;
    ResolveFontAndMaterial(font, material);
    return material;
}

void GUIText::SetMaterial(Material* material)
{
    m_Material = PPtr<Material>(material);
}

TextLayout* GUIText::GetLayout(Font*& font, Material*& material)
{
    ResolveFontAndMaterial(font, material);
    if (m_Text.empty() || font == nullptr)
        return nullptr;
    const Utf16Text text(m_Text.c_str());
    return GetTextLayout(text, font, m_Anchor, m_Alignment, 0.0f, m_TabSize, m_LineSpacing, m_RichText,
                         m_PixelCorrect, m_Color, m_FontSize, m_FontStyle);
}

// The alignment cases make up for where the lines start: for a block 101 wide, centred text adds
// 50.5, or 51 when pixel-correct, and right-aligned text adds 101. The rounding keeps that shift a
// whole number of pixels.
Vector2f GUIText::BlockOffset(const TextLayout& layout) const
{
    const float W = layout.bounds.width, H = layout.bounds.height;
    Vector2f offset = layout.GetBlockOffset(Rectf(0, 0, -W, 2 * H));
    // The anchor point of the block lands at the origin whatever the line alignment.
    if (m_Alignment == 1)
        offset.x += m_PixelCorrect ? GUIPixelEdge(W / 2) : W / 2;
    else if (m_Alignment == 2)
        offset.x += W;
    return offset;
}

void GUIText::DrawOnCamera(const Rectf& cameraRect)
{
    Font* font = nullptr;
    Material* material = nullptr;
    TextLayout* layout = GetLayout(font, material);
    if (layout == nullptr || material == nullptr)
        return;
    const Vector2f offset = BlockOffset(*layout);
    Vector3f scale;
    const Vector3f position = GetGUIElementPosition(*this, &scale);

    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState saved;
    Matrix4x4f view;
    if (m_PixelCorrect)
    {
        LoadPixelMatrix(Rectf(0, 0, cameraRect.width, cameraRect.height), device, true);
        // Rounded after the pixel offset is added: width 800, x 0.5 and offset 10.3 give 410.3,
        // which becomes 410.
        const float px = GUIPixelEdge(cameraRect.width * position.x + m_PixelOffset.x);
        const float py = GUIPixelEdge(cameraRect.height * position.y + m_PixelOffset.y);
        view.SetTranslate(Vector3f(px, py, 0));
        // Layout y runs down and screen y runs up, so y is negated: a layout point (x, y) lands at
        // (px + offset.x + x, py + offset.y - y).
        view.Scale(Vector3f(1, -1, 1));
        view.Translate(Vector3f(offset.x, -offset.y, 0));
    }
    else
    {
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, device);
        const float k = font->m_PixelScale * 0.05f;
        const float sx = scale.x * k, sy = -scale.y * k;
        view.SetTranslate(Vector3f(position.x + sx * offset.x, position.y - sy * offset.y, 0));
        view.Scale(Vector3f(sx, sy, 1));
    }
    device.SetViewMatrix(view);
    device.SetWorldMatrix(Matrix4x4f().SetIdentity());
    // Each pass copies the layout into the dynamic buffer again, since DrawTextLayout does its own
    // filling.
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass))
            DrawTextLayout(*layout, *channels);
}

Rectf GUIText::RectOnCamera(const Rectf& cameraRect)
{
    (void)cameraRect;
    Font* font = nullptr;
    Material* material = nullptr;
    TextLayout* layout = GetLayout(font, material);
    // An empty rectangle contains no point, so a text without a layout is never hit; a missing
    // material makes no difference here.
    if (layout == nullptr)
        return Rectf(0, 0, 0, 0);
    const float W = layout->bounds.width, H = layout->bounds.height;
    const Vector2f offset = BlockOffset(*layout);
    Vector3f scale;
    const Vector3f position = GetGUIElementPosition(*this, &scale);
    Rectf window(0, 0, 0, 0);
    if (CameraManager* manager = GetCameraManagerPtr())
        window = manager->GetWindowRect();
    const float Sw = window.width, Sh = window.height;
    // The glyphs start at the bounds' left edge, which lies left of the block offset's origin for
    // centred (−W/2) and right-aligned (−W) lines.
    const float left = offset.x + layout->bounds.x;
    if (m_PixelCorrect)
    {
        const float px = GUIPixelEdge(Sw * position.x + m_PixelOffset.x);
        const float py = GUIPixelEdge(Sh * position.y + m_PixelOffset.y);
        // py + offset.y is the upper edge, so the height is taken off: 300 with a height of 20
        // gives a rectangle from 280 to 300.
        return Rectf(px + left, py + offset.y - H, W, H);
    }
    const float k = font->m_PixelScale * 0.05f;
    const float sx = scale.x * k, sy = -scale.y * k;
    const float top = (position.y - offset.y * sy) * Sh;
    // Negative for a positive scale.y, as sy is then negative: H 20, sy -0.005 and Sh 600 give
    // -60, and a top of 300 becomes a rectangle starting at 240, 60 high. With a negative scale.y,
    // top is already the lower edge.
    const float h = H * sy * Sh;
    return Rectf((position.x + left * sx) * Sw, h < 0 ? top + h : top, W * sx * Sw, std::fabs(h));
}

void DrawTextLayout(TextLayout& layout, const ChannelAssigns& channels)
{
    // Stamped before the empty test, so a layout with nothing to draw also counts as used.
    layout.lastUsedFrame = GetFontFrameCounter();
    const std::vector<uint16_t>& indices = layout.indices[0];
    if (layout.vertices.empty() || indices.empty())
        return;
    // The vertices are copied as raw bytes, so the struct's size and field order must match what
    // the channel mask asks for.
    static_assert(sizeof(TextLayout::Vertex) == 24, "position, colour bytes, uv: the dynamic buffer's layout");
    const UInt32 mask =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vb = nullptr;
    void* ib = nullptr;
    const UInt32 vertexCount = (UInt32)layout.vertices.size(), indexCount = (UInt32)indices.size();
    if (!vbo.GetChunk(mask, vertexCount, indexCount, kDrawIndexedTriangles, &vb, &ib))
        return;
    std::memcpy(vb, layout.vertices.data(), vertexCount * sizeof(TextLayout::Vertex));
    std::memcpy(ib, indices.data(), indexCount * sizeof(uint16_t));
    vbo.ReleaseChunk(vertexCount, indexCount);
    vbo.DrawChunk(channels);
}
