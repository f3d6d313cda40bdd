/*
 * Turns a clip's data into mixer sounds and hands out channels to play them on. The data can be
 * bytes in memory, a range of a resource file, a script that produces samples or a running
 * download; setup methods record which, and LoadSound then builds the sound through
 * CreateSoundInternal and reads its real format back. GetSoundMode and FillCreateInfo turn the
 * same fields into creation settings, so the fields must be set before LoadSound runs. Samples
 * share one sound among their channels, while software streams keep a pool of sound and channel
 * pairs. The static callbacks at the end are called by the mixer and reach their clip or download
 * through the user data.
 */
#include "audio/AudioClip.h"

#include <cmath>
#include <cstring>

#include "audio/AudioManager.h"
#include "audio/AudioSource.h"
#include "core/EngineClasses.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/ResourceImage.h"
#include "foundation/Log.h"
#include "foundation/PathUtils.h"
#include "foundation/StringUtils.h"
#include "foundation/Thread.h"
#include "platform/audio/AudioDecoders.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingMethod.h"
#include "scripting/ScriptingThreads.h"

namespace
{
// These types are refused for realtime streaming in InitWWWStream.
bool IsTrackerType(int type)
{
    return type == FMOD::SOUND_TYPE_IT || type == FMOD::SOUND_TYPE_MOD || type == FMOD::SOUND_TYPE_S3M ||
           type == FMOD::SOUND_TYPE_XM;
}

// One read of a download by the mixer's file callbacks.
struct DownloadRead
{
    AudioDownload* download;
    size_t position;
    // The size guessed when the file was opened, used as the upper limit for seeks. It can differ
    // from the number of bytes that finally arrive.
    size_t estimatedSize;
};

// Attaches a thread other than the main one for one managed call.
class ScopedAudioThreadAttach
{
public:
    explicit ScopedAudioThreadAttach(ScriptingDomainPtr domain)
        : m_Detach(!Thread::CurrentThreadIsMainThread()), m_Attached(AttachToScriptingIfNotMainThread(domain) != nullptr)
    {
    }
    ~ScopedAudioThreadAttach()
    {
        // The main thread is never detached here, and neither is a thread whose attach failed.
        if (m_Detach && m_Attached)
            DetachCurrentThreadFromScripting();
    }
    bool IsAttached() const { return m_Attached; }

private:
    bool m_Detach;
    bool m_Attached;
};

// Float to a signed integer sample of `bits` bits: x times 2^(bits-1), truncated toward zero and
// kept inside the width (inputs at or past +-1 give the extremes).
int32_t ToIntegerSample(float x, int bits)
{
    const double scale = bits == 8 ? 128.0 : bits == 16 ? 32768.0 : 2147483647.0;
    const double maximum = bits == 8 ? 127.0 : bits == 16 ? 32767.0 : 2147483647.0;
    double v = std::trunc((double)x * scale);
    // Only NaN differs from itself. It becomes silence here, since the range tests below would let
    // it through and converting NaN to an integer is undefined.
    if (!(v == v))
        v = 0.0;
    if (v > maximum)
        v = maximum;
    if (v < -maximum - 1.0)
        v = -maximum - 1.0;
    return (int32_t)v;
}
}  // namespace

AudioClip::AudioClip(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode),
      m_Format(0),
      m_Type(0),
      m_3D(true),
      m_UseHardware(false),
      m_Stream(0),
      m_AudioData(kMemAudioData),
      m_Frequency(0),
      m_Channels(0),
      m_BitsPerSample(0),
      m_UserClip(false),
      m_UserLengthSamples(0),
      m_UserStream(true),
      m_Download(nullptr),
      m_WWWClip(false),
      m_StreamedFromWWW(false),
      m_Sound(nullptr),
      m_LoadState(3),
      m_Domain(nullptr),
      m_PCMReaderMethod(nullptr),
      m_PCMSetPositionMethod(nullptr)
{
}

// The sounds go first: a sound made from a download reads through callbacks that use it, so the
// download must outlive them. The back pointer is cleared next, so the download does not keep the
// address of a dead clip, and then the reference taken in InitWWWStream is given back.
AudioClip::~AudioClip()
{
    ReleaseSounds();
    if (m_Download != nullptr)
    {
        m_Download->SetAudioClip(nullptr);
        m_Download->Release();
        m_Download = nullptr;
    }
}

// With the bit of value 2 set in the mode, no sound is created here; OnAfterLoadThreaded is the
// other way into LoadSound.
void AudioClip::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    if ((mode & 2) == 0)
        LoadSound();
}

void AudioClip::OnAfterLoadThreaded()
{
    LoadSound();
}

// Copies the bytes, so the caller may free them afterwards. The streaming fields are cleared
// because a non-empty path would win over the bytes in GetSoundMode and CreateSoundInternal. No
// sound is made until LoadSound runs.
void AudioClip::SetAudioData(const uint8_t* bytes, size_t size, int type, int format, int loadType)
{
    m_AudioData.assign(bytes, bytes + size);
    m_Type = type;
    m_Format = format;
    m_Stream = loadType;
    m_StreamingName.clear();
    m_StreamingInfo = StreamingInfo();
}

