#include "core/InstanceIDTable.h"

#include <new>

#include "foundation/Thread.h"

namespace
{
// 64 slots (1 KiB); erases never shrink the table below it either.
constexpr size_t kSmallestCapacity = 64;

size_t CapacityFor(size_t objects)
{
    size_t capacity = kSmallestCapacity;
    while (capacity / 2 < objects)
        capacity *= 2;
    return capacity;
}
}

InstanceIDTable::Block* InstanceIDTable::AllocateBlock(size_t capacity)
{
    void* memory = AllocateWithLabel(sizeof(Block) + capacity * sizeof(Slot), 64, kMemSTL, 0, "", __LINE__);
    if (memory == nullptr)
        return nullptr;
    Block* block = new (memory) Block{capacity - 1, nullptr};
    Slot* slots = SlotsOf(block);
    for (size_t i = 0; i < capacity; ++i)
    {
        slots[i].key = kEmptyKey;
        slots[i].value = nullptr;
    }
    return block;
}

void InstanceIDTable::FreeBlock(Block* block)
{
    FreeWithLabel(block, kMemSTL);
}

InstanceIDTable::InstanceIDTable(size_t objects)
    : m_Block(nullptr), m_Size(0)
{
    Block* block = AllocateBlock(CapacityFor(objects));
    if (block == nullptr)
        throw std::bad_alloc();
    m_Block.store(block, std::memory_order_release);
}

InstanceIDTable::~InstanceIDTable()
{
    FreeRetired();
    FreeBlock(Current());
}

void InstanceIDTable::FreeRetired()
{
    for (Block* block = m_Retired.exchange(nullptr, std::memory_order_acquire); block != nullptr;)
    {
        Block* next = block->nextRetired;
        FreeBlock(block);
        block = next;
    }
}

void InstanceIDTable::FreeRetiredOnMainThread()
{
    // The main thread's own reads of them ended before this call.
    if (m_Retired.load(std::memory_order_relaxed) != nullptr && Thread::CurrentThreadIsMainThread())
        FreeRetired();
}

bool InstanceIDTable::Rehash(size_t capacity)
{
    Block* block = AllocateBlock(capacity);
    if (block == nullptr)
        return false;
    Block* old = Current();
    const Slot* from = SlotsOf(old);
    Slot* slots = SlotsOf(block);
    const size_t mask = capacity - 1;
    for (size_t i = 0; i <= old->mask; ++i)
    {
        if (from[i].key == kEmptyKey)
            continue;
        size_t j = HomeSlot(from[i].key, mask);
        while (slots[j].key != kEmptyKey)
            j = (j + 1) & mask;
        slots[j] = from[i];
    }
    // Published whole: a reader that loads the new block finds its slots filled.
    m_Block.store(block, std::memory_order_release);
    if (Thread::CurrentThreadIsMainThread())
    {
        FreeBlock(old);
        return true;
    }
    // Another thread (a load, under the object-map lock): the main thread may be reading the old
    // table right now without the lock; it frees it later.
    old->nextRetired = m_Retired.load(std::memory_order_relaxed);
    while (!m_Retired.compare_exchange_weak(old->nextRetired, old, std::memory_order_release, std::memory_order_relaxed))
    {
    }
    return true;
}

void InstanceIDTable::Reserve(size_t more)
{
    FreeRetiredOnMainThread();
    const size_t capacity = CapacityFor(m_Size + more);
    if (capacity > Capacity())
        Rehash(capacity);
}

bool InstanceIDTable::Insert(int32_t key, Object* value)
{
    FreeRetiredOnMainThread();
    if ((m_Size + 1) * 2 > Capacity() && !Rehash(Capacity() * 2))
        return false;
    Block* block = Current();
    Slot* slots = SlotsOf(block);
    const size_t mask = block->mask;
    size_t i = HomeSlot(key, mask);
    for (;;)
    {
        Slot& slot = slots[i];
        if (slot.key == key)
            return false;
        if (slot.key == kEmptyKey)
        {
            slot.key = key;
            slot.value = value;
            ++m_Size;
            // Halfway through a group, the group of the IDs after it is fetched: a load that goes
            // on handing out IDs in order checks and enters them there next, and that group lies
            // anywhere in the table (its line, and often its page, not yet in the caches).
            const uint32_t rotated = ((uint32_t)key >> 1) | ((uint32_t)key << 31);
            if ((rotated & ((1u << kGroupBits) - 1)) == (1u << (kGroupBits - 1)))
                __builtin_prefetch(slots + HomeSlot((int32_t)((uint32_t)key + (2u << (kGroupBits - 1))), mask), 1);
            return true;
        }
        i = (i + 1) & mask;
    }
}

bool InstanceIDTable::EraseIf(int32_t key, const Object* value)
{
    FreeRetiredOnMainThread();
    Block* block = Current();
    Slot* slots = SlotsOf(block);
    const size_t mask = block->mask;
    size_t i = HomeSlot(key, mask);
    for (;;)
    {
        const Slot& slot = slots[i];
        if (slot.key == kEmptyKey)
            return false;
        if (slot.key == key)
            break;
        i = (i + 1) & mask;
    }
    if (slots[i].value != value)
        return false;

    // Close the gap: an entry further along the run moves back into it unless its search starts
    // after the gap (cyclically, between the gap and the entry itself).
    size_t gap = i;
    size_t j = i;
    for (;;)
    {
        j = (j + 1) & mask;
        if (slots[j].key == kEmptyKey)
            break;
        const size_t home = HomeSlot(slots[j].key, mask);
        const bool homeInGapToEntry = gap <= j ? (gap < home && home <= j) : (gap < home || home <= j);
        if (homeInGapToEntry)
            continue;
        slots[gap] = slots[j];
        gap = j;
    }
    slots[gap].key = kEmptyKey;
    slots[gap].value = nullptr;
    --m_Size;

    if (Capacity() > kSmallestCapacity && m_Size * 8 < Capacity())
    {
        size_t capacity = Capacity();
        // To a quarter full at most: erases and inserts around one size do not rehash each time.
        while (capacity / 2 >= kSmallestCapacity && m_Size * 4 <= capacity / 2)
            capacity /= 2;
        Rehash(capacity);
    }
    return true;
}

size_t InstanceIDTable::LongestRun() const
{
    // Counted twice around, so that a run across the end of the array is counted whole.
    size_t longest = 0;
    size_t run = 0;
    const Slot* slots = Slots();
    const size_t mask = Mask();
    for (size_t i = 0; i < 2 * Capacity(); ++i)
    {
        run = slots[i & mask].key != kEmptyKey ? run + 1 : 0;
        longest = run > longest ? run : longest;
    }
    return longest < Capacity() ? longest : Capacity();
}
