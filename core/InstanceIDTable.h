#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/InstanceIDMap.h"
#include "foundation/Memory.h"

class Object;

// The table behind the global instance-ID map: open addressing with linear probing in one flat
// array of (ID, object) slots, at most half full, no node per entry and no deleted markers (an
// erase moves the entries of its run back).
//
// Where an ID starts looking: IDs are even and a load hands them out one after the other, so the
// ID halved keeps its low two bits as the slot within a group of 4 slots (one 64-byte line, the
// slots are aligned to it) and the rest goes through the Jenkins hash to pick the group. A file's
// objects then fill a line after the other, four inserts and checks for an ID about to be created
// in one line, where a hash of the whole ID put every new object in another line and often
// another page of a table that reaches megabytes; halfway through a group the insert fetches the
// next one. Groups still land apart, so runs of IDs far apart never pile up on one another (an
// identity slot would put the IDs one table size apart on the same run). Larger groups cost
// random look-ups: a group that lands on a taken one spills whole, and at half full a found ID
// takes 3.1 probes on average with groups of 4, 8.8 with groups of 16 (1.5 without groups).
//
// The table's memory follows the live objects: it doubles when an insert would fill it past half
// and halves when erases leave it under an eighth full (down to 64 slots, below the room it was
// made with when few objects are left).
// Slots come from AllocateWithLabel under "STL", as the map's table always did.
//
// The main thread reads the table without the object-map lock while a loading thread may change
// it under the lock. So a reader takes the slots and their mask from one block (a header line of
// its own before the slots), never a mask of one table with the slots of another, and a table
// replaced on another thread is not freed there: it is kept until the main thread's next insert,
// erase or reserve, and a read of it that was under way when it was replaced still finds every
// entry it held (objects a load enters after that are not there yet).
class InstanceIDTable
{
public:
    struct Slot
    {
        int32_t key;
        Object* value;
    };

    static constexpr int32_t kEmptyKey = kInstanceIDMapEmptyKey;
    static constexpr int kGroupBits = 2;

    // Room for `objects` entries without growing (the capacity is a power of two, at least twice
    // that).
    explicit InstanceIDTable(size_t objects);
    ~InstanceIDTable();
    InstanceIDTable(const InstanceIDTable&) = delete;
    InstanceIDTable& operator=(const InstanceIDTable&) = delete;

    // The slot where an ID's search starts, for a table of mask + 1 slots.
    static size_t HomeSlot(int32_t key, size_t mask)
    {
        const uint32_t k = (uint32_t)key;
        const uint32_t rotated = (k >> 1) | (k << 31);
        const uint32_t group = HashInstanceID(rotated >> kGroupBits) << kGroupBits;
        return (size_t)(group | (rotated & ((1u << kGroupBits) - 1))) & mask;
    }

    Object* Find(int32_t key) const
    {
        const Block* block = m_Block.load(std::memory_order_acquire);
        const size_t mask = block->mask;
        const Slot* slots = SlotsOf(block);
        size_t i = HomeSlot(key, mask);
        for (;;)
        {
            const Slot& slot = slots[i];
            if (slot.key == key)
                return slot.value;
            if (slot.key == kEmptyKey)
                return nullptr;
            i = (i + 1) & mask;
        }
    }
    bool Contains(int32_t key) const
    {
        const Block* block = m_Block.load(std::memory_order_acquire);
        const size_t mask = block->mask;
        const Slot* slots = SlotsOf(block);
        size_t i = HomeSlot(key, mask);
        for (;;)
        {
            const int32_t k = slots[i].key;
            if (k == key)
                return true;
            if (k == kEmptyKey)
                return false;
            i = (i + 1) & mask;
        }
    }

    // Stores the object under the ID unless the ID is already there (the first one stays); false
    // then, or when the table could not grow. The key must not be kEmptyKey.
    bool Insert(int32_t key, Object* value);
    // Takes the ID's entry out when it holds `value` (another object stored first under the ID
    // stays); true when an entry went.
    bool EraseIf(int32_t key, const Object* value);
    // Grows, if need be, so that `more` entries beyond those held fit without growing again.
    void Reserve(size_t more);

    size_t Size() const { return m_Size; }
    size_t Capacity() const { return Current()->mask + 1; }
    const Slot* Slots() const { return SlotsOf(Current()); }
    size_t Mask() const { return Current()->mask; }

    // The most slots in a row that hold entries (what the slowest search walks past).
    size_t LongestRun() const;

    // Every entry, in slot order.
    template <typename Visit>
    void ForEach(Visit visit) const
    {
        const Block* block = m_Block.load(std::memory_order_acquire);
        const size_t mask = block->mask;
        const Slot* slots = SlotsOf(block);
        for (size_t i = 0; i <= mask; ++i)
            if (slots[i].key != kEmptyKey)
                visit(slots[i].key, slots[i].value);
    }

private:
    // One allocation: this header line, then the slots (aligned to a line as well).
    struct alignas(64) Block
    {
        size_t mask;
        Block* nextRetired;
    };
    static Slot* SlotsOf(Block* block) { return reinterpret_cast<Slot*>(block + 1); }
    static const Slot* SlotsOf(const Block* block) { return reinterpret_cast<const Slot*>(block + 1); }
    Block* Current() const { return m_Block.load(std::memory_order_relaxed); }

    // Moves every entry into a table of `capacity` slots; false (and the table unchanged) when the
    // memory is refused.
    bool Rehash(size_t capacity);
    static Block* AllocateBlock(size_t capacity);
    static void FreeBlock(Block* block);
    // Frees the tables other threads replaced; the second does so only on the main thread.
    void FreeRetired();
    void FreeRetiredOnMainThread();

    std::atomic<Block*> m_Block;
    // Tables replaced on another thread, not yet freed (a stack: pushed by the thread that
    // replaced one, taken whole by the main thread).
    std::atomic<Block*> m_Retired{nullptr};
    size_t m_Size;
};
