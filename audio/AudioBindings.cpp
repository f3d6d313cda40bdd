// Natives of QuarnEngine.AudioClip, QuarnEngine.AudioListener and QuarnEngine.AudioSource over the
// audio module's clips (class 83), sources (class 82) and manager. Registered through the engine's
// module table (the audio entry, AudioModule.cpp), so they exist wherever the module is linked.
#include <cmath>

#include "audio/AudioClip.h"
#include "audio/AudioManager.h"
#include "audio/AudioModule.h"
#include "audio/AudioSource.h"
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "foundation/Log.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingWrapper.h"

namespace
{
// An unchecked downcast. It holds because the natives below pass objects that came through Resolve
// or Self with kAudioClipClassID, which have had their class tested.
AudioClip& Clip(Object& object)
{
    return static_cast<AudioClip&>(object);
}

// Valid under the same condition as Clip, with kAudioSourceClassID as the class that was tested.
AudioSource& Source(Object& object)
{
    return static_cast<AudioSource&>(object);
}

// A clip streaming from a download, or without a sound yet, has length 0.
float ClipLength(Object& clip)
{
    return Clip(clip).IsStreamedFromWWW() ? 0.0f : Clip(clip).GetLengthSeconds();
}

// The count is in frames, not single values: a stereo clip with 44100 samples holds 88200 floats.
// A streamed download answers 0, in step with ClipLength.
int ClipSamples(Object& clip)
{
    return Clip(clip).IsStreamedFromWWW() ? 0 : (int)Clip(clip).GetSampleCount();
}

// Reads the volume the manager has applied, and full volume (1) when there is no manager to ask.
float ListenerVolume()
{
    AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr ? manager->GetAppliedVolume() : 1.0f;
}


// The quiet lookup: a null handle, a handle without a native object and an object of another class
// all give null, with no exception raised. Use it where a missing object is acceptable, as for a
// clip argument, and Self where it is not.
Object* Resolve(ScriptingObjectPtr handle, int classID)
{
    if (handle == nullptr)
        return nullptr;
    // The pointer cached in the handle is tried first; the lookup by instance ID runs only when
    // that cache is empty.
    Object* object = GetScriptingObjectCachedPointer(handle);
    if (object == nullptr)
        object = ResolveScriptingObjectInstanceID(handle);
    // The class test is what makes the static_casts in Clip and Source valid for the result.
    // Derived classes pass too.
    return object != nullptr && IsDerivedFrom(object->GetClassID(), classID) ? object : nullptr;
}

// The strict lookup: raises the null-reference exception when the object is missing.
Object* Self(ScriptingObjectPtr handle, int classID)
{
    // Null is still returned after the raise, so the natives test the result and fall back to 0,
    // false, null or no action.
    Object* object = Resolve(handle, classID);
    if (object == nullptr)
        RaiseNullExceptionObject(handle);
    return object;
}

float AudioClip_Get_Custom_PropLength(ScriptingObjectPtr self)
{
    Object* clip = Self(self, kAudioClipClassID);
    return clip != nullptr ? ClipLength(*clip) : 0.0f;
}

int AudioClip_Get_Custom_PropSamples(ScriptingObjectPtr self)
{
    Object* clip = Self(self, kAudioClipClassID);
    return clip != nullptr ? ClipSamples(*clip) : 0;
}

int AudioClip_Get_Custom_PropChannels(ScriptingObjectPtr self)
{
    Object* clip = Self(self, kAudioClipClassID);
    return clip != nullptr ? Clip(*clip).GetChannelCount() : 0;
}

int AudioClip_Get_Custom_PropFrequency(ScriptingObjectPtr self)
{
    Object* clip = Self(self, kAudioClipClassID);
    return clip != nullptr ? Clip(*clip).GetFrequency() : 0;
}

// Not a plain query: for a clip fed by a download, EnsureLoaded tries to create the sound on this
// call, so polling the property is what moves such a clip to ready.
bool AudioClip_Get_Custom_PropIsReadyToPlay(ScriptingObjectPtr self)
{
    Object* clip = Self(self, kAudioClipClassID);
    return clip != nullptr && Clip(*clip).EnsureLoaded();
}

// The frames an array holds for the clip: its runtime length divided by the clip's channel count
// (0 for a clip without channels or a null array).
size_t FramesOf(Object& clip, ScriptingArrayPtr data)
{
    // The division rounds down, so a partial last frame is ignored: 1025 floats for a stereo clip
    // give 512 frames. The channel test also keeps the division away from zero.
    const int channels = Clip(clip).GetChannelCount();
    return channels > 0 && data != nullptr ? GetScriptingArraySize(data) / (size_t)channels : 0;
}

// Takes the address of element 0, so the array must be non-null and non-empty. Both callers make
// sure of that by asking FramesOf first and stopping at 0 frames.
float* ElementsOf(ScriptingArrayPtr data)
{
    return (float*)GetScriptingArrayElementAddress(data, 0, sizeof(float));
}

// Fills the script's array in place. The length passed on is in frames, derived from the array and
// the clip's channels, and the offset is in frames as well. An array too short for one frame is
// left as it is without a message.
void AudioClip_CUSTOM_GetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int offsetSamples)
{
    Object* clip = Self(self, kAudioClipClassID);
    if (clip != nullptr)
        if (const size_t frames = FramesOf(*clip, data))
            Clip(*clip).GetData(ElementsOf(data), (unsigned)frames, (unsigned)offsetSamples);
}

