/*
 * Gives each video frame a GL texture name by one of two paths, chosen by TextureCacheAvailable.
 * With the cache, SampleVideoBuffer drops the last frame's texture and wraps the new pixel buffer;
 * without it, the pixels are uploaded into two textures that take turns. InitVideoSampling
 * prepares only the chosen path's fields, so the system version must be detected before it and the
 * flag must not change afterwards. Failures travel as null: no cache gives no texture, and no
 * texture gives name 0.
 */
#include "shell/Classes/Quarn/CMVideoSampling.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>

#include "platform/host/HostPixelBuffer.h"
#include "platform/app/HostGLContext.h"
#include "platform/app/HostTextureCache.h"
#include "shell/Classes/ProgramStart.h"
#include "shell/Classes/Quarn/DisplayManager.h"
#include "shell/Classes/Quarn/GlesHelper.h"

// The loop form makes call and check one statement, so the macro can stand unbraced before an
// else, as in InitVideoSampling.
#define SAMPLING_CHK(call) \
    do                     \
    {                      \
        call;              \
        CheckGLError(__FILE__, __LINE__); \
    } while (0)

bool TextureCacheAvailable()
{
    return SystemVersionFlags::atLeast50;
}

HostTextureCache* MakeTextureCache()
{
    if (!TextureCacheAvailable())
        return nullptr;
    HostGLContext* context = HostGLContext::CurrentContext();
    // Each missing link, be it the manager, the main display or its context, leaves the current
    // context in use.
    if (DisplayManager* displays = DisplayManager::InstanceIfCreated())
        if (DisplayConnection* main = displays->mainDisplay())
            if (main->surface.context != nullptr)
                context = main->surface.context;
    int error = 0;
    HostTextureCache* cache = HostTextureCache::Create(context, &error);
    if (error != 0)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d", error);
        std::fflush(stdout);
        return nullptr;
    }
    return cache;
}

void FlushTextureCache(HostTextureCache* cache)
{
    if (TextureCacheAvailable() && cache != nullptr)
        cache->Flush();
}

HostCacheTexture* MakeCacheTexture(HostTextureCache* cache, HostPixelBuffer* image, int width, int height,
                                   unsigned pixelFormat, int internalFormat, unsigned type)
{
    // A cache that could not be made ends here quietly, so callers need not test it first.
    if (!TextureCacheAvailable() || cache == nullptr || image == nullptr)
        return nullptr;
    int error = 0;
    HostCacheTexture* texture =
        cache->CreateTextureFromImage(image, kGLTexture2D, internalFormat, width, height, pixelFormat, type, 0, &error);
    if (error != 0)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d", error);
        std::fflush(stdout);
        return nullptr;
    }
    return texture;
}

unsigned CacheTextureGLName(HostCacheTexture* texture)
{
    if (!TextureCacheAvailable() || texture == nullptr)
        return 0;
    return texture->Name();
}

HostPixelBuffer* MakeCacheCompatiblePixelBuffer(int width, int height)
{
    HostPixelBufferAttributes attributes;
    attributes.openGLESCompatibility = true;
    attributes.hasSurfaceProperties = true;
    return HostPixelBuffer::Create(width, height, attributes);
}

// The buffer is stored even when no texture could be made over it, so the caller still has to
// release it. ReleaseCacheTexture takes such a half-filled pair.
HostCacheTexture* MakeReadableCacheTexture(HostTextureCache* cache, int width, int height,
                                           HostPixelBuffer** outPixelBuffer)
{
    *outPixelBuffer = MakeCacheCompatiblePixelBuffer(width, height);
    return MakeCacheTexture(cache, *outPixelBuffer, width, height, kGLBGRA, kGLRGBA, kGLUnsignedByte);
}

void ReleaseCacheTexture(HostCacheTexture* texture, HostPixelBuffer* pixelBuffer)
{
    // The texture goes before the buffer it was made over.
    if (texture != nullptr)
        texture->Release();
    if (pixelBuffer != nullptr)
        pixelBuffer->Release();
}

void ReleaseTextureCache(HostTextureCache* cache)
{
    delete cache;
}

