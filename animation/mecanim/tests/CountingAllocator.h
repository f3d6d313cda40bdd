#pragma once

#include "animation/KinervaMemory.h"

namespace kinerva_test
{
// The engine allocator, counting the blocks it has handed out and not had back.
class CountingAllocator final : public kinerva::memory::Allocator
{
public:
    void* Allocate(uint32_t size, uint32_t align) override
    {
        void* block = m_Heap.Allocate(size, align);
        if (block != nullptr)
            ++live, ++total;
        return block;
    }
    void Deallocate(void* pointer) override
    {
        if (pointer != nullptr)
            --live;
        m_Heap.Deallocate(pointer);
    }

    int live = 0;
    int total = 0;

private:
    kinerva::memory::KinervaAllocator m_Heap;
};
}  // namespace kinerva_test