// The mirror of GetData: the same frame arithmetic, with the array as the source. The limits set
// by the clip's own length are applied in AudioClip::SetData.
void AudioClip_CUSTOM_SetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int offsetSamples)
{
    Object* clip = Self(self, kAudioClipClassID);
    if (clip != nullptr)
        if (const size_t frames = FramesOf(*clip, data))
            Clip(*clip).SetData(ElementsOf(data), (unsigned)frames, (unsigned)offsetSamples);
}

// Makes the native clip first and then its script wrapper. The clip has default settings and no
// sound at this point; Init_Internal gives it a length, a format and a sound.
ScriptingObjectPtr AudioClip_CUSTOM_Construct_Internal()
{
    Object* clip = CreateObjectOfClass(kAudioClipClassID, 0, kMemAudio, kCreateObjectDefault);
    if (clip == nullptr)
        return nullptr;
    // Defaults are set before the wrapper exists, so script code does not get hold of a clip whose
    // fields are not set up.
    clip->ResetDefaults();
    return GetOrCreateScriptingWrapper(clip);
}

void AudioClip_CUSTOM_Init_Internal(ScriptingObjectPtr self, ScriptingStringPtr name, int lengthSamples, int channels,
                                    int frequency, bool is3D, bool stream)
{
    Object* clip = Self(self, kAudioClipClassID);
    if (clip == nullptr)
        return;
    // The converted name is held in a local so that the pointer from c_str() stays valid during
    // the whole call.
    const EngineString text = ScriptingStringToUTF8(name);
    // The channel count is narrowed to its low 16 bits, read as signed: 2 stays 2, and 65538 also
    // becomes 2.
    Clip(*clip).InitUserClip(text.c_str(), lengthSamples, (int)(int16_t)channels, frequency, is3D ? 1 : 0,
                           stream ? 1 : 0);
}

float AudioListener_Get_Custom_PropVolume()
{
    return ListenerVolume();
}

// Without a manager the new volume is dropped, and the getter goes on answering 1.
void AudioListener_Set_Custom_PropVolume(float volume)
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->SetListenerVolume(volume);
}

bool AudioSource_Get_Custom_PropIsPlaying(ScriptingObjectPtr self)
{
    Object* source = Self(self, kAudioSourceClassID);
    return source != nullptr && Source(*source).IsPlaying();
}

float AudioSource_Get_Custom_PropTime(ScriptingObjectPtr self)
{
    Object* source = Self(self, kAudioSourceClassID);
    return source != nullptr ? Source(*source).GetTimeSeconds() : 0.0f;
}

void AudioSource_Set_Custom_PropTime(ScriptingObjectPtr self, float seconds)
{
    if (Object* source = Self(self, kAudioSourceClassID); source != nullptr)
        Source(*source).SetTimeSeconds(seconds);
}

