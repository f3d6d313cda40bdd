/*
 * Supplies the callbacks through which the Glimmer shader code grabs the screen without knowing
 * about cameras or the texture pool. A grab texture is borrowed through GetTemporary, filled and
 * published by GrabInto, and handed back through ReleaseTemporary. Textures cross the hook table
 * as void pointers, so both casts here rely on receiving a RenderTexture.
 */
#include "render/camera/GrabPasses.h"

#include "gfx/material/PropertySheet.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/RuntimeShader.h"
#include "textures/RenderTexture.h"
#include "textures/TempRenderTexturePool.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"

namespace
{
bool GetCameraState(int pixelRect[4], bool* hdr, float projection[16])
{
    CameraManager* manager = GetCameraManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    // Without a current camera the outputs stay unwritten, so callers must check the result before
    // reading them.
    if (camera == nullptr)
        return false;
    // The camera's rectangle of the target it draws into (an image filter's texture starts at 0, 0).
    const RectInt rect = RoundRectToPixels(camera->GetRenderRectangle());
    // The order x, y, width, height is the one GrabInto passes on to GrabPixels.
    pixelRect[0] = rect.x;
    pixelRect[1] = rect.y;
    pixelRect[2] = rect.width;
    pixelRect[3] = rect.height;
    *hdr = camera->IsUsingHDR();
    const Matrix4x4f& m = camera->GetProjectionMatrix();
    for (int i = 0; i < 16; ++i)
        projection[i] = m[i];
    return true;
}

bool GetActiveRenderTextureSize(int* width, int* height)
{
    RenderTexture* active = RenderTexture::GetActive();
    if (active == nullptr)
        return false;
    *width = active->GetWidth();
    *height = active->GetHeight();
    return true;
}

void* GetTemporary(int width, int height, int depth, int format, int flags, int readWrite, int antiAliasing)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    // Null tells the caller that there is no pool to borrow from.
    if (pool == nullptr)
        return nullptr;
    return pool->GetTempBuffer(width, height, depth, format, (unsigned)flags, readWrite, antiAliasing);
}

void ReleaseTemporary(void* texture)
{
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
        pool->Release(static_cast<RenderTexture*>(texture));
}

void GrabInto(void* grab, const int pixelRect[4], int propertyID)
{
    RenderTexture* texture = static_cast<RenderTexture*>(grab);
    // The texture must not be null here. Its pixels are taken before it is published, so shaders
    // looking up the property find the new contents.
    texture->GrabPixels(pixelRect[0], pixelRect[1], pixelRect[2], pixelRect[3]);
    texture->SetVerticalFlipSign(false);
    texture->SetFilterMode(1);
    // Setting it on the global sheet makes the grab visible by property name outside the material
    // that asked for it. With no global sheet the pixels are still grabbed but not published.
    if (Glimmer::PropertySheet* global = Glimmer::GetGlobalPropertySheet())
        global->SetTexture(FastPropertyName(propertyID), texture);
}
}  // namespace

void InstallGrabPassHooks()
{
    Glimmer::GrabPassHooks& hooks = Glimmer::GetGrabPassHooks();
    hooks.getCameraState = &GetCameraState;
    hooks.getActiveRenderTextureSize = &GetActiveRenderTextureSize;
    hooks.getTemporary = &GetTemporary;
    hooks.releaseTemporary = &ReleaseTemporary;
    hooks.grabInto = &GrabInto;
}

void RemoveGrabPassHooks()
{
    // At clean-up every object, the pooled textures with them, is gone already: the grabs still
    // recorded are forgotten, not returned.
    Glimmer::ForgetGrabTextures();
    // Assigning a default-constructed table replaces all five callbacks at once.
    Glimmer::GetGrabPassHooks() = Glimmer::GrabPassHooks();
}
