/*
 * Draws rectangles, images and text into a memory buffer of premultiplied RGBA pixels. All drawing
 * ends in Blend, which clips to the canvas and composes one straight-alpha colour over one pixel.
 * Text is decoded a character at a time and looked up in a process-wide cache, which has FreeType
 * render a glyph the first time its size and weight are asked for. Measuring, wrapping and drawing
 * share the cached advances, so lines are broken by the same widths they are drawn with.
 */
#include "platform/app/detail/HostOverlayCanvas.h"

#include <ft2build.h>
#include <freetype/freetype.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/host/image/HostImage.h"

namespace
{
// The system's fonts (Debian's fonts-dejavu-core and fonts-wqy-microhei).
const char* const kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kFallbackFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// One rendered character. The bitmap's upper left corner lies `left` pixels right of the pen and
// `top` pixels above the baseline; coverage holds one byte per pixel in packed rows. A box has a
// size but no coverage, since DrawText outlines it with rectangles.
struct Glyph
{
    int width = 0, height = 0, left = 0, top = 0;
    float advance = 0.0f;
    bool box = false;  // no font has the character
    std::vector<uint8_t> coverage;
};

// The FreeType faces and the glyphs rendered from them. A face that fails to open stays null and
// is passed over, so without any font each character from U+0020 up becomes a box. Map nodes do
// not move, so a reference returned by Get stays valid while later glyphs are added.
struct Fonts
{
    FT_Library library = nullptr;
    FT_Face regular = nullptr, bold = nullptr, fallback = nullptr;
    std::map<std::tuple<bool, int, uint32_t>, Glyph> glyphs;

    Fonts()
    {
        if (FT_Init_FreeType(&library) != 0)
        {
            library = nullptr;
            return;
        }
        regular = Open(kRegularFont);
        bold = Open(kBoldFont);
        fallback = Open(kFallbackFont);
    }
    FT_Face Open(const char* path)
    {
        FT_Face face = nullptr;
        return FT_New_Face(library, path, 0, &face) == 0 ? face : nullptr;
    }

