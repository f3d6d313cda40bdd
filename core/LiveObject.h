#pragma once

#include <cstdint>

#include "core/Object.h"
#include "core/detail/IDMapRemovals.h"

// Tells whether an object still exists after a call that may have destroyed it (a script message
// can destroy its receiver, its game object or anything else). It keeps the object's instance ID,
// never reads the object again, and asks the ID map only when an entry has left the map since.
class LiveObject
{
public:
    explicit LiveObject(const Object& object)
        : m_Object(&object), m_InstanceID(object.GetInstanceID()), m_Removals(idmap_detail::RemovalCount())
    {
    }

    bool IsAlive() const
    {
        return idmap_detail::RemovalCount() == m_Removals || FindObjectInIDMap(m_InstanceID) == m_Object;
    }
    int32_t GetInstanceID() const { return m_InstanceID; }
    // The ID to name the object by in a log entry: 0 (no context) once it is gone.
    int32_t GetLiveInstanceID() const { return IsAlive() ? m_InstanceID : 0; }

private:
    const Object* m_Object;
    int32_t m_InstanceID;
    uint32_t m_Removals;
};
