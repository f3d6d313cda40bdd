/*
 * Creates, binds and frees the device surfaces behind a texture that the GPU draws into. Settings
 * are changed first, OnAfterLoad corrects them and links the texture into a global circular list,
 * and Create turns them into colour, resolve and depth surfaces, either directly or through
 * SetActive and GrabPixels. SetActive picks the handles, then SetActiveSurfaces resolves the
 * previous multisampled target, binds the new one and sets the projection flip and viewport.
 * FreeSurfaces undoes Create and keeps the shared byte total in step. The device reaches the
 * listed textures through the hook that InitializeClass installs.
 */
#include "textures/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "core/EngineClasses.h"
#include "core/Object.h"
#include "foundation/Log.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/material/ColorSpace.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/shader/TexEnv.h"
#include "player/PlayerSettings.h"

QUARN_IMPLEMENT_ENGINE_CLASS(RenderTexture, &RenderTexture::InitializeClass, nullptr, &RenderTexture::CleanupClass);

namespace
{
// Every render texture that went through OnAfterLoad, oldest first.
IntrusiveListLink<RenderTexture> g_RenderTextures;
// Create adds a texture's m_RegisteredSizeForStats here and FreeSurfaces takes the same number off
// again.
int64_t g_RenderTextureBytes = 0;
RenderTextureCameraHooks g_CameraHooks;

void Error(const char* message)
{
    LogMessage(message, 0, "", 0, kLogModeError, 0, 0);
}

// A power of two has a single bit set, so v & (v - 1) clears it: 8 & 7 is 0, while 6 & 5 leaves 4.
// Zero and negative values are rejected first.
bool IsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

bool IsDepthFormat(int format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}

// A format outside the table counts as 4 bytes, so the estimate never reads past the array.
int ColorBytesPerPixel(int format)
{
    static const int kBytes[21] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4};
    return format >= 0 && format < 21 ? kBytes[format] : 4;
}

bool FormatSupported(int format)
{
    return format >= 0 && format < kRTFormatCount && gGraphicsCaps.supportsRenderTextureFormat[format];
}

// True when the texture itself is to be a depth texture. A depth format without the matching
// capability gives false, and Create then puts the texture ID on a colour surface instead.
bool NativeDepth(int format)
{
    return (format == kRTFormatShadowMap && gGraphicsCaps.hasShadowSamplers) ||
           (format == kRTFormatDepth && gGraphicsCaps.hasDepthTexture);
}

bool LinearColorSpace()
{
    return IsActiveColorSpaceLinear();
}

// The head is a sentinel in a circular list, so an empty list points at itself. A zero-initialised
// head has null links; code that walks or appends must call this first or it would follow them.
void EnsureListHead()
{
    if (g_RenderTextures.next == nullptr)
        g_RenderTextures.next = g_RenderTextures.prev = &g_RenderTextures;
}
}

RenderTextureCameraHooks& GetRenderTextureCameraHooks()
{
    return g_CameraHooks;
}