// The counterpart of SetAudioData: the bytes are dropped and the clip points at a range of a file.
// The name is used as the path unchanged, whereas ReadStreamingInfo joins it to the data file's
// folder.
void AudioClip::SetStreamedData(const EngineString& name, uint32_t offset, uint32_t size)
{
    m_AudioData.clear();
    m_Stream = 2;
    m_StreamingName = name;
    m_StreamingInfo.offset = offset;
    m_StreamingInfo.size = size;
    m_StreamingInfo.path = name;
}

namespace
{
// Whether a resource file's name from data stays inside the data file's folder: a relative path
// whose components are neither empty nor "." nor "..", with no zero byte.
bool IsNameInsideFolder(const EngineString& name)
{
    if (name.empty() || name[0] == '/' || name.find('\0') != EngineString::npos)
        return false;
    size_t start = 0;
    // The bound includes name.size() so that a trailing slash is caught: for "a/" the second round
    // starts at 2, finds an empty part and refuses the name. After a valid last part, start is
    // size + 1 and the loop ends.
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == EngineString::npos)
            end = name.size();
        const EngineString part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}
}  // namespace

// Returns false without reading anything when the clip is not of load type 2 or the transfer has
// no image in slot 2. Otherwise it consumes size, offset and path in that order and returns true,
// even if the name is then refused.
bool AudioClip::ReadStreamingInfo(BinaryReadTransfer& transfer)
{
    const ResourceImage* image = transfer.GetCursor().GetResourceImages().images[2];
    if (m_Stream != 2 || image == nullptr)
        return false;
    m_AudioData.clear();
    m_StreamingInfo = StreamingInfo();
    uint32_t size = 0, offset = 0;
    transfer.Transfer(size, "size");
    transfer.Transfer(offset, "offset");
    transfer.Transfer(m_StreamingName, "path");
    // The name comes from the file: it may only name a file of the data file's own folder.
    if (!IsNameInsideFolder(m_StreamingName))
    {
        // The message is passed on as a C string, which would end at the first zero byte, so those
        // bytes are shown as '?'.
        EngineString shown = m_StreamingName;
        for (char& c : shown)
            if (c == '\0')
                c = '?';
        const EngineString text =
            "The streamed audio file '" + shown + "' of '" + EngineString(GetName()) + "' is outside the data folder";
        LogMessage(text.c_str(), 0, "", 0, kLogModeError, GetInstanceID(), 0);
        // With name, path and bytes all empty, CreateSoundInternal finds nothing to open and the
        // clip stays silent.
        m_StreamingName.clear();
        return true;
    }
    m_StreamingInfo.size = size;
    m_StreamingInfo.offset = offset;
    m_StreamingInfo.path = JoinPath(GetParentPath(image->GetPath()), m_StreamingName);
    return true;
}

// The source is picked in a fixed order: download, script-made samples, resource file, then bytes
// in memory. CreateSoundInternal tests in the same order, and the two must agree, since the mode
// decides whether the mixer reads its name argument as a path or as a memory address.
uint32_t AudioClip::GetSoundMode() const
{
    uint32_t mode = FMOD::CUSTOM_ROLLOFF_3D | FMOD::MPEGSEARCH | FMOD::SOFTWARE | FMOD::LOOP_NORMAL |
                    (m_3D ? FMOD::MODE_3D : FMOD::MODE_2D);
    if (m_WWWClip)
        mode |= FMOD::CREATESTREAM;
    else if (m_UserClip)
        mode |= FMOD::OPENUSER | (m_UserStream ? FMOD::CREATESTREAM : 0u);
    else if (!m_StreamingInfo.path.empty())
        mode |= FMOD::CREATESTREAM;
    else if (m_Stream != 1)
        mode |= FMOD::OPENMEMORY;
    else if (m_Type == 2 || m_Type == 9 || m_Type == 10 || m_Type == 12 || m_Type == 13 || m_Type == 17 ||
             m_Type == 20 || m_Type == 21 || m_Type == 22)
        mode |= FMOD::OPENMEMORY | FMOD::CREATECOMPRESSEDSAMPLE;
    else
        mode |= FMOD::OPENMEMORY | FMOD::CREATESTREAM;
    // These types get accurate timing whichever branch was taken above.
    if (m_Type == 10 || m_Type == 12 || m_Type == 13 || m_Type == 17 || m_Type == 21)
        mode |= FMOD::ACCURATETIME;
    return mode;
}

// Whatever is not set stays zero, which the mixer takes as "not given". The pointer to this clip
// is stored as user data, and that is how the PCM callbacks find it again.
void AudioClip::FillCreateInfo(FMOD::CREATESOUNDEXINFO& info) const
{
    std::memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.suggestedsoundtype = m_Type;
    info.format = m_Format;
    info.length = (unsigned)m_AudioData.size();
    info.defaultfrequency = m_Frequency;
    info.numchannels = m_Channels;
    info.userdata = (void*)this;
    if (m_UserClip)
    {
        // The length is in bytes, with 4 bytes per float sample: 2 channels of 44100 samples give
        // 352800.
        info.length = (unsigned)((size_t)m_Channels * (size_t)m_UserLengthSamples * 4u);
        info.pcmreadcallback = &AudioClip::PCMReaderCallback;
        info.pcmsetposcallback = &AudioClip::PCMSetPositionCallback;
    }
    else if (!m_StreamingInfo.path.empty())
    {
        // The clip is one part of a larger file, so both its start and its size are needed to keep
        // the mixer inside that part.
        info.length = m_StreamingInfo.size;
        info.fileoffset = m_StreamingInfo.offset;
    }
}

