#pragma once

#include <cstdint>

#include "core/PPtr.h"

class Object;

// The live object from the instance-ID map when it holds a non-null entry; in every other case
// (no map, no entry, an entry holding null) LoadObjectByInstanceID's answer (core/PPtr.h: null
// for IDs of 0 or less, else the object read through the persistent manager, or null). Main
// thread; no lock.
Object* InstanceIDToObjectOrLoad(int32_t instanceID);
