// quarn-contactsheet: draws a contact sheet, a grid of pictures scaled down with a caption under
// each, into one PNG.
//   quarn-contactsheet OUT.png LIST [--columns N] [--tile WxH] [--title TEXT] [--captions FILE]
// LIST holds one tile a line, four fields split by tabs: "ok" or what went wrong, the picture's
// path (may be empty for a failure), the name, the line under the name. A tile whose first field
// is not "ok", or whose picture cannot be read, is drawn as a failure: a dark red tile with a red
// frame and "FAILED" and the reason in it. The layout (the README has the sizes): `columns` tiles
// a row (default 4) of W x H pixels (default 320 x 213), each fitted into its tile keeping its
// shape, a caption band below it, a gap around every cell and a title band across the top. Each
// caption is drawn whole, in a smaller font where the band needs it; --captions writes each line
// drawn and where it went.
// Exits 1 on bad arguments, an unreadable list, a missing font or a file that cannot be written.
#include <ft2build.h>
#include <freetype/freetype.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/image/HostImage.h"

namespace
{
// The layout's fixed sizes, in pixels (tools/contactsheet/README.md).
const int kGap = 16;
const int kTitleHeight = 48;
const int kCaptionHeight = 104;
const int kAboutSize = 12;
const int kTitleSize = 22;

// The sizes a caption's text tries, largest first, and how many lines of it the band holds: the
// first size at which the text, broken at spaces, fits the tile's width in that many lines is
// the one drawn. Only a text too long for the last size is cut, with "...".
struct CaptionSize
{
    int size, leading, lines;
};
const CaptionSize kNameSizes[] = {{16, 0, 1}, {14, 0, 1}, {12, 0, 1}};
const CaptionSize kAboutSizes[] = {{12, 15, 5}, {11, 14, 5}, {10, 12, 6}, {9, 11, 6}};
// The name's baseline below the tile and the first line of the text's below that.
const int kNameBaseline = 20;
const int kAboutTop = 24;

const char* const kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Colour
{
    uint8_t r, g, b;
};
const Colour kBackground = {24, 26, 31};
const Colour kTileBackground = {40, 43, 50};
const Colour kNameColour = {240, 240, 240};
const Colour kAboutColour = {168, 176, 188};
const Colour kFailFill = {90, 16, 16};
const Colour kFailFrame = {255, 64, 64};
const Colour kFailText = {255, 200, 200};

struct Tile
{
    std::string status, picture, name, about;
};

class Canvas
{
public:
    Canvas(int width, int height, Colour fill) : m_Width(width), m_Height(height), m_Pixels((size_t)width * height * 3)
    {
        Fill(0, 0, width, height, fill);
    }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

