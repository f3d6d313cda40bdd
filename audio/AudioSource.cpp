/*
 * Plays an audio clip, or a custom filter when there is no clip, on one main channel, plus a list
 * of one-shot channels that may overlap it. Channels feed a dry group, which feeds a wet group
 * holding the filter DSPs, which feeds a manager group; bypassing effects links dry straight to
 * the manager. Play and PlayOneShot prepare the groups, create a channel, attach filters and
 * settings, then set its pause state and file the source with the manager. Update or FixedUpdate
 * then refreshes 3D state and drops ended channels. Channel user data leads back to the source for
 * the rolloff callback.
 */
#include "audio/AudioSource.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "audio/AudioClip.h"
#include "audio/AudioCurves.h"
#include "audio/AudioCustomFilter.h"
#include "audio/AudioFilter.h"
#include "audio/AudioListener.h"
#include "audio/AudioManager.h"
#include "audio/detail/AudioUtility.h"
#include "core/ClassIDs.h"
#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/MessageHandler.h"
#include "player/IPhysics.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "player/TimeManager.h"
#include "scripting/MonoBehaviour.h"
#include "foundation/math/Clamp.h"

namespace
{
// Reports a failed mixer call and lets the caller carry on, so callers that need an output pointer
// still have to test it themselves. The manager, if there is one, also keeps the error.
void LogResult(FMOD::RESULT result)
{
    if (result == FMOD::OK)
        return;
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->KeepError(result);
    LogMessage(FMOD::ErrorText(result), 0, "", 0, kLogModeError, 0, 0);
}

FMOD::VECTOR ToVector(const Vector3f& v)
{
    return FMOD::VECTOR{v.x, v.y, v.z};
}
}  // namespace

// Without a time manager the factor is 1, so a position change is then taken unscaled as the
// velocity.
float AudioInverseDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetInvDeltaTime() : 1.0f;
}

// m_Paused starts true, which makes IsPlaying ask the channel itself until a Play clears the flag.
AudioSource::AudioSource(MemoryLabel label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode),
      m_PlayingLink(this),
      m_ScheduledLink(this),
      m_PlayOnAwake(true),
      m_Volume(1.0f),
      m_Pitch(1.0f),
      m_Loop(false),
      m_Mute(false),
      m_Priority(128),
      m_DopplerLevel(1.0f),
      m_MinDistance(1.0f),
      m_MaxDistance(500.0f),
      m_Pan(0.0f),
      m_RolloffMode(kRolloffLogarithmic),
      m_BypassEffects(false),
      m_BypassListenerEffects(false),
      m_BypassReverbZones(false),
      m_ConeInsideAngle(360.0f),
      m_ConeOutsideAngle(360.0f),
      m_ConeOutsideVolume(1.0f),
      m_ScheduledDelay(0.0),
      m_Channel(nullptr),
      m_DryGroup(nullptr),
      m_WetGroup(nullptr),
      m_IgnoreListenerVolume(false),
      m_IgnoreListenerPause(false),
      m_HasScheduledStart(false),
      m_HasScheduledEnd(false),
      m_VelocityUpdateMode(kVelocityUpdateModeAuto),
      m_LastPosition(0.0f, 0.0f, 0.0f),
      m_StartSample(0),
      m_Paused(true),
      m_PlayedFilterDSP(nullptr)
{
    // These are the same single keys that CheckConsistency puts into empty curves. The rolloff
    // curve has no keys until that method adds its two.
    m_PanLevelCustomCurve.AddKey(Keyframe(0.0f, 1.0f));
    m_SpreadCustomCurve.AddKey(Keyframe(0.0f, 0.0f));
}

// The shots are owned through raw pointers. A channel is stopped before its shot is deleted
// because the channel's user data points at the shot, and the groups go after the channels that
// play into them.
AudioSource::~AudioSource()
{
    for (OneShot* shot : m_OneShots)
    {
        if (shot->channel != nullptr)
            shot->channel->stop();
        delete shot;
    }
    m_OneShots.clear();
    if (m_Channel != nullptr)
        m_Channel->stop();
    ReleaseGroups();
    m_PlayingLink.Unlink();
    m_ScheduledLink.Unlink();
}

// A global pause holds new channels back unless this source ignores the listener's pause. Without
// a manager the answer is false.
bool AudioSource::ChannelStartsPaused() const
{
    AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr && manager->GetPause() && !m_IgnoreListenerPause;
}

// Runs one setter over the main channel and the one-shots. The callback is a plain function
// pointer, so lambdas passed here can't capture and get the source as an argument instead. The
// scale is 1 for the main channel and the shot's own volumeScale otherwise. Shots aren't tested
// for a null channel because PlayOneShot discards a shot that got none.
void AudioSource::ApplyToChannels(void (*apply)(AudioSource& source, FMOD::Channel* channel, float scale))
{
    if (m_Channel != nullptr)
        apply(*this, m_Channel, 1.0f);
    for (OneShot* shot : m_OneShots)
        apply(*this, shot->channel, shot->volumeScale);
}

