/*
 * Each SDL function listed at the bottom becomes a forwarding stub under SDL's own name, so an
 * ordinary SDL call in the host lands here first. A stub's first call asks SDLEntry for the
 * function's address, which asks SDLLibraryHandle for the library, and the very first of these
 * requests opens it. Both results sit in function-local statics, so later calls jump straight to
 * SDL. A library or function that cannot be found ends the process with a message, since a stub
 * has no general way to report failure to its caller.
 */
#include "platform/app/detail/HostSDLLibrary.h"

#include <SDL.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

// Each SDL function the host calls is defined here with SDL's own declaration (a mismatch does not
// compile) and goes on to the library's, found on its first call. SDL's own calls between its
// functions never come back here: they are internal to the library.
namespace
{
// Goes from false to true once and is not reset, as the library is not closed again. It is
// separate from the handle so that it can be read without triggering the open.
std::atomic<bool> g_SDLLoaded{false};

// The static's initialiser runs once even when several threads make their first SDL call together;
// the others wait for it. The failure path aborts, so callers get a usable handle and need no null
// check.
void* SDLLibraryHandle()
{
    static void* const handle = [] {
        // RTLD_NOW resolves the library's function references here, so an unresolved one shows up
        // as this open failing, not as a crash in some later call. RTLD_LOCAL keeps SDL's symbols
        // out of the global scope, where the stubs have the same names.
        void* h = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (h == nullptr)
        {
            std::fprintf(stderr, "host: SDL cannot be opened: %s\n", dlerror());
            std::abort();
        }
        // Stored only after dlopen has succeeded; the release pairs with the acquire in IsLoaded,
        // so a thread that reads true also sees the finished open.
        g_SDLLoaded.store(true, std::memory_order_release);
        return h;
    }();
    return handle;
}

void* SDLEntry(const char* name)
{
    // The lookup must go through the library's handle: a search of the global scope could find the
    // stub of the same name, which would then call itself.
    void* entry = dlsym(SDLLibraryHandle(), name);
    if (entry == nullptr)
    {
        std::fprintf(stderr, "host: SDL has no %s\n", name);
        std::abort();
    }
    return entry;
}
}

// Reads the flag alone and does not touch SDLLibraryHandle, because asking must not cause the
// load.
bool HostSDLLibrary::IsLoaded()
{
    return g_SDLLoaded.load(std::memory_order_acquire);
}

