/*
 * Runs the FMOD mixer for the engine: opens and closes it, builds its channel groups, and drives
 * listeners, sources and reverb zones each frame. OnAfterLoad opens the mixer on first load and
 * reloads it when the speaker mode changes. Sources are queued by ScheduleSource, started together
 * by the next Update, and then filed in the playing or the paused list, between which SetPause
 * moves them. CloseFMOD makes all holders of mixer objects let go before the system closes, and
 * ReloadFMOD gives them new ones in order of dependence. The system object outlives a close and is
 * released by the destructor.
 */
#include "audio/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "audio/AudioClip.h"
#include "audio/AudioCustomFilter.h"
#include "audio/AudioFilter.h"
#include "audio/AudioListener.h"
#include "audio/AudioReverbZone.h"
#include "audio/AudioSource.h"
#include "audio/detail/AudioUtility.h"
#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/CallbackArray.h"
#include "foundation/CommandLine.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/StringUtils.h"
#include "player/LevelSwitching.h"
#include "player/ModuleInterfaces.h"
#include "player/TimeManager.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingManager.h"

// When true, Update mixes as many frames as real time has passed while no device plays. When
// false, Update does not advance a mixer without a device.
bool AudioManager::s_NoSoundFollowsRealTime = true;

namespace
{
void* FMODAllocate(unsigned size, unsigned)
{
    // The three hooks share the kMemFMOD label and, where they allocate, 16-byte alignment; a
    // block has to be freed under the label it was allocated with.
    return AllocateWithLabel(size, 16, kMemFMOD, 0, "", __LINE__);
}

void* FMODReallocate(void* pointer, unsigned size, unsigned)
{
    return ReallocateWithLabel(pointer, size, 16, kMemFMOD, 0, "", __LINE__);
}

void FMODFree(void* pointer, unsigned)
{
    FreeWithLabel(pointer, kMemFMOD);
}

FMOD::RESULT OnDeviceListChanged(FMOD::System* system, int type, void*, void*)
{
    // Other callback types are answered with OK and ignored. With no drivers left there is nothing
    // to switch to, so the function returns without an error message.
    if (type != 0)
        return FMOD::OK;
    int drivers = 0;
    FMOD::RESULT result = system->getNumDrivers(&drivers);
    if (result != FMOD::OK || drivers == 0)
        return result;
    result = system->setDriver(0);
    if (result != FMOD::OK)
    {
        const EngineString message = FormatString(
            "Default audio device was changed, but the audio system failed to initialize it (%s). This may be because "
            "the audio device that Quarn was started on and the device switched to have different sampling rates or "
            "speaker configurations. To get sound back you can either adjust the sampling rate on the new device (on "
            "Windows using the control panel, on Mac via the Audio MIDI Setup application), switch back to the old "
            "device or restart Quarn.",
            FMOD::ErrorText(result));
        LogMessage(message.c_str(), 0, "", 0, kLogModeError, 0, 0);
    }
    return result;
}

ScriptingArrayPtr ArrayOfLength(ScriptingArrayPtr& array, ScriptingGCHandle& handle, size_t& capacity, size_t count)
{
    // An array of the exact length is reused, so steady callers allocate nothing. A different
    // length, larger or smaller, gets a new array.
    if (array != nullptr && GetScriptingArraySize(array) == count)
        return array;
    ScriptingManager* scripting = GetScriptingManagerIfExists();
    if (scripting == nullptr || scripting->GetCommonClasses().floatSingle == nullptr)
        return nullptr;
    ScriptingArrayPtr fresh = CreateScriptingArray(scripting->GetCommonClasses().floatSingle, count);
    if (fresh == nullptr)
        return nullptr;
    // The old handle is freed after the new array exists, so a failed creation leaves the previous
    // array in place. The handle keeps the array alive for the garbage collector while native code
    // holds the pointer.
    ScriptingGCHandleFree(handle);
    handle = ScriptingGCHandleNew((ScriptingObjectPtr)fresh);
    array = fresh;
    // Capacity records the largest length made so far and does not shrink with the array.
    if (count > capacity)
        capacity = count;
    return array;
}

template <class T>
void ForEachObjectOfClass(void (*f)(T&))
{
    // The pointers are gathered before the first call, so f may change the state of objects
    // freely, but it must not destroy any object of the class, since the gathered pointers are
    // used unchecked.
    dynamic_array<Object*> objects;
    Object::FindAllDerivedObjectPointers(T::kClassID, &objects, true);
    for (size_t i = 0; i < objects.size(); ++i)
        f(*static_cast<T*>(objects[i]));
}
}  // namespace

