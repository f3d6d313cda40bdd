#pragma once

#include <cstdint>

class Object;

// What the object model needs of the persistent manager, which ties live objects to serialized
// files: loading an object that is not in memory, and forgetting an object that is deleted. The
// persistent manager installs itself here when it is created. Until one is installed objects
// exist only in memory: loads give null, nothing is available from files, forgetting does
// nothing.
class PersistentObjectProvider
{
public:
    virtual ~PersistentObjectProvider() {}

    // Loads the object on the main thread and returns it, or null.
    virtual Object* LoadObject(int32_t instanceID) = 0;
    // Reads the object on a loading thread (not yet activated) and returns it, or null.
    virtual Object* LoadObjectThreaded(int32_t instanceID) = 0;
    // True when the object can be loaded from its file.
    virtual bool IsObjectAvailable(int32_t instanceID) = 0;
    // Drops the tie between the object and its file (marking it destroyed there when asked).
    virtual void ForgetObject(int32_t instanceID, bool destroyInFile) = 0;
};

// Null when no persistent manager exists. The provider stays its installer's; null removes it.
PersistentObjectProvider* GetPersistentObjectProvider();
void SetPersistentObjectProvider(PersistentObjectProvider* provider);
