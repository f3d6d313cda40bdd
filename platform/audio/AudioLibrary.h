#pragma once

// Our software mixer: the stand-in for the audio library the audio subsystem was written against.
//
// What it stands for: the sound system (output, 64-bit DSP clock, software format, 3D listener
// and settings, rolloff callback), sounds (PCM samples in memory, streams, user-fed PCM with read
// and set-position callbacks, sounds created through file callbacks), channels (paused starts,
// start and end delays on the DSP clock, volume, pitch, pan, mute, priority, loop, 3D attributes,
// pan level, spread, Doppler), channel groups with DSP chains, the six built-in filter DSPs,
// custom DSPs whose read callback runs on the mixer thread, and 3D reverbs. The operations keep
// the library's published names; every call returns 0 or one of the result codes below.
//
// Limits: one output format (float stereo at 44100 Hz); simple algorithms of our own for the
// filters and the reverb; streams are decoded into memory when they are created (user-fed
// streams excepted, which are read block by block on the mixer thread); decoded sounds are
// capped at kMaxDecodedBytes; at most 100 voices, a new play steals the voice of the lowest
// priority (highest priority number) when all are busy. Pan law: at pan 0 a mono channel goes
// unchanged to both sides; pan p scales left by min(1, 1 - p) and right by min(1, 1 + p).
//
// Output: the no-sound output, whose clock moves only when MixNoSound is called (tests advance
// it by hand and capture the mix; the headless player advances it from the virtual clock), or an
// AudioOutputDevice installed by the host (platform/app installs SDL2's), fed by our mixer
// thread; a device that cannot be opened leaves the no-sound output. Threads: every operation takes the system's lock; the mixer holds it while it mixes,
// so callbacks (custom DSPs, user-fed sounds, the rolloff callback) run under it and may call
// the system again.
//
// Dependencies: the C++ standard library; libvorbisfile/libogg (Ogg Vorbis), libmpg123 (MPEG),
// libopenmpt (tracker formats). Nothing of the engine.

#include <cstddef>
#include <cstdint>

