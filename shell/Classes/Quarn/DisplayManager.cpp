/*
 * Keeps one connection per host screen, holding its window, view, GL context and rendering
 * surface, and adds or drops connections as the host reports screens coming and going. A
 * connection starts bare: createView must come first, because createContext and UpdateScreenSize
 * read the view's layer, and recreateSurface then makes the context and the buffers that have
 * changed. present shows the frame and afterwards applies a resolution requested in the meantime.
 * The free functions that read or change a surface have EnsureDisplaySurface build it first.
 */
#include "shell/Classes/Quarn/DisplayManager.h"

#include <cmath>
#include <memory>

#include <GLES2/gl2.h>

#include "foundation/Log.h"
#include "platform/app/HostAssert.h"
#include "platform/app/HostGLContext.h"
#include "platform/app/HostNotificationCenter.h"
#include "shell/Classes/QuarnAppController.h"
#include "shell/Classes/ShellEngine.h"
#include "shell/Classes/ShellServices.h"
#include "shell/Classes/iPhone/ScreenManagerIPhone.h"

const char* const kHostScreenDidConnectNotification = "UIScreenDidConnectNotification";
const char* const kHostScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

namespace
{
// Stays null until the constructor has returned, so nothing that runs inside the constructor may
// call Instance(): it would see null and start another manager.
DisplayManager* g_DisplayManager = nullptr;
}

// ----- DisplayConnection

DisplayConnection::DisplayConnection(HostScreen* s) : screen(s)
{
    // The host's screens always offer their preferred mode, which is also their current one, and
    // no overscan compensation.
    screenSize = screen->CurrentModeSize();
}

DisplayConnection::~DisplayConnection()
{
    // The GL objects go first, while their context still exists. A depth buffer used with a target
    // or multisample framebuffer survives DestroySystemSurface and is deleted by
    // DestroyDepthSurface.
    if (surface.context != nullptr)
    {
        DestroySystemSurface(&surface);
        DestroyTargetSurface(&surface);
        DestroyDepthSurface(&surface);
        DestroyEngineBuffers(&surface);
        // The scopes inside the Destroy functions restore whatever was current before them, which
        // may be this context; it must not stay current once deleted.
        if (HostGLContext::CurrentContext() == surface.context)
            HostGLContext::SetCurrentContext(nullptr);
        delete surface.context;
        surface = QuarnRenderingSurface();
    }
    if (m_OwnsView)
        delete view;
    view = nullptr;
    delete window;
    window = nullptr;
}

void DisplayConnection::createView(bool useGLView)
{
    createView(useGLView, true);
}

void DisplayConnection::createView(bool useGLView, bool showRightAway)
{
    // A later call changes nothing, so passing showRightAway then does not attach a view that was
    // made without it.
    if (view != nullptr)
        return;
    window = new HostWindow(screen->Bounds());
    window->SetScreen(screen);

    // The main screen takes the controller's view and ignores useGLView; the controller keeps
    // ownership, so the destructor leaves that view alone.
    if (screen == HostScreen::MainScreen())
    {
        QuarnAppController* controller = GetAppController();
        QuarnView* quarnView = controller != nullptr ? controller->initQuarnView() : nullptr;
        if (quarnView == nullptr)
            HostAssertionFailure("-[DisplayConnection createView:showRightAway:]", "DisplayManager.cpp", 62,
                                 "You MUST use QuarnView subclass as quarn view");
        view = quarnView;
        m_OwnsView = false;
    }
    else
    {
        // A rendering surface needs the GL layer that GLView brings, which is why
        // EnsureDisplaySurface passes true.
        view = useGLView ? new GLView(screen->Bounds()) : new HostView(screen->Bounds());
        view->SetContentScaleFactor(screen->Scale());
        m_OwnsView = true;
    }

    if (showRightAway)
    {
        window->AddSubview(view);
        window->MakeKeyAndVisible();
    }
    UpdateScreenSize();
}

void DisplayConnection::UpdateScreenSize()
{
    const HostRect bounds = view->Layer()->Bounds();
    const float scale = screen->Scale();
    // Points are rounded before scaling, so the result is a whole number of points times the
    // scale: a width of 375.4 at scale 2 gives 750, not 751.
    screenSize = {std::round(bounds.size.width) * scale, std::round(bounds.size.height) * scale};
}

