/*
 * Keeps a cube texture in Texture2D storage as six equal square images, with mip chains and upload
 * handled for all six. InitCubemap has to succeed first, since it fixes the side, format and image
 * count that the other methods work from. Once the faces are filled, RebuildMipMap derives the
 * smaller levels, and UploadTexture passes the whole block to the device. The upload of a
 * non-readable cubemap frees the pixels, so mipmaps must be rebuilt before it.
 */
#include "textures/Cubemap.h"

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "foundation/Log.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/image/ImageBuffer.h"

QUARN_IMPLEMENT_ENGINE_CLASS(Cubemap, nullptr, nullptr, nullptr);

namespace
{
bool IsPowerOfTwoSide(int v)
{
    // A power of two has one bit set, so v - 1 shares none with it: 64 & 63 is 0, while 96 & 95 is
    // 64. The first test keeps out 0, which would pass the second.
    return v > 0 && (v & (v - 1)) == 0;
}
}

Cubemap* CreateCubemap(MemoryLabel label)
{
    Object* object = CreateObjectOfClass(Cubemap::kClassID, 0, label, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    object->ResetDefaults();
    object->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return static_cast<Cubemap*>(object);
}

Cubemap::Cubemap(MemoryLabel label, ObjectCreationMode mode) : Texture2D(label, mode), m_SourceTextures(6)
{
}

bool Cubemap::InitCubemap(int width, int height, int format, int flags)
{
    if (!IsPowerOfTwoSide(width) || !IsPowerOfTwoSide(height))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    // The sides are known to be equal here, so width stands for both; 6 is the image count that
    // upload and mip building check.
    return InitTexture(width, width, format, flags, 6);
}

void Cubemap::UploadTexture(bool recreate)
{
    if (m_Data == nullptr)
    {
        ErrorString("No Texture memory available to upload");
        return;
    }
    if (GetGLWidth() != GetGLHeight() || m_ImageCount != 6)
        ErrorString("GetGLWidth() != GetGLHeight() || m_ImageCount != 6");
    // Without a graphics device (the tools) nothing is uploaded and the pixels stay.
    if (!IsGfxDeviceCreated())
        return;
    GetGfxDevice().UploadTextureCube(m_TexID, m_Data, m_CompleteImageSize, GetGLWidth(), m_TextureFormat,
                                     MipLevelCount(), ColorSpaceForDevice());
    // Overrides the stored wrap mode, and has to come before ApplySettings for the sampler to get
    // it.
    m_TextureSettings.m_WrapMode = 1;
    Texture2D::ApplySettings();
    m_Uploaded = true;
    (void)recreate;
    // The pixels may go only after the device has received them; the size is cleared along with
    // them.
    if (!m_IsReadable)
    {
        FreePixelData();
        m_CompleteImageSize = 0;
    }
}

void Cubemap::RebuildMipMap()
{
    if (m_Data == nullptr || !m_MipMap)
        return;
    if (IsBlockCompressedFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_ImageCount != 6)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    // Each face gets its own chain, so texels of neighbouring faces are not blended across a cube
    // edge.
    for (int face = 0; face < 6; ++face)
        BuildMipChain(GetRawImageData(face), m_Width, m_Width, 1, m_TextureFormat);
}

template <class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
}

QUARN_IMPLEMENT_SERIALIZE(Cubemap)
