#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Stands for the platform's image loader ("an image with the contents of a file"): the file is
// recognised by its content, never by its name, so PNG data under a .jpg name loads as PNG.
// PNG (by its 8-byte signature) and JPEG (by its start-of-image marker) are decoded whole to
// 8-bit RGBA; anything else, a damaged or truncated file, or a side over 8192 pixels gives null.
// The file's bytes are kept beside the pixels, so the image can be handed on as it came.
// Limitations: no other formats, no scale factor, no orientation tag; the first PNG frame only.
// Dependencies: libpng (simplified API), libjpeg (6b API). Safe to call from any thread.
class HostImage
{
public:
    enum Format
    {
        kPNG,
        kJPEG,
    };
    static constexpr int kMaxSide = 8192;

    // Null when the file is missing, unreadable or not a whole image of a known format.
    static std::shared_ptr<HostImage> ImageWithContentsOfFile(const std::string& path);
    static std::shared_ptr<HostImage> ImageWithData(const uint8_t* data, size_t size);
    // An image drawn in memory: `rgba` holds width x height pixels, rows top to bottom, 4 bytes a
    // pixel. It has no encoded bytes (it is shown, never handed on). Null for a size that does not
    // match the pixels or a side of 0 or over kMaxSide.
    static std::shared_ptr<HostImage> ImageWithPixels(int width, int height, std::vector<uint8_t> rgba);

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    Format GetFormat() const { return m_Format; }
    // "png" or "jpg".
    const char* FileExtension() const { return m_Format == kPNG ? "png" : "jpg"; }
    // Rows top to bottom, 4 bytes a pixel.
    const std::vector<uint8_t>& Pixels() const { return m_Pixels; }
    // The bytes the image was read from.
    const std::vector<uint8_t>& EncodedData() const { return m_Encoded; }

private:
    int m_Width = 0;
    int m_Height = 0;
    Format m_Format = kPNG;
    std::vector<uint8_t> m_Pixels;
    std::vector<uint8_t> m_Encoded;
};
