#pragma once

#include <map>
#include <memory>

#include "platform/app/HostGeometry.h"
#include "platform/app/HostView.h"
#include "shell/Classes/Quarn/GlesHelper.h"

class HostGLContext;
class QuarnView;

// The view class whose layer is a GL layer; external displays use it. The main display's view is
// the controller's QuarnView, a subclass.
class GLView : public HostView
{
public:
    explicit GLView(const HostRect& frame) : HostView(frame, HostLayer::kEAGLLayer) {}
};

// One screen's window, view, GL context and rendering surface.
class DisplayConnection
{
public:
    // init: the screen's preferred mode, its mode size as the screen size; no window, view or
    // surface yet.
    explicit DisplayConnection(HostScreen* screen);
    // dealloc: releases the surface (when it has a context), the view and the window.
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    void createView(bool useGLView);
    // Nothing when the connection has a view already.
    void createView(bool useGLView, bool showRightAway);
    void shouldShowWindow(bool show);
    // Makes the context when there is none, in `share`'s group when given.
    void createContext(HostGLContext* share);
    void recreateSurface(const RenderingSurfaceParams& params);
    void present();
    void requestRenderingResolution(HostSize size);

    HostScreen* screen = nullptr;
    HostWindow* window = nullptr;  // owned
    HostView* view = nullptr;      // owned, except the main display's QuarnView (the controller's)
    HostSize screenSize;
    QuarnRenderingSurface surface;
    bool needRecreateSurface = false;
    HostSize requestedRenderingSize{-1.0f, -1.0f};

private:
    void UpdateScreenSize();
    bool m_OwnsView = false;
};

// One connection per screen; follows screens connecting and disconnecting.
class DisplayManager
{
public:
    // Creates the singleton; a second call is a failed assertion.
    static void Initialize();
    // The singleton, created on first use.
    static DisplayManager* Instance();
    // The singleton, or null before its creation.
    static DisplayManager* InstanceIfCreated();
    // Tests: drops the singleton and its connections.
    static void DestroyForTesting();

    void registerScreen(HostScreen* screen);
    int displayCount() const { return (int)m_DisplayConnection.size(); }
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    // Null for an unknown screen.
    DisplayConnection* display(HostScreen* screen) const;
    bool displayAvailable(HostScreen* screen) const { return display(screen) != nullptr; }
    void updateDisplayListInQuarn();
    void presentAll();
    void presentAllButMain();
    void screenDidConnect(HostScreen* screen);
    void screenDidDisconnect(HostScreen* screen);

private:
    DisplayManager();
    ~DisplayManager();

    std::map<HostScreen*, std::unique_ptr<DisplayConnection>> m_DisplayConnection;
    DisplayConnection* m_MainDisplay = nullptr;
    int m_ConnectObserver = 0;
    int m_DisconnectObserver = 0;
};

// The platform's screen notifications (the object is the screen).
extern const char* const kHostScreenDidConnectNotification;
extern const char* const kHostScreenDidDisconnectNotification;

// Functions for the managed display API.
bool IsDisplayAvailable(HostScreen* screen);
void EnsureDisplaySurface(DisplayConnection* connection);
void GetDisplaySystemExtents(HostScreen* screen, int* width, int* height);
void GetDisplayRenderingBuffers(HostScreen* screen, RenderSurfaceBase** color, RenderSurfaceBase** depth);
void SetDisplayRenderingResolution(HostScreen* screen, int width, int height);
