#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "foundation/Log.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "textures/Texture2D.h"

// A texture (or another object) a test made, deleted as the engine deletes its objects.
struct TextureDeleter
{
    void operator()(Object* object) const { DeleteObject(object); }
};
using TexturePtr = std::unique_ptr<Texture2D, TextureDeleter>;

// The device every texture test runs on: the OpenGL ES 2.0 device on a headless 64 × 64 context,
// recording the texture calls the textures make before passing them on.
class RecordingDevice : public GfxDeviceGLES20
{
public:
    struct Upload
    {
        int texture, width, height, format, mipCount, baseLevel;
        std::vector<UInt8> firstBytes;
    };
    struct Params
    {
        int texture, dimension, filter, wrap, aniso;
        bool hasMips;
        int colorSpace;
    };

    // The GLES device has no sRGB write switch; the last value asked for is kept for the tests.
    void SetSRGBWrite(bool enable) override { sRGBWrite = enable; }
    bool sRGBWrite = false;
    // A device whose render textures are stored upside down (the GLES device's are upright), with
    // the render-target flag it then keeps.
    void SetRenderTexturesUpright(bool upright) { m_RenderTexturesUpright = upright; }
    void SetRenderTargetInverted(bool inverted) override { renderTargetInverted = inverted; }
    bool IsRenderTargetInverted() const override { return renderTargetInverted; }
    bool renderTargetInverted = false;
    // The creation flags of the colour surfaces made, in order.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth,
                                                 TextureDimension dim, int format, UInt32 createFlags) override
    {
        colorSurfaceFlags.push_back(createFlags);
        return GfxDeviceGLES20::CreateRenderColorSurface(textureID, width, height, samples, depth, dim, format,
                                                         createFlags);
    }
    std::vector<UInt32> colorSurfaceFlags;

    void UploadTexture2D(TextureID texture, TextureDimension dimension, UInt8* srcData, int width, int height,
                         int format, int mipCount, int skipMipLevels, int colorSpace) override
    {
        Upload u{texture.m_ID, width, height, format, mipCount, skipMipLevels, {}};
        if (srcData)
            u.firstBytes.assign(srcData, srcData + 4);
        uploads.push_back(u);
        if (onUpload2D)
            onUpload2D();
        GfxDeviceGLES20::UploadTexture2D(texture, dimension, srcData, width, height, format, mipCount,
                                         skipMipLevels, colorSpace);
    }
    void SetTextureParams(TextureID texture, TextureDimension texDim, int filter, int wrap, int anisoLevel,
                          bool hasMipMap, int colorSpace) override
    {
        params.push_back(Params{texture.m_ID, (int)texDim, filter, wrap, anisoLevel, hasMipMap, colorSpace});
        GfxDeviceGLES20::SetTextureParams(texture, texDim, filter, wrap, anisoLevel, hasMipMap, colorSpace);
    }
    struct SubUpload
    {
        int texture, x, y, width, height, format;
    };
    void UploadTextureSubData2D(TextureID texture, UInt8* srcData, int mipLevel, int x, int y, int width, int height,
                                int format, int colorSpace) override
    {
        subUploads.push_back(SubUpload{texture.m_ID, x, y, width, height, format});
        GfxDeviceGLES20::UploadTextureSubData2D(texture, srcData, mipLevel, x, y, width, height, format, colorSpace);
    }
    void UploadTextureCube(TextureID texture, UInt8* srcData, int faceDataSize, int size, int format, int mipCount,
                           int colorSpace) override
    {
        ++cubeUploads;
        GfxDeviceGLES20::UploadTextureCube(texture, srcData, faceDataSize, size, format, mipCount, colorSpace);
    }
    void DeleteTexture(TextureID texture) override
    {
        deletes.push_back(texture.m_ID);
        GfxDeviceGLES20::DeleteTexture(texture);
    }
    void ClearRecords()
    {
        deletes.clear();
        uploads.clear();
        params.clear();
        subUploads.clear();
        cubeUploads = 0;
    }

    std::vector<Upload> uploads;
    // Called on each 2D upload, after it is recorded.
    std::function<void()> onUpload2D;
    std::vector<Params> params;
    std::vector<SubUpload> subUploads;
    std::vector<int> deletes;  // texture IDs handed to DeleteTexture
    int cubeUploads = 0;
};

// The recording device of the test process (made by the test environment).
RecordingDevice& TestDevice();

// Captures console output while it lives; counts the outputs that contain a text.
class LogCapture : public ConsoleCapture
{
public:
    int Count(const std::string& part) const { return (int)CountContaining(part); }
    int Total() const { return (int)size(); }
};

// Sets the device's non-power-of-two level for the test and restores it afterwards.
class ScopedNPOT
{
public:
    explicit ScopedNPOT(int level) : m_Saved(gGraphicsCaps.npot) { gGraphicsCaps.npot = level; }
    ~ScopedNPOT() { gGraphicsCaps.npot = m_Saved; }

private:
    int m_Saved;
};

// Writes the RGBA pixels (rows bottom first, as GL reads them) as a PNG under the build folder.
std::string SaveTestFrame(const char* name, const UInt8* rgba, int width, int height);
