#include "platform/audio/AudioLibrary.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioDecoders.h"
#include "platform/audio/detail/AudioDSPs.h"
#include "platform/audio/detail/AudioObjects.h"

namespace FMOD
{
namespace
{
MEMORY_ALLOC_CALLBACK g_Alloc = nullptr;
MEMORY_REALLOC_CALLBACK g_Realloc = nullptr;
MEMORY_FREE_CALLBACK g_Free = nullptr;
AudioOutputDevice* g_Device = nullptr;
MixerThreadHooks g_ThreadHooks = {};

inline void CallHook(void (*hook)())
{
    if (hook != nullptr)
        hook();
}

}  // namespace

namespace detail
{
// Sample memory goes through the installed memory callbacks.
void* LibAllocate(size_t size)
{
    if (g_Alloc != nullptr)
        return g_Alloc((unsigned)size, 0);
    return std::malloc(size);
}

void LibFree(void* pointer)
{
    if (pointer == nullptr)
        return;
    if (g_Free != nullptr)
        g_Free(pointer, 0);
    else
        std::free(pointer);
}
}  // namespace detail

namespace
{
const char* const kErrorTexts[][2] = {
    {"0", "No errors."},
    {"20", "Couldn't perform seek operation."},
    {"22", "End of file, unexpected end of file, or the data ran out."},
    {"25", "Unsupported file or audio format."},
    {"36", "An invalid object handle was used."},
    {"37", "An invalid parameter was passed to this function."},
    {"43", "Not enough memory or resources."},
    {"54", "The data is not ready yet."},
    {"60", "Error initializing the output device."},
    {"81", "The audio system is not initialized."},
    {"83", "A command issued was not supported by this object."},
};
}  // namespace

const char* ErrorText(RESULT result)
{
    char code[16];
    std::snprintf(code, sizeof(code), "%d", result);
    for (const auto& entry : kErrorTexts)
        if (std::strcmp(entry[0], code) == 0)
            return entry[1];
    return "Unknown error.";
}

void SetAudioOutputDevice(AudioOutputDevice* device)
{
    g_Device = device;
}

AudioOutputDevice* GetAudioOutputDevice()
{
    return g_Device;
}

void SetMixerThreadHooks(const MixerThreadHooks& hooks)
{
    g_ThreadHooks = hooks;
}

RESULT Memory_Initialize(void* pool, int poolLength, MEMORY_ALLOC_CALLBACK alloc, MEMORY_REALLOC_CALLBACK realloc,
                         MEMORY_FREE_CALLBACK free, unsigned memTypeFlags)
{
    if (pool != nullptr || poolLength != 0)
        return ERR_UNSUPPORTED;
    if ((alloc == nullptr) != (free == nullptr))
        return ERR_INVALID_PARAM;
    g_Alloc = alloc;
    g_Realloc = realloc;
    g_Free = free;
    return OK;
}

RESULT Debug_SetLevel(unsigned)
{
    // No debug output in this mixer.
    return ERR_UNSUPPORTED;
}

// ---- System ------------------------------------------------------------------------------------

System::System() : m_Impl(new Impl())
{
    m_Impl->self = this;
    m_Impl->master = new ChannelGroup::Impl();
    m_Impl->master->system = this;
    m_Impl->master->name = "master";
    m_Impl->master->isMaster = true;
    m_Impl->master->handle = new ChannelGroup(m_Impl->master);
    m_Impl->master->head.headOf = m_Impl->master;
}

System::~System()
{
    Impl& s = *m_Impl;
    for (Channel* channel : s.handles)
        delete channel;
    for (Sound::Impl* sound : s.sounds)
    {
        sound->data.Clear();
        delete sound->handle;
        delete sound;
    }
    for (ChannelGroup::Impl* group : s.groups)
    {
        delete group->handle;
        delete group;
    }
    for (DSP::Impl* dsp : s.dsps)
    {
        delete dsp->handle;
        delete dsp;
    }
    for (Reverb::Impl* reverb : s.reverbs)
    {
        delete reverb->handle;
        delete reverb;
    }
    delete s.master->handle;
    delete s.master;
    delete m_Impl;
}

RESULT System_Create(System** system)
{
    if (system == nullptr)
        return ERR_INVALID_PARAM;
    *system = new System();
    return OK;
}

RESULT System::setOutput(int output)
{
    std::lock_guard<std::recursive_mutex> guard(m_Impl->lock);
    if (m_Impl->initialised)
        return ERR_UNSUPPORTED;
    if (output != OUTPUTTYPE_AUTODETECT && output != OUTPUTTYPE_NOSOUND)
        return ERR_UNSUPPORTED;
    m_Impl->output = output;
    return OK;
}

RESULT System::getNumDrivers(int* numdrivers)
{
    if (numdrivers == nullptr)
        return ERR_INVALID_PARAM;
    *numdrivers = g_Device != nullptr ? 1 : 0;
    return OK;
}

RESULT System::getDriverCaps(int id, unsigned* caps, int* controlpaneloutputrate, int* controlpanelspeakermode)
{
    if (caps != nullptr)
        *caps = 0;
    if (controlpaneloutputrate != nullptr)
        *controlpaneloutputrate = kOutputRate;
    if (controlpanelspeakermode != nullptr)
        *controlpanelspeakermode = 2;  // stereo
    return OK;
}

RESULT System::setDriver(int driver)
{
    return driver == 0 ? OK : ERR_INVALID_PARAM;
}

RESULT System::getDriver(int* driver)
{
    if (driver != nullptr)
        *driver = 0;
    return OK;
}

RESULT System::setSpeakerMode(int speakermode)
{
    // The mix is always stereo: raw, mono and stereo are taken (mono and raw are mixed as stereo).
    return speakermode >= 0 && speakermode <= 2 ? OK : ERR_UNSUPPORTED;
}

RESULT System::setDSPBufferSize(unsigned bufferlength, int numbuffers)
{
    std::lock_guard<std::recursive_mutex> guard(m_Impl->lock);
    if (m_Impl->initialised)
        return ERR_UNSUPPORTED;
    if (bufferlength < 64 || bufferlength > 8192 || numbuffers < 2 || numbuffers > 16)
        return ERR_INVALID_PARAM;
    m_Impl->bufferLength = bufferlength;
    m_Impl->bufferCount = numbuffers;
    return OK;
}

RESULT System::getDSPBufferSize(unsigned* bufferlength, int* numbuffers)
{
    if (bufferlength != nullptr)
        *bufferlength = m_Impl->bufferLength;
    if (numbuffers != nullptr)
        *numbuffers = m_Impl->bufferCount;
    return OK;
}

RESULT System::init(int maxchannels, unsigned flags, void* extradriverdata)
{
    Impl& s = *m_Impl;
    {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        if (s.initialised)
            return ERR_UNSUPPORTED;
        if (maxchannels <= 0 || maxchannels > 4093)
            return ERR_INVALID_PARAM;
        s.device = nullptr;
        if (s.output == OUTPUTTYPE_AUTODETECT)
        {
            // A device that cannot be opened leaves the no-sound output: the game runs silently.
            if (g_Device == nullptr || !g_Device->Open(kOutputRate, kOutputChannels))
                s.output = OUTPUTTYPE_NOSOUND;
            else
                s.device = g_Device;
        }
        s.initialised = true;
    }
    if (s.device != nullptr)
    {
        s.running = true;
        s.thread = std::thread([&s] { s.ThreadMain(); });
    }
    return OK;
}

void System::Impl::ThreadMain()
{
    CallHook(g_ThreadHooks.threadStart);
    std::vector<float> block(bufferLength * kOutputChannels);
    while (running)
    {
        // The mixer thread's one long wait: until the device takes another block.
        CallHook(g_ThreadHooks.beforeWait);
        const bool ready = device->WaitForRoom((int)bufferLength);
        CallHook(g_ThreadHooks.afterWait);
        if (!ready || !running)
            break;
        {
            std::lock_guard<std::recursive_mutex> guard(lock);
            MixBlock(block.data(), bufferLength);
        }
        device->Write(block.data(), (int)bufferLength);
    }
    CallHook(g_ThreadHooks.threadEnd);
}

RESULT System::close()
{
    Impl& s = *m_Impl;
    if (s.running)
    {
        s.running = false;
        s.device->Interrupt();
        s.thread.join();
        s.device->Close();
    }
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!s.initialised)
        return OK;
    for (Voice& v : s.voices)
        if (v.active)
            s.EndVoice(v);
    s.device = nullptr;
    s.output = OUTPUTTYPE_AUTODETECT;
    s.initialised = false;
    return OK;
}

