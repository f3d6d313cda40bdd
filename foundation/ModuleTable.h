#pragma once

// The table of optional engine modules (navigation, animation, physics, terrain, 2D physics,
// audio, and the app shell's social platform). Each module contributes a class-registration function and a binding-registration
// function. The class functions run when the engine enters its classes (core/EngineClasses.h
// RegisterEngineClasses, before the registry runs them); the binding functions run at scripting
// start right after all internal calls are registered. Either step may be null. Main thread only.

typedef void (*ModuleRegistrationCallback)();

struct ModuleCallbacks
{
    ModuleRegistrationCallback registerClasses;
    ModuleRegistrationCallback registerBindings;
};

// The modules in the order the table is filled.
enum EngineModule
{
    kModuleNavigation = 0,
    kModuleAnimation,
    kModulePhysics,
    kModuleTerrain,
    kModulePhysics2D,
    kModuleAudio,
    kModuleSocial,
    kEngineModuleCount
};

// Appends an entry. Called by a module's registration function (RegisterNavigationModule and
// the others) while the table is being filled.
void RegisterModuleCallbacks(const ModuleCallbacks& callbacks);

// Call the class-registration or the binding-registration function of every entry in table
// order; an empty table is filled first by running the installed module registrations in
// EngineModule order.
void RunModuleClassCallbacks();
void RunModuleBindingCallbacks();

// Where each module hooks in: a module installs its registration function (which calls
// RegisterModuleCallbacks) from a static initialiser of its own. A module that is not part of the
// program installs nothing and the table is filled without it. Null removes an installation.
void InstallModuleRegistration(EngineModule module, ModuleRegistrationCallback registerModule);

