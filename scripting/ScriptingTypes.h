#pragma once

#include <cstdint>

#include "core/ScriptingObjectLink.h"

// Opaque handles of the managed runtime as the engine passes them around. Only scripting/ knows
// what stands behind them (scripting/detail/Mono.h); everyone else stores and hands them back.
//
// A ScriptingObjectPtr (core/ScriptingObjectLink.h) is a managed object: valid only while
// something keeps it alive: the current call's stack (the collector scans native stacks of
// attached threads), or a GC handle (ScriptingGCHandleNew) for anything the engine keeps.

struct _MonoClass;
struct _MonoMethod;
struct _MonoImage;
struct _MonoDomain;
struct _MonoClassField;
struct _MonoType;
struct _MonoString;
struct _MonoArray;
struct _MonoException;
struct _MonoThread;
struct MonoVTable;
struct _MonoAssembly;

typedef _MonoClass* ScriptingClassPtr;
typedef _MonoMethod* ScriptingRuntimeMethodPtr;
typedef _MonoImage* ScriptingImagePtr;
typedef _MonoDomain* ScriptingDomainPtr;
typedef _MonoClassField* ScriptingFieldPtr;
typedef _MonoType* ScriptingTypePtr;
typedef _MonoString* ScriptingStringPtr;
typedef _MonoArray* ScriptingArrayPtr;
typedef _MonoException* ScriptingExceptionPtr;
typedef _MonoThread* ScriptingThreadPtr;
typedef MonoVTable* ScriptingVTablePtr;
typedef _MonoAssembly* ScriptingAssemblyPtr;

// Strings, arrays and exceptions are managed objects too.
inline ScriptingObjectPtr AsScriptingObject(ScriptingStringPtr string)
{
    return reinterpret_cast<ScriptingObjectPtr>(string);
}
inline ScriptingObjectPtr AsScriptingObject(ScriptingArrayPtr array)
{
    return reinterpret_cast<ScriptingObjectPtr>(array);
}
inline ScriptingObjectPtr AsScriptingObject(ScriptingExceptionPtr exception)
{
    return reinterpret_cast<ScriptingObjectPtr>(exception);
}
inline ScriptingStringPtr AsScriptingString(ScriptingObjectPtr object)
{
    return reinterpret_cast<ScriptingStringPtr>(object);
}
inline ScriptingArrayPtr AsScriptingArray(ScriptingObjectPtr object)
{
    return reinterpret_cast<ScriptingArrayPtr>(object);
}

// The handle type of the runtime's handle table; 0 is no handle.
typedef uint32_t ScriptingGCHandle;
