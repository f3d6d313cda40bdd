#pragma once

#include <cstdint>
#include <string>
#include <vector>

class HostImage;

// A small software canvas for the host's own overlays (HostServiceOverlays.h): RGBA pixels,
// alpha-premultiplied, rows top to bottom, and the few things the overlays draw on it: filled
// (rounded) rectangles, images scaled into a rectangle, and UTF-8 text in the system's fonts
// (FreeType over DejaVu Sans, with WenQuanYi Micro Hei for the characters DejaVu lacks, such as
// Chinese). A character no font has is drawn as a hollow box. Coordinates are pixels.
// Main thread only (the fonts are shared).
struct HostOverlayColor
{
    uint8_t r, g, b, a;  // straight (not premultiplied) alpha
};

class HostOverlayCanvas
{
public:
    HostOverlayCanvas(int width, int height);

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    // Premultiplied RGBA.
    const std::vector<uint8_t>& Pixels() const { return m_Pixels; }
    std::vector<uint8_t> TakePixels() { return std::move(m_Pixels); }

    // Composes `color` over the rectangle, its corners rounded by `radius` (edges anti-aliased).
    void FillRect(float x, float y, float width, float height, HostOverlayColor color, float radius = 0.0f);
    // Draws the image (straight alpha) over the rectangle, scaled with a box filter.
    void DrawImage(const HostImage& image, float x, float y, float width, float height);

    // Text of `size` pixels (the em size); bold selects DejaVu Sans Bold.
    static float TextWidth(const std::string& utf8, float size, bool bold);
    // The distance from a line's top to its baseline, and from one line's top to the next's.
    static float Ascent(float size);
    static float LineHeight(float size);
    // Draws one line with its baseline at y.
    void DrawText(const std::string& utf8, float x, float baseline, float size, bool bold, HostOverlayColor color);
    // Breaks text into lines no wider than `width`: at spaces, before and after each CJK
    // character, and inside a word that alone is too wide; line breaks in the text are kept.
    static std::vector<std::string> WrapText(const std::string& utf8, float size, bool bold, float width);
    // Whether some font has every character of the text (else those it lacks are boxes).
    static bool CanDraw(const std::string& utf8);

private:
    void Blend(int x, int y, HostOverlayColor color, float coverage);

    int m_Width;
    int m_Height;
    std::vector<uint8_t> m_Pixels;
};
