/*
 * Keeps the records of the engine classes and runs their lifecycle callbacks.
 * RegisterClassCallbacks stores function pointers by class ID, and RegisterObjectClass adds the
 * records that lookups and CreateObjectOfClass use. RegisterAllClasses runs the register callbacks
 * and then turns the base chains into a bit table for IsDerivedFrom. The initialize,
 * post-initialize and cleanup passes walk the same callback table, which is freed after cleanup.
 */
#include "core/ClassRegistry.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "foundation/Log.h"
#include "foundation/RuntimeCallbacks.h"

namespace
{
// Orders by text; the default pointer order would find a name only through the record's own
// pointer.
struct NameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// `classes` owns the records; `byID` and `names` only point into them.
struct ClassRegistry
{
    std::map<int32_t, ClassRecord*> classes;
    // The same records by class ID below kClassIDLimit: a load looks one up for every object.
    ClassRecord* byID[kClassIDLimit] = {};
    // Keys point at the records' own name texts.
    std::map<const char*, int32_t, NameLess> names;
    // Stays 0 until BuildDerivationTable runs, which makes IsDerivedFrom answer false for every
    // pair before then.
    int32_t classCount = 0;
    dynamic_array<uint32_t> registeredBits{kMemBaseObject};
    dynamic_array<uint32_t> derivationBits{kMemBaseObject};
};

// Indexed by class ID; an entry with only null callbacks is a gap or an ID that needs none.
struct ClassCallbacksEntry
{
    ClassCallback registerClass;
    ClassCallback unused;  // always null
    ClassCallback initialize;
    ClassCallback postInitialize;
    ClassCallback cleanup;
};

// These pointers are null before any dynamic initialization, so code running during static
// initialization can test them whatever order the files initialize in.
ClassRegistry* g_Registry;
dynamic_array<ClassCallbacksEntry>* g_ClassCallbacks;

void CreateClassRegistry()
{
    if (g_Registry == nullptr)
        g_Registry = new ClassRegistry();
}

void DestroyClassRegistry()
{
    if (g_Registry == nullptr)
        return;
    // This leaves the keys of `names` dangling, but destroying that map compares no keys, so they
    // are not read again.
    for (auto& entry : g_Registry->classes)
        delete entry.second;
    delete g_Registry;
    g_Registry = nullptr;
}

// The initializer matters for its effect, not its value: it hooks creation and destruction of the
// registry into the runtime callbacks.
const int s_ClassRegistryRegistered = RegisterRuntimeCallbacks(0, CreateClassRegistry, DestroyClassRegistry, 0);

ClassRegistry& Registry()
{
    // Normally made by the runtime start callback; made here too should a class register earlier.
    CreateClassRegistry();
    return *g_Registry;
}

inline bool TestBit(const dynamic_array<uint32_t>& bits, size_t bit)
{
    // The upper bits of the index choose the word and the low five the bit: index 70 is bit 6 of
    // word 2.
    return (bits[bit >> 5] >> (bit & 31)) & 1u;
}

inline void SetBit(dynamic_array<uint32_t>& bits, size_t bit)
{
    bits[bit >> 5] |= 1u << (bit & 31);
}

// Counts the class itself as reaching its own ID. It follows the records directly, so it works
// before the bit table is built.
bool ChainReaches(const ClassRecord* record, int32_t base)
{
    for (; record != nullptr; record = record->base)
        if (record->classID == base)
            return true;
    return false;
}

// Rebuilds both tables from nothing. A class registered afterwards has no derivation bits until
// this runs again.
void BuildDerivationTable()
{
    ClassRegistry& registry = Registry();
    const int32_t count = kClassIDLimit;
    registry.classCount = count;
    registry.registeredBits.clear();
    registry.registeredBits.resize_initialized((count + 31) / 32, 0u);
    registry.derivationBits.clear();
    // One row of `count` bits per derived class. If count were 100, class 5 deriving from class 2
    // would be bit 5 * 100 + 2 = 502, in word 15 at bit 22.
    registry.derivationBits.resize_initialized(((size_t)count * count + 31) / 32, 0u);

    for (const auto& entry : registry.classes)
    {
        const int32_t derived = entry.first;
        // Classes outside the range keep their record but get no row, so IsDerivedFrom is false
        // for them.
        if (derived < 0 || derived >= count)
            continue;
        SetBit(registry.registeredBits, (size_t)derived);
        // Every record on the base chain is registered, so this sets exactly the registered pairs.
        for (const ClassRecord* base = entry.second; base != nullptr; base = base->base)
            if (base->classID >= 0 && base->classID < count)
                SetBit(registry.derivationBits, (size_t)derived * count + base->classID);
    }
}

enum CallbackPass
{
    kPassRegister,
    kPassInitialize,
    kPassPostInitialize,
    kPassCleanup,
};

// Each pass goes through the IDs in ascending order, cleanup included; it does not run in reverse.
void RunCallbackPass(CallbackPass pass)
{
    // The table is re-read after every call: a function may register further classes.
    for (size_t id = 0; g_ClassCallbacks != nullptr && id < g_ClassCallbacks->size(); ++id)
    {
        const ClassCallbacksEntry& entry = (*g_ClassCallbacks)[id];
        // Copied out before the call, since a registration made inside it can grow the array and
        // leave `entry` dangling.
        ClassCallback callback = pass == kPassRegister         ? entry.registerClass
                                 : pass == kPassInitialize     ? entry.initialize
                                 : pass == kPassPostInitialize ? entry.postInitialize
                                                               : entry.cleanup;
        if (callback != nullptr)
            callback();
    }
}
}

