/*
 * Keeps the mixer DSP of each filter component in step with the component's fields. The base class
 * owns the DSP: GetDSP and AddToManager make it, Update and OnAfterLoad push values into it, and
 * ReleaseDSP gives it back, after which GetDSP can make a new one. A subclass supplies its DSP
 * type, its defaults, the ranges of its fields and the mapping from fields to parameter indices.
 * Values flow one way, from the fields through PushParameters and SetParameter to the mixer.
 * Pushes without a DSP are dropped, so the fields are the lasting state from which a new DSP is
 * filled.
 */
#include "audio/AudioFilter.h"

#include "audio/AudioManager.h"
#include "audio/AudioReverbZone.h"
#include "core/EngineClasses.h"
#include "foundation/Log.h"
#include "foundation/math/Clamp.h"

AudioFilter::AudioFilter(MemoryLabel label, ObjectCreationMode mode, int dspType)
    : Behaviour(label, mode), m_Type(dspType), m_DSP(nullptr)
{
}

AudioFilter::~AudioFilter()
{
    ReleaseDSP();
}

void AudioFilter::CreateDSP()
{
    // An existing DSP is kept, so GetDSP and AddToManager can both call this without making a
    // second one. The type kNoDSP leaves the filter without a DSP.
    if (m_DSP != nullptr || m_Type == kNoDSP)
        return;
    // Without a manager or an open mixer system m_DSP stays null, and the next GetDSP or
    // AddToManager tries again.
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    if (!manager->CheckFMODResult(manager->GetFMODSystem()->createDSPByType(m_Type, &m_DSP), ""))
        return;
    // GetDSP is also called for disabled components, for example by the listener's ApplyFilters,
    // so the initial bypass has to follow the enabled state.
    m_DSP->setBypass(!GetEnabled());
}

FMOD::DSP* AudioFilter::GetDSP()
{
    CreateDSP();
    return m_DSP;
}

void AudioFilter::ReleaseDSP()
{
    // Nulling the pointer makes a second call do nothing, such as the destructor's after the
    // manager has closed the mixer, and lets CreateDSP start over.
    if (m_DSP != nullptr)
        m_DSP->release();
    m_DSP = nullptr;
}

void AudioFilter::SetParameter(int index, float value)
{
    if (m_DSP != nullptr)
        m_DSP->setParameter(index, value);
}

void AudioFilter::AddToManager()
{
    // The parameters go in before the bypass is lifted. The explicit setBypass(false) matters for
    // a DSP that RemoveFromManager bypassed earlier, since CreateDSP leaves an existing one
    // untouched.
    CreateDSP();
    Update();
    if (m_DSP != nullptr)
        m_DSP->setBypass(false);
}

void AudioFilter::RemoveFromManager()
{
    // The DSP is kept rather than released, so enabling the component again needs no new DSP and
    // no new place in a chain.
    if (m_DSP != nullptr)
        m_DSP->setBypass(true);
}

void AudioFilter::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    // Brings loaded values to a DSP that already exists; loading alone does not create one.
    Update();
}

void AudioFilter::Update()
{
    if (m_DSP != nullptr)
        PushParameters();
}

AudioChorusFilter::AudioChorusFilter(MemoryLabel label, ObjectCreationMode mode)
    : AudioFilter(label, mode, FMOD::DSP_TYPE_CHORUS), m_DryMix(0.5f), m_WetMix1(0.5f), m_WetMix2(0.5f), m_WetMix3(0.5f),
      m_Delay(40.0f), m_Rate(0.8f), m_Depth(0.03f)
{
}
void AudioChorusFilter::CheckConsistency()
{
    m_DryMix = Clamp(m_DryMix, 0, 1);
    m_WetMix1 = Clamp(m_WetMix1, 0, 1);
    m_WetMix2 = Clamp(m_WetMix2, 0, 1);
    m_WetMix3 = Clamp(m_WetMix3, 0, 1);
    m_Delay = Clamp(m_Delay, 0.1f, 100);
    m_Rate = Clamp(m_Rate, 0, 20);
    m_Depth = Clamp(m_Depth, 0, 1);
}
void AudioChorusFilter::PushParameters()
{
    // The position in the array is the parameter index, so a reordering here would send values to
    // the wrong parameters.
    const float values[] = {m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth};
    for (int i = 0; i < 7; ++i)
        SetParameter(i, values[i]);
}

