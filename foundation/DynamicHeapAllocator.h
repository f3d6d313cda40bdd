#pragma once

#include "foundation/BaseAllocator.h"
#include "foundation/LowLevelAllocator.h"
#include "foundation/Mutex.h"

// A heap over pools of TLSF-managed memory (detail/Tlsf.h) taken from the system heap, plus a
// list of large allocations that get a system block each. Requests of a quarter of the pool size
// or more are large; requests below the small-request threshold use their own list of pools.
// The most recently successful pool is tried first; a pool is returned to the system as soon as
// its last block is freed. With the locking flag every operation runs under the allocator's
// recursive mutex.
template <class LLAlloc>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    DynamicHeapAllocator(size_t poolSize, size_t smallRequestThreshold, bool useLocking, const char* name);
    // Returns every pool and large block to the system.
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* ptr, size_t size, int alignment) override;
    // A pointer this heap does not know is logged and left alone.
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    // Runs the TLSF check and walk on every pool; false when a pool is inconsistent.
    bool CheckIntegrity() override;
    void GetFreeBlockHistogram(int* counts, int count) override;
    void GetUsedBlockHistogram(int* counts, int count) override;
    size_t GetBlockSize(const void* ptr) const override;
    void* GetBlockStart(const void* ptr) const override;

    // Introspection for tools and tests.
    int GetPoolCount() const;
    int GetLargeAllocationCount() const;

private:
    struct PoolElement
    {
        PoolElement* prev;
        PoolElement* next;
        void* tlsf;
        char* memory;
        size_t size;
        size_t allocationCount;
        size_t allocationBytes;
    };
    struct LargeAllocation
    {
        LargeAllocation* next;
        char* raw;
        void* user;
        size_t size;
    };

    class Lock
    {
    public:
        explicit Lock(DynamicHeapAllocator& heap) : m_Heap(heap)
        {
            if (m_Heap.m_UseLocking)
                m_Heap.m_Mutex.Lock();
        }
        ~Lock()
        {
            if (m_Heap.m_UseLocking)
                m_Heap.m_Mutex.Unlock();
        }

    private:
        DynamicHeapAllocator& m_Heap;
    };

    static void Unlink(PoolElement* pool);
    static void PushFront(PoolElement* list, PoolElement* pool);
    PoolElement* FindPool(const void* ptr) const;
    LargeAllocation* FindLarge(const void* user, LargeAllocation** previous) const;
    PoolElement* CreatePool(PoolElement* list, size_t size);
    void DestroyPool(PoolElement* pool);
    void HistogramWalk(int* counts, int count, bool used);

    size_t m_SmallRequestThreshold;
    PoolElement m_Pools[2];  // list heads: [0] small requests, [1] the rest; head.next is the front
    mutable Mutex m_Mutex;
    bool m_UseLocking;
    size_t m_PoolSize;
    LargeAllocation* m_LargeAllocations;
};

extern template class DynamicHeapAllocator<LowLevelAllocator>;