    const Glyph& Get(uint32_t character, int size, bool wantBold)
    {
        const auto key = std::make_tuple(wantBold, size, character);
        auto found = glyphs.find(key);
        if (found != glyphs.end())
            return found->second;
        Glyph glyph;
        if (character < 0x20)
        {
            glyphs[key] = glyph;  // control characters take no room
            return glyphs[key];
        }
        // Bold text tries the regular face before the fallback, so a character the bold face lacks
        // loses its weight before it changes typeface.
        const FT_Face order[3] = {wantBold ? bold : regular, wantBold ? regular : nullptr, fallback};
        bool loaded = false;
        for (FT_Face face : order)
        {
            if (face == nullptr)
                continue;
            // Index 0 means the face lacks the character; treating it as a miss moves on to the
            // next face instead of caching this one's own placeholder. The pixel size is set on
            // each cache miss because all sizes share the same faces.
            const FT_UInt index = FT_Get_Char_Index(face, character);
            if (index == 0 || FT_Set_Pixel_Sizes(face, 0, (FT_UInt)size) != 0 ||
                FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
                continue;
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            // Coverage takes one gray byte per pixel, so other bitmap modes are refused. A glyph
            // without rows, such as a space, passes in any mode and keeps its advance.
            if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows != 0)
                continue;
            glyph.width = (int)bitmap.width;
            glyph.height = (int)bitmap.rows;
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            // FreeType gives the advance in 64ths of a pixel: 640 becomes 10.0.
            glyph.advance = (float)slot->advance.x / 64.0f;
            glyph.coverage.resize((size_t)glyph.width * (size_t)glyph.height);
            // Copied row by row because the bitmap's pitch may include padding, while coverage has
            // none.
            for (int row = 0; row < glyph.height; ++row)
                std::copy(bitmap.buffer + (ptrdiff_t)row * bitmap.pitch,
                          bitmap.buffer + (ptrdiff_t)row * bitmap.pitch + glyph.width,
                          glyph.coverage.begin() + (ptrdiff_t)row * glyph.width);
            loaded = true;
            break;
        }
        if (!loaded)
        {
            // The box stands on the baseline with equal margins: at size 20 it is 10 wide and 14
            // high with a left margin of 1, so it advances 12.
            glyph.box = true;
            glyph.width = std::max(2, (int)std::lround(size * 0.5f));
            glyph.height = std::max(2, (int)std::lround(size * 0.7f));
            glyph.left = std::max(1, (int)std::lround(size * 0.05f));
            glyph.top = glyph.height;
            glyph.advance = (float)glyph.width + 2.0f * (float)glyph.left;
        }
        glyphs[key] = std::move(glyph);
        return glyphs[key];
    }
};

Fonts& TheFonts()
{
    static Fonts fonts;
    return fonts;
}

// The next character of UTF-8 text at `i` (advanced past it); a bad byte is U+FFFD.
uint32_t NextCharacter(const std::string& text, size_t& i)
{
    // At least one byte is consumed on each call, so loops that run to the end of the text finish
    // even on malformed input. Callers keep `i` below the text's size.
    const unsigned char lead = (unsigned char)text[i++];
    if (lead < 0x80)
        return lead;
    int extra = 0;
    uint32_t value = 0;
    if ((lead & 0xE0) == 0xC0)
        extra = 1, value = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
        extra = 2, value = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
        extra = 3, value = lead & 0x07;
    else
        return 0xFFFD;
    // Each continuation byte adds six bits: E4 B8 AD starts with 4, becomes 0x138, then 0x4E2D.
    for (int k = 0; k < extra; ++k)
    {
        // The byte that breaks the sequence is not consumed, so the next call reads it as a lead
        // byte and a plain letter after a cut-off sequence survives.
        if (i >= text.size() || ((unsigned char)text[i] & 0xC0) != 0x80)
            return 0xFFFD;
        value = (value << 6) | ((unsigned char)text[i++] & 0x3F);
    }
    return value;
}

// Tells WrapText which characters may be split from their neighbours without a space. The last
// range takes in full-width forms, so full-width punctuation breaks the same way.
bool IsCJK(uint32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

// Whole sizes keep the glyph cache small: 15.4 and 15 share entries. The minimum of 1 keeps a tiny
// size from becoming zero.
int PixelSize(float size)
{
    return std::max(1, (int)std::lround(size));
}
}

// The buffer's size is computed from m_Width and m_Height, so those must stay declared before
// m_Pixels. A negative size gives an empty canvas, on which Blend rejects every pixel.
HostOverlayCanvas::HostOverlayCanvas(int width, int height)
    : m_Width(std::max(0, width)), m_Height(std::max(0, height)), m_Pixels((size_t)m_Width * (size_t)m_Height * 4, 0)
{
}

void HostOverlayCanvas::Blend(int x, int y, HostOverlayColor color, float coverage)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height || coverage <= 0.0f)
        return;
    // Source-over on premultiplied pixels: the new colour is scaled by its alpha and the old pixel
    // by the rest. White with alpha 128 over opaque black gives 128 in each colour channel and
    // leaves alpha at 255.
    const float alpha = std::min(coverage, 1.0f) * (float)color.a / 255.0f;
    uint8_t* p = &m_Pixels[((size_t)y * (size_t)m_Width + (size_t)x) * 4];
    const float keep = 1.0f - alpha;
    p[0] = (uint8_t)std::lround((float)color.r * alpha + (float)p[0] * keep);
    p[1] = (uint8_t)std::lround((float)color.g * alpha + (float)p[1] * keep);
    p[2] = (uint8_t)std::lround((float)color.b * alpha + (float)p[2] * keep);
    p[3] = (uint8_t)std::lround(255.0f * alpha + (float)p[3] * keep);
}

void HostOverlayCanvas::FillRect(float x, float y, float width, float height, HostOverlayColor color, float radius)
{
    if (width <= 0.0f || height <= 0.0f)
        return;
    // Half the shorter side is the limit, beyond which opposite corners would overlap.
    radius = std::min(radius, std::min(width, height) * 0.5f);
    const int x0 = std::max(0, (int)std::floor(x)), x1 = std::min(m_Width, (int)std::ceil(x + width));
    const int y0 = std::max(0, (int)std::floor(y)), y1 = std::min(m_Height, (int)std::ceil(y + height));
    for (int py = y0; py < y1; ++py)
    {
        // The share of this pixel row that lies inside the rectangle: with y 10.25 and height 2,
        // rows 10, 11 and 12 get 0.75, 1 and 0.25. Columns work the same way, and the two shares
        // multiply.
        const float coverY = std::min((float)py + 1.0f, y + height) - std::max((float)py, y);
        for (int px = x0; px < x1; ++px)
        {
            float coverage = coverY * (std::min((float)px + 1.0f, x + width) - std::max((float)px, x));
            if (radius > 0.0f)
            {
                // Inside a corner's square, the distance to the corner circle's centre decides.
                const float cx = (float)px + 0.5f, cy = (float)py + 0.5f;
                // The point nearest the pixel's centre within the rectangle shrunk by the radius
                // on each side. Only in a corner do both coordinates differ; along the straight
                // edges one matches and the coverage stands.
                const float nearX = cx < x + radius ? x + radius : (cx > x + width - radius ? x + width - radius : cx);
                const float nearY = cy < y + radius ? y + radius : (cy > y + height - radius ? y + height - radius : cy);
                if (nearX != cx && nearY != cy)
                {
                    const float distance = std::hypot(cx - nearX, cy - nearY);
                    // The edge fades over one pixel: a centre exactly `radius` away keeps half its
                    // coverage.
                    coverage *= std::clamp(radius - distance + 0.5f, 0.0f, 1.0f);
                }
            }
            Blend(px, py, color, coverage);
        }
    }
}

