#include "scripting/Liveness.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include <sparsehash/dense_hash_map>
#include <sparsehash/dense_hash_set>

#include "foundation/Log.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/detail/Mono.h"

struct _MonoProfiler
{
    int unused;
};

namespace
{
// A growable array for the stopped world. While the collector has every other thread stopped, one
// of them may hold the allocator's lock, so nothing there may call malloc: these arrays take their
// memory straight from the system (mmap, mremap). Plain data only.
template <class T>
class MappedArray
{
public:
    MappedArray() = default;
    MappedArray(const MappedArray&) = delete;
    MappedArray& operator=(const MappedArray&) = delete;
    ~MappedArray()
    {
        if (m_Data != nullptr)
            munmap(m_Data, m_Capacity * sizeof(T));
    }

    // False when the system gave no memory (the value is dropped; the capture is then marked
    // incomplete by the caller).
    bool push_back(const T& value)
    {
        if (m_Size == m_Capacity && !Grow())
            return false;
        m_Data[m_Size++] = value;
        return true;
    }
    void clear() { m_Size = 0; }
    const T* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }

private:
    bool Grow()
    {
        const size_t capacity = m_Capacity == 0 ? 4096 : m_Capacity * 2;
        void* data = m_Data == nullptr
                         ? mmap(nullptr, capacity * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                         : mremap(m_Data, m_Capacity * sizeof(T), capacity * sizeof(T), MREMAP_MAYMOVE);
        if (data == MAP_FAILED)
            return false;
        m_Data = static_cast<T*>(data);
        m_Capacity = capacity;
        return true;
    }

    T* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};

struct HeapNode
{
    MonoObject* object;
    MonoClass* klass;
    size_t firstReference;
    size_t referenceCount;
    // Whether the class is the filter class or derives from it, and then the object's instance ID
    // (its engine link's first word), read while the world is stopped: the walk hands these on
    // and never reads the object itself, which a later collection may have moved.
    bool filter;
    int32_t instanceID;
};

// The copy of the heap one collection gives.
struct HeapCopy
{
    MappedArray<const mono_byte*> rootSlots;  // reported during the collection
    MappedArray<HeapNode> nodes;
    MappedArray<MonoObject*> references;
    bool complete = false;
    bool overflowed = false;
    int collectionCount = 0;  // the runtime's collection count when the copy was taken
    int generation = 0;  // counts the copies taken into this buffer
};

struct StaticArea
{
    uintptr_t size;
    const void* vtable;
};

_MonoProfiler g_Profiler;
MonoProfilerHandle g_ProfilerHandle = nullptr;
// Root areas of static fields by start address. Written by the register callbacks (any thread,
// never inside a stopped world), read on the main thread after a copy.
std::mutex g_AreaMutex;
std::map<const mono_byte*, StaticArea>* g_StaticAreas = nullptr;
// The copy being taken and its filter class: set only during a forced collection of the walk.
HeapCopy* g_Copying = nullptr;
MonoClass* g_CopyFilter = nullptr;

int g_RuntimeCheckMode = 0;
ScriptingObjectPtr g_StoredObject = nullptr;

void OnRootRegister(MonoProfiler*, const mono_byte* start, uintptr_t size, MonoGCRootSource source, const void* key,
                    const char*)
{
    if (source != MONO_ROOT_SOURCE_STATIC || key == nullptr)
        return;
    std::lock_guard<std::mutex> lock(g_AreaMutex);
    (*g_StaticAreas)[start] = StaticArea{size, key};
}

void OnRootUnregister(MonoProfiler*, const mono_byte* start)
{
    std::lock_guard<std::mutex> lock(g_AreaMutex);
    g_StaticAreas->erase(start);
}

void OnRoots(MonoProfiler*, uint64_t count, const mono_byte* const* addresses, MonoObject* const*)
{
    HeapCopy* copy = g_Copying;
    if (copy == nullptr)
        return;
    for (uint64_t i = 0; i < count; ++i)
        if (!copy->rootSlots.push_back(addresses[i]))
            copy->overflowed = true;
}

int OnHeapObject(MonoObject* object, MonoClass* klass, uintptr_t, uintptr_t count, MonoObject** references, uintptr_t*,
                 void* data)
{
    HeapCopy* copy = static_cast<HeapCopy*>(data);
    // An object with many references comes in consecutive calls, each with the next part of them.
    const size_t last = copy->nodes.size();
    if (last != 0 && copy->nodes[last - 1].object == object)
        copy->nodes[last - 1].referenceCount += count;
    else
    {
        // The base-class chain only (no interfaces); every object without a filter.
        bool filter = g_CopyFilter == nullptr;
        for (MonoClass* c = klass; c != nullptr && !filter; c = mono_class_get_parent(c))
            filter = c == g_CopyFilter;
        const int32_t instanceID = filter ? GetScriptingObjectInstanceID(reinterpret_cast<ScriptingObjectPtr>(object)) : 0;
        if (!copy->nodes.push_back(HeapNode{object, klass, copy->references.size(), count, filter, instanceID}))
            copy->overflowed = true;
    }
    for (uintptr_t i = 0; i < count; ++i)
        if (!copy->references.push_back(references[i]))
            copy->overflowed = true;
    return 0;
}

int CollectionCount()
{
    int total = 0;
    for (int generation = 0; generation <= mono_gc_max_generation(); ++generation)
        total += mono_gc_collection_count(generation);
    return total;
}

void OnGCEvent(MonoProfiler*, MonoProfilerGCEvent event, uint32_t generation, mono_bool)
{
    HeapCopy* copy = g_Copying;
    if (copy == nullptr)
        return;
    if (event == MONO_GC_EVENT_START)
    {
        // Another thread's collection may come first: the last full collection's copy counts. One
        // that comes after the copy is complete (before the forced collection has returned)
        // leaves it: the collection count taken with the copy tells the walks it is stale.
        if (copy->complete)
            return;
        copy->rootSlots.clear();
        copy->nodes.clear();
        copy->references.clear();
        copy->complete = false;
        copy->overflowed = false;
    }
    else if (event == MONO_GC_EVENT_PRE_START_WORLD && (int)generation == mono_gc_max_generation())
    {
        // The world is still stopped and every object is where it stays.
        mono_gc_walk_heap(0, OnHeapObject, copy);
        copy->collectionCount = CollectionCount();
        copy->complete = true;
    }
}

}  // namespace

