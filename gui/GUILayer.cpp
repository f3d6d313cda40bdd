/*
 * Draws the registered GUI elements over a camera's image and finds the one under a screen point.
 * Class initialisation makes the element set and puts DrawCameraGUILayer into the camera's hook;
 * from there control goes from a camera to the layer on its game object and on to DrawElements.
 * Elements queue their joins and leaves in the set and DrawElements applies them, so HitTest sees
 * the elements as of the last draw. Both find the camera through the shared game object and filter
 * by its culling mask.
 */
#include "gui/GUILayer.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "foundation/math/Vector3.h"
#include "gui/GUIElement.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraGUIHook.h"
#include "render/camera/CameraManager.h"

QUARN_IMPLEMENT_ENGINE_CLASS(GUILayer, &InitializeGUILayerClass, nullptr, &CleanupGUILayerClass);

namespace
{
std::unique_ptr<GUIElementSet> g_ElementSet;

void DrawCameraGUILayer(Camera& camera)
{
    GameObject* gameObject = camera.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    auto* layer = static_cast<GUILayer*>(FindComponentWithExactClassID(*gameObject, GUILayer::kClassID));
    if (layer != nullptr && layer->GetEnabled())
        layer->DrawElements();
}

bool LayerInMask(GUIElement& element, uint32_t mask)
{
    GameObject* gameObject = element.GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    const uint32_t layer = gameObject->GetLayer();
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined.
    return layer < 32 && (mask & (1u << layer)) != 0;
}

Camera* LayerCamera(GUILayer& layer)
{
    GameObject* gameObject = layer.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<Camera*>(FindComponentWithExactClassID(*gameObject, Camera::kClassID));
}
}

GUIElementSet* GetGUIElementSet()
{
    return g_ElementSet.get();
}

void InitializeGUILayerClass()
{
    g_ElementSet = std::make_unique<GUIElementSet>();
    g_CameraGUILayerHook = &DrawCameraGUILayer;
}

void CleanupGUILayerClass()
{
    g_CameraGUILayerHook = nullptr;
    g_ElementSet.reset();
}

void GUILayer::DrawElements()
{
    GUIElementSet* set = GetGUIElementSet();
    if (set == nullptr)
        return;
    // Runs before the empty test, so an element that joined since the last draw appears in this
    // one.
    set->ApplyPendingChanges();
    if (set->GetElements().empty())
        return;

    struct Entry
    {
        GUIElement* element;
        float z;
    };
    std::vector<Entry> elements;
    elements.reserve(set->GetElements().size());
    for (int32_t id : set->GetElements())
        if (GUIElement* element = ResolveGUIElement(id))
            elements.push_back(Entry{element, GetGUIElementLocalZ(*element)});
    // The greatest z is drawn last and covers the rest, which matches HitTest's choice; equal z
    // values get no fixed order here.
    std::sort(elements.begin(), elements.end(), [](const Entry& a, const Entry& b) { return a.z < b.z; });

    Camera* camera = LayerCamera(*this);
    if (camera == nullptr)
        return;
    const uint32_t mask = camera->GetCullingMask();
    const Rectf cameraRect = camera->GetScreenViewportRect(false);
    for (const Entry& entry : elements)
        if (LayerInMask(*entry.element, mask))
            entry.element->DrawOnCamera(cameraRect);
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPosition)
{
    Camera* camera = LayerCamera(*this);
    GUIElementSet* set = GetGUIElementSet();
    if (camera == nullptr || set == nullptr)
        return nullptr;
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(screenPosition.x, screenPosition.y, 0.0f));
    // Written as a negated conjunction so that a NaN coordinate is rejected too: these comparisons
    // are false for NaN.
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f))
        return nullptr;
    const Rectf cameraRect = camera->GetScreenViewportRect(false);
    Rectf window(0.0f, 0.0f, 0.0f, 0.0f);
    if (CameraManager* manager = GetCameraManagerPtr())
        window = manager->GetWindowRect();
    const Vector2f point(viewport.x * window.width, viewport.y * window.height);
    // Layer 2 ("Ignore Raycast") is drawn but never hit.
    const uint32_t mask = camera->GetCullingMask() & ~(1u << 2);

    GUIElement* best = nullptr;
    float bestZ = -std::numeric_limits<float>::infinity();
    for (int32_t id : set->GetElements())
    {
        GUIElement* element = ResolveGUIElement(id);
        if (element == nullptr || !LayerInMask(*element, mask) || !element->ContainsPoint(point, cameraRect))
            continue;
        const float z = GetGUIElementLocalZ(*element);
        // Strictly greater, so among equal z values the first one met stays, and the set runs
        // through the IDs in ascending order.
        if (z > bestZ)
        {
            best = element;
            bestZ = z;
        }
    }
    return best;
}
