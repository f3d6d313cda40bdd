#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include "foundation/DynamicArray.h"
#include "foundation/EngineString.h"
#include "foundation/Memory.h"
#include "foundation/MemoryLabel.h"
#include "core/Object.h"

// The registry of engine classes by class ID: the persistent integer serialized files store for
// each object. It maps class IDs to class records (name, base, instance size, factory, abstract
// flag), holds the per-class start-up and shutdown callbacks, and answers in one bit test whether
// one class derives from another.
//
// Life: the registry exists from the runtime start callbacks on. At engine start
// RegisterEngineClasses fills the callbacks table, RegisterAllClasses runs the register functions
// in class-ID order and builds the derivation table, then InitializeAllClasses and, once graphics
// exist, PostInitializeAllClasses run; CleanupAllClasses ends it. Registration happens once on the
// main thread; afterwards the registry is read-only and read from any thread without locks.

// Makes a new object of the class under the label (null when the class is abstract or the
// allocation fails).
typedef Object* (*ObjectFactory)(MemoryLabel label, ObjectCreationMode mode);
typedef void (*ClassCallback)();

struct ClassRecord
{
    const ClassRecord* base;  // null for Object, and for a class whose base is not registered
    ObjectFactory factory;    // null when the class cannot be made
    int32_t classID;
    EngineString name;
    size_t size;
    bool isAbstract;
};

// Every class ID in the derivation table is below this.
constexpr int kClassIDLimit = 235;

// Stores the class's register, initialize, post-initialize and cleanup functions (any may be
// null). A class ID that already holds a function logs "ClassID: %d is already registered.
// ClassID's have to be unique" and the later functions win. Negative IDs are ignored.
void RegisterClassCallbacks(int classID, ClassCallback registerClass, ClassCallback initialize,
                            ClassCallback postInitialize, ClassCallback cleanup);

// Enters a class record; the base record is looked up by baseClassID (-1 for none). A class ID
// already registered keeps its first record and the call does nothing.
void RegisterObjectClass(int classID, int baseClassID, const char* name, size_t size, ObjectFactory factory,
                         bool isAbstract);

// The record, or null. Valid until the registry is freed at shutdown.
const ClassRecord* FindObjectClass(int classID);

// A new object of the class, registered as the creation mode says, or null (class unregistered,
// without factory, or abstract). With instance ID 0 the object gets the next run-time ID (mode 2
// without taking the lock, any other mode with it). With a given ID the object keeps it and its
// class ID is recorded; mode 0 inserts it under the lock, mode 2 without, mode 1 leaves it out of
// the map until it is activated.
Object* CreateObjectOfClass(int classID, int32_t instanceID, MemoryLabel label, ObjectCreationMode mode);

// The registered name; "" for an unregistered ID. Valid until the registry is freed.
const char* ClassIDToName(int classID);
// The class ID registered under the name; -1 when no class has it.
int ClassNameToID(const char* name);
int ClassNameToIDStr(const EngineString& name);
// The direct base's class ID; 0 for a class without base and for an unregistered ID.
int GetBaseClassID(int classID);

// True when `derived` is `base` or inherits from it (one bit of the derivation table; false for
// IDs outside the table and before RegisterAllClasses built it).
bool IsDerivedFrom(int derived, int base);
// The raw table for hot callers: bit (derived * GetClassCount() + base) of the 32-bit words.
const uint32_t* GetDerivationTableWords();
int GetClassCount();

// Appends, in ascending class-ID order, every registered class that derives from `base` (itself
// included), skipping abstract ones when asked.
void FindAllDerivedClasses(int base, dynamic_array<int32_t>& classIDs, bool onlyNonAbstract);

// The four passes over the callbacks table, each in ascending class ID.
void RegisterAllClasses();      // register functions, then the derivation table
void InitializeAllClasses();
void PostInitializeAllClasses();
void CleanupAllClasses();       // cleanup functions, then the callbacks table is freed

// The factory of every instantiable class: allocates under the label and constructs in place.
template <typename T>
Object* ProduceObject(MemoryLabel label, ObjectCreationMode mode)
{
    void* memory = AllocateForNewWithLabel(sizeof(T), label, true, (int)alignof(T), "", __LINE__);
    if (memory == nullptr)
        return nullptr;
    return new (memory) T(label, mode);
}

// The factory of abstract classes.
inline Object* ProduceNothing(MemoryLabel, ObjectCreationMode)
{
    return nullptr;
}
