/*
 * Turns a string into textured quads and caret positions for a font, and keeps the results for
 * reuse. GetTextLayout returns a matching cached layout or builds one; Build runs a LayoutPass as
 * Prepare, Run, ComputeBounds, each step needing the values left by the one before. Lines are laid
 * out from x 0 with y growing downwards and then shifted for alignment. The target rectangle
 * enters only in the caret and hit-test queries, so one layout serves any rectangle. Flushed
 * layouts move from g_Cache to g_Flushed and are freed later, so pointers already handed out last
 * until the next purge or shutdown.
 */
#include "text/layout/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Object.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/StringUtils.h"
#include "player/BuiltinResourceRegistry.h"
#include "player/PlayerLoop.h"
#include "text/fonts/Font.h"

// ----- Utf16Text

namespace
{
// Tolerant UTF-8 decoding: an invalid byte becomes U+FFFD; code points above U+FFFF become pairs.
int DecodeUtf8(const char* utf8, uint16_t* out)
{
    const auto* s = (const unsigned char*)utf8;
    int n = 0;
    while (*s)
    {
        uint32_t cp;
        int extra;
        if (*s < 0x80)
            cp = *s, extra = 0;
        else if ((*s & 0xE0) == 0xC0)
            cp = *s & 0x1F, extra = 1;
        else if ((*s & 0xF0) == 0xE0)
            cp = *s & 0x0F, extra = 2;
        else if ((*s & 0xF8) == 0xF0)
            cp = *s & 0x07, extra = 3;
        else
        {
            out[n++] = 0xFFFD;
            ++s;
            continue;
        }
        ++s;
        bool ok = true;
        for (int k = 0; k < extra; ++k)
        {
            // The terminating zero fails this test too, so a cut-off sequence never reads past the
            // end. The byte that failed is not consumed and is decoded afresh.
            if ((*s & 0xC0) != 0x80)
            {
                ok = false;
                break;
            }
            cp = (cp << 6) | (*s++ & 0x3F);
        }
        if (!ok)
        {
            out[n++] = 0xFFFD;
            continue;
        }
        if (cp >= 0x10000 && cp <= 0x10FFFF)
        {
            // U+1F600 leaves 0xF600, which gives the pair 0xD83D, 0xDE00.
            cp -= 0x10000;
            out[n++] = (uint16_t)(0xD800 + (cp >> 10));
            out[n++] = (uint16_t)(0xDC00 + (cp & 0x3FF));
        }
        else
            out[n++] = (uint16_t)(cp > 0xFFFF ? 0xFFFD : cp);
    }
    return n;
}
}

Utf16Text::Utf16Text(const char* utf8)
{
    if (utf8 == nullptr || *utf8 == 0)
        return;
    const size_t bytes = strlen(utf8);
    // One unit per byte is enough room: a sequence yields at most as many units as it has bytes,
    // and a surrogate pair comes from four.
    m_Units = (uint16_t*)QUARN_MALLOC(kMemUTF16String, 2 * bytes + 2);
    m_Owns = true;
    m_Length = DecodeUtf8(utf8, m_Units);
}

Utf16Text::Utf16Text(const uint16_t* units, int length)
{
    if (units == nullptr || length <= 0)
        return;
    // The copy has no terminating zero; readers must go by the length.
    m_Units = (uint16_t*)QUARN_MALLOC(kMemUTF16String, (size_t)length * 2);
    memcpy(m_Units, units, (size_t)length * 2);
    m_Length = length;
    m_Owns = true;
}

// Copies the units even when other is only a view, so the copy does not depend on the viewed
// buffer.
Utf16Text::Utf16Text(const Utf16Text& other) : Utf16Text(other.m_Units, other.m_Length) {}

Utf16Text& Utf16Text::operator=(const Utf16Text& other)
{
    // Without this test, assigning a text to itself would free the units before they are copied.
    if (this != &other)
    {
        Free();
        Utf16Text copy(other);
        // After the swap the temporary holds the emptied state, so its destructor frees nothing.
        std::swap(m_Units, copy.m_Units);
        std::swap(m_Length, copy.m_Length);
        std::swap(m_Owns, copy.m_Owns);
    }
    return *this;
}

Utf16Text::~Utf16Text()
{
    Free();
}

