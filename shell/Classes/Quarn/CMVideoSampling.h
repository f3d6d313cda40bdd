#pragma once

// Video texture cache and sampling: platform pixel buffers (BGRA) turned into GL textures the
// engine can draw. From system version 5.0 (SystemVersionFlags::atLeast50) through the texture
// cache (platform/app/HostTextureCache.h) bound to the main display's context; before it by
// uploading into one of two GL textures that alternate. The display surfaces use the same cache for
// their readable render target. CoreVideo-style failures print their code and give no texture (GL
// name 0). Main thread, with the main display's context.

class HostCacheTexture;
class HostPixelBuffer;
class HostTextureCache;

constexpr unsigned kGLTexture2D = 0x0DE1;
constexpr int kGLRGBA = 0x1908;
constexpr unsigned kGLBGRA = 0x80E1;
constexpr unsigned kGLUnsignedByte = 0x1401;

bool TextureCacheAvailable();
// None when unavailable; else a cache for the main display's context (the current one while no
// display exists); a failure prints "Error at CVOpenGLESTextureCacheCreate: %d".
HostTextureCache* MakeTextureCache();
void FlushTextureCache(HostTextureCache* cache);
// None when unavailable or without cache or image; a failure prints
// "Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d".
HostCacheTexture* MakeCacheTexture(HostTextureCache* cache, HostPixelBuffer* image, int width, int height,
                                   unsigned pixelFormat, int internalFormat, unsigned type);
// 0 when unavailable or without texture.
unsigned CacheTextureGLName(HostCacheTexture* texture);
// A BGRA buffer with the "OpenGLESCompatibility" attribute and empty surface properties.
HostPixelBuffer* MakeCacheCompatiblePixelBuffer(int width, int height);
// A buffer of the size (stored in *outPixelBuffer, owned by the caller) and a cache texture over it.
HostCacheTexture* MakeReadableCacheTexture(HostTextureCache* cache, int width, int height,
                                           HostPixelBuffer** outPixelBuffer);
// Releases what the display's readable target holds (either may be null).
void ReleaseCacheTexture(HostCacheTexture* texture, HostPixelBuffer* pixelBuffer);
void ReleaseTextureCache(HostTextureCache* cache);

// One owner's frame texture.
struct CMVideoSampling
{
    HostTextureCache* cvTextureCache = nullptr;
    HostCacheTexture* cvTextureCacheTexture = nullptr;
    unsigned glTex[2] = {0, 0};  // upload path: [0] the current frame's, [1] receives the next
};

void InitVideoSampling(CMVideoSampling* sampling);
void ReleaseVideoSampling(CMVideoSampling* sampling);
// The frame's GL texture (0 when none was made), bilinear and clamped.
unsigned SampleVideoBuffer(CMVideoSampling* sampling, HostPixelBuffer* image, int width, int height);
unsigned GetLastSampledTexture(CMVideoSampling* sampling);
