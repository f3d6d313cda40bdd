/*
 * Keeps the global map from instance ID to live object and runs the steps that enter objects into
 * it and take them out. Creation sets an object's ID and class ID first and inserts it last;
 * deletion sends the destroy event, erases the entry, then runs the destructor and frees the
 * memory. Resolving an ID tries the map, then the persistent object provider. The map and the
 * event pool exist only between the two runtime callbacks, so look-ups and inserts test for a null
 * map.
 */
#include "core/Object.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "core/ClassRegistry.h"
#include "core/InstanceIDMap.h"
#include "core/InstanceIDTable.h"
#include "core/PersistentObjects.h"
#include "core/detail/IDMapPrefetch.h"
#include "core/detail/IDMapRemovals.h"
#include "foundation/BaseAllocator.h"
#include "foundation/FixedBlockPool.h"
#include "foundation/LoadRegionAllocator.h"
#include "foundation/Memory.h"
#include "foundation/MemoryManager.h"
#include "foundation/Mutex.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"

std::atomic<uint32_t> idmap_detail::g_Removals{0};

namespace
{
InstanceIDTable* g_IDMap;
FixedBlockPool* g_EventPool;
// Run-time IDs count down from here, two at a time, under the object-map lock.
int32_t g_LowestInstanceID = -10;
bool g_ImmediateDestroyForbidden;
PersistentObjectProvider* g_PersistentObjects;
ScriptingObjectLink* g_ScriptingLink;

// Made on first use, so static initialisers of any unit may lock it.
Mutex& ObjectMapMutex()
{
    static Mutex mutex;
    return mutex;
}

// Where the table lies and its mask, published after every change that may move the table (an
// insert or an erase can rehash it, a reserve grows it) for PrefetchIDMapEntry, which any thread
// may call without the lock: a stale pair only fetches a line for nothing.
std::atomic<const InstanceIDTable::Slot*> g_TableBase{nullptr};
std::atomic<size_t> g_SlotMask{0};

// Relaxed stores are enough because the pair only feeds a prefetch hint; real look-ups go through
// g_IDMap.
void PublishTable()
{
    g_TableBase.store(g_IDMap->Slots(), std::memory_order_relaxed);
    g_SlotMask.store(g_IDMap->Mask(), std::memory_order_relaxed);
}

void PrefetchHomeSlot(int32_t instanceID)
{
    const InstanceIDTable::Slot* table = g_TableBase.load(std::memory_order_relaxed);
    if (table != nullptr)
        __builtin_prefetch(table + InstanceIDTable::HomeSlot(instanceID, g_SlotMask.load(std::memory_order_relaxed)), 1);
}

void CreateObjectMap()
{
    void* memory = AllocateWithLabel(sizeof(InstanceIDTable), 16, kMemBaseObject, 0, "", __LINE__);
    g_IDMap = new (memory) InstanceIDTable(kInstanceIDMapInitialObjects);
    PublishTable();

    void* poolMemory = AllocateWithLabel(sizeof(FixedBlockPool), 16, kMemBaseObject, 0, "", __LINE__);
    g_EventPool = new (poolMemory) FixedBlockPool(false, "EventManager", (int)sizeof(ObjectEvent), 4096, kMemBaseObject);
}

// Every entry that leaves the map moves the count, so kept look-up answers are given up.
void NoteIDMapRemoval()
{
    idmap_detail::g_Removals.fetch_add(1, std::memory_order_relaxed);
}

void DestroyObjectMap()
{
    if (g_IDMap != nullptr)
    {
        NoteIDMapRemoval();
        g_IDMap->~InstanceIDTable();
        FreeWithLabel(g_IDMap, kMemBaseObject);
        g_IDMap = nullptr;
        g_TableBase.store(nullptr, std::memory_order_relaxed);
    }
    if (g_EventPool != nullptr)
    {
        g_EventPool->~FixedBlockPool();
        FreeWithLabel(g_EventPool, kMemBaseObject);
        g_EventPool = nullptr;
    }
}

const int s_ObjectMapRegistered = RegisterRuntimeCallbacks(0, CreateObjectMap, DestroyObjectMap, 0);

// The map cannot take its own empty and deleted keys; no object ever carries them.
bool IsStorableID(int32_t instanceID)
{
    return instanceID != kInstanceIDMapEmptyKey && instanceID != kInstanceIDMapDeletedKey;
}

Object* FindInMap(int32_t instanceID)
{
    if (g_IDMap == nullptr || !IsStorableID(instanceID))
        return nullptr;
    return g_IDMap->Find(instanceID);
}

int32_t NextRuntimeInstanceID()
{
    // The caller holds the object-map lock. Stepping before returning means the start value itself
    // is never handed out: from -10 the first two IDs are -12 and -14, and from -10000 the next is
    // -10002.
    g_LowestInstanceID -= 2;
    return g_LowestInstanceID;
}

bool DerivesFrom(const Object* object, int classID)
{
    // Reads the class ID recorded at registration, not the virtual GetClassID. Zero matches
    // without asking the registry.
    return classID == 0 || IsDerivedFrom(object->GetRegisteredClassID(), classID);
}
}