RESULT System::release()
{
    close();
    delete this;
    return OK;
}

RESULT System::update()
{
    Impl& s = *m_Impl;
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!s.initialised)
        return ERR_UNINITIALIZED;
    for (Voice& v : s.voices)
        if (v.active)
            s.Recompute3D(v);
    return OK;
}

RESULT System::setStreamBufferSize(unsigned filebuffersize, unsigned filebuffersizetype)
{
    if (filebuffersize == 0 || (filebuffersizetype != TIMEUNIT_RAWBYTES && filebuffersizetype != TIMEUNIT_MS &&
                                filebuffersizetype != TIMEUNIT_PCM))
        return ERR_INVALID_PARAM;
    m_Impl->streamBufferSize = filebuffersize;
    return OK;
}

RESULT System::getStreamBufferSize(unsigned* filebuffersize, unsigned* filebuffersizetype)
{
    if (filebuffersize != nullptr)
        *filebuffersize = m_Impl->streamBufferSize;
    if (filebuffersizetype != nullptr)
        *filebuffersizetype = TIMEUNIT_RAWBYTES;
    return OK;
}

RESULT System::setCallback(SYSTEM_CALLBACK callback)
{
    m_Impl->callback = callback;
    return OK;
}

RESULT System::set3DRolloffCallback(CB_3D_ROLLOFFCALLBACK callback)
{
    std::lock_guard<std::recursive_mutex> guard(m_Impl->lock);
    m_Impl->rolloff = callback;
    return OK;
}

RESULT System::set3DSettings(float dopplerscale, float distancefactor, float rolloffscale)
{
    if (!(dopplerscale >= 0.0f) || !(distancefactor > 0.0f) || !(rolloffscale >= 0.0f))
        return ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(m_Impl->lock);
    m_Impl->dopplerScale = dopplerscale;
    m_Impl->distanceFactor = distancefactor;
    m_Impl->rolloffScale = rolloffscale;
    return OK;
}

RESULT System::set3DListenerAttributes(int listener, const VECTOR* pos, const VECTOR* vel, const VECTOR* forward,
                                       const VECTOR* up)
{
    if (listener != 0)
        return ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(m_Impl->lock);
    if (pos != nullptr)
        m_Impl->listenerPosition = *pos;
    if (vel != nullptr)
        m_Impl->listenerVelocity = *vel;
    if (forward != nullptr)
        m_Impl->listenerForward = *forward;
    if (up != nullptr)
        m_Impl->listenerUp = *up;
    return OK;
}

RESULT System::getMasterChannelGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return ERR_INVALID_PARAM;
    *group = m_Impl->master->handle;
    return OK;
}

