#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "foundation/DynamicArray.h"

#include "foundation/FixedBlockPool.h"
#include "foundation/Memory.h"

// An object's place in the serialized files: the file index the persistent manager gave its
// file, and its path ID inside that file.
struct SerializedObjectIdentifier
{
    int32_t serializedFileIndex;
    int32_t localIdentifierInFile;

    bool operator<(const SerializedObjectIdentifier& other) const
    {
        if (serializedFileIndex != other.serializedFileIndex)
            return serializedFileIndex < other.serializedFileIndex;
        return localIdentifierInFile < other.localIdentifierInFile;
    }
    bool operator==(const SerializedObjectIdentifier& other) const
    {
        return serializedFileIndex == other.serializedFileIndex && localIdentifierInFile == other.localIdentifierInFile;
    }
};

// Takes single map nodes from a fixed-size block pool (larger requests go to the heap under the
// pool's label). The pool must outlive the containers that use it.
template <class T>
class RemapperPoolAllocator
{
public:
    typedef T value_type;
    template <class U>
    struct rebind
    {
        typedef RemapperPoolAllocator<U> other;
    };

    explicit RemapperPoolAllocator(FixedBlockPool* pool) noexcept : m_Pool(pool) {}
    template <class U>
    RemapperPoolAllocator(const RemapperPoolAllocator<U>& other) noexcept : m_Pool(other.GetPool())
    {
    }

    T* allocate(size_t count)
    {
        void* memory;
        if (count == 1 && sizeof(T) <= (size_t)m_Pool->GetBlockSize() && alignof(T) <= alignof(void*))
            memory = m_Pool->Allocate();
        else
            memory = AllocateWithLabel(count * sizeof(T), (int)alignof(T), kMemPoolAlloc, 0, "", __LINE__);
        if (memory == nullptr)
            throw std::bad_alloc();
        return (T*)memory;
    }
    void deallocate(T* pointer, size_t count) noexcept
    {
        if (count == 1 && sizeof(T) <= (size_t)m_Pool->GetBlockSize() && alignof(T) <= alignof(void*))
            m_Pool->Deallocate(pointer);
        else
            FreeWithLabel(pointer, kMemPoolAlloc);
    }

    FixedBlockPool* GetPool() const { return m_Pool; }
    template <class U>
    bool operator==(const RemapperPoolAllocator<U>& other) const noexcept
    {
        return m_Pool == other.GetPool();
    }
    template <class U>
    bool operator!=(const RemapperPoolAllocator<U>& other) const noexcept
    {
        return m_Pool != other.GetPool();
    }

private:
    FixedBlockPool* m_Pool;
};

// The two-way map between instance IDs and (file index, path ID) pairs of objects stored in
// files. IDs it hands out are positive and even, each new one the highest so far + 2. While a
// preallocated range is active for a file, the ID of path ID p is first + 2p and such IDs enter
// neither map; a path ID of that file whose ID would fall outside the range (below 1, beyond the
// last) gets an ordinary ID. Used under the persistent manager's main lock.
class Remapper
{
public:
    // Map nodes come from blocks wide enough for a tree node of either map: four pointer-sized
    // links and a 12-byte value (28 bytes with 32-bit pointers).
    static constexpr size_t kNodeBlockSize = (4 * sizeof(void*) + 12 + alignof(void*) - 1) & ~(alignof(void*) - 1);

    Remapper();
    ~Remapper();
    Remapper(const Remapper&) = delete;
    Remapper& operator=(const Remapper&) = delete;

    // 0 for file index -1; the range's ID inside an active range; else the known ID or a new one.
    int32_t GetOrCreateInstanceID(int32_t fileIndex, int32_t pathID);
    // False (identifier (-1, 0)) when the ID is neither in the active range nor in the map.
    bool InstanceIDToIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier) const;
    // Erases the ID from both maps when present.
    void Remove(int32_t instanceID);

    int32_t GetHighestInstanceID() const { return m_HighestInstanceID; }
    void SetHighestInstanceID(int32_t instanceID) { m_HighestInstanceID = instanceID; }

    // The IDs first..last (even) stand for path IDs 0, 1, ... of the file while the range is active.
    void SetPreallocatedRange(int32_t fileIndex, int32_t firstID, int32_t lastID);
    void ClearPreallocatedRange()
    {
        m_PreallocatedFileIndex = -1;
        m_PreallocatedFirstID = 0;
        m_PreallocatedLastID = 0;
    }
    // A range is active and holds the ID.
    bool IsInPreallocatedRange(int32_t instanceID) const
    {
        return m_PreallocatedFileIndex != -1 && instanceID >= m_PreallocatedFirstID && instanceID <= m_PreallocatedLastID;
    }
    int32_t GetPreallocatedFileIndex() const { return m_PreallocatedFileIndex; }
    int32_t GetPreallocatedFirstID() const { return m_PreallocatedFirstID; }
    int32_t GetPreallocatedLastID() const { return m_PreallocatedLastID; }

    size_t GetMappedCount() const { return m_IDToIdentifier.size() + m_IDSlotCount; }

