/*
 * Sends texture data to OpenGL ES 2.0 as whole 2D mip chains, 2D sub-rectangles or six-faced cube
 * maps. A format table decides whether the device takes the source format directly or a fallback
 * must be uploaded instead. Levels then go to GL unchanged, decoded to RGBA32 or converted by the
 * blitter, the last two through one scratch buffer that lives for a single call. The whole-texture
 * uploads also drop the texture's old memory record at the start and register a new one at the
 * end, sized from the source data rather than from what GL received.
 */
#include "gfx/gles20/TextureUploadGLES20.h"

#include <algorithm>
#include <cstring>

#include "foundation/StringUtils.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "gfx/device/TextureIDMap.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/image/CompressedTextureDecoder.h"
#include "gfx/image/ImageBuffer.h"

namespace
{
// GL parameters for one engine format. A zero `linear` marks a format GL never takes directly, so
// `fallback` is uploaded instead. `type` stays 0 for compressed rows because CompressedTexImage2D
// has no type argument.
struct FormatRow
{
    GLint linear;
    GLint srgb;
    GLenum type;
    int fallback;
};

// Bounds the index into the device's supported-format array. Row itself accepts any number, since
// its default case answers zeros with fallback 4.
const int kTableSize = 60;

FormatRow Row(int format)
{
    switch (format)
    {
        case 1: return {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 4};
        case 2: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 4};
        case 3: return {GL_RGB, GL_SRGB_EXT, GL_UNSIGNED_BYTE, 4};
        case 4: return {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, 4};
        case 6: return {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_HALF_FLOAT_OES, 4};
        case 7: return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 4};
        // Formats 8 and 9 have no GL form here, so they are always converted: 8 to the
        // three-channel row 3, 9 to the alpha row 1.
        case 8: return {0, 0, 0, 3};
        case 9: return {0, 0, 0, 1};
        case 10: return {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0x8C4C, 0, 4};
        case 11: return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0x8C4E, 0, 4};
        case 12: return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0x8C4F, 0, 4};
        case 13: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 4};
        case 30: return {0x8C01, 0, 0, 4};
        case 31: return {0x8C03, 0, 0, 4};
        case 32: return {0x8C00, 0, 0, 4};
        case 33: return {0x8C02, 0, 0, 4};
        case 34: return {0x8D64, 0, 0, 4};
        case 35: return {0x8C92, 0, 0, 4};
        case 36: return {0x87EE, 0, 0, 4};
        case 37: return {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 4};
        default: return {0, 0, 0, 4};
    }
}

// Formats 38 to 59 count as compressed but have no row of their own, so GetUploadFormatGLES20
// always sends them to the decoder.
bool IsCompressedUploadFormat(int f)
{
    return (f >= 10 && f <= 12) || (f >= 30 && f <= 36) || (f >= 38 && f <= 59);
}

const UInt8 kMagenta[4] = {255, 0, 255, 255};

// One upload call's scratch image: allocated for the first level that needs it and reused for
// the smaller ones after it.
class UploadScratch
{
public:
    ~UploadScratch() { QUARN_FREE(kMemTexture, m_Data); }
    UInt8* Get(size_t bytes)
    {
        // Growing frees the old block first, so earlier contents are lost and earlier pointers
        // become invalid. That suits the callers: GL has copied a level's pixels by the time the
        // upload call returns.
        if (bytes > m_Size)
        {
            QUARN_FREE(kMemTexture, m_Data);
            m_Data = static_cast<UInt8*>(QUARN_MALLOC(kMemTexture, bytes));
            m_Size = bytes;
        }
        return m_Data;
    }

private:
    UInt8* m_Data = nullptr;
    size_t m_Size = 0;
};

