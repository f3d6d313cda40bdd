/*
 * Keeps the enabled cameras in two lists, those with a target texture and those without, and walks
 * a list to cull and render its cameras. RenderWalk raises m_IsRendering, and while it is set
 * AddCamera and RemoveCamera queue their changes in the pending lists, because scripts called
 * during a render may switch cameras on or off. DelayedAddRemoveCameras replays the queued calls
 * once the flag is down. The manager also holds renderables by queue and a ring of scripts.
 * CreateCameraManager has to run before GetCameraManager, which dereferences the global pointer
 * untested.
 */
#include "render/camera/CameraManager.h"

#include "core/LiveObject.h"
#include "gfx/device/GfxDevice.h"
#include "textures/RenderTexture.h"
#include "render/camera/RendererScene.h"
#include "render/renderers/Renderer.h"

namespace
{
CameraManager* g_CameraManager = nullptr;

void EraseCamera(CameraManager::CameraList& list, Camera* camera)
{
    const PPtr<Camera> entry(camera);
    for (size_t i = 0; i < list.size();)
    {
        if (list[i] == entry)
            list.erase(list.begin() + i);
        else
            ++i;
    }
}
}

CameraManager* GetCameraManagerPtr()
{
    return g_CameraManager;
}

CameraManager& GetCameraManager()
{
    return *g_CameraManager;
}

void CreateCameraManager()
{
    if (g_CameraManager == nullptr)
        g_CameraManager = new CameraManager();
}

void DestroyCameraManager()
{
    delete g_CameraManager;
    g_CameraManager = nullptr;
}

CameraManager::CameraManager()
    : m_ScreenCameras(kMemRenderer), m_TextureCameras(kMemRenderer), m_PendingAdditions(kMemRenderer),
      m_PendingRemovals(kMemRenderer), m_IsRendering(false), m_WindowRect(0, 0, 128, 128)
{
    m_CurrentPixelRect.width = 128;
    m_CurrentPixelRect.height = 128;
    // The head linked to itself is an empty ring, so insertion and the walk need no test for null
    // neighbours.
    m_RenderObjectScripts.next = m_RenderObjectScripts.prev = &m_RenderObjectScripts;
}

CameraManager::~CameraManager()
{
    // The scripts are not owned here and their nodes lie inside them, so each is taken out;
    // otherwise their links would point into freed memory.
    while (m_RenderObjectScripts.next != &m_RenderObjectScripts)
        m_RenderObjectScripts.next->Unlink();
    m_RenderObjectScripts.next = m_RenderObjectScripts.prev = nullptr;
}

void CameraManager::AddCamera(Camera* camera)
{
    if (m_IsRendering)
    {
        // The last call during a walk wins: an add cancels a waiting removal and RemoveCamera
        // cancels a waiting add, so no camera is in both pending lists.
        EraseCamera(m_PendingRemovals, camera);
        m_PendingAdditions.push_back(PPtr<Camera>(camera));
        return;
    }
    EraseCamera(m_PendingAdditions, camera);
    EraseCamera(m_PendingRemovals, camera);
    // Leaving both lists first prevents duplicates and lets a repeated add move the camera after
    // its depth or target texture has changed.
    EraseCamera(m_ScreenCameras, camera);
    EraseCamera(m_TextureCameras, camera);
    CameraList& list = camera->GetTargetTexture() != nullptr ? m_TextureCameras : m_ScreenCameras;
    const float depth = camera->GetDepth();
    for (size_t i = 0; i < list.size(); ++i)
    {
        Camera* other = list[i].Dereference();
        // Only a strictly greater depth stops the search, so adding depth 1 to the depths 0, 1, 1,
        // 2 inserts at index 3. Entries that no longer resolve to a camera are passed over.
        if (other != nullptr && other->GetDepth() > depth)
        {
            list.insert(list.begin() + i, PPtr<Camera>(camera));
            return;
        }
    }
    list.push_back(PPtr<Camera>(camera));
}

void CameraManager::RemoveCamera(Camera* camera)
{
    EraseCamera(m_PendingAdditions, camera);
    EraseCamera(m_PendingRemovals, camera);
    if (m_IsRendering)
        m_PendingRemovals.push_back(PPtr<Camera>(camera));
    else
    {
        EraseCamera(m_ScreenCameras, camera);
        EraseCamera(m_TextureCameras, camera);
    }
    if (m_CurrentCamera == PPtr<Camera>(camera))
        m_CurrentCamera = m_ScreenCameras.empty() ? PPtr<Camera>() : m_ScreenCameras[0];
}

void CullCameraOfWalk(Camera& camera, CullResults& results)
{
    if (!camera.GetEnabled())
        return;
    // The cull's script messages ("OnPreCull", "OnBecameVisible", "OnWillRenderObject") may disable
    // the camera or destroy it or its game object: then it is not rendered either.
    const LiveObject alive(camera);
    camera.Cull(results);
    // Flag 2 makes the render bind its target and set the viewport. Without a graphics device the
    // cull still runs and only the drawing is left out.
    if (alive.IsAlive() && camera.GetEnabled() && IsGfxDeviceCreated())
        camera.Render(results, 2);
}