void DisplayConnection::shouldShowWindow(bool show)
{
    if (window == nullptr)
        return;
    // Hiding also takes the window off its screen; showing puts it back on the screen this
    // connection was made for.
    window->SetHidden(!show);
    window->SetScreen(show ? screen : nullptr);
}

void DisplayConnection::createContext(HostGLContext* share)
{
    // The context is made once and kept through later surface rebuilds. The layer is recorded with
    // it, for CreateSystemSurface to take its storage from.
    if (surface.context != nullptr)
        return;
    surface.layer = view->Layer();
    surface.context = CreateGLContext(share);
}

void DisplayConnection::recreateSurface(const RenderingSurfaceParams& p)
{
    // Joining the main display's share group lets the main context read this display's target
    // texture in PreparePresent. The main display finds its own context here, which is null on its
    // first call, so it starts without a group.
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    createContext(main != nullptr ? main->surface.context : nullptr);
    UpdateScreenSize();
    EAGLContextScope scope(surface.context);

    QuarnRenderingSurface& s = surface;
    const unsigned oldSystemW = s.systemW, oldSystemH = s.systemH;
    // The comparisons need the values of the previous build, so they must all come before the
    // fields are overwritten below.
    const bool sizeChanged = (unsigned)screenSize.width != s.systemW || (unsigned)screenSize.height != s.systemH;
    // A render size of zero or less means "follow the system size". With a 1920x1080 system and a
    // 1280x720 target, a request of -1 x -1 counts as a change because 1280 differs from 1920, and
    // the target becomes 1920x1080.
    const bool targetChanged = (p.renderW > 0 && (unsigned)p.renderW != s.targetW) ||
                               (p.renderH > 0 && (unsigned)p.renderH != s.targetH) ||
                               (p.renderW <= 0 && s.targetW != oldSystemW) || (p.renderH <= 0 && s.targetH != oldSystemH);
    // Without multisample support the stored count is 0, so a request for 4 would look like a
    // change on every call and rebuild the target each time.
    const bool msaaChanged = p.msaaSampleCount != s.msaaSamples && SupportsMultisample;
    const bool colorChanged = p.use32bitColor != s.use32bitColor;
    const bool depthChanged = p.use24bitDepth != s.use24bitDepth;
    const bool cacheChanged = p.useCVTextureCache != s.useCVTextureCache;

    s.use32bitColor = p.use32bitColor;
    s.use24bitDepth = p.use24bitDepth;
    s.useCVTextureCache = p.useCVTextureCache;
    s.systemW = (unsigned)screenSize.width;
    s.systemH = (unsigned)screenSize.height;
    s.targetW = p.renderW > 0 ? (unsigned)p.renderW : s.systemW;
    s.targetH = p.renderH > 0 ? (unsigned)p.renderH : s.systemH;
    s.msaaSamples = SupportsMultisample ? p.msaaSampleCount : 0;

    // The system surface is built before the target one, since it sets the colorFormat that the
    // multisample buffer uses.
    const bool systemRebuilt = s.systemFB == 0 || sizeChanged || colorChanged;
    if (systemRebuilt)
        CreateSystemSurface(&s);
    const bool targetRebuilt = sizeChanged || targetChanged || msaaChanged || colorChanged || cacheChanged;
    // This also runs when no separate target is needed any more: CreateTargetSurface then just
    // removes the old one.
    if (targetRebuilt)
        CreateTargetSurface(&s);
    // A size, target or multisample change needs a new depth buffer. So does any rebuilt target
    // or multisample framebuffer (it has no depth attachment yet), and a rebuilt system framebuffer
    // that took the depth buffer it owned with it.
    if (depthChanged || targetRebuilt || s.depthRB == 0)
    {
        // Depth comes before the engine buffers, which are given the name of the new depth
        // renderbuffer.
        CreateDepthSurface(&s);
        CreateEngineBuffers(&s);
    }
    else if (systemRebuilt || targetRebuilt)
        CreateEngineBuffers(&s);
}