// A one-shot's own scale multiplies the source volume: at volume 0.5, a shot with scale 0.4 plays
// at 0.2 while the main channel plays at 0.5.
void AudioSource::SetVolume(float volume)
{
    m_Volume = Clamp(volume, 0.0f, 1.0f);
    ApplyToChannels([](AudioSource& s, FMOD::Channel* c, float scale) { c->setVolume(s.m_Volume * scale); });
}

void AudioSource::SetPriority(int priority)
{
    // FMOD priorities run from 0, the most important, to 255, so 300 is stored as 255.
    m_Priority = priority < 0 ? 0 : priority > 255 ? 255 : priority;
    ApplyToChannels([](AudioSource& s, FMOD::Channel* c, float) { c->setPriority(s.m_Priority); });
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = distance > 0.0f ? distance : 0.0f;
    ApplyToChannels([](AudioSource& s, FMOD::Channel* c, float) { c->set3DMinMaxDistance(s.m_MinDistance, s.m_MaxDistance); });
}

// The maximum is held at or above the current minimum: with a minimum of 10, a request for 4
// stores 10. The mixer takes both distances in one call, so the pair is sent together.
void AudioSource::SetMaxDistance(float distance)
{
    m_MaxDistance = distance > m_MinDistance ? distance : m_MinDistance;
    ApplyToChannels([](AudioSource& s, FMOD::Channel* c, float) { c->set3DMinMaxDistance(s.m_MinDistance, s.m_MaxDistance); });
}

void AudioSource::SetPan(float pan)
{
    m_Pan = Clamp(pan, -1.0f, 1.0f);
    ApplyToChannels([](AudioSource& s, FMOD::Channel* c, float) { c->setPan(s.m_Pan); });
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = Clamp(level, 0.0f, 5.0f);
    ApplyToChannels([](AudioSource& s, FMOD::Channel* c, float) { c->set3DDopplerLevel(s.m_DopplerLevel); });
}

// Looping concerns the main channel. One-shots are set to LOOP_OFF whatever the flag says, so that
// they end and UpdateChannels can remove them.
void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    if (m_Channel != nullptr)
        m_Channel->setMode(loop ? FMOD::LOOP_NORMAL : FMOD::LOOP_OFF);
    for (OneShot* shot : m_OneShots)
        shot->channel->setMode(FMOD::LOOP_OFF);
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ApplyToChannels([](AudioSource& s, FMOD::Channel* c, float) { c->setMute(s.m_Mute); });
}

// The angles are stored as given; the outside volume alone is clamped.
void AudioSource::SetConeSettings(float inside, float outside, float outsideVolume)
{
    m_ConeInsideAngle = inside;
    m_ConeOutsideAngle = outside;
    m_ConeOutsideVolume = Clamp(outsideVolume, 0.0f, 1.0f);
    ApplyToChannels([](AudioSource& s, FMOD::Channel* c, float) {
        c->set3DConeSettings(s.m_ConeInsideAngle, s.m_ConeOutsideAngle, s.m_ConeOutsideVolume);
    });
}

// NaN and infinity are rejected before m_Pitch changes, so the last good pitch stays in force. The
// new frequency comes from the sound's default rate, not the channel's current one, so repeated
// calls don't compound: 44100 Hz at pitch 1.5 gives 66150 Hz each time.
void AudioSource::SetPitch(float pitch)
{
    AudioClip* clip = m_AudioClip;
    if (std::isnan(pitch))
    {
        LogMessage("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", 0, "", 0, kLogModeError, 0, 0);
        return;
    }
    if (std::isinf(pitch))
    {
        LogMessage("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", 0, "", 0, kLogModeError,
                   0, 0);
        return;
    }
    m_Pitch = pitch;
    auto apply = [this](FMOD::Channel* channel) {
        FMOD::Sound* sound = nullptr;
        float frequency = 0.0f;
        if (channel->getCurrentSound(&sound) == FMOD::OK && sound != nullptr &&
            sound->getDefaults(&frequency, nullptr, nullptr, nullptr) == FMOD::OK)
            channel->setFrequency(m_Pitch * frequency);
    };
    // Without a clip the main channel may be running a custom filter, so it is left alone.
    // One-shots bring their own sounds and don't depend on m_AudioClip.
    if (m_Channel != nullptr && clip != nullptr)
        apply(m_Channel);
    for (OneShot* shot : m_OneShots)
        apply(shot->channel);
}