namespace FMOD
{
typedef int RESULT;

// Result codes (the numbers callers test).
enum : int
{
    OK = 0,
    ERR_FILE_COULDNOTSEEK = 20,
    ERR_FILE_EOF = 22,
    ERR_FORMAT = 25,
    ERR_INVALID_HANDLE = 36,
    ERR_INVALID_PARAM = 37,
    ERR_MEMORY = 43,
    ERR_NOTREADY = 54,
    ERR_OUTPUT_INIT = 60,
    ERR_UNINITIALIZED = 81,
    ERR_UNSUPPORTED = 83,
};

// Our text for a result code ("Unknown error." for a code we do not know).
const char* ErrorText(RESULT result);

// Mode bits of sounds and channels.
enum : uint32_t
{
    LOOP_OFF = 0x1,
    LOOP_NORMAL = 0x2,
    MODE_2D = 0x8,
    MODE_3D = 0x10,
    SOFTWARE = 0x40,
    CREATESTREAM = 0x80,
    CREATESAMPLE = 0x100,
    CREATECOMPRESSEDSAMPLE = 0x200,
    OPENUSER = 0x400,
    OPENMEMORY = 0x800,
    OPENRAW = 0x1000,
    ACCURATETIME = 0x4000,
    MPEGSEARCH = 0x8000,
    UNICODE = 0x1000000,
    IGNORETAGS = 0x2000000,
    CUSTOM_ROLLOFF_3D = 0x4000000,
    OPENMEMORY_POINT = 0x10000000,
};

// Sound types.
enum : int
{
    SOUND_TYPE_UNKNOWN = 0,
    SOUND_TYPE_IT = 10,
    SOUND_TYPE_MOD = 12,
    SOUND_TYPE_MPEG = 13,
    SOUND_TYPE_OGGVORBIS = 14,
    SOUND_TYPE_RAW = 16,
    SOUND_TYPE_S3M = 17,
    SOUND_TYPE_WAV = 20,
    SOUND_TYPE_XM = 21,
    SOUND_TYPE_AUDIOQUEUE = 24,  // the hardware decoder: decoded as MPEG here
};

// Sample formats.
enum : int
{
    SOUND_FORMAT_NONE = 0,
    SOUND_FORMAT_PCM8 = 1,
    SOUND_FORMAT_PCM16 = 2,
    SOUND_FORMAT_PCM24 = 3,
    SOUND_FORMAT_PCM32 = 4,
    SOUND_FORMAT_PCMFLOAT = 5,
};

// Time units.
enum : unsigned
{
    TIMEUNIT_MS = 1,
    TIMEUNIT_PCM = 2,
    TIMEUNIT_RAWBYTES = 8,
};

// Output types.
enum : int
{
    OUTPUTTYPE_AUTODETECT = 0,
    OUTPUTTYPE_NOSOUND = 2,
};

// Delay types of Channel::setDelay.
enum : int
{
    DELAYTYPE_DSPCLOCK_START = 1,
    DELAYTYPE_DSPCLOCK_END = 2,
};

// Built-in DSP types.
enum : int
{
    DSP_TYPE_LOWPASS = 3,
    DSP_TYPE_HIGHPASS = 5,
    DSP_TYPE_ECHO = 6,
    DSP_TYPE_DISTORTION = 8,
    DSP_TYPE_CHORUS = 12,
    DSP_TYPE_SFXREVERB = 17,
};

class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
class Reverb;

struct VECTOR
{
    float x, y, z;
};

// Memory callbacks (any thread).
typedef void* (*MEMORY_ALLOC_CALLBACK)(unsigned size, unsigned type);
typedef void* (*MEMORY_REALLOC_CALLBACK)(void* pointer, unsigned size, unsigned type);
typedef void (*MEMORY_FREE_CALLBACK)(void* pointer, unsigned type);

// File callbacks of sounds created with CREATESOUNDEXINFO's file callbacks.
typedef RESULT (*FILE_OPENCALLBACK)(const char* name, int unicode, unsigned* filesize, void** handle, void** userdata);
typedef RESULT (*FILE_CLOSECALLBACK)(void* handle, void* userdata);
typedef RESULT (*FILE_READCALLBACK)(void* handle, void* buffer, unsigned sizebytes, unsigned* bytesread, void* userdata);
typedef RESULT (*FILE_SEEKCALLBACK)(void* handle, unsigned pos, void* userdata);

// User-fed sounds: fill `data` with `datalen` bytes of float samples.
typedef RESULT (*SOUND_PCMREADCALLBACK)(Sound* sound, void* data, unsigned datalen);
typedef RESULT (*SOUND_PCMSETPOSCALLBACK)(Sound* sound, int subsound, unsigned position, unsigned postype);

// The system callback (type 0: the device list changed).
typedef RESULT (*SYSTEM_CALLBACK)(System* system, int type, void* data1, void* data2);
// The gain of a 3D channel at a distance (channels whose mode has CUSTOM_ROLLOFF_3D).
typedef float (*CB_3D_ROLLOFFCALLBACK)(Channel* channel, float distance);

// The state a custom DSP's callbacks receive.
struct DSP_STATE
{
    DSP* instance;
    void* plugindata;
};
typedef RESULT (*DSP_READCALLBACK)(DSP_STATE* state, float* inbuffer, float* outbuffer, unsigned length,
                                   int inchannels, int outchannels);

struct DSP_DESCRIPTION
{
    char name[32];
    unsigned version;
    int channels;
    DSP_READCALLBACK read;
    int numparameters;
    void* userdata;
};

// The extended creation record (fields we read; zero means "not given").
struct CREATESOUNDEXINFO
{
    int cbsize;
    unsigned length;              // bytes of memory data, or of a user sound
    unsigned fileoffset;
    int numchannels;
    int defaultfrequency;
    int format;
    unsigned decodebuffersize;
    int suggestedsoundtype;
    SOUND_PCMREADCALLBACK pcmreadcallback;
    SOUND_PCMSETPOSCALLBACK pcmsetposcallback;
    FILE_OPENCALLBACK useropen;
    FILE_CLOSECALLBACK userclose;
    FILE_READCALLBACK userread;
    FILE_SEEKCALLBACK userseek;
    void* userdata;
    int audioqueuepolicy;
};

// Reverb properties (the 20-word layout: instance, environment, ...).
struct REVERB_PROPERTIES
{
    int Instance;
    int Environment;
    float EnvDiffusion;
    int Room;
    int RoomHF;
    int RoomLF;
    float DecayTime;
    float DecayHFRatio;
    float DecayLFRatio;
    int Reflections;
    float ReflectionsDelay;
    int Reverb;
    float ReverbDelay;
    float ModulationTime;
    float ModulationDepth;
    float HFReference;
    float LFReference;
    float Diffusion;
    float Density;
    unsigned Flags;
};

struct REVERB_CHANNELPROPERTIES
{
    int Direct;
    int Room;
    unsigned Flags;
    DSP* ConnectionPoint;
};

// The device the mixer thread feeds: the host's audio output. WaitForRoom and Write come from the
// mixer thread; Open, Interrupt and Close from the main thread (System::init, System::close):
// Interrupt while the mixer thread may still wait, Close once it has ended.
class AudioOutputDevice
{
public:
    virtual ~AudioOutputDevice() {}
    // Opens float stereo output at the rate; false when no device can be opened (the system then
    // keeps the no-sound output).
    virtual bool Open(int sampleRate, int channels) = 0;
    // Makes every WaitForRoom, the current one included, return false.
    virtual void Interrupt() = 0;
    virtual void Close() = 0;
    // Blocks until the device can take another block of `frames` frames; false once interrupted.
    virtual bool WaitForRoom(int frames) = 0;
    virtual void Write(const float* interleaved, int frames) = 0;
};

// The host's device (null: none, the system falls back to the no-sound output). Not owned.
void SetAudioOutputDevice(AudioOutputDevice* device);
AudioOutputDevice* GetAudioOutputDevice();

// What the mixer thread does at its start and its end (attach to a runtime, for example), and
// around its one long wait: the device's WaitForRoom. Any may be null.
struct MixerThreadHooks
{
    void (*threadStart)();
    void (*threadEnd)();
    void (*beforeWait)();
    void (*afterWait)();
};
void SetMixerThreadHooks(const MixerThreadHooks& hooks);

RESULT Memory_Initialize(void* pool, int poolLength, MEMORY_ALLOC_CALLBACK alloc, MEMORY_REALLOC_CALLBACK realloc,
                         MEMORY_FREE_CALLBACK free, unsigned memTypeFlags);
RESULT System_Create(System** system);
RESULT Debug_SetLevel(unsigned level);

// Decoded sounds never exceed this many bytes of samples.
constexpr size_t kMaxDecodedBytes = 256u * 1024u * 1024u;
constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;
constexpr int kMaxVoices = 100;

class System
{
public:
    RESULT setOutput(int output);
    RESULT getNumDrivers(int* numdrivers);
    RESULT getDriverCaps(int id, unsigned* caps, int* controlpaneloutputrate, int* controlpanelspeakermode);
    RESULT setDriver(int driver);
    RESULT getDriver(int* driver);
    RESULT setSpeakerMode(int speakermode);
    RESULT setDSPBufferSize(unsigned bufferlength, int numbuffers);
    RESULT getDSPBufferSize(unsigned* bufferlength, int* numbuffers);
    RESULT init(int maxchannels, unsigned flags, void* extradriverdata);
    RESULT close();
    RESULT release();
    RESULT update();
    RESULT setStreamBufferSize(unsigned filebuffersize, unsigned filebuffersizetype);
    RESULT getStreamBufferSize(unsigned* filebuffersize, unsigned* filebuffersizetype);
    RESULT setCallback(SYSTEM_CALLBACK callback);
    RESULT set3DRolloffCallback(CB_3D_ROLLOFFCALLBACK callback);
    RESULT set3DSettings(float dopplerscale, float distancefactor, float rolloffscale);
    RESULT set3DListenerAttributes(int listener, const VECTOR* pos, const VECTOR* vel, const VECTOR* forward,
                                   const VECTOR* up);
    RESULT getMasterChannelGroup(ChannelGroup** group);
    RESULT createChannelGroup(const char* name, ChannelGroup** group);
    RESULT getDSPClock(unsigned* hi, unsigned* lo);
    RESULT getSoftwareFormat(int* samplerate, int* format, int* numoutputchannels, int* maxinputchannels,
                             int* resamplemethod, int* bits);
    RESULT createSound(const char* nameOrData, uint32_t mode, CREATESOUNDEXINFO* exinfo, Sound** sound);
    RESULT playSound(int channelid, Sound* sound, bool paused, Channel** channel);
    RESULT playDSP(int channelid, DSP* dsp, bool paused, Channel** channel);
    RESULT createDSP(const DSP_DESCRIPTION* description, DSP** dsp);
    RESULT createDSPByType(int type, DSP** dsp);
    RESULT createReverb(Reverb** reverb);

