#include "platform/app/detail/HostPlatform.h"

#include <SDL.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <GLES2/gl2.h>

#include <sys/resource.h>
#include <unistd.h>

#if defined(QUARN_STARTUP_HEAP)
#include <malloc.h>
#endif

#include "platform/host/HostUserDefaults.h"
#include "platform/app/HostProcess.h"
#include "platform/app/HostView.h"
#include "platform/app/detail/HostSDLLibrary.h"

namespace
{
bool g_Tried = false;
bool g_Initialized = false;
bool g_Headless = false;
SDL_Window* g_Window = nullptr;

// Headless without SDL, the window's pbuffer is made on g_DriverLoader once the GL driver has loaded,
// from the size kept here, and is the main thread's when a context first needs it (the join).
struct PendingWindow
{
    bool pending = false;
    int width = 0, height = 0;
};
PendingWindow g_Pending;
std::thread g_DriverLoader;

// The loading thread waits here before it loads the driver (StartDriverLoad, or the join, opens it).
struct DriverGate
{
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};
DriverGate g_Gate;
bool g_LoadStartedByRuntime = false;  // main thread: StartDriverLoad opened the gate

void OpenDriverGate()
{
    {
        std::lock_guard<std::mutex> lock(g_Gate.mutex);
        if (g_Gate.open)
            return;
        g_Gate.open = true;
    }
    g_Gate.opened.notify_all();
}

void WaitForDriverGate()
{
    std::unique_lock<std::mutex> lock(g_Gate.mutex);
    g_Gate.opened.wait(lock, [] { return g_Gate.open; });
}

// Headless, the host draws through EGL alone unless SDL is told to choose its own EGL: the display
// the driver's loading thread initialised, a configuration of the window's RGB888, and a pbuffer of
// the window's size that the contexts are current with, as SDL's offscreen window would be. SDL is
// never opened then (HostSDLLibrary.h).
struct DirectEGL
{
    bool active = false;
    // The display, configuration, pbuffer and first context are made by the loading thread and
    // read only after the join (CreatePendingWindow); the failure, if any, is printed then.
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext firstContext = EGL_NO_CONTEXT;  // made without objects, current on no thread; handed out once
    std::string surfaceError;
};
DirectEGL g_EGL;

bool CreateHeadlessSurface();

// Headless, the start-up's heap: a thread of its own takes kStartupHeapBytes from the heap's top
// as one block and touches its pages while the runtime starts and the driver loads. The loading
// thread gives it back just before it makes the first context (or the main thread does at the
// join, ReleaseStartupHeap). glibc takes a block from free room in the heap before it maps one of
// its own, whatever its size: the context, and after the join the device, the title and the first
// frame (the driver's storage for the layer's renderbuffers and the atlases, the engine's copies
// of their pixels, the shader compiler's first use) then take the block's pages instead of
// faulting fresh ones in, some 3 us each. (It is touched page by page: on this kind of machine a
// huge page's fault costs more than its 512 small ones.) A small block held above it (the
// cap) keeps it from joining the heap's top until the first frame has been presented; then the
// heap's unused pages go back to the system. Taking the block fixes glibc's mapping threshold at
// its starting 128 KiB (a large block stays a mapping of its own and goes back to the system when
// freed, instead of the threshold rising to the largest one freed so far), and its trim threshold
// and growth room at 4 MiB and 256 KiB.
std::thread g_HeapReadier;
bool g_StartupHeapStarted = false;     // main thread
bool g_StartupHeapReleased = false;    // main thread
bool g_StartupHeapEnded = false;       // main thread
void* g_StartupHeapBlock = nullptr;     // the readier's until its join
size_t g_StartupHeapBlockBytes = 0;     // the readier's until its join
void* g_StartupHeapCap = nullptr;       // the readier's until its join

#if defined(QUARN_STARTUP_HEAP)
constexpr size_t kStartupHeapBytes = (size_t)28 << 20;
constexpr size_t kStartupCapBytes = 4096;
// glibc's own starting mapping threshold, kept from the block's taking on.
constexpr int kUsualMapThreshold = 128 * 1024;
// Unused bytes the heap keeps at its top before it gives any back, and the room it adds at a
// growth: a frame's churn at the top up to their difference takes no system call.
constexpr int kKeptTopBytes = 4 << 20;
constexpr int kTopPadBytes = 256 * 1024;

void ReadyStartupHeap()
{
    // The block comes from the heap, not from a mapping of its own, only if the threshold is above
    // it while it is taken.
    mallopt(M_MMAP_THRESHOLD, (int)kStartupHeapBytes + kUsualMapThreshold);
    void* block = std::malloc(kStartupHeapBytes);
    // Held above the block until the first frame has been presented: given back, the block never
    // joins the heap's top (which would return it to the system at once).
    void* cap = block != nullptr ? std::malloc(kStartupCapBytes) : nullptr;
    mallopt(M_MMAP_THRESHOLD, kUsualMapThreshold);
    // Fixing the threshold also fixes the trim threshold, at its starting 128 KiB, no more than the
    // room glibc adds at each growth of the heap: a frame that takes a few of the driver's 64 KiB
    // blocks from the heap's top and gives them back (the rasteriser's bins of a busy scene) then
    // grew the heap at its last block and shrank it again at each free, four system calls and fresh
    // page faults every frame. With more kept at the top than is added, a frame's blocks come and
    // go within it. The rasteriser takes some 19 such blocks a frame on the bench scene (1.2 MiB,
    // all given back when the next frame's clear starts its scene); where they land depends on
    // the heap's layout, and with 512 KiB kept some runs grew and shrank the heap four times a
    // frame again (over 2,000 system calls in 700 frames, against some 40), so 4 MiB are kept.
    mallopt(M_TRIM_THRESHOLD, kKeptTopBytes);
    mallopt(M_TOP_PAD, kTopPadBytes);
    if (block == nullptr || cap == nullptr)
    {
        std::free(cap);
        std::free(block);
        return;
    }
    const long pageSize = sysconf(_SC_PAGESIZE);
    const size_t page = pageSize > 0 ? (size_t)pageSize : 4096;
    volatile char* bytes = static_cast<volatile char*>(block);
    for (size_t at = 0; at < kStartupHeapBytes; at += page)
        bytes[at] = 0;
    g_StartupHeapBlock = block;
    g_StartupHeapBlockBytes = kStartupHeapBytes;
    g_StartupHeapCap = cap;
}
#endif

void StartStartupHeap()
{
#if defined(QUARN_STARTUP_HEAP)
    if (g_StartupHeapStarted)
        return;
    g_StartupHeapStarted = true;
    g_HeapReadier = std::thread(ReadyStartupHeap);
#endif
}

// The readier's join and the block's release, from the main thread or the loading thread.
std::mutex g_StartupHeapMutex;

void JoinHeapReadierLocked()
{
    if (g_HeapReadier.joinable())
        g_HeapReadier.join();
}

void JoinHeapReadier()
{
    std::lock_guard<std::mutex> lock(g_StartupHeapMutex);
    JoinHeapReadierLocked();
}

// Gives the readied block back to the heap, so that what follows takes its pages (once; 0 when
// nothing was readied or it has been given back).
size_t GiveBackStartupHeapBlock()
{
    std::lock_guard<std::mutex> lock(g_StartupHeapMutex);
    JoinHeapReadierLocked();
    if (g_StartupHeapBlock == nullptr)
        return 0;
    std::free(g_StartupHeapBlock);
    g_StartupHeapBlock = nullptr;
    return g_StartupHeapBlockBytes;
}

constexpr rlim_t kFirstContextAddressSpace = (rlim_t)4 << 30;

bool AddressSpaceBelow(rlim_t bytes)
{
    rlimit space{};
    return getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY && space.rlim_cur < bytes;
}

// SDL's offscreen driver opens the first EGL device whose display initialises (of at most eight,
// in the order EGL lists them). Initialising that same display here loads the GL driver (its
// libraries' relocation and the screen's set-up, most of a headless start's time before the
// first frame) off the main thread; SDL's own initialisation of the display then finds it done.
void LoadOffscreenDriver()
{
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    auto platformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (queryDevices == nullptr || platformDisplay == nullptr)
        return;
    WaitForDriverGate();
    EGLDeviceEXT devices[8];
    EGLint count = 0;
    if (queryDevices(8, devices, &count) != EGL_TRUE)
        return;
    for (EGLint i = 0; i < count; ++i)
    {
        const EGLDisplay display = platformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
        if (display == EGL_NO_DISPLAY)
            continue;
        if (eglInitialize(display, nullptr, nullptr) == EGL_TRUE)
        {
            g_EGL.display = display;
            break;
        }
        eglTerminate(display);
    }
    if (g_EGL.display == EGL_NO_DISPLAY || !CreateHeadlessSurface())
        return;
    // The window's first context (the main display's, sharing with none) is made here too, and made
    // current once with the pbuffer so the driver sets up its drawable; it is left current on no
    // thread for the main thread to take after the join. The software driver's context reserves
    // over 2 GiB of address space: under a tighter limit it is left to the main thread's ask, so a
    // run that ends before it launches (a bad switch or input file) never needs it.
    if (AddressSpaceBelow(kFirstContextAddressSpace))
        return;
    // The context's own allocations, and the main thread's from here on, take the readied heap.
    GiveBackStartupHeapBlock();
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    const EGLContext context = eglCreateContext(g_EGL.display, g_EGL.config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT)
        return;
    if (eglMakeCurrent(g_EGL.display, g_EGL.surface, g_EGL.surface, context) != EGL_TRUE)
    {
        eglDestroyContext(g_EGL.display, context);
        return;
    }
    // One clear of the pbuffer, waited for: the software rasteriser's first scene of a context
    // costs about 5 ms more than later ones (its threads' and bins' first use), which the first
    // presented frame would otherwise wait for. No object is made; nothing reads the pbuffer's
    // pixels (the layers draw into renderbuffers).
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    eglMakeCurrent(g_EGL.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    g_EGL.firstContext = context;
}

void JoinDriverLoader()
{
    if (g_DriverLoader.joinable())
    {
        OpenDriverGate();
        g_DriverLoader.join();
    }
    JoinHeapReadier();
}

// A run may end before anything asks for the window (a failed start-up step calls exit). exit
// calls the ending thread's thread_local destructors before any atexit handler or static
// destructor, so this one lets the driver finish loading before any of the process is taken down.
struct DriverLoaderJoin
{
    bool armed = false;
    ~DriverLoaderJoin()
    {
        if (armed)
            JoinDriverLoader();
    }
};
thread_local DriverLoaderJoin t_JoinAtExit;

// Where SDL would be told to look elsewhere (another EGL library or device), it is left to it.
// (Read from the environment: asking SDL for its hint would open it.)
bool SDLChoosesItsOwnEGL()
{
    return std::getenv("SDL_VIDEO_EGL_DRIVER") != nullptr || std::getenv("SDL_HINT_EGL_DEVICE") != nullptr;
}

// The headless window without SDL: the pbuffer every context is current with (on the loading
// thread; a failure's text waits in g_EGL.surfaceError for the main thread).
bool CreateHeadlessSurface()
{
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                             EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig configs[64];
    EGLint count = 0;
    if (eglChooseConfig(g_EGL.display, wanted, configs, 64, &count) != EGL_TRUE || count <= 0)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "no EGL configuration for OpenGL ES 2 (error 0x%x)", eglGetError());
        g_EGL.surfaceError = text;
        return false;
    }
    // The window asks for no alpha, depth or stencil (what the contexts draw into is the layers'
    // renderbuffers): the first configuration that has exactly that, else the nearest EGL lists.
    g_EGL.config = configs[0];
    for (EGLint i = 0; i < count; ++i)
    {
        EGLint alpha = 0, depth = 0, stencil = 0;
        eglGetConfigAttrib(g_EGL.display, configs[i], EGL_ALPHA_SIZE, &alpha);
        eglGetConfigAttrib(g_EGL.display, configs[i], EGL_DEPTH_SIZE, &depth);
        eglGetConfigAttrib(g_EGL.display, configs[i], EGL_STENCIL_SIZE, &stencil);
        if (alpha == 0 && depth == 0 && stencil == 0)
        {
            g_EGL.config = configs[i];
            break;
        }
    }
    const EGLint size[] = {EGL_WIDTH, g_Pending.width, EGL_HEIGHT, g_Pending.height, EGL_NONE};
    g_EGL.surface = eglCreatePbufferSurface(g_EGL.display, g_EGL.config, size);
    if (g_EGL.surface == EGL_NO_SURFACE)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "no %d x %d pbuffer (error 0x%x)", g_Pending.width, g_Pending.height,
                      eglGetError());
        g_EGL.surfaceError = text;
        return false;
    }
    return true;
}

