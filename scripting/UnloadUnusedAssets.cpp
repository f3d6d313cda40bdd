/*
 * Marks and sweeps in four phases over a table of loaded objects taken once at the start.
 * FindLiveObjects fills the table and marks the roots, CreateObjectMapping indexes the entries
 * still unmarked, MarkObjects follows references until the mark stack is empty, and DeleteObjects
 * destroys what stayed unmarked. The order is fixed, because the index and the stack hold
 * positions in the table, which must not change once they are in use. Native references, the
 * generic walk and the managed heap walk all end in MarkInstanceID. Marking must not load
 * anything, since the table would not know the new object.
 */
#include "scripting/UnloadUnusedAssets.h"

#include <chrono>

#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/Object.h"
#include "core/PPtr.h"
#include "core/Transform.h"
#include "core/serialize/PersistentManager.h"
#include "foundation/Log.h"
#include "player/GameObjectUtility.h"
#include "player/LevelSwitching.h"
#include "render/renderers/MeshFilter.h"
#include "render/renderers/MeshRenderer.h"
#include "scripting/Liveness.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingManager.h"

namespace
{
// Classes whose references are never followed (exact class IDs, not derivation): they hold
// nothing worth keeping alive; in particular the resource manager does not keep what it lists.
bool IsNeverFollowed(int classID)
{
    // Objects of these classes are still marked when something refers to them; only their own
    // outgoing references are skipped.
    switch (classID)
    {
        case kTextureClassID:
        case kTexture2DClassID:
        case kMeshClassID:
        case kTagManagerClassID:
        case kRenderTextureClassID:
        case kCubemapClassID:
        case kScriptMapperClassID:
        case kMonoScriptClassID:
        case kResourceManagerClassID:
        case kPreloadDataClassID:
        case 158:  // web-camera texture
            return true;
        default:
            return false;
    }
}

constexpr uint32_t kRemapInstructionFlags = 0x2002000;

typedef std::chrono::steady_clock Clock;

float Milliseconds(Clock::duration duration)
{
    // For example, 1,500,000 ns becomes 0.0015 s and then 1.5 ms.
    const uint64_t nanoseconds = (uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
    return (float)nanoseconds * 0.000000001f * 1000.0f;
}
}  // namespace

GenericSlowGarbageCollector::GenericSlowGarbageCollector(bool includeManaged)
    : m_IncludeManaged(includeManaged), m_Remap(kRemapInstructionFlags, this, false)
{
    // dense_hash_map needs its empty key before the first insertion and its deleted key before any
    // erase; neither value may occur as a real instance ID.
    m_HashIndex.set_empty_key(kInstanceIDMapEmptyKey);
    m_HashIndex.set_deleted_key(kInstanceIDMapDeletedKey);
}

void GenericSlowGarbageCollector::Run()
{
    const Clock::time_point start = Clock::now();
    // Taken before any phase, because it serves both the check for loads during marking and the
    // count of unloaded objects.
    m_StartCount = Object::GetLoadedObjectCount();

    const Clock::time_point t0 = Clock::now();
    FindLiveObjects();
    const Clock::time_point t1 = Clock::now();
    CreateObjectMapping();
    const Clock::time_point t2 = Clock::now();
    MarkObjects();
    const Clock::time_point t3 = Clock::now();
    // Must come before DeleteObjects, which changes the count itself. A mismatch is only reported;
    // the run goes on with the table it has.
    if (Object::GetLoadedObjectCount() != m_StartCount)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");
    DeleteObjects();
    const Clock::time_point t4 = Clock::now();
    // Runs after the sweep; its time appears in the total but in none of the phases.
    if (PersistentManager* manager = GetPersistentManager())
        manager->UnloadUnusedFiles();
    const Clock::time_point end = Clock::now();

    m_Times = PhaseTimes{Milliseconds(end - start), Milliseconds(t1 - t0), Milliseconds(t2 - t1), Milliseconds(t3 - t2),
                         Milliseconds(t4 - t3)};
    PrintConsole("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", m_Unloaded,
                 Object::GetLoadedObjectCount());
    PrintConsole("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
                 (double)m_Times.total, (double)m_Times.findLiveObjects, (double)m_Times.createObjectMapping,
                 (double)m_Times.markObjects, (double)m_Times.deleteObjects);
}

void GenericSlowGarbageCollector::FindLiveObjects()
{
    dynamic_array<Object*> objects;
    Object::FindAllDerivedObjectPointers(0, &objects, false);
    m_Objects.reserve(objects.size());
    for (Object* object : objects)
    {
        // Packs class and flags into one word: a persistent object of class 114 gets 114 + 2^30 =
        // 1073741938, and masking with kClassIDMask gives 114 back.
        const uint32_t classID = (uint32_t)object->GetClassID() & kClassIDMask;
        m_Objects.push_back(Entry{object, classID | (object->IsPersistent() ? kPersistentBit : 0u)});
    }

    // The index advances only when an entry stays, since a removal puts the last entry into this
    // slot and that one must be examined too. Positions already on the mark stack lie below the
    // index, and removals move only entries at or above it, so they remain valid.
    for (size_t index = 0; index < m_Objects.size();)
    {
        Object* object = m_Objects[index].object;
        const int classID = (int)(m_Objects[index].bits & kClassIDMask);
        const bool persistent = (m_Objects[index].bits & kPersistentBit) != 0;
        const bool dontUnload = (object->GetHideFlags() & kHideFlagDontUnload) != 0;
        // Once removed, such an object is neither found by FindCandidate nor followed. What its
        // components refer to is still reached, because run-time components are roots themselves.
        if (!persistent && (classID == kGameObjectClassID || classID == kTransformClassID))
        {
            // Scene hierarchy objects are never destroyed here: take them out of the table.
            m_Objects[index] = m_Objects.back();
            m_Objects.pop_back();
            continue;
        }
        // A persistent object is a root only through its hide flag. A run-time behaviour needs a
        // game object or the flag; one without either, such as a ScriptableObject, survives only
        // if something refers to it. Other run-time objects are roots when they are components or
        // carry the flag.
        bool root;
        if (persistent)
            root = dontUnload;
        else if (classID == kMonoBehaviourClassID)
            root = static_cast<MonoBehaviour*>(object)->GetGameObjectPtr() != nullptr || dontUnload;
        else
            root = IsDerivedFrom(classID, kComponentClassID) || dontUnload;
        if (root)
            MarkEntry((int)index);
        ++index;
    }
}

void GenericSlowGarbageCollector::CreateObjectMapping()
{
    // Only unmarked entries are indexed: a root is marked already, so a lookup that misses it
    // loses nothing. IDs of zero or below cannot index an array and always go into the hash map.
    int32_t largest = 0;
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        if (m_Objects[i].bits & kMarkedBit)
            continue;
        const int32_t id = m_Objects[i].object->GetInstanceID();
        if (id <= 0)
            m_HashIndex[id] = (int)i;
        else if (id > largest)
            largest = id;
    }
    // The array's size follows the largest ID, not the number of objects: a largest ID of 5000
    // takes 5001 slots, even for three candidates. The limit keeps one high ID from causing a huge
    // allocation.
    m_UseDirectIndex = largest < kDirectIndexLimit;
    if (m_UseDirectIndex)
    {
        m_DirectIndex.resize_initialized((size_t)largest + 1, -1);
        for (size_t i = 0; i < m_Objects.size(); ++i)
        {
            const int32_t id = m_Objects[i].object->GetInstanceID();
            if (!(m_Objects[i].bits & kMarkedBit) && id > 0)
                m_DirectIndex[(size_t)id] = (int)i;
        }
    }
    else
    {
        for (size_t i = 0; i < m_Objects.size(); ++i)
        {
            const int32_t id = m_Objects[i].object->GetInstanceID();
            if (!(m_Objects[i].bits & kMarkedBit) && id > 0)
                m_HashIndex[id] = (int)i;
        }
    }
}

