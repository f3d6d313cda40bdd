/*
 * Makes GL contexts, gives layers their renderbuffer storage and puts finished frames on screen. A
 * context belongs to a share group, whose state records which renderbuffer holds which layer's
 * pixels; storage calls fill that record and presents look it up, so a renderbuffer must be given
 * storage from a layer before it can be presented. On screen, a second context of the group copies
 * the renderbuffer into a texture, draws it into the window and swaps, after which the caller's
 * context is made current again. A small quad drawer does the textured drawing for both kinds of
 * context. The current-context record and the present counters are plain globals without locks.
 */
#include "platform/app/HostGLContext.h"

#include <SDL.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/app/HostProcess.h"
#include "platform/app/HostView.h"
#include "platform/app/detail/HostPlatform.h"
#include "platform/app/detail/HostWindowCompositor.h"

// What the contexts of one share group have in common: which renderbuffers hold which layer's
// pixels, and (in a window) the context that copies them to the screen.
struct HostGLSharegroupState
{
    // Keyed by GL renderbuffer name, which the contexts of the group share. The layers are not
    // owned here; a null layer passed to RenderbufferStorageFromDrawable removes an entry.
    std::map<unsigned, HostLayer*> layerOfRenderbuffer;
    // Made by the first present that reaches the window, so a headless run has none.
    HostPlatform::GLContext presenter = nullptr;
    unsigned presenterFramebuffer = 0;
    unsigned presenterTexture = 0;
    // The size the texture was last allocated with; PresentToWindow allocates again when the
    // renderbuffer's size differs.
    int presenterTextureWidth = 0;
    int presenterTextureHeight = 0;
    std::unique_ptr<HostTextureBlitter> presenterBlitter;
    HostContentTextures presenterContents;  // the views' contents images, in the presenter
};

namespace
{
HostGLContext* g_Current = nullptr;
int g_PresentCount = 0;
double g_FirstPresentTime = -1.0;

// Any colour format other than RGB565 gets 8 bits per channel with alpha.
GLenum RenderbufferFormat(const HostLayer& layer)
{
    return layer.GetDrawableProperties().colorFormat == kHostColorFormatRGB565 ? GL_RGB565 : GL_RGBA8_OES;
}
}

HostGLContext::HostGLContext(int api, const HostGLContext* share) : m_API(api)
{
    // Each early return leaves m_Context null, which is what IsValid reports.
    if (api != 2)
        return;
    if (!HostPlatform::Initialize(HostProcessInfo::Options().headless))
        return;
    HostPlatform::GLContext shareContext = nullptr;
    if (share != nullptr && share->IsValid())
    {
        // The group is taken over only together with a valid context to share with; otherwise a
        // new group is made below, once the context exists.
        shareContext = share->m_Context;
        m_Group = share->m_Group;
    }
    m_Context = HostPlatform::CreateGLContext(shareContext);
    if (m_Context != nullptr && m_Group == nullptr)
        m_Group = std::make_shared<HostGLSharegroupState>();
}

HostGLContext::~HostGLContext()
{
    if (m_Context == nullptr)
        return;
    // Deleting GL objects needs their own context to be current, so the destructor switches
    // contexts and must remember which one the caller was using.
    HostPlatform::GLContext previous = HostPlatform::CurrentGLContext();
    if (m_Blitter)
    {
        // The blitter's destructor calls glDeleteProgram, which acts on the current context, so
        // this one has to be current first.
        HostPlatform::MakeGLContextCurrent(m_Context);
        m_Blitter.reset();
    }
    // The last context of a group takes the group's presenter with it.
    if (m_Group.use_count() == 1 && m_Group->presenter != nullptr)
    {
        // A use count of 1 means that only this context still holds the group. The presenter's
        // objects go while it is current, and the presenter itself last.
        HostPlatform::MakeGLContextCurrent(m_Group->presenter);
        m_Group->presenterBlitter.reset();
        glDeleteFramebuffers(1, &m_Group->presenterFramebuffer);
        glDeleteTextures(1, &m_Group->presenterTexture);
        HostPlatform::DeleteGLContext(m_Group->presenter);
        m_Group->presenter = nullptr;
    }
    if (g_Current == this)
        g_Current = nullptr;
    // A context should not be current when it is deleted: if the caller was using this one, none
    // is current afterwards, otherwise the caller's context comes back.
    HostPlatform::MakeGLContextCurrent(previous == m_Context ? nullptr : previous);
    HostPlatform::DeleteGLContext(m_Context);
    m_Context = nullptr;
}

