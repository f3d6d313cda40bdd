/*
 * Holds the pixels of a texture in one CPU block and turns them into one or two device textures.
 * InitTexture or a reading Transfer sets the layout and storage, and UploadTexture then sends the
 * pixels up, directly when the device takes their size and through temporary scaled and padded
 * copies when it does not. Textures loaded off the main thread go through a mutex-guarded queue,
 * which OnAfterLoadThreaded fills and UploadQueuedTextures drains. The stored size (m_Width,
 * m_Height) and the device size (m_GLWidth, m_GLHeight) can differ, so code must pick the right
 * pair. An upload frees the pixels of a texture that is not readable, so m_Data may be null at any
 * later call.
 */
#include "textures/Texture2D.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "core/serialize/PersistentManager.h"
#include "foundation/Log.h"
#include "foundation/Mutex.h"
#include "foundation/Thread.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/image/CompressedTextureDecoder.h"
#include "gfx/image/ImageBuffer.h"
#include "textures/BuiltinTextures.h"
#include "player/PlayerLoop.h"
#include "player/PreloadManager.h"

namespace
{
// Textures read on the loading thread wait here for their upload on the main thread.
Mutex& PendingUploadMutex()
{
    // Allocated once and not deleted, so the mutex stays usable while other static objects are
    // destroyed at exit.
    static Mutex* mutex = new Mutex();
    return *mutex;
}

// Room for this many queued textures is taken when the queue is first used: a level's batches up
// to that size never grow it, so the texture allocator's bytes after a load do not depend on how
// far the loading thread ran ahead of the uploads.
constexpr size_t kPendingUploadRoom = 64;

dynamic_array<Texture2D*>& PendingUploads()
{
    static dynamic_array<Texture2D*>* list = [] {
        auto* made = new dynamic_array<Texture2D*>(kMemTexture);
        made->reserve(kPendingUploadRoom);
        return made;
    }();
    return *list;
}

// Above this many bytes in one batch the lock stays held until the batch is uploaded, so the
// loader does not race far ahead of the uploads.
constexpr size_t kHoldLockBatchBytes = 524288;

constexpr int kMaxTextureSize = 10000;

bool IsPowerOfTwoValue(int v)
{
    // The lowest set bit is cleared by v & (v - 1): 64 & 63 is 0, while 96 & 95 leaves 64. Zero
    // would pass that test, hence the v > 0.
    return v > 0 && (v & (v - 1)) == 0;
}

// Gives 1 for zero or negative input. Sizes accepted by InitTexture stay far below the point where
// the shift would overflow: 10000 gives 16384.
int NextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

int Log2OfNextPowerOfTwo(int v)
{
    int n = 0;
    while ((1 << n) < v)
        ++n;
    return n;
}

// Picks the stored level to use as the source for a destination size. Sizes are compared by their
// rounded-up exponent, so 100 counts as 128: from 100 × 100 to 64 × 64 is 7 - 6 = level 1. The
// axis with the larger reduction decides, and a larger destination gives level 0. The result may
// lie past the last stored level, so callers clamp it.
int CalculateClosestMipLevel(int srcWidth, int srcHeight, int dstWidth, int dstHeight)
{
    const int x = Log2OfNextPowerOfTwo(srcWidth) - Log2OfNextPowerOfTwo(dstWidth);
    const int y = Log2OfNextPowerOfTwo(srcHeight) - Log2OfNextPowerOfTwo(dstHeight);
    return std::max(0, std::max(x, y));
}

int RoundUp4(int v)
{
    return (v + 3) & ~3;
}

// Textures read on the loading thread are uploaded by the preload manager's main-thread step.
// The built-in textures take their names from the device: a class start that ran before the
// device (a headless start-up) makes them once the device exists.
void InitializeTexture2DClass()
{
    GetPreloadManagerHooks().processTextureUploads = &Texture2D::UploadQueuedTextures;
    GetPlayerServices().graphicsDeviceStarted = &InitBuiltinTextures;
}

void PostInitializeTexture2DClass()
{
    InitBuiltinTextures();
}

// The hooks are cleared before the built-in textures go, so neither can be called through after
// this class is shut down.
void CleanupTexture2DClass()
{
    GetPreloadManagerHooks().processTextureUploads = nullptr;
    GetPlayerServices().graphicsDeviceStarted = nullptr;
    CleanupBuiltinTextures();
}

// An image made for upload: a whole mip chain per image when mipmapped.
struct UploadImage
{
    UInt8* data = nullptr;
    int width = 0;
    int height = 0;
    int format = 0;
    int imageSize = 0;
    bool owned = false;

