/*
 * Builds, binds and destroys the framebuffers of one display's rendering surface and carries a
 * drawn frame through them to the system renderbuffer. A frame passes up to three stages: the
 * multisample framebuffer is resolved into the target, the target texture is scaled onto the
 * system framebuffer, and a stage that is not needed has the name 0 and is skipped. Surfaces are
 * built in the order system, target, depth, engine buffers, as each step uses names or formats set
 * by earlier ones. CheckGLExtensions has to run before the optional features are used. The last
 * part swaps entries of the gGL table to swallow draws aimed at a surface's framebuffers.
 */
#include "shell/Classes/Quarn/GlesHelper.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>
#include <cstring>

#include "foundation/Log.h"
#include "gfx/gles20/GLDispatch.h"
#include "platform/app/HostGLContext.h"
#include "platform/app/HostView.h"
#include "shell/Classes/ShellTestTooling.h"
#include "shell/Classes/PluginBase/RenderPluginDelegate.h"
#include "shell/Classes/QuarnAppController.h"
#include "shell/Classes/ShellEngine.h"
#include "shell/Classes/ShellServices.h"
#include "shell/Classes/iPhone/Screenshot.h"
#include "shell/Classes/Quarn/CMVideoSampling.h"
#include "shell/Classes/Quarn/DisplayManager.h"

// The do/while makes the call and its check one statement, so the macro can stand in an if/else
// without braces. A failed call is reported and execution goes on.
#define GLES_CHK(expr)                          \
    do                                          \
    {                                           \
        expr;                                   \
        CheckGLError(__FILE__, __LINE__);       \
    } while (0)

// These stay false until CheckGLExtensions has run; a surface built before that gets no
// multisampling.
bool SupportsDiscardFramebuffer = false;
bool SupportsMultisample = false;
bool SupportsPackedDepthStencil = false;

namespace
{
// After CheckGLExtensions the discard pointer is non-null exactly when its flag is true, and the
// two multisample pointers are set or null together.
PFNGLDISCARDFRAMEBUFFEREXTPROC g_DiscardFramebuffer = nullptr;
PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC g_RenderbufferStorageMultisample = nullptr;
PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC g_ResolveMultisampleFramebuffer = nullptr;

// Multisample storage when asked for and possible, plain storage otherwise.
void RenderbufferStorage(int samples, GLenum format, GLsizei width, GLsizei height)
{
    // Works on the bound renderbuffer. Sample counts of 0 and 1 both mean plain storage. Colour
    // and depth of the multisample framebuffer both come through here with the same count, since
    // attachments with different counts make a framebuffer incomplete.
    if (samples >= 2 && g_RenderbufferStorageMultisample != nullptr)
        GLES_CHK(g_RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height));
    else
        GLES_CHK(glRenderbufferStorage(GL_RENDERBUFFER, format, width, height));
}
}

HostGLContext* CreateGLContext(HostGLContext* share)
{
    // A sharing context takes over the API version of the context it shares with.
    if (share != nullptr)
        return new HostGLContext(share->API(), share);
    return new HostGLContext(2);
}

EAGLContextScope::EAGLContextScope(HostGLContext* context)
    : m_Previous(HostGLContext::CurrentContext()), m_Context(context)
{
    // Nested scopes for the same context switch nothing, so the Create and Destroy functions can
    // each open their own. In that case the destructor restores nothing either, even if the code
    // inside the scope changed the context.
    if (m_Context != m_Previous)
        HostGLContext::SetCurrentContext(m_Context);
}

EAGLContextScope::~EAGLContextScope()
{
    if (m_Context != m_Previous)
        HostGLContext::SetCurrentContext(m_Previous);
}