// Opens the download as if it were a file, through the four WWWFile callbacks. It fails while too
// little has arrived, because WWWFileOpen then answers "not ready"; the error is kept in the
// manager and a later EnsureLoaded can try again.
FMOD::Sound* AudioClip::CreateWWWStreamSound()
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr || m_Download == nullptr)
        return nullptr;
    FMOD::CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.decodebuffersize = 16384;
    info.suggestedsoundtype = m_Type;
    info.format = m_Format;
    info.defaultfrequency = m_Frequency;
    info.numchannels = m_Channels;
    info.userdata = m_Download;
    info.useropen = &AudioClip::WWWFileOpen;
    info.userclose = &AudioClip::WWWFileClose;
    info.userread = &AudioClip::WWWFileRead;
    info.userseek = &AudioClip::WWWFileSeek;
    uint32_t mode = FMOD::CUSTOM_ROLLOFF_3D | FMOD::LOOP_NORMAL;
    // Raw data has no header, so format, frequency and channel count have to come from the info
    // filled in above.
    if (m_Type == FMOD::SOUND_TYPE_RAW)
        mode |= FMOD::OPENRAW;
    mode |= m_3D ? 0x50u : 0x48u;
    mode |= m_Type == FMOD::SOUND_TYPE_MPEG ? FMOD::MPEGSEARCH : FMOD::IGNORETAGS;
    mode |= m_StreamedFromWWW ? FMOD::CREATESTREAM : FMOD::CREATESAMPLE;
    FMOD::Sound* sound = nullptr;
    const FMOD::RESULT result =
        manager->GetFMODSystem()->createSound((const char*)m_Download, mode, &info, &sound);
    if (result != FMOD::OK)
    {
        manager->KeepError(result);
        return nullptr;
    }
    // The sound was created with normal looping and is switched to no looping once it exists.
    sound->setMode(FMOD::LOOP_OFF);
    return sound;
}

FMOD::Sound* AudioClip::CreateSoundInternal()
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr)
        return nullptr;
    if (m_WWWClip && m_Download != nullptr)
    {
        // A download that is not streamed is decoded as a whole, so it has to be complete; until
        // then there is no sound and no error.
        if (!m_StreamedFromWWW && m_Download->GetProgress() != 1.0f)
            return nullptr;
        return CreateWWWStreamSound();
    }
    const uint32_t mode = GetSoundMode();
    FMOD::CREATESOUNDEXINFO info;
    FillCreateInfo(info);
    if (m_UserClip)
        return manager->CreateSound(GetName(), mode, &info, m_UseHardware);
    if (!m_StreamingInfo.path.empty())
        return manager->CreateSound(m_StreamingInfo.path.c_str(), mode, &info, m_UseHardware);
    if (m_AudioData.empty())
        return nullptr;
    FMOD::Sound* sound = manager->CreateSound((const char*)m_AudioData.data(), mode, &info, m_UseHardware);
    // A sample keeps its own copy of the samples; a stream keeps reading the bytes.
    if (sound != nullptr && (mode & FMOD::CREATESTREAM) == 0)
        m_AudioData.clear_dealloc();
    return sound;
}

// Replaces the current sound, releasing the old one first, so a failed load leaves the clip
// without a sound. On success the real type, format and channel data are read back into the clip.
bool AudioClip::LoadSound()
{
    ReleaseSounds();
    m_Sound = CreateSoundInternal();
    if (m_Sound == nullptr)
    {
        // A clip whose bytes no decoder takes logs once; the manager keeps the mixer's error.
        AudioManager* manager = GetAudioManagerIfExists();
        // Downloads are left out because failing before the bytes arrive is normal for them. A
        // clip with neither bytes nor script samples is not reported either.
        if (manager != nullptr && manager->GetFMODSystem() != nullptr && !m_WWWClip &&
            (!m_AudioData.empty() || m_UserClip))
        {
            const EngineString text = FormatString("Error loading audio clip '%s': %s", GetName(),
                                                   manager->GetLastErrorString().c_str());
            LogMessage(text.c_str(), 0, "", 0, kLogModeError, GetInstanceID(), 0);
        }
        return false;
    }
    m_LoadState = 0;
    uint32_t mode = 0;
    m_Sound->getMode(&mode);
    // A software stream becomes the first entry of the pool, still without a channel. From then on
    // m_Sound and that entry name the same sound, which ReleaseSounds has to respect.
    if ((mode & FMOD::CREATESTREAM) && !m_UseHardware && !m_StreamedFromWWW)
        m_StreamPool.push_back({m_Sound, nullptr});
    ReadSoundInfo();
    // For a hardware stream the sound was needed just to learn its format. It is released again,
    // and CreateChannel makes a new one for each play.
    if (m_UseHardware && (mode & FMOD::CREATESTREAM))
    {
        m_StreamPool.clear();
        m_Sound->release();
        m_Sound = nullptr;
    }
    return true;
}

