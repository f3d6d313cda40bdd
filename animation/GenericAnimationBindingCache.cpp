/*
 * Resolves animation bindings, given as class ID, attribute hash and custom type, to BoundTarget
 * records, then reads and writes values through them. BindGeneric chooses between the active flag,
 * registered custom bindings, script fields and native fields. The field paths use sorted tables
 * of hashed names and offsets, built on first use and kept per native class or script class.
 * ApplyFloatValues and ApplyReferenceValues later write through the resolved targets without any
 * name lookup. The cache exists only between its start and stop callbacks.
 */
#include "animation/GenericAnimationBindingCache.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "animation/NameHash.h"
#include "animation/RendererAnimationBindings.h"
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "core/LiveObject.h"
#include "core/Object.h"
#include "core/Transform.h"
#include "core/serialize/TypeTree.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "foundation/CallbackArray.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/RuntimeCallbacks.h"

namespace
{
GenericAnimationBindingCache* g_Cache = nullptr;
// While this is null no script behaviour can be found, so MonoBehaviour bindings stay unbound.
FindScriptBindingTargetFunction g_FindScriptTarget = nullptr;

// Fields flagged so must never be animated (the animator's own root-motion switch, for one).
constexpr uint32_t kMetaFlagNotAnimatable = kMetaFlagDontAnimate;
constexpr uint32_t kMetaFlagByteIsBool = kMetaFlagCheckBox;

// Values within 0.001 of zero count as false, so rounding noise does not switch a bool on. An
// interpolated 0.5 is already true, and so is -1.
bool IsWrittenTrue(float value) { return value > 0.001f || value < -0.001f; }

void ClearScriptTablesCallback()
{
    if (g_Cache != nullptr)
        g_Cache->ClearScriptTables();
}

// The cache is set before the callback and the renderer bindings are registered, so both find it
// in place.
void StartBindingCache()
{
    BuildNameHashTable();
    g_Cache = new (QUARN_MALLOC(kMemAnimation, sizeof(GenericAnimationBindingCache))) GenericAnimationBindingCache();
    GetGlobalCallbacks()[kGlobalCallbacksAnimationBindings].Register(&ClearScriptTablesCallback);
    RegisterRendererAnimationBindings();
}

// The callback is unregistered before the cache goes away. The cache was built by placement new,
// so it needs an explicit destructor call before its memory is freed.
void StopBindingCache()
{
    GetGlobalCallbacks()[kGlobalCallbacksAnimationBindings].Unregister(&ClearScriptTablesCallback);
    UnregisterRendererAnimationBindings();
    if (g_Cache == nullptr)
        return;
    g_Cache->~GenericAnimationBindingCache();
    QUARN_FREE(kMemAnimation, g_Cache);
    g_Cache = nullptr;
}

// The variable exists for its initialiser, which registers the start and stop functions during
// static initialisation.
const int s_BindingCacheCallbacks = RegisterRuntimeCallbacks(0, &StartBindingCache, &StopBindingCache, 0);

// Gathers the bindable fields below one node; `parentState` is the uncomplemented CRC state of the
// dotted path so far (the initial state at the top level).
void CollectBindableFields(const TypeTree& node, uint32_t parentState, const char* base, size_t instanceSize,
                           bool managed, dynamic_array<FieldBindingEntry>& out)
{
    const uint32_t* table = GetNameHashTable().entries;
    uint32_t state = parentState;
    // One table-driven CRC step per byte. Carrying the raw state down the tree hashes each dotted
    // path without building strings: a child b of a only adds '.' and 'b' to the state left by a.
    auto feed = [&](unsigned char byte) { state = table[(state ^ byte) & 0xFF] ^ (state >> 8); };
    if (parentState != kNameHashInitialState)
        feed('.');
    for (const char* c = node.m_Name.c_str(); *c != 0; ++c)
        feed(static_cast<unsigned char>(*c));

    // -1 means the field has no usable address. Managed fields get their offset by subtracting the
    // instance base, and an address outside the instance is rejected; native nodes already carry
    // an offset.
    int32_t offset = -1;
    if (managed)
    {
        if (node.m_DataAddress != nullptr)
        {
            const ptrdiff_t delta = static_cast<const char*>(node.m_DataAddress) - base;
            if (delta >= 0 && static_cast<size_t>(delta) < instanceSize)
                offset = static_cast<int32_t>(delta);
        }
    }
    else
        offset = node.m_ByteOffset;

    // A flagged node adds no entry itself, but its children are still visited below.
    if (offset != -1 && (node.m_MetaFlag & kMetaFlagNotAnimatable) == 0)
    {
        int32_t kind = kBoundUnbound;
        if (node.m_Type == "float")
            kind = kBoundFloat;
        else if (node.m_Type == "bool" || (node.m_Type == "UInt8" && (node.m_MetaFlag & kMetaFlagByteIsBool) != 0))
            kind = kBoundBool;
        // The entry stores the complemented, finished hash, while the children go on from the
        // uncomplemented state.
        if (kind != kBoundUnbound)
            out.push_back(FieldBindingEntry{~state, offset, kind});
    }
    for (const TypeTree& child : node.m_Children)
        CollectBindableFields(child, state, base, instanceSize, managed, out);
}
}  // namespace

