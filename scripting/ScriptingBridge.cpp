/*
 * Wraps the Mono embedding calls for the engine: it links managed objects to native ones, converts
 * strings, reads classes and methods, invokes managed code and turns exceptions into text.
 * SetupScriptingObjectLayout has to succeed first, since the link accessors share the two field
 * offsets it stores and do nothing useful without them. New objects, strings and arrays belong to
 * the domain of the calling thread. Method calls, constructors included, end in
 * InvokeRuntimeMethod, which turns away threads the runtime does not know and hands a raised
 * exception back as a value. ExtractExceptionText then makes the message, trace, file and line
 * from that exception.
 */
#include "scripting/ScriptingBridge.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/File.h"
#include "foundation/Log.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/MonoManager.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingMethod.h"
#include "scripting/ScriptingTypeRegistry.h"
#include "scripting/detail/Mono.h"

namespace
{
// Byte offsets of QuarnEngine.Object's two link fields from the start of the object (the
// runtime's offsets include the object header); -1 while unknown.
int g_InstanceIDOffset = -1;
int g_CachedPointerOffset = -1;

const char kNotAttachedMessage[] = "Thread is not attached to scripting runtime";

// The log mode of its own keeps this message distinct from the plain errors logged elsewhere in
// this code.
void LogNotAttached()
{
    LogMessage(kNotAttachedMessage, 0, "", 0, kLogModeNotAttached, 0, 0);
}

// A thread that has no current domain gets the root domain, so an allocation still has a domain to
// go to. This also means the result cannot tell whether the thread is attached;
// IsCurrentThreadAttachedToScripting asks the runtime directly for that reason.
MonoDomain* CurrentDomain()
{
    MonoDomain* domain = mono_domain_get();
    return domain != nullptr ? domain : mono_get_root_domain();
}

MonoString* EmptyString()
{
    return mono_string_empty(CurrentDomain());
}

// The engine string of a runtime-allocated UTF-8 text, which is freed.
EngineString TakeRuntimeText(char* text)
{
    EngineString result = text != nullptr ? text : "";
    // The engine string holds its own copy by now; freeing before the copy would read released
    // memory. The text has to come from the runtime's allocator, as mono_string_to_utf8 and
    // mono_type_get_name results do.
    mono_free(text);
    return result;
}
}

// ---- The engine link ----------------------------------------------------------------------------

bool SetupScriptingObjectLayout(ScriptingClassPtr objectClass)
{
    // Both offsets are forgotten first, so a failed setup leaves the layout unknown and no offsets
    // of an earlier class in use.
    g_InstanceIDOffset = -1;
    g_CachedPointerOffset = -1;
    if (objectClass == nullptr)
        return false;
    MonoClassField* instanceID = mono_class_get_field_from_name(objectClass, "instanceId");
    MonoClassField* cachedPointer = mono_class_get_field_from_name(objectClass, "cachedNativePointer");
    // Both fields must exist before either offset is stored: the layout is known as a whole or not
    // at all.
    if (instanceID == nullptr || cachedPointer == nullptr)
        return false;
    g_InstanceIDOffset = (int)mono_field_get_offset(instanceID);
    g_CachedPointerOffset = (int)mono_field_get_offset(cachedPointer);
    return true;
}

bool IsScriptingObjectLayoutKnown()
{
    return g_InstanceIDOffset >= 0 && g_CachedPointerOffset >= 0;
}

int32_t GetScriptingObjectInstanceID(ScriptingObjectPtr object)
{
    // Zero stands for both a null object and an unknown layout, so a caller that must tell them
    // apart asks IsScriptingObjectLayoutKnown.
    if (object == nullptr || g_InstanceIDOffset < 0)
        return 0;
    int32_t value;
    // The field is read straight from the object's memory, without a call into the runtime. The
    // object must therefore be of the class given to SetupScriptingObjectLayout or derive from it;
    // another class has other data at this offset.
    std::memcpy(&value, reinterpret_cast<const char*>(object) + g_InstanceIDOffset, sizeof(value));
    return value;
}

