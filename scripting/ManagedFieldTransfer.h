#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/EngineString.h"
#include "scripting/ScriptingTypes.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class GUIStyle;
class PPtrRemapTransfer;
class TypeTreeTransfer;
struct CommonScriptingClasses;
struct RectOffset;

// The serialized fields of a managed object (a script behaviour's script instance, and the
// objects, arrays and lists nested in it), walked with the visitor of one pass. The runtime is
// asked for the class and its fields on every pass; nothing is cached between passes.
//
// Which fields: the class's own declared fields in declaration order, after those of its bases up
// to (not including) MonoBehaviour or ScriptableObject. Static, init-only and NotSerialized
// fields are skipped; a non-public field takes part only when its class carries
// SerializePrivateVariables or the field carries SerializeField.
//
// Kinds and their forms (type-tree node; bytes, little-endian; every field node has meta flags
// 0x800):
//   bool "UInt8" (0x900), byte "UInt8": 1 byte, then aligned to 4 · int "int" · float "float"
//   · double "double" (8 bytes, not aligned) · string "string" (SInt32 length, UTF-8, aligned; null
//   as "") · Vector2/3/4 "Vector2f"/"Vector3f"/"Vector4f" · Rect "Rectf" · Quaternion
//   "Quaternionf" · Matrix4x4 "Matrix4x4f" (e00 e01 ... e33) · Bounds "AABB" · Color "ColorRGBA"
//   (4 floats) · Color32 "ColorRGBA" (one UInt32) · LayerMask "BitField" · enums over byte or int as
//   byte or int · engine-object references "PPtr<$ClassName>" (two SInt32) · RectOffset and
//   GUIStyle (GUIStyleSerialization.h) · AnimationCurve "AnimationCurve" and Gradient "GradientNEW"
//   (the native curve and gradient, detail/CurveGradientTransfer.h) · nested serializable classes of the loaded script
//   assemblies, typed with their simple name, down to depth 8 · arrays and List<T> of these
//   (count, then the elements; see TransferManagedArrayField).
// Everything else (char, short, long, unsigned ints, object, delegates, other structs and
// generic instances, a field of the class being walked) has no node and no bytes in any pass, so
// written and read forms stay in step. A value-type field whose managed size differs from its
// engine form is left out the same way.
//
// An enum field over any other underlying type logs
//   "Unsupported enum type '<type>' used for field '<field>' in class '<class>'"
// as an error each time a pass meets it, and has no node and no bytes.
//
// Every pass (the type-tree and write passes included) fills null fields of nested serializable
// classes, RectOffset, GUIStyle, AnimationCurve and Gradient, and null lists, with new objects whose parameterless
// constructor has run. The read pass replaces strings, references and arrays by what the stream
// holds; a reference that cannot be resolved, or whose object is not of the field's class,
// becomes null. The read walk, and a remap walk that writes back, end a GUIStyle level with the
// managed GUIStyle.Apply().
//
// The read pass may run on the loading thread (option kThreadedLoadTransfer), which must be
// attached to the runtime; references then resolve through the instance-ID map under its lock or
// through threaded loading. Everything else runs on the main thread. The walk takes no lock.

// What one level of the walk works on.
struct ManagedObjectTransferInfo
{
    // The object whose fields move; null while only a type description is built (elements of
    // arrays and lists).
    ScriptingObjectPtr instance = nullptr;
    // The class whose own declared fields are walked at this level.
    ScriptingClassPtr klass = nullptr;
    // The class carries SerializePrivateVariables.
    bool privateFields = false;
    const CommonScriptingClasses* commonClasses = nullptr;
    // 0 for the script instance, one more per nested object.
    int depth = 0;
};

// The entry points, one per pass: the fields of `instance` (of class `klass`) at depth 0. Without
// a scripting manager, or with a null class, nothing happens. The type-tree pass adds the field
// nodes under the visitor's current node (the caller opens and closes "Base").
void TransferManagedObject(ScriptingObjectPtr instance, ScriptingClassPtr klass, TypeTreeTransfer& transfer);
void TransferManagedObject(ScriptingObjectPtr instance, ScriptingClassPtr klass, BinaryWriteTransfer& transfer);
void TransferManagedObject(ScriptingObjectPtr instance, ScriptingClassPtr klass, BinaryReadTransfer& transfer);
void TransferManagedObject(ScriptingObjectPtr instance, ScriptingClassPtr klass, PPtrRemapTransfer& transfer);

// The field walk of one level (base classes first); the entry points call it at depth 0.
void TransferManagedFields(const ManagedObjectTransferInfo& info, TypeTreeTransfer& transfer);
void TransferManagedFields(const ManagedObjectTransferInfo& info, BinaryWriteTransfer& transfer);
void TransferManagedFields(const ManagedObjectTransferInfo& info, BinaryReadTransfer& transfer);
void TransferManagedFields(const ManagedObjectTransferInfo& info, PPtrRemapTransfer& transfer);

// Serializable flag set; not abstract, an interface or a generic parameter; not of the class
// library's core image; of an assembly the MonoManager has loaded.
bool IsSerializableManagedClass(ScriptingClassPtr klass);
bool HasSerializePrivateVariables(ScriptingClassPtr klass);
bool HasSerializeField(ScriptingClassPtr klass, ScriptingFieldPtr field);

// The managed object for a field of a class with a native record (RectOffset, GUIStyle, nested
// classes): the field's object, or, when it is null, a new one with its constructor run, stored
// into the field. Null without a holder.
ScriptingObjectPtr GetOrCreateManagedFieldObject(ScriptingObjectPtr holder, ScriptingFieldPtr field,
                                                 ScriptingClassPtr klass);
// The native record the managed object's first field points to; null for null.
RectOffset* GetRectOffsetField(ScriptingObjectPtr object);
GUIStyle* GetGUIStyleField(ScriptingObjectPtr object);

// The type name of a reference to an object of the class: "PPtr<$" + simple name + ">". Built in
// a 128-byte buffer without allocation; longer names spill into a growable string.
class ManagedPPtrTypeName
{
public:
    const char* c_str() const { return m_Spilled.empty() ? m_Buffer : m_Spilled.c_str(); }

private:
    friend void MakeManagedPPtrTypeName(ManagedPPtrTypeName& out, ScriptingClassPtr klass);
    char m_Buffer[128];
    EngineString m_Spilled;
};
void MakeManagedPPtrTypeName(ManagedPPtrTypeName& out, ScriptingClassPtr klass);

// The managed wrapper of the object with the instance ID, loaded on demand (threadedLoad: through
// the instance-ID map under its lock, then threaded loading); null for 0 and for an object that
// cannot be found.
ScriptingObjectPtr ScriptingWrapperForReference(int32_t instanceID, bool threadedLoad);

// Calls GUIStyle.Apply() on the instance when the level's class is QuarnEngine.GUIStyle.
void CallGUIStyleApply(const ManagedObjectTransferInfo& info);