// ResetDefaults runs before the setters so that it can't overwrite them, and OnAfterLoad runs last
// so that it corrects the final values and links the texture into the list. No surfaces exist yet
// when this returns.
RenderTexture* CreateRenderTexture(int width, int height, int depthFormat, int colorFormat)
{
    Object* object = CreateObjectOfClass(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    RenderTexture* texture = static_cast<RenderTexture*>(object);
    texture->ResetDefaults();
    texture->ChangeWidth(width);
    texture->ChangeHeight(height);
    texture->ChangeDepthFormat(depthFormat);
    texture->ChangeColorFormat(colorFormat);
    texture->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}

// The second texture ID is reserved here but stays unused until Create decides that the depth
// surface can be a texture. Without a device none is reserved.
RenderTexture::RenderTexture(MemoryLabel label, ObjectCreationMode mode)
    : Texture(label, mode), m_Width(256), m_Height(256), m_AntiAliasing(1), m_VolumeDepth(1), m_ColorFormat(0),
      m_DepthFormat(2), m_Dimension(kTexDim2D), m_MipMap(false), m_GenerateMips(true), m_SRGB(false),
      m_SurfaceFlagRequest(false), m_DepthSurfaceOption(false), m_RegisteredSizeForStats(0),
      m_RenderTexturesNode(this), m_SecondaryTexIDUsed(false)
{
    m_TextureSettings.m_WrapMode = 1;
    if (GfxDevice* device = GetGfxDevicePointer())
        m_SecondaryTexID = device->CreateTextureID();
}

RenderTexture::~RenderTexture()
{
    if (GetGfxDevicePointer() != nullptr && GetGfxDevice().GetActiveRenderTexture() == this && HasSurfaces())
        Error("Releasing render texture that is set to be RenderTexture.active!");
    // The surfaces go first, then the device's pointer to this object is cleared so that GetActive
    // can't return a destroyed texture.
    FreeSurfaces();
    if (GfxDevice* device = GetGfxDevicePointer())
    {
        if (device->GetActiveRenderTexture() == this)
            device->SetActiveRenderTexture(nullptr);
        device->FreeTextureID(m_SecondaryTexID);
    }
    // FreeEveryTexture follows the list's owner pointers, so the node must leave the list before
    // the object dies.
    m_RenderTexturesNode.Unlink();
}

bool RenderTexture::IsEnabled()
{
    return GetGfxDevicePointer() != nullptr && gGraphicsCaps.hasRenderToTexture;
}

RenderTexture* RenderTexture::GetActive()
{
    return GetGfxDevicePointer() != nullptr ? GetGfxDevice().GetActiveRenderTexture() : nullptr;
}

int64_t RenderTexture::GetTotalSurfaceMemory()
{
    return g_RenderTextureBytes;
}

// An estimate worked out from the settings, not asked of the device. With the constructor's
// values, 256 × 256, 4 colour bytes, 4 depth bytes and one sample, it gives 262144 + 262144 =
// 524288.
size_t RenderTexture::GetRuntimeMemorySize() const
{
    const int colorBytes = NativeDepth(m_ColorFormat) ? 0 : ColorBytesPerPixel(m_ColorFormat);
    int64_t color = (int64_t)colorBytes * m_Width * m_Height;
    if (m_Dimension == kTexDimCUBE)
        color *= 6;
    else if (m_Dimension == kTexDim3D)
        color *= m_VolumeDepth;
    // A full mip chain adds about a third: 1/4 + 1/16 + 1/64 and so on.
    if (m_MipMap && gGraphicsCaps.hasRenderTextureMipMaps)
        color += color / 3;
    static const int kDepthBytes[3] = {0, 2, 4};
    const int depthBytes = m_DepthFormat >= 0 && m_DepthFormat < 3 ? kDepthBytes[m_DepthFormat] : 0;
    return (size_t)((color + (int64_t)m_Width * m_Height * depthBytes) * m_AntiAliasing);
}

// Builds the surfaces from the current settings and returns false, after an error message, when
// they can't be met; with render textures disabled it returns false silently. Existing surfaces
// are freed first, so calling it again rebuilds them.
bool RenderTexture::Create()
{
    if (!IsEnabled())
        return false;
    FreeSurfaces();
    if (m_Width < 1 || m_Height < 1)
    {
        Error("RenderTexture.Create failed: width & height must be larger than 0");
        return false;
    }
    if (m_Dimension == kTexDimCUBE && !(IsPowerOfTwo(m_Width) && m_Width == m_Height))
    {
        Error("RenderTexture.Create failed: cube maps must be power of two and width must match height");
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    if (!device.IsRenderTextureSizeSupported(m_Width, m_Height, m_ColorFormat, m_DepthFormat))
    {
        // Only power-of-two sizes are shrunk to fit. Any other size that the device refuses is an
        // error.
        if (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height))
        {
            Error("RenderTexture.Create failed: requested size is too large.");
            return false;
        }
        // The loop below never goes under 4 × 4, so with a limit of 3 or less it would not end.
        if (gGraphicsCaps.maxRenderTextureSize <= 3)
        {
            Error("RenderTexture.Create failed: maxRenderTextureSize is too small");
            return false;
        }
        // Both sides are halved until the device accepts them, for instance 8192 × 2048 to 4096 ×
        // 1024. The members themselves change, so GetWidth and GetHeight report the reduced size
        // afterwards.
        while (!device.IsRenderTextureSizeSupported(m_Width, m_Height, m_ColorFormat, m_DepthFormat))
        {
            m_Width = std::max(m_Width / 2, 4);
            m_Height = std::max(m_Height / 2, 4);
        }
    }
    if (!FormatSupported(m_ColorFormat))
    {
        Error("RenderTexture.Create failed: format unsupported.");
        return false;
    }
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && gGraphicsCaps.npotRT == 0)
    {
        Error("RenderTexture.Create failed: non-power-of-two sizes not supported.");
        return false;
    }
    if (m_Dimension == kTexDimCUBE && (!gGraphicsCaps.hasRenderToTexture || IsDepthFormat(m_ColorFormat)))
    {
        Error("RenderTexture.Create failed: cubemap not supported.");
        return false;
    }
    if (m_Dimension == kTexDim3D && !gGraphicsCaps.has3DTextures)
    {
        Error("RenderTexture.Create failed: volume texture not supported.");
        return false;
    }

    const bool mipmaps = m_MipMap && gGraphicsCaps.hasRenderTextureMipMaps;
    // Only 2D textures are multisampled, with at most 8 samples; other dimensions fall back to 1.
    const int samples = m_Dimension == kTexDim2D && gGraphicsCaps.hasMultiSample && m_AntiAliasing > 0
                            ? std::min((int)m_AntiAliasing, 8)
                            : 1;
    const bool nativeDepth = NativeDepth(m_ColorFormat);
    // This device never multisamples straight into textures: a multisampled colour surface gets a
    // resolve surface that holds the texture.
    TextureID colorID, resolveID, depthID;
    // Whichever surface receives m_TexID is the one that shaders sample: the depth surface for a
    // native depth format, the colour surface with one sample, the resolve surface with more.
    if (nativeDepth)
        depthID = m_TexID;
    else
    {
        if (samples < 2)
            colorID = m_TexID;
        else
            resolveID = m_TexID;
        // Depth gets a texture of its own only for a single-sampled 2D target that has depth, on a
        // device that supports it. SetGlobalDepthShaderProperty and ApplySettings rely on this
        // flag.
        m_SecondaryTexIDUsed = m_Dimension == kTexDim2D && m_DepthFormat != 0 && samples < 2 &&
                               gGraphicsCaps.hasDepthStencilTexture;
        if (m_SecondaryTexIDUsed)
            depthID = m_SecondaryTexID;
    }
    UInt32 colorFlags = 0;
    if (mipmaps && IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height) && samples < 2)
        colorFlags |= 2;
    if (m_SRGB)
        colorFlags |= 4;
    if (m_GenerateMips)
        colorFlags |= 128;
    // Reached for native depth formats, where the texture ID went to the depth surface and the
    // colour surface has none.
    if (!colorID.IsValid() && samples < 2)
        colorFlags |= 64;
    const TextureDimension dim = (TextureDimension)m_Dimension;
    m_ColorHandle = device.CreateRenderColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth, dim,
                                                   m_ColorFormat, colorFlags);
    if (samples >= 2)
        m_ResolvedColorHandle = device.CreateRenderColorSurface(resolveID, m_Width, m_Height, 1, m_VolumeDepth, dim,
                                                               m_ColorFormat, colorFlags);
    UInt32 depthFlags = m_ColorFormat == kRTFormatShadowMap ? 8 : 0;
    if (m_DepthSurfaceOption)
        depthFlags |= 32;
    m_DepthHandle = device.CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, dim, m_DepthFormat, depthFlags);
    // One valid surface is enough, which matches HasSurfaces; creation fails only when both colour
    // and depth are missing.
    if (!m_ColorHandle.IsValid() && !m_DepthHandle.IsValid())
    {
        if (m_ResolvedColorHandle.IsValid())
            device.DestroyRenderSurface(m_ResolvedColorHandle);
        Error("RenderTexture.Create failed");
        return false;
    }
    // The size is remembered because FreeSurfaces must subtract exactly what was added here,
    // whatever the settings or capabilities say by then.
    m_RegisteredSizeForStats = (SInt32)GetRuntimeMemorySize();
    g_RenderTextureBytes += m_RegisteredSizeForStats;
    SetSourceColorSpaceQuiet(m_SRGB ? 1 : 0);
    // Runs after m_SecondaryTexIDUsed is decided, so that the depth texture gets its sampling
    // settings too.
    ApplySettings();
    // The size may have been halved above, so the texel size has to be worked out again.
    RefreshTexelSize();
    return true;
}