    // Releases only a block this image allocated. In the direct path of UploadTexture the data
    // pointer is the texture's own m_Data, which must survive this call.
    void Free()
    {
        if (owned && data)
            QUARN_FREE(kMemTexture, data);
        data = nullptr;
        owned = false;
    }
};
}

QUARN_IMPLEMENT_ENGINE_CLASS(Texture2D, &InitializeTexture2DClass, &PostInitializeTexture2DClass,
                             &CleanupTexture2DClass);

// The new texture has no pixels yet, so OnAfterLoad uploads nothing. The caller still has to give
// it a layout with InitTexture and then upload it.
Texture2D* CreateTexture2D(MemoryLabel label)
{
    Object* object = CreateObjectOfClass(Texture2D::kClassID, 0, label, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    object->ResetDefaults();
    object->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return static_cast<Texture2D*>(object);
}

Texture2D::Texture2D(MemoryLabel label, ObjectCreationMode mode)
    : Texture(label, mode), m_UnscaledTexID(CreateTextureIDIfDevice())
{
}

// The pixels go first because PixelDataLabel needs the object's memory label. MainThreadCleanup
// may already have run before destruction; each step of it in this class clears its own flag or
// ID, so a second run does not release the same thing twice.
Texture2D::~Texture2D()
{
    FreePixelData();
    Texture2D::MainThreadCleanup();
}

bool Texture2D::MainThreadCleanup()
{
    // Leaving the queue has to happen here, or UploadQueuedTextures would later use a pointer to a
    // destroyed texture.
    RemoveFromPendingUploads();
    DeleteGpuTextures();
    if (m_UnscaledTexID.IsValid())
    {
        if (GfxDevice* device = GetGfxDevicePointer())
            device->FreeTextureID(m_UnscaledTexID);
        m_UnscaledTexID = TextureID();
    }
    return Texture::MainThreadCleanup();
}

void Texture2D::RemoveFromPendingUploads()
{
    if (!m_Pending)
        return;
    Mutex::AutoLock lock(PendingUploadMutex());
    dynamic_array<Texture2D*>& list = PendingUploads();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == this)
        {
            list.erase(list.begin() + i);
            break;
        }
    m_Pending = false;
}

void Texture2D::ResetDefaults()
{
    Super::ResetDefaults();
    m_TextureSettings.Reset();
}

// Used for both allocating and freeing m_Data, so the two must keep agreeing on the label for the
// object's whole life.
MemoryLabel Texture2D::PixelDataLabel() const
{
    return GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
}

// Uncompressed storage gets room for one more pixel than the images need: an 8 × 8 RGB24 image
// takes 192 + 3 = 195 bytes. InitTexture counts the same extra in its size limit. With fill, the
// bytes start as 0xCD, so new pixels are not black or zero.
void Texture2D::AllocatePixelData(size_t size, bool fill)
{
    if (!IsBlockCompressedFormat(m_TextureFormat))
        size += TextureFormatPixelBytes(m_TextureFormat);
    m_Data = (UInt8*)QUARN_MALLOC_ALIGNED(PixelDataLabel(), size, 32);
    if (m_Data && fill)
        memset(m_Data, 0xCD, size);
}

void Texture2D::FreePixelData()
{
    if (m_Data)
        QUARN_FREE(PixelDataLabel(), m_Data);
    m_Data = nullptr;
}

// The flags are cleared even without a device, while the texture IDs are kept so that a later
// UploadTexture can use them again.
void Texture2D::DeleteGpuTextures()
{
    GfxDevice* device = GetGfxDevicePointer();
    if (m_Uploaded && device)
        device->DeleteTexture(m_TexID);
    if (m_UnscaledUploaded && device)
        device->DeleteTexture(m_UnscaledTexID);
    m_Uploaded = false;
    m_UnscaledUploaded = false;
}

