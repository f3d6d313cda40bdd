/*
 * Turns the "image" mapping of a YAML entry into texture pixels. ApplyImageSource reads the
 * settings and calls DrawImage, which charges the cost of the whole picture first and then lets
 * DrawLayer paint each layer in list order onto a float RGBA canvas with its first row at the top.
 * Shapes and glyphs are both reduced to a coverage per pixel and laid on through
 * BlendPremultiplied, so the canvas holds straight alpha between layers. StoreImage then converts
 * the finished canvas to bytes in the texture's format. Failures are recorded in the shared
 * SourceValues object, and a false return passes up through the callers until ApplyImageSource
 * copies out the line and message.
 */
#include "tools/databuild/ImageSource.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <ft2build.h>
#include <freetype/freetype.h>

#include "gfx/image/TextureFormat.h"
#include "textures/Texture2D.h"
#include "tools/databuild/SourceValues.h"

namespace
{
// Upper bound for each side of a picture, and also for corner radii and frame widths. It keeps a
// picture to at most 4096 * 4096 = 16,777,216 pixels.
constexpr int kMaxImageSide = 4096;

// A rectangle in image pixels, y growing downwards. Edges may be fractional and may lie outside
// the image; SpanOf does the clipping.
struct Box
{
    float x, y, width, height;
};

// Lays a premultiplied colour (p[0..2] times coverage, p[3] the coverage-weighted alpha) over the
// pixel's straight-alpha colour. A pixel nobody has covered yet takes the source's hue at alpha
// 0, so filtering at a shape's border does not pull in black.
void BlendPremultiplied(float* pixel, const float* p, const float* hue)
{
    const float da = pixel[3];
    // Alpha of the source laid over what is there: the pixel keeps the part of its alpha that the
    // source leaves open.
    const float a = p[3] + da * (1.0f - p[3]);
    if (a <= 0.0f)
    {
        if (da <= 0.0f)
            pixel[0] = hue[0], pixel[1] = hue[1], pixel[2] = hue[2];
        return;
    }
    // The old colour is straight, so it is weighted by its alpha before the sum, and dividing by
    // the new alpha makes the result straight again. Half-transparent black (p = 0, 0, 0, 0.5)
    // over opaque white gives a = 1 and a colour of (0 + 1 * 1 * 0.5) / 1 = 0.5.
    for (int c = 0; c < 3; ++c)
        pixel[c] = (p[c] + pixel[c] * da * (1.0f - p[3])) / a;
    pixel[3] = a;
}

// Signed distance from a point to a rounded box (negative inside).
float RoundedBoxDistance(float px, float py, const Box& box, float radius)
{
    const float hx = box.width * 0.5f, hy = box.height * 0.5f;
    // A radius beyond half the shorter side would turn the box inside out, so it ends there and
    // gives a pill or a circle. A negative radius, which DrawRoundRect passes when the frame is
    // wider than the radius, becomes a square corner.
    radius = std::max(0.0f, std::min(radius, std::min(hx, hy)));
    // The point is folded into one quadrant and measured from the box shrunk by the radius; taking
    // the radius off at the end rounds the corners. For a 10 x 10 box at the origin with radius 2,
    // the corner point (10, 10) has qx = qy = 2, so the distance is 2.83 - 2 = 0.83: outside the
    // rounded shape.
    const float qx = std::fabs(px - (box.x + hx)) - (hx - radius);
    const float qy = std::fabs(py - (box.y + hy)) - (hy - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    // The second term counts only when the point is inside the shrunk box, where it is the
    // negative distance to the nearest side.
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// The share of a pixel inside an edge at signed distance d from its centre.
float Coverage(float d)
{
    // A one-pixel ramp centred on the edge: d = -0.5 gives 1, d = 0 gives 0.5 and d = 0.5 gives 0.
    return std::min(1.0f, std::max(0.0f, 0.5f - d));
}

// The pixels of the box grown by one pixel, clipped to the image: [x0, x1) x [y0, y1).
struct PixelSpan
{
    // The upper ends are exclusive. A box wholly outside the image leaves an end no greater than
    // its start, which Count reports as 0 pixels.
    int x0, y0, x1, y1;
    uint64_t Count() const { return x1 > x0 && y1 > y0 ? (uint64_t)(x1 - x0) * (uint64_t)(y1 - y0) : 0; }
};

// The extra pixel on each side is needed because Coverage still gives a share up to half a pixel
// outside the edge. In a 64 pixel wide image, x = 10.5 with width 5 gives columns [9, 17).
// LayerWork counts the same span that ForBox visits, so the charge follows the drawing as long as
// both use this function.
PixelSpan SpanOf(const GeneratedImage& image, const Box& box)
{
    // Clamped in floats first: a box far outside the image must not overflow the conversion.
    const auto clampTo = [](float value, int high) { return (int)std::min(std::max(value, -1.0f), (float)high + 1.0f); };
    PixelSpan span;
    // The clamp's limits lie one pixel beyond the image so that, after the growth by one, a box
    // far off either side still gives an empty span: far to the right of a 64 pixel image x0 is 65
    // - 1 = 64, far to the left x1 is -1 + 1 = 0.
    span.x0 = std::max(0, clampTo(std::floor(box.x), image.width) - 1);
    span.y0 = std::max(0, clampTo(std::floor(box.y), image.height) - 1);
    span.x1 = std::min(image.width, clampTo(std::ceil(box.x + box.width), image.width) + 1);
    span.y1 = std::min(image.height, clampTo(std::ceil(box.y + box.height), image.height) + 1);
    return span;
}

// Calls draw(x, y, pixel) for every pixel of the box grown by one pixel, clipped to the image.
template <class Draw>
void ForBox(GeneratedImage& image, const Box& box, Draw draw)
{
    const PixelSpan span = SpanOf(image, box);
    for (int y = span.y0; y < span.y1; ++y)
        for (int x = span.x0; x < span.x1; ++x)
            draw(x, y, image.At(x, y));
}

// Reads [x, y, width, height]. A missing or null node means the whole image; a negative size
// fails, while zero is accepted.
bool ReadBox(SourceValues& values, const YAML::Node& node, const char* name, const GeneratedImage& image, Box& box)
{
    box = Box{0.0f, 0.0f, (float)image.width, (float)image.height};
    float numbers[4] = {box.x, box.y, box.width, box.height};
    if (node.IsDefined() && !node.IsNull() && !values.Numbers(node, name, 4, numbers))
        return false;
    box = Box{numbers[0], numbers[1], numbers[2], numbers[3]};
    if (box.width < 0 || box.height < 0)
        return values.Fail(node, std::string(name) + ": a negative width or height");
    return true;
}

// Draws a filled rounded box whose frame lies inside the given rectangle: a width of 10 with a
// frame of 2 leaves 6 for the fill. Fill and frame are mixed into one premultiplied colour before
// blending, since blending them one after the other would let the background show through where
// they meet.
void DrawRoundRect(GeneratedImage& image, const Box& box, float radius, const float* color, float frame,
                   const float* frameColor)
{
    const Box inner{box.x + frame, box.y + frame, std::max(0.0f, box.width - 2 * frame),
                    std::max(0.0f, box.height - 2 * frame)};
    ForBox(image, box, [&](int x, int y, float* pixel) {
        // Distances are taken at the pixel's centre, as Coverage expects.
        const float px = x + 0.5f, py = y + 0.5f;
        const float outer = Coverage(RoundedBoxDistance(px, py, box, radius));
        // The inner radius shrinks with the frame, which keeps the two corner arcs concentric. The
        // minimum keeps the ring's share from going negative; without a frame the ring is 0 and
        // frameColor adds nothing.
        const float in = frame > 0.0f ? std::min(outer, Coverage(RoundedBoxDistance(px, py, inner, radius - frame))) : outer;
        const float ring = outer - in;
        float p[4];
        for (int c = 0; c < 3; ++c)
            p[c] = color[c] * color[3] * in + frameColor[c] * frameColor[3] * ring;
        p[3] = color[3] * in + frameColor[3] * ring;
        // The outermost colour is the frame's when there is one, so that is the hue left in
        // uncovered border pixels.
        BlendPremultiplied(pixel, p, frame > 0.0f ? frameColor : color);
    });
}

// Draws a rounded box whose colour runs vertically from top to bottom.
void DrawGradient(GeneratedImage& image, const Box& box, float radius, const float* top, const float* bottom)
{
    ForBox(image, box, [&](int x, int y, float* pixel) {
        const float px = x + 0.5f, py = y + 0.5f;
        const float cover = Coverage(RoundedBoxDistance(px, py, box, radius));
        // Sampled at pixel centres, so a box 4 pixels high at y = 0 gets t = 0.125, 0.375, 0.625
        // and 0.875. A box without height takes the top colour instead of dividing by zero.
        const float t = box.height > 0 ? std::min(1.0f, std::max(0.0f, (py - box.y) / box.height)) : 0.0f;
        float straight[4], p[4];
        // Colour and alpha are interpolated straight and multiplied afterwards; the straight
        // colour is also needed as the hue.
        for (int c = 0; c < 4; ++c)
            straight[c] = top[c] + (bottom[c] - top[c]) * t;
        for (int c = 0; c < 3; ++c)
            p[c] = straight[c] * straight[3] * cover;
        p[3] = straight[3] * cover;
        BlendPremultiplied(pixel, p, straight);
    });
}

// The code points of a UTF-8 text; false for a malformed one.
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>& out)
{
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char lead = (unsigned char)text[i];
        // The lead byte's top bits tell how many continuation bytes follow; a stray continuation
        // byte gives -1 and fails.
        const int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        // The last byte of the sequence must still be inside the text, so a cut-off sequence fails
        // here before it is read.
        if (extra < 0 || i + (size_t)extra >= text.size())
            return false;
        // Strips the length bits from the lead. The bytes C3 A9 have one extra byte: C3 & 1F = 3,
        // then (3 << 6) | 29 = E9 (hexadecimal).
        uint32_t code = extra == 0 ? lead : (uint32_t)(lead & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned char next = (unsigned char)text[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        out.push_back(code);
        i += (size_t)extra + 1;
    }
    return true;
}

// One rendered glyph, placed along the text line but not yet in the image. The coverage is its own
// copy, rows packed without padding, because FreeType reuses the face's glyph slot at the next
// load.
struct Glyph
{
    int left, top;   // of the bitmap, from the baseline origin (y down)
    int width, rows;
    std::vector<unsigned char> coverage;
};

// Renders the text with FreeType (8-bit antialiased glyphs, kerning when the font has it) and
// lays its glyphs over the image: the ink box centred in `box`, or the baseline starting at `at`.
bool DrawText(GeneratedImage& image, SourceValues& values, const YAML::Node& layer, const std::string& text,
              const std::string& fontPath, int pixelSize, const float* color, const Box& box, const float* at)
{
    std::vector<uint32_t> codes;
    if (!DecodeUtf8(text, codes))
        return values.Fail(layer["text"], "text: not UTF-8");
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return values.Fail(layer, "text: FreeType did not start");
    FT_Face face = nullptr;
    // From here on failures only clear this flag, so control still reaches the release of the face
    // and the library below.
    bool ok = true;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0)
        ok = values.Fail(layer["font"], "font: cannot read the font \"" + fontPath + "\"");
    else if (FT_Set_Pixel_Sizes(face, 0, (FT_UInt)pixelSize) != 0)
        ok = values.Fail(layer["size"], "size: the font has no size " + std::to_string(pixelSize));
    std::vector<Glyph> glyphs;
    // Bounds of the drawn pixels, started inside out so that the first glyph with ink sets all
    // four.
    int inkLeft = 1 << 30, inkTop = 1 << 30, inkRight = -(1 << 30), inkBottom = -(1 << 30);
    FT_UInt previous = 0;
    // The pen position is in 1/64 pixel and keeps its fraction from glyph to glyph, so rounding
    // errors do not add up along the text.
    long pen = 0;   // 26.6
    for (size_t i = 0; ok && i < codes.size(); ++i)
    {
        const FT_UInt index = FT_Get_Char_Index(face, codes[i]);
        // Index 0 is the font's missing glyph. A space is let through, as it needs no ink; other
        // characters the font lacks, which can include a line break, fail rather than draw a
        // placeholder.
        if (index == 0 && codes[i] != ' ')
        {
            ok = values.Fail(layer["text"], "text: the font has no glyph for U+" + std::to_string(codes[i]));
            break;
        }
        if (previous != 0 && FT_HAS_KERNING(face))
        {
            FT_Vector kerning{};
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kerning) == 0)
                pen += kerning.x;
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
        {
            ok = values.Fail(layer["text"], "text: FreeType could not render a glyph");
            break;
        }
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // Adding 32 rounds the pen to the nearest whole pixel: 100/64 gives 132 >> 6 = 2.
        // FreeType's bitmap_top counts upwards from the baseline, hence the sign change.
        Glyph glyph{(int)((pen + 32) >> 6) + slot->bitmap_left, -slot->bitmap_top, (int)bitmap.width, (int)bitmap.rows, {}};
        glyph.coverage.resize((size_t)glyph.width * glyph.rows);
        // Copied row by row because FreeType's rows are pitch bytes apart, which can differ from
        // the width.
        for (int y = 0; y < glyph.rows; ++y)
            for (int x = 0; x < glyph.width; ++x)
                glyph.coverage[(size_t)y * glyph.width + x] = bitmap.buffer[(ptrdiff_t)y * bitmap.pitch + x];
        // Glyphs without pixels, such as a space, move the pen but must not widen the ink box.
        if (glyph.width > 0 && glyph.rows > 0)
        {
            inkLeft = std::min(inkLeft, glyph.left);
            inkTop = std::min(inkTop, glyph.top);
            inkRight = std::max(inkRight, glyph.left + glyph.width);
            inkBottom = std::max(inkBottom, glyph.top + glyph.rows);
        }
        glyphs.push_back(std::move(glyph));
        pen += slot->advance.x;
        previous = index;
    }
    // The face belongs to the library, so it is released first.
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    // Text without ink (empty, or only spaces) succeeds and draws nothing; the bounds still hold
    // their starting values then and must not be used below.
    if (!ok || inkRight < inkLeft)
        return ok;

    int originX, originY;
    if (at != nullptr)
    {
        originX = (int)std::lround(at[0]);
        originY = (int)std::lround(at[1]);
    }
    else
    {
        // Centres the visible ink, not the advance widths. With a box from 0 to 100 and ink from 1
        // to 41, the ink should start at 30, so the origin is 30 - 1 = 29.
        originX = (int)std::lround(box.x + (box.width - (inkRight - inkLeft)) * 0.5f) - inkLeft;
        originY = (int)std::lround(box.y + (box.height - (inkBottom - inkTop)) * 0.5f) - inkTop;
    }
    for (const Glyph& glyph : glyphs)
        for (int y = 0; y < glyph.rows; ++y)
            for (int x = 0; x < glyph.width; ++x)
            {
                const int px = originX + glyph.left + x, py = originY + glyph.top + y;
                // Text may run over the image's border; the pixels outside are dropped one by one.
                if (px < 0 || py < 0 || px >= image.width || py >= image.height)
                    continue;
                const float cover = glyph.coverage[(size_t)y * glyph.width + x] / 255.0f;
                const float p[4] = {color[0] * color[3] * cover, color[1] * color[3] * cover, color[2] * color[3] * cover,
                                    color[3] * cover};
                BlendPremultiplied(image.At(px, py), p, color);
            }
    return true;
}

// Draws one layer. The kind is the first of fill, roundRect, gradient and text that is present,
// and OnlyKeys then rejects keys foreign to that kind, so a layer with both fill and text fails.
// LayerWork tests the kinds in the same order; a new kind has to be added to both.
bool DrawLayer(GeneratedImage& image, const YAML::Node& layer, const std::string& sourceFolder, SourceValues& values)
{
    if (!layer.IsMap())
        return values.Fail(layer, "layers: expected a mapping with fill, roundRect, gradient or text");
    if (layer["fill"].IsDefined())
    {
        float color[4] = {0, 0, 0, 0};
        if (!values.OnlyKeys(layer, {"fill"}, "a fill layer") || !values.Color(layer["fill"], "fill", color))
            return false;
        // A fill has full coverage everywhere, so only the alpha is multiplied in. A translucent
        // fill tints the layers below it instead of replacing them.
        const float p[4] = {color[0] * color[3], color[1] * color[3], color[2] * color[3], color[3]};
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                BlendPremultiplied(image.At(x, y), p, color);
        return true;
    }
    if (layer["roundRect"].IsDefined())
    {
        Box box;
        float radius = 0, frame = 0;
        float color[4] = {1, 1, 1, 1}, frameColor[4] = {0, 0, 0, 1};
        if (!values.OnlyKeys(layer, {"roundRect", "radius", "color", "frame", "frameColor"}, "a roundRect layer") ||
            !ReadBox(values, layer["roundRect"], "roundRect", image, box) ||
            !values.Number(layer["radius"], "radius", 0, kMaxImageSide, radius) ||
            !values.Color(layer["color"], "color", color) ||
            !values.Number(layer["frame"], "frame", 0, kMaxImageSide, frame) ||
            !values.Color(layer["frameColor"], "frameColor", frameColor))
            return false;
        DrawRoundRect(image, box, radius, color, frame, frameColor);
        return true;
    }
    if (layer["gradient"].IsDefined())
    {
        Box box;
        float radius = 0;
        float top[4] = {1, 1, 1, 1}, bottom[4] = {0, 0, 0, 1};
        if (!values.OnlyKeys(layer, {"gradient", "top", "bottom", "radius"}, "a gradient layer") ||
            !ReadBox(values, layer["gradient"], "gradient", image, box) || !values.Color(layer["top"], "top", top) ||
            !values.Color(layer["bottom"], "bottom", bottom) ||
            !values.Number(layer["radius"], "radius", 0, kMaxImageSide, radius))
            return false;
        DrawGradient(image, box, radius, top, bottom);
        return true;
    }
    if (layer["text"].IsDefined())
    {
        Box box;
        int size = 16;
        float color[4] = {0, 0, 0, 1}, at[2] = {0, 0};
        if (!values.OnlyKeys(layer, {"text", "font", "size", "color", "rect", "at"}, "a text layer"))
            return false;
        if (!layer["text"].IsScalar())
            return values.Fail(layer["text"], "text: expected a text");
        if (!layer["font"].IsDefined() || !layer["font"].IsScalar() || layer["font"].Scalar().empty())
            return values.Fail(layer["font"].IsDefined() ? layer["font"] : layer, "font: expected the path of a font file");
        if (layer["rect"].IsDefined() && layer["at"].IsDefined())
            return values.Fail(layer["at"], "at: a text is centred in \"rect\" or starts at \"at\", not both");
        // With neither "rect" nor "at", ReadBox gives the whole image and the text is centred in
        // it.
        if (!values.Integer(layer["size"], "size", 1, 1024, size) || !values.Color(layer["color"], "color", color) ||
            !ReadBox(values, layer["rect"], "rect", image, box) || !values.Numbers(layer["at"], "at", 2, at))
            return false;
        std::filesystem::path font(layer["font"].Scalar());
        // A relative font path counts from the source file's folder, not from the working
        // directory.
        if (font.is_relative())
            font = std::filesystem::path(sourceFolder) / font;
        return DrawText(image, values, layer, layer["text"].Scalar(), font.lexically_normal().string(), size, color, box,
                        layer["at"].IsDefined() ? at : nullptr);
    }
    return values.Fail(layer, "layers: expected a mapping with fill, roundRect, gradient or text");
}

// What drawing a layer costs (SourceValues.h), known before it is drawn: the pixels a shape
// covers, or for a text the pixel size squared for each byte of it (its glyphs are copied and laid
// over the image). Layers that are not well formed cost their fixed amount only; drawing reports them.
uint64_t LayerWork(const YAML::Node& layer, const GeneratedImage& image)
{
    uint64_t work = SourceWork::kPerLayer;
    if (!layer.IsMap())
        return work;
    // Takes the errors met while estimating, so they do not reach the caller's values; DrawLayer
    // reads the same nodes again and reports them there.
    SourceValues scratch;
    Box box;
    if (layer["fill"].IsDefined())
        return work + (uint64_t)image.width * image.height;
    for (const char* shape : {"roundRect", "gradient"})
        if (layer[shape].IsDefined())
            return work + (ReadBox(scratch, layer[shape], shape, image, box) ? SpanOf(image, box).Count() : 0);
    if (layer["text"].IsDefined() && layer["text"].IsScalar())
    {
        int size = 16;
        scratch.Integer(layer["size"], "size", 1, 1024, size);
        // A code point takes at least one byte, so the byte count is never below the glyph count.
        // "Hello" at size 16 adds 2 * 5 * 16 * 16 = 2560. The factors are widened first so that a
        // long text does not overflow an int.
        work += 2 * (uint64_t)layer["text"].Scalar().size() * (uint64_t)size * (uint64_t)size;
    }
    return work;
}

// Maps 0..1 to 0..255, clamping values outside the range and rounding to nearest: 0.5 gives 127.5,
// stored as 128.
unsigned char Byte(float value)
{
    return (unsigned char)std::lround(std::min(1.0f, std::max(0.0f, value)) * 255.0f);
}
}  // namespace

