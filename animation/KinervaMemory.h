#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/MemoryLabel.h"

// The animation runtime's memory: records that point at each other through self-relative
// offsets, and the small allocator family they are created from.
//
// An OffsetPtr holds the distance in bytes from its own address to its target (0 = null), so a
// block of records that refer to each other only through OffsetPtrs can be copied byte for byte
// and stays valid. The pointer-sized cache slot after the offset belongs to the record layout
// (snapshots count it) but is never written: constants are shared by jobs that resolve the same
// pointers at once, and a write there would be a data race.

template <class T>
class OffsetPtr
{
public:
    OffsetPtr() : m_Offset(0), m_Cache(nullptr) {}
    // A copy points at the same address as the source, wherever the copy lives.
    OffsetPtr(const OffsetPtr& other) : m_Offset(0), m_Cache(nullptr) { Set(other.Get()); }
    OffsetPtr& operator=(const OffsetPtr& other)
    {
        Set(other.Get());
        return *this;
    }

    // Null when the offset is 0.
    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        // The address through an integer, as Set measures it: the target lies outside this
        // object, where pointer arithmetic from &m_Offset may not reach (and g++, following that
        // pointer, reports every write through the result as overflowing the 4-byte offset).
        return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(&m_Offset) + (uintptr_t)(intptr_t)m_Offset);
    }
    // The offset to target (0 for null). A target farther than a 32-bit offset reaches (memory
    // from distant allocations) cannot be stored: the pointer becomes null and false comes back.
    bool Set(T* target)
    {
        const intptr_t distance =
            target == nullptr ? 0 : reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(&m_Offset);
        const bool fits = distance >= INT32_MIN && distance <= INT32_MAX;
        m_Offset = fits ? (int32_t)distance : 0;
        return fits;
    }
    bool IsNull() const { return m_Offset == 0; }
    int32_t GetOffset() const { return m_Offset; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

private:
    int32_t m_Offset;
    void* m_Cache;
};

// The array convention: an element count and an OffsetPtr to `count` consecutive elements.
template <class T>
struct OffsetArray
{
    uint32_t m_Count = 0;
    OffsetPtr<T> m_Data;

    T* begin() const { return m_Data.Get(); }
    T* end() const { return m_Data.Get() + (m_Data.IsNull() ? 0 : m_Count); }
    T& operator[](size_t i) const { return m_Data.Get()[i]; }
};

namespace kinerva
{
namespace memory
{
// Where animation records come from. Allocate returns `size` bytes aligned to `align` (a power of
// two, at most 16), not zeroed, or null; Deallocate gives memory back (nothing for the arenas).
class Allocator
{
public:
    virtual void* Allocate(uint32_t size, uint32_t align) = 0;
    virtual void Deallocate(void* pointer) = 0;

protected:
    ~Allocator() = default;
};

// Deallocate, only for a pointer that is not null.
inline void FreeBlock(void* pointer, Allocator& allocator)
{
    if (pointer != nullptr)
        allocator.Deallocate(pointer);
}

// Carves records out of one caller-owned buffer: an allocation that would end past the buffer
// returns null and changes nothing (one that ends exactly at the end succeeds).
class InPlaceAllocator final : public Allocator
{
public:
    InPlaceAllocator(void* buffer, uint32_t size)
        : m_Current(static_cast<uint8_t*>(buffer)), m_Start(static_cast<uint8_t*>(buffer)), m_Size(size)
    {
    }
    void* Allocate(uint32_t size, uint32_t align) override;
    void Deallocate(void*) override {}
    const uint8_t* GetCurrent() const { return m_Current; }

private:
    uint8_t* m_Current;
    uint8_t* m_Start;
    uint32_t m_Size;
};

// An arena of linked blocks, each taken from the engine allocator (label Animation, alignment 16)
// with room for its header and up to 15 bytes of alignment slack before its data. Nothing is
// freed before Reset. A failed block request leaves the chain as it was.
class ChainedAllocator final : public Allocator
{
public:
    struct Block
    {
        Block* next;
        uint8_t* data;      // the first 16-aligned address after the header
        uint32_t capacity;  // bytes of data
    };

    explicit ChainedAllocator(uint32_t defaultBlockSize = 4096) : m_DefaultBlockSize(defaultBlockSize) {}
    ~ChainedAllocator() { Reset(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    void* Allocate(uint32_t size, uint32_t align) override;
    void Deallocate(void*) override {}
    // Opens a block of exactly `size` bytes and continues there (nothing for 0), so that a
    // constant of known size lands in one block.
    void Reserve(uint32_t size);
    // Frees every block; the default block size stays.
    void Reset();

    const Block* GetFirstBlock() const { return m_First; }
    const Block* GetCurrentBlock() const { return m_Current; }
    uint32_t GetDefaultBlockSize() const { return m_DefaultBlockSize; }

private:
    Block* NewBlock(uint32_t capacity);
    void Append(Block* block);

    Block* m_First = nullptr;
    Block* m_Current = nullptr;
    uint8_t* m_Position = nullptr;
    uint32_t m_DefaultBlockSize;
};

// The runtime's records link their parts by 32-bit offsets, so every part must lie within 2 GiB of
// every other. This allocator hands out blocks from one process-wide reserved address range (1 GiB,
// committed page by page as it is touched), power-of-two size classes with free lists, under a
// lock; freed blocks of 64 KiB and more give their pages back. Heap blocks of a 64-bit process can
// lie much further apart (thread arenas, mapped large blocks). When the range cannot be reserved or
// is used up it forwards to the engine allocator under its label.
class KinervaAllocator final : public Allocator
{
public:
    explicit KinervaAllocator(MemoryLabel label = kMemAnimation) : m_Label(label) {}
    void* Allocate(uint32_t size, uint32_t align) override;
    void Deallocate(void* pointer) override;

    // Over every KinervaAllocator of the label: the blocks they hold now, and the blocks they
    // have handed out since the process started.
    static size_t GetLiveBlockCount(MemoryLabel label);
    static size_t GetAllocationCount(MemoryLabel label);

private:
    MemoryLabel m_Label;
};
}  // namespace memory
}  // namespace kinerva