// The state is declared outside (Liveness.h) and holds the heap copy of the file's anonymous
// namespace: g++ warns of that when the file is compiled inside a jumbo batch, where it is an
// included file rather than the main one, though the state never leaves this file.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
#endif
struct LivenessState
{
    size_t firstNewIndex = 0;
    std::vector<MonoObject*> reached;
    std::vector<uint32_t> reachedNode;  // the copy's node of each reached object
    MonoClass* filter = nullptr;
    std::vector<uint32_t> stack;  // nodes whose references are still to follow
    void* userData = nullptr;
    LivenessCallback callback = nullptr;

    // The walk's view of the heap: the latest copy (kept from one walk to the next, so a walk
    // does not fault in fresh pages for it) and its index. The tables use open addressing: the
    // walk meets every reference of the heap once, and an allocation per entry would cost more
    // than the collection the copy came from. The hash of a pointer is its address: the walk meets
    // objects mostly in address order, and their buckets then lie in order too (a mixing hash
    // measured slower for that reason).
    const HeapCopy* copy = nullptr;
    int copyGeneration = -1;
    google::dense_hash_map<MonoObject*, uint32_t> nodeOf;
    // Whether each node of the copy was reached. The reached list is the mark set: a new copy
    // marks its nodes from it.
    std::vector<uint8_t> nodeMarked;
    std::vector<MonoObject*> staticRoots;
    int collectionsAtCopy = -1;
    int captures = 0;

