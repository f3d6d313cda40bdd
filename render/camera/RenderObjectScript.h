#pragma once

#include "foundation/IntrusiveListLink.h"

// A script with an "OnRenderObject" method, as the camera manager lists it; the scripting host
// links its behaviours through these. Destroying one unlinks it.
struct RenderObjectScript
{
    virtual ~RenderObjectScript() {}
    // Invokes "OnRenderObject" when the script's game object is active in the hierarchy.
    virtual void CallOnRenderObject() = 0;
    IntrusiveListLink<RenderObjectScript> renderObjectNode{this};
};
