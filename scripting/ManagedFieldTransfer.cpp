/*
 * Walks the fields of a Mono class by reflection and hands those that qualify to a transfer that
 * describes, writes, reads or remaps them. One template walk serves the four passes and the
 * transfer's compile-time flags select what a pass does, so field choice and order must stay the
 * same across passes or a reader falls out of step with the bytes. A walk starts at depth 0 in
 * TransferManagedObject, and nested objects re-enter through TransferManagedFields with a
 * ManagedObjectTransferInfo derived from the current one. Each level handles base classes first,
 * then switches on the type code of each field. The helpers at the end create missing field
 * objects, turn instance IDs into wrappers and validate element counts.
 */
#include "scripting/ManagedFieldTransfer.h"

#include <cstdio>
#include <cstring>

#include "core/Object.h"
#include "core/PersistentObjects.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/PPtrRemapTransfer.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/Log.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/GUIStyleSerialization.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoManager.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/detail/CurveGradientTransfer.h"
#include "scripting/detail/ManagedTransferDetail.h"

using namespace managed_transfer;

namespace
{
// Bit values of the metadata flags that Mono returns for fields and classes. The two groups are
// separate: 0x20 means init-only on a field but interface on a class, so a constant must be tested
// against the matching flags word.
constexpr uint32_t kFieldStatic = 0x10;
constexpr uint32_t kFieldInitOnly = 0x20;
constexpr uint32_t kFieldNotSerialized = 0x80;
constexpr uint32_t kFieldAccessMask = 0x7;
constexpr uint32_t kClassInterface = 0x20;
constexpr uint32_t kClassAbstract = 0x80;
constexpr uint32_t kClassSerializable = 0x2000;

// Takes ownership of `attributes`: the list is freed here whatever the answer, so callers pass the
// result of a mono_custom_attrs_from_* call straight in and must not touch it afterwards. A null
// list means the class or field carries no attributes.
bool HasAttribute(MonoCustomAttrInfo* attributes, MonoClass* attributeClass)
{
    if (attributes == nullptr)
        return false;
    const bool found = attributeClass != nullptr && mono_custom_attrs_has_attr(attributes, attributeClass);
    mono_custom_attrs_free(attributes);
    return found;
}

// The offset of the first instance field of the class (its bases first), where managed wrappers
// of native records keep the record's address; -1 when it has none.
int FirstInstanceFieldOffset(MonoClass* klass)
{
    int first = -1;
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(current, &iterator))
        {
            // Static fields live outside the instance, so their offsets say nothing about the
            // object's layout.
            if (mono_field_get_flags(field) & kFieldStatic)
                continue;
            const int offset = (int)mono_field_get_offset(field);
            // Takes the smallest offset rather than the first field met, because the loop starts
            // at the most derived class while base fields lie lower. With a derived field at 24
            // and a base field at 16, the result goes from 24 to 16.
            if (first < 0 || offset < first)
                first = offset;
        }
    }
    return first;
}

// Reads the native pointer stored in the object's first instance field. The result is null for a
// null object, for a class without instance fields, and when the stored pointer is itself null, so
// callers need a fallback record. Nothing checks the class, so the object must be a wrapper that
// keeps its record there.
void* NativeRecordOf(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return nullptr;
    // For a reference type Mono's field offsets count from the start of the object, header
    // included, so the offset is added to the object's address as it is.
    const int offset = FirstInstanceFieldOffset(mono_object_get_class(ToMono(object)));
    if (offset < 0)
        return nullptr;
    void* record = nullptr;
    std::memcpy(&record, reinterpret_cast<char*>(object) + offset, sizeof(record));
    return record;
}