FixedBlockPool* GetObjectEventPool()
{
    return g_EventPool;
}

PersistentObjectProvider* GetPersistentObjectProvider()
{
    return g_PersistentObjects;
}

void SetPersistentObjectProvider(PersistentObjectProvider* provider)
{
    g_PersistentObjects = provider;
}

ScriptingObjectLink* GetScriptingObjectLink()
{
    return g_ScriptingLink;
}

void SetScriptingObjectLink(ScriptingObjectLink* link)
{
    g_ScriptingLink = link;
}

Object::Object(MemoryLabel label)
    : m_InstanceID(0), m_Bits((uint32_t)label & kMemLabelMask), m_EventIndex(nullptr), m_ScriptingGCHandle(0),
      m_CachedScriptingObject(nullptr)
{
    // An object a load makes is usually cut from the load region, whose few chunks answer before
    // the label's heap would look through its table of every block.
    MemoryManager& manager = GetMemoryManager();
    if (memory_detail::t_LoadRegionDepth > 0 && manager.IsInLoadRegion(this))
        return;
    BaseAllocator* allocator = manager.GetAllocator(label);
    if (allocator != nullptr && allocator->Contains(this))
        m_Bits |= kAllocatorOwnsBit;
}

Object::~Object()
{
    if (m_CachedScriptingObject != nullptr)
        SetCachedScriptingObject(nullptr);
}

void Object::SetHideFlags(int flags)
{
    // Bits above the low four are masked off so they cannot spill into the persistent bit: flags
    // 0x13 shift to 0x98000 and are stored as 0x18000, which GetHideFlags reads back as 3.
    m_Bits = (m_Bits & ~kHideFlagsMask) | (((uint32_t)flags << kHideFlagsShift) & kHideFlagsMask);
}

void Object::SetIsPersistent(bool persistent)
{
    if (persistent)
        m_Bits |= kPersistentBit;
    else
        m_Bits &= ~kPersistentBit;
}

const char* Object::GetClassName() const
{
    return ClassIDToName(GetRegisteredClassID());
}

void Object::InitClassID()
{
    // GetClassID is virtual, so this must run after the derived constructor; inside Object's own
    // constructor it would answer kObjectClassID. The field holds 12 bits, so IDs up to 4095
    // survive: class ID 5 is stored as 0x500000 and read back by shifting right 20.
    m_Bits = (m_Bits & ~kClassIDMask) | (((uint32_t)GetClassID() << kClassIDShift) & kClassIDMask);
}

Object* Object::AllocateInstanceIDAndRegister(Object* object)
{
    ObjectMapLock lock;
    return AllocateInstanceIDAndRegisterNoLock(object);
}

Object* Object::AllocateInstanceIDAndRegisterNoLock(Object* object)
{
    // Both IDs are set before the insert, because the insert takes its key from the object and
    // walks over the map filter on the recorded class ID.
    object->m_InstanceID = NextRuntimeInstanceID();
    object->InitClassID();
    InsertIntoIDMap(object);
    return object;
}

void Object::InsertIntoIDMap(Object* object)
{
    if (g_IDMap == nullptr || !IsStorableID(object->m_InstanceID))
        return;
    // Insert keeps the object already stored under the ID.
    g_IDMap->Insert(object->m_InstanceID, object);
    PublishTable();
}

void Object::InsertIntoIDMapLocked(Object* object)
{
    ObjectMapLock lock;
    InsertIntoIDMap(object);
}

void idmap_detail::ReserveRoom(size_t count)
{
    ObjectMapLock lock;
    if (g_IDMap == nullptr || count == 0)
        return;
    g_IDMap->Reserve(count);
    PublishTable();
}

void Object::InitClassIDAndInsert(Object* object)
{
    object->InitClassID();
    InsertIntoIDMap(object);
}