ScriptingArrayPtr ScriptFilterBuffers::GetSampleArray(size_t count)
{
    return ArrayOfLength(sampleArray, sampleHandle, sampleCapacity, count);
}

ScriptingArrayPtr ScriptFilterBuffers::GetFilterArray(size_t count)
{
    return ArrayOfLength(filterArray, filterHandle, filterCapacity, count);
}

void ScriptFilterBuffers::Release()
{
    ScriptingGCHandleFree(sampleHandle);
    ScriptingGCHandleFree(filterHandle);
    // Zeroed handles and null arrays make the next request build fresh arrays.
    sampleHandle = filterHandle = 0;
    sampleArray = filterArray = nullptr;
}

AudioManager::AudioManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode),
      m_Volume(1.0f),
      m_RolloffScale(1.0f),
      m_SpeedOfSound(347.0f),
      m_DopplerFactor(1.0f),
      m_DefaultSpeakerMode(2),
      m_DSPBufferSize(0),
      m_DisableAudio(false),
      m_AppliedVolume(1.0f),
      m_IsPaused(false),
      m_System(nullptr),
      m_Master(nullptr),
      m_FX_IgnoreVol(nullptr),
      m_FX_UseVol(nullptr),
      m_NoFX_IgnoreVol(nullptr),
      m_NoFX_UseVol(nullptr),
      m_SpeakerModeInUse(2),
      m_DriverCaps(0),
      m_DriverSpeakerMode(2),
      m_LastError(0),
      m_ScriptBuffers(nullptr),
      m_AccPausedTicks(0),
      m_PauseStartTicks(0),
      m_LastMixRealTime(-1.0),
      m_MixRemainder(0.0)
{
}

AudioManager::~AudioManager()
{
    // Sources, filters and clips give up their mixer objects while the system still exists; the
    // system itself goes after that. Clearing the lists unlinks objects that outlive the manager,
    // so their links do not point at heads that are gone.
    CloseFMOD();
    if (m_System != nullptr)
        m_System->release();
    m_System = nullptr;
    m_Playing.Clear();
    m_Paused.Clear();
    m_Listeners.Clear();
    m_Scheduled.Clear();
    m_ReverbZones.Clear();
}

void AudioManager::KeepError(FMOD::RESULT result)
{
    // Stores the error without logging it. PlaySound and CreateSound use this directly and leave
    // it to the caller to report; CheckFMODResult also logs.
    m_LastError = result;
    m_LastErrorString = FMOD::ErrorText(result);
}

bool AudioManager::CheckFMODResult(FMOD::RESULT result, const char* message)
{
    if (result == FMOD::OK)
        return true;
    KeepError(result);
    const EngineString text = EngineString(message) + m_LastErrorString;
    LogMessage(text.c_str(), 0, "", 0, kLogModeError, 0, 0);
    return false;
}