// A value field moved between the stream and the instance's memory as the engine type V. A
// managed struct whose size differs from V takes no part (no node, no bytes) in any pass.
template <class V, class T>
void TransferValueField(const ManagedObjectTransferInfo& info, MonoClassField* field, MonoClass* valueClass,
                        const char* name, uint32_t metaFlags, T& transfer)
{
    // Primitives and enums pass a null class and skip this test, since their V is picked from the
    // type code. For structs it guards the raw copies below, which move exactly sizeof(V) bytes.
    if (valueClass != nullptr && mono_class_value_size(valueClass, nullptr) != (int)sizeof(V))
        return;
    // Plain values hold no object references, so a remap has nothing to change in them.
    if constexpr (T::kIsRemapping)
        return;
    else
    {
        // Value-initialised, so a write without an instance still emits a full default value and
        // the layout does not depend on whether an object exists.
        V value{};
        char* address = info.instance != nullptr ? FieldAddress(info.instance, field) : nullptr;
        // The type tree of a live instance records where each field lives (animation binds to it).
        if constexpr (T::kIsTypeTree)
            if (address != nullptr)
            {
                transfer.Transfer(*reinterpret_cast<V*>(address), name, metaFlags);
                return;
            }
        if (address != nullptr && T::kIsWriting)
            std::memcpy(static_cast<void*>(&value), address, sizeof(V));
        // Runs with or without an instance: when reading without one, the bytes must still be
        // consumed so that the next field starts at the right place.
        transfer.Transfer(value, name, metaFlags);
        if (address != nullptr && T::kIsReading)
            std::memcpy(address, static_cast<const void*>(&value), sizeof(V));
    }
}

// Moves one byte and then aligns, so the field after it starts on an aligned position. The callers
// in this file pass a null `valueClass`, so the size test cannot drop the byte and leave the
// alignment alone.
template <class T>
void TransferByteField(const ManagedObjectTransferInfo& info, MonoClassField* field, MonoClass* valueClass,
                       const char* name, uint32_t metaFlags, T& transfer)
{
    if constexpr (!T::kIsRemapping)
    {
        TransferValueField<uint8_t>(info, field, valueClass, name, metaFlags, transfer);
        transfer.Align();
    }
}

template <class T>
void TransferStringField(const ManagedObjectTransferInfo& info, MonoClassField* field, const char* name, T& transfer)
{
    if constexpr (!T::kIsRemapping)
    {
        // Stays empty when there is no instance, so the string is still described or written, as
        // an empty one.
        EngineString text;
        if (T::kIsWriting && info.instance != nullptr)
            text = ScriptingStringToEngineString(AsScriptingString(GetReferenceField(info.instance, field)));
        transfer.Transfer(text, name, kManagedFieldMetaFlags);
        // A read replaces the field with a newly created managed string instead of changing the
        // old one, since managed strings are immutable.
        if (T::kIsReading && info.instance != nullptr)
            SetReferenceField(info.instance, field,
                              AsScriptingObject(CreateScriptingStringWithLength(text.data(), text.size())));
    }
}

template <class T>
void TransferReferenceField(const ManagedObjectTransferInfo& info, MonoClassField* field, MonoClass* fieldClass,
                            const char* name, T& transfer)
{
    int32_t instanceID = 0;
    // Passes that neither describe nor read start from the ID of the object the field refers to
    // now. The other passes start from 0.
    if (!T::kIsTypeTree && !T::kIsReading && info.instance != nullptr)
        instanceID = GetScriptingObjectInstanceID(GetReferenceField(info.instance, field));

    if constexpr (T::kIsTypeTree)
    {
        // The node's type is built from the field's declared class, not from the object it holds,
        // so the description is the same for any instance.
        ManagedPPtrTypeName typeName;
        MakeManagedPPtrTypeName(typeName, fieldClass);
        transfer.BeginNode(name, typeName.c_str(), nullptr, kManagedFieldMetaFlags);
        transfer.TransferPPtr(instanceID);
        transfer.EndNode();
    }
    else if constexpr (T::kIsRemapping)
    {
        // TransferPPtr takes no flags argument, so the field's flags are pushed around the call.
        // Each push needs its pop, or the flags would leak into the following fields.
        transfer.PushMetaFlag(kManagedFieldMetaFlags);
        transfer.TransferPPtr(instanceID);
        transfer.PopMetaFlag();
        // The field is set again from the ID after the call, because the remap may have changed
        // it. ReferenceOfClass yields null for an ID whose object does not fit the declared class,
        // so such a field is cleared.
        if (info.instance != nullptr)
            SetReferenceField(info.instance, field,
                              ReferenceOfClass(instanceID, (transfer.GetOptions() & kThreadedLoadTransfer) != 0,
                                               fieldClass));
    }
    else
    {
        transfer.TransferPPtr(instanceID);
        if (T::kIsReading && info.instance != nullptr)
            SetReferenceField(info.instance, field,
                              ReferenceOfClass(instanceID, (transfer.GetOptions() & kThreadedLoadTransfer) != 0,
                                               fieldClass));
    }
}