// Releases only owned units; a view is just forgotten. The reset makes a second call harmless.
void Utf16Text::Free()
{
    if (m_Owns && m_Units != nullptr)
        QUARN_FREE(kMemUTF16String, m_Units);
    m_Units = nullptr;
    m_Length = 0;
    m_Owns = false;
}

// Borrows the units without copying, so the caller must keep them alive while the view is in use.
// Free has already cleared m_Owns, which keeps the buffer from being released here.
void Utf16Text::View(const uint16_t* units, int length)
{
    Free();
    if (units == nullptr || length <= 0)
        return;
    m_Units = const_cast<uint16_t*>(units);
    m_Length = length;
}

bool Utf16Text::Equals(const Utf16Text& other) const
{
    // The length test comes first and also keeps memcmp away from the null pointers of empty
    // texts.
    return m_Length == other.m_Length &&
           (m_Length == 0 || memcmp(m_Units, other.m_Units, (size_t)m_Length * 2) == 0);
}

// ----- Layout

namespace
{
Font* g_BuiltinFont = nullptr;
// Kept apart from the pointer so that a lookup that found nothing is not repeated.
// ShutdownTextLayouts resets both.
bool g_BuiltinLookedUp = false;

Font* BuiltinFont()
{
    if (!g_BuiltinLookedUp)
    {
        g_BuiltinFont = GetBuiltinResource<Font>("Arial.ttf");
        g_BuiltinLookedUp = true;
    }
    return g_BuiltinFont;
}

// Halves go up for negative values too: 2.5 becomes 3 and -2.5 becomes -2.
float Round(float v)
{
    return std::floor(v + 0.5f);
}

// The working state of one Build. Character i owns vertices 4i to 4i+3 and caret i, so the steps
// can move finished characters by index alone. It holds references to the layout and font and must
// not outlive the call.
struct LayoutPass
{
    TextLayout& layout;
    Font& font;
    std::vector<RichTextTag> tags;
    size_t nextTag = 0;
    const uint16_t* text = nullptr;
    int n = 0;
    // The last glyph's character for kerning, -1 before the first glyph.
    int prev = -1;
    // breakPos is the first character after the latest place the line may break. Equal to
    // lineStart, it means the line has no such place yet.
    int breakPos = 0, lineStart = 0;
    // lineWidth leaves out trailing spaces: they wait in pendingSpace until a glyph follows.
    // spaceStartX is the pen before the latest run of spaces, wordStartX the pen after it.
    float lineHeight = 0, lineWidth = 0, wordWidth = 0, spaceStartX = 0, wordStartX = 0, pendingSpace = 0;
    float widest = 0;
    float penX = 0, penY = 0, penZ = 0, firstLineOffset = 0;
    bool spacePending = false;
    StyleStack styles;

    LayoutPass(TextLayout& l, Font& f) : layout(l), font(f) {}

    float R(float v) const { return layout.pixelCorrect ? Round(v) : v; }

    // Gives a character that draws nothing four vertices at the pen. No indices refer to them, but
    // the slot keeps vertex numbers in step with character numbers.
    void Collapsed(int slot)
    {
        for (int k = 0; k < 4; ++k)
        {
            TextLayout::Vertex& v = layout.vertices[(size_t)slot * 4 + k];
            v.position = Vector3f(penX, penY, penZ);
            v.color = styles.Top().color;
            v.uv = Vector2f(0, 0);
        }
    }

    // The indices are 16 bits wide, so slot 16383 is the last that fits (4 * 16383 + 3 = 65535).
    // Build's cap on the character count has to respect that.
    void AddIndices(int slot, int material)
    {
        const uint16_t b = (uint16_t)(4 * slot);
        std::vector<uint16_t>& list = layout.indices[material];
        const uint16_t quad[6] = {(uint16_t)(b + 1), (uint16_t)(b + 2), b, (uint16_t)(b + 2), (uint16_t)(b + 3), b};
        list.insert(list.end(), quad, quad + 6);
    }

