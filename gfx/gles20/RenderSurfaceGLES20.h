#pragma once

#include "gfx/device/GfxDeviceTypes.h"
#include "gfx/gles20/GLDispatch.h"

// Render surfaces on OpenGL ES 2.0: one record per colour or depth buffer, the two back-buffer
// records and the current target.
//
// The device needs the back buffer, the current-target queries and the back-buffer binding from
// here. Render-texture surfaces (creation, framebuffer cache, resolves, copies, read-back into
// images) are built by the render-surface code on this record; until then the operations that
// need them refuse (none, false) and leave the back buffer current.

struct RenderSurfaceBase
{
};

struct RenderSurfaceGLES20 : RenderSurfaceBase
{
    TextureID textureID;
    int width;
    int height;
    int samples;
    UInt8 flags;
    bool isColor;
    bool isBackBuffer;
    bool discardOnSwitch;
    bool clearOnBind;
    GLuint renderbuffer;
    int format;
    int dimensionOrStencil;
};

RenderSurfaceGLES20* GetBackBufferColorSurfaceGLES20();
RenderSurfaceGLES20* GetBackBufferDepthSurfaceGLES20();
// Makes the back-buffer surfaces the current target (device creation).
void InitBackBufferSurfacesGLES20();

// Learns the back buffer's framebuffer (GL_FRAMEBUFFER_BINDING) and depth format (GL_DEPTH_BITS:
// 0 none, 16 → 1, otherwise 2) the first time it is asked; later calls do nothing.
void EnsureBackBufferKnownGLES20();
GLuint GetBackBufferFramebufferGLES20();
int GetBackBufferDepthFormatGLES20();
// Makes the back-buffer surfaces current and binds the back buffer's framebuffer.
void BindBackBufferGLES20();
// Forgets the learned back buffer and the current target (the GL context lost its objects).
void ForgetBackBufferGLES20();

RenderSurfaceGLES20* GetCurrentColorSurfaceGLES20();
RenderSurfaceGLES20* GetCurrentDepthSurfaceGLES20();
// True when the current target takes colour writes (the back buffer, a non-depth colour surface).
bool CurrentTargetTakesColorGLES20();
// The back buffer's anti-aliasing (from the platform) when it is current, else samples > 1.
bool IsCurrentTargetMultisampledGLES20();
// The colour format of the current target: the surface's, or the back buffer's from its bits
// ((8,8,8,8) 0, (4,4,4,4) 5, (5,6,5,0) 4, (5,5,5,1) 6, otherwise 0).
int GetCurrentColorFormatGLES20();
// True when the target changed.
bool SetRenderTargetsGLES20(int count, RenderSurfaceGLES20** colors, RenderSurfaceGLES20* depth, int mipLevel,
                            int face, GLuint framebuffer);