// The struct is overwritten without a release, so one already in use must go through
// ReleaseVideoSampling first or its handles are lost.
void InitVideoSampling(CMVideoSampling* sampling)
{
    *sampling = CMVideoSampling();
    if (!TextureCacheAvailable())
        SAMPLING_CHK(glGenTextures(2, sampling->glTex));
    else
        sampling->cvTextureCache = MakeTextureCache();
}

// The texture is released before the cache that made it. The fields are cleared on the way, so a
// second call finds nothing to do.
void ReleaseVideoSampling(CMVideoSampling* sampling)
{
    if (sampling->cvTextureCacheTexture != nullptr)
    {
        sampling->cvTextureCacheTexture->Release();
        sampling->cvTextureCacheTexture = nullptr;
    }
    if (sampling->cvTextureCache != nullptr)
    {
        delete sampling->cvTextureCache;
        sampling->cvTextureCache = nullptr;
    }
    // On the cache path both names are still 0 and no GL call is made.
    if (sampling->glTex[0] != 0 || sampling->glTex[1] != 0)
    {
        SAMPLING_CHK(glDeleteTextures(2, sampling->glTex));
        sampling->glTex[0] = sampling->glTex[1] = 0;
    }
}

unsigned SampleVideoBuffer(CMVideoSampling* sampling, HostPixelBuffer* image, int width, int height)
{
    unsigned result = 0;
    if (TextureCacheAvailable())
    {
        // This gives up the texture behind the name returned last time, so callers should take the
        // new name for each frame. The flush follows the release.
        if (sampling->cvTextureCacheTexture != nullptr)
        {
            sampling->cvTextureCacheTexture->Release();
            sampling->cvTextureCacheTexture = nullptr;
            FlushTextureCache(sampling->cvTextureCache);
        }
        sampling->cvTextureCacheTexture =
            MakeCacheTexture(sampling->cvTextureCache, image, width, height, kGLBGRA, kGLRGBA, kGLUnsignedByte);
        result = CacheTextureGLName(sampling->cvTextureCacheTexture);
        // The old texture is already gone, so after a failure GetLastSampledTexture gives 0 too.
        if (result == 0)
            return 0;
    }
    else
    {
        // Leaving before the swap keeps the previous frame as the last sampled texture.
        if (image == nullptr)
            return 0;
        result = sampling->glTex[1];
        const uint8_t* base = image->LockBaseAddress();
        SAMPLING_CHK(glBindTexture(GL_TEXTURE_2D, result));
        // The buffer's rows are padded and top first: one row at a time, bottom first, so the
        // texture is upright like the cache's.
        SAMPLING_CHK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr));
        // Row y of the texture comes from row Height - 1 - y of the buffer: with 480 rows, y = 0
        // reads row 479. A height of 240 takes rows 479 to 240, the lower half; a height above the
        // buffer's stops at its last row, so no memory outside is read.
        const int rows = height < image->Height() ? height : image->Height();
        for (int y = 0; y < rows; ++y)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, 1, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                            base + (size_t)(image->Height() - 1 - y) * image->BytesPerRow());
        CheckGLError(__FILE__, __LINE__);
        image->UnlockBaseAddress();
        // The names swap: from [A, B] the frame goes into B and leaves [B, A], and the next goes
        // into A. The previous frame's texture thus stays untouched while a new one is uploaded.
        sampling->glTex[1] = sampling->glTex[0];
        sampling->glTex[0] = result;
    }
    SAMPLING_CHK(glBindTexture(GL_TEXTURE_2D, result));
    // Only level 0 exists, and GL's default minifying filter wants mipmaps; without this the
    // texture would be incomplete. In GLES 2 sizes that are not powers of two need the clamping
    // below as well.
    SAMPLING_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    SAMPLING_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    SAMPLING_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    SAMPLING_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    SAMPLING_CHK(glBindTexture(GL_TEXTURE_2D, 0));
    return result;
}

// On the upload path this is a generated name even before the first frame, when it has no image
// yet.
unsigned GetLastSampledTexture(CMVideoSampling* sampling)
{
    if (sampling->cvTextureCacheTexture != nullptr)
        return sampling->cvTextureCacheTexture->Name();
    return sampling->glTex[0];
}

#undef SAMPLING_CHK
