/*
 * Keeps a font's glyph records and answers questions about them: presence, rectangles, advance and
 * line height. The records live in m_CharacterRects and are copied into two lookup structures, a
 * direct table for indices 0 to 255 at default size and style, and a sorted array for the other
 * keys. Queries first reduce the character, size and style to a stored key, then search these
 * copies, so code that changes m_CharacterRects must also store the entry or rebuild the lookup.
 * Loading fills the fields first; OnAfterLoad then rescales old data, builds the lookup and, for
 * dynamic fonts, loads the face and resets the texture.
 */
#include "text/fonts/Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "foundation/Log.h"
#include "gfx/material/Material.h"
#include "textures/Texture.h"
#include "player/TimeManager.h"

QUARN_IMPLEMENT_ENGINE_CLASS(Font, &InitializeFontEngine, nullptr, &CleanupFontEngine);

void (*Font::s_FlushLayoutsHook)() = nullptr;
void (*Font::s_TextureRebuiltHook)(Font& font) = nullptr;

namespace
{
const char* kOverridesOnlyDynamic = "Font size and style overrides are only supported for dynamic fonts.";

// Orders by index, then size, then style. Insertion and search in m_SortedGlyphs both rely on this
// one order. Style is compared as unsigned, so a negative style sorts after the positive ones.
bool GlyphKeyLess(const CharacterInfo& a, uint32_t index, int size, int style)
{
    if (a.index != index)
        return a.index < index;
    if (a.size != size)
        return a.size < size;
    return (unsigned)a.style < (unsigned)style;
}
}

int GetFontFrameCounter()
{
    TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the frame reads as 0, so glyphs can still be stamped.
    return time != nullptr ? time->GetFrameCount() : 0;
}

const float* KerningValues::Find(uint16_t first, uint16_t second) const
{
    // The binary search needs pairs sorted by first, then second character. The result points into
    // pairs, so it lasts only until that container changes; null means the pair has no kerning.
    const auto key = std::make_pair(first, second);
    auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                               [](const KerningPair& p, const std::pair<uint16_t, uint16_t>& k) { return p.first < k; });
    if (it != pairs.end() && it->first == key)
        return &it->second;
    return nullptr;
}

Font* CreateFont(const char* name)
{
    Object* object = CreateObjectOfClass(Font::kClassID, 0, kMemFont, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    object->ResetDefaults();
    // Runs after the defaults are set, because it builds the glyph lookup from the object's
    // fields.
    object->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    object->SetName(name);
    return static_cast<Font*>(object);
}

Font::Font(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // The origin must be inserted before m_Cursor is taken, otherwise begin() would be the end
    // iterator and refer to no corner.
    m_Corners.insert(PackPoint{0, 0});
    m_Cursor = m_Corners.begin();
}

Font::~Font()
{
    CloseFaces();
}

void Font::ResetDefaults()
{
    Super::ResetDefaults();
    m_Kerning = 1;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

template <class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    // A dynamic font's glyphs are never taken from (or written to) files.
    if constexpr (TransferFunction::kIsReading)
    {
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
        if (IsDynamic())
            m_CharacterRects.clear();
    }
    else if (IsDynamic())
    {
        // An empty array is still written, so the field keeps its place in the data while the live
        // glyphs stay untouched.
        dynamic_array<CharacterInfo> none;
        transfer.Transfer(none, "m_CharacterRects");
    }
    else
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    transfer.Transfer(m_Texture, "m_Texture", kMetaFlagHideInEditor);
    transfer.Transfer(m_KerningValues, "m_KerningValues", kMetaFlagHideInEditor);
    transfer.Transfer(m_PixelScale, "m_PixelScale", kMetaFlagHideInEditor);
    transfer.Align();
    transfer.Transfer(m_FontData, "m_FontData", kMetaFlagHideInEditor);
    transfer.Align();
    // The size travels as a float and is cut back to an integer on reading, so a stored 12.5 loads
    // as 12.
    float size = (float)m_FontSize;
    transfer.Transfer(size, "m_FontSize", kMetaFlagHideInEditor);
    if constexpr (TransferFunction::kIsReading)
    {
        // A stored size that is not finite or lies past int range reads as 0.
        m_FontSize = (std::isfinite(size) && size > -2147483648.0f && size < 2147483648.0f) ? (int)size : 0;
    }
    transfer.Transfer(m_Ascent, "m_Ascent", kMetaFlagHideInEditor);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", kMetaFlagHideInEditor);
    transfer.Transfer(m_FontNames, "m_FontNames", kMetaFlagHideInEditor);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kMetaFlagHideInEditor);
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
}