// Creates the two groups on first need and rewires them from the bypass flags on each call, so it
// can be repeated after a flag changes. It does nothing until the manager has an FMOD system, and
// a null group means routing is not set up yet.
void AudioSource::SetupGroups()
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    FMOD::System* system = manager->GetFMODSystem();
    if (m_DryGroup == nullptr)
        LogResult(system->createChannelGroup("Dry Group", &m_DryGroup));
    if (m_WetGroup == nullptr)
        LogResult(system->createChannelGroup("Wet Group", &m_WetGroup));
    if (m_DryGroup == nullptr || m_WetGroup == nullptr)
        return;
    // The two listener flags pick one of four manager groups. Bypassing listener effects while
    // still obeying the listener volume, for example, gives the NoFX_UseVolume group.
    FMOD::ChannelGroup* target = !m_BypassListenerEffects
                                     ? (m_IgnoreListenerVolume ? manager->GetChannelGroup_FX_IgnoreVolume()
                                                               : manager->GetChannelGroup_FX_UseVolume())
                                     : (m_IgnoreListenerVolume ? manager->GetChannelGroup_NoFX_IgnoreVolume()
                                                               : manager->GetChannelGroup_NoFX_UseVolume());
    if (target == nullptr)
        return;
    FMOD::ChannelGroup* parent = nullptr;
    // The filters sit on the wet group, so bypassing them means hanging the dry group directly
    // under the target. The wet group's outputs are then disconnected (inputs false, outputs true)
    // so that it no longer feeds the mix.
    if (m_BypassEffects)
    {
        m_DryGroup->getParentGroup(&parent);
        if (parent != target)
            LogResult(target->addGroup(m_DryGroup));
        FMOD::DSP* head = nullptr;
        LogResult(m_WetGroup->getDSPHead(&head));
        if (head != nullptr)
            LogResult(head->disconnectAll(false, true));
    }
    else
    {
        // The dry group is moved if it isn't already under the wet group. The wet group is added
        // without such a test, because the target may have changed and the bypass branch may have
        // cut its output.
        m_DryGroup->getParentGroup(&parent);
        if (parent != m_WetGroup)
            LogResult(m_WetGroup->addGroup(m_DryGroup));
        LogResult(target->addGroup(m_WetGroup));
    }
    // A room level of -10000 is the silent end of FMOD's scale, which keeps the channel out of the
    // reverb; 0 leaves its send unreduced.
    ApplyToChannels([](AudioSource& s, FMOD::Channel* c, float) {
        FMOD::REVERB_CHANNELPROPERTIES properties{0, s.m_BypassReverbZones ? -10000 : 0, 0, nullptr};
        c->setReverbProperties(&properties);
    });
}

// Clearing the pointers lets SetupGroups create fresh groups later. Filters still attached to the
// wet group belong to their components and are not released here.
void AudioSource::ReleaseGroups()
{
    if (m_DryGroup != nullptr)
        LogResult(m_DryGroup->release());
    if (m_WetGroup != nullptr)
        LogResult(m_WetGroup->release());
    m_DryGroup = m_WetGroup = nullptr;
}

// Sends the stored fields through their setters again, which a newly created channel needs because
// it knows none of them. SetMinDistance comes before SetMaxDistance, since the latter clamps
// against m_MinDistance.
void AudioSource::ApplyChannelSettings()
{
    SetConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
    SetupGroups();
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    SetPan(m_Pan);
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    AudioClip* clip = m_AudioClip;
    if (clip != nullptr && m_Channel != nullptr)
        m_Channel->setMode(clip->Is3D() ? FMOD::MODE_3D : FMOD::MODE_2D);
}

// A missing manager or disabled audio refuses silently; an inactive or disabled source also logs a
// warning. Callers return at once on true, before creating anything.
bool AudioSource::IsRefusingToPlay()
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->IsAudioDisabled())
        return true;
    if (!IsActiveAndEnabled(*this))
    {
        LogMessage("Can not play a disabled audio source", 0, "", 0, kLogModeWarning, GetInstanceID(), 0);
        return true;
    }
    return false;
}

// Appends the DSPs in component order. With create false it collects the ones that exist already,
// so cleanup doesn't build DSPs just to remove them.
void AudioSource::GetFilterDSPs(std::vector<FMOD::DSP*>& dsps, bool create)
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component* component = gameObject->GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        FMOD::DSP* dsp = nullptr;
        if (IsDerivedFrom(component->GetClassID(), AudioFilter::kClassID))
            dsp = create ? static_cast<AudioFilter*>(component)->GetDSP()
                         : static_cast<AudioFilter*>(component)->GetDSPIfExists();
        else if (component->GetClassID() == MonoBehaviour::kClassID)
            dsp = GetCustomFilterDSP(*static_cast<MonoBehaviour*>(component), create);
        if (dsp != nullptr)
            dsps.push_back(dsp);
    }
}

// Puts the filters on the wet group. Removing a DSP before adding it makes the call repeatable
// without attaching it twice. The DSP that is itself being played is skipped, because it generates
// the main channel's sound and must not also process it.
void AudioSource::ApplyFilters()
{
    if (m_WetGroup == nullptr)
        return;
    std::vector<FMOD::DSP*> dsps;
    GetFilterDSPs(dsps, true);
    for (FMOD::DSP* dsp : dsps)
    {
        if (dsp == m_PlayedFilterDSP)
            continue;
        LogResult(dsp->remove());
        LogResult(m_WetGroup->addDSP(dsp, nullptr));
    }
}

