#include "core/Object.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "core/ClassRegistry.h"
#include "core/InstanceIDMap.h"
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
InstanceIDMap* g_IDMap;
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

// The objects of even instance IDs from 0 to kSlotIDLimit - 1 (the IDs the persistent manager
// hands out to stored objects, two apart) are kept in pages of slots, one per even ID (index ID / 2
// within its page), instead of the hash table: a load enters its objects in ID order, so entering
// one is a store next to the last, and looking one up is a load, where the hash scatters
// consecutive IDs over the whole table (a cache miss each in a table of 4 MiB). A page covers
// 2^12 IDs (16 KiB of slots) and is made when an ID in its range first enters; pages stay until the
// map goes, so a reader never sees one move, and a reader without the lock sees either the object
// or none. Other IDs (run-time IDs are negative, odd ones, the ones at and above the limit) are the
// table's. When a page cannot be made the IDs of its range go to the table from then on, and no
// page is made any more: a page that exists answers alone for its range. Written under the
// object-map lock.
constexpr int kSlotPageShift = 12;
constexpr int64_t kSlotIDLimit = (int64_t)1 << 24;
constexpr size_t kSlotPageCount = (size_t)(kSlotIDLimit >> kSlotPageShift);
constexpr size_t kSlotsPerPage = ((size_t)1 << kSlotPageShift) / 2;
std::atomic<std::atomic<Object*>*> g_SlotPages[kSlotPageCount];
// The objects the slots hold.
size_t g_SlotCount;
// A page could not be made: IDs of ranges without a page may be in the table.
std::atomic<bool> g_SlotsIncomplete{false};

bool IsSlotID(int32_t instanceID)
{
    return instanceID >= 0 && instanceID < kSlotIDLimit && (instanceID & 1) == 0;
}

std::atomic<Object*>* SlotPageOf(int32_t instanceID)
{
    return g_SlotPages[(size_t)instanceID >> kSlotPageShift].load(std::memory_order_acquire);
}

std::atomic<Object*>& SlotIn(std::atomic<Object*>* page, int32_t instanceID)
{
    return page[((size_t)instanceID & (((size_t)1 << kSlotPageShift) - 1)) >> 1];
}

// The ID's slot, its page made when there is none yet; null when the ID belongs to the table.
std::atomic<Object*>* ReachSlot(int32_t instanceID)
{
    if (!IsSlotID(instanceID))
        return nullptr;
    std::atomic<std::atomic<Object*>*>& entry = g_SlotPages[(size_t)instanceID >> kSlotPageShift];
    std::atomic<Object*>* page = entry.load(std::memory_order_relaxed);
    if (page == nullptr)
    {
        if (g_SlotsIncomplete.load(std::memory_order_relaxed))
            return nullptr;
        // Outside the allocators, like the load region's chunks: the pages are the map's index,
        // not memory any subsystem asked for.
        void* memory = std::calloc(kSlotsPerPage, sizeof(std::atomic<Object*>));
        if (memory == nullptr)
        {
            g_SlotsIncomplete.store(true, std::memory_order_relaxed);
            return nullptr;
        }
        page = (std::atomic<Object*>*)memory;
        for (size_t i = 0; i < kSlotsPerPage; ++i)
            new (&page[i]) std::atomic<Object*>(nullptr);
        entry.store(page, std::memory_order_release);
    }
    return &SlotIn(page, instanceID);
}

// The slots' answer for the ID: true when they know it (object the one they hold, or null).
bool FindInSlots(int32_t instanceID, Object*& object)
{
    if (!IsSlotID(instanceID))
        return false;
    std::atomic<Object*>* page = SlotPageOf(instanceID);
    if (page == nullptr)
    {
        object = nullptr;
        return !g_SlotsIncomplete.load(std::memory_order_relaxed);
    }
    object = SlotIn(page, instanceID).load(std::memory_order_acquire);
    return true;
}

