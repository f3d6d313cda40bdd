#pragma once

#include "textures/Texture.h"

struct ImageView;

// A texture that stands for a GL texture made outside the engine: the display's reduced-size
// colour buffer, which the display draws over the whole screen at present time. It owns no pixels
// and never uploads, unloads or changes the GL texture (which keeps the sampling the display gave
// it); its texture ID maps to the GL name through the texture ID map, and its size is the GL
// texture's. Main thread.
class LowerResBlitTexture : public Texture
{
public:
    typedef Texture Super;

    LowerResBlitTexture(MemoryLabel label, ObjectCreationMode mode);
    ~LowerResBlitTexture() override;

    // A new texture allocated under the label, registered under a run-time instance ID, reset and
    // awake with the given mode.
    static LowerResBlitTexture* Create(AwakeFromLoadMode mode, MemoryLabel label);
    // Points the texture at the GL name (the texture ID map's entry is inserted or overwritten)
    // and sets its size and texel size from width × height.
    static void SetGLTexture(LowerResBlitTexture& texture, UInt32 glName, UInt32 width, UInt32 height);

    int DimensionCode() const override { return kTexDim2D; }
    bool CopyImageOut(const ImageView&, int) override { return false; }
    int PixelDataWidth() const override { return (int)m_GLWidth; }
    int PixelDataHeight() const override { return (int)m_GLHeight; }
    bool HasMipChain() const override { return false; }
    int MipLevelCount() const override { return 1; }
    void ApplySettings() override {}
    void DropGpuCopy(bool) override {}
    void RecreateGpuCopy() override {}

private:
    UInt32 m_GLWidth = 0;
    UInt32 m_GLHeight = 0;
};