// Has three outcomes: a paused main channel resumes, a running one is stopped and started anew,
// and otherwise a new channel is made.
void AudioSource::Play(double delay)
{
    if (IsRefusingToPlay())
        return;
    AudioManager& manager = GetAudioManager();
    SetupGroups();
    AudioClip* clip = m_AudioClip;
    if (clip != nullptr && !clip->EnsureLoaded())
        return;
    // A clip with no sound object ends the call here, except for a WWW clip, which goes on to
    // CreateChannel.
    if (clip != nullptr && clip->GetSound() == nullptr && !clip->IsWWWClip())
        return;
    // Resuming reapplies the settings, which may have changed meanwhile, and keeps the playback
    // position.
    if (m_Channel != nullptr)
    {
        m_Channel->setChannelGroup(m_DryGroup);
        bool paused = false;
        if (m_Channel->getPaused(&paused) == FMOD::OK && paused)
        {
            ApplyChannelSettings();
            const bool startPaused = ChannelStartsPaused();
            m_Channel->setPaused(startPaused);
            m_Paused = false;
            manager.FileSource(this, startPaused);
            return;
        }
        // Passing false lets running one-shots continue. If there are none, this also takes the
        // filters off and withdraws the source from the manager; ApplyFilters and FileSource below
        // undo both.
        Stop(false);
    }
    if (clip != nullptr)
        m_Channel = clip->CreateChannel(this);
    else
    {
        // With no clip, the first filter DSP on the object decides. Non-null user data is taken as
        // the AudioCustomFilter that will generate the sound; null leads to the warning. Later
        // DSPs are not tried.
        std::vector<FMOD::DSP*> dsps;
        GetFilterDSPs(dsps, true);
        if (!dsps.empty())
        {
            FMOD::DSP* first = dsps[0];
            void* user = nullptr;
            first->getUserData(&user);
            AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(user);
            if (filter != nullptr)
            {
                filter->SetPlayingSource(this);
                m_PlayedFilterDSP = first;
                // The DSP is detached from wherever it sits before it becomes a sound generator.
                // It is played with paused set to true, so nothing is heard until the steps below
                // are done.
                LogResult(first->remove());
                LogResult(manager.GetFMODSystem()->playDSP(-1, first, true, &m_Channel));
                if (m_Channel != nullptr)
                    m_Channel->setMode(FMOD::MODE_3D);
            }
            else
            {
                Quarn::GameObject* gameObject = GetGameObjectPtr();
                const EngineString text = FormatString(
                    "Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource "
                    "(%s).",
                    gameObject != nullptr ? gameObject->GetName() : "");
                LogMessage(text.c_str(), 0, "", 0, kLogModeWarning, GetInstanceID(), 0);
            }
        }
    }
    if (m_Channel == nullptr)
        return;
    m_Channel->setChannelGroup(m_DryGroup);
    ApplyFilters();
    // RolloffCallback finds the source through this pointer and answers a gain of 1 without it, so
    // it is set before the 3D settings and the unpausing.
    m_Channel->setUserData(this);
    ApplyChannelSettings();
    Update3D(m_Channel);
    m_Channel->setPosition(m_StartSample, FMOD::TIMEUNIT_PCM);
    manager.ScheduleSource(this, delay);
    m_Paused = false;
    // A delayed play stays paused until the manager's next update has set its start on the
    // clock (and unpauses it then), so no frame of it is heard before its start.
    const bool startPaused = ChannelStartsPaused();
    m_Channel->setPaused(startPaused || delay != 0.0);
    // The source is filed by the listener's pause alone, so a delayed play is not filed as paused
    // merely because its channel is still waiting.
    manager.FileSource(this, startPaused);
}

// Starts the clip beside whatever is already playing and leaves the main channel running. Each
// call adds its own OneShot, so the same clip can overlap itself.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    if (IsRefusingToPlay())
        return;
    SetupGroups();
    OneShot* shot = new OneShot();
    shot->channel = clip.CreateChannel(this);
    ApplyFilters();
    if (shot->channel == nullptr)
    {
        delete shot;
        return;
    }
    // Bit 0 marks the pointer as a OneShot rather than an AudioSource. It is free because the
    // allocation is aligned: a shot at 0x1000 is stored as 0x1001, and FromChannel strips the bit
    // again.
    shot->channel->setUserData((void*)((uintptr_t)shot | 1u));
    shot->clip = &clip;
    shot->volumeScale = volumeScale;
    shot->source = this;
    if (m_DryGroup != nullptr)
        shot->channel->setChannelGroup(m_DryGroup);
    // The new channel gets the current position and zero velocity, so it starts without a Doppler
    // shift; Update3D supplies real velocities later.
    const FMOD::VECTOR position = ToVector(WorldPositionOf(*this));
    const FMOD::VECTOR still{0, 0, 0};
    shot->channel->set3DAttributes(&position, &still);
    // The shot must be in the list before ApplyChannelSettings runs, because the setters reach it,
    // with its volume scale, through m_OneShots.
    m_OneShots.push_back(shot);
    ApplyChannelSettings();
    shot->channel->setMode(FMOD::LOOP_OFF);
    const bool startPaused = ChannelStartsPaused();
    shot->channel->setPaused(startPaused);
    GetAudioManager().FileSource(this, startPaused);
}

