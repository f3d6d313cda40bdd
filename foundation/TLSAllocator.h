#pragma once

#include "foundation/BaseAllocator.h"
#include "foundation/Mutex.h"
#include "foundation/StackAllocator.h"

// The front of the per-thread temporary allocators: every call goes to the calling thread's own
// allocator, reached through a thread-local slot, so no lock is taken on the allocation path. A
// thread without one (it never ran MemoryManager::ThreadInitialize) allocates nothing, contains
// nothing and is not usable. Only one instance may exist: the thread-local slot is shared.
template <class T>
class TLSAllocator : public BaseAllocator
{
public:
    static constexpr int kMaxThreads = 128;

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    // Null unless the calling thread's allocator holds the block.
    void* Reallocate(void* ptr, size_t size, int alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    bool IsUsableOnCurrentThread() override;
    // Frees the block and answers true when the calling thread's allocator holds it.
    bool TryDeallocate(void* ptr) override;

    // Sums over every registered thread's allocator. The peak is the sum of each live thread's
    // own peak: the stacks are separate blocks, so that is what they have had to hold at most.
    size_t GetAllocatedBytes() const override;
    size_t GetAllocatedBytesWithOverhead() const override;
    size_t GetPeakAllocatedBytes() const override;
    size_t GetReservedBytes() const override;
    size_t GetBlockSize(const void* ptr) const override;
    void* GetBlockStart(const void* ptr) const override;

    // Gives the calling thread its allocator (this instance owns it from now on).
    void OnThreadStart(StackAllocator* stackAllocator) override;
    // Destroys the calling thread's allocator and frees it under "Manager".
    void OnThreadEnd() override;
    void OnFrameEnd(bool shutdown) override;

    // The calling thread's allocator, or null.
    static T* GetCurrentThreadAllocator();

private:
    // One figure of every registered thread's allocator, added up under the table's lock.
    size_t SumOverStacks(size_t (T::*figure)() const) const;

    T* m_Threads[kMaxThreads];
    mutable Mutex m_TableMutex;  // thread start and end change the table from any thread
};

extern template class TLSAllocator<StackAllocator>;
