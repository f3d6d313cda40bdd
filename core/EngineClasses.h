#pragma once

#include <cstddef>

#include "core/ClassRegistry.h"

// The engine classes the player registers: class ID, name, base and abstract flag of each, fixed
// because serialized files store the IDs. Every class except the four that are only ever
// registered as bases (Object, GlobalGameManager, PolygonColliderBase2D, GUIElement) has a
// registration wrapper that RegisterEngineClasses hands to the class registry.
//
// A class's code lives with its subsystem. The subsystem links the class in with
// QUARN_IMPLEMENT_ENGINE_CLASS in one of its .cpp files, which supplies the factory, the instance
// size and the class callbacks; a listed class whose code is not linked in is still registered
// (name, base, abstract flag) but has no factory, so CreateObjectOfClass gives null for it.

struct EngineClassImplementation
{
    ObjectFactory factory;  // null for Object; ProduceNothing for abstract classes
    size_t size;
    ClassCallback initialize;
    ClassCallback postInitialize;
    ClassCallback cleanup;
};

// Supplies the code of a listed class; meant for static initialisers, before RegisterEngineClasses
// runs. Returns classID (or -1 when the class is not listed, which changes nothing).
int InstallEngineClassImplementation(int classID, const EngineClassImplementation& implementation);

// A class a module adds beyond the fixed table (audio filters, for example): registered by
// RegisterEngineClasses after the listed classes, its base first when that is listed. Meant for
// static initialisers; at most kMaxModuleEngineClasses. Returns classID, or -1 when the class is
// listed already or there is no room.
struct ModuleEngineClass
{
    int classID;
    const char* name;
    int baseClassID;
    bool isAbstract;
    EngineClassImplementation implementation;
};
constexpr int kMaxModuleEngineClasses = 64;
int InstallModuleEngineClass(const ModuleEngineClass& moduleClass);

// A module whose class step (foundation/ModuleTable.h) enters its own classes claims their IDs
// from a static initialiser; RegisterEngineClasses then leaves installed module classes of those
// IDs to that step, so they are registered only when the module's step runs. Listed classes are
// never claimed away from the table. At most kMaxModuleEngineClasses IDs in all.
void ClaimModuleEngineClasses(const int* classIDs, int count);

// Called by a module's class step for each of its classes in its own order: enters the callbacks
// of an installed module class of that ID (once per RegisterEngineClasses pass). True when the ID
// is registered by this pass (a listed class, or a module class with code); false for a class
// whose code is not linked in.
bool RegisterModuleEngineClass(int classID);

// Calls RegisterClassCallbacks once for every listed class that has a wrapper: its register
// function (which registers missing bases first) and the installed callbacks; then runs the
// modules' class steps (RunModuleClassCallbacks); then enters every installed module class that
// no module claimed. Registers nothing itself; RegisterAllClasses does, in class-ID order.
void RegisterEngineClasses();

// Links a class's code in. The class has a constructor (MemoryLabel, ObjectCreationMode) and a
// static kClassID; callbacks may be nullptr.
#define QUARN_IMPLEMENT_ENGINE_CLASS(Class, initialize, postInitialize, cleanup)                               \
    static const int s_EngineClass_##Class = InstallEngineClassImplementation(                                 \
        Class::kClassID, EngineClassImplementation{&ProduceObject<Class>, sizeof(Class), initialize, postInitialize, \
                                                   cleanup})

// Installs a module's class with its code (ModuleEngineClass).
#define QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(Class, name, baseClassID, initialize, postInitialize, cleanup)         \
    static const int s_ModuleClass_##Class = InstallModuleEngineClass(ModuleEngineClass{                            \
        Class::kClassID, name, baseClassID, false,                                                                  \
        EngineClassImplementation{&ProduceObject<Class>, sizeof(Class), initialize, postInitialize, cleanup}})
#define QUARN_IMPLEMENT_ABSTRACT_MODULE_ENGINE_CLASS(Class, name, baseClassID)                                       \
    static const int s_ModuleClass_##Class = InstallModuleEngineClass(ModuleEngineClass{                            \
        Class::kClassID, name, baseClassID, true,                                                                   \
        EngineClassImplementation{&ProduceNothing, sizeof(Class), nullptr, nullptr, nullptr}})

// The same for an abstract class: its factory makes nothing.
#define QUARN_IMPLEMENT_ABSTRACT_ENGINE_CLASS(Class, initialize, postInitialize, cleanup)     \
    static const int s_EngineClass_##Class = InstallEngineClassImplementation(                \
        Class::kClassID, EngineClassImplementation{&ProduceNothing, sizeof(Class), initialize, \
                                                   postInitialize, cleanup})
