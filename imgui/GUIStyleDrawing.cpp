// How a style turns a content into pixels and sizes: the look state, the nine-sliced background,
// text and image placed inside the padding, text clipping, text-field decorations, measuring.
#include <algorithm>
#include <cmath>

#include "core/PPtr.h"
#include "foundation/Log.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/material/Material.h"
#include "gfx/shader/FastPropertyName.h"
#include "textures/Texture.h"
#include "textures/Texture2D.h"
#include "imgui/GUIContent.h"
#include "imgui/GUIDrawing.h"
#include "imgui/GUIStyle.h"
#include "imgui/IMGUIState.h"
#include "player/BuiltinResourceRegistry.h"
#include "text/fonts/Font.h"
#include "text/layout/TextLayout.h"

namespace
{
// Instance ID chosen through SetDefaultFont; 0 for none.
int g_DefaultFont = 0;
// The result cached by LoadDefaultGUIFont, which is the last resort in ResolveFont.
int g_BuiltinFont = 0;
// Set once the lookup has run, so a failed first lookup is neither repeated nor logged again.
bool g_BuiltinFontLooked = false;

// Rounds to whole pixels with halves going up, below zero too: 2.5 gives 3 and -2.5 gives -2.
float Snap(float v)
{
    return std::floor(v + 0.5f);
}

ColorRGBAf Mul(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// Halves only the alpha, and works on a copy of the colour.
ColorRGBAf Disabled(ColorRGBAf c, const IMGUIState& state)
{
    if (!state.enabled)
        c.a *= 0.5f;
    return c;
}

// A non-zero ID is not enough: if its texture no longer resolves, the state is treated like one
// without a background.
bool Usable(const GUIStyleState& s)
{
    return s.background != 0 && GUITextureFromID(s.background) != nullptr;
}

// Left and top edges count as inside, right and bottom do not.
bool Contains(const Rectf& r, float x, float y)
{
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// The result is not clamped: a width of 10 with offsets of 8 on both sides becomes -6.
Rectf Inset(const Rectf& r, const RectOffset& o)
{
    return Rectf(r.x + o.left, r.y + o.top, r.width - o.left - o.right, r.height - o.top - o.bottom);
}

// Disjoint rectangles give a size of 0, never a negative one; Draw uses this to detect content
// that is entirely hidden.
Rectf Intersect(const Rectf& a, const Rectf& b)
{
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

// The share of the free space that goes before the content. The column is alignment % 3 and the
// row alignment / 3: alignment 5 gives 1 and 0.5, which is right-aligned and vertically centred.
const float kAlignX[9] = {0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1};
const float kAlignY[9] = {0, 0, 0, 0.5f, 0.5f, 0.5f, 1, 1, 1};

// The fitted image size for an image beside (0), above (1) or instead of (2) the text.
Vector2f FitImage(int position, const Rectf& c, float iw, float ih, float tw, float th)
{
    // Also keeps the divisions below away from zero.
    if (iw <= 0 || ih <= 0)
        return Vector2f(0, 0);
    float k = 1;
    switch (position)
    {
    case 0: k = std::min((c.width - tw) / iw, c.height / ih); break;
    case 1: k = std::min(c.width / iw, (c.height - th) / ih); break;
    case 2: k = std::min(c.width / iw, c.height / ih); break;
    default: return Vector2f(iw, ih);
    }
    // Images shrink to fit but never grow, and text that leaves no room brings the scale to 0. A
    // 64 by 32 image beside text 60 wide in a 92 by 40 box gets min(32/64, 40/32) = 0.5, so 32 by
    // 16.
    k = std::clamp(k, 0.0f, 1.0f);
    return Vector2f(Snap(iw * k), Snap(ih * k));
}

// Where the parts go, in the coordinates of the content box. The total may exceed the box; Draw
// compares the two to decide whether to clip.
struct ContentLayout
{
    Rectf image;
    Rectf text;
    Vector2f total;
};

// Works in two passes: the first sizes image and text as one block, which is then aligned in the
// box, and the second places each part inside the block. Text 40 wide without an image, in a box
// 100 wide at x 0 with alignment 4 and no offset, starts at floor(60 * 0.5 + 0.5) = 30.
ContentLayout LayoutContent(const GUIStyle& style, const Rectf& c, Vector2f imageSize, Vector2f textSize)
{
    ContentLayout out;
    const int position = style.m_ImagePosition;
    const float tw = textSize.x, th = textSize.y;
    Vector2f fitted(0, 0);
    float W = 0, H = 0;
    // Position 0 puts the image left of the text, 1 above it, 2 shows only the image and 3 only
    // the text. Other values leave both parts and the total empty.
    switch (position)
    {
    case 0:
        fitted = FitImage(0, c, imageSize.x, imageSize.y, tw, th);
        W = fitted.x + tw;
        H = std::max(fitted.y, th);
        break;
    case 1:
        fitted = FitImage(1, c, imageSize.x, imageSize.y, tw, th);
        W = std::max(fitted.x, tw);
        H = fitted.y + th;
        break;
    case 2:
        fitted = FitImage(2, c, imageSize.x, imageSize.y, tw, th);
        W = fitted.x;
        H = fitted.y;
        break;
    case 3:
        W = tw;
        H = th;
        break;
    default: break;
    }
    // Guards the table reads; out-of-range values act as upper left, as in LayoutAnchor.
    const int a = style.m_Alignment >= 0 && style.m_Alignment <= 8 ? style.m_Alignment : 0;
    // Snapping the block's corner starts it on a whole pixel. Content larger than the box makes
    // the free space negative, so centred content overhangs both sides equally.
    const float x = std::floor(c.x + (c.width - W) * kAlignX[a] + style.m_ContentOffset.x + 0.5f);
    const float y = std::floor(c.y + (c.height - H) * kAlignY[a] + style.m_ContentOffset.y + 0.5f);
    switch (position)
    {
    case 0:
        if (fitted.x > 0)
            out.image = Rectf(x, y + (H - fitted.y) * 0.5f, fitted.x, fitted.y);
        // With an image present, the text starts one pixel to the right of it.
        if (tw > 0)
            out.text = Rectf(fitted.x > 0 ? x + fitted.x + 1 : x, y + (H - th) * 0.5f, tw, th);
        break;
    case 1:
        if (fitted.x > 0)
            out.image = Rectf(Snap(x + (W - fitted.x) * 0.5f), y, fitted.x, fitted.y);
        if (tw > 0)
            out.text = Rectf(Snap(x + (W - tw) * 0.5f), y + fitted.y, tw, th);
        break;
    case 2:
        if (fitted.x > 0)
            out.image = Rectf(Snap(x + (W - fitted.x) * 0.5f), y, fitted.x, fitted.y);
        break;
    case 3:
        if (tw > 0)
            out.text = Rectf(x, y, tw, th);
        break;
    default: break;
    }
    out.total = Vector2f(W, H);
    return out;
}

// The layout cache takes the style's alignment as the anchor of the text block and derives the
// lines' horizontal alignment from it (alignment 3); values outside 0..8 act as upper left.
int LayoutAnchor(int alignment)
{
    return alignment >= 0 && alignment <= 8 ? alignment : 0;
}

PackedColorRGBA Pack(const ColorRGBAf& c)
{
    return PackedColorRGBA(c);
}

// Draws a laid-out text at its drawing offset for `r` with the text material.
void PaintText(const Rectf& r, TextLayout& layout)
{
    // If the material, font, device or vertices are missing, the text is left undrawn without a
    // message.
    Material* material = GetGUITextMaterial();
    Font* font = layout.GetFont();
    if (material == nullptr || font == nullptr || !IsGfxDeviceCreated() || layout.vertices.empty())
        return;
    // The font's own texture takes precedence; the one on its default material is the fallback.
    Texture* texture = font->m_Texture.Dereference();
    if (texture == nullptr)
        if (Material* fontMaterial = font->m_DefaultMaterial.Dereference())
            texture = static_cast<Texture*>(fontMaterial->GetTexture(FastPropertyName("_MainTex")));
    if (texture == nullptr)
        return;
    // The text colour was handed to GetTextLayout and comes back in the vertices, so the
    // material's tint stays white.
    material->SetColor(FastPropertyName("_Color"), ColorRGBAf(1, 1, 1, 1));
    material->SetTexture(FastPropertyName("_MainTex"), texture);
    // Vertex positions are relative to the layout block; adding this offset moves them into r.
    const Vector2f offset = layout.GetBlockOffset(r);
    GfxDevice& device = GetGfxDevice();
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        material->SetPass(pass);
        device.ImmediateBegin(kPrimitiveTriangles);
        // The sub-meshes all draw with the one texture set above.
        for (int sub = 0; sub < layout.subMeshCount && sub < TextLayout::kMaxMaterials; ++sub)
            for (uint16_t index : layout.indices[sub])
            {
                // Keeps a bad index from reading past the vertex array.
                if (index >= layout.vertices.size())
                    continue;
                const TextLayout::Vertex& v = layout.vertices[index];
                const float x = v.position.x + offset.x, y = v.position.y + offset.y;
                // Uses the rectangle given to the latest LoadClipTextureRect call, so that call
                // must precede the painting.
                const Vector2f c = GUIClipTexCoord(x, y);
                device.ImmediateColor(v.color.r / 255.0f, v.color.g / 255.0f, v.color.b / 255.0f, v.color.a / 255.0f);
                device.ImmediateTexCoord(0, v.uv.x, v.uv.y, 0);
                device.ImmediateTexCoord(1, c.x, c.y, 0);
                device.ImmediateVertex(x, y, 0);
            }
        device.ImmediateEnd();
    }
}

// Tints the white texture, with zero borders and so at most one quad per pass. A zero or negative
// size draws nothing, which the selection code below relies on.
void DrawFilledRect(const Rectf& r, const ColorRGBAf& color)
{
    DrawClippedGUITexture(r, GetGUIWhiteTexture(), Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, GetGUIBlendMaterial());
}

Font* FontFromID(int id)
{
    return id != 0 ? PPtr<Font>(id).Dereference() : nullptr;
}

// Returns the cached font while its ID resolves. A first lookup that failed is final, but a font
// that was found and has since gone is looked up again.
Font* LoadDefaultGUIFont()
{
    if (Font* font = FontFromID(g_BuiltinFont))
        return font;
    if (g_BuiltinFontLooked && g_BuiltinFont == 0)
        return nullptr;
    g_BuiltinFontLooked = true;
    Font* font = GetBuiltinResourceRegistryPtr() != nullptr ? GetBuiltinResource<Font>("Arial.ttf") : nullptr;
    if (font == nullptr)
    {
        LogString("Couldn't load default font or font material!");
        return nullptr;
    }
    g_BuiltinFont = font->GetInstanceID();
    return font;
}
}

void GUIStyle::SetDefaultFont(Font* font)
{
    // Without a font the built-in one is the default, or none in a data set built without the
    // engine's default resources: the player's start selects it for every game, and a game that
    // draws no text needs none, so its absence is said only where text is drawn (ResolveFont).
    BuiltinResourceRegistry* registry = GetBuiltinResourceRegistryPtr();
    if (font == nullptr && registry != nullptr && registry->IsAvailable(Font::kClassID, "Arial.ttf"))
        font = GetBuiltinResource<Font>("Arial.ttf");
    g_DefaultFont = font != nullptr ? font->GetInstanceID() : 0;
}

// The IDs are resolved anew on each call, so a font that no longer resolves falls through to the
// next candidate.
Font* GUIStyle::ResolveFont() const
{
    if (Font* font = FontFromID(m_Font))
        return font;
    if (Font* font = FontFromID(g_DefaultFont))
        return font;
    return LoadDefaultGUIFont();
}

// States 0 to 3 are normal, hover, active and focused, and 4 to 7 the same for a control that is
// on. Later tests override earlier ones. A state is judged by its background alone, so a text
// colour on a state without one has no effect, except for state 0. For on and active without hover
// or focus, the result is state 4, or state 0 if 4 has no usable background.
const GUIStyleState& GUIStyle::PickState(bool hover, bool active, bool on, bool keyboardFocus) const
{
    const IMGUIState& state = GetIMGUIState();
    const int base = on ? 4 : 0;
    const GUIStyleState& hoverState = m_States[base + 1];
    const GUIStyleState& activeState = m_States[base + 2];
    const GUIStyleState& focusedState = m_States[base + 3];
    const GUIStyleState* s = hover && Usable(hoverState) ? &hoverState : nullptr;
    // A focused control without a focused background borrows the hover look, even when the pointer
    // is elsewhere.
    if (keyboardFocus)
    {
        if (Usable(focusedState))
            s = &focusedState;
        else if (Usable(hoverState))
            s = &hoverState;
    }
    // Requiring hover as well drops the pressed look while the pointer is dragged off the control.
    if (active && hover && Usable(activeState))
        s = &activeState;
    // Overrides hover, focus and press; for a control that is on, the next test moves the choice
    // to state 4.
    if (!state.enabled)
        s = &m_States[0];
    if (on && (s == nullptr || !Usable(*s) || !state.enabled))
        s = &m_States[4];
    // State 0 is returned even without a background, so callers always get a valid reference and a
    // text colour.
    if (s == nullptr || !Usable(*s))
        s = &m_States[0];
    return *s;
}

// Null also results for a word-wrapped, image-only style. Without word wrap the wrap width stays 0
// and the rectangle has no influence on the layout.
TextLayout* GUIStyle::TextLayoutFor(const Rectf& r, const GUIContent& content, const ColorRGBAf& color) const
{
    if (content.text.Length() == 0)
        return nullptr;
    const Rectf c = Inset(r, m_Padding);
    float wrapWidth = 0;
    if (m_WordWrap)
    {
        if (m_ImagePosition == 2)
            return nullptr;
        wrapWidth = c.width;
        if (m_ImagePosition == 0)
            if (Texture* image = GUITextureFromID(content.image))
            {
                const Vector2f size = GetGUITextureSize(image);
                // The text size is not known yet, so the image is fitted as if it were alone. A 40
                // by 40 image in a 200 by 20 box shrinks to 20 by 20, which leaves 180 for the
                // text.
                wrapWidth -= FitImage(2, c, size.x, size.y, 0, 0).x;
            }
    }
    return GetTextLayout(content.text, ResolveFont(), LayoutAnchor(m_Alignment), 3, wrapWidth, 16, 1, m_RichText, true,
                         Pack(color), m_FontSize, m_FontStyle);
}

// Paints the background, then the text, then the image, narrowing the clip rectangle for the
// content only when it overflows. A non-zero fixed size replaces the rectangle's own size on that
// axis.
void GUIStyle::Draw(const Rectf& r, const GUIContent& content, bool hover, bool active, bool on,
                    bool keyboardFocus) const
{
    IMGUIState& state = GetIMGUIState();
    const float width = m_FixedWidth != 0 ? m_FixedWidth : r.width;
    const float height = m_FixedHeight != 0 ? m_FixedHeight : r.height;
    // Snapping both edges instead of the size keeps neighbours flush: x 0.4 with width 10.3 covers
    // 0 to 11, and the next rectangle, at 10.7, starts at 11.
    const float x0 = Snap(r.x), y0 = Snap(r.y), x1 = Snap(r.x + width), y1 = Snap(r.y + height);
    const Rectf drawn(x0, y0, x1 - x0, y1 - y0);
    const Rectf& clip = state.clipStack.GetVisibleRect();
    // Only the vertical position is tested here; what lies outside to the left or right is left to
    // the clip texture.
    if (y1 < clip.y || y0 > clip.y + clip.height)
        return;
    // Turning hover off here also turns off the active look, which PickState grants only together
    // with hover.
    const GUIStyleState& look = PickState(hover && state.shared->hoverAllowed, active, on, keyboardFocus);

    // Background.
    LoadClipTextureRect(clip);
    if (Texture* background = GUITextureFromID(look.background))
    {
        const ColorRGBAf colour = Disabled(Mul(state.color, state.backgroundColor), state);
        // Overflow enlarges the background alone; the content is still placed in the original
        // rectangle.
        const Rectf grown(drawn.x - m_Overflow.left, drawn.y - m_Overflow.top,
                          drawn.width + m_Overflow.left + m_Overflow.right,
                          drawn.height + m_Overflow.top + m_Overflow.bottom);
        DrawClippedGUITexture(grown, background, Rectf(0, 0, 1, 1), m_Border.left, m_Border.right, m_Border.top,
                             m_Border.bottom, colour, GetGUIBlendMaterial());
    }

    // Content.
    const ColorRGBAf imageColour = Disabled(Mul(state.color, state.contentColor), state);
    const ColorRGBAf textColour = Disabled(Mul(Mul(look.textColor, state.color), state.contentColor), state);
    TextLayout* layout = m_ImagePosition != 2 ? TextLayoutFor(drawn, content, textColour) : nullptr;
    const Vector2f textSize = layout != nullptr ? Vector2f(layout->bounds.width, layout->bounds.height) : Vector2f();
    Texture* image = m_ImagePosition != 3 ? GUITextureFromID(content.image) : nullptr;
    const Vector2f imageSize = GetGUITextureSize(image);
    const Rectf c = Inset(drawn, m_Padding);
    const ContentLayout placed = LayoutContent(*this, c, imageSize, textSize);
    bool clipped = false;
    if (m_TextClipping != 0 && !(placed.total.x <= c.width && placed.total.y <= c.height))
    {
        // The window moves with both offsets but is cut to the visible rectangle, so it cannot
        // reveal anything outside the enclosing clip.
        const Rectf area = Intersect(Rectf(c.x + m_ContentOffset.x + m_ClipOffset.x,
                                           c.y + m_ContentOffset.y + m_ClipOffset.y, c.width, c.height),
                                     clip);
        // The visible rectangle is still the loaded one at this point, so there is nothing to
        // restore.
        if (area.width <= 0 || area.height <= 0)
            return;
        LoadClipTextureRect(area);
        clipped = true;
    }
    if (layout != nullptr && placed.text.width != 0)
        PaintText(placed.text, *layout);
    if (image != nullptr && placed.image.width != 0)
        DrawClippedGUITexture(placed.image, image, Rectf(0, 0, 1, 1), 0, 0, 0, 0, imageColour, GetGUIBlendMaterial());
    // Otherwise later drawing would inherit the narrowed rectangle.
    if (clipped)
        LoadClipTextureRect(clip);
}

// Derives the look flags from the pointer, the hot control and the keyboard control, then leaves
// the painting to Draw.
void GUIStyle::DrawWithControlID(const Rectf& r, const GUIContent& content, int id, bool on) const
{
    IMGUIState& state = GetIMGUIState();
    const NativeEvent& event = state.GetEvent();
    const bool inside = Contains(r, event.mousePosition[0], event.mousePosition[1]);
    const int hot = state.shared->hotControl;
    bool hover = false;
    const bool underMouse = inside && state.clipStack.IsMouseInside();
    if (underMouse)
    {
        state.mouseUsed = 1;
        // While one control is held, the others under the pointer do not light up.
        hover = hot == id || hot == 0;
    }
    const bool keyboardFocus = id == state.keyboardControl && state.enabled && state.showKeyboardFocus;
    // The clip stack is not consulted here, but PickState shows the active look only with hover,
    // which does consult it.
    const bool active = hot == id && inside && state.enabled;
    Draw(r, content, hover, active, on, keyboardFocus);
    if (content.HasTooltip())
    {
        // A held control keeps its tooltip even when the pointer has left it.
        if (underMouse || active || hot == id)
            state.SetMouseTooltip(content.tooltip);
        if (keyboardFocus)
            state.SetKeyboardTooltip(content.tooltip);
    }
}

// The result includes the content offset and the clip offset. The drawing code below subtracts the
// clip offset again. White is passed because only positions are read from this layout.
Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& r, const GUIContent& content, int index) const
{
    TextLayout* layout = TextLayoutFor(r, content, ColorRGBAf(1, 1, 1, 1));
    if (layout == nullptr)
        return Vector2f(0, 0);
    const Vector2f p = layout->GetCaretPosition(Inset(r, m_Padding), index);
    return Vector2f(p.x + m_ContentOffset.x + m_ClipOffset.x, p.y + m_ContentOffset.y + m_ClipOffset.y);
}

// The reverse of GetCursorPixelPosition: both offsets come off the point before the lookup. With a
// content offset of -30 and no clip offset, a point at x 50 is looked up at 80.
int GUIStyle::GetCursorStringIndex(const Rectf& r, const GUIContent& content, const Vector2f& point) const
{
    TextLayout* layout = TextLayoutFor(r, content, ColorRGBAf(1, 1, 1, 1));
    if (layout == nullptr)
        return 0;
    return layout->GetCharacterIndexAt(Inset(r, m_Padding), point - m_ContentOffset - m_ClipOffset);
}

// Gives 0 when no font resolves; a cursor then has no height and is not drawn.
float GUIStyle::GetLineHeight() const
{
    Font* font = ResolveFont();
    return font != nullptr ? font->GetLineHeight(m_FontSize) : 0.0f;
}

// Loads no clip rectangle of its own, so the cursor is clipped by whichever was loaded last.
void GUIStyle::DrawCursor(const Rectf& r, const GUIContent& content, int index, const ColorRGBAf& cursorColor) const
{
    IMGUIState& state = GetIMGUIState();
    if (!state.enabled)
        return;
    // LayoutContent shifts the painted text by the content offset only, so the clip offset has to
    // come out for the cursor to line up with the glyphs.
    const Vector2f p = GetCursorPixelPosition(r, content, index) - m_ClipOffset;
    DrawFilledRect(Rectf(p.x, p.y, 1, GetLineHeight()), Mul(cursorColor, state.color));
}

// The decorations are painted before the text, so a selection lies beneath the glyphs. They appear
// only when the control has keyboard focus and the GUI is enabled. The content's image is not
// drawn here.
void GUIStyle::DrawWithTextSelection(const Rectf& r, const GUIContent& content, bool hover, bool active, bool on,
                                     bool keyboardFocus, bool drawAsComposition, int first, int last,
                                     const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const
{
    IMGUIState& state = GetIMGUIState();
    const float width = m_FixedWidth != 0 ? m_FixedWidth : r.width;
    const float height = m_FixedHeight != 0 ? m_FixedHeight : r.height;
    const Rectf drawn(Snap(r.x), Snap(r.y), Snap(width), Snap(height));
    const GUIStyleState& look = PickState(hover, active, on, keyboardFocus);
    const Rectf& clip = state.clipStack.GetVisibleRect();
    LoadClipTextureRect(clip);
    if (Texture* background = GUITextureFromID(look.background))
        DrawClippedGUITexture(drawn, background, Rectf(0, 0, 1, 1), m_Border.left, m_Border.right, m_Border.top,
                             m_Border.bottom, Disabled(Mul(state.color, state.backgroundColor), state),
                             GetGUIBlendMaterial());
    if (keyboardFocus && state.enabled)
    {
        const float L = GetLineHeight();
        Rectf c = Inset(drawn, m_Padding);
        // Besides clipping the decorations, the adjusted box supplies the left and right ends of
        // the bars that span several lines.
        if (m_TextClipping != 0)
        {
            c = Intersect(c, clip);
            c.x += m_ContentOffset.x + m_ClipOffset.x;
            c.y += m_ContentOffset.y + m_ClipOffset.y;
            LoadClipTextureRect(c);
        }
        if (drawAsComposition)
        {
            const ColorRGBAf colour = Mul(Mul(look.textColor, state.color), state.contentColor);
            // The underline is 3% of the line height but at least one pixel: a height of 20 gives
            // 1, and 50 gives 1.5.
            const float T = std::max(1.0f, 0.03f * L);
            const Vector2f a = GetCursorPixelPosition(drawn, content, first) - m_ClipOffset;
            const Vector2f b = GetCursorPixelPosition(drawn, content, last) - m_ClipOffset;
            // Draws one bar per line: the first starts at the composition's start, the last stops
            // at its end, and those between span the box. The step is at least 1, so the loop
            // advances even when the line height is 0. The exact comparison with a.y holds on the
            // first pass because top is a copy of it.
            for (float top = a.y; top <= b.y; top += std::ceil(std::max(1.0f, L)))
            {
                const float start = top == a.y ? a.x : c.x;
                const float end = top + std::ceil(std::max(1.0f, L)) > b.y ? b.x : c.x + c.width;
                // The bar's lower edge sits at 95% of the line height: for L 20 and T 1 it covers
                // 18 to 19 below the line's top.
                DrawFilledRect(Rectf(start, top + 0.95f * L - T, end - start + 1, T), colour);
            }
            // Collapses the range, so the branch below draws a cursor at the composition's end
            // instead of a selection.
            first = last;
        }
        if (first == last)
        {
            Vector2f p = GetCursorPixelPosition(drawn, content, first) - m_ClipOffset;
            // After the last character the cursor can land on the right edge, where it would fall
            // outside the control: with the edge at 100, a cursor at 100 moves to 99.
            if (first == content.text.Length() && p.x >= drawn.x + drawn.width)
                p.x -= 1;
            DrawFilledRect(Rectf(p.x, p.y, 1, L), Mul(cursorColor, state.color));
        }
        else
        {
            const ColorRGBAf colour = Mul(selectionColor, state.color);
            // The two indices may come in either order, as in a backward selection; min and max
            // put them in text order.
            const Vector2f s = GetCursorPixelPosition(drawn, content, std::min(first, last)) - m_ClipOffset;
            const Vector2f e = GetCursorPixelPosition(drawn, content, std::max(first, last)) - m_ClipOffset;
            if (s.y == e.y)
                DrawFilledRect(Rectf(s.x, s.y, e.x - s.x + 1, L), colour);
            else
            {
                // A selection over several lines takes up to three bars: from the start to the
                // right edge, the full-width lines between, and from the left edge to the end.
                // With L 20, s.y 0 and e.y 60 the middle bar covers 20 to 60. With e.y 20 its
                // height is 0 and nothing is drawn for it.
                DrawFilledRect(Rectf(s.x, s.y, c.x + c.width - s.x, L), colour);
                DrawFilledRect(Rectf(c.x, s.y + L, c.width, e.y - s.y - L), colour);
                // A selection that ends at the very start of a line would otherwise leave a
                // one-pixel bar there, because of the + 1.
                if (e.x != c.x)
                    DrawFilledRect(Rectf(c.x, e.y, e.x - c.x + 1, L), colour);
            }
        }
        if (m_TextClipping != 0)
            LoadClipTextureRect(clip);
    }
    // The content over the decorations (a fresh pass of the plain drawing without its skip).
    const ColorRGBAf textColour = Disabled(Mul(Mul(look.textColor, state.color), state.contentColor), state);
    TextLayout* layout = m_ImagePosition != 2 ? TextLayoutFor(drawn, content, textColour) : nullptr;
    const Vector2f textSize = layout != nullptr ? Vector2f(layout->bounds.width, layout->bounds.height) : Vector2f();
    const Rectf c = Inset(drawn, m_Padding);
    const ContentLayout placed = LayoutContent(*this, c, Vector2f(), textSize);
    if (layout != nullptr && placed.text.width != 0)
        PaintText(placed.text, *layout);
}

// Measures text and image at their natural size and adds the padding. A non-zero fixed size
// replaces the whole sum on its axis, padding included, and two of them skip the measuring
// altogether.
Vector2f GUIStyle::CalcSize(const GUIContent& content) const
{
    if (m_FixedWidth != 0 && m_FixedHeight != 0)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    Vector2f text(0, 0), image(0, 0);
    bool hasText = false, hasImage = false;
    if (content.text.Length() > 0 && m_ImagePosition != 2)
        if (TextLayout* layout = TextLayoutFor(Rectf(), content, ColorRGBAf(1, 1, 1, 1)))
        {
            text = Vector2f(layout->bounds.width, layout->bounds.height);
            hasText = true;
        }
    if (m_ImagePosition != 3)
        if (Texture* texture = GUITextureFromID(content.image))
        {
            image = GetGUITextureSize(texture);
            hasImage = true;
        }
    Vector2f size(0, 0);
    // With text 50 by 16, an image 32 by 32 and padding of 4 on every side, position 0 ends up as
    // 90 by 40 and position 1 as 58 by 56.
    switch (m_ImagePosition)
    {
    case 0: size = Vector2f(text.x + image.x, std::max(text.y, image.y)); break;
    case 1: size = Vector2f(std::max(text.x, image.x), text.y + image.y); break;
    case 2: size = image; break;
    case 3: size = text; break;
    default: break;
    }
    // Content with neither text nor image still reserves one line, so an empty control keeps its
    // height.
    if (m_ImagePosition != 2 && !hasText && !hasImage)
        size.y = GetLineHeight();
    return Vector2f(m_FixedWidth != 0 ? m_FixedWidth : size.x + m_Padding.left + m_Padding.right,
                    m_FixedHeight != 0 ? m_FixedHeight : size.y + m_Padding.top + m_Padding.bottom);
}

// Lays the text out at the given width, so wrapped text grows taller as the width shrinks. The
// image counts with its full pixel height.
float GUIStyle::CalcHeight(const GUIContent& content, float width) const
{
    if (m_FixedHeight != 0)
        return m_FixedHeight;
    float text = 0, image = 0;
    // The height of 1000 matters only when TextLayoutFor fits an image beside wrapped text; it is
    // ample so that the width, not the height, normally limits that image.
    if (content.text.Length() > 0 && m_ImagePosition != 2)
        if (TextLayout* layout = TextLayoutFor(Rectf(0, 0, width, 1000), content, ColorRGBAf(1, 1, 1, 1)))
            text = layout->bounds.height;
    // An ID without a texture contributes 0, since GetGUITextureSize accepts null.
    if (m_ImagePosition != 3)
        image = GetGUITextureSize(GUITextureFromID(content.image)).y;
    float h = 0;
    switch (m_ImagePosition)
    {
    case 0: h = std::max(text, image); break;
    case 1: h = text + image; break;
    case 2: h = image; break;
    case 3: h = text; break;
    default: break;
    }
    return h + m_Padding.top + m_Padding.bottom;
}

// The maximum is the width without wrapping; the minimum is lower only for a style with word wrap.
// A fixed width makes both equal to it, with no padding added.
void GUIStyle::CalcMinMaxWidth(const GUIContent& content, float* minWidth, float* maxWidth) const
{
    if (m_FixedWidth != 0)
    {
        *minWidth = *maxWidth = m_FixedWidth;
        return;
    }
    float lo = 0, hi = 0;
    if (content.text.Length() > 0 && m_ImagePosition != 2)
    {
        // With a fallback font the size and style are passed as 0, so the style's own values count
        // only together with its own font.
        const bool ownFont = FontFromID(m_Font) != nullptr;
        // Calls GetTextLayout directly with a wrap width of 0, because TextLayoutFor would wrap
        // the text when the style asks for it.
        TextLayout* layout = GetTextLayout(content.text, ResolveFont(), LayoutAnchor(m_Alignment), 3, 0, 16, 1, m_RichText, true,
                                           PackedColorRGBA(255, 255, 255, 255), ownFont ? m_FontSize : 0,
                                           ownFont ? m_FontStyle : 0);
        if (layout != nullptr)
        {
            hi = layout->bounds.width;
            // Wrapping text may be squeezed down to 32, but narrower text is not widened: hi 100
            // gives lo 32, and hi 20 gives lo 20.
            lo = m_WordWrap && hi >= 32 ? 32 : hi;
        }
    }
    if (m_ImagePosition != 3)
        if (Texture* texture = GUITextureFromID(content.image))
        {
            const float w = GetGUITextureSize(texture).x;
            // An image alone replaces the text widths, an image above raises both to at least its
            // own width, and an image beside the text adds to both.
            switch (m_ImagePosition)
            {
            case 2: lo = hi = w; break;
            case 1:
                lo = std::max(lo, w);
                hi = std::max(hi, w);
                break;
            case 0:
                lo += w;
                hi += w;
                break;
            default: break;
            }
        }
    *minWidth = lo + m_Padding.left + m_Padding.right;
    *maxWidth = hi + m_Padding.left + m_Padding.right;
}
