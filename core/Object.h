#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ClassIDs.h"
#include "foundation/DynamicArray.h"
#include "foundation/MemoryLabel.h"
#include "core/ScriptingObjectLink.h"

// The base of every engine object (game objects, components, assets, managers), the instance IDs
// that name objects everywhere, the global map from instance ID to live object, and the creation,
// deletion and event steps that keep that map exact.
//
// Instance IDs: 0 is no object. Objects read from serialized files have positive even IDs given by
// the persistent manager; objects created at run time get negative even IDs from one counter
// (-12, -14, ...; below -10000 once LowerRuntimeInstanceIDCounter ran). -1 and -2 are never IDs.
//
// Objects are made only through their class factory (CreateObjectOfClass) and deleted only through
// DeleteObject, which runs the destructor and frees the memory under the object's label.
//
// Threads: the main thread creates and deletes objects; every change of the map and of the ID
// counter happens under the object-map lock (LockObjectMap). Lookups without "Locked" in their
// name, the queries over all objects and the event lists are main-thread only and take no lock.

class BinaryWriteTransfer;
class BinaryReadTransfer;
class PPtrRemapTransfer;
class TypeTreeTransfer;
class Object;

// What every engine class opens with: its class ID (the k<Name>ClassID of the class list), the
// virtual that reports it, and its base as Super (the field walks call up through it). Stands in
// the class's public section.
#define QUARN_CLASS_PREAMBLE(Name, Base)                      \
    static constexpr int kClassID = k##Name##ClassID;         \
    typedef Base Super;                                       \
    int GetClassID() const override { return kClassID; }

// How CreateObjectOfClass enters a new object into the map.
enum ObjectCreationMode
{
    kCreateObjectDefault = 0,            // takes the object-map lock and inserts
    kCreateObjectFromNonMainThread = 1,  // a loading-thread object: entered into the map when activated
    kCreateObjectDefaultNoLock = 2,      // inserts; the caller holds the object-map lock
};

// What Object::OnAfterLoad is told about how the object came to be.
enum AwakeFromLoadMode
{
    kDefaultAwakeFromLoad = 0,
    kDidLoadFromDisk = 1,          // read from a file on the main thread
    kDidLoadThreaded = 3,          // activated after threaded loading
    kInstantiateOrCreateFromCodeAwakeFromLoad = 4,  // created from code or cloned
    kActivateAwakeFromLoad = 8,    // activated with its game object
};

// Event kinds sent to an object's event list.
enum ObjectEventKind
{
    kObjectEventBecameVisible = 0,
    kObjectEventBecameInvisible = 1,
    kObjectEventWillDestroy = 2,
    kObjectEventAnimatorBindingsCleared = 3,
};

typedef void (*ObjectEventCallback)(void* userData, Object* object, int eventKind);

// One entry of an event list; entries come from the "EventManager" block pool.
struct ObjectEvent
{
    void* userData;
    ObjectEvent* next;
    ObjectEventCallback callback;
};

class Object
{
public:
    static constexpr int kClassID = kObjectClassID;

    // The packed word: label, allocator-owns flag, hide flags, persistent flag, class ID.
    static constexpr uint32_t kMemLabelMask = 0x1fffu;          // bits 0-12
    static constexpr uint32_t kAllocatorOwnsBit = 1u << 13;
    static constexpr int kHideFlagsShift = 15;                   // bits 15-18
    static constexpr uint32_t kHideFlagsMask = 0xfu << kHideFlagsShift;
    static constexpr uint32_t kPersistentBit = 1u << 19;
    static constexpr int kClassIDShift = 20;                     // bits 20-31
    static constexpr uint32_t kClassIDMask = 0xfffu << kClassIDShift;

    explicit Object(MemoryLabel label);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // The virtual operations, in their fixed order.

