/*
 * Holds resolution and full-screen requests in plain fields, where -1 means nothing is pending,
 * and turns them into at most one SetResolutionImmediate call each time ApplyRequests runs.
 * InitScreenManager builds the single global instance through the installed factory, so
 * SetScreenManagerFactory has to be called before it to have an effect. The orientation functions
 * read settings through the hook table and write them to that instance, doing nothing while it is
 * null. Size changes leave through the same table.
 */
#include "gfx/screen/ScreenManager.h"

namespace
{
ScreenManager* g_ScreenManager = nullptr;
ScreenManagerFactory g_Factory = nullptr;
ScreenManagerHooks g_ScreenHooks;
}

ScreenManager::ScreenManager()
    : m_ResolutionRequestWidth(-1), m_ResolutionRequestHeight(-1), m_FullscreenRequest(-1),
      m_ResolutionRequestRefreshRate(-1), m_Reserved(0), m_Flag(true), m_AllowFocus(true), m_CursorLocked(false),
      m_IsFullscreen(false), m_Width(0), m_Height(0), m_AllowedOrientations(0), m_ScreenOrientation(kPortrait),
      m_RequestedOrientation(kOrientationUnknown)
{
}

void ScreenManager::ApplyRequests()
{
    // A later RequestSetFullscreen overrides only the full-screen part of a queued resolution.
    // RequestResolution(800, 600, true, 60) followed by RequestSetFullscreen(false) ends in one
    // call with 800, 600, false, 60.
    if (m_ResolutionRequestWidth != -1 && m_ResolutionRequestHeight != -1)
    {
        SetResolutionImmediate(m_ResolutionRequestWidth, m_ResolutionRequestHeight, m_FullscreenRequest == 1,
                               m_ResolutionRequestRefreshRate);
        // The request is dropped whatever SetResolutionImmediate returned, so a refused change is
        // not tried again on the next call.
        m_ResolutionRequestWidth = -1;
        m_ResolutionRequestHeight = -1;
        m_FullscreenRequest = -1;
        m_ResolutionRequestRefreshRate = -1;
    }
    else if (m_FullscreenRequest != -1)
    {
        const bool fullscreen = m_FullscreenRequest == 1;
        if (fullscreen != IsFullScreen())
            SetResolutionImmediate(GetWidth(), GetHeight(), fullscreen, 0);
        m_FullscreenRequest = -1;
    }
}

ScreenManager::Resolution ScreenManager::GetCurrentResolution()
{
    Resolution r;
    r.width = GetWidth();
    r.height = GetHeight();
    r.refreshRate = 0;
    return r;
}

void ScreenManager::SetLockCursor(bool lock)
{
    m_CursorLocked = lock;
    SetShowCursor(GetShowCursor());
}

void ScreenManager::SetScreenSize(float width, float height)
{
    m_Width = (int)(width + 0.5f);
    m_Height = (int)(height + 0.5f);
    // The hook runs after both fields are stored, so a callback that asks for the size gets the
    // new one.
    if (GetScreenManagerHooks().screenSizeChanged != nullptr)
        GetScreenManagerHooks().screenSizeChanged(m_Width, m_Height);
}

void ScreenManager::RequestResolution(int width, int height, bool fullscreen, int refreshRate)
{
    m_ResolutionRequestWidth = width;
    m_ResolutionRequestHeight = height;
    m_FullscreenRequest = fullscreen ? 1 : 0;
    m_ResolutionRequestRefreshRate = refreshRate;
}

void ScreenManager::RequestSetFullscreen(bool fullscreen)
{
    m_FullscreenRequest = fullscreen ? 1 : 0;
}

void ScreenManager::SetFocusAllowFlag(bool allow)
{
    m_AllowFocus = allow;
    if (!allow)
        SetWindowFlagA(false);
}

ScreenManager& GetScreenManager()
{
    // Needs a live instance. Code that may run before InitScreenManager or after
    // CleanupScreenManager has to test GetScreenManagerPtr instead.
    return *g_ScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return g_ScreenManager;
}

void SetScreenManagerFactory(ScreenManagerFactory factory)
{
    g_Factory = factory;
}

void InitScreenManager()
{
    // The old instance goes first, so the global pointer is null while the factory or constructor
    // runs.
    CleanupScreenManager();
    g_ScreenManager = g_Factory ? g_Factory() : new ScreenManager();
}

void CleanupScreenManager()
{
    delete g_ScreenManager;
    g_ScreenManager = nullptr;
}

ScreenManagerHooks& GetScreenManagerHooks()
{
    return g_ScreenHooks;
}

void InitAllowedOrientations()
{
    ScreenManager* screen = g_ScreenManager;
    if (!screen)
        return;
    // Settings 0..3 and the mask bit each one controls.
    const int kBits[4] = {1, 2, 8, 4};
    int mask = screen->GetAllowedOrientations();
    for (int i = 0; i < 4; ++i)
    {
        // Without the hook a setting counts as not allowed, which clears its bit.
        const bool allowed = g_ScreenHooks.getAutorotationAllowed && g_ScreenHooks.getAutorotationAllowed(i);
        if (g_ScreenHooks.markAllowedOrientationsChanged)
            g_ScreenHooks.markAllowedOrientationsChanged();
        // Starting from mask 0 with settings 0 and 2 allowed, the mask goes 1, 1, 9, 9. Bits
        // outside these four keep their value.
        mask = allowed ? (mask | kBits[i]) : (mask & ~kBits[i]);
        screen->SetAllowedOrientations(mask);
    }
}

void SetRequestedOrientationFromSetting(int setting)
{
    ScreenManager* screen = g_ScreenManager;
    if (!screen)
        return;
    const int kOrientations[4] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft};
    if (setting >= 0 && setting < 4)
        screen->SetRequestedOrientation(kOrientations[setting]);
}