// Capability 0 allows no such sizes, 1 allows them only without mipmaps, and 2 allows them in both
// cases.
bool Texture2D::AllowsNonPowerOfTwo(bool hasMips)
{
    const int level = gGraphicsCaps.npot;
    return hasMips ? level == 2 : level >= 1;
}

// With a step of 4, size 30 becomes (30 + 3) / 4 * 4 = 32, and size 100 stays 100 where the device
// takes it or becomes 128 where it does not. Size 0 gives 0 or 1 depending on that same choice, so
// users of the result must expect zero.
int Texture2D::CalculateGLTextureSize(int size, bool hasMips, int format)
{
    const int step = std::max(1, TextureSizeStep(format));
    const int rounded = (size + step - 1) / step * step;
    if (AllowsNonPowerOfTwo(hasMips))
        return rounded;
    return NextPowerOfTwo(rounded);
}

// Can overwrite the wrap mode, so it has to run after the texture settings are read and before
// they are applied to the device.
void Texture2D::RefreshPowerOfTwoFlag()
{
    m_PowerOfTwo = IsPowerOfTwoValue(m_Width) && IsPowerOfTwoValue(m_Height);
    if (!m_PowerOfTwo && !m_MipMap && gGraphicsCaps.npot == 1)
        m_TextureSettings.m_WrapMode = 1;
}

// Counts levels of the device size. CountDataMipmaps counts those of the stored size, and only
// that count may be used to index m_Data.
int Texture2D::MipLevelCount() const
{
    return m_MipMap ? MipCountForSize(m_GLWidth, m_GLHeight, 1) : 1;
}

int Texture2D::CountDataMipmaps() const
{
    return m_MipMap ? MipCountForSize(m_Width, m_Height, 1) : 1;
}

bool Texture2D::InitTexture(int width, int height, int format, int flags, int imageCount, UInt32 nativeTexture)
{
    // The unsigned casts catch negative sizes too: -1 becomes 4294967295, which is above the
    // limit.
    if ((unsigned)width > (unsigned)kMaxTextureSize || (unsigned)height > (unsigned)kMaxTextureSize)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsKnownTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const bool mips = (flags & kMipmapMask) != 0;
    const size_t imageSize = (size_t)(mips ? MipChainByteSize(width, height, format)
                                           : CalculateImageSize(width, height, format));
    // Offsets and sizes are kept in int members, so one image and then the whole block must fit in
    // an int. Six RGBA32 images of 10000 × 10000 need 2,400,000,000 bytes and are refused. These
    // checks come before any member is written, so a refused call leaves the old layout in place.
    if (imageCount < 0 || imageSize > (size_t)std::numeric_limits<int>::max())
        return false;
    const size_t total = imageSize * (size_t)imageCount;
    const size_t extra = IsBlockCompressedFormat(format) ? 0 : (size_t)TextureFormatPixelBytes(format);
    if (total > (size_t)std::numeric_limits<int>::max() - extra)
        return false;

    if (nativeTexture != 0)
        GetRealGfxDevice().RegisterNativeTexture(m_TexID, nativeTexture);

    // Store the layout.
    if (!(flags & kKeepStorage))
    {
        FreePixelData();
        DeleteGpuTextures();
    }
    m_TextureDimension = kTexDim2D;
    m_TextureFormat = format;
    m_CompleteImageSize = (int)imageSize;
    // With kKeepStorage and existing pixels the old block stays as it is. Its size is not compared
    // with the new layout, so the caller must know that it fits.
    if (nativeTexture == 0 && !(flags & kKeepStorage && m_Data))
    {
        AllocatePixelData(total, true);
        // A failed allocation still ends in a true result, so callers that write pixels must test
        // m_Data as well.
        if (m_Data == nullptr)
            m_CompleteImageSize = 0;
    }
    m_Width = width;
    m_Height = height;
    m_MipMap = mips;
    m_CreationFlags = flags;
    m_ImageCount = imageCount;
    RefreshPowerOfTwoFlag();
    m_GLWidth = CalculateGLTextureSize(width, mips, format);
    m_GLHeight = CalculateGLTextureSize(height, mips, format);
    SetTexelSize(m_GLWidth ? 1.0f / m_GLWidth : 1.0f, m_GLHeight ? 1.0f / m_GLHeight : 1.0f);
    return true;
}