// Type and format are filled in only when they were unknown (0), so values set by the loader stay
// as hints for later sounds. Channels, bits, frequency and the 3D flag are taken from the sound
// each time. m_Sound must not be null.
void AudioClip::ReadSoundInfo()
{
    int type = 0, format = 0, channels = 0, bits = 0;
    m_Sound->getFormat(&type, &format, &channels, &bits);
    if (m_Type == 0)
        m_Type = type;
    if (m_Format == 0)
        m_Format = format;
    m_Channels = channels;
    m_BitsPerSample = bits;
    float frequency = 0.0f;
    m_Sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    m_Frequency = (int)frequency;
    uint32_t mode = 0;
    m_Sound->getMode(&mode);
    m_3D = (mode & FMOD::MODE_3D) != 0;
}

// With a pool, m_Sound is also one of the pool's sounds, so it is released through the pool and
// not a second time on its own. Channels are stopped before their sound goes. Calling this with
// nothing loaded does no harm.
void AudioClip::ReleaseSounds()
{
    if (m_StreamPool.empty())
    {
        if (m_Sound != nullptr)
            m_Sound->release();
    }
    else
    {
        for (auto& pair : m_StreamPool)
        {
            if (pair.second != nullptr)
                pair.second->stop();
            pair.first->release();
        }
        m_StreamPool.clear();
    }
    m_Sound = nullptr;
}

// A clip without a download answers true at once, even if it has no sound, because there is
// nothing left to wait for. A download clip tries LoadSound on each call until it succeeds, and
// from then on the load state 0 answers for it.
bool AudioClip::EnsureLoaded()
{
    if (m_Download == nullptr || m_LoadState == 0)
        return true;
    if (LoadSound())
    {
        m_LoadState = 0;
        return true;
    }
    m_LoadState = 3;
    return false;
}

// A stream has a single read position and can play on one channel at a time, so overlapping plays
// need a sound each. An idle pair is reused first; a new sound is made only when no pair gives a
// channel. The pool thus grows to the largest number of overlapping plays and shrinks in
// ReleaseSounds.
FMOD::Channel* AudioClip::CreateStreamChannel(AudioSource* source)
{
    AudioManager& manager = GetAudioManager();
    for (auto& pair : m_StreamPool)
    {
        bool playing = false, paused = false;
        // A paused channel counts as busy too, or its source could not resume where it stopped.
        if (pair.second != nullptr &&
            ((pair.second->isPlaying(&playing) == FMOD::OK && playing) ||
             (pair.second->getPaused(&paused) == FMOD::OK && paused)))
            continue;
        // The previous owner is told before the pair gets its new channel, while the old one can
        // still be traced to its source.
        if (pair.second != nullptr)
            if (AudioSource* owner = AudioSource::FromChannel(pair.second))
                owner->OnChannelReused(pair.second);
        pair.second = manager.PlaySound(pair.first, true);
        if (pair.second != nullptr)
            return pair.second;
    }
    const uint32_t mode = GetSoundMode();
    FMOD::CREATESOUNDEXINFO info;
    FillCreateInfo(info);
    // Must match the mode: a path for a resource file, an address for bytes in memory. A
    // script-made clip has no data to open and passes its name.
    const char* name = m_UserClip ? GetName() : !m_StreamingInfo.path.empty() ? m_StreamingInfo.path.c_str()
                                                                             : (const char*)m_AudioData.data();
    FMOD::Sound* sound = manager.CreateSound(name, mode, &info, m_UseHardware);
    if (sound == nullptr)
        return nullptr;
    FMOD::Channel* channel = manager.PlaySound(sound, true);
    m_StreamPool.push_back({sound, channel});
    return channel;
}

// Picks the way to play by the kind of sound: a streamed download is opened anew, a sample or
// finished download shares m_Sound, a hardware stream gets a fresh sound, and a software stream
// goes through the pool. Returns null when there is no manager, no sound or no channel.
FMOD::Channel* AudioClip::CreateChannel(AudioSource* source)
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr)
        return nullptr;
    FMOD::Channel* channel = nullptr;
    const uint32_t mode = GetSoundMode();
    if (m_WWWClip && m_StreamedFromWWW)
    {
        // Each play reopens the download from its start. The old sound is released first, so this
        // clip has one stream reading the download at a time.
        ReleaseSounds();
        m_Sound = CreateSoundInternal();
        if (m_Sound != nullptr)
            channel = manager->PlaySound(m_Sound, true);
    }
    else if ((mode & FMOD::CREATESTREAM) == 0 || m_WWWClip)
    {
        if (m_Sound != nullptr)
            channel = manager->PlaySound(m_Sound, true);
    }
    else if (m_UseHardware)
    {
        // Releasing first means a hardware stream has one sound at a time; a second play replaces
        // the first.
        ReleaseSounds();
        FMOD::CREATESOUNDEXINFO info;
        FillCreateInfo(info);
        m_Sound = manager->CreateSound(m_StreamingInfo.path.empty() ? (const char*)m_AudioData.data()
                                                                    : m_StreamingInfo.path.c_str(),
                                       mode, &info, m_UseHardware);
        if (m_Sound != nullptr)
            channel = manager->PlaySound(m_Sound, true);
    }
    else
        channel = CreateStreamChannel(source);
    // The 2D or 3D choice is set on the channel from the clip's current flag.
    if (channel != nullptr)
        channel->setMode(m_3D ? FMOD::MODE_3D : FMOD::MODE_2D);
    return channel;
}

