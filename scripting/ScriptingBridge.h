#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/EngineString.h"
#include "scripting/ScriptingTypes.h"

class Object;
class ScriptingMethodRegistry;
struct ScriptingMethod;

// The operations through which engine code touches managed data: the engine link inside managed
// engine objects, strings, arrays, classes, methods, GC handles, calls and exception texts.
// Nothing outside scripting/ calls the runtime directly.
//
// Unless a function says otherwise it runs on any thread attached to the runtime; managed objects
// it returns live as long as the caller's stack or a GC handle keeps them.

// ---- The engine link of managed engine objects -------------------------------------------------
//
// A managed engine object (QuarnEngine.Object and its subclasses) holds the instance ID of its
// engine object and the engine object's address in its first two fields, "instanceId" and
// "cachedNativePointer". Their offsets are taken from the runtime when the engine assembly is
// loaded (SetupScriptingObjectLayout); until then, or when the engine assembly lacks them, reads
// give 0 and writes do nothing.

// Takes the field offsets from the engine assembly's QuarnEngine.Object; false (and the layout
// cleared) when the class or a field is missing. Null clears the layout.
bool SetupScriptingObjectLayout(ScriptingClassPtr objectClass);
bool IsScriptingObjectLayoutKnown();

// 0 for null.
int32_t GetScriptingObjectInstanceID(ScriptingObjectPtr object);
// Null for null and for an unbound object.
Object* GetScriptingObjectCachedPointer(ScriptingObjectPtr object);
// No checks; the object must not be null.
void SetScriptingObjectInstanceID(ScriptingObjectPtr object, int32_t instanceID);
void SetScriptingObjectCachedPointer(ScriptingObjectPtr object, Object* native);

// ---- Objects ------------------------------------------------------------------------------------

// A new object of the class in the current domain with zeroed fields; no constructor runs.
// Null for a null class.
ScriptingObjectPtr CreateScriptingObject(ScriptingClassPtr klass);
// Runs the object's parameterless ".ctor". A method whose signature cannot be read is logged
// ("Error looking up signature for method %s.%s") and skipped. Without such a constructor the
// exception slot is cleared and nothing runs; on a thread not attached to the runtime the
// script error "Thread is not attached to scripting runtime" is logged and nothing runs.
void InvokeDefaultConstructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception);
// The same for a non-null object; an exception it raises is logged (LogScriptingException).
void InvokeDefaultConstructorLogged(ScriptingObjectPtr object);
// True only for a boxed boolean whose value is not 0.
bool ScriptingObjectIsTrue(ScriptingObjectPtr object);
inline ScriptingObjectPtr GetScriptingNullObject()
{
    return nullptr;
}
ScriptingClassPtr GetScriptingObjectClass(ScriptingObjectPtr object);

// ---- Strings ------------------------------------------------------------------------------------
//
// The creators never give null: text the runtime cannot convert (invalid UTF-8 or UTF-16) gives
// the managed empty string.

ScriptingStringPtr CreateScriptingString(const char* utf8);
ScriptingStringPtr ScriptingStringFromUTF8(const char* utf8);
ScriptingStringPtr CreateScriptingStringFromEngineString(const EngineString& text);
// `units` ends with a 0 unit.
ScriptingStringPtr CreateScriptingStringFromUTF16(const uint16_t* units);
// Exactly `byteCount` bytes of UTF-8 (embedded zeros included).
ScriptingStringPtr CreateScriptingStringWithLength(const char* utf8, size_t byteCount);
// UTF-8 text; empty for null. Short ASCII strings (at most 256 units, all below 128) are narrowed
// directly; anything else goes through the runtime's UTF-8 conversion.
EngineString ScriptingStringToEngineString(ScriptingStringPtr string);
inline EngineString ScriptingStringToUTF8(ScriptingStringPtr string)
{
    return ScriptingStringToEngineString(string);
}
// True when every unit is below 128.
bool IsASCIIUTF16(const uint16_t* units, size_t count);
// Narrows unit by unit; stops with false at the first unit of 128 or more.
bool CopyASCIIUTF16(char* destination, const uint16_t* units, size_t count);

// ---- Arrays -------------------------------------------------------------------------------------

// A new array of `count` elements of the class (zeroed); null for a null class.
ScriptingArrayPtr CreateScriptingArray(ScriptingClassPtr elementClass, size_t count);
size_t GetScriptingArraySize(ScriptingArrayPtr array);
// Address of element `index` for elements of `elementSize` bytes; no bounds check.
void* GetScriptingArrayElementAddress(ScriptingArrayPtr array, size_t index, size_t elementSize);
template <typename T>
T* GetScriptingArrayElementPtr(ScriptingArrayPtr array, size_t index)
{
    return static_cast<T*>(GetScriptingArrayElementAddress(array, index, sizeof(T)));
}
// Reference elements (pointer-sized). The store goes through the collector's write barrier. No
// bounds or type check.
ScriptingObjectPtr GetScriptingArrayElement(ScriptingArrayPtr array, size_t index);
void SetScriptingArrayElement(ScriptingArrayPtr array, size_t index, ScriptingObjectPtr value);
// Stores a reference into a field inside managed memory (a value-type element of an array, for
// example) through the collector's write barrier.
void StoreScriptingReference(void* slot, ScriptingObjectPtr value);
// 32-bit elements. No bounds check.
int32_t GetScriptingArrayInt32(ScriptingArrayPtr array, size_t index);
void SetScriptingArrayInt32(ScriptingArrayPtr array, size_t index, int32_t value);

// ---- Classes, types, fields ---------------------------------------------------------------------