// SDL's window is made by Initialize; only the headless pbuffer waits for its first user.
bool CreatePendingWindow()
{
    if (!g_Pending.pending)
        return !g_EGL.active || g_EGL.surface != EGL_NO_SURFACE;
    g_Pending.pending = false;
    JoinDriverLoader();
    // From here the main thread allocates for the device, the title and the first frame.
    HostPlatform::ReleaseStartupHeap();
    if (g_EGL.surface != EGL_NO_SURFACE)
    {
        eglBindAPI(EGL_OPENGL_ES_API);  // per thread: the loading thread's choice is its own
        return true;
    }
    std::fprintf(stderr, "host: window creation failed: %s\n",
                 g_EGL.display == EGL_NO_DISPLAY ? "no EGL device's display could be initialised"
                                                 : g_EGL.surfaceError.c_str());
    g_Initialized = false;
    return false;
}

// The window's last frame lives in a small store of the host's own beside the game's preferences,
// so the game's store keeps only what the game writes.
const char* const kWindowKeys[4] = {"HostWindowX", "HostWindowY", "HostWindowWidth", "HostWindowHeight"};

std::string WindowStorePath()
{
    return HostUserDefaults::GetPreferencesFolder() + "/quarn.window.defaults";
}

bool LoadWindowFrame(int frame[4])
{
    const HostUserDefaults store(WindowStorePath());
    for (int i = 0; i < 4; ++i)
    {
        HostUserDefaults::Value v;
        if (!store.Get(kWindowKeys[i], &v) || v.kind != HostUserDefaults::Value::kNumber || v.typeCode != 'i' ||
            v.integer < -1000000 || v.integer > 1000000)
            return false;
        frame[i] = (int)v.integer;
    }
    return frame[2] > 0 && frame[3] > 0;
}
}

