#pragma once

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "core/Behaviour.h"
#include "foundation/math/Rect.h"
#include "foundation/math/Vector2.h"
#include "foundation/math/Vector3.h"

// The base of the flat, screen-space pictures drawn over a camera's image (class 133, abstract).
// Elements do not draw themselves: a camera's GUILayer draws every registered element at the end
// of that camera's render. An element joins the process-wide GUIElementSet while it is enabled and
// active; the joins and leaves are queued and applied when a layer next draws. No fields of its
// own: it serializes what Behaviour serializes. Main thread only.
class GUIElement : public Behaviour
{
public:
    QUARN_CLASS_PREAMBLE(GUIElement, Behaviour)

    GUIElement(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    // Queue (add, own instance ID) / (remove, own instance ID) in the element set.
    void AddToManager() override;
    void RemoveFromManager() override;

    // Draws the element into the camera's pixel rectangle `cameraRect`.
    virtual void DrawOnCamera(const Rectf& cameraRect) = 0;
    // The element's screen rectangle in pixels for that camera rectangle (hit tests only).
    virtual Rectf RectOnCamera(const Rectf& cameraRect) = 0;
    // r.x <= p.x < r.x + r.width and r.y <= p.y < r.y + r.height for r = RectOnCamera(cameraRect).
    bool ContainsPoint(const Vector2f& point, const Rectf& cameraRect);
};

// The registered elements (instance IDs, ascending) and the queue of joins and leaves, applied only
// by GUILayer::DrawElements. Lives from GUILayer's class initialisation to its cleanup.
class GUIElementSet
{
public:
    struct Change
    {
        bool add;
        int32_t instanceID;
    };

    void Queue(bool add, int32_t instanceID) { m_Pending.push_back(Change{add, instanceID}); }
    // Adds absent IDs and erases present ones, in queue order; the queue is emptied (its storage
    // stays).
    void ApplyPendingChanges();
    const std::set<int32_t>& GetElements() const { return m_Elements; }
    const std::vector<Change>& GetPending() const { return m_Pending; }

private:
    std::set<int32_t> m_Elements;
    std::vector<Change> m_Pending;
};

// The process's set; null outside GUILayer's class lifetime.
GUIElementSet* GetGUIElementSet();
// The element an ID resolves to (loaded when needed), or null.
GUIElement* ResolveGUIElement(int32_t instanceID);
// The world position of the element's Transform ((0, 0, 0) without one) and, when asked, its
// lossy scale ((1, 1, 1) without one).
Vector3f GetGUIElementPosition(GUIElement& element, Vector3f* lossyScale);
// The local z of the element's Transform (0 without one).
float GetGUIElementLocalZ(GUIElement& element);

// A coordinate rounded to the pixel grid as the GUI does it: floor(v + 0.5) (10.5 to 11, -0.5 to 0).
inline float GUIPixelEdge(float v)
{
    return std::floor(v + 0.5f);
}
