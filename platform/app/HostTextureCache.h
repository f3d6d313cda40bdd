#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/HostPixelBuffer.h"

class HostGLContext;

// Stands for the device's GL texture cache over video pixel buffers. On the device the texture
// shares the buffer's memory; Mesa shares none, so a cache texture is a GL texture filled from the
// buffer by one upload (BGRA source, RGBA texture, rows turned so the texture is upright) when it
// is made. Released textures return their
// GL name to the cache, which hands it out again after a Flush, as the device's cache recycles its
// textures. Textures are never flipped. Main thread, with the cache's GL context current.
class HostCacheTexture;

class HostTextureCache
{
public:
    static constexpr int kErrorInvalidArgument = -6661;

    // A cache bound to the context (null: the current EGL context); null (error
    // kErrorInvalidArgument) without any.
    static HostTextureCache* Create(HostGLContext* context, int* error);
    // Deletes every pooled GL name (textures still out keep theirs until released).
    ~HostTextureCache();

    // A texture of width × height from plane 0 of the buffer; null with the error for a missing
    // buffer, a size larger than the buffer's, or a non-2D target.
    HostCacheTexture* CreateTextureFromImage(HostPixelBuffer* image, unsigned target, int internalFormat, int width,
                                             int height, unsigned format, unsigned type, int plane, int* error);
    // Makes released names available again.
    void Flush();

    int UploadCount() const { return m_Uploads; }
    int LiveTextures() const { return m_Live; }

private:
    friend class HostCacheTexture;
    // The context only has to be current while the cache is used (the caller's part): the cache
    // keeps nothing of it.
    HostTextureCache() = default;
    std::vector<unsigned> m_Released;  // waiting for Flush
    std::vector<unsigned> m_Free;
    std::vector<uint8_t> m_Scratch;
    int m_Uploads = 0;
    int m_Live = 0;
};

class HostCacheTexture
{
public:
    unsigned Name() const { return m_Name; }
    unsigned Target() const { return 0x0DE1; }
    bool IsFlipped() const { return false; }
    // Gives the name back to its cache (which must still exist) and frees the texture.
    void Release();

private:
    friend class HostTextureCache;
    HostCacheTexture(HostTextureCache* cache, unsigned name) : m_Cache(cache), m_Name(name) {}
    HostTextureCache* m_Cache;
    unsigned m_Name;
};
