// Channel groups: the tree the voices mix into, its volume and its DSP chain.
#include <mutex>

#include "platform/audio/detail/AudioObjects.h"

namespace FMOD
{
// On success both the implementation and this handle are deleted, so the caller must drop its
// pointer. The master group is refused because it is where the voices and child groups of a
// released group go.
RESULT ChannelGroup::release()
{
    if (m_Impl->isMaster)
        return ERR_INVALID_HANDLE;
    System::Impl& s = *m_Impl->system->impl();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // Its channels and child groups go to the master group, its DSPs leave the network.
    for (Voice& v : s.voices)
        if (v.active && v.group == m_Impl)
            v.group = s.master;
    // The loop runs over a copy of the list, so detaching a child can change m_Impl->children
    // without upsetting the iteration.
    for (ChannelGroup::Impl* child : std::vector<ChannelGroup::Impl*>(m_Impl->children))
    {
        s.DetachGroup(child);
        child->parent = s.master;
        s.master->children.push_back(child);
    }
    // The DSPs outlive the group. Clearing the pointer keeps a later DSP::remove from searching
    // the chain of a deleted group.
    for (DSP::Impl* dsp : m_Impl->chain)
        dsp->attachedTo = nullptr;
    s.DetachGroup(m_Impl);
    for (size_t i = 0; i < s.groups.size(); ++i)
        if (s.groups[i] == m_Impl)
        {
            s.groups.erase(s.groups.begin() + (long)i);
            break;
        }
    delete m_Impl;
    delete this;
    return OK;
}

RESULT ChannelGroup::addGroup(ChannelGroup* group)
{
    if (group == nullptr || group == this || group->impl()->isMaster)
        return ERR_INVALID_PARAM;
    System::Impl& s = *m_Impl->system->impl();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // No cycles: this group must not sit below the one being added.
    for (ChannelGroup::Impl* up = m_Impl; up != nullptr; up = up->parent)
        if (up == group->impl())
            return ERR_INVALID_PARAM;
    // Leaving the old parent first keeps a group from being listed under two parents.
    s.DetachGroup(group->impl());
    group->impl()->parent = m_Impl;
    // Adding a group connects it again after DSP::disconnectAll on its head has cut its output.
    group->impl()->outputDisconnected = false;
    m_Impl->children.push_back(group->impl());
    return OK;
}

RESULT ChannelGroup::getParentGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return ERR_INVALID_PARAM;
    *group = m_Impl->parent != nullptr ? m_Impl->parent->handle : nullptr;
    return OK;
}

RESULT ChannelGroup::setVolume(float volume)
{
    std::lock_guard<std::recursive_mutex> guard(m_Impl->system->impl()->lock);
    // NaN fails this comparison as well and becomes 0.
    if (!(volume >= 0.0f))
        volume = 0.0f;
    m_Impl->volume = volume > 1.0f ? 1.0f : volume;
    return OK;
}

RESULT ChannelGroup::getVolume(float* volume)
{
    if (volume == nullptr)
        return ERR_INVALID_PARAM;
    *volume = m_Impl->volume;
    return OK;
}

// The head is part of the group's implementation, so the pointer handed out is valid only until
// the group is released.
RESULT ChannelGroup::getDSPHead(DSP** dsp)
{
    if (dsp == nullptr)
        return ERR_INVALID_PARAM;
    *dsp = &m_Impl->headHandle;
    return OK;
}

RESULT ChannelGroup::addDSP(DSP* dsp, void*)
{
    if (dsp == nullptr || dsp->impl()->headOf != nullptr)
        return ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(m_Impl->system->impl()->lock);
    // A DSP sits in one chain at most, so it leaves its old one first; adding it again to the same
    // group moves it to the end. remove takes the lock a second time, which the recursive mutex
    // allows.
    dsp->remove();
    dsp->impl()->attachedTo = m_Impl;
    m_Impl->chain.push_back(dsp->impl());
    return OK;
}
}  // namespace FMOD