void RegisterClassCallbacks(int classID, ClassCallback registerClass, ClassCallback initialize,
                            ClassCallback postInitialize, ClassCallback cleanup)
{
    if (classID < 0)
        return;
    if (g_ClassCallbacks == nullptr)
    {
        void* memory = AllocateWithLabel(sizeof(dynamic_array<ClassCallbacksEntry>), 16, kMemBaseObject, 0, "", __LINE__);
        g_ClassCallbacks = new (memory) dynamic_array<ClassCallbacksEntry>(kMemBaseObject);
    }
    // Fills the gap with null entries: ID 7 in an empty table gives eight entries, with 0 to 6
    // unused.
    if (g_ClassCallbacks->size() < (size_t)classID + 1)
        g_ClassCallbacks->resize_initialized((size_t)classID + 1, ClassCallbacksEntry{});

    ClassCallbacksEntry& entry = (*g_ClassCallbacks)[classID];
    // An ID counts as taken only if some callback is set, so an earlier registration with all
    // nulls passes unnoticed. If LogMessage returns, the new callbacks replace the old ones.
    if (entry.registerClass != nullptr || entry.unused != nullptr || entry.initialize != nullptr ||
        entry.postInitialize != nullptr || entry.cleanup != nullptr)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "ClassID: %d is already registered. ClassID's have to be unique",
                      classID);
        LogMessage(message, 0, "", 1284, kLogModeFatalReport, 0, 0);
    }
    entry.registerClass = registerClass;
    entry.unused = nullptr;
    entry.initialize = initialize;
    entry.postInitialize = postInitialize;
    entry.cleanup = cleanup;
}

void RegisterObjectClass(int classID, int baseClassID, const char* name, size_t size, ObjectFactory factory,
                         bool isAbstract)
{
    ClassRegistry& registry = Registry();
    // The first registration of an ID wins; a repeat changes nothing.
    if (registry.classes.count(classID) != 0)
        return;

    ClassRecord* record = new ClassRecord();
    // The base must already be registered. Otherwise this is null, and the chain ends at this
    // class for every later derivation test.
    record->base = FindObjectClass(baseClassID);
    record->factory = factory;
    record->classID = classID;
    record->name = name != nullptr ? name : "";
    record->size = size;
    record->isAbstract = isAbstract;
    registry.classes[classID] = record;
    if (classID >= 0 && classID < kClassIDLimit)
        registry.byID[classID] = record;
    // The key stays valid because the record is on the heap and its name is not changed later.
    // insert keeps an existing key, so of two classes with equal names the first is found.
    registry.names.insert(std::make_pair(record->name.c_str(), (int32_t)classID));
}