QUARN_IMPLEMENT_SERIALIZE(Font)

void Font::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    // A negative scale marks data that still needs converting. With m_PixelScale -64 and a texture
    // 256 pixels wide, s is 0.25: a glyph width of 8 becomes 32 and vert becomes (0, 0, 4, -4).
    // The stored scale is then positive, so a second call does not convert again.
    if (m_PixelScale < 0)
    {
        Texture* texture = m_Texture;
        if (texture == nullptr)
        {
            Material* material = m_DefaultMaterial;
            if (material != nullptr)
            {
                Object* mainTex = material->GetTexture(FastPropertyName("_MainTex"));
                texture = dynamic_cast<Texture*>(mainTex);
            }
        }
        const float s = (texture != nullptr && texture->PixelDataWidth() > 0)
                            ? -m_PixelScale / (float)texture->PixelDataWidth()
                            : 1.0f;
        m_PixelScale = s;
        for (CharacterInfo& info : m_CharacterRects)
        {
            info.vert = Rectf(0, 0, 1.0f / s, -1.0f / s);
            info.width /= s;
        }
        m_LineSpacing /= s;
    }
    // Must follow the rescaling, since the lookup holds copies of the entries.
    RebuildGlyphLookup();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorString("Font does not contain font names!");
            m_FontNames.push_back(EngineString("Arial"));
        }
        LoadFaceFromFontData();
        ResetDynamicTexture();
    }
}

// Case conversion touches ASCII letters only and comes before the offset. With mode 1 and offset
// 32, 'a' (97) becomes 'A' (65) and then index 33. A character below the offset wraps to a huge
// unsigned value, which misses the 256-slot table and goes to the sorted search.
unsigned Font::NormalizeCharacter(unsigned c) const
{
    if (m_ConvertCase == 1 && c >= 'a' && c <= 'z')
        c = c - 'a' + 'A';
    else if (m_ConvertCase == 2 && c >= 'A' && c <= 'Z')
        c = c - 'A' + 'a';
    return c - (unsigned)m_AsciiStartOffset;
}

bool Font::NormalizeSizeStyle(int& size, int& style) const
{
    // Size 0 stands for the font's own size, so for a font of size 16, requests for 16 and for 0
    // share one key.
    if (size == m_FontSize)
        size = 0;
    // A static font logs an error and falls back to its default glyph instead of failing the
    // lookup.
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ErrorString(kOverridesOnlyDynamic);
        size = 0;
        style = 0;
    }
    return true;
}

const CharacterInfo* Font::FindEntry(unsigned index, int size, int style) const
{
    // This branch never returns null, even for a slot no glyph has filled, so callers that need to
    // know whether the glyph exists must test further, as HasGlyph does. Pointers from the sorted
    // array stop being valid once a glyph is inserted.
    if (index <= 255 && size == 0 && style == 0)
        return &m_GlyphTable[index];
    auto it = std::lower_bound(m_SortedGlyphs.begin(), m_SortedGlyphs.end(), 0,
                               [&](const CharacterInfo& a, int) { return GlyphKeyLess(a, index, size, style); });
    if (it != m_SortedGlyphs.end() && it->index == index && it->size == size && it->style == style)
        return &*it;
    return nullptr;
}

CharacterInfo* Font::FindEntry(unsigned index, int size, int style)
{
    return const_cast<CharacterInfo*>(static_cast<const Font*>(this)->FindEntry(index, size, style));
}

void Font::GetGlyphRects(unsigned character, int size, int style, Rectf& vert, Rectf& uv, bool& flipped) const
{
    NormalizeSizeStyle(size, style);
    const CharacterInfo* entry = FindEntry(NormalizeCharacter(character), size, style);
    if (entry == nullptr)
    {
        vert = Rectf(0, 0, 0, 0);
        uv = Rectf(0, 0, 0, 0);
        flipped = false;
        return;
    }
    vert = entry->vert;
    uv = entry->uv;
    flipped = entry->flipped;
}

bool Font::HasGlyph(unsigned character, int size, int style)
{
    NormalizeSizeStyle(size, style);
    const unsigned index = NormalizeCharacter(character);
    CharacterInfo* entry = FindEntry(index, size, style);
    if (entry == nullptr)
        return false;
    // An unfilled table slot is recognised by its zero width. A zero-width glyph in the sorted
    // array still counts as present.
    if (index <= 255 && size == 0 && style == 0 && entry->width == 0)
        return false;
    // Stamps the lookup copy; the matching record in m_CharacterRects keeps its own frame.
    entry->lastUsedFrame = GetFontFrameCounter();
    return true;
}

