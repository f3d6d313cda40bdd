/*
 * Draws textures into screen rectangles, whole or as nine-slices, for GUITexture elements and for
 * direct DrawGUITexture calls. Both write vertices that carry the colour into the dynamic vertex
 * buffer and bind the texture through SetGUITextureMainTex; an element uses a material of its own,
 * the free functions the caller's or the shared one. UpdatePropertySheet brings an element's
 * material up to date from the setters, after loading, and from DrawOnCamera when the cached size
 * or mip level no longer fits. Elements work with y up, DrawGUITexture with y down.
 */
#include "gui/GUITexture.h"

#include <algorithm>
#include <cstring>

#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/Log.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/device/VBO.h"
#include "gfx/material/Material.h"
#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/Shader.h"
#include "textures/Texture.h"
#include "textures/Texture2D.h"
#include "player/BuiltinResourceRegistry.h"
#include "render/camera/Camera.h"

namespace
{
PPtr<Material> g_GUITextureMaterial;
PPtr<Shader> g_GUITextureShader;

void ForgetGUITextureMaterial()
{
    g_GUITextureMaterial = PPtr<Material>();
    g_GUITextureShader = PPtr<Shader>();
}

// Position, colour and first texture coordinate, as the dynamic buffer lays them out.
struct GUIVertex
{
    float x, y, z;
    PackedColorRGBA color;
    float u, v;
};
// Three floats, four colour bytes and two floats: 12 + 4 + 8. Padding or a new field would break
// the match with kGUIChannels.
static_assert(sizeof(GUIVertex) == 24, "position, colour bytes, uv");

constexpr UInt32 kGUIChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

// The two triangles of each of the nine cells, row by row, of a 4 × 4 vertex grid.
void WriteNineSliceIndices(UInt16* indices)
{
    // The first vertex of each cell; 3 and 7 are left out because the last column has no cell
    // beside it. The centre cell, 5, gives 5, 9, 6 and 6, 9, 10, and nine cells of six make 54
    // indices.
    static const int kCells[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int k : kCells)
    {
        const UInt16 cell[6] = {(UInt16)k, (UInt16)(k + 4), (UInt16)(k + 1),
                                (UInt16)(k + 1), (UInt16)(k + 4), (UInt16)(k + 5)};
        std::memcpy(indices, cell, sizeof(cell));
        indices += 6;
    }
}

// Rows take y and v, columns x and u, so the order of the caller's ys and vs decides which way up
// the picture is.
void WriteGrid(GUIVertex* vertices, const float* xs, const float* us, const float* ys, const float* vs,
               PackedColorRGBA color)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            vertices[r * 4 + c] = GUIVertex{xs[c], ys[r], 0.0f, color, us[c], vs[r]};
}

int MipLevelOf(const Texture& texture)
{
    return texture.HasMipChain() ? Texture::GetMipSkipLimit() : 0;
}

bool IsPowerOfTwo(int v)
{
    // A power of two has one set bit: 64 & 63 is 0, but 96 & 95 is 64. The first test keeps out
    // zero, which would pass the second.
    return v > 0 && (v & (v - 1)) == 0;
}

