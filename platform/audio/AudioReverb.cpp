// 3D reverbs: their properties, placement and activity.
#include <mutex>

#include "platform/audio/detail/AudioObjects.h"

namespace FMOD
{
RESULT Reverb::release()
{
    System::Impl& s = *m_Impl->system->impl();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // The mixer walks this list under the same lock, so the entry must leave it before the object
    // is freed. The guard stays usable after the deletes because the lock belongs to the system.
    for (size_t i = 0; i < s.reverbs.size(); ++i)
        if (s.reverbs[i] == m_Impl)
        {
            s.reverbs.erase(s.reverbs.begin() + (long)i);
            break;
        }
    delete m_Impl;
    delete this;
    return OK;
}

RESULT Reverb::set3DAttributes(const VECTOR* position, float mindistance, float maxdistance)
{
    std::lock_guard<std::recursive_mutex> guard(m_Impl->system->impl()->lock);
    // The negated comparisons also reject NaN. Equal distances pass: full weight up to that
    // radius, none beyond.
    if (position == nullptr || !(mindistance >= 0.0f) || !(maxdistance >= mindistance))
        return ERR_INVALID_PARAM;
    m_Impl->position = *position;
    // Between the two distances the weight falls linearly: with 10 and 30, a listener 15 away gets
    // (30 - 15) / 20 = 0.75.
    m_Impl->minDistance = mindistance;
    m_Impl->maxDistance = maxdistance;
    // Until this is set the mixer skips the reverb, even an active one.
    m_Impl->is3D = true;
    return OK;
}

RESULT Reverb::setProperties(const REVERB_PROPERTIES* properties)
{
    std::lock_guard<std::recursive_mutex> guard(m_Impl->system->impl()->lock);
    if (properties == nullptr)
        return ERR_INVALID_PARAM;
    // Stored unchecked; the mix uses only Room and DecayTime, and a Room of -10000 or less adds no
    // reverb.
    m_Impl->properties = *properties;
    return OK;
}

RESULT Reverb::getProperties(REVERB_PROPERTIES* properties)
{
    if (properties == nullptr)
        return ERR_INVALID_PARAM;
    *properties = m_Impl->properties;
    return OK;
}

RESULT Reverb::setActive(bool active)
{
    std::lock_guard<std::recursive_mutex> guard(m_Impl->system->impl()->lock);
    m_Impl->active = active;
    return OK;
}

RESULT Reverb::getActive(bool* active)
{
    if (active == nullptr)
        return ERR_INVALID_PARAM;
    *active = m_Impl->active;
    return OK;
}
}  // namespace FMOD
