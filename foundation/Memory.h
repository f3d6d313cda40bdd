#pragma once

#include <atomic>
#include <cstddef>

#include "foundation/MemoryLabel.h"
#include "foundation/StackAllocator.h"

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

// AllocateWithLabel and FreeWithLabel (null is ignored) are defined inline below.
// The form used before constructing an engine object in place; the flag is ignored.
void* AllocateForNewWithLabel(size_t size, MemoryLabel label, bool flag, int alignment, const char* file, int line);
// Null allocates. On failure returns null and leaves the old block untouched.
void* ReallocateWithLabel(void* ptr, size_t size, int alignment, MemoryLabel label, int options, const char* file,
                          int line);

namespace memory_detail
{
// Set while the memory manager is active (MemoryManager::IsActive).
extern std::atomic<bool> g_ManagerActive;
// The calling thread's temporary stack, or null (TLSAllocator.h). A plain thread-local pointer,
// constant-initialised, so reading it is one load from the thread block.
extern __thread StackAllocator* t_TempStack;

// Raised to a power of two of at least 16: 4 and 8 become 16, 20 becomes 32, 48 becomes 64, at most
// 2^30. The 32-bit layout raised an alignment to the next multiple of 16, which leaves 48 as 48;
// that is no alignment the system heap or the TLSF pools can honour (both need a power of two), so
// this build rounds up to the next power of two instead. Every multiple of 16 that is a power of two
// (16, 32, 64, ...) comes out the same either way.
inline int RoundAlignment(int alignment)
{
    if (alignment <= 16)
        return 16;
    if (alignment > (1 << 30))
        return 1 << 30;
    return 1 << (32 - __builtin_clz((unsigned)alignment - 1));
}

void* AllocateWithLabelOutOfLine(size_t size, int alignment, MemoryLabel label, int options, const char* file,
                                 int line);
void FreeWithLabelOutOfLine(void* ptr, MemoryLabel label);
}

// Temporary memory is the engine's most frequent request: its common case (the manager active,
// the thread's stack has room, release of the top block) is inlined here and does exactly what the
// memory manager would; everything else goes out of line.
inline void* AllocateWithLabel(size_t size, int alignment, MemoryLabel label, int options, const char* file,
                               int line)
{
    if (label == kMemTempAlloc)
    {
        StackAllocator* stack = memory_detail::t_TempStack;
        if (stack && memory_detail::g_ManagerActive.load(std::memory_order_acquire))
            if (void* ptr = stack->TryAllocateInBlock(size, (size_t)memory_detail::RoundAlignment(alignment)))
                return ptr;
    }
    return memory_detail::AllocateWithLabelOutOfLine(size, alignment, label, options, file, line);
}

inline void FreeWithLabel(void* ptr, MemoryLabel label)
{
    if (ptr == nullptr)
        return;
    if (label == kMemTempAlloc)
    {
        // The manager's state is not read: the pop touches only the calling thread's own stack,
        // as the manager's path does while it is active. After its teardown that path no longer
        // finds the stack and would leave the freed top in it; here it is released.
        StackAllocator* stack = memory_detail::t_TempStack;
        if (stack && stack->TryPopTop(ptr))
            return;
    }
    memory_detail::FreeWithLabelOutOfLine(ptr, label);
}

#define QUARN_MALLOC(label, size) AllocateWithLabel((size), 16, (label), 0, "", __LINE__)
#define QUARN_MALLOC_ALIGNED(label, size, align) AllocateWithLabel((size), (align), (label), 0, "", __LINE__)
#define QUARN_REALLOC(label, ptr, size) ReallocateWithLabel((ptr), (size), 16, (label), 0, "", __LINE__)
#define QUARN_FREE(label, ptr) FreeWithLabel((ptr), (label))

// Memory that the graphics device obtains outside the allocators (buffer and texture memory).
// Registering a pointer twice logs an error and keeps the first entry; unregistering an unknown
// pointer (null included) is ignored. `related` defaults to the pointer itself when null.
void RegisterExternalAllocation(void* ptr, size_t size, void* related, const char* file, int line);
void UnregisterExternalAllocation(void* ptr);
