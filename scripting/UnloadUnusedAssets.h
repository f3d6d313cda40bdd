#pragma once

#include <cstdint>

#include <sparsehash/dense_hash_map>

#include "core/InstanceIDMap.h"
#include "core/serialize/PPtrRemapTransfer.h"
#include "foundation/DynamicArray.h"
#include "scripting/ScriptingTypes.h"

class Object;
struct LivenessState;

// Frees every loaded object nothing live refers to: a mark-and-sweep over the instance-ID map.
// Roots are the scene's objects, objects whose hide flags say "don't unload", the global managers
// and engine objects managed static fields (and the scene's behaviours) still reach; references
// are followed from them; the rest is destroyed. Assets from serialized files stay known to the
// persistent manager and are read again when asked for; run-time objects are gone for good. Prints
// a summary line and a timing line. The level loader runs it after a level replaces the scene.
// Main thread only.
void UnloadUnusedAssets();

// One run's state, made on the stack and dropped at the end. It is also the functor of the
// generic reference walk: every reference a class's walk meets is marked.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    // includeManaged: walk the managed heap (off where no runtime runs, e.g. native tests).
    explicit GenericSlowGarbageCollector(bool includeManaged);
    void Run();

    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

    // At or above this largest candidate ID, positive IDs go through the hash map too.
    static constexpr int32_t kDirectIndexLimit = 64000;

    // What the last run did (for tests): whether it used the direct array, how many objects it
    // unloaded.
    bool UsedDirectIndex() const { return m_UseDirectIndex; }
    int UnloadedCount() const { return m_Unloaded; }

    // Milliseconds each phase of the last run took, as the timing line prints them.
    struct PhaseTimes
    {
        float total, findLiveObjects, createObjectMapping, markObjects, deleteObjects;
    };
    const PhaseTimes& LastPhaseTimes() const { return m_Times; }

private:
    struct Entry
    {
        Object* object;
        uint32_t bits;  // class ID (29 bits), marked, persistent
    };
    static constexpr uint32_t kClassIDMask = (1u << 29) - 1;
    static constexpr uint32_t kMarkedBit = 1u << 29;
    static constexpr uint32_t kPersistentBit = 1u << 30;

    void FindLiveObjects();
    void CreateObjectMapping();
    void MarkObjects();
    void DeleteObjects();

    void MarkEntry(int index);
    void MarkInstanceID(int32_t instanceID);
    void MarkObject(Object* object);
    int FindCandidate(int32_t instanceID) const;
    void FollowReferences(Object* object, int classID);
    static void OnManagedObjects(ScriptingObjectPtr* objects, const int32_t* instanceIDs, int count, void* userData);

    bool m_IncludeManaged;
    dynamic_array<Entry> m_Objects;
    dynamic_array<int> m_MarkStack;
    google::dense_hash_map<int32_t, int, InstanceIDHash> m_HashIndex;
    dynamic_array<int> m_DirectIndex;
    bool m_UseDirectIndex = false;
    int m_StartCount = 0;
    int m_Unloaded = 0;
    PhaseTimes m_Times = {};
    LivenessState* m_Liveness = nullptr;
    PPtrRemapTransfer m_Remap;
};