AudioDistortionFilter::AudioDistortionFilter(MemoryLabel label, ObjectCreationMode mode)
    : AudioFilter(label, mode, FMOD::DSP_TYPE_DISTORTION), m_DistortionLevel(0.5f)
{
}
void AudioDistortionFilter::CheckConsistency()
{
    m_DistortionLevel = Clamp(m_DistortionLevel, 0, 1);
}
void AudioDistortionFilter::PushParameters()
{
    SetParameter(0, m_DistortionLevel);
}

AudioEchoFilter::AudioEchoFilter(MemoryLabel label, ObjectCreationMode mode)
    : AudioFilter(label, mode, FMOD::DSP_TYPE_ECHO), m_Delay(500), m_DecayRatio(0.5f), m_WetMix(1.0f), m_DryMix(1.0f)
{
}
void AudioEchoFilter::CheckConsistency()
{
    // The delay is a uint32_t, so its range is applied in integers: 0 becomes 10 and 6000 becomes
    // 5000.
    m_Delay = m_Delay < 10 ? 10 : m_Delay > 5000 ? 5000 : m_Delay;
    m_DecayRatio = Clamp(m_DecayRatio, 0, 1);
    m_WetMix = Clamp(m_WetMix, 0, 1);
    m_DryMix = Clamp(m_DryMix, 0, 1);
}
void AudioEchoFilter::PushParameters()
{
    SetParameter(0, (float)m_Delay);
    SetParameter(1, m_DecayRatio);
    // The wet mix is parameter 4 and the dry mix parameter 3; index 2 is not written and keeps the
    // mixer's own value.
    SetParameter(4, m_WetMix);
    SetParameter(3, m_DryMix);
}

AudioHighPassFilter::AudioHighPassFilter(MemoryLabel label, ObjectCreationMode mode)
    : AudioFilter(label, mode, FMOD::DSP_TYPE_HIGHPASS), m_CutoffFrequency(5000.0f), m_HighpassResonanceQ(1.0f)
{
}
void AudioHighPassFilter::CheckConsistency()
{
    m_CutoffFrequency = Clamp(m_CutoffFrequency, 10, 22000);
    m_HighpassResonanceQ = Clamp(m_HighpassResonanceQ, 1, 10);
}
void AudioHighPassFilter::PushParameters()
{
    SetParameter(0, m_CutoffFrequency);
    SetParameter(1, m_HighpassResonanceQ);
}

AudioLowPassFilter::AudioLowPassFilter(MemoryLabel label, ObjectCreationMode mode)
    : AudioFilter(label, mode, FMOD::DSP_TYPE_LOWPASS), m_CutoffFrequency(5000.0f), m_LowpassResonanceQ(1.0f)
{
}
void AudioLowPassFilter::CheckConsistency()
{
    m_CutoffFrequency = Clamp(m_CutoffFrequency, 10, 22000);
    m_LowpassResonanceQ = Clamp(m_LowpassResonanceQ, 1, 10);
    // An empty curve gets one key at time 0, computed after the cutoff has been clamped, so its
    // value lies between 0 and 1. The default cutoff of 5000 gives 1 - 5000 / 22000, about 0.773.
    // A curve that has keys is left alone.
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
        m_LowpassLevelCustomCurve.AddKey(Keyframe(0.0f, 1.0f - m_CutoffFrequency / 22000.0f));
}
void AudioLowPassFilter::PushParameters()
{
    SetParameter(0, m_CutoffFrequency);
    SetParameter(1, m_LowpassResonanceQ);
}