void RenderTexture::FreeSurfaces()
{
    // HasSurfaces ignores the resolve surface, hence the extra test. Returning here also keeps
    // GetGfxDevice from being called for a texture without surfaces, as when one is destroyed
    // after the device is gone.
    if (!HasSurfaces() && !m_ResolvedColorHandle.IsValid())
        return;
    g_RenderTextureBytes -= m_RegisteredSizeForStats;
    m_RegisteredSizeForStats = 0;
    GfxDevice& device = GetGfxDevice();
    if (m_ColorHandle.IsValid())
        device.DestroyRenderSurface(m_ColorHandle);
    if (m_ResolvedColorHandle.IsValid())
        device.DestroyRenderSurface(m_ResolvedColorHandle);
    if (m_DepthHandle.IsValid())
        device.DestroyRenderSurface(m_DepthHandle);
    // Invalid handles are what make IsCreated false, which unlocks the settings and lets
    // CreateIfMissing build the surfaces again.
    m_ColorHandle = m_ResolvedColorHandle = m_DepthHandle = RenderSurfaceHandle();
}

// Unlike FreeSurfaces, this also handles a texture that is still active: it reports the error and
// clears the device's pointer before the surfaces go.
void RenderTexture::ReleaseSurfaces()
{
    if (GetActive() == this)
    {
        Error("Releasing render texture that is set to be RenderTexture.active!");
        GetGfxDevice().SetActiveRenderTexture(nullptr);
    }
    FreeSurfaces();
}