RESULT System::createChannelGroup(const char* name, ChannelGroup** group)
{
    if (group == nullptr)
        return ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(m_Impl->lock);
    ChannelGroup::Impl* impl = new ChannelGroup::Impl();
    impl->system = this;
    impl->name = name != nullptr ? name : "";
    impl->parent = m_Impl->master;
    impl->head.headOf = impl;
    m_Impl->master->children.push_back(impl);
    impl->handle = new ChannelGroup(impl);
    m_Impl->groups.push_back(impl);
    *group = impl->handle;
    return OK;
}

RESULT System::getDSPClock(unsigned* hi, unsigned* lo)
{
    const uint64_t clock = m_Impl->clock;
    if (hi != nullptr)
        *hi = (unsigned)(clock >> 32);
    if (lo != nullptr)
        *lo = (unsigned)(clock & 0xffffffffu);
    return OK;
}

uint64_t System::GetClock() const
{
    return m_Impl->clock;
}

bool System::IsDeviceOutput() const
{
    return m_Impl->device != nullptr;
}

RESULT System::getSoftwareFormat(int* samplerate, int* format, int* numoutputchannels, int* maxinputchannels,
                                 int* resamplemethod, int* bits)
{
    if (samplerate != nullptr)
        *samplerate = kOutputRate;
    if (format != nullptr)
        *format = SOUND_FORMAT_PCMFLOAT;
    if (numoutputchannels != nullptr)
        *numoutputchannels = kOutputChannels;
    if (maxinputchannels != nullptr)
        *maxinputchannels = 6;
    if (resamplemethod != nullptr)
        *resamplemethod = 1;
    if (bits != nullptr)
        *bits = 32;
    return OK;
}

namespace
{
// Reads a whole file from disk (an offset and a length of 0 = to the end).
bool ReadFileBytes(const char* path, unsigned offset, unsigned length, std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && (unsigned long)offset <= (unsigned long)size;
    if (ok)
    {
        size_t count = (size_t)size - offset;
        if (length != 0 && length < count)
            count = length;
        if (count > kMaxDecodedBytes)
            count = kMaxDecodedBytes;
        bytes.resize(count);
        ok = std::fseek(file, (long)offset, SEEK_SET) == 0 && std::fread(bytes.data(), 1, count, file) == count;
    }
    std::fclose(file);
    return ok;
}

// The path of a UTF-16 name (two zero units end it), narrowed unit by unit.
std::string NarrowPath(const char* name, bool unicode)
{
    if (!unicode)
        return name;
    std::string path;
    const uint16_t* units = (const uint16_t*)name;
    for (size_t i = 0; units[i] != 0 && i < 4096; ++i)
        path.push_back(units[i] < 128 ? (char)units[i] : '?');
    return path;
}
}  // namespace

RESULT System::createSound(const char* nameOrData, uint32_t mode, CREATESOUNDEXINFO* exinfo, Sound** sound)
{
    Impl& s = *m_Impl;
    if (sound == nullptr)
        return ERR_INVALID_PARAM;
    *sound = nullptr;
    if (!s.initialised)
        return ERR_UNINITIALIZED;
    const int type = exinfo != nullptr ? exinfo->suggestedsoundtype : 0;
    DecodedAudio decoded;
    Sound::Impl* impl = new Sound::Impl();
    impl->system = this;
    impl->mode = mode;
    RESULT result = OK;

    if (mode & OPENUSER)
    {
        if (exinfo == nullptr || exinfo->numchannels < 1 || exinfo->numchannels > 8 || exinfo->defaultfrequency < 1 ||
            exinfo->defaultfrequency > 192000)
            result = ERR_INVALID_PARAM;
        else
        {
            impl->format = exinfo->format != 0 ? exinfo->format : SOUND_FORMAT_PCMFLOAT;
            if (impl->format != SOUND_FORMAT_PCMFLOAT)
                result = ERR_FORMAT;
            impl->channels = exinfo->numchannels;
            impl->rate = exinfo->defaultfrequency;
            impl->bits = 32;
            impl->type = SOUND_TYPE_UNKNOWN;
            impl->frames = exinfo->length / ((unsigned)impl->channels * 4u);
            impl->read = exinfo->pcmreadcallback;
            impl->setPosition = exinfo->pcmsetposcallback;
            impl->userdata = exinfo->userdata;
            impl->userStream = (mode & CREATESTREAM) != 0;
            if (result == OK && !impl->userStream)
            {
                // A user sample is read whole now, in blocks the callback's buffers can take.
                const size_t bytes = (size_t)impl->frames * impl->channels * 4;
                if (bytes > kMaxDecodedBytes || !impl->data.Assign(nullptr, bytes))
                    result = ERR_MEMORY;
                const size_t blockBytes = (4096 / impl->channels) * impl->channels * 4;
                impl->handle = new Sound(impl);
                for (size_t at = 0; result == OK && impl->read != nullptr && at < bytes; at += blockBytes)
                {
                    const size_t count = bytes - at < blockBytes ? bytes - at : blockBytes;
                    impl->read(impl->handle, impl->data.bytes + at, (unsigned)count);
                }
            }
        }
    }
    else
    {
        std::vector<uint8_t> fileBytes;
        const uint8_t* bytes = nullptr;
        size_t size = 0;
        if (exinfo != nullptr && exinfo->useropen != nullptr && exinfo->userread != nullptr)
        {
            unsigned fileSize = 0;
            void* handle = nullptr;
            void* user = nullptr;
            result = exinfo->useropen(nameOrData, 0, &fileSize, &handle, &user);
            if (result == OK)
            {
                uint8_t chunk[16384];
                for (;;)
                {
                    unsigned got = 0;
                    const RESULT read = exinfo->userread(handle, chunk, sizeof(chunk), &got, user);
                    if (got > sizeof(chunk))
                        got = sizeof(chunk);
                    if (fileBytes.size() + got > kMaxDecodedBytes)
                        break;
                    fileBytes.insert(fileBytes.end(), chunk, chunk + got);
                    if (read != OK || got == 0)
                    {
                        if (read != OK && read != ERR_FILE_EOF && fileBytes.empty())
                            result = read;
                        break;
                    }
                }
                if (exinfo->userclose != nullptr)
                    exinfo->userclose(handle, user);
            }
            bytes = fileBytes.data();
            size = fileBytes.size();
        }
        else if (mode & (OPENMEMORY | OPENMEMORY_POINT))
        {
            if (nameOrData == nullptr || exinfo == nullptr || exinfo->length == 0)
                result = ERR_INVALID_PARAM;
            bytes = (const uint8_t*)nameOrData;
            size = exinfo != nullptr ? exinfo->length : 0;
        }
        else
        {
            if (nameOrData == nullptr)
                result = ERR_INVALID_PARAM;
            else if (!ReadFileBytes(NarrowPath(nameOrData, (mode & UNICODE) != 0).c_str(),
                                    exinfo != nullptr ? exinfo->fileoffset : 0, exinfo != nullptr ? exinfo->length : 0,
                                    fileBytes))
                result = ERR_FORMAT;
            bytes = fileBytes.data();
            size = fileBytes.size();
        }
        if (result == OK)
        {
            if ((mode & OPENRAW) || type == SOUND_TYPE_RAW)
                result = exinfo == nullptr ? ERR_INVALID_PARAM
                                           : DecodeRaw(bytes, size, exinfo->format, exinfo->numchannels,
                                                       exinfo->defaultfrequency, decoded);
            else
                result = DecodeByType(type, bytes, size, decoded);
        }
        if (result == ERR_UNSUPPORTED)
            result = ERR_FORMAT;
        if (result == OK)
        {
            impl->type = decoded.type;
            impl->format = decoded.format;
            impl->channels = decoded.channels;
            impl->rate = decoded.rate;
            impl->bits = decoded.bits;
            impl->frames = decoded.samples.size() / ((size_t)decoded.channels * BytesPerSample(decoded.format));
            if (!impl->data.Assign(decoded.samples.data(), decoded.samples.size()))
                result = ERR_MEMORY;
        }
    }
    if (result != OK)
    {
        impl->data.Clear();
        delete impl->handle;
        delete impl;
        return result;
    }
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (impl->handle == nullptr)
        impl->handle = new Sound(impl);
    if (exinfo != nullptr)
        impl->userdata = exinfo->userdata;
    s.sounds.push_back(impl);
    *sound = impl->handle;
    return OK;
}