void DisplayConnection::present()
{
    if (surface.context == nullptr)
        return;
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    PreparePresent(&surface, main != nullptr ? main->surface.context : surface.context);
    {
        EAGLContextScope scope(surface.context);
        // PresentRenderbuffer works on the bound renderbuffer, and PreparePresent may have left
        // another one bound.
        glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRB);
        CheckGLError(__FILE__, __LINE__);
        surface.context->PresentRenderbuffer(GL_RENDERBUFFER);
    }
    // A requested size waits until the finished frame is on screen, because the rebuild replaces
    // the buffers that frame was drawn into. The other settings are carried over from the current
    // surface.
    if (needRecreateSurface)
    {
        RenderingSurfaceParams p;
        p.msaaSampleCount = surface.msaaSamples;
        p.renderW = (int)requestedRenderingSize.width;
        p.renderH = (int)requestedRenderingSize.height;
        p.use32bitColor = surface.use32bitColor;
        p.use24bitDepth = surface.use24bitDepth;
        p.useCVTextureCache = surface.cvTextureCache != nullptr;
        recreateSurface(p);
        needRecreateSurface = false;
        // Replaces the request with the size really in use: -1 x -1 on a 1920x1080 screen is
        // stored as 1920x1080.
        requestedRenderingSize = {(float)surface.targetW, (float)surface.targetH};
    }
}

void DisplayConnection::requestRenderingResolution(HostSize size)
{
    // Nothing is rebuilt here; of several requests before the next present, the last one counts.
    requestedRenderingSize = size;
    needRecreateSurface = true;
}

// ----- DisplayManager

void DisplayManager::Initialize()
{
    // Instance() creates the manager too, so Initialize has to run before its first use.
    if (g_DisplayManager != nullptr)
        HostAssertionFailure("+[DisplayManager Initialize]", "DisplayManager.cpp", 335,
                             "[DisplayManager Initialize] called after creating handler");
    g_DisplayManager = new DisplayManager();
}

DisplayManager* DisplayManager::InstanceIfCreated()
{
    return g_DisplayManager;
}

DisplayManager* DisplayManager::Instance()
{
    if (g_DisplayManager == nullptr)
        g_DisplayManager = new DisplayManager();
    return g_DisplayManager;
}

void DisplayManager::DestroyForTesting()
{
    delete g_DisplayManager;
    g_DisplayManager = nullptr;
}

DisplayManager::DisplayManager()
{
    // Both callbacks capture this, so the destructor removes them before the connections are
    // destroyed.
    HostNotificationCenter& center = HostNotificationCenter::DefaultCenter();
    m_ConnectObserver = center.AddObserver(kHostScreenDidConnectNotification, [this](const HostNotification& n) {
        screenDidConnect(static_cast<HostScreen*>(const_cast<void*>(n.object)));
    });
    m_DisconnectObserver = center.AddObserver(kHostScreenDidDisconnectNotification, [this](const HostNotification& n) {
        screenDidDisconnect(static_cast<HostScreen*>(const_cast<void*>(n.object)));
    });
    const std::vector<HostScreen*> screens = HostScreen::Screens();
    for (HostScreen* screen : screens)
        registerScreen(screen);
    // With an empty screen list the main screen is registered directly, so that there is still a
    // main display.
    if (screens.empty())
        registerScreen(HostScreen::MainScreen());
    m_MainDisplay = display(HostScreen::MainScreen());
}

DisplayManager::~DisplayManager()
{
    HostNotificationCenter& center = HostNotificationCenter::DefaultCenter();
    center.RemoveObserver(m_ConnectObserver);
    center.RemoveObserver(m_DisconnectObserver);
}

void DisplayManager::registerScreen(HostScreen* screen)
{
    // Registering a screen again destroys its earlier connection, with its surface, and starts a
    // bare one.
    m_DisplayConnection[screen] = std::make_unique<DisplayConnection>(screen);
}

DisplayConnection* DisplayManager::display(HostScreen* screen) const
{
    auto it = m_DisplayConnection.find(screen);
    return it != m_DisplayConnection.end() ? it->second.get() : nullptr;
}