float AudioSource_Get_Custom_PropVolume(ScriptingObjectPtr self)
{
    Object* source = Self(self, kAudioSourceClassID);
    return source != nullptr ? Source(*source).GetVolume() : 0.0f;
}

void AudioSource_Set_Custom_PropVolume(ScriptingObjectPtr self, float volume)
{
    if (Object* source = Self(self, kAudioSourceClassID); source != nullptr)
        Source(*source).SetVolume(volume);
}

float AudioSource_Get_Custom_PropPitch(ScriptingObjectPtr self)
{
    Object* source = Self(self, kAudioSourceClassID);
    return source != nullptr ? Source(*source).GetPitch() : 0.0f;
}

// Infinite and NaN pitches are refused with a warning and the source keeps its old pitch. These
// tests come before the strict lookup, so a bad pitch on a missing source logs a warning instead
// of raising the null-reference exception.
void AudioSource_Set_Custom_PropPitch(ScriptingObjectPtr self, float pitch)
{
    // The quiet lookup serves here just to name the source in the warnings; with no source the
    // context is 0.
    Object* source = Resolve(self, kAudioSourceClassID);
    const int context = source != nullptr ? source->GetInstanceID() : 0;
    if (std::isinf(pitch))
    {
        LogMessage("Attempt to set pitch to infinite value from script ignored!", 0, "", 0, kLogModeWarning, context, 0);
        return;
    }
    if (std::isnan(pitch))
    {
        LogMessage("Attempt to set pitch to NaN value from script ignored!", 0, "", 0, kLogModeWarning, context, 0);
        return;
    }
    // Looked up again, this time strictly, so that a valid pitch on a missing source does raise
    // the exception.
    source = Self(self, kAudioSourceClassID);
    if (source != nullptr)
        Source(*source).SetPitch(pitch);
}

// A source without a clip is a normal state and gives null without an exception; a missing source
// raises.
ScriptingObjectPtr AudioSource_Get_Custom_PropClip(ScriptingObjectPtr self)
{
    Object* source = Self(self, kAudioSourceClassID);
    if (source == nullptr)
        return nullptr;
    Object* clip = Source(*source).GetAudioClip();
    return clip != nullptr ? GetOrCreateScriptingWrapper(clip) : nullptr;
}

void AudioSource_Set_Custom_PropClip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    // The clip goes through the quiet lookup, so assigning null, or a clip whose native object is
    // gone, reaches SetAudioClip as null and raises nothing.
    if (Object* source = Self(self, kAudioSourceClassID); source != nullptr)
        Source(*source).SetAudioClip(static_cast<AudioClip*>(Resolve(clip, kAudioClipClassID)));
}

void AudioSource_CUSTOM_Play(ScriptingObjectPtr self, uint64_t delay)
{
    Object* source = Self(self, kAudioSourceClassID);
    if (source == nullptr)
        return;
    // Any non-zero delay still works but draws the warning on each call.
    if (delay != 0)
        LogMessage("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!", 0, "",
                   0, kLogModeWarning, source->GetInstanceID(), 0);
    // The factor is -1/44100, so the delay counts samples at 44100 per second whatever the clip's
    // own frequency. A delay of 22050 arrives as -0.5 and one of 44100 as -1.0; the negative sign
    // is part of what Play receives.
    Source(*source).Play((double)delay * -2.2675736961451248e-05);
}

void AudioSource_CUSTOM_Stop(ScriptingObjectPtr self)
{
    if (Object* source = Self(self, kAudioSourceClassID); source != nullptr)
        Source(*source).Stop(true);
}

void AudioSource_CUSTOM_PlayOneShot(ScriptingObjectPtr self, ScriptingObjectPtr clip, float volumeScale)
{
    // The clip is checked before the source. A null or missing clip therefore ends the call
    // quietly, even when the source is missing as well.
    Object* resolvedClip = Resolve(clip, kAudioClipClassID);
    if (resolvedClip == nullptr)
        return;
    if (Object* source = Self(self, kAudioSourceClassID); source != nullptr)
        Source(*source).PlayOneShot(Clip(*resolvedClip), volumeScale);
}

