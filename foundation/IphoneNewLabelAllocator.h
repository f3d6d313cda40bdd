#pragma once

#include <cstdint>

#include "foundation/BaseAllocator.h"
#include "foundation/Mutex.h"
#include "foundation/detail/PointerTable.h"

// The allocator behind operator new and delete: the C library heap, with every live block
// recorded in a pointer table so that Contains answers "not mine" for any foreign pointer (the
// system's block-size query cannot be asked about memory it did not hand out). Keeps no
// statistics. The table is split into shards chosen by address, each with its own lock: the C
// library serves each thread from its own arena (64 MiB regions), so threads rarely meet on a
// lock and operator new keeps scaling across threads like the C library heap underneath.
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
    bool TryDeallocate(void* ptr) override;
    // The system's usable size of the block, so that moving a block to another allocator keeps
    // its contents.
    size_t GetBlockSize(const void* ptr) const override;

    // The system heap's usable size of a block of this allocator.
    virtual size_t GetSystemBlockSize(const void* ptr) const;

private:
    static constexpr int kShardCount = 16;
    struct alignas(64) Shard
    {
        Mutex mutex;
        PointerTable table;
    };
    static int ShardIndex(const void* ptr)
    {
        // The 64 MiB region, spread over the shards.
        unsigned long long region = (unsigned long long)(uintptr_t)ptr >> 26;
        return (int)((region * 0x9E3779B97F4A7C15ull) >> 60);
    }

    Shard m_Shards[kShardCount];
};
