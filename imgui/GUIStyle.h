#pragma once

#include <cstdint>

#include "core/serialize/SerializeTraits.h"
#include "core/serialize/TypeTree.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/EngineString.h"
#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Rect.h"
#include "foundation/math/Vector2.h"

class Font;
class Texture;
struct GUIContent;
class TextLayout;

// The native records behind the managed QuarnEngine.RectOffset, QuarnEngine.GUIStyleState and
// QuarnEngine.GUIStyle (the managed object's first field holds the record's address), their
// serialized form, and the style's drawing and measuring (GUIStyleDrawing.cpp). Scripts
// keep these values in serialized fields and in arrays and lists of them; the managed field walk
// (ManagedFieldTransfer.h) finds the record and runs these walks with the pass's visitor.
//
// The serialized order is fixed and does not follow the member order:
//   RectOffset:    m_Left m_Right m_Top m_Bottom (int each).
//   GUIStyleState: m_Background ("PPtr<Texture2D>"), m_TextColor ("ColorRGBA").
//   GUIStyle:      m_Name (string, aligned), the eight states m_Normal m_Hover m_Active m_Focused
//                  m_OnNormal m_OnHover m_OnActive m_OnFocused, the offsets m_Border m_Margin
//                  m_Padding m_Overflow, m_Font ("PPtr<Font>"), m_FontSize m_FontStyle m_Alignment
//                  (int), m_WordWrap m_RichText (bool, aligned after the pair), m_TextClipping
//                  m_ImagePosition (int), m_ContentOffset ("Vector2f"), m_FixedWidth m_FixedHeight
//                  (float), m_StretchWidth m_StretchHeight (bool, aligned after the pair).
// After its name a style always takes 308 bytes. The clip offset is not serialized.
//
// The walks have no checks of their own: reading past an object's data is caught by the read
// cursor's bounds check. The remap walk visits the nine references (eight backgrounds, the font).

// Hands an instance ID held as a plain int to the visitor as an object reference whose type-tree
// node is typed `typeName` (the referenced engine class need not be linked in).
template <class TransferFunction>
void TransferInstanceIDAsPPtr(TransferFunction& transfer, int32_t& instanceID, const char* name,
                              const char* typeName, uint32_t metaFlags = kNoTransferFlags)
{
    if constexpr (TransferFunction::kIsTypeTree)
    {
        transfer.BeginNode(name, typeName, &instanceID, metaFlags);
        transfer.TransferPPtr(instanceID);
        transfer.EndNode();
    }
    else if constexpr (TransferFunction::kIsRemapping)
    {
        if (metaFlags != 0)
            transfer.PushMetaFlag(metaFlags);
        transfer.TransferPPtr(instanceID);
        if (metaFlags != 0)
            transfer.PopMetaFlag();
    }
    else
    {
        transfer.TransferPPtr(instanceID);
    }
}

struct RectOffset
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    static const char* GetTypeString() { return "RectOffset"; }
    static constexpr size_t kMinByteSize = 16;
    static constexpr bool kMightContainPPtr = false;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(left, "m_Left");
        transfer.Transfer(right, "m_Right");
        transfer.Transfer(top, "m_Top");
        transfer.Transfer(bottom, "m_Bottom");
    }

    bool operator==(const RectOffset& other) const
    {
        return left == other.left && right == other.right && top == other.top && bottom == other.bottom;
    }
};

struct GUIStyleState
{
    int32_t background = 0;   // instance ID of a Texture2D; 0 for none
    ColorRGBAf textColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);

    static const char* GetTypeString() { return "GUIStyleState"; }
    static constexpr size_t kMinByteSize = 24;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferInstanceIDAsPPtr(transfer, background, "m_Background", "PPtr<Texture2D>");
        transfer.Transfer(textColor, "m_TextColor");
    }
};

class GUIStyle
{
public:
    enum { kStateCount = 8 };

    // A default style: empty name, cleared states with text colour alpha 1, zero offsets and
    // sizes, every flag 0 but rich text and stretch width.
    GUIStyle() = default;

