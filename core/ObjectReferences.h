#pragma once

#include <cstdint>

class Object;

// Resolving a remembered instance ID to its object (main thread, no lock).

// Null for IDs of 0 or less; otherwise the object read through the persistent manager, or null
// when it cannot be read (or no persistent manager exists). Never consults the instance-ID map.
Object* LoadObjectByInstanceID(int32_t instanceID);
// The live object from the instance-ID map when it holds a non-null entry; in every other case
// (no map, no entry, an entry holding null) LoadObjectByInstanceID's answer.
Object* InstanceIDToObjectOrLoad(int32_t instanceID);
