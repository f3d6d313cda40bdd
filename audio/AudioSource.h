/*
 * Declares the common base of the audio components, the rolloff modes and the playing component,
 * and fixes the stored layout of a source. Play works on the main channel and PlayOneShot on
 * records in m_OneShots, so code that changes a setting has both to reach. The settings are
 * written by Transfer, while channels, groups and scheduling state exist only at run time. Several
 * inline setters merely store a value, so a change to routing needs SetupGroups afterwards before
 * it is heard.
 */
#pragma once

#include <vector>

#include "core/ClassIDs.h"
#include "core/serialize/CurveTransfer.h"
#include "audio/AudioClip.h"
#include "audio/AudioLink.h"
#include "core/GameObject.h"
#include "core/Behaviour.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/math/Vector3.h"
#include "platform/audio/AudioLibrary.h"

class AudioClip;
class AudioCustomFilter;

// The base of the audio components that take part in the manager's updates (class 180, abstract).
class AudioBehaviour : public Behaviour
{
public:
    QUARN_CLASS_PREAMBLE(AudioBehaviour, Behaviour)
    AudioBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    // Adds no field of its own, so a derived component's stored form begins directly with what
    // Behaviour transfers.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};

enum AudioRolloffMode
{
    // These numbers are what the "rolloffMode" field stores, so renumbering them would change the
    // meaning of saved sources.
    kRolloffLogarithmic = 0,
    // Gain falls evenly from the minimum to the maximum distance: with 2 and 10, a listener at 6
    // hears (10 - 6) / (10 - 2) = 0.5.
    kRolloffLinear = 1,
    kRolloffCustom = 2,
};

// The component that plays sound (class 82): one main channel for its clip (or for the first
// script filter on its game object when it has no clip), one-shot channels, a dry and a wet
// channel group routing its channels through the filters of its game object into one of the
// manager's four groups, and the settings it pushes to every channel. Main thread, except
// RolloffCallback (the mixer's 3D update).
class AudioSource : public AudioBehaviour
{
public:
    QUARN_CLASS_PREAMBLE(AudioSource, AudioBehaviour)

    struct OneShot
    {
        FMOD::Channel* channel = nullptr;
        AudioClip* clip = nullptr;
        // Works on top of the global volume: a scale of 0.5 under a global volume of 0.5 is heard
        // at 0.25.
        float volumeScale = 1.0f;
        // Leads from a record back to the source it belongs to.
        AudioSource* source = nullptr;
    };

    AudioSource(MemoryLabel label, ObjectCreationMode mode);
    ~AudioSource() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetDefaults() override { Reset(); }
    void Deactivate(int deactivateOperation) override;
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    QUARN_DECLARE_SERIALIZE(AudioSource)

    void Play(double delay = 0.0);
    void PlayOneShot(AudioClip& clip, float volumeScale = 1.0f);
    void Stop(bool stopOneShots);
    bool IsPlaying();
    // The main channel's position in seconds of its sound (0 without a live channel); setting it
    // moves a live channel there (ignored without one or past the sound's end).
    float GetTimeSeconds();
    void SetTimeSeconds(float seconds);
    void Pause();
    void PauseOneShots();
    void UpdateOneShotPause();
    void ShiftScheduledDelays(uint64_t ticks);
    void CleanupForClose();
    void OnChannelReused(FMOD::Channel* channel);
    static AudioSource* FromChannel(FMOD::Channel* channel);
    // Static because the mixer hands over just a channel and a distance, with no source to call a
    // method on.
    static float RolloffCallback(FMOD::Channel* channel, float distance);
    // Needs no clip and no live channel, so the distance settings can be evaluated on a silent
    // source.
    float GetRolloffGain(float distance);

