#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include <sparsehash/dense_hash_map>

#include "foundation/Memory.h"

class Object;

// The hash of an instance ID in the map: Bob Jenkins' 32-bit integer hash (unsigned, wrapping).
// Instance IDs are even and mostly consecutive, so they need a real mix before bucketing.
inline uint32_t HashInstanceID(uint32_t k)
{
    k = k * 4097u + 0x7ed55d16u;
    k = k ^ 0xc761c23cu ^ (k >> 19);
    k = k * 33u + 0x165667b1u;
    k = (k + 0xd3a2646cu) ^ (k << 9);
    k = k * 9u + 0xfd7046c5u;
    k = k ^ 0xb55a4f09u ^ (k >> 16);
    return k;
}

struct InstanceIDHash
{
    size_t operator()(int32_t instanceID) const { return HashInstanceID((uint32_t)instanceID); }
};

// A standard allocator over AllocateWithLabel/FreeWithLabel under a fixed label. Allocation
// failure throws std::bad_alloc, as the containers expect.
template <typename T, MemoryLabel Label>
class LabelAllocator
{
public:
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    template <typename U>
    struct rebind
    {
        typedef LabelAllocator<U, Label> other;
    };

    LabelAllocator() {}
    template <typename U>
    LabelAllocator(const LabelAllocator<U, Label>&) {}

    pointer allocate(size_type n, const void* = nullptr)
    {
        void* p = AllocateWithLabel(n * sizeof(T), alignof(T) < 16 ? 16 : (int)alignof(T), Label, 0, "", __LINE__);
        if (p == nullptr)
            throw std::bad_alloc();
        return (pointer)p;
    }
    void deallocate(pointer p, size_type) { FreeWithLabel(p, Label); }
    size_type max_size() const { return (size_type)-1 / sizeof(T); }

    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) { new ((void*)p) U(std::forward<Args>(args)...); }
    template <typename U>
    void destroy(U* p) { p->~U(); }
    pointer address(reference x) const { return &x; }
    const_pointer address(const_reference x) const { return &x; }

    template <typename U>
    bool operator==(const LabelAllocator<U, Label>&) const { return true; }
    template <typename U>
    bool operator!=(const LabelAllocator<U, Label>&) const { return false; }
};

// The global map from instance ID to live object: a dense hash map whose empty key is -1 and whose
// deleted key is -2 (so neither is ever an instance ID), its table allocated under label "STL".
typedef google::dense_hash_map<int32_t, Object*, InstanceIDHash, std::equal_to<int32_t>,
                               LabelAllocator<std::pair<const int32_t, Object*>, kMemSTL>>
    InstanceIDMap;

constexpr int32_t kInstanceIDMapEmptyKey = -1;
constexpr int32_t kInstanceIDMapDeletedKey = -2;
// The number of objects the map has room for when it is made; the table grows as it fills (and
// shrinks again after removals). The game holds under a thousand objects: a table made for a
// hundred thousand (4 MiB) was cleared at every start, for nothing.
constexpr size_t kInstanceIDMapInitialObjects = 8192;

// Gives a freshly constructed map (InstanceIDMap(kInstanceIDMapInitialObjects)) its keys; a map
// must have them before its first use.
inline void SetInstanceIDMapKeys(InstanceIDMap& map)
{
    map.set_empty_key(kInstanceIDMapEmptyKey);
    map.set_deleted_key(kInstanceIDMapDeletedKey);
}