void DisplayManager::updateDisplayListInQuarn()
{
    UpdateDisplayListInScripts();
}

void DisplayManager::presentAll()
{
    // Connections that have no context yet return from present at once.
    for (auto& entry : m_DisplayConnection)
        entry.second->present();
}

void DisplayManager::presentAllButMain()
{
    for (auto& entry : m_DisplayConnection)
        if (entry.second.get() != m_MainDisplay)
            entry.second->present();
}

void DisplayManager::screenDidConnect(HostScreen* screen)
{
    // The new connection has no window or surface until EnsureDisplaySurface is called for it.
    registerScreen(screen);
    updateDisplayListInQuarn();
}

void DisplayManager::screenDidDisconnect(HostScreen* screen)
{
    auto it = m_DisplayConnection.find(screen);
    if (it != m_DisplayConnection.end())
    {
        // The cameras must let go of the engine buffers before erase runs the connection's
        // destructor, which destroys them. A systemFB of 0 means no surface was built.
        DisplayConnection* connection = it->second.get();
        if (connection->surface.systemFB != 0)
            GetShellEngine().DetachCamerasFromBuffers(connection->surface.quarnColorBuffer,
                                                      connection->surface.quarnDepthBuffer);
        // The map owns the connection, so this plain pointer has to be cleared before the erase.
        if (connection == m_MainDisplay)
            m_MainDisplay = nullptr;
        m_DisplayConnection.erase(it);
    }
    updateDisplayListInQuarn();
}

// ----- The managed display API

bool IsDisplayAvailable(HostScreen* screen)
{
    return DisplayManager::Instance()->displayAvailable(screen);
}

void EnsureDisplaySurface(DisplayConnection* connection)
{
    // recreateSurface reads the view's layer, so the view has to exist first.
    if (connection->view == nullptr)
        connection->createView(true);
    if (connection->surface.systemFB == 0)
    {
        IShellEngine& engine = GetShellEngine();
        RenderingSurfaceParams p;
        p.msaaSampleCount = 0;
        // -1 makes the target follow the system size, so rendering starts at the screen's own
        // resolution.
        p.renderW = -1;
        p.renderH = -1;
        p.use32bitColor = engine.UseDisplayBuffer32Bit();
        p.use24bitDepth = engine.UseDepthBuffer24Bit();
        p.useCVTextureCache = false;
        connection->recreateSurface(p);

        DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
        // Building the depth buffer called BindDefaultFramebuffer, which pointed the engine at
        // this display. The main display's context and framebuffer are put back so that later
        // rendering goes there.
        if (main != nullptr && main->surface.context != nullptr)
        {
            HostGLContext::SetCurrentContext(main->surface.context);
            BindDefaultFramebuffer(&main->surface);
        }
    }
}

void GetDisplaySystemExtents(HostScreen* screen, int* width, int* height)
{
    DisplayConnection* connection = DisplayManager::Instance()->display(screen);
    // An unknown screen leaves both outputs untouched, so the caller must give them values
    // beforehand.
    if (connection == nullptr)
        return;
    EnsureDisplaySurface(connection);
    *width = (int)connection->surface.systemW;
    *height = (int)connection->surface.systemH;
}

void GetDisplayRenderingBuffers(HostScreen* screen, RenderSurfaceBase** color, RenderSurfaceBase** depth)
{
    DisplayConnection* connection = DisplayManager::Instance()->display(screen);
    if (connection == nullptr)
        return;
    EnsureDisplaySurface(connection);
    // Either output may be null when the caller wants just the other one.
    if (color != nullptr)
        *color = connection->surface.quarnColorBuffer;
    if (depth != nullptr)
        *depth = connection->surface.quarnDepthBuffer;
}

void SetDisplayRenderingResolution(HostScreen* screen, int width, int height)
{
    DisplayConnection* connection = DisplayManager::Instance()->display(screen);
    if (connection == nullptr)
        return;
    EnsureDisplaySurface(connection);
    // The main screen's resolution goes through its own request function; another display stores
    // the size until its next present.
    if (screen == HostScreen::MainScreen())
        RequestMainScreenResolution(width, height);
    else
        connection->requestRenderingResolution({(float)width, (float)height});
}
