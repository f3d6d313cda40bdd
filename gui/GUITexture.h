#pragma once

#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Rect.h"
#include "gui/GUIElement.h"

class Material;
class Shader;
class Texture;

// A GUI element drawing a texture into a screen rectangle (class 131): the transform's x and y
// place the rectangle's centre in viewport units, its scale gives the size in viewport units and
// m_PixelInset adds pixels to each edge. Non-zero borders make a nine-slice whose borders keep
// their pixel size. Draws with its own hidden material of "Internal-GUITexture.shader" (texture ×
// vertex colour × 2), made once; its texture property is set again when the texture, the colour
// or the drawn texture's size or mip level changes.
class GUITexture : public GUIElement
{
public:
    QUARN_CLASS_PREAMBLE(GUITexture, GUIElement)

    GUITexture(MemoryLabel label, ObjectCreationMode mode);
    ~GUITexture() override;
    void ResetDefaults() override;
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    QUARN_DECLARE_SERIALIZE(GUITexture)

    void DrawOnCamera(const Rectf& cameraRect) override;
    // Relative to the camera rectangle's corner.
    Rectf RectOnCamera(const Rectf& cameraRect) override;

    // Stores the reference (null: none) and sets the drawing material's texture.
    void SetTexture(Texture* texture);
    Texture* GetTexture() const;
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    // The hidden material the element draws with; null before it has a texture.
    Material* GetDrawMaterial() const;

    int m_LeftBorder = 0, m_RightBorder = 0, m_TopBorder = 0, m_BottomBorder = 0;
    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color{0.5f, 0.5f, 0.5f, 0.5f};
    Rectf m_PixelInset{0, 0, 0, 0};

private:
    void UpdatePropertySheet();
    void DrawNineSlice(const Rectf& rect);

    PPtr<Material> m_DrawMaterial;
    int m_CachedWidth = 0, m_CachedHeight = 0;
    int m_CachedMipLevel = 0;
};

// The hidden shared material of "Internal-GUITexture.shader" (made once; null when the built-in
// shader is missing).
Material* GetGUITextureMaterial();
// Puts the texture into the material's _MainTex with the scale a padded non-power-of-two texture
// needs ((1, 1) otherwise) and offset (0, 0).
void SetGUITextureMainTex(Material& material, Texture& texture);

// Draws a textured screen rectangle (y down: the texture's bottom goes to the rectangle's bottom
// edge y + height) through the dynamic vertex buffer, with the given material or the GUI texture
// material. source is in texture coordinates; non-zero borders (pixels) make a nine-slice. A null
// texture logs "DrawGUITexture: texture is null" and draws nothing.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& source, int left, int right, int top,
                    int bottom, PackedColorRGBA color, Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int left, int right, int top, int bottom,
                    PackedColorRGBA color, Material* material = nullptr);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, PackedColorRGBA color, Material* material = nullptr);