namespace
{
int FindVoice(System::Impl& s, int priority)
{
    for (int i = 0; i < kMaxVoices; ++i)
        if (!s.voices[i].active)
            return i;
    // Every voice is busy: take the least important one, when it is not more important.
    int candidate = -1;
    for (int i = 0; i < kMaxVoices; ++i)
        if (s.voices[i].priority >= priority && (candidate < 0 || s.voices[i].priority > s.voices[candidate].priority))
            candidate = i;
    return candidate;
}
}  // namespace

RESULT System::playSound(int channelid, Sound* sound, bool paused, Channel** channel)
{
    Impl& s = *m_Impl;
    if (channel != nullptr)
        *channel = nullptr;
    if (sound == nullptr || sound->impl() == nullptr)
        return ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!s.initialised)
        return ERR_UNINITIALIZED;
    const int index = FindVoice(s, 128);
    if (index < 0)
        return ERR_MEMORY;
    Voice& v = s.voices[index];
    if (v.active)
        s.EndVoice(v);
    const uint32_t generation = v.generation;
    v = Voice();
    v.generation = generation;
    v.active = true;
    v.sound = sound->impl();
    v.group = s.master;
    v.frequency = (float)sound->impl()->rate;
    v.mode = sound->impl()->mode;
    v.paused = paused;
    v.handle = new Channel(this, index, generation);
    s.handles.push_back(v.handle);
    if (sound->impl()->userStream)
    {
        sound->impl()->windowValid = false;
        sound->impl()->windowStart = 0;
    }
    s.Recompute3D(v);
    if (channel != nullptr)
        *channel = v.handle;
    return OK;
}

RESULT System::playDSP(int channelid, DSP* dsp, bool paused, Channel** channel)
{
    Impl& s = *m_Impl;
    if (channel != nullptr)
        *channel = nullptr;
    if (dsp == nullptr)
        return ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!s.initialised)
        return ERR_UNINITIALIZED;
    const int index = FindVoice(s, 128);
    if (index < 0)
        return ERR_MEMORY;
    Voice& v = s.voices[index];
    if (v.active)
        s.EndVoice(v);
    const uint32_t generation = v.generation;
    v = Voice();
    v.generation = generation;
    v.active = true;
    v.dsp = dsp->impl();
    v.dsp->playedByVoice = index;
    v.group = s.master;
    v.frequency = (float)kOutputRate;
    v.mode = LOOP_NORMAL | MODE_2D;
    v.paused = paused;
    v.handle = new Channel(this, index, generation);
    s.handles.push_back(v.handle);
    if (channel != nullptr)
        *channel = v.handle;
    return OK;
}

RESULT System::createDSP(const DSP_DESCRIPTION* description, DSP** dsp)
{
    if (description == nullptr || dsp == nullptr)
        return ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(m_Impl->lock);
    DSP::Impl* impl = new DSP::Impl();
    impl->system = this;
    impl->type = 0;
    impl->read = description->read;
    impl->userdata = description->userdata;
    impl->handle = new DSP(impl);
    impl->state.instance = impl->handle;
    m_Impl->dsps.push_back(impl);
    *dsp = impl->handle;
    return OK;
}

