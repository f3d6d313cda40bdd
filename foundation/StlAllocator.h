#pragma once

#include <cstddef>
#include <new>

#include "foundation/Memory.h"

// A standard-library allocator that takes its memory under a fixed label. Allocation failure
// (after the memory manager's report) throws std::bad_alloc, as standard containers expect.
template <typename T, MemoryLabel Label = kMemSTL, int Alignment = 16>
class StlAllocator
{
public:
    typedef T value_type;
    template <typename U>
    struct rebind
    {
        typedef StlAllocator<U, Label, Alignment> other;
    };

    StlAllocator() noexcept = default;
    template <typename U>
    StlAllocator(const StlAllocator<U, Label, Alignment>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        if (count > (size_t)-1 / sizeof(T))
            throw std::bad_alloc();
        constexpr int align = Alignment > (int)alignof(T) ? Alignment : (int)alignof(T);
        void* ptr = AllocateWithLabel(count * sizeof(T), align, Label, 0, "", __LINE__);
        if (ptr == nullptr)
            throw std::bad_alloc();
        return (T*)ptr;
    }
    void deallocate(T* ptr, size_t) noexcept { FreeWithLabel(ptr, Label); }

    template <typename U>
    bool operator==(const StlAllocator<U, Label, Alignment>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const StlAllocator<U, Label, Alignment>&) const noexcept
    {
        return false;
    }
};
