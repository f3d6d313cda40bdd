#pragma once

#include <cstddef>
#include <cstdint>

#include "scripting/ScriptingTypes.h"

// The liveness walk of the managed heap: which managed objects of a filter class (the engine's
// QuarnEngine.Object, for the unused-asset collection) static fields and given root objects still
// reach. The runtime publishes no way to read its object headers, reference bitmaps or class
// table, so the walk works on a copy of the heap taken through the runtime's profiler interface:
//
// - a profiler made before the runtime starts records every root area the collector registers;
//   areas of static fields carry their class's vtable, so core-library classes can be skipped;
// - Begin forces a full collection and, while the world is still stopped after it, keeps the
//   root slots the collector reported and the whole object graph (every object, its class and
//   the references it holds);
// - FromStatics and FromRoot walk that copy. Marks are a side set: no object header is touched.
//   A collection between the copy and a walk (another thread allocating) takes a new copy first.
//
// The reached list accumulates across the walks of one Begin..End, so an object is reported once;
// reports go to the callback in batches of 64. Main thread only.

struct LivenessState;
// Each reported object with its instance ID (the first word of its engine link), read from the
// copy: another thread's collection may move an object during a walk, so a callback that needs
// the ID takes it from here rather than from the object.
typedef void (*LivenessCallback)(ScriptingObjectPtr* objects, const int32_t* instanceIDs, int count, void* userData);

// Records the collector's root areas from here on. Called once, before the runtime starts;
// without it the statics walk finds nothing.
void InstallLivenessProfiler();

// filter: reported objects are of this class or derive from it (null reports every reached
// object). expectedCount sizes the lists: the reached list starts at 4 x max(expected, 1000)
// entries, the work stack at max(expected, 1000).
LivenessState* LivenessCalculationBegin(ScriptingClassPtr filter, int expectedCount, LivenessCallback callback,
                                        void* userData);
void LivenessCalculationFromStatics(LivenessState* state);
void LivenessCalculationFromRoot(ScriptingObjectPtr root, LivenessState* state);
void LivenessCalculationEnd(LivenessState* state);

// The lists' capacities (for tests of the sizing rule).
size_t LivenessReachedCapacity(const LivenessState* state);
size_t LivenessStackCapacity(const LivenessState* state);
// How many copies of the heap the state has taken (1 after Begin; more when collections came
// between the copy and a walk).
int LivenessCaptureCount(const LivenessState* state);

// Small runtime queries the engine uses.
// The class is an interface, or its type is a generic parameter of a type or of a method.
bool IsInterfaceOrGenericParameter(ScriptingClassPtr klass);
bool IsAbstractClass(ScriptingClassPtr klass);
// Two settings kept for the runtime's own code; this runtime has no such globals, so they are
// ours. Start-up sets the mode to 0 and the object to null.
void SetRuntimeCheckMode(int mode);
int GetRuntimeCheckMode();
void SetStoredObject(ScriptingObjectPtr object);
ScriptingObjectPtr GetStoredObject();
// Two small helpers kept beside the walk for debugging from a native debugger: a new managed
// string "mono" (never null while the runtime runs), and the UTF-8 text of a managed string
// written to standard output, then flushed (nothing is written for null).
ScriptingStringPtr CreateMonoString();
void PrintScriptingStringToStdout(ScriptingStringPtr text);
