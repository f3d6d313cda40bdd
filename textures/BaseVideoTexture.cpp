/*
 * Owns the processor-side image of a video texture and carries frames from it to the GPU.
 * InitVideoMemory derives the sizes, allocates a black image and fills the GPU texture; once a
 * frame has been written into the image, UploadFrame completes the padding and uploads it. The
 * static calls walk a global list that the constructor and destructor maintain. The image pointer
 * lies one row inside its allocation, so allocating and freeing have to agree on the row width.
 */
#include "textures/BaseVideoTexture.h"

#include <algorithm>
#include <cstring>

#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/image/ImageBuffer.h"
#include "gfx/image/TextureFormat.h"
#include "platform/host/HostPixelBuffer.h"

namespace
{
// Opaque black in the image's byte layout: ARGB32 has the alpha byte first (the value 255),
// BGRA32 last.
UInt32 OpaqueBlack(int format)
{
    const UInt8 argb[4] = {255, 0, 0, 0};
    const UInt8 bgra[4] = {0, 0, 0, 255};
    UInt32 value;
    std::memcpy(&value, format == kTexFormatBGRA32 ? bgra : argb, 4);
    return value;
}
// Up to this size the blank whole-texture image lives on the stack.
constexpr size_t kStackImageBytes = 1999;
// The padded image must hold fewer than 2^30 pixels.
constexpr UInt64 kMaxImagePixels = (UInt64)1 << 30;

std::vector<BaseVideoTexture*>& VideoTextureList()
{
    // Allocated on first use and never freed, so textures destroyed during program exit still find
    // the list.
    static std::vector<BaseVideoTexture*>* list = new std::vector<BaseVideoTexture*>();
    return *list;
}

bool DeviceHasNPOT()
{
    return gGraphicsCaps.npot >= 1;
}

int NextPowerOfTwoAtLeast(int v)
{
    // 640 gives 1024 and 512 stays 512. Zero or a negative size gives 1, and the limit of 2^30
    // keeps the shift from overflowing.
    int p = 1;
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

bool IsPow2(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

// The list may change while it is walked (an Update or Stop that destroys a texture): walk a copy
// and skip entries that left the list.
template <class Function>
void ForEachVideoTexture(Function function)
{
    const std::vector<BaseVideoTexture*> snapshot = VideoTextureList();
    // A pointer in the copy may already be dangling, so it is only compared until the live list
    // confirms it. A texture added during the walk is not visited.
    for (BaseVideoTexture* texture : snapshot)
    {
        const std::vector<BaseVideoTexture*>& live = VideoTextureList();
        if (std::find(live.begin(), live.end(), texture) != live.end())
            function(*texture);
    }
}
}

BaseVideoTexture::BaseVideoTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
    VideoTextureList().push_back(this);
}

BaseVideoTexture::~BaseVideoTexture()
{
    ReleaseImageBuffer();
    std::vector<BaseVideoTexture*>& list = VideoTextureList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (m_TexID.IsValid())
        if (GfxDevice* device = GetGfxDevicePointer())
            device->DeleteTexture(m_TexID);
}

int BaseVideoTexture::GetVideoFormat() const
{
    return kTexFormatARGB32;
}

int BaseVideoTexture::GetBufferTextureFormat() const
{
    return kTexFormatARGB32;
}

const std::vector<BaseVideoTexture*>& BaseVideoTexture::GetVideoTextureList()
{
    return VideoTextureList();
}

void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    // The old buffer goes first: its start lies one row of the old width before the image.
    ReleaseImageBuffer();
    m_VideoWidth = width;
    m_VideoHeight = height;
    m_TextureWidth = DeviceHasNPOT() ? width : NextPowerOfTwoAtLeast(width);
    m_TextureHeight = DeviceHasNPOT() ? height : NextPowerOfTwoAtLeast(height);
    // Padding exists only where the texture has room: without non-power-of-two support 640 x 480
    // gives a 1024 x 512 texture and a 641 x 481 image; with it both are 640 x 480.
    m_BufferHeight = std::min(height + 1, m_TextureHeight);
    m_BufferWidth = std::min(width + 1, m_TextureWidth);

