#include "foundation/MemoryManager.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include <pthread.h>

#include "foundation/DynamicHeapAllocator.h"
#include "foundation/EngineString.h"
#include "foundation/IphoneNewLabelAllocator.h"
#include "foundation/Log.h"
#include "foundation/LoadRegionAllocator.h"
#include "foundation/LowLevelAllocator.h"
#include "foundation/Mutex.h"
#include "foundation/QuarnDefaultAllocator.h"
#include "foundation/StackAllocator.h"
#include "foundation/StlAllocator.h"
#include "foundation/TLSAllocator.h"
#include "foundation/Thread.h"

typedef QuarnDefaultAllocator<LowLevelAllocator> DefaultAllocator;
typedef DynamicHeapAllocator<LowLevelAllocator> FallbackAllocator;
typedef TLSAllocator<StackAllocator> TempAllocator;

namespace
{
constexpr size_t kRegionAlignment = 64;
constexpr size_t RegionSlot(size_t size)
{
    return (size + kRegionAlignment - 1) & ~(kRegionAlignment - 1);
}

// The manager and its eight built-in allocators, constructed in place one after the other.
constexpr size_t kRegionSize = RegionSlot(sizeof(MemoryManager)) + RegionSlot(sizeof(FallbackAllocator)) +
                               RegionSlot(sizeof(TempAllocator)) + 4 * RegionSlot(sizeof(DefaultAllocator)) +
                               RegionSlot(sizeof(IphoneNewLabelAllocator)) + RegionSlot(sizeof(LoadRegionAllocator));

alignas(kRegionAlignment) char g_Region[kRegionSize];
size_t g_RegionUsed = 0;

// Null when `size` bytes do not fit into what is left of the region.
void* TakeFromRegion(size_t size)
{
    size_t slot = RegionSlot(size);
    if (g_RegionUsed + slot > kRegionSize)
        return nullptr;
    void* memory = g_Region + g_RegionUsed;
    g_RegionUsed += slot;
    return memory;
}

// Null when the object does not fit: it is then not constructed.
template <typename T, typename... Args>
T* ConstructInRegion(Args&&... args)
{
    void* memory = TakeFromRegion(sizeof(T));
    return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

std::atomic<MemoryManager*> g_MemoryManager{nullptr};

constexpr size_t kMainThreadStackSize = 128 * 1024;
constexpr size_t kThreadStackSize = 64 * 1024;

using memory_detail::RoundAlignment;

const char* LabelNameForReport(MemoryLabel label)
{
    const char* name = GetMemoryLabelName(label);
    return name ? name : "Invalid";
}

void LogUnownedBlock(const char* what, const void* ptr, MemoryLabel label)
{
    char message[256];
    snprintf(message, sizeof(message), "Could not %s memory: no allocator owns the block at %p (MemoryLabel: %s)",
             what, ptr, LabelNameForReport(label));
    LogMessage(message, 0, "", __LINE__, kLogModeError, 0, 0);
}

// Set while the calling thread builds an out-of-memory report: a failure inside it stays silent.
thread_local bool t_InOutOfMemoryReport = false;
}

std::atomic<bool> memory_detail::g_ManagerActive{false};

MemoryManager& CreateMemoryManager()
{
    static MemoryManager* const manager = [] {
        MemoryManager* m = new (TakeFromRegion(sizeof(MemoryManager))) MemoryManager();
        g_MemoryManager.store(m, std::memory_order_release);
        return m;
    }();
    return *manager;
}

MemoryManager& GetMemoryManager()
{
    MemoryManager* manager = g_MemoryManager.load(std::memory_order_acquire);
    if (__builtin_expect(manager != nullptr, 1))
        return *manager;
    return CreateMemoryManager();
}

MemoryManager::MemoryManager()
    : m_TempAllocator(nullptr),
      m_FallbackAllocator(nullptr),
      m_Allocators{},
      m_AllocatorCount(0),
      m_Retired{},
      m_RetiredCount(0),
      m_AllocatorsCreated(false),
      m_LabelAllocators{},
      m_DefaultHeap(nullptr)
{
    m_FallbackAllocator = ConstructInRegion<FallbackAllocator>(1024 * 1024, 0, true, "ALLOC_FALLBACK");
    for (std::atomic<BaseAllocator*>& entry : m_LabelAllocators)
        entry.store(m_FallbackAllocator, std::memory_order_relaxed);
}

BaseAllocator* MemoryManager::GetAllocatorAt(int index) const
{
    return index >= 0 && index < m_AllocatorCount.load(std::memory_order_acquire)
               ? m_Allocators[index].load(std::memory_order_acquire)
               : nullptr;
}

BaseAllocator* MemoryManager::GetFallbackAllocator() const
{
    return m_FallbackAllocator;
}

namespace
{
// The request count is kept per thread, so that threads allocating side by side write no shared
// line; GetHeapAllocationCount adds the counters up. A thread's counter is made on its first
// request (with the C library, since it lives outside the allocators) and folded into the retired
// sum when the thread ends; requests after that, and any whose counter could not be had, go to
// one shared atomic.
struct RequestCounter
{
    std::atomic<size_t> count;
    RequestCounter* previous;
    RequestCounter* next;
};

pthread_mutex_t g_RequestCounterMutex = PTHREAD_MUTEX_INITIALIZER;
RequestCounter* g_RequestCounters = nullptr;
size_t g_RetiredRequestCount = 0;
std::atomic<size_t> g_UncountedThreadRequests{0};
__thread RequestCounter* t_RequestCounter = nullptr;
__thread bool t_RequestCounterRetired = false;

void RetireRequestCounter()
{
    RequestCounter* counter = t_RequestCounter;
    t_RequestCounter = nullptr;
    t_RequestCounterRetired = true;
    if (counter == nullptr)
        return;
    pthread_mutex_lock(&g_RequestCounterMutex);
    g_RetiredRequestCount += counter->count.load(std::memory_order_relaxed);
    if (counter->previous)
        counter->previous->next = counter->next;
    else
        g_RequestCounters = counter->next;
    if (counter->next)
        counter->next->previous = counter->previous;
    pthread_mutex_unlock(&g_RequestCounterMutex);
    free(counter);
}

struct RequestCounterRetirer
{
    ~RequestCounterRetirer() { RetireRequestCounter(); }
};

RequestCounter* CreateRequestCounter()
{
    if (t_RequestCounterRetired)
        return nullptr;
    RequestCounter* counter = (RequestCounter*)malloc(sizeof(RequestCounter));
    if (counter == nullptr)
        return nullptr;
    new (counter) RequestCounter{{0}, nullptr, nullptr};
    // Constructed here, on the thread's first request: its destructor runs when the thread ends.
    static thread_local RequestCounterRetirer retirer;
    (void)&retirer;
    pthread_mutex_lock(&g_RequestCounterMutex);
    counter->next = g_RequestCounters;
    if (g_RequestCounters)
        g_RequestCounters->previous = counter;
    g_RequestCounters = counter;
    pthread_mutex_unlock(&g_RequestCounterMutex);
    t_RequestCounter = counter;
    return counter;
}

inline void CountHeapRequest()
{
    RequestCounter* counter = t_RequestCounter;
    if (__builtin_expect(counter == nullptr, 0))
        counter = CreateRequestCounter();
    if (counter)
        counter->count.store(counter->count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    else
        g_UncountedThreadRequests.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

size_t GetHeapAllocationCount()
{
    pthread_mutex_lock(&g_RequestCounterMutex);
    size_t sum = g_RetiredRequestCount + g_UncountedThreadRequests.load(std::memory_order_relaxed);
    for (RequestCounter* counter = g_RequestCounters; counter; counter = counter->next)
        sum += counter->count.load(std::memory_order_relaxed);
    pthread_mutex_unlock(&g_RequestCounterMutex);
    return sum;
}

namespace
{
// The load region, and the two heaps whose labels it serves inside a LoadRegionScope; null while
// the manager is not active.
std::atomic<LoadRegionAllocator*> g_LoadRegion{nullptr};
std::atomic<BaseAllocator*> g_RegionDefaultHeap{nullptr};
std::atomic<BaseAllocator*> g_RegionGameObjectHeap{nullptr};

// A block of the load region for a request under a label of an object's own data made inside a
// LoadRegionScope, or null (the label's allocator serves it then).
inline __attribute__((always_inline)) void* TryAllocateInLoadRegion(const MemoryManager& manager, size_t size,
                                                                     int alignment, MemoryLabel label)
{
    if (!kLoadRegionServesLoads)
        return nullptr;
    LoadRegionAllocator* region = g_LoadRegion.load(std::memory_order_acquire);
    if (region == nullptr || alignment != 16 || size > LoadRegionAllocator::kMaxBlockSize)
        return nullptr;
    // The labels of an object's own data. The engine's tables that a read may grow on the way (the
    // ID map under kMemSTL, the remapper's pools, the file's records) keep to their heaps: one of
    // their blocks in a chunk would keep the chunk after the load's objects are gone.
    if (label != kMemBaseObject && label != kMemDefault && label != kMemString && label != kMemDynamicArray)
        return nullptr;
    BaseAllocator* allocator = manager.GetAllocator(label);
    if (allocator == nullptr || (allocator != g_RegionDefaultHeap.load(std::memory_order_relaxed) &&
                                 allocator != g_RegionGameObjectHeap.load(std::memory_order_relaxed)))
        return nullptr;
    void* ptr = region->AllocateAligned16(size);
    if (ptr)
        CountHeapRequest();
    return ptr;
}

}  // namespace

void memory_detail::ReleaseLoadRegionSpares()
{
    if (LoadRegionAllocator* region = g_LoadRegion.load(std::memory_order_acquire))
        region->ReleaseSpareChunks();
}

namespace
{
bool TryDeallocateInLoadRegion(void* ptr)
{
    LoadRegionAllocator* region = g_LoadRegion.load(std::memory_order_acquire);
    return region && region->GetChunkCount() != 0 && region->TryDeallocate(ptr);
}
}  // namespace

void MemoryManager::CreateAllocators()
{
    TempAllocator* temp = ConstructInRegion<TempAllocator>("ALLOC_TEMP_THREAD");
    m_TempAllocator.store(temp, std::memory_order_release);

    auto add = [this](BaseAllocator* allocator) {
        const int count = m_AllocatorCount.load(std::memory_order_relaxed);
        if (allocator && count < kMaxAllocators)
        {
            m_Allocators[count].store(allocator, std::memory_order_release);
            m_AllocatorCount.store(count + 1, std::memory_order_release);
        }
        return allocator;
    };
    DefaultAllocator* defaultHeap = ConstructInRegion<DefaultAllocator>("ALLOC_DEFAULT");
    BaseAllocator* defaultAllocator = add(defaultHeap);
    if (defaultAllocator)
    {
        m_DefaultHeap.store(defaultHeap, std::memory_order_release);
        for (std::atomic<BaseAllocator*>& entry : m_LabelAllocators)
            entry.store(defaultAllocator, std::memory_order_release);
    }
    BaseAllocator* newDelete = add(ConstructInRegion<IphoneNewLabelAllocator>("IOS new_delete"));
    BaseAllocator* gameObject = add(ConstructInRegion<DefaultAllocator>("ALLOC_GAMEOBJECT"));
    BaseAllocator* gfx = add(ConstructInRegion<DefaultAllocator>("ALLOC_GFX"));
    BaseAllocator* profiler = add(ConstructInRegion<DefaultAllocator>("ALLOC_PROFILER"));
    LoadRegionAllocator* loadRegion = ConstructInRegion<LoadRegionAllocator>("ALLOC_LOAD_REGION");
    add(loadRegion);

    auto map = [this](MemoryLabel label, BaseAllocator* allocator) {
        if (allocator)
            m_LabelAllocators[label].store(allocator, std::memory_order_release);
    };
    map(kMemTempAlloc, temp);
    map(kMemStaticString, m_FallbackAllocator);
    map(kMemNewDelete, newDelete);
    for (MemoryLabel label : {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry,
                              kMemBatchedGeometry, kMemTexture})
        map(label, gfx);
    map(kMemBaseObject, gameObject);
    for (MemoryLabel label : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString})
        map(label, profiler);

    if (defaultHeap && gameObject && loadRegion)
    {
        g_RegionDefaultHeap.store(defaultHeap, std::memory_order_release);
        g_RegionGameObjectHeap.store(gameObject, std::memory_order_release);
        g_LoadRegion.store(loadRegion, std::memory_order_release);
    }

    m_AllocatorsCreated = true;
    memory_detail::g_ManagerActive.store(true, std::memory_order_release);
}

void MemoryManager::TearDownAllocators()
{
    memory_detail::g_ManagerActive.store(false, std::memory_order_release);
    m_TempAllocator.store(nullptr, std::memory_order_release);
    m_DefaultHeap.store(nullptr, std::memory_order_release);
    memory_detail::ReleaseLoadRegionSpares();
    g_LoadRegion.store(nullptr, std::memory_order_release);
    g_RegionGameObjectHeap.store(nullptr, std::memory_order_release);
    g_RegionDefaultHeap.store(nullptr, std::memory_order_release);
    // Retired, not destroyed: what the process frees after this point (static destructors that
    // run after the shutdown, threads that end late) still goes back to the system heap through
    // its allocator's table. The tables stay, reachable from the region, for the rest of the
    // process.
    // Each allocator joins the retired list before it leaves the active one, so a thread looking
    // for a block's owner meanwhile finds it in one of the two.
    const int count = m_AllocatorCount.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
    {
        const int retired = m_RetiredCount.load(std::memory_order_relaxed);
        m_Retired[retired].store(m_Allocators[i].load(std::memory_order_relaxed), std::memory_order_release);
        m_RetiredCount.store(retired + 1, std::memory_order_release);
    }
    m_AllocatorCount.store(0, std::memory_order_release);
    for (int i = 0; i < count; ++i)
        m_Allocators[i].store(nullptr, std::memory_order_release);
    for (std::atomic<BaseAllocator*>& entry : m_LabelAllocators)
        entry.store(m_FallbackAllocator, std::memory_order_release);
}

void MemoryManager::ThreadInitialize(size_t stackSize)
{
    MemoryManager& manager = GetMemoryManager();
    bool created = false;
    if (Thread::CurrentThreadIsMainThread() && !manager.m_AllocatorsCreated)
    {
        manager.CreateAllocators();
        created = true;
    }
    // After teardown there is no temporary allocator to hand a stack to; a thread that already
    // has one keeps it. A thread that starts while the main thread tears down may still see the
    // allocator: it gets its stack from the retired one, which serves no request.
    TLSAllocator<StackAllocator>* temp = manager.m_TempAllocator.load(std::memory_order_acquire);
    if (temp == nullptr || !manager.IsActive() || temp->IsUsableOnCurrentThread())
        return;
    if (stackSize == 0)
        stackSize = created ? kMainThreadStackSize : kThreadStackSize;
    void* memory = AllocateWithLabel(sizeof(StackAllocator), 16, kMemManager, 0, "", __LINE__);
    if (memory == nullptr)
        return;
    StackAllocator* stack = new (memory) StackAllocator(stackSize, "ALLOC_TEMP_THREAD");
    temp->OnThreadStart(stack);
}

void MemoryManager::ThreadCleanup()
{
    MemoryManager& manager = GetMemoryManager();
    const int count = manager.m_AllocatorCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        if (BaseAllocator* allocator = manager.m_Allocators[i].load(std::memory_order_acquire))
            allocator->OnThreadEnd();
    if (TLSAllocator<StackAllocator>* temp = manager.m_TempAllocator.load(std::memory_order_acquire))
        temp->OnThreadEnd();
    if (Thread::CurrentThreadIsMainThread() && manager.IsActive())
        manager.TearDownAllocators();
}

void MemoryManager::NotifyFrameEnd(bool shutdown)
{
    if (TLSAllocator<StackAllocator>* temp = m_TempAllocator.load(std::memory_order_acquire))
        temp->OnFrameEnd(shutdown);
    const int count = m_AllocatorCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        if (BaseAllocator* allocator = m_Allocators[i].load(std::memory_order_acquire))
            allocator->OnFrameEnd(shutdown);
}

bool MemoryManager::IsInLoadRegion(const void* ptr) const
{
    LoadRegionAllocator* region = g_LoadRegion.load(std::memory_order_acquire);
    if (region == nullptr || region->GetChunkCount() == 0)
        return false;
    // The block a load has just been given lies in its thread's chunk.
    return region->IsInThreadsCutChunk(ptr) || region->Contains(ptr);
}

BaseAllocator* MemoryManager::FindAllocatorOfPointer(const void* ptr) const
{
    if (ptr == nullptr)
        return nullptr;
    TLSAllocator<StackAllocator>* temp = m_TempAllocator.load(std::memory_order_acquire);
    if (temp && temp->Contains(ptr))
        return temp;
    const int count = m_AllocatorCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i].load(std::memory_order_acquire);
        if (allocator && allocator->IsUsableOnCurrentThread() && allocator->Contains(ptr))
            return allocator;
    }
    if (m_FallbackAllocator && m_FallbackAllocator->Contains(ptr))
        return m_FallbackAllocator;
    const int retired = m_RetiredCount.load(std::memory_order_acquire);
    for (int i = 0; i < retired; ++i)
    {
        BaseAllocator* allocator = m_Retired[i].load(std::memory_order_acquire);
        if (allocator && allocator->Contains(ptr))
            return allocator;
    }
    return nullptr;
}

void* MemoryManager::Allocate(size_t size, int alignment, MemoryLabel label, int options, const char* file,
                              int line)
{
    alignment = RoundAlignment(alignment);
    if (!IsActive())
    {
        CountHeapRequest();
        return m_FallbackAllocator->Allocate(size, alignment);
    }

    if (label == kMemTempAlloc)
    {
        if (TLSAllocator<StackAllocator>* temp = m_TempAllocator.load(std::memory_order_acquire))
            if (void* ptr = temp->Allocate(size, alignment))
                return ptr;
        label = kMemDefault;
    }

    if (memory_detail::t_LoadRegionDepth > 0)
        if (void* ptr = TryAllocateInLoadRegion(*this, size, alignment, label))
            return ptr;

    BaseAllocator* allocator = GetAllocator(label);
    if (allocator == nullptr)
        return nullptr;
    CountHeapRequest();
    if (void* ptr = allocator->Allocate(size, alignment))
        return ptr;
    if (!(options & kAllocOptionNoReport))
        ReportOutOfMemory(size, alignment, label, file, line);
    return nullptr;
}

void MemoryManager::Deallocate(void* ptr, MemoryLabel label)
{
    if (ptr == nullptr)
        return;
    if (IsActive())
    {
        if (label == kMemTempAlloc)
        {
            TLSAllocator<StackAllocator>* temp = m_TempAllocator.load(std::memory_order_acquire);
            if (temp && temp->TryDeallocate(ptr))
                return;
        }
        else if (BaseAllocator* allocator = GetAllocator(label))
        {
            if (allocator->TryDeallocate(ptr))
                return;
        }
        if (TryDeallocateInLoadRegion(ptr))
            return;
    }

    if (BaseAllocator* owner = FindAllocatorOfPointer(ptr))
    {
        owner->Deallocate(ptr);
        return;
    }
    // Nobody owns it: handing it to the C library could corrupt its heap. Before the allocators
    // exist and after their teardown such a free stays silent (a temporary block of a thread
    // stack that went with the teardown, for one).
    if (IsActive())
        LogUnownedBlock("free", ptr, label);
}

void* MemoryManager::Reallocate(void* ptr, size_t size, int alignment, MemoryLabel label, int options,
                                const char* file, int line)
{
    if (ptr == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    alignment = RoundAlignment(alignment);
    if (!IsActive())
    {
        // A block of a retired allocator moves to the fallback heap.
        BaseAllocator* owner = m_FallbackAllocator->Contains(ptr) ? nullptr : FindAllocatorOfPointer(ptr);
        if (owner == nullptr)
            return m_FallbackAllocator->Reallocate(ptr, size, alignment);
        CountHeapRequest();
        void* moved = m_FallbackAllocator->Allocate(size, alignment);
        if (moved == nullptr)
            return nullptr;
        size_t oldSize = owner->GetBlockSize(ptr);
        std::memcpy(moved, ptr, oldSize < size ? oldSize : size);
        owner->Deallocate(ptr);
        return moved;
    }

    if (label == kMemTempAlloc)
    {
        if (TLSAllocator<StackAllocator>* temp = m_TempAllocator.load(std::memory_order_acquire))
            if (void* moved = temp->Reallocate(ptr, size, alignment))
                return moved;
        label = kMemDefault;
    }

    BaseAllocator* allocator = GetAllocator(label);
    if (allocator && allocator->Contains(ptr))
    {
        CountHeapRequest();
        void* moved = allocator->Reallocate(ptr, size, alignment);
        if (moved == nullptr && !(options & kAllocOptionNoReport))
            ReportOutOfMemory(size, alignment, label, file, line);
        return moved;
    }

    // The block moves to the label's allocator.
    BaseAllocator* owner = FindAllocatorOfPointer(ptr);
    if (owner == nullptr)
    {
        LogUnownedBlock("reallocate", ptr, label);
        return nullptr;
    }
    void* moved = Allocate(size, alignment, label, options, file, line);
    if (moved == nullptr)
        return nullptr;
    size_t oldSize = owner->GetBlockSize(ptr);
    std::memcpy(moved, ptr, oldSize < size ? oldSize : size);
    owner->Deallocate(ptr);
    return moved;
}

void MemoryManager::ReportOutOfMemory(size_t size, int alignment, MemoryLabel label, const char* file, int line)
{
    if (t_InOutOfMemoryReport)
        return;
    t_InOutOfMemoryReport = true;
    if (file == nullptr)
        file = "";

    char buffer[10240];
    auto format = [&buffer](const char* fmt, ...) -> const char* {
        va_list args;
        va_start(args, fmt);
        vsnprintf(buffer, sizeof(buffer), fmt, args);
        va_end(args);
        return buffer;
    };

    try
    {
        TempString text;
        text.reserve(30720);
        text += "Could not allocate memory: System out of memory!\n";
        text += format("Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size, alignment,
                       LabelNameForReport(label));
        text += format("Allocation happend at: Line:%d in %s\n", line, file);
        text += "Memory overview\n\n";
        const int count = m_AllocatorCount.load(std::memory_order_acquire);
        for (int i = 0; i < count; ++i)
        {
            BaseAllocator* a = m_Allocators[i].load(std::memory_order_acquire);
            if (a == nullptr)
                continue;
            text += format("\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", a->GetName(), a->GetAllocatedBytes(),
                           a->GetPeakAllocatedBytes(), a->GetReservedBytes());
        }
        PrintConsole("%s", text.c_str());
        LogMessage(text.c_str(), 0, "", 793, kLogModeFatalReport, 0, 0);
    }
    catch (const std::bad_alloc&)
    {
        // No memory even for the report's text: print its lines one by one.
        PrintConsole("%s", "Could not allocate memory: System out of memory!\n");
        PrintConsole("%s", format("Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size, alignment,
                                  LabelNameForReport(label)));
        PrintConsole("%s", format("Allocation happend at: Line:%d in %s\n", line, file));
    }
    t_InOutOfMemoryReport = false;
}

// ---------------------------------------------------------------------------------------------
// The labelled allocation calls.

// A request of the default heap at alignment 16 or less that its thread's cache can serve is served
// here, as MemoryManager::Allocate would (the request counted, the same block taken): one call
// instead of the manager's and the heap's.
void* memory_detail::AllocateWithLabelOutOfLine(size_t size, int alignment, MemoryLabel label, int options,
                                                const char* file, int line)
{
    MemoryManager& manager = GetMemoryManager();
    if (alignment <= 16 && label != kMemTempAlloc && manager.IsActive())
    {
        // Inside a load the region comes first; what it does not serve takes the heap's path.
        if (__builtin_expect(memory_detail::t_LoadRegionDepth > 0, 0))
            if (void* ptr = TryAllocateInLoadRegion(manager, size, 16, label))
                return ptr;
        DefaultAllocator* heap = manager.m_DefaultHeap.load(std::memory_order_acquire);
        if (heap && manager.GetAllocator(label) == heap)
            if (void* ptr = heap->TryAllocateCached(size))
            {
                CountHeapRequest();
                return ptr;
            }
    }
    return manager.Allocate(size, alignment, label, options, file, line);
}

void* AllocateForNewWithLabel(size_t size, MemoryLabel label, bool flag, int alignment, const char* file, int line)
{
    // The short way of AllocateWithLabel: an object made by a load is cut from the load region
    // without the manager's general path.
    return memory_detail::AllocateWithLabelOutOfLine(size, alignment, label, 0, file, line);
}

void* ReallocateWithLabel(void* ptr, size_t size, int alignment, MemoryLabel label, int options, const char* file,
                          int line)
{
    // A first block (an array read by a load grows from none) takes the allocation's short way.
    if (ptr == nullptr)
        return memory_detail::AllocateWithLabelOutOfLine(size, alignment, label, options, file, line);
    return GetMemoryManager().Reallocate(ptr, size, alignment, label, options, file, line);
}

// A live block of the default heap freed under one of its labels goes straight to the heap, as
// MemoryManager::Deallocate would send it; anything else takes the manager's path.
void memory_detail::FreeWithLabelOutOfLine(void* ptr, MemoryLabel label)
{
    if (ptr == nullptr)
        return;
    MemoryManager& manager = GetMemoryManager();
    if (label != kMemTempAlloc && manager.IsActive())
    {
        DefaultAllocator* heap = manager.m_DefaultHeap.load(std::memory_order_acquire);
        if (heap && manager.GetAllocator(label) == heap)
        {
            if (heap->TryReleaseLive(ptr))
                return;
            // Not a live block of the heap: a block of a load is the next likeliest.
            if (TryDeallocateInLoadRegion(ptr))
                return;
        }
    }
    manager.Deallocate(ptr, label);
}

// ---------------------------------------------------------------------------------------------
// External allocations.

namespace
{
struct ExternalAllocation
{
    size_t size;
    void* related;
    const char* file;
    int line;
};
typedef std::pair<void* const, ExternalAllocation> ExternalEntry;
typedef std::map<void*, ExternalAllocation, std::less<void*>, StlAllocator<ExternalEntry, kMemMemoryProfiler>>
    ExternalAllocationMap;

ExternalAllocationMap* g_ExternalAllocations = nullptr;

Mutex& ExternalAllocationMutex()
{
    static Mutex mutex;
    return mutex;
}
}

void RegisterExternalAllocation(void* ptr, size_t size, void* related, const char* file, int line)
{
    if (file == nullptr)
        file = "";
    ExternalAllocation previous{};
    bool duplicate = false;
    {
        Mutex::AutoLock lock(ExternalAllocationMutex());
        if (g_ExternalAllocations == nullptr)
            g_ExternalAllocations = new ExternalAllocationMap();
        auto inserted = g_ExternalAllocations->emplace(ptr, ExternalAllocation{size, related ? related : ptr, file, line});
        if (!inserted.second)
        {
            duplicate = true;
            previous = inserted.first->second;
        }
    }
    if (duplicate)
    {
        char message[2048];
        snprintf(message, sizeof(message),
                 "allocation 0x%p already registered @ %s:l%d size %d; now calling from %s:l%d size %d?", ptr,
                 previous.file, previous.line, (int)previous.size, file, line, (int)size);
        LogMessage(message, 0, "", 1018, kLogModeError, 0, 0);
    }
}

void UnregisterExternalAllocation(void* ptr)
{
    Mutex::AutoLock lock(ExternalAllocationMutex());
    if (g_ExternalAllocations)
        g_ExternalAllocations->erase(ptr);
}

size_t GetExternalAllocationCount()
{
    Mutex::AutoLock lock(ExternalAllocationMutex());
    return g_ExternalAllocations ? g_ExternalAllocations->size() : 0;
}

// ---------------------------------------------------------------------------------------------
// The global operator new and delete. They live in this file so that any program that links the
// labelled allocation calls from the static library also links these replacements.

namespace
{
inline void* NewWithLabel(size_t size, size_t alignment, const char* file)
{
    if (size == 0)
        size = 4;
    int align = alignment > (size_t)(1 << 30) ? (1 << 30) : (int)alignment;
    return GetMemoryManager().Allocate(size, align, kMemNewDelete, 0, file, 0);
}

inline void* ThrowingNew(size_t size, size_t alignment, const char* file)
{
    void* ptr = NewWithLabel(size, alignment, file);
    if (ptr == nullptr)
        throw std::bad_alloc();
    return ptr;
}

inline void DeleteWithLabel(void* ptr) noexcept
{
    if (ptr)
        GetMemoryManager().Deallocate(ptr, kMemNewDelete);
}
}

void* operator new(size_t size)
{
    return ThrowingNew(size, 16, "Overloaded New");
}
void* operator new[](size_t size)
{
    return ThrowingNew(size, 16, "Overloaded New[]");
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return NewWithLabel(size, 16, "Overloaded New");
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return NewWithLabel(size, 16, "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t alignment)
{
    return ThrowingNew(size, (size_t)alignment, "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return ThrowingNew(size, (size_t)alignment, "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewWithLabel(size, (size_t)alignment, "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewWithLabel(size, (size_t)alignment, "Overloaded New[]");
}

void operator delete(void* ptr) noexcept
{
    DeleteWithLabel(ptr);
}
void operator delete[](void* ptr) noexcept
{
    DeleteWithLabel(ptr);
}
void operator delete(void* ptr, size_t) noexcept
{
    DeleteWithLabel(ptr);
}
void operator delete[](void* ptr, size_t) noexcept
{
    DeleteWithLabel(ptr);
}
void operator delete(void* ptr, const std::nothrow_t&) noexcept
{
    DeleteWithLabel(ptr);
}
void operator delete[](void* ptr, const std::nothrow_t&) noexcept
{
    DeleteWithLabel(ptr);
}
void operator delete(void* ptr, std::align_val_t) noexcept
{
    DeleteWithLabel(ptr);
}
void operator delete[](void* ptr, std::align_val_t) noexcept
{
    DeleteWithLabel(ptr);
}
void operator delete(void* ptr, size_t, std::align_val_t) noexcept
{
    DeleteWithLabel(ptr);
}
void operator delete[](void* ptr, size_t, std::align_val_t) noexcept
{
    DeleteWithLabel(ptr);
}
void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    DeleteWithLabel(ptr);
}
void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    DeleteWithLabel(ptr);
}