// Works for clips that still own their bytes, such as memory streams, and for script-made clips. A
// decoded sample has given its bytes up in CreateSoundInternal and is left as it is.
void AudioClip::Reload()
{
    if (!m_AudioData.empty() || m_UserClip)
        LoadSound();
    // Clips whose bytes went to the mixer come back from their file through the persistent
    // manager's reload, once it offers one.
}

// Counts frames, so the channel count does not enter: one second of stereo at 44100 Hz gives
// 44100. Without a sound the answer is 0.
unsigned AudioClip::GetSampleCount() const
{
    unsigned length = 0;
    if (m_Sound != nullptr)
        m_Sound->getLength(&length, FMOD::TIMEUNIT_PCM);
    return length;
}

// The mixer answers in whole milliseconds, so 1500 gives 1.5 and finer detail is lost. No sound
// gives 0.
float AudioClip::GetLengthSeconds() const
{
    unsigned length = 0;
    if (m_Sound != nullptr)
        m_Sound->getLength(&length, FMOD::TIMEUNIT_MS);
    return (float)length / 1000.0f;
}

bool AudioClip::IsStream() const
{
    uint32_t mode = 0;
    return m_Sound != nullptr && m_Sound->getMode(&mode) == FMOD::OK && (mode & FMOD::CREATESTREAM) != 0;
}

// Count and offset are in frames, and data must hold count times the channel count in floats,
// interleaved. Streams are refused because they have no complete sample buffer to write to. Values
// are converted to the sound's own format on the way.
void AudioClip::SetData(const float* data, unsigned count, unsigned offset)
{
    if (m_Sound == nullptr)
        return;
    if (IsStream())
    {
        LogMessage("Cannot set data on streamed sample", 0, "", 0, kLogModeError, GetInstanceID(), 0);
        return;
    }
    const unsigned samples = GetSampleCount();
    if (count > samples)
    {
        const EngineString text = FormatString("Data too long to fit the audioclip: %s. %i sample(s) discarded",
                                               GetName(), (int)(count - samples));
        LogMessage(text.c_str(), 0, "", 0, kLogModeWarning, GetInstanceID(), 0);
        count = samples;
    }
    int format = 0;
    m_Sound->getFormat(nullptr, &format, nullptr, nullptr);
    // A format without a fixed sample size gives 0 and cannot be addressed by frame; this test
    // also protects the divisions by bytes below.
    const int bytes = FMOD::BytesPerSample(format);
    if (bytes == 0 || count == 0 || m_Channels <= 0)
        return;
    void* regions[2] = {};
    unsigned lengths[2] = {};
    // The lock takes bytes: offset 100 in a 16-bit stereo clip starts at byte 100 * 2 * 2 = 400. A
    // range that runs past the end of the sound comes back as two regions, the second one wrapped
    // to the beginning.
    const FMOD::RESULT result = m_Sound->lock(offset * m_Channels * bytes, count * m_Channels * bytes, &regions[0],
                                              &regions[1], &lengths[0], &lengths[1]);
    if (result != FMOD::OK)
    {
        LogMessage(FMOD::ErrorText(result), 0, "", 0, kLogModeError, GetInstanceID(), 0);
        return;
    }
    // Runs on across both regions, so the second continues in the input where the first stopped.
    size_t at = 0;
    for (int r = 0; r < 2; ++r)
    {
        uint8_t* out = (uint8_t*)regions[r];
        const unsigned n = lengths[r] / bytes;
        for (unsigned i = 0; i < n && out != nullptr; ++i, ++at)
        {
            const float x = data[at];
            switch (format)
            {
                case FMOD::SOUND_FORMAT_PCM8: out[i] = (uint8_t)(int8_t)ToIntegerSample(x, 8); break;
                case FMOD::SOUND_FORMAT_PCM16:
                {
                    const int16_t v = (int16_t)ToIntegerSample(x, 16);
                    // Copied with memcpy because the region is a plain byte buffer with no promise
                    // about alignment.
                    std::memcpy(out + i * 2, &v, 2);
                    break;
                }
                case FMOD::SOUND_FORMAT_PCM32:
                {
                    const int32_t v = ToIntegerSample(x, 32);
                    std::memcpy(out + i * 4, &v, 4);
                    break;
                }
                case FMOD::SOUND_FORMAT_PCMFLOAT: std::memcpy(out + i * 4, &x, 4); break;
                default: break;  // 24-bit samples are not written
            }
        }
    }
    m_Sound->unlock(regions[0], regions[1], lengths[0], lengths[1]);
}

