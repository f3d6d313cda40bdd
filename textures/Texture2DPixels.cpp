// Pixel access of 2D textures: writing colours, reading the render target back, resizing,
// applying changes, PNG encoding and image loading.
#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/Log.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/image/CompressedTextureDecoder.h"
#include "gfx/image/ImageBuffer.h"
#include "textures/ImageCodecs.h"
#include "textures/RenderTexture.h"
#include "textures/Texture2D.h"

namespace
{
const char kUnsupportedFormatMessage[] = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";

// The LoadImage placeholder: a red question mark on white, stored bottom row first.
const char* const kPlaceholderRows[8] = {
    "WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW", "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW",
};

// Clamps to 0..1 and rounds to the nearest step: 0.5 with a maximum of 255 is 127.5 + 0.5, giving
// 128.
unsigned ConvertChannel(float value, unsigned maximum)
{
    if (value < 0.0f)
        return 0;
    if (value > 1.0f)
        return maximum;
    return (unsigned)(value * (float)maximum + 0.5f);
}
}

// Works on a bare image and knows nothing of mip levels, so SetPixels passes it the address and
// size of a single level. The checks run before the first write, so a refused call leaves the
// image untouched.
bool SetImagePixels(UInt8* image, int imageWidth, int imageHeight, int format, int x, int y, int width, int height,
                    int colorCount, const float* colors)
{
    if (IsBlockCompressedFormat(format))
    {
        ErrorString(kUnsupportedFormatMessage);
        return false;
    }
    if (width <= 0 || height <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The product is taken in 64 bits so that a huge rectangle cannot overflow and pass as a small
    // one; the bounds check does the same with its sums.
    if ((int64_t)colorCount < (int64_t)width * height)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || (int64_t)x + width > imageWidth || (int64_t)y + height > imageHeight)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    if (format != kTexFormatAlpha8 && format != kTexFormatRGB24 && format != kTexFormatRGBA32 &&
        format != kTexFormatARGB32 && format != kTexFormatRGB565)
    {
        ErrorString(kUnsupportedFormatMessage);
        return false;
    }
    const int pixelBytes = TextureFormatPixelBytes(format);
    const int rowBytes = CalculateRowBytes(imageWidth, format);
    for (int r = 0; r < height; ++r)
    {
        // Rows step by the full image width while only the rectangle is written, so pixels to
        // either side keep their values.
        UInt8* dest = image + (size_t)(y + r) * rowBytes + (size_t)x * pixelBytes;
        for (int c = 0; c < width; ++c, dest += pixelBytes)
        {
            const float* color = colors + ((size_t)r * width + c) * 4;
            switch (format)
            {
            case kTexFormatAlpha8:
                dest[0] = (UInt8)ConvertChannel(color[3], 255);
                break;
            case kTexFormatRGB24:
                for (int k = 0; k < 3; ++k)
                    dest[k] = (UInt8)ConvertChannel(color[k], 255);
                break;
            case kTexFormatRGBA32:
                for (int k = 0; k < 4; ++k)
                    dest[k] = (UInt8)ConvertChannel(color[k], 255);
                break;
            case kTexFormatARGB32:
                dest[0] = (UInt8)ConvertChannel(color[3], 255);
                for (int k = 0; k < 3; ++k)
                    dest[k + 1] = (UInt8)ConvertChannel(color[k], 255);
                break;
            case kTexFormatRGB565:
            {
                // Red takes the top 5 bits, green the middle 6 and blue the low 5. The colour (1,
                // 0.5, 0) gives 31, 32 and 0, which is 0xFC00.
                const UInt16 word = (UInt16)(ConvertChannel(color[0], 31) << 11 | ConvertChannel(color[1], 63) << 5 |
                                             ConvertChannel(color[2], 31));
                // Copied as bytes, so the destination needs no 16-bit alignment; the word is
                // stored in the machine's own byte order.
                memcpy(dest, &word, 2);
                break;
            }
            }
        }
    }
    return true;
}

bool Texture2D::CheckReadable() const
{
    if (m_Data != nullptr)
        return true;
    char message[512];
    if (m_IsReadable)
        snprintf(message, sizeof(message), "Texture '%s' has no data", GetName());
    else
        snprintf(message, sizeof(message),
                 "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make "
                 "the texture readable in the Texture Import Settings.",
                 GetName());
    ErrorStringObject(message, GetInstanceID());
    return false;
}