    if (m_KeepsImageBuffer)
    {
        // Counts one extra row, which lies in front of the image: 641 x 482 = 308962 pixels for a
        // 640 x 480 frame with padding. On failure the new sizes stay set although there is no
        // image.
        const UInt64 count = (UInt64)(UInt32)m_BufferWidth * (UInt64)(UInt32)(m_BufferHeight + 1);
        if (m_BufferWidth < 0 || m_BufferHeight < 0 || count >= kMaxImagePixels)
        {
            ErrorString("integer overflow in multiplication");
            return;
        }
        UInt32* memory = static_cast<UInt32*>(
            AllocateWithLabel((size_t)count * sizeof(UInt32), 16, GetMemoryLabel(), 0, __FILE__, __LINE__));
        if (memory == nullptr)
            return;
        m_ImageBuffer = memory + m_BufferWidth;
        std::fill(m_ImageBuffer, m_ImageBuffer + (size_t)m_BufferWidth * m_BufferHeight,
                  OpaqueBlack(GetBufferTextureFormat()));
    }
    CreateGfxTexture(false);
}

void BaseVideoTexture::UploadWholeTexture(UInt8* pixels)
{
    GetGfxDevice().UploadTexture2D(m_TexID, kTexDim2D, pixels, m_TextureWidth, m_TextureHeight,
                                   GetBufferTextureFormat(), 1, 0, ColorSpaceForDevice());
}