// RectOffset and GUIStyle fields: the native record behind the field's object. A managed object
// without a record (its constructor made none) moves a default record, so the stream stays in
// step.
template <class Record, class T>
void TransferRecordField(const ManagedObjectTransferInfo& info, MonoClassField* field, MonoClass* fieldClass,
                         const char* name, T& transfer)
{
    // With a null instance this returns null, which leads to the scratch record below. With an
    // instance, a null field is filled with a new object, even when the pass is only writing.
    ScriptingObjectPtr object = GetOrCreateManagedFieldObject(info.instance, field, fieldClass);
    Record* record = static_cast<Record*>(NativeRecordOf(object));
    Record scratch;
    Record& target = record != nullptr ? *record : scratch;
    if constexpr (T::kIsRemapping)
    {
        // Of the two record types only GUIStyle is walked during a remap. For RectOffset the push
        // and pop cancel out and no data moves.
        if constexpr (std::is_same<Record, GUIStyle>::value)
        {
            transfer.PushMetaFlag(kManagedFieldMetaFlags);
            target.Transfer(transfer);
            transfer.PopMetaFlag();
        }
        else
        {
            transfer.PushMetaFlag(kManagedFieldMetaFlags);
            transfer.PopMetaFlag();
        }
    }
    else
    {
        transfer.Transfer(target, name, kManagedFieldMetaFlags);
    }
}

// AnimationCurve and Gradient fields: the native curve or gradient behind the field's object,
// walked by `walk` under a node typed `typeName`. The remap pass only ensures the object.
template <class Record, class T, class Walk>
void TransferNativeValueField(const ManagedObjectTransferInfo& info, MonoClassField* field, MonoClass* fieldClass,
                              const char* name, const char* typeName, T& transfer, Walk walk)
{
    ScriptingObjectPtr object = GetOrCreateManagedFieldObject(info.instance, field, fieldClass);
    if constexpr (!T::kIsRemapping)
    {
        // Falls back to a local default record as TransferRecordField does: a read then consumes
        // the curve's or gradient's bytes and discards the values.
        Record* record = static_cast<Record*>(NativeRecordOf(object));
        Record scratch;
        Record& target = record != nullptr ? *record : scratch;
        if constexpr (T::kIsTypeTree)
        {
            transfer.BeginNode(name, typeName, &target, kManagedFieldMetaFlags);
            walk(target, transfer);
            transfer.EndNode();
        }
        else
        {
            walk(target, transfer);
        }
    }
}