const ClassRecord* FindObjectClass(int classID)
{
    if (g_Registry == nullptr)
        return nullptr;
    // The array's answer is final for IDs in this range, null meaning unregistered; only negative
    // or larger IDs need the map.
    if (classID >= 0 && classID < kClassIDLimit)
        return g_Registry->byID[classID];
    std::map<int32_t, ClassRecord*>::const_iterator it = g_Registry->classes.find(classID);
    return it != g_Registry->classes.end() ? it->second : nullptr;
}

// Gives null for an unregistered class, a class without a factory, or a factory that returns null.
// An instance ID of 0 asks for a new one to be allocated.
Object* CreateObjectOfClass(int classID, int32_t instanceID, MemoryLabel label, ObjectCreationMode mode)
{
    const ClassRecord* record = FindObjectClass(classID);
    if (record == nullptr || record->factory == nullptr)
        return nullptr;
    Object* object = record->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    if (instanceID == 0)
    {
        if (mode == kCreateObjectDefaultNoLock)
            Object::AllocateInstanceIDAndRegisterNoLock(object);
        else
            Object::AllocateInstanceIDAndRegister(object);
        return object;
    }

    // The insert functions receive only the object, so its ID has to be set by now. A mode
    // matching neither test below leaves the object out of the ID map here.
    object->SetInstanceID(instanceID);
    object->InitClassID();
    if (mode == kCreateObjectDefault)
        Object::InsertIntoIDMapLocked(object);
    else if (mode == kCreateObjectDefaultNoLock)
        Object::InsertIntoIDMap(object);
    return object;
}

const char* ClassIDToName(int classID)
{
    const ClassRecord* record = FindObjectClass(classID);
    // The text belongs to the record and is valid until the registry is destroyed; an unknown
    // class gives an empty string.
    return record != nullptr ? record->name.c_str() : "";
}

int ClassNameToID(const char* name)
{
    if (g_Registry == nullptr || name == nullptr)
        return -1;
    auto it = g_Registry->names.find(name);
    return it != g_Registry->names.end() ? it->second : -1;
}

int ClassNameToIDStr(const EngineString& name)
{
    return ClassNameToID(name.c_str());
}

int GetBaseClassID(int classID)
{
    const ClassRecord* record = FindObjectClass(classID);
    // 0 stands both for an unknown class and for one without a base, so it does not tell them
    // apart.
    return record != nullptr && record->base != nullptr ? record->base->classID : 0;
}

bool IsDerivedFrom(int derived, int base)
{
    if (g_Registry == nullptr)
        return false;
    const int32_t count = g_Registry->classCount;
    if (derived < 0 || base < 0 || derived >= count || base >= count)
        return false;
    // A registered class within range counts as derived from itself, because its row was filled
    // starting at its own record.
    return TestBit(g_Registry->derivationBits, (size_t)derived * count + base);
}

const uint32_t* GetDerivationTableWords()
{
    return g_Registry != nullptr ? g_Registry->derivationBits.data() : nullptr;
}

int GetClassCount()
{
    return g_Registry != nullptr ? g_Registry->classCount : 0;
}

// Appends in ascending ID order without clearing the array first, and includes the base class
// itself unless it is abstract and filtered out.
void FindAllDerivedClasses(int base, dynamic_array<int32_t>& classIDs, bool onlyNonAbstract)
{
    if (g_Registry == nullptr)
        return;
    for (const auto& entry : g_Registry->classes)
    {
        const ClassRecord* record = entry.second;
        if (onlyNonAbstract && record->isAbstract)
            continue;
        if (ChainReaches(record, base))
            classIDs.push_back(entry.first);
    }
}

void RegisterAllClasses()
{
    // The records must exist before the table is built from their base chains.
    RunCallbackPass(kPassRegister);
    BuildDerivationTable();
}

void InitializeAllClasses()
{
    RunCallbackPass(kPassInitialize);
}

void PostInitializeAllClasses()
{
    RunCallbackPass(kPassPostInitialize);
}

void CleanupAllClasses()
{
    RunCallbackPass(kPassCleanup);
    // Freed only after the pass, which reads it at every step. The class records are untouched and
    // live on until DestroyClassRegistry.
    if (g_ClassCallbacks != nullptr)
    {
        g_ClassCallbacks->~dynamic_array<ClassCallbacksEntry>();
        FreeWithLabel(g_ClassCallbacks, kMemBaseObject);
        g_ClassCallbacks = nullptr;
    }
}