// Checks the size and the layer list, charges for everything, then draws. Missing or null layers
// give a fully transparent picture. After a failure `out` may have its size set but no pixels, or
// be only partly drawn, so it must not be used.
bool DrawImage(const YAML::Node& image, const std::string& sourceFolder, SourceValues& values, GeneratedImage& out)
{
    const YAML::Node size = image["size"];
    if (!size.IsDefined() || !size.IsSequence() || size.size() != 2)
        return values.Fail(size.IsDefined() ? size : image, "size: expected [width, height]");
    int width = 0, height = 0;
    if (!values.Integer(size[0], "size", 1, kMaxImageSide, width) || !values.Integer(size[1], "size", 1, kMaxImageSide, height))
        return false;
    const YAML::Node layers = image["layers"];
    if (layers.IsDefined() && !layers.IsNull() && !layers.IsSequence())
        return values.Fail(layers, "layers: expected a list of layers");
    // The whole picture's work is counted before anything is made: cleared, stored once drawn, and
    // each layer's.
    out.width = width;
    // The size has to be set before the charging loop, because LayerWork clips boxes against it;
    // the pixels do not exist yet at that point.
    out.height = height;
    if (!SourceWork::Charge(values, size, 2 * (uint64_t)width * height))
        return false;
    if (layers.IsDefined() && layers.IsSequence())
        for (const YAML::Node& layer : layers)
            if (!SourceWork::Charge(values, layer, LayerWork(layer, out)))
                return false;
    // Starts as transparent black. Four floats per pixel make 256 MiB for the largest picture,
    // which is why the charges come before this line.
    out.pixels.assign((size_t)width * height * 4, 0.0f);
    if (layers.IsDefined() && layers.IsSequence())
        for (const YAML::Node& layer : layers)
            if (!DrawLayer(out, layer, sourceFolder, values))
                return false;
    return true;
}

