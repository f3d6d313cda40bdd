#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/NamedObject.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/DynamicArray.h"
#include "foundation/EngineString.h"
#include "foundation/math/Rect.h"
#include "text/layout/RichText.h"

class Material;
class Texture;
class Texture2D;
struct FT_FaceRec_;
typedef FT_FaceRec_* FT_Face;

// One glyph: where it lies in the font texture and relative to the pen.
struct CharacterInfo
{
    uint32_t index = 0xFFFFFFFFu;  // character code minus m_AsciiStartOffset
    Rectf uv{0, 0, 0, 0};          // normalised texture area (packed glyphs: y at the far edge, height < 0)
    Rectf vert{0, 0, 0, 0};        // quad relative to the pen: y up from the line's top, height < 0
    float width = 0;               // advance
    int size = 0;                  // 0: the font's own size
    int style = 0;                 // bit 0 bold, bit 1 italic
    int lastUsedFrame = 0;
    bool flipped = false;          // pixels stored turned (wider than tall)

    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(index, "index");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        transfer.Transfer(width, "width");
        transfer.Transfer(flipped, "flipped");
        transfer.Align();
    }
};

// A kerning pair: ((first, second), value), kept in ascending (first, second) order.
typedef std::pair<std::pair<uint16_t, uint16_t>, float> KerningPair;

// The kerning pairs as stored: a "map" in the type tree, an array in memory (read unsorted).
struct KerningValues
{
    dynamic_array<KerningPair> pairs;
    // The pair's value, or null.
    const float* Find(uint16_t first, uint16_t second) const;
};

template <>
struct SerializeTraits<KerningValues>
{
    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction>
    static void Transfer(KerningValues& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data.pairs);
    }
    static constexpr bool kIsBasicType = false;
    static constexpr size_t kMinByteSize = 4;
    static constexpr bool kMightContainPPtr = false;
};

// Integer rectangle and point of the glyph packer.
struct PackRect
{
    int x, y, width, height;
};
struct PackPoint
{
    int x, y;
    bool operator<(const PackPoint& o) const
    {
        const int a = x + y, b = o.x + o.y;
        return a != b ? a < b : x < o.x;
    }
};

// Key of a face: family name (byte-wise order), then style bits.
struct FaceKey
{
    EngineString family;
    int style = 0;
    bool operator<(const FaceKey& o) const
    {
        const int c = family.compare(o.family);
        return c != 0 ? c < 0 : style < o.style;
    }
};

// The asset that turns characters into textured quads: a baked font (glyph rectangles fixed at
// import time against a fixed texture) or a dynamic font (an outline font file or family names,
// rasterised on demand into the font's own Alpha8 texture).
class Font : public NamedObject
{
public:
    QUARN_CLASS_PREAMBLE(Font, NamedObject)
    static constexpr int kDynamicConvertCase = -2;

    Font(MemoryLabel label, ObjectCreationMode mode);
    ~Font() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void ResetDefaults() override;
    QUARN_DECLARE_SERIALIZE(Font)

    bool IsDynamic() const { return m_ConvertCase == kDynamicConvertCase; }

    // ----- Glyph queries (size 0 = the font's own size).
    unsigned NormalizeCharacter(unsigned character) const;
    void GetGlyphRects(unsigned character, int size, int style, Rectf& vert, Rectf& uv, bool& flipped) const;
    bool HasGlyph(unsigned character, int size, int style);
    bool IsGlyphAvailable(unsigned character, int size, int style);
    float GetAdvance(unsigned character, int size, int style) const;
    float GetLineHeight(int size) const;
    // Writes the glyph's record into info (index = the character) and gives true, or gives false
    // and leaves info untouched.
    bool GetCharacterInfo(unsigned character, int size, int style, CharacterInfo& info);

    // ----- Glyph list maintenance.
    void StoreInLookup(const CharacterInfo& entry);
    void RebuildGlyphLookup();
    void AppendGlyph(const Rectf& uv, const Rectf& vert, float advance, unsigned character, bool flipped, int size,
                     int style);
    void SetFamilyNames(const std::vector<EngineString>& names);
    void SetCharacterRects(const dynamic_array<CharacterInfo>& rects);

