#pragma once

#include "player/ModuleInterfaces.h"

// The audio module's interface object (one for the process, installed as the global IAudio when
// the program starts). Every operation fetches the audio manager at call time.
class AudioModule : public IAudio
{
public:
    void SetPause(bool pause) override;
    void FixedUpdate() override;
    void Update() override;
    void StopVideoTextures() override;
    void UpdateVideoTextures() override;
    void PauseVideoTextures() override;
    AudioClip* CreateAudioClipFromWWW(AudioDownload& download, bool is3D, bool stream, int type) override;
    AudioClip* CreateAudioClipOGGFromWWW(AudioDownload& download) override;
    bool IsFormatSupportedByPlatform(const char* extension) override;
    FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) override;
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* behaviour) override;
    FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter) override;
    void SetBypassOnDSP(FMOD::DSP* dsp, bool bypass) override;
    void AwakeFromLoadAudioManager(int awakeMode) override;
    int GetVoicesPlaying() override;
};

// Registers the internal calls of QuarnEngine.AudioClip, AudioListener and AudioSource
// (AudioBindings.cpp); the module's binding step.
void RegisterAudioBindings();