bool AudioManager::InitFMOD()
{
    const EngineString level = GetFirstValueForCommandLineArgument("fmoddebuglevel");
    // A missing argument gives level 0, and so does text that does not start with a number.
    FMOD::Debug_SetLevel(level.empty() ? 0u : (unsigned)std::strtoul(level.c_str(), nullptr, 10));
    // CloseFMOD keeps the system object, so a reload skips this block. The memory hooks must be
    // installed before FMOD creates its first object, otherwise it would allocate with its own
    // functions.
    if (m_System == nullptr)
    {
        FMOD::Memory_Initialize(nullptr, 0, &FMODAllocate, &FMODReallocate, &FMODFree, 0xffffffffu);
        if (!CheckFMODResult(FMOD::System_Create(&m_System), "FMOD failed to initialize ... "))
            return false;
    }
    // The output is set up and the system initialized here; the master group fetched below needs
    // an initialized system.
    if (!InitOutput())
        return false;
    if (!CheckFMODResult(m_System->setStreamBufferSize(64000, FMOD::TIMEUNIT_RAWBYTES), "FMOD failed to initialize ... "))
        return false;
    if (!CheckFMODResult(m_System->setCallback(&OnDeviceListChanged), "FMOD failed to setup system callbacks ... "))
        return false;
    if (!CheckFMODResult(m_System->set3DRolloffCallback(&AudioSource::RolloffCallback),
                         "FMOD failed to setup channel callbacks ... "))
        return false;
    const char* groupsFailed = "FMOD failed to setup channel groups ... ";
    if (!CheckFMODResult(m_System->getMasterChannelGroup(&m_Master), groupsFailed))
        return false;
    FMOD::ChannelGroup** groups[] = {&m_FX_IgnoreVol, &m_FX_UseVol, &m_NoFX_IgnoreVol, &m_NoFX_UseVol};
    const char* names[] = {"FX_IgnoreVol", "FX_UseVol", "NoFX_IgnoreVol", "NoFX_UseVol"};
    // A group that already exists is kept, so a repeated call after a partial failure does not
    // create it twice.
    for (int i = 0; i < 4; ++i)
        if (*groups[i] == nullptr && !CheckFMODResult(m_System->createChannelGroup(names[i], groups[i]), groupsFailed))
            return false;
    // Two branches hang below the master, one filtered by the listener and one not. In each, the
    // UseVol group is the child of the IgnoreVol group, so listener volume set on the child leaves
    // sounds in the parent alone.
    if (!CheckFMODResult(m_Master->addGroup(m_FX_IgnoreVol), groupsFailed) ||
        !CheckFMODResult(m_FX_IgnoreVol->addGroup(m_FX_UseVol), groupsFailed) ||
        !CheckFMODResult(m_Master->addGroup(m_NoFX_IgnoreVol), groupsFailed) ||
        !CheckFMODResult(m_NoFX_IgnoreVol->addGroup(m_NoFX_UseVol), groupsFailed))
        return false;
    // Replaces the mode stored by InitOutput, which may have been lowered to suit the driver.
    // OnAfterLoad compares this value with the requested mode: with 6 requested and a driver
    // limited to 2, keeping the 2 would cause a reload on each load.
    m_SpeakerModeInUse = m_DefaultSpeakerMode;
    // A level change reaches the video textures through the module's pause operation.
    GetLevelSwitchingHooks().notifyAudioLevelChange = [] {
        if (IAudio* audio = GetIAudio())
            audio->PauseVideoTextures();
    };
    return true;
}

