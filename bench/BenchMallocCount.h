#pragma once

// Counts heap allocations while counting is on, for benchmarks that report allocations per frame
// or draw: the C library's malloc, calloc and realloc are wrapped (the C library does the work).
// Include it in one file of a benchmark executable only.
#include <atomic>
#include <cstddef>
#include <cstring>

#include <dlfcn.h>

namespace
{
std::atomic<bool> g_Counting{false};
std::atomic<long> g_Mallocs{0};
// With g_SplitDriverMallocs on, the counted calls made straight from the GL driver's own code
// (its buffer mappings allocate a transfer record each) are also counted in g_DriverMallocs, so
// that a benchmark can tell them from the engine's.
std::atomic<bool> g_SplitDriverMallocs{false};
std::atomic<long> g_DriverMallocs{0};

inline void CountMalloc(const void* caller)
{
    if (!g_Counting.load(std::memory_order_relaxed))
        return;
    g_Mallocs.fetch_add(1, std::memory_order_relaxed);
    if (!g_SplitDriverMallocs.load(std::memory_order_relaxed))
        return;
    Dl_info info;
    if (dladdr(caller, &info) != 0 && info.dli_fname != nullptr &&
        (std::strstr(info.dli_fname, "_dri.so") != nullptr || std::strstr(info.dli_fname, "libgallium") != nullptr))
        g_DriverMallocs.fetch_add(1, std::memory_order_relaxed);
}
}

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* ptr, size_t size);
extern "C" void* malloc(size_t size)
{
    CountMalloc(__builtin_return_address(0));
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size)
{
    CountMalloc(__builtin_return_address(0));
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* ptr, size_t size)
{
    CountMalloc(__builtin_return_address(0));
    return __libc_realloc(ptr, size);
}
