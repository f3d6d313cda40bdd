/*
 * Gives the filter components a common base, one macro for their shared declarations, and the
 * fields they serialize. The base holds the DSP privately, so subclasses reach it through
 * SetParameter and do not touch its lifetime. Control comes in through the Behaviour overrides,
 * which call the subclass's PushParameters; data comes in through the Transfer templates, which
 * run from the base class down to the subclass. A new filter needs the macro with its own class
 * ID, its fields, a Transfer template here, and a constructor, CheckConsistency and PushParameters
 * in the source file.
 */
#pragma once

#include "core/serialize/CurveTransfer.h"
#include "core/Behaviour.h"
#include "core/GameObject.h"
#include "core/serialize/SerializeMacros.h"
#include "platform/audio/AudioLibrary.h"

// The base of the six filter components (class 181, abstract): one built-in mixer DSP, created on
// first need, bypassed while the component is disabled, its fields pushed as the DSP's
// parameters every frame. A filter on a source's game object filters that source; on a
// listener's, everything below the manager's "FX" groups. Main thread.
class AudioFilter : public Behaviour
{
public:
    static constexpr int kClassID = 181;
    static constexpr int kNoDSP = 65536;
    typedef Behaviour Super;

    AudioFilter(MemoryLabel label, ObjectCreationMode mode, int dspType);
    ~AudioFilter() override;
    int GetClassID() const override { return kClassID; }
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Update() override;

    // Creates the DSP if needed and can still return null, when there is no mixer or the creation
    // fails. GetDSPIfExists never creates. The filter keeps ownership in both cases, and the
    // pointer is dead after ReleaseDSP.
    FMOD::DSP* GetDSP();
    FMOD::DSP* GetDSPIfExists() const { return m_DSP; }
    void ReleaseDSP();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

protected:
    // Pushes the fields as the DSP's parameters (nothing without a DSP).
    virtual void PushParameters() = 0;
    // Does nothing without a DSP, so PushParameters may be called at any time.
    void SetParameter(int index, float value);

private:
    void CreateDSP();
    // One of the mixer's DSP types or kNoDSP, set by the constructor and read when the DSP is
    // made.
    int m_Type;
    FMOD::DSP* m_DSP;
};

// Redefines kClassID and Super for the subclass, so that Super::Transfer in a filter reaches
// AudioFilter's and, through it, Behaviour's. The macro ends in a public section: the fields
// written after it are public, while PushParameters stays protected.
#define QUARN_AUDIO_FILTER_CLASS(Name, ID)                                        \
    static constexpr int kClassID = ID;                                             \
    typedef AudioFilter Super;                                                      \
    Name(MemoryLabel label, ObjectCreationMode mode);                               \
    int GetClassID() const override { return kClassID; }                            \
    void CheckConsistency() override;                                               \
    QUARN_DECLARE_SERIALIZE(Name)                                                   \
                                                                                    \
protected:                                                                          \
    void PushParameters() override;                                                 \
                                                                                    \
public:

class AudioChorusFilter : public AudioFilter
{
public:
    QUARN_AUDIO_FILTER_CLASS(AudioChorusFilter, 166)
    float m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth;
};

class AudioDistortionFilter : public AudioFilter
{
public:
    QUARN_AUDIO_FILTER_CLASS(AudioDistortionFilter, 170)
    float m_DistortionLevel;
};

class AudioEchoFilter : public AudioFilter
{
public:
    QUARN_AUDIO_FILTER_CLASS(AudioEchoFilter, 168)
    uint32_t m_Delay;
    float m_DecayRatio, m_WetMix, m_DryMix;
};

class AudioHighPassFilter : public AudioFilter
{
public:
    QUARN_AUDIO_FILTER_CLASS(AudioHighPassFilter, 165)
    float m_CutoffFrequency, m_HighpassResonanceQ;
};

class AudioLowPassFilter : public AudioFilter
{
public:
    QUARN_AUDIO_FILTER_CLASS(AudioLowPassFilter, 169)
    float m_CutoffFrequency, m_LowpassResonanceQ;
    // Never left empty by CheckConsistency, which adds a single key derived from the cutoff.
    AnimationCurve m_LowpassLevelCustomCurve;
    // The distance curve of its sources drives the cutoff (AudioSource's 3D update).
    void SetCutoffFromSource(float cutoff)
    {
        // Overwrites the serialized cutoff, so the earlier value is gone. Pushing at once spares
        // the caller the wait for the next Update; without a DSP the value stays in the field
        // until one is filled.
        m_CutoffFrequency = cutoff;
        PushParameters();
    }
};

class AudioReverbFilter : public AudioFilter
{
public:
    QUARN_AUDIO_FILTER_CLASS(AudioReverbFilter, 164)
    float m_DryLevel, m_Room, m_RoomHF, m_RoomRolloff, m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel,
        m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density, m_HFReference, m_RoomLF, m_LFReference,
        m_ReflectionsDelay;
    // 0 to 26 picks a preset whose values replace most of the fields above on each push; the
    // default 27 means the fields count as they are.
    int m_ReverbPreset;
    void ApplyPreset();
};

template <class TransferFunction>
void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    // The base part comes first, as in the other filters. The strings name the serialized values,
    // so renaming one cuts the link to data stored under the old name.
    Super::Transfer(transfer);
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
}

template <class TransferFunction>
void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
}

template <class TransferFunction>
void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}

template <class TransferFunction>
void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
}

template <class TransferFunction>
void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The version is set before the fields are transferred. The filters above set none.
    transfer.SetVersion(3);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    // The curve is transferred under a name without the m_ prefix, unlike its neighbours, and with
    // a flag that hides it in the editor.
    TransferAnimationCurveNode(m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve", transfer, kMetaFlagHideInEditor);
}

template <class TransferFunction>
void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    // The preset travels beside the fields it overrides. After loading with a preset of 0 to 26,
    // the next push replaces the loaded values of the fields that the preset covers.
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}
