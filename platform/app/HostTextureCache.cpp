#include "platform/app/HostTextureCache.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>

HostTextureCache* HostTextureCache::Create(HostGLContext* context, int* error)
{
    // Without a context object of the host, a GL context made directly through EGL (a test's) serves.
    if (context == nullptr && eglGetCurrentContext() == EGL_NO_CONTEXT)
    {
        if (error)
            *error = kErrorInvalidArgument;
        return nullptr;
    }
    if (error)
        *error = 0;
    return new HostTextureCache();
}

HostTextureCache::~HostTextureCache()
{
    Flush();
    if (!m_Free.empty())
        glDeleteTextures((GLsizei)m_Free.size(), m_Free.data());
}

HostCacheTexture* HostTextureCache::CreateTextureFromImage(HostPixelBuffer* image, unsigned target, int internalFormat,
                                                           int width, int height, unsigned format, unsigned type,
                                                           int plane, int* error)
{
    if (image == nullptr || target != GL_TEXTURE_2D || plane != 0 || width <= 0 || height <= 0 ||
        width > image->Width() || height > image->Height())
    {
        if (error)
            *error = kErrorInvalidArgument;
        return nullptr;
    }
    GLuint name = 0;
    if (!m_Free.empty())
    {
        name = m_Free.back();
        m_Free.pop_back();
    }
    else
        glGenTextures(1, &name);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The buffer's rows are top first and padded; GL's row 0 is the bottom. The rows go bottom
    // first into one tight image, so the texture is upright (never flipped) and one upload fills it.
    const uint8_t* base = image->LockBaseAddress();
    const size_t rowBytes = (size_t)width * 4;
    m_Scratch.resize(rowBytes * (size_t)height);
    for (int y = 0; y < height; ++y)
        std::memcpy(m_Scratch.data() + (size_t)y * rowBytes, base + (size_t)(height - 1 - y) * image->BytesPerRow(),
                    rowBytes);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, m_Scratch.data());
    image->UnlockBaseAddress();
    glBindTexture(GL_TEXTURE_2D, (GLuint)previous);
    ++m_Uploads;
    ++m_Live;
    if (error)
        *error = 0;
    return new HostCacheTexture(this, name);
}

void HostTextureCache::Flush()
{
    m_Free.insert(m_Free.end(), m_Released.begin(), m_Released.end());
    m_Released.clear();
}

void HostCacheTexture::Release()
{
    m_Cache->m_Released.push_back(m_Name);
    --m_Cache->m_Live;
    delete this;
}