// Decodes one level into RGBA32 rows of exactly `width` pixels. A format the decoder cannot take
// becomes an opaque magenta level, reported once per upload call.
const UInt8* DecompressLevel(UploadScratch& scratch, int format, int width, int height, const UInt8* src,
                             bool swapDXT, bool& reported)
{
    // Levels smaller than 4 on a side are decoded at 4, so the buffer must hold the enlarged size:
    // a 2x1 level needs 4 * 4 * 4 = 64 bytes, not 8.
    const int sw = std::max(width, 4), sh = std::max(height, 4);
    UInt8* data = scratch.Get((size_t)sw * sh * 4);
    if (DecompressTextureLevel(format, width, height, src, (size_t)CalculateImageSize(width, height, format), sw, sh,
                               data))
    {
        // The decoder wrote rows of sw pixels; GL reads rows of `width`.
        if (sw != width)
            for (int y = 1; y < height; ++y)
                std::memmove(data + (size_t)y * width * 4, data + (size_t)y * sw * 4, (size_t)width * 4);
        // Runs after the rows are packed, so one pass over width * height pixels covers exactly
        // the level. The two swaps reverse each pixel's bytes, R G B A to A B G R.
        if (swapDXT)
        {
            PrintConsole("swapping DXT channels\n");
            for (int i = 0; i < width * height; ++i)
            {
                UInt8* p = data + (size_t)i * 4;
                std::swap(p[0], p[3]);
                std::swap(p[1], p[2]);
            }
        }
        return data;
    }
    if (swapDXT)
        PrintConsole("swapping DXT channels\n");
    // The caller owns the flag and passes it for each level, and for each cube face, which keeps a
    // long mip chain from repeating the error.
    if (!reported)
    {
        reported = true;
        ErrorString(FormatString("Texture format %d cannot be decompressed on this device: uploading a magenta "
                           "placeholder",
                           format)
                        .c_str());
    }
    // The placeholder is written in final byte order and is not swapped; reversing 255, 0, 255,
    // 255 would turn magenta into yellow.
    for (int i = 0; i < width * height; ++i)
        std::memcpy(data + (size_t)i * 4, kMagenta, 4);
    return data;
}

// Converts a level into the upload format (BlitImage, no scaling).
const UInt8* ConvertLevel(UploadScratch& scratch, int format, int uploadFormat, int width, int height,
                          const UInt8* src)
{
    UInt8* data = scratch.Get((size_t)CalculateImageSize(width, height, uploadFormat));
    if (format == kTexFormatARGB32 && uploadFormat == kTexFormatRGBA32)
    {
        // The video textures' every-frame case: bytes A R G B to R G B A is a rotation of each
        // little-endian word by 8 bits, a loop the compiler vectorises.
        const size_t count = (size_t)width * (size_t)height;
        for (size_t i = 0; i < count; ++i)
        {
            UInt32 pixel;
            // Copying through memcpy avoids assuming that the source pointer is aligned to 4
            // bytes.
            std::memcpy(&pixel, src + 4 * i, 4);
            // Bytes 10 20 30 40 (hex) load as 0x40302010 and become 0x10403020, which is stored as
            // 20 30 40 10: alpha has moved from first to last.
            pixel = (pixel >> 8) | (pixel << 24);
            std::memcpy(data + 4 * i, &pixel, 4);
        }
        return data;
    }
    // Scratch memory holds either fresh heap contents or the previous level. Clearing it means
    // that pixels the blit leaves untouched reach GL as zeros.
    if (!HasChannelLayout(format))
        std::memset(data, 0, (size_t)CalculateImageSize(width, height, uploadFormat));
    BlitImage(ImageView(width, height, CalculateRowBytes(width, uploadFormat), uploadFormat, data),
              ImageView(width, height, CalculateRowBytes(width, format), format, const_cast<UInt8*>(src)), kBlitCopy);
    return data;
}

// Uploads one level; false when GL cannot take the format (after logging it).
bool UploadLevel(GLenum target, int glLevel, const UploadFormatGLES20& up, int colorSpace, int width, int height,
                 const UInt8* data)
{
    // Looks up the upload format, not the source format. A row with no sRGB value, such as 30 to
    // 36, answers 0 for a non-zero colour space and is rejected below.
    const GLint glFormat = GLFormatForTextureFormat(up.uploadFormat, colorSpace);
    if (glFormat < 1)
    {
        ErrorString(FormatString("Format not supported: %u!", (unsigned)up.uploadFormat).c_str());
        return false;
    }
    if (up.compressed)
        gGL.CompressedTexImage2D(target, glLevel, (GLenum)glFormat, width, height, 0,
                                 CompressedImageSizeGLES20(up.uploadFormat, width, height), data);
    else
    {
        // ES 2.0 normally wants the internal format to equal the data format. BGRA is the
        // exception here: stored as GL_RGBA, with GL_BGRA_EXT describing only the byte order of
        // the supplied data.
        const GLint internal = up.uploadFormat == kTexFormatBGRA32 ? GL_RGBA : glFormat;
        gGL.TexImage2D(target, glLevel, internal, width, height, 0, (GLenum)glFormat,
                       GLTypeForTextureFormat(up.uploadFormat), data);
    }
    if (gGraphicsCaps.isAdrenoAny)
        gGL.Flush();
    return true;
}

