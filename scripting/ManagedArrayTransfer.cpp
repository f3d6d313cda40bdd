// Array and List<T> fields of the managed field walk.
//
// A field is a one-dimensional array, or a List<T> of the class library (its item array and the
// int count that follows it). The elements move between the managed array and the stream as an
// SInt32 count followed by each element in its engine form; reads make a new managed array of
// exactly the count read (nested objects excepted: their array and element objects are reused
// where they fit). Element kinds are tested in a fixed order; an element kind that is not
// supported ends the field's transfer with nothing done, in every pass alike.
#include <cstring>
#include <type_traits>

#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/PPtrRemapTransfer.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/GUIStyleSerialization.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/detail/ManagedTransferDetail.h"

using namespace managed_transfer;

namespace
{
// ClassifyElement picks one kind per field, and the type tree, write, read and remap code all
// switch on it, so the passes agree on the layout. kElementSkip drops the field silently, while
// kElementBadEnum also drops it but is logged first by TransferArrayImpl.
enum ElementKind
{
    kElementSkip,
    kElementBadEnum,
    kElementByte,
    kElementInt,
    kElementFloat,
    kElementString,
    kElementVector3,
    kElementVector2,
    kElementVector4,
    kElementQuaternion,
    kElementMatrix,
    kElementColor,
    kElementColor32,
    kElementRect,
    kElementLayerMask,
    kElementBool,
    kElementRectOffset,
    kElementGUIStyle,
    kElementByteEnum,
    kElementIntEnum,
    kElementNested,
    kElementReference,
};

// An empty value that carries a type into a generic lambda, which reads it back as
// decltype(tag)::Type. No object of the engine type has to be made just to name it.
template <class E>
struct Tag
{
    typedef E Type;
};

// Calls f(Tag<E>) with the engine type of a kind whose elements are plain data in the managed
// array; false for the other kinds.
template <class F>
bool WithPlainType(ElementKind kind, F&& f)
{
    // Bools and byte enums travel as uint8_t and int enums as int32_t, so they share the stream
    // form of plain bytes and ints. A kind added here also gets a non-zero PlainElementSize, and
    // with it the size check in ClassifyElement and the block copies in WriteArray and ReadArray,
    // unless it has a case of its own there, as matrices do.
    switch (kind)
    {
    case kElementByte:
    case kElementBool:
    case kElementByteEnum: f(Tag<uint8_t>()); return true;
    case kElementInt:
    case kElementIntEnum: f(Tag<int32_t>()); return true;
    case kElementFloat: f(Tag<float>()); return true;
    case kElementVector3: f(Tag<Vector3f>()); return true;
    case kElementVector2: f(Tag<Vector2f>()); return true;
    case kElementVector4: f(Tag<Vector4f>()); return true;
    case kElementQuaternion: f(Tag<Quaternionf>()); return true;
    case kElementMatrix: f(Tag<Matrix4x4f>()); return true;
    case kElementColor: f(Tag<ColorRGBAf>()); return true;
    case kElementColor32: f(Tag<PackedColorRGBA>()); return true;
    case kElementRect: f(Tag<Rectf>()); return true;
    case kElementLayerMask: f(Tag<BitField>()); return true;
    default: return false;
    }
}

bool IsByteKind(ElementKind kind)
{
    return kind == kElementByte || kind == kElementBool || kind == kElementByteEnum;
}

// The stream bytes of one plain element (0 for the other kinds).
size_t PlainElementSize(ElementKind kind)
{
    // The size stays 0 when WithPlainType does not call the lambda, as for strings or references.
    // ClassifyElement relies on that 0 to leave such kinds out of its size check. An int enum
    // gives 4.
    size_t size = 0;
    WithPlainType(kind, [&](auto tag) { size = sizeof(typename decltype(tag)::Type); });
    return size;
}

// Strings and the basic numbers are matched by type code, the engine structs by class pointer.
// elementClass is not null here, because ResolveManagedArrayField fails without one, so a class
// left null in commonClasses matches nothing. What no test claims, such as a struct that is
// neither an enum nor one of the known classes, stays kElementSkip.
ElementKind ClassifyElement(MonoClass* elementClass, const ManagedObjectTransferInfo& info)
{
    const CommonScriptingClasses& common = *info.commonClasses;
    const int code = TypeCodeOfClass(elementClass);
    ElementKind kind = kElementSkip;
    if (code == kTypeU1)
        kind = kElementByte;
    else if (code == kTypeI4)
        kind = kElementInt;
    else if (code == kTypeR4)
        kind = kElementFloat;
    else if (code == kTypeString)
        kind = kElementString;
    else if (elementClass == common.vector3)
        kind = kElementVector3;
    else if (elementClass == common.vector2)
        kind = kElementVector2;
    else if (elementClass == common.vector4)
        kind = kElementVector4;
    else if (elementClass == common.quaternion)
        kind = kElementQuaternion;
    else if (elementClass == common.matrix4x4)
        kind = kElementMatrix;
    else if (elementClass == common.color)
        kind = kElementColor;
    else if (elementClass == common.color32)
        kind = kElementColor32;
    else if (elementClass == common.rect)
        kind = kElementRect;
    else if (elementClass == common.layerMask)
        kind = kElementLayerMask;
    else if (code == kTypeBoolean)
        kind = kElementBool;
    else if (elementClass == common.rectOffset)
        kind = kElementRectOffset;
    else if (elementClass == common.guiStyle)
        kind = kElementGUIStyle;
    else if (code == kTypeValueType && mono_class_is_enum(elementClass))
    {
        // An enum is stored as its underlying integer, and just two widths are taken. An enum over
        // byte becomes kElementByteEnum and one over int kElementIntEnum; one over short, say,
        // becomes kElementBadEnum and its field is left out with a log entry.
        MonoType* underlying = mono_class_enum_basetype(elementClass);
        const int base = underlying != nullptr ? mono_type_get_type(underlying) : -1;
        kind = base == kTypeU1 ? kElementByteEnum : base == kTypeI4 ? kElementIntEnum : kElementBadEnum;
    }
    else if (code == kTypeClass)
    {
        // The engine class test comes first, so an element class that is also serializable is
        // stored as a reference and not by value. Past kMaxNestingDepth a serializable class stays
        // kElementSkip. RectOffset and GUIStyle were matched further up and do not get here.
        if (GetEngineClassIDOfScriptingClass(elementClass) != -1)
            kind = kElementReference;
        else if (IsSerializableManagedClass(elementClass) && info.depth <= kMaxNestingDepth)
            kind = kElementNested;
    }

    // Plain elements are copied as blocks: a managed struct of another size than its engine
    // form would not fit, so it takes no part.
    const size_t plainSize = PlainElementSize(kind);
    // The block copies move count * plainSize bytes in one go, which is right only when the
    // managed array's stride equals that size. With a stride of 16 against an engine size of 12,
    // each element after the first would be read from the wrong place.
    if (plainSize != 0 && (size_t)mono_class_array_element_size(elementClass) != plainSize)
        kind = kElementSkip;
    return kind;
}

// Where the elements of one field live.
struct ArrayContext
{
    // Filled in two steps: ResolveManagedArrayField sets the classes and the list's fields from
    // the type alone, then TransferArrayImpl sets the objects, if there is an instance.
    MonoClass* elementClass = nullptr;
    MonoClass* listClass = nullptr;          // null for an array field
    MonoClassField* itemsField = nullptr;    // the list's item array
    MonoClassField* countField = nullptr;    // the list's count
    ScriptingObjectPtr list = nullptr;       // the list object (with a holder)
    // The object whose arrayField holds the array: the list for a List<T> field, the instance
    // itself for an array field. Null when the transfer has no instance, and then array stays null
    // and count 0.
    ScriptingObjectPtr arrayHolder = nullptr;
    MonoClassField* arrayField = nullptr;
    ScriptingArrayPtr array = nullptr;
    // The elements in use, which for a list can be fewer than the array's length.
    // TransferArrayImpl keeps it within the array, so loops up to count stay inside it.
    size_t count = 0;
};

// Works from the type alone and touches no object, so it also serves a pass without an instance.
// False means the field is neither form, and the caller then leaves it out.
bool ResolveManagedArrayField(int typeCode, MonoType* type, ArrayContext& context)
{
    if (typeCode == kTypeSZArray)
    {
        MonoClass* arrayClass = mono_class_from_mono_type(type);
        context.elementClass = arrayClass != nullptr ? mono_class_get_element_class(arrayClass) : nullptr;
        return context.elementClass != nullptr;
    }
    // A List`1 of the class library: its second declared field is the item array, the next int
    // instance field after it the count (one pass over the fields).
    MonoClass* listClass = typeCode == kTypeGenericInst ? mono_class_from_mono_type(type) : nullptr;
    if (listClass == nullptr || mono_class_get_image(listClass) != mono_get_corlib() ||
        std::strcmp(mono_class_get_name(listClass), "List`1") != 0)
        return false;
    void* iterator = nullptr;
    int index = 0;
    while (MonoClassField* field = mono_class_get_fields(listClass, &iterator))
    {
        // The index is raised before the test, so the first declared field is passed over. With
        // fields declared as a constant, the items, the size and a version, index 2 gives the
        // items and index 3 the count. The 0x10 bit marks a static field. The break keeps a later
        // int, such as the version, from replacing the count.
        if (++index == 2)
            context.itemsField = field;
        else if (index > 2 && (mono_field_get_flags(field) & 0x10) == 0 &&
                 mono_type_get_type(mono_field_get_type(field)) == kTypeI4)
        {
            context.countField = field;
            break;
        }
    }
    if (context.itemsField == nullptr || context.countField == nullptr)
        return false;
    // Set only once both fields are known: TransferArrayImpl takes a non-null listClass to mean a
    // list whose itemsField and countField can be used.
    context.listClass = listClass;
    // The element class comes from the item array's own type: for a List<int> that field is an
    // int[], so the element class is Int32.
    MonoClass* itemsClass = mono_class_from_mono_type(mono_field_get_type(context.itemsField));
    context.elementClass = itemsClass != nullptr ? mono_class_get_element_class(itemsClass) : nullptr;
    return context.elementClass != nullptr;
}

// Needs context.list. The value is the raw field and is not checked against the item array, so
// callers must allow for a negative or too large count.
int32_t GetListCount(const ArrayContext& context)
{
    int32_t count = 0;
    mono_field_get_value(ToMono(context.list), context.countField, &count);
    return count;
}

// The array goes into its field, and a list's count becomes `count`.
void StoreArray(ArrayContext& context, ScriptingArrayPtr array, size_t count)
{
    // Without an instance there is nowhere to store. The reads have still consumed their elements
    // by then or go on to do so, so the stream position does not depend on the instance.
    if (context.arrayHolder == nullptr)
        return;
    SetReferenceField(context.arrayHolder, context.arrayField, AsScriptingObject(array));
    context.array = array;
    if (context.list != nullptr)
    {
        int32_t value = (int32_t)count;
        // For a value-type field Mono takes the address of the value, hence the local int32_t; a
        // size_t passed here would have the wrong width.
        mono_field_set_value(ToMono(context.list), context.countField, &value);
    }
    context.count = count;
}

void* ElementAddress(ScriptingArrayPtr array, size_t index, size_t size)
{
    return GetScriptingArrayElementAddress(array, index, size);
}

// For element classes that are reference types. A null slot is filled in the managed array itself,
// so a write or remap that calls this also changes the live array, and a later call for the same
// slot returns the same object.
ScriptingObjectPtr GetOrCreateElement(ScriptingArrayPtr array, size_t index, MonoClass* elementClass)
{
    ScriptingObjectPtr element = GetScriptingArrayElement(array, index);
    if (element == nullptr)
    {
        element = NewObjectWithConstructor(elementClass);
        SetScriptingArrayElement(array, index, element);
    }
    return element;
}

// ---- Type tree ----------------------------------------------------------------------------------

void DescribeArray(const ManagedObjectTransferInfo& info, ElementKind kind, const ArrayContext& context,
                   const char* name, TypeTreeTransfer& transfer)
{
    // The tree describes one sample element, whatever the array holds, so the nested fields are
    // walked with a null instance. The nodes must follow what WriteArray puts in the stream: the
    // count, then the fields of each element with no alignment after the array.
    if (kind == kElementNested)
    {
        transfer.BeginNode(name, mono_class_get_name(context.elementClass), nullptr, kManagedFieldMetaFlags);
        transfer.BeginArrayNode("Array", "Array", nullptr, kNoTransferFlags);
        transfer.BeginNode("data", "Generic Mono", nullptr, kNoTransferFlags);
        TransferManagedFields(NestedInfo(info, nullptr, context.elementClass), transfer);
        transfer.EndNode();
        transfer.EndArrayNode();
        transfer.EndNode();
        return;
    }

    // Bool fields differ from the other byte kinds only in this extra flag; their stream bytes are
    // laid out in the same way.
    transfer.BeginNode(name, "vector", nullptr, kind == kElementBool ? kManagedFieldMetaFlags | 0x100 : kManagedFieldMetaFlags);
    transfer.BeginArrayNode("Array", "Array", nullptr, kNoTransferFlags);
    if (kind == kElementReference)
    {
        ManagedPPtrTypeName typeName;
        MakeManagedPPtrTypeName(typeName, context.elementClass);
        int32_t instanceID = 0;
        transfer.BeginNode("data", typeName.c_str(), nullptr, kNoTransferFlags);
        transfer.TransferPPtr(instanceID);
        transfer.EndNode();
    }
    else if (kind == kElementString)
    {
        EngineString element;
        transfer.Transfer(element, "data");
    }
    else if (kind == kElementRectOffset)
    {
        RectOffset element;
        transfer.Transfer(element, "data");
    }
    else if (kind == kElementGUIStyle)
    {
        GUIStyle element;
        transfer.Transfer(element, "data");
    }
    else
    {
        WithPlainType(kind, [&](auto tag) {
            typename decltype(tag)::Type element{};
            transfer.Transfer(element, "data");
        });
    }
    transfer.EndArrayNode();
    // Mirrors the Align that WriteArray and ReadArray do once after the last byte element, not
    // after each one. All three places must change together.
    if (IsByteKind(kind))
        transfer.Align();
    transfer.EndNode();
}

// ---- Write --------------------------------------------------------------------------------------

void WriteArray(const ManagedObjectTransferInfo& info, ElementKind kind, const ArrayContext& context,
                BinaryWriteTransfer& transfer)
{
    BlockWriteCursor& cursor = transfer.GetCursor();
    const size_t count = context.count;
    // A null array has a count of 0 and is written as an empty one. It therefore reads back as an
    // array of length 0, not as null.
    cursor.WriteSInt32((int32_t)count);
    switch (kind)
    {
    // Matrices have a plain size but go through Transfer one at a time, and ReadArray does the
    // same. The two sides must stay paired, as the element's stream form is then whatever Transfer
    // makes it.
    case kElementMatrix:
        for (size_t i = 0; i < count; ++i)
        {
            Matrix4x4f matrix;
            std::memcpy(static_cast<void*>(&matrix), ElementAddress(context.array, i, sizeof(matrix)), sizeof(matrix));
            transfer.Transfer(matrix, "data");
        }
        break;
    case kElementString:
        for (size_t i = 0; i < count; ++i)
        {
            EngineString text = ScriptingStringToEngineString(AsScriptingString(GetScriptingArrayElement(context.array, i)));
            transfer.Transfer(text, "data");
        }
        break;
    case kElementRectOffset:
        for (size_t i = 0; i < count; ++i)
        {
            RectOffset* native = GetRectOffsetField(GetScriptingArrayElement(context.array, i));
            // The count is already in the stream, so an element without a native value still has
            // to fill its place: a default RectOffset is written. The GUIStyle case below does the
            // same with a default style.
            RectOffset value = native != nullptr ? *native : RectOffset();
            transfer.Transfer(value, "data");
        }
        break;
    case kElementGUIStyle:
        for (size_t i = 0; i < count; ++i)
        {
            GUIStyle* native = GetGUIStyleField(GetScriptingArrayElement(context.array, i));
            if (native != nullptr)
            {
                transfer.Transfer(*native, "data");
            }
            else
            {
                GUIStyle style;
                transfer.Transfer(style, "data");
            }
        }
        break;
    case kElementReference:
        for (size_t i = 0; i < count; ++i)
        {
            int32_t instanceID = GetScriptingObjectInstanceID(GetScriptingArrayElement(context.array, i));
            transfer.TransferPPtr(instanceID);
        }
        break;
    case kElementNested:
        for (size_t i = 0; i < count; ++i)
        {
            // A null element is replaced by a newly constructed object before its fields are
            // written, and that object stays in the array afterwards.
            ScriptingObjectPtr element = GetOrCreateElement(context.array, i, context.elementClass);
            TransferManagedFields(NestedInfo(info, element, context.elementClass), transfer);
        }
        break;
    default:
    {
        // Plain data: one block straight from the managed array.
        const size_t size = PlainElementSize(kind);
        // With a count of 0 the array may be null, so no element address is asked for. Three ints
        // give a block of 12 bytes after the count.
        if (count != 0)
            cursor.Write(ElementAddress(context.array, 0, size), count * size);
        // Runs for an empty array too, as it does in ReadArray, so both sides end at the same
        // stream position.
        if (IsByteKind(kind))
            transfer.Align();
        break;
    }
    }
}

// ---- Read ---------------------------------------------------------------------------------------

void ReadNestedArray(const ManagedObjectTransferInfo& info, ArrayContext& context, BinaryReadTransfer& transfer)
{
    const int32_t read = ReadElementCount(transfer, 1);
    // A negative count leaves the existing array and its elements as they are, whereas ReadArray
    // turns it into an empty array.
    if (read < 0)
        return;
    const size_t count = (size_t)read;
    ScriptingArrayPtr array = context.array;
    const size_t length = array != nullptr ? GetScriptingArraySize(array) : 0;
    bool replace;
    // A list keeps its item array when the array is long enough and the list does not shrink. With
    // 8 slots and a count of 5, reading 6 keeps the array and reuses the first five objects;
    // reading 3 makes a new array of 3, so no old elements linger behind the count. A negative
    // list count becomes huge in the cast and also forces a new array.
    if (context.list != nullptr)
        replace = array == nullptr || length < count || (size_t)GetListCount(context) > count;
    else
        replace = array == nullptr || length != count;
    if (replace)
        array = CreateScriptingArray(context.elementClass, count);
    // Stored before the elements are read, so the nested fields are read into objects already
    // placed in the holder's array. After a replacement the slots are null, and GetOrCreateElement
    // builds each object afresh.
    StoreArray(context, array, count);
    for (size_t i = 0; i < count; ++i)
    {
        ScriptingObjectPtr element = GetOrCreateElement(array, i, context.elementClass);
        TransferManagedFields(NestedInfo(info, element, context.elementClass), transfer);
    }
}

void ReadArray(const ManagedObjectTransferInfo& info, ElementKind kind, ArrayContext& context,
               BinaryReadTransfer& transfer)
{
    if (kind == kElementNested)
    {
        ReadNestedArray(info, context, transfer);
        return;
    }

    const CommonScriptingClasses& common = *info.commonClasses;
    const bool threaded = (transfer.GetOptions() & kThreadedLoadTransfer) != 0;
    // The fewest stream bytes one element can take, handed to ReadElementCount with the count.
    // Plain kinds have a fixed size; the others need a lower bound of their own, since
    // PlainElementSize gives 0 for them.
    size_t minBytes = PlainElementSize(kind);
    if (kind == kElementString)
        minBytes = 4;
    else if (kind == kElementRectOffset)
        minBytes = RectOffset::kMinByteSize;
    else if (kind == kElementGUIStyle)
        minBytes = GUIStyle::kMinByteSize;
    else if (kind == kElementReference)
        minBytes = 8;
    const int32_t read = ReadElementCount(transfer, minBytes);
    // A resource-image reference leaves the managed side with no elements.
    const size_t count = read > 0 ? (size_t)read : 0;

    // A new array is made even when the old one has the right length, so code that still holds the
    // old array does not see the elements change.
    ScriptingArrayPtr array = CreateScriptingArray(context.elementClass, count);
    switch (kind)
    {
    case kElementMatrix:
        for (size_t i = 0; i < count; ++i)
        {
            Matrix4x4f matrix;
            transfer.Transfer(matrix, "data");
            std::memcpy(ElementAddress(array, i, sizeof(matrix)), static_cast<const void*>(&matrix), sizeof(matrix));
        }
        break;
    case kElementString:
        for (size_t i = 0; i < count; ++i)
        {
            EngineString text;
            transfer.Transfer(text, "data");
            SetScriptingArrayElement(array, i, AsScriptingObject(CreateScriptingStringWithLength(text.data(), text.size())));
        }
        break;
    case kElementRectOffset:
        for (size_t i = 0; i < count; ++i)
        {
            RectOffset value;
            transfer.Transfer(value, "data");
            ScriptingObjectPtr element = NewObjectWithConstructor(common.rectOffset);
            // The value has been taken from the stream by now, so if the new object has no native
            // part the value is dropped and the next element still starts at the right place.
            if (RectOffset* native = GetRectOffsetField(element))
                *native = value;
            SetScriptingArrayElement(array, i, element);
        }
        break;
    case kElementGUIStyle:
        for (size_t i = 0; i < count; ++i)
        {
            GUIStyle value;
            transfer.Transfer(value, "data");
            ScriptingObjectPtr element = NewObjectWithConstructor(common.guiStyle);
            if (GUIStyle* native = GetGUIStyleField(element))
                GUIStyle::Assign(*native, value);
            SetScriptingArrayElement(array, i, element);
        }
        break;
    case kElementReference:
        for (size_t i = 0; i < count; ++i)
        {
            int32_t instanceID = 0;
            transfer.TransferPPtr(instanceID);
            // The slot takes the managed object that ReferenceOfClass gives for the ID, asked for
            // by the array's element class.
            SetScriptingArrayElement(array, i, ReferenceOfClass(instanceID, threaded, context.elementClass));
        }
        break;
    default:
    {
        // Plain data: one block straight into the new managed array.
        const size_t size = PlainElementSize(kind);
        if (count != 0)
            transfer.ReadBytes(ElementAddress(array, 0, size), count * size);
        if (IsByteKind(kind))
            transfer.Align();
        break;
    }
    }
    // The field keeps its old array until all elements are in. A list ends with its count equal to
    // the array's length, with no spare slots.
    StoreArray(context, array, count);
}

// ---- Remap --------------------------------------------------------------------------------------

void RemapArray(const ManagedObjectTransferInfo& info, ElementKind kind, ArrayContext& context,
                PPtrRemapTransfer& transfer)
{
    // Numbers, strings and engine structs hold no object references, so there is nothing to remap
    // in them. RectOffset has none either, but it is let through so that its null slots get
    // filled.
    if (kind != kElementRectOffset && kind != kElementGUIStyle && kind != kElementReference && kind != kElementNested)
        return;
    // A remap has no stream to keep in step, so without an instance it can stop here. This also
    // comes before PushMetaFlag, which both later exits must balance with a pop.
    if (context.arrayHolder == nullptr)
        return;

    const bool threaded = (transfer.GetOptions() & kThreadedLoadTransfer) != 0;
    transfer.PushMetaFlag(kManagedFieldMetaFlags);
    if (kind == kElementNested)
    {
        for (size_t i = 0; i < context.count; ++i)
        {
            ScriptingObjectPtr element = GetOrCreateElement(context.array, i, context.elementClass);
            TransferManagedFields(NestedInfo(info, element, context.elementClass), transfer);
        }
        transfer.PopMetaFlag();
        return;
    }

    ScriptingArrayPtr array = context.array;
    // A null array of these kinds becomes an empty one, stored by StoreArray at the end. The
    // nested case above has returned by then and leaves a null array null.
    if (array == nullptr)
        array = CreateScriptingArray(context.elementClass, 0);
    for (size_t i = 0; i < context.count; ++i)
    {
        if (kind == kElementReference)
        {
            int32_t instanceID = GetScriptingObjectInstanceID(GetScriptingArrayElement(array, i));
            // TransferPPtr may change the ID in the local variable, so the slot is set again from
            // the result.
            transfer.TransferPPtr(instanceID);
            SetScriptingArrayElement(array, i, ReferenceOfClass(instanceID, threaded, context.elementClass));
        }
        else if (kind == kElementGUIStyle)
        {
            ScriptingObjectPtr element = GetOrCreateElement(array, i, context.elementClass);
            if (GUIStyle* native = GetGUIStyleField(element))
            {
                // The transfer works on a copy, which is assigned back to the live style once all
                // of it has been visited.
                GUIStyle temporary;
                GUIStyle::Assign(temporary, *native);
                temporary.Transfer(transfer);
                GUIStyle::Assign(*native, temporary);
            }
        }
        else
        {
            GetOrCreateElement(array, i, context.elementClass);
        }
    }
    transfer.PopMetaFlag();
    StoreArray(context, array, context.count);
}

// The common path of all passes: find the element class, classify it, locate the array and its
// count, run the pass, then put the list back. The early returns come before any managed object is
// created or changed, so a field that is left out keeps its value.
template <class T>
void TransferArrayImpl(const ManagedObjectTransferInfo& info, MonoClassField* field, MonoType* type, int typeCode,
                       const char* name, T& transfer)
{
    ArrayContext context;
    if (!ResolveManagedArrayField(typeCode, type, context))
        return;
    const ElementKind kind = ClassifyElement(context.elementClass, info);
    if (kind == kElementSkip)
        return;
    if (kind == kElementBadEnum)
    {
        LogUnsupportedEnum(mono_class_get_type(context.elementClass), info.klass, name);
        return;
    }

    ScriptingObjectPtr holder = info.instance;
    if (context.listClass != nullptr)
    {
        if (holder != nullptr)
        {
            context.list = GetReferenceField(holder, field);
            // A null list is replaced by a constructed one in any pass that has an instance, and
            // the last step stores it in the holder. Even a write therefore turns a null List<T>
            // into an empty list, while a null plain array stays null there.
            if (context.list == nullptr)
                context.list = NewObjectWithConstructor(context.listClass);
            context.arrayHolder = context.list;
            context.arrayField = context.itemsField;
        }
    }
    else
    {
        context.arrayHolder = holder;
        context.arrayField = field;
    }

    if (context.arrayHolder != nullptr)
    {
        context.array = AsScriptingArray(GetReferenceField(context.arrayHolder, context.arrayField));
        if (context.array != nullptr)
        {
            const size_t length = GetScriptingArraySize(context.array);
            size_t count = length;
            if (context.list != nullptr)
            {
                // A count beyond the item array would read past it: keep to the array.
                const int32_t listCount = GetListCount(context);
                // A list count of 3 over 8 slots gives 3, a count of 10 over 4 slots gives 4, and
                // -1 gives 0.
                count = listCount < 0 ? 0 : (size_t)listCount < length ? (size_t)listCount : length;
            }
            context.count = count;
        }
    }

    // The choice is made at compile time because each function accepts just one transfer type;
    // with a plain if, the calls for the other passes would not compile. The remap is the fallback
    // for a transfer with none of the three flags set.
    if constexpr (T::kIsTypeTree)
        DescribeArray(info, kind, context, name, transfer);
    else if constexpr (T::kIsWriting)
        WriteArray(info, kind, context, transfer);
    else if constexpr (T::kIsReading)
        ReadArray(info, kind, context, transfer);
    else
        RemapArray(info, kind, context, transfer);

    // A list is set only when there is a holder, so holder is not null here. For a list that was
    // already in the field this stores the same reference again.
    if (context.list != nullptr)
        SetReferenceField(holder, field, context.list);
}
}  // namespace