AudioReverbFilter::AudioReverbFilter(MemoryLabel label, ObjectCreationMode mode)
    : AudioFilter(label, mode, FMOD::DSP_TYPE_SFXREVERB), m_DryLevel(0), m_Room(0), m_RoomHF(0), m_RoomRolloff(10),
      m_DecayTime(1.0f), m_DecayHFRatio(0.5f), m_ReflectionsLevel(-10000), m_ReverbLevel(0), m_ReverbDelay(0.04f),
      m_Diffusion(100), m_Density(100), m_HFReference(5000), m_RoomLF(0), m_LFReference(250), m_ReflectionsDelay(0),
      m_ReverbPreset(27)
{
}
void AudioReverbFilter::CheckConsistency()
{
    m_DryLevel = Clamp(m_DryLevel, -10000, 0);
    m_Room = Clamp(m_Room, -10000, 0);
    m_RoomHF = Clamp(m_RoomHF, -10000, 0);
    m_DecayTime = Clamp(m_DecayTime, 0.1f, 20);
    m_DecayHFRatio = Clamp(m_DecayHFRatio, 0.1f, 2);
    m_ReflectionsLevel = Clamp(m_ReflectionsLevel, -10000, 1000);
    m_ReverbLevel = Clamp(m_ReverbLevel, -10000, 2000);
    m_ReverbDelay = Clamp(m_ReverbDelay, 0, 0.1f);
    m_Diffusion = Clamp(m_Diffusion, 0, 100);
    m_Density = Clamp(m_Density, 0, 100);
    m_HFReference = Clamp(m_HFReference, 20, 20000);
    m_RoomLF = Clamp(m_RoomLF, -10000, 0);
    m_LFReference = Clamp(m_LFReference, 20, 10000);
}
void AudioReverbFilter::ApplyPreset()
{
    // Values outside 0 to 26, such as the constructor's 27, select no preset and leave the fields
    // as they were set.
    if (m_ReverbPreset < 0 || m_ReverbPreset > 26)
        return;
    const FMOD::REVERB_PROPERTIES& p = GetReverbPreset(m_ReverbPreset);
    m_Room = (float)p.Room;
    m_RoomHF = (float)p.RoomHF;
    m_RoomLF = (float)p.RoomLF;
    m_ReflectionsLevel = (float)p.Reflections;
    m_ReverbLevel = (float)p.Reverb;
    m_DecayTime = p.DecayTime;
    m_DecayHFRatio = p.DecayHFRatio;
    m_ReverbDelay = p.ReverbDelay;
    m_HFReference = p.HFReference;
    m_LFReference = p.LFReference;
    m_Diffusion = p.Diffusion;
    m_Density = p.Density;
}
void AudioReverbFilter::PushParameters()
{
    // The preset is copied into the fields before they are gathered, and this runs on each push.
    // While a preset is selected, an edit to a field it covers therefore lasts until the next
    // push; m_DryLevel is not covered and stays adjustable.
    ApplyPreset();
    // Listed by parameter index, 0 to 13, which differs from the order in which the class declares
    // the fields.
    const float values[] = {m_DryLevel, m_Room, m_RoomHF, m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel,
                            m_ReflectionsDelay, m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density, m_HFReference,
                            m_RoomLF, m_LFReference};
    for (int i = 0; i < 14; ++i)
        SetParameter(i, values[i]);
}

QUARN_IMPLEMENT_SERIALIZE(AudioChorusFilter)
QUARN_IMPLEMENT_SERIALIZE(AudioDistortionFilter)
QUARN_IMPLEMENT_SERIALIZE(AudioEchoFilter)
QUARN_IMPLEMENT_SERIALIZE(AudioHighPassFilter)
QUARN_IMPLEMENT_SERIALIZE(AudioLowPassFilter)
QUARN_IMPLEMENT_SERIALIZE(AudioReverbFilter)

QUARN_IMPLEMENT_ABSTRACT_MODULE_ENGINE_CLASS(AudioFilter, "AudioFilter", 8);
// The 181 here and below is AudioFilter::kClassID, the parent class. The listener and the manager
// find filters of any kind by that ID.
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(AudioReverbFilter, "AudioReverbFilter", 181, nullptr, nullptr, nullptr);
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(AudioHighPassFilter, "AudioHighPassFilter", 181, nullptr, nullptr, nullptr);
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(AudioChorusFilter, "AudioChorusFilter", 181, nullptr, nullptr, nullptr);
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(AudioEchoFilter, "AudioEchoFilter", 181, nullptr, nullptr, nullptr);
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(AudioLowPassFilter, "AudioLowPassFilter", 181, nullptr, nullptr, nullptr);
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(AudioDistortionFilter, "AudioDistortionFilter", 181, nullptr, nullptr, nullptr);
