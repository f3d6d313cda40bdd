// The answers the audio internal calls (scripting/bindings/AudioBindings.cpp) get from this module.
#include "audio/AudioClip.h"
#include "audio/AudioManager.h"
#include "audio/AudioModule.h"
#include "audio/AudioSource.h"
#include "scripting/bindings/AudioBindingAccess.h"

namespace
{
// The cast is unchecked, so the caller must already know that the object is an audio clip; nothing
// in this table tests the class.
AudioClip& Clip(Object& object)
{
    return static_cast<AudioClip&>(object);
}

// Same contract as Clip, for sources: an object of another class would be used as a source without
// notice.
AudioSource& Source(Object& object)
{
    return static_cast<AudioSource&>(object);
}

// The entries are matched to the fields of AudioBindingAccess by position alone. Several
// neighbours share a signature, such as the volume and pitch getters, so two swapped entries would
// still compile and answer the wrong question. Add or move an entry here and in the struct
// together.
const AudioBindingAccess kAccess = {
    // A clip streaming from a download, or without a sound yet, has length 0.
    [](Object& clip) { return Clip(clip).IsStreamedFromWWW() ? 0.0f : Clip(clip).GetLengthSeconds(); },
    [](Object& clip) { return Clip(clip).IsStreamedFromWWW() ? 0 : (int)Clip(clip).GetSampleCount(); },
    [](Object& clip) { return Clip(clip).GetChannelCount(); },
    [](Object& clip) { return Clip(clip).GetFrequency(); },
    [](Object& clip) { return Clip(clip).EnsureLoaded(); },
    [](Object& clip, float* data, unsigned frames, unsigned offset) { Clip(clip).GetData(data, frames, offset); },
    [](Object& clip, const float* data, unsigned frames, unsigned offset) { Clip(clip).SetData(data, frames, offset); },
    [](Object& clip, const char* name, int samples, int channels, int frequency, bool is3D, bool stream) {
        Clip(clip).InitUserClip(name, samples, channels, frequency, is3D, stream);
    },
    [] {
        // The manager may not exist; the volume then reads as 1, the same answer ListenerVolume
        // gives in AudioBindings.cpp.
        AudioManager* manager = GetAudioManagerIfExists();
        return manager != nullptr ? manager->GetAppliedVolume() : 1.0f;
    },
    [](Object& source) { return Source(source).GetVolume(); },
    [](Object& source, float volume) { Source(source).SetVolume(volume); },
    [](Object& source) { return Source(source).GetPitch(); },
    [](Object& source, float pitch) { Source(source).SetPitch(pitch); },
    [](Object& source) -> Object* { return Source(source).GetAudioClip(); },
    [](Object& source, Object* clip) { Source(source).SetAudioClip(static_cast<AudioClip*>(clip)); },
    [](Object& source, double delay) { Source(source).Play(delay); },
    [](Object& source) { Source(source).Stop(true); },
    [](Object& source, Object& clip, float scale) { Source(source).PlayOneShot(Clip(clip), scale); },
    [](Object& source, bool loop) { Source(source).SetLoop(loop); },
    [](Object& source, bool playOnAwake) { Source(source).SetPlayOnAwake(playOnAwake); },
};
}  // namespace

void InstallAudioBindingAccess()
{
    // Only the address is handed over. The table has static storage, so the pointer stays valid
    // for the rest of the run.
    SetAudioBindingAccess(&kAccess);
}
