/*
 * Sends navigation allocations to the labelled engine allocator, with a countdown shared by
 * allocate and reallocate that can force one failure.
 */
#include "navigation/runtime/NavAlloc.h"

#include "foundation/Memory.h"
#include "foundation/MemoryLabel.h"

static int s_FailAfter = -1;

static bool ShouldFail()
{
    if (s_FailAfter < 0)
        return false;
    if (s_FailAfter == 0)
    {
        // Disarms first: a count of 2 passes two calls, fails the third, then stops.
        s_FailAfter = -1;
        return true;
    }
    --s_FailAfter;
    return false;
}

void dtFailAllocationAfter(int count) { s_FailAfter = count; }

void* dtAllocate(size_t size)
{
    if (ShouldFail())
        return nullptr;
    return AllocateWithLabel(size, 16, kMemNavigation, 0, "", __LINE__);
}

void* dtReallocate(void* ptr, size_t size)
{
    if (ShouldFail())
        return nullptr;
    return ReallocateWithLabel(ptr, size, 16, kMemNavigation, 0, "", __LINE__);
}

void dtFree(void* ptr) { FreeWithLabel(ptr, kMemNavigation); }
