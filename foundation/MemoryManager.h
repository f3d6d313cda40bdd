#pragma once

#include <atomic>
#include <cstddef>

#include "foundation/Memory.h"
#include "foundation/MemoryLabel.h"

class BaseAllocator;
class StackAllocator;
template <class T>
class TLSAllocator;
template <class LLAlloc>
class DynamicHeapAllocator;
class LowLevelAllocator;
template <class LLAlloc>
class QuarnDefaultAllocator;

// The process's one memory manager: maps every label to its allocator, gives each engine thread
// its temporary allocator, reports exhaustion and finds the owner of any block.
//
// It exists from the first allocation of the process (static initialisers included). Until the
// main thread calls ThreadInitialize, and again after the main thread's ThreadCleanup, every
// request is served by the fallback heap "ALLOC_FALLBACK". The manager and its built-in
// allocators live in one static region and are never freed: after the teardown the allocators
// are retired, keeping their tables (reachable for the rest of the process), so that a block one
// of them still holds is given back to the system heap when its owner frees it later. Its tables are written only on the
// main thread at start-up and shutdown; each allocator locks for itself.
class MemoryManager
{
public:
    static constexpr int kMaxAllocators = 16;

    // Alignment is raised to a power of two of at least 16. On exhaustion the out-of-memory
    // report is printed and logged unless options has kAllocOptionNoReport; null either way.
    // A label outside 0 to 92 has no allocator: null.
    void* Allocate(size_t size, int alignment, MemoryLabel label, int options, const char* file, int line);
    // Null allocates. On failure null, and the old block is untouched.
    void* Reallocate(void* ptr, size_t size, int alignment, MemoryLabel label, int options, const char* file,
                     int line);
    // Null is ignored. Any label will do: the owner is searched when the label's allocator does
    // not hold the block. A block no allocator owns is logged and left alone.
    void Deallocate(void* ptr, MemoryLabel label);

    // Gives the calling thread its temporary allocator (stackSize 0: 128 KiB on the main thread
    // when it has just created the allocators, 64 KiB otherwise). On the main thread, the first
    // call creates the allocators and activates the manager. Static, so it is reachable both as
    // MemoryManager::ThreadInitialize(0) and GetMemoryManager().ThreadInitialize(0).
    static void ThreadInitialize(size_t stackSize);
    // Ends the calling thread's use of the allocators and frees its temporary allocator. On the
    // main thread it also tears the allocators down: they serve no more requests, and a block
    // they still hold goes back to the system heap when it is freed (resized: moved to the
    // fallback heap).
    static void ThreadCleanup();
    // Once per frame with false, once at shutdown with true.
    void NotifyFrameEnd(bool shutdown);

    BaseAllocator* GetAllocator(MemoryLabel label) const
    {
        return label >= 0 && label < kMemLabelCount ? m_LabelAllocators[label].load(std::memory_order_acquire)
                                                    : nullptr;
    }
    // The owner of a block, or null; after the teardown a retired allocator that still holds it.
    BaseAllocator* FindAllocatorOfPointer(const void* ptr) const;
    // The pointer lies in the load region (which no label's allocator owns): in what the calling
    // thread has cut from its chunk so far, or at a live block's start. Answers without a look
    // into a heap's table of blocks, and usually without the region's own.
    bool IsInLoadRegion(const void* ptr) const;

    // Introspection for tools and tests.
    bool IsActive() const { return memory_detail::g_ManagerActive.load(std::memory_order_acquire); }
    bool AllocatorsCreated() const { return m_AllocatorsCreated; }
    int GetAllocatorCount() const { return m_AllocatorCount; }
    BaseAllocator* GetAllocatorAt(int index) const;
    BaseAllocator* GetFallbackAllocator() const;
    TLSAllocator<StackAllocator>* GetTempAllocator() const { return m_TempAllocator.load(std::memory_order_acquire); }

private:
    friend MemoryManager& CreateMemoryManager();
    MemoryManager();

    void CreateAllocators();
    void TearDownAllocators();
    void ReportOutOfMemory(size_t size, int alignment, MemoryLabel label, const char* file, int line);

    // The temporary allocator and the allocator list are cleared by the main thread's teardown while
    // other threads may still start, end or free (a worker started just before an early exit): each
    // reader loads a pointer once and skips a null one. What it loaded stays valid, since a retired
    // allocator is never destroyed.
    std::atomic<TLSAllocator<StackAllocator>*> m_TempAllocator;
    DynamicHeapAllocator<LowLevelAllocator>* m_FallbackAllocator;
    std::atomic<BaseAllocator*> m_Allocators[kMaxAllocators];
    std::atomic<int> m_AllocatorCount;
    // The allocators after the teardown: they serve no request, but free the blocks they hold.
    std::atomic<BaseAllocator*> m_Retired[kMaxAllocators];
    std::atomic<int> m_RetiredCount;
    bool m_AllocatorsCreated;
    // The active flag is memory_detail::g_ManagerActive (Memory.h), where the inlined temporary path
    // reads it too: set last when the allocators are created (release), read first by every request
    // (acquire), so a thread that sees it set also sees the tables it guards.
    // The label table and the default heap below are rewritten by the teardown too, while other
    // threads may read them: atomics as well (on this processor their loads are plain loads).
    std::atomic<BaseAllocator*> m_LabelAllocators[kMemLabelCount];
    // The heap of kMemDefault (and of every label without one of its own), or null; the labelled
    // calls serve its cached sizes without the manager's calls.
    std::atomic<QuarnDefaultAllocator<LowLevelAllocator>*> m_DefaultHeap;

    friend void* memory_detail::AllocateWithLabelOutOfLine(size_t size, int alignment, MemoryLabel label,
                                                           int options, const char* file, int line);
    friend void memory_detail::FreeWithLabelOutOfLine(void* ptr, MemoryLabel label);
};

// Created on first call; never fails.
MemoryManager& GetMemoryManager();

// The number of requests the label allocators have served since the process started (allocations
// and resizes, the fallback heap's included); the per-thread temporary stacks are not counted. For
// checks that a step allocates nothing.
size_t GetHeapAllocationCount();

// The number of blocks registered with RegisterExternalAllocation and not yet unregistered.
size_t GetExternalAllocationCount();