// Returns false when the walk of this level ends at the field (the depth limit).
template <class T>
bool TransferClassField(const ManagedObjectTransferInfo& info, MonoClassField* field, MonoType* type,
                        const char* name, T& transfer)
{
    // The order of the tests below matters. Delegates are dropped first, engine classes become
    // references, the four built-in classes use their native records, and what is left must pass
    // the recursion, depth and serializability tests before it is walked as a nested object.
    const CommonScriptingClasses& common = *info.commonClasses;
    MonoClass* fieldClass = mono_class_from_mono_type(type);
    if (fieldClass == nullptr)
        return true;
    if (common.multicastDelegate != nullptr && mono_class_is_subclass_of(fieldClass, common.multicastDelegate, false))
        return true;
    // Tested before the same-class check below, so a script class with a field of its own type
    // still gets a reference there. Only classes stored by value are cut off by that check.
    if (GetEngineClassIDOfScriptingClass(fieldClass) != -1)
    {
        TransferReferenceField(info, field, fieldClass, name, transfer);
        return true;
    }
    if (fieldClass == common.animationCurve)
    {
        TransferNativeValueField<AnimationCurve>(info, field, fieldClass, name, "AnimationCurve", transfer,
                                                 [](AnimationCurve& curve, T& t) { TransferAnimationCurveFields(curve, t); });
        return true;
    }
    if (fieldClass == common.gradient)
    {
        TransferNativeValueField<Gradient>(info, field, fieldClass, name, "GradientNEW", transfer,
                                           [](Gradient& gradient, T& t) { TransferGradient(gradient, t); });
        return true;
    }
    if (fieldClass == common.rectOffset)
    {
        TransferRecordField<RectOffset>(info, field, fieldClass, name, transfer);
        return true;
    }
    if (fieldClass == common.guiStyle)
    {
        TransferRecordField<GUIStyle>(info, field, fieldClass, name, transfer);
        return true;
    }
    // A class stored by value inside itself would create nested objects without end, so the field
    // is left out of every pass. This catches direct recursion only: a cycle such as A holding B
    // holding A runs on until the depth limit.
    if (fieldClass == info.klass)
        return true;
    // Comes before the serializability test, so beyond the limit even a field of a class that
    // could not be serialized ends the level. The caller then skips the remaining fields of that
    // class. Because this depends on depth and class alone, each pass stops at the same field.
    if (info.depth > kMaxNestingDepth)
        return false;
    if (!IsSerializableManagedClass(fieldClass))
        return true;

    // A nested object: the field's object (made when null), or a temporary one for a type
    // description without a holder.
    ScriptingObjectPtr nested = info.instance != nullptr ? GetOrCreateManagedFieldObject(info.instance, field, fieldClass)
                                                         : NewObjectWithConstructor(fieldClass);
    // `nested` can be null if creation fails. The walk still goes ahead, because the field
    // transfers accept a null instance and keep the stream in step.
    const ManagedObjectTransferInfo nestedInfo = NestedInfo(info, nested, fieldClass);
    if constexpr (T::kIsTypeTree)
    {
        transfer.BeginNode(name, mono_class_get_name(fieldClass), nullptr, kManagedFieldMetaFlags);
        TransferManagedFields(nestedInfo, transfer);
        transfer.EndNode();
    }
    else if constexpr (T::kIsRemapping)
    {
        transfer.PushMetaFlag(kManagedFieldMetaFlags);
        TransferManagedFields(nestedInfo, transfer);
        transfer.PopMetaFlag();
    }
    else
    {
        // The binary passes add no marker around a nested object: its fields follow directly after
        // the preceding field's bytes. The nesting is recorded only in the type tree.
        TransferManagedFields(nestedInfo, transfer);
    }
    return true;
}

template <class T>
void TransferValueTypeField(const ManagedObjectTransferInfo& info, MonoClassField* field, MonoType* type,
                            const char* name, T& transfer)
{
    const CommonScriptingClasses& common = *info.commonClasses;
    MonoClass* valueClass = mono_class_from_mono_type(type);
    if (valueClass == nullptr)
        return;
    // Structs are matched by class identity, and each branch passes `valueClass` so that the size
    // is checked against the engine type. A struct that is neither listed here nor an enum takes
    // no part, without a message.
    const uint32_t flags = kManagedFieldMetaFlags;
    if (valueClass == common.vector2)
        TransferValueField<Vector2f>(info, field, valueClass, name, flags, transfer);
    else if (valueClass == common.vector3)
        TransferValueField<Vector3f>(info, field, valueClass, name, flags, transfer);
    else if (valueClass == common.vector4)
        TransferValueField<Vector4f>(info, field, valueClass, name, flags, transfer);
    else if (valueClass == common.rect)
        TransferValueField<Rectf>(info, field, valueClass, name, flags, transfer);
    else if (valueClass == common.quaternion)
        TransferValueField<Quaternionf>(info, field, valueClass, name, flags, transfer);
    else if (valueClass == common.matrix4x4)
        TransferValueField<Matrix4x4f>(info, field, valueClass, name, flags, transfer);
    else if (valueClass == common.bounds)
        TransferValueField<AABB>(info, field, valueClass, name, flags, transfer);
    else if (valueClass == common.color)
        TransferValueField<ColorRGBAf>(info, field, valueClass, name, flags, transfer);
    else if (valueClass == common.color32)
        TransferValueField<PackedColorRGBA>(info, field, valueClass, name, flags, transfer);
    else if (valueClass == common.layerMask)
        TransferValueField<BitField>(info, field, valueClass, name, flags, transfer);
    else if (mono_class_is_enum(valueClass))
    {
        // An enum is stored as its underlying type, so a byte enum takes one byte plus alignment
        // and an int enum takes four bytes. Any other base, such as short, is logged and skipped,
        // and moves no bytes.
        MonoType* underlying = mono_class_enum_basetype(valueClass);
        const int code = underlying != nullptr ? mono_type_get_type(underlying) : -1;
        if (code == kTypeU1)
            TransferByteField(info, field, nullptr, name, flags, transfer);
        else if (code == kTypeI4)
            TransferValueField<int32_t>(info, field, nullptr, name, flags, transfer);
        else
            LogUnsupportedEnum(type, info.klass, name);
    }
}