bool HostGLContext::SetCurrentContext(HostGLContext* context)
{
    if (context != nullptr && !context->IsValid())
        return false;
    // Before the platform is initialised there is no context to switch to, so only the request for
    // none succeeds.
    if (!HostPlatform::IsInitialized())
        return context == nullptr;
    if (!HostPlatform::MakeGLContextCurrent(context != nullptr ? context->m_Context : nullptr))
        return false;
    // The record changes only after the platform has accepted the switch, so a refusal leaves both
    // as they were.
    g_Current = context;
    return true;
}

HostGLContext* HostGLContext::CurrentContext()
{
    return g_Current;
}

bool HostGLContext::RenderbufferStorageFromDrawable(unsigned target, HostLayer* layer)
{
    if (target != GL_RENDERBUFFER || m_Group == nullptr)
        return false;
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    if (bound == 0)
        return false;
    if (layer == nullptr)
    {
        // Only the link to the layer goes. The renderbuffer keeps its storage, but
        // PresentRenderbuffer returns false for it from now on.
        m_Group->layerOfRenderbuffer.erase((unsigned)bound);
        return true;
    }
    if (!layer->IsEAGLLayer())
        return false;
    const HostRect bounds = layer->Bounds();
    const float scale = layer->ContentsScale();
    // Rounded, not cut off: 333 units at scale 1.5 are 499.5 pixels and give 500, where a bare
    // cast would give 499.
    const GLsizei width = (GLsizei)std::lround(bounds.size.width * scale);
    const GLsizei height = (GLsizei)std::lround(bounds.size.height * scale);
    glRenderbufferStorage(GL_RENDERBUFFER, RenderbufferFormat(*layer), width, height);
    // A repeated call for the same renderbuffer, after a resize for example, replaces its entry.
    // The new storage starts with undefined contents, so the frame has to be drawn again before a
    // present.
    m_Group->layerOfRenderbuffer[(unsigned)bound] = layer;
    return true;
}

bool HostGLContext::PresentRenderbuffer(unsigned target)
{
    if (target != GL_RENDERBUFFER || m_Group == nullptr)
        return false;
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    // With nothing bound the name is 0, which is not entered in the map, so that case ends here as
    // well.
    auto it = m_Group->layerOfRenderbuffer.find((unsigned)bound);
    if (it == m_Group->layerOfRenderbuffer.end())
        return false;
    // Counted once a layer is found, whether or not the frame reaches a window: headless runs and
    // hidden windows count too.
    if (++g_PresentCount == 1)
        g_FirstPresentTime =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // Headless, nothing paces the frames: a software driver's rasteriser threads would take a new
    // frame's scene (its bins and their 64 KiB data blocks) while the last ones are still drawn, up
    // to about 15 MiB of scenes in flight on the demo game. Waiting for the frame here, as a swap
    // with vertical sync does, keeps one; the pictures are the same.
    if (HostPlatform::IsHeadless())
        glFinish();
    else
        glFlush();
    // The start-up's heap, its first frame drawn, goes back to the allocator's own pad.
    if (g_PresentCount == 1)
        HostPlatform::EndStartupHeap();
    // A layer whose view is in no window, or in a hidden one, skips the drawing, and the present
    // still succeeds.
    HostLayer* layer = it->second;
    HostWindow* window = layer->View()->Window();
    const bool onScreen = !HostPlatform::IsHeadless() && window != nullptr && !window->IsHidden() &&
                          window->Screen() != nullptr && window->Screen()->PlatformWindow() != nullptr;
    if (onScreen)
        PresentToWindow((unsigned)bound, layer);
    return true;
}