void CheckGLExtensions()
{
    IShellEngine& engine = GetShellEngine();
    g_DiscardFramebuffer = (PFNGLDISCARDFRAMEBUFFEREXTPROC)eglGetProcAddress("glDiscardFramebufferEXT");
    g_RenderbufferStorageMultisample =
        (PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC)eglGetProcAddress("glRenderbufferStorageMultisampleAPPLE");
    g_ResolveMultisampleFramebuffer =
        (PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC)eglGetProcAddress("glResolveMultisampleFramebufferAPPLE");

    // Both tests are needed: eglGetProcAddress may return a non-null pointer for a function that
    // the current context does not support.
    SupportsDiscardFramebuffer = engine.HasGLExtension("GL_EXT_discard_framebuffer") && g_DiscardFramebuffer != nullptr;
    SupportsMultisample = engine.HasGLExtension("GL_APPLE_framebuffer_multisample") &&
                          g_RenderbufferStorageMultisample != nullptr && g_ResolveMultisampleFramebuffer != nullptr;
    SupportsPackedDepthStencil = engine.HasGLExtension("GL_OES_packed_depth_stencil");
    // RenderbufferStorage tests the pointer and not the flag, so a pointer without its extension
    // must not remain.
    if (!SupportsMultisample)
    {
        g_RenderbufferStorageMultisample = nullptr;
        g_ResolveMultisampleFramebuffer = nullptr;
    }
    if (!SupportsDiscardFramebuffer)
        g_DiscardFramebuffer = nullptr;
}

bool GLErrorChecksEnabled()
{
    // Read once: the switch holds for the whole process.
    static const bool enabled = [] {
#ifndef NDEBUG
        return true;
#else
        const char* value = std::getenv("QUARN_GL_ERROR_CHECKS");
        // Unset, empty and "0" mean off; any other text means on, so "false" switches the checks
        // on as well.
        return value != nullptr && value[0] != 0 && std::strcmp(value, "0") != 0;
#endif
    }();
    return enabled;
}

void CheckGLError(const char* file, int line)
{
    // glGetError waits for the driver on some GPUs: release builds ask only when switched on.
    if (!GLErrorChecksEnabled())
        return;
    // glGetError reports and clears an error recorded earlier, so the printed line is where the
    // error was noticed; it may come from an unchecked call before it.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        PrintConsole("OpenGLES error 0x%04X in %s:%i\n", (unsigned)error, file, line);
}

// ----- System surface

void CreateSystemSurface(QuarnRenderingSurface* s)
{
    EAGLContextScope scope(s->context);
    // Starting with the destroy lets the same function serve for a rebuild; on a new surface it
    // finds nothing to delete.
    DestroySystemSurface(s);

    s->layer->SetOpaque(true);
    HostLayer::DrawableProperties properties;
    properties.retainedBacking = false;
    properties.colorFormat = s->use32bitColor ? kHostColorFormatRGBA8 : kHostColorFormatRGB565;
    // The drawable properties must be set before the storage is taken from the layer below,
    // because they decide its format.
    s->layer->SetDrawableProperties(properties);
    // Kept for CreateTargetSurface, which gives the multisample buffer the same format as the
    // system one.
    s->colorFormat = s->use32bitColor ? GL_RGBA8_OES : GL_RGB565;

    GLES_CHK(glGenRenderbuffers(1, &s->systemColorRB));
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, s->systemColorRB));
    // The storage belongs to the layer, so its size comes from the layer and not from systemW and
    // systemH. It goes to the renderbuffer bound just above.
    s->context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, s->layer);

    GLES_CHK(glGenFramebuffers(1, &s->systemFB));
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, s->systemFB));
    GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s->systemColorRB));
}

void DestroySystemSurface(QuarnRenderingSurface* s)
{
    EAGLContextScope scope(s->context);
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, 0));
    if (s->systemColorRB != 0)
    {
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, s->systemColorRB));
        // The layer's storage is released while the renderbuffer is still bound and alive; after
        // the delete there would be nothing to detach it from.
        s->context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr);
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
        GLES_CHK(glDeleteRenderbuffers(1, &s->systemColorRB));
        s->systemColorRB = 0;
    }
    // Without a target or multisample framebuffer the depth buffer belongs to the system one.
    if (s->depthRB != 0 && s->targetFB == 0 && s->msaaFB == 0)
    {
        GLES_CHK(glDeleteRenderbuffers(1, &s->depthRB));
        s->depthRB = 0;
    }
    if (s->systemFB != 0)
    {
        GLES_CHK(glDeleteFramebuffers(1, &s->systemFB));
        // A systemFB of 0 is how recreateSurface and EnsureDisplaySurface recognise that the
        // surface has to be built.
        s->systemFB = 0;
    }
}

