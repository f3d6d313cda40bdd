#include "platform/app/HostAudioOutput.h"

#include <atomic>

#include <SDL.h>

#include "platform/audio/AudioLibrary.h"

namespace
{
// Queued output: the mixer thread waits while more than kQueuedBlocks blocks are queued.
class SDLAudioOutput : public FMOD::AudioOutputDevice
{
public:
    bool Open(int sampleRate, int channels) override
    {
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