    // Releases the managed counterpart. Does not touch the map: only the deletion steps do.
    virtual ~Object();
    // Frees native resources that must go on the main thread; true when something was freed.
    virtual bool MainThreadCleanup() { return false; }
    // Runs after the object was read, created or copied.
    virtual void OnAfterLoad(AwakeFromLoadMode mode) {}
    // The part of that work that may run on the loading thread.
    virtual void OnAfterLoadThreaded() {}
    // Repairs references after loading.
    virtual void CheckConsistency() {}
    // Sets the default field values.
    virtual void ResetDefaults() {}
    // User-level reset.
    virtual void Reset() {}
    // Never null; the text lives as long as the object's name does.
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* name) {}
    virtual bool HasNoObjectReferences() const { return false; }
    // Stores the low four bits of the value.
    virtual void SetHideFlags(int flags);
    virtual size_t GetRuntimeMemorySize() const { return 0; }
    // The class ID of the dynamic class; equals the ID the class is registered under.
    virtual int GetClassID() const { return kClassID; }
    virtual bool IsScriptObject() const { return false; }
    // The entry points through which the transfer visitors drive the class's field walk. The
    // object's own walk has no fields.
    virtual void SerializeWrite(BinaryWriteTransfer& transfer) {}
    virtual void SerializeRead(BinaryReadTransfer& transfer) {}
    virtual void SerializeRemap(PPtrRemapTransfer& transfer) {}
    virtual void SerializeTypeTree(TypeTreeTransfer& transfer) {}
    // The field walk every class's walk starts from (through its base's); Object has no fields.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
    }

    int32_t GetInstanceID() const { return m_InstanceID; }
    // For creators that give the object its ID before registration (files, the loading thread).
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }

    MemoryLabel GetMemoryLabel() const { return (MemoryLabel)(m_Bits & kMemLabelMask); }
    // True when the allocator of the object's label owned its memory at construction.
    bool IsAllocatorOwned() const { return (m_Bits & kAllocatorOwnsBit) != 0; }
    int GetHideFlags() const { return (int)((m_Bits & kHideFlagsMask) >> kHideFlagsShift); }
    bool IsPersistent() const { return (m_Bits & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent);
    // The class ID recorded when the object was registered (0 before).
    int GetRegisteredClassID() const { return (int)(m_Bits >> kClassIDShift); }
    // The registered name of the recorded class ID; empty for an unregistered one.
    const char* GetClassName() const;

    // Creation and registration. Each takes an object whose GetClassID already answers.

    // Under the object-map lock: gives the object the next run-time ID, records its class ID and
    // inserts it into the map. Returns the object.
    static Object* AllocateInstanceIDAndRegister(Object* object);
    // The same; the caller holds the object-map lock.
    static Object* AllocateInstanceIDAndRegisterNoLock(Object* object);
    // Inserts (instance ID -> object); the caller holds the lock. An ID already present keeps its
    // first object.
    static void InsertIntoIDMap(Object* object);
    // The same under the lock.
    static void InsertIntoIDMapLocked(Object* object);
    // Records the class ID and inserts; the caller holds the lock.
    static void InitClassIDAndInsert(Object* object);
    // Records GetClassID in the packed word without inserting.
    void InitClassID();

    // Sends kind 2 to the event list (newest entry first) and empties it, erases the ID from the
    // map and sets the ID to 0. The caller holds the lock.
    void UnregisterFromIDMap();

    // Event lists (main thread only). Entries are added at the head; duplicates are allowed.
    void AddEvent(ObjectEventCallback callback, void* userData);
    // Removes the first entry matching both.
    void RemoveEvent(ObjectEventCallback callback, void* userData);
    bool HasEvent(ObjectEventCallback callback, void* userData) const;
    // Calls each entry, head first, with (user data, object, kind). The next entry is read before
    // each call, so a callback may remove its own entry (and no other).
    void InvokeEvent(int eventKind);

    // The managed counterpart. With an object: pins it through a GC handle and keeps it. With null:
    // detaches a kept object (clears its native pointer), frees the handle and clears both.
    void SetCachedScriptingObject(ScriptingObjectPtr object);
    ScriptingObjectPtr GetCachedScriptingObject() const { return m_CachedScriptingObject; }
    uint32_t GetScriptingGCHandle() const { return m_ScriptingGCHandle; }

    // Queries over all live objects (main thread, no lock). The count of live objects whose class
    // derives from classID (a class counting as derived from itself; 0 counts every object). With an
    // output array their IDs (or pointers) are appended; with sort, ascending by instance ID.
    static int FindAllDerivedObjects(int classID, dynamic_array<int32_t>* instanceIDs, bool sort);
    // The number of objects in the instance-ID map (0 before it exists), without walking it.
    static int GetLoadedObjectCount();
    static int FindAllDerivedObjectPointers(int classID, dynamic_array<Object*>* objects, bool sort);

private:
    int32_t m_InstanceID;
    uint32_t m_Bits;
    ObjectEvent* m_EventIndex;
    uint32_t m_ScriptingGCHandle;
    ScriptingObjectPtr m_CachedScriptingObject;
};

class FixedBlockPool;
// The pool event-list entries come from ("EventManager"); null outside the runtime start and stop
// callbacks.
FixedBlockPool* GetObjectEventPool();

// The object-map lock (recursive). Guards the map and the run-time ID counter.
void LockObjectMap();
void UnlockObjectMap();

class ObjectMapLock
{
public:
    ObjectMapLock() { LockObjectMap(); }
    ~ObjectMapLock() { UnlockObjectMap(); }
    ObjectMapLock(const ObjectMapLock&) = delete;
    ObjectMapLock& operator=(const ObjectMapLock&) = delete;
};

// Sets the run-time ID counter to -10000 when it is -9999 or higher; never raises it.
void LowerRuntimeInstanceIDCounter();

// The object, or null. Never loads; no lock (main thread).
Object* FindObjectInIDMap(int32_t instanceID);
// How many entries have left the instance-ID map so far (it wraps). While it stays the same, an
// object once found under an ID is still the one the map holds for it.
uint32_t IDMapRemovalCount();
// The same under the lock.
Object* FindObjectInIDMapLocked(int32_t instanceID);
// On the main thread: the map, then a load from the persistent manager. On any other thread: the
// map under the lock, then a threaded load. Null when neither has it.
Object* ResolveInstanceIDThreadSafe(int32_t instanceID);
// True when the map holds the object, or else when the persistent manager can load it.
bool IsObjectAvailable(int32_t instanceID);
// Sets to 0 every ID of the array that the map holds; the caller holds the lock.
void ClearLoadedInstanceIDs(int32_t* instanceIDs, int count);

// Deletion. Null is ignored everywhere.
// Forgets a persistent object in the persistent manager first, then deletes it under the lock.
void DeleteObject(Object* object);
// The same without the persistent step.
void DeleteNonPersistentObject(Object* object);
// Unregisters, runs the destructor and frees the memory under the object's label; the caller
// holds the lock.
void DeleteObjectUnlocked(Object* object);
// Runs the destructor and frees the memory without touching the map (batch unloads, which call
// UnregisterFromIDMap themselves under one lock).
void DeleteObjectMemoryOnly(Object* object);

// Set by physics, animation-event and 2D-physics callbacks around their calls into scripts; the
// engine's destroy path refuses immediate destruction while it is set.
void SetImmediateDestroyForbidden(bool forbidden);
bool IsImmediateDestroyForbidden();