// Changes only the CPU copy of one level of one image. The device shows it after Apply, which
// should be called without updating mipmaps if levels below 0 were written, or they are rebuilt
// from level 0.
void Texture2D::SetPixels(int x, int y, int width, int height, int colorCount, const float* colors, int mipLevel,
                          int imageIndex)
{
    if (width == 0 || height == 0)
        return;
    if (!CheckReadable())
        return;
    if (mipLevel < 0 || mipLevel >= MipLevelCount() || imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorString("Invalid mip level");
        return;
    }
    // The GPU mip count may exceed the data's (a padded GPU size): only data levels exist.
    if (mipLevel >= CountDataMipmaps())
    {
        ErrorString("Invalid mip level");
        return;
    }
    // The readable check above guarantees that storage exists, and the level and image checks keep
    // this address inside it.
    UInt8* level = GetRawImageData(imageIndex) + MipLevelByteOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
    SetImagePixels(level, std::max(1, m_Width >> mipLevel), std::max(1, m_Height >> mipLevel), m_TextureFormat, x,
                   y, width, height, colorCount, colors);
}

// Copies a rectangle of the active render target into level 0 of one image. Only the CPU storage
// changes, so Apply has to follow before the device texture shows the result.
void Texture2D::ReadPixels(int imageIndex, int x, int y, int width, int height, int destX, int destY, bool flip,
                           bool rebuildMips)
{
    if (destX < 0 || destY < 0 || destX >= m_Width || destY >= m_Height)
    {
        ErrorString("Trying to read pixels out of bounds");
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorString("Negative read pixels rectangle width|height");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // This only logs; the call carries on with the remaining checks.
    if (!device.IsInsideFrame() && device.GetActiveRenderTexture() == nullptr)
        ErrorString("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.");
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        char message[160];
        snprintf(message, sizeof(message), "ReadPixels called on undefined image %d (valid values are 0 - %d",
                 imageIndex, m_ImageCount - 1);
        ErrorString(message);
        return;
    }
    const int renderer = device.GetRenderer();
    if (m_TextureFormat != kTexFormatRGB24 && m_TextureFormat != kTexFormatARGB32 &&
        !(m_TextureFormat == kTexFormatAlpha8 && (renderer == 8 || renderer == 11)))
    {
        ErrorString("Unsupported image format - the texture needs to be ARGB32 or RGB24");
        return;
    }
    ImageView view;
    if (!GetMipImageView(view, imageIndex, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return;
    }
    // Reading the back buffer, the rectangle is relative to the cameras' window, which may start
    // inside a larger back buffer.
    if (device.GetActiveRenderTexture() == nullptr)
    {
        int windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
        if (RenderTextureCameraHooks& hooks = GetRenderTextureCameraHooks();
            hooks.getWindowRect != nullptr && hooks.getWindowRect(windowX, windowY, windowWidth, windowHeight))
        {
            x += windowX;
            y += windowY;
        }
    }
    // A negative start shortens the rectangle (never to a negative size); the rectangle is cut to
    // what fits behind the destination point.
    if (x < 0)
    {
        // With x = -10 and width 50, 40 columns are read from x = 0. The destination point does
        // not move, so they still start at destX.
        width = std::max(0, width + x);
        x = 0;
    }
    if (y < 0)
    {
        height = std::max(0, height + y);
        y = 0;
    }
    // Both limits are at least 1 because the destination point was checked to lie inside the
    // texture. With destX 90 in a texture 100 wide, at most 10 columns are read.
    width = std::min(width, m_Width - destX);
    height = std::min(height, m_Height - destY);
    if (width == 0 || height == 0)
        return;
    device.ReadbackImage(view, x, y, width, height, destX, destY);
    // Only the rectangle just written is turned over; the rest of the image stays as it was.
    if (flip)
        FlipImageY(ImageView::SubRect(view, destX, destY, width, height));
    // Without this, the lower levels would still show the old contents of level 0.
    if (rebuildMips && m_MipMap)
        RebuildMipMap();
}

void Texture2D::Apply(bool updateMips, bool makeNoLongerReadable)
{
    // Both flags must be set before the upload: UploadTexture frees the pixels when it finds the
    // texture not readable. The device then holds the only copy, and the unreloadable flag keeps
    // DropGpuCopy from deleting it unless forced.
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_Unreloadable = true;
    }
    // Mipmaps of compressed data cannot be rebuilt, so such textures go up with the levels they
    // have.
    if (!IsBlockCompressedFormat(m_TextureFormat) && updateMips)
        RefreshImageData();
    else
        UploadKeepingMips();
}