// The argument list keeps its parentheses, so "entry args" expands to a call: SDL_Delay(16) looks
// up "SDL_Delay" once, then runs entry(16). The pointer's type is taken from SDL's declaration,
// and returning the call's result is valid for void functions too.
#define QUARN_SDL_ENTRY(Result, name, params, args)                                                     \
    extern "C" Result SDLCALL name params                                                               \
    {                                                                                                   \
        static const auto entry = reinterpret_cast<decltype(&::name)>(SDLEntry(#name));                    \
        return entry args;                                                                              \
    }

// Whichever stub runs first opens the library, even SDL_Quit or SDL_GetError. Code that may run
// without SDL should ask IsLoaded before such a call, or it loads the library merely to shut it
// down.
QUARN_SDL_ENTRY(int, SDL_Init, (Uint32 flags), (flags))
QUARN_SDL_ENTRY(int, SDL_InitSubSystem, (Uint32 flags), (flags))
QUARN_SDL_ENTRY(void, SDL_QuitSubSystem, (Uint32 flags), (flags))
QUARN_SDL_ENTRY(void, SDL_Quit, (void), ())
QUARN_SDL_ENTRY(const char*, SDL_GetError, (void), ())
QUARN_SDL_ENTRY(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
QUARN_SDL_ENTRY(const char*, SDL_GetHint, (const char* name), (name))
QUARN_SDL_ENTRY(void, SDL_Delay, (Uint32 ms), (ms))

QUARN_SDL_ENTRY(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
                (title, x, y, w, h, flags))
QUARN_SDL_ENTRY(Uint32, SDL_GetWindowID, (SDL_Window * window), (window))
QUARN_SDL_ENTRY(Uint32, SDL_GetWindowFlags, (SDL_Window * window), (window))
QUARN_SDL_ENTRY(void, SDL_GetWindowPosition, (SDL_Window * window, int* x, int* y), (window, x, y))
QUARN_SDL_ENTRY(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))
QUARN_SDL_ENTRY(int, SDL_GetWindowDisplayIndex, (SDL_Window * window), (window))
QUARN_SDL_ENTRY(void, SDL_SetWindowMinimumSize, (SDL_Window * window, int min_w, int min_h), (window, min_w, min_h))
QUARN_SDL_ENTRY(void, SDL_ShowWindow, (SDL_Window * window), (window))
QUARN_SDL_ENTRY(void, SDL_HideWindow, (SDL_Window * window), (window))
QUARN_SDL_ENTRY(int, SDL_GetCurrentDisplayMode, (int displayIndex, SDL_DisplayMode* mode), (displayIndex, mode))
QUARN_SDL_ENTRY(int, SDL_GetDisplayUsableBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect))
QUARN_SDL_ENTRY(void, SDL_DisableScreenSaver, (void), ())
QUARN_SDL_ENTRY(void, SDL_EnableScreenSaver, (void), ())

QUARN_SDL_ENTRY(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value))
QUARN_SDL_ENTRY(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window))
QUARN_SDL_ENTRY(void, SDL_GL_DeleteContext, (SDL_GLContext context), (context))
QUARN_SDL_ENTRY(SDL_GLContext, SDL_GL_GetCurrentContext, (void), ())
QUARN_SDL_ENTRY(int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context), (window, context))
QUARN_SDL_ENTRY(void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h))
QUARN_SDL_ENTRY(int, SDL_GL_SetSwapInterval, (int interval), (interval))
QUARN_SDL_ENTRY(void, SDL_GL_SwapWindow, (SDL_Window * window), (window))

QUARN_SDL_ENTRY(int, SDL_PollEvent, (SDL_Event * event), (event))
QUARN_SDL_ENTRY(int, SDL_PushEvent, (SDL_Event * event), (event))
QUARN_SDL_ENTRY(const char*, SDL_GetKeyName, (SDL_Keycode key), (key))
QUARN_SDL_ENTRY(void, SDL_StartTextInput, (void), ())
QUARN_SDL_ENTRY(void, SDL_StopTextInput, (void), ())

QUARN_SDL_ENTRY(SDL_AudioDeviceID, SDL_OpenAudioDevice,
                (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                 int allowed_changes),
                (device, iscapture, desired, obtained, allowed_changes))
QUARN_SDL_ENTRY(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on))
QUARN_SDL_ENTRY(int, SDL_QueueAudio, (SDL_AudioDeviceID dev, const void* data, Uint32 len), (dev, data, len))
QUARN_SDL_ENTRY(Uint32, SDL_GetQueuedAudioSize, (SDL_AudioDeviceID dev), (dev))
QUARN_SDL_ENTRY(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev))

QUARN_SDL_ENTRY(int, SDL_NumJoysticks, (void), ())
QUARN_SDL_ENTRY(SDL_bool, SDL_IsGameController, (int joystick_index), (joystick_index))
QUARN_SDL_ENTRY(SDL_GameController*, SDL_GameControllerOpen, (int joystick_index), (joystick_index))
QUARN_SDL_ENTRY(void, SDL_GameControllerClose, (SDL_GameController * gamecontroller), (gamecontroller))
QUARN_SDL_ENTRY(void, SDL_GameControllerUpdate, (void), ())
QUARN_SDL_ENTRY(Sint16, SDL_GameControllerGetAxis, (SDL_GameController * gamecontroller, SDL_GameControllerAxis axis),
                (gamecontroller, axis))
QUARN_SDL_ENTRY(Uint8, SDL_GameControllerGetButton,
                (SDL_GameController * gamecontroller, SDL_GameControllerButton button), (gamecontroller, button))
#undef QUARN_SDL_ENTRY
