#pragma once

class Object;

// What the audio internal calls need of the audio module's clips (class 83), sources (class 82)
// and manager. The audio module installs the answers when the program starts; until it does,
// clips answer 0, sources their neutral values, and the operations do nothing. Main thread.
struct AudioBindingAccess
{
    float (*clipLength)(Object& clip);
    int (*clipSamples)(Object& clip);
    int (*clipChannels)(Object& clip);
    int (*clipFrequency)(Object& clip);
    bool (*clipIsReadyToPlay)(Object& clip);
    // `frames` frames from frame `offset`, into or out of `data`.
    void (*clipGetData)(Object& clip, float* data, unsigned frames, unsigned offset);
    void (*clipSetData)(Object& clip, const float* data, unsigned frames, unsigned offset);
    void (*clipInitUser)(Object& clip, const char* name, int samples, int channels, int frequency, bool is3D,
                         bool stream);
    float (*listenerVolume)();
    float (*sourceGetVolume)(Object& source);
    void (*sourceSetVolume)(Object& source, float volume);
    float (*sourceGetPitch)(Object& source);
    void (*sourceSetPitch)(Object& source, float pitch);
    Object* (*sourceGetClip)(Object& source);
    void (*sourceSetClip)(Object& source, Object* clip);
    void (*sourcePlay)(Object& source, double delay);
    void (*sourceStop)(Object& source);
    void (*sourcePlayOneShot)(Object& source, Object& clip, float volumeScale);
    void (*sourceSetLoop)(Object& source, bool loop);
    void (*sourceSetPlayOnAwake)(Object& source, bool playOnAwake);
};

// The record stays the caller's and must outlive its installation; null removes it.
void SetAudioBindingAccess(const AudioBindingAccess* access);
const AudioBindingAccess* GetAudioBindingAccess();
