/*
 * Puts GUI elements into and out of a shared set, tests points against them and reads their
 * positions. Adding or removing only queues an instance ID; the set itself changes when
 * ApplyPendingChanges runs. The position helpers accept an element without a game object or
 * transform.
 */
#include "gui/GUIElement.h"

#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "core/Transform.h"

QUARN_IMPLEMENT_ABSTRACT_ENGINE_CLASS(GUIElement, nullptr, nullptr, nullptr);

void GUIElement::AddToManager()
{
    if (GUIElementSet* set = GetGUIElementSet())
        set->Queue(true, GetInstanceID());
}

void GUIElement::RemoveFromManager()
{
    if (GUIElementSet* set = GetGUIElementSet())
        set->Queue(false, GetInstanceID());
}

// The low edges count and the high ones do not: x 10 with width 20 holds 10 but not 30, so
// touching rectangles do not both claim an edge.
bool GUIElement::ContainsPoint(const Vector2f& point, const Rectf& cameraRect)
{
    const Rectf r = RectOnCamera(cameraRect);
    return r.x <= point.x && point.x < r.x + r.width && r.y <= point.y && point.y < r.y + r.height;
}

void GUIElementSet::ApplyPendingChanges()
{
    // Changes replay in stored order, so the last one for an ID wins: add then remove leaves it
    // out.
    for (const Change& change : m_Pending)
    {
        if (change.add)
            m_Elements.insert(change.instanceID);
        else
            m_Elements.erase(change.instanceID);
    }
    m_Pending.clear();
}

GUIElement* ResolveGUIElement(int32_t instanceID)
{
    return PPtr<GUIElement>(instanceID).Dereference();
}

Vector3f GetGUIElementPosition(GUIElement& element, Vector3f* lossyScale)
{
    // Written before the early return, so the caller gets a scale of 1 even without a transform.
    if (lossyScale != nullptr)
        *lossyScale = Vector3f(1, 1, 1);
    GameObject* gameObject = element.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform == nullptr)
        return Vector3f(0, 0, 0);
    if (lossyScale != nullptr)
        *lossyScale = transform->GetLossyScale();
    return transform->GetPosition();
}

float GetGUIElementLocalZ(GUIElement& element)
{
    GameObject* gameObject = element.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}