bool Font::IsGlyphAvailable(unsigned character, int size, int style)
{
    // Dynamic fonts answer without consulting the lookup, rejecting just the control characters
    // below space.
    if (IsDynamic())
        return character >= 32;
    return HasGlyph(character, size, style);
}

float Font::GetAdvance(unsigned character, int size, int style) const
{
    NormalizeSizeStyle(size, style);
    const CharacterInfo* entry = FindEntry(NormalizeCharacter(character), size, style);
    // m_Kerning is a factor on the advance, so its default of 1 leaves the width unchanged. A
    // missing glyph advances by 0.
    return entry != nullptr ? m_Kerning * entry->width : 0.0f;
}

float Font::GetLineHeight(int size) const
{
    // Scales in proportion to the requested size: spacing 20 at font size 16 gives 40 for size 32.
    // A size of 0 means the font's own, and a zero m_FontSize skips the division.
    if (size != 0 && m_FontSize != 0)
        return m_LineSpacing * (float)size / (float)m_FontSize;
    return m_LineSpacing;
}

// On failure info is left untouched. On success it carries the character, size and style as the
// caller passed them, not the reduced key, and a width already multiplied by m_Kerning.
bool Font::GetCharacterInfo(unsigned character, int size, int style, CharacterInfo& info)
{
    if (!HasGlyph(character, size, style))
        return false;
    CharacterInfo out;
    out.index = character;
    GetGlyphRects(character, size, style, out.vert, out.uv, out.flipped);
    out.width = GetAdvance(character, size, style);
    out.size = size;
    out.style = style;
    info = out;
    return true;
}

// Duplicate keys resolve differently: in the direct table the last entry stored wins, while the
// sorted array keeps the first.
void Font::StoreInLookup(const CharacterInfo& entry)
{
    if (entry.index <= 255 && entry.size == 0 && entry.style == 0)
    {
        m_GlyphTable[entry.index] = entry;
        return;
    }
    auto it = std::lower_bound(m_SortedGlyphs.begin(), m_SortedGlyphs.end(), 0, [&](const CharacterInfo& a, int) {
        return GlyphKeyLess(a, entry.index, entry.size, entry.style);
    });
    if (it != m_SortedGlyphs.end() && it->index == entry.index && it->size == entry.size && it->style == entry.style)
        return;
    // Inserting at the lower bound keeps the array sorted, which FindEntry depends on.
    m_SortedGlyphs.insert(it, entry);
}

void Font::RebuildGlyphLookup()
{
    m_SortedGlyphs.clear();
    for (CharacterInfo& slot : m_GlyphTable)
    {
        slot = CharacterInfo();
        slot.index = 0xFFFFFFFFu;
    }
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        // An index of 0xFFFFFFFF means none was assigned, so the entry takes its array position:
        // the fourth gets 3. The value is written back, so later rebuilds keep it.
        if (m_CharacterRects[i].index == 0xFFFFFFFFu)
            m_CharacterRects[i].index = (uint32_t)i;
        StoreInLookup(m_CharacterRects[i]);
    }
}

void Font::AppendGlyph(const Rectf& uv, const Rectf& vert, float advance, unsigned character, bool flipped, int size,
                       int style)
{
    CharacterInfo entry;
    entry.index = character - (unsigned)m_AsciiStartOffset;
    entry.uv = uv;
    entry.vert = vert;
    entry.width = advance;
    // Stores the font's own size as 0, matching NormalizeSizeStyle; otherwise later lookups would
    // miss the glyph.
    entry.size = size == m_FontSize ? 0 : size;
    entry.style = style;
    entry.lastUsedFrame = GetFontFrameCounter();
    entry.flipped = flipped;
    m_CharacterRects.push_back(entry);
    // Adding the single entry here keeps the lookup in step without a full rebuild.
    StoreInLookup(entry);
}

void Font::SetFamilyNames(const std::vector<EngineString>& names)
{
    if (!IsDynamic())
    {
        ErrorString("Font.names can only be set for dynamic fonts.");
        return;
    }
    // Setting the same names again returns early and so keeps the current dynamic texture.
    if (names == m_FontNames)
        return;
    m_FontNames = names;
    ResetDynamicTexture();
}

void Font::SetCharacterRects(const dynamic_array<CharacterInfo>& rects)
{
    // The old records go first, so rects must not refer to m_CharacterRects itself.
    m_CharacterRects.clear();
    for (const CharacterInfo& info : rects)
    {
        CharacterInfo copy = info;
        copy.lastUsedFrame = 0;
        m_CharacterRects.push_back(copy);
    }
    RebuildGlyphLookup();
}
