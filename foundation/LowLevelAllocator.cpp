/*
 * Serves requests from the C heap in three steps: Refused vets the size, the C library supplies
 * that size plus the header, and the size is written at the block's start. Realloc and Free step
 * back over the header, so a non-null pointer given to them must come from here.
 */
#include "foundation/LowLevelAllocator.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "foundation/LoadRegionAllocator.h"

namespace
{
std::atomic<size_t> g_TestSizeLimit{0};

inline bool Refused(size_t size)
{
    size_t limit = g_TestSizeLimit.load(std::memory_order_relaxed);
    // The subtraction keeps size + kHeaderSize from wrapping: a size of SIZE_MAX - 15 would
    // otherwise become a request for 0 bytes.
    return size > SIZE_MAX - LowLevelAllocator::kHeaderSize || (limit != 0 && size > limit);
}
}

void* LowLevelAllocator::Malloc(size_t size)
{
    if (Refused(size))
        return nullptr;
    char* raw = (char*)malloc(size + kHeaderSize);
    if (raw == nullptr)
        return nullptr;
    *(size_t*)raw = size;
    return raw + kHeaderSize;
}

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    // Tested by division before the multiplication, because a wrapped product would look like a
    // small valid size; size 0 is excluded to avoid dividing by zero.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    size_t bytes = count * size;
    if (Refused(bytes))
        return nullptr;
    char* raw = (char*)calloc(1, bytes + kHeaderSize);
    if (raw == nullptr)
        return nullptr;
    *(size_t*)raw = bytes;
    return raw + kHeaderSize;
}

void* LowLevelAllocator::Realloc(void* ptr, size_t size)
{
    if (ptr == nullptr)
        return Malloc(size);
    if (Refused(size))
        return nullptr;
    char* raw = (char*)realloc((char*)ptr - kHeaderSize, size + kHeaderSize);
    if (raw == nullptr)
        return nullptr;
    *(size_t*)raw = size;
    return raw + kHeaderSize;
}

void LowLevelAllocator::Free(void* ptr)
{
    if (ptr == nullptr)
        return;
    free((char*)ptr - kHeaderSize);
}

void LowLevelAllocator::SetTestSizeLimit(size_t bytes)
{
    g_TestSizeLimit.store(bytes, std::memory_order_relaxed);
}

void LowLevelAllocator::ReleaseFreePages()
{
    memory_detail::ReleaseLoadRegionSpares();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