    // Member-wise copy of `source` into `target` (name, states, offsets, font, the flags stored as
    // 0 or 1, clipping, image position, content and clip offsets, fixed sizes, font size and style).
    static void Assign(GUIStyle& target, const GUIStyle& source);

    static const char* GetTypeString() { return "GUIStyle"; }
    static constexpr size_t kMinByteSize = 312;

    // The one walk behind the four transfers (type tree, read, write, remap).
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kStateNames[kStateCount] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                                             "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        for (int i = 0; i < kStateCount; ++i)
            transfer.Transfer(m_States[i], kStateNames[i]);
        transfer.Transfer(m_Border, "m_Border");
        transfer.Transfer(m_Margin, "m_Margin");
        transfer.Transfer(m_Padding, "m_Padding");
        transfer.Transfer(m_Overflow, "m_Overflow");
        TransferInstanceIDAsPPtr(transfer, m_Font, "m_Font", "PPtr<Font>");
        transfer.Transfer(m_FontSize, "m_FontSize");
        transfer.Transfer(m_FontStyle, "m_FontStyle");
        transfer.Transfer(m_Alignment, "m_Alignment");
        transfer.Transfer(m_WordWrap, "m_WordWrap");
        transfer.Transfer(m_RichText, "m_RichText");
        transfer.Align();
        transfer.Transfer(m_TextClipping, "m_TextClipping");
        transfer.Transfer(m_ImagePosition, "m_ImagePosition");
        transfer.Transfer(m_ContentOffset, "m_ContentOffset");
        transfer.Transfer(m_FixedWidth, "m_FixedWidth");
        transfer.Transfer(m_FixedHeight, "m_FixedHeight");
        transfer.Transfer(m_StretchWidth, "m_StretchWidth");
        transfer.Transfer(m_StretchHeight, "m_StretchHeight");
        transfer.Align();
    }

    // ----- Drawing and measuring (repaint only for the drawing calls; GUI coordinates of the
    // current clip).
    // The look for these flags, then background and content.
    void Draw(const Rectf& r, const GUIContent& content, bool hover, bool active, bool on, bool keyboardFocus) const;
    // Works out hover, active and keyboard focus for the control, then Draw; sets the tooltips.
    void DrawWithControlID(const Rectf& r, const GUIContent& content, int controlID, bool on) const;
    // A text field's look: background, composition underline, selection or cursor, content.
    void DrawWithTextSelection(const Rectf& r, const GUIContent& content, bool hover, bool active, bool on,
                               bool keyboardFocus, bool drawAsComposition, int first, int last,
                               const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const;
    void DrawCursor(const Rectf& r, const GUIContent& content, int index, const ColorRGBAf& cursorColor) const;
    Vector2f GetCursorPixelPosition(const Rectf& r, const GUIContent& content, int index) const;
    int GetCursorStringIndex(const Rectf& r, const GUIContent& content, const Vector2f& point) const;
    Vector2f CalcSize(const GUIContent& content) const;
    float CalcHeight(const GUIContent& content, float width) const;
    void CalcMinMaxWidth(const GUIContent& content, float* minWidth, float* maxWidth) const;
    float GetLineHeight() const;

    // The state the flags pick (a state is usable when its background resolves).
    const GUIStyleState& PickState(bool hover, bool active, bool on, bool keyboardFocus) const;
    // The style's font, else the default font, else the built-in one; null when none is found.
    Font* ResolveFont() const;
    // The laid-out text for the rectangle (padding removed), or null for no text.
    TextLayout* TextLayoutFor(const Rectf& r, const GUIContent& content, const ColorRGBAf& color) const;

    // The fallback font (null: the built-in "Arial.ttf", or none when it is missing).
    static void SetDefaultFont(Font* font);

    EngineString m_Name;
    GUIStyleState m_States[kStateCount];
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    int32_t m_Font = 0;   // instance ID of a Font; 0 for the built-in font
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset;
    Vector2f m_ClipOffset;
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;
};
