#pragma once

#include <cstdint>

#include "core/Object.h"
#include "foundation/DynamicArray.h"
#include "foundation/MemoryLabel.h"

// Collects objects that were just read, cloned or activated and runs their after-load step in a
// fixed order of class groups, so managers and assets are ready before the components and scripts
// that use them:
//   0 managers, 1 assets (every other class), 2 rigid bodies, 3 game objects and other components,
//   4 animators, 5 terrain data, 6 script behaviours.
// A queue is a local value of the operation that fills it and is used by one thread; only
// RegisterAllInIDMap takes a lock (the object-map lock). Entries whose instance ID no longer
// resolves at awake time are skipped.
class LoadedObjectQueue
{
public:
    static constexpr int kGroupCount = 7;

    struct Entry
    {
        Object* object;
        int32_t instanceID;
        int32_t classID;
        // The persistent manager's index of the file the object was read from (-1: made, not
        // read) and its path ID there: the check's repair lines name them.
        int32_t fileIndex;
        int32_t pathID;
    };

    LoadedObjectQueue();
    ~LoadedObjectQueue() { Clear(); }
    LoadedObjectQueue(const LoadedObjectQueue&) = delete;
    LoadedObjectQueue& operator=(const LoadedObjectQueue&) = delete;

    // Seven empty lists under the label.
    void Init(MemoryLabel label);
    // Room for count entries in lists 1 to 6.
    void Reserve(size_t count);
    // Appends the object to its group's list; read from the file of the index with the path ID,
    // when given.
    void Add(Object* object, int32_t fileIndex = -1, int32_t pathID = 0);
    // Under the object-map lock records each object's class ID and enters it into the ID map.
    void RegisterAllInIDMap();
    // Runs every live object's check after loading (CheckConsistencyAfterLoad), lists 0 to 6 in
    // the order they were added, each inside a ConsistencyCheckSource of its entry: for
    // objects just read from disk, after RegisterAllInIDMap (so their references to each other
    // find them) and before any of them awakes.
    void CheckConsistencyAll();
    // Lists 0 to 6 in order, each by ascending instance ID.
    void AwakeAll(AwakeFromLoadMode mode);
    // Sorts one list by ascending instance ID and calls each live object's OnAfterLoad.
    void AwakeList(int listIndex, AwakeFromLoadMode mode);
    // Lists 0 to 6 in order: scripts by their execution order (then descending instance ID), the
    // other lists in the order they were added.
    void AwakeAllByExecutionOrder(AwakeFromLoadMode mode);
    void ClearList(int listIndex);
    void Clear();

    const dynamic_array<Entry>& GetList(int listIndex) const { return m_Lists[listIndex]; }

    // The group of a class ID.
    static int GetGroup(int classID);

private:
    void AwakeEntries(const dynamic_array<Entry>& list, AwakeFromLoadMode mode);

    dynamic_array<Entry> m_Lists[kGroupCount];
};

// The consistency check an object read from disk runs before it wakes: its class's whole check
// (references, hierarchy, the stored settings' ranges), for every class.
void CheckConsistencyAfterLoad(Object& object);

// Calls the object's OnAfterLoad with the mode.
void InvokeOnAfterLoad(Object* object, AwakeFromLoadMode mode);

// The execution order of a behaviour's script; 0 for every object until the scripting host
// installs its function.
typedef int (*ScriptExecutionOrderFunction)(Object* object);
void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function);