// Ends the main channel and forgets its scheduled times, leaving one-shots and groups as they are.
// If a custom filter was the sound, it is detached and told that it has no playing source, so it
// doesn't keep pointing at this one.
void AudioSource::StopMainChannelOnly()
{
    m_HasScheduledStart = m_HasScheduledEnd = false;
    if (m_Channel != nullptr)
        m_Channel->stop();
    m_Channel = nullptr;
    if (m_PlayedFilterDSP != nullptr)
    {
        m_PlayedFilterDSP->remove();
        void* user = nullptr;
        m_PlayedFilterDSP->getUserData(&user);
        if (user != nullptr)
            static_cast<AudioCustomFilter*>(user)->SetPlayingSource(nullptr);
        m_PlayedFilterDSP = nullptr;
    }
}

// One-shots share the wet group and its filters, so nothing is removed while one remains. The main
// channel isn't tested here: callers must have cleared it first.
void AudioSource::RemoveFilterDSPsWhenIdle()
{
    if (!m_OneShots.empty())
        return;
    std::vector<FMOD::DSP*> dsps;
    GetFilterDSPs(dsps, false);
    for (FMOD::DSP* dsp : dsps)
        LogResult(dsp->remove());
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->RemoveSource(this);
}

// With stopOneShots false, remaining shots also keep the filters attached and the source listed
// with the manager.
void AudioSource::Stop(bool stopOneShots)
{
    StopMainChannelOnly();
    if (stopOneShots)
    {
        for (OneShot* shot : m_OneShots)
        {
            shot->channel->stop();
            delete shot;
        }
        m_OneShots.clear();
    }
    RemoveFilterDSPsWhenIdle();
}

// Drops whichever reference this source holds to the given channel, so it no longer controls a
// channel that is being given to another sound. The filters come off once neither the main channel
// nor a shot is left.
void AudioSource::OnChannelReused(FMOD::Channel* channel)
{
    if (channel == m_Channel)
        StopMainChannelOnly();
    else
        for (size_t i = 0; i < m_OneShots.size(); ++i)
            if (m_OneShots[i]->channel == channel)
            {
                channel->stop();
                delete m_OneShots[i];
                m_OneShots.erase(m_OneShots.begin() + (long)i);
                break;
            }
    if (m_Channel == nullptr && m_OneShots.empty())
        RemoveFilterDSPsWhenIdle();
}

// Reads the user data set by Play and PlayOneShot. An odd value such as 0x1001 is the shot at
// 0x1000, whose source is returned; an even one is the AudioSource itself. Null comes back for a
// null channel, a failed query or empty user data.
AudioSource* AudioSource::FromChannel(FMOD::Channel* channel)
{
    void* user = nullptr;
    if (channel == nullptr || channel->getUserData(&user) != FMOD::OK || user == nullptr)
        return nullptr;
    const uintptr_t bits = (uintptr_t)user;
    if (bits & 1u)
        return ((OneShot*)(bits & ~(uintptr_t)1))->source;
    return static_cast<AudioSource*>(user);
}

// Concerns the main channel alone. While m_Paused is false, a valid handle counts as playing even
// if the channel is held by a listener pause or awaits a delayed start. A failed getPaused means
// the handle is no longer usable, as after the sound has ended.
bool AudioSource::IsPlaying()
{
    if (m_Channel == nullptr)
        return false;
    bool playing = false, paused = false;
    m_Channel->isPlaying(&playing);
    if (m_Channel->getPaused(&paused) != FMOD::OK)
        return false;
    if (!m_Paused)
        return true;
    return playing && !paused;
}

namespace
{
// The sample rate of what the channel plays; 0 when it plays nothing.
float ChannelRate(FMOD::Channel* channel)
{
    FMOD::Sound* sound = nullptr;
    float frequency = 0.0f;
    if (channel == nullptr || channel->getCurrentSound(&sound) != FMOD::OK || sound == nullptr ||
        sound->getDefaults(&frequency, nullptr, nullptr, nullptr) != FMOD::OK)
        return 0.0f;
    return frequency;
}
}  // namespace

// The rate is 0 for a null channel, so the position query behind the test is not reached then.
// Frame 22050 of a 44100 Hz sound gives 0.5 seconds; the sound's default rate is used, so pitch
// doesn't alter the result.
float AudioSource::GetTimeSeconds()
{
    const float rate = ChannelRate(m_Channel);
    unsigned frames = 0;
    if (rate <= 0.0f || m_Channel->getPosition(&frames, FMOD::TIMEUNIT_PCM) != FMOD::OK)
        return 0.0f;
    return (float)((double)frames / rate);
}

