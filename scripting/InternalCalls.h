#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ClassRegistry.h"
#include "foundation/SortedIntSet.h"
#include "core/Object.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingTypes.h"

// How the managed API's internal calls are bound to their native functions, and the conventions
// every native of an internal call keeps.
//
// A native receives the managed `this` first (instance members), then the arguments in declaration
// order; value types of "INTERNAL_" members arrive by address. It finds the engine object behind a
// managed handle with the lookups below, converts strings with ScriptingStringToUTF8 and
// CreateScriptingString, and reports misuse by raising a managed exception
// (scripting/ScriptingExceptions.h) and returning at once.

// ---- Registration -------------------------------------------------------------------------------

// Binds "Namespace.Class::member" (nested classes "Namespace.Outer/Inner::member") to the native
// function. Every name is registered once, before any managed code runs; the registry counts
// registrations so that a second one of a name shows in the audit below. A native given as a
// typed function records its parameter count, which the audit compares with the declaration's;
// one given as an address (parameterCount -1) is not compared.
void RegisterInternalCall(const char* name, const void* function, int parameterCount = -1);
template <typename Result, typename... Parameters>
void RegisterInternalCall(const char* name, Result (*function)(Parameters...))
{
    RegisterInternalCall(name, reinterpret_cast<const void*>(function), (int)sizeof...(Parameters));
}
template <typename Function>
void RegisterInternalCall(const char* name, Function* function)
{
    RegisterInternalCall(name, reinterpret_cast<const void*>(function));
}
// How often the name was registered.
int GetInternalCallRegistrationCount(const char* name);
// Every registered name once, sorted.
std::vector<std::string> GetRegisteredInternalCalls();

// Runs every engine binding group's registration function once, in a fixed order. Called by
// InitializeMono, before any managed code runs.
void RegisterNativeBindings();
// The names the engine's binding groups registered (RegisterNativeBindings), sorted. Hosts that
// load another assembly in place of the engine assembly (the scripting tests' fixture) see these
// as undeclared in their audit.
std::vector<std::string> GetEngineBindingNames();

// Internal calls of an assembly against the registry: every declared name must be registered
// exactly once (and resolve in the runtime), and every registered name should be declared.
struct InternalCallAudit
{
    // Every name the image declares as an internal call (overloads share a name), sorted.
    std::vector<std::string> declared;
    // Declared but never registered.
    std::vector<std::string> unregistered;
    // Registered more than once (any name of the registry).
    std::vector<std::string> duplicated;
    // Registered and declared, but the runtime finds no function for a method of that name.
    std::vector<std::string> unresolved;
    // Registered but not declared by the image.
    std::vector<std::string> undeclared;
    // Declared and registered, but a native's parameter count differs from the declaration's (its
    // managed parameters, and `this` for an instance member): "Name (declared N, native M)".
    std::vector<std::string> mismatchedParameterCounts;
};
InternalCallAudit AuditInternalCalls(ScriptingImagePtr image);

// ---- Finding the engine object behind a managed handle ------------------------------------------

// The object when its class derives from T's class ID (the derivation table); otherwise null.
template <typename T>
T* DynamicCastObject(Object* object)
{
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), T::kClassID))
        return nullptr;
    return static_cast<T*>(object);
}

// The engine object of a handle from its instance ID: the map, else a load on demand.
Object* ResolveScriptingObjectInstanceID(ScriptingObjectPtr handle);

// Lenient lookup, for arguments where null is legal: null for a null handle; the handle's native
// pointer when it is set; otherwise its instance ID resolved (loading on demand) and cast to T.
template <typename T>
T* ScriptingObjectToObjectLenient(ScriptingObjectPtr handle)
{
    if (handle == nullptr)
        return nullptr;
    if (Object* cached = GetScriptingObjectCachedPointer(handle))
        return static_cast<T*>(cached);
    return DynamicCastObject<T>(ResolveScriptingObjectInstanceID(handle));
}

// Strict lookup, for `this` and arguments that must exist: the lenient lookup; when it finds no
// object, raises NullReferenceException (empty message) and gives null: the native returns.
template <typename T>
T* ScriptingObjectToObject(ScriptingObjectPtr handle)
{
    T* object = ScriptingObjectToObjectLenient<T>(handle);
    if (object == nullptr)
        RaiseNullExceptionObject(handle);
    return object;
}

// ---- Helpers of the binding layer ---------------------------------------------------------------

// CRC-32 (reflected 0x04C11DB7, initial value all ones, final complement) of a managed string's
// text: the low bytes of the units when all are below 128, else its UTF-8 form; 0 for null.
uint32_t ManagedStringToHash(ScriptingStringPtr string);
// The same CRC over raw bytes (the shared table of foundation/Crc32.h).
uint32_t ComputeCRC32(const void* bytes, size_t length);

// When the runtime is ready, calls QuarnEngine.Application:CallLogCallback (message, stack trace,
// log type); installed as the engine log's script callback.
void CallLogCallbackFromNative(const char* message, const char* stackTrace, int logType);