RESULT System::createDSPByType(int type, DSP** dsp)
{
    if (dsp == nullptr)
        return ERR_INVALID_PARAM;
    if (!IsBuiltinDSPType(type))
        return ERR_UNSUPPORTED;
    std::lock_guard<std::recursive_mutex> guard(m_Impl->lock);
    DSP::Impl* impl = new DSP::Impl();
    impl->system = this;
    impl->type = type;
    SetBuiltinDSPDefaults(type, impl->parameters);
    impl->handle = new DSP(impl);
    impl->state.instance = impl->handle;
    m_Impl->dsps.push_back(impl);
    *dsp = impl->handle;
    return OK;
}

RESULT System::createReverb(Reverb** reverb)
{
    if (reverb == nullptr)
        return ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(m_Impl->lock);
    Reverb::Impl* impl = new Reverb::Impl();
    impl->system = this;
    impl->properties.Room = -10000;
    impl->properties.DecayTime = 1.0f;
    impl->handle = new Reverb(impl);
    m_Impl->reverbs.push_back(impl);
    *reverb = impl->handle;
    return OK;
}

RESULT System::MixNoSound(unsigned frames, float* destination)
{
    Impl& s = *m_Impl;
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!s.initialised)
        return ERR_UNINITIALIZED;
    if (s.device != nullptr)
        return ERR_UNSUPPORTED;
    std::vector<float> block(s.bufferLength * kOutputChannels);
    while (frames > 0)
    {
        const unsigned count = frames < s.bufferLength ? frames : s.bufferLength;
        s.MixBlock(block.data(), count);
        if (destination != nullptr)
        {
            std::memcpy(destination, block.data(), (size_t)count * kOutputChannels * sizeof(float));
            destination += (size_t)count * kOutputChannels;
        }
        frames -= count;
    }
    return OK;
}

// ---- Sound -------------------------------------------------------------------------------------

RESULT Sound::release()
{
    System::Impl& s = *m_Impl->system->impl();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    for (Voice& v : s.voices)
        if (v.active && v.sound == m_Impl)
            s.EndVoice(v);
    for (size_t i = 0; i < s.sounds.size(); ++i)
        if (s.sounds[i] == m_Impl)
        {
            s.sounds.erase(s.sounds.begin() + (long)i);
            break;
        }
    m_Impl->data.Clear();
    delete m_Impl;
    delete this;
    return OK;
}

RESULT Sound::getLength(unsigned* length, unsigned lengthtype)
{
    if (length == nullptr)
        return ERR_INVALID_PARAM;
    switch (lengthtype)
    {
        case TIMEUNIT_PCM: *length = (unsigned)m_Impl->frames; return OK;
        case TIMEUNIT_MS: *length = (unsigned)(m_Impl->frames * 1000 / (uint64_t)m_Impl->rate); return OK;
        case TIMEUNIT_RAWBYTES: *length = (unsigned)m_Impl->data.size; return OK;
        default: return ERR_INVALID_PARAM;
    }
}

RESULT Sound::getFormat(int* type, int* format, int* channels, int* bits)
{
    if (type != nullptr)
        *type = m_Impl->type;
    if (format != nullptr)
        *format = m_Impl->format;
    if (channels != nullptr)
        *channels = m_Impl->channels;
    if (bits != nullptr)
        *bits = m_Impl->bits;
    return OK;
}

RESULT Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    if (frequency != nullptr)
        *frequency = (float)m_Impl->rate;
    if (volume != nullptr)
        *volume = 1.0f;
    if (pan != nullptr)
        *pan = 0.0f;
    if (priority != nullptr)
        *priority = 128;
    return OK;
}

RESULT Sound::getMode(uint32_t* mode)
{
    if (mode == nullptr)
        return ERR_INVALID_PARAM;
    *mode = m_Impl->mode;
    return OK;
}

RESULT Sound::setMode(uint32_t mode)
{
    std::lock_guard<std::recursive_mutex> guard(m_Impl->system->impl()->lock);
    uint32_t& current = m_Impl->mode;
    if (mode & (LOOP_OFF | LOOP_NORMAL))
        current = (current & ~(LOOP_OFF | LOOP_NORMAL)) | (mode & (LOOP_OFF | LOOP_NORMAL));
    if (mode & (MODE_2D | MODE_3D))
        current = (current & ~(MODE_2D | MODE_3D)) | (mode & (MODE_2D | MODE_3D));
    return OK;
}

RESULT Sound::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return ERR_INVALID_PARAM;
    *userdata = m_Impl->userdata;
    return OK;
}

RESULT Sound::setUserData(void* userdata)
{
    m_Impl->userdata = userdata;
    return OK;
}

RESULT Sound::getMemoryInfo(unsigned, unsigned, unsigned* memoryused, void*)
{
    if (memoryused != nullptr)
        *memoryused = (unsigned)(sizeof(Impl) + m_Impl->data.size + m_Impl->window.size() * sizeof(float));
    return OK;
}

RESULT Sound::lock(unsigned offset, unsigned length, void** ptr1, void** ptr2, unsigned* len1, unsigned* len2)
{
    if (ptr1 == nullptr || ptr2 == nullptr || len1 == nullptr || len2 == nullptr)
        return ERR_INVALID_PARAM;
    *ptr1 = *ptr2 = nullptr;
    *len1 = *len2 = 0;
    const size_t size = m_Impl->data.size;
    if (m_Impl->userStream || m_Impl->data.bytes == nullptr)
        return ERR_UNSUPPORTED;
    if (offset >= size || length == 0)
        return ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(m_Impl->system->impl()->lock);
    *ptr1 = m_Impl->data.bytes + offset;
    *len1 = (unsigned)(length < size - offset ? length : size - offset);
    if (length > *len1)
    {
        // The rest wraps to the start, at most up to the offset.
        const size_t rest = length - *len1;
        *ptr2 = m_Impl->data.bytes;
        *len2 = (unsigned)(rest < offset ? rest : offset);
    }
    m_Impl->locked = true;
    return OK;
}

