// Natives of QuarnEngine.Screen: resolution and full-screen requests, size and orientation.
#include "gfx/screen/ScreenManager.h"
#include "scripting/InternalCalls.h"

namespace
{
// Passes the values on unchecked; any limits on size or refresh rate are up to the screen manager.
void Screen_SetResolution(int width, int height, bool fullscreen, int preferredRefreshRate)
{
    GetScreenManager().RequestResolution(width, height, fullscreen, preferredRefreshRate);
}

// Asked of the screen manager on every call; nothing is cached here.
int Screen_get_width()
{
    return GetScreenManager().GetWidth();
}

int Screen_get_height()
{
    return GetScreenManager().GetHeight();
}

// A request only when the state changes.
void Screen_set_fullScreen(bool value)
{
    // Setting true while already full-screen makes no request, so a script may assign the property
    // every frame.
    ScreenManager& screen = GetScreenManager();
    if (screen.IsFullScreen() != value)
        screen.RequestSetFullscreen(value);
}

// The screen manager's own orientation number, passed on without translation, so the managed
// values must match it.
int Screen_get_orientation()
{
    return GetScreenManager().GetScreenOrientation();
}
}

void RegisterScreenBindings()
{
    RegisterInternalCall("QuarnEngine.Screen::SetResolution", &Screen_SetResolution);
    RegisterInternalCall("QuarnEngine.Screen::get_width", &Screen_get_width);
    RegisterInternalCall("QuarnEngine.Screen::get_height", &Screen_get_height);
    RegisterInternalCall("QuarnEngine.Screen::set_fullScreen", &Screen_set_fullScreen);
    RegisterInternalCall("QuarnEngine.Screen::get_orientation", &Screen_get_orientation);
}
