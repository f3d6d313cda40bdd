// The dynamic font's glyph texture: an Alpha8 texture into which glyphs are rasterised on demand and
// packed at corner points of square pages; cleared and refilled with this frame's glyphs when full,
// grown when even those do not fit.
#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/Log.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/image/ImageBuffer.h"
#include "textures/Texture2D.h"
#include "text/fonts/Font.h"

namespace
{
// Above 0 while the layout flush runs, so a request made from inside the flush can tell that it is
// not the outermost.
int g_RebuildDepth = 0;

// 0 and 1 give 1, 128 stays 128 and 129 gives 256. The upper bound ends the loop before the shift
// could wrap to 0.
unsigned NextPowerOfTwo(unsigned v)
{
    unsigned p = 1;
    while (p < v && p < 0x80000000u)
        p <<= 1;
    return p;
}

const char* kTextureFull =
    "Failed to generate dynamic font texture, because all the needed characters do not fit onto a single texture. "
    "Try using less text or a smaller font size.";
}

Texture2D* Font::GetGlyphTexture() const
{
    Texture* texture = m_Texture;
    return dynamic_cast<Texture2D*>(texture);
}

// Drops the glyph records together with the pixels, because their uv areas would point at glyphs
// that are gone. A size above the limit is reported and pulled back to it; the false result is
// what ends the growth in EnsureGlyphsForText.
bool Font::ResetDynamicTexture()
{
    if (!IsDynamic())
        return true;
    m_CharacterRects.clear();
    RebuildGlyphLookup();
    unsigned limit = gGraphicsCaps.maxTextureSize > 0 ? (unsigned)gGraphicsCaps.maxTextureSize : 4096u;
    limit = std::min(limit, 4096u);
    if (m_TexWidth > limit || m_TexHeight > limit)
    {
        ErrorString(kTextureFull);
        m_TexWidth = m_TexHeight = limit;
        return false;
    }
    Texture2D* texture = GetGlyphTexture();
    if (texture == nullptr)
        return false;
    // The glyph texture keeps its pixels: glyphs are written into its image and the whole
    // texture is uploaded once per request.
    texture->SetIsReadable(true);
    if (texture->PixelDataWidth() != (int)m_TexWidth || texture->PixelDataHeight() != (int)m_TexHeight ||
        !texture->IsUploaded())
    {
        if (!texture->InitTexture((int)m_TexWidth, (int)m_TexHeight, kTexFormatAlpha8, 0, 1, 0))
            return false;
        texture->RefreshImageData();
    }
    ImageView view;
    if (texture->GetImageView(view))
    {
        std::vector<uint8_t> zeros((size_t)m_TexWidth * m_TexHeight, 0);
        ImageView source((int)m_TexWidth, (int)m_TexHeight, (int)m_TexWidth, kTexFormatAlpha8, zeros.data());
        BlitImage(view, source, 0);
        texture->RefreshImageData();
    }
    ResetPacker();
    m_PageIndex = 0;
    // A page is at least 8 font sizes wide, rounded up to a power of two and capped at the
    // texture's width. Size 16 gives 128, so a 256 x 256 texture has 4 pages.
    if (m_FontSize > 0)
        m_PageSize = std::min(m_TexWidth, std::max(m_PageSize, NextPowerOfTwo(8u * (unsigned)m_FontSize)));
    return true;
}

// Starts an empty page whose single free corner is its origin. The cursor is set anew because
// clearing the set invalidates it.
void Font::ResetPacker()
{
    m_Corners.clear();
    m_PlacedRects.clear();
    m_Corners.insert(PackPoint{0, 0});
    m_Cursor = m_Corners.begin();
}

// Coordinates are relative to the current page. The comparisons are strict, so rectangles may
// share an edge: one that ends at x = 11 lets the next start at 11.
bool Font::RectFitsInPage(const PackRect& r) const
{
    const int page = (int)m_PageSize;
    if (r.x < 0 || r.y < 0 || r.x + r.width > page || r.y + r.height > page)
        return false;
    for (const PackRect& p : m_PlacedRects)
        if (r.x < p.x + p.width && r.y < p.y + p.height && p.x < r.x + r.width && p.y < r.y + r.height)
            return false;
    return true;
}

void Font::WriteGlyphPixels(const uint8_t* pixels, int x, int y, int w, int h, int pitch)
{
    Texture2D* texture = GetGlyphTexture();
    ImageView view;
    if (texture == nullptr || !texture->GetImageView(view))
        return;
    if (x < 0 || y < 0 || x + w > view.width || y + h > view.height)
        return;
    ImageView dest = ImageView::SubRect(view, x, y, w, h);
    ImageView source(w, h, pitch, kTexFormatAlpha8, (void*)pixels);
    BlitImage(dest, source, 0);
}