int GenericSlowGarbageCollector::FindCandidate(int32_t instanceID) const
{
    // A positive ID past the end belongs to no candidate: with a largest ID of 5000, ID 7000 gives
    // -1. The same -1 stands for roots, removed scene objects and objects that are not loaded.
    if (instanceID > 0 && m_UseDirectIndex)
        return (size_t)instanceID < m_DirectIndex.size() ? m_DirectIndex[(size_t)instanceID] : -1;
    auto found = m_HashIndex.find(instanceID);
    return found != m_HashIndex.end() ? found->second : -1;
}

void GenericSlowGarbageCollector::MarkEntry(int index)
{
    Entry& entry = m_Objects[(size_t)index];
    // The bit is set before the push, so an entry enters the stack at most once and reference
    // cycles come to an end.
    if (entry.bits & kMarkedBit)
        return;
    entry.bits |= kMarkedBit;
    if (!IsNeverFollowed((int)(entry.bits & kClassIDMask)))
        m_MarkStack.push_back(index);
}

void GenericSlowGarbageCollector::MarkInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return;
    // Works on the ID alone, so a reference to an asset that is not in memory is dropped here
    // instead of loading it.
    const int index = FindCandidate(instanceID);
    if (index >= 0)
        MarkEntry(index);
}

void GenericSlowGarbageCollector::MarkObject(Object* object)
{
    if (object != nullptr)
        MarkInstanceID(object->GetInstanceID());
}

