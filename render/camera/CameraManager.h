#pragma once

#include <map>

#include "core/PPtr.h"
#include "foundation/DynamicArray.h"
#include "foundation/IntrusiveListLink.h"
#include "foundation/math/Rect.h"
#include "render/camera/Camera.h"
#include "render/camera/RenderObjectScript.h"

class CullResults;

// An object with one render call that the forward and vertex-lit loops make when they reach its
// render queue.
class Renderable
{
public:
    virtual ~Renderable() {}
    virtual void RenderRenderable(const CullResults& cullResults) = 0;
};

// The frame's registry of enabled cameras (screen cameras and texture cameras, each ascending by
// depth, equal depths in the order they were added), the current camera, the window rectangle and
// the renderables and "OnRenderObject" scripts. Cameras enabled or disabled while a render walk
// runs are queued and applied when it ends. Created by GraphicsSettings' class initialisation.
// Main thread.
class CameraManager
{
public:
    typedef dynamic_array<PPtr<Camera>> CameraList;

    CameraManager();
    ~CameraManager();

    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    // The texture cameras, then (RenderCameras) the screen cameras: cull each enabled camera; the
    // render itself comes with the render sequence (a later step).
    void RenderOffscreenCameras();
    void RenderCameras();
    void DelayedAddRemoveCameras();

    // Stores the rectangle, then recomputes the aspect of every screen camera with an automatic
    // aspect.
    void SetWindowRect(const Rectf& rect);
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    const RectInt& GetCurrentPixelRect() const { return m_CurrentPixelRect; }
    void SetCurrentPixelRect(const RectInt& rect) { m_CurrentPixelRect = rect; }

    Camera* GetCurrentCameraPtr() const { return m_CurrentCamera.Dereference(); }
    Camera& GetCurrentCamera() const { return *GetCurrentCameraPtr(); }
    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = PPtr<Camera>(camera); }

    void AddRenderable(Renderable* renderable, int queue);
    void RemoveRenderable(Renderable* renderable);
    const std::multimap<int, Renderable*>& GetRenderables() const { return m_Renderables; }

    void AddRenderObjectScript(RenderObjectScript* script);
    void RemoveRenderObjectScript(RenderObjectScript* script);
    void InvokeOnRenderObjectCallbacks();

    const CameraList& GetScreenCameras() const { return m_ScreenCameras; }
    const CameraList& GetTextureCameras() const { return m_TextureCameras; }
    bool IsRendering() const { return m_IsRendering; }

private:
    void RenderWalk(CameraList& list, bool screen);

    PPtr<Camera> m_CurrentCamera;
    CameraList m_ScreenCameras;
    CameraList m_TextureCameras;
    CameraList m_PendingAdditions;
    CameraList m_PendingRemovals;
    bool m_IsRendering;
    Rectf m_WindowRect;
    RectInt m_CurrentPixelRect;
    std::multimap<int, Renderable*> m_Renderables;
    IntrusiveListLink<RenderObjectScript> m_RenderObjectScripts;
};

// Null before GraphicsSettings' class initialisation and after its clean-up.
CameraManager* GetCameraManagerPtr();
CameraManager& GetCameraManager();
void CreateCameraManager();
void DestroyCameraManager();

// Cull of one camera of a walk (the render walk's step; tests call it to drive a single camera).
void CullCameraOfWalk(Camera& camera, CullResults& results);

// RenderManager::UpdateAllRenderers: renderers queued for a scene-registration update refresh it.
namespace RenderManager
{
void UpdateAllRenderers();
}