// Takes the first corner from the cursor on, in order of x + y, where the glyph with its padding
// and spacing fits. If none does, the search restarts at the first corner, then moves to the next
// page, and gives false after the last one. Earlier pages are not visited again until a reset.
bool Font::PlaceInCurrentPages(const uint8_t* pixels, int w, int h, int pitch, PackRect& placed)
{
    const int S = m_CharacterSpacing, D = m_CharacterPadding;
    for (;;)
    {
        for (auto it = m_Cursor; it != m_Corners.end(); ++it)
        {
            PackRect r{it->x, it->y, w + S + 2 * D, h + S + 2 * D};
            if (!RectFitsInPage(r))
                continue;
            // Closes the gap to the neighbours pixel by pixel, first leftwards, then upwards. A
            // slide ends at coordinate 1 at the latest; only a corner already at 0 yields 0.
            for (;;)
            {
                PackRect left = r;
                left.x -= 1;
                if (left.x < 1 || !RectFitsInPage(left))
                    break;
                r = left;
            }
            for (;;)
            {
                PackRect up = r;
                up.y -= 1;
                if (up.y < 1 || !RectFitsInPage(up))
                    break;
                r = up;
            }
            m_PlacedRects.push_back(r);
            auto next = std::next(it);
            // Copied before the set changes, as the point is looked up again by value below. New
            // corners that sort before it wait until the cursor wraps round.
            const PackPoint nextPoint = next != m_Corners.end() ? *next : PackPoint{-1, -1};
            m_Corners.erase(it);
            // Two corners replace the used one: a rectangle of 11 x 15 at (0, 0) leaves (11, 0)
            // and (0, 15).
            m_Corners.insert(PackPoint{r.x + r.width, r.y});
            m_Corners.insert(PackPoint{r.x, r.y + r.height});
            // The cursor resumes at the point that followed the used one.
            m_Cursor = nextPoint.x < 0 ? m_Corners.end() : m_Corners.lower_bound(nextPoint);
            placed = r;
            return true;
        }
        if (m_Cursor != m_Corners.begin())
        {
            m_Cursor = m_Corners.begin();
            continue;
        }
        const unsigned pages = (m_TexWidth / m_PageSize) * (m_TexHeight / m_PageSize);
        if (m_PageIndex + 1 < pages)
        {
            ++m_PageIndex;
            ResetPacker();
            continue;
        }
        return false;
    }
}

// False means only that no room was left; a character that is blank or not found still gets a
// record. m_DefaultStyle affects the pixels alone: the record keeps the style that was asked for,
// so that a lookup with the same style can match it.
bool Font::PlaceGlyph(unsigned character, int size, int style)
{
    unsigned uw = 0, uh = 0, pitch = 0;
    Rectf vert;
    float advance = 0;
    const uint8_t* pixels = RasterizeGlyph(uw, uh, pitch, vert, advance, character, size, style | (int)m_DefaultStyle);
    int w = (int)uw, h = (int)uh;
    if (pixels == nullptr && w * h != 0)
        w = h = 0, advance = 0;
    bool flipped = false;
    std::vector<uint8_t> temp;
    if (pixels != nullptr && h < w)
    {
        // Wider than tall: stored turned, h wide and w high.
        temp.resize((size_t)w * h);
        // Row r of the turned image is source column w - 1 - r, read from the bottom up: for a
        // glyph 3 wide and 2 high the first pixel comes from column 2, row 1.
        for (int r = 0; r < w; ++r)
            for (int c = 0; c < h; ++c)
                temp[(size_t)r * h + c] = pixels[(size_t)(h - 1 - c) * pitch + (w - 1 - r)];
        std::swap(w, h);
        pitch = (unsigned)w;
        pixels = temp.data();
        flipped = true;
    }
    else if (pixels != nullptr && pitch > (unsigned)w)
    {
        temp.resize((size_t)w * h);
        for (int r = 0; r < h; ++r)
            std::memcpy(&temp[(size_t)r * w], pixels + (size_t)r * pitch, (size_t)w);
        pitch = (unsigned)w;
        pixels = temp.data();
    }
    const int D = m_CharacterPadding;
    // Padding widens the quad on all four sides; y points up and the height is negative. With D =
    // 1, (0, -3, 10, -14) becomes (-1, -2, 12, -16).
    vert.x -= D;
    vert.y += D;
    vert.width += 2 * D;
    vert.height -= 2 * D;
    PackRect r;
    if (!PlaceInCurrentPages(pixels, w, h, (int)pitch, r))
        return false;
    // Pages run left to right, then down. With pages of 128 in a width of 256, page 3 starts at
    // 384 % 256 = 128 across and 128 * (384 / 256) = 128 down.
    const int X = r.x + (int)((m_PageIndex * m_PageSize) % m_TexWidth);
    const int Y = r.y + (int)(m_PageSize * ((m_PageIndex * m_PageSize) / m_TexWidth));
    if (pixels != nullptr && w * h != 0)
        WriteGlyphPixels(pixels, X + D, Y + D, w, h, (int)pitch);
    const float W = (float)m_TexWidth, H = (float)m_TexHeight;
    Rectf uv((float)X / W, (float)(Y + h + 2 * D) / H, (float)(w + 2 * D) / W, -(float)(h + 2 * D) / H);
    AppendGlyph(uv, vert, advance, character, flipped, size, style);
    return true;
}

