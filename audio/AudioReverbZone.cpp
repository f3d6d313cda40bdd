/*
 * Supplies a table of reverb settings and runs a positioned mixer reverb from one of its entries
 * or from the component's own fields. Adding the zone to the manager creates the mixer object if a
 * mixer exists, then switches it on and sends position, distances and properties. Update
 * afterwards moves it with the game object. Removal only switches it off, so adding the zone again
 * reuses it; the destructor releases it. The steps that need the mixer object do nothing while it
 * is null, so a zone can exist without a mixer.
 */
#include "audio/AudioReverbZone.h"

#include "audio/AudioManager.h"
#include "audio/detail/AudioUtility.h"
#include "core/EngineClasses.h"
#include "foundation/math/Clamp.h"

namespace
{
int ClampInt(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// instance, environment, env. diffusion, room, room HF, room LF, decay, decay HF, decay LF,
// reflections, reflections delay, reverb, reverb delay, modulation time, modulation depth,
// HF reference, LF reference, diffusion, density, flags.
const FMOD::REVERB_PROPERTIES kPresets[27] = {
    {0, -1, 1.00f, -10000, -10000, 0, 1.00f, 1.00f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.000f, 5000.0f, 250.0f, 0.0f, 0.0f, 0x33f},
    {0, 0, 1.00f, -1000, -100, 0, 1.49f, 0.83f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f},
    {0, 1, 1.00f, -1000, -6000, 0, 0.17f, 0.10f, 1.0f, -1204, 0.001f, 207, 0.002f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f},
    {0, 2, 1.00f, -1000, -454, 0, 0.40f, 0.83f, 1.0f, -1646, 0.002f, 53, 0.003f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f},
    {0, 3, 1.00f, -1000, -1200, 0, 1.49f, 0.54f, 1.0f, -370, 0.007f, 1030, 0.011f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.0f, 60.0f, 0x3f},
    {0, 4, 1.00f, -1000, -6000, 0, 0.50f, 0.10f, 1.0f, -1376, 0.003f, -1104, 0.004f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f},
    {0, 5, 1.00f, -1000, -300, 0, 2.31f, 0.64f, 1.0f, -711, 0.012f, 83, 0.017f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f},
    {0, 6, 1.00f, -1000, -476, 0, 4.32f, 0.59f, 1.0f, -789, 0.020f, -289, 0.030f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f},
    {0, 7, 1.00f, -1000, -500, 0, 3.92f, 0.70f, 1.0f, -1230, 0.020f, -2, 0.029f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f},
    {0, 8, 1.00f, -1000, 0, 0, 2.91f, 1.30f, 1.0f, -602, 0.015f, -302, 0.022f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1f},
    {0, 9, 1.00f, -1000, -698, 0, 7.24f, 0.33f, 1.0f, -1166, 0.020f, 16, 0.030f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f},
    {0, 10, 1.00f, -1000, -1000, 0, 10.05f, 0.23f, 1.0f, -602, 0.020f, 198, 0.030f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f},
    {0, 11, 1.00f, -1000, -4000, 0, 0.30f, 0.10f, 1.0f, -1831, 0.002f, -1630, 0.030f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f},
    {0, 12, 1.00f, -1000, -300, 0, 1.49f, 0.59f, 1.0f, -1219, 0.007f, 441, 0.011f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f},
    {0, 13, 1.00f, -1000, -237, 0, 2.70f, 0.79f, 1.0f, -1214, 0.013f, 395, 0.020f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f},
    {0, 14, 0.30f, -1000, -270, 0, 1.49f, 0.86f, 1.0f, -1204, 0.007f, -4, 0.011f, 0.125f, 0.950f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f},
    {0, 15, 0.30f, -1000, -3300, 0, 1.49f, 0.54f, 1.0f, -2560, 0.162f, -229, 0.088f, 0.125f, 1.000f, 5000.0f, 250.0f, 79.0f, 100.0f, 0x3f},
    {0, 16, 0.50f, -1000, -800, 0, 1.49f, 0.67f, 1.0f, -2273, 0.007f, -1691, 0.011f, 0.25f, 0.000f, 5000.0f, 250.0f, 50.0f, 100.0f, 0x3f},
    {0, 17, 0.27f, -1000, -2500, 0, 1.49f, 0.21f, 1.0f, -2780, 0.300f, -1434, 0.100f, 0.25f, 0.000f, 5000.0f, 250.0f, 27.0f, 100.0f, 0x1f},
    {0, 18, 1.00f, -1000, -1000, 0, 1.49f, 0.83f, 1.0f, -10000, 0.061f, 500, 0.025f, 0.125f, 0.700f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f},
    {0, 19, 0.21f, -1000, -2000, 0, 1.49f, 0.50f, 1.0f, -2466, 0.179f, -1926, 0.100f, 0.25f, 0.000f, 5000.0f, 250.0f, 21.0f, 100.0f, 0x3f},
    {0, 20, 1.00f, -1000, 0, 0, 1.65f, 1.50f, 1.0f, -1363, 0.008f, -1153, 0.012f, 0.25f, 0.000f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1f},
    {0, 21, 0.80f, -1000, -1000, 0, 2.81f, 0.14f, 1.0f, 429, 0.014f, 1023, 0.021f, 0.25f, 0.000f, 5000.0f, 250.0f, 80.0f, 60.0f, 0x3f},
    {0, 22, 1.00f, -1000, -4000, 0, 1.49f, 0.10f, 1.0f, -449, 0.007f, 1700, 0.011f, 1.18f, 0.348f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f},
    {0, 23, 0.50f, -1000, 0, 0, 8.39f, 1.39f, 1.0f, -115, 0.002f, 985, 0.030f, 0.25f, 1.000f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1f},
    {0, 24, 0.60f, -1000, -400, 0, 17.23f, 0.56f, 1.0f, -1713, 0.020f, -613, 0.030f, 0.81f, 0.310f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1f},
    {0, 25, 0.50f, -1000, -151, 0, 7.56f, 0.91f, 1.0f, -626, 0.020f, 774, 0.030f, 4.00f, 1.000f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1f},
};
}  // namespace

// The index is one higher than the environment number stored in the entry: index 1 holds
// environment 0 and index 26 holds 25. An index outside 0 to 26 gives entry 0, whose room level is
// -10000. GetProperties treats such an index differently and builds the result from the fields.
const FMOD::REVERB_PROPERTIES& GetReverbPreset(int preset)
{
    return kPresets[preset < 0 || preset > 26 ? 0 : preset];
}

AudioReverbZone::AudioReverbZone(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), m_Link(this), m_ReverbObject(nullptr)
{
    // Reset selects preset 1, which comes from the table, so the property fields are written
    // before anything reads them.
    Reset();
}

AudioReverbZone::~AudioReverbZone()
{
    ReleaseReverb();
}

void AudioReverbZone::Reset()
{
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    m_ReverbPreset = 1;
    FillFromPreset();
}

// Copies the selected settings into the fields. For a preset outside 0 to 26, GetProperties builds
// its result from these same fields, so the copy writes their own values back and custom settings
// survive.
void AudioReverbZone::FillFromPreset()
{
    const FMOD::REVERB_PROPERTIES p = GetProperties(m_ReverbPreset);
    m_Room = p.Room;
    m_RoomHF = p.RoomHF;
    m_RoomLF = p.RoomLF;
    m_DecayTime = p.DecayTime;
    m_DecayHFRatio = p.DecayHFRatio;
    m_Reflections = p.Reflections;
    m_ReflectionsDelay = p.ReflectionsDelay;
    m_Reverb = p.Reverb;
    m_ReverbDelay = p.ReverbDelay;
    m_HFReference = p.HFReference;
    m_LFReference = p.LFReference;
    m_Diffusion = p.Diffusion;
    m_Density = p.Density;
    // The reverb properties supply no value for this field, so each fill sets it to zero.
    m_RoomRolloffFactor = 0.0f;
}

// Presets 0 to 26 come straight from the table and ignore the fields, so editing a field changes
// the sound only with a preset outside that range, such as 27.
FMOD::REVERB_PROPERTIES AudioReverbZone::GetProperties(int preset) const
{
    if (preset >= 0 && preset <= 26)
        return kPresets[preset];
    // Settings that have no field get fixed values: environment -1, environment diffusion 1,
    // low-frequency decay ratio 1, modulation 0.25 and 0, and the flags. They match those of table
    // entry 0.
    return FMOD::REVERB_PROPERTIES{0, -1, 1.0f, m_Room, m_RoomHF, m_RoomLF, m_DecayTime, m_DecayHFRatio, 1.0f,
                                   m_Reflections, m_ReflectionsDelay, m_Reverb, m_ReverbDelay, 0.25f, 0.0f,
                                   m_HFReference, m_LFReference, m_Diffusion, m_Density, 0x33f};
}

// Limits the fields only; nothing is sent to the mixer here. New distances reach it with the next
// Update, the other values with the next ApplyProperties.
void AudioReverbZone::CheckConsistency()
{
    m_MinDistance = m_MinDistance < 0.0f ? 0.0f : m_MinDistance;
    // Runs after the minimum is fixed, because it uses the minimum as its lower bound. A minimum
    // of -5 and a maximum of -2 both become 0, while 10 and 3 become 10 and 10.
    m_MaxDistance = m_MaxDistance < m_MinDistance ? m_MinDistance : m_MaxDistance;
    m_Room = ClampInt(m_Room, -10000, 0);
    m_RoomHF = ClampInt(m_RoomHF, -10000, 0);
    m_DecayTime = Clamp(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = Clamp(m_DecayHFRatio, 0.1f, 2.0f);
    m_Reflections = ClampInt(m_Reflections, -10000, 1000);
    m_ReflectionsDelay = Clamp(m_ReflectionsDelay, 0.0f, 0.3f);
    m_Reverb = ClampInt(m_Reverb, -10000, 2000);
    m_ReverbDelay = Clamp(m_ReverbDelay, 0.0f, 0.1f);
    m_HFReference = Clamp(m_HFReference, 1000.0f, 20000.0f);
    m_RoomRolloffFactor = Clamp(m_RoomRolloffFactor, 0.0f, 10.0f);
    m_Diffusion = Clamp(m_Diffusion, 0.0f, 100.0f);
    m_Density = Clamp(m_Density, 0.0f, 100.0f);
    m_LFReference = Clamp(m_LFReference, 20.0f, 1000.0f);
    m_RoomLF = ClampInt(m_RoomLF, -10000, 0);
}

// Sends the complete state: position and distances first, then the reverb settings. Update repeats
// only the first half, so a changed preset or setting needs this call to be heard.
void AudioReverbZone::ApplyProperties()
{
    if (m_ReverbObject == nullptr)
        return;
    const Vector3f p = WorldPositionOf(*this);
    const FMOD::VECTOR position{p.x, p.y, p.z};
    m_ReverbObject->set3DAttributes(&position, m_MinDistance, m_MaxDistance);
    const FMOD::REVERB_PROPERTIES properties = GetProperties(m_ReverbPreset);
    m_ReverbObject->setProperties(&properties);
}

void AudioReverbZone::CreateReverb()
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    // The null test comes first, so a zone that already has its mixer object skips creation and
    // goes on to reactivate it. If creation fails, the manager keeps and logs the error and the
    // zone stays without a reverb.
    if (m_ReverbObject == nullptr && !manager->CheckFMODResult(manager->GetFMODSystem()->createReverb(&m_ReverbObject), ""))
        return;
    m_ReverbObject->setActive(true);
    ApplyProperties();
    // FMOD applies 3D changes during its system update, so this makes the new zone count at once
    // instead of at the next regular update.
    manager->GetFMODSystem()->update();
}

void AudioReverbZone::ReleaseReverb()
{
    if (m_ReverbObject != nullptr)
        m_ReverbObject->release();
    // Cleared so that a second release does nothing and a later CreateReverb makes a new object.
    m_ReverbObject = nullptr;
}

void AudioReverbZone::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    // For presets 0 to 26 this replaces the loaded property fields with the table's values; custom
    // settings are kept. It must come before ApplyProperties, and that call has no effect until
    // the mixer object exists.
    FillFromPreset();
    ApplyProperties();
}

void AudioReverbZone::AddToManager()
{
    // The zone is linked into the manager's list even if no reverb could be created; Update then
    // returns early.
    CreateReverb();
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->AddReverbZone(m_Link);
}

void AudioReverbZone::RemoveFromManager()
{
    // Deactivated but not released, so CreateReverb can switch the same object on again when the
    // zone returns.
    if (m_ReverbObject != nullptr)
        m_ReverbObject->setActive(false);
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->RemoveReverbZone(m_Link);
}

void AudioReverbZone::Update()
{
    if (m_ReverbObject == nullptr)
        return;
    // The position is read afresh on each call, so the reverb follows a moving object, and changed
    // distances are picked up too.
    const Vector3f p = WorldPositionOf(*this);
    const FMOD::VECTOR position{p.x, p.y, p.z};
    m_ReverbObject->set3DAttributes(&position, m_MinDistance, m_MaxDistance);
}

QUARN_IMPLEMENT_SERIALIZE(AudioReverbZone)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(AudioReverbZone, "AudioReverbZone", 8, nullptr, nullptr, nullptr);
