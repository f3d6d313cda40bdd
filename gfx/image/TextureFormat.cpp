/*
 * Answers questions about texture format numbers with range tests and small tables, and computes
 * image sizes from them. The size of one image is the base: a level offset adds up the images
 * before that level, and a whole chain is the offset just past its last level. The pixel
 * descriptors for the blitter come from a separate switch, which has to agree with the
 * channel-layout test and the byte table when a format is added.
 */
#include "gfx/image/TextureFormat.h"

#include <algorithm>
#include <cmath>

bool IsKnownTextureFormat(int f)
{
    return (f >= 1 && f <= 13) || (f >= 30 && f <= 59);
}

bool IsBlockCompressedFormat(int f)
{
    return (f >= 10 && f <= 12) || (f >= 30 && f <= 36) || (f >= 38 && f <= 59);
}

bool HasChannelLayout(int f)
{
    return (f >= 1 && f <= 8) || f == 13 || f == 37;
}

int TextureFormatPixelBytes(int f)
{
    // Indexed by format number. Format 9 has 2 bytes although it has no channel layout, so a
    // non-zero size does not mean the blitter can read the format.
    static const int kBytes[14] = {0, 1, 2, 3, 4, 4, 16, 2, 3, 2, 0, 0, 0, 2};
    if (f == kTexFormatBGRA32)
        return 4;
    return f >= 0 && f < 14 ? kBytes[f] : 0;
}

int TextureSizeStep(int f)
{
    if ((f >= 10 && f <= 12) || (f >= 34 && f <= 36) || (f >= 41 && f <= 47))
        return 4;
    return 1;
}

int MinimumDecodedMipSize(int f)
{
    // The values differ from the size step: formats 30 to 33 have a step of 1 but decode to at
    // least 16 or 8 pixels a side.
    if (f == 30 || f == 31)
        return 16;
    if (f == 32 || f == 33)
        return 8;
    if ((f >= 10 && f <= 12) || (f >= 34 && f <= 36) || (f >= 41 && f <= 47))
        return 4;
    return 1;
}

int CalculateRowBytes(int width, int format)
{
    return width * TextureFormatPixelBytes(format);
}

namespace
{
int CeilDiv(int v, int n)
{
    // Rounds up, so a width of 5 needs 2 blocks of 4.
    return (int)std::ceil((double)v / (double)n);
}
}

int CalculateImageSize(int w, int h, int f)
{
    const int blocks = CeilDiv(w, 4) * CeilDiv(h, 4);
    switch (f)
    {
        case 10:
        case 35:
            return blocks * 8;
        case 11:
        case 12:
        case 36:
            return blocks * 16;
        case 30:
        case 31:
            // Two bits per pixel with a floor of 16 by 8, so a 4 by 4 level still takes 16 * 2 * 8
            // / 8 = 32 bytes.
            return (std::max(w, 16) * 2 * std::max(h, 8) + 7) / 8;
        case 32:
        case 33:
            return (std::max(w, 8) * 4 * std::max(h, 8) + 7) / 8;
        case 34:
        case 41:
        case 42:
        case 45:
        case 46:
            return (std::max(w, 4) * 4 * std::max(h, 4) + 7) / 8;
        case 43:
        case 44:
        case 47:
            return (std::max(w, 4) * 8 * std::max(h, 4) + 7) / 8;
        case 38:
        case 39:
        case 40:
            return 0;
        default:
            break;
    }
    if (f >= 48 && f <= 59)
    {
        static const int kBlock[6] = {4, 5, 6, 8, 10, 12};
        // Both ranges of six share the table: formats 50 and 56 each give n = 6. Every block takes
        // 16 bytes whatever its side, so 10 by 10 pixels need 2 * 2 * 16 = 64 bytes.
        const int n = kBlock[(f - 48) % 6];
        return CeilDiv(w, n) * CeilDiv(h, n) * 16;
    }
    return h * CalculateRowBytes(w, f);
}

int MipLevelByteOffset(int width, int height, int format, int level)
{
    if (width == 0 || height == 0 || level <= 0)
        return 0;
    int total = 0;
    // Each side stops at 1 while the other goes on halving. An 8 by 2 image in format 4 has levels
    // of 64, 16, 8 and 4 bytes, so level 3 starts at 88.
    for (int i = 0; i < level; ++i)
        total += CalculateImageSize(std::max(1, width >> i), std::max(1, height >> i), format);
    return total;
}

int MipChainByteSize(int width, int height, int format)
{
    // Passing the level count as the level gives the offset one past the last level, which is the
    // total: 92 bytes for that 8 by 2 image.
    return MipLevelByteOffset(width, height, format, MipCountForSize(width, height, 1));
}

int MipCountForSize(int width, int height, int depth)
{
    int m = std::max(width, std::max(height, depth));
    int count = 1;
    // A largest side of 5 goes 5, 2, 1 and gives 3 levels. A size of 0 still counts as one level.
    while (m > 1)
    {
        m >>= 1;
        ++count;
    }
    return count;
}

PixelFormat PixelFormatOf(int f)
{
    const UInt32 i = kPixelFormatInteger;
    switch (f)
    {
        case 1:
            return MakeSingleChannelPixelFormat(8, 0, 0xFF, i);
        case 2:
            return MakeMaskPixelFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000, i);
        case 3:
        // Masks follow the little-endian read, so red in the lowest mask byte means red comes
        // first in memory. Format 5 likewise has alpha first and format 37 blue first.
        case 8:
            return MakeMaskPixelFormat(24, 0x0000FF, 0x00FF00, 0xFF0000, 0, i);
        case 4:
            return MakeMaskPixelFormat(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, i);
        case 5:
            return MakeMaskPixelFormat(32, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF, i);
        case 6:
            // These masks are not bit fields, so the widths and top bits derived from them carry
            // no meaning; the 128 still yields 16 bytes per pixel.
            return MakeMaskPixelFormat(128, 2, 4, 8, 1, kPixelFormatFloat32);
        case 7:
            return MakeMaskPixelFormat(16, 0xF800, 0x07E0, 0x001F, 0, i);
        case 13:
            return MakeMaskPixelFormat(16, 0xF000, 0x0F00, 0x00F0, 0x000F, i);
        case 37:
            return MakeMaskPixelFormat(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, i);
        default:
            return MakeEmptyPixelFormat();
    }
}

bool IsDepthRenderFormat(int renderFormat)
{
    return renderFormat == 1 || renderFormat == 3;
}

bool RenderFormatNeedsFiltering(int f)
{
    return f == 1 || f == 2 || f == 3 || f == 13 || f == 15;
}
