// The objects behind the mixer's handles, shared by the library's operations (AudioLibrary.cpp for
// the system, one file each for sounds, channels, channel groups, DSPs and reverbs) and the mixer
// that renders them (AudioMixer.cpp). Internal to platform/audio.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioLibrary.h"
#include "platform/audio/detail/AudioDSPs.h"

namespace FMOD
{
namespace detail
{
// Sample memory goes through the installed memory callbacks (Memory_Initialize).
void* LibAllocate(size_t size);
void LibFree(void* pointer);

struct SampleBlock
{
    uint8_t* bytes = nullptr;
    size_t size = 0;

    bool Assign(const uint8_t* data, size_t count)
    {
        Clear();
        if (count == 0)
            return true;
        bytes = (uint8_t*)LibAllocate(count);
        if (bytes == nullptr)
            return false;
        if (data != nullptr)
            std::memcpy(bytes, data, count);
        else
            std::memset(bytes, 0, count);
        size = count;
        return true;
    }
    void Clear()
    {
        LibFree(bytes);
        bytes = nullptr;
        size = 0;
    }
};
}  // namespace detail

struct Sound::Impl
{
    System* system = nullptr;
    Sound* handle = nullptr;
    uint32_t mode = 0;
    int type = 0, format = 0, channels = 0, rate = 0, bits = 0;
    detail::SampleBlock data;
    uint64_t frames = 0;
    void* userdata = nullptr;
    SOUND_PCMREADCALLBACK read = nullptr;
    SOUND_PCMSETPOSCALLBACK setPosition = nullptr;
    bool userStream = false;
    // User-fed streams: the window of frames read last.
    std::vector<float> window;
    uint64_t windowStart = 0;
    uint64_t windowFrames = 0;
    bool windowValid = false;
    bool locked = false;
};

struct DSP::Impl
{
    System* system = nullptr;
    DSP* handle = nullptr;
    int type = 0;  // 0 custom
    DSP_READCALLBACK read = nullptr;
    void* userdata = nullptr;
    DSP_STATE state{};
    bool bypass = false;
    float parameters[16] = {};
    ChannelGroup::Impl* attachedTo = nullptr;  // the group whose chain holds it
    ChannelGroup::Impl* headOf = nullptr;      // set for a group's head
    int playedByVoice = -1;
    BuiltinDSPState builtin;
    std::vector<float> scratch;
};

struct ChannelGroup::Impl
{
    System* system = nullptr;
    ChannelGroup* handle = nullptr;
    std::string name;
    float volume = 1.0f;
    Impl* parent = nullptr;
    std::vector<Impl*> children;
    std::vector<DSP::Impl*> chain;
    bool outputDisconnected = false;
    bool isMaster = false;
    DSP::Impl head;
    DSP headHandle{&head};
    std::vector<float> buffer;
    // The buffer holds a block of silence (all zeros) of its size: the next silent block leaves
    // it as it is.
    bool bufferSilent = false;
};

struct Reverb::Impl
{
    System* system = nullptr;
    Reverb* handle = nullptr;
    REVERB_PROPERTIES properties{};
    VECTOR position{0, 0, 0};
    float minDistance = 0.0f, maxDistance = 0.0f;
    bool active = true;
    bool is3D = false;
};

struct Voice
{
    bool active = false;
    uint32_t generation = 0;
    Channel* handle = nullptr;
    Sound::Impl* sound = nullptr;
    DSP::Impl* dsp = nullptr;
    ChannelGroup::Impl* group = nullptr;
    double position = 0.0;
    float frequency = 44100.0f, volume = 1.0f, pan = 0.0f;
    bool mute = false, paused = false;
    int priority = 128;
    uint32_t mode = 0;
    uint64_t startClock = 0, endClock = 0;
    bool hasStart = false, hasEnd = false;
    void* userdata = nullptr;
    VECTOR position3D{0, 0, 0}, velocity{0, 0, 0};
    float minDistance = 1.0f, maxDistance = 10000.0f, panLevel = 1.0f, spread = 0.0f, dopplerLevel = 1.0f;
    float coneInside = 360.0f, coneOutside = 360.0f, coneOutsideVolume = 1.0f;
    int reverbRoom = 0;
    float gain3D = 1.0f, pan3D = 0.0f, doppler = 1.0f;
};

struct System::Impl
{
    System* self = nullptr;
    std::recursive_mutex lock;
    bool initialised = false;
    int output = OUTPUTTYPE_AUTODETECT;
    unsigned bufferLength = 1024;
    int bufferCount = 4;
    unsigned streamBufferSize = 16384;
    std::atomic<uint64_t> clock{0};
    ChannelGroup::Impl* master = nullptr;
    Voice voices[kMaxVoices];
    std::vector<Channel*> handles;
    std::vector<Sound::Impl*> sounds;
    std::vector<ChannelGroup::Impl*> groups;
    std::vector<DSP::Impl*> dsps;
    std::vector<Reverb::Impl*> reverbs;
    VECTOR listenerPosition{0, 0, 0}, listenerVelocity{0, 0, 0}, listenerForward{0, 0, 1}, listenerUp{0, 1, 0};
    float dopplerScale = 1.0f, distanceFactor = 1.0f, rolloffScale = 1.0f;
    CB_3D_ROLLOFFCALLBACK rolloff = nullptr;
    SYSTEM_CALLBACK callback = nullptr;
    std::vector<float> mix, voiceBuffer, reverbSend;
    std::vector<float> noSoundBlock;  // MixNoSound's block, kept between calls
    BuiltinDSPState reverbState;
    // Within a block's mix: whether a voice may be active (none was at the block's start and no
    // custom DSP has run since, which could have started one).
    bool mixMayHaveVoices = true;
    std::thread thread;
    std::atomic<bool> running{false};
    AudioOutputDevice* device = nullptr;

    Voice* Live(const Channel* channel, int voice, uint32_t generation)
    {
        if (voice < 0 || voice >= kMaxVoices)
            return nullptr;
        Voice& v = voices[voice];
        return v.active && v.generation == generation ? &v : nullptr;
    }

    void EndVoice(Voice& v)
    {
        if (v.dsp != nullptr)
            v.dsp->playedByVoice = -1;
        v.active = false;
        v.sound = nullptr;
        v.dsp = nullptr;
        ++v.generation;
    }

    void Recompute3D(Voice& v);
    bool RenderGroup(ChannelGroup::Impl& group, unsigned frames, uint64_t clockNow);
    void RenderVoice(Voice& v, float* out, unsigned frames, uint64_t clockNow);
    bool ProcessChain(ChannelGroup::Impl& group, float* buffer, unsigned frames);
    void MixBlock(float* out, unsigned frames);
    // No voice, no 3D reverb and a tree of groups that stays silent with no DSP to run.
    bool BlockIsSilence() const;
    bool FetchFrame(Sound::Impl& sound, uint64_t frame, float& left, float& right);
    void DetachGroup(ChannelGroup::Impl* group);
    void ThreadMain();
};
}  // namespace FMOD
