#include "core/ObjectReferences.h"

#include "core/Object.h"
#include "core/PersistentObjects.h"

Object* LoadObjectByInstanceID(int32_t instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    PersistentObjectProvider* provider = GetPersistentObjectProvider();
    return provider != nullptr ? provider->LoadObject(instanceID) : nullptr;
}

Object* InstanceIDToObjectOrLoad(int32_t instanceID)
{
    if (Object* object = FindObjectInIDMap(instanceID))
        return object;
    return LoadObjectByInstanceID(instanceID);
}
