/*
 * Lends out render textures and takes them back, moving each one between a free list and a set of
 * taken instance IDs. A request first looks for a free texture whose settings all match and
 * creates a new one when there is none. Release stamps the texture with the pool's frame counter,
 * and ReleaseUnused advances that counter and destroys what has been free too long. Create hooks
 * that clean-up into the player loop and the player services, and Destroy unhooks it before the
 * pool goes.
 */
#include "textures/TempRenderTexturePool.h"

#include <cstdio>

#include "core/Object.h"
#include "foundation/Log.h"
#include "foundation/RuntimeCallbacks.h"
#include "player/PlayerLoop.h"
#include "player/PlayerSettings.h"

namespace
{
TempRenderTexturePool* g_Pool = nullptr;

bool IsPowerOfTwoSize(int v)
{
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64.
    // Zero would pass the mask, so v > 0 is tested first.
    return v > 0 && (v & (v - 1)) == 0;
}

// Serves both the player loop step and the player service. Each call advances the pool's frame
// counter, so a call through the service ages the free textures by one more step within the same
// frame.
void ReleaseUnusedHook(int maxAge)
{
    if (g_Pool != nullptr)
        g_Pool->ReleaseUnused(maxAge);
}

// The frame's clean-up: what nobody asked for over 15 frames.
void ReleaseUnusedOfTheFrame()
{
    ReleaseUnusedHook(15);
}
}

TempRenderTexturePool* GetTempRenderTexturePool()
{
    return g_Pool;
}

void TempRenderTexturePool::Create()
{
    // A second Create keeps the existing pool and its textures.
    if (g_Pool == nullptr)
        g_Pool = new TempRenderTexturePool();
    InstallPlayerLoopStep(PlayerLoopSlot::ReleaseTemporaryRenderTextures, "textures", &ReleaseUnusedOfTheFrame);
    GetPlayerServices().releaseUnusedRenderTextures = &ReleaseUnusedHook;
}

void TempRenderTexturePool::Destroy()
{
    // Both hooks are removed before the delete, so that neither can reach the pool while it is
    // being destroyed.
    RemovePlayerLoopStep(PlayerLoopSlot::ReleaseTemporaryRenderTextures, &ReleaseUnusedOfTheFrame);
    GetPlayerServices().releaseUnusedRenderTextures = nullptr;
    delete g_Pool;
    g_Pool = nullptr;
}

