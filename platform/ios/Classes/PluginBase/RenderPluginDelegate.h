#pragma once

struct QuarnRenderingSurface;
struct RenderingSurfaceParams;

// The render-plugin delegate the application controller informs about the main display: its
// creation, surface rebuilds, the resolved frame and orientation changes. Every message has an
// empty default, so a delegate implements only what it needs (the platform's "responds to"
// test). The controller does not own it.
class RenderPluginDelegate
{
public:
    virtual ~RenderPluginDelegate() = default;
    virtual void mainDisplayInited(QuarnRenderingSurface* surface) {}
    virtual void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) {}
    virtual void onAfterMainDisplaySurfaceRecreate() {}
    virtual void onFrameResolved() {}
    virtual void onOrientationChange(int orientation) {}
};