// ----- Target surface

void CreateTargetSurface(QuarnRenderingSurface* s)
{
    EAGLContextScope scope(s->context);
    DestroyTargetSurface(s);

    // With equal sizes and no texture cache the frame is drawn straight into the system
    // framebuffer and no target exists. With a 1920x1080 system and a 1280x720 target, a 1280x720
    // texture is made here and scaled up in PreparePresent.
    if (s->systemW != s->targetW || s->systemH != s->targetH || s->useCVTextureCache)
    {
        bool plainTexture = true;
        if (s->useCVTextureCache)
        {
            s->cvTextureCache = MakeTextureCache();
            if (s->cvTextureCache != nullptr)
                s->cvTextureCacheTexture =
                    MakeReadableCacheTexture(s->cvTextureCache, (int)s->targetW, (int)s->targetH, &s->cvPixelBuffer);
            // If either the cache or its texture could not be made, plainTexture stays true and an
            // ordinary texture takes its place. The test relies on DestroyTargetSurface having
            // cleared the old pointer.
            if (s->cvTextureCacheTexture != nullptr)
            {
                s->targetColorRT = CacheTextureGLName(s->cvTextureCacheTexture);
                plainTexture = false;
            }
        }
        if (plainTexture)
            GLES_CHK(glGenTextures(1, &s->targetColorRT));

        GLES_CHK(glBindTexture(GL_TEXTURE_2D, s->targetColorRT));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        // OpenGL ES 2 needs clamped edges and a filter without mipmaps for textures whose sides
        // are not powers of two, such as 1280x720; otherwise the texture is incomplete and samples
        // as black.
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        // A cache texture already has the pixel buffer as its storage, and glTexImage2D would
        // replace it.
        if (plainTexture)
        {
            const GLenum format = s->use32bitColor ? GL_RGBA : GL_RGB;
            const GLenum type = s->use32bitColor ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT_5_6_5;
            GLES_CHK(glTexImage2D(GL_TEXTURE_2D, 0, format, (GLsizei)s->targetW, (GLsizei)s->targetH, 0, format, type,
                                  nullptr));
        }
        GLES_CHK(glGenFramebuffers(1, &s->targetFB));
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, s->targetFB));
        GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->targetColorRT, 0));
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, 0));
    }

    if (SupportsMultisample && s->msaaSamples > 1)
    {
        GLES_CHK(glGenRenderbuffers(1, &s->msaaColorRB));
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, s->msaaColorRB));
        GLES_CHK(glGenFramebuffers(1, &s->msaaFB));
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, s->msaaFB));
        // The size is that of the target, because a resolve copies pixels without scaling. Scaling
        // to the system size is left to the later blit.
        RenderbufferStorage(s->msaaSamples, s->colorFormat, (GLsizei)s->targetW, (GLsizei)s->targetH);
        GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s->msaaColorRB));
    }
}

void DestroyTargetSurface(QuarnRenderingSurface* s)
{
    EAGLContextScope scope(s->context);
    // The name of a cache texture belongs to the cache texture object, so it is released through
    // that and not with glDeleteTextures.
    if (s->targetColorRT != 0 && s->cvTextureCacheTexture == nullptr)
        GLES_CHK(glDeleteTextures(1, &s->targetColorRT));
    if (s->cvTextureCacheTexture != nullptr || s->cvPixelBuffer != nullptr)
        ReleaseCacheTexture(s->cvTextureCacheTexture, s->cvPixelBuffer);
    // The cache goes after the texture that was made from it.
    if (s->cvTextureCache != nullptr)
        ReleaseTextureCache(s->cvTextureCache);
    // PreparePresent takes a non-zero targetColorRT as the sign that a blit is needed, so it must
    // not keep an old name.
    s->targetColorRT = 0;
    s->cvTextureCacheTexture = nullptr;
    s->cvPixelBuffer = nullptr;
    s->cvTextureCache = nullptr;

    if (s->targetFB != 0)
    {
        GLES_CHK(glDeleteFramebuffers(1, &s->targetFB));
        s->targetFB = 0;
    }
    if (s->msaaColorRB != 0)
    {
        GLES_CHK(glDeleteRenderbuffers(1, &s->msaaColorRB));
        s->msaaColorRB = 0;
    }
    if (s->msaaFB != 0)
    {
        GLES_CHK(glDeleteFramebuffers(1, &s->msaaFB));
        s->msaaFB = 0;
    }
}

