#pragma once

#include "foundation/BaseAllocator.h"
#include "foundation/Mutex.h"
#include "foundation/detail/PointerTable.h"

// The allocator behind operator new and delete: the C library heap, with every live block
// recorded in a pointer table so that Contains answers "not mine" for any foreign pointer (the
// system's block-size query cannot be asked about memory it did not hand out). Keeps no
// statistics.
class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name);
    // Frees the table; blocks still live are abandoned.
    ~IphoneNewLabelAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* ptr, size_t size, int alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    // The system's usable size of the block, so that moving a block to another allocator keeps
    // its contents.
    size_t GetBlockSize(const void* ptr) const override;

    // The system heap's usable size of a block of this allocator.
    virtual size_t GetSystemBlockSize(const void* ptr) const;

private:
    PointerTable m_Table;
    mutable Mutex m_Mutex;
};