RESULT Sound::unlock(void*, void*, unsigned, unsigned)
{
    if (!m_Impl->locked)
        return ERR_INVALID_PARAM;
    m_Impl->locked = false;
    return OK;
}

// ---- Channel -----------------------------------------------------------------------------------

#define QUARN_LIVE_VOICE()                                                                   \
    System::Impl& s = *m_System->impl();                                                     \
    std::lock_guard<std::recursive_mutex> guard(s.lock);                                     \
    Voice* v = s.Live(this, m_Voice, m_Generation);                                          \
    if (v == nullptr)                                                                        \
        return ERR_INVALID_HANDLE;

RESULT Channel::stop()
{
    QUARN_LIVE_VOICE();
    s.EndVoice(*v);
    return OK;
}

RESULT Channel::setPaused(bool paused)
{
    QUARN_LIVE_VOICE();
    v->paused = paused;
    return OK;
}

RESULT Channel::getPaused(bool* paused)
{
    QUARN_LIVE_VOICE();
    if (paused == nullptr)
        return ERR_INVALID_PARAM;
    *paused = v->paused;
    return OK;
}

RESULT Channel::isPlaying(bool* playing)
{
    QUARN_LIVE_VOICE();
    if (playing == nullptr)
        return ERR_INVALID_PARAM;
    *playing = true;
    return OK;
}

RESULT Channel::setVolume(float volume)
{
    QUARN_LIVE_VOICE();
    if (!(volume >= 0.0f))
        volume = 0.0f;
    v->volume = volume > 1.0f ? 1.0f : volume;
    return OK;
}

RESULT Channel::setFrequency(float frequency)
{
    QUARN_LIVE_VOICE();
    if (std::isnan(frequency) || std::isinf(frequency))
        return ERR_INVALID_PARAM;
    v->frequency = frequency;
    return OK;
}

RESULT Channel::getFrequency(float* frequency)
{
    QUARN_LIVE_VOICE();
    if (frequency == nullptr)
        return ERR_INVALID_PARAM;
    *frequency = v->frequency;
    return OK;
}

RESULT Channel::setPan(float pan)
{
    QUARN_LIVE_VOICE();
    if (std::isnan(pan))
        return ERR_INVALID_PARAM;
    v->pan = pan < -1.0f ? -1.0f : pan > 1.0f ? 1.0f : pan;
    return OK;
}

RESULT Channel::setMute(bool mute)
{
    QUARN_LIVE_VOICE();
    v->mute = mute;
    return OK;
}

RESULT Channel::setPriority(int priority)
{
    QUARN_LIVE_VOICE();
    if (priority < 0 || priority > 256)
        return ERR_INVALID_PARAM;
    v->priority = priority;
    return OK;
}

RESULT Channel::setMode(uint32_t mode)
{
    QUARN_LIVE_VOICE();
    if (mode & (LOOP_OFF | LOOP_NORMAL))
        v->mode = (v->mode & ~(LOOP_OFF | LOOP_NORMAL)) | (mode & (LOOP_OFF | LOOP_NORMAL));
    if (mode & (MODE_2D | MODE_3D))
        v->mode = (v->mode & ~(MODE_2D | MODE_3D)) | (mode & (MODE_2D | MODE_3D));
    s.Recompute3D(*v);
    return OK;
}

RESULT Channel::setPosition(unsigned position, unsigned postype)
{
    QUARN_LIVE_VOICE();
    if (v->sound == nullptr)
        return ERR_UNSUPPORTED;
    uint64_t frame = position;
    if (postype == TIMEUNIT_MS)
        frame = (uint64_t)position * (uint64_t)v->sound->rate / 1000;
    else if (postype != TIMEUNIT_PCM)
        return ERR_INVALID_PARAM;
    if (frame >= v->sound->frames && v->sound->frames > 0)
        return ERR_INVALID_PARAM;
    v->position = (double)frame;
    return OK;
}

RESULT Channel::getPosition(unsigned* position, unsigned postype)
{
    QUARN_LIVE_VOICE();
    if (position == nullptr || v->sound == nullptr)
        return ERR_INVALID_PARAM;
    if (postype == TIMEUNIT_PCM)
        *position = (unsigned)v->position;
    else if (postype == TIMEUNIT_MS)
        *position = (unsigned)(v->position * 1000.0 / v->sound->rate);
    else
        return ERR_INVALID_PARAM;
    return OK;
}

RESULT Channel::setDelay(int delaytype, unsigned hi, unsigned lo)
{
    QUARN_LIVE_VOICE();
    const uint64_t clock = ((uint64_t)hi << 32) | lo;
    if (delaytype == DELAYTYPE_DSPCLOCK_START)
    {
        v->startClock = clock;
        v->hasStart = clock != 0;
    }
    else if (delaytype == DELAYTYPE_DSPCLOCK_END)
    {
        v->endClock = clock;
        v->hasEnd = clock != 0;
    }
    else
        return ERR_INVALID_PARAM;
    return OK;
}

