#pragma once

#include <cstdint>
#include <vector>

#include "foundation/math/ColorRGBA.h"

// Rich-text markup of GUI texts: <b>, <i>, <color=…>, <size=…>, <material=…> and self-contained
// <quad …> images. The tag characters stay in the text; the parsed tags are walked in step with it.
enum RichTextKind
{
    kTagBold = 1,
    kTagItalic = 2,
    kTagColor = 4,
    kTagSize = 8,
    kTagMaterial = 16,
    kTagQuad = 32,
    kTagClosing = 0x8000,
};

// <size=N> in outside text drives raster size and texture growth: values are clamped to this.
constexpr int kMaxRichTextSize = 500;

struct RichTextTag
{
    int start = 0;
    int length = 0;
    int32_t color = -1;  // PackedColorRGBA bytes as an int; -1 opaque white
    int size = 0;
    int material = 0;
    float quadX = 0, quadY = 0, quadWidth = 1, quadHeight = 1;
    int kind = 0;
};

// The tags of the text in text order; empty when the markup does not nest.
void ParseRichText(const uint16_t* text, int length, std::vector<RichTextTag>& tags);
// A colour value: "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or a colour name; white otherwise.
PackedColorRGBA ParseColorValue(const char* value);

struct StyleState
{
    int style = 0;
    PackedColorRGBA color{255, 255, 255, 255};
    int size = 0;
    int material = 0;
};

class StyleStack
{
public:
    void Init(PackedColorRGBA color, int size, int style);
    void ApplyTag(const RichTextTag& tag);
    const StyleState& Top() const { return m_Stack.back(); }

private:
    std::vector<StyleState> m_Stack;
};

inline PackedColorRGBA TagColor(int32_t packed)
{
    const uint32_t v = (uint32_t)packed;
    // The int holds the colour's bytes r, g, b, a in memory order.
    uint8_t bytes[4];
    __builtin_memcpy(bytes, &v, 4);
    return PackedColorRGBA(bytes[0], bytes[1], bytes[2], bytes[3]);
}