// Runs with the caller's context current and the renderbuffer bound, and works in the presenter,
// so the caller's bindings, viewport and clear colour are not touched. The flush in
// PresentRenderbuffer comes first, so that the caller's drawing is submitted before another
// context reads the renderbuffer.
bool HostGLContext::PresentToWindow(unsigned renderbuffer, HostLayer* layer)
{
    SDL_Window* window = HostPlatform::MainWindow();
    HostGLSharegroupState& group = *m_Group;
    if (group.presenter == nullptr)
    {
        // Sharing with m_Context is what makes the caller's renderbuffer name valid in the
        // presenter.
        group.presenter = HostPlatform::CreateGLContext(m_Context);
        if (group.presenter == nullptr)
            return false;
        group.presenterBlitter = std::make_unique<HostTextureBlitter>();
    }
    // The size must be read before the switch: the renderbuffer binding belongs to the caller's
    // context, and the presenter has its own.
    GLint width = 0, height = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);

    HostPlatform::MakeGLContextCurrent(group.presenter);
    if (group.presenterFramebuffer == 0)
        glGenFramebuffers(1, &group.presenterFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, group.presenterFramebuffer);
    // Attached anew for each present, since an application may alternate between several
    // renderbuffers.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    if (group.presenterTexture == 0 || group.presenterTextureWidth != width || group.presenterTextureHeight != height)
    {
        if (group.presenterTexture == 0)
            glGenTextures(1, &group.presenterTexture);
        glBindTexture(GL_TEXTURE_2D, group.presenterTexture);
        // GL_RGB drops the alpha of the frame, so what the application left in that channel cannot
        // affect the picture.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps, which this texture lacks, and OpenGL ES
        // 2.0 samples sizes that are not powers of two only with clamped edges; without these
        // settings the texture could read as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        group.presenterTextureWidth = width;
        group.presenterTextureHeight = height;
    }
    glBindTexture(GL_TEXTURE_2D, group.presenterTexture);
    // Copies from the framebuffer bound above, so it has to come before framebuffer 0, the window,
    // is bound.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);

    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The picture keeps its shape in a resized window: black bars, the frame scaled into the rest.
    glViewport(0, 0, drawableWidth, drawableHeight);
    // glClear ignores the viewport and fills the whole drawable, which makes the bars.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const HostPlatform::PictureRect picture =
        HostPlatform::FitPicture(drawableWidth, drawableHeight, (float)width, (float)height);
    // The picture's y counts from the top and GL's from the bottom: in a drawable 1000 high, a
    // picture at y 100 with height 700 gets a viewport starting at 200.
    glViewport(picture.x, drawableHeight - picture.y - picture.height, picture.width, picture.height);
    // The frame goes to the drawable's own pixels (on a high-density display more than the
    // window's units): pixel for pixel when the picture has the frame's size, else filtered.
    const GLint filter = HostPlatform::PicturePixelForPixel(picture, width, height) ? GL_NEAREST : GL_LINEAR;
    // Chosen for each frame because a window resize can change it. The texture is still bound from
    // the copy.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    group.presenterBlitter->Draw(group.presenterTexture);
    // The views' contents are placed in the whole drawable, not in the picture's rectangle, and
    // come after the frame so that they lie above it.
    glViewport(0, 0, drawableWidth, drawableHeight);
    if (HostWindow* hostWindow = layer->View()->Window())
        HostWindowCompositor::DrawViewContents(*hostWindow, drawableWidth, drawableHeight, *group.presenterBlitter,
                                               group.presenterContents);
    SDL_GL_SetSwapInterval(1);
    SDL_GL_SwapWindow(window);
    HostWindowCompositor::NoteFramePresented();

    HostPlatform::MakeGLContextCurrent(m_Context);
    return true;
}

HostTextureBlitter& HostGLContext::Blitter()
{
    // Cheap until used: the blitter builds its program in its first Draw, in whichever context is
    // current then, so this context must be current for drawing.
    if (!m_Blitter)
        m_Blitter = std::make_unique<HostTextureBlitter>();
    return *m_Blitter;
}

int HostGLContext::PresentCount()
{
    return g_PresentCount;
}

double HostGLContext::FirstPresentTime()
{
    return g_FirstPresentTime;
}

void HostGLContext::RuntimeStarted()
{
    HostPlatform::StartDriverLoad();
}

bool HostGLContext::FirstContextMadeBeside()
{
    return HostPlatform::DriverLoadingBeside();
}

// ----- HostTextureBlitter