bool AudioManager::InitOutput()
{
    int drivers = 0;
    if (!CheckFMODResult(m_System->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    // Without drivers, or with audio disabled, the mixer still runs, on FMOD's no-sound output, so
    // the rest of the engine can use it as usual.
    if (drivers == 0 || m_DisableAudio)
        if (!CheckFMODResult(m_System->setOutput(FMOD::OUTPUTTYPE_NOSOUND), "FMOD failed to initialize nosound device ... "))
            return false;
    int driver = 0;
    m_System->getDriver(&driver);
    if (!CheckFMODResult(m_System->getDriverCaps(driver, &m_DriverCaps, nullptr, &m_DriverSpeakerMode),
                         "FMOD failed to get driver capabilities ... "))
        return false;
    int speakerMode = m_DefaultSpeakerMode;
    // The requested mode is lowered to what the driver reports: 6 on a driver with 2 becomes 2.
    // Mode 7 is exempt and passed on unchanged.
    if (m_DriverSpeakerMode < speakerMode && speakerMode != 7)
        speakerMode = m_DriverSpeakerMode;
    m_SpeakerModeInUse = speakerMode;
    if (m_System->setSpeakerMode(speakerMode) != FMOD::OK)
    {
        LogMessage("FMOD could not set speaker mode to the one specified in the project settings. Falling back to "
                   "stereo.",
                   0, "", 0, kLogModeError, 0, 0);
        if (!CheckFMODResult(m_System->setSpeakerMode(2), "FMOD failed to set speaker mode ... "))
            return false;
    }
    const bool profiler = HasCommandLineArgument("fmodprofiler");
    // Zero keeps FMOD's default buffer size. Like the output type and speaker mode, the size has
    // to be set before init.
    if (m_DSPBufferSize != 0 &&
        !CheckFMODResult(m_System->setDSPBufferSize((unsigned)m_DSPBufferSize, 4), "FMOD failed to set DSP Buffer size ... "))
        return false;
    // The device-category record of the original platform has no meaning for our output.
    if (!CheckFMODResult(m_System->init(100, profiler ? 0x20u : 0u, nullptr), "FMOD failed to initialize ... "))
        return false;
    // A host that offers a device (a window) whose device could not be opened: the mixer goes on
    // on the no-sound output. Said once a process, whatever the reloads.
    static bool s_SaidSilent = false;
    if (FMOD::GetAudioOutputDevice() != nullptr && !m_DisableAudio && !m_System->IsDeviceOutput() && !s_SaidSilent)
    {
        s_SaidSilent = true;
        PrintConsole("sound is off: no audio device; the game runs silent\n");
    }
    return true;
}

void AudioManager::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    // A null m_Master marks a system that was closed, or whose setup stopped before the groups, so
    // setup runs again even though m_System exists.
    if (m_System == nullptr || m_Master == nullptr)
    {
        InitFMOD();
        m_IsPaused = false;
        if (m_System == nullptr)
            return;
    }
    if (m_DefaultSpeakerMode != m_SpeakerModeInUse)
    {
        ReloadFMOD();
        if (m_System == nullptr)
            return;
    }
    m_AppliedVolume = m_Volume;
    // The groups can be null when setup failed partway, while m_System itself is set.
    if (m_FX_UseVol != nullptr)
        m_FX_UseVol->setVolume(m_AppliedVolume);
    if (m_NoFX_UseVol != nullptr)
        m_NoFX_UseVol->setVolume(m_AppliedVolume);
    m_System->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
}

void AudioManager::SetListenerVolume(float volume)
{
    // NaN has to be caught here because clamp would let it through: its comparisons with 0 and 1
    // are both false. Other values are limited, so 1.7 becomes 1.
    if (std::isnan(volume))
        return;
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    m_AppliedVolume = m_Volume;
    if (m_FX_UseVol != nullptr)
        m_FX_UseVol->setVolume(m_AppliedVolume);
    if (m_NoFX_UseVol != nullptr)
        m_NoFX_UseVol->setVolume(m_AppliedVolume);
}

void AudioManager::CloseFMOD()
{
    if (m_System != nullptr)
    {
        // Sources go first because their channels play the clips' sounds and carry filter DSPs.
        // The DSPs and reverbs follow, then the groups, then the sounds, and last the system that
        // owns them all.
        ForEachObjectOfClass<AudioSource>([](AudioSource& source) { source.CleanupForClose(); });
        ForEachObjectOfClass<AudioListener>([](AudioListener& listener) { listener.ReleaseFilterDSPs(); });
        // Filters on game objects without a source or a listener hold DSPs too.
        ForEachObjectOfClass<AudioFilter>([](AudioFilter& filter) { filter.ReleaseDSP(); });
        ForEachObjectOfClass<AudioReverbZone>([](AudioReverbZone& zone) { zone.ReleaseReverb(); });
        ReleaseAllCustomFilterDSPs();
        for (FMOD::ChannelGroup** group : {&m_FX_IgnoreVol, &m_NoFX_IgnoreVol, &m_FX_UseVol, &m_NoFX_UseVol})
        {
            if (*group != nullptr)
                (*group)->release();
            *group = nullptr;
        }
        // The master group belongs to the system and is not released here; nulling it tells
        // OnAfterLoad that setup must run again.
        m_Master = nullptr;
        ForEachObjectOfClass<AudioClip>([](AudioClip& clip) { clip.ReleaseSounds(); });
        m_System->close();
    }
    // Outside the check above, because the buffers can exist without a mixer. Pointers handed out
    // by GetScriptFilterBuffers are invalid from here on.
    if (m_ScriptBuffers != nullptr)
    {
        m_ScriptBuffers->Release();
        delete m_ScriptBuffers;
        m_ScriptBuffers = nullptr;
    }
}

void AudioManager::ReloadFMOD()
{
    CloseFMOD();
    InitFMOD();
    // Closing deleted the buffers; they are made again with the sizes of the reopened mixer.
    GetScriptFilterBuffers();
    // Clips reload before the sources, which need their sounds, and listeners reapply their
    // filters because both the groups and the DSPs were released.
    ForEachObjectOfClass<AudioClip>([](AudioClip& clip) { clip.Reload(); });
    ForEachObjectOfClass<MonoBehaviour>([](MonoBehaviour& behaviour) {
        if (FMOD::DSP* dsp = GetCustomFilterDSP(behaviour, false))
            dsp->setBypass(!behaviour.GetEnabled());
    });
    ForEachObjectOfClass<AudioSource>([](AudioSource& source) { source.OnAfterLoad(kDefaultAwakeFromLoad); });
    m_Listeners.ForEach([](AudioListener* listener) { listener->ApplyFilters(); });
    m_ReverbZones.ForEach([](AudioReverbZone* zone) { zone->CreateReverb(); });
}

void AudioManager::Update()
{
    if (m_System == nullptr)
        return;
    if (s_NoSoundFollowsRealTime && !m_System->IsDeviceOutput())
        if (TimeManager* time = GetTimeManagerPtr())
        {
            const double now = time->GetRealtimeSinceStartup();
            // The initial -1 means no time has been recorded yet, so the first call mixes nothing
            // and just notes the time. The same happens if the clock has not moved forward.
            if (m_LastMixRealTime >= 0.0 && now > m_LastMixRealTime)
            {
                const double frames = (now - m_LastMixRealTime) * FMOD::kOutputRate + m_MixRemainder;
                // Whole frames are mixed and the fraction is carried over, so no time is lost:
                // 735.6 frames mix 735 and carry 0.6. The 1e-6 absorbs rounding, so 799.9999999
                // counts as 800 and the carry is then slightly negative.
                const double whole = std::floor(frames + 1e-6);
                m_MixRemainder = frames - whole;
                if (whole > 0.0)
                    m_System->MixNoSound((unsigned)whole, nullptr);
            }
            m_LastMixRealTime = now;
        }
    // Scheduled sources are started first, so they are already in their lists for the updates
    // below. Listeners move before sources, which then work with the current listener position,
    // and the system update comes last to take in the changes of this frame.
    ProcessScheduledSources();
    m_Listeners.ForEach([](AudioListener* listener) { listener->Update(); });
    m_Playing.ForEach([](AudioSource* source) { source->Update(); });
    m_ReverbZones.ForEach([](AudioReverbZone* zone) { zone->Update(); });
    m_System->update();
}

void AudioManager::FixedUpdate()
{
    if (m_System == nullptr)
        return;
    m_Listeners.ForEach([](AudioListener* listener) { listener->FixedUpdate(); });
    m_Playing.ForEach([](AudioSource* source) { source->FixedUpdate(); });
}

void AudioManager::ProcessScheduledSources()
{
    unsigned hi = 0, lo = 0;
    m_System->getDSPClock(&hi, &lo);
    // The clock is read once for all queued sources, so sources queued with the same relative
    // delay start on the same tick.
    const uint64_t clock = ((uint64_t)hi << 32) | lo;
    m_Scheduled.ForEach([&](AudioSource* source) {
        FMOD::Channel* channel = source->GetMainChannel();
        const double delay = source->GetScheduledDelay();
        if (delay != 0.0 && channel != nullptr)
        {
            int rate = FMOD::kOutputRate;
            m_System->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
            // A positive delay is a time on the clock without pauses, so the paused ticks are
            // added; a negative one counts from now. At rate 48000, delay 2.0 with 24000 paused
            // ticks gives 120000, and delay -0.5 at clock 100000 gives 124000. Zero sets no start
            // time.
            const uint64_t start = delay > 0.0 ? (uint64_t)(delay * rate) + m_AccPausedTicks
                                               : (uint64_t)(std::fabs(delay) * rate) + clock;
            channel->setDelay(FMOD::DELAYTYPE_DSPCLOCK_START, (unsigned)(start >> 32), (unsigned)(start & 0xffffffffu));
            source->SetHasScheduledStart(true);
        }
        const bool paused = source->IsPausedFlag() || (m_IsPaused && !source->GetIgnoreListenerPause());
        // The pause state is applied after the start time, so a channel that begins paused is not
        // heard before its delay is in place.
        if (channel != nullptr)
            channel->setPaused(paused);
        FileSource(source, paused);
    });
    // FileSource uses the source's other link, so the scheduled links are still in the list until
    // this point.
    m_Scheduled.Clear();
}

void AudioManager::ScheduleSource(AudioSource* source, double delay)
{
    // Nothing is heard before the next Update. Scheduling again before then keeps the source's
    // place in the list, and the newer delay counts.
    source->SetScheduledDelay(delay);
    m_Scheduled.PushBack(source->m_ScheduledLink);
}

void AudioManager::FileSource(AudioSource* source, bool paused)
{
    (paused ? m_Paused : m_Playing).PushBack(source->m_PlayingLink);
}

void AudioManager::RemoveSource(AudioSource* source)
{
    // A source can sit in the playing or paused list and in the schedule at once, so both links
    // must go before it is destroyed or stopped being tracked.
    source->m_PlayingLink.Unlink();
    source->m_ScheduledLink.Unlink();
}

void AudioManager::SetPause(bool pause)
{
    if (pause == m_IsPaused)
        return;
    // Recorded even without a mixer, since PlaySound and ProcessScheduledSources consult it later.
    m_IsPaused = pause;
    if (m_System == nullptr)
        return;
    const uint64_t clock = m_System->GetClock();
    if (pause)
    {
        m_PauseStartTicks = clock;
        m_Playing.ForEach([&](AudioSource* source) {
            // FileSource moves the source to the paused list during the walk, which works because
            // ForEach reads the next entry first. A source that is not playing stays where it is,
            // yet its one-shots are paused too.
            if (source->IsPlaying())
            {
                source->Pause();
                FileSource(source, true);
            }
            source->PauseOneShots();
        });
        return;
    }
    // Pausing at tick 48000 and resuming at 72000 adds 24000. The total is raised before the
    // sources resume, so absolute start times computed from then on include this pause; delays set
    // earlier are shifted by the same amount.
    const uint64_t paused = clock - m_PauseStartTicks;
    m_AccPausedTicks += paused;
    m_Paused.ForEach([&](AudioSource* source) {
        source->Play(0.0);
        source->ShiftScheduledDelays(paused);
    });
    m_Playing.ForEach([](AudioSource* source) { source->UpdateOneShotPause(); });
}

int AudioManager::GetVelocityUpdateMode(Quarn::GameObject& gameObject)
{
    const int rigidbody = 54;
    // A rigidbody on the object or on any parent means that it moves in fixed steps, so its
    // velocity is measured there. Measured per frame, its position would stand still in some
    // frames and jump in others.
    if (FindComponentDerivedFrom(gameObject, rigidbody) != nullptr)
        return kVelocityUpdateModeFixed;
    Transform* transform = gameObject.QueryTransform();
    for (Transform* up = transform != nullptr ? transform->GetParent() : nullptr; up != nullptr; up = up->GetParent())
        if (up->GetGameObjectPtr() != nullptr && FindComponentDerivedFrom(*up->GetGameObjectPtr(), rigidbody) != nullptr)
            return kVelocityUpdateModeFixed;
    return kVelocityUpdateModeDynamic;
}

void AudioManager::SetListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& forward,
                                         const Vector3f& up)
{
    if (m_System == nullptr)
        return;
    const FMOD::VECTOR p{position.x, position.y, position.z}, v{velocity.x, velocity.y, velocity.z},
        f{forward.x, forward.y, forward.z}, u{up.x, up.y, up.z};
    m_System->set3DListenerAttributes(0, &p, &v, &f, &u);
}