void CameraManager::RenderWalk(CameraList& list, bool screen)
{
    m_IsRendering = true;
    // Camera::SetupRender overwrites the current pixel rectangle. The texture walk puts the
    // earlier one back at its end, while the screen walk leaves the last camera's.
    const RectInt savedPixelRect = m_CurrentPixelRect;
    RendererScene* scene = GetRendererScenePtr();
    // The lists do not change while the walk runs: additions and removals wait in the pending lists.
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (screen && scene != nullptr)
            scene->RebuildIfNeeded();
        {
            CullResults results;
            Camera* camera = list[i].Dereference();
            if (camera == nullptr)
                m_CurrentCamera = PPtr<Camera>();
            else
            {
                m_CurrentCamera = PPtr<Camera>(camera);
                CullCameraOfWalk(*camera, results);
            }
            if (screen && scene != nullptr)
                scene->ApplyPendingRemovals();
        }
    }
    if (!screen)
        m_CurrentPixelRect = savedPixelRect;
    // The flag drops before the replay: with it still set, the replayed calls would only queue
    // themselves again.
    m_IsRendering = false;
    DelayedAddRemoveCameras();
}

void CameraManager::RenderOffscreenCameras()
{
    RenderWalk(m_TextureCameras, false);
}

void CameraManager::RenderCameras()
{
    RenderWalk(m_ScreenCameras, true);
}

void CameraManager::DelayedAddRemoveCameras()
{
    // Cameras destroyed while a walk ran leave their lists now.
    for (CameraList* list : {&m_ScreenCameras, &m_TextureCameras})
        for (size_t i = 0; i < list->size();)
        {
            if (FindObjectInIDMap((*list)[i].GetInstanceID()) == nullptr)
                list->erase(list->begin() + i);
            else
                ++i;
        }
    if (!m_CurrentCamera.IsNull() && FindObjectInIDMap(m_CurrentCamera.GetInstanceID()) == nullptr)
        m_CurrentCamera = m_ScreenCameras.empty() ? PPtr<Camera>() : m_ScreenCameras[0];
    CameraList removals(kMemRenderer);
    // The entries move to a local list because RemoveCamera and AddCamera erase from the pending
    // members, which would shift them under these loops.
    removals.swap(m_PendingRemovals);
    for (const PPtr<Camera>& entry : removals)
        if (Camera* camera = entry.Dereference())
            RemoveCamera(camera);
    CameraList additions(kMemRenderer);
    additions.swap(m_PendingAdditions);
    for (const PPtr<Camera>& entry : additions)
        if (Camera* camera = entry.Dereference())
            AddCamera(camera);
}

void CameraManager::SetWindowRect(const Rectf& rect)
{
    m_WindowRect = rect;
    for (const PPtr<Camera>& entry : m_ScreenCameras)
        if (Camera* camera = entry.Dereference(); camera != nullptr && camera->IsImplicitAspect())
            camera->ResetAspect();
}

void CameraManager::AddRenderable(Renderable* renderable, int queue)
{
    m_Renderables.insert(std::make_pair(queue, renderable));
}

void CameraManager::RemoveRenderable(Renderable* renderable)
{
    // The map is keyed by queue, so a renderable is found by a full scan and leaves every queue it
    // was added under.
    for (auto it = m_Renderables.begin(); it != m_Renderables.end();)
    {
        if (it->second == renderable)
            it = m_Renderables.erase(it);
        else
            ++it;
    }
}

void CameraManager::AddRenderObjectScript(RenderObjectScript* script)
{
    IntrusiveListLink<RenderObjectScript>& link = script->renderObjectNode;
    // Unlinking first means that adding a script again moves it to the end of the ring.
    link.Unlink();
    link.prev = m_RenderObjectScripts.prev;
    link.next = &m_RenderObjectScripts;
    m_RenderObjectScripts.prev->next = &link;
    m_RenderObjectScripts.prev = &link;
}

void CameraManager::RemoveRenderObjectScript(RenderObjectScript* script)
{
    script->renderObjectNode.Unlink();
}

void CameraManager::InvokeOnRenderObjectCallbacks()
{
    // A script may destroy any script of the list (the next one too) or render a camera, which
    // walks the list again: a marker without owner stays right after the script being called, and
    // the walk goes on from it. Other walks' markers are passed over.
    IntrusiveListLink<RenderObjectScript> marker;
    IntrusiveListLink<RenderObjectScript>* const head = &m_RenderObjectScripts;
    for (IntrusiveListLink<RenderObjectScript>* link = head->next; link != head;)
    {
        if (link->owner == nullptr)
        {
            link = link->next;
            continue;
        }
        marker.prev = link;
        marker.next = link->next;
        link->next->prev = &marker;
        link->next = &marker;
        link->owner->CallOnRenderObject();
        // The next node comes from the marker, since link may be gone by now. In a ring A, B, a
        // call to A that removes B leaves the marker's next at the head, and the walk ends.
        link = marker.next;
        marker.Unlink();
    }
}

namespace RenderManager
{
void UpdateAllRenderers()
{
    // The particle update's jobs are waited for here once particles exist.
    Renderer::UpdatePendingRenderers();
}
}