RESULT Channel::getDelay(int delaytype, unsigned* hi, unsigned* lo)
{
    QUARN_LIVE_VOICE();
    uint64_t clock = 0;
    if (delaytype == DELAYTYPE_DSPCLOCK_START)
        clock = v->hasStart ? v->startClock : 0;
    else if (delaytype == DELAYTYPE_DSPCLOCK_END)
        clock = v->hasEnd ? v->endClock : 0;
    else
        return ERR_INVALID_PARAM;
    if (hi != nullptr)
        *hi = (unsigned)(clock >> 32);
    if (lo != nullptr)
        *lo = (unsigned)(clock & 0xffffffffu);
    return OK;
}

RESULT Channel::setChannelGroup(ChannelGroup* group)
{
    QUARN_LIVE_VOICE();
    v->group = group != nullptr ? group->impl() : s.master;
    return OK;
}

RESULT Channel::getCurrentSound(Sound** sound)
{
    QUARN_LIVE_VOICE();
    if (sound == nullptr)
        return ERR_INVALID_PARAM;
    *sound = v->sound != nullptr ? v->sound->handle : nullptr;
    return v->sound != nullptr ? OK : ERR_UNSUPPORTED;
}

RESULT Channel::setUserData(void* userdata)
{
    QUARN_LIVE_VOICE();
    v->userdata = userdata;
    return OK;
}

RESULT Channel::getUserData(void** userdata)
{
    QUARN_LIVE_VOICE();
    if (userdata == nullptr)
        return ERR_INVALID_PARAM;
    *userdata = v->userdata;
    return OK;
}

RESULT Channel::set3DAttributes(const VECTOR* pos, const VECTOR* vel)
{
    QUARN_LIVE_VOICE();
    if (pos != nullptr)
        v->position3D = *pos;
    if (vel != nullptr)
        v->velocity = *vel;
    s.Recompute3D(*v);
    return OK;
}

RESULT Channel::set3DMinMaxDistance(float mindistance, float maxdistance)
{
    QUARN_LIVE_VOICE();
    if (!(mindistance >= 0.0f) || !(maxdistance >= mindistance))
        return ERR_INVALID_PARAM;
    v->minDistance = mindistance;
    v->maxDistance = maxdistance;
    s.Recompute3D(*v);
    return OK;
}

RESULT Channel::set3DConeSettings(float insideangle, float outsideangle, float outsidevolume)
{
    QUARN_LIVE_VOICE();
    v->coneInside = insideangle;
    v->coneOutside = outsideangle;
    v->coneOutsideVolume = outsidevolume;
    return OK;
}

RESULT Channel::set3DConeOrientation(const VECTOR* orientation)
{
    QUARN_LIVE_VOICE();
    // A full cone (360 degrees) makes the orientation inaudible; it is accepted and not kept.
    return orientation != nullptr ? OK : ERR_INVALID_PARAM;
}

RESULT Channel::set3DSpread(float angle)
{
    QUARN_LIVE_VOICE();
    if (!(angle >= 0.0f && angle <= 360.0f))
        return ERR_INVALID_PARAM;
    v->spread = angle;
    s.Recompute3D(*v);
    return OK;
}

RESULT Channel::set3DPanLevel(float level)
{
    QUARN_LIVE_VOICE();
    if (!(level >= 0.0f && level <= 1.0f))
        return ERR_INVALID_PARAM;
    v->panLevel = level;
    return OK;
}

RESULT Channel::set3DDopplerLevel(float level)
{
    QUARN_LIVE_VOICE();
    if (!(level >= 0.0f && level <= 5.0f))
        return ERR_INVALID_PARAM;
    v->dopplerLevel = level;
    s.Recompute3D(*v);
    return OK;
}

RESULT Channel::setReverbProperties(const REVERB_CHANNELPROPERTIES* properties)
{
    QUARN_LIVE_VOICE();
    if (properties == nullptr)
        return ERR_INVALID_PARAM;
    v->reverbRoom = properties->Room;
    return OK;
}

#undef QUARN_LIVE_VOICE

// ---- ChannelGroup ------------------------------------------------------------------------------

RESULT ChannelGroup::release()
{
    if (m_Impl->isMaster)
        return ERR_INVALID_HANDLE;
    System::Impl& s = *m_Impl->system->impl();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // Its channels and child groups go to the master group, its DSPs leave the network.
    for (Voice& v : s.voices)
        if (v.active && v.group == m_Impl)
            v.group = s.master;
    for (ChannelGroup::Impl* child : std::vector<ChannelGroup::Impl*>(m_Impl->children))
    {
        s.DetachGroup(child);
        child->parent = s.master;
        s.master->children.push_back(child);
    }
    for (DSP::Impl* dsp : m_Impl->chain)
        dsp->attachedTo = nullptr;
    s.DetachGroup(m_Impl);
    for (size_t i = 0; i < s.groups.size(); ++i)
        if (s.groups[i] == m_Impl)
        {
            s.groups.erase(s.groups.begin() + (long)i);
            break;
        }
    delete m_Impl;
    delete this;
    return OK;
}

RESULT ChannelGroup::addGroup(ChannelGroup* group)
{
    if (group == nullptr || group == this || group->impl()->isMaster)
        return ERR_INVALID_PARAM;
    System::Impl& s = *m_Impl->system->impl();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // No cycles: this group must not sit below the one being added.
    for (ChannelGroup::Impl* up = m_Impl; up != nullptr; up = up->parent)
        if (up == group->impl())
            return ERR_INVALID_PARAM;
    s.DetachGroup(group->impl());
    group->impl()->parent = m_Impl;
    group->impl()->outputDisconnected = false;
    m_Impl->children.push_back(group->impl());
    return OK;
}

RESULT ChannelGroup::getParentGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return ERR_INVALID_PARAM;
    *group = m_Impl->parent != nullptr ? m_Impl->parent->handle : nullptr;
    return OK;
}