void AudioSource::SetTimeSeconds(float seconds)
{
    const float rate = ChannelRate(m_Channel);
    // Written as a negated comparison so that NaN is turned away along with negative times. A
    // valid 1.5 seconds at 48000 Hz becomes frame 72000.
    if (rate <= 0.0f || !(seconds >= 0.0f))
        return;
    m_Channel->setPosition((unsigned)((double)seconds * rate), FMOD::TIMEUNIT_PCM);
}

// The flag is set even without a channel. One-shots are unaffected and have PauseOneShots for
// that.
void AudioSource::Pause()
{
    m_Paused = true;
    if (m_Channel != nullptr)
        m_Channel->setPaused(true);
}

void AudioSource::PauseOneShots()
{
    for (OneShot* shot : m_OneShots)
        shot->channel->setPaused(true);
}

// Sets the shots to what the listener's pause asks for now, which also resumes them when it no
// longer applies.
void AudioSource::UpdateOneShotPause()
{
    const bool paused = ChannelStartsPaused();
    for (OneShot* shot : m_OneShots)
        shot->channel->setPaused(paused);
}

// Moves pending start and end times by the given number of DSP clock ticks. A time that was not
// scheduled is skipped, since shifting it would set a delay nobody asked for.
void AudioSource::ShiftScheduledDelays(uint64_t ticks)
{
    if (m_Channel == nullptr)
        return;
    for (int type : {(int)FMOD::DELAYTYPE_DSPCLOCK_START, (int)FMOD::DELAYTYPE_DSPCLOCK_END})
    {
        if ((type == FMOD::DELAYTYPE_DSPCLOCK_START && !m_HasScheduledStart) ||
            (type == FMOD::DELAYTYPE_DSPCLOCK_END && !m_HasScheduledEnd))
            continue;
        unsigned hi = 0, lo = 0;
        if (m_Channel->getDelay(type, &hi, &lo) != FMOD::OK)
            continue;
        // The halves are joined to 64 bits before adding so that a carry reaches the high word:
        // high 0, low 0xFFFFFFF0 plus 0x20 gives high 1, low 0x10.
        const uint64_t clock = (((uint64_t)hi << 32) | lo) + ticks;
        m_Channel->setDelay(type, (unsigned)(clock >> 32), (unsigned)(clock & 0xffffffffu));
    }
}

// Tears down from the sound outward: channels stop first, then the DSPs they ran through are
// released, and the groups go last.
void AudioSource::CleanupForClose()
{
    Stop(true);
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Component* component = gameObject->GetComponentPtrAtIndex(i);
            if (component != nullptr && IsDerivedFrom(component->GetClassID(), AudioFilter::kClassID))
                static_cast<AudioFilter*>(component)->ReleaseDSP();
            else if (component != nullptr && component->GetClassID() == MonoBehaviour::kClassID)
                if (AudioCustomFilter* filter = GetCustomFilterOf(*static_cast<MonoBehaviour*>(component), false))
                    filter->ReleaseDSP();
        }
    ReleaseGroups();
}

void AudioSource::UpdateChannels()
{
    if (!IsActiveAndEnabled(*this))
        return;
    // The index advances only when a shot is kept, because erasing moves the next one into the
    // same slot. A shot goes when it has ended, its query fails or Update3D rejects its channel.
    for (size_t i = 0; i < m_OneShots.size();)
    {
        bool playing = false;
        if (m_OneShots[i]->channel->isPlaying(&playing) == FMOD::OK && playing && Update3D(m_OneShots[i]->channel))
        {
            ++i;
            continue;
        }
        m_OneShots[i]->channel->stop();
        delete m_OneShots[i];
        m_OneShots.erase(m_OneShots.begin() + (long)i);
    }
    if (m_Channel != nullptr)
    {
        bool paused = false;
        const FMOD::RESULT result = m_Channel->getPaused(&paused);
        // An invalid handle means FMOD has ended the channel or passed it on, so the pointer is
        // dropped without a stop call. A paused channel keeps its last 3D state.
        if (result == FMOD::ERR_INVALID_HANDLE)
        {
            m_HasScheduledStart = m_HasScheduledEnd = false;
            m_Channel = nullptr;
        }
        else if (result == FMOD::OK && !paused)
            Update3D(m_Channel);
    }
}

// Update and FixedUpdate test the same decision for different modes, so the channels are refreshed
// in the kind of step chosen for this source, not in both.
void AudioSource::Update()
{
    if (DecideVelocityUpdateMode(m_VelocityUpdateMode, *this) == kVelocityUpdateModeDynamic)
        UpdateChannels();
}

void AudioSource::FixedUpdate()
{
    if (DecideVelocityUpdateMode(m_VelocityUpdateMode, *this) == kVelocityUpdateModeFixed)
        UpdateChannels();
}

