/*
 * Connects the rendering code to the player loop, the screen manager and the render textures, and
 * serializes the list of always included shaders. InitializeClass creates the camera manager and
 * installs small free functions as loop steps and hooks; CleanupClass removes them and then
 * destroys the manager. Those functions look up the scene or camera manager at each call instead
 * of keeping a pointer, and do nothing or return false when it is absent.
 */
#include "render/misc/GraphicsSettings.h"

#include "core/EngineClasses.h"
#include "gfx/screen/ScreenManager.h"
#include "textures/RenderTexture.h"
#include "player/PlayerLoop.h"
#include "render/camera/CameraManager.h"
#include "render/camera/GrabPasses.h"
#include "render/camera/RendererScene.h"

namespace
{
// The list's references travel as "PPtr<Shader>" (the shader class's header is not needed).
struct ShaderClass
{
    static constexpr int kClassID = kShaderClassID;
};
// Guards the reinterpret_cast in Transfer, which views the shader array as an array of
// PPtr<ShaderClass>.
static_assert(sizeof(PPtr<ShaderClass>) == sizeof(PPtr<Shader>), "one instance ID each");

void NotifyBecameInvisible()
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->NotifyBecameInvisible();
}

void ClearFrameList()
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->ClearFrameList();
}

void RenderOffscreenCameras()
{
    if (CameraManager* manager = GetCameraManagerPtr())
        manager->RenderOffscreenCameras();
}

void RenderCameras()
{
    if (CameraManager* manager = GetCameraManagerPtr())
        manager->RenderCameras();
}

// On false the four outputs are left untouched, so the caller must check the result before using
// them.
bool GetWindowRect(int& x, int& y, int& width, int& height)
{
    CameraManager* manager = GetCameraManagerPtr();
    if (manager == nullptr)
        return false;
    const RectInt r = RoundRectToPixels(manager->GetWindowRect());
    x = r.x;
    y = r.y;
    width = r.width;
    height = r.height;
    return true;
}

bool GetCurrentCameraPixelSize(int& width, int& height)
{
    // Two things can be missing, the manager or a current camera; either gives false and leaves
    // the sizes unset.
    CameraManager* manager = GetCameraManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (camera == nullptr)
        return false;
    const RectInt r = RoundRectToPixels(camera->GetScreenViewportRect(false));
    width = r.width;
    height = r.height;
    return true;
}

void ScreenSizeChanged(int width, int height)
{
    if (CameraManager* manager = GetCameraManagerPtr())
        manager->SetWindowRect(Rectf(0.0f, 0.0f, (float)width, (float)height));
}
}

template <class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(reinterpret_cast<dynamic_array<PPtr<ShaderClass>>&>(m_AlwaysIncludedShaders),
                      "m_AlwaysIncludedShaders");
}

void GraphicsSettings::InitializeClass()
{
    // The manager must exist before the last step of this method, since ScreenSizeChanged drops
    // the size when there is no manager.
    CreateCameraManager();
    InstallGrabPassHooks();
    InstallPlayerLoopStep(PlayerLoopSlot::BecameInvisible, "render", &NotifyBecameInvisible);
    InstallPlayerLoopStep(PlayerLoopSlot::UpdateRenderers, "render", &RenderManager::UpdateAllRenderers);
    InstallPlayerLoopStep(PlayerLoopSlot::OffscreenCameras, "render", &RenderOffscreenCameras);
    InstallPlayerLoopStep(PlayerLoopSlot::Cameras, "render", &RenderCameras);
    InstallPlayerLoopStep(PlayerLoopSlot::ClearFrameList, "render", &ClearFrameList);
    GetScreenManagerHooks().screenSizeChanged = &ScreenSizeChanged;
    GetRenderTextureCameraHooks().getWindowRect = &GetWindowRect;
    GetRenderTextureCameraHooks().getCurrentCameraPixelSize = &GetCurrentCameraPixelSize;
    // The hook reports later changes only, so a size that is already known is passed on once by
    // hand. A width or height of zero is skipped.
    if (ScreenManager* screen = GetScreenManagerPtr(); screen != nullptr && screen->GetWidth() > 0 && screen->GetHeight() > 0)
        ScreenSizeChanged(screen->GetWidth(), screen->GetHeight());
}

void GraphicsSettings::CleanupClass()
{
    // Steps are removed by slot and function pointer, so each pair here must match its
    // installation in InitializeClass.
    RemovePlayerLoopStep(PlayerLoopSlot::BecameInvisible, &NotifyBecameInvisible);
    RemovePlayerLoopStep(PlayerLoopSlot::UpdateRenderers, &RenderManager::UpdateAllRenderers);
    RemovePlayerLoopStep(PlayerLoopSlot::OffscreenCameras, &RenderOffscreenCameras);
    RemovePlayerLoopStep(PlayerLoopSlot::Cameras, &RenderCameras);
    RemovePlayerLoopStep(PlayerLoopSlot::ClearFrameList, &ClearFrameList);
    GetScreenManagerHooks().screenSizeChanged = nullptr;
    // Assigning a fresh object resets both camera hooks in one go.
    GetRenderTextureCameraHooks() = RenderTextureCameraHooks();
    RemoveGrabPassHooks();
    // Goes last, once the steps and hooks that reach the manager are gone.
    DestroyCameraManager();
}

GraphicsSettings* GetGraphicsSettingsPtr()
{
    // The cast is unchecked and relies on this slot holding a GraphicsSettings; a null pointer
    // stays null.
    return static_cast<GraphicsSettings*>(GetManagerPtrAt(kGraphicsSettingsManager));
}

QUARN_IMPLEMENT_SERIALIZE(GraphicsSettings)
QUARN_IMPLEMENT_ENGINE_CLASS(GraphicsSettings, &GraphicsSettings::InitializeClass, nullptr,
                             &GraphicsSettings::CleanupClass);
