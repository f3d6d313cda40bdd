#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/Memory.h"

// Interim heap: every block carries its raw pointer and size just below the user pointer, so any
// block can be freed under any label.
namespace
{
struct Header
{
    void* raw;
    size_t size;
};

size_t RoundAlignment(int alignment)
{
    size_t a = alignment <= 16 ? 16 : (size_t)alignment;
    return (a + 15) & ~(size_t)15;
}
}

void* AllocateWithLabel(size_t size, int alignment, MemoryLabel label, int options, const char* file, int line)
{
    size_t align = RoundAlignment(alignment);
    void* raw = malloc(size + align + sizeof(Header));
    if (!raw)
        return nullptr;
    uintptr_t user = ((uintptr_t)raw + sizeof(Header) + align - 1) & ~(uintptr_t)(align - 1);
    Header* h = (Header*)user - 1;
    h->raw = raw;
    h->size = size;
    return (void*)user;
}

void* AllocateForNewWithLabel(size_t size, MemoryLabel label, bool flag, int alignment, const char* file, int line)
{
    return AllocateWithLabel(size, alignment, label, 0, file, line);
}

void* ReallocateWithLabel(void* ptr, size_t size, int alignment, MemoryLabel label, int options, const char* file,
                          int line)
{
    if (!ptr)
        return AllocateWithLabel(size, alignment, label, options, file, line);
    void* block = AllocateWithLabel(size, alignment, label, options, file, line);
    if (!block)
        return nullptr;
    Header* h = (Header*)ptr - 1;
    memcpy(block, ptr, h->size < size ? h->size : size);
    free(h->raw);
    return block;
}

void FreeWithLabel(void* ptr, MemoryLabel label)
{
    if (!ptr)
        return;
    free(((Header*)ptr - 1)->raw);
}

void RegisterExternalAllocation(void* ptr, size_t size, void* related, const char* file, int line) {}
void UnregisterExternalAllocation(void* ptr) {}