PackedColorRGBA ColorToBytes(const ColorRGBAf& c)
{
    // Clamped before the cast so that the result fits a byte; the added 0.5 rounds to nearest,
    // taking 0.5 to 128 and 1 to 255.
    auto byte = [](float v) { return (uint8_t)(int)(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return PackedColorRGBA(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}
}

QUARN_IMPLEMENT_ENGINE_CLASS(GUITexture, nullptr, nullptr, &ForgetGUITextureMaterial);

Material* GetGUITextureMaterial()
{
    Material* material = g_GUITextureMaterial.Dereference();
    if (material != nullptr)
        return material;
    Shader* shader = GetBuiltinResource<Shader>("Internal-GUITexture.shader");
    if (shader == nullptr)
        return nullptr;
    material = Material::CreateMaterial(shader, Material::kEngineHideFlags);
    g_GUITextureMaterial = PPtr<Material>(material);
    g_GUITextureShader = PPtr<Shader>(shader);
    return material;
}

void SetGUITextureMainTex(Material& material, Texture& texture)
{
    static const FastPropertyName kMainTex("_MainTex");
    material.SetTexture(kMainTex, &texture);
    float scaleX = 1.0f, scaleY = 1.0f;
    const int width = texture.PixelDataWidth(), height = texture.PixelDataHeight();
    const bool padded = texture.DimensionCode() == 2 && !(IsPowerOfTwo(width) && IsPowerOfTwo(height)) &&
                        !Texture2D::AllowsNonPowerOfTwo(texture.HasMipChain());
    if (padded)
    {
        // A padded upload: only the data's part of the GPU texture is sampled.
        const int shift = std::min(MipLevelOf(texture), 31);
        // Both sizes are shifted by the skipped mip levels: data 100 wide in a 128 texture with
        // one level skipped gives 50 / 64 = 0.78125. A size shifted down to 0 gives scale 1 and no
        // division by zero.
        const int glWidth = texture.GetGLWidth() >> shift, glHeight = texture.GetGLHeight() >> shift;
        scaleX = glWidth < 1 ? 1.0f : (float)(width >> shift) / (float)glWidth;
        scaleY = glHeight < 1 ? 1.0f : (float)(height >> shift) / (float)glHeight;
        scaleX *= texture.GetUVScaleX();
        scaleY *= texture.GetUVScaleY();
    }
    // Written even when it is (1, 1), because the material may still hold the scale of a padded
    // texture set before.
    material.SetTextureScale(kMainTex, scaleX, scaleY);
    material.SetTextureOffset(kMainTex, 0.0f, 0.0f);
}

GUITexture::GUITexture(MemoryLabel label, ObjectCreationMode mode) : GUIElement(label, mode)
{
    m_CachedMipLevel = Texture::GetMipSkipLimit();
}

GUITexture::~GUITexture()
{
    // The element owns this material, so it must not outlive the element.
    if (Material* material = m_DrawMaterial.Dereference())
        DeleteObject(material);
}

void GUITexture::ResetDefaults()
{
    Super::ResetDefaults();
    m_Color = ColorRGBAf{0.5f, 0.5f, 0.5f, 0.5f};
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_PixelInset = Rectf(0, 0, 0, 0);
}

template <class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", kMetaFlagSimpleEditor);
    transfer.Transfer(m_Color, "m_Color", kMetaFlagSimpleEditor);
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

QUARN_IMPLEMENT_SERIALIZE(GUITexture)

void GUITexture::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    // Loading fills m_Texture without going through SetTexture, so the material gets the texture
    // here. The cached size is not touched; the first draw notices a difference and updates it.
    UpdatePropertySheet();
}

Texture* GUITexture::GetTexture() const
{
    return m_Texture.Dereference();
}

Material* GUITexture::GetDrawMaterial() const
{
    return m_DrawMaterial.Dereference();
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = PPtr<Texture>(texture);
    if (texture != nullptr)
    {
        m_CachedWidth = texture->PixelDataWidth();
        m_CachedHeight = texture->PixelDataHeight();
        m_CachedMipLevel = MipLevelOf(*texture);
    }
    else
        m_CachedMipLevel = Texture::GetMipSkipLimit();
    UpdatePropertySheet();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    // Reaches the screen through the vertices DrawNineSlice writes, not through the material.
    m_Color = color;
    UpdatePropertySheet();
}

void GUITexture::UpdatePropertySheet()
{
    Material* shared = GetGUITextureMaterial();
    Texture* texture = m_Texture.Dereference();
    if (texture == nullptr || shared == nullptr)
        return;
    // The element's material is made once and its texture property set again: a colour tween
    // sets the colour every frame.
    Material* material = m_DrawMaterial.Dereference();
    if (material == nullptr)
    {
        // Only the shader comes from the shared material; a separate instance keeps elements with
        // different textures from overwriting each other's _MainTex.
        material = Material::CreateMaterial(shared->GetShader(), Material::kEngineHideFlags);
        m_DrawMaterial = PPtr<Material>(material);
    }
    if (material != nullptr)
        SetGUITextureMainTex(*material, *texture);
}

Rectf GUITexture::RectOnCamera(const Rectf& cameraRect)
{
    Vector3f scale;
    const Vector3f position = GetGUIElementPosition(*this, &scale);
    const float w = cameraRect.width, h = cameraRect.height;
    Rectf r;
    // The inset's x moves both edges, its width only the right one. With a camera 800 wide, x 0.5,
    // scale 0.25 and an inset of x 10 and width 20, the left edge is 310 and the right 530. With
    // scale 0 the inset alone gives the size.
    r.x = m_PixelInset.x + w * (position.x - scale.x * 0.5f);
    r.width = w * (position.x + scale.x * 0.5f) + m_PixelInset.x + m_PixelInset.width - r.x;
    r.y = m_PixelInset.y + h * (position.y - scale.y * 0.5f);
    r.height = h * (position.y + scale.y * 0.5f) + m_PixelInset.y + m_PixelInset.height - r.y;
    return r;
}

void GUITexture::DrawOnCamera(const Rectf& cameraRect)
{
    Texture* texture = m_Texture.Dereference();
    if (texture == nullptr)
        return;
    // The padded scale depends on the texture's size and mip level, which can change without a
    // call to SetTexture; a missing material is also made here.
    if (texture->PixelDataWidth() != m_CachedWidth || texture->PixelDataHeight() != m_CachedHeight ||
        MipLevelOf(*texture) != m_CachedMipLevel || m_DrawMaterial.Dereference() == nullptr)
    {
        m_CachedWidth = texture->PixelDataWidth();
        m_CachedHeight = texture->PixelDataHeight();
        m_CachedMipLevel = MipLevelOf(*texture);
        UpdatePropertySheet();
    }
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState saved;
    LoadPixelMatrix(Rectf(0, 0, cameraRect.width, cameraRect.height), device, true);
    device.SetWorldMatrix(Matrix4x4f().SetIdentity());
    DrawNineSlice(RectOnCamera(cameraRect));
}

void GUITexture::DrawNineSlice(const Rectf& rect)
{
    Texture* texture = m_Texture.Dereference();
    Material* material = m_DrawMaterial.Dereference();
    if (texture == nullptr || material == nullptr)
        return;
    const PackedColorRGBA color = ColorToBytes(m_Color);
    // The edges are rounded, not the width, so rectangles that meet at an edge still meet after
    // rounding: x 10.4 and width 20.3 give the edges 10 and 31.
    const float x0 = GUIPixelEdge(rect.x), x1 = GUIPixelEdge(rect.x + rect.width);
    const float y0 = GUIPixelEdge(rect.y), y1 = GUIPixelEdge(rect.y + rect.height);
    const float tw = (float)texture->PixelDataWidth(), th = (float)texture->PixelDataHeight();
    const float L = (float)m_LeftBorder, R = (float)m_RightBorder, T = (float)m_TopBorder, B = (float)m_BottomBorder;
    // Borders keep one pixel per texel and the middle stretches: edges 100 and 300, borders 10 and
    // a texture 64 wide give xs 100, 110, 290, 300 and us 0, 0.15625, 0.84375, 1. Zero borders
    // leave the outer cells without area, so the same grid draws a plain quad.
    const float xs[4] = {x0, x0 + L, x1 - R, x1};
    const float us[4] = {0.0f, L / tw, 1.0f - R / tw, 1.0f};
    // With y up, the bottom border and v = 0 belong to the lower edge y0.
    const float ys[4] = {y0, y0 + B, y1 - T, y1};
    const float vs[4] = {0.0f, B / th, 1.0f - T / th, 1.0f};

    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vb = nullptr;
    void* ib = nullptr;
    if (!vbo.GetChunk(kGUIChannels, 16, 54, kDrawIndexedTriangles, &vb, &ib))
        return;
    WriteGrid(static_cast<GUIVertex*>(vb), xs, us, ys, vs, color);
    WriteNineSliceIndices(static_cast<UInt16*>(ib));
    vbo.ReleaseChunk(16, 54);
    // The chunk is filled once and drawn again for each pass that SetPass prepares.
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass))
            vbo.DrawChunk(*channels);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& source, int left, int right, int top,
                    int bottom, PackedColorRGBA color, Material* material)
{
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    Material* guiMaterial = GetGUITextureMaterial();
    if (material == nullptr)
        material = guiMaterial;
    if (material == nullptr)
        return;
    const float x0 = GUIPixelEdge(screenRect.x), x1 = GUIPixelEdge(screenRect.x + screenRect.width);
    const float y0 = GUIPixelEdge(screenRect.y), y1 = GUIPixelEdge(screenRect.y + screenRect.height);
    const float uL = source.x, uR = source.x + source.width, vB = source.y, vT = source.y + source.height;
    const float tw = (float)texture->PixelDataWidth(), th = (float)texture->PixelDataHeight();
    const bool sliced = left != 0 || right != 0 || top != 0 || bottom != 0;

    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vb = nullptr;
    void* ib = nullptr;
    const UInt32 vertexCount = sliced ? 16 : 4, indexCount = sliced ? 54 : 6;
    if (!vbo.GetChunk(kGUIChannels, vertexCount, indexCount, kDrawIndexedTriangles, &vb, &ib))
        return;
    auto* vertices = static_cast<GUIVertex*>(vb);
    auto* indices = static_cast<UInt16*>(ib);
    if (sliced)
    {
        // The GUI's y axis points down: the texture's bottom goes to the rectangle's y1 edge.
        const float xs[4] = {x0, x0 + left, x1 - right, x1};
        // Borders are divided by the full texture size, not by the source part: source x 0.5, left
        // 8 and a texture 64 wide give a second u of 0.625.
        const float us[4] = {uL, uL + left / tw, uR - right / tw, uR};
        // For y 10, height 50, bottom 5 and top 8 this runs 60, 55, 18, 10 while v rises from vB
        // to vT.
        const float ys[4] = {y1, y1 - bottom, y0 + top, y0};
        const float vs[4] = {vB, vB + bottom / th, vT - top / th, vT};
        WriteGrid(vertices, xs, us, ys, vs, color);
        WriteNineSliceIndices(indices);
    }
    else
    {
        vertices[0] = GUIVertex{x0, y1, 0.0f, color, uL, vB};
        vertices[1] = GUIVertex{x1, y1, 0.0f, color, uR, vB};
        vertices[2] = GUIVertex{x0, y0, 0.0f, color, uL, vT};
        vertices[3] = GUIVertex{x1, y0, 0.0f, color, uR, vT};
        // The same corner order as a grid cell, with rows of two vertices, so both shapes have the
        // same winding.
        const UInt16 quad[6] = {0, 2, 1, 1, 2, 3};
        std::memcpy(indices, quad, sizeof(quad));
    }
    vbo.ReleaseChunk(vertexCount, indexCount);

    material->GetProperties();  // built when missing
    // Must come before SetPass so that the passes use this texture. A caller's own material is
    // changed too and keeps the texture, scale and offset after the draw.
    SetGUITextureMainTex(*material, *texture);
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass))
            vbo.DrawChunk(*channels);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int left, int right, int top, int bottom,
                    PackedColorRGBA color, Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), left, right, top, bottom, color, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, PackedColorRGBA color, Material* material)
{
    // Four zero borders choose the single quad of 4 vertices and 6 indices, here over the whole
    // texture.
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, material);
}
