#pragma once

#include <cstddef>
#include <string>

#include "scripting/ScriptingTypes.h"

// Managed value records written field by field, for natives outside scripting/ that hand results
// to managed code (the game-service platform's transport records), and the few object operations
// those natives need besides the bridge's (ScriptingBridge.h).

// Writes the fields of a record by name at the runtime's field offsets. `base` is where the
// record's fields would start inside a boxed object of its class, so that the offsets (which
// include the object header) apply to boxed records and to array elements alike. A field the class
// lacks is an assertion and is skipped.
class ScriptingRecordWriter
{
public:
    ScriptingRecordWriter(ScriptingClassPtr klass, char* base) : m_Class(klass), m_Base(base) {}

    void String(const char* field, const std::string& text);
    void Reference(const char* field, ScriptingObjectPtr value);
    void Int32(const char* field, int32_t value);
    void Double(const char* field, double value);

private:
    void* Slot(const char* field);

    ScriptingClassPtr m_Class;
    char* m_Base;
};

// A boxed record of the value class (zeroed); UnboxScriptingRecord gives its data, what a
// by-value argument points to.
ScriptingObjectPtr NewScriptingRecord(ScriptingClassPtr klass);
void* UnboxScriptingRecord(ScriptingObjectPtr boxed);
ScriptingRecordWriter BoxedScriptingRecordWriter(ScriptingClassPtr klass, ScriptingObjectPtr boxed);
// The element `index` of an array of the value class.
ScriptingRecordWriter ScriptingArrayRecordWriter(ScriptingClassPtr klass, ScriptingArrayPtr array, size_t index);

// The address of the named field inside the object (its class's field; the field must exist).
void* GetScriptingFieldAddress(ScriptingObjectPtr object, const char* field);

// A weak handle: its target is null once the object is collected. Free with ScriptingGCHandleFree.
ScriptingGCHandle ScriptingGCHandleNewWeak(ScriptingObjectPtr object);

// Calls the object's instance method `name` of `parameterCount` parameters with the argument
// pointers; a raised exception is logged (LogScriptingException). False, calling nothing, when
// the object's class has no such method.
bool InvokeScriptingInstanceMethodByName(ScriptingObjectPtr object, const char* name, int parameterCount, void** arguments);
