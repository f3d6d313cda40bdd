#pragma once

#include <cstddef>

// Defined where this build readies a start-up heap (below, ReleaseStartupHeap): glibc's own
// allocator, not a sanitizer's, which has its own rules.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#if defined(__has_feature)
#if !__has_feature(address_sanitizer) && !__has_feature(thread_sanitizer) && !__has_feature(memory_sanitizer)
#define QUARN_STARTUP_HEAP 1
#endif
#else
#define QUARN_STARTUP_HEAP 1
#endif
#endif

struct SDL_Window;

// The host's one connection to SDL: video initialisation, the GL attributes every context shares
// (OpenGL ES 2.0 through EGL, RGB888 window surface) and the platform window of the main screen,
// created hidden: in a window at the screen's pixel size fitted to the desktop (InitialWindowSize),
// resizable, with the picture letterboxed into it (FitPicture). Headless the window has the screen's
// size in points and is an EGL pbuffer the host makes itself, without SDL (which is then never
// opened), unless SDL is told to choose its own EGL (SDL_VIDEO_EGL_DRIVER or SDL_HINT_EGL_DEVICE
// in the environment): then it is SDL's offscreen window.
namespace HostPlatform
{
// Initialises once; later calls return the first result. False when SDL or the window cannot be
// created (the reason is printed to standard error).
bool Initialize(bool headless);
bool IsInitialized();
bool IsHeadless();
// The main window (SDL's, made by Initialize); null before it or when Initialize failed, and always
// null headless without SDL.
SDL_Window* MainWindow();
// Whether the main window (SDL's, or headless the host's pbuffer) has been made.
bool MainWindowMade();
// The main window's size in screen units and its drawable's in pixels (all 0 without a window).
void MainWindowSize(int& width, int& height, int& drawableWidth, int& drawableHeight);
// Whether anything in the process has called into SDL (in a window, always): its events are read
// only then.
bool UsesSDL();

// Headless without SDL, the loading thread looks up EGL's entry points, then waits with the GL
// driver's load until StartDriverLoad or the first context's join, whichever comes first. The
// driver's libraries hold the dynamic linker's lock for their whole load (30 to 40 ms), and every
// thread the managed runtime makes at its start waits for that lock: started first, the runtime
// is up in about 10 ms, and the main thread spends the driver's load on the engine's device-free
// start (HostGLContext::FirstContextMadeBeside). Nothing in a window, before Initialize, or after
// the first call.
void StartDriverLoad();
// Whether the loading thread is loading the driver (StartDriverLoad opened its gate) and has not
// been joined yet: the main thread's first context waits for it. Main thread.
bool DriverLoadingBeside();
// Headless without SDL, Initialize has a thread of its own take a block of heap (28 MiB, from the
// heap's top) and touch its pages while the runtime starts and the driver loads (nothing in a
// window, under an address-space limit below 4 GiB, or without glibc's allocator). The loading
// thread gives the block back before it makes the first context, or ReleaseStartupHeap does at
// the first context's join, so that what the context, the device, the title and the first frame
// allocate, large blocks among it, finds the block's pages there. ReleaseStartupHeap returns how
// many bytes it gave back (0 when nothing was readied, when the loading thread gave it back, or
// after the first call). EndStartupHeap, after the first presented frame, gives it back if that
// has not happened and returns the heap's unused pages to the system. Taking the block leaves
// glibc's mapping threshold fixed at its starting 128 KiB, and the heap's trim threshold and
// growth room at 4 MiB and 256 KiB. Main thread.
size_t ReleaseStartupHeap();
void EndStartupHeap();

// The main window's GL contexts (SDL's, or headless EGL's own). A new context shares its objects
// with `share` when given and leaves the current context as it was; null when it cannot be made
// (the reason printed). MakeGLContextCurrent(nullptr) leaves none current on this thread.
using GLContext = void*;
GLContext CreateGLContext(GLContext share);
void DeleteGLContext(GLContext context);
bool MakeGLContextCurrent(GLContext context);
GLContext CurrentGLContext();
// Keeps the main window's size and place (in screen units) in the home, in
// <preferences>/quarn.window.defaults, for the next run's window (nothing when headless, minimised,
// maximised or full screen).
void SaveMainWindowFrame();
// Shows or hides the main window (nothing when headless).
void ShowMainWindow(bool show);
// The main window's refresh rate in hertz (60 when unknown or headless).
int RefreshRate();

// Where the picture goes in a window: `content` (the game's size, any unit) scaled to fit inside
// an area of areaWidth x areaHeight, centred, its aspect ratio kept; the bars beside or above it
// stay black. Origin top left, in the area's units.
struct PictureRect
{
    int x = 0, y = 0, width = 0, height = 0;
};
PictureRect FitPicture(int areaWidth, int areaHeight, float contentWidth, float contentHeight);
// A frame of frameWidth x frameHeight pixels drawn into `picture` (drawable pixels) is copied pixel
// for pixel (sampled nearest, so it stays sharp) when the picture has the frame's size, and
// filtered linearly when it is scaled.
bool PicturePixelForPixel(const PictureRect& picture, int frameWidth, int frameHeight);
// A point of the window (screen units, as the mouse and finger events give it; the window is
// windowWidth x windowHeight) in the content's units, through the picture as it is presented: the
// FitPicture of the drawable (drawableWidth x drawableHeight pixels, larger than the window on a
// high-density display), so a touch lands on what is shown there, whatever the display's density.
void WindowPointToContent(float windowX, float windowY, int windowWidth, int windowHeight, int drawableWidth,
                          int drawableHeight, float contentWidth, float contentHeight, float& x, float& y);

// The window's size in screen units for a game of pixelWidth x pixelHeight on a desktop whose usable
// area is usableWidth x usableHeight: the game's own pixel size, made smaller (never larger) until
// it fits in 90 % of the usable height and width.
void InitialWindowSize(int pixelWidth, int pixelHeight, int usableWidth, int usableHeight, int& width, int& height);

// The smallest window worth playing in for a game of pixelWidth x pixelHeight: the picture scaled
// down (its shape kept) until its shorter side is 160 pixels, or the picture itself when smaller.
void MinimumWindowSize(int pixelWidth, int pixelHeight, int& width, int& height);

// A remembered window frame {x, y, width, height}: no smaller than minWidth x minHeight, then kept
// on the desktop's usable area (when known): no larger than it, moved inside it.
void RememberedWindowFrame(int frame[4], int minWidth, int minHeight, int usableX, int usableY, int usableWidth,
                           int usableHeight);
}
