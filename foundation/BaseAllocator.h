#pragma once

#include <cstddef>

class StackAllocator;

// The interface every allocator behind the memory manager implements, with its statistics and the
// name the out-of-memory report prints. Statistics are plain counters updated by the allocator
// under its own lock and read without one: a reading taken while other threads allocate is a
// snapshot, not a synchronised value.
class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator();
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    // Null when the request cannot be met. `alignment` is a power of two, at least 16.
    virtual void* Allocate(size_t size, int alignment) = 0;
    // Null when the block cannot be resized; the old block then stays valid and unchanged.
    virtual void* Reallocate(void* ptr, size_t size, int alignment);
    virtual void Deallocate(void* ptr) = 0;
    // True when the block belongs to this allocator. Safe on any pointer.
    virtual bool Contains(const void* ptr) = 0;
    virtual bool IsUsableOnCurrentThread();
    // False when the allocator finds its own bookkeeping damaged.
    virtual bool CheckIntegrity();
    virtual bool Validate();

    virtual size_t GetAllocatedBytes() const;
    virtual size_t GetAllocatedBytesWithOverhead() const;
    virtual size_t GetReservedBytes() const;
    virtual size_t GetPeakAllocatedBytes() const;
    virtual void GetFreeBlockHistogram(int* counts, int count);
    virtual void GetUsedBlockHistogram(int* counts, int count);
    // The requested size of a live block of this allocator.
    virtual size_t GetBlockSize(const void* ptr) const;
    virtual void* GetBlockStart(const void* ptr) const;
    virtual const char* GetName() const;

    virtual void OnThreadStart(StackAllocator* stackAllocator);
    virtual void OnThreadEnd();
    virtual void OnFrameEnd(bool shutdown);

    // The memory manager's free path: frees the block and answers true when it belongs to this
    // allocator, answers false otherwise. The same as Contains then Deallocate; allocators with a
    // lock override it to take the lock once.
    virtual bool TryDeallocate(void* ptr);

    int GetIdentifier() const { return m_Identifier; }
    virtual size_t GetLiveBlockCount() const;

protected:
    void AddAllocation(size_t size, size_t overhead);
    void RemoveAllocation(size_t size, size_t overhead);

    const char* m_Name;
    int m_Identifier;
    size_t m_AllocatedBytes;
    size_t m_ReservedBytes;
    size_t m_OverheadBytes;
    size_t m_PeakAllocatedBytes;
    size_t m_LiveBlockCount;
};