Object* GetScriptingObjectCachedPointer(ScriptingObjectPtr object)
{
    if (object == nullptr || g_CachedPointerOffset < 0)
        return nullptr;
    Object* value;
    // What is copied is the pointer stored in the field, not the native object behind it. Nothing
    // here checks that the native object still exists.
    std::memcpy(&value, reinterpret_cast<const char*>(object) + g_CachedPointerOffset, sizeof(value));
    return value;
}

void SetScriptingObjectInstanceID(ScriptingObjectPtr object, int32_t instanceID)
{
    // Without a known layout the write is dropped silently: an offset of -1 would hit the byte
    // before the object.
    if (object == nullptr || g_InstanceIDOffset < 0)
        return;
    std::memcpy(reinterpret_cast<char*>(object) + g_InstanceIDOffset, &instanceID, sizeof(instanceID));
}

void SetScriptingObjectCachedPointer(ScriptingObjectPtr object, Object* native)
{
    // An address, not a managed reference: no write barrier.
    if (object == nullptr || g_CachedPointerOffset < 0)
        return;
    std::memcpy(reinterpret_cast<char*>(object) + g_CachedPointerOffset, &native, sizeof(native));
}

// ---- Objects ------------------------------------------------------------------------------------

ScriptingObjectPtr CreateScriptingObject(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    // The runtime only allocates and zeroes the object here. No constructor has run yet;
    // InvokeDefaultConstructor is the separate step for that.
    return FromMono(mono_object_new(CurrentDomain(), klass));
}

// Walks the methods the object's own class declares and runs the first constructor without
// parameters, whatever its visibility. A class that has none is left as allocated, with no
// exception and no message.
void InvokeDefaultConstructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (object == nullptr)
        return;
    MonoClass* klass = mono_object_get_class(ToMono(object));
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        MonoMethodSignature* signature = mono_method_signature(method);
        // A signature can fail to load, for instance when a parameter's type cannot be found. That
        // method is logged and passed over, so a usable constructor further on is still reached.
        if (signature == nullptr)
        {
            char buffer[1024];
            std::snprintf(buffer, sizeof(buffer), "Error looking up signature for method %s.%s",
                          mono_class_get_name(klass), mono_method_get_name(method));
            LogMessage(buffer, 0, "", 0, kLogModeError, 0, 0);
            continue;
        }
        // The name is needed beside the count: a static constructor takes no parameters either,
        // but is called ".cctor".
        if (mono_signature_get_param_count(signature) != 0 || std::strcmp(mono_method_get_name(method), ".ctor") != 0)
            continue;
        InvokeRuntimeMethod(method, object, nullptr, exception);
        return;
    }
}

void InvokeDefaultConstructorLogged(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return;
    ScriptingExceptionPtr exception = nullptr;
    InvokeDefaultConstructor(object, &exception);
    // Nobody receives the exception from this variant, so it goes to the log and the caller
    // carries on with the object as the constructor left it.
    if (exception != nullptr)
        LogScriptingException(exception, 0, "");
}

// Reads a boxed boolean, such as the result of an invoked method. A boxed true gives true; a boxed
// integer 1 gives false, because its type code is not MONO_TYPE_BOOLEAN and the value is then not
// looked at.
bool ScriptingObjectIsTrue(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return false;
    MonoClass* klass = mono_object_get_class(ToMono(object));
    if (mono_type_get_type(mono_class_get_type(klass)) != MONO_TYPE_BOOLEAN)
        return false;
    return *static_cast<const uint8_t*>(mono_object_unbox(ToMono(object))) != 0;
}

ScriptingClassPtr GetScriptingObjectClass(ScriptingObjectPtr object)
{
    return object != nullptr ? mono_object_get_class(ToMono(object)) : nullptr;
}

// ---- Strings ------------------------------------------------------------------------------------

ScriptingStringPtr CreateScriptingString(const char* utf8)
{
    // Null input is treated as "". The text ends at its first zero byte;
    // CreateScriptingStringWithLength takes a byte count instead.
    MonoString* string = mono_string_new_wrapper(utf8 != nullptr ? utf8 : "");
    return string != nullptr ? string : EmptyString();
}

