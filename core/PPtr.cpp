/*
 * Converts instance IDs to objects and to file-relative pairs and back, giving null or zeros when
 * no persistent manager exists.
 */
#include "core/PPtr.h"

#include "core/serialize/PersistentManager.h"

Object* LoadObjectByInstanceID(int32_t instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    PersistentManager* manager = GetPersistentManager();
    return manager != nullptr ? manager->LoadObject(instanceID) : nullptr;
}

void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID)
{
    PersistentManager* manager = GetPersistentManager();
    if (manager == nullptr)
    {
        fileID = 0;
        pathID = 0;
        return;
    }
    LocalSerializedObjectIdentifier identifier = manager->InstanceIDToLocalSerializedObjectIdentifier(instanceID);
    fileID = identifier.localSerializedFileIndex;
    pathID = identifier.localIdentifierInFile;
}

int32_t FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID)
{
    PersistentManager* manager = GetPersistentManager();
    if (manager == nullptr || pathID == 0)
        return 0;
    return manager->LocalSerializedObjectIdentifierToInstanceID(fileID, pathID);
}

Object* DereferenceInstanceID(int32_t instanceID, int classID)
{
    // Only 0 is refused here: a negative ID may still be found in the map, and the load below
    // turns it away on a miss.
    if (instanceID == 0)
        return nullptr;
    Object* object = FindObjectInIDMap(instanceID);
    if (object == nullptr)
        object = LoadObjectByInstanceID(instanceID);
    if (object == nullptr)
        return nullptr;
    // Asking for the base class skips the derivation test, as every object qualifies. The test
    // needs the object itself, so a mismatch is found only after any load.
    if (classID != Object::kClassID && !IsDerivedFrom(object->GetClassID(), classID))
        return nullptr;
    return object;
}
