/*
 * Consults the in-memory map first, so loading happens only on a miss.
 */
#include "core/ObjectReferences.h"

#include "core/Object.h"

Object* InstanceIDToObjectOrLoad(int32_t instanceID)
{
    if (Object* object = FindObjectInIDMap(instanceID))
        return object;
    return LoadObjectByInstanceID(instanceID);
}
