/*
 * Runs a script component's audio filter method over the mixer's sample blocks, through a custom
 * DSP per component. A filter is made on demand, found again through one map keyed by component,
 * and deleted by the component's destroy event. Its DSP can live shorter than the filter: it can
 * be released for all filters at once and is built again by a later request that allows creation.
 * ReadCallback does not use the map; it reaches its filter through the DSP's user data.
 */
#include "audio/AudioCustomFilter.h"

#include <cstring>
#include <map>

#include "audio/AudioManager.h"
#include "audio/AudioSource.h"
#include "core/GameObject.h"
#include "foundation/Log.h"
#include "foundation/Thread.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptMessages.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingThreads.h"

namespace
{
// The filters of script components, by component (main thread).
std::map<MonoBehaviour*, AudioCustomFilter*>& Filters()
{
    // Allocated once and never deleted, so the map outlives static destruction at exit.
    static std::map<MonoBehaviour*, AudioCustomFilter*>* const filters = new std::map<MonoBehaviour*, AudioCustomFilter*>();
    return *filters;
}

void OnOwnerEvent(void* user, Object* object, int kind)
{
    if (kind != kObjectEventWillDestroy)
        return;
    // The downcast holds because GetCustomFilterOf registers this handler on MonoBehaviour
    // objects.
    auto found = Filters().find(static_cast<MonoBehaviour*>(object));
    if (found == Filters().end())
        return;
    AudioCustomFilter* filter = found->second;
    // The entry goes before the delete, so a lookup made while the destructor runs cannot return
    // the dying filter.
    Filters().erase(found);
    delete filter;
}
}  // namespace

AudioCustomFilter::AudioCustomFilter(MonoBehaviour* owner)
    : m_Owner(owner), m_DSP(nullptr), m_Domain(GetScriptingDomain()), m_InsideCallback(false), m_OwnerEnabled(true),
      m_PlayingSource(nullptr)
{
    CreateDSP();
}

AudioCustomFilter::~AudioCustomFilter()
{
    ReleaseDSP();
}

// Does nothing without a manager or mixer system, or when the DSP exists, so it can be called
// repeatedly. After such an early return in the constructor, GetOrCreateDSP tries again.
void AudioCustomFilter::CreateDSP()
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr || m_DSP != nullptr)
        return;
    FMOD::DSP_DESCRIPTION description{};
    description.read = &AudioCustomFilter::ReadCallback;
    // The callback finds its filter through this pointer, so the filter must outlive its DSP; the
    // destructor releases the DSP first.
    description.userdata = this;
    manager->CheckFMODResult(manager->GetFMODSystem()->createDSP(&description, &m_DSP), "");
}

FMOD::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    CreateDSP();
    return m_DSP;
}

void AudioCustomFilter::ReleaseDSP()
{
    if (m_DSP == nullptr)
        return;
    // The source is stopped while the DSP still exists, and only then is the DSP released.
    if (m_PlayingSource != nullptr)
        m_PlayingSource->Stop(true);
    m_PlayingSource = nullptr;
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->CheckFMODResult(m_DSP->release(), "");
    else
        m_DSP->release();
    // Null makes a second release a no-op and lets CreateDSP build a new DSP.
    m_DSP = nullptr;
}

