/*
 * Feeds the mixer's 3D listener from a game object's transform and hangs that object's filters on
 * the manager's FX group. While enabled, the listener sits in the manager's list, and the manager
 * calls Update and FixedUpdate, of which one moves the ears, depending on the velocity mode. The
 * filter chain is rebuilt by ApplyFilters when the listener is enabled, when a component is added,
 * when a script gains its filter method late and after a mixer reload. m_LastPosition carries the
 * position from one step to the next for the velocity.
 */
#include "audio/AudioListener.h"

#include "audio/AudioCustomFilter.h"
#include "audio/AudioFilter.h"
#include "audio/AudioManager.h"
#include "audio/detail/AudioUtility.h"
#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/MessageHandler.h"
#include "foundation/Log.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptMessages.h"

namespace
{
Vector3f NormalizedOrZero(const Vector3f& v)
{
    // Very short vectors give zero instead of a division by almost nothing. (0, 3, 4) has length 5
    // and becomes (0, 0.6, 0.8).
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}
}  // namespace

AudioListener::AudioListener(MemoryLabel label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode), m_Link(this), m_LastPosition(0.0f, 0.0f, 0.0f), m_VelocityUpdateMode(0)
{
}

void AudioListener::UpdateAttributes()
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    // The velocity is the distance moved since the last call over the time step: 0.5 units with an
    // inverse step of 50 gives 25 units per second. m_LastPosition must therefore be renewed after
    // this line, and once per step.
    const Vector3f velocity = (position - m_LastPosition) * AudioInverseDeltaTime();
    const Vector3f forward = NormalizedOrZero(transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
    const Vector3f up = NormalizedOrZero(transform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f)));
    GetAudioManager().SetListenerAttributes(position, velocity, forward, up);
    m_LastPosition = position;
}

// A script component whose script got its filter method after it joined the game object (a
// script is given to its component after the component was added) has no filter yet.
bool HasScriptWithoutFilter(Quarn::GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != MonoBehaviour::kClassID)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        // The lookup passes false so that asking does not create a filter. Once ApplyFilters has
        // made it, the component no longer matches and Update stops rebuilding the chain.
        if (behaviour != nullptr && GetCustomFilterOf(*behaviour, false) == nullptr &&
            behaviour->GetMethod(kScriptOnAudioFilterRead) != nullptr)
            return true;
    }
    return false;
}

void AudioListener::Update()
{
    if (GetGameObjectPtr() != nullptr && HasScriptWithoutFilter(GetGameObject()))
        ApplyFilters();
    // The mode is compared with Dynamic here and with Fixed in FixedUpdate, so one of the two does
    // the work. If both did, each would measure from the other's position with its own time step.
    if (DecideVelocityUpdateMode(m_VelocityUpdateMode, *this) == kVelocityUpdateModeDynamic)
        UpdateAttributes();
}

void AudioListener::FixedUpdate()
{
    if (DecideVelocityUpdateMode(m_VelocityUpdateMode, *this) == kVelocityUpdateModeFixed)
        UpdateAttributes();
}

void AudioListener::AddToManager()
{
    // Starts from the current position, so the first velocity does not include a jump from
    // wherever the listener was last active.
    m_LastPosition = WorldPositionOf(*this);
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->AddListener(m_Link);
    ApplyFilters();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->RemoveListener(m_Link);
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerIfExists();
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    // The FX_IgnoreVol group has FX_UseVol as its child, so a DSP added to it filters the sound of
    // both.
    if (manager == nullptr || gameObject == nullptr || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component* component = gameObject->GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        FMOD::DSP* dsp = nullptr;
        if (IsDerivedFrom(component->GetClassID(), AudioFilter::kClassID))
            dsp = static_cast<AudioFilter*>(component)->GetDSP();
        else if (component->GetClassID() == MonoBehaviour::kClassID)
            dsp = GetCustomFilterDSP(*static_cast<MonoBehaviour*>(component), true);
        if (dsp == nullptr)
            continue;
        // Taking the DSP out first keeps repeated calls from adding it twice and puts the chain
        // back together in component order.
        manager->CheckFMODResult(dsp->remove(), "");
        manager->CheckFMODResult(manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr), "");
    }
}

void AudioListener::ReleaseFilterDSPs()
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component* component = gameObject->GetComponentPtrAtIndex(i);
        // Script filters are left out; the manager releases those through
        // ReleaseAllCustomFilterDSPs.
        if (component != nullptr && IsDerivedFrom(component->GetClassID(), AudioFilter::kClassID))
            static_cast<AudioFilter*>(component)->ReleaseDSP();
    }
}

QUARN_IMPLEMENT_SERIALIZE(AudioListener)

namespace
{
void OnDidAddComponentToListener(void* receiver, int, MessageData&)
{
    // Connects a newly added filter at once. A script component may not have its script yet at
    // this moment, which Update covers.
    static_cast<AudioListener*>(receiver)->ApplyFilters();
}

void InitializeAudioListenerClass()
{
    RegisterMessageHandler(AudioListener::kClassID, kDidAddComponent, &OnDidAddComponentToListener, 0);
}
}  // namespace

QUARN_IMPLEMENT_ENGINE_CLASS(AudioListener, &InitializeAudioListenerClass, nullptr, nullptr);
