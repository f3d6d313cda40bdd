/*
 * Implements the parts of the shell tests' engine that touch the screen manager and OpenGL ES.
 * StartEngine prepares the display, after which RunFrame can clear and present it; the surface
 * calls keep plain records instead of engine render surfaces. Calls that may come without a
 * current context check for one before using GL.
 */
#include "shell/tests/ShellTestEngine.h"

#include <GLES2/gl2.h>

#include "platform/app/HostGLContext.h"
#include "shell/Classes/QuarnAppController.h"
#include "shell/Classes/iPhone/ScreenManagerIPhone.h"

void ShellTestEngine::StartEngine(const std::string& bundlePath)
{
    // The factory must be in place before InitScreenManager, which makes the manager through it,
    // and the orientation is then set on that manager.
    InstallScreenManagerIPhoneFactory();
    InitScreenManager();
    // The player settings' default orientation: portrait.
    SetRequestedOrientationFromSetting(0);
    CreatePlatformGfxDevice();
    OnMainDisplayReady();
}

void ShellTestEngine::RunFrame()
{
    // Counted before the display check, so a frame that draws nothing still raises FrameCount.
    ++m_Frames;
    if (MainDisplay == nullptr || MainDisplay->surface.context == nullptr)
        return;
    glClearColor(0.2f, 0.2f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PresentContext();
}

void ShellTestEngine::QuitPlayerAndCleanup()
{
}

void ShellTestEngine::FinishRendering()
{
    // GL commands need a current context, so without one there is nothing to finish.
    if (HostGLContext::CurrentContext() != nullptr)
        glFinish();
}

bool ShellTestEngine::HasGLExtension(const char* name)
{
    return ContextHasGLExtension(name);
}

RenderSurfaceBase* ShellTestEngine::CreateColorSurface(int, RenderSurfaceBase* existing, unsigned texture,
                                                       unsigned renderbuffer, int width, int height, bool use32bitColor)
{
    return MakeSurfaceRecord(existing, texture, renderbuffer, width, height, use32bitColor);
}

RenderSurfaceBase* ShellTestEngine::CreateDepthSurface(int, RenderSurfaceBase* existing, unsigned renderbuffer,
                                                       int width, int height, bool use24bitDepth)
{
    // Depth surfaces share the colour surfaces' record: the texture is 0, and the 24-bit flag
    // takes the place of the 32-bit colour flag.
    return MakeSurfaceRecord(existing, 0, renderbuffer, width, height, use24bitDepth);
}

void ShellTestEngine::DestroyColorSurface(RenderSurfaceBase* surface)
{
    DestroySurfaceRecord(surface);
}

void ShellTestEngine::DestroyDepthSurface(RenderSurfaceBase* surface)
{
    DestroySurfaceRecord(surface);
}

void ShellTestEngine::DetachCamerasFromBuffers(RenderSurfaceBase*, RenderSurfaceBase*)
{
    // There are no cameras to detach here, so finishing the pending GL work is enough.
    FinishRendering();
}

// The test engine has no graphics device: the host's texture drawer copies the target.
void ShellTestEngine::BlitTargetToScreen(unsigned texture, int, int, int screenWidth, int screenHeight)
{
    HostGLContext* context = HostGLContext::CurrentContext();
    if (context == nullptr)
        return;
    // The caller's clear colour is saved and put back after the clear to opaque black. The
    // viewport is not restored and stays at the screen size.
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glViewport(0, 0, screenWidth, screenHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    context->Blitter().Draw(texture);
}
