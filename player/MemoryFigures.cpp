/*
 * Gathers its figures afresh on each call: allocator totals from the memory manager, managed-heap
 * numbers through two optional hooks in the player services, and resident pages from the kernel's
 * statm file.
 */
#include "player/MemoryFigures.h"

#include <cstdio>
#include <unistd.h>

#include "foundation/BaseAllocator.h"
#include "foundation/MemoryManager.h"
#include "foundation/StackAllocator.h"
#include "foundation/TLSAllocator.h"
#include "player/PlayerLoop.h"

int ReadAllocatorBytes(AllocatorBytes* out, int capacity, size_t& total)
{
    MemoryManager& memory = GetMemoryManager();
    int written = 0;
    total = 0;
    for (int i = 0; i < memory.GetAllocatorCount(); ++i)
    {
        BaseAllocator* allocator = memory.GetAllocatorAt(i);
        if (allocator == nullptr || allocator == static_cast<BaseAllocator*>(memory.GetTempAllocator()))
            continue;
        const size_t bytes = allocator->GetAllocatedBytes();
        total += bytes;
        // A full array stops the writing but not the summing: with capacity 2 and allocators of
        // 10, 20 and 30 bytes, two entries are written and total is 60.
        if (written < capacity)
            out[written++] = AllocatorBytes{allocator->GetName(), bytes};
    }
    return written;
}

long long ReadManagedHeapUsedBytes(bool collectFirst)
{
    long long (*used)(bool) = GetPlayerServices().managedHeapUsedBytes;
    return used != nullptr ? used(collectFirst) : -1;
}

long long ReadManagedHeapSizeBytes()
{
    long long (*size)() = GetPlayerServices().managedHeapSizeBytes;
    return size != nullptr ? size() : -1;
}

long long ReadResidentBytes()
{
    long long residentPages = -1;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        long long sizePages = 0;
        if (std::fscanf(statm, "%lld %lld", &sizePages, &residentPages) != 2)
            residentPages = -1;
        std::fclose(statm);
    }
    // The file counts pages, so 300 resident pages of 4096 bytes give 1228800; a failed open or a
    // short parse leaves -1.
    return residentPages >= 0 ? residentPages * (long long)sysconf(_SC_PAGESIZE) : -1;
}