ScriptingStringPtr ScriptingStringFromUTF8(const char* utf8)
{
    return CreateScriptingString(utf8);
}

ScriptingStringPtr CreateScriptingStringFromEngineString(const EngineString& text)
{
    return CreateScriptingString(text.c_str());
}

ScriptingStringPtr CreateScriptingStringFromUTF16(const uint16_t* units)
{
    if (units == nullptr)
        return EmptyString();
    // The units are read up to a terminating zero, which the caller must supply. The cast only
    // removes const for the runtime's signature.
    MonoString* string = mono_string_from_utf16(const_cast<mono_unichar2*>(units));
    return string != nullptr ? string : EmptyString();
}

ScriptingStringPtr CreateScriptingStringWithLength(const char* utf8, size_t byteCount)
{
    if (utf8 == nullptr || byteCount == 0)
        return EmptyString();
    // The count is in UTF-8 bytes, not characters: "é" needs 2. The text needs no terminating
    // zero, so a part of a longer buffer can be passed.
    MonoString* string = mono_string_new_len(CurrentDomain(), utf8, (unsigned)byteCount);
    return string != nullptr ? string : EmptyString();
}

bool IsASCIIUTF16(const uint16_t* units, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (units[i] >= 128)
            return false;
    return true;
}

// Checks and copies in one pass, one byte for each unit. On false the destination already holds
// the units before the first one of 128 or above, so its content must be discarded. No terminating
// zero is written.
bool CopyASCIIUTF16(char* destination, const uint16_t* units, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (units[i] >= 128)
            return false;
        destination[i] = (char)units[i];
    }
    return true;
}

// Short ASCII strings, up to 256 units, are narrowed in a stack buffer and skip the runtime's
// allocation. Longer strings, and short ones with a unit of 128 or above, go through the runtime's
// UTF-8 conversion: "abc" takes the first way, "é" the second.
EngineString ScriptingStringToEngineString(ScriptingStringPtr string)
{
    if (string == nullptr)
        return EngineString();
    const int length = mono_string_length(string);
    const uint16_t* units = mono_string_chars(string);
    constexpr int kDirectLimit = 256;
    if (length <= kDirectLimit)
    {
        char buffer[kDirectLimit];
        // The length is passed along because the buffer has no terminating zero; a string of
        // exactly 256 units fills it completely.
        if (CopyASCIIUTF16(buffer, units, (size_t)length))
            return EngineString(buffer, (size_t)length);
    }
    return TakeRuntimeText(mono_string_to_utf8(string));
}

// ---- Arrays -------------------------------------------------------------------------------------

ScriptingArrayPtr CreateScriptingArray(ScriptingClassPtr elementClass, size_t count)
{
    if (elementClass == nullptr)
        return nullptr;
    // Elements start zeroed, which for a class of reference type means null references.
    return mono_array_new(CurrentDomain(), elementClass, count);
}

size_t GetScriptingArraySize(ScriptingArrayPtr array)
{
    return array != nullptr ? (size_t)mono_array_length(array) : 0;
}

void* GetScriptingArrayElementAddress(ScriptingArrayPtr array, size_t index, size_t elementSize)
{
    // The address is computed as the array's data plus index times elementSize. Neither the array,
    // the index nor the size is checked, so the size must be that of the array's real element
    // type. A collector that moves objects can make the address stale.
    return mono_array_addr_with_size(array, (int)elementSize, index);
}

ScriptingObjectPtr GetScriptingArrayElement(ScriptingArrayPtr array, size_t index)
{
    // Only for arrays of references: the element is read as a pointer. The index must be below
    // GetScriptingArraySize.
    MonoObject* value;
    std::memcpy(&value, mono_array_addr_with_size(array, (int)sizeof(MonoObject*), index), sizeof(value));
    return FromMono(value);
}

void SetScriptingArrayElement(ScriptingArrayPtr array, size_t index, ScriptingObjectPtr value)
{
    // The store goes through the write barrier so that a generational collector learns of the new
    // reference. A plain copy could leave an old array pointing to a young object that the
    // collector does not know is in use.
    mono_gc_wbarrier_set_arrayref(array, mono_array_addr_with_size(array, (int)sizeof(MonoObject*), index),
                                  ToMono(value));
}

