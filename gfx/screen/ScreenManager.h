#pragma once

#include "foundation/DynamicArray.h"

// The screen's size, full-screen state, orientation and cursor flags, and the queue of resolution
// and full-screen requests that scripts make; requests take effect at ApplyRequests, a safe point
// of the frame. The platform's screen manager derives from this base and implements the
// resolution change, orientation, sleep timeout and DPI. One global instance (GetScreenManager).

enum ScreenOrientation
{
    kOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
};

class ScreenManager
{
public:
    struct Resolution
    {
        int width;
        int height;
        int refreshRate;
    };
    typedef dynamic_array<Resolution> Resolutions;

    ScreenManager();
    virtual ~ScreenManager() {}

    // Applies a queued resolution request (with its full-screen value), or else a pending
    // full-screen request that differs from the current state; clears what it applied.
    virtual void ApplyRequests();
    virtual bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) { return false; }
    virtual Resolutions GetResolutions() { return Resolutions(); }
    virtual Resolution GetCurrentResolution();
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool) {}
    virtual bool GetWindowFlagA() const { return false; }
    virtual void SetWindowFlagA(bool) {}
    virtual bool GetWindowFlagB() const { return true; }
    virtual void SetWindowFlagB(bool) {}
    virtual int GetSleepTimeout() const { return -1; }
    virtual void SetSleepTimeout(int) {}
    virtual bool GetWindowFlagC() const { return true; }
    virtual void SetWindowFlagC(bool) {}
    // Told once a frame whether the mouse lies on the screen (the player loop's MouseInsideScreen
    // step). Nothing here: a touch screen has no pointer that leaves it.
    virtual void SetMouseInsideScreen(bool) {}
    virtual bool GetLockCursor() const { return m_CursorLocked; }
    // Stores the flag, then re-applies the current cursor visibility.
    virtual void SetLockCursor(bool lock);
    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullScreen() const { return m_IsFullscreen; }
    virtual int GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int orientation) { m_ScreenOrientation = orientation; }
    // Width and height rounded (x + 0.5, truncated).
    virtual void SetScreenSize(float width, float height);

    void RequestResolution(int width, int height, bool fullscreen, int refreshRate);
    void RequestSetFullscreen(bool fullscreen);
    // Stores the flag; false also clears window flag A (the application lost focus).
    void SetFocusAllowFlag(bool allow);
    bool GetFocusAllowFlag() const { return m_AllowFocus; }

    int GetAllowedOrientations() const { return m_AllowedOrientations; }
    void SetAllowedOrientations(int mask) { m_AllowedOrientations = mask; }
    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    void SetRequestedOrientation(int orientation) { m_RequestedOrientation = orientation; }

    int GetRequestedWidth() const { return m_ResolutionRequestWidth; }
    int GetRequestedHeight() const { return m_ResolutionRequestHeight; }
    int GetRequestedFullscreen() const { return m_FullscreenRequest; }
    int GetRequestedRefreshRate() const { return m_ResolutionRequestRefreshRate; }

protected:
    int m_ResolutionRequestWidth;
    int m_ResolutionRequestHeight;
    int m_FullscreenRequest;  // -1 none, 0 or 1
    int m_ResolutionRequestRefreshRate;
    int m_Reserved;
    bool m_Flag;
    bool m_AllowFocus;
    bool m_CursorLocked;
    bool m_IsFullscreen;
    int m_Width;
    int m_Height;
    int m_AllowedOrientations;
    int m_ScreenOrientation;
    int m_RequestedOrientation;
};

// The global instance; null before InitScreenManager and after CleanupScreenManager.
ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();
// Makes the platform's screen manager (from the factory the platform installs; the base class
// when none is installed) the global instance. CleanupScreenManager deletes it.
void InitScreenManager();
void CleanupScreenManager();
typedef ScreenManager* (*ScreenManagerFactory)();
void SetScreenManagerFactory(ScreenManagerFactory factory);

// Services of the player settings and the shell used by the orientation set-up.
struct ScreenManagerHooks
{
    // The autorotation setting of index 0 to 3 (portrait, portrait upside down, landscape right,
    // landscape left).
    bool (*getAutorotationAllowed)(int index) = nullptr;
    // Asks the shell to re-attempt rotation to the device orientation.
    void (*markAllowedOrientationsChanged)() = nullptr;
    // The screen size changed (SetScreenSize): the camera manager's window rectangle follows.
    void (*screenSizeChanged)(int width, int height) = nullptr;
};
ScreenManagerHooks& GetScreenManagerHooks();

// Reads the four autorotation settings and sets or clears the mask bits 1, 2, 8 and 4; after each
// setting is read (before its bit changes) the shell is told to re-attempt rotation.
void InitAllowedOrientations();
// Maps the default-orientation setting (0 portrait, 1 upside down, 2 landscape right, 3 landscape
// left) to the requested orientation 1, 2, 4, 3; other values change nothing.
void SetRequestedOrientationFromSetting(int setting);