void RenderTexture::ForgetContents()
{
    if (IsCreated())
        ForgetSurfaceContents(this, true, true);
}

// Tells the device that the contents are no longer needed; the surfaces stay allocated. A null
// texture means the back buffer, and a multisampled texture drops its resolve surface along with
// its colour one.
void RenderTexture::ForgetSurfaceContents(RenderTexture* texture, bool color, bool depth)
{
    if (GetGfxDevicePointer() == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    if (texture == nullptr)
    {
        RenderSurfaceHandle c = device.GetBackBufferColorSurface(), d = device.GetBackBufferDepthSurface();
        if (color && c.IsValid())
            device.DiscardContents(c);
        if (depth && d.IsValid())
            device.DiscardContents(d);
        return;
    }
    if (color && texture->m_ColorHandle.IsValid())
        device.DiscardContents(texture->m_ColorHandle);
    if (color && texture->m_ResolvedColorHandle.IsValid())
        device.DiscardContents(texture->m_ResolvedColorHandle);
    if (depth && texture->m_DepthHandle.IsValid())
        device.DiscardContents(texture->m_DepthHandle);
}

// Copies the multisampled colour into the surface that shaders sample. Does nothing for a texture
// without a resolve surface.
void RenderTexture::ResolveSamples()
{
    if (m_ResolvedColorHandle.IsValid())
        GetGfxDevice().ResolveColorSurface(m_ColorHandle, m_ResolvedColorHandle);
}

// Returns the texture only if it has surfaces in the end. Null covers three cases: no texture
// given, render textures disabled, or Create failed.
RenderTexture* RenderTexture::CreateIfMissing(RenderTexture* texture)
{
    if (!IsEnabled() || texture == nullptr)
        return nullptr;
    if (texture->IsCreated())
        return texture;
    texture->Create();
    return texture->IsCreated() ? texture : nullptr;
}

bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int face, unsigned flags)
{
    // A texture that can't be created becomes null here, so the back buffer is bound in its place.
    RenderTexture* target = CreateIfMissing(texture);
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle color, depth;
    int mip = 0;
    if (target != nullptr)
    {
        color = target->m_ColorHandle;
        depth = target->m_DepthHandle;
        // Without a mip chain the requested level is ignored and level 0 is used.
        mip = target->m_MipMap ? mipLevel : 0;
    }
    else
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
    }
    return SetActiveSurfaces(1, &color, depth, target, mip, face, flags);
}

