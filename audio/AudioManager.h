#pragma once

#include <cstdint>

#include "core/ClassIDs.h"
#include "audio/AudioLink.h"
#include "core/GameManager.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/EngineString.h"
#include "foundation/math/Vector3.h"
#include "platform/audio/AudioLibrary.h"
#include "scripting/ScriptingTypes.h"

namespace Quarn
{
class GameObject;
}
class AudioSource;
class AudioListener;
class AudioReverbZone;

// 0 not yet decided, 1 fixed (3D attributes in the fixed step), 2 dynamic (every frame).
enum VelocityUpdateMode
{
    kVelocityUpdateModeAuto = 0,
    kVelocityUpdateModeFixed = 1,
    kVelocityUpdateModeDynamic = 2,
};

// The two pinned managed float arrays that PCM-reader clips (samples) and script filters (filter)
// are handed. Getting an array for n elements gives an array of exactly n elements: the array
// of that length when it is the one held, else a new one (pinned, the old handle freed), so no
// request is ever written past an array's end. Used from the mixer thread without a lock (the
// mixer runs its callbacks one after another).
struct ScriptFilterBuffers
{
    ScriptingArrayPtr sampleArray = nullptr;
    ScriptingGCHandle sampleHandle = 0;
    size_t sampleCapacity = 0;
    ScriptingArrayPtr filterArray = nullptr;
    ScriptingGCHandle filterHandle = 0;
    size_t filterCapacity = 0;

    ScriptingArrayPtr GetSampleArray(size_t count);
    ScriptingArrayPtr GetFilterArray(size_t count);
    void Release();
};

// The audio manager (global manager slot 3, class ID 11): starts and configures the mixer, builds
// the four shared channel groups, keeps the registries of listeners, playing, paused and
// scheduled sources and reverb zones, drives them per frame and fixed step, pauses and resumes all
// audio, and rebuilds the mixer when the speaker mode changes. Main thread.
class AudioManager : public GlobalGameManager
{
public:
    QUARN_CLASS_PREAMBLE(AudioManager, GlobalGameManager)

    AudioManager(MemoryLabel label, ObjectCreationMode mode);
    ~AudioManager() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    QUARN_DECLARE_SERIALIZE(AudioManager)

    bool InitFMOD();
    bool InitOutput();
    void CloseFMOD();
    void ReloadFMOD();

    void Update();
    void FixedUpdate();
    void SetPause(bool pause);
    bool GetPause() const { return m_IsPaused; }

