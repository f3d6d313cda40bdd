// The audio module: its IAudio object, installed when the program starts, and the mixer thread's
// attachment to the managed runtime.
#include "audio/AudioModule.h"

#include "audio/AudioClip.h"
#include "audio/AudioCustomFilter.h"
#include "audio/AudioManager.h"
#include "core/ClassRegistry.h"
#include "foundation/ModuleTable.h"
#include "foundation/PathUtils.h"
#include "textures/BaseVideoTexture.h"
#include "player/ModuleInterfaces.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingThreads.h"

namespace
{
// Records whether the attach in MixerThreadStart succeeded, so that MixerThreadEnd detaches only a
// thread that was really attached.
bool g_MixerThreadAttached = false;

// The mixer thread attaches once for its life; its custom filters and PCM readers then only
// count that attachment up and down.
void MixerThreadStart()
{
    // Without a scripting domain the && stops before the attach call. The flag then stays false
    // and the mixer thread runs unattached.
    ScriptingDomainPtr domain = GetScriptingDomain();
    g_MixerThreadAttached = domain != nullptr && AttachCurrentThreadToScripting(domain) != nullptr;
}

void MixerThreadEnd()
{
    if (g_MixerThreadAttached)
        DetachCurrentThreadFromScripting();
    // Cleared after the detach, so a mixer thread started later begins from a known state.
    g_MixerThreadAttached = false;
}

// Has no data members and fetches the manager on each call, so it can be installed before any
// audio manager exists. It is defined above the installer below because objects in one source file
// are initialised in order.
AudioModule g_AudioModule;

void RegisterAudioModule()
{
    // The classes come in through the engine class table (core/EngineClasses.h); the binding step
    // registers the internal calls of the managed clip, listener and source (AudioBindings.cpp).
    RegisterModuleCallbacks(ModuleCallbacks{nullptr, &RegisterAudioBindings});
}

// The integer exists only so that its initialiser runs at program start; nothing has to call the
// installation.
const int s_AudioModuleInstalled = [] {
    SetIAudio(&g_AudioModule);
    InstallModuleRegistration(kModuleAudio, &RegisterAudioModule);
    FMOD::SetMixerThreadHooks(FMOD::MixerThreadHooks{&MixerThreadStart, &MixerThreadEnd, nullptr, nullptr});
    return 1;
}();
}  // namespace

void AudioModule::SetPause(bool pause)
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->SetPause(pause);
}

void AudioModule::FixedUpdate()
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->FixedUpdate();
}

void AudioModule::Update()
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->Update();
}

// The video textures' global list (the camera textures).
void AudioModule::StopVideoTextures()
{
    BaseVideoTexture::StopAll();
}

void AudioModule::UpdateVideoTextures()
{
    BaseVideoTexture::UpdateAll();
}

void AudioModule::PauseVideoTextures()
{
    BaseVideoTexture::PauseAll();
}

// Returns either a fully initialised clip or null, so the caller never receives a half-built one.
// The defaults are reset before Set3D, which keeps the caller's 3D choice from being overwritten
// by the reset.
AudioClip* AudioModule::CreateAudioClipFromWWW(AudioDownload& download, bool is3D, bool stream, int type)
{
    AudioClip* clip = static_cast<AudioClip*>(CreateObjectOfClass(AudioClip::kClassID, 0, kMemAudio, kCreateObjectDefault));
    if (clip == nullptr)
        return nullptr;
    clip->ResetDefaults();
    clip->Set3D(is3D);
    if (!clip->InitWWWStream(&download, stream, type))
    {
        // The clip object already exists when the stream setup fails, so it is deleted here rather
        // than left behind without an owner.
        DeleteObject(clip);
        return nullptr;
    }
    return clip;
}

AudioClip* AudioModule::CreateAudioClipOGGFromWWW(AudioDownload& download)
{
    AudioClip* clip = static_cast<AudioClip*>(CreateObjectOfClass(AudioClip::kClassID, 0, kMemAudio, kCreateObjectDefault));
    if (clip == nullptr)
        return nullptr;
    clip->ResetDefaults();
    const EngineString url = download.GetURL();
    const size_t slash = url.rfind('/');
    // The clip is named after the last part of the URL: "music/tune.ogg" gives "tune.ogg", and a
    // URL without a slash is used whole. Anything after the file name, such as a query, stays in
    // the name.
    clip->SetName((slash == EngineString::npos ? url : url.substr(slash + 1)).c_str());
    // The lock covers both reading the pointer and count and decoding from them. It is released
    // before the result is tested, so success and failure both unlock.
    download.LockBytes();
    const bool loaded = clip->InitFromMemory(download.GetBytes(), download.GetByteCount(), false, false, 1, false,
                                             FMOD::SOUND_TYPE_OGGVORBIS, FMOD::SOUND_FORMAT_PCM16);
    download.UnlockBytes();
    if (!loaded)
    {
        DeleteObject(clip);
        return nullptr;
    }
    return clip;
}

bool AudioModule::IsFormatSupportedByPlatform(const char* extension)
{
    return AudioClip::IsFormatSupported(extension != nullptr ? extension : "");
}

// Builds the DSP on demand, unlike GetDSPFromAudioCustomFilter, which only asks for the existing
// one. Both give null for a null filter.
FMOD::DSP* AudioModule::GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter)
{
    return filter != nullptr ? filter->GetOrCreateDSP() : nullptr;
}

AudioCustomFilter* AudioModule::CreateAudioCustomFilter(MonoBehaviour* behaviour)
{
    return behaviour != nullptr ? GetCustomFilterOf(*behaviour, true) : nullptr;
}

FMOD::DSP* AudioModule::GetDSPFromAudioCustomFilter(AudioCustomFilter* filter)
{
    return filter != nullptr ? filter->GetDSP() : nullptr;
}

void AudioModule::SetBypassOnDSP(FMOD::DSP* dsp, bool bypass)
{
    // Accepts null, so the result of either DSP getter can be passed on unchecked.
    if (dsp != nullptr)
        dsp->setBypass(bypass);
}

void AudioModule::AwakeFromLoadAudioManager(int awakeMode)
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->OnAfterLoad((AwakeFromLoadMode)awakeMode);
}

int AudioModule::GetVoicesPlaying()
{
    AudioManager* manager = GetAudioManagerIfExists();
    // Starts at zero, which is the answer when there is no manager or the manager has no mixer.
    int playing = 0;
    if (manager != nullptr && manager->GetFMODSystem() != nullptr)
        manager->GetFMODSystem()->getChannelsPlaying(&playing);
    return playing;
}
