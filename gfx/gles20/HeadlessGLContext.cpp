/*
 * Opens a windowless GLES 2 context through EGL, with a pbuffer standing in for the window's back
 * buffer. Create runs display, config, surface, context and make-current in that order, and each
 * step needs the handles of the one before. A failing step goes through Fail, which records its
 * name and lets Destroy release whatever exists so far. Destroy can do this at any stage because
 * unset handles hold the EGL_NO_ values.
 */
#include "gfx/gles20/HeadlessGLContext.h"

#include <EGL/eglext.h>

#include <cstring>

#include "gfx/gles20/GLDispatch.h"

namespace
{
// Finds whole words only: "EGL_foo" is not found in "EGL_foo_bar", because the character after the
// match must be a space or the end. A partial match does not stop the search; it resumes one
// character further on. A null list contains nothing.
bool HasWord(const char* list, const char* word)
{
    if (!list)
        return false;
    size_t n = std::strlen(word);
    for (const char* p = std::strstr(list, word); p; p = std::strstr(p + 1, word))
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    return false;
}

EGLDisplay OpenDisplay()
{
    // Without client extension support this query returns null, which HasWord takes as "not
    // found", and the default display is used.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (HasWord(clientExtensions, "EGL_MESA_platform_surfaceless"))
    {
        // The extension function is not a plain libEGL export to rely on, so it is looked up at
        // run time. If the lookup or the call fails, control falls through to the default display.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay)
        {
            EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (display != EGL_NO_DISPLAY)
                return display;
        }
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}
}

HeadlessGLContext::~HeadlessGLContext()
{
    Destroy();
}

// Destroy does not touch m_Error, so the step name survives the clean-up. The pointer is stored as
// is, so step must be a string that outlives the object, as the literals in Create do.
bool HeadlessGLContext::Fail(const char* step)
{
    m_Error = step;
    Destroy();
    return false;
}

// An existing context is destroyed first, even if the new size then turns out to be invalid.
bool HeadlessGLContext::Create(int width, int height)
{
    Destroy();
    m_Error = "";
    if (width <= 0 || height <= 0)
        return Fail("invalid size");

    m_Display = OpenDisplay();
    if (m_Display == EGL_NO_DISPLAY)
        return Fail("eglGetDisplay");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(m_Display, &major, &minor))
    {
        // Clearing the handle makes Destroy return at once, so no EGL call is made on a display
        // that was not initialised.
        m_Display = EGL_NO_DISPLAY;
        return Fail("eglInitialize");
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        return Fail("eglBindAPI");

    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                    EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // eglChooseConfig may succeed with no match, so the count is checked too. The sizes in the
    // list are minimums.
    if (!eglChooseConfig(m_Display, configAttribs, &config, 1, &configCount) || configCount < 1)
        return Fail("eglChooseConfig");

    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    m_Surface = eglCreatePbufferSurface(m_Display, config, surfaceAttribs);
    if (m_Surface == EGL_NO_SURFACE)
        return Fail("eglCreatePbufferSurface");

    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    m_Context = eglCreateContext(m_Display, config, EGL_NO_CONTEXT, contextAttribs);
    if (m_Context == EGL_NO_CONTEXT)
        return Fail("eglCreateContext");

    m_Width = width;
    m_Height = height;
    if (!MakeCurrent())
        return Fail("eglMakeCurrent");
    // Needs the context to be current, hence after MakeCurrent.
    LoadExtensionEntryPoints();
    return true;
}

// Leaves the object as freshly constructed, apart from m_Error, so Create can be called again.
void HeadlessGLContext::Destroy()
{
    if (m_Display == EGL_NO_DISPLAY)
        return;
    // Unbinds only if this context is current on the calling thread, so another context in use
    // there is left alone. EGL delays the destruction of a context that is still current on some
    // thread.
    if (m_Context != EGL_NO_CONTEXT && eglGetCurrentContext() == m_Context)
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_Context != EGL_NO_CONTEXT)
        eglDestroyContext(m_Display, m_Context);
    if (m_Surface != EGL_NO_SURFACE)
        eglDestroySurface(m_Display, m_Surface);
    // The display connection is shared by every context of the process; it is left initialised.
    m_Context = EGL_NO_CONTEXT;
    m_Surface = EGL_NO_SURFACE;
    m_Display = EGL_NO_DISPLAY;
    m_Width = m_Height = 0;
}

// The pbuffer serves for both drawing and reading.
bool HeadlessGLContext::MakeCurrent()
{
    if (m_Context == EGL_NO_CONTEXT)
        return false;
    return eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context) == EGL_TRUE;
}

void HeadlessGLContext::SwapBuffers()
{
    if (m_Context != EGL_NO_CONTEXT)
        eglSwapBuffers(m_Display, m_Surface);
}