void SetFindScriptBindingTarget(FindScriptBindingTargetFunction function) { g_FindScriptTarget = function; }

GenericAnimationBindingCache* GetGenericAnimationBindingCache() { return g_Cache; }

// Both arrays are filled with null up front, so a lookup needs only a range check and a null test.
// The hash table has to be built before HashName is called.
GenericAnimationBindingCache::GenericAnimationBindingCache()
    : m_Registrations(kMemDynamicArray)
    , m_CustomBindings(kMemDynamicArray)
    , m_NativeTables(kMemDynamicArray)
    , m_ScriptTables(kMemDynamicArray)
{
    BuildNameHashTable();
    m_CustomBindings.resize_initialized(kCustomBindingTypeCount, nullptr);
    m_NativeTables.resize_initialized(kBindableClassIDCount, nullptr);
    m_IsActiveHash = HashName("m_IsActive");
}

// Frees the field tables only. Custom bindings are held as plain pointers and remain the property
// of whoever registered them.
GenericAnimationBindingCache::~GenericAnimationBindingCache()
{
    for (FieldBindingTable* table : m_NativeTables)
        FreeFieldBindingTable(table);
    ClearScriptTables();
}

void GenericAnimationBindingCache::RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding)
{
    QUARN_ASSERT(customType >= 0 && customType < kCustomBindingTypeCount);
    if (customType < 0 || customType >= kCustomBindingTypeCount)
        return;
    // Registrations form a flat list of class and type pairs. Registering a type again adds a pair
    // but replaces the binding, so the classes registered earlier for that type also use the new
    // one.
    m_Registrations.push_back(classID);
    m_Registrations.push_back(customType);
    m_CustomBindings[customType] = binding;
}

// Tries the registrations in order, and the first parser that accepts the attribute wins. A
// registration also covers classes derived from its own.
bool GenericAnimationBindingCache::CustomBindingFromAttribute(int classID, const std::string& attribute, bool isReference,
                                                              GenericBinding& binding) const
{
    for (size_t i = 0; i + 1 < m_Registrations.size(); i += 2)
    {
        const int registeredClass = m_Registrations[i], type = m_Registrations[i + 1];
        IAnimationBinding* custom = m_CustomBindings[type];
        if (custom == nullptr || (classID != registeredClass && !IsDerivedFrom(classID, registeredClass)))
            continue;
        // The parser works on a copy, so a rejected attempt leaves the caller's binding unchanged.
        GenericBinding parsed = binding;
        if (!custom->ParseAttribute(attribute, isReference, parsed))
            continue;
        binding = parsed;
        binding.customType = (uint8_t)type;
        return true;
    }
    return false;
}