    // The no-sound output: mixes `frames` frames and advances the DSP clock by them; with a
    // destination, the stereo frames mixed are written there (2 floats per frame). Ignored while
    // another output runs. The mix goes in blocks of at most the DSP buffer length.
    RESULT MixNoSound(unsigned frames, float* destination);
    // The DSP clock as one number.
    uint64_t GetClock() const;
    // The voices playing now: those holding a play that is not paused (a play waiting for its
    // start on the DSP clock counts). 0 before init and after close.
    RESULT getChannelsPlaying(int* channels);
    // True when the mixer thread feeds a device.
    bool IsDeviceOutput() const;

    struct Impl;
    Impl* impl() { return m_Impl; }

private:
    friend RESULT System_Create(System**);
    System();
    ~System();
    Impl* m_Impl;
};

class Sound
{
public:
    RESULT release();
    RESULT getLength(unsigned* length, unsigned lengthtype);
    RESULT getFormat(int* type, int* format, int* channels, int* bits);
    RESULT getDefaults(float* frequency, float* volume, float* pan, int* priority);
    RESULT getMode(uint32_t* mode);
    RESULT setMode(uint32_t mode);
    RESULT getUserData(void** userdata);
    RESULT setUserData(void* userdata);
    RESULT getMemoryInfo(unsigned memorybits, unsigned event_memorybits, unsigned* memoryused, void* details);
    // Byte offsets into the PCM data in its own format; a lock past the end wraps to the start.
    RESULT lock(unsigned offset, unsigned length, void** ptr1, void** ptr2, unsigned* len1, unsigned* len2);
    RESULT unlock(void* ptr1, void* ptr2, unsigned len1, unsigned len2);