    AudioClip* GetAudioClip() const { return m_AudioClip; }
    void SetAudioClip(AudioClip* clip);
    float GetVolume() const { return m_Volume; }
    // Clamps to 0..1, so 1.5 is kept as 1 and -0.5 as 0.
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    // Refuses NaN with a log message and keeps the old pitch, but does not limit the range: -5
    // stays until CheckConsistency brings it to -3.
    void SetPitch(float pitch);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop);
    void SetMute(bool mute);
    void SetPriority(int priority);
    void SetMinDistance(float distance);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMaxDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetPan(float pan);
    void SetDopplerLevel(float level);
    void SetConeSettings(float inside, float outside, float outsideVolume);
    int GetRolloffMode() const { return m_RolloffMode; }
    void SetRolloffMode(int mode) { m_RolloffMode = mode; }
    // The curve getters return the members themselves, so adding a key through them edits the
    // source directly, without any setter being run.
    AnimationCurve& GetCustomRolloffCurve() { return m_RolloffCustomCurve; }
    AnimationCurve& GetPanLevelCurve() { return m_PanLevelCustomCurve; }
    AnimationCurve& GetSpreadCurve() { return m_SpreadCustomCurve; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool playOnAwake) { m_PlayOnAwake = playOnAwake; }
    // The three bypass setters just store their flag; on a source that is already playing, call
    // SetupGroups for the routing to follow.
    void SetBypassEffects(bool bypass) { m_BypassEffects = bypass; }
    void SetBypassListenerEffects(bool bypass) { m_BypassListenerEffects = bypass; }
    void SetBypassReverbZones(bool bypass) { m_BypassReverbZones = bypass; }
    bool GetIgnoreListenerPause() const { return m_IgnoreListenerPause; }
    bool IsPausedFlag() const { return m_Paused; }
    // Changes the flag alone and touches no channel here.
    void SetPausedFlag(bool paused) { m_Paused = paused; }
    FMOD::Channel* GetMainChannel() const { return m_Channel; }
    // This is the live list, not a copy: adding or removing records while looping over it
    // invalidates the loop's iterators.
    const std::vector<OneShot*>& GetOneShots() const { return m_OneShots; }
    bool HasScheduledStart() const { return m_HasScheduledStart; }
    void SetHasScheduledStart(bool scheduled) { m_HasScheduledStart = scheduled; }
    double GetScheduledDelay() const { return m_ScheduledDelay; }
    void SetScheduledDelay(double delay) { m_ScheduledDelay = delay; }

    void SetupGroups();
    void ApplyFilters();
    void ReleaseGroups();
    void ApplyChannelSettings();
    FMOD::ChannelGroup* GetDryGroup() const { return m_DryGroup; }

    AudioLink<AudioSource> m_PlayingLink;
    AudioLink<AudioSource> m_ScheduledLink;

private:
    bool Update3D(FMOD::Channel* channel);
    Vector3f VelocityAt(const Vector3f& position);
    void UpdateChannels();
    void StopMainChannelOnly();
    void RemoveFilterDSPsWhenIdle();
    void GetFilterDSPs(std::vector<FMOD::DSP*>& dsps, bool create);
    bool IsRefusingToPlay();
    bool ChannelStartsPaused() const;
    // Takes a plain function pointer, so a callback cannot capture anything; what it needs must
    // come through the source, the channel and the scale.
    void ApplyToChannels(void (*apply)(AudioSource& source, FMOD::Channel* channel, float scale));

    PPtr<AudioClip> m_AudioClip;
    // The plain fields have no initializers here, so a new one must be given its starting value
    // explicitly.
    bool m_PlayOnAwake;
    float m_Volume;
    float m_Pitch;
    bool m_Loop;
    bool m_Mute;
    int m_Priority;
    float m_DopplerLevel;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Pan;
    int m_RolloffMode;
    bool m_BypassEffects;
    bool m_BypassListenerEffects;
    bool m_BypassReverbZones;
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;

    // From here down nothing is passed to Transfer, so cone settings, listener-ignore flags and
    // playback state are not saved with the source.
    float m_ConeInsideAngle;
    float m_ConeOutsideAngle;
    float m_ConeOutsideVolume;
    // Holds pointers, so a record keeps its address when the vector grows.
    std::vector<OneShot*> m_OneShots;
    double m_ScheduledDelay;
    FMOD::Channel* m_Channel;
    FMOD::ChannelGroup* m_DryGroup;
    FMOD::ChannelGroup* m_WetGroup;
    bool m_IgnoreListenerVolume;
    bool m_IgnoreListenerPause;
    bool m_HasScheduledStart;
    bool m_HasScheduledEnd;
    int m_VelocityUpdateMode;
    Vector3f m_LastPosition;
    unsigned m_StartSample;
    bool m_Paused;
    FMOD::DSP* m_PlayedFilterDSP;
};

// The order of the calls is the byte order of the stored form, and the strings are the stored
// names. They differ from the members in places (m_Loop is "Loop", m_Pan is "Pan2D"), so a member
// can be renamed freely but its string cannot.
template <class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", kMetaFlagSimpleEditor);
    // Pads the single flag byte to four, so that the floats after it start on a multiple of four.
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    // Three flag bytes take one byte of padding before the curves.
    transfer.Align();
    TransferAnimationCurveNode(m_RolloffCustomCurve, "rolloffCustomCurve", transfer, kMetaFlagHideInEditor);
    TransferAnimationCurveNode(m_PanLevelCustomCurve, "panLevelCustomCurve", transfer, kMetaFlagHideInEditor);
    TransferAnimationCurveNode(m_SpreadCustomCurve, "spreadCustomCurve", transfer, kMetaFlagHideInEditor);
}
