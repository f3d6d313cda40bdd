#pragma once

class IAnimationBinding;

// The custom animation bindings of renderers: material slots (type 21, "m_Materials.Array.data[N]"
// object-reference curves) and material property components (type 22, "material.<name>" or
// "material.<name>.<r|g|b|a|x|y|z|w>" float curves, written into the renderer's own property
// block) for every renderer, and blend-shape weights (type 20, "blendShape.<channel>") for skinned
// mesh renderers. Registered with the binding cache when it starts (the cache sits above the
// renderers), forgotten when it stops. Main thread.
void RegisterRendererAnimationBindings();
void UnregisterRendererAnimationBindings();
// The instance of custom binding type 20, 21 or 22; null for another type.
IAnimationBinding* GetRendererAnimationBinding(int customType);