size_t HostPlatform::ReleaseStartupHeap()
{
    if (!g_StartupHeapStarted || g_StartupHeapReleased)
        return 0;
    g_StartupHeapReleased = true;
    return GiveBackStartupHeapBlock();
}

void HostPlatform::EndStartupHeap()
{
    if (!g_StartupHeapStarted || g_StartupHeapEnded)
        return;
    g_StartupHeapEnded = true;
    ReleaseStartupHeap();
    if (g_StartupHeapCap == nullptr)
        return;
    std::free(g_StartupHeapCap);
    g_StartupHeapCap = nullptr;
#if defined(QUARN_STARTUP_HEAP)
    // What the first frame left unused goes back to the system.
    malloc_trim(0);
#endif
}

void HostPlatform::StartDriverLoad()
{
    if (!g_DriverLoader.joinable() || g_LoadStartedByRuntime)
        return;
    g_LoadStartedByRuntime = true;
    OpenDriverGate();
}

bool HostPlatform::DriverLoadingBeside()
{
    return g_LoadStartedByRuntime && g_DriverLoader.joinable();
}

bool HostPlatform::Initialize(bool headless)
{
    if (g_Tried)
        return g_Initialized;
    g_Tried = true;
    g_Headless = headless;

    const HostRect bounds = HostScreen::MainScreen()->Bounds();
    int width = (int)bounds.size.width, height = (int)bounds.size.height;
    if (headless && !SDLChoosesItsOwnEGL())
    {
        // The window's pbuffer waits for its first user (MainWindow); the driver loads meanwhile.
        g_EGL.active = true;
        g_Pending.pending = true;
        g_Pending.width = width;
        g_Pending.height = height;
        g_DriverLoader = std::thread(LoadOffscreenDriver);
        // Under a tight address-space limit the first context is the main thread's ask, as is the heap.
        if (!AddressSpaceBelow(kFirstContextAddressSpace))
            StartStartupHeap();
        t_JoinAtExit.armed = true;
        g_Initialized = true;
        return true;
    }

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

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    int minWidth = 0, minHeight = 0;  // in a window: no resizing below MinimumWindowSize
    int x = (int)SDL_WINDOWPOS_CENTERED, y = (int)SDL_WINDOWPOS_CENTERED;
    if (!headless)
    {
        // The game's own pixels (points times the screen's scale), fitted to the desktop; the
        // player may resize the window, the picture keeps its shape (FitPicture).
        const float scale = HostScreen::MainScreen()->Scale() > 0.0f ? HostScreen::MainScreen()->Scale() : 1.0f;
        const int pixelWidth = (int)std::lround(bounds.size.width * scale);
        const int pixelHeight = (int)std::lround(bounds.size.height * scale);
        SDL_Rect usable = {0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
            usable = SDL_Rect{0, 0, 0, 0};
        InitialWindowSize(pixelWidth, pixelHeight, usable.w, usable.h, width, height);
        MinimumWindowSize(pixelWidth, pixelHeight, minWidth, minHeight);
        // A desktop too small for even that keeps the window that fits it.
        minWidth = std::min(minWidth, width);
        minHeight = std::min(minHeight, height);
        flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        // The last run's size and place, when the home remembers them, kept on the current desktop.
        int frame[4];
        if (LoadWindowFrame(frame))
        {
            RememberedWindowFrame(frame, minWidth, minHeight, usable.x, usable.y, usable.w, usable.h);
            x = frame[0];
            y = frame[1];
            width = frame[2];
            height = frame[3];
        }
    }
    // "Quarn", or "Quarn - <scene>" for a scene opened by the gallery (./play --scene NAME).
    const std::string& scene = HostProcessInfo::Options().windowTitle;
    const std::string title = scene.empty() ? std::string("Quarn") : "Quarn - " + scene;
    g_Window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (g_Window == nullptr)
    {
        std::fprintf(stderr, "host: window creation failed: %s\n", SDL_GetError());
        SDL_Quit();
        return false;
    }
    if (minWidth > 0 && minHeight > 0)
        SDL_SetWindowMinimumSize(g_Window, minWidth, minHeight);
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

bool HostPlatform::UsesSDL()
{
    return HostSDLLibrary::IsLoaded();
}

bool HostPlatform::MainWindowMade()
{
    return g_EGL.active ? g_EGL.surface != EGL_NO_SURFACE : g_Window != nullptr;
}

void HostPlatform::MainWindowSize(int& width, int& height, int& drawableWidth, int& drawableHeight)
{
    width = height = drawableWidth = drawableHeight = 0;
    if (g_EGL.active)
    {
        // The pbuffer's pixels are the window's units.
        width = drawableWidth = g_Pending.width;
        height = drawableHeight = g_Pending.height;
        return;
    }
    if (SDL_Window* window = MainWindow())
    {
        SDL_GetWindowSize(window, &width, &height);
        SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    }
}

HostPlatform::GLContext HostPlatform::CreateGLContext(GLContext share)
{
    if (!CreatePendingWindow())
        return nullptr;
    if (g_EGL.active)
    {
        if (share == nullptr && g_EGL.firstContext != EGL_NO_CONTEXT)
        {
            const EGLContext first = g_EGL.firstContext;
            g_EGL.firstContext = EGL_NO_CONTEXT;
            return first;
        }
        const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        const EGLContext context = eglCreateContext(g_EGL.display, g_EGL.config,
                                                    share != nullptr ? (EGLContext)share : EGL_NO_CONTEXT, attributes);
        if (context == EGL_NO_CONTEXT)
        {
            std::fprintf(stderr, "host: GL context creation failed: EGL error 0x%x\n", eglGetError());
            return nullptr;
        }
        return context;
    }
    SDL_Window* window = g_Window;
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    if (share != nullptr)
    {
        SDL_GL_MakeCurrent(window, (SDL_GLContext)share);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (context == nullptr)
        std::fprintf(stderr, "host: GL context creation failed: %s\n", SDL_GetError());
    // Creation makes the new context current; the record of the current context stays the caller's.
    SDL_GL_MakeCurrent(window, previous);
    return context;
}

void HostPlatform::DeleteGLContext(GLContext context)
{
    if (context == nullptr)
        return;
    if (g_EGL.active)
        eglDestroyContext(g_EGL.display, (EGLContext)context);
    else
        SDL_GL_DeleteContext((SDL_GLContext)context);
}

bool HostPlatform::MakeGLContextCurrent(GLContext context)
{
    if (g_EGL.active)
    {
        // Before the window nothing can be current, and the display is the loading thread's.
        if (context == nullptr && g_Pending.pending)
            return true;
        if (!CreatePendingWindow())
            return false;
        if (context == nullptr)
            return eglMakeCurrent(g_EGL.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
        return eglMakeCurrent(g_EGL.display, g_EGL.surface, g_EGL.surface, (EGLContext)context) == EGL_TRUE;
    }
    return SDL_GL_MakeCurrent(MainWindow(), (SDL_GLContext)context) == 0;
}

HostPlatform::GLContext HostPlatform::CurrentGLContext()
{
    if (g_EGL.active)
    {
        const EGLContext context = eglGetCurrentContext();
        return context != EGL_NO_CONTEXT ? context : nullptr;
    }
    return SDL_GL_GetCurrentContext();
}

void HostPlatform::SaveMainWindowFrame()
{
    if (g_Window == nullptr || g_Headless)
        return;
    if ((SDL_GetWindowFlags(g_Window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) != 0)
        return;
    int frame[4] = {0, 0, 0, 0};
    SDL_GetWindowPosition(g_Window, &frame[0], &frame[1]);
    SDL_GetWindowSize(g_Window, &frame[2], &frame[3]);
    if (frame[2] <= 0 || frame[3] <= 0)
        return;
    HostUserDefaults store(WindowStorePath());
    for (int i = 0; i < 4; ++i)
        store.SetInteger(kWindowKeys[i], frame[i]);
    std::string error;
    if (!store.Synchronize(&error))
        std::fprintf(stderr, "host: the window's size and place could not be kept in %s: %s\n",
                     store.GetFilePath().c_str(), error.c_str());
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
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0)
        return 60;
    return mode.refresh_rate;
}

HostPlatform::PictureRect HostPlatform::FitPicture(int areaWidth, int areaHeight, float contentWidth, float contentHeight)
{
    PictureRect r;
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
        r.height = areaHeight;
        r.width = std::min(areaWidth, (int)std::lround((double)areaHeight * contentWidth / contentHeight));
    }
    r.x = (areaWidth - r.width) / 2;
    r.y = (areaHeight - r.height) / 2;
    return r;
}

bool HostPlatform::PicturePixelForPixel(const PictureRect& picture, int frameWidth, int frameHeight)
{
    return picture.width == frameWidth && picture.height == frameHeight;
}

void HostPlatform::WindowPointToContent(float windowX, float windowY, int windowWidth, int windowHeight,
                                        int drawableWidth, int drawableHeight, float contentWidth, float contentHeight,
                                        float& x, float& y)
{
    // Drawable pixels per window unit (1 unless the display is high-density; the window's own size
    // when the drawable is unknown).
    if (drawableWidth <= 0 || drawableHeight <= 0)
    {
        drawableWidth = windowWidth;
        drawableHeight = windowHeight;
    }
    const float sx = windowWidth > 0 ? (float)drawableWidth / (float)windowWidth : 1.0f;
    const float sy = windowHeight > 0 ? (float)drawableHeight / (float)windowHeight : 1.0f;
    const PictureRect picture = FitPicture(drawableWidth, drawableHeight, contentWidth, contentHeight);
    x = picture.width > 0 ? (windowX * sx - (float)picture.x) * contentWidth / (float)picture.width : windowX;
    y = picture.height > 0 ? (windowY * sy - (float)picture.y) * contentHeight / (float)picture.height : windowY;
}

void HostPlatform::InitialWindowSize(int pixelWidth, int pixelHeight, int usableWidth, int usableHeight, int& width,
                                     int& height)
{
    width = std::max(pixelWidth, 1);
    height = std::max(pixelHeight, 1);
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

void HostPlatform::MinimumWindowSize(int pixelWidth, int pixelHeight, int& width, int& height)
{
    constexpr double kShorterSide = 160.0;
    width = std::max(pixelWidth, 1);
    height = std::max(pixelHeight, 1);
    const double factor = kShorterSide / (double)std::min(width, height);
    if (factor < 1.0)
    {
        width = std::max(1, (int)std::lround(width * factor));
        height = std::max(1, (int)std::lround(height * factor));
    }
}

void HostPlatform::RememberedWindowFrame(int frame[4], int minWidth, int minHeight, int usableX, int usableY,
                                         int usableWidth, int usableHeight)
{
    // A window once shrunk to a sliver (1 x 1) would otherwise reopen so for good.
    frame[2] = std::max(frame[2], std::max(minWidth, 1));
    frame[3] = std::max(frame[3], std::max(minHeight, 1));
    if (usableWidth <= 0 || usableHeight <= 0)
        return;
    frame[2] = std::min(frame[2], usableWidth);
    frame[3] = std::min(frame[3], usableHeight);
    frame[0] = std::clamp(frame[0], usableX, usableX + usableWidth - frame[2]);
    frame[1] = std::clamp(frame[1], usableY, usableY + usableHeight - frame[3]);
}