void AudioSource_Set_Custom_PropLoop(ScriptingObjectPtr self, bool loop)
{
    if (Object* source = Self(self, kAudioSourceClassID); source != nullptr)
        Source(*source).SetLoop(loop ? 1 : 0);
}

void AudioSource_Set_Custom_PropPlayOnAwake(ScriptingObjectPtr self, bool playOnAwake)
{
    if (Object* source = Self(self, kAudioSourceClassID); source != nullptr)
        Source(*source).SetPlayOnAwake(playOnAwake ? 1 : 0);
}
}  // namespace


// Each name is the key under which the script side finds its native, so a renamed script method
// needs the same change here. Instance members take the object handle as first parameter; the two
// AudioListener entries and Construct_Internal have no object and take none. A native must keep
// the parameter order and types its script declaration uses.
void RegisterAudioBindings()
{
    RegisterInternalCall("QuarnEngine.AudioClip::get_length", &AudioClip_Get_Custom_PropLength);
    RegisterInternalCall("QuarnEngine.AudioClip::get_samples", &AudioClip_Get_Custom_PropSamples);
    RegisterInternalCall("QuarnEngine.AudioClip::get_channels", &AudioClip_Get_Custom_PropChannels);
    RegisterInternalCall("QuarnEngine.AudioClip::get_frequency", &AudioClip_Get_Custom_PropFrequency);
    RegisterInternalCall("QuarnEngine.AudioClip::get_isReadyToPlay", &AudioClip_Get_Custom_PropIsReadyToPlay);
    RegisterInternalCall("QuarnEngine.AudioClip::GetData", &AudioClip_CUSTOM_GetData);
    RegisterInternalCall("QuarnEngine.AudioClip::SetData", &AudioClip_CUSTOM_SetData);
    RegisterInternalCall("QuarnEngine.AudioClip::Construct_Internal", &AudioClip_CUSTOM_Construct_Internal);
    RegisterInternalCall("QuarnEngine.AudioClip::Init_Internal", &AudioClip_CUSTOM_Init_Internal);
    RegisterInternalCall("QuarnEngine.AudioListener::get_volume", &AudioListener_Get_Custom_PropVolume);
    RegisterInternalCall("QuarnEngine.AudioListener::set_volume", &AudioListener_Set_Custom_PropVolume);
    RegisterInternalCall("QuarnEngine.AudioSource::get_isPlaying", &AudioSource_Get_Custom_PropIsPlaying);
    RegisterInternalCall("QuarnEngine.AudioSource::get_time", &AudioSource_Get_Custom_PropTime);
    RegisterInternalCall("QuarnEngine.AudioSource::set_time", &AudioSource_Set_Custom_PropTime);
    RegisterInternalCall("QuarnEngine.AudioSource::get_volume", &AudioSource_Get_Custom_PropVolume);
    RegisterInternalCall("QuarnEngine.AudioSource::set_volume", &AudioSource_Set_Custom_PropVolume);
    RegisterInternalCall("QuarnEngine.AudioSource::get_pitch", &AudioSource_Get_Custom_PropPitch);
    RegisterInternalCall("QuarnEngine.AudioSource::set_pitch", &AudioSource_Set_Custom_PropPitch);
    RegisterInternalCall("QuarnEngine.AudioSource::get_clip", &AudioSource_Get_Custom_PropClip);
    RegisterInternalCall("QuarnEngine.AudioSource::set_clip", &AudioSource_Set_Custom_PropClip);
    RegisterInternalCall("QuarnEngine.AudioSource::Play", &AudioSource_CUSTOM_Play);
    RegisterInternalCall("QuarnEngine.AudioSource::Stop", &AudioSource_CUSTOM_Stop);
    RegisterInternalCall("QuarnEngine.AudioSource::PlayOneShot", &AudioSource_CUSTOM_PlayOneShot);
    RegisterInternalCall("QuarnEngine.AudioSource::set_loop", &AudioSource_Set_Custom_PropLoop);
    RegisterInternalCall("QuarnEngine.AudioSource::set_playOnAwake", &AudioSource_Set_Custom_PropPlayOnAwake);
}