// The caller passes at least one colour handle, since colors[0] is read unconditionally. When
// render textures are disabled the caller's array is overwritten with the back buffer.
bool RenderTexture::SetActiveSurfaces(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                      RenderTexture* texture, int mipLevel, int face, unsigned flags)
{
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle backColor = device.GetBackBufferColorSurface();
    if (!IsEnabled())
    {
        for (int i = 0; i < count; ++i)
            colors[i] = RenderSurfaceHandle();
        colors[0] = backColor;
        depth = device.GetBackBufferDepthSurface();
    }
    const bool toTexture = colors[0].IsValid() && colors[0] != backColor;
    int width = 1, height = 1;
    if (toTexture && texture != nullptr)
    {
        width = texture->m_Width;
        height = texture->m_Height;
    }
    // Counts the levels of a full chain from the longer side, so the level stays in range: 256 ×
    // 64 has 9 levels, and a request for 12 becomes 8.
    int levels = 1;
    for (int size = std::max(width, height); size > 1; size >>= 1)
        ++levels;
    mipLevel = std::clamp(mipLevel, 0, levels - 1);

    // Read before the new targets are set, because the comparison after the switch needs the old
    // ones.
    RenderSurfaceHandle boundColor = device.GetActiveRenderColorSurface(0);
    RenderSurfaceHandle boundDepth = device.GetActiveRenderDepthSurface();
    // The outgoing target is resolved while it is still bound; otherwise its texture would miss
    // what was just drawn.
    if (boundColor != colors[0] || (flags & 2) != 0)
    {
        RenderTexture* previous = device.GetActiveRenderTexture();
        if (previous != nullptr && previous->m_AntiAliasing >= 2)
            previous->ResolveSamples();
    }
    // Bit 1 moves to bit 3 and bits 2-3 move down to bits 0-1, so flags 6 becomes 8 | 1 = 9.
    const UInt32 deviceFlags = ((flags & 2) << 2) | ((flags >> 2) & 3);
    device.SetRenderTargetsWithFlags(count, colors, depth, mipLevel, face, deviceFlags);
    // Rebinding the same texture surfaces leaves the active texture, projection flip and viewport
    // as they were. The back buffer never takes this exit, so its viewport is set again each time
    // unless bit 0 is set.
    if (colors[0] == boundColor && depth == boundDepth && toTexture)
        return false;
    device.SetActiveRenderTexture(texture);
    // Where render textures are stored upside down, drawing into one flips the projection.
    device.SetRenderTargetInverted(toTexture && !device.UsesOpenGLTextureCoords());
    if ((flags & 1) == 0)
    {
        if (toTexture)
        {
            // The viewport shrinks with the mip level but never below one pixel: 256 × 64 at level
            // 7 gives 2 × 1.
            const int shift = std::min(mipLevel, 31);
            device.SetViewport(0, 0, std::max(width >> shift, 1), std::max(height >> shift, 1));
        }
        else if (g_CameraHooks.getWindowRect != nullptr)
        {
            int x, y, w, h;
            if (g_CameraHooks.getWindowRect(x, y, w, h))
                device.SetViewport(x, y, w, h);
        }
    }
    return true;
}

// Copies a screen rectangle into the texture, creating the surfaces if needed. A multisampled
// texture receives it in the resolve surface, the one that is sampled.
void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!IsCreated())
        Create();
    RenderSurfaceHandle dest = m_AntiAliasing > 1 ? m_ResolvedColorHandle : m_ColorHandle;
    if (!dest.IsValid())
        return;
    // The part left of or below the origin is cut off rather than shifted: x = -10 with width 100
    // becomes x = 0 with width 90.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, (int)m_Width);
    height = std::min(height, (int)m_Height);
    GetGfxDevice().GrabIntoRenderTexture(dest, m_DepthHandle, x, y, width, height);
    ++GetGfxDevice().GetFrameStats().renderTargetChanges;
}

void RenderTexture::FreeEveryTexture()
{
    if (GetGfxDevicePointer() == nullptr)
        return;
    // Binding the back buffer first means that no texture is active in the loop, so
    // ReleaseSurfaces has no reason to report an error.
    SetActive(nullptr, 0, -1, 0);
    EnsureListHead();
    // Releasing does not unlink the node, so link->next stays valid. The textures keep their
    // settings and can be created again on next use.
    for (IntrusiveListLink<RenderTexture>* link = g_RenderTextures.next; link != &g_RenderTextures; link = link->next)
        link->owner->ReleaseSurfaces();
}

