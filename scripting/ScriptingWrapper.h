#pragma once

#include <cstdint>

#include "scripting/ScriptingTypes.h"

class Object;

// Managed wrappers (handles) of engine objects: one managed object per engine object, made on
// first use and kept (through a pinned GC handle held by the engine object) for the engine
// object's life. A handle whose engine object is gone counts as null.

// The cached wrapper; otherwise (except for script behaviours, class ID 114, whose managed object
// the behaviour makes) a new managed object of the class the class-ID table gives for the
// object's class, bound to it. Null for null, and when no managed class stands for the class.
// May be called from the loading thread: binding is serialized.
ScriptingObjectPtr GetOrCreateScriptingWrapper(Object* object);
// Under the wrapper lock: when the engine object has no cached managed object yet, writes its
// address and instance ID into `wrapper` and makes it the cached one. Returns the cached object
// (the new one, or the one another caller bound first).
ScriptingObjectPtr BindScriptingWrapper(ScriptingObjectPtr wrapper, Object* object);
// The engine object (loaded on demand) of the instance ID, then its wrapper; null for 0.
ScriptingObjectPtr InstanceIDToScriptingWrapper(int32_t instanceID);

// False for null. A handle with its native pointer set is alive; otherwise it is alive when its
// instance ID resolves (loading on demand) to an object that is not a script behaviour.
bool IsNativeObjectAlive(ScriptingObjectPtr handle);
// Two null-or-dead handles are equal; a live one never equals a dead one; two live ones are
// equal when they name the same instance ID.
bool CompareBaseObjects(ScriptingObjectPtr a, ScriptingObjectPtr b);

// The managed object of engine data that is not an engine object (an animation state, ...):
// the record's first field holds a GC handle of its managed object (0 for none); the managed
// object's first field holds the record's address. Made on first use; null for a null record.
ScriptingObjectPtr GetOrCreateTrackedReference(void* record, ScriptingClassPtr klass);

// The class ID of the first class up the chain that is in namespace "QuarnEngine" and named like
// a registered engine class ("ScriptableObject" counts as "MonoBehaviour"); -1 when none.
int GetEngineClassIDOfScriptingClass(ScriptingClassPtr klass);

// Removes a non-null object from memory at once; the persistent manager keeps its entry, so a
// stored asset loads again when its instance ID is next resolved.
void UnloadAssetFromScript(Object* object);

// The engine's side of the link (core/ScriptingObjectLink.h): installed while the runtime runs.
void InstallScriptingObjectLink();
void UninstallScriptingObjectLink();
