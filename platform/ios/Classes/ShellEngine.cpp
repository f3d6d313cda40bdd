#include "platform/ios/Classes/ShellEngine.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "platform/host/app/HostGLContext.h"
#include "platform/ios/Classes/QuarnAppController.h"
#include "platform/ios/Classes/iPhone/ScreenManagerIPhone.h"

namespace
{
IShellEngine* g_Engine = nullptr;

InterimShellEngine& Interim()
{
    static InterimShellEngine engine;
    return engine;
}

// The interim engine's render-surface handle: what it was made from.
struct InterimSurfaceRecord
{
    unsigned texture;
    unsigned renderbuffer;
    int width;
    int height;
    bool highPrecision;
};

RenderSurfaceBase* UpdateRecord(RenderSurfaceBase* existing, unsigned texture, unsigned renderbuffer, int width,
                                int height, bool highPrecision)
{
    InterimSurfaceRecord* record = existing != nullptr ? reinterpret_cast<InterimSurfaceRecord*>(existing)
                                                       : new InterimSurfaceRecord();
    *record = InterimSurfaceRecord{texture, renderbuffer, width, height, highPrecision};
    return reinterpret_cast<RenderSurfaceBase*>(record);
}
}

IShellEngine& GetShellEngine()
{
    return g_Engine != nullptr ? *g_Engine : Interim();
}

void SetShellEngine(IShellEngine* engine)
{
    g_Engine = engine;
}

void InterimShellEngine::StartEngine(const std::string& bundlePath)
{
    InstallScreenManagerIPhoneFactory();
    InitScreenManager();
    // The player settings' default orientation: portrait.
    SetRequestedOrientationFromSetting(0);
    CreatePlatformGfxDevice();
    OnMainDisplayReady();
}

void InterimShellEngine::RunFrame()
{
    ++m_Frames;
    if (MainDisplay == nullptr || MainDisplay->surface.context == nullptr)
        return;
    glClearColor(0.2f, 0.2f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PresentContext();
}

void InterimShellEngine::QuitPlayerAndCleanup()
{
}

void InterimShellEngine::FinishRendering()
{
    if (HostGLContext::CurrentContext() != nullptr)
        glFinish();
}

bool InterimShellEngine::HasGLExtension(const char* name)
{
    const char* list = (const char*)glGetString(GL_EXTENSIONS);
    if (list == nullptr || name == nullptr || *name == '\0')
        return false;
    const size_t length = std::strlen(name);
    for (const char* p = std::strstr(list, name); p != nullptr; p = std::strstr(p + 1, name))
    {
        // Whole names only: "GL_EXT_foo" must not match "GL_EXT_foobar".
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

RenderSurfaceBase* InterimShellEngine::CreateColorSurface(int, RenderSurfaceBase* existing, unsigned texture,
                                                          unsigned renderbuffer, int width, int height,
                                                          bool use32bitColor)
{
    return UpdateRecord(existing, texture, renderbuffer, width, height, use32bitColor);
}

RenderSurfaceBase* InterimShellEngine::CreateDepthSurface(int, RenderSurfaceBase* existing, unsigned renderbuffer,
                                                          int width, int height, bool use24bitDepth)
{
    return UpdateRecord(existing, 0, renderbuffer, width, height, use24bitDepth);
}

void InterimShellEngine::DestroyColorSurface(RenderSurfaceBase* surface)
{
    delete reinterpret_cast<InterimSurfaceRecord*>(surface);
}

void InterimShellEngine::DestroyDepthSurface(RenderSurfaceBase* surface)
{
    delete reinterpret_cast<InterimSurfaceRecord*>(surface);
}

void InterimShellEngine::DetachCamerasFromBuffers(RenderSurfaceBase*, RenderSurfaceBase*)
{
    FinishRendering();
}

void InterimShellEngine::BlitTargetToScreen(unsigned texture, int, int, int screenWidth, int screenHeight)
{
    HostGLContext* context = HostGLContext::CurrentContext();
    if (context == nullptr)
        return;
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glViewport(0, 0, screenWidth, screenHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    context->Blitter().Draw(texture);
}