// The reverse of SetData: same units, same refusal of streams, with each format scaled to floats
// from -1 up to about 1. When count exceeds the clip's length, just that many frames are written
// and the rest of the array keeps its contents.
void AudioClip::GetData(float* data, unsigned count, unsigned offset)
{
    if (m_Sound == nullptr)
        return;
    if (IsStream())
    {
        LogMessage("Cannot get data from streamed sample", 0, "", 0, kLogModeError, GetInstanceID(), 0);
        return;
    }
    const unsigned samples = GetSampleCount();
    if (count > samples)
    {
        const EngineString text =
            FormatString("Data longer than the AudioClip: %s. %i sample(s) copied", GetName(), (int)samples);
        LogMessage(text.c_str(), 0, "", 0, kLogModeWarning, GetInstanceID(), 0);
        count = samples;
    }
    int format = 0;
    m_Sound->getFormat(nullptr, &format, nullptr, nullptr);
    const int bytes = FMOD::BytesPerSample(format);
    // An empty request ends here, before the format is judged, so it logs no error.
    if (count == 0 || m_Channels <= 0)
        return;
    if (bytes == 0)
    {
        LogMessage("Conversion from this format NOT supported", 0, "", 0, kLogModeError, GetInstanceID(), 0);
        return;
    }
    void* regions[2] = {};
    unsigned lengths[2] = {};
    const unsigned requested = count * m_Channels * bytes;
    const FMOD::RESULT result =
        m_Sound->lock(offset * m_Channels * bytes, requested, &regions[0], &regions[1], &lengths[0], &lengths[1]);
    if (result != FMOD::OK)
    {
        LogMessage(FMOD::ErrorText(result), 0, "", 0, kLogModeError, GetInstanceID(), 0);
        return;
    }
    // The caller's array has room for the requested bytes and no more, so a larger lock is given
    // up before anything is copied. The unlock is needed on this way out as well.
    if (regions[1] != nullptr && lengths[0] + lengths[1] > requested)
    {
        const EngineString text =
            FormatString("Array can not hold the number of samples (%d)", (int)(lengths[0] + lengths[1] - requested));
        LogMessage(text.c_str(), 0, "", 0, kLogModeWarning, GetInstanceID(), 0);
        m_Sound->unlock(regions[0], regions[1], lengths[0], lengths[1]);
        return;
    }
    size_t at = 0;
    for (int r = 0; r < 2; ++r)
    {
        const uint8_t* in = (const uint8_t*)regions[r];
        const unsigned n = lengths[r] / bytes;
        for (unsigned i = 0; i < n && in != nullptr; ++i, ++at)
        {
            const uint8_t* p = in + (size_t)i * bytes;
            float v = 0.0f;
            switch (format)
            {
                case FMOD::SOUND_FORMAT_PCM8: v = (float)(int8_t)p[0] * (1.0f / 128.0f); break;
                case FMOD::SOUND_FORMAT_PCM16:
                {
                    int16_t s;
                    std::memcpy(&s, p, 2);
                    v = (float)s * (1.0f / 32768.0f);
                    break;
                }
                case FMOD::SOUND_FORMAT_PCM24:
                {
                    // The three bytes go to the top of a 32-bit word, so the shift back down by 8
                    // carries the sign along: 00 00 80 becomes 0x80000000, then -8388608, which
                    // scales to -1.0.
                    const int32_t s = (int32_t)((uint32_t)p[0] << 8 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 24) >> 8;
                    v = (float)s * (1.0f / 8388608.0f);
                    break;
                }
                case FMOD::SOUND_FORMAT_PCM32:
                {
                    int32_t s;
                    std::memcpy(&s, p, 4);
                    // Scaled in double and rounded once at the end, since a float cannot hold all
                    // 32 bits of the sample.
                    v = (float)((double)s * (1.0 / 2147483648.0));
                    break;
                }
                // Float samples need no scaling and are copied bit for bit.
                default: std::memcpy(&v, p, 4); break;
            }
            data[at] = v;
        }
    }
    m_Sound->unlock(regions[0], regions[1], lengths[0], lengths[1]);
}

// Looks up the script methods in advance, so the mixer's callbacks need no lookup. A clip without
// a script object gets none, and the callbacks then return at once.
void AudioClip::FindPCMCallbacks()
{
    m_Domain = GetScriptingDomain();
    m_PCMReaderMethod = m_PCMSetPositionMethod = nullptr;
    if (GetCachedScriptingObject() == nullptr)
        return;
    m_PCMReaderMethod = ScriptingInvocation("QuarnEngine", "AudioClip", "InvokePCMReaderCallback_Internal").method;
    m_PCMSetPositionMethod =
        ScriptingInvocation("QuarnEngine", "AudioClip", "InvokePCMSetPositionCallback_Internal").method;
}

// Rebuilds the clip as a float clip whose samples come from script. The reset comes first because
// it would wipe the values set after it, and LoadSound comes last because it reads those fields
// and the mixer may already ask for samples while creating the sound. A negative length counts as
// 0.
void AudioClip::InitUserClip(const char* name, int samples, int channels, int frequency, bool is3D, bool stream)
{
    ResetDefaults();
    ReleaseSounds();
    m_UserClip = true;
    m_UserLengthSamples = samples > 0 ? samples : 0;
    m_UserStream = stream;
    m_Channels = channels;
    m_Frequency = frequency;
    m_3D = is3D;
    m_Format = FMOD::SOUND_FORMAT_PCMFLOAT;
    m_BitsPerSample = 32;
    SetName(name);
    FindPCMCallbacks();
    LoadSound();
}