// ----- Depth surface

void CreateDepthSurface(QuarnRenderingSurface* s)
{
    EAGLContextScope scope(s->context);
    DestroyDepthSurface(s);

    // Stencil comes just with the packed format. A 24-bit request without that extension gets
    // depth alone, and so does a 16-bit one.
    if (s->use24bitDepth && SupportsPackedDepthStencil)
        s->depthFormat = GL_DEPTH24_STENCIL8_OES;
    else if (s->use24bitDepth)
        s->depthFormat = GL_DEPTH_COMPONENT24_OES;
    else
        s->depthFormat = GL_DEPTH_COMPONENT16;

    GLES_CHK(glGenRenderbuffers(1, &s->depthRB));
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, s->depthRB));
    // Size and sample count must match the colour buffer of the framebuffer it is attached to.
    RenderbufferStorage(s->msaaSamples, s->depthFormat, (GLsizei)s->targetW, (GLsizei)s->targetH);

    // Selects the framebuffer that is drawn into, which is the one that needs depth, so the system
    // and target surfaces must exist by now. It also changes the engine's default framebuffer to
    // this surface's.
    BindDefaultFramebuffer(s);
    GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s->depthRB));
    // OpenGL ES 2 has no combined attachment point, so the packed buffer is attached once as depth
    // and once as stencil.
    if (s->depthFormat == GL_DEPTH24_STENCIL8_OES)
        GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s->depthRB));
}

void DestroyDepthSurface(QuarnRenderingSurface* s)
{
    EAGLContextScope scope(s->context);
    if (s->depthRB != 0)
    {
        GLES_CHK(glDeleteRenderbuffers(1, &s->depthRB));
        s->depthRB = 0;
    }
}

// ----- Engine buffers

void CreateEngineBuffers(QuarnRenderingSurface* s)
{
    EAGLContextScope scope(s->context);
    // Just one of the two names ends up set: the colour buffer that drawing goes to, chosen in the
    // same order as in BindDefaultFramebuffer. A target is a texture; the multisample and system
    // buffers are renderbuffers.
    unsigned texture = 0, renderbuffer = 0;
    if (s->msaaFB != 0)
        renderbuffer = s->msaaColorRB;
    else if (s->targetFB != 0)
        texture = s->targetColorRT;
    else
        renderbuffer = s->systemColorRB;

    IShellEngine& engine = GetShellEngine();
    const int api = s->context->API();
    // The engine is given the GL names by value, so this has to be called again whenever one of
    // those buffers is rebuilt.
    s->quarnColorBuffer = engine.CreateColorSurface(api, s->quarnColorBuffer, texture, renderbuffer, (int)s->targetW,
                                                    (int)s->targetH, s->use32bitColor);
    s->quarnDepthBuffer =
        engine.CreateDepthSurface(api, s->quarnDepthBuffer, s->depthRB, (int)s->targetW, (int)s->targetH, s->use24bitDepth);
}

void DestroyEngineBuffers(QuarnRenderingSurface* s)
{
    EAGLContextScope scope(s->context);
    IShellEngine& engine = GetShellEngine();
    engine.DestroyColorSurface(s->quarnColorBuffer);
    engine.DestroyDepthSurface(s->quarnDepthBuffer);
    // Cleared so that a later CreateEngineBuffers does not hand destroyed buffers back to the
    // engine.
    s->quarnColorBuffer = nullptr;
    s->quarnDepthBuffer = nullptr;
}

// ----- Binding and presenting

