#pragma once

#include <cstdint>

#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/EngineString.h"
#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Rect.h"
#include "foundation/math/Vector2.h"
#include "gui/GUIElement.h"

class Font;
class Material;
class TextLayout;

// A GUI element showing one text flat over the camera's image (class 132). The transform's x and
// y are its viewport position; the text is laid out by the shared layout cache and drawn either
// pixel-exact (one texel per pixel, whole-pixel positions, plus m_PixelOffset) or scaled with the
// transform's scale and the font's pixel scale. It keeps no layout: each draw and rectangle query
// looks it up again.
class GUIText : public GUIElement
{
public:
    QUARN_CLASS_PREAMBLE(GUIText, GUIElement)

    GUIText(MemoryLabel label, ObjectCreationMode mode) : GUIElement(label, mode) {}
    void ResetDefaults() override;
    QUARN_DECLARE_SERIALIZE(GUIText)

    void DrawOnCamera(const Rectf& cameraRect) override;
    // In window pixels (the camera manager's window size).
    Rectf RectOnCamera(const Rectf& cameraRect) override;

    // (font, material), either possibly null: the element's own, then the font's default material,
    // then the built-in "Arial.ttf" and its material.
    void ResolveFontAndMaterial(Font*& font, Material*& material);
    Material* GetMaterial();
    void SetMaterial(Material* material);
    void SetText(const char* utf8) { m_Text = utf8 != nullptr ? utf8 : ""; }
    const EngineString& GetText() const { return m_Text; }
    // The layout for the current fields, or null when the text is empty or there is no font.
    TextLayout* GetLayout(Font*& font, Material*& material);

    EngineString m_Text;
    int16_t m_Anchor = 0;
    int16_t m_Alignment = 0;
    Vector2f m_PixelOffset{0, 0};
    float m_LineSpacing = 1;
    float m_TabSize = 4;
    PPtr<Font> m_Font;
    PPtr<Material> m_Material;
    int m_FontSize = 0;
    int m_FontStyle = 0;
    PackedColorRGBA m_Color{255, 255, 255, 255};
    bool m_PixelCorrect = true;
    bool m_RichText = true;

private:
    Vector2f BlockOffset(const TextLayout& layout) const;
};

// Draws index list 0 of the layout with the prepared pass's channels through the dynamic vertex
// buffer and marks the layout used this frame.
class ChannelAssigns;
void DrawTextLayout(TextLayout& layout, const ChannelAssigns& channels);

// Forgets the remembered built-in font (GUIText's class cleanup; tests).
void ForgetGUITextDefaultFont();
