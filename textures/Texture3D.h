#pragma once

#include "textures/Texture.h"

struct ImageView;

// A volume texture: width × height × depth texels with an optional mip chain. Only the built-in
// textures make one, and only on devices with volume textures (the OpenGL ES 2.0 device has
// none, so there it never reaches the GPU).
class Texture3D : public Texture
{
public:
    QUARN_CLASS_PREAMBLE(Texture3D, Texture)

    Texture3D(MemoryLabel label, ObjectCreationMode mode);
    ~Texture3D() override;

    bool MainThreadCleanup() override;
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void ResetDefaults() override;
    size_t GetRuntimeMemorySize() const override { return m_DataSize; }
    QUARN_DECLARE_SERIALIZE(Texture3D)

    int DimensionCode() const override { return kTexDim3D; }
    bool CopyImageOut(const ImageView& dest, int imageIndex) override;
    int PixelDataWidth() const override { return m_Width; }
    int PixelDataHeight() const override { return m_Height; }
    bool HasMipChain() const override { return m_MipMap; }
    int MipLevelCount() const override;
    void DropGpuCopy(bool) override { DestroyGpuTexture(); }
    void RecreateGpuCopy() override { UploadTexture(true); }

    // False (logged) for a side that is not a power of two, a format outside 1-9, or a side
    // above 1024.
    bool InitTexture(int width, int height, int depth, int format, bool hasMips);
    void RefreshImageData(bool rebuildMips);
    void RebuildMipMap();
    void UploadTexture(bool recreate);

    int GetDepth() const { return m_Depth; }
    int GetFormat() const { return (int)m_Format; }
    UInt8* GetImageData() const { return m_Data; }
    UInt32 GetDataSize() const { return m_DataSize; }
    bool IsUploaded() const { return m_Uploaded; }

private:
    UInt32 CalculateDataSize() const;
    void DestroyGpuTexture();
    void FreeData();

    SInt32 m_Width = 0;
    SInt32 m_Height = 0;
    SInt32 m_Depth = 0;
    UInt32 m_Format = 5;
    UInt8* m_Data = nullptr;
    UInt32 m_DataSize = 0;
    bool m_MipMap = false;
    bool m_Uploaded = false;
};

// A volume texture created from code: registered, reset and awake.
Texture3D* CreateTexture3D(MemoryLabel label = kMemBaseObject);