// Script tables are rebuilt on the next bind. Pointers returned earlier by BindScriptField's
// lookup point into script instances, not into these tables.
void GenericAnimationBindingCache::ClearScriptTables()
{
    for (FieldBindingTable* table : m_ScriptTables)
        FreeFieldBindingTable(table);
    m_ScriptTables.clear();
}

// Null also means that the class has not been bound yet, as this lookup does not build a table.
const FieldBindingTable* GenericAnimationBindingCache::GetNativeTable(int classID) const
{
    return classID >= 0 && classID < kBindableClassIDCount ? m_NativeTables[classID] : nullptr;
}

// Returns the value type, or -1 on failure. Some failures leave target untouched, so the caller
// must go by the return value. Animator bindings report a float and do not fill target either.
int32_t GenericAnimationBindingCache::BindGeneric(const GenericBinding& binding, Transform& transform, BoundTarget& target)
{
    if (binding.classID == kAnimatorClassID)
        return kBindValueFloat;
    if (binding.classID == kGameObjectClassID)
    {
        if (binding.attribute != m_IsActiveHash || binding.path == 0)
            return -1;
        target = BoundTarget{nullptr, kBoundGameObjectActive, nullptr, transform.GetGameObjectPtr()};
        return kBindValueBool;
    }
    // Tested before the script case, so a custom binding on a MonoBehaviour goes to BindCustom
    // instead of the field lookup.
    if (binding.customType != 0)
        return BindCustom(binding, transform, target);
    if (binding.classID == kMonoBehaviourClassID)
        return BindScriptField(binding, transform, target);
    return BindNativeField(binding, transform, target);
}

int32_t GenericAnimationBindingCache::BindCustom(const GenericBinding& binding, Transform& transform, BoundTarget& target)
{
    // Types come from data: anything outside the registry's range stays unbound.
    if (binding.customType >= kCustomBindingTypeCount || binding.classID >= kBindableClassIDCount)
        return -1;
    IAnimationBinding* custom = m_CustomBindings[binding.customType];
    if (custom == nullptr)
        return -1;
    GameObject& gameObject = transform.GetGameObject();
    Object* component = nullptr;
    if (binding.classID == kMonoBehaviourClassID)
    {
        if (g_FindScriptTarget != nullptr)
            component = g_FindScriptTarget(gameObject, binding.script.Dereference()).behaviour;
    }
    else
        component = FindComponentOfClass(gameObject, binding.classID);
    if (component == nullptr)
        return -1;
    // The custom type doubles as the target's kind, which sends reads and writes to the default
    // case of the switches below. Custom types must therefore differ from the built-in kinds. The
    // caller's target is written only once Bind succeeds.
    BoundTarget prepared{nullptr, binding.customType, custom, component};
    const int32_t type = custom->Bind(*component, binding, prepared);
    if (type == -1)
        return -1;
    target = prepared;
    return type;
}

int32_t GenericAnimationBindingCache::BindScriptField(const GenericBinding& binding, Transform& transform,
                                                      BoundTarget& target)
{
    Object* script = binding.script.Dereference();
    // A reference to some other kind of object is treated as no script at all.
    if (script != nullptr && script->GetClassID() != kMonoScriptClassID)
        script = nullptr;
    const ScriptBindingTarget found =
        g_FindScriptTarget != nullptr ? g_FindScriptTarget(transform.GetGameObject(), script) : ScriptBindingTarget();
    if (found.behaviour == nullptr || found.instance == nullptr)
    {
        target.kind = kBoundUnbound;
        return -1;
    }
    FieldBindingTable* table = nullptr;
    // Tables are matched by script class, so behaviours of the same class share one; the offsets
    // are applied to the instance found for this binding.
    for (FieldBindingTable* candidate : m_ScriptTables)
        if (candidate->scriptClass == found.scriptClass)
        {
            table = candidate;
            break;
        }
    if (table == nullptr)
    {
        table = BuildFieldBindingTable(*found.behaviour, found.scriptClass, found.instance, found.instanceSize);
        m_ScriptTables.push_back(table);
    }
    return FindFieldBinding(*table, binding, found.instance, found.behaviour, target);
}