// The texture ID serves as a pointer-sized key and is never dereferenced. Unregistering and
// registering must use the same key, or a repeated upload would leave the old size counted.
void* MemoryKey(TextureID texture)
{
    return reinterpret_cast<void*>((intptr_t)texture.m_ID);
}
}

UploadFormatGLES20 GetUploadFormatGLES20(int format)
{
    UploadFormatGLES20 out;
    const FormatRow row = Row(format);
    // The range test has to come before the array lookup, because && stops at the first false
    // operand and so keeps the index inside the table.
    const bool supported = format >= 0 && format < kTableSize && row.linear > 0 &&
                           gGraphicsCaps.supportsTextureFormat[format];
    if (supported)
    {
        out.uploadFormat = format;
        out.compressed = IsCompressedUploadFormat(format);
        out.decompress = false;
        return out;
    }
    // `compressed` and `decompress` are never both true. Unsupported format 12 gives upload format
    // 4 with `decompress` set; format 8 gives 3 with it clear, which leads callers to
    // ConvertLevel.
    out.uploadFormat = row.fallback;
    out.compressed = false;
    out.decompress = IsCompressedUploadFormat(format);
    if (format >= 30 && format <= 33)
        PrintConsole("WARNING: PVRTC texture format is not supported, decompressing texture\n");
    else if (format >= 10 && format <= 12)
        PrintConsole("WARNING: DXT texture format is not supported, decompressing texture\n");
    else if (format == 34)
        PrintConsole("WARNING: ETC texture format is not supported, decompressing texture\n");
    else if (format == 35 || format == 36)
        PrintConsole("WARNING: ATC texture format is not supported, decompressing texture\n");
    return out;
}

GLint GLFormatForTextureFormat(int format, int colorSpace)
{
    const FormatRow row = Row(format);
    return colorSpace == 0 ? row.linear : row.srgb;
}

GLenum GLTypeForTextureFormat(int format)
{
    return Row(format).type;
}

// Partial blocks round up to 8 bytes each: a 10x6 ETC1 level is 3 * 8 * 2 = 48 bytes, and a 1x1
// level is still 8.
int CompressedImageSizeGLES20(int f, int w, int h)
{
    // ETC1 goes to GL in whole blocks; the other compressed formats have the stored sizes.
    if (f == kTexFormatETC1_RGB)
        return ((w + 3) / 4) * 8 * ((h + 3) / 4);
    return CalculateImageSize(w, h, f);
}

void UploadTexture2DGLES20(GfxDeviceGLES20& device, TextureID texture, TextureDimension dimension,
                           const UInt8* srcData, int width, int height, int format, int mipCount, int skipMipLevels,
                           int colorSpace)
{
    if (dimension != kTexDim2D)
    {
        ErrorString(FormatString("Incorrect texture dimension! (dimension = %d)", (int)dimension).c_str());
        return;
    }
    const UploadFormatGLES20 up = GetUploadFormatGLES20(format);
    UnregisterExternalAllocation(MemoryKey(texture));
    device.BindTextureOnUnit0(texture, kTexDim2D);
    // Rows are tightly packed. A 3-pixel RGB row is 9 bytes, but GL's default alignment of 4 would
    // step 12 and skew the image.
    gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // Clamped so that at least the smallest level survives: 5 levels with 9 to skip gives 4.
    const int skip = std::max(0, std::min(mipCount - 1, skipMipLevels));
    // The maximum level names the last level actually uploaded: skipped and oversized top levels
    // renumber the rest from GL level 0.
    if (gGraphicsCaps.hasMipMaxLevel)
    {
        int uploaded = 0;
        // This count must apply the same skip and size tests as the upload loop. With a 2048
        // limit, a 4096x4096 chain of 13 levels uploads 12, so the maximum level is 11.
        for (int l = 0, w = width, h = height; l < mipCount; ++l, w = std::max(1, w / 2), h = std::max(1, h / 2))
            if (l >= skip && w <= gGraphicsCaps.maxTextureSize && h <= gGraphicsCaps.maxTextureSize)
                ++uploaded;
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, std::max(0, uploaded - 1));
    }

    UploadScratch scratch;
    bool reported = false;
    const bool swapDXT = up.decompress && (format == kTexFormatDXT3 || format == kTexFormatDXT5);
    int drops = 0;
    const UInt8* src = srcData;
    for (int l = 0, w = width, h = height; l < mipCount; ++l, w = std::max(1, w / 2), h = std::max(1, h / 2))
    {
        const int levelSize = CalculateImageSize(w, h, format);
        if (l < skip)
        {
        }
        else if (w > gGraphicsCaps.maxTextureSize || h > gGraphicsCaps.maxTextureSize)
            ++drops;
        else
        {
            const UInt8* data = src;
            // Decompression is tested first because a format to be decoded also differs from its
            // upload format and would otherwise be sent to the blitter.
            if (up.decompress)
                data = DecompressLevel(scratch, format, w, h, src, swapDXT, reported);
            else if (format != up.uploadFormat)
                data = ConvertLevel(scratch, format, up.uploadFormat, w, h, src);
            // Sizes only shrink, so all drops come before the first upload and GL levels stay
            // contiguous: with one dropped level and no skip, source level 1 becomes GL level 0.
            // Failure ends the loop because the format is the same for every level.
            if (!UploadLevel(GL_TEXTURE_2D, l - skip - drops, up, colorSpace, w, h, data))
                break;
        }
        // Skipped and dropped levels still occupy source bytes, so the pointer advances for them
        // too.
        src += levelSize;
    }
    // The whole source chain counts, skipped levels included.
    const size_t total = (size_t)MipLevelByteOffset(width, height, format, mipCount);
    RegisterExternalAllocation(MemoryKey(texture), total, nullptr, "", __LINE__);
}

