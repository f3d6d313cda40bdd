#pragma once

#include "animation/KinervaMemory.h"

namespace kinerva_test
{
// The engine allocator (or the one given), counting the blocks it has handed out and not had back.
class CountingAllocator final : public kinerva::memory::Allocator
{
public:
    CountingAllocator() : m_Backing(&m_Heap) {}
    explicit CountingAllocator(kinerva::memory::Allocator& backing) : m_Backing(&backing) {}
    CountingAllocator(const CountingAllocator&) = delete;
    CountingAllocator& operator=(const CountingAllocator&) = delete;

    void* Allocate(uint32_t size, uint32_t align) override
    {
        void* block = m_Backing->Allocate(size, align);
        if (block != nullptr)
            ++live, ++total;
        return block;
    }
    void Deallocate(void* pointer) override
    {
        if (pointer != nullptr)
            --live;
        m_Backing->Deallocate(pointer);
    }

    int live = 0;
    int total = 0;

private:
    kinerva::memory::KinervaAllocator m_Heap;
    kinerva::memory::Allocator* m_Backing;
};
}  // namespace kinerva_test
