#include "platform/app/HostAudioOutput.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include <SDL.h>
#include <dlfcn.h>

#include "platform/app/HostAssert.h"
#include "platform/audio/AudioLibrary.h"

namespace
{
// SDL reaches ALSA through the sound library libasound, whose own lines ("ALSA lib pcm.c:...")
// go to standard error by default: on a machine without a sound card a run of them at every
// start. They are the library's, not the game's: its error handler, set before SDL opens the
// library, sends them to the home's system log instead (with the lines the library would have
// kept quiet itself: a set handler sees every one). The library is the one SDL loads (the same
// shared object); without it there is nothing to redirect.
extern "C" void AlsaLibraryLine(const char* file, int line, const char* function, int err, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    char code[32] = "";
    if (err != 0)
        std::snprintf(code, sizeof(code), " (error %d)", err);
    HostLog("ALSA lib %s:%d:(%s) %s%s", file != nullptr ? file : "?", line, function != nullptr ? function : "?", text,
            code);
}

void RedirectAlsaLines()
{
    typedef void (*ErrorHandler)(const char*, int, const char*, int, const char*, ...);
    static const bool s_Redirected = [] {
        void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return false;
        auto setHandler = reinterpret_cast<int (*)(ErrorHandler)>(dlsym(library, "snd_lib_error_set_handler"));
        // The library stays loaded for the process: the handler is kept in it.
        return setHandler != nullptr && setHandler(&AlsaLibraryLine) == 0;
    }();
    (void)s_Redirected;
}

// Queued output: the mixer thread waits while more than kQueuedBlocks blocks are queued.
class SDLAudioOutput : public FMOD::AudioOutputDevice
{
public:
    bool Open(int sampleRate, int channels) override
    {
        RedirectAlsaLines();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        SDL_AudioSpec want{};
        want.freq = sampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = (Uint8)channels;
        want.samples = 1024;
        SDL_AudioSpec have{};
        m_Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_Device == 0)
        {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        m_FrameBytes = (size_t)channels * sizeof(float);
        m_Open = true;
        SDL_PauseAudioDevice(m_Device, 0);
        return true;
    }

    void Interrupt() override { m_Open = false; }

    // After the mixer thread ended.
    void Close() override
    {
        if (m_Device == 0)
            return;
        SDL_CloseAudioDevice(m_Device);
        m_Device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool WaitForRoom(int frames) override
    {
        const size_t limit = (size_t)frames * m_FrameBytes * kQueuedBlocks;
        while (m_Open && SDL_GetQueuedAudioSize(m_Device) > limit)
            SDL_Delay(1);
        return m_Open;
    }

    void Write(const float* interleaved, int frames) override
    {
        if (m_Open)
            SDL_QueueAudio(m_Device, interleaved, (Uint32)((size_t)frames * m_FrameBytes));
    }

private:
    static constexpr size_t kQueuedBlocks = 3;
    SDL_AudioDeviceID m_Device = 0;
    size_t m_FrameBytes = 8;
    std::atomic<bool> m_Open{false};
};

SDLAudioOutput g_Output;
}  // namespace

void InstallHostAudioOutput()
{
    FMOD::SetAudioOutputDevice(&g_Output);
}

void RemoveHostAudioOutput()
{
    FMOD::SetAudioOutputDevice(nullptr);
}