void FreeSlotPages()
{
    for (std::atomic<std::atomic<Object*>*>& entry : g_SlotPages)
    {
        std::free(entry.load(std::memory_order_relaxed));
        entry.store(nullptr, std::memory_order_relaxed);
    }
    g_SlotCount = 0;
    g_SlotsIncomplete.store(false, std::memory_order_relaxed);
}

// Where the table lies and its bucket mask, published after every insert (the one change that
// moves the table) for
// PrefetchIDMapEntry, which any thread may call without the lock: a stale pair only fetches a
// line for nothing.
std::atomic<const InstanceIDMap::value_type*> g_TableBase{nullptr};
std::atomic<size_t> g_BucketMask{0};

void PublishTable()
{
    const size_t buckets = g_IDMap->bucket_count();
    g_TableBase.store(g_IDMap->end().pos - buckets, std::memory_order_relaxed);
    g_BucketMask.store(buckets - 1, std::memory_order_relaxed);
}

void PrefetchFirstBucket(int32_t instanceID)
{
    const InstanceIDMap::value_type* table = g_TableBase.load(std::memory_order_relaxed);
    if (table != nullptr)
    {
        const size_t bucket = HashInstanceID((uint32_t)instanceID) & g_BucketMask.load(std::memory_order_relaxed);
        __builtin_prefetch(table + bucket, 1);
    }
}

void CreateObjectMap()
{
    void* memory = AllocateWithLabel(sizeof(InstanceIDMap), 16, kMemBaseObject, 0, "", __LINE__);
    InstanceIDMap* map = new (memory) InstanceIDMap(kInstanceIDMapInitialObjects);
    SetInstanceIDMapKeys(*map);
    g_IDMap = map;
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
        g_IDMap->~InstanceIDMap();
        FreeWithLabel(g_IDMap, kMemBaseObject);
        g_IDMap = nullptr;
        FreeSlotPages();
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
    Object* slotted;
    if (FindInSlots(instanceID, slotted))
        return slotted;
    if (g_IDMap->empty())
        return nullptr;
    InstanceIDMap::const_iterator it = g_IDMap->find(instanceID);
    return it != g_IDMap->end() ? it->second : nullptr;
}

int32_t NextRuntimeInstanceID()
{
    g_LowestInstanceID -= 2;
    return g_LowestInstanceID;
}

bool DerivesFrom(const Object* object, int classID)
{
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
    m_Bits = (m_Bits & ~kClassIDMask) | (((uint32_t)GetClassID() << kClassIDShift) & kClassIDMask);
}

Object* Object::AllocateInstanceIDAndRegister(Object* object)
{
    ObjectMapLock lock;
    return AllocateInstanceIDAndRegisterNoLock(object);
}

Object* Object::AllocateInstanceIDAndRegisterNoLock(Object* object)
{
    object->m_InstanceID = NextRuntimeInstanceID();
    object->InitClassID();
    InsertIntoIDMap(object);
    return object;
}

void Object::InsertIntoIDMap(Object* object)
{
    if (g_IDMap == nullptr || !IsStorableID(object->m_InstanceID))
        return;
    // Either keeps the object already stored under the ID.
    if (std::atomic<Object*>* slot = ReachSlot(object->m_InstanceID))
    {
        if (slot->load(std::memory_order_relaxed) == nullptr)
        {
            slot->store(object, std::memory_order_release);
            ++g_SlotCount;
        }
        return;
    }
    g_IDMap->insert(InstanceIDMap::value_type(object->m_InstanceID, object));
    PublishTable();
}

void Object::InsertIntoIDMapLocked(Object* object)
{
    ObjectMapLock lock;
    InsertIntoIDMap(object);
}