    int GetVelocityUpdateMode(Quarn::GameObject& gameObject);
    void SetListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& forward,
                               const Vector3f& up);
    // A channel for the sound, or null (no mixer, or the play failed: the error is kept).
    FMOD::Channel* PlaySound(FMOD::Sound* sound, bool startPaused);
    FMOD::Sound* CreateSound(const char* nameOrData, uint32_t mode, FMOD::CREATESOUNDEXINFO* info, bool useHardware);
    ScriptFilterBuffers* GetScriptFilterBuffers();

    // Registries.
    void AddListener(AudioLink<AudioListener>& link) { m_Listeners.PushBack(link); }
    void RemoveListener(AudioLink<AudioListener>& link) { link.Unlink(); }
    AudioListener* GetFirstListener() const { return m_Listeners.Front(); }
    void ScheduleSource(AudioSource* source, double delay);
    void FileSource(AudioSource* source, bool paused);
    void RemoveSource(AudioSource* source);
    void AddReverbZone(AudioLink<AudioReverbZone>& link) { m_ReverbZones.PushBack(link); }
    void RemoveReverbZone(AudioLink<AudioReverbZone>& link) { link.Unlink(); }
    int GetPlayingSourceCount() const { return m_Playing.Count(); }
    int GetPausedSourceCount() const { return m_Paused.Count(); }

    // True (and nothing logged) for result 0; else keeps the error, logs message + its text.
    bool CheckFMODResult(FMOD::RESULT result, const char* message);
    void KeepError(FMOD::RESULT result);
    const EngineString& GetLastErrorString() const { return m_LastErrorString; }
    int GetLastError() const { return m_LastError; }

    FMOD::System* GetFMODSystem() const { return m_System; }
    FMOD::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_FX_IgnoreVol; }
    FMOD::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_FX_UseVol; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_NoFX_IgnoreVol; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_NoFX_UseVol; }
    uint64_t GetAccumulatedPauseTicks() const { return m_AccPausedTicks; }
    float GetAppliedVolume() const { return m_AppliedVolume; }
    // The master volume from scripts (AudioListener.volume): stored as the volume and applied at
    // once to the two groups that use it, so it scales the mix from its next frame. Clamped to
    // 0..1; NaN is ignored.
    void SetListenerVolume(float volume);
    int GetSpeakerModeInUse() const { return m_SpeakerModeInUse; }

    // Settings.
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume) { m_Volume = volume; }
    float GetRolloffScale() const { return m_RolloffScale; }
    void SetRolloffScale(float scale) { m_RolloffScale = scale; }
    float GetDopplerFactor() const { return m_DopplerFactor; }
    float GetSpeedOfSound() const { return m_SpeedOfSound; }
    int GetDefaultSpeakerMode() const { return m_DefaultSpeakerMode; }
    void SetDefaultSpeakerMode(int mode) { m_DefaultSpeakerMode = mode; }
    int GetDSPBufferSize() const { return m_DSPBufferSize; }
    void SetDSPBufferSize(int size) { m_DSPBufferSize = size; }
    bool IsAudioDisabled() const { return m_DisableAudio; }
    void SetDisableAudio(bool disable) { m_DisableAudio = disable; }

    // On (the default), each Update first advances the no-sound output by the real time that
    // passed since the last one (headless, the virtual clock: 735 frames per 1/60 s); off (tests)
    // leaves the clock to MixNoSound.
    static void SetNoSoundClockFollowsRealTime(bool follow) { s_NoSoundFollowsRealTime = follow; }

private:
    void ProcessScheduledSources();

    float m_Volume;
    float m_RolloffScale;
    float m_SpeedOfSound;
    float m_DopplerFactor;
    int m_DefaultSpeakerMode;
    int m_DSPBufferSize;
    bool m_DisableAudio;

    float m_AppliedVolume;
    bool m_IsPaused;
    AudioList<AudioSource> m_Playing;
    AudioList<AudioSource> m_Paused;
    AudioList<AudioListener> m_Listeners;
    AudioList<AudioSource> m_Scheduled;
    AudioList<AudioReverbZone> m_ReverbZones;
    FMOD::System* m_System;
    FMOD::ChannelGroup* m_Master;
    FMOD::ChannelGroup* m_FX_IgnoreVol;
    FMOD::ChannelGroup* m_FX_UseVol;
    FMOD::ChannelGroup* m_NoFX_IgnoreVol;
    FMOD::ChannelGroup* m_NoFX_UseVol;
    int m_SpeakerModeInUse;
    unsigned m_DriverCaps;
    int m_DriverSpeakerMode;
    EngineString m_LastErrorString;
    int m_LastError;
    ScriptFilterBuffers* m_ScriptBuffers;
    uint64_t m_AccPausedTicks;
    uint64_t m_PauseStartTicks;

    static bool s_NoSoundFollowsRealTime;
    double m_LastMixRealTime;
    double m_MixRemainder;
};

// The manager in slot 3; null when it does not exist.
AudioManager* GetAudioManagerIfExists();
AudioManager& GetAudioManager();

template <class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", kMetaFlagSimpleEditor);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    // Files written for platforms 18 and 20 hold only the volume, the rolloff scale and the switch.
    bool shortForm = false;
    if constexpr (TransferFunction::kIsWriting)
        shortForm = transfer.GetTargetPlatform() == 18 || transfer.GetTargetPlatform() == 20;
    if (!shortForm)
    {
        transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
        transfer.Transfer(m_DopplerFactor, "Doppler Factor");
        transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
        transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    }
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
}
