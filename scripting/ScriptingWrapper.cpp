/*
 * Ties an engine object and its managed object together in both directions: the managed side
 * stores the native address and the instance ID, the engine side caches the managed object. A
 * wrapper is created outside the lock and bound under it, so callers must use the object that
 * binding returns. Liveness and equality start from the managed side and fall back to the instance
 * ID when the native address is null. The installed link gives core code access to GC handles and
 * to the native address.
 */
#include "scripting/ScriptingWrapper.h"

#include <cstring>

#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/Object.h"
#include "foundation/Mutex.h"
#include "scripting/MonoManager.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/detail/Mono.h"

namespace
{

Mutex& WrapperLock()
{
    // Allocated once and never freed, so the lock stays usable while other statics are destroyed
    // at exit.
    static Mutex* const lock = new Mutex();
    return *lock;
}

class MonoObjectLink : public ScriptingObjectLink
{
public:
    uint32_t GCHandleNew(ScriptingObjectPtr object) override { return ScriptingGCHandleNew(object); }
    void GCHandleFree(uint32_t handle) override { ScriptingGCHandleFree(handle); }
    void SetNativePointer(ScriptingObjectPtr object, Object* native) override
    {
        SetScriptingObjectCachedPointer(object, native);
    }
};

MonoObjectLink g_Link;

// The offset of the instance field that comes first in the object (base classes included);
// -1 when the class has none.
int WrapperFirstFieldOffset(ScriptingClassPtr klass)
{
    int first = -1;
    // The runtime lists only the fields a class declares itself, hence the climb through the
    // parents. Instance fields at offsets 24, 16 and 32 give 16.
    for (ScriptingClassPtr current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(current, &iterator))
        {
            // A static field's offset does not refer to the object, so it must not take part in
            // the minimum.
            if (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC)
                continue;
            const int offset = (int)mono_field_get_offset(field);
            if (first < 0 || offset < first)
                first = offset;
        }
    }
    return first;
}

// The engine object of an instance ID: the map, else a load on demand.
Object* Dereference(int32_t instanceID)
{
    return instanceID != 0 ? ResolveInstanceIDThreadSafe(instanceID) : nullptr;
}
}

ScriptingObjectPtr BindScriptingWrapper(ScriptingObjectPtr wrapper, Object* object)
{
    if (wrapper == nullptr || object == nullptr)
        return nullptr;
    // The check and the writes share one lock: when two threads each made a wrapper for the same
    // object, the first is bound and the second caller gets that one back, its own staying
    // unbound.
    Mutex::AutoLock lock(WrapperLock());
    if (ScriptingObjectPtr existing = object->GetCachedScriptingObject())
        return existing;
    SetScriptingObjectCachedPointer(wrapper, object);
    SetScriptingObjectInstanceID(wrapper, object->GetInstanceID());
    object->SetCachedScriptingObject(wrapper);
    return wrapper;
}

ScriptingObjectPtr GetOrCreateScriptingWrapper(Object* object)
{
    if (object == nullptr)
        return nullptr;
    // Read without the lock; a null that is out of date costs only a spare managed object, because
    // BindScriptingWrapper checks again.
    if (ScriptingObjectPtr cached = object->GetCachedScriptingObject())
        return cached;
    const int classID = object->GetClassID();
    if (classID == kMonoBehaviourClassID)
        return nullptr;
    ScriptingObjectPtr wrapper = InstantiateScriptingObjectOfClassID(classID);
    if (wrapper == nullptr)
        return nullptr;
    return BindScriptingWrapper(wrapper, object);
}

ScriptingObjectPtr InstanceIDToScriptingWrapper(int32_t instanceID)
{
    return GetOrCreateScriptingWrapper(Dereference(instanceID));
}

bool IsNativeObjectAlive(ScriptingObjectPtr handle)
{
    if (handle == nullptr)
        return false;
    if (GetScriptingObjectCachedPointer(handle) != nullptr)
        return true;
    Object* object = Dereference(GetScriptingObjectInstanceID(handle));
    return object != nullptr && object->GetClassID() != kMonoBehaviourClassID;
}

bool CompareBaseObjects(ScriptingObjectPtr a, ScriptingObjectPtr b)
{
    // Both sides are tested before deciding, so one comparison can load two objects. Null against
    // a dead handle is true, live ID 12 against a dead handle false, live 12 against live 12 true.
    const bool aNull = !IsNativeObjectAlive(a);
    const bool bNull = !IsNativeObjectAlive(b);
    if (aNull || bNull)
        return aNull && bNull;
    return GetScriptingObjectInstanceID(a) == GetScriptingObjectInstanceID(b);
}

ScriptingObjectPtr GetOrCreateTrackedReference(void* record, ScriptingClassPtr klass)
{
    if (record == nullptr)
        return nullptr;
    ScriptingGCHandle handle;
    std::memcpy(&handle, record, sizeof(handle));
    if (handle != 0)
    {
        if (ScriptingObjectPtr target = ScriptingGCHandleGetTarget(handle))
            return target;
        // The handle has lost its target; it is freed before being replaced, or its table entry
        // would leak.
        ScriptingGCHandleFree(handle);
    }
    ScriptingObjectPtr object = CreateScriptingObject(klass);
    if (object == nullptr)
    {
        // The old handle may just have been freed, so the record must forget it; otherwise the
        // next call would look up a freed handle.
        handle = 0;
        std::memcpy(record, &handle, sizeof(handle));
        return nullptr;
    }
    handle = ScriptingGCHandleNew(object);
    std::memcpy(record, &handle, sizeof(handle));
    // The record's address goes into the managed object's first field (an address, not a
    // reference: no write barrier).
    const int offset = WrapperFirstFieldOffset(klass);
    // Copies the pointer value itself, not the data it points to. A class without instance fields
    // has no room for it and is left as created.
    if (offset >= 0)
        std::memcpy(reinterpret_cast<char*>(object) + offset, &record, sizeof(record));
    return object;
}

int GetEngineClassIDOfScriptingClass(ScriptingClassPtr klass)
{
    // A script class outside the namespace is passed over until an engine base is met. An engine
    // class with an unregistered name does not end the climb either; its parent is tried next.
    for (ScriptingClassPtr current = klass; current != nullptr; current = GetScriptingClassParent(current))
    {
        if (std::strcmp(GetScriptingClassNamespace(current), "QuarnEngine") != 0)
            continue;
        const char* name = GetScriptingClassName(current);
        if (std::strcmp(name, "ScriptableObject") == 0)
            name = "MonoBehaviour";
        const int classID = ClassNameToID(name);
        if (classID != -1)
            return classID;
    }
    return -1;
}

void UnloadAssetFromScript(Object* object)
{
    if (object != nullptr)
        DeleteNonPersistentObject(object);
}

void InstallScriptingObjectLink()
{
    SetScriptingObjectLink(&g_Link);
}

void UninstallScriptingObjectLink()
{
    // Clears the link only while it is still this one, so a link set by other code stays in place.
    if (GetScriptingObjectLink() == &g_Link)
        SetScriptingObjectLink(nullptr);
}