// A source on a rigid body moves with the body: a body placed by a script (a jump of its position)
// keeps its own velocity, so the jump is no Doppler shift. Without a body (or without the physics
// module) the velocity is the position's change over the step.
Vector3f AudioSource::VelocityAt(const Vector3f& position)
{
    IPhysics* physics = GetIPhysics();
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (physics != nullptr && gameObject != nullptr)
        if (Component* body = FindComponentDerivedFrom(*gameObject, kRigidbodyClassID))
            return physics->GetRigidbodyVelocity(*body);
    // Moving from x = 1 to x = 1.5 at an inverse delta time of 50 gives 25 units per second.
    return (position - m_LastPosition) * AudioInverseDeltaTime();
}

// Returns false for a null channel or an invalid handle, which UpdateChannels uses to discard a
// one-shot. Position, velocity and the distance-driven curves are sent on each call.
bool AudioSource::Update3D(FMOD::Channel* channel)
{
    bool playing = false;
    if (channel == nullptr || channel->isPlaying(&playing) == FMOD::ERR_INVALID_HANDLE)
        return false;
    const Vector3f position = WorldPositionOf(*this);
    const Vector3f velocity = VelocityAt(position);
    const FMOD::VECTOR cone{0, 0, 0};
    channel->set3DConeOrientation(&cone);
    const FMOD::VECTOR p = ToVector(position), v = ToVector(velocity);
    channel->set3DAttributes(&p, &v);
    AudioManager& manager = GetAudioManager();
    if (AudioListener* listener = manager.GetFirstListener())
    {
        const float distance = Magnitude(position - listener->GetLastPosition());
        // The curves run over distance divided by m_MaxDistance: 125 units with a maximum of 500
        // evaluates them at 0.25. A maximum of 0 uses the start of the curve instead of dividing
        // by zero.
        const float t = m_MaxDistance > 0.0f ? distance / m_MaxDistance : 0.0f;
        channel->set3DPanLevel(Clamp(EvaluateAudioCurve(m_PanLevelCustomCurve, t), 0.0f, 1.0f));
        // The spread curve holds a fraction of a full circle, so 0.5 becomes 180 degrees.
        if (m_AudioClip.Dereference() != nullptr)
            channel->set3DSpread(Clamp(EvaluateAudioCurve(m_SpreadCustomCurve, t), 0.0f, 1.0f) * 360.0f);
        if (GetGameObjectPtr() != nullptr)
            if (Component* lowPass = FindComponentDerivedFrom(GetGameObject(), AudioLowPassFilter::kClassID))
            {
                AudioLowPassFilter* filter = static_cast<AudioLowPassFilter*>(lowPass);
                // The source drives the filter's cutoff when its curve has at least two keys. The
                // curve value maps downwards: 0 gives 22000 Hz, 0.5 gives 11005 Hz and 1 gives 10
                // Hz.
                if (filter->m_LowpassLevelCustomCurve.GetKeyCount() > 1)
                    filter->SetCutoffFromSource(22000.0f - 21990.0f * EvaluateAudioCurve(filter->m_LowpassLevelCustomCurve, t));
            }
    }
    // Stored after VelocityAt has used the previous value; it is the starting point of the next
    // position difference.
    m_LastPosition = position;
    return true;
}

// Turns a distance into a gain from 0 to 1 by the chosen rolloff mode. An unknown mode leaves the
// gain at 1.
float AudioSource::GetRolloffGain(float d)
{
    float gain = 1.0f;
    switch (m_RolloffMode)
    {
        case kRolloffLogarithmic:
        {
            AudioManager* manager = GetAudioManagerIfExists();
            const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.0f;
            // The global scale stretches the part beyond the minimum distance: minimum 1, scale 2
            // and distance 3 become 5, a gain of 0.2. Inside the minimum the quotient exceeds 1
            // and is clamped below, and the small floor prevents a division by zero.
            if (d > m_MinDistance && scale != 1.0f)
                d = m_MinDistance + scale * (d - m_MinDistance);
            gain = m_MinDistance / (d > 1e-6f ? d : 1e-6f);
            break;
        }
        case kRolloffLinear:
        {
            // With distances 1 and 500, a distance of 250.5 gives 0.5. The range can be 0, because
            // SetMaxDistance accepts a maximum equal to the minimum, and then the gain is 1.
            const float range = m_MaxDistance - m_MinDistance;
            gain = range <= 0.0f ? 1.0f : (m_MaxDistance - d) / range;
            break;
        }
        case kRolloffCustom:
            gain = m_MaxDistance <= 0.0f ? 1.0f : EvaluateAudioCurve(m_RolloffCustomCurve, d / m_MaxDistance);
            break;
        default: break;
    }
    return Clamp(gain, 0.0f, 1.0f);
}

// The mixer hands over just a channel, so the source is recovered from its user data. Full gain is
// the answer when there is none.
float AudioSource::RolloffCallback(FMOD::Channel* channel, float distance)
{
    AudioSource* source = FromChannel(channel);
    return source != nullptr ? source->GetRolloffGain(distance) : 1.0f;
}

