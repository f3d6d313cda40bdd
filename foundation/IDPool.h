#pragma once

#include <cstdint>

#include "foundation/DynamicArray.h"

// A pool of small positive integer IDs with a free list threaded through an array: for every ID
// handed out or freed, the array holds the next free ID after it. IDs start at 1 (0 is never
// handed out), grow by one while none is freed, and the most recently freed ID comes back first.
// Main thread only; no lock.
class IDPool
{
public:
    // A new pool is ready to hand out 1.
    IDPool();

    // Resets the pool to its fresh state; every ID handed out before becomes free again.
    void Init();
    // Never fails; the array grows under label "DynamicArray" as needed.
    int32_t Allocate();
    // Makes `id` the next ID handed out. Only IDs handed out by this pool may be freed, each once;
    // an ID the pool never reached is ignored.
    void Free(int32_t id);
    // Releases the array. A later Allocate starts again from a fresh pool.
    void Clear();

private:
    dynamic_array<int32_t> m_Next;
    int32_t m_FreeHead;
};
