#pragma once

// What the cloth components' setters share: the error they log for a value out of range and the
// value they store instead, and the flag changes on a live library cloth. For physics/cloth/ only.
#include "core/Object.h"
#include "foundation/Log.h"
#include "platform/physics/PhysicsLibrary.h"

namespace Quarn
{
namespace cloth_detail
{
// Stiffness, thickness and density must stay above 0 for the library: a value set to 0 or below
// is stored as this.
constexpr float kSmallestPositive = 1e-4f;

inline void LogSetterError(const char* message, const Object& object)
{
    LogMessage(message, 0, "", __LINE__, kLogModeError, object.GetInstanceID(), 0);
}

// Values below 0 (and NaN) log "value must be greater than or equal to 0" and give 0.
inline float AtLeastZero(float value, const Object& object)
{
    if (!(value >= 0))
    {
        LogSetterError("value must be greater than or equal to 0", object);
        return 0;
    }
    return value;
}

// AtLeastZero, and values above 1 log "value must be smaller than or equal to 1" and give 1.
inline float ClampUnit(float value, const Object& object)
{
    value = AtLeastZero(value, object);
    if (value > 1)
    {
        LogSetterError("value must be smaller than or equal to 1", object);
        return 1;
    }
    return value;
}

// Values of 0 or below (and NaN) log "value must be greater than 0" and give kSmallestPositive.
inline float AbovePositive(float value, const Object& object)
{
    if (!(value > 0))
    {
        LogSetterError("value must be greater than 0", object);
        return kSmallestPositive;
    }
    return value;
}

// Reads the cloth's flags and writes them back with `flag` set or cleared.
inline void SetFlag(NxCloth& cloth, NxU32 flag, bool on)
{
    const NxU32 flags = cloth.getFlags();
    cloth.setFlags(on ? flags | flag : flags & ~flag);
}
}  // namespace cloth_detail
}  // namespace Quarn