FMOD::RESULT AudioCustomFilter::ReadCallback(FMOD::DSP_STATE* state, float* in, float* out, unsigned length,
                                             int inChannels, int outChannels)
{
    void* user = nullptr;
    if (state == nullptr || state->instance == nullptr || state->instance->getUserData(&user) != FMOD::OK || user == nullptr)
        return FMOD::OK;
    AudioCustomFilter& filter = *static_cast<AudioCustomFilter*>(user);
    MonoBehaviour* owner = filter.m_Owner;
    // A disabled component's filter passes its input through.
    if (owner == nullptr || !owner->GetEnabled() || owner->GetInstance() == nullptr)
    {
        const int channels = inChannels < outChannels ? inChannels : outChannels;
        for (unsigned i = 0; i < length; ++i)
            for (int c = 0; c < channels; ++c)
                out[i * outChannels + c] = in[i * inChannels + c];
        return FMOD::OK;
    }
    ScriptingMethod* method = owner->GetMethod(kScriptOnAudioFilterRead);
    if (method == nullptr)
        return FMOD::OK;
    filter.m_InsideCallback = true;
    const bool detach = !Thread::CurrentThreadIsMainThread();
    // Attaching counts up the mixer thread's own attachment; a thread that cannot be attached
    // gives silence.
    const bool attached = AttachToScriptingIfNotMainThread(filter.m_Domain) != nullptr;
    if (attached)
    {
        AudioManager* manager = GetAudioManagerIfExists();
        ScriptFilterBuffers* buffers = manager != nullptr ? manager->GetScriptFilterBuffers() : nullptr;
        // Samples over all channels: 1024 frames of 2 channels give 2048 floats.
        const size_t count = (size_t)length * (size_t)inChannels;
        ScriptingArrayPtr array = buffers != nullptr ? buffers->GetFilterArray(count) : nullptr;
        if (array != nullptr)
        {
            float* elements = (float*)GetScriptingArrayElementAddress(array, 0, sizeof(float));
            // The script works on a copy, so the mixer's input block stays unchanged.
            std::memcpy(elements, in, count * sizeof(float));
            ScriptingInvocation invocation(method);
            invocation.object = owner->GetInstance();
            invocation.logContext = owner->GetInstanceID();
            invocation.AddArray(array);
            invocation.AddInt(inChannels);
            ScriptingExceptionPtr exception = nullptr;
            invocation.Invoke(&exception);
            if (exception == nullptr)
            {
                // The output block has the output's channel count.
                const int channels = inChannels < outChannels ? inChannels : outChannels;
                // Samples are interleaved by frame. With 1 input and 2 output channels, frame 5
                // writes elements[5] to out[10] and 0 to out[11].
                for (unsigned i = 0; i < length; ++i)
                    for (int c = 0; c < outChannels; ++c)
                        out[i * outChannels + c] = c < channels ? elements[i * inChannels + c] : 0.0f;
            }
        }
        // Pairs with the successful attach above; the main thread is never detached.
        if (detach)
            DetachCurrentThreadFromScripting();
    }
    filter.m_InsideCallback = false;
    return FMOD::OK;
}

AudioCustomFilter* GetCustomFilterOf(MonoBehaviour& behaviour, bool create)
{
    auto found = Filters().find(&behaviour);
    if (found != Filters().end())
        return found->second;
    // These conditions apply only to making a filter; an existing one is returned even when the
    // object is inactive.
    if (!create || behaviour.GetMethod(kScriptOnAudioFilterRead) == nullptr || behaviour.GetGameObjectPtr() == nullptr ||
        !behaviour.GetGameObject().IsActiveInHierarchy())
        return nullptr;
    AudioCustomFilter* filter = new AudioCustomFilter(&behaviour);
    Filters()[&behaviour] = filter;
    // Reached once per filter, since later calls return from the map.
    behaviour.AddEvent(&OnOwnerEvent, nullptr);
    return filter;
}

FMOD::DSP* GetCustomFilterDSP(MonoBehaviour& behaviour, bool create)
{
    AudioCustomFilter* filter = GetCustomFilterOf(behaviour, create);
    if (filter == nullptr)
        return nullptr;
    // Without create the result can be null even though the filter exists, as after
    // ReleaseAllCustomFilterDSPs.
    return create ? filter->GetOrCreateDSP() : filter->GetDSP();
}

void ReleaseAllCustomFilterDSPs()
{
    for (auto& entry : Filters())
        entry.second->ReleaseDSP();
}

// The function must not destroy a visited component: that erases its map entry and invalidates the
// loop's iterator.
void ForEachCustomFilter(void (*f)(AudioCustomFilter&, void*), void* user)
{
    for (auto& entry : Filters())
        f(*entry.second, user);
}