bool Texture2D::Resize(int width, int height, int format, bool hasMips)
{
    if (!m_IsReadable)
    {
        ErrorString("Texture is not readable.");
        return false;
    }
    if (IsBlockCompressedFormat(format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    // The old pixels are not carried over: without kKeepStorage, InitTexture frees them and
    // allocates new storage for one image. Nothing is uploaded until Apply.
    return InitTexture(width, height, format, hasMips ? kMipmapMask : 0, 1);
}

// Reads the first image only. For uncompressed formats dest needs lw * lh * 4 bytes, but for
// compressed ones each side is raised to the smallest size the decoder gives. With a minimum of 4,
// a 2 × 2 level writes 4 × 4 pixels, or 64 bytes, so the caller must size dest for that.
bool Texture2D::ReadLevelAsRGBA32(int mipLevel, UInt8* dest) const
{
    if (m_Data == nullptr || mipLevel < 0 || mipLevel >= CountDataMipmaps())
        return false;
    const int lw = std::max(1, m_Width >> mipLevel);
    const int lh = std::max(1, m_Height >> mipLevel);
    if (!IsBlockCompressedFormat(m_TextureFormat))
    {
        ImageView view;
        if (!GetMipImageView(view, 0, mipLevel))
            return false;
        BlitImage(ImageView(lw, lh, lw * 4, kTexFormatRGBA32, dest), view, 0);
        return true;
    }
    const int minimum = std::max(1, MinimumDecodedMipSize(m_TextureFormat));
    const int w = std::max(lw, minimum);
    const int h = std::max(lh, minimum);
    const UInt8* level = m_Data + MipLevelByteOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
    const size_t bytes = (size_t)CalculateImageSize(lw, lh, m_TextureFormat);
    // When both sides are whole multiples of the minimum, the decoder can write straight into dest
    // without a temporary image.
    if (w % minimum == 0 && h % minimum == 0)
        return DecompressTextureLevel(m_TextureFormat, lw, lh, level, bytes, w, h, dest);
    // With a minimum of 4, a width of 6 is decoded as (6 + 3) / 4 * 4 = 8, and the blit below
    // drops the last two columns.
    const int pw = (w + minimum - 1) / minimum * minimum;
    const int ph = (h + minimum - 1) / minimum * minimum;
    ImageBuffer decoded(pw, ph, kTexFormatRGBA32);
    if (!DecompressTextureLevel(m_TextureFormat, lw, lh, level, bytes, pw, ph, decoded.GetData()))
        return false;
    BlitImage(ImageView(w, h, w * 4, kTexFormatRGBA32, dest), ImageView::SubRect(decoded.View(), 0, 0, w, h), 0);
    return true;
}

// Encodes level 0 of the first image from the CPU copy, so it fails once an upload has freed the
// pixels.
bool Texture2D::EncodeToPNG(dynamic_array<UInt8>& out) const
{
    if (IsBlockCompressedFormat(m_TextureFormat))
    {
        ErrorString(kUnsupportedFormatMessage);
        return false;
    }
    ImageView view;
    if (!GetMipImageView(view, 0, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return false;
    }
    if (!EncodeImageToPNG(view, out))
    {
        ErrorString("Failed to encode to PNG");
        return false;
    }
    return true;
}

bool Texture2D::LoadImage(const UInt8* data, size_t length, bool compress, bool makeNoLongerReadable)
{
    // Images always load uncompressed: this device has no texture compressor.
    (void)compress;
    // PNG is tried only if the JPEG decoder refuses the data.
    bool decoded = DecodeJPEGIntoTexture(*this, data, length) || DecodePNGIntoTexture(*this, data, length);
    if (!decoded)
    {
        // InitTexture can succeed without storage when memory runs out, so the pointer is tested
        // before the placeholder is drawn.
        if (InitTexture(8, 8, kTexFormatRGB24, 0, 1) && m_Data != nullptr)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                {
                    // Rows are packed at 8 * 3 = 24 bytes: the pixel at x = 3, y = 2 starts at (2
                    // * 8 + 3) * 3 = 57.
                    UInt8* pixel = m_Data + (y * 8 + x) * 3;
                    const bool red = kPlaceholderRows[y][x] == 'R';
                    pixel[0] = 255;
                    pixel[1] = red ? 0 : 255;
                    pixel[2] = red ? 0 : 255;
                }
    }
    // Set only after decoding, because the pixels are still needed until the upload below, which
    // then frees them.
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_Unreloadable = true;
    }
    RefreshImageData();
    return decoded;
}