RenderTexture* TempRenderTexturePool::GetTempBuffer(int width, int height, int depthFormat, int colorFormat,
                                                    unsigned flags, int readWrite, int antiAliasing)
{
    // The device's preferred formats.
    if (colorFormat == kRTFormatDefault)
        colorFormat = kRTFormatARGB32;
    // The default formats are resolved before the search, which compares real formats: a request
    // for the default can reuse a texture made as ARGB32.
    if (colorFormat == kRTFormatDefaultHDR)
        colorFormat = kRTFormatARGBHalf;
    // In linear colour space the default and sRGB modes give the same key. In any other, all three
    // modes give false and so share textures.
    const bool linear = GetActiveColorSpace() == 1;
    // The key carries the sRGB value the texture can store: only linear colour space keeps it.
    const bool sRGB = (readWrite == kTempBufferSRGB || (readWrite == kTempBufferDefault && linear)) &&
                      colorFormat != kRTFormatARGBHalf && linear;
    const bool cube = (flags & kTempBufferCubeMap) != 0;
    const int dimension = cube ? kTexDimCUBE : kTexDim2D;
    if (width < 1 || height < 1)
    {
        if (cube)
            return nullptr;
        // One size below 1 replaces both: a request for 256 x 0 gets the current camera's width as
        // well as its height.
        RenderTextureCameraHooks& hooks = GetRenderTextureCameraHooks();
        int w = 0, h = 0;
        if (hooks.getCurrentCameraPixelSize == nullptr || !hooks.getCurrentCameraPixelSize(w, h))
            return nullptr;
        width = w;
        height = h;
    }
    if (cube && (!IsPowerOfTwoSize(width) || width != height))
        return nullptr;
    if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
        return nullptr;
    const bool depthOption = (flags & kTempBufferDepthSurface) != 0;

    // Takes the first match, which is the one released longest ago, since Release appends at the
    // end. A reference whose texture is gone is skipped here and dropped later by ReleaseUnused.
    for (auto it = m_Free.begin(); it != m_Free.end(); ++it)
    {
        RenderTexture* t = it->texture.Dereference();
        if (t == nullptr)
            continue;
        // Every property must be equal; a larger free texture does not serve a smaller request.
        if (t->GetDepthFormat() != depthFormat || t->GetColorFormat() != colorFormat || t->GetDimension() != dimension ||
            t->GetSRGB() != sRGB || t->GetAntiAliasing() != antiAliasing || t->GetDepthSurfaceOption() != depthOption ||
            t->GetWidth() != width || t->GetHeight() != height)
            continue;
        m_Taken.insert(t->GetInstanceID());
        // This invalidates `it`, so the branch must return and not go on with the loop.
        m_Free.erase(it);
        // The previous borrower may have changed the sampler, so it goes back to bilinear and
        // clamp. Writing the fields directly needs one ApplySettings, where the setters could each
        // cause one.
        GLTextureSettings& settings = t->GetSettings();
        settings.m_FilterMode = 1;
        settings.m_Aniso = 1;
        settings.m_MipBias = 0.0f;
        settings.m_WrapMode = 1;
        t->ApplySettings();
        // Set in both cases, so the last borrower's request does not carry over.
        t->SetSurfaceFlagRequest((flags & kTempBufferWillOverwrite) != 0);
        if ((flags & kTempBufferWillOverwrite) != 0)
            t->ForgetContents();
        return t;
    }

    ++m_NameCounter;
    Object* object = CreateObjectOfClass(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    RenderTexture* t = static_cast<RenderTexture*>(object);
    t->ResetDefaults();
    t->SetHideFlags(4);
    char name[32];
    std::snprintf(name, sizeof name, "TempBuffer %d", m_NameCounter);
    t->SetName(name);
    // Every property the search compares is set here; one left out could keep the texture from
    // being found again after its release.
    t->ChangeWidth(width);
    t->ChangeHeight(height);
    t->ChangeColorFormat(colorFormat);
    t->ChangeDepthFormat(depthFormat);
    t->ChangeDimension(dimension);
    t->ChangeSRGB(sRGB);
    t->ChangeSampleCount(antiAliasing);
    t->SetDepthSurfaceOption(depthOption);
    t->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    m_Taken.insert(t->GetInstanceID());
    return t;
}

void TempRenderTexturePool::Release(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    auto it = m_Taken.find(texture->GetInstanceID());
    if (it == m_Taken.end())
    {
        LogMessage("Attempting to release RenderTexture that were not gotten as a temp buffer", 0, "", 0,
                   kLogModeError, texture->GetInstanceID(), 0);
        return;
    }
    m_Taken.erase(it);
    // The surfaces are kept; the stamp starts the texture's age at 0.
    m_Free.push_back(Entry{m_FrameCounter, PPtr<RenderTexture>(texture)});
}

void TempRenderTexturePool::ReleaseUnused(int maxAge)
{
    // Advanced before the ages are taken. With maxAge 15, a texture released at counter 100
    // survives until 115 and is destroyed at 116, when its age is 16.
    ++m_FrameCounter;
    for (auto it = m_Free.begin(); it != m_Free.end();)
    {
        const int age = m_FrameCounter - it->lastUsedFrame;
        // A negative age means the stamp is ahead of the counter; such an entry counts as expired
        // too.
        if (age > maxAge || age < 0)
        {
            if (RenderTexture* t = it->texture.Dereference())
                DeleteObject(t);
            it = m_Free.erase(it);
        }
        else
            ++it;
    }
}

// Destroys the textures still handed out as well, so pointers that callers hold to them are dead
// afterwards.
void TempRenderTexturePool::DestroyAllTextures()
{
    for (int32_t id : m_Taken)
        if (RenderTexture* t = PPtr<RenderTexture>(id).Dereference())
            DeleteObject(t);
    m_Taken.clear();
    for (Entry& entry : m_Free)
        if (RenderTexture* t = entry.texture.Dereference())
            DeleteObject(t);
    m_Free.clear();
}

// The one pool lives from the engine's runtime start to its stop.
static const int s_PoolCallbacks =
    RegisterRuntimeCallbacks(0, &TempRenderTexturePool::Create, &TempRenderTexturePool::Destroy, 0);