    struct Impl;
    Impl* impl() { return m_Impl; }

private:
    friend class System;
    explicit Sound(Impl* impl) : m_Impl(impl) {}
    Impl* m_Impl;
};

// A handle to one play. Once the play ended or its voice was taken by another play, every call
// answers ERR_INVALID_HANDLE. Handles stay valid memory until the system is released.
class Channel
{
public:
    RESULT stop();
    RESULT setPaused(bool paused);
    RESULT getPaused(bool* paused);
    RESULT isPlaying(bool* playing);
    RESULT setVolume(float volume);
    RESULT setFrequency(float frequency);
    RESULT getFrequency(float* frequency);
    RESULT setPan(float pan);
    RESULT setMute(bool mute);
    RESULT setPriority(int priority);
    RESULT setMode(uint32_t mode);
    RESULT setPosition(unsigned position, unsigned postype);
    RESULT getPosition(unsigned* position, unsigned postype);
    RESULT setDelay(int delaytype, unsigned hi, unsigned lo);
    RESULT getDelay(int delaytype, unsigned* hi, unsigned* lo);
    RESULT setChannelGroup(ChannelGroup* group);
    RESULT getCurrentSound(Sound** sound);
    RESULT setUserData(void* userdata);
    RESULT getUserData(void** userdata);
    RESULT set3DAttributes(const VECTOR* pos, const VECTOR* vel);
    RESULT set3DMinMaxDistance(float mindistance, float maxdistance);
    RESULT set3DConeSettings(float insideangle, float outsideangle, float outsidevolume);
    RESULT set3DConeOrientation(const VECTOR* orientation);
    RESULT set3DSpread(float angle);
    RESULT set3DPanLevel(float level);
    RESULT set3DDopplerLevel(float level);
    RESULT setReverbProperties(const REVERB_CHANNELPROPERTIES* properties);

private:
    friend class System;
    Channel(System* system, int voice, uint32_t generation) : m_System(system), m_Voice(voice), m_Generation(generation) {}
    System* m_System;
    int m_Voice;
    uint32_t m_Generation;
};

class ChannelGroup
{
public:
    RESULT release();
    RESULT addGroup(ChannelGroup* group);
    RESULT getParentGroup(ChannelGroup** group);
    RESULT setVolume(float volume);
    RESULT getVolume(float* volume);
    RESULT getDSPHead(DSP** dsp);
    RESULT addDSP(DSP* dsp, void* connection);

    struct Impl;
    Impl* impl() { return m_Impl; }

private:
    friend class System;
    explicit ChannelGroup(Impl* impl) : m_Impl(impl) {}
    Impl* m_Impl;
};

class DSP
{
public:
    RESULT release();
    RESULT remove();
    RESULT setBypass(bool bypass);
    RESULT getBypass(bool* bypass);
    RESULT setParameter(int index, float value);
    RESULT getParameter(int index, float* value);
    RESULT getUserData(void** userdata);
    RESULT setUserData(void* userdata);
    // On a group's head: disconnects the group's output (outputs) from its parent.
    RESULT disconnectAll(bool inputs, bool outputs);

    struct Impl;
    Impl* impl() { return m_Impl; }

private:
    friend class System;
    friend class ChannelGroup;
    explicit DSP(Impl* impl) : m_Impl(impl) {}
    Impl* m_Impl;
};

class Reverb
{
public:
    RESULT release();
    RESULT set3DAttributes(const VECTOR* position, float mindistance, float maxdistance);
    RESULT setProperties(const REVERB_PROPERTIES* properties);
    RESULT getProperties(REVERB_PROPERTIES* properties);
    RESULT setActive(bool active);
    RESULT getActive(bool* active);

    struct Impl;
    Impl* impl() { return m_Impl; }

private:
    friend class System;
    explicit Reverb(Impl* impl) : m_Impl(impl) {}
    Impl* m_Impl;
};
}  // namespace FMOD