template <class T>
void TransferFieldsImpl(const ManagedObjectTransferInfo& info, T& transfer)
{
    // Without a class or the common classes no field can be classified, so the level contributes
    // nothing.
    if (info.klass == nullptr || info.commonClasses == nullptr)
        return;
    const CommonScriptingClasses& common = *info.commonClasses;

    // System.Object declares no fields: the chain of a plain class ends below it.
    MonoClass* parent = mono_class_get_parent(info.klass);
    // Base fields go first, which makes the layout run from the topmost script class down to the
    // most derived. The walk stops below the engine's own base classes, so their fields are not
    // included.
    if (parent != nullptr && parent != common.monoBehaviour && parent != common.scriptableObject &&
        parent != common.systemObject)
    {
        // The copy keeps the instance and depth, since a base class is part of the same object and
        // not a nested one. Private access is worked out again for the parent, so the setting of a
        // derived class does not carry over to its base.
        ManagedObjectTransferInfo base = info;
        base.klass = parent;
        base.privateFields = HasSerializePrivateVariables(parent);
        TransferFieldsImpl(base, transfer);
    }

    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(info.klass, &iterator))
    {
        const uint32_t flags = mono_field_get_flags(field);
        // These bits exclude a field even when it is public or marked with SerializeField. For
        // example, flags 0x86 have a public access value of 6 but also the not-serialized bit
        // 0x80, so the field is skipped.
        if (flags & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized))
            continue;
        const uint32_t access = flags & kFieldAccessMask;
        const bool isPublic = access == 0 || access == 2 || access == 6;
        // The attribute lookup comes last, so it runs just for non-public fields of classes that
        // do not serialize all their private variables. A private field, with access value 1, gets
        // through by either route.
        if (!isPublic && !info.privateFields && !HasSerializeField(info.klass, field))
            continue;

        MonoType* type = mono_field_get_type(field);
        const char* name = mono_field_get_name(field);
        switch (mono_type_get_type(type))
        {
        case kTypeBoolean:
            // Booleans are stored like bytes, one byte and then alignment, and differ only in the
            // extra metadata flag.
            TransferByteField(info, field, nullptr, name, kManagedFieldMetaFlags | 0x100, transfer);
            break;
        case kTypeU1:
            TransferByteField(info, field, nullptr, name, kManagedFieldMetaFlags, transfer);
            break;
        case kTypeI4:
            TransferValueField<int32_t>(info, field, nullptr, name, kManagedFieldMetaFlags, transfer);
            break;
        case kTypeR4:
            TransferValueField<float>(info, field, nullptr, name, kManagedFieldMetaFlags, transfer);
            break;
        case kTypeR8:
            TransferValueField<double>(info, field, nullptr, name, kManagedFieldMetaFlags, transfer);
            break;
        case kTypeString:
            TransferStringField(info, field, name, transfer);
            break;
        case kTypeValueType:
            TransferValueTypeField(info, field, type, name, transfer);
            break;
        case kTypeClass:
            // The depth limit was reached: the rest of this class's fields and the Apply call
            // below are skipped. If this is the walk of a base class, the derived class above it
            // still continues with its own fields.
            if (!TransferClassField(info, field, type, name, transfer))
                return;
            break;
        case kTypeSZArray:
        case kTypeGenericInst:
            TransferManagedArrayField(info, field, type, mono_type_get_type(type), name, transfer);
            break;
        // Element types without a case, such as 16-bit and 64-bit integers, take no part in any
        // pass and produce no message.
        default:
            break;
        }
    }

    // Has to follow the field loop, because Apply runs on the values just stored. In a remap it is
    // needed only when the pass writes references back.
    if constexpr (T::kIsReading)
        CallGUIStyleApply(info);
    else if constexpr (T::kIsRemapping)
    {
        if (transfer.IsWritingPPtr())
            CallGUIStyleApply(info);
    }
}