void StoreScriptingReference(void* slot, ScriptingObjectPtr value)
{
    // The same barrier for a reference slot that is not an array element. The slot is an address
    // inside managed memory, such as a field of reference type.
    mono_gc_wbarrier_generic_store(slot, ToMono(value));
}

int32_t GetScriptingArrayInt32(ScriptingArrayPtr array, size_t index)
{
    int32_t value;
    std::memcpy(&value, mono_array_addr_with_size(array, (int)sizeof(int32_t), index), sizeof(value));
    return value;
}

void SetScriptingArrayInt32(ScriptingArrayPtr array, size_t index, int32_t value)
{
    // Integers are no references, so a plain copy is enough and no write barrier is needed. The
    // index is not checked here.
    std::memcpy(mono_array_addr_with_size(array, (int)sizeof(int32_t), index), &value, sizeof(value));
}

// ---- Classes, types, fields ---------------------------------------------------------------------

const char* GetScriptingClassName(ScriptingClassPtr klass)
{
    return klass != nullptr ? mono_class_get_name(klass) : "";
}

const char* GetScriptingClassNamespace(ScriptingClassPtr klass)
{
    return klass != nullptr ? mono_class_get_namespace(klass) : "";
}

ScriptingClassPtr GetScriptingClassParent(ScriptingClassPtr klass)
{
    return klass != nullptr ? mono_class_get_parent(klass) : nullptr;
}

bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    if (klass == nullptr || parent == nullptr)
        return false;
    // A class counts as a subclass of itself, and the last argument makes interfaces count too: a
    // class that implements the given interface gives true.
    return mono_class_is_subclass_of(klass, parent, true) != 0;
}

bool ScriptingClassIsEnum(ScriptingClassPtr klass)
{
    return klass != nullptr && mono_class_is_enum(klass) != 0;
}

ScriptingObjectPtr GetScriptingTypeObject(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    // The result is the managed System.Type object, as typeof gives in a script, and not an
    // instance of the class.
    return FromMono(reinterpret_cast<MonoObject*>(mono_type_get_object(CurrentDomain(), mono_class_get_type(klass))));
}

ScriptingClassPtr GetScriptingClassFromType(ScriptingTypePtr type)
{
    return type != nullptr ? mono_class_from_mono_type(type) : nullptr;
}

int GetScriptingTypeCode(ScriptingTypePtr type)
{
    // The codes are the runtime's MONO_TYPE_ values. Zero, given for a null type, is
    // MONO_TYPE_END, which no real type has.
    return type != nullptr ? mono_type_get_type(type) : 0;
}

ScriptingClassPtr GetEngineClassByName(const char* name, bool optional)
{
    MonoManager* manager = GetMonoManagerIfExists();
    return manager != nullptr ? manager->GetMonoClass(name, optional) : nullptr;
}

// Finds the array inside a System.Collections.Generic.List so that its elements can be reached
// directly. The generic-instance code is tested first as the cheap way out for other fields.
ScriptingFieldPtr GetListBackingArrayField(int typeCode, ScriptingTypePtr type)
{
    if (typeCode != MONO_TYPE_GENERICINST || type == nullptr)
        return nullptr;
    MonoClass* klass = mono_class_from_mono_type(type);
    // The name alone is not enough, as a script may declare its own List`1. The class must also
    // come from the core library.
    if (klass == nullptr || std::strcmp(mono_class_get_name(klass), "List`1") != 0 ||
        mono_class_get_image(klass) != mono_get_corlib())
        return nullptr;
    void* iterator = nullptr;
    // The first field is stepped over and the second is returned. This relies on the order in
    // which the core library's list declares its fields, so a different class library has to be
    // checked against it.
    mono_class_get_fields(klass, &iterator);
    return mono_class_get_fields(klass, &iterator);
}

