/*
 * Runs the mixer's System object: it opens the output, owns the sounds, groups, effects and
 * channel handles, and starts voices on them. With a device, init() starts a thread that waits for
 * room, mixes a block under the system lock and writes it; without one, nothing is mixed here
 * until a caller asks MixNoSound(). Public calls and the mixer thread share the Impl behind that
 * one recursive lock. The order is System_Create, the setters for output and buffer size, init,
 * sounds and playback, then close or release.
 */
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

// Hooks are optional one by one, so a partly filled MixerThreadHooks works.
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
    // Returning early means an installed free callback is never handed a null pointer.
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
// Pairs of a code in decimal text and its message. ErrorText() compares strings, so a new entry
// must spell its code exactly as "%d" prints it.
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
    // The longest 32-bit value, "-2147483648", takes 11 characters and the ending zero, so 16 are
    // enough.
    char code[16];
    std::snprintf(code, sizeof(code), "%d", result);
    for (const auto& entry : kErrorTexts)
        if (std::strcmp(entry[0], code) == 0)
            return entry[1];
    // The result is in every case a string literal: the caller must not free it, and it is never
    // null.
    return "Unknown error.";
}

// Only the pointer is stored, so the device must outlive its use. init() copies it into the
// System; a later change here reaches a running System only after close() and another init().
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

// Installs the callbacks behind LibAllocate() and LibFree(). Call it before any sample memory
// exists: LibFree() uses whichever callback is installed at the time of freeing, so a block from
// an earlier allocator would go to the wrong one.
RESULT Memory_Initialize(void* pool, int poolLength, MEMORY_ALLOC_CALLBACK alloc, MEMORY_REALLOC_CALLBACK realloc,
                         MEMORY_FREE_CALLBACK free, unsigned memTypeFlags)
{
    if (pool != nullptr || poolLength != 0)
        return ERR_UNSUPPORTED;
    // Allocation and freeing must be replaced together, since a block from a custom allocator
    // cannot go to std::free, nor a malloc block to a custom free. Both null brings back malloc
    // and free.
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

// Expects the mixer thread to be joined already, which release() ensures by calling close() first;
// destroying a std::thread that is still joinable ends the process. Everything handed out by the
// create and play calls and still on the lists dies here, so no such pointer may be used
// afterwards.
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

// The caller owns the new System and gives it back with release(), which deletes it.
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
    // The output is chosen inside init(), so a change is refused until close().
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
    // ThreadMain() sizes its block once from bufferLength. Were the length to grow while it runs,
    // MixBlock() would be asked for more frames than the block holds.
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

// Opens the output and, with a device, starts the mixer thread. A device that fails to open is not
// an error: the call still returns OK, and IsDeviceOutput() tells the two cases apart.
RESULT System::init(int maxchannels, unsigned flags, void* extradriverdata)
{
    Impl& s = *m_Impl;
    {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        if (s.initialised)
            return ERR_UNSUPPORTED;
        // The count is only checked for its range; the voices searched by FindVoice() number
        // kMaxVoices whatever is asked for.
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
        // Must be set before the thread starts, because ThreadMain() tests it at once and would
        // otherwise leave straight away.
        s.running = true;
        s.thread = std::thread([&s] { s.ThreadMain(); });
    }
    return OK;
}

// The mixer thread: wait for room, mix one block, write it. The lock is held for the mixing alone,
// so other threads can make calls while this one waits or writes.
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
        // The flag is tested again because close() may have cleared it during the wait; without
        // this one more block would be mixed for a system being closed.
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

// Stops the thread, closes the device and ends the active voices. Sounds, groups and effects stay,
// and init() may be called again.
RESULT System::close()
{
    Impl& s = *m_Impl;
    // The thread is joined before the lock is taken. It needs the same lock to mix a block, so
    // joining while holding it could leave both waiting for ever. The flag goes down before
    // Interrupt(), so a thread woken by it finds the flag already cleared, and the device is
    // closed only once nobody writes to it.
    if (s.running)
    {
        s.running = false;
        s.device->Interrupt();
        s.thread.join();
        s.device->Close();
    }
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // Closing a system that was never opened succeeds, which lets release() call close() without
    // checking.
    if (!s.initialised)
        return OK;
    for (Voice& v : s.voices)
        if (v.active)
            s.EndVoice(v);
    s.device = nullptr;
    // init() may have switched the output to no-sound as a fallback; going back to autodetect lets
    // the next init() try the device again. A no-sound choice made with setOutput() must therefore
    // be made again too.
    s.output = OUTPUTTYPE_AUTODETECT;
    s.initialised = false;
    return OK;
}

// Ends with the object deleting itself, so the System must come from new and the pointer is dead
// on return.
RESULT System::release()
{
    close();
    delete this;
    return OK;
}

// The listener and 3D setters only store their values; this call runs Recompute3D() over the
// active voices, so call it regularly while sounds or the listener move.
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
    // Written as negated comparisons so that NaN is refused as well: every ordered comparison with
    // NaN is false. The distance factor must be above zero, while the other two may be zero.
    if (!(dopplerscale >= 0.0f) || !(distancefactor > 0.0f) || !(rolloffscale >= 0.0f))
        return ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(m_Impl->lock);
    m_Impl->dopplerScale = dopplerscale;
    m_Impl->distanceFactor = distancefactor;
    m_Impl->rolloffScale = rolloffscale;
    return OK;
}