// Brings the stored fields into range without touching channels; ApplyChannelSettings is what
// sends them on.
void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = Clamp(m_Volume, 0.0f, 1.0f);
    m_Priority = m_Priority < 0 ? 0 : m_Priority > 255 ? 255 : m_Priority;
    m_Pitch = Clamp(m_Pitch, -3.0f, 3.0f);
    m_DopplerLevel = Clamp(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = m_MinDistance < 0.0f ? 0.0f : m_MinDistance;
    m_MaxDistance = m_MaxDistance < m_MinDistance + 1e-6f ? m_MinDistance + 1e-6f : m_MaxDistance;
    // The default custom rolloff runs from full gain at the source to silence at the maximum
    // distance, which is position 1 on the curve.
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        m_RolloffCustomCurve.AddKey(Keyframe(0.0f, 1.0f));
        m_RolloffCustomCurve.AddKey(Keyframe(1.0f, 0.0f));
    }
    if (m_PanLevelCustomCurve.GetKeyCount() == 0)
        m_PanLevelCustomCurve.AddKey(Keyframe(0.0f, 1.0f));
    if (m_SpreadCustomCurve.GetKeyCount() == 0)
        m_SpreadCustomCurve.AddKey(Keyframe(0.0f, 0.0f));
    // A lone key is copied, limited to 0..1 and put back, so a value of 1.7 becomes 1. Curves with
    // more keys are left as they are, and their readers clamp the evaluated result.
    for (AnimationCurve* curve : {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve})
        if (curve->GetKeyCount() == 1)
        {
            Keyframe key = curve->GetKey(0);
            key.value = Clamp(key.value, 0.0f, 1.0f);
            curve->RemoveKeys(0, 1);
            curve->AddKey(key);
        }
}

void AudioSource::Reset()
{
    Super::Reset();
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Loop = false;
    m_Mute = false;
    m_Priority = 128;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan = 0.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_BypassEffects = m_BypassListenerEffects = m_BypassReverbZones = false;
    m_ConeInsideAngle = m_ConeOutsideAngle = 360.0f;
    m_ConeOutsideVolume = 1.0f;
    m_IgnoreListenerPause = false;
    m_PlayOnAwake = true;
    // The curves are emptied so that CheckConsistency, called next, fills them with its default
    // keys.
    for (AnimationCurve* curve : {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve})
        if (curve->GetKeyCount() > 0)
            curve->RemoveKeys(0, curve->GetKeyCount());
    CheckConsistency();
}

// The groups are prepared before the settings go out, and only for an active object. Taking the
// current position as the last one keeps the first velocity from being measured from a stale
// point.
void AudioSource::OnAfterLoad(AwakeFromLoadMode mode)
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    if (active)
        SetupGroups();
    ApplyChannelSettings();
    if (active && (mode & (1 | 4 | 8)) != 0)
        m_LastPosition = WorldPositionOf(*this);
    Super::OnAfterLoad(mode);
}

// Checking for an active, enabled source here avoids the warning that Play would otherwise log,
// and a source that is already playing is not restarted.
void AudioSource::AddToManager()
{
    if (m_PlayOnAwake && IsApplicationPlaying() && !IsPlaying() && IsActiveAndEnabled(*this))
        Play(0.0);
}

void AudioSource::RemoveFromManager()
{
    Stop(true);
}

// Operation 1 keeps the channel groups; other operations release them, and SetupGroups builds them
// again when next needed.
void AudioSource::Deactivate(int deactivateOperation)
{
    Super::Deactivate(deactivateOperation);
    if (deactivateOperation != 1)
        ReleaseGroups();
}

// Clips are compared by instance ID, with null as 0, so assigning the current clip again doesn't
// interrupt playback. A real change stops the main channel and the one-shots, and the new clip
// waits for a Play.
void AudioSource::SetAudioClip(AudioClip* clip)
{
    if (m_AudioClip.GetInstanceID() == (clip != nullptr ? clip->GetInstanceID() : 0))
        return;
    Stop(true);
    m_AudioClip = clip;
}

QUARN_IMPLEMENT_SERIALIZE(AudioSource)

namespace
{
// Rebuilds the filter chain when a component is added, so a new filter takes effect on a source
// that already has its groups.
void OnDidAddComponentToSource(void* receiver, int, MessageData&)
{
    static_cast<AudioSource*>(receiver)->ApplyFilters();
}

void InitializeAudioSourceClass()
{
    RegisterMessageHandler(AudioSource::kClassID, kDidAddComponent, &OnDidAddComponentToSource, 0);
}
}  // namespace

QUARN_IMPLEMENT_ABSTRACT_ENGINE_CLASS(AudioBehaviour, nullptr, nullptr, nullptr);
QUARN_IMPLEMENT_ENGINE_CLASS(AudioSource, &InitializeAudioSourceClass, nullptr, nullptr);
