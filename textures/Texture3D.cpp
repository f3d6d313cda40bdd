/*
 * Keeps the pixels of a volume texture in one CPU block, mip levels packed one after another, and
 * hands that block to the graphics device. InitTexture or a reading Transfer supplies the block;
 * for a new one the caller fills in the pixels, then RefreshImageData builds the lower levels if
 * asked and UploadTexture sends the whole chain. The sides, format and mip flag together determine
 * the block's size, so both paths that change them also replace the block and drop the GPU copy.
 * The block stays after an upload, which lets a dropped GPU copy be made again from it.
 */
#include "textures/Texture3D.h"

#include <algorithm>
#include <cstring>

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/image/ImageBuffer.h"

namespace
{
// Clearing the lowest set bit leaves nothing when at most one bit was set: 8 & 7 is 0, but 6 & 5
// is 4. The sign test comes first, so v - 1 is never computed for a negative value.
bool IsPowerOfTwoOrZero(int v)
{
    return v >= 0 && (v & (v - 1)) == 0;
}
}

Texture3D* CreateTexture3D(MemoryLabel label)
{
    // Made by code only, never through the class registry (which does not know the class).
    Object* object = ProduceObject<Texture3D>(label, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    Object::AllocateInstanceIDAndRegister(object);
    object->ResetDefaults();
    // A new object has no pixels yet, so the upload this may ask for returns early in
    // UploadTexture.
    object->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return static_cast<Texture3D*>(object);
}

Texture3D::Texture3D(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
}

Texture3D::~Texture3D()
{
    FreeData();
    // m_Uploaded is false after an earlier cleanup, so the GPU texture is not deleted a second
    // time here.
    Texture3D::MainThreadCleanup();
}

bool Texture3D::MainThreadCleanup()
{
    DestroyGpuTexture();
    return Texture::MainThreadCleanup();
}

void Texture3D::ResetDefaults()
{
    Super::ResetDefaults();
    m_TextureSettings.Reset();
}

void Texture3D::FreeData()
{
    if (m_Data)
        QUARN_FREE(kMemTexture, m_Data);
    // Clearing pointer and size together makes a repeated call harmless; the sides and format are
    // left for the caller to set.
    m_Data = nullptr;
    m_DataSize = 0;
}

void Texture3D::DestroyGpuTexture()
{
    // The device can already be gone at shutdown. The flag is cleared in that case too, so nothing
    // later tries to delete the texture again.
    if (m_Uploaded)
        if (GfxDevice* device = GetGfxDevicePointer())
            device->DeleteTexture(m_TexID);
    m_Uploaded = false;
}

int Texture3D::MipLevelCount() const
{
    return m_MipMap ? MipCountForSize(m_Width, m_Height, m_Depth) : 1;
}

UInt32 Texture3D::CalculateDataSize() const
{
    const int bpp = TextureFormatPixelBytes((int)m_Format);
    UInt32 size = 0;
    // A side that reaches 1 stays there while the others go on halving. An 8 × 4 × 2 texture with
    // 4-byte pixels and four levels takes 256 + 32 + 8 + 4 = 300 bytes.
    for (int i = 0; i < MipLevelCount(); ++i)
        size += (UInt32)bpp * std::max(1, m_Width >> i) * std::max(1, m_Height >> i) * std::max(1, m_Depth >> i);
    return size;
}

// Refused input returns before any member changes. On success the pixels are only a filler pattern
// and nothing has been uploaded; the caller writes them through GetImageData and then calls
// RefreshImageData.
bool Texture3D::InitTexture(int width, int height, int depth, int format, bool hasMips)
{
    if (!IsPowerOfTwoOrZero(width) || !IsPowerOfTwoOrZero(height) || !IsPowerOfTwoOrZero(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", GetInstanceID());
        return false;
    }
    if (format > 9 || !IsKnownTextureFormat(format))
    {
        ErrorStringObject("Invalid texture format for Texture3D", GetInstanceID());
        return false;
    }
    if (width > 1024 || height > 1024 || depth > 1024)
    {
        ErrorStringObject("Texture3D has out of range width / height / depth", GetInstanceID());
        return false;
    }
    // CalculateDataSize reads the members, so the new values must be stored before the allocation
    // is known to work. These copies put them back if it fails, and the old pixels still match
    // their description.
    const SInt32 oldW = m_Width, oldH = m_Height, oldD = m_Depth;
    const UInt32 oldFormat = m_Format;
    const bool oldMips = m_MipMap;
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = (UInt32)format;
    m_MipMap = hasMips;
    const UInt32 size = CalculateDataSize();
    // One pixel more than the chain is allocated; m_DataSize leaves it out, so it is neither
    // reported nor stored.
    const size_t allocation = (size_t)size + TextureFormatPixelBytes(format);
    UInt8* data = (UInt8*)QUARN_MALLOC_ALIGNED(kMemTexture, allocation, 32);
    if (data == nullptr)
    {
        m_Width = oldW;
        m_Height = oldH;
        m_Depth = oldD;
        m_Format = oldFormat;
        m_MipMap = oldMips;
        return false;
    }
    memset(data, 0xCD, allocation);
    // The old block goes only now that its replacement exists. FreeData also zeroes m_DataSize, so
    // it has to run before the new values are assigned.
    FreeData();
    DestroyGpuTexture();
    m_Data = data;
    m_DataSize = size;
    SetTexelSize(width ? 1.0f / width : 1.0f, height ? 1.0f / height : 1.0f);
    return true;
}

void Texture3D::UploadTexture(bool recreate)
{
    if (!gGraphicsCaps.has3DTextures || m_Data == nullptr || !IsGfxDeviceCreated())
        return;
    GetGfxDevice().UploadTexture3D(m_TexID, m_Data, m_Width, m_Height, m_Depth, (int)m_Format, MipLevelCount());
    Texture::ApplySettings();
    // DestroyGpuTexture deletes the device texture only when this is set.
    m_Uploaded = true;
    (void)recreate;
}

void Texture3D::RefreshImageData(bool rebuildMips)
{
    if (rebuildMips)
        RebuildMipMap();
    UploadTexture(false);
}

void Texture3D::RebuildMipMap()
{
    // Without the mip flag the block has room for the first level only, so building a chain would
    // write past its end.
    if (!m_MipMap || m_Data == nullptr)
        return;
    if (IsBlockCompressedFormat((int)m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    BuildMipChain(m_Data, m_Width, m_Height, m_Depth, (int)m_Format);
}

bool Texture3D::CopyImageOut(const ImageView& dest, int imageIndex)
{
    if (m_Data == nullptr)
        return false;
    // The view covers the first width × height pixels of the block, which is the first depth slice
    // of the largest level, whatever imageIndex is.
    BlitImage(dest, ImageView(m_Width, m_Height, m_Width * TextureFormatPixelBytes((int)m_Format), (int)m_Format, m_Data),
              2);
    return true;
}

void Texture3D::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    if (m_Data != nullptr || (mode & ~4) != 0)
        UploadTexture(false);
}

template <class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", kMetaFlagNotEditable);
    transfer.Transfer(m_Height, "m_Height", kMetaFlagNotEditable);
    transfer.Transfer(m_Depth, "m_Depth", kMetaFlagNotEditable);
    transfer.Transfer(m_Format, "m_Format", kMetaFlagNotEditable);
    transfer.Transfer(m_MipMap, "m_MipMap", kMetaFlagNotEditable);
    transfer.Align();
    transfer.Transfer(m_DataSize, "m_DataSize", kMetaFlagNotEditable);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    if constexpr (TransferFunction::kIsReading)
    {
        // The size field read from the stream is kept apart, to be checked against both the size
        // worked out from the other fields and the length of the blob.
        const UInt32 declared = m_DataSize;
        if (m_Data)
            QUARN_FREE(kMemTexture, m_Data);
        m_Data = nullptr;
        DestroyGpuTexture();
        int32_t size = 0;
        transfer.TransferTypelessDataSize(size, "image data", kMetaFlagHideInEditor);
        // The blob must be the chain the fields describe.
        const bool valid = IsPowerOfTwoOrZero(m_Width) && IsPowerOfTwoOrZero(m_Height) && IsPowerOfTwoOrZero(m_Depth) &&
                           m_Width <= 1024 && m_Height <= 1024 && m_Depth <= 1024 && m_Format <= 9 &&
                           IsKnownTextureFormat((int)m_Format) && CalculateDataSize() == declared &&
                           (UInt32)size == declared;
        if (!valid)
        {
            ErrorStringObject("Texture3D image data does not match its size and format", GetInstanceID());
            transfer.TransferTypelessDataBytes(size, nullptr);
            // With zero sides and no block the object is an empty texture: uploading, copying out
            // and rebuilding mips all return early.
            m_Width = m_Height = m_Depth = 0;
            m_DataSize = 0;
        }
        else
        {
            if (size > 0)
                m_Data = (UInt8*)QUARN_MALLOC_ALIGNED(kMemTexture, (size_t)size + TextureFormatPixelBytes((int)m_Format), 32);
            transfer.TransferTypelessDataBytes(size, m_Data);
            m_DataSize = (UInt32)size;
        }
        SetTexelSize(m_Width ? 1.0f / m_Width : 1.0f, m_Height ? 1.0f / m_Height : 1.0f);
    }
    else
    {
        int32_t size = m_Data ? (int32_t)m_DataSize : 0;
        transfer.TransferTypelessDataSize(size, "image data", kMetaFlagHideInEditor);
        transfer.TransferTypelessDataBytes(size, m_Data);
    }
}

QUARN_IMPLEMENT_SERIALIZE(Texture3D)