template <class T>
void TransferObjectImpl(ScriptingObjectPtr instance, ScriptingClassPtr klass, T& transfer)
{
    // Without a scripting manager nothing is transferred, not even default values.
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (manager == nullptr || klass == nullptr)
        return;
    ManagedObjectTransferInfo info;
    info.instance = instance;
    info.klass = klass;
    info.privateFields = HasSerializePrivateVariables(klass);
    // Points into the manager rather than copying, so the manager must outlive the walk.
    info.commonClasses = &manager->GetCommonClasses();
    info.depth = 0;
    TransferFieldsImpl(info, transfer);
}
}  // namespace

// ---- Entry points -------------------------------------------------------------------------------

void TransferManagedObject(ScriptingObjectPtr instance, ScriptingClassPtr klass, TypeTreeTransfer& transfer)
{
    // The template above is private to this file, so these overloads, one per transfer type, are
    // what other code links against.
    TransferObjectImpl(instance, klass, transfer);
}
void TransferManagedObject(ScriptingObjectPtr instance, ScriptingClassPtr klass, BinaryWriteTransfer& transfer)
{
    TransferObjectImpl(instance, klass, transfer);
}
void TransferManagedObject(ScriptingObjectPtr instance, ScriptingClassPtr klass, BinaryReadTransfer& transfer)
{
    TransferObjectImpl(instance, klass, transfer);
}
void TransferManagedObject(ScriptingObjectPtr instance, ScriptingClassPtr klass, PPtrRemapTransfer& transfer)
{
    TransferObjectImpl(instance, klass, transfer);
}

// Unlike TransferManagedObject, these overloads take the caller's `info` as it stands, so depth,
// private access and common classes carry on. Nested walks must come through here, since
// restarting at depth 0 would defeat the nesting limit.
void TransferManagedFields(const ManagedObjectTransferInfo& info, TypeTreeTransfer& transfer)
{
    TransferFieldsImpl(info, transfer);
}
void TransferManagedFields(const ManagedObjectTransferInfo& info, BinaryWriteTransfer& transfer)
{
    TransferFieldsImpl(info, transfer);
}
void TransferManagedFields(const ManagedObjectTransferInfo& info, BinaryReadTransfer& transfer)
{
    TransferFieldsImpl(info, transfer);
}
void TransferManagedFields(const ManagedObjectTransferInfo& info, PPtrRemapTransfer& transfer)
{
    TransferFieldsImpl(info, transfer);
}

// ---- Class tests --------------------------------------------------------------------------------

bool IsSerializableManagedClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return false;
    const uint32_t flags = mono_class_get_flags(klass);
    // A nested object may have to be constructed, which rules out abstract classes and interfaces.
    // For example, flags 0x2001 pass, while 0x2081 fail because of the abstract bit 0x80.
    if ((flags & kClassSerializable) == 0 || (flags & (kClassAbstract | kClassInterface)) != 0)
        return false;
    const int code = TypeCodeOfClass(klass);
    // A generic type parameter stands for no concrete class, so it has no fields of its own to
    // walk.
    if (code == kTypeVar || code == kTypeMVar)
        return false;
    MonoImage* image = mono_class_get_image(klass);
    if (image == mono_get_corlib())
        return false;
    MonoManager* manager = GetMonoManagerIfExists();
    // Beyond the core library, which is ruled out above, the class must come from an assembly the
    // manager has an index for. Without a manager the answer is false.
    return manager != nullptr && manager->GetAssemblyIndexFromImage(image) != -1;
}