void idmap_detail::ReserveRoom(int32_t lastID, size_t count)
{
    ObjectMapLock lock;
    if (g_IDMap == nullptr || count == 0)
        return;
    // IDs the slots will hold need no room in the table.
    if (lastID >= 0 && (int64_t)lastID + 2 * (int64_t)count < kSlotIDLimit &&
        !g_SlotsIncomplete.load(std::memory_order_relaxed))
        return;
    g_IDMap->resize(g_IDMap->size() + count);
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
        InvokeEvent(kObjectEventWillDestroy);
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
        std::atomic<Object*>* page = IsSlotID(m_InstanceID) ? SlotPageOf(m_InstanceID) : nullptr;
        if (page != nullptr)
        {
            std::atomic<Object*>& slot = SlotIn(page, m_InstanceID);
            if (slot.load(std::memory_order_relaxed) == this)
            {
                slot.store(nullptr, std::memory_order_release);
                --g_SlotCount;
                NoteIDMapRemoval();
            }
            m_InstanceID = 0;
            return;
        }
        InstanceIDMap::iterator it = g_IDMap->find(m_InstanceID);
        if (it != g_IDMap->end() && it->second == this)
        {
            g_IDMap->erase(it);
            NoteIDMapRemoval();
        }
    }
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
        link->SetNativePointer(m_CachedScriptingObject, nullptr);
        link->GCHandleFree(m_ScriptingGCHandle);
    }
    m_ScriptingGCHandle = 0;
    m_CachedScriptingObject = nullptr;
}

template <typename Out, typename Append>
static int CollectDerived(int classID, Out* out, Append append)
{
    if (g_IDMap == nullptr)
        return 0;
    int count = 0;
    // The slots in ID order, then the table.
    for (std::atomic<std::atomic<Object*>*>& entry : g_SlotPages)
    {
        std::atomic<Object*>* page = entry.load(std::memory_order_relaxed);
        if (page == nullptr)
            continue;
        const int32_t firstID = (int32_t)((&entry - g_SlotPages) << kSlotPageShift);
        for (size_t i = 0; i < kSlotsPerPage; ++i)
        {
            Object* object = page[i].load(std::memory_order_relaxed);
            if (object == nullptr || !DerivesFrom(object, classID))
                continue;
            ++count;
            if (out != nullptr)
                append(*out, firstID + 2 * (int32_t)i, object);
        }
    }
    for (InstanceIDMap::const_iterator it = g_IDMap->begin(); it != g_IDMap->end(); ++it)
    {
        Object* object = it->second;
        if (object == nullptr || !DerivesFrom(object, classID))
            continue;
        ++count;
        if (out != nullptr)
            append(*out, it->first, object);
    }
    return count;
}

int Object::GetLoadedObjectCount()
{
    return g_IDMap != nullptr ? (int)(g_IDMap->size() + g_SlotCount) : 0;
}

int Object::FindAllDerivedObjects(int classID, dynamic_array<int32_t>* instanceIDs, bool sort)
{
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
    if (g_LowestInstanceID >= -9999)
        g_LowestInstanceID = -10000;
}

Object* FindObjectInIDMap(int32_t instanceID)
{
    return FindInMap(instanceID);
}

void idmap_detail::PrefetchEntry(int32_t instanceID)
{
    if (!IsSlotID(instanceID))
    {
        PrefetchFirstBucket(instanceID);
        return;
    }
    if (std::atomic<Object*>* page = SlotPageOf(instanceID))
        __builtin_prefetch(&SlotIn(page, instanceID), 1);
}

uint32_t IDMapRemovalCount()
{
    return idmap_detail::RemovalCount();
}

Object* FindObjectInIDMapLocked(int32_t instanceID)
{
    // The slots are read without the lock: their pages never move, and a slot holds the object
    // or none.
    Object* slotted;
    if (g_IDMap != nullptr && FindInSlots(instanceID, slotted))
        return slotted;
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
    for (int i = 0; i < count; ++i)
        if (FindInMap(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
}

void DeleteObject(Object* object)
{
    if (object == nullptr)
        return;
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
    object->UnregisterFromIDMap();
    DeleteObjectMemoryOnly(object);
}

void DeleteObjectMemoryOnly(Object* object)
{
    if (object == nullptr)
        return;
    const MemoryLabel label = object->GetMemoryLabel();
    object->~Object();
    FreeWithLabel(object, label);
}

void SetImmediateDestroyForbidden(bool forbidden)
{
    g_ImmediateDestroyForbidden = forbidden;
}

bool IsImmediateDestroyForbidden()
{
    return g_ImmediateDestroyForbidden;
}