FMOD::Channel* AudioManager::PlaySound(FMOD::Sound* sound, bool startPaused)
{
    if (m_System == nullptr)
        return nullptr;
    FMOD::Channel* channel = nullptr;
    // The -1 lets FMOD choose a free channel. During a global pause the channel starts paused
    // whatever the caller asked for. Failure gives null, with the reason kept in m_LastError.
    const FMOD::RESULT result = m_System->playSound(-1, sound, startPaused || m_IsPaused, &channel);
    if (result != FMOD::OK)
    {
        KeepError(result);
        return nullptr;
    }
    return channel;
}

FMOD::Sound* AudioManager::CreateSound(const char* nameOrData, uint32_t mode, FMOD::CREATESOUNDEXINFO* info,
                                       bool useHardware)
{
    if (m_System == nullptr)
        return nullptr;
    // Declared outside the block because nameOrData may point into it until createSound has
    // returned, including the second attempt.
    std::vector<uint16_t> wide;
    // With any of these flags the pointer is raw data, already wide text or unused, and is passed
    // on unchanged.
    if ((mode & (FMOD::OPENMEMORY_POINT | FMOD::UNICODE | FMOD::OPENMEMORY | FMOD::OPENUSER)) == 0 && nameOrData != nullptr)
    {
        // A file path travels as UTF-16 with two zero terminators.
        for (const char* c = nameOrData; *c != 0; ++c)
            wide.push_back((uint8_t)*c);
        wide.push_back(0);
        wide.push_back(0);
        nameOrData = (const char*)wide.data();
        mode |= FMOD::UNICODE;
    }
    // Streams with an MPEG hint are directed to the audio queue type, and useHardware picks the
    // policy. This writes to the caller's info, as does the retry below.
    if ((mode & FMOD::CREATESTREAM) && info != nullptr)
    {
        if (info->suggestedsoundtype == FMOD::SOUND_TYPE_MPEG)
            info->suggestedsoundtype = FMOD::SOUND_TYPE_AUDIOQUEUE;
        info->audioqueuepolicy = useHardware ? 0 : 1;
    }
    FMOD::Sound* sound = nullptr;
    FMOD::RESULT result = m_System->createSound(nameOrData, mode, info, &sound);
    // One more attempt with the MPEG type when the format was refused, which also covers a stream
    // redirected above.
    if (result == FMOD::ERR_FORMAT && info != nullptr)
    {
        info->suggestedsoundtype = FMOD::SOUND_TYPE_MPEG;
        result = m_System->createSound(nameOrData, mode, info, &sound);
    }
    if (result != FMOD::OK)
    {
        KeepError(result);
        return nullptr;
    }
    // New sounds do not loop until the caller says so. The manager keeps no pointer to the sound,
    // so releasing it is up to the caller.
    sound->setMode(FMOD::LOOP_OFF);
    return sound;
}

