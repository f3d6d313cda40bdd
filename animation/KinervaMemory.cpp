#include "animation/KinervaMemory.h"

#include "foundation/Memory.h"

namespace kinerva
{
namespace memory
{
namespace
{
uint8_t* AlignUp(uint8_t* p, uint32_t align)
{
    const uintptr_t mask = (uintptr_t)align - 1;
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + mask) & ~mask);
}
}  // namespace

void* InPlaceAllocator::Allocate(uint32_t size, uint32_t align)
{
    uint8_t* aligned = AlignUp(m_Current, align);
    if ((uint64_t)(aligned - m_Start) + size > m_Size)
        return nullptr;
    m_Current = aligned + size;
    return aligned;
}

ChainedAllocator::Block* ChainedAllocator::NewBlock(uint32_t capacity)
{
    const size_t bytes = (size_t)capacity + sizeof(Block) + 15;
    void* memory = QUARN_MALLOC_ALIGNED(kMemAnimation, bytes, 16);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->data = AlignUp(reinterpret_cast<uint8_t*>(block + 1), 16);
    block->capacity = capacity;
    return block;
}

void ChainedAllocator::Append(Block* block)
{
    if (m_First == nullptr)
        m_First = block;
    else
        m_Current->next = block;
    m_Current = block;
    m_Position = block->data;
}

void* ChainedAllocator::Allocate(uint32_t size, uint32_t align)
{
    if (m_First == nullptr)
    {
        Block* block = NewBlock(m_DefaultBlockSize);
        if (block == nullptr)
            return nullptr;
        Append(block);
    }
    // The test always keeps the worst-case slack of align - 1 bytes.
    if ((uint64_t)(m_Position - m_Current->data) + size + align - 1 > m_Current->capacity)
    {
        Block* block = NewBlock(size > m_DefaultBlockSize ? size : m_DefaultBlockSize);
        if (block == nullptr)
            return nullptr;
        Append(block);
    }
    uint8_t* result = AlignUp(m_Position, align);
    m_Position = result + size;
    return result;
}

void ChainedAllocator::Reserve(uint32_t size)
{
    if (size == 0)
        return;
    Block* block = NewBlock(size);
    if (block != nullptr)
        Append(block);
}

void ChainedAllocator::Reset()
{
    for (Block* block = m_First; block != nullptr;)
    {
        Block* next = block->next;
        QUARN_FREE(kMemAnimation, block);
        block = next;
    }
    m_First = m_Current = nullptr;
    m_Position = nullptr;
}

void* KinervaAllocator::Allocate(uint32_t size, uint32_t align)
{
    return QUARN_MALLOC_ALIGNED(m_Label, size, align < 16 ? 16 : align);
}

void KinervaAllocator::Deallocate(void* pointer)
{
    QUARN_FREE(m_Label, pointer);
}
}  // namespace memory
}  // namespace kinerva
