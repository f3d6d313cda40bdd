/*
 * Supplies memory for animation records in three ways: from a caller's buffer, from a chain of
 * arena blocks, or from one reserved address range shared by the process. KinervaAllocator tries
 * the shared range first and falls back to the engine allocator, and on release it tells the two
 * apart by address. The range's free lists sit behind a mutex and the per-label counters are
 * atomic, whereas the two arenas take no lock.
 */
#include "animation/KinervaMemory.h"

#include <sys/mman.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "foundation/Memory.h"

namespace kinerva
{
namespace memory
{
namespace
{
uint8_t* AlignUp(uint8_t* p, uint32_t align)
{
    // Needs a power of two: for align 16 the mask is 15, so address 0x1009 becomes 0x1010 and
    // 0x1010 stays.
    const uintptr_t mask = (uintptr_t)align - 1;
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + mask) & ~mask);
}
}  // namespace

void* InPlaceAllocator::Allocate(uint32_t size, uint32_t align)
{
    uint8_t* aligned = AlignUp(m_Current, align);
    // The sum is made in 64 bits so a huge size cannot wrap. With an aligned 64-byte buffer used
    // up to byte 20, a request for 32 bytes at align 16 starts at 32 and just fits; 33 bytes fail.
    if ((uint64_t)(aligned - m_Start) + size > m_Size)
        return nullptr;
    m_Current = aligned + size;
    return aligned;
}

ChainedAllocator::Block* ChainedAllocator::NewBlock(uint32_t capacity)
{
    // The 15 extra bytes pay for moving data up to a 16-byte boundary, so the full capacity
    // remains usable.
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

// Allocation continues only in the newest block; what is left of the previous one stays unused
// until Reset.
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
    // The first block has the default size whatever the request; a larger request then opens a
    // second block just below.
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
        // No second test is needed: data is 16-aligned, so an alignment of up to 16 adds no
        // padding and size fits exactly.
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
    // A failure is not reported; later allocations simply carry on in the chain as it stands.
    if (block != nullptr)
        Append(block);
}

void ChainedAllocator::Reset()
{
    for (Block* block = m_First; block != nullptr;)
    {
        // The link lies inside the block being freed, so it is read first.
        Block* next = block->next;
        QUARN_FREE(kMemAnimation, block);
        block = next;
    }
    // Clearing the pointers makes the next Allocate start a new chain and a second Reset do
    // nothing.
    m_First = m_Current = nullptr;
    m_Position = nullptr;
}

namespace
{
// The shared range. A block of class c spans 32 << c bytes; its user pointer is preceded by a
// header naming the class and the distance back to the block's start.
class OffsetRange
{
public:
    static constexpr size_t kReserved = size_t(1) << 30;
    static constexpr uint32_t kClassCount = 26;  // 32 bytes .. 1 GiB
    static constexpr size_t kReleaseSize = 64 * 1024;

    // Stored directly in front of the user pointer, which lets Deallocate find the block and its
    // class without a lookup table.
    struct Header
    {
        uint32_t sizeClass;
        uint32_t back;  // user pointer - block start
        uint64_t magic;
    };
    static constexpr uint64_t kMagic = 0x4b4e5652414e4745ull;

    static OffsetRange& Get()
    {
        // Created on first use; C++ makes this initialisation run once even when threads race for
        // it.
        static OffsetRange range;
        return range;
    }

    bool Contains(const void* p) const
    {
        // Needs no lock, because m_Base does not change after construction.
        const uint8_t* b = static_cast<const uint8_t*>(p);
        return m_Base != nullptr && b >= m_Base && b < m_Base + kReserved;
    }