// There is one listener, number 0. A null vector leaves the stored one as it was, so a caller can
// update the position alone.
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

// New groups start as children of the master. Each is also put on the groups list, from which the
// destructor frees it. A null name becomes an empty one.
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
    // Read once into a local, so that both halves come from the same value. A clock of 4294967301
    // gives hi 1 and lo 5.
    const uint64_t clock = m_Impl->clock;
    if (hi != nullptr)
        *hi = (unsigned)(clock >> 32);
    if (lo != nullptr)
        *lo = (unsigned)(clock & 0xffffffffu);
    return OK;
}

RESULT System::getChannelsPlaying(int* channels)
{
    if (channels == nullptr)
        return ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(m_Impl->lock);
    int playing = 0;
    // Paused voices are not counted, and a system that is not open reports 0 with OK.
    if (m_Impl->initialised)
        for (const Voice& v : m_Impl->voices)
            if (v.active && !v.paused)
                ++playing;
    *channels = playing;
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
    // An offset equal to the file size passes and gives zero bytes; one beyond it fails. This
    // check also keeps the subtraction below from wrapping.
    ok = ok && size >= 0 && (unsigned long)offset <= (unsigned long)size;
    if (ok)
    {
        // For a file of 100 bytes and an offset of 40, a length of 0 or 80 reads 60 bytes and a
        // length of 20 reads 20.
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

// Fills a Sound::Impl by one of two ways: user PCM through a callback, or encoded bytes from user
// file callbacks, memory or disk that are decoded whole. Errors are gathered in result, so one
// exit frees the half-built sound, and *sound stays null unless everything worked.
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
        // The channel range also protects the divisions below from a zero divisor.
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
            // Four bytes per float sample, and a partial frame at the end is dropped: 1003 bytes
            // of stereo make 125 frames.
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
                // Whole frames in at most 4096 samples: stereo gives 2048 frames or 16384 bytes,
                // six channels give 682 frames or 16368 bytes. A block thus never splits a frame.
                const size_t blockBytes = (4096 / impl->channels) * impl->channels * 4;
                // The handle is made early because the callback takes a Sound. The common end of
                // the function therefore creates one only if it is still null.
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
        // User file callbacks win over the memory and disk modes. Both open and read are required
        // for this path; close is optional.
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
                    // The count comes from the callback; clamping it keeps the insert below inside
                    // chunk.
                    if (got > sizeof(chunk))
                        got = sizeof(chunk);
                    if (fileBytes.size() + got > kMaxDecodedBytes)
                        break;
                    // Bytes are kept before the result is looked at, since a last short block may
                    // arrive together with the end-of-file code.
                    fileBytes.insert(fileBytes.end(), chunk, chunk + got);
                    if (read != OK || got == 0)
                    {
                        // An error counts only if nothing was read before it. After some data it
                        // is treated as the end, and the decoder judges what there is.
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
            // The length in exinfo is the only source of the size of a memory block, so it is
            // required here, whereas a disk file may go without.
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
            // Raw data has no header to describe it, so format, channels and rate must come from
            // exinfo.
            if ((mode & OPENRAW) || type == SOUND_TYPE_RAW)
                result = exinfo == nullptr ? ERR_INVALID_PARAM
                                           : DecodeRaw(bytes, size, exinfo->format, exinfo->numchannels,
                                                       exinfo->defaultfrequency, decoded);
            else
                result = DecodeByType(type, bytes, size, decoded);
        }
        // Callers get the same code for a type without a decoder as for bytes that do not match.
        if (result == ERR_UNSUPPORTED)
            result = ERR_FORMAT;
        if (result == OK)
        {
            impl->type = decoded.type;
            impl->format = decoded.format;
            impl->channels = decoded.channels;
            impl->rate = decoded.rate;
            impl->bits = decoded.bits;
            // For 16-bit stereo a frame is 4 bytes, so 176400 bytes are 44100 frames.
            impl->frames = decoded.samples.size() / ((size_t)decoded.channels * BytesPerSample(decoded.format));
            if (!impl->data.Assign(decoded.samples.data(), decoded.samples.size()))
                result = ERR_MEMORY;
        }
    }
    if (result != OK)
    {
        impl->data.Clear();
        // The handle is null here unless a user sample had made it early; deleting null does
        // nothing.
        delete impl->handle;
        delete impl;
        return result;
    }
    // Taken only now, so reading and decoding a long file does not hold up the mixer thread.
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
// Returns the first free slot, else a busy one to be replaced, else -1. A larger number means less
// important: asked with 128 while all are busy, voices at 200 and 255 lose the one at 255, equals
// lose the lowest index, and if all are below 128 nothing is taken. The caller holds the lock and
// must end the voice it gets if that is active.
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

// Starts a voice in the slot from FindVoice(), which may cut off a less or equally important one.
// When all voices are more important the result is ERR_MEMORY and *channel stays null. Start it
// paused to set up the channel before it is heard.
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
    // The generation belongs to the slot, not to one playback, so it is read after EndVoice() and
    // carried over the reset. The new Channel gets the same number, which ties it to this use of
    // the slot.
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
    // The window is kept in the sound, not in the voice, so a new playback has to drop what an
    // earlier one left and begin at 0.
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

// Plays a unit as a sound source, taking a slot in the same way as playSound(). The voice runs at
// the output rate, loops and is 2D, and no Recompute3D() is done for it.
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
    // The unit remembers its slot index, giving a link back from the unit to its voice.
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

// Makes a unit around the caller's read callback; its type is 0, unlike the built-in ones from
// createDSPByType(). The state carries the handle as its instance.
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
    // Checked before anything is allocated, so a refused type leaves nothing to free.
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

// Mixes on the caller's thread, for a system without a device. With a destination it writes frames
// times kOutputChannels floats, so the buffer must hold that many; with null the output is dropped
// but time still passes.
RESULT System::MixNoSound(unsigned frames, float* destination)
{
    Impl& s = *m_Impl;
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!s.initialised)
        return ERR_UNINITIALIZED;
    // With a device the mixer thread does the mixing, and a second source of blocks would take
    // frames away from it.
    if (s.device != nullptr)
        return ERR_UNSUPPORTED;
    // Silence asked for nowhere: the clock moves over all of it at once.
    if (destination == nullptr && s.BlockIsSilence())
    {
        s.clock += frames;
        return OK;
    }
    // Kept in the Impl so that repeated calls can reuse its memory; the lock held above guards it.
    std::vector<float>& block = s.noSoundBlock;
    block.resize((size_t)s.bufferLength * kOutputChannels);
    while (frames > 0)
    {
        // Never more than bufferLength at once, the size block was given. With a length of 1024,
        // 2500 frames go as 1024, 1024 and 452.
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
}  // namespace FMOD