void Object::UnregisterFromIDMap()
{
    if (m_EventIndex != nullptr)
    {
        // The event goes out before the erase, so callbacks still see the object's ID and can find
        // it in the map.
        InvokeEvent(kObjectEventWillDestroy);
        // Rereading the head on each pass also frees entries that a callback added during the
        // event. The next link is read before the block goes back to the pool.
        while (m_EventIndex != nullptr)
        {
            ObjectEvent* entry = m_EventIndex;
            m_EventIndex = entry->next;
            g_EventPool->Deallocate(entry);
        }
    }
    if (g_IDMap != nullptr && IsStorableID(m_InstanceID))
    {
        // Only this object's own entry goes: another object inserted first under the same ID stays.
        if (g_IDMap->EraseIf(m_InstanceID, this))
        {
            PublishTable();
            // Counted only on a real erase, so an object that never held its slot does not
            // invalidate kept answers.
            NoteIDMapRemoval();
        }
    }
    // From here the old ID is gone, so anything that needs it, such as ForgetObject in
    // DeleteObject, has to run earlier.
    m_InstanceID = 0;
}

void Object::AddEvent(ObjectEventCallback callback, void* userData)
{
    ObjectEvent* entry = (ObjectEvent*)g_EventPool->Allocate();
    if (entry == nullptr)
        return;
    entry->userData = userData;
    entry->callback = callback;
    entry->next = m_EventIndex;
    m_EventIndex = entry;
}

void Object::RemoveEvent(ObjectEventCallback callback, void* userData)
{
    // Walking the links rather than the entries lets the head and a middle entry be unlinked by
    // the same assignment. Only one match goes, so a callback added twice needs two removals.
    for (ObjectEvent** link = &m_EventIndex; *link != nullptr; link = &(*link)->next)
    {
        ObjectEvent* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            g_EventPool->Deallocate(entry);
            return;
        }
    }
}

bool Object::HasEvent(ObjectEventCallback callback, void* userData) const
{
    for (const ObjectEvent* entry = m_EventIndex; entry != nullptr; entry = entry->next)
        if (entry->callback == callback && entry->userData == userData)
            return true;
    return false;
}

void Object::InvokeEvent(int eventKind)
{
    ObjectEvent* entry = m_EventIndex;
    while (entry != nullptr)
    {
        ObjectEvent* next = entry->next;
        entry->callback(entry->userData, this, eventKind);
        entry = next;
    }
}

void Object::SetCachedScriptingObject(ScriptingObjectPtr object)
{
    ScriptingObjectLink* link = g_ScriptingLink;
    if (object != nullptr)
    {
        m_ScriptingGCHandle = link != nullptr ? link->GCHandleNew(object) : 0;
        m_CachedScriptingObject = object;
        return;
    }
    if (m_CachedScriptingObject == nullptr)
        return;
    if (link != nullptr)
    {
        // The pointer is cleared while the handle still holds the managed object; once the handle
        // is freed the collector may take it.
        link->SetNativePointer(m_CachedScriptingObject, nullptr);
        link->GCHandleFree(m_ScriptingGCHandle);
    }
    m_ScriptingGCHandle = 0;
    m_CachedScriptingObject = nullptr;
}

// Shared walk behind both queries. It counts matches even without an output array, and append must
// leave the map alone because it runs inside the map's own iteration.
template <typename Out, typename Append>
static int CollectDerived(int classID, Out* out, Append append)
{
    if (g_IDMap == nullptr)
        return 0;
    int count = 0;
    g_IDMap->ForEach([&](int32_t instanceID, Object* object) {
        if (object == nullptr || !DerivesFrom(object, classID))
            return;
        ++count;
        if (out != nullptr)
            append(*out, instanceID, object);
    });
    return count;
}

int Object::GetLoadedObjectCount()
{
    return g_IDMap != nullptr ? (int)g_IDMap->Size() : 0;
}

int Object::FindAllDerivedObjects(int classID, dynamic_array<int32_t>* instanceIDs, bool sort)
{
    // Remembers where the new entries start, so sorting leaves the caller's earlier ones in place:
    // with 3 IDs present and 4 found, only indexes 3 to 6 are sorted.
    const size_t first = instanceIDs != nullptr ? instanceIDs->size() : 0;
    const int count = CollectDerived(classID, instanceIDs,
                                     [](dynamic_array<int32_t>& out, int32_t id, Object*) { out.push_back(id); });
    if (sort && count > 0 && instanceIDs != nullptr)
        std::sort(instanceIDs->begin() + first, instanceIDs->end());
    return count;
}

