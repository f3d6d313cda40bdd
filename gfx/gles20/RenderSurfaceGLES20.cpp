#include "gfx/gles20/RenderSurfaceGLES20.h"

#include "gfx/device/GfxDevice.h"

namespace
{
RenderSurfaceGLES20 g_BackBufferColor;
RenderSurfaceGLES20 g_BackBufferDepth;
bool g_BackBufferKnown = false;
GLint g_BackBufferFramebuffer = 0;
int g_BackBufferDepthFormat = 0;
int g_BackBufferColorFormat = 0;

struct CurrentTarget
{
    RenderSurfaceGLES20* colors[8];
    int colorCount;
    RenderSurfaceGLES20* depth;
    int mipLevel;
    int face;
};
CurrentTarget g_Current;

void MakeBackBufferCurrent()
{
    g_Current = CurrentTarget();
    g_Current.colors[0] = &g_BackBufferColor;
    g_Current.colorCount = 0;
    g_Current.depth = &g_BackBufferDepth;
    g_Current.mipLevel = 0;
    g_Current.face = -1;
}

int ColorFormatFromBits(int r, int g, int b, int a)
{
    if (r == 8 && g == 8 && b == 8 && a == 8)
        return 0;
    if (r == 4 && g == 4 && b == 4 && a == 4)
        return 5;
    if (r == 5 && g == 6 && b == 5 && a == 0)
        return 4;
    if (r == 5 && g == 5 && b == 5 && a == 1)
        return 6;
    return 0;
}
}

RenderSurfaceGLES20* GetBackBufferColorSurfaceGLES20()
{
    return &g_BackBufferColor;
}

RenderSurfaceGLES20* GetBackBufferDepthSurfaceGLES20()
{
    return &g_BackBufferDepth;
}

void InitBackBufferSurfacesGLES20()
{
    g_BackBufferColor = RenderSurfaceGLES20();
    g_BackBufferColor.samples = 1;
    g_BackBufferColor.isBackBuffer = true;
    g_BackBufferColor.isColor = true;
    g_BackBufferDepth = RenderSurfaceGLES20();
    g_BackBufferDepth.samples = 1;
    g_BackBufferDepth.isBackBuffer = true;
    MakeBackBufferCurrent();
}

void EnsureBackBufferKnownGLES20()
{
    if (g_BackBufferKnown)
        return;
    g_BackBufferKnown = true;
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &g_BackBufferFramebuffer);
    GLint depthBits = 0, r = 0, g = 0, b = 0, a = 0;
    gGL.GetIntegerv(GL_DEPTH_BITS, &depthBits);
    g_BackBufferDepthFormat = depthBits == 0 ? 0 : (depthBits == 16 ? 1 : 2);
    gGL.GetIntegerv(GL_RED_BITS, &r);
    gGL.GetIntegerv(GL_GREEN_BITS, &g);
    gGL.GetIntegerv(GL_BLUE_BITS, &b);
    gGL.GetIntegerv(GL_ALPHA_BITS, &a);
    g_BackBufferColorFormat = ColorFormatFromBits(r, g, b, a);
}

GLuint GetBackBufferFramebufferGLES20()
{
    return (GLuint)g_BackBufferFramebuffer;
}

int GetBackBufferDepthFormatGLES20()
{
    return g_BackBufferDepthFormat;
}

void BindBackBufferGLES20()
{
    EnsureBackBufferKnownGLES20();
    MakeBackBufferCurrent();
    gGL.BindFramebuffer(GL_FRAMEBUFFER, (GLuint)g_BackBufferFramebuffer);
}

void ForgetBackBufferGLES20()
{
    g_BackBufferKnown = false;
    MakeBackBufferCurrent();
}

RenderSurfaceGLES20* GetCurrentColorSurfaceGLES20()
{
    return g_Current.colors[0];
}

RenderSurfaceGLES20* GetCurrentDepthSurfaceGLES20()
{
    return g_Current.depth;
}

bool CurrentTargetTakesColorGLES20()
{
    const RenderSurfaceGLES20* color = g_Current.colors[0];
    if (!color || color->isBackBuffer)
        return true;
    return color->format != 1 && color->format != 3;
}

bool IsCurrentTargetMultisampledGLES20()
{
    const RenderSurfaceGLES20* color = g_Current.colors[0];
    if (!color || color->isBackBuffer)
    {
        GfxDeviceHooks& hooks = GetGfxDeviceHooks();
        return hooks.isMainDisplayMultisampled && hooks.isMainDisplayMultisampled();
    }
    return color->samples > 1;
}

int GetCurrentColorFormatGLES20()
{
    const RenderSurfaceGLES20* color = g_Current.colors[0];
    if (!color || color->isBackBuffer)
    {
        EnsureBackBufferKnownGLES20();
        return g_BackBufferColorFormat;
    }
    return color->format;
}

bool SetRenderTargetsGLES20(int count, RenderSurfaceGLES20** colors, RenderSurfaceGLES20* depth, int mipLevel,
                            int face, GLuint)
{
    RenderSurfaceGLES20* first = count > 0 ? colors[0] : &g_BackBufferColor;
    bool same = g_Current.colors[0] == first && g_Current.depth == depth && g_Current.mipLevel == mipLevel &&
                g_Current.face == face;
    if (same)
        return false;
    EnsureBackBufferKnownGLES20();
    // Only the back buffer can be bound until render-texture surfaces exist.
    if (first && !first->isBackBuffer)
        return false;
    MakeBackBufferCurrent();
    gGL.BindFramebuffer(GL_FRAMEBUFFER, (GLuint)g_BackBufferFramebuffer);
    if (GfxDevice* device = GetGfxDevicePointer())
        ++device->GetFrameStats().renderTargetChanges;
    return true;
}