ScriptingClassPtr GetFieldClass(ScriptingFieldPtr field)
{
    if (field == nullptr)
        return nullptr;
    MonoClass* klass = mono_class_from_mono_type(mono_field_get_type(field));
    ScriptingManager* manager = GetScriptingManagerIfExists();
    // With a scripting manager the class passes through the registry's ResolveClass; before one
    // exists the runtime's class is returned as it is.
    return manager != nullptr ? manager->GetTypeRegistry().ResolveClass(klass) : klass;
}

void FormatUnsupportedEnumMessage(EngineString& out, ScriptingTypePtr enumType, ScriptingTypePtr classType,
                                  const char* fieldName)
{
    // The runtime allocates the type names it returns, so both go through TakeRuntimeText. For
    // enum E, field mode and class C the text reads: Unsupported enum type 'E' used for field
    // 'mode' in class 'C'.
    EngineString enumName = TakeRuntimeText(enumType != nullptr ? mono_type_get_name(enumType) : nullptr);
    EngineString className = TakeRuntimeText(classType != nullptr ? mono_type_get_name(classType) : nullptr);
    out = "Unsupported enum type '";
    out += enumName;
    out += "' used for field '";
    out += fieldName != nullptr ? fieldName : "";
    out += "' in class '";
    out += className;
    out += "'";
}

// ---- Methods ------------------------------------------------------------------------------------

namespace
{
MonoClass* ResolvedClass(MonoClass* klass)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    return manager != nullptr && klass != nullptr ? manager->GetTypeRegistry().ResolveClass(klass) : klass;
}
}

const char* GetMethodName(const ScriptingMethod* method)
{
    return method != nullptr ? mono_method_get_name(method->method) : "";
}

int GetMethodParameterCount(const ScriptingMethod* method)
{
    // -1 marks a missing method or signature, since 0 is the true count of a method without
    // parameters.
    if (method == nullptr)
        return -1;
    MonoMethodSignature* signature = mono_method_signature(method->method);
    return signature != nullptr ? (int)mono_signature_get_param_count(signature) : -1;
}

bool MethodIsInstance(const ScriptingMethod* method)
{
    return method != nullptr && method->isInstance;
}

ScriptingClassPtr GetMethodReturnClass(const ScriptingMethod* method)
{
    if (method == nullptr)
        return nullptr;
    MonoMethodSignature* signature = mono_method_signature(method->method);
    MonoType* type = signature != nullptr ? mono_signature_get_return_type(signature) : nullptr;
    // A method that returns nothing gives the class of System.Void, not null; null means there was
    // no method or signature.
    return type != nullptr ? mono_class_from_mono_type(type) : nullptr;
}

ScriptingClassPtr GetMethodParameterClass(const ScriptingMethod* method, int index)
{
    if (method == nullptr || index < 0)
        return nullptr;
    MonoMethodSignature* signature = mono_method_signature(method->method);
    // The index is checked before the walk, so the iterator below is not asked for a parameter
    // past the end.
    if (signature == nullptr || index >= (int)mono_signature_get_param_count(signature))
        return nullptr;
    void* iterator = nullptr;
    MonoType* type = nullptr;
    // Parameters can only be reached in order, so index 2 takes three steps and the type from the
    // last step is kept.
    for (int i = 0; i <= index; ++i)
        type = mono_signature_get_params(signature, &iterator);
    return type != nullptr ? ResolvedClass(mono_class_from_mono_type(type)) : nullptr;
}

ScriptingClassPtr GetMethodFirstParameterClass(const ScriptingMethod* method)
{
    return GetMethodParameterClass(method, 0);
}

bool MethodHasAttribute(const ScriptingMethod* method, ScriptingClassPtr attributeClass)
{
    if (method == nullptr || attributeClass == nullptr)
        return false;
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_method(method->method);
    if (attributes == nullptr)
        return false;
    const bool has = mono_custom_attrs_has_attr(attributes, attributeClass) != 0;
    // The attribute list was allocated for this query and is freed here, after the answer has been
    // taken from it.
    mono_custom_attrs_free(attributes);
    return has;
}