    void Fill(int x, int y, int width, int height, Colour c, float alpha = 1.0f)
    {
        for (int py = std::max(0, y); py < std::min(m_Height, y + height); ++py)
            for (int px = std::max(0, x); px < std::min(m_Width, x + width); ++px)
                Blend(px, py, c, alpha);
    }
    void Frame(int x, int y, int width, int height, int thickness, Colour c)
    {
        Fill(x, y, width, thickness, c);
        Fill(x, y + height - thickness, width, thickness, c);
        Fill(x, y, thickness, height, c);
        Fill(x + width - thickness, y, thickness, height, c);
    }
    void Blend(int x, int y, Colour c, float alpha)
    {
        if (x < 0 || y < 0 || x >= m_Width || y >= m_Height || alpha <= 0.0f)
            return;
        alpha = std::min(alpha, 1.0f);
        uint8_t* p = &m_Pixels[((size_t)y * m_Width + x) * 3];
        p[0] = (uint8_t)std::lround(c.r * alpha + p[0] * (1.0f - alpha));
        p[1] = (uint8_t)std::lround(c.g * alpha + p[1] * (1.0f - alpha));
        p[2] = (uint8_t)std::lround(c.b * alpha + p[2] * (1.0f - alpha));
    }
    // The picture fitted into the box keeping its shape, centred; each pixel of the box is the
    // average of the source pixels it covers (an area filter, so a third-size tile stays sharp).
    void DrawFitted(const HostImage& image, int x, int y, int width, int height, float dim)
    {
        const int sw = image.Width(), sh = image.Height();
        const double scale = std::min((double)width / sw, (double)height / sh);
        const int dw = std::max(1, (int)std::lround(sw * scale)), dh = std::max(1, (int)std::lround(sh * scale));
        const int ox = x + (width - dw) / 2, oy = y + (height - dh) / 2;
        const std::vector<uint8_t>& src = image.Pixels();
        for (int dy = 0; dy < dh; ++dy)
        {
            const double y0 = (double)dy * sh / dh, y1 = (double)(dy + 1) * sh / dh;
            for (int dx = 0; dx < dw; ++dx)
            {
                const double x0 = (double)dx * sw / dw, x1 = (double)(dx + 1) * sw / dw;
                double sum[3] = {0, 0, 0}, total = 0;
                for (int sy = (int)y0; sy < std::min(sh, (int)std::ceil(y1)); ++sy)
                {
                    const double wy = std::min(y1, sy + 1.0) - std::max(y0, (double)sy);
                    for (int sx = (int)x0; sx < std::min(sw, (int)std::ceil(x1)); ++sx)
                    {
                        const double w = wy * (std::min(x1, sx + 1.0) - std::max(x0, (double)sx));
                        // The colour alone: a window shows a frame's back buffer opaque, whatever
                        // alpha the scene left in it.
                        const uint8_t* p = &src[((size_t)sy * sw + sx) * 4];
                        sum[0] += w * p[0];
                        sum[1] += w * p[1];
                        sum[2] += w * p[2];
                        total += w;
                    }
                }
                if (total <= 0)
                    continue;
                const Colour c = {(uint8_t)std::lround(sum[0] / total * dim), (uint8_t)std::lround(sum[1] / total * dim),
                                  (uint8_t)std::lround(sum[2] / total * dim)};
                Blend(ox + dx, oy + dy, c, 1.0f);
            }
        }
    }
    bool WritePNG(const std::string& path) const
    {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = (png_uint_32)m_Width;
        image.height = (png_uint_32)m_Height;
        image.format = PNG_FORMAT_RGB;
        return png_image_write_to_file(&image, path.c_str(), 0, m_Pixels.data(), m_Width * 3, nullptr) != 0;
    }

private:
    int m_Width, m_Height;
    std::vector<uint8_t> m_Pixels;
};

class Font
{
public:
    explicit Font(FT_Library library, const char* path)
    {
        if (FT_New_Face(library, path, 0, &m_Face) != 0)
            m_Face = nullptr;
    }
    ~Font()
    {
        if (m_Face)
            FT_Done_Face(m_Face);
    }
    bool Loaded() const { return m_Face != nullptr; }

