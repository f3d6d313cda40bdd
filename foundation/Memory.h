#pragma once

#include <cstddef>

#include "foundation/MemoryLabel.h"

// Labelled allocation: the one way engine code takes and gives back heap memory.
//
// Alignment is raised to a multiple of 16 (to the next power of two of at least 16, so 20 becomes
// 32). On exhaustion the memory manager prints and logs its out-of-memory report and returns null;
// pass kAllocOptionNoReport to get a silent null instead. A block may be freed under any label:
// the manager finds its owner; a block that no allocator owns is logged and left alone. `file` and
// `line` name the caller in the report (engine code passes "" and its line).

enum AllocateOptions
{
    kAllocOptionNone = 0,
    kAllocOptionNoReport = 1 << 0,
};

void* AllocateWithLabel(size_t size, int alignment, MemoryLabel label, int options, const char* file, int line);
// The form used before constructing an engine object in place; the flag is ignored.
void* AllocateForNewWithLabel(size_t size, MemoryLabel label, bool flag, int alignment, const char* file, int line);
// Null allocates. On failure returns null and leaves the old block untouched.
void* ReallocateWithLabel(void* ptr, size_t size, int alignment, MemoryLabel label, int options, const char* file,
                          int line);
// Null is ignored.
void FreeWithLabel(void* ptr, MemoryLabel label);

#define QUARN_MALLOC(label, size) AllocateWithLabel((size), 16, (label), 0, "", __LINE__)
#define QUARN_MALLOC_ALIGNED(label, size, align) AllocateWithLabel((size), (align), (label), 0, "", __LINE__)
#define QUARN_REALLOC(label, ptr, size) ReallocateWithLabel((ptr), (size), 16, (label), 0, "", __LINE__)
#define QUARN_FREE(label, ptr) FreeWithLabel((ptr), (label))

// Memory that the graphics device obtains outside the allocators (buffer and texture memory).
// Registering a pointer twice logs an error and keeps the first entry; unregistering an unknown
// pointer (null included) is ignored. `related` defaults to the pointer itself when null.
void RegisterExternalAllocation(void* ptr, size_t size, void* related, const char* file, int line);
void UnregisterExternalAllocation(void* ptr);