    void Prepare()
    {
        if (layout.richText)
            ParseRichText(text, n, tags);
        // Size 0 stands for the font's own size, both for the layout and in a tag.
        int largest = layout.size != 0 ? layout.size : font.m_FontSize;
        for (RichTextTag& tag : tags)
        {
            if (tag.kind & kTagSize)
                largest = std::max(largest, tag.size != 0 ? tag.size : font.m_FontSize);
            if ((tag.kind & (kTagMaterial | kTagQuad)) && !(tag.kind & kTagClosing))
            {
                // The unsigned comparison rejects negative numbers as well. The tag itself is
                // corrected, because Run later uses its material to pick an index list.
                if ((unsigned)tag.material >= (unsigned)TextLayout::kMaxMaterials)
                {
                    WarningString(FormatString("Only %d materials are allowed per TextMesh.", TextLayout::kMaxMaterials).c_str());
                    tag.material = 0;
                }
                // Material 2 needs three submeshes, even if nothing uses material 1.
                layout.subMeshCount = std::max(layout.subMeshCount, tag.material + 1);
            }
        }
        // Requests the glyphs of the whole text, tag sizes included, before Run reads their
        // rectangles and advances.
        font.EnsureGlyphsForText(text, n, layout.size, layout.style, &tags);
        // A dynamic font with no size of its own has no first-line offset (no division by 0).
        if (font.m_FontSize != 0)
            firstLineOffset = R(((float)largest / (float)font.m_FontSize - 1.0f) * font.m_Ascent);
        // One height serves every line, so a large size anywhere spaces all lines alike. The
        // first-line offset moves the text down to match: font size 16, ascent 15 and largest size
        // 32 give (2 - 1) * 15 = 15.
        lineHeight = R(font.GetLineHeight(largest) * layout.lineSpacing);
        penY = firstLineOffset;
    }

    // Moves quads and carets together, so hit tests agree with what is drawn. Slot n, the end of
    // the text, may be included.
    void ShiftCharacters(int first, int count, float dx, float dy)
    {
        for (int k = first; k < first + count && k <= n; ++k)
        {
            for (int v = 0; v < 4; ++v)
            {
                layout.vertices[(size_t)k * 4 + v].position.x += dx;
                layout.vertices[(size_t)k * 4 + v].position.y += dy;
            }
            layout.carets[k].x += dx;
            layout.carets[k].y += dy;
        }
    }

    // Places a finished line around x 0: a width of 40 ends up at -20 to 20 when centred and at
    // -40 to 0 when right-aligned. GetBlockOffset later adds the matching edge or middle of the
    // rectangle.
    void ShiftLineForAlignment(float width, int first, int count)
    {
        float shift = 0;
        if (layout.alignment == 1)
            shift = R(-width / 2);
        else if (layout.alignment == 2)
            shift = -width;
        if (shift != 0)
            ShiftCharacters(first, count, shift, 0);
    }

    // Handles all tags that are due at i, several in a row if need be, and leaves i on the first
    // character after them. Run then lays that character out in the same step.
    void ApplyTags(int& i)
    {
        while (nextTag < tags.size() && tags[nextTag].start <= i)
        {
            const RichTextTag& tag = tags[nextTag++];
            int end = i + tag.length;
            bool stop = false;
            if (end > n)
                end = n, stop = true;
            // Collapsed before the style changes, so the tag's characters keep the enclosing
            // colour.
            for (int k = i; k < end; ++k)
                Collapsed(k);
            styles.ApplyTag(tag);
            if ((tag.kind & kTagQuad) && !(tag.kind & kTagClosing) && end > 0)
            {
                // The image takes the slot of the tag's last character. The style was applied just
                // before, so the quad's own colour, size and material already count.
                const int slot = end - 1;
                const float A = font.m_Ascent;
                const int S = styles.Top().size != 0 ? styles.Top().size : font.m_FontSize;
                // The image is as tall as the scaled ascent: size 32 with font size 16 and ascent
                // 15 gives 30. A quad of width 2 and height 1 is then 60 wide.
                const float h = font.m_FontSize != 0 ? (float)S / (float)font.m_FontSize * A : A;
                float w = tag.quadHeight != 0 ? h * tag.quadWidth / tag.quadHeight : 0;
                w = R(w);
                const float x = penX, y = penY;
                // The bottom edge sits at the unscaled ascent below the pen, so a larger image
                // grows upwards.
                const Vector3f corners[4] = {{x, y + A - h, penZ}, {x + w, y + A - h, penZ}, {x + w, y + A, penZ},
                                             {x, y + A, penZ}};
                const Vector2f uvs[4] = {{tag.quadX, tag.quadY + tag.quadHeight},
                                         {tag.quadX + tag.quadWidth, tag.quadY + tag.quadHeight},
                                         {tag.quadX + tag.quadWidth, tag.quadY},
                                         {tag.quadX, tag.quadY}};
                for (int v = 0; v < 4; ++v)
                {
                    TextLayout::Vertex& vx = layout.vertices[(size_t)slot * 4 + v];
                    vx.position = corners[v];
                    vx.uv = uvs[v];
                    vx.color = styles.Top().color;
                }
                AddIndices(slot, styles.Top().material);
                penX = x + w;
                lineWidth = penX;
            }
            i = end;
            if (stop)
            {
                nextTag = tags.size();
                break;
            }
        }
    }

