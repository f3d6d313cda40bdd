#pragma once

#include "foundation/DynamicArray.h"
#include "textures/Texture.h"

struct ImageView;

// The 2D texture asset: one or more images of one size and format (each with an optional mip
// chain) in one CPU buffer, uploaded to the device. Decides the GPU size (power-of-two rounding
// where the device needs it), builds scaled and padded upload images when the data cannot go up
// as it is, skips top mips by the mip skip limit, keeps or drops the CPU copy after upload, and
// takes uploads prepared on the loading thread. Stored pixel rows run bottom row first.
class Texture2D : public Texture
{
public:
    QUARN_CLASS_PREAMBLE(Texture2D, Texture)

    // Creation flags of InitTexture.
    enum
    {
        kMipmapMask = 1 << 0,
        kKeepStorage = 1 << 2,
        kUploadFlagBit3 = 1 << 3,
    };

    Texture2D(MemoryLabel label, ObjectCreationMode mode);
    ~Texture2D() override;

    bool MainThreadCleanup() override;
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void OnAfterLoadThreaded() override;
    void ResetDefaults() override;
    size_t GetRuntimeMemorySize() const override { return sizeof(Texture2D); }
    QUARN_DECLARE_SERIALIZE(Texture2D)

    int DimensionCode() const override { return kTexDim2D; }
    bool CopyImageOut(const ImageView& dest, int imageIndex) override;
    TextureID GetUnscaledGpuName() const override { return m_UnscaledTexID; }
    int PixelDataWidth() const override { return m_Width; }
    int PixelDataHeight() const override { return m_Height; }
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    bool HasMipChain() const override { return m_MipMap; }
    int MipLevelCount() const override;
    void ApplySettings() override;
    void DropGpuCopy(bool forceUnloadAll) override;
    void RecreateGpuCopy() override;

    virtual void UploadTexture(bool recreate);
    // False (logged) for sizes above 10000 or negative and unknown formats; the texture keeps its
    // state then. nativeTexture non-zero wraps a platform texture instead of allocating storage.
    virtual bool InitTexture(int width, int height, int format, int flags, int imageCount = 1,
                             UInt32 nativeTexture = 0);
    virtual void RefreshImageData();
    virtual void UploadKeepingMips();
    virtual void RebuildMipMap();

    int CountDataMipmaps() const;
    bool GetMipImageView(ImageView& view, int imageIndex, int mipLevel) const;
    bool GetImageView(ImageView& view) const { return GetMipImageView(view, 0, 0); }
    bool CopyImageOutInternal(const ImageView& dest, bool scale, int imageIndex) const;

    UInt8* GetRawImageData(int imageIndex = 0) const
    {
        return m_Data ? m_Data + (size_t)imageIndex * m_CompleteImageSize : nullptr;
    }
    int GetTextureFormat() const { return m_TextureFormat; }
    int GetImageCount() const { return m_ImageCount; }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetIsUnreloadable(bool value) { m_Unreloadable = value; }
    bool IsUnreloadable() const { return m_Unreloadable; }
    bool IsUploaded() const { return m_Uploaded; }
    bool IsUnscaledUploaded() const { return m_UnscaledUploaded; }
    bool IsPowerOfTwo() const { return m_PowerOfTwo; }

    // ----- Pixel access and codecs.
    // True with pixel data; otherwise logs why scripts cannot reach the pixels.
    bool CheckReadable() const;
    void SetPixels(int x, int y, int width, int height, int colorCount, const float* colors, int mipLevel,
                   int imageIndex = 0);
    void ReadPixels(int imageIndex, int x, int y, int width, int height, int destX, int destY, bool flip,
                    bool rebuildMips);
    void Apply(bool updateMips, bool makeNoLongerReadable);
    bool Resize(int width, int height, int format, bool hasMips);
    bool ReadLevelAsRGBA32(int mipLevel, UInt8* dest) const;
    bool EncodeToPNG(dynamic_array<UInt8>& out) const;
    // JPEG, then PNG; when both fail the 8 × 8 placeholder. Always uploads. False when neither
    // decoder could read the data (the placeholder is in the texture then).
    bool LoadImage(const UInt8* data, size_t length, bool compress, bool makeNoLongerReadable);

    // Called by the loaded-object integration on the main thread: uploads every texture the
    // loading thread queued.
    static void UploadQueuedTextures();
    static int PendingUploadCount();

    // GPU size of one dimension (rounded to the format's step, then to a power of two when the
    // device needs it).
    static int CalculateGLTextureSize(int size, bool hasMips, int format);
    static bool AllowsNonPowerOfTwo(bool hasMips);

protected:
    void AllocatePixelData(size_t size, bool fill);
    void FreePixelData();
    void DeleteGpuTextures();
    void RefreshPowerOfTwoFlag();
    MemoryLabel PixelDataLabel() const;
    void RemoveFromPendingUploads();
    bool CopyCompressedLevel(UInt8* dest, int width, int height, int imageIndex) const;

    UInt8* m_Data = nullptr;
    SInt32 m_Width = 0;
    SInt32 m_Height = 0;
    SInt32 m_TextureFormat = 5;
    SInt32 m_CompleteImageSize = 0;
    TextureID m_UnscaledTexID;
    SInt32 m_ImageCount = 0;
    SInt32 m_TextureDimension = 0;
    SInt32 m_GLWidth = 0;
    SInt32 m_GLHeight = 0;
    SInt32 m_CreationFlags = 0;
    bool m_MipMap = false;
    bool m_PowerOfTwo = true;
    bool m_Uploaded = false;
    bool m_UnscaledUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_Unreloadable = false;
    bool m_Pending = false;
};

// A texture created from code: registered, reset and awake.
Texture2D* CreateTexture2D(MemoryLabel label = kMemBaseObject);

// Writes a rectangle of colours (four floats per pixel, rows from the rectangle's first) into an
// image of Alpha8, RGB24, RGBA32, ARGB32 or RGB565. False (logged) for other formats, a
// non-positive size, too few colours or a rectangle outside the image.
bool SetImagePixels(UInt8* image, int imageWidth, int imageHeight, int format, int x, int y, int width, int height,
                    int colorCount, const float* colors);