    void* Allocate(size_t size, size_t align)
    {
        if (m_Base == nullptr)
            return nullptr;
        // Worst case of header plus alignment. For 100 bytes at align 16 this is 132, which
        // exceeds class 2 (128 bytes) and takes class 3 (256 bytes).
        const size_t need = size + align + sizeof(Header);
        uint32_t c = 0;
        while (c < kClassCount && (size_t(32) << c) < need)
            ++c;
        if (c == kClassCount)
            return nullptr;
        uint8_t* block = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Free[c] != nullptr)
            {
                // A free block keeps the address of the next free one in its own first bytes, so
                // popping it just copies that address into the list head.
                block = m_Free[c];
                std::memcpy(&m_Free[c], block, sizeof(uint8_t*));
            }
            else if (m_Used + (size_t(32) << c) <= kReserved)
            {
                // Fresh blocks are cut off the end of the used part. A block keeps its class for
                // good; nothing splits or merges blocks.
                block = m_Base + m_Used;
                m_Used += size_t(32) << c;
            }
        }
        if (block == nullptr)
            return nullptr;
        // Aligning after the header leaves room for it in front. With a 16-aligned block and align
        // 16, the user pointer is at 16 and back is 16.
        uint8_t* user = AlignUp(block + sizeof(Header), uint32_t(align));
        Header header{c, uint32_t(user - block), kMagic};
        std::memcpy(user - sizeof(Header), &header, sizeof(Header));
        return user;
    }

    void Deallocate(void* pointer)
    {
        uint8_t* user = static_cast<uint8_t*>(pointer);
        Header header;
        std::memcpy(&header, user - sizeof(Header), sizeof(Header));
        // Memory without a valid header is left as it is, so a bad class cannot index past m_Free.
        if (header.magic != kMagic || header.sizeClass >= kClassCount)
            return;
        uint8_t* block = user - header.back;
        const size_t blockSize = size_t(32) << header.sizeClass;
        // Has to precede the link write below, since discarded pages would lose the link. The
        // block is not in a list yet, so no other thread can get it and the lock can wait.
        if (blockSize >= kReleaseSize)
            madvise(block, blockSize, MADV_DONTNEED);
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::memcpy(block, &m_Free[header.sizeClass], sizeof(uint8_t*));
        m_Free[header.sizeClass] = block;
    }

private:
    OffsetRange()
    {
        // Reserves addresses only; pages get memory when touched. If this fails, m_Base stays
        // null, Allocate returns null and Contains is false, so callers use the engine allocator.
        void* base = mmap(nullptr, kReserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        // Block sizes are powers of two from 32: with a 32-aligned base every block is 16-aligned.
        m_Base = base == MAP_FAILED ? nullptr : static_cast<uint8_t*>(base);
    }

    uint8_t* m_Base = nullptr;
    // Bytes cut from the range so far; m_Mutex guards this and the m_Free list heads.
    size_t m_Used = 0;
    uint8_t* m_Free[kClassCount] = {};
    std::mutex m_Mutex;
};
}  // namespace

namespace
{
struct LabelCounts
{
    // live falls again on Deallocate, while total only grows.
    std::atomic<size_t> live{0};
    std::atomic<size_t> total{0};
};
LabelCounts g_LabelCounts[kMemLabelCount];

LabelCounts* CountsOf(MemoryLabel label)
{
    // A label outside the table is served but not counted.
    return label >= 0 && label < kMemLabelCount ? &g_LabelCounts[label] : nullptr;
}
}  // namespace

void* KinervaAllocator::Allocate(uint32_t size, uint32_t align)
{
    // Smaller alignments are raised to 16.
    const uint32_t alignment = align < 16 ? 16 : align;
    void* pointer = OffsetRange::Get().Allocate(size, alignment);
    if (pointer == nullptr)
        pointer = QUARN_MALLOC_ALIGNED(m_Label, size, alignment);
    if (pointer != nullptr)
        if (LabelCounts* counts = CountsOf(m_Label))
        {
            // Relaxed order is enough, as the counters guard no other data.
            counts->live.fetch_add(1, std::memory_order_relaxed);
            counts->total.fetch_add(1, std::memory_order_relaxed);
        }
    return pointer;
}

void KinervaAllocator::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    // The count drops under this allocator's label, so a block must be released through an
    // allocator with the label it came from.
    if (LabelCounts* counts = CountsOf(m_Label))
        counts->live.fetch_sub(1, std::memory_order_relaxed);
    // The address alone decides where the block goes back to, so fallback blocks need no mark.
    if (OffsetRange::Get().Contains(pointer))
        OffsetRange::Get().Deallocate(pointer);
    else
        QUARN_FREE(m_Label, pointer);
}

size_t KinervaAllocator::GetLiveBlockCount(MemoryLabel label)
{
    const LabelCounts* counts = CountsOf(label);
    // A momentary value; other threads may change it at once.
    return counts != nullptr ? counts->live.load(std::memory_order_relaxed) : 0;
}

size_t KinervaAllocator::GetAllocationCount(MemoryLabel label)
{
    const LabelCounts* counts = CountsOf(label);
    return counts != nullptr ? counts->total.load(std::memory_order_relaxed) : 0;
}
}  // namespace memory
}  // namespace kinerva