// Block-compressed data has no pixel rows to point at, so it gives no view. The view refers
// straight into m_Data and becomes invalid once the storage is freed. The image index and level
// are not checked here; callers must pass ones that exist.
bool Texture2D::GetMipImageView(ImageView& view, int imageIndex, int mipLevel) const
{
    if (m_Data == nullptr || IsBlockCompressedFormat(m_TextureFormat))
        return false;
    // Keeps narrow images at one pixel: a width of 5 runs 5, 2, 1, 1 down the levels.
    const int w = std::max(1, m_Width >> mipLevel);
    const int h = std::max(1, m_Height >> mipLevel);
    UInt8* level = m_Data + (size_t)imageIndex * m_CompleteImageSize +
                   MipLevelByteOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
    view.Init(w, h, CalculateRowBytes(w, m_TextureFormat), m_TextureFormat, level);
    return true;
}

bool Texture2D::CopyImageOut(const ImageView& dest, int imageIndex)
{
    return CopyImageOutInternal(dest, true, imageIndex);
}

// With scale, the chosen level is stretched over the whole destination. Without it, the level is
// copied at its own size and ExtendImageEdges handles the area beyond lw × lh, which gives the
// padded form.
bool Texture2D::CopyImageOutInternal(const ImageView& dest, bool scale, int imageIndex) const
{
    if (m_Data == nullptr)
    {
        ErrorString("Texture is not accessible.");
        return false;
    }
    // The clamp matters when the destination chain is longer than the stored one, and for textures
    // without mipmaps, where level 0 is the only source.
    const int level =
        std::min(CountDataMipmaps() - 1, CalculateClosestMipLevel(m_Width, m_Height, dest.width, dest.height));
    const int lw = std::max(1, m_Width >> level);
    const int lh = std::max(1, m_Height >> level);
    const UInt8* levelData = m_Data + (size_t)imageIndex * m_CompleteImageSize +
                             MipLevelByteOffset(m_Width, m_Height, m_TextureFormat, level);
    auto blit = [&](const ImageView& source) {
        BlitImage(dest, source, scale ? 2 : 0);
        if (!scale)
            ExtendImageEdges(dest, lw, lh);
    };
    if (!IsBlockCompressedFormat(m_TextureFormat))
    {
        blit(ImageView(lw, lh, CalculateRowBytes(lw, m_TextureFormat), m_TextureFormat, (void*)levelData));
        return true;
    }
    // Decoding works on whole blocks, so a 6 × 6 level is decoded into 8 × 8. The sub-rectangle
    // below cuts it back to 6 × 6, so the filler pixels do not reach the destination.
    ImageBuffer decoded(RoundUp4(lw), RoundUp4(lh), kTexFormatRGBA32);
    const size_t levelBytes = (size_t)CalculateImageSize(lw, lh, m_TextureFormat);
    if (!DecompressTextureLevel(m_TextureFormat, lw, lh, levelData, levelBytes, decoded.GetWidth(),
                                decoded.GetHeight(), decoded.GetData()))
        return false;
    blit(ImageView::SubRect(decoded.View(), 0, 0, lw, lh));
    return true;
}

// Builds a padded level by moving encoded blocks, so the data stays in its compressed format and
// is not decoded. The source level is chosen as in CopyImageOutInternal.
bool Texture2D::CopyCompressedLevel(UInt8* dest, int width, int height, int imageIndex) const
{
    if (m_Data == nullptr)
    {
        ErrorString("Texture data can not be accessed");
        return false;
    }
    const int level = std::min(CountDataMipmaps() - 1, CalculateClosestMipLevel(m_Width, m_Height, width, height));
    const int lw = std::max(1, m_Width >> level);
    const int lh = std::max(1, m_Height >> level);
    const UInt8* levelData = m_Data + (size_t)imageIndex * m_CompleteImageSize +
                             MipLevelByteOffset(m_Width, m_Height, m_TextureFormat, level);
    CopyBlocksIntoGrid(m_TextureFormat, levelData, lw, lh, dest, width, height, true);
    return true;
}

