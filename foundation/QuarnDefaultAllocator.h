#pragma once

#include "foundation/BaseAllocator.h"
#include "foundation/LowLevelAllocator.h"
#include "foundation/Mutex.h"
#include "foundation/detail/PointerTable.h"

// The general heap: one system block per allocation, with the size header in front (see
// detail/BlockHeader.h), and a table of every live block so that Contains answers exactly for any
// pointer. Thread-safe: statistics, the table and the containment test run under the allocator's
// recursive mutex.
template <class LLAlloc>
class QuarnDefaultAllocator : public BaseAllocator
{
public:
    explicit QuarnDefaultAllocator(const char* name);
    // Frees the tracking table; blocks still live are abandoned.
    ~QuarnDefaultAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* ptr, size_t size, int alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    size_t GetBlockSize(const void* ptr) const override;
    void* GetBlockStart(const void* ptr) const override;

private:
    // Records a new block; false (table unchanged) when the table cannot grow.
    bool Register(void* user, size_t size);
    // False (nothing changed) when the block is not in the table.
    bool Unregister(void* user, size_t size);

    PointerTable m_Table;
    Mutex m_Mutex;
};

extern template class QuarnDefaultAllocator<LowLevelAllocator>;