void UploadTextureSubData2DGLES20(GfxDeviceGLES20& device, TextureID texture, const UInt8* srcData, int mipLevel,
                                  int x, int y, int width, int height, int format, int colorSpace)
{
    const UploadFormatGLES20 up = GetUploadFormatGLES20(format);
    // A texture with no entry in the ID map is left alone, before any binding or GL state changes.
    if (!TextureIDMapFind(texture))
        return;
    device.BindTextureOnUnit0(texture, kTexDim2D);
    gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    UploadScratch scratch;
    const UInt8* data = srcData;
    if (format != up.uploadFormat)
        data = ConvertLevel(scratch, format, up.uploadFormat, width, height, srcData);
    // `mipLevel` goes to GL unadjusted, so it counts from the first level actually uploaded, not
    // from the source's top level when some were skipped.
    gGL.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height,
                      (GLenum)GLFormatForTextureFormat(up.uploadFormat, colorSpace),
                      GLTypeForTextureFormat(up.uploadFormat), data);
    if (gGraphicsCaps.isAdrenoAny)
        gGL.Flush();
}

void UploadTextureCubeGLES20(GfxDeviceGLES20& device, TextureID texture, const UInt8* srcData, int faceDataSize,
                             int size, int format, int mipCount, int colorSpace)
{
    const UploadFormatGLES20 up = GetUploadFormatGLES20(format);
    UnregisterExternalAllocation(MemoryKey(texture));
    device.BindTextureOnUnit0(texture, kTexDimCUBE);
    gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (gGraphicsCaps.hasMipMaxLevel)
        gGL.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL_APPLE, std::max(0, mipCount - 1));
    UploadScratch scratch;
    bool reported = false;
    size_t total = 0;
    bool failed = false;
    for (int face = 0; face < 6 && !failed; ++face)
    {
        // Each face starts at a fixed stride, independent of how far the previous face's level
        // pointer moved.
        const UInt8* src = srcData + (size_t)face * faceDataSize;
        for (int j = 0; j < mipCount; ++j)
        {
            const int s = std::max(size >> j, 1);
            const int levelSize = CalculateImageSize(s, s, format);
            total += (size_t)levelSize;
            const UInt8* data = src;
            if (up.decompress)
                data = DecompressLevel(scratch, format, s, s, src, false, reported);
            else if (format != up.uploadFormat)
                data = ConvertLevel(scratch, format, up.uploadFormat, s, s, src);
            if (!UploadLevel(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, j, up, colorSpace, s, s, data))
            {
                // The break leaves only the level loop; the flag also stops the remaining faces.
                failed = true;
                break;
            }
            src += levelSize;
        }
    }
    // After a failure the running sum covers only the levels reached, so it is replaced by the
    // size of all six full chains.
    if (failed)
        total = (size_t)6 * MipLevelByteOffset(size, size, format, std::max(mipCount, 0));
    RegisterExternalAllocation(MemoryKey(texture), total, nullptr, "", __LINE__);
}