void BaseVideoTexture::CreateGfxTexture(bool uploadFrame)
{
    if (!m_TexID.IsValid() || GetGfxDevicePointer() == nullptr)
        return;
    if (m_KeepsImageBuffer && m_ImageBuffer != nullptr)
    {
        // An image as large as the texture already holds the frame, so uploadFrame matters only in
        // the other branch. There the whole texture is first filled with black, since frame
        // uploads replace just a part of it.
        if (m_TextureWidth == m_BufferWidth && m_TextureHeight == m_BufferHeight)
            UploadWholeTexture(reinterpret_cast<UInt8*>(m_ImageBuffer));
        else
        {
            const size_t pixels = (size_t)m_TextureWidth * m_TextureHeight;
            const size_t bytes = pixels * sizeof(UInt32);
            // Holds 499 pixels, 1996 bytes. The byte count is a multiple of 4, so a size that
            // passes the 1999 test fits: 16 x 16 (1024 bytes) does, 32 x 16 (2048) goes to the
            // heap.
            UInt32 stackImage[kStackImageBytes / sizeof(UInt32)];
            UInt32* image = bytes <= kStackImageBytes
                                ? stackImage
                                : static_cast<UInt32*>(
                                      AllocateWithLabel(bytes, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
            if (image != nullptr)
            {
                std::fill(image, image + pixels, OpaqueBlack(GetBufferTextureFormat()));
                UploadWholeTexture(reinterpret_cast<UInt8*>(image));
                if (image != stackImage)
                    FreeWithLabel(image, kMemTempAlloc);
            }
            if (uploadFrame)
                UploadFrame();
        }
        m_IsUpdated = true;
    }
    GetGfxDevice().SetTextureParams(m_TexID, kTexDim2D, 1, 1, 1, false, ColorSpaceForDevice());
    // The share of the texture that the frame covers: 640 / 1024 = 0.625 and 480 / 512 = 0.9375.
    SetUVScale((float)m_VideoWidth / (float)m_TextureWidth, (float)m_VideoHeight / (float)m_TextureHeight);
    PushUVScaleToUsers();
}

void BaseVideoTexture::UploadFrame()
{
    if (m_ImageBuffer == nullptr)
    {
        m_IsUpdated = !m_KeepsImageBuffer;
        return;
    }
    // In a 641 x 481 image row 480 repeats row 479. A frame height of 0 gives an image of at most
    // one row, and the second test then prevents a read of row -1.
    if (m_VideoHeight < m_BufferHeight && m_BufferHeight > 1)
        std::memcpy(m_ImageBuffer + (size_t)m_VideoHeight * m_BufferWidth,
                    m_ImageBuffer + (size_t)(m_VideoHeight - 1) * m_BufferWidth, (size_t)m_BufferWidth * 4);
    // Runs over the padding row as well, so the corner repeats the frame's corner pixel.
    if (m_VideoWidth < m_BufferWidth && m_BufferWidth > 1)
        for (int y = 0; y < m_BufferHeight; ++y)
        {
            UInt32* row = m_ImageBuffer + (size_t)y * m_BufferWidth;
            row[m_VideoWidth] = row[m_VideoWidth - 1];
        }
    if (GfxDevice* device = GetGfxDevicePointer())
        device->UploadTextureSubData2D(m_TexID, reinterpret_cast<UInt8*>(m_ImageBuffer), 0, 0, 0, m_BufferWidth,
                                       m_BufferHeight, GetBufferTextureFormat(), ColorSpaceForDevice());
    m_IsUpdated = true;
}

void BaseVideoTexture::ReleaseImageBuffer()
{
    if (m_ImageBuffer == nullptr)
        return;
    // Steps back over the spare row to the allocated address, so m_BufferWidth must still have the
    // value it had at allocation.
    FreeWithLabel(m_ImageBuffer - m_BufferWidth, GetMemoryLabel());
    m_ImageBuffer = nullptr;
}

bool BaseVideoTexture::CopyImageOut(const ImageView& dest, int)
{
    if (m_ImageBuffer == nullptr)
        return false;
    // The view has the frame's size but the image's row length, which leaves the padding out of
    // the copy.
    const ImageView source(m_VideoWidth, m_VideoHeight, m_BufferWidth * 4, GetBufferTextureFormat(), m_ImageBuffer);
    BlitImage(dest, source, 0);
    return true;
}

void BaseVideoTexture::UpdateAll()
{
    ForEachVideoTexture([](BaseVideoTexture& texture) {
        // Cleared for paused textures too, so the flag does not carry over from an earlier pass.
        texture.m_IsUpdated = false;
        if (texture.IsPlaying())
            texture.Update();
    });
}

void BaseVideoTexture::PauseAll()
{
    ForEachVideoTexture([](BaseVideoTexture& texture) { texture.Pause(); });
}

void BaseVideoTexture::StopAll()
{
    ForEachVideoTexture([](BaseVideoTexture& texture) {
        texture.Stop();
        texture.DropGpuCopy(false);
        texture.RecreateGpuCopy();
    });
}

void CopyPixelBufferFlipped(HostPixelBuffer& buffer, int& widthOut, int& heightOut, UInt32* destination)
{
    widthOut = buffer.Width();
    heightOut = buffer.Height();
    // A null destination serves to ask for the size first. Leaving before the lock keeps lock and
    // unlock paired.
    if (destination == nullptr)
        return;
    const uint8_t* base = buffer.LockBaseAddress();
    // Agrees with the image width InitVideoMemory picks: without non-power-of-two support 641 for
    // a 640 wide frame, and 512 for 512.
    const int rowWidth = (!IsPow2(widthOut) && !DeviceHasNPOT()) ? widthOut + 1 : widthOut;
    const size_t destRowBytes = (size_t)CalculateRowBytes(rowWidth, kTexFormatARGB32);
    const size_t copyBytes = (size_t)widthOut * 4;
    UInt8* out = reinterpret_cast<UInt8*>(destination);
    // The last source row goes to destination row 0. The extra column is not written here;
    // UploadFrame fills it.
    for (int y = heightOut - 1; y >= 0; --y, out += destRowBytes)
        std::memcpy(out, base + (size_t)y * buffer.BytesPerRow(), copyBytes);
    buffer.UnlockBaseAddress();
}