    LivenessState()
    {
        nodeOf.set_empty_key(nullptr);
    }
};
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace
{
// The one copy of the heap, reused by every walk (main thread only).
HeapCopy& SharedCopy()
{
    static HeapCopy* copy = new HeapCopy();
    return *copy;
}

// Forces a full collection and keeps what it saw; then indexes the copy for the walks.
void TakeCopy(LivenessState& state)
{
    HeapCopy& copy = SharedCopy();
    copy.complete = false;
    for (int attempt = 0; attempt < 3 && !copy.complete; ++attempt)
    {
        g_Copying = &copy;
        g_CopyFilter = state.filter;
        mono_gc_collect(mono_gc_max_generation());
        g_Copying = nullptr;
    }
    state.collectionsAtCopy = copy.complete ? copy.collectionCount : CollectionCount();
    ++state.captures;
    if (!copy.complete || copy.overflowed)
        PrintConsole("* Assertion at %s:%d, condition `%s' not met\n", __FILE__, __LINE__, "heap copy complete");

    ++copy.generation;
    state.copy = &copy;
    state.copyGeneration = copy.generation;
    state.nodeOf.clear();
    state.nodeOf.resize(copy.nodes.size());
    for (size_t i = 0; i < copy.nodes.size(); ++i)
        state.nodeOf.insert(std::make_pair(copy.nodes[i].object, (uint32_t)i));
    state.nodeMarked.assign(copy.nodes.size(), 0);
    for (MonoObject* object : state.reached)
    {
        auto found = state.nodeOf.find(object);
        if (found != state.nodeOf.end())
            state.nodeMarked[found->second] = 1;
    }

    // Static slots of classes outside the core library, in the order the collector reported them.
    // Only slots inside a registered static area are read (other root kinds report addresses
    // that need not be readable), under the area lock, so the area cannot go away meanwhile.
    state.staticRoots.clear();
    MonoImage* corlib = mono_get_corlib();
    google::dense_hash_set<const mono_byte*> seen;
    seen.set_empty_key(nullptr);
    std::lock_guard<std::mutex> lock(g_AreaMutex);
    for (size_t i = 0; i < copy.rootSlots.size(); ++i)
    {
        const mono_byte* slot = copy.rootSlots[i];
        if (g_StaticAreas->empty() || !seen.insert(slot).second)
            continue;
        auto area = g_StaticAreas->upper_bound(slot);
        if (area == g_StaticAreas->begin())
            continue;
        --area;
        if (slot + sizeof(MonoObject*) > area->first + area->second.size)
            continue;
        MonoClass* owner = mono_vtable_class(static_cast<MonoVTable*>(const_cast<void*>(area->second.vtable)));
        if (owner == nullptr || mono_class_get_image(owner) == corlib)
            continue;
        if (MonoObject* value = *reinterpret_cast<MonoObject* const*>(slot))
            state.staticRoots.push_back(value);
    }
}

void TakeCopyIfCollected(LivenessState& state)
{
    // A collection since the copy, or another walk's copy in the shared buffer, means a new one.
    if (CollectionCount() != state.collectionsAtCopy || state.copy->generation != state.copyGeneration)
        TakeCopy(state);
}

// The object's node in the copy; false for an object the copy does not hold (made after it).
bool FindNode(LivenessState& state, MonoObject* object, uint32_t& node)
{
    auto found = state.nodeOf.find(object);
    if (found == state.nodeOf.end())
        return false;
    node = found->second;
    return true;
}

void Mark(LivenessState& state, MonoObject* object)
{
    if (object == nullptr)
        return;
    uint32_t node = 0;
    // An object made after the copy (written to a static since) is not followed: reading it
    // could meet an object a collection has moved.
    if (!FindNode(state, object, node))
        return;
    const HeapNode& entry = state.copy->nodes[node];
    const bool holdsReferences = entry.referenceCount != 0;
    // An object that can neither matter nor lead anywhere is left alone.
    if (!holdsReferences && !entry.filter)
        return;
    if (state.nodeMarked[node])
        return;
    state.nodeMarked[node] = 1;
    state.reached.push_back(object);
    state.reachedNode.push_back(node);
    if (holdsReferences)
        state.stack.push_back(node);
}

void ProcessStack(LivenessState& state);

void FollowReferences(LivenessState& state, uint32_t node)
{
    const HeapNode& entry = state.copy->nodes[node];
    const size_t first = entry.firstReference, count = entry.referenceCount;
    const bool array = mono_class_get_rank(entry.klass) > 0;
    MonoObject* const* references = state.copy->references.data();
    for (size_t i = 0; i < count; ++i)
    {
        Mark(state, references[first + i]);
        // Long arrays: follow what their elements reached every 64 elements, so the stack stays
        // small.
        if (array && (i & 63) == 63)
            ProcessStack(state);
    }
}

void ProcessStack(LivenessState& state)
{
    while (!state.stack.empty())
    {
        const uint32_t node = state.stack.back();
        state.stack.pop_back();
        FollowReferences(state, node);
    }
}

void Flush(LivenessState& state)
{
    ScriptingObjectPtr batch[64];
    int32_t ids[64];
    int count = 0;
    for (size_t i = state.firstNewIndex; i < state.reached.size(); ++i)
    {
        const HeapNode& entry = state.copy->nodes[state.reachedNode[i]];
        if (!entry.filter)
            continue;
        batch[count] = reinterpret_cast<ScriptingObjectPtr>(state.reached[i]);
        ids[count++] = entry.instanceID;
        if (count == 64)
        {
            state.callback(batch, ids, count, state.userData);
            count = 0;
        }
    }
    if (count != 0)
        state.callback(batch, ids, count, state.userData);
    state.firstNewIndex = state.reached.size();
}
}  // namespace