    // ----- Font engine (FontEngine.cpp).
    void LoadFaceFromFontData();
    // 8-bit coverage pixels owned by the engine (valid until the next call), or null.
    const uint8_t* RasterizeGlyph(unsigned& width, unsigned& height, unsigned& pitch, Rectf& vert, float& advance,
                                  unsigned character, int size, int style);
    FT_Face FindFace(const std::vector<EngineString>& names, const std::vector<PPtr<Font>>& fallbacks, int style,
                     unsigned character);
    FT_Face FindFaceWithGlyph(const FaceKey& key, const std::vector<PPtr<Font>>& fallbacks, unsigned character);
    FT_Face LookUpFace(const FaceKey& key, const std::vector<PPtr<Font>>& fallbacks);
    void CloseFaces();

    // ----- Dynamic packing (FontPacking.cpp).
    bool ResetDynamicTexture();
    bool PlaceGlyph(unsigned character, int size, int style);
    // Makes every character of the text present in the texture, at the sizes and styles the markup
    // (may be null) gives. False only when the texture cannot hold them even at its largest size.
    bool EnsureGlyphsForText(const uint16_t* text, int length, int size, int style,
                             const std::vector<RichTextTag>* markup = nullptr);
    void GrowDynamicTexture(int largestSize);
    void ResetPacker();
    bool RectFitsInPage(const PackRect& r) const;

    // Run after every glyph-texture rebuild: the layout cache's flush, then (once, for the
    // outermost request) the scripts' rebuild callback. Installed at start by the layers above.
    static void (*s_FlushLayoutsHook)();
    static void (*s_TextureRebuiltHook)(Font& font);

    // ----- Fields (public for the engine's text code, the bindings and the data builder).
    KerningValues m_KerningValues;
    float m_Kerning = 1;
    float m_LineSpacing = 0.1f;
    int m_CharacterSpacing = 1;
    int m_CharacterPadding = 0;
    int m_AsciiStartOffset = 0;
    int m_FontSize = 0;
    int m_ConvertCase = 0;
    PPtr<Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    float m_PixelScale = 0.1f;
    dynamic_array<CharacterInfo> m_CharacterRects;
    std::vector<CharacterInfo> m_SortedGlyphs;
    CharacterInfo m_GlyphTable[256];
    dynamic_array<char> m_FontData;
    std::vector<EngineString> m_FontNames;
    std::vector<PPtr<Font>> m_FallbackFonts;
    std::vector<PackRect> m_PlacedRects;
    std::set<PackPoint> m_Corners;
    std::set<PackPoint>::iterator m_Cursor;
    unsigned m_TexWidth = 256;
    unsigned m_TexHeight = 256;
    unsigned m_PageSize = 1;
    unsigned m_PageIndex = 0;
    unsigned m_DefaultStyle = 0;
    float m_Ascent = 0;
    int m_FontRenderingMode = 0;
    std::map<FaceKey, FT_Face> m_Faces;

private:
    const CharacterInfo* FindEntry(unsigned index, int size, int style) const;
    CharacterInfo* FindEntry(unsigned index, int size, int style);
    bool NormalizeSizeStyle(int& size, int& style) const;
    bool PlaceInCurrentPages(const uint8_t* pixels, int w, int h, int pitch, PackRect& placed);
    void WriteGlyphPixels(const uint8_t* pixels, int x, int y, int w, int h, int pitch);
    Texture2D* GetGlyphTexture() const;
};

// The frame counter glyph use is marked with.
int GetFontFrameCounter();

// The engine's FreeType state (class initialise / cleanup of Font).
void InitializeFontEngine();
void CleanupFontEngine();
bool IsFontEngineInitialized();

// FreeType load flags of a font rendering mode.
int RenderingModeToLoadFlags(int mode);

// A font created from code: registered, reset and awake.
Font* CreateFont(const char* name = "");
