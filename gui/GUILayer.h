#pragma once

#include "core/Behaviour.h"
#include "foundation/math/Vector2.h"

class Camera;
class GUIElement;

// The component on a camera's game object that draws every registered GUI element at the end of
// that camera's render and answers which element lies under a screen point (class 92). No fields
// of its own; it joins no manager: the camera finds it on its own game object. Its class
// initialisation makes the element set and installs the camera's GUI hook; its cleanup frees the
// set. Main thread only.
class GUILayer : public Behaviour
{
public:
    QUARN_CLASS_PREAMBLE(GUILayer, Behaviour)

    GUILayer(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Applies the queued changes, then draws the elements in ascending local z into the camera's
    // pixel rectangle, each only when its layer is in the camera's culling mask.
    void DrawElements();
    // The frontmost element (greatest local z; the smaller instance ID among equals) under the
    // screen position in pixels, or null. Elements on layer 2 are never hit; the queue is not
    // applied here.
    GUIElement* HitTest(const Vector2f& screenPosition);
};

// Class initialise / cleanup of GUILayer (the element set and the camera hook).
void InitializeGUILayerClass();
void CleanupGUILayerClass();
