/*
 * Sorts loaded objects into lists by class group and runs the later loading steps over those
 * lists. Add records the raw pointer together with the instance ID; registration uses the pointer,
 * while the checks and awakes look the object up again by its ID, so one destroyed in between is
 * passed over. For objects read from disk the order is add, register, check, awake. Both full
 * awakes walk the groups from 0 up and differ in how they order entries within a group.
 */
#include "core/serialize/LoadedObjectQueue.h"

#include <algorithm>
#include <vector>

#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/PPtr.h"
#include "core/serialize/ConsistencyRepairs.h"

namespace
{
// While this is null, every script has order 0 and instance IDs alone decide.
ScriptExecutionOrderFunction g_ScriptExecutionOrder;


bool ByInstanceID(const LoadedObjectQueue::Entry& a, const LoadedObjectQueue::Entry& b)
{
    return a.instanceID < b.instanceID;
}
}

void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function)
{
    g_ScriptExecutionOrder = function;
}

void InvokeOnAfterLoad(Object* object, AwakeFromLoadMode mode)
{
    object->OnAfterLoad(mode);
}

LoadedObjectQueue::LoadedObjectQueue()
{
}

// The order of the tests matters: the classes named first would, where they derive from component,
// otherwise fall into group 3 with the other components.
int LoadedObjectQueue::GetGroup(int classID)
{
    if (classID == kAnimatorClassID)
        return 4;
    if (classID == kMonoBehaviourClassID)
        return 6;
    if (classID == kTerrainDataClassID)
        return 5;
    if (classID == kGameObjectClassID)
        return 3;
    if (classID == kRigidbody2DClassID || classID == kRigidbodyClassID)
        return 2;
    if (IsDerivedFrom(classID, kComponentClassID))
        return 3;
    if (IsDerivedFrom(classID, kGameManagerClassID))
        return 0;
    return 1;
}

void LoadedObjectQueue::Init(MemoryLabel label)
{
    // The storage is given back before the label changes, so the lists hold no memory taken under
    // the old one.
    for (dynamic_array<Entry>& list : m_Lists)
    {
        list.clear_dealloc();
        list.set_label(label);
    }
}

void LoadedObjectQueue::Reserve(size_t count)
{
    // List 0 gets no room in advance; Add grows it when needed.
    for (int i = 1; i < kGroupCount; ++i)
        m_Lists[i].reserve(count);
}

void LoadedObjectQueue::Add(Object* object, int32_t fileIndex, int32_t pathID)
{
    const int classID = object->GetClassID();
    dynamic_array<Entry>& list = m_Lists[GetGroup(classID)];
    // Capacity doubles from 1 (1, 2, 4, 8), so adding many objects copies the entries few times.
    if (list.size() == list.capacity())
        list.reserve(list.capacity() == 0 ? 1 : list.capacity() * 2);
    // The group comes from the full class ID, but the entry keeps its low 12 bits: 5000 would be
    // stored as 904.
    list.push_back(Entry{object, object->GetInstanceID(), classID & 0xfff, fileIndex, pathID});
}

void LoadedObjectQueue::RegisterAllInIDMap()
{
    // Held for the whole pass, so the lock is taken once rather than per object.
    ObjectMapLock lock;
    for (dynamic_array<Entry>& list : m_Lists)
        for (Entry& entry : list)
            Object::InitClassIDAndInsert(entry.object);
}

void CheckConsistencyAfterLoad(Object& object)
{
    object.CheckConsistency();
}

void LoadedObjectQueue::CheckConsistencyAll()
{
    for (const dynamic_array<Entry>& list : m_Lists)
        for (const Entry& entry : list)
        {
            // A check may destroy or replace what an earlier one found wrong.
            Object* object = PPtr<Object>(entry.instanceID).Dereference();
            if (object != nullptr)
            {
                // Lives for one object's check, so a repair is put down to the file that object
                // came from.
                ConsistencyCheckSource source(entry.fileIndex, entry.pathID);
                CheckConsistencyAfterLoad(*object);
            }
        }
}

void LoadedObjectQueue::AwakeEntries(const dynamic_array<Entry>& list, AwakeFromLoadMode mode)
{
    for (const Entry& entry : list)
    {
        // Looked up at its turn rather than beforehand, because an earlier object's OnAfterLoad
        // may have destroyed this one.
        Object* object = PPtr<Object>(entry.instanceID).Dereference();
        if (object != nullptr)
            object->OnAfterLoad(mode);
    }
}

void LoadedObjectQueue::AwakeList(int listIndex, AwakeFromLoadMode mode)
{
    dynamic_array<Entry>& list = m_Lists[listIndex];
    // Reorders the stored list itself, so GetList shows the sorted order afterwards.
    std::sort(list.begin(), list.end(), ByInstanceID);
    AwakeEntries(list, mode);
}

void LoadedObjectQueue::AwakeAll(AwakeFromLoadMode mode)
{
    for (int i = 0; i < kGroupCount; ++i)
        AwakeList(i, mode);
}

void LoadedObjectQueue::AwakeAllByExecutionOrder(AwakeFromLoadMode mode)
{
    for (int i = 0; i < kGroupCount; ++i)
    {
        dynamic_array<Entry>& list = m_Lists[i];
        if (i == 6)
        {
            // Pairs an entry with its order, so the installed function runs once per entry and not
            // in each comparison.
            struct Keyed
            {
                int order;
                Entry entry;
            };
            std::vector<Keyed> keyed;
            keyed.reserve(list.size());
            for (const Entry& entry : list)
            {
                // Entries that no longer resolve keep order 0; AwakeEntries skips them later.
                int order = 0;
                if (g_ScriptExecutionOrder != nullptr && entry.classID == kMonoBehaviourClassID)
                {
                    Object* object = PPtr<Object>(entry.instanceID).Dereference();
                    if (object != nullptr)
                        order = g_ScriptExecutionOrder(object);
                }
                keyed.push_back(Keyed{order, entry});
            }
            std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
                // Entries with (order, ID) of (0, 10), (-5, 4) and (0, 12) wake as 4, 12, 10:
                // lower order first, then the higher ID.
                if (a.order != b.order)
                    return a.order < b.order;
                return a.entry.instanceID > b.entry.instanceID;
            });
            for (size_t k = 0; k < keyed.size(); ++k)
                list[k] = keyed[k].entry;
        }
        AwakeEntries(list, mode);
    }
}

void LoadedObjectQueue::ClearList(int listIndex)
{
    // Frees the entries, not the objects, which the queue does not own.
    m_Lists[listIndex].clear_dealloc();
}

void LoadedObjectQueue::Clear()
{
    for (int i = 0; i < kGroupCount; ++i)
        ClearList(i);
}