namespace
{
// Turns clip positions into texture coordinates: -1 becomes 0 and 1 becomes 1, so the quad's
// corners meet the texture's corners with no flip.
const char* const kBlitVertexShader =
    "attribute vec2 a_position;\n"
    "varying vec2 v_uv;\n"
    "void main() {\n"
    "    v_uv = a_position * 0.5 + 0.5;\n"
    "    gl_Position = vec4(a_position, 0.0, 1.0);\n"
    "}\n";
const char* const kBlitFragmentShader =
    "precision mediump float;\n"
    "uniform sampler2D u_texture;\n"
    "varying vec2 v_uv;\n"
    "void main() {\n"
    "    gl_FragColor = texture2D(u_texture, v_uv);\n"
    "}\n";

// Returns 0 on failure, a name GL does not give to a shader, after printing the compiler's log.
GLuint CompileShader(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[512] = {0};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        std::fprintf(stderr, "host: blit shader does not compile: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}

HostTextureBlitter::~HostTextureBlitter()
{
    if (m_Program != 0)
        glDeleteProgram(m_Program);
}

bool HostTextureBlitter::EnsureProgram()
{
    if (m_Program != 0)
        return true;
    if (m_Failed)
        return false;
    // Assumed failed until the end, so each early return below leaves the mark and later draws
    // give up at once without building or printing again.
    m_Failed = true;
    GLuint vs = CompileShader(GL_VERTEX_SHADER, kBlitVertexShader);
    GLuint fs = CompileShader(GL_FRAGMENT_SHADER, kBlitFragmentShader);
    if (vs == 0 || fs == 0)
    {
        // One of the two may be 0 here, which glDeleteShader ignores.
        glDeleteShader(vs);
        glDeleteShader(fs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Takes effect only at linking, so it must precede it. Draw relies on the position being
    // attribute 0.
    glBindAttribLocation(program, 0, "a_position");
    glLinkProgram(program);
    // Attached shaders are only marked for deletion and go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        std::fprintf(stderr, "host: blit program does not link\n");
        glDeleteProgram(program);
        return false;
    }
    m_Program = program;
    m_SamplerLocation = glGetUniformLocation(program, "u_texture");
    m_Failed = false;
    return true;
}

bool HostTextureBlitter::Draw(unsigned texture, bool blended)
{
    if (!EnsureProgram())
        return false;

    GLint program = 0, activeTexture = 0, texture2D = 0, arrayBuffer = 0, attribEnabled = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attribEnabled);
    // The 2D binding is kept per texture unit, so unit 0 must be active before its binding is
    // read.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture2D);
    const GLenum switches[] = {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_CULL_FACE};
    GLboolean wasOn[5];
    for (int i = 0; i < 5; ++i)
    {
        wasOn[i] = glIsEnabled(switches[i]);
        glDisable(switches[i]);
    }

    GLboolean colorMask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    // An application's mask could otherwise hide channels of the quad.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLint blend[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
    if (blended)
    {
        glGetIntegerv(GL_BLEND_SRC_RGB, &blend[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &blend[1]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend[2]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blend[3]);
        glEnable(GL_BLEND);
        // For premultiplied pixels: a source of 0.5 with alpha 0.5 over a destination of 1.0 gives
        // 0.5 + 1.0 * 0.5 = 1.0.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    // A triangle strip over the whole of clip space. Static because attribute 0 still points at it
    // after the return.
    static const GLfloat kQuad[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    glUseProgram(m_Program);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(m_SamplerLocation, 0);
    // With no buffer bound, the pointer below is read as a memory address; otherwise it would be
    // an offset into the application's buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (blended)
    {
        // Turned off first, so that the closing loop leaves blending on only if the caller had it
        // on.
        glDisable(GL_BLEND);
        glBlendFuncSeparate((GLenum)blend[0], (GLenum)blend[1], (GLenum)blend[2], (GLenum)blend[3]);
    }

    if (!attribEnabled)
        glDisableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, (GLuint)arrayBuffer);
    // Must happen while unit 0 is still active; the caller's unit is selected afterwards.
    glBindTexture(GL_TEXTURE_2D, (GLuint)texture2D);
    glActiveTexture((GLenum)activeTexture);
    glUseProgram((GLuint)program);
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    for (int i = 0; i < 5; ++i)
        if (wasOn[i])
            glEnable(switches[i]);
    return true;
}