// Takes the CPU pixels to the device and may free them afterwards, so a second call on a texture
// that is not readable finds no data and logs an error.
void Texture2D::UploadTexture(bool recreate)
{
    if (m_Data == nullptr)
    {
        ErrorString("No Texture memory available to upload");
        return;
    }
    if (m_Width == 0 || m_Height == 0)
        return;
    // Without a graphics device (the tools) nothing is uploaded and the pixels stay.
    if (!IsGfxDeviceCreated())
        return;
    // A Texture2D is two-dimensional whatever its file says: older files store 1, and a damaged
    // one any number, which the device must never see as a dimension.
    if (m_TextureDimension != kTexDim2D)
        m_TextureDimension = kTexDim2D;

    const int step = std::max(1, TextureSizeStep(m_TextureFormat));
    const int mipCount = MipLevelCount();
    UploadImage scaled, padded;
    // The pixels can go up unchanged only if both sides fit the format's step and the device
    // accepts the size. The stored and device sizes are then equal, so the second upload further
    // down is skipped.
    if (m_Width % step == 0 && m_Height % step == 0 && (m_PowerOfTwo || AllowsNonPowerOfTwo(m_MipMap)))
    {
        scaled = UploadImage{m_Data, m_Width, m_Height, m_TextureFormat, m_CompleteImageSize, false};
        padded = scaled;
        SetTexelSize(1.0f / m_Width, 1.0f / m_Height);
    }
    else
    {
        const bool compressed = IsBlockCompressedFormat(m_TextureFormat);
        auto allocate = [&](UploadImage& image, int format) {
            image.width = m_GLWidth;
            image.height = m_GLHeight;
            image.format = format;
            image.imageSize = m_MipMap ? MipChainByteSize(m_GLWidth, m_GLHeight, format)
                                       : CalculateImageSize(m_GLWidth, m_GLHeight, format);
            image.data = (UInt8*)QUARN_MALLOC_ALIGNED(kMemTexture,
                                                      (size_t)image.imageSize * m_ImageCount + 16, 32);
            image.owned = true;
        };
        // Scaling needs plain pixels, so the scaled copy of a compressed texture is RGBA32, while
        // the padded copy keeps the texture's format. The compressed case can therefore take far
        // more memory during the upload than the stored data does.
        allocate(scaled, compressed ? kTexFormatRGBA32 : m_TextureFormat);
        allocate(padded, m_TextureFormat);
        // Each device level is built from the closest stored level and not from the level above
        // it, so hand-written mip levels are carried over.
        for (int image = 0; image < m_ImageCount; ++image)
            for (int level = 0; level < mipCount; ++level)
            {
                const int lw = std::max(1, m_GLWidth >> level);
                const int lh = std::max(1, m_GLHeight >> level);
                UInt8* s = scaled.data + (size_t)image * scaled.imageSize +
                           MipLevelByteOffset(m_GLWidth, m_GLHeight, scaled.format, level);
                CopyImageOutInternal(ImageView(lw, lh, CalculateRowBytes(lw, scaled.format), scaled.format, s), true,
                                     image);
                UInt8* p = padded.data + (size_t)image * padded.imageSize +
                           MipLevelByteOffset(m_GLWidth, m_GLHeight, padded.format, level);
                if (compressed)
                    CopyCompressedLevel(p, lw, lh, image);
                else
                    CopyImageOutInternal(ImageView(lw, lh, CalculateRowBytes(lw, padded.format), padded.format, p),
                                         false, image);
            }
    }

    // Limits the skip so that at least the smallest level remains; a texture with one level always
    // starts at 0.
    const int baseLevel = std::min(GetMipSkipLimit(), mipCount - 1);
    const int colorSpace = ColorSpaceForDevice();
    GfxDevice& device = GetGfxDevice();
    device.UploadTexture2D(m_TexID, (TextureDimension)m_TextureDimension, scaled.data, scaled.width, scaled.height,
                           scaled.format, mipCount, baseLevel, colorSpace);
    m_TextureSettings.Apply(m_TexID, m_TextureDimension, m_MipMap, colorSpace);
    m_Uploaded = true;
    (void)recreate;

    // The unscaled texture exists only when padding was needed. Its image fills just m_Width ×
    // m_Height of the larger device size.
    if (m_Width != m_GLWidth || m_Height != m_GLHeight)
    {
        device.UploadTexture2D(m_UnscaledTexID, (TextureDimension)m_TextureDimension, padded.data, padded.width,
                               padded.height, padded.format, mipCount, baseLevel, colorSpace);
        m_UnscaledUploaded = true;
        m_TextureSettings.Apply(m_UnscaledTexID, m_TextureDimension, m_MipMap, colorSpace);
    }

    scaled.Free();
    padded.Free();
    // Must come after both uploads, since in the direct path they read from m_Data itself.
    if (!m_IsReadable)
    {
        FreePixelData();
        m_CompleteImageSize = 0;
    }
}