int32_t GenericAnimationBindingCache::BindNativeField(const GenericBinding& binding, Transform& transform,
                                                      BoundTarget& target)
{
    if (binding.classID >= kBindableClassIDCount)
        return -1;
    Component* component = FindComponentOfClass(transform.GetGameObject(), binding.classID);
    if (component == nullptr)
        return -1;
    // A reference to the slot, so the table built here is stored for later components of the same
    // class ID.
    FieldBindingTable*& table = m_NativeTables[binding.classID];
    if (table == nullptr)
        table = BuildFieldBindingTable(*component, nullptr, nullptr, 0);
    return FindFieldBinding(*table, binding, component, component, target);
}

// Hashing starts at the root's children, so the root's own name is not part of any path. A null
// instance selects native offsets.
FieldBindingTable* BuildFieldBindingTable(Object& object, const void* scriptClass, const void* instance,
                                          size_t instanceSize)
{
    TypeTree tree;
    BuildObjectTypeTree(object, tree, 0);
    dynamic_array<FieldBindingEntry> entries(kMemDynamicArray);
    const bool managed = instance != nullptr;
    for (const TypeTree& child : tree.m_Children)
        CollectBindableFields(child, kNameHashInitialState, static_cast<const char*>(instance), instanceSize, managed,
                              entries);
    // FindFieldBinding does a binary search by hash, so the entries must be sorted.
    std::sort(entries.begin(), entries.end(),
              [](const FieldBindingEntry& a, const FieldBindingEntry& b) { return a.hash < b.hash; });

    // Header and entries share one block, which a single free releases. The header is rounded up
    // to a multiple of 16 so that the entries start aligned: 40 bytes would become 48.
    const size_t headerSize = (sizeof(FieldBindingTable) + 15) & ~size_t(15);
    void* block = QUARN_MALLOC_ALIGNED(kMemAnimation, headerSize + entries.size() * sizeof(FieldBindingEntry), 16);
    FieldBindingTable* table = static_cast<FieldBindingTable*>(block);
    table->scriptClass = scriptClass;
    table->classID = object.GetClassID();
    table->count = static_cast<int32_t>(entries.size());
    table->entries = reinterpret_cast<FieldBindingEntry*>(static_cast<char*>(block) + headerSize);
    if (!entries.empty())
        std::memcpy(table->entries, entries.data(), entries.size() * sizeof(FieldBindingEntry));
    return table;
}

void FreeFieldBindingTable(FieldBindingTable* table)
{
    if (table != nullptr)
        QUARN_FREE(kMemAnimation, table);
}

// Adds the entry's offset to base, which must be an object of the layout the table was built from.
// A miss marks the target unbound, so the apply functions skip it.
int32_t FindFieldBinding(const FieldBindingTable& table, const GenericBinding& binding, void* base, Object* targetObject,
                         BoundTarget& target)
{
    const FieldBindingEntry* begin = table.entries;
    const FieldBindingEntry* end = begin + table.count;
    const FieldBindingEntry* it = std::lower_bound(
        begin, end, binding.attribute,
        [](const FieldBindingEntry& entry, uint32_t hash) { return entry.hash < hash; });
    if (it == end || it->hash != binding.attribute)
    {
        target.kind = kBoundUnbound;
        return -1;
    }
    target = BoundTarget{static_cast<char*>(base) + it->offset, it->kind, nullptr, targetObject};
    return it->kind == kBoundBool ? kBindValueBool : kBindValueFloat;
}