// Called by the mixer, possibly off the main thread, to fill a buffer from script. The byte count
// is turned into floats, so 4096 bytes ask the script for 1024 values. It returns OK in each case,
// so a script problem does not become a mixer error.
FMOD::RESULT AudioClip::PCMReaderCallback(FMOD::Sound* sound, void* data, unsigned bytes)
{
    void* user = nullptr;
    if (sound != nullptr)
        sound->getUserData(&user);
    AudioClip* clip = static_cast<AudioClip*>(user);
    if (clip == nullptr || clip->m_PCMReaderMethod == nullptr || data == nullptr)
        return FMOD::OK;
    ScopedAudioThreadAttach attach(clip->m_Domain);
    if (!attach.IsAttached())
    {
        // Without access to the script runtime the buffer is filled with silence.
        std::memset(data, 0, bytes);
        return FMOD::OK;
    }
    AudioManager* manager = GetAudioManagerIfExists();
    ScriptFilterBuffers* buffers = manager != nullptr ? manager->GetScriptFilterBuffers() : nullptr;
    ScriptingArrayPtr array = buffers != nullptr ? buffers->GetSampleArray(bytes / 4) : nullptr;
    if (array == nullptr)
        return FMOD::OK;
    // The array is cleared before the call so that entries the script leaves alone are silent
    // instead of holding earlier values.
    std::memset(GetScriptingArrayElementAddress(array, 0, 4), 0, (bytes / 4) * 4);
    ScriptingInvocation invocation(clip->m_PCMReaderMethod);
    invocation.object = clip->GetCachedScriptingObject();
    invocation.logContext = clip->GetInstanceID();
    invocation.AddArray(array);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    // The samples are taken over only when the script method finished without an exception.
    if (exception == nullptr)
        std::memcpy(data, GetScriptingArrayElementAddress(array, 0, 4), (bytes / 4) * 4);
    return FMOD::OK;
}

// Tells the script the new position in the unit the mixer reports, so it can produce matching
// samples next. It returns quietly when there is no script method or the thread cannot be
// attached.
FMOD::RESULT AudioClip::PCMSetPositionCallback(FMOD::Sound* sound, int, unsigned position, unsigned)
{
    void* user = nullptr;
    if (sound != nullptr)
        sound->getUserData(&user);
    AudioClip* clip = static_cast<AudioClip*>(user);
    if (clip == nullptr || clip->m_PCMSetPositionMethod == nullptr)
        return FMOD::OK;
    ScopedAudioThreadAttach attach(clip->m_Domain);
    if (!attach.IsAttached())
        return FMOD::OK;
    ScriptingInvocation invocation(clip->m_PCMSetPositionMethod);
    invocation.object = clip->GetCachedScriptingObject();
    invocation.logContext = clip->GetInstanceID();
    invocation.AddInt((int32_t)position);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return FMOD::OK;
}

// Expects the extension without its dot, in any case: "MP3" gives the MPEG type. An unknown
// extension gives 0, the same value that marks an unset type elsewhere in the clip.
int AudioClip::GetTypeFromExtension(const EngineString& extension)
{
    const EngineString e = ToLower(extension);
    if (e == "ogg")
        return FMOD::SOUND_TYPE_OGGVORBIS;
    if (e == "mp2" || e == "mp3")
        return FMOD::SOUND_TYPE_MPEG;
    if (e == "wav")
        return FMOD::SOUND_TYPE_WAV;
    if (e == "it")
        return FMOD::SOUND_TYPE_IT;
    if (e == "xm")
        return FMOD::SOUND_TYPE_XM;
    if (e == "s3m")
        return FMOD::SOUND_TYPE_S3M;
    if (e == "mod")
        return FMOD::SOUND_TYPE_MOD;
    return 0;
}

bool AudioClip::IsFormatSupported(const EngineString& extension)
{
    const int type = GetTypeFromExtension(extension);
    // Ogg Vorbis is a known type but still not supported, matching the refusal in InitWWWStream:
    // "mp3" gives true, "ogg" and "txt" give false.
    return type != 0 && type != FMOD::SOUND_TYPE_OGGVORBIS;
}

// Binds the clip to a download. The checks all come before the first change, so a false result
// leaves the clip and the download as they were. True means the download was accepted, not that a
// sound exists: the first LoadSound may come too early, and EnsureLoaded tries again later.
bool AudioClip::InitWWWStream(AudioDownload* download, bool stream, int type)
{
    const EngineString url = download->GetURL();
    const size_t dot = url.rfind('.');
    const EngineString extension = dot == EngineString::npos ? EngineString() : ToLower(url.substr(dot + 1));
    // A type given by the caller wins; the address is consulted only for 0. An address ending in
    // "song.MP3" yields "mp3".
    if (type == 0)
        type = GetTypeFromExtension(extension);
    if (type == 0)
    {
        const EngineString text =
            FormatString("Unable to determine the audio type from the URL (%s) . Please specify the type.", url.c_str());
        LogMessage(text.c_str(), 0, "", 0, kLogModeError, GetInstanceID(), 0);
        return false;
    }
    if (stream && IsTrackerType(type))
    {
        LogMessage("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before "
                   "they can play.",
                   0, "", 0, kLogModeError, GetInstanceID(), 0);
        return false;
    }
    if (type == FMOD::SOUND_TYPE_OGGVORBIS)
    {
        const EngineString text = FormatString("Streaming of '%s' on this platform is not supported", extension.c_str());
        LogMessage(text.c_str(), 0, "", 0, kLogModeError, GetInstanceID(), 0);
        return false;
    }
    m_Type = type;
    // The clip holds its own reference until its destructor, and the download gets a plain pointer
    // back to the clip, which the destructor clears.
    download->Retain();
    download->SetAudioClip(this);
    m_Download = download;
    m_WWWClip = true;
    m_StreamedFromWWW = stream;
    LoadSound();
    return true;
}