void RenderTexture::InitializeClass()
{
    GetGfxDeviceHooks().freeEveryRenderTexture = &RenderTexture::FreeEveryTexture;
}

void RenderTexture::CleanupClass()
{
    // Cleared only while it still points at this function, so a hook installed by someone else
    // survives.
    if (GetGfxDeviceHooks().freeEveryRenderTexture == &RenderTexture::FreeEveryTexture)
        GetGfxDeviceHooks().freeEveryRenderTexture = nullptr;
}

void RenderTexture::SelectSRGBWrite(RenderTexture* texture)
{
    if (GfxDevice* device = GetGfxDevicePointer())
        device->SetSRGBWrite(IsActiveColorSpaceLinear() && (texture == nullptr || texture->m_SRGB));
}

void RenderTexture::SetVerticalFlipSign(bool upright)
{
    GfxDevice* device = GetGfxDevicePointer();
    if (device != nullptr && device->UsesOpenGLTextureCoords())
        return;
    // Taking the absolute value first makes repeated calls harmless: a height of 256 gives
    // 0.00390625 or -0.00390625, however often the sign is set.
    const float y = std::fabs(GetTexelSizeY());
    SetTexelSize(GetTexelSizeX(), upright ? y : -y);
}

void RenderTexture::SetGlobalShaderProperty(FastPropertyName name)
{
    Glimmer::PropertySheet* sheet = Glimmer::GetGlobalPropertySheet();
    if (sheet == nullptr)
        return;
    if (Glimmer::TexEnv* env = sheet->SetTextureWithPlacement(name, this, 1.0f, 1.0f, 0.0f, 0.0f))
    {
        Matrix4x4f identity;
        env->SetMatrix(identity.SetIdentity());
    }
}

bool RenderTexture::SetGlobalDepthShaderProperty(FastPropertyName name)
{
    Glimmer::PropertySheet* sheet = Glimmer::GetGlobalPropertySheet();
    if (sheet == nullptr || !m_SecondaryTexIDUsed || !m_DepthHandle.IsValid())
        return false;
    if (Glimmer::TexEnv* env = sheet->SetTextureFromID(name, m_SecondaryTexID, m_Width, m_Height, 1.0f / m_Width,
                                                       1.0f / m_Height, 1.0f, 1.0f))
    {
        Matrix4x4f identity;
        env->SetMatrix(identity.SetIdentity());
    }
    return true;
}

// A zero side skips the division and keeps the previous texel size. The result is positive, so a
// flip made by SetVerticalFlipSign is lost and must be applied again.
void RenderTexture::RefreshTexelSize()
{
    SetUVScale(1.0f, 1.0f);
    PushUVScaleToUsers();
    if (m_Width != 0 && m_Height != 0)
        SetTexelSize(1.0f / (float)m_Width, 1.0f / (float)m_Height);
}

void RenderTexture::ApplySettings()
{
    if (IsDepthFormat(m_ColorFormat) || m_SecondaryTexIDUsed)
        m_TextureSettings.m_Aniso = 0;
    if (GetGfxDevicePointer() != nullptr)
    {
        const int colorSpace = ColorSpaceForDevice();
        m_TextureSettings.Apply(m_TexID, m_Dimension, m_MipMap, colorSpace);
        if (m_SecondaryTexIDUsed)
            m_TextureSettings.Apply(m_SecondaryTexID, m_Dimension, m_MipMap, colorSpace);
    }
    PushMipBiasToUsers();
}