    // The width of the text in pixels at the size.
    float Measure(const std::string& text, int size) { return Run(nullptr, text, 0, 0, size, {}); }
    // Draws the text with its baseline at `baseline`, starting at x.
    void Draw(Canvas& canvas, const std::string& text, float x, int baseline, int size, Colour c)
    {
        Run(&canvas, text, x, baseline, size, c);
    }
    // The text cut at the end, with "...", to fit the width.
    std::string Fit(const std::string& text, int size, float width)
    {
        if (Measure(text, size) <= width)
            return text;
        std::string cut = text;
        while (!cut.empty() && Measure(cut + "...", size) > width)
            PopCharacter(cut);
        return cut + "...";
    }
    // The text broken into lines at spaces to fit the width (a word wider than the width alone
    // on its line), as many as it takes.
    std::vector<std::string> Wrap(const std::string& text, int size, float width)
    {
        std::vector<std::string> lines;
        std::string line;
        size_t i = 0;
        while (i < text.size())
        {
            size_t end = text.find(' ', i);
            if (end == std::string::npos)
                end = text.size();
            const std::string word = text.substr(i, end - i);
            i = end + 1;
            const std::string longer = line.empty() ? word : line + " " + word;
            if (line.empty() || Measure(longer, size) <= width)
                line = longer;
            else
            {
                lines.push_back(line);
                line = word;
            }
        }
        if (!line.empty())
            lines.push_back(line);
        return lines;
    }
    // The text whole in at most `most` lines of the width, or false.
    bool WrapWhole(const std::string& text, int size, float width, int most, std::vector<std::string>& lines)
    {
        lines = Wrap(text, size, width);
        if ((int)lines.size() > most)
            return false;
        for (const std::string& l : lines)
            if (Measure(l, size) > width)
                return false;
        return true;
    }
    // At most `most` lines, the last holding the rest cut with "...".
    std::vector<std::string> WrapCut(const std::string& text, int size, float width, int most)
    {
        std::vector<std::string> lines = Wrap(text, size, width);
        if ((int)lines.size() > most)
        {
            std::string rest = lines[most - 1];
            for (int k = most; k < (int)lines.size(); ++k)
                rest += " " + lines[k];
            lines.resize(most);
            lines[most - 1] = rest;
        }
        for (std::string& l : lines)
            l = Fit(l, size, width);
        return lines;
    }
    // The width of the text without its last character: where that character starts.
    float LastCharacterLeft(const std::string& text, int size)
    {
        std::string head = text;
        PopCharacter(head);
        return Measure(head, size);
    }

private:
    static void PopCharacter(std::string& text)
    {
        while (!text.empty() && ((unsigned char)text.back() & 0xC0) == 0x80)
            text.pop_back();
        if (!text.empty())
            text.pop_back();
    }
    static uint32_t Next(const std::string& text, size_t& i)
    {
        const unsigned char lead = (unsigned char)text[i++];
        if (lead < 0x80)
            return lead;
        int extra = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0)
            return 0xFFFD;
        uint32_t value = lead & (0x3F >> extra);
        for (int k = 0; k < extra; ++k)
        {
            if (i >= text.size() || ((unsigned char)text[i] & 0xC0) != 0x80)
                return 0xFFFD;
            value = (value << 6) | ((unsigned char)text[i++] & 0x3F);
        }
        return value;
    }
    float Run(Canvas* canvas, const std::string& text, float x, int baseline, int size, Colour c)
    {
        if (!m_Face || FT_Set_Pixel_Sizes(m_Face, 0, (FT_UInt)size) != 0)
            return 0.0f;
        float pen = x;
        size_t i = 0;
        while (i < text.size())
        {
            const uint32_t character = Next(text, i);
            const FT_UInt index = FT_Get_Char_Index(m_Face, character);
            if (FT_Load_Glyph(m_Face, index, canvas ? FT_LOAD_RENDER : FT_LOAD_DEFAULT) != 0)
                continue;
            const FT_GlyphSlot slot = m_Face->glyph;
            if (canvas && slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
            {
                const FT_Bitmap& bitmap = slot->bitmap;
                const int left = (int)std::lround(pen) + slot->bitmap_left, top = baseline - slot->bitmap_top;
                for (int row = 0; row < (int)bitmap.rows; ++row)
                    for (int col = 0; col < (int)bitmap.width; ++col)
                        canvas->Blend(left + col, top + row, c, bitmap.buffer[row * bitmap.pitch + col] / 255.0f);
            }
            pen += (float)slot->advance.x / 64.0f;
        }
        return pen - x;
    }

    FT_Face m_Face = nullptr;
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: quarn-contactsheet OUT.png LIST [--columns N] [--tile WxH] [--title TEXT] [--captions FILE]\n");
    return 1;
}

// A caption's text laid out: its size, leading, lines, and whether it had to be cut.
struct CaptionLayout
{
    int size = 0, leading = 0;
    std::vector<std::string> lines;
    bool cut = false;
};

template <size_t N>
CaptionLayout LayOutCaption(Font& font, const std::string& text, float width, const CaptionSize (&sizes)[N])
{
    CaptionLayout layout;
    for (const CaptionSize& s : sizes)
        if (font.WrapWhole(text, s.size, width, s.lines, layout.lines))
        {
            layout.size = s.size;
            layout.leading = s.leading;
            return layout;
        }
    const CaptionSize& last = sizes[N - 1];
    layout.size = last.size;
    layout.leading = last.leading;
    layout.lines = font.WrapCut(text, last.size, width, last.lines);
    layout.cut = true;
    return layout;
}

// One drawn caption line for --captions: the tile's name, which part ("name" or "about"), the
// font's pixel size, the line's left edge, baseline and width, where its last character starts,
// "whole" or "cut", and the text.
void WriteCaptionLine(FILE* file, const std::string& tile, const char* part, int size, int x, int baseline,
                      Font& font, const std::string& text, bool cut)
{
    if (file == nullptr)
        return;
    const float width = font.Measure(text, size);
    std::fprintf(file, "%s\t%s\t%d\t%d\t%d\t%.1f\t%.1f\t%s\t%s\n", tile.c_str(), part, size, x, baseline, width,
                 x + font.LastCharacterLeft(text, size), cut ? "cut" : "whole", text.c_str());
}

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;)
    {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string out = argv[1], list = argv[2];
    int columns = 4, tileWidth = 320, tileHeight = 213;
    std::string title, captionsPath;
    for (int i = 3; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--columns" && i + 1 < argc)
        {
            columns = std::atoi(argv[++i]);
            if (columns < 1 || columns > 64)
                return Usage();
        }
        else if (a == "--tile" && i + 1 < argc)
        {
            if (std::sscanf(argv[++i], "%dx%d", &tileWidth, &tileHeight) != 2 || tileWidth < 8 || tileHeight < 8 ||
                tileWidth > 4096 || tileHeight > 4096)
                return Usage();
        }
        else if (a == "--title" && i + 1 < argc)
            title = argv[++i];
        else if (a == "--captions" && i + 1 < argc)
            captionsPath = argv[++i];
        else
            return Usage();
    }

    std::ifstream in(list);
    if (!in)
    {
        std::fprintf(stderr, "quarn-contactsheet: cannot read %s\n", list.c_str());
        return 1;
    }
    std::vector<Tile> tiles;
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty())
            continue;
        std::vector<std::string> f = SplitTabs(line);
        if (f.size() < 3)
        {
            std::fprintf(stderr, "quarn-contactsheet: %s: a line needs status, picture and name: %s\n", list.c_str(),
                         line.c_str());
            return 1;
        }
        f.resize(4);
        tiles.push_back({f[0], f[1], f[2], f[3]});
    }

    FILE* captions = nullptr;
    if (!captionsPath.empty())
    {
        captions = std::fopen(captionsPath.c_str(), "w");
        if (captions == nullptr)
        {
            std::fprintf(stderr, "quarn-contactsheet: cannot write %s\n", captionsPath.c_str());
            return 1;
        }
        std::fprintf(captions, "# tile\tpart\tpx\tx\tbaseline\twidth\tlast character's left\twhole|cut\ttext\n");
    }

    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        std::fprintf(stderr, "quarn-contactsheet: FreeType did not start\n");
        if (captions != nullptr)
            std::fclose(captions);
        return 1;
    }
    int status = 0;
    {
        Font regular(library, kRegularFont), bold(library, kBoldFont);
        if (!regular.Loaded() || !bold.Loaded())
        {
            std::fprintf(stderr, "quarn-contactsheet: the fonts %s and %s are needed (fonts-dejavu-core)\n", kRegularFont,
                         kBoldFont);
            if (captions != nullptr)
                std::fclose(captions);
            FT_Done_FreeType(library);
            return 1;
        }
        int cut = 0;
        const int rows = std::max(1, ((int)tiles.size() + columns - 1) / columns);
        const int cellHeight = tileHeight + kCaptionHeight;
        const int width = columns * tileWidth + (columns + 1) * kGap;
        const int height = kTitleHeight + rows * (cellHeight + kGap) + kGap;
        Canvas canvas(width, height, kBackground);
        if (!title.empty())
            bold.Draw(canvas, bold.Fit(title, kTitleSize, (float)(width - 2 * kGap)), (float)kGap, kGap + kTitleSize,
                      kTitleSize, kNameColour);

        int failed = 0;
        for (size_t n = 0; n < tiles.size(); ++n)
        {
            const Tile& tile = tiles[n];
            const int x = kGap + (int)(n % columns) * (tileWidth + kGap);
            const int y = kTitleHeight + kGap + (int)(n / columns) * (cellHeight + kGap);
            std::shared_ptr<HostImage> image;
            if (!tile.picture.empty())
                image = HostImage::ImageWithContentsOfFile(tile.picture);
            const bool ok = tile.status == "ok" && image != nullptr;
            if (ok)
            {
                canvas.Fill(x, y, tileWidth, tileHeight, kTileBackground);
                canvas.DrawFitted(*image, x, y, tileWidth, tileHeight, 1.0f);
            }
            else
            {
                ++failed;
                canvas.Fill(x, y, tileWidth, tileHeight, kFailFill);
                if (image)
                {
                    // What the failed run left, dimmed under the failure's red.
                    canvas.DrawFitted(*image, x, y, tileWidth, tileHeight, 0.5f);
                    canvas.Fill(x, y, tileWidth, tileHeight, kFailFill, 0.6f);
                }
                const int frame = std::max(2, tileWidth / 100);
                canvas.Frame(x, y, tileWidth, tileHeight, frame, kFailFrame);
                const int big = std::max(8, std::min(tileHeight / 5, 40));
                const float w = bold.Measure("FAILED", big);
                bold.Draw(canvas, "FAILED", x + (tileWidth - w) * 0.5f, y + tileHeight / 2, big, kFailFrame);
                const std::string reason =
                    tile.status == "ok" ? (tile.picture.empty() ? "no picture" : "unreadable picture") : tile.status;
                const std::string shown = regular.Fit(reason, kAboutSize, (float)(tileWidth - 2 * frame - 8));
                const float rw = regular.Measure(shown, kAboutSize);
                regular.Draw(canvas, shown, x + (tileWidth - rw) * 0.5f, y + tileHeight / 2 + kAboutSize + 8, kAboutSize,
                             kFailText);
            }
            // The caption: the name, then what it shows, each whole in the largest size that fits.
            const int captionTop = y + tileHeight;
            const CaptionLayout name = LayOutCaption(bold, tile.name, (float)tileWidth, kNameSizes);
            const CaptionLayout about = LayOutCaption(regular, tile.about, (float)tileWidth, kAboutSizes);
            cut += (name.cut ? 1 : 0) + (about.cut ? 1 : 0);
            for (const std::string& line : name.lines)
            {
                bold.Draw(canvas, line, (float)x, captionTop + kNameBaseline, name.size, ok ? kNameColour : kFailFrame);
                WriteCaptionLine(captions, tile.name, "name", name.size, x, captionTop + kNameBaseline, bold, line,
                                 name.cut);
            }
            for (size_t k = 0; k < about.lines.size(); ++k)
            {
                const int baseline = captionTop + kAboutTop + (int)(k + 1) * about.leading;
                regular.Draw(canvas, about.lines[k], (float)x, baseline, about.size, kAboutColour);
                WriteCaptionLine(captions, tile.name, "about", about.size, x, baseline, regular, about.lines[k], about.cut);
            }
        }
        if (captions != nullptr && std::fclose(captions) != 0)
        {
            std::fprintf(stderr, "quarn-contactsheet: cannot write %s\n", captionsPath.c_str());
            status = 1;
        }
        if (!canvas.WritePNG(out))
        {
            std::fprintf(stderr, "quarn-contactsheet: cannot write %s\n", out.c_str());
            status = 1;
        }
        else if (cut > 0)
            std::printf("quarn-contactsheet: %s, %d x %d, %zu tiles (%d failed), %d caption%s cut to fit\n",
                        out.c_str(), width, height, tiles.size(), failed, cut, cut == 1 ? "" : "s");
        else
            std::printf("quarn-contactsheet: %s, %d x %d, %zu tiles (%d failed)\n", out.c_str(), width, height,
                        tiles.size(), failed);
    }
    FT_Done_FreeType(library);
    return status;
}
