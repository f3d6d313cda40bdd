#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "animation/ClipCurves.h"
#include "foundation/DynamicArray.h"

namespace Quarn
{
class GameObject;
}  // namespace Quarn
using Quarn::GameObject;
class Transform;
class Object;

// Value types a resolved binding reports (an object reference reports the referenced class ID).
constexpr int32_t kBindValueBool = 100001;
constexpr int32_t kBindValueFloat = 100002;

// Kinds of a bound target; 20-24 are the custom binding types.
enum BoundTargetKind : int32_t
{
    kBoundUnbound = 0,
    kBoundFloat = 5,
    kBoundBool = 6,
    kBoundGameObjectActive = 7,
    kFirstCustomBindingType = 20,
};

// Custom binding types are small numbers below this; data asking for more stays unbound.
constexpr int kCustomBindingTypeCount = 25;
// Native class tables are indexed by class ID below this; larger IDs from data stay unbound.
constexpr int kBindableClassIDCount = 235;

class IAnimationBinding;

// What one generic binding resolves to. Binding code starts each target as all zero.
struct BoundTarget
{
    void* targetPtr = nullptr;
    int32_t kind = kBoundUnbound;
    IAnimationBinding* binding = nullptr;
    Object* targetObject = nullptr;
};

// A custom way of reading and writing an animated value; the instances are start-up singletons.
class IAnimationBinding
{
public:
    virtual float ReadFloat(const BoundTarget& target) const = 0;
    virtual void WriteFloat(const BoundTarget& target, float value) const = 0;
    virtual void WriteReference(const BoundTarget& target, int32_t instanceID) const = 0;
    virtual int32_t ReadReference(const BoundTarget& target) const = 0;
    virtual bool ParseAttribute(const std::string& attribute, bool isReference, GenericBinding& binding) const = 0;
    // The value type, or -1 when the target object cannot take this binding.
    virtual int32_t Bind(Object& targetObject, const GenericBinding& binding, BoundTarget& target) const = 0;
    virtual std::string PropertyPathToAttribute(Object& targetObject, const std::string& path) const { return {}; }
    virtual std::string AttributeToPropertyPath(Object& targetObject, const BoundTarget& target) const { return {}; }
};

struct FieldBindingEntry
{
    uint32_t hash;
    int32_t offset;
    int32_t kind;
};

// Header of one allocation that holds the entries behind it, sorted by hash (unsigned, ascending).
struct FieldBindingTable
{
    const void* scriptClass;
    int32_t classID;
    int32_t count;
    FieldBindingEntry* entries;
};

// A behaviour found for a script binding: the behaviour, its managed instance (null when it has
// none), the managed class and that class's instance size.
struct ScriptBindingTarget
{
    Object* behaviour = nullptr;
    void* instance = nullptr;
    const void* scriptClass = nullptr;
    size_t instanceSize = 0;
};

// The scripting host finds behaviours by script class; the cache sits below it, so the finder is
// installed at start. Without it script bindings stay unbound.
typedef ScriptBindingTarget (*FindScriptBindingTargetFunction)(GameObject& gameObject, Object* script);
void SetFindScriptBindingTarget(FindScriptBindingTargetFunction function);

class GenericAnimationBindingCache
{
public:
    GenericAnimationBindingCache();
    ~GenericAnimationBindingCache();

    // The type must be below kCustomBindingTypeCount.
    void RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding);

    // Asks the bindings registered for the class (or a base of it), in registration order, to
    // take the attribute; the first that does fills the binding's attribute and custom type.
    // False when none does (the binding is unchanged).
    bool CustomBindingFromAttribute(int classID, const std::string& attribute, bool isReference,
                                    GenericBinding& binding) const;

    int32_t BindGeneric(const GenericBinding& binding, Transform& transform, BoundTarget& target);
    int32_t BindCustom(const GenericBinding& binding, Transform& transform, BoundTarget& target);
    int32_t BindScriptField(const GenericBinding& binding, Transform& transform, BoundTarget& target);
    int32_t BindNativeField(const GenericBinding& binding, Transform& transform, BoundTarget& target);

    void ClearScriptTables();

    uint32_t GetIsActiveHash() const { return m_IsActiveHash; }
    int GetScriptTableCount() const { return (int)m_ScriptTables.size(); }
    const FieldBindingTable* GetNativeTable(int classID) const;

private:
    dynamic_array<int32_t> m_Registrations;
    dynamic_array<IAnimationBinding*> m_CustomBindings;
    dynamic_array<FieldBindingTable*> m_NativeTables;
    dynamic_array<FieldBindingTable*> m_ScriptTables;
    uint32_t m_IsActiveHash;
};

// Null before engine start-up and after shutdown.
GenericAnimationBindingCache* GetGenericAnimationBindingCache();

// Builds the sorted field table of a native object (scriptClass null) or of a behaviour's managed
// instance (instance and instanceSize given); free with FreeFieldBindingTable.
FieldBindingTable* BuildFieldBindingTable(Object& object, const void* scriptClass, const void* instance,
                                          size_t instanceSize);
void FreeFieldBindingTable(FieldBindingTable* table);
int32_t FindFieldBinding(const FieldBindingTable& table, const GenericBinding& binding, void* base, Object* targetObject,
                         BoundTarget& target);

void SetBoundFloat(const BoundTarget& target, float value);
float GetBoundFloat(const BoundTarget& target);
void SetBoundReference(const BoundTarget& target, int32_t instanceID);
int32_t GetBoundReference(const BoundTarget& target);

// Writes one frame: target i takes value i; kind-0 targets are skipped. Field writes tell their
// object once per consecutive run of targets on it (OnAfterLoad, default mode). A write other than
// a field's (a custom binding's, a game object's active state) may run scripts (OnEnable,
// OnDisable): when one released any scene bindings (the array written may be among them) the
// write ends there and returns false, and an object whose fields were written is told only while
// it still exists.
bool ApplyFloatValues(const BoundTarget* targets, int count, const float* values);
// Called when scene value bindings are released; ApplyFloatValues watches it across its writes.
void NoteSceneBindingsReleased();
void ApplyReferenceValues(const BoundTarget* targets, int count, const int32_t* values);