// Doubles the height first, then the width: 256 x 256, 256 x 512, 512 x 512. The page grows to at
// least 4 times the largest size, so 40 gives 256 if the width allows it. Only the numbers change
// here; ResetDynamicTexture must follow to apply them.
void Font::GrowDynamicTexture(int largestSize)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    m_PageSize = std::min(m_TexWidth, std::max(m_PageSize, NextPowerOfTwo(4u * (unsigned)std::max(largestSize, 0))));
}

bool Font::EnsureGlyphsForText(const uint16_t* text, int length, int size, int style,
                               const std::vector<RichTextTag>* markup)
{
    if (!IsDynamic())
        return true;
    if (GetGlyphTexture() == nullptr && !ResetDynamicTexture())
        return false;
    std::vector<uint16_t> chars(text, text + std::max(length, 0));
    std::vector<int> sizes, glyphStyles;
    bool changed = false, rebuilt = false, failedOnce = false;
    int largest = 0;
    const int frame = GetFontFrameCounter();
    StyleStack styleStack;
    size_t nextTag = 0;
    styleStack.Init(PackedColorRGBA(255, 255, 255, 255), size, style);
    for (size_t i = 0; i < chars.size();)
    {
        bool skipped = false;
        // Adjacent tags are taken in one go, and their own characters are stepped over rather than
        // placed.
        while (markup != nullptr && nextTag < markup->size() && (size_t)(*markup)[nextTag].start <= i)
        {
            const RichTextTag& tag = (*markup)[nextTag++];
            styleStack.ApplyTag(tag);
            i += (size_t)tag.length;
            skipped = true;
        }
        if (skipped)
            continue;
        if (i >= chars.size())
            break;
        int charSize = styleStack.Top().size, charStyle = styleStack.Top().style;
        // After a refill, -1 marks the text itself, which takes its style from the markup; glyphs
        // appended behind it bring their own size and style.
        if (!sizes.empty() && sizes[i] != -1)
        {
            charSize = sizes[i];
            charStyle = glyphStyles[i];
        }
        if (charSize == 0)
            charSize = m_FontSize;
        largest = std::max(largest, charSize);
        const unsigned c = chars[i];
        if (c < 32 || HasGlyph(c, charSize, charStyle))
        {
            ++i;
            continue;
        }
        if (PlaceGlyph(c, charSize, charStyle))
        {
            changed = true;
            ++i;
            continue;
        }
        if (!failedOnce)
        {
            // Refill with the text and every glyph in use this frame.
            failedOnce = true;
            sizes.assign(chars.size(), -1);
            glyphStyles.assign(chars.size(), -1);
            // Collected before the reset empties the records. Later failures need no new list,
            // since this one already holds all that is wanted and only the texture is too small.
            for (const CharacterInfo& info : m_CharacterRects)
                if (info.lastUsedFrame == frame)
                {
                    chars.push_back((uint16_t)(info.index + (unsigned)m_AsciiStartOffset));
                    sizes.push_back(info.size);
                    glyphStyles.push_back(info.style);
                }
        }
        else
            GrowDynamicTexture(largest);
        rebuilt = true;
        if (!ResetDynamicTexture())
            return false;
        // The reset dropped the glyphs placed so far, so the walk begins again with tags and
        // styles rewound to match. It ends because each further failure doubles a side until
        // ResetDynamicTexture refuses.
        i = 0;
        nextTag = 0;
        styleStack.Init(PackedColorRGBA(255, 255, 255, 255), size, style);
    }
    Texture2D* texture = GetGlyphTexture();
    if (changed && texture != nullptr)
        texture->RefreshImageData();
    if (rebuilt)
    {
        ++g_RebuildDepth;
        // A rebuild moves glyphs within the texture, so layouts holding old uv areas must go
        // before scripts are told.
        if (s_FlushLayoutsHook != nullptr)
            s_FlushLayoutsHook();
        --g_RebuildDepth;
        // Scripts hear of it once, for the outermost request (a handler may request characters).
        if (g_RebuildDepth == 0 && s_TextureRebuiltHook != nullptr)
            s_TextureRebuiltHook(*this);
    }
    return true;
}