// Loaded values bypass the setters' checks, so they are corrected here: sizes and sample counts
// below 1 become 1, samples above 8 become 8, depth formats lose their mip chain and cubes take
// their height from the width.
void RenderTexture::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    if (m_Width < 2)
        m_Width = 1;
    if (m_Height < 2)
        m_Height = 1;
    if (m_VolumeDepth < 2)
        m_VolumeDepth = 1;
    if (m_AntiAliasing <= 0)
        m_AntiAliasing = 1;
    if (m_AntiAliasing > 8)
        m_AntiAliasing = 8;
    if (IsDepthFormat(m_ColorFormat))
        m_MipMap = false;
    if (m_Dimension == kTexDimCUBE)
        m_Height = m_Width;
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && m_TextureSettings.m_WrapMode == 0)
        m_TextureSettings.m_WrapMode = 1;
    if (IsDepthFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = 1;
    // These formats fall back to filter mode 0 when the device can't filter half floats linearly.
    const int f = m_ColorFormat;
    if ((f == 1 || f == 2 || f == 3 || f == 13 || f == 15) && !gGraphicsCaps.hasHalfFloatLinear)
        m_TextureSettings.m_FilterMode = 0;
    EnsureListHead();
    // Unlinking first means that a second after-load moves the node to the tail instead of linking
    // it twice.
    m_RenderTexturesNode.Unlink();
    m_RenderTexturesNode.prev = g_RenderTextures.prev;
    m_RenderTexturesNode.next = &g_RenderTextures;
    g_RenderTextures.prev->next = &m_RenderTexturesNode;
    g_RenderTextures.prev = &m_RenderTexturesNode;
    RefreshTexelSize();
}

// True means that the message was logged and the caller must return without changing anything.
bool RenderTexture::RefuseWhileCreated(const char* message)
{
    if (!IsCreated())
        return false;
    Error(message);
    return true;
}

// The value isn't checked here: 0 is stored, and then either raised to 1 by OnAfterLoad or refused
// by Create.
void RenderTexture::ChangeWidth(int width)
{
    if (RefuseWhileCreated("Resizing of render texture that is loaded not supported!"))
        return;
    m_Width = width;
    RefreshTexelSize();
}

void RenderTexture::ChangeHeight(int height)
{
    if (RefuseWhileCreated("Resizing of render texture that is loaded not supported!"))
        return;
    m_Height = height;
    RefreshTexelSize();
}

void RenderTexture::ChangeDepthFormat(int format)
{
    if (RefuseWhileCreated("Setting depth of render texture that is loaded not supported!"))
        return;
    m_DepthFormat = format;
}

void RenderTexture::ChangeColorFormat(int format)
{
    if (RefuseWhileCreated("Changing format of render texture that is loaded not supported!"))
        return;
    if (format == kRTFormatDefault)
        format = kRTFormatARGB32;  // the device's preferred render-texture format
    m_ColorFormat = format;
    if (IsDepthFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::ChangeDimension(int dimension)
{
    // Passing the current value returns before the refusal, so it is silent even on a created
    // texture.
    if (dimension == m_Dimension)
        return;
    if (RefuseWhileCreated("Setting dimension of already created render texture is not supported!"))
        return;
    m_Dimension = dimension;
}

void RenderTexture::ChangeSampleCount(int samples)
{
    if (samples == m_AntiAliasing)
        return;
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        Error("Invalid antiAliasing value (must be 1, 2, 4 or 8)");
        return;
    }
    if (RefuseWhileCreated("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    m_AntiAliasing = samples;
}

void RenderTexture::ChangeMipChain(bool mipMap)
{
    // The request is reduced to what is possible before it is compared, so asking for mips on a
    // cube that has none is a silent no-op, not an error.
    mipMap = mipMap && gGraphicsCaps.hasRenderTextureMipMaps;
    if (m_Dimension == kTexDim3D || m_Dimension == kTexDimCUBE)
        mipMap = false;
    if (mipMap == m_MipMap)
        return;
    if (RefuseWhileCreated("Setting mipmap mode of render texture that is loaded not supported!"))
        return;
    m_MipMap = mipMap;
}

// The flag sticks only in linear colour space and for a format other than the default HDR one. It
// is judged against the current m_ColorFormat and not re-evaluated later, so set the format first.
void RenderTexture::ChangeSRGB(bool sRGB)
{
    if (RefuseWhileCreated("Changing srgb mode of render texture that is loaded not supported!"))
        return;
    GfxDevice* device = GetGfxDevicePointer();
    const int hdrFormat = device != nullptr ? device->GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
    m_SRGB = sRGB && LinearColorSpace() && m_ColorFormat != hdrFormat;
}

// The names and their order define the stored layout. Dimension and volume depth are not
// transferred here. Align follows the run of three bools to pad the stream before the settings.
template <class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_GenerateMips, "m_GenerateMips");
    transfer.Transfer(m_SRGB, "m_SRGB");
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}

QUARN_IMPLEMENT_SERIALIZE(RenderTexture)
