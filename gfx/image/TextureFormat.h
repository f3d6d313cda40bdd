#pragma once

#include "gfx/image/PixelFormat.h"

// The engine's texture pixel-format numbers for the whole system (textures, upload, fonts, atlas
// packing, screenshots, codecs) and the size arithmetic of images and mip chains.
//
// Numbers not listed (0, 14-29, 60 and above) are invalid: they have no channel layout, no pixel
// bytes and the size rule of uncompressed formats (which gives 0 for them). Sizes are trusted:
// callers check widths, heights and overflow before allocating.

enum TextureFormat
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat32 = 6,
    kTexFormatRGB565 = 7,
    kTexFormatRGB24Alt = 8,   // laid out as RGB24
    kTexFormatR16 = 9,        // one 16-bit value without a channel layout
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatPVRTC2_RGB = 30,
    kTexFormatPVRTC2_RGBA = 31,
    kTexFormatPVRTC4_RGB = 32,
    kTexFormatPVRTC4_RGBA = 33,
    kTexFormatETC1_RGB = 34,
    kTexFormatATC_RGB = 35,
    kTexFormatATC_RGBA = 36,
    kTexFormatBGRA32 = 37,
    kTexFormatContainer0 = 38,  // 38-40: opaque containers, size 0
    kTexFormatContainer2 = 40,
    kTexFormatBlock4bpp0 = 41,  // 41, 42: 4 bits per pixel, 4×4 minimum
    kTexFormatBlock4bpp1 = 42,
    kTexFormatBlock8bpp0 = 43,  // 43, 44: 8 bits per pixel, 4×4 minimum
    kTexFormatBlock8bpp1 = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGB_A1 = 46,
    kTexFormatETC2_RGBA = 47,
    kTexFormatASTC4x4 = 48,     // 48-53 and 54-59: ASTC 4, 5, 6, 8, 10, 12 square blocks
    kTexFormatASTCAlt12x12 = 59,
    kTexFormatLast = 59,
};

// 1-13 and 30-59.
bool IsKnownTextureFormat(int format);
// 10-12, 30-36 and 38-59.
bool IsBlockCompressedFormat(int format);
// 1-8, 13 and 37: the only formats images hold data for and the blitter converts.
bool HasChannelLayout(int format);
// Bytes per pixel of uncompressed formats; 0 for block formats and invalid numbers.
int TextureFormatPixelBytes(int format);
// The value GPU texture sizes are rounded up to (4 for the 4×4 block formats, else 1).
int TextureSizeStep(int format);
// The smallest width or height a decompressed image is padded to.
int MinimumDecodedMipSize(int format);

// Bytes of one width × height image of the format.
int CalculateImageSize(int width, int height, int format);
// width × TextureFormatPixelBytes.
int CalculateRowBytes(int width, int format);
// Bytes of levels 0 .. level-1; 0 when a size is 0 or level is not positive.
int MipLevelByteOffset(int width, int height, int format, int level);
// The bytes of a whole mip chain.
int MipChainByteSize(int width, int height, int format);
// 1 + floor(log2(max(width, height, depth))).
int MipCountForSize(int width, int height, int depth);

// The blitter's descriptor of a texture format; all zero for formats without a layout (format 6
// is the float kind with its slot numbers in the masks).
PixelFormat PixelFormatOf(int format);

// Render-texture format numbers: depth formats 1 and 3.
bool IsDepthRenderFormat(int renderFormat);
// 1, 2, 3, 13 and 15.
bool RenderFormatNeedsFiltering(int renderFormat);