    // Places the glyph on the current line first and checks the width afterwards. If it does not
    // fit, the whole word, this glyph included, is moved to the next line.
    void Glyph(int i, uint16_t c)
    {
        const StyleState& st = styles.Top();
        Rectf vert, uv;
        bool flipped = false;
        font.GetGlyphRects(c, st.size, st.style, vert, uv, flipped);
        float advance = font.GetAdvance(c, st.size, st.style);
        if (layout.pixelCorrect)
        {
            advance = Round(advance);
            vert = Rectf(Round(vert.x), Round(vert.y), Round(vert.width), Round(vert.height));
        }
        if (!font.m_KerningValues.pairs.empty() && prev >= 0)
            if (const float* k = font.m_KerningValues.Find((uint16_t)prev, c))
            {
                // Kerning is stored for the font's own size, so a value of -1 at font size 16
                // becomes -2 at layout size 32.
                float value = *k;
                if (layout.size != 0 && font.m_FontSize != 0)
                    value *= (float)layout.size / (float)font.m_FontSize;
                penX += R(value);
            }
        const float x = penX, y = penY;
        Vector3f pos[4] = {{x + vert.x, y - vert.y, penZ},
                           {x + vert.x + vert.width, y - vert.y, penZ},
                           {x + vert.x + vert.width, y - (vert.y + vert.height), penZ},
                           {x + vert.x, y - (vert.y + vert.height), penZ}};
        Vector2f tex[4] = {{uv.x, uv.y + uv.height}, {uv.x + uv.width, uv.y + uv.height}, {uv.x + uv.width, uv.y},
                           {uv.x, uv.y}};
        // Swapping two opposite corners transposes the rectangle, for glyphs whose font entry
        // reports them flipped.
        if (flipped)
            std::swap(tex[0], tex[2]);
        for (int v = 0; v < 4; ++v)
        {
            TextLayout::Vertex& vx = layout.vertices[(size_t)i * 4 + v];
            vx.position = pos[v];
            vx.uv = tex[v];
            vx.color = st.color;
        }
        AddIndices(i, st.material);
        // A wrap width of 0 turns wrapping off. With width 50 and advances of 10, "abc defg"
        // breaks at 'e': the finished line is 30 wide, 'd' and 'e' move left by 40 and down one
        // line, and the pen ends at 20.
        if (layout.wrapWidth != 0 && penX + advance > layout.wrapWidth)
        {
            float finished;
            // Without a break place the word itself is split before this character. Otherwise the
            // finished width stops where the spaces began, so they do not disturb the alignment.
            if (breakPos == lineStart)
            {
                breakPos = i;
                wordWidth = 0;
                spaceStartX = wordStartX = penX;
                finished = penX;
            }
            else
                finished = spaceStartX;
            // Must come before lineStart changes, and covers only characters before the break; the
            // moved word is aligned when its own line ends.
            ShiftLineForAlignment(finished, lineStart, breakPos - lineStart);
            ShiftCharacters(breakPos, i - breakPos + 1, -wordStartX, lineHeight);
            widest = std::max(widest, finished);
            penX -= wordStartX;
            // wordWidth does not include this glyph yet; its advance is added below.
            lineWidth = wordWidth;
            penY += lineHeight;
            lineStart = breakPos;
            wordStartX = 0;
            pendingSpace = 0;
            spacePending = false;
        }
        wordWidth += advance;
        penX += advance;
        lineWidth += advance + pendingSpace;
        pendingSpace = 0;
        spacePending = false;
        prev = c;
    }

    // Only records a possible break. The space moves the pen at once but counts towards the line
    // only if a glyph follows, so spaces alone never cause a wrap.
    void Space(int i)
    {
        Collapsed(i);
        const float d = font.GetAdvance(' ', styles.Top().size, styles.Top().style);
        if (!spacePending)
            spaceStartX = penX;
        spacePending = true;
        pendingSpace += d;
        breakPos = i + 1;
        wordWidth = 0;
        penX += d;
        wordStartX = penX;
    }