void BindDefaultFramebuffer(QuarnRenderingSurface* s)
{
    // The first stage that exists wins: multisample, then target, then system. The caller must
    // have made the surface's context current, because this function does not switch to it.
    const unsigned fb = s->msaaFB != 0 ? s->msaaFB : s->targetFB != 0 ? s->targetFB : s->systemFB;
    GetShellEngine().SetDefaultFramebuffer(fb);
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, fb));
}

void PreparePresent(QuarnRenderingSurface* s, HostGLContext* mainContext)
{
    {
        EAGLContextScope scope(s->context);
        if (s->msaaSamples > 1 && SupportsMultisample)
        {
            // The resolve reads the framebuffer bound for reading and writes the one bound for
            // drawing: the target if there is one, otherwise the system framebuffer.
            GLES_CHK(glBindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, s->msaaFB));
            GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER_APPLE, s->targetFB != 0 ? s->targetFB : s->systemFB));
            GLES_CHK(g_ResolveMultisampleFramebuffer());
        }
        // The capture comes after the resolve because multisample buffers cannot be read directly.
        // It sees the frame at target size, before any scaling to the screen.
        if (s->allowScreenshot && IsScreenshotRequested())
        {
            GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, s->targetFB != 0 ? s->targetFB : s->systemFB));
            CaptureScreenshotNow();
        }
    }

    // The scope above has ended, so the delegate runs with the context that was current when
    // PreparePresent was called.
    CallRenderDelegate(&RenderPluginDelegate::onFrameResolved);

    // Without a target texture the frame is already in the system framebuffer. Otherwise it is
    // drawn there by the main context, scaled from target to system size, and the engine's default
    // framebuffer stays on the system one.
    if (s->targetColorRT != 0)
    {
        EAGLContextScope scope(mainContext);
        GetShellEngine().SetDefaultFramebuffer(s->systemFB);
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, s->systemFB));
        BlitTargetToScreen(s->targetColorRT, (int)s->targetW, (int)s->targetH, (int)s->systemW, (int)s->systemH);
    }

    // The test tooling's frame output (--frames-out) reads the presented frame.
    const ShellTestTooling* tooling = GetShellTestTooling();
    // This has to follow the blit, which completes the system framebuffer, and come before the
    // present. It uses the same context as the blit when there was one.
    if (tooling != nullptr && tooling->wantsPresentedFrames != nullptr && tooling->wantsPresentedFrames())
    {
        EAGLContextScope scope(s->targetColorRT != 0 ? mainContext : s->context);
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, s->systemFB));
        tooling->presentedFrame((int)s->systemW, (int)s->systemH);
    }

    // Discarding tells the driver that these contents need not be kept, which saves memory traffic
    // on tiled GPUs. It comes last because the resolve, the capture and the blit still read them.
    if (SupportsDiscardFramebuffer)
    {
        EAGLContextScope scope(s->context);
        const GLenum attachments[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (s->msaaFB != 0)
            GLES_CHK(g_DiscardFramebuffer(GL_READ_FRAMEBUFFER_APPLE, 3, attachments));
        if (s->targetFB != 0)
        {
            GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, s->targetFB));
            GLES_CHK(g_DiscardFramebuffer(GL_FRAMEBUFFER, 3, attachments));
        }
        // The system framebuffer keeps its colour for the present.
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, s->systemFB));
        // Starting at the second entry with a count of 2 discards depth and stencil and leaves out
        // the colour attachment.
        GLES_CHK(g_DiscardFramebuffer(GL_FRAMEBUFFER, 2, attachments + 1));
    }
}

bool MainDisplayUsesMSAA()
{
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    // False as well when there is no main display, for instance after its screen was disconnected.
    return main != nullptr && main->surface.msaaSamples >= 2 && SupportsMultisample;
}

RenderSurfaceBase* GetMainDisplayColorBuffer()
{
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    // Null without a main display, and also before its engine buffers have been created.
    return main != nullptr ? main->surface.quarnColorBuffer : nullptr;
}

#undef GLES_CHK

// ----- ScreenDrawsDropped