int32_t GenericSlowGarbageCollector::GenerateInstanceID(int32_t instanceID, uint32_t)
{
    // Handing the same ID back leaves the walked object's references as they are; the marking is
    // the side effect wanted here.
    MarkInstanceID(instanceID);
    return instanceID;
}

void GenericSlowGarbageCollector::OnManagedObjects(ScriptingObjectPtr*, const int32_t* instanceIDs, int count,
                                                   void* userData)
{
    // The collector passed to LivenessCalculationBegin comes back as userData, since a static
    // callback has no object of its own.
    GenericSlowGarbageCollector* self = static_cast<GenericSlowGarbageCollector*>(userData);
    for (int i = 0; i < count; ++i)
        self->MarkInstanceID(instanceIDs[i]);
}

void GenericSlowGarbageCollector::MarkObjects()
{
    // An empty manager slot needs no test here, as MarkObject ignores null.
    for (int i = 0; i < kManagerCount; ++i)
        MarkObject(GetManagerPtrAt(i));

    if (m_IncludeManaged && GetScriptingManagerIfExists() != nullptr)
    {
        // While m_Liveness is set, FollowReferences also walks the managed side of behaviours. The
        // walk from the statics comes before the loop, so the engine objects it finds are on the
        // stack when the loop starts.
        m_Liveness = LivenessCalculationBegin(GetScriptingClassForClassID(0), (int)m_Objects.size(),
                                              &OnManagedObjects, this);
        LivenessCalculationFromStatics(m_Liveness);
    }

    // Following an entry can push more entries, directly or through the managed callback, so the
    // liveness state must stay open until the stack is empty. The table does not change during
    // marking, which keeps the entry reference valid.
    while (!m_MarkStack.empty())
    {
        const int index = m_MarkStack.back();
        m_MarkStack.pop_back();
        const Entry& entry = m_Objects[(size_t)index];
        FollowReferences(entry.object, (int)(entry.bits & kClassIDMask));
    }

    if (m_Liveness != nullptr)
        LivenessCalculationEnd(m_Liveness);
    m_Liveness = nullptr;
}