    // Goes to the next multiple of the tab size, always beyond the pen: with size 16, a pen at 30
    // goes to 32 and a pen at 32 to 48. A size of 0 or less counts as 1, which avoids dividing by
    // 0.
    void Tab(int i)
    {
        if (!spacePending)
            spaceStartX = penX;
        pendingSpace = 0;
        spacePending = false;
        const float tab = layout.tabSize > 0 ? layout.tabSize : 1;
        const float t = tab * (std::floor(penX / tab) + 1);
        // A stop beyond the wrap width ends the line, and the next one starts at its first tab
        // stop.
        if (layout.wrapWidth != 0 && t > layout.wrapWidth)
        {
            ShiftLineForAlignment(lineWidth, lineStart, i - lineStart);
            widest = std::max(widest, lineWidth);
            penY += lineHeight;
            penX = lineWidth = tab;
            breakPos = lineStart = i + 1;
            widest = std::max(widest, tab);
            Collapsed(i);
        }
        else
        {
            penX = lineWidth = t;
            Collapsed(i);
            breakPos = i + 1;
            wordWidth = 0;
            wordStartX = penX;
        }
    }

    // Slot i is collapsed before the shift, so the line break moves with the line it ends.
    void NewLine(int i)
    {
        Collapsed(i);
        ShiftLineForAlignment(lineWidth, lineStart, i - lineStart + 1);
        penX = 0;
        penY += lineHeight;
        widest = std::max(widest, lineWidth);
        lineWidth = 0;
        pendingSpace = 0;
        spacePending = false;
        breakPos = lineStart = i + 1;
    }

    void Run()
    {
        for (int i = 0; i <= n; ++i)
        {
            ApplyTags(i);
            if (i > n)
                break;
            // An extra line break after the last character aligns and measures the last line.
            // Empty text therefore still has the height of one line.
            const uint16_t c = i < n ? text[i] : 10;
            layout.carets[i] = Vector2f(penX, penY - firstLineOffset);
            if (c == 9)
                Tab(i);
            else if (c == 32)
                Space(i);
            else if (c == 10)
                NewLine(i);
            else
                Glyph(i, c);
        }
    }

    // Run has advanced penY once per line, so two lines of height 19 give 38. The x ranges match
    // the shifts made by ShiftLineForAlignment.
    void ComputeBounds()
    {
        Rectf& b = layout.bounds;
        b.height = penY - firstLineOffset;
        b.y = 0;
        switch (layout.alignment)
        {
        case 0: b.x = 0; b.width = widest; break;
        case 1: b.x = -widest / 2; b.width = widest; break;
        case 2: b.x = -widest; b.width = widest; break;
        default: b.x = 0; b.width = 0; break;
        }
        if (layout.pixelCorrect)
            b = Rectf(Round(b.x), Round(b.y), Round(b.width), Round(b.height));
    }
};
}

// Looks the font up by ID on each call instead of keeping a pointer. An ID that no longer leads to
// a Font gives the built-in one, which may itself be null.
Font* TextLayout::GetFont() const
{
    Object* object = FindObjectInIDMap(fontInstanceID);
    Font* font = dynamic_cast<Font*>(object);
    return font != nullptr ? font : BuiltinFont();
}

void TextLayout::Build()
{
    Font* font = GetFont();
    // Characters beyond the cap are not laid out. The arrays get one slot more than n for the end
    // of the text.
    const int n = std::min(text.Length(), kMaxCharacters);
    vertices.assign((size_t)(n + 1) * 4, Vertex{Vector3f(0, 0, 0), color, Vector2f(0, 0)});
    carets.assign((size_t)n + 1, Vector2f(0, 0));
    for (auto& list : indices)
        list.clear();
    indices[0].reserve((size_t)n * 6);
    subMeshCount = 1;
    bounds = Rectf(0, 0, 0, 0);
    // The layout stays empty but its arrays have their full size, so caret queries still work.
    if (font == nullptr)
        return;
    LayoutPass pass(*this, *font);
    pass.text = text.Units();
    pass.n = n;
    pass.styles.Init(color, size, style);
    pass.Prepare();
    pass.Run();
    pass.ComputeBounds();
}

