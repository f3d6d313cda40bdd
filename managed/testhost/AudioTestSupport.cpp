// The test natives around the audio API: the audio manager on the mixer's no-sound output, its
// clock advanced by hand and the mix handed back (see TestSupport.h).
#include "audio/AudioManager.h"
#include "core/ClassRegistry.h"
#include "core/GameManager.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingManager.h"
#include "managed/testhost/TestSupport.h"

namespace
{
// Makes the audio manager (slot 3) once, with the clock left to AudioMix.
void Native_StartAudio()
{
    AudioManager::SetNoSoundClockFollowsRealTime(false);
    if (GetAudioManagerIfExists() != nullptr)
        return;
    AudioManager* manager =
        static_cast<AudioManager*>(CreateObjectOfClass(AudioManager::kClassID, 0, kMemManager, kCreateObjectDefault));
    SetManagerAt(kAudioManager, manager);
    manager->OnAfterLoad(kDefaultAwakeFromLoad);
}

void Native_AudioUpdate()
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->Update();
}

// Mixes `frames` frames; the stereo frames mixed (2 floats each).
ScriptingArrayPtr Native_AudioMix(int frames)
{
    const size_t count = frames > 0 ? (size_t)frames * 2 : 0;
    ScriptingArrayPtr out = CreateScriptingArray(GetScriptingManager().GetCommonClasses().floatSingle, count);
    AudioManager* manager = GetAudioManagerIfExists();
    if (out != nullptr && count > 0 && manager != nullptr && manager->GetFMODSystem() != nullptr)
        manager->GetFMODSystem()->MixNoSound((unsigned)frames,
                                             (float*)GetScriptingArrayElementAddress(out, 0, sizeof(float)));
    return out;
}
}  // namespace

void RegisterAudioTestBindings()
{
    RegisterInternalCall("QuarnEngine.Tests.Native::StartAudio", &Native_StartAudio);
    RegisterInternalCall("QuarnEngine.Tests.Native::AudioUpdate", &Native_AudioUpdate);
    RegisterInternalCall("QuarnEngine.Tests.Native::AudioMix", &Native_AudioMix);
}
