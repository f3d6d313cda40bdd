#pragma once

class HostGLContext;
class HostLayer;
struct RenderSurfaceBase;

// The rendering surface of one display connection and the GL work on it: the system framebuffer
// over the layer's colour renderbuffer, an optional target texture of another size, an optional
// multisample framebuffer, the depth buffer, and the engine's render-surface handles for them.
// The engine draws into the multisample framebuffer, else the target framebuffer, else the system
// framebuffer; PreparePresent resolves, blits a target of another size onto the system
// framebuffer and discards what is not presented.
//
// Functions that take a surface make its context current for their duration and restore the
// previous one. Every GL call is followed by CheckGLError (which asks GL only while the error
// checks are switched on). Main thread only.

class HostTextureCache;
class HostCacheTexture;
class HostPixelBuffer;

struct QuarnRenderingSurface
{
    HostLayer* layer = nullptr;
    HostGLContext* context = nullptr;  // owned by the connection
    HostTextureCache* cvTextureCache = nullptr;
    HostCacheTexture* cvTextureCacheTexture = nullptr;
    HostPixelBuffer* cvPixelBuffer = nullptr;
    RenderSurfaceBase* quarnColorBuffer = nullptr;
    RenderSurfaceBase* quarnDepthBuffer = nullptr;
    unsigned systemFB = 0;
    unsigned systemColorRB = 0;
    unsigned targetFB = 0;
    unsigned targetColorRT = 0;
    unsigned msaaFB = 0;
    unsigned msaaColorRB = 0;
    unsigned depthRB = 0;
    unsigned systemW = 0, systemH = 0;
    unsigned targetW = 0, targetH = 0;
    unsigned colorFormat = 0;
    unsigned depthFormat = 0;
    int msaaSamples = 0;
    bool use32bitColor = false;
    bool use24bitDepth = false;
    bool allowScreenshot = false;
    bool useCVTextureCache = false;
};

struct RenderingSurfaceParams
{
    int msaaSampleCount = 0;
    int renderW = 0;  // 0 or less: the system size
    int renderH = 0;
    bool use32bitColor = false;
    bool use24bitDepth = false;
    bool useCVTextureCache = false;
};

// Capability flags, set by CheckGLExtensions.
extern bool SupportsDiscardFramebuffer;
extern bool SupportsMultisample;
extern bool SupportsPackedDepthStencil;

// A new OpenGL ES 2.0 context, in the share group of `share` when given (then with its API).
HostGLContext* CreateGLContext(HostGLContext* share);

// Makes a context current for a scope and restores the previous one.
class EAGLContextScope
{
public:
    explicit EAGLContextScope(HostGLContext* context);
    ~EAGLContextScope();
    EAGLContextScope(const EAGLContextScope&) = delete;
    EAGLContextScope& operator=(const EAGLContextScope&) = delete;

private:
    HostGLContext* m_Previous;
    HostGLContext* m_Context;
};

// Sets the capability flags from the graphics layer's extension test; an extension whose entry
// points cannot be found counts as missing. Run once when the main display is ready.
void CheckGLExtensions();
// Prints "OpenGLES error 0x%04X in %s:%i\n" when GL reports an error. Only while the GL error
// checks are on (GLErrorChecksEnabled); otherwise it asks GL nothing.
void CheckGLError(const char* file, int line);
// The debug switch of the GL error checks: always on in builds without NDEBUG; in release builds
// on when the environment variable QUARN_GL_ERROR_CHECKS is set to anything but "" or "0" at the
// first check.
bool GLErrorChecksEnabled();

void CreateSystemSurface(QuarnRenderingSurface* surface);
void DestroySystemSurface(QuarnRenderingSurface* surface);
void CreateTargetSurface(QuarnRenderingSurface* surface);
void DestroyTargetSurface(QuarnRenderingSurface* surface);
void CreateDepthSurface(QuarnRenderingSurface* surface);
void DestroyDepthSurface(QuarnRenderingSurface* surface);
void CreateEngineBuffers(QuarnRenderingSurface* surface);
void DestroyEngineBuffers(QuarnRenderingSurface* surface);

// While one lives, the engine's clears and draws into the surface's own framebuffers (system,
// target, multisample) are dropped; everything else of the frame runs as ever, draws into other
// framebuffers (render textures) included. For a frame whose picture no one will see: the shell's
// frames before the main display's first present. The GL entries it stands in for are the engine's
// table's (gGL); they are put back as they were when it ends. Main thread only, one at a time.
class ScreenDrawsDropped
{
public:
    explicit ScreenDrawsDropped(const QuarnRenderingSurface& surface);
    ~ScreenDrawsDropped();
    ScreenDrawsDropped(const ScreenDrawsDropped&) = delete;
    ScreenDrawsDropped& operator=(const ScreenDrawsDropped&) = delete;
    // Whether one lives, and the clears and draws it has dropped so far (0 when none lives).
    static bool Active();
    static int DroppedCalls();

private:
    bool m_Owner = false;
};

// Records the framebuffer the engine draws into as the device's default and binds it.
void BindDefaultFramebuffer(QuarnRenderingSurface* surface);
void PreparePresent(QuarnRenderingSurface* surface, HostGLContext* mainContext);

// The main display's surface facts for the graphics device.
bool MainDisplayUsesMSAA();
RenderSurfaceBase* GetMainDisplayColorBuffer();