void Texture2D::ApplySettings()
{
    const int colorSpace = ColorSpaceForDevice();
    m_TextureSettings.Apply(m_TexID, DimensionCode(), HasMipChain(), colorSpace);
    if (m_UnscaledUploaded)
        m_TextureSettings.Apply(m_UnscaledTexID, DimensionCode(), HasMipChain(), colorSpace);
    PushMipBiasToUsers();
}

void Texture2D::RefreshImageData()
{
    RebuildMipMap();
    UploadTexture(false);
}

// Leaves the lower levels as they are, which keeps levels written one by one through SetPixels.
// RefreshImageData would rebuild them from level 0.
void Texture2D::UploadKeepingMips()
{
    UploadTexture(false);
}

void Texture2D::RebuildMipMap()
{
    if (m_Data == nullptr || !m_MipMap)
        return;
    if (IsBlockCompressedFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    for (int i = 0; i < m_ImageCount; ++i)
        BuildMipChain(GetRawImageData(i), m_Width, m_Height, 1, m_TextureFormat);
}

// For an unreloadable texture the device copy may be the only one left, so it is deleted only when
// forced.
void Texture2D::DropGpuCopy(bool forceUnloadAll)
{
    if (m_Unreloadable && !forceUnloadAll)
        return;
    DeleteGpuTextures();
}

void Texture2D::RecreateGpuCopy()
{
    if (m_Unreloadable)
        return;
    if (m_Data != nullptr || m_IsReadable)
    {
        UploadTexture(true);
        return;
    }
    // Reading the texture again also reads its stored settings, so those changed at run time are
    // saved first, then put back and applied.
    const GLTextureSettings saved = m_TextureSettings;
    if (PersistentManager* manager = GetPersistentManager())
        manager->ReloadFromDisk(this);
    m_TextureSettings = saved;
    ApplySettings();
}

// With the bit of value 2 set in the mode, a texture the queue has already uploaded is not
// uploaded again. This check comes before the pixel test because that upload may or may not have
// freed the pixels.
void Texture2D::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    if ((mode == kDefaultAwakeFromLoad || mode == kInstantiateOrCreateFromCodeAwakeFromLoad) && m_Data == nullptr)
        return;
    if ((mode & 2) && m_Uploaded)
        return;
    if (m_Data == nullptr)
        return;
    UploadTexture(false);
}

void Texture2D::OnAfterLoadThreaded()
{
    {
        Mutex::AutoLock lock(PendingUploadMutex());
        PendingUploads().push_back(this);
        m_Pending = true;
    }
    // Sleeps outside the lock's scope, so the main thread can take the mutex in the meantime.
    Thread::Sleep(0.001);
}

int Texture2D::PendingUploadCount()
{
    Mutex::AutoLock lock(PendingUploadMutex());
    return (int)PendingUploads().size();
}

void Texture2D::UploadQueuedTextures()
{
    Mutex& mutex = PendingUploadMutex();
    mutex.Lock();
    // Copied out, not swapped: the list keeps its own storage and label, which the loading thread
    // grows (a swap would hand it this thread's temporary memory). Its storage is the room taken
    // at its first use (kPendingUploadRoom) unless one batch ever held more.
    dynamic_array<Texture2D*>& pending = PendingUploads();
    dynamic_array<Texture2D*> taken(kMemTempAlloc);
    taken.assign(pending.begin(), pending.end());
    pending.clear();
    size_t bytes = 0;
    // The flags are cleared while the lock is still held, so they match the emptied list before
    // the loading thread can add to it again.
    for (Texture2D* texture : taken)
    {
        texture->m_Pending = false;
        bytes += (size_t)texture->m_CompleteImageSize;
    }
    // Three textures of 200,000 bytes make 600,000, above the limit, so OnAfterLoadThreaded blocks
    // until they are uploaded. A smaller batch lets the loader go on at once.
    const bool hold = bytes > kHoldLockBatchBytes;
    if (!hold)
        mutex.Unlock();
    // Textures without pixels are skipped here because UploadTexture would log an error for them.
    for (Texture2D* texture : taken)
        if (texture->m_Data != nullptr)
            texture->UploadTexture(false);
    if (hold)
        mutex.Unlock();
}