void SetBoundFloat(const BoundTarget& target, float value)
{
    switch (target.kind)
    {
    case kBoundFloat: *static_cast<float*>(target.targetPtr) = value; break;
    case kBoundBool: *static_cast<uint8_t*>(target.targetPtr) = IsWrittenTrue(value) ? 1 : 0; break;
    case kBoundGameObjectActive:
        static_cast<GameObject*>(target.targetObject)->SetActive(IsWrittenTrue(value) ? 1 : 0);
        break;
    // The remaining kinds go through the custom binding. An unbound target would land here as
    // well, so callers have to filter those out first.
    default: target.binding->WriteFloat(target, value); break;
    }
}

// Bools and the active flag read back as exactly 1 or 0, whatever nonzero float was written.
float GetBoundFloat(const BoundTarget& target)
{
    switch (target.kind)
    {
    case kBoundFloat: return *static_cast<const float*>(target.targetPtr);
    case kBoundBool: return *static_cast<const uint8_t*>(target.targetPtr) != 0 ? 1.0f : 0.0f;
    case kBoundGameObjectActive:
        return static_cast<GameObject*>(target.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
    default: return target.binding->ReadFloat(target);
    }
}

// Only targets made by BindCustom have a binding; field and active-flag targets hold null there
// and must not be passed to the reference functions.
void SetBoundReference(const BoundTarget& target, int32_t instanceID) { target.binding->WriteReference(target, instanceID); }

int32_t GetBoundReference(const BoundTarget& target) { return target.binding->ReadReference(target); }

namespace
{
// How many times scene value bindings were released.
uint32_t s_SceneBindingsReleases = 0;
}  // namespace

// ApplyFloatValues compares this counter before and after a write to learn whether the bindings
// were released meanwhile.
void NoteSceneBindingsReleased() { ++s_SceneBindingsReleases; }

// Direct field writes are followed by one OnAfterLoad per run of the same object: targets A, A, B
// notify A once before B is written, and B at the end. A, B, A would notify three times, so
// grouped targets are cheaper. False means the bindings were released midway: later values were
// not written and the target array must not be used again.
bool ApplyFloatValues(const BoundTarget* targets, int count, const float* values)
{
    Object* previous = nullptr;
    for (int i = 0; i < count; ++i)
    {
        const BoundTarget& target = targets[i];
        if (target.kind == kBoundUnbound)
            continue;
        if (target.kind == kBoundFloat || target.kind == kBoundBool)
        {
            if (target.targetObject != previous && previous != nullptr)
                previous->OnAfterLoad(kDefaultAwakeFromLoad);
            previous = target.targetObject;
            SetBoundFloat(target, values[i]);
            continue;
        }
        // A write that may run scripts: the object before it, and the array itself, are found
        // again after it.
        const uint32_t releases = s_SceneBindingsReleases;
        if (previous != nullptr)
        {
            // The liveness handle is taken before the write, as the write may destroy the object
            // still waiting for OnAfterLoad. A dead object is dropped without the call.
            const LiveObject live(*previous);
            SetBoundFloat(target, values[i]);
            if (!live.IsAlive())
                previous = nullptr;
        }
        else
            SetBoundFloat(target, values[i]);
        if (releases != s_SceneBindingsReleases)
        {
            // The pending object is still notified before leaving, because its fields have already
            // changed.
            if (previous != nullptr)
                previous->OnAfterLoad(kDefaultAwakeFromLoad);
            return false;
        }
    }
    if (previous != nullptr)
        previous->OnAfterLoad(kDefaultAwakeFromLoad);
    return true;
}

// Each bound target must come from a custom binding. No OnAfterLoad is sent here; any follow-up is
// up to WriteReference.
void ApplyReferenceValues(const BoundTarget* targets, int count, const int32_t* values)
{
    for (int i = 0; i < count; ++i)
        if (targets[i].kind != kBoundUnbound)
            SetBoundReference(targets[i], values[i]);
}
