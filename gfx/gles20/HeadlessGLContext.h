#pragma once

#include <EGL/egl.h>

// An OpenGL ES 2.0 context without a window, for tests, tools and a headless host.
//
// It stands for the display's GL context where no display exists: EGL on Mesa's surfaceless
// platform (falling back to the default display when that platform is missing), one RGBA8 pbuffer
// with a 24-bit depth and 8-bit stencil buffer as the back buffer (framebuffer 0), and a GLES 2
// context (Mesa may hand out a later compatible version). Rendering is by llvmpipe without a
// display. Limitations: one pbuffer of fixed size, no multisampling, SwapBuffers only flushes.
// Depends on libEGL only.
class HeadlessGLContext
{
public:
    HeadlessGLContext() = default;
    ~HeadlessGLContext();
    HeadlessGLContext(const HeadlessGLContext&) = delete;
    HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;

    // Creates the display connection, the pbuffer of width × height and the context, makes it
    // current on this thread and resolves the GL extension entry points. On failure everything
    // made so far is released, false is returned and GetError names the failing step.
    bool Create(int width, int height);
    // Releases the context (unbinding it when current); safe to call twice.
    void Destroy();
    // Makes this context current on the calling thread; false when it does not exist or EGL refuses.
    bool MakeCurrent();
    void SwapBuffers();

    bool IsCreated() const { return m_Context != EGL_NO_CONTEXT; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    EGLDisplay GetDisplay() const { return m_Display; }
    EGLContext GetContext() const { return m_Context; }
    EGLSurface GetSurface() const { return m_Surface; }
    // The step that failed in the last Create ("" when it succeeded); static text.
    const char* GetError() const { return m_Error; }

private:
    bool Fail(const char* step);

    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLContext m_Context = EGL_NO_CONTEXT;
    EGLSurface m_Surface = EGL_NO_SURFACE;
    int m_Width = 0;
    int m_Height = 0;
    const char* m_Error = "";
};
