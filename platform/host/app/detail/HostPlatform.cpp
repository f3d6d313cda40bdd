/*
 * Brings up SDL video once and keeps the one window and its state in file-wide variables that the
 * other functions read. Until Initialize has succeeded there is no window: MainWindow gives null,
 * showing does nothing and the refresh rate is 60. FitPicture and InitialWindowSize work on their
 * arguments alone, so they can be called without SDL running.
 */
#include "platform/host/app/detail/HostPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/host/app/HostView.h"

namespace
{
// Separate from g_Initialized so that a failed first attempt is remembered: later calls return
// false without trying again, and their headless argument is ignored.
bool g_Tried = false;
bool g_Initialized = false;
bool g_Headless = false;
SDL_Window* g_Window = nullptr;
}

bool HostPlatform::Initialize(bool headless)
{
    if (g_Tried)
        return g_Initialized;
    g_Tried = true;
    g_Headless = headless;

    // The hints have to be set before SDL_Init, which picks the video driver.
    if (headless)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Mouse and touch events stay separate: the host turns each into touches itself.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Keep the desktop's compositor and screen saver alone unless the idle timer says otherwise.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SIGINT and SIGTERM are the application's own (HostApplication::Run), not SDL's quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // GLES through EGL on X11 too.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        std::fprintf(stderr, "host: SDL video initialisation failed: %s\n", SDL_GetError());
        return false;
    }

    // SDL applies these attributes when it creates a window or context, so they must be in place
    // before SDL_CreateWindow below.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    const HostRect bounds = HostScreen::MainScreen()->Bounds();
    // Headless keeps this size in points; on a desktop InitialWindowSize replaces both values.
    int width = (int)bounds.size.width, height = (int)bounds.size.height;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (!headless)
    {
        // The game's own pixels (points times the screen's scale), fitted to the desktop; the
        // player may resize the window, the picture keeps its shape (FitPicture).
        const float scale = HostScreen::MainScreen()->Scale() > 0.0f ? HostScreen::MainScreen()->Scale() : 1.0f;
        const int pixelWidth = (int)std::lround(bounds.size.width * scale);
        const int pixelHeight = (int)std::lround(bounds.size.height * scale);
        SDL_Rect usable = {0, 0, 0, 0};
        // An empty rectangle tells InitialWindowSize that the usable area is unknown, and it then
        // leaves the size unshrunk.
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
            usable = SDL_Rect{0, 0, 0, 0};
        InitialWindowSize(pixelWidth, pixelHeight, usable.w, usable.h, width, height);
        flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    }
    g_Window = SDL_CreateWindow("Quarn", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (g_Window == nullptr)
    {
        std::fprintf(stderr, "host: window creation failed: %s\n", SDL_GetError());
        // Undoes the SDL_Init above, since no later call will try again to use it.
        SDL_Quit();
        return false;
    }
    HostScreen::MainScreen()->SetPlatformWindow(g_Window);
    g_Initialized = true;
    return true;
}

bool HostPlatform::IsInitialized()
{
    return g_Initialized;
}

bool HostPlatform::IsHeadless()
{
    return g_Headless;
}

SDL_Window* HostPlatform::MainWindow()
{
    return g_Window;
}

void HostPlatform::ShowMainWindow(bool show)
{
    if (g_Window == nullptr || g_Headless)
        return;
    if (show)
        SDL_ShowWindow(g_Window);
    else
        SDL_HideWindow(g_Window);
}

int HostPlatform::RefreshRate()
{
    if (g_Window == nullptr || g_Headless)
        return 60;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(g_Window);
    // SDL gives a refresh rate of 0 when it does not know it, so that case falls back to 60 as
    // well.
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0)
        return 60;
    return mode.refresh_rate;
}

HostPlatform::PictureRect HostPlatform::FitPicture(int areaWidth, int areaHeight, float contentWidth, float contentHeight)
{
    PictureRect r;
    // Written as !(x > 0) so that a NaN content size is caught too; x <= 0 would let it through to
    // the divisions.
    if (areaWidth <= 0 || areaHeight <= 0 || !(contentWidth > 0.0f) || !(contentHeight > 0.0f))
    {
        r.width = std::max(areaWidth, 0);
        r.height = std::max(areaHeight, 0);
        return r;
    }
    // The full width when the area is relatively taller than the picture, else the full height.
    if ((double)areaWidth * contentHeight <= (double)areaHeight * contentWidth)
    {
        r.width = areaWidth;
        r.height = std::min(areaHeight, (int)std::lround((double)areaWidth * contentHeight / contentWidth));
    }
    else
    {
        // An area of 1000 x 700 with content 320 x 480 compares 480000 with 224000 and lands here:
        // the height stays 700, the width is 466.67 rounded to 467, and x becomes 533 / 2 = 266.
        r.height = areaHeight;
        r.width = std::min(areaWidth, (int)std::lround((double)areaHeight * contentWidth / contentHeight));
    }
    // Integer division leaves an odd spare pixel on the right or at the bottom.
    r.x = (areaWidth - r.width) / 2;
    r.y = (areaHeight - r.height) / 2;
    return r;
}

void HostPlatform::InitialWindowSize(int pixelWidth, int pixelHeight, int usableWidth, int usableHeight, int& width,
                                     int& height)
{
    // At least 1, because both values are divisors below.
    width = std::max(pixelWidth, 1);
    height = std::max(pixelHeight, 1);
    // Starting at 1 means the window is never enlarged; the tighter of the two limits wins. For
    // 640 x 960 on a usable 1280 x 800, the height gives 720 / 960 = 0.75 and the width 1152 / 640
    // = 1.8, so the result is 480 x 720.
    double factor = 1.0;
    if (usableHeight > 0)
        factor = std::min(factor, 0.9 * usableHeight / height);
    if (usableWidth > 0)
        factor = std::min(factor, 0.9 * usableWidth / width);
    if (factor < 1.0)
    {
        width = std::max(1, (int)std::lround(width * factor));
        height = std::max(1, (int)std::lround(height * factor));
    }
}
