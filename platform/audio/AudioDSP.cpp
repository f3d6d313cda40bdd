// DSPs: custom and built-in effects, their parameters and where they are attached.
#include <cmath>
#include <mutex>

#include "platform/audio/detail/AudioObjects.h"

namespace FMOD
{
// On success the implementation and this handle are both deleted. A group's head is refused, since
// it is a member of the group and goes with it.
RESULT DSP::release()
{
    if (m_Impl->headOf != nullptr)
        return ERR_INVALID_HANDLE;
    System::Impl& s = *m_Impl->system->impl();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // Must come before the deletion, so that no group's chain keeps a pointer to this DSP.
    remove();
    // playedByVoice is an index into the voices, negative when no voice plays this DSP. That voice
    // is ended while the DSP still exists.
    if (m_Impl->playedByVoice >= 0)
        s.EndVoice(s.voices[m_Impl->playedByVoice]);
    for (size_t i = 0; i < s.dsps.size(); ++i)
        if (s.dsps[i] == m_Impl)
        {
            s.dsps.erase(s.dsps.begin() + (long)i);
            break;
        }
    delete m_Impl;
    delete this;
    return OK;
}

// May be called repeatedly: a DSP that is not attached, or is a group's head, returns OK with
// nothing changed. release, addDSP and disconnectAll rely on this.
RESULT DSP::remove()
{
    if (m_Impl->headOf != nullptr)
        return OK;
    ChannelGroup::Impl* group = m_Impl->attachedTo;
    if (group == nullptr)
        return OK;
    std::lock_guard<std::recursive_mutex> guard(m_Impl->system->impl()->lock);
    for (size_t i = 0; i < group->chain.size(); ++i)
        if (group->chain[i] == m_Impl)
        {
            group->chain.erase(group->chain.begin() + (long)i);
            break;
        }
    m_Impl->attachedTo = nullptr;
    return OK;
}

RESULT DSP::setBypass(bool bypass)
{
    m_Impl->bypass = bypass;
    return OK;
}

RESULT DSP::getBypass(bool* bypass)
{
    if (bypass == nullptr)
        return ERR_INVALID_PARAM;
    *bypass = m_Impl->bypass;
    return OK;
}

RESULT DSP::setParameter(int index, float value)
{
    // Type 0 has no numbered parameters, so any index is refused for it. For other types the valid
    // range is 0 to the type's count minus one.
    if (m_Impl->type == 0 || index < 0 || index >= BuiltinDSPParameterCount(m_Impl->type) || std::isnan(value))
        return ERR_INVALID_PARAM;
    if (m_Impl->headOf == nullptr && m_Impl->system != nullptr)
    {
        std::lock_guard<std::recursive_mutex> guard(m_Impl->system->impl()->lock);
        m_Impl->parameters[index] = value;
    }
    return OK;
}

RESULT DSP::getParameter(int index, float* value)
{
    if (value == nullptr || m_Impl->type == 0 || index < 0 || index >= BuiltinDSPParameterCount(m_Impl->type))
        return ERR_INVALID_PARAM;
    *value = m_Impl->parameters[index];
    return OK;
}

RESULT DSP::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return ERR_INVALID_PARAM;
    *userdata = m_Impl->userdata;
    return OK;
}

RESULT DSP::setUserData(void* userdata)
{
    m_Impl->userdata = userdata;
    return OK;
}

RESULT DSP::disconnectAll(bool inputs, bool outputs)
{
    // A head stands for its whole group and is in no chain, so cutting its output sets a flag on
    // the group, which ChannelGroup::addGroup clears again.
    if (m_Impl->headOf != nullptr)
    {
        if (outputs)
            m_Impl->headOf->outputDisconnected = true;
        return OK;
    }
    // For any other DSP, cutting the outputs means leaving its group's chain.
    if (outputs)
        remove();
    return OK;
}
}  // namespace FMOD
