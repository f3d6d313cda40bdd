#pragma once

#include "gfx/gles20/GLDispatch.h"
#include "gfx/gles20/GfxDeviceGLES20.h"

// Texture upload on OpenGL ES 2.0: per engine texture format, the GL format and type to upload,
// whether a compressed format goes up unchanged, and otherwise the CPU conversion (through the
// blitter) or decompression (DecompressTextureLevel) before glTexImage2D.
//
// Source data is laid out as the texture code stores it: mip levels one after another, each of
// CalculateImageSize(w, h, source format) bytes; cube maps hold six faces `faceDataSize` apart.
// The caller guarantees the data holds every level it names. Errors ("Incorrect texture
// dimension! (dimension = %d)", "Format not supported: %u!", a level that cannot be decompressed)
// are logged and the texture keeps the levels already uploaded. Main thread (the GL context's).

// What GetUploadFormat decided for an engine texture format.
struct UploadFormatGLES20
{
    int uploadFormat;  // the format handed to GL (the source's when directly supported)
    bool compressed;   // uploaded with glCompressedTexImage2D
    bool decompress;   // decoded on the CPU to RGBA32 first
};

// Prints the family's "WARNING: ... texture format is not supported, decompressing texture\n"
// when a compressed format must be decompressed (formats 38-59 decompress silently).
UploadFormatGLES20 GetUploadFormatGLES20(int format);
// The GL format of an engine format for a colour space (0 linear, 1 and 2 sRGB); 0 or below when
// GL cannot take it.
GLint GLFormatForTextureFormat(int format, int colorSpace);
// The GL type of an uncompressed engine format (0 for compressed and unknown formats).
GLenum GLTypeForTextureFormat(int format);
// Bytes glCompressedTexImage2D takes for a w × h level of a compressed format.
int CompressedImageSizeGLES20(int format, int width, int height);

void UploadTexture2DGLES20(GfxDeviceGLES20& device, TextureID texture, TextureDimension dimension,
                           const UInt8* srcData, int width, int height, int format, int mipCount, int skipMipLevels,
                           int colorSpace);
void UploadTextureSubData2DGLES20(GfxDeviceGLES20& device, TextureID texture, const UInt8* srcData, int mipLevel,
                                  int x, int y, int width, int height, int format, int colorSpace);
void UploadTextureCubeGLES20(GfxDeviceGLES20& device, TextureID texture, const UInt8* srcData, int faceDataSize,
                             int size, int format, int mipCount, int colorSpace);
