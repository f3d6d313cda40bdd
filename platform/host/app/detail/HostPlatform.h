#pragma once

struct SDL_Window;

// The host's one connection to SDL: video initialisation (the offscreen driver when headless),
// the GL attributes every context shares (OpenGL ES 2.0 through EGL, RGBA8 window surface) and
// the platform window of the main screen, created hidden at the screen's size in points.
namespace HostPlatform
{
// Initialises once; later calls return the first result. False when SDL or the window cannot be
// created (the reason is printed to standard error).
bool Initialize(bool headless);
bool IsInitialized();
bool IsHeadless();
SDL_Window* MainWindow();
// Shows or hides the main window (nothing when headless).
void ShowMainWindow(bool show);
// The main window's refresh rate in hertz (60 when unknown or headless).
int RefreshRate();
}