void GenericSlowGarbageCollector::FollowReferences(Object* object, int classID)
{
    // The cases read references through getters instead of the generic walk. A class that gains a
    // reference needs it added to its case, or the target can be destroyed while still in use.
    switch (classID)
    {
        case kGameObjectClassID:
        {
            // Resolving a component entry stores the resolved pointer back in it.
            GameObject* gameObject = static_cast<GameObject*>(object);
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                MarkObject(gameObject->GetComponentPtrAtIndex(i));
            return;
        }
        case kTransformClassID:
        {
            Transform* transform = static_cast<Transform*>(object);
            MarkObject(transform->GetGameObjectPtr());
            // Children and parent are both marked, so a reference to any part of a persistent
            // hierarchy keeps the whole of it: each transform leads to its neighbours and its game
            // object, and that to its components.
            for (int i = 0; i < transform->GetChildrenCount(); ++i)
                MarkObject(transform->GetChild(i));
            MarkObject(transform->GetParent());
            return;
        }
        case kMeshRendererClassID:
        {
            MeshRenderer* renderer = static_cast<MeshRenderer*>(object);
            MarkObject(renderer->GetGameObjectPtr());
            // Only the IDs are taken from the references; resolving them could load a material in
            // the middle of marking.
            for (int i = 0; i < renderer->GetMaterialCount(); ++i)
                MarkInstanceID(renderer->GetMaterial(i).GetInstanceID());
            MarkInstanceID(renderer->GetLightProbeAnchor().GetInstanceID());
            return;
        }
        case kMeshFilterClassID:
        {
            MeshFilter* filter = static_cast<MeshFilter*>(object);
            MarkObject(filter->GetGameObjectPtr());
            MarkInstanceID(filter->GetSharedMesh().GetInstanceID());
            return;
        }
        case kMonoBehaviourClassID:
        {
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
            MarkObject(behaviour->GetGameObjectPtr());
            MarkInstanceID(behaviour->GetScriptInstanceID());
            // Without a managed walk a behaviour keeps only its game object and its script alive.
            if (m_Liveness != nullptr)
            {
                if (ScriptingObjectPtr instance = behaviour->GetInstance())
                    LivenessCalculationFromRoot(instance, m_Liveness);
                // A running coroutine's locals live in its enumerator, which the behaviour's own
                // fields need not refer to, so each enumerator is walked as a root of its own.
                std::vector<ScriptingObjectPtr> enumerators;
                behaviour->GetCoroutineEnumerators(enumerators);
                for (ScriptingObjectPtr enumerator : enumerators)
                    LivenessCalculationFromRoot(enumerator, m_Liveness);
            }
            return;
        }
        default:
            // Colliders and every other class: the class's own reference walk.
            object->SerializeRemap(m_Remap);
            return;
    }
}

void GenericSlowGarbageCollector::DeleteObjects()
{
    // Collects instance IDs, not pointers: should a disable call below remove another listed
    // object, the lookup by ID finds nothing, where a stored pointer would dangle.
    dynamic_array<int32_t> unused;
    dynamic_array<int32_t> behaviours;
    for (const Entry& entry : m_Objects)
    {
        if (entry.bits & kMarkedBit)
            continue;
        const int32_t id = entry.object->GetInstanceID();
        unused.push_back(id);
        if ((int)(entry.bits & kClassIDMask) == kMonoBehaviourClassID)
            behaviours.push_back(id);
    }
    // Every unused behaviour gets its call before the first object is unloaded, so the objects
    // being dropped together are still in memory at that point.
    for (int32_t id : behaviours)
        if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(FindObjectInIDMap(id)))
            behaviour->CallDisableBeforeUnload();
    UnloadObjectsByInstanceID(unused.data(), (int)unused.size());
    // Measured as a difference, not taken from the list's length: 500 objects at the start and 420
    // now give 80.
    m_Unloaded = m_StartCount - Object::GetLoadedObjectCount();
}

void UnloadUnusedAssets()
{
    // Asks for the managed walk, which MarkObjects still leaves out while no scripting manager
    // exists.
    GenericSlowGarbageCollector collector(true);
    collector.Run();
}