namespace
{
// State shared by the hooks below: the real gGL entries they pass calls on to, and the
// framebuffers whose draws they swallow. There is one set, so one guard can be active at a time.
struct DroppedScreenDraws
{
    bool active = false;
    unsigned screen[3] = {0, 0, 0};  // the surface's framebuffers (0: none)
    // Followed by the bind hook, which spares a driver query at every draw.
    GLuint bound = 0;
    int dropped = 0;
    decltype(gGL.BindFramebuffer) bindFramebuffer = nullptr;
    decltype(gGL.Clear) clear = nullptr;
    decltype(gGL.DrawArrays) drawArrays = nullptr;
    decltype(gGL.DrawElements) drawElements = nullptr;

    bool IntoScreen() const
    {
        for (unsigned fb : screen)
            if (fb != 0 && fb == bound)
                return true;
        return false;
    }
};
DroppedScreenDraws g_Dropped;

void GL_APIENTRY DroppingBindFramebuffer(GLenum target, GLuint framebuffer)
{
    // Binds are always passed on, so GL's own state stays right; separate read and draw binds do
    // not change what counts as bound.
    g_Dropped.bindFramebuffer(target, framebuffer);
    if (target == GL_FRAMEBUFFER)
        g_Dropped.bound = framebuffer;
}

void GL_APIENTRY DroppingClear(GLbitfield mask)
{
    // The whole clear is dropped, depth and stencil included, and counts as one call whatever its
    // mask.
    if (g_Dropped.IntoScreen())
        ++g_Dropped.dropped;
    else
        g_Dropped.clear(mask);
}

void GL_APIENTRY DroppingDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    // Draws into other framebuffers, such as an off-screen texture's, go through unchanged.
    if (g_Dropped.IntoScreen())
        ++g_Dropped.dropped;
    else
        g_Dropped.drawArrays(mode, first, count);
}

void GL_APIENTRY DroppingDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    if (g_Dropped.IntoScreen())
        ++g_Dropped.dropped;
    else
        g_Dropped.drawElements(mode, count, type, indices);
}
}

ScreenDrawsDropped::ScreenDrawsDropped(const QuarnRenderingSurface& surface)
{
    // A nested guard does nothing: m_Owner stays false, its surface is ignored, and its destructor
    // leaves the outer guard in force.
    if (g_Dropped.active)
        return;
    g_Dropped.active = true;
    g_Dropped.screen[0] = surface.systemFB;
    g_Dropped.screen[1] = surface.targetFB;
    g_Dropped.screen[2] = surface.msaaFB;
    g_Dropped.dropped = 0;
    GLint bound = 0;
    // A draw may come before the next bind, so the current binding has to be asked for. The query
    // needs a current context; without one, 0 is assumed and nothing is dropped until a bind.
    if (HostGLContext::CurrentContext() != nullptr)
        gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    g_Dropped.bound = (GLuint)bound;
    // The real entries must be saved before the hooks are installed, or the hooks would end up
    // calling themselves.
    g_Dropped.bindFramebuffer = gGL.BindFramebuffer;
    g_Dropped.clear = gGL.Clear;
    g_Dropped.drawArrays = gGL.DrawArrays;
    g_Dropped.drawElements = gGL.DrawElements;
    gGL.BindFramebuffer = &DroppingBindFramebuffer;
    gGL.Clear = &DroppingClear;
    gGL.DrawArrays = &DroppingDrawArrays;
    gGL.DrawElements = &DroppingDrawElements;
    m_Owner = true;
}

ScreenDrawsDropped::~ScreenDrawsDropped()
{
    if (!m_Owner)
        return;
    // The table is restored before the state is reset, since the hooks call through the pointers
    // kept there.
    gGL.BindFramebuffer = g_Dropped.bindFramebuffer;
    gGL.Clear = g_Dropped.clear;
    gGL.DrawArrays = g_Dropped.drawArrays;
    gGL.DrawElements = g_Dropped.drawElements;
    g_Dropped = DroppedScreenDraws();
}

bool ScreenDrawsDropped::Active()
{
    return g_Dropped.active;
}

int ScreenDrawsDropped::DroppedCalls()
{
    // The count goes back to 0 when the owning guard is destroyed, so it has to be read while that
    // guard is alive.
    return g_Dropped.dropped;
}