int Object::FindAllDerivedObjectPointers(int classID, dynamic_array<Object*>* objects, bool sort)
{
    const size_t first = objects != nullptr ? objects->size() : 0;
    const int count = CollectDerived(classID, objects,
                                     [](dynamic_array<Object*>& out, int32_t, Object* o) { out.push_back(o); });
    if (sort && count > 0 && objects != nullptr)
        std::sort(objects->begin() + first, objects->end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return count;
}

void LockObjectMap()
{
    ObjectMapMutex().Lock();
}

void UnlockObjectMap()
{
    ObjectMapMutex().Unlock();
}

void LowerRuntimeInstanceIDCounter()
{
    ObjectMapLock lock;
    // Only lowers, so no ID already handed out can come round again: -14 becomes -10000, while
    // -10050 stays.
    if (g_LowestInstanceID >= -9999)
        g_LowestInstanceID = -10000;
}

Object* FindObjectInIDMap(int32_t instanceID)
{
    return FindInMap(instanceID);
}

void idmap_detail::PrefetchEntry(int32_t instanceID)
{
    PrefetchHomeSlot(instanceID);
}

uint32_t IDMapRemovalCount()
{
    return idmap_detail::RemovalCount();
}

Object* FindObjectInIDMapLocked(int32_t instanceID)
{
    ObjectMapLock lock;
    return FindInMap(instanceID);
}

Object* ResolveInstanceIDThreadSafe(int32_t instanceID)
{
    if (Thread::CurrentThreadIsMainThread())
    {
        Object* object = FindInMap(instanceID);
        if (object == nullptr && instanceID != 0 && g_PersistentObjects != nullptr)
            object = g_PersistentObjects->LoadObject(instanceID);
        return object;
    }

    // The lock is held only inside the look-up and released before the threaded load starts, so
    // this function does not block other map users while loading.
    Object* object = FindObjectInIDMapLocked(instanceID);
    if (object == nullptr && instanceID != 0 && g_PersistentObjects != nullptr)
        object = g_PersistentObjects->LoadObjectThreaded(instanceID);
    return object;
}

bool IsObjectAvailable(int32_t instanceID)
{
    if (FindInMap(instanceID) != nullptr)
        return true;
    return instanceID != 0 && g_PersistentObjects != nullptr && g_PersistentObjects->IsObjectAvailable(instanceID);
}

void ClearLoadedInstanceIDs(int32_t* instanceIDs, int count)
{
    if (g_IDMap == nullptr)
        return;
    // Hits are zeroed in place without moving the rest: with only 6 loaded, {4, 6, 8} becomes {4,
    // 0, 8}.
    for (int i = 0; i < count; ++i)
        if (IsStorableID(instanceIDs[i]) && g_IDMap->Contains(instanceIDs[i]))
            instanceIDs[i] = 0;
}

void DeleteObject(Object* object)
{
    if (object == nullptr)
        return;
    // The provider is told before the lock is taken and while the ID is still valid, since
    // unregistering sets it to 0.
    if (object->IsPersistent() && g_PersistentObjects != nullptr)
        g_PersistentObjects->ForgetObject(object->GetInstanceID(), true);
    ObjectMapLock lock;
    DeleteObjectUnlocked(object);
}

void DeleteNonPersistentObject(Object* object)
{
    if (object == nullptr)
        return;
    ObjectMapLock lock;
    DeleteObjectUnlocked(object);
}

void DeleteObjectUnlocked(Object* object)
{
    if (object == nullptr)
        return;
    // Unregistering comes first so that no look-up can return an object whose destructor has
    // begun.
    object->UnregisterFromIDMap();
    DeleteObjectMemoryOnly(object);
}

void DeleteObjectMemoryOnly(Object* object)
{
    if (object == nullptr)
        return;
    // The label lives in the object's own packed word, so it must be read before the destructor
    // ends the object's life.
    const MemoryLabel label = object->GetMemoryLabel();
    object->~Object();
    FreeWithLabel(object, label);
}

void SetImmediateDestroyForbidden(bool forbidden)
{
    // A single flag, not a depth count: after two true calls, one false lifts the ban. The delete
    // functions here do not test it.
    g_ImmediateDestroyForbidden = forbidden;
}

bool IsImmediateDestroyForbidden()
{
    return g_ImmediateDestroyForbidden;
}