void HostOverlayCanvas::DrawImage(const HostImage& image, float x, float y, float width, float height)
{
    const int sw = image.Width(), sh = image.Height();
    if (sw <= 0 || sh <= 0 || width <= 0.0f || height <= 0.0f)
        return;
    const std::vector<uint8_t>& source = image.Pixels();
    const int x0 = std::max(0, (int)std::floor(x)), x1 = std::min(m_Width, (int)std::ceil(x + width));
    const int y0 = std::max(0, (int)std::floor(y)), y1 = std::min(m_Height, (int)std::ceil(y + height));
    const float stepX = (float)sw / width, stepY = (float)sh / height;
    for (int py = y0; py < y1; ++py)
    {
        // The source rows under this canvas row: an image 100 rows high drawn 50 high at y 0 has a
        // step of 2, so row 3 averages source rows 6 and 7.
        const float fy0 = ((float)py - y) * stepY, fy1 = fy0 + stepY;
        const int sy0 = std::clamp((int)std::floor(fy0), 0, sh - 1);
        // At least one source row is always taken, so enlarging repeats rows instead of averaging
        // none.
        const int sy1 = std::clamp((int)std::ceil(fy1), sy0 + 1, sh);
        for (int px = x0; px < x1; ++px)
        {
            const float fx0 = ((float)px - x) * stepX, fx1 = fx0 + stepX;
            const int sx0 = std::clamp((int)std::floor(fx0), 0, sw - 1);
            const int sx1 = std::clamp((int)std::ceil(fx1), sx0 + 1, sw);
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx)
                {
                    const uint8_t* s = &source[((size_t)sy * (size_t)sw + (size_t)sx) * 4];
                    const float alpha = (float)s[3] / 255.0f;
                    // Colours are weighted by alpha, so the hidden colour of transparent pixels
                    // does not bleed into the edges.
                    r += (float)s[0] * alpha, g += (float)s[1] * alpha, b += (float)s[2] * alpha, a += alpha;
                }
            // Colour is divided by the summed alpha, but alpha by the pixel count: one opaque red
            // and one clear pixel give full red with alpha 128. A zero sum is skipped below,
            // before it can be a divisor.
            const float count = (float)((sy1 - sy0) * (sx1 - sx0));
            if (a <= 0.0f)
                continue;
            // Back to straight alpha for Blend.
            const HostOverlayColor c{(uint8_t)std::lround(r / a), (uint8_t)std::lround(g / a), (uint8_t)std::lround(b / a),
                                     (uint8_t)std::lround(255.0f * a / count)};
            Blend(px, py, c, 1.0f);
        }
    }
}

float HostOverlayCanvas::TextWidth(const std::string& utf8, float size, bool bold)
{
    Fonts& fonts = TheFonts();
    const int px = PixelSize(size);
    float width = 0.0f;
    for (size_t i = 0; i < utf8.size();)
        width += fonts.Get(NextCharacter(utf8, i), px, bold).advance;
    return width;
}

float HostOverlayCanvas::Ascent(float size)
{
    // A fixed share of the size, not a font's own metric, so text that mixes faces keeps one
    // baseline. Size 16 gives 15.2, and a line height of 20.
    return size * 0.95f;
}

float HostOverlayCanvas::LineHeight(float size)
{
    return size * 1.25f;
}

