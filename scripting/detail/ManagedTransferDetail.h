#pragma once

// Helpers shared by the field walk (ManagedFieldTransfer.cpp) and the array and list transfers
// (ManagedArrayTransfer.cpp). Only scripting/ and its tests include this.

#include <cstdint>
#include <cstring>

#include "scripting/ManagedFieldTransfer.h"
#include "scripting/detail/Mono.h"

class BinaryReadTransfer;

namespace managed_transfer
{
// Runtime type codes the walk tests (ECMA-335 element types).
enum TypeCode
{
    kTypeBoolean = MONO_TYPE_BOOLEAN,
    kTypeU1 = MONO_TYPE_U1,
    kTypeI4 = MONO_TYPE_I4,
    kTypeR4 = MONO_TYPE_R4,
    kTypeR8 = MONO_TYPE_R8,
    kTypeString = MONO_TYPE_STRING,
    kTypeValueType = MONO_TYPE_VALUETYPE,
    kTypeClass = MONO_TYPE_CLASS,
    kTypeVar = MONO_TYPE_VAR,
    kTypeGenericInst = MONO_TYPE_GENERICINST,
    kTypeSZArray = MONO_TYPE_SZARRAY,
    kTypeMVar = MONO_TYPE_MVAR,
};

// The meta flags of every field node the walk opens.
constexpr uint32_t kManagedFieldMetaFlags = 0x800;
// Nested objects deeper than this are not walked.
constexpr int kMaxNestingDepth = 7;

inline int TypeCodeOfClass(MonoClass* klass)
{
    return mono_type_get_type(mono_class_get_type(klass));
}

inline char* FieldAddress(ScriptingObjectPtr object, MonoClassField* field)
{
    return reinterpret_cast<char*>(object) + mono_field_get_offset(field);
}

// A read needs no barrier: the reference is taken straight from the field's offset.
inline ScriptingObjectPtr GetReferenceField(ScriptingObjectPtr object, MonoClassField* field)
{
    ScriptingObjectPtr value = nullptr;
    std::memcpy(&value, FieldAddress(object, field), sizeof(value));
    return value;
}

// Through the runtime's setter, so the collector's write barrier runs.
inline void SetReferenceField(ScriptingObjectPtr object, MonoClassField* field, ScriptingObjectPtr value)
{
    mono_field_set_value(ToMono(object), field, ToMono(value));
}

// A new object of the class with its parameterless constructor run (an exception it raises is
// logged; the object is kept all the same).
ScriptingObjectPtr NewObjectWithConstructor(MonoClass* klass);

// The managed wrapper of the ID when its object is of `klass` (or derived); null otherwise.
ScriptingObjectPtr ReferenceOfClass(int32_t instanceID, bool threadedLoad, MonoClass* klass);

// Logs the unsupported-enum error for a field of the walked class.
void LogUnsupportedEnum(MonoType* enumType, MonoClass* walkedClass, const char* fieldName);

// The count of a serialized array whose elements take at least minElementBytes each. A count
// that is negative or cannot fit in what is left of the object is refused like the read visitor
// refuses it (bounds message, error state, 0). In resource-image mode the reference is consumed,
// the mode cleared, and -1 returned.
int32_t ReadElementCount(BinaryReadTransfer& transfer, size_t minElementBytes);

// Array and list fields, one per pass. `holder` is the object holding the field (null while only
// a type description is built).
void TransferManagedArrayField(const ManagedObjectTransferInfo& info, MonoClassField* field, MonoType* type,
                               int typeCode, const char* name, TypeTreeTransfer& transfer);
void TransferManagedArrayField(const ManagedObjectTransferInfo& info, MonoClassField* field, MonoType* type,
                               int typeCode, const char* name, BinaryWriteTransfer& transfer);
void TransferManagedArrayField(const ManagedObjectTransferInfo& info, MonoClassField* field, MonoType* type,
                               int typeCode, const char* name, BinaryReadTransfer& transfer);
void TransferManagedArrayField(const ManagedObjectTransferInfo& info, MonoClassField* field, MonoType* type,
                               int typeCode, const char* name, PPtrRemapTransfer& transfer);

// The info of a nested object of `klass` one level below `parent`.
inline ManagedObjectTransferInfo NestedInfo(const ManagedObjectTransferInfo& parent, ScriptingObjectPtr instance,
                                            MonoClass* klass)
{
    ManagedObjectTransferInfo nested;
    nested.instance = instance;
    nested.klass = klass;
    nested.privateFields = HasSerializePrivateVariables(klass);
    nested.commonClasses = parent.commonClasses;
    nested.depth = parent.depth + 1;
    return nested;
}
}  // namespace managed_transfer