bool HasSerializePrivateVariables(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (klass == nullptr || manager == nullptr || manager->GetCommonClasses().serializePrivateVariables == nullptr)
        return false;
    // The attribute list goes directly to HasAttribute, which frees it. The checks above run
    // first, so no list is fetched when there is no attribute class to look for.
    return HasAttribute(mono_custom_attrs_from_class(klass), manager->GetCommonClasses().serializePrivateVariables);
}

// `klass` should be the class that declares `field`. The field walk meets this by passing the
// class whose fields it is enumerating at that level, not the object's most derived class.
bool HasSerializeField(ScriptingClassPtr klass, ScriptingFieldPtr field)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (klass == nullptr || field == nullptr || manager == nullptr ||
        manager->GetCommonClasses().serializeField == nullptr)
        return false;
    return HasAttribute(mono_custom_attrs_from_field(klass, field), manager->GetCommonClasses().serializeField);
}

// ---- Field objects and native records -----------------------------------------------------------

ScriptingObjectPtr GetOrCreateManagedFieldObject(ScriptingObjectPtr holder, ScriptingFieldPtr field,
                                                 ScriptingClassPtr klass)
{
    if (holder == nullptr || field == nullptr)
        return nullptr;
    ScriptingObjectPtr object = GetReferenceField(holder, field);
    if (object == nullptr)
    {
        // The new object is stored in the holder, so a later pass over the same instance finds
        // this one and does not create another. If creation fails, the field stays null and null
        // is returned.
        object = NewObjectWithConstructor(klass);
        if (object != nullptr)
            SetReferenceField(holder, field, object);
    }
    return object;
}

// The cast is unchecked, so `object` must be a RectOffset wrapper. The result is null when the
// object or its record is missing.
RectOffset* GetRectOffsetField(ScriptingObjectPtr object)
{
    return static_cast<RectOffset*>(NativeRecordOf(object));
}

GUIStyle* GetGUIStyleField(ScriptingObjectPtr object)
{
    return static_cast<GUIStyle*>(NativeRecordOf(object));
}

void MakeManagedPPtrTypeName(ManagedPPtrTypeName& out, ScriptingClassPtr klass)
{
    const char* name = klass != nullptr ? mono_class_get_name(klass) : "";
    const int length = std::snprintf(out.m_Buffer, sizeof(out.m_Buffer), "PPtr<$%s>", name);
    // snprintf returns the length the full text needs, without the terminator, so a length equal
    // to the buffer size already means truncation. A class named Enemy gives "PPtr<$Enemy>", 12
    // characters, which needs at least 13 bytes. Longer names are rebuilt in the string.
    if (length < 0 || (size_t)length >= sizeof(out.m_Buffer))
    {
        out.m_Spilled = "PPtr<$";
        out.m_Spilled += name;
        out.m_Spilled += ">";
    }
    else
    {
        // Clears what an earlier long name may have left when `out` is reused.
        out.m_Spilled.clear();
    }
}

ScriptingObjectPtr ScriptingWrapperForReference(int32_t instanceID, bool threadedLoad)
{
    // ID 0 is the null reference.
    if (instanceID == 0)
        return nullptr;
    // Checked before any lookup by ID, so a reference to a behaviour that is still being read
    // resolves to that behaviour's own instance.
    if (MonoBehaviour* reading = FindBehaviourBeingRead(instanceID))
        return reading->GetInstance();
    if (!threadedLoad)
        return InstanceIDToScriptingWrapper(instanceID);

    // The lock covers only the map lookup. It is released before the provider is asked, so a load
    // does not run while the map is held.
    LockObjectMap();
    Object* object = FindObjectInIDMap(instanceID);
    UnlockObjectMap();
    if (object == nullptr)
    {
        PersistentObjectProvider* provider = GetPersistentObjectProvider();
        object = provider != nullptr ? provider->LoadObjectThreaded(instanceID) : nullptr;
    }
    return GetOrCreateScriptingWrapper(object);
}