private:
    typedef std::map<SerializedObjectIdentifier, int32_t, std::less<SerializedObjectIdentifier>,
                     RemapperPoolAllocator<std::pair<const SerializedObjectIdentifier, int32_t>>>
        IdentifierToID;
    typedef std::map<int32_t, SerializedObjectIdentifier, std::less<int32_t>,
                     RemapperPoolAllocator<std::pair<const int32_t, SerializedObjectIdentifier>>>
        IDToIdentifier;

    FixedBlockPool m_Pool;
    IdentifierToID m_IdentifierToID;
    IDToIdentifier m_IDToIdentifier;
    // The identifier-map entry that the last GetOrCreateInstanceID found or entered (valid while
    // m_HasHint). Files are read and their pointers resolved mostly in path-ID order, so the next
    // question is usually about this entry or the one after it, which answers it without a walk
    // of the tree; a new identifier that falls between the two is entered right there.
    IdentifierToID::iterator m_Hint;
    bool m_HasHint;
    // The identifier map's entries for small path IDs, per file index: entry p holds the ID of
    // (file, p), or 0 for none. Path IDs are mostly small and dense, so this answers most
    // questions with one array read instead of a walk of the tree, and enters a new pair with one
    // write instead of a tree insert. An array grows to at most twice its size (or 4096 entries)
    // at a time; pairs beyond it (and any of ID 0) are the tree's. A pair is in one of the two.
    static constexpr int32_t kDenseIndexLimit = 1 << 20;
    std::vector<dynamic_array<int32_t>> m_DenseIndex;
    int32_t FindInDenseIndex(int32_t fileIndex, int32_t pathID) const
    {
        if (fileIndex < 0 || (size_t)fileIndex >= m_DenseIndex.size() || pathID < 0)
            return 0;
        const dynamic_array<int32_t>& ids = m_DenseIndex[(size_t)fileIndex];
        return (size_t)pathID < ids.size() ? ids[(size_t)pathID] : 0;
    }
    // False, nothing changed, when the index does not reach the pair (a 0 never grows it).
    bool SetInDenseIndex(int32_t fileIndex, int32_t pathID, int32_t instanceID)
    {
        if (fileIndex >= 0 && (size_t)fileIndex < m_DenseIndex.size() && pathID >= 0)
        {
            dynamic_array<int32_t>& ids = m_DenseIndex[(size_t)fileIndex];
            if ((size_t)pathID < ids.size())
            {
                ids[(size_t)pathID] = instanceID;
                return true;
            }
        }
        return SetInDenseIndexGrowing(fileIndex, pathID, instanceID);
    }
    // The same, the index grown when it does not reach the pair yet.
    bool SetInDenseIndexGrowing(int32_t fileIndex, int32_t pathID, int32_t instanceID);
    // The ID map's entries for even IDs below kIDSlotLimit, one slot per ID (index ID / 2; file
    // index kEmptySlot while the slot is free) instead of a tree node: IDs are handed out two
    // apart, so entering a new one is a write at the end of the array instead of a tree insert
    // with its rebalancing. The slots grow to at most twice their size, or to kIDSlotReach slots,
    // at a time; other IDs, and identifiers whose file index is kEmptySlot, stay in the tree. An
    // ID is in at most one of the two.
    static constexpr int32_t kEmptySlot = INT32_MIN;
    static constexpr size_t kIDSlotReach = 1 << 16;
    static constexpr size_t kIDSlotLimit = 1 << 21;
    dynamic_array<SerializedObjectIdentifier> m_IDSlots;
    size_t m_IDSlotCount;
    const SerializedObjectIdentifier* FindInSlots(int32_t instanceID) const
    {
        if (instanceID < 0 || (instanceID & 1) != 0 || ((size_t)instanceID >> 1) >= m_IDSlots.size())
            return nullptr;
        const SerializedObjectIdentifier& slot = m_IDSlots[(size_t)instanceID >> 1];
        return slot.serializedFileIndex != kEmptySlot ? &slot : nullptr;
    }
    // The ID's slot, grown into reach when it is not; null when the ID has none.
    SerializedObjectIdentifier* ReachSlot(int32_t instanceID)
    {
        if (instanceID >= 0 && (instanceID & 1) == 0 && ((size_t)instanceID >> 1) < m_IDSlots.size())
            return &m_IDSlots[(size_t)instanceID >> 1];
        return ReachSlotGrowing(instanceID);
    }
    // The same, the slots grown when they do not reach the ID yet.
    SerializedObjectIdentifier* ReachSlotGrowing(int32_t instanceID);
    // The ID map's pair of the ID, from the slots or the tree; null when it has none.
    const SerializedObjectIdentifier* FindMapped(int32_t instanceID) const;
    // The pair of the ID map that the last GetOrCreateInstanceID answered (ID 0: none). Loading
    // asks for the ID of (file, path ID) and then, for that ID, the identifier again; the second
    // question is answered here without a second walk of the ID map. Set only while the two maps
    // agree (an ID handed out twice after a lowered highest ID breaks that for good).
    int32_t m_LastID;
    SerializedObjectIdentifier m_LastIdentifier;
    bool m_MapsAgree;
    int32_t m_HighestInstanceID;
    int32_t m_PreallocatedFirstID;
    int32_t m_PreallocatedLastID;
    int32_t m_PreallocatedFileIndex;
};