const char* GetScriptingClassName(ScriptingClassPtr klass);
// "" for the global namespace.
const char* GetScriptingClassNamespace(ScriptingClassPtr klass);
ScriptingClassPtr GetScriptingClassParent(ScriptingClassPtr klass);
// True when the class is `parent`, derives from it or implements it.
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr parent);
bool ScriptingClassIsEnum(ScriptingClassPtr klass);
// The System.Type object of the class in the current domain; null for no class.
ScriptingObjectPtr GetScriptingTypeObject(ScriptingClassPtr klass);
ScriptingClassPtr GetScriptingClassFromType(ScriptingTypePtr type);
// The runtime's type code of a type (MONO_TYPE_* numbering: 2 boolean, 8 I4, 12 R4, 21 generic
// instance, ...).
int GetScriptingTypeCode(ScriptingTypePtr type);
// A class of the engine namespace in the engine assembly (MonoManager::GetMonoClass).
ScriptingClassPtr GetEngineClassByName(const char* name, bool optional = false);
// For a List`1 of the class library's core image (type code 21): its backing-array field (the
// class's second field); null for anything else.
ScriptingFieldPtr GetListBackingArrayField(int typeCode, ScriptingTypePtr type);
// The class of the field's type, through the scripting manager's class cache.
ScriptingClassPtr GetFieldClass(ScriptingFieldPtr field);
// "Unsupported enum type '%s' used for field '%s' in class '%s'".
void FormatUnsupportedEnumMessage(EngineString& out, ScriptingTypePtr enumType, ScriptingTypePtr classType,
                                  const char* fieldName);

// ---- Methods ------------------------------------------------------------------------------------

const char* GetMethodName(const ScriptingMethod* method);
// -1 when the signature cannot be read.
int GetMethodParameterCount(const ScriptingMethod* method);
bool MethodIsInstance(const ScriptingMethod* method);
// Null when the signature gives no class.
ScriptingClassPtr GetMethodReturnClass(const ScriptingMethod* method);
ScriptingClassPtr GetMethodFirstParameterClass(const ScriptingMethod* method);
// The class of parameter `index`, through the scripting manager's class cache; null when the
// method has no such parameter.
ScriptingClassPtr GetMethodParameterClass(const ScriptingMethod* method, int index);
bool MethodHasAttribute(const ScriptingMethod* method, ScriptingClassPtr attributeClass);
// Every method of the class itself (runtime order) as a handle of the registry.
void CollectClassMethods(ScriptingClassPtr klass, ScriptingMethodRegistry& registry,
                         std::vector<ScriptingMethod*>& out);
// The override of `method` for the object's class, as a handle of the registry.
ScriptingMethod* GetVirtualMethodHandle(ScriptingObjectPtr object, const ScriptingMethod* method,
                                        ScriptingMethodRegistry& registry);

// True when the calling thread may run managed code (the main thread, or a thread attached
// through AttachCurrentThreadToScripting or by the runtime itself).
bool IsCurrentThreadAttachedToScripting();

// Calls the method through the runtime with the object (null for static methods), the argument
// pointers (one per parameter: the address of a value, or the reference itself) and an
// exception slot, which receives a raised exception (the result is then null). A value-type
// result comes back boxed. On a thread not attached to the runtime nothing runs: the script
// error "Thread is not attached to scripting runtime" is logged and the result is null.
ScriptingObjectPtr InvokeScriptingMethod(const ScriptingMethod* method, ScriptingObjectPtr object, void** arguments,
                                         ScriptingExceptionPtr* exception);
// The same for a runtime method.
ScriptingObjectPtr InvokeRuntimeMethod(ScriptingRuntimeMethodPtr method, ScriptingObjectPtr object,
                                       void** arguments, ScriptingExceptionPtr* exception);

// ---- GC handles ---------------------------------------------------------------------------------

// A pinned handle that keeps the object alive and in place; 0 for null.
ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr object);
// 0 is ignored.
void ScriptingGCHandleFree(ScriptingGCHandle handle);
ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle handle);

// A collection now, on the calling thread (attached, or the main thread): of the young generation
// only when `minorOnly`, else of every generation. Returns when the world runs again.
void CollectScriptingGarbage(bool minorOnly);

// ---- Exception texts ----------------------------------------------------------------------------

struct ScriptingExceptionText
{
    EngineString message;
    EngineString processedStackTrace;
    EngineString stackTrace;
    int unused = 0;
    EngineString file;   // of the first script frame
    int line = -1;       // -1 when none
};

// Fills the record through QuarnEngine.StackTraceUtility:ExtractStringFromExceptionInternal of
// the common table. When that call raises, logs "Couldn't extract exception string from
// exception (another exception of class '<class>' was thrown while processing the stack trace)"
// and leaves the record unchanged; without the method the record is left unchanged.
void ExtractExceptionText(ScriptingExceptionPtr exception, ScriptingExceptionText& out);
// The file and line of the first "(at file:line)" frame, or of the first later frame with a
// relative path when the first names an absolute path outside the application's base folder.
// False when no frame is found, or the first frame is kept.
bool ExtractFileAndLineFromStacktrace(const EngineString& stackTrace, int& line, EngineString& file);
// Every "\" becomes "/".
void ConvertSeparatorsToForwardSlash(EngineString& text);

// The runtime's domain that engine code runs managed code in.
ScriptingDomainPtr GetScriptingDomain();
// A new managed box of the value type `klass` holding the bytes at `value` (its size); null for a
// null class or before the runtime runs. The box is the collector's: keep it reachable.
ScriptingObjectPtr ScriptingBoxValue(ScriptingClassPtr klass, void* value);