// Does nothing unless the walked class is exactly GUIStyle. For a subclass it takes effect during
// the walk of the GUIStyle base level, before the subclass's own fields are transferred.
void CallGUIStyleApply(const ManagedObjectTransferInfo& info)
{
    if (info.instance == nullptr || info.commonClasses == nullptr || info.klass == nullptr ||
        info.klass != info.commonClasses->guiStyle)
        return;
    ScriptingInvocation invocation("QuarnEngine", "GUIStyle", "Apply");
    if (invocation.method == nullptr)
        return;
    invocation.object = info.instance;
    invocation.Invoke();
}

// ---- Shared helpers -----------------------------------------------------------------------------

namespace managed_transfer
{
// The default constructor runs before any field is transferred, so fields that take no part in a
// read keep the values the constructor gave them.
ScriptingObjectPtr NewObjectWithConstructor(MonoClass* klass)
{
    ScriptingObjectPtr object = CreateScriptingObject(klass);
    if (object != nullptr)
        InvokeDefaultConstructorLogged(object);
    return object;
}

ScriptingObjectPtr ReferenceOfClass(int32_t instanceID, bool threadedLoad, MonoClass* klass)
{
    ScriptingObjectPtr wrapper = ScriptingWrapperForReference(instanceID, threadedLoad);
    if (wrapper == nullptr || klass == nullptr)
        return nullptr;
    // The class itself counts as a match and so do classes derived from it; the last argument
    // leaves interfaces out of the test. An object of another class gives null, which stops a
    // wrongly typed reference from being stored in the field.
    return mono_class_is_subclass_of(mono_object_get_class(ToMono(wrapper)), klass, false) ? wrapper : nullptr;
}

void LogUnsupportedEnum(MonoType* enumType, MonoClass* walkedClass, const char* fieldName)
{
    EngineString message;
    FormatUnsupportedEnumMessage(message, enumType, walkedClass != nullptr ? mono_class_get_type(walkedClass) : nullptr,
                                 fieldName);
    ErrorString(message.c_str());
}

// Reads an element count and checks it against the bytes left before a caller allocates for it.
// Returns -1 in resource-image mode, where only a size is transferred, and 0 for an empty array or
// a rejected count, so callers must tell -1 and 0 apart.
int32_t ReadElementCount(BinaryReadTransfer& transfer, size_t minElementBytes)
{
    if (transfer.IsResourceImageMode())
    {
        int32_t ignored = 0;
        transfer.TransferTypelessDataSize(ignored, "size");
        return -1;
    }
    BlockReadCursor& cursor = transfer.GetCursor();
    const int32_t count = cursor.ReadSInt32();
    if (count == 0)
        return 0;
    // With a size of zero any count would pass the check below, so at least one byte per element
    // is assumed.
    if (minElementBytes == 0)
        minElementBytes = 1;
    // Taken after the count has been read, so `remaining` covers just the element data.
    const size_t position = cursor.GetPosition();
    const size_t rangeEnd = cursor.GetRangeEnd();
    const size_t remaining = rangeEnd > position ? rangeEnd - position : 0;
    // A negative count is taken as its unsigned value, which no range can hold.
    const uint64_t needed = (uint64_t)(uint32_t)count * (uint64_t)minElementBytes;
    // With 5 elements of at least 4 bytes, 20 bytes are needed: if 16 remain the count is
    // rejected, if 20 remain it is accepted. Since the size is a minimum, passing does not prove
    // that every element fits.
    if (count < 0 || needed > remaining)
    {
        // Hands the failed range to the cursor's own bounds check before returning 0. The size is
        // clamped because a 64-bit need may not fit in size_t on a 32-bit platform, where a plain
        // cast could turn it into a small number.
        cursor.CheckBounds(position, needed > SIZE_MAX ? SIZE_MAX : (size_t)needed);
        return 0;
    }
    return count;
}
}  // namespace managed_transfer