namespace managed_transfer
{
// These overloads are the way into the template from other files: the transfer's type selects the
// overload and with it the pass, and the template is instantiated here for these four types. A new
// transfer type needs its own overload.
void TransferManagedArrayField(const ManagedObjectTransferInfo& info, MonoClassField* field, MonoType* type,
                               int typeCode, const char* name, TypeTreeTransfer& transfer)
{
    TransferArrayImpl(info, field, type, typeCode, name, transfer);
}
void TransferManagedArrayField(const ManagedObjectTransferInfo& info, MonoClassField* field, MonoType* type,
                               int typeCode, const char* name, BinaryWriteTransfer& transfer)
{
    TransferArrayImpl(info, field, type, typeCode, name, transfer);
}
void TransferManagedArrayField(const ManagedObjectTransferInfo& info, MonoClassField* field, MonoType* type,
                               int typeCode, const char* name, BinaryReadTransfer& transfer)
{
    TransferArrayImpl(info, field, type, typeCode, name, transfer);
}
void TransferManagedArrayField(const ManagedObjectTransferInfo& info, MonoClassField* field, MonoType* type,
                               int typeCode, const char* name, PPtrRemapTransfer& transfer)
{
    TransferArrayImpl(info, field, type, typeCode, name, transfer);
}
}  // namespace managed_transfer