// Anchors count row by row: 5 is column 2 (right), row 1 (middle). The width is not subtracted,
// because the lines are already aligned around x 0.
Vector2f TextLayout::GetBlockOffset(const Rectf& r) const
{
    const float W = bounds.width, H = bounds.height;
    (void)W;
    float x = 0, y = 0;
    if (anchor < 0 || anchor > 8)
        return Vector2f(0, 0);
    switch (anchor % 3)
    {
    case 0: x = r.x; break;
    case 1: x = r.x + r.width / 2; break;
    default: x = r.x + r.width; break;
    }
    switch (anchor / 3)
    {
    case 0: y = r.y; break;
    // Centres the block: a rectangle from 0 to 50 and a height of 19 give 15.5, or 16 when
    // pixel-correct.
    case 1: y = (r.y + (r.y + r.height) - H) / 2; break;
    default: y = r.y + r.height - H; break;
    }
    if (pixelCorrect)
        x = Round(x), y = Round(y);
    return Vector2f(x, y);
}

// An index equal to the text length is valid and gives the caret behind the last character.
Vector2f TextLayout::GetCaretPosition(const Rectf& r, int index) const
{
    index = std::clamp(index, 0, std::min(text.Length(), kMaxCharacters));
    const Vector2f offset = GetBlockOffset(r);
    const Vector2f caret = index < (int)carets.size() ? carets[(size_t)index] : Vector2f(0, 0);
    return Vector2f(caret.x + offset.x, caret.y + offset.y);
}

// Halves the caret range, first by line and then by x. A caret owns the span between the midpoints
// to its neighbours: with carets at 0, 10 and 20, x 14 belongs to the second.
int TextLayout::GetCharacterIndexAt(const Rectf& r, const Vector2f& point) const
{
    const Vector2f offset = GetBlockOffset(r);
    const float px = point.x - offset.x, py = point.y - offset.y;
    Font* font = GetFont();
    float L = font != nullptr ? font->GetLineHeight(size) : 0;
    if (pixelCorrect)
        L = Round(L);
    int lo = 0, hi = (int)carets.size() - 1;
    while (lo <= hi)
    {
        const int mid = (lo + hi) / 2;
        const Vector2f c = carets[(size_t)mid];
        if (py - L >= c.y)
            lo = mid + 1;
        else if (py < c.y)
            hi = mid - 1;
        else
        {
            const bool hasNext = mid + 1 < (int)carets.size();
            const Vector2f next = hasNext ? carets[(size_t)mid + 1] : c;
            // If the next caret is on another line, a far-off x stands in for it, so points right
            // of the line's last caret still hit it. The first caret of a line gets the same on
            // its left.
            const float nx = next.y == c.y ? next.x : 10000.0f;
            if ((c.x + nx) / 2 < px)
                lo = mid + 1;
            else
            {
                const Vector2f before = mid > 0 ? carets[(size_t)mid - 1] : c;
                const float qx = before.y == c.y ? before.x : -10000.0f;
                if (px >= (c.x + qx) / 2)
                    return mid;
                hi = mid - 1;
            }
        }
    }
    // No caret matched: a point above the text gives 0.
    return std::max(hi, 0);
}

// ----- Cache

namespace
{
// The cache owns its layouts. g_Flushed holds those no longer offered for reuse but not freed yet.
std::vector<TextLayout*> g_Cache;
std::vector<TextLayout*> g_Flushed;

int FrameCount()
{
    return GetFontFrameCounter();
}

// Layouts are built with placement new, so the destructor has to be called by hand before the
// memory goes back under the same label.
void DeleteLayout(TextLayout* layout)
{
    layout->~TextLayout();
    QUARN_FREE(kMemFont, layout);
}
}

