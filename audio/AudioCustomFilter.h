#pragma once

#include <atomic>

#include "platform/audio/AudioLibrary.h"
#include "scripting/ScriptingTypes.h"

class MonoBehaviour;
class AudioSource;

// The DSP that runs a script component's "OnAudioFilterRead" on the mixer thread. Owned by the
// audio module's table of script components (one per component, made on its first DSP request,
// deleted when the component is destroyed). Main thread, except ReadCallback.
class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour* owner);
    ~AudioCustomFilter();

    FMOD::DSP* GetOrCreateDSP();
    FMOD::DSP* GetDSP() const { return m_DSP; }
    void ReleaseDSP();
    MonoBehaviour* GetOwner() const { return m_Owner; }
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }
    // Read by the mixer thread: whether the owner is enabled and has its instance.
    void SetOwnerEnabled(bool enabled) { m_OwnerEnabled = enabled; }

    static FMOD::RESULT ReadCallback(FMOD::DSP_STATE* state, float* in, float* out, unsigned length, int inChannels,
                                     int outChannels);

private:
    void CreateDSP();
    MonoBehaviour* m_Owner;
    FMOD::DSP* m_DSP;
    ScriptingDomainPtr m_Domain;
    std::atomic<bool> m_InsideCallback;
    std::atomic<bool> m_OwnerEnabled;
    AudioSource* m_PlayingSource;
};

// The custom filter of a script component: existing only (create false) or made on demand for a
// component whose script has "OnAudioFilterRead"; null otherwise.
AudioCustomFilter* GetCustomFilterOf(MonoBehaviour& behaviour, bool create);
// The DSP of a script component's filter (made when create), or null.
FMOD::DSP* GetCustomFilterDSP(MonoBehaviour& behaviour, bool create);
// Releases the DSPs of every custom filter (the mixer closes).
void ReleaseAllCustomFilterDSPs();
// Calls f(filter, user) for every custom filter.
void ForEachCustomFilter(void (*f)(AudioCustomFilter&, void*), void* user);