// Writes the canvas into the texture's base level; false means InitTexture refused the size or
// format. The colours are stored straight, so RGB24, which drops alpha, keeps a half-transparent
// red as full red.
bool StoreImage(const GeneratedImage& image, int format, bool mipmaps, Texture2D& texture)
{
    if (!texture.InitTexture(image.width, image.height, format, mipmaps ? Texture2D::kMipmapMask : 0, 1))
        return false;
    UInt8* data = texture.GetRawImageData();
    // Must agree with the bytes written in the switch below, whose default also writes four.
    const int bytes = format == kTexFormatAlpha8 ? 1 : format == kTexFormatRGB24 ? 3 : 4;
    for (int y = 0; y < image.height; ++y)
    {
        // Stored rows run bottom first.
        UInt8* row = data + (size_t)(image.height - 1 - y) * image.width * bytes;
        for (int x = 0; x < image.width; ++x)
        {
            const float* p = image.At(x, y);
            UInt8* d = row + (size_t)x * bytes;
            switch (format)
            {
                case kTexFormatAlpha8: d[0] = Byte(p[3]); break;
                case kTexFormatRGB24: d[0] = Byte(p[0]), d[1] = Byte(p[1]), d[2] = Byte(p[2]); break;
                case kTexFormatARGB32: d[0] = Byte(p[3]), d[1] = Byte(p[0]), d[2] = Byte(p[1]), d[3] = Byte(p[2]); break;
                default: d[0] = Byte(p[0]), d[1] = Byte(p[1]), d[2] = Byte(p[2]), d[3] = Byte(p[3]); break;
            }
        }
    }
    // The smaller levels are made from the base level, so this has to follow the pixel loop.
    if (mipmaps)
        texture.RebuildMipMap();
    return true;
}