// The returned layout belongs to the cache; callers must not hold it across a purge. An alignment
// of 3 is replaced before the search, so it shares entries with the explicit value: anchor 5 gives
// 2.
TextLayout* GetTextLayout(const Utf16Text& text, Font* font, int anchor, int alignment, float wrapWidth,
                          float tabSize, float lineSpacing, bool richText, bool pixelCorrect, PackedColorRGBA color,
                          int size, int style)
{
    if (font == nullptr)
        font = BuiltinFont();
    if (alignment == 3)
    {
        // Alignment from the anchor's column; anchor 9 (any) lays out left.
        alignment = (anchor >= 0 && anchor <= 8) ? anchor % 3 : 0;
    }
    const bool dynamic = font != nullptr && font->IsDynamic();
    // Noted before the values are zeroed. Zeroing them lets all requests for a font that is not
    // dynamic share entries whatever size they ask for.
    const bool overridden = !dynamic && (size != 0 || style != 0);
    if (!dynamic)
        size = style = 0;
    const int fontID = font != nullptr ? font->GetInstanceID() : 0;
    for (TextLayout* layout : g_Cache)
    {
        // The text first: it tells most cached layouts apart.
        if (!layout->text.Equals(text) || layout->fontInstanceID != fontID)
            continue;
        // Anchor 9 accepts a cached layout with any anchor and alignment, so both may differ from
        // what a new layout would get.
        if (anchor != 9 && (layout->anchor != anchor || layout->alignment != alignment))
            continue;
        if (layout->wrapWidth != wrapWidth || layout->tabSize != tabSize || layout->lineSpacing != lineSpacing)
            continue;
        if (layout->size != size || layout->style != style)
            continue;
        if (layout->richText != richText || layout->pixelCorrect != pixelCorrect)
            continue;
        if (layout->color.r != color.r || layout->color.g != color.g || layout->color.b != color.b || layout->color.a != color.a)
            continue;
        layout->lastUsedFrame = FrameCount();
        return layout;
    }
    // Reached only when nothing cached matched, so reusing a layout does not repeat the warning.
    if (overridden)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    void* memory = QUARN_MALLOC(kMemFont, sizeof(TextLayout));
    TextLayout* layout = new (memory) TextLayout();
    layout->fontInstanceID = fontID;
    layout->anchor = anchor == 9 ? 0 : anchor;
    layout->alignment = alignment;
    layout->wrapWidth = wrapWidth;
    layout->tabSize = tabSize;
    layout->lineSpacing = lineSpacing;
    layout->richText = richText;
    layout->pixelCorrect = pixelCorrect;
    layout->color = color;
    layout->size = size;
    layout->style = style;
    // Takes its own copy, so the caller may pass a view of a short-lived buffer.
    layout->text = text;
    layout->lastUsedFrame = 0;
    layout->Build();
    // Added only once built: a flush that happens during Build does not catch the unfinished
    // layout.
    g_Cache.push_back(layout);
    return layout;
}

// Frees what was flushed since the last run, then cached layouts unused for more than five frames:
// one last used in frame 10 stays through 15 and goes at 16.
void TextLayoutCache::PurgeUnused()
{
    for (TextLayout* layout : g_Flushed)
        DeleteLayout(layout);
    g_Flushed.clear();
    const int frame = FrameCount();
    // Runs backwards so that erasing an entry does not shift those still to be visited.
    for (size_t k = g_Cache.size(); k-- > 0;)
        if (frame - g_Cache[k]->lastUsedFrame > 5)
        {
            DeleteLayout(g_Cache[k]);
            g_Cache.erase(g_Cache.begin() + (std::ptrdiff_t)k);
        }
}

// Flushed layouts waiting to be freed are not counted.
int TextLayoutCache::CachedCount()
{
    return (int)g_Cache.size();
}

// Empties the cache without freeing, so a caller still drawing with a layout keeps a valid pointer
// while new requests build afresh.
void FlushTextLayouts()
{
    g_Flushed.insert(g_Flushed.end(), g_Cache.begin(), g_Cache.end());
    g_Cache.clear();
}

void ShutdownTextLayouts()
{
    FlushTextLayouts();
    for (TextLayout* layout : g_Flushed)
        DeleteLayout(layout);
    g_Flushed.clear();
    // Forgets the built-in font so that a later start looks it up again.
    g_BuiltinFont = nullptr;
    g_BuiltinLookedUp = false;
    RemovePlayerLoopStep(PlayerLoopSlot::TextLayoutPurge, &TextLayoutCache::PurgeUnused);
    // Cleared only if it is still this function, so a replacement set by other code stays.
    if (GetPlayerServices().flushTextLayouts == &FlushTextLayouts)
        GetPlayerServices().flushTextLayouts = nullptr;
}

// Lets fonts and the player flush the cache through function pointers, and has the player loop run
// the purge that frees flushed layouts.
void InstallTextLayoutHooks()
{
    Font::s_FlushLayoutsHook = &FlushTextLayouts;
    InstallPlayerLoopStep(PlayerLoopSlot::TextLayoutPurge, "text", &TextLayoutCache::PurgeUnused);
    GetPlayerServices().flushTextLayouts = &FlushTextLayouts;
}
