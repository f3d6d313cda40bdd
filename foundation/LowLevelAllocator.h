#pragma once

#include <cstddef>

// The system-heap layer under the allocators. Every block carries a 16-byte header holding its
// size, so the returned address is 16 bytes into the C library block and stays 16-byte aligned.
// All functions give null when the system heap refuses; Free ignores null.
class LowLevelAllocator
{
public:
    static constexpr size_t kHeaderSize = 16;

    static void* Malloc(size_t size);
    // count × size bytes, zeroed; null as well when the product overflows.
    static void* Calloc(size_t count, size_t size);
    // Resizes the whole block (header included); null allocates. On failure the old block stays.
    static void* Realloc(void* ptr, size_t size);
    static void Free(void* ptr);
    // The size recorded for a live block.
    static size_t GetSize(const void* ptr)
    {
        return ptr ? *(const size_t*)((const char*)ptr - kHeaderSize) : 0;
    }

    // Test tooling: makes every request above `bytes` fail as if the system heap were exhausted;
    // 0 lifts the limit. The allocators' own bookkeeping (pointer-table arrays of up to 16 KiB)
    // comes from here too, so useful limits lie above that.
    static void SetTestSizeLimit(size_t bytes);

    // Hands the system heap's free pages back to the system (every thread's heap, not only the
    // top of the main one), after the load region's spare chunks; the blocks in use stay where
    // they are. Slow next to an allocation
    // (it walks the free lists): for the ends of loads, not for frames. A no-op where the C
    // library offers no such call.
    static void ReleaseFreePages();
};
