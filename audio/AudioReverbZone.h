#pragma once

#include "audio/AudioLink.h"
#include "core/Behaviour.h"
#include "core/GameObject.h"
#include "core/serialize/SerializeMacros.h"
#include "platform/audio/AudioLibrary.h"

// A spherical 3D reverb of the mixer (class 167): full inside the minimum distance, fading out to
// the maximum. Presets 0..26 fill the fields from the preset table; 27 uses the fields. Main thread.
class AudioReverbZone : public Behaviour
{
public:
    static constexpr int kClassID = 167;
    typedef Behaviour Super;

    AudioReverbZone(MemoryLabel label, ObjectCreationMode mode);
    ~AudioReverbZone() override;
    int GetClassID() const override { return kClassID; }
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetDefaults() override { Reset(); }
    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    QUARN_DECLARE_SERIALIZE(AudioReverbZone)

    void FillFromPreset();
    FMOD::REVERB_PROPERTIES GetProperties(int preset) const;
    void ApplyProperties();
    void CreateReverb();
    void ReleaseReverb();
    FMOD::Reverb* GetReverb() const { return m_ReverbObject; }

    AudioLink<AudioReverbZone> m_Link;

    float m_MinDistance, m_MaxDistance;
    int m_ReverbPreset;
    int m_Room, m_RoomHF;
    float m_DecayTime, m_DecayHFRatio;
    int m_Reflections;
    float m_ReflectionsDelay;
    int m_Reverb;
    float m_ReverbDelay, m_HFReference, m_RoomRolloffFactor, m_Diffusion, m_Density, m_LFReference;
    int m_RoomLF;

private:
    FMOD::Reverb* m_ReverbObject;
};

// The published reverb presets: 0 off, then generic, padded cell, room, bathroom, living room,
// stone room, auditorium, concert hall, cave, arena, hangar, carpetted hallway, hallway, stone
// corridor, alley, forest, city, mountains, quarry, plain, parking lot, sewer pipe, underwater,
// drugged, dizzy, psychotic.
const FMOD::REVERB_PROPERTIES& GetReverbPreset(int preset);

template <class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
}