template <class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the stored data, so fields cannot be moved freely.
    // The layout fields must also come before the image data, since the check below relies on
    // them.
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", kMetaFlagNotEditable);
    transfer.Transfer(m_Height, "m_Height", kMetaFlagNotEditable);
    transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize", kMetaFlagNotEditable);
    transfer.Transfer(m_TextureFormat, "m_TextureFormat", kMetaFlagHideInEditor);
    transfer.Transfer(m_MipMap, "m_MipMap", kMetaFlagNotEditable);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", kMetaFlagNotEditable);
    transfer.Align();
    transfer.Transfer(m_ImageCount, "m_ImageCount", kMetaFlagNotEditable);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", kMetaFlagHideInEditor);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    // The stored name differs from the member's name. Changing the string to match would change
    // the name handed to every transfer.
    transfer.Transfer(m_UsageMode, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");

    if constexpr (TransferFunction::kIsReading)
    {
        // The fields already hold the new values here, but freeing needs only the old pointer and
        // the object's label.
        FreePixelData();
        DeleteGpuTextures();
        int32_t size = 0;
        transfer.TransferTypelessDataSize(size, "image data", kMetaFlagHideInEditor);
        // The blob must be exactly the images the fields describe; anything else would make every
        // later access read outside the storage.
        bool valid = (unsigned)m_Width <= (unsigned)kMaxTextureSize && (unsigned)m_Height <= (unsigned)kMaxTextureSize &&
                     IsKnownTextureFormat(m_TextureFormat) && m_ImageCount >= 0 && m_ImageCount <= 6;
        if (valid)
        {
            const int64_t expectedImage = m_MipMap ? MipChainByteSize(m_Width, m_Height, m_TextureFormat)
                                                   : CalculateImageSize(m_Width, m_Height, m_TextureFormat);
            // The product is formed in 64 bits, so large values from a file cannot wrap around to
            // a matching size.
            valid = expectedImage == m_CompleteImageSize && (int64_t)m_CompleteImageSize * m_ImageCount == size;
        }
        if (!valid)
        {
            ErrorStringObject("Texture2D image data does not match its size, format and image count", GetInstanceID());
            transfer.TransferTypelessDataBytes(size, nullptr);
            // Leaves an empty but consistent texture: no size, no images and a known format, so
            // the calculations below still work.
            m_Width = m_Height = 0;
            m_CompleteImageSize = 0;
            m_ImageCount = 0;
            m_TextureFormat = kTexFormatARGB32;
            m_MipMap = false;
        }
        else
        {
            // A size of zero leaves m_Data null. No fill is needed because the image bytes are
            // read over the block.
            if (size > 0)
                AllocatePixelData((size_t)size, false);
            transfer.TransferTypelessDataBytes(size, m_Data);
        }
        // The device size and the power-of-two flag are not stored. They depend on the
        // capabilities of the current device and are worked out again after each read.
        m_GLWidth = CalculateGLTextureSize(m_Width, m_MipMap, m_TextureFormat);
        m_GLHeight = CalculateGLTextureSize(m_Height, m_MipMap, m_TextureFormat);
        SetTexelSize(m_GLWidth ? 1.0f / m_GLWidth : 1.0f, m_GLHeight ? 1.0f / m_GLHeight : 1.0f);
        RefreshPowerOfTwoFlag();
    }
    else
    {
        int32_t size = m_Data ? m_CompleteImageSize * m_ImageCount : 0;
        transfer.TransferTypelessDataSize(size, "image data", kMetaFlagHideInEditor);
        transfer.TransferTypelessDataBytes(size, m_Data);
    }
}

QUARN_IMPLEMENT_SERIALIZE(Texture2D)

// Cubemap's walk starts with this one.
template void Texture2D::Transfer(BinaryReadTransfer&);
template void Texture2D::Transfer(BinaryWriteTransfer&);
template void Texture2D::Transfer(PPtrRemapTransfer&);
template void Texture2D::Transfer(TypeTreeTransfer&);
