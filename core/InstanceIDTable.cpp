#include "core/InstanceIDTable.h"

#include <new>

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

InstanceIDTable::Slot* InstanceIDTable::AllocateSlots(size_t capacity)
{
    Slot* slots = (Slot*)AllocateWithLabel(capacity * sizeof(Slot), 64, kMemSTL, 0, "", __LINE__);
    if (slots == nullptr)
        return nullptr;
    for (size_t i = 0; i < capacity; ++i)
    {
        slots[i].key = kEmptyKey;
        slots[i].value = nullptr;
    }
    return slots;
}

InstanceIDTable::InstanceIDTable(size_t objects)
    : m_Slots(nullptr), m_Mask(0), m_Size(0)
{
    const size_t capacity = CapacityFor(objects);
    m_Slots = AllocateSlots(capacity);
    if (m_Slots == nullptr)
        throw std::bad_alloc();
    m_Mask = capacity - 1;
}

InstanceIDTable::~InstanceIDTable()
{
    FreeWithLabel(m_Slots, kMemSTL);
}

bool InstanceIDTable::Rehash(size_t capacity)
{
    Slot* slots = AllocateSlots(capacity);
    if (slots == nullptr)
        return false;
    const size_t mask = capacity - 1;
    for (size_t i = 0; i <= m_Mask; ++i)
    {
        const Slot& from = m_Slots[i];
        if (from.key == kEmptyKey)
            continue;
        size_t j = HomeSlot(from.key, mask);
        while (slots[j].key != kEmptyKey)
            j = (j + 1) & mask;
        slots[j] = from;
    }
    FreeWithLabel(m_Slots, kMemSTL);
    m_Slots = slots;
    m_Mask = mask;
    return true;
}

void InstanceIDTable::Reserve(size_t more)
{
    const size_t capacity = CapacityFor(m_Size + more);
    if (capacity > Capacity())
        Rehash(capacity);
}

bool InstanceIDTable::Insert(int32_t key, Object* value)
{
    if ((m_Size + 1) * 2 > Capacity() && !Rehash(Capacity() * 2))
        return false;
    size_t i = HomeSlot(key, m_Mask);
    for (;;)
    {
        Slot& slot = m_Slots[i];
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
                __builtin_prefetch(m_Slots + HomeSlot((int32_t)((uint32_t)key + (2u << (kGroupBits - 1))), m_Mask), 1);
            return true;
        }
        i = (i + 1) & m_Mask;
    }
}

bool InstanceIDTable::EraseIf(int32_t key, const Object* value)
{
    size_t i = HomeSlot(key, m_Mask);
    for (;;)
    {
        const Slot& slot = m_Slots[i];
        if (slot.key == kEmptyKey)
            return false;
        if (slot.key == key)
            break;
        i = (i + 1) & m_Mask;
    }
    if (m_Slots[i].value != value)
        return false;

    // Close the gap: an entry further along the run moves back into it unless its search starts
    // after the gap (cyclically, between the gap and the entry itself).
    size_t gap = i;
    size_t j = i;
    for (;;)
    {
        j = (j + 1) & m_Mask;
        if (m_Slots[j].key == kEmptyKey)
            break;
        const size_t home = HomeSlot(m_Slots[j].key, m_Mask);
        const bool homeInGapToEntry = gap <= j ? (gap < home && home <= j) : (gap < home || home <= j);
        if (homeInGapToEntry)
            continue;
        m_Slots[gap] = m_Slots[j];
        gap = j;
    }
    m_Slots[gap].key = kEmptyKey;
    m_Slots[gap].value = nullptr;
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
    for (size_t i = 0; i < 2 * Capacity(); ++i)
    {
        run = m_Slots[i & m_Mask].key != kEmptyKey ? run + 1 : 0;
        longest = run > longest ? run : longest;
    }
    return longest < Capacity() ? longest : Capacity();
}
