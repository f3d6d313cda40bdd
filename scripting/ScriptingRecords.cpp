/*
 * Writes managed records through raw field addresses and wraps a few object operations of the
 * runtime. The writer resolves each field by name to an offset from a base address, and the two
 * factory functions choose that base so the same offsets suit boxed records and array elements.
 */
#include "scripting/ScriptingRecords.h"

#include <cstring>

#include "foundation/Log.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/detail/Mono.h"

void ScriptingRecordWriter::String(const char* field, const std::string& text)
{
    // Only a character pointer is passed on, so text after an embedded null character is lost.
    Reference(field, reinterpret_cast<ScriptingObjectPtr>(ScriptingStringFromUTF8(text.c_str())));
}

void ScriptingRecordWriter::Reference(const char* field, ScriptingObjectPtr value)
{
    if (void* slot = Slot(field))
        StoreScriptingReference(slot, value);
}

void ScriptingRecordWriter::Int32(const char* field, int32_t value)
{
    // The copy takes its size from the value, not the field, so the managed field must really be a
    // 32-bit integer; nothing here checks its type.
    if (void* slot = Slot(field))
        std::memcpy(slot, &value, sizeof value);
}

void ScriptingRecordWriter::Double(const char* field, double value)
{
    if (void* slot = Slot(field))
        std::memcpy(slot, &value, sizeof value);
}

void* ScriptingRecordWriter::Slot(const char* field)
{
    MonoClassField* f = mono_class_get_field_from_name(m_Class, field);
    QUARN_ASSERT(f != nullptr);
    return f ? m_Base + mono_field_get_offset(f) : nullptr;
}

ScriptingObjectPtr NewScriptingRecord(ScriptingClassPtr klass)
{
    return FromMono(mono_object_new(mono_domain_get(), klass));
}

void* UnboxScriptingRecord(ScriptingObjectPtr boxed)
{
    return mono_object_unbox(ToMono(boxed));
}

ScriptingRecordWriter BoxedScriptingRecordWriter(ScriptingClassPtr klass, ScriptingObjectPtr boxed)
{
    // The base is the start of the object, not its unboxed data, because the field offsets already
    // count the header.
    return ScriptingRecordWriter(klass, reinterpret_cast<char*>(ToMono(boxed)));
}

ScriptingRecordWriter ScriptingArrayRecordWriter(ScriptingClassPtr klass, ScriptingArrayPtr array, size_t index)
{
    const int size = mono_class_value_size(klass, nullptr);
    char* element = static_cast<char*>(GetScriptingArrayElementAddress(array, index, (size_t)size));
    // Array elements have no header, so the base is moved back by one. With a 16-byte header, a
    // first field at offset 16 lands at element - 16 + 16, the start of the element.
    return ScriptingRecordWriter(klass, element - sizeof(MonoObject));
}

void* GetScriptingFieldAddress(ScriptingObjectPtr object, const char* field)
{
    MonoObject* managed = ToMono(object);
    MonoClassField* f = mono_class_get_field_from_name(mono_object_get_class(managed), field);
    return reinterpret_cast<char*>(managed) + mono_field_get_offset(f);
}

ScriptingGCHandle ScriptingGCHandleNewWeak(ScriptingObjectPtr object)
{
    // With false, resurrection is not tracked: the target is cleared even if a finalizer revives
    // the object.
    return mono_gchandle_new_weakref(ToMono(object), false);
}

bool InvokeScriptingInstanceMethodByName(ScriptingObjectPtr object, const char* name, int parameterCount, void** arguments)
{
    MonoObject* managed = ToMono(object);
    MonoMethod* method = mono_class_get_method_from_name(mono_object_get_class(managed), name, parameterCount);
    if (method == nullptr)
        return false;
    // Passing this pointer makes the runtime hand the exception back here instead of letting it
    // propagate. The result is still true, since it reports that the method was found and called,
    // not that it succeeded.
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, managed, arguments, &exception);
    if (exception != nullptr)
        LogScriptingException(reinterpret_cast<ScriptingExceptionPtr>(exception), 0, "");
    return true;
}