// Copies the bytes and loads at once, so the result tells whether the mixer accepted them. The
// caller keeps ownership of its buffer.
bool AudioClip::InitFromMemory(const uint8_t* bytes, size_t size, bool is3D, bool hardware, int loadType, bool wwwClip,
                               int type, int format)
{
    m_AudioData.assign(bytes, bytes + size);
    m_3D = is3D;
    m_UseHardware = hardware;
    m_Stream = loadType;
    m_WWWClip = wwwClip;
    m_Type = type;
    m_Format = format;
    return LoadSound();
}

FMOD::RESULT AudioClip::WWWFileOpen(const char* name, int, unsigned* size, void** handle, void** user)
{
    if (name == nullptr)
        return FMOD::ERR_INVALID_PARAM;
    // The name is the download pointer that CreateWWWStreamSound passed in place of a file name.
    AudioDownload* download = (AudioDownload*)name;
    // Byte count and progress are read under one lock so that they belong to the same moment; the
    // estimate below depends on both.
    download->LockBytes();
    const size_t arrived = download->GetByteCount();
    const float progress = download->GetProgress();
    download->UnlockBytes();
    // Nothing arrived yet, or no progress to estimate the final size from.
    if (arrived == 0 || !(progress > 0.0f))
        return FMOD::ERR_NOTREADY;
    // The mixer wants a file size before the download has ended, so it is projected from the
    // progress: 1000 bytes at 0.25 give 4000. Progress above 1 counts as 1, and the result is
    // capped at what 32 bits can hold.
    const double estimate = (double)arrived / (progress < 1.0f ? progress : 1.0f);
    const size_t estimated = estimate > 4294967295.0 ? 4294967295u : (size_t)estimate;
    *size = (unsigned)estimated;
    *handle = download;
    *user = new DownloadRead{download, 0, estimated};
    return FMOD::OK;
}

FMOD::RESULT AudioClip::WWWFileClose(void* handle, void* user)
{
    if (handle == nullptr)
        return FMOD::ERR_INVALID_PARAM;
    // Frees the record from WWWFileOpen. The download itself is left alone, since the clip owns
    // that reference.
    delete static_cast<DownloadRead*>(user);
    return FMOD::OK;
}

FMOD::RESULT AudioClip::WWWFileRead(void* handle, void* buffer, unsigned size, unsigned* read, void* user)
{
    if (handle == nullptr || user == nullptr)
        return FMOD::ERR_INVALID_PARAM;
    DownloadRead& record = *static_cast<DownloadRead*>(user);
    record.download->LockBytes();
    const size_t arrived = record.download->GetByteCount();
    // A seek may have gone past the bytes that have arrived. This test also keeps the unsigned
    // subtraction below from wrapping round.
    if (arrived < record.position)
    {
        record.download->UnlockBytes();
        return FMOD::ERR_NOTREADY;
    }
    // A short read delivers what is there and reports the end of the file: with 1000 bytes arrived
    // and position 900, a request for 256 copies 100 and returns EOF. The copy happens under the
    // lock, so count and bytes stay consistent.
    const size_t count = arrived - record.position < size ? arrived - record.position : size;
    std::memcpy(buffer, record.download->GetBytes() + record.position, count);
    record.download->UnlockBytes();
    record.position += count;
    *read = (unsigned)count;
    return count < size ? FMOD::ERR_FILE_EOF : FMOD::OK;
}

FMOD::RESULT AudioClip::WWWFileSeek(void* handle, unsigned position, void* user)
{
    if (handle == nullptr || user == nullptr)
        return FMOD::ERR_INVALID_PARAM;
    DownloadRead& record = *static_cast<DownloadRead*>(user);
    // Checked against the estimate, not the bytes received, so the mixer may seek ahead;
    // WWWFileRead then answers "not ready" until the data catches up.
    if (position > record.estimatedSize)
        return FMOD::ERR_FILE_COULDNOTSEEK;
    record.position = position;
    return FMOD::OK;
}

// Adds to the object's own size what its load type keeps in memory: the mixer's memory for type 0,
// the stream buffer for type 2, and for type 1 the held bytes, the mixer's memory or both,
// depending on the sound type. The byte array counts by capacity, which is what it really
// occupies.
size_t AudioClip::GetRuntimeMemorySize() const
{
    size_t size = sizeof(AudioClip);
    unsigned used = 0;
    if (m_Sound != nullptr)
        m_Sound->getMemoryInfo(0xffffffffu, 0, &used, nullptr);
    switch (m_Stream)
    {
        case 0: return size + used;
        case 2:
        {
            unsigned buffer = 0;
            if (AudioManager* manager = GetAudioManagerIfExists())
                if (manager->GetFMODSystem() != nullptr)
                    manager->GetFMODSystem()->getStreamBufferSize(&buffer, nullptr);
            return size + buffer;
        }
        case 1:
            if (m_Type == 9 || m_Type == 22)
                return size + m_AudioData.capacity();
            if (m_Type == 14)
                return size + m_AudioData.capacity() + used;
            return size + used;
        default: return size;
    }
}

QUARN_IMPLEMENT_SERIALIZE(AudioClip)
QUARN_IMPLEMENT_ENGINE_CLASS(AudioClip, nullptr, nullptr, nullptr);