void HostOverlayCanvas::DrawText(const std::string& utf8, float x, float baseline, float size, bool bold,
                                 HostOverlayColor color)
{
    Fonts& fonts = TheFonts();
    const int px = PixelSize(size);
    float pen = x;
    const int base = (int)std::lround(baseline);
    for (size_t i = 0; i < utf8.size();)
    {
        const Glyph& glyph = fonts.Get(NextCharacter(utf8, i), px, bold);
        // The pen keeps its fraction and only the glyph's position is rounded, so rounding errors
        // do not add up along the line.
        const int left = (int)std::lround(pen) + glyph.left, top = base - glyph.top;
        if (glyph.box)
        {
            const float line = std::max(1.0f, size / 16.0f);
            FillRect((float)left, (float)top, (float)glyph.width, line, color);
            FillRect((float)left, (float)(top + glyph.height) - line, (float)glyph.width, line, color);
            FillRect((float)left, (float)top, line, (float)glyph.height, color);
            FillRect((float)(left + glyph.width) - line, (float)top, line, (float)glyph.height, color);
        }
        else
            for (int row = 0; row < glyph.height; ++row)
                for (int column = 0; column < glyph.width; ++column)
                    if (const uint8_t c = glyph.coverage[(size_t)row * (size_t)glyph.width + (size_t)column])
                        Blend(left + column, top + row, color, (float)c / 255.0f);
        pen += glyph.advance;
    }
}

std::vector<std::string> HostOverlayCanvas::WrapText(const std::string& utf8, float size, bool bold, float width)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The test includes the end of the text, so empty text gives one empty line and "a\n" gives
    // "a" and an empty line.
    while (start <= utf8.size())
    {
        size_t end = utf8.find('\n', start);
        if (end == std::string::npos)
            end = utf8.size();
        const std::string paragraph = utf8.substr(start, end - start);
        start = end + 1;

        // Tokens: words, single CJK characters, and the spaces between them.
        std::vector<std::string> tokens;
        // Runs parallel to tokens. A run of spaces or tabs shrinks to one flag on the token after
        // it, which lets a line break drop the space.
        std::vector<bool> spaceBefore;
        bool pendingSpace = false, inWord = false;
        for (size_t i = 0; i < paragraph.size();)
        {
            const size_t at = i;
            const uint32_t c = NextCharacter(paragraph, i);
            const std::string piece = paragraph.substr(at, i - at);
            if (c == ' ' || c == '\t')
            {
                pendingSpace = true;
                inWord = false;
                continue;
            }
            // A CJK character is a token by itself and also ends the word before it: "ab 中c" gives
            // "ab", "中" and "c", with a space flagged only before "中".
            if (IsCJK(c) || !inWord)
            {
                tokens.push_back(piece);
                spaceBefore.push_back(pendingSpace);
                inWord = !IsCJK(c);
            }
            else
                tokens.back() += piece;
            pendingSpace = false;
        }

        std::string line;
        for (size_t t = 0; t < tokens.size(); ++t)
        {
            const std::string candidate = line.empty() ? tokens[t] : line + (spaceBefore[t] ? " " : "") + tokens[t];
            if (TextWidth(candidate, size, bold) <= width)
            {
                line = candidate;
                continue;
            }
            if (!line.empty())
                lines.push_back(line);
            // A token too wide for a line of its own is cut between characters.
            line.clear();
            // A token that would fit alone passes through here too: no cut is made and it simply
            // starts the new line. The tail of a cut token stays in `line`, so the next token can
            // join it.
            const std::string& token = tokens[t];
            for (size_t i = 0; i < token.size();)
            {
                const size_t at = i;
                NextCharacter(token, i);
                const std::string piece = token.substr(at, i - at);
                // An empty line accepts its first character whatever the width, so a width
                // narrower than one character still makes progress, with one character per line.
                if (!line.empty() && TextWidth(line + piece, size, bold) > width)
                {
                    lines.push_back(line);
                    line.clear();
                }
                line += piece;
            }
        }
        // Also reached by a paragraph without tokens, which keeps blank lines in the text.
        lines.push_back(line);
        if (end == utf8.size())
            break;
    }
    return lines;
}

bool HostOverlayCanvas::CanDraw(const std::string& utf8)
{
    // One size and weight answer for all, since a bold lookup also falls back to the regular face
    // and then to the same last one. Control characters pass, as they are never boxes.
    Fonts& fonts = TheFonts();
    for (size_t i = 0; i < utf8.size();)
        if (fonts.Get(NextCharacter(utf8, i), 16, false).box)
            return false;
    return true;
}
