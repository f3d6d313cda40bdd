#pragma once

#include "core/ClassIDs.h"
#include "audio/AudioLink.h"
#include "audio/AudioSource.h"
#include "foundation/math/Vector3.h"

// The ears (class 81): its transform becomes the mixer's 3D listener, and the filters on its game
// object process everything routed through the manager's two "FX" groups. Main thread.
class AudioListener : public AudioBehaviour
{
public:
    QUARN_CLASS_PREAMBLE(AudioListener, AudioBehaviour)

    AudioListener(MemoryLabel label, ObjectCreationMode mode);
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    QUARN_DECLARE_SERIALIZE(AudioListener)

    void ApplyFilters();
    void ReleaseFilterDSPs();
    void UpdateAttributes();
    const Vector3f& GetLastPosition() const { return m_LastPosition; }

    AudioLink<AudioListener> m_Link;

private:
    Vector3f m_LastPosition;
    int m_VelocityUpdateMode;
};

template <class TransferFunction>
void AudioListener::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