RESULT ChannelGroup::setVolume(float volume)
{
    std::lock_guard<std::recursive_mutex> guard(m_Impl->system->impl()->lock);
    if (!(volume >= 0.0f))
        volume = 0.0f;
    m_Impl->volume = volume > 1.0f ? 1.0f : volume;
    return OK;
}

RESULT ChannelGroup::getVolume(float* volume)
{
    if (volume == nullptr)
        return ERR_INVALID_PARAM;
    *volume = m_Impl->volume;
    return OK;
}

RESULT ChannelGroup::getDSPHead(DSP** dsp)
{
    if (dsp == nullptr)
        return ERR_INVALID_PARAM;
    *dsp = &m_Impl->headHandle;
    return OK;
}

RESULT ChannelGroup::addDSP(DSP* dsp, void*)
{
    if (dsp == nullptr || dsp->impl()->headOf != nullptr)
        return ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(m_Impl->system->impl()->lock);
    dsp->remove();
    dsp->impl()->attachedTo = m_Impl;
    m_Impl->chain.push_back(dsp->impl());
    return OK;
}

// ---- DSP ---------------------------------------------------------------------------------------

RESULT DSP::release()
{
    if (m_Impl->headOf != nullptr)
        return ERR_INVALID_HANDLE;
    System::Impl& s = *m_Impl->system->impl();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    remove();
    if (m_Impl->playedByVoice >= 0)
        s.EndVoice(s.voices[m_Impl->playedByVoice]);
    for (size_t i = 0; i < s.dsps.size(); ++i)
        if (s.dsps[i] == m_Impl)
        {
            s.dsps.erase(s.dsps.begin() + (long)i);
            break;
        }
    delete m_Impl;
    delete this;
    return OK;
}

RESULT DSP::remove()
{
    if (m_Impl->headOf != nullptr)
        return OK;
    ChannelGroup::Impl* group = m_Impl->attachedTo;
    if (group == nullptr)
        return OK;
    std::lock_guard<std::recursive_mutex> guard(m_Impl->system->impl()->lock);
    for (size_t i = 0; i < group->chain.size(); ++i)
        if (group->chain[i] == m_Impl)
        {
            group->chain.erase(group->chain.begin() + (long)i);
            break;
        }
    m_Impl->attachedTo = nullptr;
    return OK;
}

RESULT DSP::setBypass(bool bypass)
{
    m_Impl->bypass = bypass;
    return OK;
}

RESULT DSP::getBypass(bool* bypass)
{
    if (bypass == nullptr)
        return ERR_INVALID_PARAM;
    *bypass = m_Impl->bypass;
    return OK;
}

RESULT DSP::setParameter(int index, float value)
{
    if (m_Impl->type == 0 || index < 0 || index >= BuiltinDSPParameterCount(m_Impl->type) || std::isnan(value))
        return ERR_INVALID_PARAM;
    if (m_Impl->headOf == nullptr && m_Impl->system != nullptr)
    {
        std::lock_guard<std::recursive_mutex> guard(m_Impl->system->impl()->lock);
        m_Impl->parameters[index] = value;
    }
    return OK;
}

RESULT DSP::getParameter(int index, float* value)
{
    if (value == nullptr || m_Impl->type == 0 || index < 0 || index >= BuiltinDSPParameterCount(m_Impl->type))
        return ERR_INVALID_PARAM;
    *value = m_Impl->parameters[index];
    return OK;
}

RESULT DSP::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return ERR_INVALID_PARAM;
    *userdata = m_Impl->userdata;
    return OK;
}

RESULT DSP::setUserData(void* userdata)
{
    m_Impl->userdata = userdata;
    return OK;
}

RESULT DSP::disconnectAll(bool inputs, bool outputs)
{
    if (m_Impl->headOf != nullptr)
    {
        if (outputs)
            m_Impl->headOf->outputDisconnected = true;
        return OK;
    }
    if (outputs)
        remove();
    return OK;
}

// ---- Reverb ------------------------------------------------------------------------------------

RESULT Reverb::release()
{
    System::Impl& s = *m_Impl->system->impl();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    for (size_t i = 0; i < s.reverbs.size(); ++i)
        if (s.reverbs[i] == m_Impl)
        {
            s.reverbs.erase(s.reverbs.begin() + (long)i);
            break;
        }
    delete m_Impl;
    delete this;
    return OK;
}

RESULT Reverb::set3DAttributes(const VECTOR* position, float mindistance, float maxdistance)
{
    std::lock_guard<std::recursive_mutex> guard(m_Impl->system->impl()->lock);
    if (position == nullptr || !(mindistance >= 0.0f) || !(maxdistance >= mindistance))
        return ERR_INVALID_PARAM;
    m_Impl->position = *position;
    m_Impl->minDistance = mindistance;
    m_Impl->maxDistance = maxdistance;
    m_Impl->is3D = true;
    return OK;
}

RESULT Reverb::setProperties(const REVERB_PROPERTIES* properties)
{
    std::lock_guard<std::recursive_mutex> guard(m_Impl->system->impl()->lock);
    if (properties == nullptr)
        return ERR_INVALID_PARAM;
    m_Impl->properties = *properties;
    return OK;
}

RESULT Reverb::getProperties(REVERB_PROPERTIES* properties)
{
    if (properties == nullptr)
        return ERR_INVALID_PARAM;
    *properties = m_Impl->properties;
    return OK;
}

RESULT Reverb::setActive(bool active)
{
    std::lock_guard<std::recursive_mutex> guard(m_Impl->system->impl()->lock);
    m_Impl->active = active;
    return OK;
}

RESULT Reverb::getActive(bool* active)
{
    if (active == nullptr)
        return ERR_INVALID_PARAM;
    *active = m_Impl->active;
    return OK;
}
}  // namespace FMOD