// Appends to the list without clearing it, so a caller can gather several classes in one vector.
// Only methods the class declares itself are visited; for inherited ones, call it again with each
// parent. Methods for which the registry gives no handle are left out.
void CollectClassMethods(ScriptingClassPtr klass, ScriptingMethodRegistry& registry,
                         std::vector<ScriptingMethod*>& out)
{
    if (klass == nullptr)
        return;
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        if (ScriptingMethod* handle = registry.GetMethodHandle(method))
            out.push_back(handle);
}

ScriptingMethod* GetVirtualMethodHandle(ScriptingObjectPtr object, const ScriptingMethod* method,
                                        ScriptingMethodRegistry& registry)
{
    if (object == nullptr || method == nullptr)
        return nullptr;
    // The runtime picks the override that the object's actual class provides: for a method
    // declared in a base and overridden in the object's class, the handle is the override's.
    return registry.GetMethodHandle(mono_object_get_virtual_method(ToMono(object), method->method));
}

bool IsCurrentThreadAttachedToScripting()
{
    // The runtime keeps the current domain per thread; a thread it does not know has none.
    return mono_domain_get() != nullptr;
}

ScriptingObjectPtr InvokeRuntimeMethod(ScriptingRuntimeMethodPtr method, ScriptingObjectPtr object, void** arguments,
                                       ScriptingExceptionPtr* exception)
{
    // Cleared before the early returns, so a caller never reads an old exception after a call that
    // did not run.
    if (exception != nullptr)
        *exception = nullptr;
    if (method == nullptr)
        return nullptr;
    // A thread the runtime does not know must never run managed code.
    if (!IsCurrentThreadAttachedToScripting())
    {
        LogNotAttached();
        return nullptr;
    }
    MonoObject* raised = nullptr;
    // The raised exception is caught by the runtime and stored, and does not unwind through native
    // frames. For an instance method of a value type, the runtime expects a pointer to the unboxed
    // value as the object.
    MonoObject* result = mono_runtime_invoke(method, ToMono(object), arguments, &raised);
    if (raised != nullptr)
    {
        if (exception != nullptr)
            *exception = reinterpret_cast<MonoException*>(raised);
        // Null is also what a void method and a method returning null give. The exception output
        // is what tells a failure apart, and a caller that passes none there does not learn of it.
        return nullptr;
    }
    return FromMono(result);
}

ScriptingObjectPtr InvokeScriptingMethod(const ScriptingMethod* method, ScriptingObjectPtr object, void** arguments,
                                         ScriptingExceptionPtr* exception)
{
    return InvokeRuntimeMethod(method != nullptr ? method->method : nullptr, object, arguments, exception);
}

// ---- GC handles ---------------------------------------------------------------------------------

void CollectScriptingGarbage(bool minorOnly)
{
    // Generation 0 holds the youngest objects and is quick to collect; the highest generation
    // means a full collection.
    mono_gc_collect(minorOnly ? 0 : mono_gc_max_generation());
}

ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr object)
{
    // The handle is strong and pinned: until it is freed the object is neither collected nor
    // moved. Each handle therefore needs one ScriptingGCHandleFree, or the object stays in memory.
    // Zero stands for no handle and is accepted by the two functions below.
    return object != nullptr ? mono_gchandle_new(ToMono(object), true) : 0;
}

void ScriptingGCHandleFree(ScriptingGCHandle handle)
{
    if (handle != 0)
        mono_gchandle_free(handle);
}

ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle handle)
{
    return handle != 0 ? FromMono(mono_gchandle_get_target(handle)) : nullptr;
}

// ---- Exception texts ----------------------------------------------------------------------------

void ConvertSeparatorsToForwardSlash(EngineString& text)
{
    for (char& c : text)
        if (c == '\\')
            c = '/';
}

namespace
{
// The file and line of the "(at file:line" frame starting at `at` (the position of "(at ").
// False when the frame has no ":".
bool ReadFrame(const EngineString& text, size_t at, EngineString& file, int& line)
{
    const size_t start = at + 4;
    const size_t colon = text.find(':', start);
    if (colon == EngineString::npos)
        return false;
    file.assign(text, start, colon - start);
    line = std::atoi(text.c_str() + colon + 1);
    ConvertSeparatorsToForwardSlash(file);
    return true;
}
}