void InstallLivenessProfiler()
{
    if (g_ProfilerHandle != nullptr)
        return;
    g_StaticAreas = new std::map<const mono_byte*, StaticArea>();
    g_ProfilerHandle = mono_profiler_create(&g_Profiler);
    mono_profiler_set_gc_root_register_callback(g_ProfilerHandle, OnRootRegister);
    mono_profiler_set_gc_root_unregister_callback(g_ProfilerHandle, OnRootUnregister);
    mono_profiler_set_gc_roots_callback(g_ProfilerHandle, OnRoots);
    mono_profiler_set_gc_event_callback(g_ProfilerHandle, OnGCEvent);
}

LivenessState* LivenessCalculationBegin(ScriptingClassPtr filter, int expectedCount, LivenessCallback callback,
                                        void* userData)
{
    LivenessState* state = new LivenessState();
    const size_t count = (size_t)std::max(expectedCount, 1000);
    state->reached.reserve(4 * count);
    state->reachedNode.reserve(4 * count);
    state->stack.reserve(count);
    state->filter = filter;
    state->callback = callback;
    state->userData = userData;
    TakeCopy(*state);
    return state;
}

void LivenessCalculationFromStatics(LivenessState* state)
{
    TakeCopyIfCollected(*state);
    state->firstNewIndex = state->reached.size();
    state->stack.clear();
    for (MonoObject* value : state->staticRoots)
        Mark(*state, value);
    ProcessStack(*state);
    Flush(*state);
}

void LivenessCalculationFromRoot(ScriptingObjectPtr root, LivenessState* state)
{
    MonoObject* object = reinterpret_cast<MonoObject*>(root);
    TakeCopyIfCollected(*state);
    uint32_t node = 0;
    // An object made after the copy is not in it: copy again once.
    if (object != nullptr && !FindNode(*state, object, node))
        TakeCopy(*state);
    state->firstNewIndex = state->reached.size();
    state->stack.clear();
    if (object != nullptr && FindNode(*state, object, node))
    {
        // The root itself is pushed without being marked: only what it reaches is reported.
        state->stack.push_back(node);
        ProcessStack(*state);
    }
    Flush(*state);
}

void LivenessCalculationEnd(LivenessState* state)
{
    // The marks are a side set: nothing in the heap to clear.
    delete state;
}

size_t LivenessReachedCapacity(const LivenessState* state)
{
    return state->reached.capacity();
}

size_t LivenessStackCapacity(const LivenessState* state)
{
    return state->stack.capacity();
}

int LivenessCaptureCount(const LivenessState* state)
{
    return state->captures;
}

bool IsInterfaceOrGenericParameter(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return false;
    // The type attribute's interface bit (0x20 in the metadata's type flags).
    if ((mono_class_get_flags(klass) & 0x20u) != 0)
        return true;
    const int type = mono_type_get_type(mono_class_get_type(klass));
    return type == MONO_TYPE_VAR || type == MONO_TYPE_MVAR;
}

bool IsAbstractClass(ScriptingClassPtr klass)
{
    // The type attribute's abstract bit (0x80 in the metadata's type flags).
    return klass != nullptr && (mono_class_get_flags(klass) & 0x80u) != 0;
}

void SetRuntimeCheckMode(int mode)
{
    g_RuntimeCheckMode = mode;
}

int GetRuntimeCheckMode()
{
    return g_RuntimeCheckMode;
}

void SetStoredObject(ScriptingObjectPtr object)
{
    g_StoredObject = object;
}

ScriptingObjectPtr GetStoredObject()
{
    return g_StoredObject;
}

ScriptingStringPtr CreateMonoString()
{
    return ScriptingStringFromUTF8("mono");
}

void PrintScriptingStringToStdout(ScriptingStringPtr text)
{
    if (text == nullptr)
        return;
    const EngineString utf8 = ScriptingStringToUTF8(text);
    std::fwrite(utf8.c_str(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}