ScriptFilterBuffers* AudioManager::GetScriptFilterBuffers()
{
    if (m_ScriptBuffers != nullptr)
        return m_ScriptBuffers;
    // Used when no mixer exists, so the buffers can be made before it opens.
    unsigned length = 1024;
    int outputs = 2, inputs = 2;
    if (m_System != nullptr)
    {
        m_System->getDSPBufferSize(&length, nullptr);
        m_System->getSoftwareFormat(nullptr, nullptr, &outputs, &inputs, nullptr, nullptr);
    }
    m_ScriptBuffers = new ScriptFilterBuffers();
    m_ScriptBuffers->GetSampleArray(4096);
    // One block of the mixer at the larger channel count: 1024 frames with 6 outputs and 2 inputs
    // make 6144 floats.
    m_ScriptBuffers->GetFilterArray((size_t)length * (size_t)(outputs > inputs ? outputs : inputs));
    return m_ScriptBuffers;
}

AudioManager* GetAudioManagerIfExists()
{
    GameManager* manager = GetManagerPtrAt(kAudioManager);
    // The class ID is checked before the cast, so a slot holding some other manager gives null.
    return manager != nullptr && manager->GetClassID() == AudioManager::kClassID ? static_cast<AudioManager*>(manager)
                                                                                 : nullptr;
}

AudioManager& GetAudioManager()
{
    // Requires that the manager exists. Code that can run before it is loaded or after it is gone
    // uses GetAudioManagerIfExists and tests the result.
    return *GetAudioManagerIfExists();
}

QUARN_IMPLEMENT_SERIALIZE(AudioManager)

namespace
{
// The script filter buffers exist from the rebuild of the manager table on (the mixer's
// callbacks create them themselves when they find none).
void CreateScriptFilterBuffersWhenTheManagerExists()
{
    // The callback can run while the manager slot is empty; the buffers are then made on the first
    // later request.
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->GetScriptFilterBuffers();
}

void InitializeAudioManagerClass()
{
    GetGlobalCallbacks()[kGlobalCallbacksGlobalManagersLoading].Register(&CreateScriptFilterBuffersWhenTheManagerExists);
}
}  // namespace

QUARN_IMPLEMENT_ENGINE_CLASS(AudioManager, &InitializeAudioManagerClass, nullptr, nullptr);
