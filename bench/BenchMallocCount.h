#pragma once

// Counts heap allocations while counting is on, for benchmarks that report allocations per frame
// or draw: the C library's malloc, calloc and realloc are wrapped (the C library does the work).
// Include it in one file of a benchmark executable only.
#include <atomic>
#include <cstddef>

namespace
{
std::atomic<bool> g_Counting{false};
std::atomic<long> g_Mallocs{0};
}

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* ptr, size_t size);
extern "C" void* malloc(size_t size)
{
    if (g_Counting.load(std::memory_order_relaxed))
        g_Mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size)
{
    if (g_Counting.load(std::memory_order_relaxed))
        g_Mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* ptr, size_t size)
{
    if (g_Counting.load(std::memory_order_relaxed))
        g_Mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(ptr, size);
}
