#pragma once

#include <cstdint>

#include "core/ClassIDs.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/IntrusiveListLink.h"
#include "gfx/device/GfxDeviceTypes.h"
#include "gfx/shader/FastPropertyName.h"
#include "textures/Texture.h"

// Render-texture format numbers (m_ColorFormat).
enum RenderTextureFormat
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatDefault = 7,
    kRTFormatDefaultHDR = 9,
};

// A texture the GPU draws into: a colour surface, a resolve surface when multisampled, and a depth
// surface, created on the device lazily (Create, or the first SetActive / GrabPixels) from the
// texture's settings; the settings are frozen while the surfaces exist. The class also owns the
// engine's active render target (SetActive). Every refusal is an error through LogMessage that
// leaves the texture unchanged. Main thread.
class RenderTexture : public Texture
{
public:
    QUARN_CLASS_PREAMBLE(RenderTexture, Texture)

    RenderTexture(MemoryLabel label, ObjectCreationMode mode);
    ~RenderTexture() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    size_t GetRuntimeMemorySize() const override;
    QUARN_DECLARE_SERIALIZE(RenderTexture)

    int DimensionCode() const override { return m_Dimension; }
    bool CopyImageOut(const ImageView&, int) override { return false; }
    int PixelDataWidth() const override { return m_Width; }
    int PixelDataHeight() const override { return m_Height; }
    bool HasMipChain() const override { return m_MipMap; }
    int MipLevelCount() const override { return 1; }
    void ApplySettings() override;
    void DropGpuCopy(bool) override {}
    void RecreateGpuCopy() override {}

    // ----- The active target
    static bool IsEnabled();
    static RenderTexture* GetActive();
    // Flags: bit 0 keep the viewport; bit 1 resolve the previous target even when the colour
    // surface does not change; bits 2-3 go to the device. False when the same surfaces were bound.
    static bool SetActive(RenderTexture* texture, int mipLevel = 0, int face = -1, unsigned flags = 0);
    static bool SetActiveSurfaces(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                  RenderTexture* texture, int mipLevel, int face, unsigned flags);
    static RenderTexture* CreateIfMissing(RenderTexture* texture);
    static void ForgetSurfaceContents(RenderTexture* texture, bool color, bool depth);
    // Makes the back buffer the target, then releases the surfaces of every render texture. The
    // device calls it when asked to drop its render surfaces (GfxDevice::ReleaseResources bit 0).
    static void FreeEveryTexture();
    // The device's sRGB write switch: on when the active colour space is linear and, for a
    // texture, it is an sRGB one.
    static void SelectSRGBWrite(RenderTexture* texture);
    static void InitializeClass();
    static void CleanupClass();
    // Bytes of all created render textures (the device's render-texture memory figure).
    static int64_t GetTotalSurfaceMemory();

    // ----- Surfaces
    bool Create();
    void ReleaseSurfaces();
    bool HasSurfaces() const { return m_ColorHandle.IsValid() || m_DepthHandle.IsValid(); }
    bool IsCreated() const { return HasSurfaces(); }
    void ForgetContents();
    void ResolveSamples();
    void GrabPixels(int x, int y, int width, int height);
    // Upright textures sample with a positive texel height, others with a negative one (flipped
    // vertically); nothing on a device whose render textures are upright anyway.
    void SetVerticalFlipSign(bool upright);
    // Binds this texture to the global shader property of that name with an identity texture
    // matrix, scale (1, 1) and offset (0, 0) (camera depth textures, grab passes).
    void SetGlobalShaderProperty(FastPropertyName name);
    // Binds the texture that holds this render texture's depth surface to the global shader
    // property (texel size 1 / width, 1 / height); false, binding nothing, when the depth surface is
    // not a texture (a render buffer, a multisampled or a depthless one).
    bool SetGlobalDepthShaderProperty(FastPropertyName name);
    RenderSurfaceHandle GetColorSurfaceHandle() const { return m_ColorHandle; }
    RenderSurfaceHandle GetResolveSurfaceHandle() const { return m_ResolvedColorHandle; }
    RenderSurfaceHandle GetDepthSurfaceHandle() const { return m_DepthHandle; }

    // ----- Settings (refused with their message while created)
    void ChangeWidth(int width);
    void ChangeHeight(int height);
    void ChangeSampleCount(int samples);
    void ChangeDepthFormat(int format);
    void ChangeColorFormat(int format);
    void ChangeDimension(int dimension);
    void ChangeMipChain(bool mipMap);
    void ChangeSRGB(bool sRGB);
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetDepthFormat() const { return m_DepthFormat; }
    int GetColorFormat() const { return m_ColorFormat; }
    int GetDimension() const override { return m_Dimension; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetSRGB() const { return m_SRGB; }
    void SetSurfaceFlagRequest(bool v) { m_SurfaceFlagRequest = v; }
    bool GetDepthSurfaceOption() const { return m_DepthSurfaceOption; }
    void SetDepthSurfaceOption(bool v) { m_DepthSurfaceOption = v; }

private:
    void FreeSurfaces();
    void RefreshTexelSize();
    bool RefuseWhileCreated(const char* message);

    SInt32 m_Width;
    SInt32 m_Height;
    SInt32 m_AntiAliasing;
    SInt32 m_VolumeDepth;
    SInt32 m_ColorFormat;
    SInt32 m_DepthFormat;
    SInt32 m_Dimension;
    bool m_MipMap;
    bool m_GenerateMips;
    bool m_SRGB;
    bool m_SurfaceFlagRequest;
    bool m_DepthSurfaceOption;
    TextureID m_SecondaryTexID;
    RenderSurfaceHandle m_ColorHandle;
    RenderSurfaceHandle m_ResolvedColorHandle;
    RenderSurfaceHandle m_DepthHandle;
    SInt32 m_RegisteredSizeForStats;
    IntrusiveListLink<RenderTexture> m_RenderTexturesNode;
    bool m_SecondaryTexIDUsed;
};

// What render textures and the temporary pool need of the cameras, which sit above: the window
// rectangle (the back buffer's viewport) and the current camera's pixel size. The camera manager
// installs them; while null the back buffer's viewport is left alone and there is no current
// camera.
struct RenderTextureCameraHooks
{
    bool (*getWindowRect)(int& x, int& y, int& width, int& height) = nullptr;
    bool (*getCurrentCameraPixelSize)(int& width, int& height) = nullptr;
};
RenderTextureCameraHooks& GetRenderTextureCameraHooks();

// A render texture made from code (registered, defaults, after-load), or null.
RenderTexture* CreateRenderTexture(int width, int height, int depthFormat, int colorFormat);