// Names the entry key that ApplyImageSource reads; the two have to change together.
bool IsImageSourceKey(const std::string& key)
{
    return key == "image";
}

// An entry without an "image" key succeeds and leaves the texture as it was. The texture is
// touched only after the whole source has been read and drawn, so an error in the source does not
// change it either.
bool ApplyImageSource(Texture2D& texture, const YAML::Node& entry, const std::string& sourcePath, int& errorLine,
                      std::string& error)
{
    const YAML::Node image = entry["image"];
    if (!image.IsDefined())
        return true;
    SourceValues values;
    GeneratedImage picture;
    // Used when the source leaves the settings out: RGBA32, bilinear, clamp. The numbers are
    // positions in the name lists given to Choice below.
    int format = 0, filter = 1, wrap = 1;
    bool mipmaps = false, readable = true;
    // Indexed by the chosen format name, so the order must match the list given to Choice.
    static const int kFormats[] = {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatRGB24, kTexFormatAlpha8};
    // The chain stops at the first failure, which is then the one reported; drawing comes last, as
    // the costly step.
    const bool read =
        values.OnlyKeys(image, {"size", "format", "mipmaps", "filter", "wrap", "readable", "layers"}, "an image") &&
        values.Choice(image["format"], "format", {"RGBA32", "ARGB32", "RGB24", "Alpha8"}, format) &&
        values.Boolean(image["mipmaps"], "mipmaps", mipmaps) &&
        values.Choice(image["filter"], "filter", {"point", "bilinear", "trilinear"}, filter) &&
        values.Choice(image["wrap"], "wrap", {"repeat", "clamp"}, wrap) &&
        values.Boolean(image["readable"], "readable", readable) &&
        DrawImage(image, std::filesystem::path(sourcePath).parent_path().string(), values, picture);
    if (!read)
    {
        errorLine = values.GetLine();
        error = values.GetError();
        return false;
    }
    if (!StoreImage(picture, kFormats[format], mipmaps, texture))
    {
        errorLine = SourceValues::Line(image);
        error = "image: the texture refused the picture";
        return false;
    }
    // Filter and wrap are stored as list positions, without a table as for the format, so the
    // order of their names above is also the order of the texture's setting values.
    texture.GetSettings().m_FilterMode = filter;
    texture.GetSettings().m_WrapMode = wrap;
    texture.SetIsReadable(readable);
    return true;
}