// Takes the first frame that names a file, then looks for a better one if that file lies outside
// the application. The outputs are written as soon as the first frame has been read, and stay
// untouched if there is none.
bool ExtractFileAndLineFromStacktrace(const EngineString& stackTrace, int& line, EngineString& file)
{
    size_t at = stackTrace.find("(at ");
    if (at == EngineString::npos)
        return false;
    if (!ReadFrame(stackTrace, at, file, line))
        return false;

    const EngineString& base = GetBaseDirectory();
    // A relative path, or one under the base directory, already names a file of the project, so
    // the first frame is kept. Separators were converted before this, so one test for '/' is
    // enough.
    if (file.empty() || file[0] != '/' || (!base.empty() && file.compare(0, base.size(), base) == 0))
        return false;

    // An absolute path outside the application: the first later frame with a project-relative
    // path names the script.
    for (at = stackTrace.find("(at ", at + 4); at != EngineString::npos; at = stackTrace.find("(at ", at + 4))
    {
        EngineString laterFile;
        int laterLine = 0;
        if (!ReadFrame(stackTrace, at, laterFile, laterLine))
            break;
        if (laterFile.empty() || laterFile[0] != '/')
        {
            file = laterFile;
            line = laterLine;
            break;
        }
    }
    return true;
}

// Calls a managed helper to get the message and trace, then derives the file and line. Without a
// manager, exception or helper, or if the helper itself throws, the output is left unchanged, so
// the caller should set its own starting values.
void ExtractExceptionText(ScriptingExceptionPtr exception, ScriptingExceptionText& out)
{
    MonoManager* manager = GetMonoManagerIfExists();
    if (manager == nullptr || exception == nullptr)
        return;
    ScriptingMethod* extract = manager->GetCommonClasses().extractStringFromExceptionInternal;
    if (extract == nullptr)
        return;

    MonoString* message = nullptr;
    MonoString* stackTrace = nullptr;
    // The exception is passed as the reference itself, while the two strings are passed by
    // address, because the helper fills them in.
    void* arguments[] = {exception, &message, &stackTrace};
    ScriptingExceptionPtr second = nullptr;
    InvokeScriptingMethod(extract, nullptr, arguments, &second);
    // Only the class name of the second exception is logged. Extracting its text in the same way
    // could fail again and never end.
    if (second != nullptr)
    {
        EngineString text = "Couldn't extract exception string from exception (another exception of class '";
        text += mono_class_get_name(mono_object_get_class(reinterpret_cast<MonoObject*>(second)));
        text += "' was thrown while processing the stack trace)";
        LogMessage(text.c_str(), 0, "", 0, kLogModeError, 0, 0);
        return;
    }

    out.message = ScriptingStringToEngineString(message);
    EngineString raw = ScriptingStringToEngineString(stackTrace);
    // Without a post-processor (or when it fails) the trace stays as the runtime gave it.
    EngineString processed = raw;
    EngineString file;
    int line = -1;
    if (!raw.empty())
    {
        PostprocessStacktrace(raw.c_str(), processed);
        // The file and line are read from the processed trace, while the raw one is kept beside
        // it. If no frame is found, the file stays empty and the line -1.
        ExtractFileAndLineFromStacktrace(processed, line, file);
    }
    out.processedStackTrace = processed;
    out.stackTrace = raw;
    out.unused = 0;
    out.file = file;
    out.line = line;
}

ScriptingDomainPtr GetScriptingDomain()
{
    return CurrentDomain();
}

ScriptingObjectPtr ScriptingBoxValue(ScriptingClassPtr klass, void* value)
{
    MonoDomain* domain = CurrentDomain();
    if (klass == nullptr || domain == nullptr)
        return nullptr;
    // The runtime copies the value into a new object, so the caller's memory can go afterwards. It
    // must hold a complete value of the class, as the class decides how many bytes are read.
    return reinterpret_cast<ScriptingObjectPtr>(mono_value_box(domain, klass, value));
}
